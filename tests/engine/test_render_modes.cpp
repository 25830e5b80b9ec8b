// Video modes: the offered list, the closest mode, validation, display changes, and gamma ramps.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/display_client.h"
#include "tests/common/window_pump.h"
#include "tests/engine/test_render_fixture.h"

namespace {

PLAT_DISPLAY_MODE_TYPE Mode(int w, int h, uint32_t nBits, uint32_t nHz) { return PLAT_DISPLAY_MODE_TYPE{w, h, nBits, nHz}; }

// A renderer built while the display reports these modes.
std::unique_ptr<CRenderer> RendererWithModes(const std::vector<PLAT_DISPLAY_MODE_TYPE>& aModes) {
    static const PLAT_DISPLAY_MODE_TYPE s_None = {};  // a display that reports no mode at all
    G_PlatDisplaySetTestModes(aModes.empty() ? &s_None : aModes.data(), static_cast<int>(aModes.size()), nullptr);
    auto p = std::make_unique<CRenderer>();
    G_PlatDisplaySetTestModes(nullptr, 0, nullptr);
    return p;
}

}  // namespace

class RenderModeListTest : public ::testing::Test {
protected:
    void TearDown() override { G_PlatDisplaySetTestModes(nullptr, 0, nullptr); }
};

TEST_F(RenderModeListTest, OnlyOfferedModesEnterTheListInTheirOrder) {
    struct Case {
        PLAT_DISPLAY_MODE_TYPE mode;
        bool bKept;
    };
    const Case aCases[] = {
        {Mode(640, 480, 32, 60), true},    {Mode(800, 600, 32, 59), false},  {Mode(800, 600, 24, 75), false},
        {Mode(1024, 768, 32, 100), true},  {Mode(1024, 768, 32, 101), false}, {Mode(1024, 768, 16, 85), true},
        {Mode(639, 480, 32, 60), false},   {Mode(640, 479, 32, 60), false},  {Mode(640, 480, 8, 60), false},
        {Mode(640, 480, 32, 60), true},     // duplicates are kept
        {Mode(1280, 1024, 32, 316), true},  // only the low 8 bits of the rate count: 60
    };
    std::vector<PLAT_DISPLAY_MODE_TYPE> aModes;
    std::vector<PLAT_DISPLAY_MODE_TYPE> aKept;
    for (const Case& c : aCases) {
        aModes.push_back(c.mode);
        if (c.bKept) aKept.push_back(c.mode);
    }
    auto p = RendererWithModes(aModes);
    ASSERT_EQ(p->DispGetModeCount(), static_cast<int>(aKept.size()));
    for (size_t i = 0; i < aKept.size(); ++i) {
        const VX_VIDEO_MODE_TYPE* m = p->DispGetMode(static_cast<int>(i));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->nWidth, aKept[i].nWidth) << i;
        EXPECT_EQ(m->nHeight, aKept[i].nHeight) << i;
        EXPECT_EQ(m->nBitsPerPixel, aKept[i].nBitsPerPixel) << i;
        EXPECT_EQ(m->nRefreshRate, aKept[i].nRefreshRate & 0xFF) << i;
        EXPECT_EQ(m->bFullscreen, 0);
        EXPECT_EQ(m->bVSync, 0);
    }
    EXPECT_EQ(p->DispGetMode(p->DispGetModeCount() - 1)->nWidth, 1280);
}

TEST_F(RenderModeListTest, SystemModesOfTheExampleGiveOneEntry) {
    auto p = RendererWithModes({Mode(640, 480, 32, 60), Mode(800, 600, 32, 59), Mode(800, 600, 24, 75)});
    EXPECT_EQ(p->DispGetModeCount(), 1);
    EXPECT_NE(p->DispGetMode(0), nullptr);
    EXPECT_EQ(p->DispGetMode(1), nullptr);
    EXPECT_EQ(p->DispGetMode(-1), nullptr);
}

TEST_F(RenderModeListTest, NoModesGiveAnEmptyList) {
    auto p = RendererWithModes({});
    EXPECT_EQ(p->DispGetModeCount(), 0);
    EXPECT_EQ(p->DispGetMode(0), nullptr);
    VX_VIDEO_MODE_TYPE windowed = {640, 480, 32, 60, 0, 0};
    EXPECT_FALSE(p->MonitorIsModeValid(&windowed));
    VX_VIDEO_MODE_TYPE wanted = {1000, 700, 32, 60, 1, 1};
    EXPECT_EQ(G_FindClosestVideoMode(p.get(), &wanted), VXC_RESULT_FAILED);
    EXPECT_EQ(wanted.nWidth, 1000);
}

TEST_F(RenderModeListTest, ClosestModeChoosesWidthAndHeightApart) {
    auto p = RendererWithModes({Mode(800, 600, 32, 60), Mode(1024, 480, 32, 60), Mode(1024, 768, 32, 60),
                                Mode(1024, 768, 16, 75), Mode(1280, 1024, 32, 85)});
    struct Case {
        VX_VIDEO_MODE_TYPE wanted;
        VX_VIDEO_MODE_TYPE expected;
    };
    const Case aCases[] = {
        // Best width 1024, best height 600 (first entry); no entry has both, so the first 1024-wide.
        {{1000, 590, 32, 60, 1, 1}, {1024, 480, 32, 60, 1, 1}},
        {{1024, 768, 32, 60, 0, 0}, {1024, 768, 32, 60, 0, 0}},
        // The wanted bits exist at that size; the wanted rate exists with those bits.
        {{1024, 768, 16, 75, 0, 1}, {1024, 768, 16, 75, 0, 1}},
        // The wanted rate does not exist with those bits: the chosen entry's rate stays.
        {{1024, 768, 16, 60, 0, 0}, {1024, 768, 16, 60, 0, 0}},
        {{1024, 768, 32, 75, 0, 0}, {1024, 768, 32, 60, 0, 0}},
        // Bits missing at that size: the entry's bits.
        {{1280, 1024, 16, 85, 1, 0}, {1280, 1024, 32, 85, 1, 0}},
        // 912 is as far from 800 as from 1024: the earlier entry's width wins.
        {{912, 600, 32, 60, 0, 0}, {800, 600, 32, 60, 0, 0}},
        {{5000, 5000, 32, 60, 0, 0}, {1280, 1024, 32, 85, 0, 0}},
        {{-5, -5, 32, 60, 0, 0}, {800, 600, 32, 60, 0, 0}},
    };
    for (const Case& c : aCases) {
        VX_VIDEO_MODE_TYPE m = c.wanted;
        ASSERT_EQ(G_FindClosestVideoMode(p.get(), &m), VXC_RESULT_OK);
        EXPECT_EQ(m.nWidth, c.expected.nWidth) << c.wanted.nWidth << "x" << c.wanted.nHeight;
        EXPECT_EQ(m.nHeight, c.expected.nHeight) << c.wanted.nWidth << "x" << c.wanted.nHeight;
        EXPECT_EQ(m.nBitsPerPixel, c.expected.nBitsPerPixel) << c.wanted.nWidth << "x" << c.wanted.nHeight;
        EXPECT_EQ(m.nRefreshRate, c.expected.nRefreshRate) << c.wanted.nWidth << "x" << c.wanted.nHeight;
        EXPECT_EQ(m.bFullscreen, c.expected.bFullscreen);
        EXPECT_EQ(m.bVSync, c.expected.bVSync);
    }
    VX_VIDEO_MODE_TYPE m = {};
    EXPECT_EQ(G_FindClosestVideoMode(nullptr, &m), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_FindClosestVideoMode(p.get(), nullptr), VXC_RESULT_BAD_PARAMS);
}

TEST_F(RenderModeListTest, ValidModes) {
    auto p = RendererWithModes({Mode(800, 600, 32, 60), Mode(1024, 768, 32, 75)});
    struct Case {
        VX_VIDEO_MODE_TYPE mode;
        bool bValid;
    };
    const Case aCases[] = {
        {{1024, 768, 32, 75, 1, 0}, true},  {{1024, 768, 32, 60, 1, 0}, false}, {{1024, 768, 16, 75, 1, 1}, false},
        {{640, 480, 32, 60, 1, 0}, false},  {{640, 480, 32, 60, 0, 0}, true},   {{333, 222, 8, 1, 0, 0}, true},
        {{0, 0, 32, 60, 0, 0}, true},       {{0, -1, 32, 60, 0, 0}, false},     {{1, -1, 32, 60, 0, 0}, true},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(p->MonitorIsModeValid(&c.mode), c.bValid) << c.mode.nWidth << "x" << c.mode.nHeight << " full "
                                                            << int(c.mode.bFullscreen);
    EXPECT_FALSE(p->MonitorIsModeValid(nullptr));
}

TEST_F(RenderModeListTest, MonitorModeComesFromTheDisplay) {
    CRenderer renderer;
    PLAT_DISPLAY_MODE_TYPE current = Mode(1600, 900, 16, 0x1FF);
    G_PlatDisplaySetTestModes(nullptr, 0, &current);
    VX_VIDEO_MODE_TYPE m = {0, 0, 0, 0, 1, 1};
    EXPECT_EQ(renderer.MonitorGetMode(&m), VXC_RESULT_OK);
    EXPECT_EQ(m.nWidth, 1600);
    EXPECT_EQ(m.nHeight, 900);
    EXPECT_EQ(m.nBitsPerPixel, 16);
    EXPECT_EQ(m.nRefreshRate, 0xFF);
    EXPECT_EQ(m.bFullscreen, 1);  // flags untouched
    EXPECT_EQ(m.bVSync, 1);
    EXPECT_EQ(renderer.MonitorGetMode(nullptr), VXC_RESULT_BAD_PARAMS);
}

// ----- With a display -----

TEST_F(RenderTest, ChangeToAnotherWindowedSizeResizesWindowAndViewport) {
    ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
    VX_VIDEO_MODE_TYPE mode = {512, 384, 32, 60, 0, 0};
    EXPECT_EQ(m_pRenderer->DispChange(&mode), VXC_RESULT_OK);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, 512);
    EXPECT_EQ(client.bottom, 384);
    EXPECT_EQ(m_pRenderer->DispGetSize().x, 512);
    EXPECT_EQ(m_pRenderer->DispGetSize().y, 384);
    EXPECT_EQ(GLInts4(gl::VIEWPORT), (std::array<int32_t, 4>{0, 0, 512, 384}));
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->nWidth, 512);
}

// The window's drawable is given another size than the display asked for (a window manager keeping it on
// the screen, framing it late, a user's tool): the viewport, the scissor box and DispGetSize follow the
// drawable at the next fitting, once; without a display there is nothing to fit.
TEST_F(RenderTest, TheViewportFitsTheDrawableItReallyHas) {
    EXPECT_FALSE(CRenderer().DispFitViewport());
    const std::string sTitle = "Render fit " + std::to_string(getpid());
    ASSERT_TRUE(G_PlatSetWindowText(m_hWnd, sTitle.c_str()));
    ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
    vxtest::DisplayClient display;
    auto serverHas = [&](int w, int h) {
        return vxtest::PumpUntil(
            [&] {
                const std::array<int, 4> a = display.Geometry(sTitle);
                return a[2] == w && a[3] == h;
            },
            60000);
    };
    ASSERT_TRUE(serverHas(320, 240));
    m_pRenderer->DispFitViewport();  // the context's own first viewport is made the renderer's
    EXPECT_FALSE(m_pRenderer->DispFitViewport());

    ASSERT_TRUE(display.Resize(sTitle, 400, 280));
    ASSERT_TRUE(serverHas(400, 280));
    EXPECT_TRUE(m_pRenderer->DispFitViewport());
    EXPECT_EQ(GLInts4(gl::VIEWPORT), (std::array<int32_t, 4>{0, 0, 400, 280}));
    EXPECT_EQ(GLInts4(gl::SCISSOR_BOX), (std::array<int32_t, 4>{0, 0, 400, 280}));
    EXPECT_EQ(m_pRenderer->DispGetSize().x, 400);
    EXPECT_EQ(m_pRenderer->DispGetSize().y, 280);
    EXPECT_FALSE(m_pRenderer->DispFitViewport());
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->nWidth, 320) << "the mode asked for stays as it was";
}

TEST_F(RenderTest, ChangeOfTheSyncFlagAloneDoesNotResize) {
    ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
    m_pRenderer->DispRestore();
    VX_VIDEO_MODE_TYPE mode = *m_pRenderer->DispGetVideoMode();
    mode.bVSync = 1;
    mode.nBitsPerPixel = 16;  // windowed: bits do not touch the screen either
    EXPECT_EQ(m_pRenderer->DispChange(&mode), VXC_RESULT_OK);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->bVSync, 1);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->nBitsPerPixel, 16);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(m_pRenderer->DispGetSize().x, 320);
}

TEST_F(RenderTest, ChangeRefusesModesOutsideTheList) {
    ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
    VX_VIDEO_MODE_TYPE mode = {1000, 700, 32, 60, 1, 0};
    EXPECT_EQ(m_pRenderer->DispChange(&mode), VX_RESULT_BAD_VIDEO_MODE);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->nWidth, 320);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->bFullscreen, 0);
    EXPECT_EQ(m_pRenderer->DispChange(nullptr), VXC_RESULT_BAD_PARAMS);
    // The monitor itself refuses a mode it does not have.
    EXPECT_EQ(m_pRenderer->MonitorChangeMode(&mode), VX_RESULT_BAD_VIDEO_MODE);
    EXPECT_EQ(m_pRenderer->MonitorChangeMode(nullptr), VXC_RESULT_BAD_PARAMS);
    m_pRenderer->MonitorRevertMode();  // nothing switched: nothing to do
}

TEST_F(RenderTest, ModeOfTheListGoesFullscreenAndBackThroughChange) {
    ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
    ASSERT_GT(m_pRenderer->DispGetModeCount(), 0);
    VX_VIDEO_MODE_TYPE full = *m_pRenderer->DispGetMode(0);
    full.bFullscreen = 1;
    EXPECT_EQ(m_pRenderer->DispChange(&full), VXC_RESULT_OK);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->bFullscreen, 1);
    EXPECT_EQ(static_cast<uint32_t>(G_PlatGetWindowLongPtr(m_hWnd, GWL_STYLE)) & WS_POPUP, WS_POPUP);
    EXPECT_EQ(m_pRenderer->DispGetSize().x, full.nWidth);

    VX_VIDEO_MODE_TYPE windowed = {320, 240, 32, 60, 0, 0};
    EXPECT_EQ(m_pRenderer->DispChange(&windowed), VXC_RESULT_OK);
    EXPECT_EQ(m_pRenderer->DispGetVideoMode()->bFullscreen, 0);
    EXPECT_EQ(m_pRenderer->DispGetSize().x, 320);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
}

TEST_F(RenderTest, GammaRampFromOneValue) {
    ASSERT_EQ(Create(), VXC_RESULT_OK);
    CRenderer& r = *m_pRenderer;
    // Outside 0 to 2 nothing happens.
    EXPECT_FALSE(r.SetDispGammaRampByVal(2.5f));
    EXPECT_FALSE(r.SetDispGammaRampByVal(-0.1f));
    EXPECT_FALSE(r.SetDispGammaRampByVal(std::nanf("")));

    VX_GAMMA_RAMP_OBJECT_TYPE saved;
    if (!r.GetDispGammaRamp(&saved)) {
        // A display without gamma ramps: every set reports the refusal, and the same value is not retried.
        EXPECT_FALSE(saved.bValid);
        EXPECT_FALSE(r.SetDispGammaRampByVal(1.0f));
        EXPECT_TRUE(r.SetDispGammaRampByVal(1.0f));
        EXPECT_FALSE(r.RestoreDispGammaRamp());
        GTEST_SKIP() << "the display has no gamma ramp";
    }

    ASSERT_TRUE(r.SetDispGammaRampByVal(1.0f));
    VX_GAMMA_RAMP_OBJECT_TYPE ramp;
    ASSERT_TRUE(r.GetDispGammaRamp(&ramp));
    EXPECT_EQ(ramp.aRed[0], 256);
    EXPECT_EQ(ramp.aGreen[127], 32768);
    EXPECT_EQ(ramp.aBlue[255], 65535);

    // The same value again does not touch the device: a ramp set in between stays.
    VX_GAMMA_RAMP_OBJECT_TYPE flat;
    for (int i = 0; i < 256; ++i) flat.aRed[i] = flat.aGreen[i] = flat.aBlue[i] = 1000;
    flat.bValid = 1;
    ASSERT_TRUE(r.SetDispGammaRamp(&flat));
    EXPECT_TRUE(r.SetDispGammaRampByVal(1.0f));
    ASSERT_TRUE(r.GetDispGammaRamp(&ramp));
    EXPECT_EQ(ramp.aRed[200], 1000);

    // Gamma 0 is exponent 2 (darkest), gamma 2 exponent 0 (all white).
    ASSERT_TRUE(r.SetDispGammaRampByVal(0.0f));
    ASSERT_TRUE(r.GetDispGammaRamp(&ramp));
    EXPECT_EQ(ramp.aRed[127], 16384);
    EXPECT_EQ(ramp.aRed[0], 1);
    ASSERT_TRUE(r.SetDispGammaRampByVal(2.0f));
    ASSERT_TRUE(r.GetDispGammaRamp(&ramp));
    EXPECT_EQ(ramp.aRed[0], 65535);

    // A ramp not marked valid is refused.
    flat.bValid = 0;
    EXPECT_FALSE(r.SetDispGammaRamp(&flat));
    EXPECT_FALSE(r.SetDispGammaRamp(nullptr));
    EXPECT_FALSE(r.GetDispGammaRamp(nullptr));

    // Taking the display down puts back the ramp read when it was made.
    r.DispDestroy();
    uint16_t aRed[256], aGreen[256], aBlue[256];
    ASSERT_TRUE(G_PlatDisplayGetGammaRamp(m_hWnd, aRed, aGreen, aBlue));
    EXPECT_EQ(aRed[0], saved.aRed[0]);
    EXPECT_EQ(aRed[255], saved.aRed[255]);
    EXPECT_EQ(aGreen[100], saved.aGreen[100]);
}

TEST_F(RenderTest, AdapterDescriptionIsCached) {
    CRenderer renderer;
    const char* szAdapter = renderer.DispGetAdapterString();
    ASSERT_NE(szAdapter, nullptr);
    EXPECT_GT(std::strlen(szAdapter), 0u);
    EXPECT_EQ(renderer.DispGetAdapterString(), szAdapter);
}
