// Video-mode handling: without a renderer, and on the real display under the virtual screen.
#include <string>

#include "engine/render/vx_renderer.h"
#include "game/play/play_video.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_window.h"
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
        ClearLog();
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
