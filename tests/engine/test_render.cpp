// The renderer's display: creation on a display window, the granted format, destruction, ownership,
// projection and viewport, and drawing into the back buffer.
#include <cmath>
#include <cstdlib>

#include "tests/common/test_util.h"
#include "tests/engine/test_render_fixture.h"

TEST_F(RenderTest, CreateGrantsTheRequestedBitsAndLogsEachStep) {
    // The fixture's default display is 320x240. It grants at least 24 colour and 24 depth bits and
    // exactly 8 stencil bits. The window handle also serves as the device handle here.
    ASSERT_EQ(Create(), VXC_RESULT_OK);
    EXPECT_TRUE(m_pRenderer->IsDisplayCreated());
    const VX_PIXEL_FORMAT_TYPE* pFormat = m_pRenderer->DispGetPixelFormat();
    EXPECT_GE(pFormat->nColorBits, 24);
    EXPECT_GE(pFormat->nDepthBits, 24);
    EXPECT_EQ(pFormat->nStencilBits, 8);
    EXPECT_EQ(m_pRenderer->DispGetHWND(), m_hWnd);
    EXPECT_EQ(m_pRenderer->DispGetHDC(), m_hWnd);
    EXPECT_NE(m_pRenderer->DispGetRC(), nullptr);
    POINT_TYPE size = m_pRenderer->DispGetSize();
    EXPECT_EQ(size.x, 320);
    EXPECT_EQ(size.y, 240);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    // A windowed mode leaves the popup style off.
    EXPECT_EQ(G_PlatGetWindowLongPtr(m_hWnd, GWL_STYLE) & WS_POPUP, 0);

    std::string sLog = LogText();
    // The expected log is built from the granted bit counts. Each line ends with CR LF and the
    // stencil line must read 8.
    std::string sExpected = std::string("Choosing pixel format...\r\nSetting pixel format...\r\nDescribing pixel format...\r\n") +
                            "Pixel format received:\r\n- AccumBPP = " + std::to_string(pFormat->nAccumBits) +
                            "\r\n- ColorBPP = " + std::to_string(pFormat->nColorBits) +
                            "\r\n- DepthBPP = " + std::to_string(pFormat->nDepthBits) +
                            "\r\n- StencilBPP = 8\r\nInitializing OpenGL...\r\nCreating context...\r\n"
                            "Checking WGL extensions...\r\nChecking OpenGL extensions...\r\n";
    // Only the prefix is compared, so lines after the extension checks do not matter, but no FATAL
    // line may appear anywhere.
    EXPECT_EQ(sLog.substr(0, sExpected.size()), sExpected);
    EXPECT_EQ(sLog.find("FATAL"), std::string::npos);
    EXPECT_NE(m_pRenderer->APIGetVersionString(), nullptr);
    EXPECT_NE(m_pRenderer->APIGetExtentionString(), nullptr);
}

TEST_F(RenderTest, CreateWithoutLogWritesNothingAndSucceeds) {
    m_pRenderer = std::make_unique<CRenderer>();
    VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
    VX_VIDEO_MODE_TYPE mode = {200, 100, 32, 60, 0, 0};
    // A null log is accepted, and a 200x100 mode is created.
    EXPECT_EQ(m_pRenderer->DispCreate(m_hWnd, m_hWnd, &format, &mode, nullptr), VXC_RESULT_OK);
    EXPECT_TRUE(m_pRenderer->IsDisplayCreated());
}

TEST_F(RenderTest, CreateRefusesMissingArgumentsAndWindowsWithoutOpenGL) {
    // A GTK-kind window has no OpenGL pixel format, unlike the fixture's display window.
    PLAT_WNDCLASS_TYPE gtk = {0, Proc, "VXRenderTestPlain", PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
    G_PlatRegisterClass(&gtk);
    PLAT_HWND hPlain = G_PlatCreateWindow(0, "VXRenderTestPlain", "Plain", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, 0,
                                          nullptr);
    ASSERT_NE(hPlain, nullptr);
    CRenderer renderer;
    VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
    VX_VIDEO_MODE_TYPE mode = {320, 240, 32, 60, 0, 0};
    struct Case {
        PLAT_HWND hWnd;
        PLAT_HWND hDC;
        const VX_PIXEL_FORMAT_TYPE* pFormat;
        const VX_VIDEO_MODE_TYPE* pMode;
        int nResult;
    };
    // A null window, format or mode gives VXC_RESULT_BAD_PARAMS. A null device handle or a window
    // without OpenGL gives VX_RESULT_BAD_PIXEL_FORMAT.
    const Case aCases[] = {
        {nullptr, m_hWnd, &format, &mode, VXC_RESULT_BAD_PARAMS},
        {m_hWnd, m_hWnd, nullptr, &mode, VXC_RESULT_BAD_PARAMS},
        {m_hWnd, m_hWnd, &format, nullptr, VXC_RESULT_BAD_PARAMS},
        {m_hWnd, nullptr, &format, &mode, VX_RESULT_BAD_PIXEL_FORMAT},
        {hPlain, hPlain, &format, &mode, VX_RESULT_BAD_PIXEL_FORMAT},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(renderer.DispCreate(c.hWnd, c.hDC, c.pFormat, c.pMode, &m_Log), c.nResult);
        // No failure leaves a display or a stored video mode behind.
        EXPECT_FALSE(renderer.IsDisplayCreated());
        EXPECT_EQ(renderer.DispGetVideoMode()->nWidth, 0);
    }
    // Nothing was made, so nothing needs taking down.
    renderer.DispDestroy();
    EXPECT_EQ(renderer.DispGetRC(), nullptr);
    G_PlatDestroyWindow(hPlain);
}

TEST_F(RenderTest, CurrentModeTakesTheMonitorsRefreshRate) {
    m_pRenderer = std::make_unique<CRenderer>();
    VX_VIDEO_MODE_TYPE monitor = {};
    ASSERT_EQ(m_pRenderer->MonitorGetMode(&monitor), VXC_RESULT_OK);
    VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
    VX_VIDEO_MODE_TYPE mode = {320, 240, 16, 85, 0, 1};
    // The request asks for 85 Hz, 16 bits, windowed, with vsync on.
    ASSERT_EQ(m_pRenderer->DispCreate(m_hWnd, m_hWnd, &format, &mode, nullptr), VXC_RESULT_OK);
    const VX_VIDEO_MODE_TYPE* pCurrent = m_pRenderer->DispGetVideoMode();
    // The refresh rate is replaced by the monitor's.
    EXPECT_EQ(pCurrent->nRefreshRate, monitor.nRefreshRate);
    EXPECT_EQ(pCurrent->nBitsPerPixel, 16);  // the rest is the request
    EXPECT_EQ(pCurrent->bVSync, 1);
    EXPECT_EQ(pCurrent->bFullscreen, 0);
}

TEST_F(RenderTest, FullscreenModeMissingFromTheListGivesAWindow) {
    // A fullscreen request for 400x300 keeps the fullscreen flag in the stored mode. The window
    // keeps its caption, has no popup style and has a 400x300 client area.
    ASSERT_EQ(Create(400, 300, true), VXC_RESULT_OK);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->bFullscreen, 1);
    uint32_t nStyle = static_cast<uint32_t>(G_PlatGetWindowLongPtr(m_hWnd, GWL_STYLE));
    EXPECT_EQ(nStyle & WS_POPUP, 0u);
    EXPECT_EQ(nStyle & WS_CAPTION, WS_CAPTION);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
}

TEST_F(RenderTest, FullscreenModeOfTheListSwitchesTheMonitor) {
    m_pRenderer = std::make_unique<CRenderer>();
    ASSERT_GT(m_pRenderer->DispGetModeCount(), 0);
    // The first listed mode, requested fullscreen, gives a popup window whose client area is that
    // mode's size.
    VX_VIDEO_MODE_TYPE mode = *m_pRenderer->DispGetMode(0);
    mode.bFullscreen = 1;
    VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
    ASSERT_EQ(m_pRenderer->DispCreate(m_hWnd, m_hWnd, &format, &mode, nullptr), VXC_RESULT_OK);
    uint32_t nStyle = static_cast<uint32_t>(G_PlatGetWindowLongPtr(m_hWnd, GWL_STYLE));
    EXPECT_EQ(nStyle & WS_POPUP, WS_POPUP);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, mode.nWidth);
    EXPECT_EQ(client.bottom, mode.nHeight);

    // Back to a window: the monitor is reverted and the window takes the new size.
    VX_VIDEO_MODE_TYPE windowed = {500, 400, 32, 60, 0, 0};
    // Changing to a 500x400 windowed mode drops the popup style. The client area, the stored size
    // and the fullscreen flag follow the new mode.
    EXPECT_EQ(m_pRenderer->DispChange(&windowed), VXC_RESULT_OK);
    nStyle = static_cast<uint32_t>(G_PlatGetWindowLongPtr(m_hWnd, GWL_STYLE));
    EXPECT_EQ(nStyle & WS_POPUP, 0u);
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, 500);
    EXPECT_EQ(client.bottom, 400);
    POINT_TYPE size = m_pRenderer->DispGetSize();
    EXPECT_EQ(size.x, 500);
    EXPECT_EQ(size.y, 400);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->bFullscreen, 0);
}

TEST_F(RenderTest, DestroyReturnsToTheStateWithoutDisplay) {
    ASSERT_EQ(Create(), VXC_RESULT_OK);
    // ProjSetup changes near, far and field of view so that the test can see destroy bring back
    // 0.01, 1000 and 52.
    m_pRenderer->ProjSetup(1.0f, 50.0f, 70.0f);
    // Destroy clears the context, window, pixel format, video mode and size.
    m_pRenderer->DispDestroy();
    EXPECT_FALSE(m_pRenderer->IsDisplayCreated());
    EXPECT_EQ(m_pRenderer->DispGetRC(), nullptr);
    EXPECT_EQ(m_pRenderer->DispGetHWND(), nullptr);
    EXPECT_EQ(m_pRenderer->DispGetPixelFormat()->nColorBits, 0);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->nWidth, 0);
    float fNear = 0, fFar = 0;
    m_pRenderer->ProjGetNearFar(&fNear, &fFar);
    EXPECT_FLOAT_EQ(fNear, 0.01f);
    EXPECT_FLOAT_EQ(fFar, 1000.0f);
    EXPECT_FLOAT_EQ(m_pRenderer->ProjGetFOV(), 52.0f);
    POINT_TYPE size = m_pRenderer->DispGetSize();
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    m_pRenderer->DispDestroy();  // a second time does nothing
    // And a display can be made again.
    EXPECT_EQ(Create(), VXC_RESULT_OK);
}

TEST_F(RenderTest, CreateOnACreatedDisplayReplacesIt) {
    ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
    // A second Create on a live display replaces it. The new 200-pixel width shows, and a green
    // clear reads back.
    ASSERT_EQ(Create(200, 150), VXC_RESULT_OK);
    EXPECT_TRUE(m_pRenderer->IsDisplayCreated());
    EXPECT_NE(m_pRenderer->DispGetRC(), nullptr);
    EXPECT_EQ(m_pRenderer->DispGetSize().x, 200);
    m_pRenderer->ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    m_pRenderer->Clear(VX_BUFFER_BIT_COLOR);
    uint8_t rgba[4] = {};
    ReadPixel(5, 5, rgba);
    EXPECT_EQ(rgba[1], 255);
}

TEST_F(RenderTest, ClearedBackBufferReadsBackBeforePresent) {
    ASSERT_EQ(Create(64, 48), VXC_RESULT_OK);
    // DispRestore comes before drawing, and every read happens before Present, so the back buffer
    // is what is read.
    m_pRenderer->DispRestore();
    m_pRenderer->ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    m_pRenderer->Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH);
    uint8_t rgba[4] = {};
    ReadPixel(10, 10, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 0);

    // A green quad over the left half, drawn in window coordinates.
    m_pRenderer->ProjOrtho(0, 64, 0, 48, -1, 1);
    m_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    m_pRenderer->MatIdentity();
    m_pRenderer->DepthEnable(false);
    m_pRenderer->LightingEnable(false);
    m_pRenderer->TexDisableAll();
    m_pRenderer->SetColor(VX_COLOR_RGB_TYPE{0.0f, 1.0f, 0.0f});
    m_pRenderer->RBegin(VX_PRIMITIVE_QUADS);
    m_pRenderer->RVertex3(0, 0, 0);
    m_pRenderer->RVertex3(32, 0, 0);
    m_pRenderer->RVertex3(32, 48, 0);
    m_pRenderer->RVertex3(0, 48, 0);
    m_pRenderer->REnd();
    ReadPixel(10, 10, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    ReadPixel(50, 10, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 0);
    m_pRenderer->Present();
}

TEST_F(RenderTest, RestoreSetsViewportAndScissorToTheMode) {
    ASSERT_EQ(Create(300, 200), VXC_RESULT_OK);
    // Both the viewport and the enabled scissor box cover the whole 300x200 mode.
    m_pRenderer->DispRestore();
    EXPECT_EQ(GLInts4(gl::VIEWPORT), (std::array<int32_t, 4>{0, 0, 300, 200}));
    EXPECT_TRUE(P_GLIsEnabled(gl::SCISSOR_TEST));
    EXPECT_EQ(GLInts4(gl::SCISSOR_BOX), (std::array<int32_t, 4>{0, 0, 300, 200}));
}

TEST_F(RenderTest, CopyTakesOverTheDisplay) {
    ASSERT_EQ(Create(64, 48), VXC_RESULT_OK);
    // The copy gets the same context. After the source is destroyed, the copy can still clear blue
    // and read it back.
    auto pCopy = std::make_unique<CRenderer>(*m_pRenderer);
    EXPECT_TRUE(pCopy->IsDisplayCreated());
    EXPECT_EQ(pCopy->DispGetRC(), m_pRenderer->DispGetRC());
    m_pRenderer.reset();  // the source no longer owns anything

    pCopy->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    pCopy->Clear(VX_BUFFER_BIT_COLOR);
    uint8_t rgba[4] = {};
    pCopy->ScreenRead(5, 5, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[2], 255);
    // The copy also has a non-empty mode list with a readable first entry.
    EXPECT_GT(pCopy->DispGetModeCount(), 0);  // the mode list went along
    EXPECT_NE(pCopy->DispGetMode(0), nullptr);
}

TEST_F(RenderTest, AssignmentReleasesTheTargetsDisplayAndTakesOverTheSource) {
    ASSERT_EQ(Create(64, 48), VXC_RESULT_OK);
    CRenderer target;
    // Assignment hands the display over like the copy constructor. The target still clears green
    // after the source is gone.
    target = *m_pRenderer;
    EXPECT_TRUE(target.IsDisplayCreated());
    m_pRenderer.reset();
    target.ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    target.Clear(VX_BUFFER_BIT_COLOR);
    uint8_t rgba[4] = {};
    target.ScreenRead(5, 5, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[1], 255);

    // Assigning over a renderer that has a display takes that display down first.
    CRenderer other;
    // Assigning a renderer without a display over one that has a display leaves the target without
    // one.
    target = other;
    EXPECT_FALSE(target.IsDisplayCreated());
    target = target;  // to itself: nothing happens
    EXPECT_FALSE(target.IsDisplayCreated());
}

TEST_F(RenderTest, AssigningOverACopiedFromRendererLeavesTheCopysDisplay) {
    ASSERT_EQ(Create(64, 48), VXC_RESULT_OK);
    CRenderer copy(*m_pRenderer);
    CRenderer fresh;
    *m_pRenderer = fresh;  // the source of the copy still holds the handles, but they are the copy's now
    // Through the copy, the display still clears to white and reads back, and the copy still
    // reports a display.
    EXPECT_FALSE(m_pRenderer->IsDisplayCreated());
    copy.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    copy.Clear(VX_BUFFER_BIT_COLOR);
    uint8_t rgba[4] = {};
    copy.ScreenRead(5, 5, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 255);
    EXPECT_TRUE(copy.IsDisplayCreated());
}

TEST_F(RenderTest, FieldOfViewFromZoom) {
    CRenderer renderer;
    // Zoom 0 keeps the default 52. Other zooms give 2·atan(1/zoom) in degrees: zoom 1 gives 90,
    // zoom 2 gives about 53.13.
    renderer.ProjSetFOVZoom(0.0f);
    EXPECT_FLOAT_EQ(renderer.ProjGetFOV(), 52.0f);
    renderer.ProjSetFOVZoom(1.0f);
    EXPECT_FLOAT_EQ(renderer.ProjGetFOV(), 90.0f);
    renderer.ProjSetFOVZoom(2.0f);
    EXPECT_NEAR(renderer.ProjGetFOV(), 53.130102f, 1e-4f);
    float fFar = 0.0f;
    renderer.ProjSetNearFar(2.0f, 300.0f);
    // A null near pointer is accepted. Only far is read.
    renderer.ProjGetNearFar(nullptr, &fFar);
    EXPECT_FLOAT_EQ(fFar, 300.0f);
}

TEST_F(RenderTest, ProjectionFollowsFieldOfViewAndAspect) {
    ASSERT_EQ(Create(400, 200), VXC_RESULT_OK);
    // The 400x200 display gives aspect 2, with near 1 and far 100.
    m_pRenderer->ProjSetup(1.0f, 100.0f, 90.0f);
    CMatrix projection;
    m_pRenderer->MatSave(VX_MATRIX_PROJECTION, projection);
    // Field of view 90: cot(45) = 1; aspect 2.
    EXPECT_NEAR(projection.m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(projection.m[0], 0.5f, 1e-5f);
    // The depth term (far + near)/(near - far) gives 101/(-99), and -1 in m[11] carries depth into
    // w.
    EXPECT_NEAR(projection.m[10], -101.0f / 99.0f, 1e-5f);
    EXPECT_NEAR(projection.m[11], -1.0f, 1e-6f);
}

TEST_F(RenderTest, FrustumOfIdentityMatricesIsTheUnitCube) {
    ASSERT_EQ(Create(), VXC_RESULT_OK);
    CMatrix identity;
    identity.Identity();
    m_pRenderer->MatLoad(VX_MATRIX_PROJECTION, identity);
    m_pRenderer->MatLoad(VX_MATRIX_MODELVIEW, identity);
    CFrustum frustum;
    // The extended size is set to 5 before the frustum is read, and the read sets it back to 0.
    frustum.SetExtendedSize(5.0f);
    m_pRenderer->ProjGetFrustum(frustum);
    // x = -1, x = 1, y = -1, y = 1, z = -1, z = 1, each facing inward, normalised as the engine does.
    const float aExpected[6][4] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    for (int i = 0; i < 6; ++i) {
        CPlane expected(aExpected[i][0], aExpected[i][1], aExpected[i][2], aExpected[i][3]);
        expected.Normalize();
        EXPECT_FLOAT_EQ(frustum.planes[i].a, expected.a) << "plane " << i;
        EXPECT_FLOAT_EQ(frustum.planes[i].b, expected.b) << "plane " << i;
        EXPECT_FLOAT_EQ(frustum.planes[i].c, expected.c) << "plane " << i;
        EXPECT_FLOAT_EQ(frustum.planes[i].d, expected.d) << "plane " << i;
    }
    EXPECT_EQ(frustum.extendedSize, 0.0f);
}

TEST_F(RenderTest, WithoutDisplayNothingTouchesOpenGL) {
    // A renderer that never got a display answers from its defaults and ignores OpenGL operations.
    CRenderer renderer;
    EXPECT_FALSE(renderer.IsDisplayCreated());
    // Without a display the size is 0, and VSync, Restore and SetFOV return without failing.
    // DispChange returns VXC_RESULT_BAD_PARAMS and a buffer allocation does not succeed.
    EXPECT_EQ(renderer.DispGetSize().x, 0);
    renderer.DispVSync(true);
    renderer.DispRestore();
    renderer.ProjSetFOV(60.0f);
    VX_VIDEO_MODE_TYPE mode = {640, 480, 32, 60, 0, 0};
    EXPECT_EQ(renderer.DispChange(&mode), VXC_RESULT_BAD_PARAMS);
    VX_VERTEX_BUFFER_OBJECT_TYPE vbo = {};
    EXPECT_NE(renderer.VBOAlloc(64, 0, VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &vbo), VXC_RESULT_OK);
}

namespace {

// In a process that finds no display at all: counts what does not come out as a plain result.
int NoDisplayFailures() {
    // The display variables are emptied and the video driver is set to x11. Each ScopedEnv
    // restores its variable when the function returns.
    vxtest::ScopedEnv display("DISPLAY", "");
    vxtest::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    vxtest::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    int nFailures = 0;
    CRenderer renderer;
    // Each check adds one failure when the answer differs from a plain result: no modes, a failed
    // monitor query or change, an invalid mode, no adapter string and no window.
    if (renderer.DispGetModeCount() != 0) ++nFailures;
    VX_VIDEO_MODE_TYPE mode = {640, 480, 32, 60, 1, 0};
    if (renderer.MonitorGetMode(&mode) != VXC_RESULT_FAILED) ++nFailures;
    if (renderer.MonitorIsModeValid(&mode)) ++nFailures;
    if (renderer.MonitorChangeMode(&mode) != VXC_RESULT_FAILED) ++nFailures;
    if (renderer.DispGetAdapterString() != nullptr) ++nFailures;
    PLAT_WNDCLASS_TYPE cls = {0, G_PlatDefWindowProc, "VXRenderNoDisplay", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
    G_PlatRegisterClass(&cls);
    PLAT_HWND hWnd = G_PlatCreateWindow(0, "VXRenderNoDisplay", "None", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, 0, nullptr);
    if (hWnd) ++nFailures;
    VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
    // With the window handle null, DispCreate must return VXC_RESULT_BAD_PARAMS. Gamma must be
    // refused and DispChange must return bad parameters.
    if (renderer.DispCreate(hWnd, hWnd, &format, &mode, nullptr) != VXC_RESULT_BAD_PARAMS) ++nFailures;
    if (renderer.SetDispGammaRampByVal(1.0f)) ++nFailures;
    if (renderer.DispChange(&mode) != VXC_RESULT_BAD_PARAMS) ++nFailures;
    return nFailures;
}

}  // namespace

TEST(RenderNoDisplayTest, EverythingAnswersWithResultCodes) {
    // The failure count becomes the exit code of the child, so 0 means every check held. The empty
    // pattern accepts any output from the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process that has not met a display yet
    EXPECT_EXIT(std::exit(NoDisplayFailures()), ::testing::ExitedWithCode(0), "");
}
