// The front end's menu logic on a stepped clock with input posted as window messages: the splash timeline,
// page fades, hover sounds, the main and play menus, the story, the password page and Esc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/play_items.h"
#include "tests/game/test_play_menu_fixture.h"

namespace {

using menutest::Commands;
using menutest::MenuFixture;

constexpr int kEscape = 27;

// Centres of the virtual-screen boxes (the fixture has no display: 1024 x 768 display pixels).
constexpr int kPlayX = 266, kPlayY = 548;
constexpr int kOptionsX = 526, kOptionsY = 548;
constexpr int kQuitX = 806, kQuitY = 548;
constexpr int kRestartX = 506, kRestartY = 643;
constexpr int kNewGameX = 516, kNewGameY = 548;    // with a map
constexpr int kNewGameAloneX = 361;                 // without one
constexpr int kPasswordAloneX = 661;
constexpr int kMenuBackX = 514, kMenuBackY = 672;
constexpr int kPasswordPlayX = 664, kPasswordBackX = 404, kPasswordButtonsY = 652;

int DigitX(int i) { return 199 + 80 * i + 36; }
constexpr int kDigitY = 500;

using MenuLogicTest = MenuFixture;

TEST_F(MenuLogicTest, SplashFadesInHoldsFadesOutAndPausesBeforeTheMainPage) {
    G_EnterFrontEnd();
    ASSERT_EQ(g_ProgramMode, PROGRAM_MODE_FRONTEND);
    ASSERT_EQ(g_GameState, MENU_PAGE_SPLASH);
    // Fade-in: one step of 0.05 per 25 ms.
    for (int i = 1; i < 20; ++i) {
        Frame(25);
        EXPECT_NEAR(G_GetSplashOpacity(), 0.05f * static_cast<float>(i), 1e-4f) << "step " << i;
    }
    Frame(25);
    EXPECT_EQ(G_GetSplashOpacity(), 1.0f);  // the 20th step; the hold starts now
    Frame(2975);
    EXPECT_EQ(G_GetSplashOpacity(), 1.0f);
    EXPECT_EQ(g_GameState, MENU_PAGE_SPLASH);
    Frame(25);  // 3000 ms held: fading out from the next step
    for (int i = 19; i >= 1; --i) {
        Frame(25);
        EXPECT_NEAR(G_GetSplashOpacity(), 0.05f * static_cast<float>(i), 1e-4f) << "step " << i;
    }
    Frame(25);
    EXPECT_EQ(G_GetSplashOpacity(), 0.0f);
    Frame(975);
    EXPECT_EQ(g_GameState, MENU_PAGE_SPLASH);
    Frame(25);
    EXPECT_EQ(g_GameState, MENU_PAGE_MAIN);
    EXPECT_EQ(G_GetMenuOpacity(), 1.0f);
    EXPECT_FALSE(G_IsMenuFading());
}

TEST_F(MenuLogicTest, OneClickSkipsTheSplash) {
    G_EnterFrontEnd();
    Frame();
    Click(10, 10);
    Frame();
    EXPECT_EQ(g_GameState, MENU_PAGE_MAIN);
}

TEST_F(MenuLogicTest, MainPageButtonsChangeThePageAfterTheFade) {
    struct Case {
        const char* szWhat;
        int x, y;
        uint32_t nPage;
    } const aCases[] = {
        {"Play", kPlayX, kPlayY, MENU_PAGE_PLAY},
        {"Options", kOptionsX, kOptionsY, MENU_PAGE_CONTROLS},
        {"Quit", kQuitX, kQuitY, MENU_PAGE_CREDITS},
        {"Play, left edge", 170, 500, MENU_PAGE_PLAY},  // box edges belong to the box
        {"Quit, lower right corner", 902, 596, MENU_PAGE_CREDITS},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        G_EnterMainMenu();
        m_aSounds.clear();
        Frame();
        Click(c.x, c.y);
        Frame();
        EXPECT_TRUE(G_IsMenuFading());
        EXPECT_EQ(g_GameState, MENU_PAGE_MAIN);  // the page fades out first
        Settle();
        EXPECT_EQ(g_GameState, c.nPage);
        ASSERT_FALSE(m_aSounds.empty());
        EXPECT_EQ(m_aSounds.back(), SOUND_CLICK);
    }
}

TEST_F(MenuLogicTest, PageFadeSwitchesAtZeroAndFadesBackIn) {
    G_GoToMenuPage(MENU_PAGE_PLAY);
    int nSteps = 0;
    while (g_GameState == MENU_PAGE_MAIN && nSteps < 100) {
        Frame(25);
        ++nSteps;
    }
    EXPECT_EQ(nSteps, 20);
    EXPECT_EQ(G_GetMenuOpacity(), 0.0f);
    EXPECT_TRUE(G_IsMenuFading());
    for (nSteps = 0; G_IsMenuFading() && nSteps < 100; ++nSteps) Frame(25);
    EXPECT_EQ(nSteps, 20);
    EXPECT_EQ(G_GetMenuOpacity(), 1.0f);
}

TEST_F(MenuLogicTest, ClicksDuringAPageFadeDoNothing) {
    Click(kPlayX, kPlayY);
    Frame();
    ASSERT_TRUE(G_IsMenuFading());
    Frame(200);  // fading out
    Click(kQuitX, kQuitY);
    Frame();
    for (int i = 0; i < 20 && g_GameState == MENU_PAGE_MAIN; ++i) Frame(25);
    ASSERT_EQ(g_GameState, MENU_PAGE_PLAY);
    Click(kMenuBackX, kMenuBackY);  // fading in
    Frame(25);
    Settle();
    EXPECT_EQ(g_GameState, MENU_PAGE_PLAY);
    EXPECT_EQ(Commands().size(), 0u);
}

TEST_F(MenuLogicTest, HoveringPlaysTheHotSoundOncePerEntry) {
    Move(kPlayX, kPlayY);
    Frame();
    Frame();
    Move(kPlayX + 10, kPlayY);
    Frame();
    EXPECT_EQ(m_aSounds, std::vector<int>{SOUND_HOT});
    bool bPlay = false, bOptions = true;
    G_GetMainPageHover(&bPlay, &bOptions, nullptr, nullptr);
    EXPECT_TRUE(bPlay);
    EXPECT_FALSE(bOptions);
    Move(10, 10);
    Frame();
    Move(kOptionsX, kOptionsY);
    Frame();
    EXPECT_EQ(m_aSounds, (std::vector<int>{SOUND_HOT, SOUND_HOT}));
}

TEST_F(MenuLogicTest, NewGameTellsTheStoryThenStartsTheFirstLevelWithAFreshInventory) {
    g_Inventory.nLives = 1;
    g_Inventory.nTotalStars = 7;
    Click(kPlayX, kPlayY);
    Frame();
    Settle();
    Click(kNewGameAloneX, kNewGameY);
    Frame();
    Settle();
    ASSERT_EQ(g_GameState, MENU_PAGE_STORY);
    EXPECT_STREQ(G_GetStartMapName(), "gardens_01");
    for (uint32_t i = 1; i <= 4; ++i) {
        Click(500, 300);
        Frame();
        EXPECT_EQ(G_GetStoryClickCount(), i);
    }
    // Play lights up (hot) and clicks; New Game and three story pages click; the fourth starts the game.
    EXPECT_EQ(m_aSounds, (std::vector<int>{SOUND_HOT, SOUND_CLICK, SOUND_CLICK, SOUND_CLICK, SOUND_CLICK, SOUND_CLICK,
                                          SOUND_GAMESTART}));
    Settle();
    EXPECT_EQ(Commands(), std::vector<std::string>{"mapplay gardens_01"});
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_GAME);
    EXPECT_EQ(g_Inventory.nLives, 5);
    EXPECT_EQ(g_Inventory.nTotalStars, 0u);
}

TEST_F(MenuLogicTest, AMapThatFailsToLoadReturnsToTheMainPageOnce) {
    menutest::MapPlaySucceeds() = false;
    G_GoToMenuPage(MENU_PAGE_NEW_GAME);
    for (int i = 0; i < 200; ++i) Frame(25);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_EQ(g_GameState, MENU_PAGE_MAIN);
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_FRONTEND);
}

TEST_F(MenuLogicTest, PlayMenuShowsContinueOnlyWithAMap) {
    GoTo(MENU_PAGE_PLAY);
    Click(160, 500);  // where Continue would be
    Frame();
    EXPECT_FALSE(G_IsMenuFading());
    Click(kPasswordAloneX, kNewGameY);
    Frame();
    Settle();
    EXPECT_EQ(g_GameState, MENU_PAGE_PASSWORD);

    SetMapLoaded(true);
    GoTo(MENU_PAGE_PLAY);
    Click(256, 548);  // Continue
    Frame();
    Settle();
    EXPECT_EQ(Commands(), std::vector<std::string>{"showgame"});
}

TEST_F(MenuLogicTest, PasswordDigitsStepBothWaysAndWrap) {
    GoTo(MENU_PAGE_PASSWORD);
    Click(DigitX(0), kDigitY, MENU_BUTTON_RIGHT);
    Frame();
    EXPECT_EQ(G_GetPasswordPage()->anDigits[0], 3);
    Click(DigitX(0), kDigitY);
    Frame();
    EXPECT_EQ(G_GetPasswordPage()->anDigits[0], 0);
    Click(DigitX(7), kDigitY);
    Frame();
    Click(DigitX(7), kDigitY);
    Frame();
    EXPECT_EQ(G_GetPasswordPage()->anDigits[7], 2);
    EXPECT_EQ(m_aSounds, std::vector<int>(4, SOUND_CLICK));
}

TEST_F(MenuLogicTest, WrongPasswordIsRefusedAndResetsTheDigits) {
    GoTo(MENU_PAGE_PASSWORD);
    Click(DigitX(2), kDigitY);
    Frame();
    m_aSounds.clear();
    Click(kPasswordPlayX, kPasswordButtonsY);
    Frame();
    const PASSWORD_PAGE_TYPE* pPage = G_GetPasswordPage();
    EXPECT_STREQ(pPage->szCaption, "Invalid Password");
    EXPECT_EQ(pPage->bInvalid, 1);
    for (uint8_t d : pPage->anDigits) EXPECT_EQ(d, 0);
    EXPECT_EQ(m_aSounds, std::vector<int>{SOUND_BADPASS});
    EXPECT_EQ(g_GameState, MENU_PAGE_PASSWORD);
    EXPECT_FALSE(G_IsMenuFading());
    // Entering the page anew sets it up again.
    G_SetupPasswordPage();
    EXPECT_STREQ(pPage->szCaption, "Enter Password");
    EXPECT_EQ(pPage->bInvalid, 0);
}

TEST_F(MenuLogicTest, TheSecondLevelsPasswordStartsIt) {
    const char* szPassword = G_GetLevelPassword("gardens_02");
    ASSERT_NE(szPassword, nullptr);
    GoTo(MENU_PAGE_PASSWORD);
    for (int i = 0; i < PASSWORD_DIGIT_COUNT; ++i) {
        for (int n = 0; n < szPassword[i] - '0'; ++n) {
            Click(DigitX(i), kDigitY);
            Frame();
        }
    }
    m_aSounds.clear();
    Click(kPasswordPlayX, kPasswordButtonsY);
    Frame();
    EXPECT_EQ(m_aSounds, std::vector<int>{SOUND_GAMESTART});
    EXPECT_STREQ(G_GetStartMapName(), "gardens_02");
    Settle();
    EXPECT_EQ(Commands(), std::vector<std::string>{"mapplay gardens_02"});
}

TEST_F(MenuLogicTest, EscHeldWithAGameFreezesTheMenuUntilReleasedThenShowsTheGame) {
    SetMapLoaded(true);
    Key(kEscape, true);
    Frame();
    Click(kPlayX, kPlayY);  // dropped while Esc is down
    Frame();
    Frame();
    EXPECT_FALSE(G_IsMenuFading());
    EXPECT_TRUE(Commands().empty());
    Key(kEscape, false);
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>{"showgame"});
    Frame();
    EXPECT_EQ(Commands().size(), 1u);
}

// Esc tapped between two frames (down and up again before the menus read the keys) is Esc all the same, also
// when a held key's repeats filled the queue before it: with a game it goes back to the game once, on the
// credits it quits.
TEST_F(MenuLogicTest, AQuickTapOfEscCountsOnce) {
    for (bool bGame : {true, false}) {
        SetMapLoaded(bGame);
        if (!bGame) GoTo(MENU_PAGE_CREDITS);
        for (bool bStall : {false, true}) {
            SCOPED_TRACE(std::string(bGame ? "with a game, " : "on the credits, ") + (bStall ? "in a stall" : "between two frames"));
            const size_t nBefore = Commands().size();
            if (bStall)
                for (int i = 0; i < 40; ++i) Key('D', true);
            Key(kEscape, true);
            Key(kEscape, false);
            Key('D', false);
            Frame();
            ASSERT_EQ(Commands().size(), nBefore + 1);
            EXPECT_EQ(Commands().back(), bGame ? "showgame" : "quit");
            if (!bGame) {
                Frame();  // the quit ends the program; the spy lets the menus run on
                continue;
            }
            Frame();
            EXPECT_EQ(Commands().size(), nBefore + 1);
        }
    }
}

// Esc tapped twice between two frames (a slow frame) goes back to the game and opens the menus again: the
// menus stay; a third tap goes back. So also when a frame read the first tap still down and the next frame its
// release with the second tap.
TEST_F(MenuLogicTest, EscTappedTwiceBetweenTwoFramesKeepsTheMenus) {
    SetMapLoaded(true);
    size_t nShown = 0;
    for (bool bFirstHeld : {false, true}) {
        for (int nTaps : {2, 3}) {
            SCOPED_TRACE(testing::Message() << nTaps << (bFirstHeld ? " taps, the first read down" : " taps"));
            if (bFirstHeld) {
                Key(kEscape, true);
                Frame();
                Key(kEscape, false);
            }
            for (int i = bFirstHeld ? 1 : 0; i < nTaps; ++i) {
                Key(kEscape, true);
                Key(kEscape, false);
            }
            Frame();
            Frame();
            if (nTaps == 3) ++nShown;
            EXPECT_EQ(Commands().size(), nShown);
        }
    }
}

// Esc held in the game clears the input events of every frame, pointer moves among them; the menus its
// release opens still know where the pointer went meanwhile: the button under it lights up, and a click
// there with no further move presses that button.
TEST_F(MenuLogicTest, TheMenusEscOpensFromTheGameKnowWhereThePointerWentWhileEscWasHeld) {
    static const CFUNC_TYPE kShowGui = {menutest::SpyShowGui, "showgui", 0, nullptr, ""};
    ASSERT_EQ(g_pFuncManager->RegisterFunc(&kShowGui), 1);
    SetMapLoaded(true);
    Move(kPlayX, kPlayY);
    Frame();  // the menus last saw the pointer on Play
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = GAME_STATE_PLAYING;
    Key(kEscape, true);
    ASSERT_TRUE(G_WatchEscRequest());
    EXPECT_TRUE(G_ProcessEscRequest());
    Move(kQuitX, kQuitY);  // while Esc is still down
    EXPECT_TRUE(G_ProcessEscRequest());
    EXPECT_EQ(g_pInput->GetEventsCount(), 0);  // the world stands still: the move went with the queue
    Key(kEscape, false);
    EXPECT_TRUE(G_ProcessEscRequest());
    ASSERT_EQ(Commands(), std::vector<std::string>{"showgui"});

    Frame();
    bool bPlay = true, bQuit = false;
    G_GetMainPageHover(&bPlay, nullptr, &bQuit, nullptr);
    EXPECT_FALSE(bPlay);
    EXPECT_TRUE(bQuit);
    Post(WM_LBUTTONDOWN, 0, Point(kQuitX, kQuitY));
    Post(WM_LBUTTONUP, 0, Point(kQuitX, kQuitY));
    Frame();
    Settle();
    EXPECT_EQ(static_cast<int>(g_GameState), static_cast<int>(MENU_PAGE_CREDITS));
}

TEST_F(MenuLogicTest, EscWithoutAGameDoesNothingExceptOnTheCreditsWhereItQuits) {
    Key(kEscape, true);
    Frame();
    Key(kEscape, false);
    Frame();
    Click(kPlayX, kPlayY);
    Frame();
    EXPECT_TRUE(G_IsMenuFading());  // the menu went on
    EXPECT_TRUE(Commands().empty());

    GoTo(MENU_PAGE_CREDITS);
    Key(kEscape, true);
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>{"quit"});
}

TEST_F(MenuLogicTest, ACreditsClickQuits) {
    GoTo(MENU_PAGE_CREDITS);
    Click(100, 100);
    Frame();
    EXPECT_EQ(Commands(), std::vector<std::string>{"quit"});
}

TEST_F(MenuLogicTest, RestartActsOnlyWithALoadedMap) {
    Click(kRestartX, kRestartY);
    Frame();
    EXPECT_TRUE(Commands().empty());
    EXPECT_FALSE(G_IsRestartAvailable());
    EXPECT_TRUE(m_aSounds.empty());  // a hidden button does not light up either

    SetMapLoaded(true);
    EXPECT_TRUE(G_IsRestartAvailable());
    Click(kRestartX, kRestartY);
    Frame();
    EXPECT_EQ(Commands(), (std::vector<std::string>{"showgame", "kill"}));
}

}  // namespace
