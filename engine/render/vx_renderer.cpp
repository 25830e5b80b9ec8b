// CRenderer: construction and ownership, display creation and destruction, projection and viewport.
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "core/vxc_window.h"
#include "engine/render/vx_renderer_gl.h"
#include "platform/plat_display.h"

namespace {

// Defaults for the projection: near and far distances and a 52-degree vertical field of view.
// M_GLInit and DispDestroy both return the projection to these values.
constexpr float kDefaultNear = 0.01f;
constexpr float kDefaultFar = 1000.0f;
constexpr float kDefaultFOV = 52.0f;

// Lets every log step in this file take a null log without its own check.
void P_Log(CLog* pLog, const char* szText) {
    if (pLog) pLog->Print(szText);
}

}  // namespace

// Starts with no display, no context and no mode list, and as the owner. The cached switches start
// off and the clear depth starts at 1. M_fGammaExponent starts at -1, the same value DispCreate
// and DispDestroy reset it to.
CRenderer::CRenderer()
    : M_PixelFormat{},
      M_VideoMode{},
      M_hWnd(nullptr),
      M_hDC(nullptr),
      M_hRC(nullptr),
      M_bDisplayCreated(false),
      M_bMonitorChanged(false),
      M_szAdapter{},
      M_SavedRamp(),
      M_fGammaExponent(-1.0f),
      M_pModeList(nullptr),
      M_nModeCount(0),
      M_nViewWidth(0),
      M_nViewHeight(0),
      M_fNear(kDefaultNear),
      M_fFar(kDefaultFar),
      M_fFOV(kDefaultFOV),
      M_bDepth(false),
      M_bDepthMask(false),
      M_bStencil(false),
      M_bAlpha(false),
      M_bBlend(false),
      M_bColorOp(false),
      M_bLighting(false),
      M_bFog(false),
      M_abTex2D{},
      M_Color{},
      M_ConstantColor{},
      M_nShadeModel(VX_SHADE_MODEL_SMOOTH),
      M_bPolyAA(false),
      M_nPolyFillFace(VX_POLYFACE_FRONT_AND_BACK),
      M_nPolyFillMode(VX_POLYMODE_FILL),
      M_bPolyCull(false),
      M_nPolyCullFace(VX_POLYFACE_BACK),
      M_nPolyWinding(VX_HANDEDNESS_CCW),
      M_bPointAA(false),
      M_fPointSize(1.0f),
      M_fPointScaleMin(0.0f),
      M_fPointScaleMax(0.0f),
      M_bPointSprite(false),
      M_fPointFadeSize(0.0f),
      M_PointAttenuation(0.0f, 0.0f, 0.0f),
      M_fLineWidth(1.0f),
      M_nTexUnit(VX_TEXTURE_UNIT_0),
      M_nTexUnitIndex(0),
      M_anBoundTex{},
      M_ClearColor{},
      M_dClearDepth(1.0),
      M_nClearStencil(0),
      M_ClearAccum{},
      M_abArray{},
      M_apArray{},
      M_bOwner(true),
      M_hModeWnd(nullptr) {
    // The result is ignored, so a renderer is usable even when the monitor's modes cannot be
    // listed.
    M_MonitorBuildModeList();
}

// Copies every field, handles and mode-list pointer included, so both objects then point at the
// same display and list. Only the new object owns them. For example, after `CRenderer b(a);`,
// destroying `a` releases nothing and destroying `b` releases everything.
CRenderer::CRenderer(CRenderer& other) {
    M_CopyFields(other);
    M_bOwner = true;
    other.M_bOwner = false;
}

CRenderer& CRenderer::operator=(CRenderer& other) {
    // Without this check, a renderer assigned to itself would destroy its own display and then
    // copy the emptied fields back.
    if (&other == this) return *this;
    // Only an owner's display, monitor switch and mode list are its own to release: a renderer that was
    // copied from still holds the handles its copy now owns.
    if (M_bOwner) {
        DispDestroy();
        // Reverting here, before the copy, acts on this renderer's own monitor switch and its
        // M_hModeWnd, not on the source's.
        MonitorRevertMode();
        M_FreeModeList();
    }
    M_CopyFields(other);
    M_bOwner = true;
    other.M_bOwner = false;
    return *this;
}

// Copies the fields member by member, including M_bOwner. The constructor and operator= overwrite
// that flag afterwards. The loops cover the three texture units and the six client arrays, and the
// whole 128-byte adapter buffer is copied.
void CRenderer::M_CopyFields(const CRenderer& o) {
    M_PixelFormat = o.M_PixelFormat;
    M_VideoMode = o.M_VideoMode;
    M_hWnd = o.M_hWnd;
    M_hDC = o.M_hDC;
    M_hRC = o.M_hRC;
    M_bDisplayCreated = o.M_bDisplayCreated;
    M_bMonitorChanged = o.M_bMonitorChanged;
    std::memcpy(M_szAdapter, o.M_szAdapter, sizeof(M_szAdapter));
    M_SavedRamp = o.M_SavedRamp;
    M_fGammaExponent = o.M_fGammaExponent;
    M_pModeList = o.M_pModeList;
    M_nModeCount = o.M_nModeCount;
    M_nViewWidth = o.M_nViewWidth;
    M_nViewHeight = o.M_nViewHeight;
    M_fNear = o.M_fNear;
    M_fFar = o.M_fFar;
    M_fFOV = o.M_fFOV;
    M_bDepth = o.M_bDepth;
    M_bDepthMask = o.M_bDepthMask;
    M_bStencil = o.M_bStencil;
    M_bAlpha = o.M_bAlpha;
    M_bBlend = o.M_bBlend;
    M_bColorOp = o.M_bColorOp;
    M_bLighting = o.M_bLighting;
    M_bFog = o.M_bFog;
    M_Color = o.M_Color;
    M_ConstantColor = o.M_ConstantColor;
    M_nShadeModel = o.M_nShadeModel;
    M_bPolyAA = o.M_bPolyAA;
    M_nPolyFillFace = o.M_nPolyFillFace;
    M_nPolyFillMode = o.M_nPolyFillMode;
    M_bPolyCull = o.M_bPolyCull;
    M_nPolyCullFace = o.M_nPolyCullFace;
    M_nPolyWinding = o.M_nPolyWinding;
    M_bPointAA = o.M_bPointAA;
    M_fPointSize = o.M_fPointSize;
    M_fPointScaleMin = o.M_fPointScaleMin;
    M_fPointScaleMax = o.M_fPointScaleMax;
    M_bPointSprite = o.M_bPointSprite;
    M_fPointFadeSize = o.M_fPointFadeSize;
    M_PointAttenuation = o.M_PointAttenuation;
    M_fLineWidth = o.M_fLineWidth;
    M_nTexUnit = o.M_nTexUnit;
    M_nTexUnitIndex = o.M_nTexUnitIndex;
    for (int i = 0; i < 3; ++i) {
        M_abTex2D[i] = o.M_abTex2D[i];
        M_anBoundTex[i] = o.M_anBoundTex[i];
    }
    M_ClearColor = o.M_ClearColor;
    M_dClearDepth = o.M_dClearDepth;
    M_nClearStencil = o.M_nClearStencil;
    M_ClearAccum = o.M_ClearAccum;
    for (int i = 0; i < 6; ++i) {
        M_abArray[i] = o.M_abArray[i];
        M_apArray[i] = o.M_apArray[i];
    }
    M_bOwner = o.M_bOwner;
    M_hModeWnd = o.M_hModeWnd;
}

// A renderer that was copied from returns at once, because its handles now belong to the renderer
// that took over.
CRenderer::~CRenderer() {
    if (!M_bOwner) return;
    DispDestroy();
    MonitorRevertMode();
    M_FreeModeList();
}

// ----- Display -----

int CRenderer::DispCreate(PLAT_HWND hWnd, PLAT_HWND hDC, const VX_PIXEL_FORMAT_TYPE* pFormat,
                          const VX_VIDEO_MODE_TYPE* pMode, CLog* pLog) {
    // A second call on a created renderer first tears down the old display, so the new one
    // replaces it.
    if (!hWnd || !pFormat || !pMode) return VXC_RESULT_BAD_PARAMS;
    if (M_bDisplayCreated) DispDestroy();

    // The window system fixes a window's pixel format when the window is made (from the request given to
    // G_PlatGLSetFormatRequest): choosing means finding a window able to carry OpenGL, describing means
    // reading back what it was granted.
    P_Log(pLog, "Choosing pixel format...\r\n");
    // This check and the describe step return before any field or window is changed.
    if (!G_PlatGLIsDisplayWindow(hDC)) return VX_RESULT_BAD_PIXEL_FORMAT;
    P_Log(pLog, "Setting pixel format...\r\n");
    P_Log(pLog, "Describing pixel format...\r\n");
    PLAT_GL_FORMAT_TYPE granted = {};
    int nAccum = 0;
    if (!G_PlatGLDescribeWindow(hDC, &granted, &nAccum)) return VXC_RESULT_SYSTEM_ERROR;
    // Clamps each granted count into the byte-sized fields. For example, 32 stays 32, a negative
    // count becomes 0 and 300 becomes 255.
    auto bits = [](int n) { return static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n)); };
    M_PixelFormat.nColorBits = bits(granted.nColorBits);
    M_PixelFormat.nDepthBits = bits(granted.nDepthBits);
    M_PixelFormat.nStencilBits = bits(granted.nStencilBits);
    M_PixelFormat.nAccumBits = bits(nAccum);
    M_PixelFormat.nIndex = 1;
    if (pLog) {
        pLog->Print("Pixel format received:\r\n");
        pLog->PrintF("- AccumBPP = %u\r\n", M_PixelFormat.nAccumBits);
        pLog->PrintF("- ColorBPP = %u\r\n", M_PixelFormat.nColorBits);
        pLog->PrintF("- DepthBPP = %u\r\n", M_PixelFormat.nDepthBits);
        pLog->PrintF("- StencilBPP = %u\r\n", M_PixelFormat.nStencilBits);
    }

    // Full screen only in a mode of the list that the monitor accepts; otherwise a window.
    if (pMode->bFullscreen && MonitorIsModeValid(pMode) && M_MonitorChangeModeOn(hWnd, pMode) == VXC_RESULT_OK) {
        G_UpdateWindowByClient(hWnd, WS_POPUP | WS_VISIBLE, 0, 0, pMode->nWidth, pMode->nHeight, true, false, true);
    } else {
        G_UpdateWindowByClient(hWnd, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, pMode->nWidth, pMode->nHeight, true,
                               true, true);
    }
    // Reports the new client size to the platform layer right after the window is resized.
    G_PlatNoteDisplayChange(hWnd, pMode->nWidth, pMode->nHeight);

    VX_VIDEO_MODE_TYPE monitor = {};
    M_VideoMode = *pMode;
    // The refresh rate is taken from the monitor's actual mode. When that cannot be read, the
    // requested rate stays.
    if (MonitorGetMode(&monitor) == VXC_RESULT_OK) M_VideoMode.nRefreshRate = monitor.nRefreshRate;

    P_Log(pLog, "Initializing OpenGL...\r\n");
    // M_GLInit sets M_hDC and may already have made a context. On failure, M_GLShutdown deletes
    // that context if there is one, and the stored mode and format are cleared.
    int nResult = M_GLInit(hDC, pMode, pLog);
    if (nResult != VXC_RESULT_OK) {
        // No display: the context made on the way is not left behind.
        M_GLShutdown();
        M_hDC = nullptr;
        M_VideoMode = {};
        M_PixelFormat = {};
        return nResult;
    }
    // Handles are stored only after success, so IsDisplayCreated stays false on every failed path.
    M_hWnd = hWnd;
    M_hDC = hDC;
    M_bDisplayCreated = true;
    M_fGammaExponent = -1.0f;
    // The ramp in use when the display starts is saved so that DispDestroy can put it back.
    GetDispGammaRamp(&M_SavedRamp);
    // Called only after M_bDisplayCreated is set, because DispVSync does nothing without a created
    // display.
    DispVSync(pMode->bVSync != 0);
    return VXC_RESULT_OK;
}

// Does nothing without a display. The gamma ramp is restored while the context still exists. The
// projection and viewport are reset too, so a later M_ProjUpdate before a new display uses aspect
// 1.
void CRenderer::DispDestroy() {
    if (!M_bDisplayCreated) return;
    RestoreDispGammaRamp();
    M_fGammaExponent = -1.0f;
    M_GLShutdown();
    M_hWnd = nullptr;
    M_hDC = nullptr;
    M_hRC = nullptr;
    M_bDisplayCreated = false;
    M_PixelFormat = {};
    M_VideoMode = {};
    M_fNear = kDefaultNear;
    M_fFar = kDefaultFar;
    M_fFOV = kDefaultFOV;
    M_nViewWidth = 0;
    M_nViewHeight = 0;
}

void CRenderer::DispSleep() {}

// Reapplies the stored video mode's size. This also rebuilds the projection and resets the scissor
// box.
void CRenderer::DispRestore() { M_SetupViewport(M_VideoMode.nWidth, M_VideoMode.nHeight); }

// For example, with 800x600 cached, a drawable of 1024x768 is applied and the call returns true.
// With 800x600 cached, an 800x600 drawable and a GL viewport of (0,0,800,600), nothing happens and
// the call returns false.
bool CRenderer::DispFitViewport() {
    if (!M_bDisplayCreated) return false;
    int nWidth = 0, nHeight = 0;
    if (!G_PlatGLGetDrawableSize(M_hDC, &nWidth, &nHeight) || nWidth <= 0 || nHeight <= 0) return false;
    // OpenGL's own viewport is read too: a context takes the drawable's size of the moment it is first made
    // current, which may be another than the one the renderer counts with.
    GLint aViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, aViewport);
    if (nWidth == M_nViewWidth && nHeight == M_nViewHeight && aViewport[0] == 0 && aViewport[1] == 0 &&
        aViewport[2] == nWidth && aViewport[3] == nHeight)
        return false;
    M_SetupViewport(nWidth, nHeight);
    return true;
}

void CRenderer::DispVSync(bool bOn) {
    // g_GLExt is engine-wide, set by the most recent M_GLInit.
    if (M_bDisplayCreated && g_GLExt.bSwapControl) G_PlatGLSetSwapInterval(bOn ? 1 : 0);
}

POINT_TYPE CRenderer::DispGetSize() const { return POINT_TYPE{M_nViewWidth, M_nViewHeight}; }

const char* CRenderer::DispGetAdapterString() {
    // The name is looked up once and then kept. After a failed lookup the buffer is emptied, so
    // the next call tries again.
    if (!M_szAdapter[0] && !G_PlatDisplayGetAdapterName(M_szAdapter, sizeof(M_szAdapter))) M_szAdapter[0] = '\0';
    return M_szAdapter[0] ? M_szAdapter : nullptr;
}

const char* CRenderer::APIGetVendorString() const { return reinterpret_cast<const char*>(glGetString(GL_VENDOR)); }
const char* CRenderer::APIGetRendererString() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}
const char* CRenderer::APIGetVersionString() const { return reinterpret_cast<const char*>(glGetString(GL_VERSION)); }
const char* CRenderer::APIGetExtentionString() const {
    return reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
}

// ----- OpenGL start-up -----

int CRenderer::M_GLInit(PLAT_HWND hDC, const VX_VIDEO_MODE_TYPE* pMode, CLog* pLog) {
    // The context is made current before anything that calls OpenGL, because glGetString needs a
    // current context.
    if (!hDC || !pMode) return VXC_RESULT_BAD_PARAMS;
    P_Log(pLog, "Creating context...\r\n");
    M_hRC = G_PlatGLCreateContext(hDC);
    if (!M_hRC) {
        P_Log(pLog, "- Unable to create context!");
        return VX_RESULT_GL_INTERNAL;
    }
    // Stored at once so that M_GLShutdown can unbind from this drawable if a later step fails.
    M_hDC = hDC;
    if (!G_PlatGLMakeCurrent(hDC, M_hRC)) {
        P_Log(pLog, "- Unable to apply context!");
        return VX_RESULT_GL_INTERNAL;
    }

    // Vertical-sync control counts as available only when setting the swap interval works.
    P_Log(pLog, "Checking WGL extensions...\r\n");
    g_GLExt.bSwapControl = G_PlatGLSetSwapInterval(0);

    P_Log(pLog, "Checking OpenGL extensions...\r\n");
    const char* szExtensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!P_GLLoadExtensions(szExtensions, G_PlatGLGetProcAddress, pLog)) {
        if (pLog) {
            pLog->Print("- Unable to initialize GL extensions!\r\n- Missing extensions: ");
            // The missing-extension list is allocated by the loader's side and is freed here
            // through the engine's memory manager.
            char* szMissing = P_GLMissingExtensionList();
            if (szMissing) {
                pLog->Print(szMissing);
                G_GetMemoryManager()->Free(szMissing);
            }
            pLog->Print("\r\n");
        }
        return VX_RESULT_GL_INTERNAL;
    }

    if (g_GLExt.bSwapControl && pMode->bVSync) G_PlatGLSetSwapInterval(1);
    // The viewport follows the requested mode size. The projection is rebuilt before the cached
    // state is pushed into the new context.
    M_nViewWidth = pMode->nWidth;
    M_nViewHeight = pMode->nHeight;
    M_fNear = kDefaultNear;
    M_fFar = kDefaultFar;
    M_fFOV = kDefaultFOV;
    M_ProjUpdate();
    M_GLSyncSettings();
    return VXC_RESULT_OK;
}

// Calling again after the context is gone does nothing. No context is made current before the
// context is deleted.
void CRenderer::M_GLShutdown() {
    if (!M_hRC) return;
    G_PlatGLMakeCurrent(M_hDC, nullptr);
    G_PlatGLDeleteContext(M_hRC);
    M_hRC = nullptr;
}

// Maps the OpenGL 1.x error codes to their names; any other code gives "Unknown".
const char* CRenderer::M_GetGLErrorString(unsigned int nError) {
    switch (nError) {
        case GL_NO_ERROR:
            return "GL_NO_ERROR";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_STACK_OVERFLOW:
            return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW:
            return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_TABLE_TOO_LARGE:
            return "GL_TABLE_TOO_LARGE";
        default:
            return "Unknown";
    }
}

// ----- Projection and viewport -----

void CRenderer::ProjSetup(float fNear, float fFar, float fFOV) {
    // Values are stored without range checks, and the projection is rebuilt at once.
    M_fNear = fNear;
    M_fFar = fFar;
    M_fFOV = fFOV;
    M_ProjUpdate();
}

void CRenderer::ProjSetNearFar(float fNear, float fFar) {
    M_fNear = fNear;
    M_fFar = fFar;
    M_ProjUpdate();
}

void CRenderer::ProjSetFOV(float fFOV) {
    M_fFOV = fFOV;
    M_ProjUpdate();
}

void CRenderer::ProjSetFOVZoom(float fZoom) {
    if (fZoom == 0.0f) return;
    // The result is in degrees. Zoom 1 gives 2*atan(1) = 90 degrees; zoom 2 gives 2*atan(0.5),
    // about 53.13 degrees.
    M_fFOV = static_cast<float>(2.0 * std::atan(1.0 / static_cast<double>(fZoom)) * 180.0 / std::numbers::pi);
    M_ProjUpdate();
}

// A null pointer is skipped, so either value can be read alone.
void CRenderer::ProjGetNearFar(float* pNear, float* pFar) const {
    if (pNear) *pNear = M_fNear;
    if (pFar) *pFar = M_fFar;
}

// The stored near, far and field of view are not changed, so the next M_ProjUpdate brings back the
// perspective projection.
void CRenderer::ProjOrtho(float fLeft, float fRight, float fBottom, float fTop, float fNear, float fFar) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(fLeft, fRight, fBottom, fTop, fNear, fFar);
}

void CRenderer::ProjGetFrustum(CFrustum& frustum) const {
    // Both matrices are read in OpenGL's column-major layout, where element (row, col) sits at
    // col*4+row.
    float p[16] = {}, m[16] = {}, c[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float f = 0.0f;
            // Builds c = projection * modelview, the matrix from object space to clip space.
            for (int k = 0; k < 4; ++k) f += p[k * 4 + row] * m[col * 4 + k];
            c[col * 4 + row] = f;
        }
    // Each plane is clip row 3 plus or minus clip row nRow. Row 0 gives left and right, row 1
    // bottom and top, and row 2 near and far.
    auto plane = [&c](int nRow, float fSign) {
        return CPlane(c[3] + fSign * c[nRow], c[7] + fSign * c[4 + nRow], c[11] + fSign * c[8 + nRow],
                      c[15] + fSign * c[12 + nRow]);
    };
    frustum.planes[0] = plane(0, 1.0f);
    frustum.planes[1] = plane(0, -1.0f);
    frustum.planes[2] = plane(1, 1.0f);
    frustum.planes[3] = plane(1, -1.0f);
    frustum.planes[4] = plane(2, 1.0f);
    frustum.planes[5] = plane(2, -1.0f);
    // Normalizing makes each plane's equation give distances in the units of the modelview's
    // source space.
    for (CPlane& pl : frustum.planes) pl.Normalize();
    frustum.SetExtendedSize(0.0f);
}

// The size is stored before M_ProjUpdate because the aspect ratio is read from it. The scissor
// test is turned on and its box matches the new viewport.
void CRenderer::M_SetupViewport(int nWidth, int nHeight) {
    M_nViewWidth = nWidth;
    M_nViewHeight = nHeight;
    glViewport(0, 0, nWidth, nHeight);
    M_ProjUpdate();
    ScissorEnable(true);
    ScissorViewport();
}

void CRenderer::M_ProjUpdate() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A viewport without height (no display yet) is taken as square rather than dividing by zero.
    double dAspect = M_nViewHeight != 0 ? static_cast<double>(M_nViewWidth) / static_cast<double>(M_nViewHeight) : 1.0;
    gluPerspective(M_fFOV, dAspect, M_fNear, M_fFar);
}
