// Shell globals the world code reaches, for the game test program while the shell does not define them.
// Weak, so that the shell's own definitions win once they are linked.
#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"

__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;
