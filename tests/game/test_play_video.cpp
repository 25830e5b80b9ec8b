// Video-mode handling: without a renderer, and on the real display under the virtual screen.
#include <unistd.h>

#include <array>
#include <string>
#include <utility>

#include "engine/render/vx_renderer.h"
#include "game/play/play_menu.h"
#include "game/play/play_video.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_display.h"
#include "platform/plat_window.h"
#include "tests/common/display_client.h"
#include "tests/game/game_harness.h"

namespace {

struct SETTINGS_TYPE {
    uint16_t nWidth, nHeight;
    uint8_t nBpp, nHz, bFull, bSync;
    bool operator==(const SETTINGS_TYPE& o) const {
        return nWidth == o.nWidth && nHeight == o.nHeight && nBpp == o.nBpp && nHz == o.nHz && bFull == o.bFull &&
               bSync == o.bSync;
    }
};

SETTINGS_TYPE Settings() {
    return {g_nVideoWidth, g_nVideoHeight, g_nVideoBPP, g_nVideoHz, g_bVideoFullscreen, g_bVideoSync};
}

std::pair<int, int> ClientSize() {
    PLAT_RECT_TYPE client = {};
    G_PlatGetClientRect(g_hMainWnd, &client);
    return {client.right - client.left, client.bottom - client.top};
}

class VideoTest : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(StartDisplay());
        // A title of this process's own: the tests share one X server, and other test programs' game
        // windows carry the game's title too.
        ASSERT_TRUE(G_PlatSetWindowText(g_hMainWnd, OwnTitle().c_str()));
        ClearLog();
    }
    static std::string OwnTitle() { return "Video test " + std::to_string(getpid()); }
    // A click on the video page's content (display pixels from the content origin of the display's size).
    static void ClickVideoContent(float dx, float dy, int nButton = MENU_BUTTON_LEFT) {
        const POINT_TYPE size = g_pRenderer->DispGetSize();
        const float L = (static_cast<float>(size.x) - 420.0f) / 2.0f, T = (static_cast<float>(size.y) - 236.0f) * 0.3f;
        G_ClickVideoPage(L + dx, T + dy, nButton);
    }
    static void ClickResolution() { ClickVideoContent(240, 20); }
    static void ClickFullScreen() { ClickVideoContent(36, 48); }
    static void ClickApply() { ClickVideoContent(350, 216); }
    // The main window's size as the X server has it (the display window is the client area).
    static std::pair<int, int> ServerSize() {
        vxtest::DisplayClient client;
        const std::array<int, 4> g = client.Geometry(OwnTitle());
        return {g[2], g[3]};
    }
};

}  // namespace

TEST(VideoModes, WithoutARendererNothingChanges) {
    ASSERT_EQ(g_pRenderer, nullptr);
    const VX_VIDEO_MODE_TYPE mode = {800, 600, 32, 60, 1, 0};
    EXPECT_EQ(G_GetVideoMode(), nullptr);
    EXPECT_EQ(G_ChangeVideoMode(nullptr), 3);
    EXPECT_EQ(G_ChangeVideoMode(&mode), 1);
    EXPECT_EQ(G_ReformatVideoMode(0, 0), 0);
    EXPECT_EQ(G_SwitchToWindowed(true), 0);
    EXPECT_EQ(G_ResizeWindowedMode(900, 700), 0);
    EXPECT_EQ(G_CheckVideoMode(), 1);
    EXPECT_EQ(G_SleepDisplay(), 1);
    EXPECT_EQ(G_RestoreDisplay(), 1);
    EXPECT_FALSE(G_IsVideoModeChanging());
}

TEST_F(VideoTest, ANullModeTouchesNothing) {
    const SETTINGS_TYPE before = Settings();
    EXPECT_EQ(G_ChangeVideoMode(nullptr), 3);
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(LogText(), "");
}

TEST_F(VideoTest, ASmallWindowGrowsToTheMinimumAndTheSettingsFollow) {
    EXPECT_EQ(G_ResizeWindowedMode(500, 300), 1);
    EXPECT_EQ(ClientSize(), std::make_pair(640, 480));
    EXPECT_EQ(g_nVideoWidth, 640);
    EXPECT_EQ(g_nVideoHeight, 480);
    EXPECT_EQ(g_bVideoFullscreen, 0);
    VX_VIDEO_MODE_TYPE monitor = {};
    ASSERT_EQ(g_pRenderer->MonitorGetMode(&monitor), 1);
    EXPECT_EQ(g_nVideoHz, monitor.nRefreshRate);  // the desktop's refresh, in a window
    EXPECT_FALSE(G_IsVideoModeChanging());
    EXPECT_EQ(G_ResizeWindowedMode(700, 500), 1);
    EXPECT_EQ(ClientSize(), std::make_pair(700, 500));
}

TEST_F(VideoTest, FullScreenAndBackToAWindow) {
    EXPECT_EQ(G_SwitchToWindowed(true), 1);  // already windowed: nothing
    EXPECT_EQ(ClientSize(), std::make_pair(800, 600));

    VX_VIDEO_MODE_TYPE closest = {800, 600, g_nVideoBPP, g_nVideoHz, 1, 0};
    ASSERT_EQ(G_FindClosestVideoMode(g_pRenderer, &closest), 1);
    ASSERT_EQ(G_ReformatVideoMode(0, 0), 1) << LogText();
    const std::string sLine = "Video mode reformatted (" + std::to_string(closest.nWidth) + " x " +
                              std::to_string(closest.nHeight) + " x " + std::to_string(closest.nBitsPerPixel) +
                              " @ " + std::to_string(closest.nRefreshRate) + " : Fullscreen)\r\n";
    EXPECT_NE(LogText().find(sLine), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Abnormal video mode change"), std::string::npos);  // our own change
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 1);
    EXPECT_EQ(g_bVideoFullscreen, 1);
    EXPECT_EQ(g_nVideoWidth, closest.nWidth);
    EXPECT_EQ(G_ReformatVideoMode(0, 0), 1);         // already full screen
    EXPECT_EQ(G_ResizeWindowedMode(500, 300), 1);    // full screen: nothing
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 1);
    EXPECT_EQ(G_CheckVideoMode(), 1);                // the monitor agrees

    EXPECT_EQ(G_SwitchToWindowed(true), 1);
    EXPECT_EQ(ClientSize(), std::make_pair(640, 640));
    EXPECT_EQ(g_nVideoWidth, 640);
    EXPECT_EQ(g_nVideoHeight, 640);
    EXPECT_EQ(g_bVideoFullscreen, 0);

    ASSERT_EQ(G_ReformatVideoMode(0, 0), 1);
    const int nWidth = g_pRenderer->DispGetVideoMode()->nWidth;
    const int nHeight = g_pRenderer->DispGetVideoMode()->nHeight;
    EXPECT_EQ(G_SwitchToWindowed(false), 1);
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 0);
    EXPECT_EQ(g_nVideoWidth, nWidth);
    EXPECT_EQ(g_nVideoHeight, nHeight);
    EXPECT_EQ(LogText().find("Abnormal video mode change"), std::string::npos) << LogText();
}

TEST_F(VideoTest, ARefusedModeLeavesTheSettings) {
    const SETTINGS_TYPE before = Settings();
    const VX_VIDEO_MODE_TYPE unlisted = {1234, 777, 32, 60, 1, 1};
    EXPECT_EQ(G_ChangeVideoMode(&unlisted), 1004);
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(G_IsVideoModeChanging());
}

TEST_F(VideoTest, AnOutsideChangeInAWindowGivesASafeSize) {
    g_VideoModeChanging = true;
    EXPECT_EQ(G_CheckVideoMode(), 1);  // the game's own change
    EXPECT_EQ(LogText(), "");
    g_VideoModeChanging = false;
    EXPECT_EQ(G_CheckVideoMode(), 1);
    EXPECT_NE(LogText().find("Abnormal video mode change... making window a safe size.\r\n"), std::string::npos);
    EXPECT_EQ(ClientSize(), std::make_pair(640, 640));
    EXPECT_FALSE(G_IsVideoModeChanging());
}

// The page shows the display's own unlisted window size among the listed modes; picked again after the
// display took another size, Apply gives the window that size: what the page shows is what is applied,
// on the server and in the settings.
TEST_F(VideoTest, AWindowedApplyGivesTheWindowTheSizeThePageShows) {
    G_SetupVideoPage();
    EXPECT_STREQ(G_GetVideoPage()->szResolution, ("800 x 600 x 32 @ " + std::to_string(g_nVideoHz) + "hz").c_str());
    const std::string sShown = G_GetVideoPage()->szResolution;
    ASSERT_EQ(G_ResizeWindowedMode(1000, 700), 1);
    ASSERT_EQ(ServerSize(), std::make_pair(1000, 700));

    // Through every listed mode and back to the window's own size.
    for (int i = 0; i <= g_pRenderer->DispGetModeCount(); ++i) ClickResolution();
    ASSERT_EQ(sShown, G_GetVideoPage()->szResolution);
    ASSERT_EQ(G_GetVideoPage()->bFullscreen, 0);
    ClickApply();
    EXPECT_NE(LogText().find("Video mode switched (800 x 600 x 32 @ "), std::string::npos) << LogText();
    EXPECT_EQ(ServerSize(), std::make_pair(800, 600));
    EXPECT_EQ(ClientSize(), std::make_pair(800, 600));
    EXPECT_EQ(sShown, G_GetVideoPage()->szResolution);
    EXPECT_EQ(Settings(), (SETTINGS_TYPE{800, 600, 32, g_nVideoHz, 0, g_bVideoSync}));
}

// Full Screen goes to a mode of the display: from a window whose size is no display mode (the 800 x 600 of
// a fresh start, a 1024 x 768 window that the screen's window manager fitted to 1022 x 747), ticking it
// puts the box on the listed mode closest to the window, the box offers only listed modes while it is
// ticked, and Apply switches to that mode with nothing to say on the page.
TEST_F(VideoTest, FullScreenFromAWindowOfNoDisplayModeGoesToTheClosestDisplayMode) {
    const std::pair<int, int> aWindows[] = {{800, 600}, {1022, 747}};
    for (const std::pair<int, int>& window : aWindows) {
        SCOPED_TRACE(std::to_string(window.first) + " x " + std::to_string(window.second));
        ASSERT_EQ(G_ResizeWindowedMode(window.first, window.second), 1);
        G_SetupVideoPage();
        const std::string sOwn = G_GetVideoPage()->szResolution;
        ASSERT_EQ(sOwn.rfind(std::to_string(window.first) + " x " + std::to_string(window.second) + " x ", 0), 0u)
            << sOwn;
        VX_VIDEO_MODE_TYPE closest = *g_pRenderer->DispGetVideoMode();
        ASSERT_EQ(G_FindClosestVideoMode(g_pRenderer, &closest), 1);
        ASSERT_FALSE(closest.nWidth == window.first && closest.nHeight == window.second)
            << "the display lists the window's size";
        const std::string sClosest = std::to_string(closest.nWidth) + " x " + std::to_string(closest.nHeight) + " x " +
                                     std::to_string(closest.nBitsPerPixel) + " @ " +
                                     std::to_string(closest.nRefreshRate) + "hz";

        ClickFullScreen();
        ASSERT_EQ(G_GetVideoPage()->bFullscreen, 1);
        EXPECT_EQ(G_GetVideoPage()->szResolution, sClosest);
        for (int i = 0; i <= g_pRenderer->DispGetModeCount(); ++i) {
            ClickResolution();
            EXPECT_NE(G_GetVideoPage()->szResolution, sOwn) << "step " << i;
        }
        while (G_GetVideoPage()->szResolution != sClosest) ClickResolution();

        ClearLog();
        ClickApply();
        EXPECT_EQ(LogText().find("Unable to switch video modes"), std::string::npos) << LogText();
        EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 1);
        EXPECT_EQ(ServerSize(), std::make_pair(static_cast<int>(closest.nWidth), static_cast<int>(closest.nHeight)));
        EXPECT_EQ(Settings(), (SETTINGS_TYPE{static_cast<uint16_t>(closest.nWidth), static_cast<uint16_t>(closest.nHeight),
                                             closest.nBitsPerPixel, g_nVideoHz, 1, g_bVideoSync}));
        EXPECT_EQ(G_GetVideoPage()->bFullscreen, 1);
        EXPECT_STREQ(G_GetVideoPage()->szNotice, "");

        // Back to a window for the next row: untick, Apply.
        ClickFullScreen();
        ClickApply();
        ASSERT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 0) << LogText();
    }
}

namespace {

// A display whose every mode the game leaves out (50 Hz): it lists none, so full screen has nowhere to go.
class VideoWithoutListedModes : public VideoTest {
protected:
    void SetUp() override {
        G_PlatDisplaySetTestModes(&kFifty, 1, &kFifty);
        VideoTest::SetUp();
    }
    void TearDown() override {
        VideoTest::TearDown();
        G_PlatDisplaySetTestModes(nullptr, 0, nullptr);
    }
    static constexpr PLAT_DISPLAY_MODE_TYPE kFifty = {1024, 768, 32, 50};
};

}  // namespace

// A full-screen Apply the display refuses is said on the page, where the player looks, not only in the
// console; the window, the page and the settings stay with the mode the display has, so a refused mode is
// never stored for the next start. The next Apply that is taken clears the notice.
TEST_F(VideoWithoutListedModes, ARefusedApplyIsSaidOnThePageAndLeavesTheSettings) {
    ASSERT_EQ(g_pRenderer->DispGetModeCount(), 0);
    G_SetupVideoPage();
    const std::string sShown = G_GetVideoPage()->szResolution;
    const SETTINGS_TYPE before = Settings();
    EXPECT_STREQ(G_GetVideoPage()->szNotice, "");
    ClickFullScreen();
    ASSERT_EQ(G_GetVideoPage()->bFullscreen, 1);
    ClickApply();
    EXPECT_NE(LogText().find("Unable to switch video modes (800 x 600 x 32 @ "), std::string::npos) << LogText();
    EXPECT_STREQ(G_GetVideoPage()->szNotice, "Full screen 800 x 600 was refused.\nThe display stays 800 x 600 windowed.");
    EXPECT_EQ(ServerSize(), std::make_pair(800, 600));
    EXPECT_EQ(G_GetVideoPage()->bFullscreen, 0);
    EXPECT_EQ(sShown, G_GetVideoPage()->szResolution);
    EXPECT_EQ(Settings(), before);

    ClickApply();
    EXPECT_STREQ(G_GetVideoPage()->szNotice, "");
    G_SetupVideoPage();
    EXPECT_STREQ(G_GetVideoPage()->szNotice, "");
}

namespace {

// A start on a display that offers one size alone (1024 x 768), with the settings of a fresh start: full
// screen at 800 x 600.
class StartWithoutTheStoredMode : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        G_PlatDisplaySetTestModes(&kOnly, 1, &kOnly);
        g_bVideoFullscreen = 1;
        g_nVideoWidth = 800;
        g_nVideoHeight = 600;
    }
    void TearDown() override {
        GameHarness::TearDown();
        G_PlatDisplaySetTestModes(nullptr, 0, nullptr);
    }
    static constexpr PLAT_DISPLAY_MODE_TYPE kOnly = {1024, 768, 32, 60};
};

}  // namespace

// The display falls back to an 800 x 600 window: the display's mode, the settings kept for the next start
// and the video page all say so, and the next start finds the stored mode valid.
TEST_F(StartWithoutTheStoredMode, TheSettingsAndThePageFollowTheWindowTheDisplayFellBackTo) {
    ASSERT_TRUE(StartDisplay());
    const uint32_t nStyle = static_cast<uint32_t>(G_PlatGetWindowLongPtr(g_hMainWnd, GWL_STYLE));
    ASSERT_EQ(nStyle & WS_CAPTION, WS_CAPTION) << "the display did not fall back to a window";
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 0);
    EXPECT_EQ(Settings(), (SETTINGS_TYPE{800, 600, 32, g_nVideoHz, 0, g_bVideoSync}));
    EXPECT_EQ(ClientSize(), std::make_pair(800, 600));
    G_SetupVideoPage();
    EXPECT_EQ(G_GetVideoPage()->bFullscreen, 0);

    ClearLog();
    EXPECT_EQ(G_ValidateSettings(), 1);
    EXPECT_EQ(LogText().find("Video mode is not valid"), std::string::npos) << LogText();
}
