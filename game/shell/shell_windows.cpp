// The main window and the console window.
#include "game/shell/shell_windows.h"

#include "engine/input/vx_input.h"
#include "game/shell/shell_subsystems.h"

PLAT_HWND g_hMainWnd = nullptr;
PLAT_HWND g_hConsoleWnd = nullptr;

void G_UpdateMouseRange(POINT_TYPE* pCentre) {
    if (!g_pInput) return;
    PLAT_RECT_TYPE client = {};
    PLAT_POINT_TYPE origin = {0, 0};
    if (g_hMainWnd) {
        G_PlatGetClientRect(g_hMainWnd, &client);
        G_PlatClientToScreen(g_hMainWnd, &origin);
    }
    RECT_TYPE range = {origin.x, origin.y, client.right - client.left, client.bottom - client.top};
    POINT_TYPE centre = {range.left + range.right / 2, range.top + range.bottom / 2};
    g_pInput->SetMouseRange(range, centre);
    if (pCentre) *pCentre = centre;
}
