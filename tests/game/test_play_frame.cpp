// The frame driver under the virtual display with the stepped clock: render state, limiter, frame-rate
// slots, drawing by program mode and the clear colour seen just before present.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/vx_renderer.h"
#include "game/play/play_frame.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_settings.h"
#include "game/play/play_menu.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_window.h"
#include "tests/common/display_client.h"
#include "tests/common/window_pump.h"
#include "tests/game/game_harness.h"

namespace {

class FrameTest : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(StartDisplay());
        g_ProgramMode = PROGRAM_MODE_IDLE;
        g_pRenderer->DispGetVideoMode()->bVSync = 0;
    }
    // One render frame after stepping the clock; true when a frame was presented.
    bool Frame(uint64_t nMs, bool* pSecond = nullptr) {
        Advance(nMs);
        const int nBefore = FramesPresented();
        G_RenderFrame(pSecond);
        return FramesPresented() > nBefore;
    }
    int FramesOver(int nTurns, uint64_t nMs) {
        int n = 0;
        for (int i = 0; i < nTurns; ++i) n += Frame(nMs) ? 1 : 0;
        return n;
    }
};

// The main menu drawn into the harness's window, whose title is this process's alone, so that another
// program (a window manager, a user's tool) can find it on the display and size it under the game.
class FrameEdgesTest : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(G_PlatSetWindowText(g_hMainWnd, m_sTitle.c_str()));
        ASSERT_EQ(StartLogic(), 1);
        G_EnterMainMenu();
        ASSERT_EQ(Turn(), 1);
    }

    // Where the page's golden border shows in a column and a row through the middle of the back buffer,
    // read just before the present: its distance from each edge of the buffer (-1 when it does not show).
    struct EDGES_TYPE {
        int nTop = -1, nBottom = -1, nLeft = -1, nRight = -1;
    };
    static bool Golden(const uint8_t* p) { return p[0] > 150 && p[1] > 110 && p[2] < 120 && p[0] > p[2] + 60; }
    static EDGES_TYPE ReadEdges(int nWidth, int nHeight) {
        std::vector<uint8_t> column(static_cast<size_t>(nHeight) * 4), row(static_cast<size_t>(nWidth) * 4);
        g_pRenderer->ScreenRead(nWidth / 2, 0, 1, nHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE,
                                column.data());
        g_pRenderer->ScreenRead(0, nHeight / 2, nWidth, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE,
                                row.data());
        EDGES_TYPE e;
        // Rows are read from the bottom up.
        for (int y = 0; y < nHeight && e.nBottom < 0; ++y)
            if (Golden(&column[static_cast<size_t>(y) * 4])) e.nBottom = y;
        for (int y = nHeight - 1; y >= 0 && e.nTop < 0; --y)
            if (Golden(&column[static_cast<size_t>(y) * 4])) e.nTop = nHeight - 1 - y;
        for (int x = 0; x < nWidth && e.nLeft < 0; ++x)
            if (Golden(&row[static_cast<size_t>(x) * 4])) e.nLeft = x;
        for (int x = nWidth - 1; x >= 0 && e.nRight < 0; --x)
            if (Golden(&row[static_cast<size_t>(x) * 4])) e.nRight = nWidth - 1 - x;
        return e;
    }

    const std::string m_sTitle = "Frame edges " + std::to_string(getpid());
};

}  // namespace

TEST(FrameDriver, BeforeTheRenderStateNothingIsDrawn) {
    G_ResetFrameDriver();
    bool bSecond = true;
    EXPECT_EQ(G_RenderFrame(&bSecond), 0);
    EXPECT_TRUE(bSecond);  // untouched
    EXPECT_EQ(G_RenderFrame(nullptr), 0);
    EXPECT_FALSE(G_InitRenderState());  // no renderer
}

TEST_F(FrameTest, TheFirstFrameIsDrawnAtOnceAndTheLimitHoldsAfterIt) {
    g_nDesiredFPS = 75;
    bool bSecond = true;
    EXPECT_TRUE(Frame(0, &bSecond));  // whatever the limit
    EXPECT_TRUE(bSecond);             // not written by the first frame
    EXPECT_EQ(FramesOver(10, 10), 5);  // more than 1/75 s: every second step of 10 ms
}

TEST_F(FrameTest, LimiterPeriodBySetting) {
    struct Row {
        const char* szCase;
        uint8_t bSync;
        uint8_t nHz;
        uint16_t nFps;
        uint64_t nStep;
        int nDrawn;  // of 12 steps
    };
    const Row aRows[] = {
        {"sync 60 Hz, 16 ms", 1, 60, 75, 16, 6},
        {"sync 60 Hz, 17 ms", 1, 60, 75, 17, 12},
        {"sync with an unknown refresh counts 60 Hz", 1, 0, 200, 16, 6},
        {"no sync, 30 fps, 17 ms", 0, 60, 30, 17, 6},
        {"no sync, limit 0 keeps 1/60 s", 0, 60, 0, 17, 12},
        {"no sync, limit 0 keeps 1/60 s, 16 ms", 0, 60, 0, 16, 6},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.szCase);
        G_ResetFrameDriver();
        ASSERT_TRUE(G_InitRenderState());
        g_pRenderer->DispGetVideoMode()->bVSync = r.bSync;
        g_nVideoHz = r.nHz;
        g_nDesiredFPS = r.nFps;
        ASSERT_TRUE(Frame(0));
        EXPECT_EQ(FramesOver(12, r.nStep), r.nDrawn);
    }
}

TEST_F(FrameTest, ANewLimitTakesEffectAtTheNextFrame) {
    g_nDesiredFPS = 75;
    ASSERT_TRUE(Frame(0));
    EXPECT_FALSE(Frame(10));
    g_nDesiredFPS = 200;
    EXPECT_TRUE(Frame(0));  // 10 ms > 5 ms
    EXPECT_TRUE(Frame(6));
}

TEST_F(FrameTest, ThirtyFramesASecondSettleTheRateAtThirty) {
    g_nDesiredFPS = 1000;
    ASSERT_TRUE(Frame(0));
    const uint64_t aSteps[3] = {33, 33, 34};  // 100 ms every three frames
    int nSeconds = 0;
    for (int i = 0; i < 90; ++i) {
        bool bSecond = false;
        ASSERT_TRUE(Frame(aSteps[i % 3], &bSecond));
        nSeconds += bSecond ? 1 : 0;
        // Slots step at the first frame more than 0.1 s after the last step, every fourth frame here, so
        // the figure read moves within two frames of 30.
        if (i >= 30) {
            EXPECT_NEAR(g_FrameRate, 30, 2) << "frame " << i;
        }
    }
    EXPECT_EQ(nSeconds, 3);

    // A stall of more than a second: the second check empties the slots not stepped in it, so the rate
    // falls instead of holding the old figure.
    bool bSecond = false;
    ASSERT_TRUE(Frame(1500, &bSecond));
    EXPECT_TRUE(bSecond);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(Frame(aSteps[i % 3]));
    EXPECT_LT(g_FrameRate, 30);
}

TEST_F(FrameTest, EveryModeClearsAndPresentsWithTheClearColour) {
    struct Row {
        uint8_t nMode;
        int nResult;
        int nFrontEnd;
        int nGame;
    };
    const Row aRows[] = {
        {PROGRAM_MODE_FRONTEND, 0, 1, 0},
        {PROGRAM_MODE_IDLE, 1, 0, 0},
        {PROGRAM_MODE_GAME, 1, 0, 1},
        {7, 1, 0, 0},
    };
    std::vector<uint8_t> pixel(4);
    BeforePresent = [&] {
        g_pRenderer->ScreenRead(10, 10, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, pixel.data());
    };
    g_nDesiredFPS = 1000;
    ASSERT_TRUE(Frame(0));
    for (const Row& r : aRows) {
        SCOPED_TRACE(int(r.nMode));
        g_ProgramMode = r.nMode;
        const VX_COLOR_RGBA_TYPE clear = {0.0f, 1.0f, 0.2f * r.nMode / 7.0f + 0.2f, 1.0f};
        g_ClearColor = clear;
        Advance(5);
        const int nBefore = FramesPresented();
        EXPECT_EQ(G_RenderFrame(nullptr), r.nResult);
        EXPECT_EQ(FramesPresented(), nBefore + 1);
        // The front end's pages ask for black for the next frame; the map-less game screen without GUI data
        // draws nothing over the clear.
        EXPECT_EQ(g_ClearColor.g, r.nFrontEnd ? 0.0f : 1.0f);
        EXPECT_EQ(pixel[0], 0);
        EXPECT_EQ(pixel[1], 255);
        EXPECT_NEAR(pixel[2], clear.b * 255.0f, 1.0f);
        const VX_COLOR_RGBA_TYPE& set = g_pRenderer->GetClearColor();
        EXPECT_EQ(set.b, clear.b);
    }
}

TEST_F(FrameTest, ARefusedGammaIsLoggedOncePerValue) {
    g_nDesiredFPS = 1000;
    ClearLog();
    g_fVideoGamma = 1.25f;
    ASSERT_TRUE(Frame(0));
    ASSERT_TRUE(Frame(5));
    const std::string sLog = LogText();
    // Under the virtual display the ramp may be refused; a refused value is reported once, not per frame.
    const size_t nFirst = sLog.find("Unable to change gamma (");
    if (nFirst != std::string::npos) {
        EXPECT_EQ(sLog.find("Unable to change gamma (", nFirst + 1), std::string::npos);
    }
}

// The window is sized under the program, as a window manager does when it frames a window late or keeps
// it on the screen: the next frame is drawn for the drawable the server has, the picture whole from edge
// to edge (its border a few pixels inside each edge), not for the size the game asked for.
TEST_F(FrameEdgesTest, AWindowSizedUnderTheGameGetsThePictureEdgeToEdge) {
    const std::array<int, 2> aSizes[] = {{800, 640}, {880, 600}, {720, 520}, {800, 600}};
    vxtest::DisplayClient display;
    ASSERT_TRUE(display.IsOpen());
    for (const std::array<int, 2>& size : aSizes) {
        SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
        ASSERT_TRUE(display.Resize(m_sTitle, size[0], size[1]));
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] {
                const std::array<int, 4> a = display.Geometry(m_sTitle);
                return a[2] == size[0] && a[3] == size[1];
            },
            60000))
            << "the server never had the window at that size";
        EDGES_TYPE edges;
        BeforePresent = [&] { edges = ReadEdges(size[0], size[1]); };
        const int nBefore = FramesPresented();
        for (int i = 0; i < 10 && FramesPresented() == nBefore; ++i) Turn();
        ASSERT_GT(FramesPresented(), nBefore);
        BeforePresent = nullptr;
        for (int n : {edges.nTop, edges.nBottom, edges.nLeft, edges.nRight}) {
            EXPECT_GE(n, 0) << "the border is cut off at an edge";
            EXPECT_LT(n, 30) << "the picture does not reach an edge";
        }
        const POINT_TYPE view = g_pRenderer->DispGetSize();
        EXPECT_EQ(view.x, size[0]);
        EXPECT_EQ(view.y, size[1]);
    }
}
