// Program entry: starts the libraries, opens the main window with its OpenGL display, runs turns until the
// window is closed, and shuts down in reverse order.
#include <cstdio>

#include "core/vxc_init.h"
#include "core/vxc_window.h"
#include "engine/vx_init.h"
#include "platform/plat_window.h"

namespace {

const char* const kMainClass = "OV_MainWnd";
const char* const kMainTitle = "Somnara (Demo)";
constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

// The two GL entry points a turn needs, taken from the display at run time.
typedef void (*GL_CLEAR_COLOR_FUNC)(float, float, float, float);
typedef void (*GL_CLEAR_FUNC)(unsigned int);
constexpr unsigned int kGLColorDepthStencil = 0x00004000 | 0x00000100 | 0x00000400;

PLAT_HWND g_hMainWnd = nullptr;

PLAT_LRESULT MainWndProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
        case WM_CREATE: g_hMainWnd = hWnd; break;
        case WM_DESTROY:
            g_hMainWnd = nullptr;
            G_PlatPostQuitMessage(0);
            return 0;
        case WM_CLOSE: G_PlatDestroyWindow(hWnd); return 0;
        default: break;
    }
    return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

PLAT_HWND CreateMainWindow() {
    PLAT_WNDCLASS_TYPE wc = {CS_HREDRAW | CS_VREDRAW, MainWndProc, kMainClass, PLAT_WINDOW_KIND_DISPLAY, 0};
    if (!G_PlatRegisterClass(&wc)) return nullptr;
    int x = (G_PlatGetSystemMetrics(SM_CXSCREEN) - kClientWidth) / 2;
    int y = (G_PlatGetSystemMetrics(SM_CYSCREEN) - kClientHeight) / 2;
    PLAT_HWND hWnd = G_PlatCreateWindow(0, kMainClass, kMainTitle, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, x, y,
                                        kClientWidth, kClientHeight, nullptr, 0, nullptr);
    if (!hWnd) return nullptr;
    G_WindowSizeByClient(hWnd, 0, 0, kClientWidth, kClientHeight, false);
    G_CenterWindow(hWnd);
    G_ActivateWindow(hWnd, true);
    return hWnd;
}

// Handles the waiting messages; false once the quit message came.
bool PumpMessages() {
    PLAT_MSG_TYPE msg;
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.nMessage == WM_QUIT) return false;
        G_PlatTranslateMessage(&msg);
        G_PlatDispatchMessage(&msg);
    }
    return true;
}

}  // namespace

int main() {
    VXC_INIT_TYPE init = {};
    if (!G_VXCInit(&init)) {
        fprintf(stderr, "Unable to start the core library.\n");
        return 1;
    }
    if (!G_VXInit()) {
        fprintf(stderr, "Unable to start the engine library.\n");
        G_VXCShutdown();
        return 1;
    }
    int nExit = 1;
    void* pContext = nullptr;
    if (!CreateMainWindow() || !(pContext = G_PlatGLCreateContext(g_hMainWnd)) || !G_PlatGLMakeCurrent(g_hMainWnd, pContext)) {
        fprintf(stderr, "Creating display... failed.\n");
    } else {
        auto pfnClearColor = reinterpret_cast<GL_CLEAR_COLOR_FUNC>(G_PlatGLGetProcAddress("glClearColor"));
        auto pfnClear = reinterpret_cast<GL_CLEAR_FUNC>(G_PlatGLGetProcAddress("glClear"));
        while (PumpMessages() && g_hMainWnd) {
            if (pfnClearColor && pfnClear) {
                pfnClearColor(0.10f, 0.12f, 0.25f, 1.0f);
                pfnClear(kGLColorDepthStencil);
            }
            G_PlatGLSwapBuffers(g_hMainWnd);
        }
        nExit = 0;
    }
    if (pContext) {
        G_PlatGLMakeCurrent(nullptr, nullptr);
        G_PlatGLDeleteContext(pContext);
    }
    if (g_hMainWnd) G_PlatDestroyWindow(g_hMainWnd);
    G_PlatWindowShutdown();
    G_VXShutdown();
    G_VXCShutdown();
    return nExit;
}
