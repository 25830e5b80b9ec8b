// The front end's drawing at 800 x 600 through the draw recorder: splash, background scroll, page opacity,
// the play menu's buttons, the password caption and digits, the options pages' content and captions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_timer.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "tests/game/test_play_hud_fixture.h"

namespace {

using hudtest::DRAWN_TYPE;
using hudtest::ExpectRect;
using hudtest::ExpectSheet;

class MenuDrawTest : public hudtest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_EQ(G_InitInput(m_hWnd), 1);
        G_ResetMenuState();
        G_EnterMainMenu();
    }
    void TearDown() override {
        G_ResetMenuState();
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
        G_ShutdownInput();
        ScreenFixture::TearDown();
    }
    // Draws the page (recorded).
    void DrawPage(uint8_t nPage) {
        g_GameState = nPage;
        Record();
        G_RenderFrontEnd();
        StopRecording();
    }
    // Runs the menu logic until a page fade is at the opacity.
    void FadeTo(float fOpacity) {
        for (int i = 0; i < 100 && G_GetMenuOpacity() > fOpacity + 1e-4f; ++i) {
            Advance(25);
            G_ProcessMenu();
        }
    }
};

TEST_F(MenuDrawTest, TheSplashIsASquareOfHalfTheWidthCentred) {
    G_EnterFrontEnd();
    DrawPage(MENU_PAGE_SPLASH);
    const std::vector<DRAWN_TYPE> a = Quads("company.tga");
    ASSERT_EQ(a.size(), 1u);
    ExpectRect(a[0], 200, 100, 400, 400);
    ExpectSheet(a[0], 0, 1, 0, 1);
    EXPECT_EQ(a[0].r.fOpacity, 0.0f);  // the fade-in has not started
}

TEST_F(MenuDrawTest, BackgroundFrameAndVersionStayOpaqueWhileThePageFades) {
    G_GoToMenuPage(MENU_PAGE_PLAY);
    FadeTo(0.5f);
    ASSERT_NEAR(G_GetMenuOpacity(), 0.5f, 1e-4f);
    DrawPage(MENU_PAGE_MAIN);
    ASSERT_EQ(Quads("scrolling.tga").size(), 1u);
    EXPECT_EQ(Quads("scrolling.tga")[0].r.fOpacity, 1.0f);
    ExpectRect(Quads("scrolling.tga")[0], 0, 0, 800, 600);
    const std::vector<DRAWN_TYPE> aBorder = Quads("border.tga");
    ASSERT_EQ(aBorder.size(), 1u);
    EXPECT_EQ(aBorder[0].r.fOpacity, 1.0f);
    ExpectSheet(aBorder[0], 0, 1, 0.25f, 1);
    const DRAWN_TYPE* pVersion = FindText("1.00.1007 Demo - Win32/x86");
    ASSERT_NE(pVersion, nullptr);
    EXPECT_EQ(pVersion->r.fOpacity, 1.0f);
    EXPECT_EQ(pVersion->r.position, CVector3(0, 0, 0));
    // Title and the three buttons at half opacity; no Restart without a map.
    const std::vector<DRAWN_TYPE> aTexts = Quads("texts.tga");
    ASSERT_EQ(aTexts.size(), 4u);
    for (const DRAWN_TYPE& d : aTexts) EXPECT_NEAR(d.r.fOpacity, 0.5f, 1e-4f);
    ExpectRect(aTexts[1], 170 * 0.78125f, 500 * 0.78125f, 192 * 0.78125f, 96 * 0.78125f);
    // The pointer is drawn last but the version text, fully opaque, 32 x 32.
    const std::vector<DRAWN_TYPE> aCursor = Quads("cursor.tga");
    ASSERT_EQ(aCursor.size(), 1u);
    EXPECT_EQ(aCursor[0].r.afRect[2], 32.0f);
    EXPECT_EQ(aCursor[0].r.fOpacity, 1.0f);
}

TEST_F(MenuDrawTest, TheBackgroundDriftsAndJumpsBackAfterEight) {
    auto coords = [&] {
        DrawPage(MENU_PAGE_MAIN);
        const DRAWN_TYPE d = Quads("scrolling.tga").at(0);
        return std::pair<float, float>(d.r.aCoords[1].u, d.r.aCoords[0].v);  // (A, B)
    };
    std::pair<float, float> ab = coords();
    EXPECT_EQ(ab.first, 0.0f);
    EXPECT_EQ(ab.second, 2.0f);
    Advance(13);
    EXPECT_EQ(coords().first, 0.0f);  // a step needs more than 13 ms
    Advance(1);
    ab = coords();
    EXPECT_FLOAT_EQ(ab.first, 0.01f);
    int nSteps = 1;
    for (; nSteps < 1000 && ab.second > 2.0f; ++nSteps) {
        Advance(14);
        ab = coords();
        EXPECT_LE(ab.second, 8.01f);
    }
    EXPECT_EQ(ab.first, 0.0f);
    EXPECT_EQ(ab.second, 2.0f);
    EXPECT_NEAR(nSteps, 601, 2);
}

TEST_F(MenuDrawTest, ThePlayMenuShowsTwoButtonsWithoutAMapAndThreeWithOne) {
    DrawPage(MENU_PAGE_PLAY);
    EXPECT_EQ(Quads("texts.tga").size(), 4u);  // title, New Game, Password, Back
    ExpectRect(Quads("texts.tga")[1], 265 * 0.78125f, 500 * 0.78125f, 192 * 0.78125f, 96 * 0.78125f);
    CGameMap map;
    g_pGameMap = &map;
    g_bMapLoaded = 1;
    DrawPage(MENU_PAGE_PLAY);
    EXPECT_EQ(Quads("texts.tga").size(), 5u);
    ExpectSheet(Quads("texts.tga")[1], 0.75f, 1.0f, 0.6375f, 0.75f);  // Continue, plain
    DrawPage(MENU_PAGE_MAIN);
    EXPECT_EQ(Quads("texts.tga").size(), 5u);  // Restart with a map
    g_pGameMap = nullptr;
    g_bMapLoaded = 0;
}

TEST_F(MenuDrawTest, ThePasswordCaptionIsSmallOnANarrowDisplayAndRedAfterAWrongPassword) {
    G_SetupPasswordPage();
    DrawPage(MENU_PAGE_PASSWORD);
    const DRAWN_TYPE* pCaption = FindText("Enter Password");
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption->r.pText, g_pTextSmall);  // 800 pixels: narrower than 801
    EXPECT_FLOAT_EQ(pCaption->r.position.y, 600.0f - (390.0f * 0.78125f + 24.0f));
    EXPECT_EQ(pCaption->r.textStyle.color.g, 1.0f);
    const std::vector<DRAWN_TYPE> aBorder = Quads("border.tga");
    ASSERT_EQ(aBorder.size(), 9u);  // the frame and eight digits
    ExpectSheet(aBorder[1], 0.0429f, 0.1953f, 0.0419f, 0.1943f);
    ExpectRect(aBorder[8], (199 + 560) * 0.78125f, 464 * 0.78125f, 72 * 0.78125f, 72 * 0.78125f);

    G_ClickPasswordPage(600 * 0.78125f + 10, 620 * 0.78125f + 10, MENU_BUTTON_LEFT);  // Play: all zeros
    DrawPage(MENU_PAGE_PASSWORD);
    pCaption = FindText("Invalid Password");
    ASSERT_NE(pCaption, nullptr);
    EXPECT_EQ(pCaption->r.textStyle.color.r, 1.0f);
    EXPECT_EQ(pCaption->r.textStyle.color.g, 0.0f);
}

TEST_F(MenuDrawTest, TheVideoPageNamesTheModeAndTheAudioPageWithoutDevicesOnlyItsError) {
    const uint8_t bOldFullscreen = g_bVideoFullscreen;
    g_bVideoFullscreen = 0;  // the settings say what the display is: a window
    G_SetupVideoPage();
    g_bVideoFullscreen = bOldFullscreen;
    EXPECT_STREQ(G_GetVideoPage()->szResolution, "800 x 600 x 32 @ 60hz");
    DrawPage(MENU_PAGE_VIDEO);
    EXPECT_NE(FindText("800 x 600 x 32 @ 60hz"), nullptr);
    EXPECT_NE(FindText("Desired Frames:"), nullptr);

    G_SetupAudioPage();
    DrawPage(MENU_PAGE_AUDIO);
    std::vector<DRAWN_TYPE> aTexts = Texts();
    ASSERT_EQ(aTexts.size(), 2u);  // the error text and the version
    EXPECT_NE(aTexts[0].sText.find("libopenal1"), std::string::npos);
    EXPECT_EQ(aTexts[0].sText.find("http"), std::string::npos);
    EXPECT_EQ(aTexts[0].r.textStyle.shadowColor.r, 1.0f);
    EXPECT_TRUE(Quads("controls.tga").empty());
}

// Splits a text drawn as one block into its lines.
std::vector<std::string> Lines(const std::string& sText) {
    std::vector<std::string> a;
    size_t nFrom = 0;
    for (size_t n = sText.find('\n'); n != std::string::npos; nFrom = n + 1, n = sText.find('\n', nFrom))
        a.push_back(sText.substr(nFrom, n - nFrom));
    if (nFrom < sText.size()) a.push_back(sText.substr(nFrom));
    return a;
}

// Measured with the page's own font, every action name of the controls page, its shadow included, ends at
// least a space's width left of its key (the longest, "Camera Zoom Out", ran into its "W").
TEST_F(MenuDrawTest, TheControlsPageKeepsEachActionNameASpaceLeftOfItsKey) {
    std::vector<INPUT_BINDING> aSaved(g_aKeyBindings, g_aKeyBindings + SHELL_BINDING_COUNT);
    G_InitInputActions();
    std::copy(g_aDefaultKeyBindings, g_aDefaultKeyBindings + SHELL_BINDING_COUNT, g_aKeyBindings);
    G_SetupControlsPage();
    DrawPage(MENU_PAGE_CONTROLS);
    std::copy(aSaved.begin(), aSaved.end(), g_aKeyBindings);
    const std::vector<DRAWN_TYPE> aTexts = Texts();
    size_t nNames = aTexts.size();
    for (size_t i = 0; i < aTexts.size(); ++i)
        if (aTexts[i].sText.find("Camera Zoom Out\n") != std::string::npos) nNames = i;
    ASSERT_LT(nNames + 1, aTexts.size()) << "the names and then the keys";
    const DRAWN_TYPE& names = aTexts[nNames];
    const DRAWN_TYPE& keys = aTexts[nNames + 1];
    ASSERT_EQ(names.r.pText, g_pTextSmall);
    const float fSpace = g_pTextSmall->MeasureTextLine(" ");
    ASSERT_GT(fSpace, 0.0f);
    const std::vector<std::string> aNames = Lines(names.sText), aKeys = Lines(keys.sText);
    ASSERT_EQ(aNames.size(), 13u);
    ASSERT_EQ(aKeys.size(), aNames.size());
    EXPECT_EQ(aKeys[11], "W");
    const float fShadow = names.r.textStyle.bShadow ? std::max(0.0f, names.r.textStyle.shadowOffset.x) : 0.0f;
    for (size_t i = 0; i < aNames.size(); ++i) {
        const float fEnd = names.r.position.x + g_pTextSmall->MeasureTextLine(aNames[i].c_str()) + fShadow;
        EXPECT_GE(keys.r.position.x - fEnd, fSpace) << aNames[i] << " runs into " << aKeys[i];
    }
}

// The pending desired frames show as a number beside their slider: 75 is not the slider's 60.
TEST_F(MenuDrawTest, TheVideoPageShowsTheDesiredFramesAsANumber) {
    const uint16_t nOld = g_nDesiredFPS;
    g_nDesiredFPS = 75;
    G_SetupVideoPage();
    DrawPage(MENU_PAGE_VIDEO);
    EXPECT_NE(FindText("75"), nullptr);
    g_nDesiredFPS = nOld;
}

// The display's window of 800 x 600 is no listed full-screen mode of the virtual display: the resolution
// box starts on it, steps through the listed modes and back to it, and Apply on it keeps the size settings.
TEST_F(MenuDrawTest, TheResolutionBoxKeepsTheDisplaysOwnModeOnOffer) {
    const VX_VIDEO_MODE_TYPE own = *g_pRenderer->DispGetVideoMode();
    const int nModes = g_pRenderer->DispGetModeCount();
    for (int i = 0; i < nModes; ++i) {
        const VX_VIDEO_MODE_TYPE* m = g_pRenderer->DispGetMode(i);
        if (m->nWidth == own.nWidth && m->nHeight == own.nHeight && m->nBitsPerPixel == own.nBitsPerPixel &&
            m->nRefreshRate == own.nRefreshRate)
            GTEST_SKIP() << "the display lists the window's mode";
    }
    const uint16_t nOldWidth = g_nVideoWidth, nOldHeight = g_nVideoHeight;
    const uint8_t bOldFullscreen = g_bVideoFullscreen;
    g_nVideoWidth = 800;
    g_nVideoHeight = 600;
    g_bVideoFullscreen = 0;  // a window's size: full screen would take only the listed modes
    const std::string sOwn = "800 x 600 x 32 @ " + std::to_string(own.nRefreshRate) + "hz";
    G_SetupVideoPage();
    EXPECT_EQ(std::string(G_GetVideoPage()->szResolution), sOwn);
    const float L = (800.0f - 420.0f) / 2.0f, T = (600.0f - 236.0f) * 0.3f;
    std::vector<std::string> aSeen;
    for (int i = 0; i <= nModes; ++i) {
        G_ClickVideoPage(L + 200.0f, T + 20.0f, MENU_BUTTON_LEFT);
        aSeen.push_back(G_GetVideoPage()->szResolution);
    }
    EXPECT_EQ(aSeen.back(), sOwn);
    for (int i = 0; i < nModes; ++i) EXPECT_NE(aSeen[static_cast<size_t>(i)], sOwn) << i;
    G_ClickVideoPage(L + 200.0f, T + 20.0f, MENU_BUTTON_RIGHT);
    G_ClickVideoPage(L + 200.0f, T + 20.0f, MENU_BUTTON_LEFT);
    EXPECT_EQ(std::string(G_GetVideoPage()->szResolution), sOwn);
    G_ClickVideoPage(L + 350.0f, T + 216.0f, MENU_BUTTON_LEFT);  // Apply
    EXPECT_EQ(g_nVideoWidth, 800);
    EXPECT_EQ(g_nVideoHeight, 600);
    g_nVideoWidth = nOldWidth;
    g_nVideoHeight = nOldHeight;
    g_bVideoFullscreen = bOldFullscreen;
}

// With Full Screen ticked the box offers the listed modes alone, and an Apply that the display does not
// carry out (here the shell's "vidreset" is a spy that changes nothing) is said on the page in red,
// beside Apply and below the texture boxes.
TEST_F(MenuDrawTest, TheVideoPageSaysWhatTheDisplayRefused) {
    const uint8_t bOldFullscreen = g_bVideoFullscreen;
    g_bVideoFullscreen = 0;
    G_SetupVideoPage();
    const float L = (800.0f - 420.0f) / 2.0f, T = (600.0f - 236.0f) * 0.3f;
    DrawPage(MENU_PAGE_VIDEO);
    const size_t nTexts = Texts().size();
    G_ClickVideoPage(L + 36.0f, T + 48.0f, MENU_BUTTON_LEFT);    // Full Screen
    G_ClickVideoPage(L + 350.0f, T + 216.0f, MENU_BUTTON_LEFT);  // Apply
    g_bVideoFullscreen = bOldFullscreen;
    const std::string sNotice = G_GetVideoPage()->szNotice;
    ASSERT_EQ(sNotice.rfind("Full screen ", 0), 0u) << sNotice;
    EXPECT_NE(sNotice.find(" was refused.\nThe display stays 800 x 600 windowed."), std::string::npos) << sNotice;
    DrawPage(MENU_PAGE_VIDEO);
    EXPECT_EQ(Texts().size(), nTexts + 1);
    const DRAWN_TYPE* pNotice = FindText(sNotice.c_str());
    ASSERT_NE(pNotice, nullptr);
    EXPECT_EQ(pNotice->r.textStyle.shadowColor.r, 1.0f);
    EXPECT_EQ(pNotice->r.textStyle.shadowColor.g, 0.0f);
}

TEST_F(MenuDrawTest, TheStoryShowsItsPageThenOnlyTheLastLine) {
    DrawPage(MENU_PAGE_STORY);
    EXPECT_EQ(Quads("hud_skin.tga").size(), 1u);
    EXPECT_EQ(Texts().size(), 3u);  // story, "Click screen to continue", version
    for (int i = 0; i < 4; ++i) G_CountStoryClick();
    DrawPage(MENU_PAGE_STORY);
    EXPECT_TRUE(Quads("hud_skin.tga").empty());
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0].sText, "Click screen to continue");
}

}  // namespace
