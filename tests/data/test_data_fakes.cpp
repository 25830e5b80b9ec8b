// Program globals the game's code library reaches, for the data tests (which run no shell and no console).
// Weak, so that the shell's own definitions win once they are linked.
#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"

__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;
__attribute__((weak)) char* g_pszMapDir = nullptr;
