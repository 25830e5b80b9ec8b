// CRenderer: the mode list, the monitor's modes, display changes and gamma ramps.
#include <cmath>
#include <cstdlib>

#include "core/vxc_memory.h"
#include "core/vxc_window.h"
#include "engine/render/vx_renderer_gl.h"
#include "platform/plat_display.h"

namespace {

// The modes the engine offers: 60 to 100 Hz, 16 or 32 bits, at least 640 x 480.
bool P_IsOfferedMode(const VX_VIDEO_MODE_TYPE& m) {
    // Every bound is inclusive, so 60 Hz and 100 Hz are both offered.
    return m.nRefreshRate >= 60 && m.nRefreshRate <= 100 && (m.nBitsPerPixel == 16 || m.nBitsPerPixel == 32) &&
           m.nWidth >= 640 && m.nHeight >= 480;
}

void P_FromPlatform(const PLAT_DISPLAY_MODE_TYPE& p, VX_VIDEO_MODE_TYPE* pMode) {
    pMode->nWidth = p.nWidth;
    pMode->nHeight = p.nHeight;
    // Only the low 8 bits are kept, so a platform value of 256 would become 0.
    pMode->nBitsPerPixel = static_cast<uint8_t>(p.nBitsPerPixel & 0xFFu);
    pMode->nRefreshRate = static_cast<uint8_t>(p.nRefreshRate & 0xFFu);
}

// The subtraction is done in 64 bits so that the difference of two extreme int32 values cannot
// overflow.
int64_t P_Distance(int32_t a, int32_t b) { return std::llabs(static_cast<int64_t>(a) - static_cast<int64_t>(b)); }

}  // namespace

// ----- Mode list -----

int CRenderer::M_MonitorEnumMode(int nIndex, VX_VIDEO_MODE_TYPE* pMode) const {
    // Returns VXC_RESULT_FAILED once nIndex passes the last platform mode; M_MonitorBuildModeList
    // uses this to find the count.
    if (nIndex < 0 || !pMode) return VXC_RESULT_BAD_PARAMS;
    PLAT_DISPLAY_MODE_TYPE m;
    // The platform's own index order is kept, so the mode list follows it too.
    if (!G_PlatDisplayGetMode(nIndex, &m)) return VXC_RESULT_FAILED;
    P_FromPlatform(m, pMode);
    return VXC_RESULT_OK;
}

void CRenderer::M_FreeModeList() {
    // Safe to call on an empty list; it always leaves the list empty with a count of zero.
    if (M_pModeList) G_GetMemoryManager()->Free(M_pModeList);
    M_pModeList = nullptr;
    M_nModeCount = 0;
}

bool CRenderer::M_MonitorBuildModeList() {
    // Clears the old list first, so every early return below leaves the list empty.
    M_FreeModeList();
    VX_VIDEO_MODE_TYPE probe = {};
    uint32_t nCount = 0;
    while (M_MonitorEnumMode(static_cast<int>(nCount), &probe) == VXC_RESULT_OK) ++nCount;
    // A monitor that reports no modes is not an error; the list just stays empty.
    if (nCount == 0) return true;

    CMemoryManager* pMemory = G_GetMemoryManager();
    auto* pAll = static_cast<VX_VIDEO_MODE_TYPE*>(pMemory->AllocArray(sizeof(VX_VIDEO_MODE_TYPE), nCount));
    auto* pKeep = static_cast<bool*>(pMemory->AllocArray(sizeof(bool), nCount));
    if (!pAll || !pKeep) {
        if (pAll) pMemory->Free(pAll);
        if (pKeep) pMemory->Free(pKeep);
        return false;
    }
    uint32_t nKept = 0;
    for (uint32_t i = 0; i < nCount; ++i) {
        // Each mode is read a second time. A mode that fails on this pass, or falls outside
        // P_IsOfferedMode, is dropped.
        pKeep[i] = M_MonitorEnumMode(static_cast<int>(i), &pAll[i]) == VXC_RESULT_OK && P_IsOfferedMode(pAll[i]);
        if (pKeep[i]) ++nKept;
    }
    bool bOk = true;
    if (nKept > 0) {
        // If no mode passes the filter, the list stays empty and the function still returns true.
        M_pModeList = static_cast<VX_VIDEO_MODE_TYPE*>(pMemory->AllocArray(sizeof(VX_VIDEO_MODE_TYPE), nKept));
        if (!M_pModeList) {
            bOk = false;
        } else {
            uint32_t n = 0;
            for (uint32_t i = 0; i < nCount; ++i) {
                if (!pKeep[i]) continue;
                M_pModeList[n] = pAll[i];
                // Stored modes carry no fullscreen or vsync request; MonitorIsModeValid compares
                // only size, depth and refresh rate.
                M_pModeList[n].bFullscreen = 0;
                M_pModeList[n].bVSync = 0;
                ++n;
            }
            M_nModeCount = static_cast<int32_t>(nKept);
        }
    }
    pMemory->Free(pAll);
    pMemory->Free(pKeep);
    return bOk;
}

const VX_VIDEO_MODE_TYPE* CRenderer::DispGetMode(int nIndex) const {
    // Null when the list is missing or the index is out of range.
    if (!M_pModeList || nIndex < 0 || nIndex >= M_nModeCount) return nullptr;
    return &M_pModeList[nIndex];
}

// ----- Monitor -----

int CRenderer::MonitorGetMode(VX_VIDEO_MODE_TYPE* pMode) const {
    if (!pMode) return VXC_RESULT_BAD_PARAMS;
    PLAT_DISPLAY_MODE_TYPE m;
    if (!G_PlatDisplayGetCurrentMode(&m)) return VXC_RESULT_FAILED;
    P_FromPlatform(m, pMode);
    return VXC_RESULT_OK;
}

int CRenderer::MonitorChangeMode(const VX_VIDEO_MODE_TYPE* pMode) { return M_MonitorChangeModeOn(M_hWnd, pMode); }

int CRenderer::M_MonitorChangeModeOn(PLAT_HWND hWnd, const VX_VIDEO_MODE_TYPE* pMode) {
    if (!pMode) return VXC_RESULT_BAD_PARAMS;
    // Undoes any earlier change before applying a new one, so at most one change is outstanding
    // and MonitorRevertMode has only one window to restore.
    MonitorRevertMode();
    PLAT_DISPLAY_MODE_TYPE want = {pMode->nWidth, pMode->nHeight, pMode->nBitsPerPixel, pMode->nRefreshRate};
    int nChange = G_PlatDisplayEnterFullscreen(hWnd, &want);
    if (nChange == PLAT_DISP_CHANGE_SUCCESSFUL) {
        M_bMonitorChanged = true;
        // Remembered so that MonitorRevertMode restores the window that made the change, even if
        // M_hWnd differs.
        M_hModeWnd = hWnd;
        return VXC_RESULT_OK;
    }
    M_bMonitorChanged = false;
    M_hModeWnd = nullptr;
    // A mode the platform rejects is reported as a bad video mode; every other failure is reported
    // as a plain failure.
    return nChange == PLAT_DISP_CHANGE_BADMODE ? static_cast<int>(VX_RESULT_BAD_VIDEO_MODE) : static_cast<int>(VXC_RESULT_FAILED);
}

void CRenderer::MonitorRevertMode() {
    // Does nothing unless a change made through M_MonitorChangeModeOn is still in effect.
    if (!M_bMonitorChanged) return;
    G_PlatDisplayLeaveFullscreen(M_hModeWnd);
    M_bMonitorChanged = false;
    M_hModeWnd = nullptr;
}

bool CRenderer::MonitorIsModeValid(const VX_VIDEO_MODE_TYPE* pMode) const {
    // Without a built mode list, every mode is rejected, windowed modes included.
    if (!M_pModeList || M_nModeCount == 0 || !pMode) return false;
    // Windowed modes are not matched against the list.
    if (!pMode->bFullscreen) return !(pMode->nWidth <= 0 && pMode->nHeight < 0);
    for (int i = 0; i < M_nModeCount; ++i) {
        const VX_VIDEO_MODE_TYPE& m = M_pModeList[i];
        // Fullscreen needs an exact match on all four fields against some listed mode.
        if (m.nWidth == pMode->nWidth && m.nHeight == pMode->nHeight && m.nBitsPerPixel == pMode->nBitsPerPixel &&
            m.nRefreshRate == pMode->nRefreshRate)
            return true;
    }
    return false;
}

// ----- Display change -----

void CRenderer::M_ViewportFromClient() {
    PLAT_RECT_TYPE rc = {};
    G_PlatGetClientRect(M_hWnd, &rc);
    // Uses the client area the window actually got, not the requested size, for the viewport.
    M_SetupViewport(rc.right - rc.left, rc.bottom - rc.top);
}

void CRenderer::M_ApplyFullscreenStyle(int nWidth, int nHeight) {
    G_ActivateWindow(M_hWnd, true);
    // A borderless popup at 0,0 with the mode's client size, covering the changed monitor.
    G_UpdateWindowByClient(M_hWnd, WS_POPUP | WS_VISIBLE, 0, 0, nWidth, nHeight, true, false, true);
    G_PlatNoteDisplayChange(M_hWnd, nWidth, nHeight);
    M_ViewportFromClient();
}

void CRenderer::M_ApplyWindowedStyle(int nWidth, int nHeight, bool bCentreAndMove) {
    // Leaving fullscreen first restores the monitor's own mode.
    MonitorRevertMode();
    G_ActivateWindow(M_hWnd, true);
    G_UpdateWindowByClient(M_hWnd, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, nWidth, nHeight, true, bCentreAndMove,
                           bCentreAndMove);
    G_PlatNoteDisplayChange(M_hWnd, nWidth, nHeight);
    M_ViewportFromClient();
}

int CRenderer::DispChange(const VX_VIDEO_MODE_TYPE* pMode) {
    // Refused before a display exists, since the window and the current mode are needed below.
    if (!M_bDisplayCreated || !pMode) return VXC_RESULT_BAD_PARAMS;
    // Fullscreen requests must name a mode from the list; windowed ones are checked here only by
    // size and flag.
    if (pMode->bFullscreen && !MonitorIsModeValid(pMode)) return VX_RESULT_BAD_VIDEO_MODE;

    int nResult = VXC_RESULT_OK;
    const VX_VIDEO_MODE_TYPE current = M_VideoMode;
    // Branch one handles a change of size or of the fullscreen flag. Branch two handles a
    // fullscreen change of depth or refresh rate only. A windowed change of depth or rate applies
    // nothing but is still recorded below.
    if (pMode->nWidth != current.nWidth || pMode->nHeight != current.nHeight ||
        (pMode->bFullscreen != 0) != (current.bFullscreen != 0)) {
        bool bDone = false;
        if (pMode->bFullscreen) {
            nResult = MonitorChangeMode(pMode);
            if (nResult == VXC_RESULT_OK) {
                M_ApplyFullscreenStyle(pMode->nWidth, pMode->nHeight);
                bDone = true;
            }
        }
        // When the fullscreen change fails, the window falls back to windowed at the requested
        // size, centred when coming from fullscreen, and nResult keeps the failure.
        if (!bDone) M_ApplyWindowedStyle(pMode->nWidth, pMode->nHeight, current.bFullscreen != 0);
    } else if (current.bFullscreen &&
               (pMode->nBitsPerPixel != current.nBitsPerPixel || pMode->nRefreshRate != current.nRefreshRate)) {
        nResult = MonitorChangeMode(pMode);
        if (nResult == VXC_RESULT_OK)
            M_ApplyFullscreenStyle(pMode->nWidth, pMode->nHeight);
        else
            M_ApplyWindowedStyle(pMode->nWidth, pMode->nHeight, true);
    }

    VX_VIDEO_MODE_TYPE monitor = {};
    bool bMonitor = MonitorGetMode(&monitor) == VXC_RESULT_OK;
    if (nResult == VXC_RESULT_OK) {
        // The request's vsync and mode are adopted only on success; a failed change leaves the old
        // M_VideoMode apart from the refresh rate.
        DispVSync(pMode->bVSync != 0);
        M_VideoMode = *pMode;
    }
    // The stored rate is whatever the monitor reports, even after a failure. For example, a 75 Hz
    // request on a monitor that reports 60 is stored as 60.
    if (bMonitor) M_VideoMode.nRefreshRate = monitor.nRefreshRate;
    return nResult;
}

int G_FindClosestVideoMode(CRenderer* pRenderer, VX_VIDEO_MODE_TYPE* pMode) {
    if (!pRenderer || !pMode) return VXC_RESULT_BAD_PARAMS;
    int nCount = pRenderer->DispGetModeCount();
    // Fails on an empty mode list, leaving pMode untouched.
    if (nCount <= 0 || !pRenderer->DispGetMode(0)) return VXC_RESULT_FAILED;

    // Best width and best height, each on its own; the earlier entry wins a tie.
    int32_t nBestWidth = pRenderer->DispGetMode(0)->nWidth;
    // Example: with 800x600, 1024x768 and 1280x1024 listed, a request of 1000x700 picks width 1024
    // (24 away) and height 768 (68 away, against 100 for 600).
    int32_t nBestHeight = pRenderer->DispGetMode(0)->nHeight;
    for (int i = 1; i < nCount; ++i) {
        const VX_VIDEO_MODE_TYPE* m = pRenderer->DispGetMode(i);
        if (P_Distance(m->nWidth, pMode->nWidth) < P_Distance(nBestWidth, pMode->nWidth)) nBestWidth = m->nWidth;
        if (P_Distance(m->nHeight, pMode->nHeight) < P_Distance(nBestHeight, pMode->nHeight)) nBestHeight = m->nHeight;
    }
    const VX_VIDEO_MODE_TYPE* pChosen = nullptr;
    for (int i = 0; i < nCount && !pChosen; ++i) {
        const VX_VIDEO_MODE_TYPE* m = pRenderer->DispGetMode(i);
        // Prefers the first listed mode that has both the best width and the best height.
        if (m->nWidth == nBestWidth && m->nHeight == nBestHeight) pChosen = m;
    }
    for (int i = 0; i < nCount && !pChosen; ++i) {
        const VX_VIDEO_MODE_TYPE* m = pRenderer->DispGetMode(i);
        // Otherwise the first mode with the best width is used. It always exists, since that width
        // came from some listed mode, so pChosen is never null below. For example, 640x480 and
        // 1024x768 with a request of 1000x500 yield 1024x768.
        if (m->nWidth == nBestWidth) pChosen = m;
    }

    VX_VIDEO_MODE_TYPE result = *pChosen;
    bool bBits = false, bRate = false;
    for (int i = 0; i < nCount; ++i) {
        const VX_VIDEO_MODE_TYPE* m = pRenderer->DispGetMode(i);
        if (m->nWidth == result.nWidth && m->nHeight == result.nHeight && m->nBitsPerPixel == pMode->nBitsPerPixel)
            bBits = true;
    }
    // The requested depth is kept only if some mode at the chosen size offers it; otherwise the
    // chosen mode's depth stays.
    if (bBits) result.nBitsPerPixel = pMode->nBitsPerPixel;
    for (int i = 0; i < nCount; ++i) {
        const VX_VIDEO_MODE_TYPE* m = pRenderer->DispGetMode(i);
        if (m->nWidth == result.nWidth && m->nHeight == result.nHeight && m->nBitsPerPixel == result.nBitsPerPixel &&
            m->nRefreshRate == pMode->nRefreshRate)
            bRate = true;
    }
    // The requested rate is kept only if it exists at the chosen size and the depth already
    // settled.
    if (bRate) result.nRefreshRate = pMode->nRefreshRate;

    pMode->nWidth = result.nWidth;
    pMode->nHeight = result.nHeight;
    pMode->nBitsPerPixel = result.nBitsPerPixel;
    // Only these four fields are written; the request's fullscreen and vsync fields are left as
    // they were.
    pMode->nRefreshRate = result.nRefreshRate;
    return VXC_RESULT_OK;
}

// ----- Gamma -----

bool CRenderer::GetDispGammaRamp(VX_GAMMA_RAMP_OBJECT_TYPE* pRamp) {
    if (!pRamp) return false;
    // bValid records whether the read succeeded, so a failed read cannot later be passed to
    // SetDispGammaRamp.
    pRamp->bValid = G_PlatDisplayGetGammaRamp(M_hDC, pRamp->aRed, pRamp->aGreen, pRamp->aBlue) ? 1 : 0;
    return pRamp->bValid != 0;
}

bool CRenderer::SetDispGammaRamp(const VX_GAMMA_RAMP_OBJECT_TYPE* pRamp) {
    // A ramp whose bValid is zero is never sent to the display.
    if (!pRamp || !pRamp->bValid) return false;
    return G_PlatDisplaySetGammaRamp(M_hDC, pRamp->aRed, pRamp->aGreen, pRamp->aBlue);
}

bool CRenderer::SetDispGammaRampByVal(float fGamma) {
    float fExponent = 2.0f - fGamma;
    // Gamma values from 0 to 2 map to exponents from 2 down to 0; anything outside that range is
    // refused.
    if (!(fExponent >= 0.0f && fExponent <= 2.0f)) return false;  // also refuses NaN
    // Repeating the same value returns true without rebuilding or setting the ramp.
    if (fExponent == M_fGammaExponent) return true;
    M_fGammaExponent = fExponent;
    VX_GAMMA_RAMP_OBJECT_TYPE ramp;
    for (int i = 0; i < 256; ++i) {
        // Entry i maps (i+1)/256 through the exponent to 16 bits. With exponent 1, entry 0 gives
        // 256 and entry 255 gives 65535; with exponent 0, every entry gives 65535.
        double v = std::pow((i + 1) / 256.0, static_cast<double>(fExponent)) * 65535.0 + 0.5;
        // The clamp keeps the +0.5 rounding of the top entry within uint16_t.
        v = v < 0.0 ? 0.0 : (v > 65535.0 ? 65535.0 : v);
        uint16_t n = static_cast<uint16_t>(v);
        ramp.aRed[i] = n;
        ramp.aGreen[i] = n;
        ramp.aBlue[i] = n;
    }
    ramp.bValid = 1;
    return SetDispGammaRamp(&ramp);
}

bool CRenderer::RestoreDispGammaRamp() {
    // Fails when no valid ramp has been saved.
    if (!M_SavedRamp.bValid) return false;
    return SetDispGammaRamp(&M_SavedRamp);
}
