// Video-mode handling: mode changes for the window procedure, the video commands and the video page, with
// the video settings kept in step with the mode the display really took.
#include "game/play/play_video.h"

#include "core/vxc_api.h"
#include "engine/render/vx_renderer.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"

// This is a plain flag, not a counter. A nested G_ChangeVideoMode clears it before its caller
// does, but no step runs in between, so the guard still covers the whole switch.
bool g_VideoModeChanging = false;

namespace {

constexpr int kMinWindowWidth = 640;
constexpr int kMinWindowHeight = 480;
constexpr int kSafeSize = 640;  // a square safe window

// The renderer's current mode, or null while it has no display.
const VX_VIDEO_MODE_TYPE* CurrentMode() {
    return g_pRenderer->IsDisplayCreated() ? g_pRenderer->DispGetVideoMode() : nullptr;
}

}  // namespace

// Unlike CurrentMode, this does not check that a display has been created.
VX_VIDEO_MODE_TYPE* G_GetVideoMode() { return g_pRenderer ? g_pRenderer->DispGetVideoMode() : nullptr; }

bool G_IsVideoModeChanging() { return g_VideoModeChanging; }

int G_ChangeVideoMode(const VX_VIDEO_MODE_TYPE* pMode) {
    if (!pMode) return VXC_RESULT_BAD_PARAMS;
    if (!g_pRenderer) return VXC_RESULT_OK;
    g_VideoModeChanging = true;
    const VX_VIDEO_MODE_TYPE mode = *pMode;  // the caller's record may be the renderer's own
    const int nResult = g_pRenderer->DispChange(&mode);
    // Only a successful change writes the video variables. After a failure they keep describing
    // the previous mode.
    if (nResult == VXC_RESULT_OK) {
        VX_VIDEO_MODE_TYPE monitor = {};
        // video_hz takes the monitor's rate, not the requested one. If the monitor query fails,
        // the old value stays.
        const int nMonitor = g_pRenderer->MonitorGetMode(&monitor);
        g_bVideoFullscreen = mode.bFullscreen;
        g_bVideoSync = mode.bVSync;
        // Width and height are narrowed to 16 bits for the variables.
        g_nVideoWidth = static_cast<uint16_t>(mode.nWidth);
        g_nVideoHeight = static_cast<uint16_t>(mode.nHeight);
        g_nVideoBPP = mode.nBitsPerPixel;
        if (nMonitor == VXC_RESULT_OK) g_nVideoHz = monitor.nRefreshRate;
    }
    g_VideoModeChanging = false;
    return nResult;
}

int G_ReformatVideoMode(int nWidth, int nHeight) {
    // Without a renderer this returns 0, whereas G_ChangeVideoMode returns VXC_RESULT_OK.
    if (!g_pRenderer) return 0;
    g_VideoModeChanging = true;
    int nResult = VXC_RESULT_OK;
    const VX_VIDEO_MODE_TYPE* pCurrent = CurrentMode();
    if (pCurrent && !pCurrent->bFullscreen) {
        VX_VIDEO_MODE_TYPE mode = *pCurrent;
        mode.bFullscreen = 1;
        // Sizes below 1 fall back to the variables: (0, 600) with video_width 800 asks for 800 x
        // 600 before the closest-mode search.
        mode.nWidth = nWidth >= 1 ? nWidth : g_nVideoWidth;
        mode.nHeight = nHeight >= 1 ? nHeight : g_nVideoHeight;
        mode.nBitsPerPixel = g_nVideoBPP;
        mode.nRefreshRate = g_nVideoHz;
        // The change below is attempted whether or not the search succeeds; success only adds a
        // log line.
        if (G_FindClosestVideoMode(g_pRenderer, &mode) == VXC_RESULT_OK)
            G_ShellSayF("Video mode reformatted (%n x %n x %u @ %u : %s)\r\n", mode.nWidth, mode.nHeight,
                        static_cast<uint32_t>(mode.nBitsPerPixel), static_cast<uint32_t>(mode.nRefreshRate),
                        "Fullscreen");
        // Every change routine here takes VSync from the setting, not from the current mode.
        mode.bVSync = g_bVideoSync;
        nResult = G_ChangeVideoMode(&mode);
    }
    g_VideoModeChanging = false;
    return nResult;
}

int G_SwitchToWindowed(bool bSafeSize) {
    if (!g_pRenderer) return 0;
    g_VideoModeChanging = true;
    int nResult = VXC_RESULT_OK;
    const VX_VIDEO_MODE_TYPE* pCurrent = CurrentMode();
    if (pCurrent && pCurrent->bFullscreen) {
        VX_VIDEO_MODE_TYPE mode = *pCurrent;
        // The safe size sets both sides to 640, so a 1920 x 1080 full-screen mode becomes a 640 x
        // 640 window.
        if (bSafeSize) mode.nWidth = mode.nHeight = kSafeSize;
        mode.bFullscreen = 0;
        mode.bVSync = g_bVideoSync;
        nResult = G_ChangeVideoMode(&mode);
    }
    g_VideoModeChanging = false;
    return nResult;
}

int G_ResizeWindowedMode(int nWidth, int nHeight) {
    if (!g_pRenderer) return 0;
    g_VideoModeChanging = true;
    int nResult = VXC_RESULT_OK;
    const VX_VIDEO_MODE_TYPE* pCurrent = CurrentMode();
    if (pCurrent && !pCurrent->bFullscreen) {
        VX_VIDEO_MODE_TYPE mode = *pCurrent;
        // Each side is clamped to its minimum: a 500 x 900 request becomes 640 x 900.
        mode.nWidth = nWidth > kMinWindowWidth ? nWidth : kMinWindowWidth;
        mode.nHeight = nHeight > kMinWindowHeight ? nHeight : kMinWindowHeight;
        mode.bVSync = g_bVideoSync;
        nResult = G_ChangeVideoMode(&mode);
    }
    g_VideoModeChanging = false;
    return nResult;
}

int G_CheckVideoMode() {
    if (!g_pRenderer) return VXC_RESULT_OK;
    const VX_VIDEO_MODE_TYPE* pCurrent = CurrentMode();
    if (!pCurrent) return 0;
    // A change made through these routines sets the guard, so its own display messages return here
    // untouched.
    if (g_VideoModeChanging) return VXC_RESULT_OK;
    // An outside change that leaves the display windowed is answered by forcing a 640 x 640
    // window, with the guard set around that change.
    if (!pCurrent->bFullscreen) {
        G_ShellSay("Abnormal video mode change... making window a safe size.\r\n");
        VX_VIDEO_MODE_TYPE mode = *pCurrent;
        mode.nWidth = mode.nHeight = kSafeSize;
        mode.bFullscreen = 0;
        mode.bVSync = g_bVideoSync;
        g_VideoModeChanging = true;
        const int nResult = G_ChangeVideoMode(&mode);
        g_VideoModeChanging = false;
        return nResult;
    }
    VX_VIDEO_MODE_TYPE monitor = {};
    if (g_pRenderer->MonitorGetMode(&monitor) != VXC_RESULT_OK) return 0;
    // In full screen the mode must match the monitor's size, depth and rate. Any difference, such
    // as 60 Hz against 75 Hz, falls back to a safe window.
    if (monitor.nWidth == pCurrent->nWidth && monitor.nHeight == pCurrent->nHeight &&
        monitor.nBitsPerPixel == pCurrent->nBitsPerPixel && monitor.nRefreshRate == pCurrent->nRefreshRate)
        return VXC_RESULT_OK;
    G_ShellSay("Abnormal video mode change... reverting to windowed mode.\r\n");
    // G_SwitchToWindowed sets and clears the guard itself.
    return G_SwitchToWindowed(true);
}

// Both ignore the renderer's result and report OK, also when there is no renderer.
int G_SleepDisplay() {
    if (g_pRenderer) g_pRenderer->DispSleep();
    return VXC_RESULT_OK;
}

int G_RestoreDisplay() {
    if (g_pRenderer) g_pRenderer->DispRestore();
    return VXC_RESULT_OK;
}
