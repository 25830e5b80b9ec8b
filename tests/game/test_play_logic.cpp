// The logic entry: start and stop, the logic frame by program mode, the Esc watch of a map-less game, the
// world step's Esc and exit rules, and the queries.
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_strfunc.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_camera.h"
#include "game/entities/ent_services.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_sound.h"
#include "game/play/play_world.h"
#include "game/play/play_character.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "platform/plat_file.h"
#include "platform/plat_message.h"
#include "tests/game/game_harness.h"

namespace {

using gametest::SPY_LINE_TYPE;

// Spies on showgui and mapplay, so the tests see which command the logic runs and with what
// argument, without the real menus or a map load.
class LogicTest : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        Spy("showgui");
        Spy("mapplay");
    }
};

}  // namespace

// Starting enters the splash page and plays exactly one sound. It loads GUI and game data and
// creates the camera, with no "Logic:" line in the log. Shutdown removes the camera and clears
// both loaded flags.
TEST_F(LogicTest, StartEntersTheSplashPageAndPlaysTheJingle) {
    EXPECT_EQ(StartLogic(), 1) << LogText();
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_FRONTEND);
    EXPECT_EQ(g_GameState, MENU_PAGE_SPLASH);
    ASSERT_EQ(Heard().size(), 1u);
    EXPECT_EQ(Heard()[0], (gametest::HEARD_SOUND_TYPE{SOUND_TESSIVAR, 0, true}));
    EXPECT_TRUE(g_bGuiLoaded);
    EXPECT_TRUE(g_bGameDataLoaded);
    ASSERT_NE(G_GetGameCamera(), nullptr);
    EXPECT_EQ(LogText().find("Logic:"), std::string::npos);

    G_LogicShutdown();
    EXPECT_EQ(G_GetGameCamera(), nullptr);
    EXPECT_FALSE(g_bGuiLoaded);
    EXPECT_FALSE(g_bGameDataLoaded);
}

// The GUI folder is pointed at an empty directory, so loading fails. StartLogic returns 23 and the
// log ends with the load error. No sound plays and no camera is made, yet the mode is already the
// front end.
TEST_F(LogicTest, AFailingDataLoadIsReportedWithItsCode) {
    ASSERT_TRUE(StartDisplay());
    const std::string sEmpty = m_Dir.File("empty_gui");
    std::filesystem::create_directories(sEmpty);
    G_StrCopy(G_PlatFromPosixPath(sEmpty.c_str()).c_str(), g_pszGuiDir, SHELL_DIR_SIZE - 1);
    ClearLog();
    EXPECT_EQ(StartLogic(), 23);
    const std::string sLog = LogText();
    const std::string sLine = "Logic: Cannot load data.\r\n";
    ASSERT_GE(sLog.size(), sLine.size());
    EXPECT_EQ(sLog.substr(sLog.size() - sLine.size()), sLine) << sLog;
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(G_GetGameCamera(), nullptr);
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_FRONTEND);
}

// Once started, the services give and test items on the global inventory and play sounds. A key
// goes into level 0's count, and item 200 is not owned. After shutdown the ownership query answers
// 0.
TEST_F(LogicTest, StartInstallsTheEntityServices) {
    ASSERT_EQ(StartLogic(), 1);
    G_InitInventory(&g_Inventory);
    ClearHeard();
    const ENTITY_SERVICES_TYPE* pServices = G_GetEntityServices();
    pServices->pfnGiveItem(ITEM_KEY);
    pServices->pfnGiveItem(ITEM_WINGS);
    EXPECT_EQ(g_Inventory.aLevels[0].nKeys, 1);
    EXPECT_EQ(pServices->pfnOwnsItem(ITEM_WINGS), 1);
    EXPECT_EQ(pServices->pfnOwnsItem(ITEM_BOOTS), 0);
    EXPECT_EQ(pServices->pfnOwnsItem(200), 0);
    pServices->pfnPlaySound(SOUND_GIVE_KEY);
    EXPECT_EQ(HeardIds(), std::vector<int32_t>{SOUND_GIVE_KEY});
    // What the data groups and the menus put in before stays: particle sprites, stock items, item drawing.
    EXPECT_NE(pServices->pfnGetParticleSprites(), nullptr);
    EXPECT_NE(pServices->pfnGetStockItems(), nullptr);
    EXPECT_GE(pServices->pfnGetItemObject(ITEM_KEY), 0);
    G_LogicShutdown();
    EXPECT_EQ(G_GetEntityServices()->pfnOwnsItem(ITEM_WINGS), 0);
}

// A posted quit returns 1 and writes true, with no game work. Known modes return 1 and write
// false, and the game mode runs one control frame and one world step. Unknown modes and mode 0
// return 0 and leave the flag as it was.
TEST_F(LogicTest, OneLogicFrameByProgramMode) {
    struct Row {
        const char* szCase;
        bool bQuitPosted;
        uint8_t nMode;
        int nResult;
        int nFlagAfter;  // 0 false, 1 true, 2 untouched
    };
    const Row aRows[] = {
        {"quit in the front end", true, PROGRAM_MODE_FRONTEND, 1, 1},
        {"quit in the game", true, PROGRAM_MODE_GAME, 1, 1},
        {"front end", false, PROGRAM_MODE_FRONTEND, 1, 0},
        {"idle", false, PROGRAM_MODE_IDLE, 1, 0},
        {"game", false, PROGRAM_MODE_GAME, 1, 0},
        {"unknown mode", false, 9, 0, 2},
        {"mode 0", false, 0, 0, 2},
    };
    // The fake map is marked loaded so that the game mode reaches its control frame and world
    // step.
    SetFakeMapLoaded(true);
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.szCase);
        g_FakeGame.nControlFrames = g_FakeGame.nWorldSteps = 0;
        g_QuitPosted = r.bQuitPosted;
        g_ProgramMode = r.nMode;
        ClearHeard();
        ClearSpyLines();
        // A byte that is neither false nor true shows an untouched flag.
        bool bFlag = false;
        // The raw byte is set to 2 through unsigned char, so reading back 0 or 1 proves the flag
        // was written.
        reinterpret_cast<unsigned char&>(bFlag) = 2;
        EXPECT_EQ(G_LogicProcess(&bFlag), r.nResult);
        EXPECT_EQ(reinterpret_cast<unsigned char&>(bFlag), r.nFlagAfter);
        const int nGameWork = !r.bQuitPosted && r.nMode == PROGRAM_MODE_GAME ? 1 : 0;
        EXPECT_EQ(g_FakeGame.nControlFrames, nGameWork);
        EXPECT_EQ(g_FakeGame.nWorldSteps, nGameWork);
        EXPECT_TRUE(Heard().empty());
        EXPECT_TRUE(SpyLines().empty());
        // A null flag pointer must give the same result.
        EXPECT_EQ(G_LogicProcess(nullptr), r.nResult);  // no flag to write
    }
}

// The turns that see the quit do not clear it. It stays posted across both turns.
TEST_F(LogicTest, TheQuitRequestStaysPosted) {
    EXPECT_FALSE(G_LogicIsQuitPosted());
    G_LogicPostQuit();
    EXPECT_TRUE(G_LogicIsQuitPosted());
    g_ProgramMode = PROGRAM_MODE_GAME;
    Turn();
    EXPECT_TRUE(QuitSeen());
    Turn();
    EXPECT_TRUE(QuitSeen());
    EXPECT_TRUE(G_LogicIsQuitPosted());
}

// Without a map, holding Esc only sets the latch. The menus are shown once, on release, and that
// clears the latch. No control frame runs, since there is no map.
TEST_F(LogicTest, WithoutAMapEscPressedAndReleasedShowsTheMenus) {
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = GAME_STATE_PLAYING;
    Turn();
    KeyDown(VK_ESCAPE);
    Turns(3);  // held: nothing happens
    EXPECT_TRUE(SpyLines().empty());
    EXPECT_TRUE(g_MenuEscLatch);
    KeyUp(VK_ESCAPE);
    Turn();
    EXPECT_EQ(SpyLines(), (std::vector<SPY_LINE_TYPE>{{"showgui", ""}}));
    EXPECT_FALSE(g_MenuEscLatch);
    Turns(3);
    EXPECT_EQ(SpyLines().size(), 1u);
    EXPECT_EQ(g_FakeGame.nControlFrames, 0);
}

// Without a map, Esc tapped between two turns (up again when the frame looks) shows the menus, also when a
// held key's repeats filled the queue before the tap and it was refused.
TEST_F(LogicTest, WithoutAMapAQuickTapOfEscShowsTheMenus) {
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = GAME_STATE_PLAYING;
    for (bool bStall : {false, true}) {
        SCOPED_TRACE(bStall ? "in a stall" : "between two turns");
        ClearSpyLines();
        Turn();
        if (bStall)
            for (int i = 0; i < 40; ++i) KeyDown('D');
        PressKey(VK_ESCAPE);
        // The expected count pins the queue's state: two events after a plain tap, and one short
        // of the maximum after the 40 repeats.
        ASSERT_EQ(bStall ? VX_INPUT_MAX_EVENTS - 1 : 2, g_pInput->GetEventsCount());
        Turn();
        KeyUp('D');
        Turns(2);
        EXPECT_EQ(SpyLines(), (std::vector<SPY_LINE_TYPE>{{"showgui", ""}}));
        EXPECT_FALSE(g_MenuEscLatch);
    }
}

// Each of 450 rounds presses 'D' again and runs two turns. The Esc pressed afterwards must still
// open the menus.
TEST_F(LogicTest, WithoutAMapEscCountsAfterAnotherKeyWasHeldLong) {
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = GAME_STATE_PLAYING;
    for (int i = 0; i < 450; ++i) {  // 'D' held 15 s: its key down repeats about 30 times a second
        KeyDown('D');
        Turns(2);
    }
    KeyUp('D');
    KeyDown(VK_ESCAPE);
    Turn();
    KeyUp(VK_ESCAPE);
    Turn();
    EXPECT_EQ(SpyLines(), (std::vector<SPY_LINE_TYPE>{{"showgui", ""}}));
}

// With the real showgui registered in place of the spy, Esc in a map-less game moves to the front
// end's main menu page.
TEST_F(LogicTest, WithoutAMapTheRealShowGuiEntersTheFrontEnd) {
    g_pFuncManager->UnregisterFunc("showgui");
    CFUNC_TYPE func = {&ShowGui, "showgui", 0, nullptr, ""};
    ASSERT_EQ(g_pFuncManager->RegisterFunc(&func), 1);
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = GAME_STATE_PLAYING;
    KeyDown(VK_ESCAPE);
    Turn();
    KeyUp(VK_ESCAPE);
    Turn();
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_FRONTEND);
    EXPECT_EQ(g_GameState, MENU_PAGE_MAIN);
}

// G_ProcessEscRequest returns true while it holds the world step. With Esc down it empties the
// input queue and keeps the request. On release it clears the request and runs showgui.
TEST_F(LogicTest, TheWorldStepHoldsWhileEscIsDownAndShowsTheMenusOnRelease) {
    g_GameState = GAME_STATE_PLAYING;
    EXPECT_FALSE(G_ProcessEscRequest());  // no request
    g_EscRequest = true;
    KeyDown(VK_ESCAPE);
    PressKey('A');
    ASSERT_GT(g_pInput->GetEventsCount(), 0);
    EXPECT_TRUE(G_ProcessEscRequest());
    EXPECT_EQ(g_pInput->GetEventsCount(), 0);  // the world stands still
    EXPECT_TRUE(g_EscRequest);
    EXPECT_TRUE(SpyLines().empty());
    KeyUp(VK_ESCAPE);
    EXPECT_TRUE(G_ProcessEscRequest());
    EXPECT_FALSE(g_EscRequest);
    EXPECT_EQ(SpyLines(), (std::vector<SPY_LINE_TYPE>{{"showgui", ""}}));
}

// In death, intro, guide talk and level complete, the request is dropped at once even with Esc
// down. The step is not held and no menus appear.
TEST_F(LogicTest, TheWorldStepDropsEscInTheFrozenStates) {
    for (uint8_t nState : {GAME_STATE_DEATH, GAME_STATE_LEVEL_INTRO, GAME_STATE_GUIDE_TALK, GAME_STATE_LEVEL_COMPLETE}) {
        g_GameState = nState;
        g_EscRequest = true;
        KeyDown(VK_ESCAPE);
        EXPECT_FALSE(G_ProcessEscRequest()) << int(nState);
        EXPECT_FALSE(g_EscRequest);
        KeyUp(VK_ESCAPE);
    }
    EXPECT_TRUE(SpyLines().empty());
}

// From 25 stars on, an ordinary exit is turned into bonus_01, and the real target is kept in
// g_NextMap. 24 stars goes straight through. game_exit and next_map are never redirected, but the
// match is case-sensitive, so Game_Exit is redirected. Null clears both names, and no call sets
// g_PendingExit.
TEST_F(LogicTest, TheExitNamesFollowTheStarTotal) {
    struct Row {
        const char* szTarget;
        uint32_t nStars;
        const char* szPending;
        const char* szNext;
    };
    const Row aRows[] = {
        {"gardens_02", 24, "gardens_02", ""},
        {"gardens_02", 25, "bonus_01", "gardens_02"},
        {"gardens_02", 400, "bonus_01", "gardens_02"},
        {"game_exit", 30, "game_exit", ""},
        {"next_map", 30, "next_map", ""},
        {"Game_Exit", 30, "bonus_01", "Game_Exit"},  // names compare exactly
        {nullptr, 0, "", ""},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.szTarget ? r.szTarget : "(null)");
        g_NextMap[0] = '\0';
        g_Inventory.nTotalStars = r.nStars;
        G_SetExitTarget(r.szTarget);
        EXPECT_STREQ(G_GetPendingExitMap(), r.szPending);
        EXPECT_STREQ(g_NextMap, r.szNext);
        EXPECT_FALSE(g_PendingExit);
    }
}

// The next-map name keeps only the first 255 of the 400 characters, while the pending name becomes
// bonus_01.
TEST_F(LogicTest, AnOverlongExitNameIsCut) {
    const std::string sLong(400, 'm');
    g_Inventory.nTotalStars = 30;
    G_SetExitTarget(sLong.c_str());
    EXPECT_STREQ(g_PendingExitMap, "bonus_01");
    EXPECT_EQ(std::string(g_NextMap), sLong.substr(0, 255));
}

// A pending exit is acted on once: the flag is cleared and true is returned, and a second call
// gives false. game_exit ends the demo with its sound. next_map plays g_NextMap and resets the
// stars to 0. A named map or the bonus plays that name and keeps 27 stars.
TEST_F(LogicTest, ThePendingExitIsActedOnOnce) {
    struct Row {
        const char* szPending;
        const char* szNext;
        uint8_t nStateAfter;
        std::vector<int32_t> sounds;
        std::vector<SPY_LINE_TYPE> lines;
        uint32_t nStarsAfter;
    };
    const Row aRows[] = {
        {"game_exit", "", GAME_STATE_DEMO_COMPLETE, {SOUND_DEMO_DONE}, {}, 27},
        {"next_map", "gardens_02", GAME_STATE_PLAYING, {}, {{"mapplay", "gardens_02"}}, 0},
        {"gardens_02", "", GAME_STATE_PLAYING, {}, {{"mapplay", "gardens_02"}}, 27},
        {"bonus_01", "gardens_02", GAME_STATE_PLAYING, {}, {{"mapplay", "bonus_01"}}, 27},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.szPending);
        g_GameState = GAME_STATE_PLAYING;
        g_Inventory.nTotalStars = 27;
        G_StrCopy(r.szPending, g_PendingExitMap, 255);
        G_StrCopy(r.szNext, g_NextMap, 255);
        ClearHeard();
        ClearSpyLines();
        EXPECT_FALSE(G_ProcessPendingExit());  // nothing pending yet
        g_PendingExit = true;
        EXPECT_TRUE(G_ProcessPendingExit());
        EXPECT_FALSE(g_PendingExit);
        EXPECT_EQ(g_GameState, r.nStateAfter);
        EXPECT_EQ(HeardIds(), r.sounds);
        EXPECT_EQ(SpyLines(), r.lines);
        EXPECT_EQ(g_Inventory.nTotalStars, r.nStarsAfter);
        EXPECT_FALSE(G_ProcessPendingExit());
    }
}

namespace {

class LogicExitTest : public gametest::GameHarness {
protected:
    // A control tick and a world step, as one turn of the game mode runs them.
    void GameTurn() {
        // The clock advances one harness turn before control and world run, as in a real game
        // turn.
        Advance(gametest::HARNESS_TURN_MS);
        G_RunCharacterControl();
        G_RunGameWorld();
    }
    size_t Count(const std::string& sLine) const {
        const std::string sLog = LogText();
        size_t n = 0;
        // Each search restarts one character past the last hit, so overlapping occurrences are
        // counted too.
        for (size_t at = sLog.find(sLine); at != std::string::npos; at = sLog.find(sLine, at + 1)) ++n;
        return n;
    }
};

}  // namespace

// The bonus level started on its own has no map to continue to: its summary hands over to the main menu
// at the first key instead of trying the load again at every key.
TEST_F(LogicExitTest, AnExitToNoMapLeavesTheSummaryForTheMainMenuAndSaysSoOnce) {
    ASSERT_EQ(1, StartLogic()) << LogText();
    ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "bonus_01"));
    ASSERT_EQ(PROGRAM_MODE_GAME, g_ProgramMode) << LogText();
    // bonus_01 was played directly, so choosing next_map leaves no map to continue to. The level
    // is then marked complete.
    g_NextMap[0] = '\0';
    G_SetExitTarget("next_map");
    g_GameState = GAME_STATE_LEVEL_COMPLETE;
    g_LevelStats.nCompleteTime = gametest::ClockMs();
    Advance(5100);
    ClearLog();
    // Three key presses of five turns each. The first must already leave for the main menu, so the
    // failed load and the message are logged once each.
    for (int i = 0; i < 3; ++i) {
        PressKey('A');
        for (int k = 0; k < 5; ++k) GameTurn();
    }
    EXPECT_EQ(PROGRAM_MODE_FRONTEND, g_ProgramMode);
    EXPECT_EQ(MENU_PAGE_MAIN, g_GameState);
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_EQ(1u, Count("MapPlay: Cannot load map \"\" for playing.")) << LogText();
    EXPECT_EQ(1u, Count("back to the main menu")) << LogText();
}

// Before any cutscene the queries give -1 and nulls, and the ending text place is zeroed. Null
// out-pointers are accepted and monitor sync reads off. The fade is full at 1.0, with colour
// components summing to 3.
TEST_F(LogicTest, QueriesBeforeAnyCutsceneAndWithoutARenderer) {
    EXPECT_EQ(G_GetCutsceneFrame(), -1);
    EXPECT_EQ(G_GetCutsceneMessage(), nullptr);
    EXPECT_EQ(G_GetCutsceneCamera(), nullptr);
    float x = 5.0f, y = 5.0f;
    G_GetEndingTextPlace(&x, &y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    G_GetEndingTextPlace(nullptr, nullptr);
    EXPECT_FALSE(G_IsMonitorSyncOn());
    EXPECT_EQ(g_ScreenFade, 1.0f);
    EXPECT_EQ(g_ScreenFadeColor[0] + g_ScreenFadeColor[1] + g_ScreenFadeColor[2], 3.0f);
}

// Without a map the game mode runs neither step. With one, each turn runs control first and then
// the world step.
TEST_F(LogicTest, TheGameModeRunsControlThenWorldOnlyWithAMap) {
    std::vector<std::string> order;
    g_FakeGame.onControl = [&] { order.push_back("control"); };
    g_FakeGame.onWorldStep = [&] { order.push_back("world"); };
    g_ProgramMode = PROGRAM_MODE_GAME;
    Turn();
    EXPECT_TRUE(order.empty());
    SetFakeMapLoaded(true);
    Turns(2);
    EXPECT_EQ(order, (std::vector<std::string>{"control", "world", "control", "world"}));
}

TEST_F(LogicTest, TheScreenQueriesReadTheWorldAndCharacterState) {
    struct Row {
        int32_t nChoice;
        int nRow;
    };
    // Choices 0 and 2 give row 0, and choices 1 and 3 give row 1. Choices 4 and -1 give -1.
    for (const Row& r : {Row{0, 0}, Row{1, 1}, Row{2, 0}, Row{3, 1}, Row{4, -1}, Row{-1, -1}}) {
        g_nDeathChoice = r.nChoice;
        EXPECT_EQ(G_GetDeathChoice(), r.nRow) << r.nChoice;
    }
    G_StrCopy("Lives Remaining: 4", g_DeathScreen.szText, WORLD_STATE_TEXT_SIZE - 1);
    g_DeathScreen.fTextAlpha = 0.5f;
    G_StrCopy("gardens", g_LevelIntro.szText, WORLD_STATE_TEXT_SIZE - 1);
    g_LevelIntro.fTextAlpha = 0.25f;
    EXPECT_STREQ(G_GetDeathText(), "Lives Remaining: 4");
    EXPECT_EQ(G_GetDeathTextAlpha(), 0.5f);
    EXPECT_STREQ(G_GetIntroText(), "gardens");
    EXPECT_EQ(G_GetIntroTextAlpha(), 0.25f);

    // The sector is reported only while playing, and in demo complete it is -1. g_Character is
    // global, so the sector is reset afterwards.
    g_Character.nSector = 3;
    g_GameState = GAME_STATE_PLAYING;
    EXPECT_EQ(G_GetCharacterSector(), 3);
    g_GameState = GAME_STATE_DEMO_COMPLETE;
    EXPECT_EQ(G_GetCharacterSector(), -1);
    g_Character.nSector = 0;
}
