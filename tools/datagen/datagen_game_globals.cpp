// Program globals that the game's code library reaches and the generator never sets: the map builder
// runs without a console or a loaded map. Weak, so that nothing clashes should a real definition be linked.
#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"

__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;
__attribute__((weak)) char* g_pszMapDir = nullptr;
