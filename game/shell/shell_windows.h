// The main window and the developer console window.
#ifndef SHELL_WINDOWS_H
#define SHELL_WINDOWS_H

#include "engine/render/vx_rect.h"
#include "platform/plat_window.h"

extern PLAT_HWND g_hMainWnd;
extern PLAT_HWND g_hConsoleWnd;

// Hands the main window's client rectangle (origin in screen coordinates, client width and height) and its
// centre to the input system; the centre goes to *pCentre when given. Nothing without an input system.
void G_UpdateMouseRange(POINT_TYPE* pCentre);

#endif
