// The monitor as the display code sees it: the primary display's modes and current mode, full screen of
// a display window in one of those modes, the window's gamma ramp, the granted pixel format of a display
// window and the swap interval of the current OpenGL context. Main thread only.
#ifndef PLAT_DISPLAY_H
#define PLAT_DISPLAY_H

#include <cstdint>

#include "core/vxc_api.h"
#include "platform/plat_window.h"

// One display mode. Four-byte pixel formats report 32 bits; a refresh rate the system does not know
// reports 60 Hz.
struct PLAT_DISPLAY_MODE_TYPE {
    int32_t nWidth;
    int32_t nHeight;
    uint32_t nBitsPerPixel;
    uint32_t nRefreshRate;
};

// Results of a full-screen switch.
enum PLAT_DISP_CHANGE_ENUM : int32_t {
    PLAT_DISP_CHANGE_SUCCESSFUL = 0,
    PLAT_DISP_CHANGE_FAILED = -1,   // the system refused
    PLAT_DISP_CHANGE_BADMODE = -2,  // the display offers no such mode
};

// The primary display's modes in the system's order; 0 when there is no display.
VXC_API int G_PlatDisplayModeCount();
// False for an index outside the list.
VXC_API bool G_PlatDisplayGetMode(int nIndex, PLAT_DISPLAY_MODE_TYPE* pMode);
// The primary display's current mode; false when there is no display.
VXC_API bool G_PlatDisplayGetCurrentMode(PLAT_DISPLAY_MODE_TYPE* pMode);
// Shows the display window full screen in that mode (width, height, bits and refresh must match a mode of
// the list). The window's size is noted as the program's own change.
VXC_API int G_PlatDisplayEnterFullscreen(PLAT_HWND hWnd, const PLAT_DISPLAY_MODE_TYPE* pMode);
// Takes the window out of full screen (the display returns to its desktop mode) and sets its client size
// again; false when it was not full screen or is no display window.
VXC_API bool G_PlatDisplayLeaveFullscreen(PLAT_HWND hWnd);
// Whether a window manager runs on the display of a display window (its frames and placement then come
// from it, a moment after a window is shown).
VXC_API bool G_PlatDisplayHasWindowManager(PLAT_HWND hWnd);
// Name of the primary display's video driver, into the buffer; false when there is none.
VXC_API bool G_PlatDisplayGetAdapterName(char* szBuffer, int nSize);

// Gamma ramp of the display a window is on (256 entries per channel); false when the system refuses.
VXC_API bool G_PlatDisplayGetGammaRamp(PLAT_HWND hWnd, uint16_t* pRed, uint16_t* pGreen, uint16_t* pBlue);
VXC_API bool G_PlatDisplaySetGammaRamp(PLAT_HWND hWnd, const uint16_t* pRed, const uint16_t* pGreen,
                                       const uint16_t* pBlue);

// Whether the window is a live display window able to carry an OpenGL context.
VXC_API bool G_PlatGLIsDisplayWindow(PLAT_HWND hWnd);
// The pixel format a display window was granted (colour bits include alpha) and its accumulation bits,
// read through a short-lived context; the context current before stays current. False when no context
// can be made on the window.
VXC_API bool G_PlatGLDescribeWindow(PLAT_HWND hWnd, PLAT_GL_FORMAT_TYPE* pFormat, int* pAccumBits);
// Sets the swap interval of the current context; false when the system cannot.
VXC_API bool G_PlatGLSetSwapInterval(int nInterval);

// For tests: the mode list and current mode the display functions report in place of the system's
// (null restores the system's). Full-screen switches still go to the system.
VXC_API void G_PlatDisplaySetTestModes(const PLAT_DISPLAY_MODE_TYPE* pModes, int nCount,
                                       const PLAT_DISPLAY_MODE_TYPE* pCurrent);

// The size the drawable of a display window really has now, as OpenGL draws into it: the window system is
// asked (a round trip), since the window manager decides a window's size and may take its time, and the
// sizes the program asked for or last heard of may be older. False for no display window.
VXC_API bool G_PlatGLGetDrawableSize(PLAT_HWND hWnd, int* pWidth, int* pHeight);

// True when the display window can take no more drawing: it was destroyed, or another client destroyed it
// and the server no longer has it (asked with a round trip: that can happen at any moment, and the GL
// driver faults when a frame starts or ends in a window that is gone). False for no window and for the
// other kinds. A frame starts with it; a swap asks it itself.
VXC_API bool G_PlatGLWindowGone(PLAT_HWND hWnd);

#endif
