// Export macro and result codes of the engine library vx10.
#ifndef VX_API_H
#define VX_API_H

#include "core/vxc_api.h"

#if defined(VX_BUILDING_LIBRARY)
#define VX_API __attribute__((visibility("default")))
#else
#define VX_API
#endif

// The engine's own result codes, beside the core library's.
enum VX_RESULT_ENUM : int32_t {
    VX_RESULT_GL_INTERNAL = 1001,
    VX_RESULT_BAD_PIXEL_FORMAT = 1002,
    VX_RESULT_PARTICLES_DEAD = 1003,
    VX_RESULT_BAD_VIDEO_MODE = 1004,
    VX_RESULT_NO_JOYPADS = 3001,
    VX_RESULT_JOYPAD_UNPLUGGED = 3002,
    VX_RESULT_JOYPAD_BUSY = 3003,
};

#endif
