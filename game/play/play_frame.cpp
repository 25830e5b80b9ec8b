// The frame driver: frame limiter, frame-rate slots, gamma, clear, drawing by program mode and present;
// and the game's render defaults.
#include "game/play/play_frame.h"

#include "core/vxc_api.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_character.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_screen.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "platform/plat_display.h"

// Draws one frame whenever the limiter says one is due, and counts the frame rate. G_RenderFrame
// asks FrameDue whether the period from FramePeriod has passed. It then fits the viewport, sets
// gamma, clears, runs the program mode's routine through DrawByMode, calls the before-present hook
// and presents. All timing and counting state lives in s_Frame, which G_ResetFrameDriver rebuilds.
// G_InitRenderState must succeed first: it fills the defaults the engine points at and sets the
// flag G_RenderFrame checks.
uint16_t g_FrameRate = 0;
VX_COLOR_RGBA_TYPE g_ClearColor = {0.0f, 0.0f, 0.0f, 0.0f};
VX_MATERIAL_TYPE g_DefaultDrawMaterial = {};
VX_DRAW_OPTIONS_TYPE g_DefaultDrawOptions = {};

namespace {

constexpr int kSlotCount = 10;
constexpr double kSlotSeconds = 0.1;
constexpr double kStartPeriod = 1.0 / 60.0;
constexpr uint8_t kUnknownRefresh = 60;  // what the display layer means by a refresh of 0
constexpr VX_BUFFER_BIT_ENUM kClearBits =
    static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL);

// Limiter and frame-rate state. Each of the ten slots counts drawn frames since it was last
// zeroed. One slot is read and zeroed every tenth of a second, so the slot read has counted
// roughly the last second.
struct FRAME_DRIVER_TYPE {
    CTimer frameWatch;   // since the last drawn frame
    CTimer slotWatch;    // since the last slot step
    CTimer secondWatch;  // since the last one-second reset
    bool bStarted = false;
    uint16_t nCachedLimit = 0;
    double fPeriod = kStartPeriod;
    uint16_t anSlots[kSlotCount] = {};
    uint8_t nSlot = 0;
    uint16_t nSlotSteps = 0;
    bool bRenderState = false;
};

FRAME_DRIVER_TYPE s_Frame;
FRAME_HOOK_FUNC s_pfnBeforePresent = nullptr;
void* s_pHookUser = nullptr;

void StartStep(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StartTimer(nStep);
}
void StopStep(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StopTimer(nStep);
}

// The seconds a frame must wait. With monitor sync it is one refresh: 144 Hz gives about 6.9 ms.
// Otherwise it comes from the desired limit and is recomputed only when the setting changes: 30
// gives about 33.3 ms.
double FramePeriod() {
    if (G_IsMonitorSyncOn()) return 1.0 / (g_nVideoHz ? g_nVideoHz : kUnknownRefresh);
    if (g_nDesiredFPS != s_Frame.nCachedLimit) {
        s_Frame.nCachedLimit = g_nDesiredFPS;
        // A limit of 0 (65536 does not fit the setting) keeps the period drawing goes on with.
        if (g_nDesiredFPS > 0) s_Frame.fPeriod = 1.0 / g_nDesiredFPS;
    }
    return s_Frame.fPeriod;
}

// Limiter and frame-rate slots; true when a frame is due.
bool FrameDue(bool* pSecond) {
    bool bDue = false;
    // Strictly more than one period must pass. The slot step is only checked when a frame is due,
    // so at low frame rates the steps come later than every 0.1 s.
    if (s_Frame.frameWatch.GetElapsedTimeF() > FramePeriod()) {
        s_Frame.frameWatch.Reset();
        if (s_Frame.slotWatch.GetElapsedTimeF() > kSlotSeconds) {
            // At a steady 60 frames a second, the slot zeroed ten steps ago has been incremented
            // about 60 times, and that count becomes g_FrameRate.
            g_FrameRate = s_Frame.anSlots[s_Frame.nSlot];
            s_Frame.anSlots[s_Frame.nSlot] = 0;
            s_Frame.nSlot = static_cast<uint8_t>((s_Frame.nSlot + 1) % kSlotCount);
            ++s_Frame.nSlotSteps;
            s_Frame.slotWatch.Reset();
        }
        bDue = true;
    }
    if (s_Frame.secondWatch.GetElapsedTimeF() >= 1.0) {
        // Slots stepped this second were zeroed as they were read. The rest are zeroed here, so
        // every slot has been zeroed within the last second when counting restarts at slot 0.
        for (int i = s_Frame.nSlotSteps; i < kSlotCount; ++i) s_Frame.anSlots[i] = 0;
        s_Frame.nSlot = 0;
        s_Frame.nSlotSteps = 0;
        s_Frame.secondWatch.Reset();
        if (pSecond) *pSecond = true;
    } else if (pSecond) {
        *pSecond = false;
    }
    return bDue;
}

// The game mode's routine returns nothing, so it and any unknown mode give OK.
int DrawByMode() {
    switch (g_ProgramMode) {
    case PROGRAM_MODE_FRONTEND:
        return G_RenderFrontEnd();
    case PROGRAM_MODE_IDLE:
        return G_NullFunc();
    case PROGRAM_MODE_GAME:
        G_RenderGame();
        return VXC_RESULT_OK;
    default:
        return VXC_RESULT_OK;
    }
}

bool SameColor(const VX_COLOR_RGBA_TYPE& a, const VX_COLOR_RGBA_TYPE& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The engine draws with these when a caller gives no material or options: opaque, no fade, white
// lighting, no texture on layer 0, and a white solid fill.
void FillDefaults() {
    g_DefaultDrawMaterial = {};
    g_DefaultDrawMaterial.fOpacity = 1.0f;
    g_DefaultDrawMaterial.fFadeMin = g_DefaultDrawMaterial.fFadeMax = g_DefaultDrawMaterial.fFadeStep = 0.0f;
    g_DefaultDrawMaterial.lightMaterial.ambientDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    g_DefaultDrawMaterial.lightMaterial.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    g_DefaultDrawMaterial.layer0.nTexture = -1;
    g_DefaultDrawOptions = {};
    g_DefaultDrawOptions.color = {1.0f, 1.0f, 1.0f, 1.0f};
    g_DefaultDrawOptions.nFlags = VX_DRAW_FLAG_SOLID;
}

}  // namespace

int G_RenderFrame(bool* pSecond) {
    // Nothing is drawn, not even the first frame, until G_InitRenderState has succeeded.
    if (!s_Frame.bRenderState || !g_pRenderer) return 0;
    // The first call starts all three watches and draws at once; it leaves *pSecond untouched.
    if (!s_Frame.bStarted) {
        s_Frame.frameWatch.Reset();
        s_Frame.slotWatch.Reset();
        s_Frame.secondWatch.Reset();
        s_Frame.bStarted = true;
    } else if (!FrameDue(pSecond)) {
        return VXC_RESULT_OK;
    }

    // Nothing is drawn into a window that is gone (another program destroyed it): its end follows as a close.
    if (G_PlatGLWindowGone(g_pRenderer->DispGetHDC())) return VXC_RESULT_OK;

    // The picture is drawn for the drawable as it is now, whatever size the window was asked for.
    g_pRenderer->DispFitViewport();

    // Gamma is applied on every frame, so a changed setting shows on the next frame.
    if (!g_pRenderer->SetDispGammaRampByVal(g_fVideoGamma))
        G_ShellSayF("Unable to change gamma (%f)!\r\n", g_fVideoGamma);

    StartStep(CBenchmark::STEP_CLEAR_FRAMEBUFFER);
    // Comparing first avoids a renderer call on each frame while the colour is unchanged.
    if (!SameColor(g_pRenderer->GetClearColor(), g_ClearColor)) g_pRenderer->ClearColor(g_ClearColor);
    g_pRenderer->Clear(kClearBits);
    StopStep(CBenchmark::STEP_CLEAR_FRAMEBUFFER);

    // Filter and texture enable are read on every frame, so settings changes apply without a
    // restart.
    g_pRenderer->TexFilter(static_cast<VX_TEXTURE_FILTER_ENUM>(G_GetTextureFilter()));
    G_SetDrawTextureEnable(g_bDrawTextures != 0);

    const int nResult = DrawByMode();

    if (s_pfnBeforePresent) s_pfnBeforePresent(s_pHookUser);
    StartStep(CBenchmark::STEP_PRESENT_FRAMEBUFFER);
    g_pRenderer->Present();
    StopStep(CBenchmark::STEP_PRESENT_FRAMEBUFFER);

    // Every slot counts this frame, whichever slot is read next.
    for (uint16_t& nSlot : s_Frame.anSlots) ++nSlot;
    return nResult;
}

bool G_InitRenderState() {
    if (!g_pRenderer) return false;
    G_SetDrawRenderer(g_pRenderer);
    FillDefaults();
    G_SetDefaultDrawMaterial(&g_DefaultDrawMaterial);
    G_SetDefaultDrawOps(&g_DefaultDrawOptions);
    G_DefRendererParams();
    g_pRenderer->SetQuality(VX_QUALITY_DONT_CARE);
    g_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    g_pRenderer->LightAmbient({0.75f, 0.75f, 0.75f, 1.0f});
    g_pRenderer->LightSeparateSpecular(true);
    g_pRenderer->LightTwoSided(true);
    g_pRenderer->LightViewer(false);
    g_pRenderer->TexFilter(static_cast<VX_TEXTURE_FILTER_ENUM>(G_GetTextureFilter()));
    g_pRenderer->ResetBoundTextureSafeBinds();
    // When the character's draw options fail, bRenderState stays false, so G_RenderFrame keeps
    // returning 0.
    if (G_InitCharacterDrawOptions() != VXC_RESULT_OK) return false;
    s_Frame.bRenderState = true;
    return true;
}

void G_ShutdownRenderState() {}

void G_ResetFrameDriver() {
    // Timers and flags start fresh. bRenderState becomes false, so G_InitRenderState must run
    // again before drawing. The hook is kept.
    s_Frame = FRAME_DRIVER_TYPE();
    g_FrameRate = 0;
    g_ClearColor = {0.0f, 0.0f, 0.0f, 0.0f};
}

void G_SetBeforePresentHook(FRAME_HOOK_FUNC pfnHook, void* pUser) {
    s_pfnBeforePresent = pfnHook;
    // The user pointer is dropped together with the hook.
    s_pHookUser = pfnHook ? pUser : nullptr;
}

int G_NullFunc() { return VXC_RESULT_OK; }
