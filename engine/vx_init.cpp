/*
 * Keeps a flag for whether the engine library is started, which G_VXInit sets only once the core
 * library reports itself started, and maps the engine's own result codes to texts.
 */
#include "engine/vx_init.h"

#include "core/vxc_init.h"

namespace {
bool s_bInit = false;
}

bool G_VXInit() {
    // Once set, the flag is returned without checking the core library again.
    if (s_bInit) return true;
    if (!G_VXCIsInit()) return false;
    s_bInit = true;
    return true;
}

// Only clears the flag; a later G_VXInit checks the core library again.
void G_VXShutdown() { s_bInit = false; }

bool G_VXIsInit() { return s_bInit; }

float G_GetVXVersion() { return 1.0f; }

// Core library codes and unknown codes give null.
const char* G_GetVXErrorString(int nCode) {
    switch (nCode) {
        case VX_RESULT_GL_INTERNAL:
            return "The function failed from an internal program error caused by the OpenGL renderer.";
        case VX_RESULT_BAD_PIXEL_FORMAT:
            return "The function failed because it was given an invalid pixel format.";
        case VX_RESULT_PARTICLES_DEAD:
            return "The function failed because all the particles are dead.";
        case VX_RESULT_BAD_VIDEO_MODE:
            return "The function failed because it was given a bad video mode.";
        case VX_RESULT_NO_JOYPADS:
            return "The function failed because there are no registered joypad devices.";
        case VX_RESULT_JOYPAD_UNPLUGGED:
            return "The function failed because the joypad it was trying to access is unplugged.";
        case VX_RESULT_JOYPAD_BUSY:
            return "The function failed because the joypad it was trying to access is currently busy.";
        default:
            return nullptr;
    }
}
