// Engine library start-up and result texts.
#ifndef VX_INIT_H
#define VX_INIT_H

#include "engine/vx_api.h"

VX_API bool G_VXInit();
VX_API void G_VXShutdown();
VX_API bool G_VXIsInit();
VX_API float G_GetVXVersion();
// Text of one of the engine's own codes, null for any other code.
VX_API const char* G_GetVXErrorString(int nCode);

#endif
