// Minimal main window with an OpenGL display, until the full window layer takes over.
#ifndef PLAT_GLWINDOW_H
#define PLAT_GLWINDOW_H

#include "core/vxc_api.h"

struct PLAT_GLWINDOW;

// Creates a window of the given client size with a double-buffered 32/24/8 OpenGL context; null on failure.
VXC_API PLAT_GLWINDOW* G_PlatCreateGLWindow(const char* szTitle, int nWidth, int nHeight);
// Handles waiting window events; false once the window was asked to close.
VXC_API bool G_PlatPumpGLWindow(PLAT_GLWINDOW* pWindow);
// Clears to the colour and presents the frame.
VXC_API void G_PlatPresentGLWindow(PLAT_GLWINDOW* pWindow, float fRed, float fGreen, float fBlue);
VXC_API void G_PlatDestroyGLWindow(PLAT_GLWINDOW* pWindow);

#endif
