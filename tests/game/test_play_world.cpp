// The world step on a small map with a stepped clock: the one-tick-per-frame rule, the timelines of the
// level intro, the death screen (lives left and Game Over), the transition, the guide talk and the level
// complete screen, the touch points by state, the level-complete figures, and a level that cannot start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "game/shell/shell_subsystems.h"
#include "tests/game/test_play_world_fixture.h"

namespace {

using worldstep::EntitySpec;
using worldstep::WorldStepTest;

// Commands the two spies receive, in order; SetUp clears it so each test compares only its own.
std::vector<std::string> s_aCommands;

// A null parameter string still records "mapplay " with its trailing space; the Game Over Continue
// case expects "mapplay gardens_01".
void SpyMapPlay(const char* szParams) { s_aCommands.push_back(std::string("mapplay ") + (szParams ? szParams : "")); }
void SpyMapClose(const char*) { s_aCommands.push_back("mapclose"); }

// Spans x 4 to 5, so a character put at this spawn point stands at x 4.5, which the intro and
// death tests check.
const CAABB kSpawnBox(CVector3(4, 0, -1), CVector3(5, 1, 1));

class PlayWorld : public WorldStepTest {
protected:
    void SetUp() override {
        WorldStepTest::SetUp();
        s_aCommands.clear();
        CFUNC_TYPE play = {SpyMapPlay, "mapplay", 0, nullptr, ""};
        CFUNC_TYPE close = {SpyMapClose, "mapclose", 0, nullptr, ""};
        // RegisterFunc must return 1 for each spy; otherwise the ASSERT stops the test in SetUp,
        // before any test body runs.
        ASSERT_EQ(1, g_pFuncManager->RegisterFunc(&play));
        ASSERT_EQ(1, g_pFuncManager->RegisterFunc(&close));
    }

    // One logic frame's world step after stepping the clock.
    void Frame(uint64_t nMs) {
        Advance(nMs);
        G_RunGameWorld();
    }
    // Steps of exactly one world tick each (17 ms).
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Frame(17);
    }
    // Crosses a boundary nMs after the current phase started (the last frame was that phase's first):
    // one tick 17 ms short of it changes nothing of what pfnSame reports, the next one reaches it.
    template <typename F>
    void Cross(uint64_t nMs, F pfnSame) {
        // Cross(500), for example, steps 483 ms and checks that pfnSame still reports the old
        // value, then steps 17 ms onto the 500 ms boundary.
        const auto before = pfnSame();
        Frame(nMs - 17);
        EXPECT_EQ(before, pfnSame()) << "changed before " << nMs << " ms";
        Frame(17);
    }
};

// ----- One tick per frame -----

TEST_F(PlayWorld, ASecondFrameWithinATickMovesNothingButTheMapStillAnimates) {
    Build({});
    g_bNoWalls = 1;  // moves without collision or gravity
    G_SetCharacterAction(CHARACTER_WALK, 0.025f, 0.0f);
    Frame(17);
    const float x1 = G_GetCharacterMovement()->current.vPosition.x;
    EXPECT_GT(x1, 0.0f);
    // 10 ms is less than a tick, so no tick runs and x stays; the next 10 ms brings the leftover
    // to 20 ms, enough for one tick.
    Frame(10);
    EXPECT_EQ(x1, G_GetCharacterMovement()->current.vPosition.x);
    Frame(10);
    EXPECT_GT(G_GetCharacterMovement()->current.vPosition.x, x1);

    // The demo-complete state freezes every tick; the map's animation runs in the frames between ticks.
    g_GameState = GAME_STATE_DEMO_COMPLETE;
    const int32_t nFrame = m_pMap->Map().GetFrame();
    const float x2 = G_GetCharacterMovement()->current.vPosition.x;
    // 20 frames of 10 ms make 200 ms: ticks fall due but the state keeps her still, while the
    // map's frame counter advances.
    for (int i = 0; i < 20; ++i) Frame(10);
    EXPECT_NE(nFrame, m_pMap->Map().GetFrame());
    EXPECT_EQ(x2, G_GetCharacterMovement()->current.vPosition.x);
}

// ----- Level intro -----

TEST_F(PlayWorld, TheIntroShowsTheLivesAndStartsTheLevelAfter3250Ms) {
    // She starts at x -20, away from the spawn box, so reaching x 4.5 at the end shows the intro
    // put her at the spawn point.
    Build({{"start%ps", kSpawnBox, {}}}, -20.0f);
    g_GameState = GAME_STATE_LEVEL_INTRO;
    g_LevelIntro.nPhase = 0;
    // The first tick of phase 0 moves on to phase 1 at once, with the screen fully faded (0).
    Frame(17);
    EXPECT_EQ(1, g_LevelIntro.nPhase);
    EXPECT_EQ(0.0f, g_ScreenFade);
    EXPECT_FLOAT_EQ(0.103f, g_ScreenFadeColor[2]);

    auto phase = [] { return g_LevelIntro.nPhase; };
    Cross(500, phase);
    EXPECT_EQ(2, g_LevelIntro.nPhase);
    EXPECT_STREQ("Lives Remaining: 5", g_LevelIntro.szText);
    EXPECT_EQ(0.0f, g_LevelIntro.fTextAlpha);
    // The text alpha rises linearly over 250 ms: 119 / 250 = 0.476.
    Frame(119);  // 119 of 250 ms
    EXPECT_NEAR(0.476f, g_LevelIntro.fTextAlpha, 0.001f);
    // 119 + 131 = 250 ms ends phase 2 with the text fully shown.
    Frame(131);
    EXPECT_EQ(3, g_LevelIntro.nPhase);
    EXPECT_EQ(1.0f, g_LevelIntro.fTextAlpha);
    // Phase 3 holds the text 1500 ms, phase 4 fades it out over 750 ms and phase 5 lasts 250 ms:
    // 500 + 250 + 1500 + 750 + 250 = 3250 ms in all.
    Cross(1500, phase);
    EXPECT_EQ(4, g_LevelIntro.nPhase);
    Cross(750, phase);
    EXPECT_EQ(5, g_LevelIntro.nPhase);
    EXPECT_EQ(0.0f, g_LevelIntro.fTextAlpha);
    EXPECT_EQ(0.0f, g_ScreenFade);
    EXPECT_EQ(GAME_STATE_LEVEL_INTRO, g_GameState);
    Cross(250, [] { return g_GameState; });
    EXPECT_EQ(GAME_STATE_PLAYING, g_GameState);
    EXPECT_EQ(0, g_LevelIntro.nPhase);
    EXPECT_EQ(1.0f, g_ScreenFade);
    EXPECT_NEAR(4.5f, G_GetCharacterMovement()->current.vPosition.x, 0.01f);  // at the spawn point
}

TEST_F(PlayWorld, AMapWithoutASpawnPointIsLeftForTheMainMenuAfterItsIntro) {
    // No entities, so there is no spawn point for the level to start at.
    Build({});
    std::snprintf(g_szMapTitle, sizeof(g_szMapTitle), "%s", "empty_01");
    g_GameState = GAME_STATE_LEVEL_INTRO;
    // Begins in the intro's last phase, started now, so 300 ms passes its 250 ms end.
    g_LevelIntro.nPhase = 5;
    g_LevelIntro.nPhaseStart = gametest::ClockMs();
    Frame(300);
    // The failed start closes the map and returns to the front end's main menu, logging the map
    // title in quotes.
    EXPECT_EQ((std::vector<std::string>{"mapclose"}), s_aCommands);
    EXPECT_EQ(PROGRAM_MODE_FRONTEND, g_ProgramMode);
    EXPECT_EQ(MENU_PAGE_MAIN, g_GameState);
    EXPECT_NE(std::string::npos, LogText().find("\"empty_01\""));
}

// ----- Death screen -----

TEST_F(PlayWorld, ADeathWithLivesLeftRestartsAtTheRespawnPositionAfter4500Ms) {
    Build({{"start%ps", kSpawnBox, {}}}, -20.0f);
    ASSERT_EQ(1, G_StartLevel());
    // G_StartLevel put her at x 4.5; moving her to x -10 shows that the restart puts her back
    // rather than leaving her where she died.
    Place(-10.0f, 0.0f);  // walked away from the respawn position
    uint8_t bAlive = 1;
    G_DamageCharacter(100, &bAlive);
    ASSERT_FALSE(bAlive);
    ASSERT_EQ(CHARACTER_DIE, g_Character.nAction);
    // With the die animation past its end, the next tick enters the death state.
    g_Character.nActionTicks = 1000;  // the die animation is over
    Frame(17);
    ASSERT_EQ(GAME_STATE_DEATH, g_GameState);
    EXPECT_EQ(1.0f, g_ScreenFade);
    EXPECT_FLOAT_EQ(0.033f, g_ScreenFadeColor[1]);

    auto phase = [] { return g_DeathScreen.nPhase; };
    Frame(17);  // the death screen's first phase begins
    // 17 + 483 = 500 ms into a 1000 ms fade-out from 1 to 0, so the fade is 0.5; the next 500 ms
    // ends phase 0.
    Frame(483);
    EXPECT_NEAR(0.5f, g_ScreenFade, 0.001f);
    Frame(500);
    EXPECT_EQ(1, g_DeathScreen.nPhase);
    EXPECT_EQ(0.0f, g_ScreenFade);
    // Phases 1 and 2 take 250 ms each, phase 3 2000 ms, phase 4 750 ms and phase 5 250 ms: with
    // the 1000 ms fade, 4500 ms from death to play.
    Cross(250, phase);
    // The text shows the lives already reduced from 5 to 4.
    EXPECT_STREQ("Lives Remaining: 4", g_DeathScreen.szText);
    Cross(250, phase);
    EXPECT_EQ(3, g_DeathScreen.nPhase);
    Cross(2000, phase);
    Cross(750, phase);
    EXPECT_EQ(5, g_DeathScreen.nPhase);
    Cross(250, [] { return g_GameState; });
    EXPECT_EQ(GAME_STATE_PLAYING, g_GameState);
    EXPECT_EQ(4, g_Inventory.nLives);
    EXPECT_NEAR(4.5f, G_GetCharacterMovement()->current.vPosition.x, 0.01f);
}

// szName names the instance and nChoice goes into g_nDeathChoice; commands and nMode are the spy
// record and program mode expected once the screen ends.
struct GameOverCase {
    const char* szName;
    int32_t nChoice;
    std::vector<std::string> commands;
    uint8_t nMode;
};

class PlayWorldGameOver : public PlayWorld, public ::testing::WithParamInterface<GameOverCase> {};

TEST_P(PlayWorldGameOver, WaitsOnTheChoice) {
    Build({{"start%ps", kSpawnBox, {}}});
    std::snprintf(g_szMapTitle, sizeof(g_szMapTitle), "%s", "gardens_01");
    // With no lives left the death screen becomes Game Over; the 12 stars let the Continue case
    // show that they are cleared.
    g_Inventory.nLives = 0;
    g_Inventory.nTotalStars = 12;
    // Set directly, without damage: the first tick sees a finished die animation and enters the
    // death state.
    g_Character.nAction = CHARACTER_DIE;
    g_Character.nActionTicks = 1000;
    Frame(17);
    ASSERT_EQ(GAME_STATE_DEATH, g_GameState);
    EXPECT_EQ(0.5f, g_ScreenFadeColor[0]);
    // 1017 ms covers the 1000 ms fade-out phase; two 250 ms frames then reach the text and phase
    // 3.
    Frame(1017);
    Frame(250);
    EXPECT_STREQ("Game Over", g_DeathScreen.szText);
    Frame(250);
    EXPECT_EQ(3, g_DeathScreen.nPhase);
    // While g_nDeathChoice is 0, phase 3 does not end: ten seconds leave it there.
    for (int i = 0; i < 10; ++i) Frame(1000);  // as long as it takes
    EXPECT_EQ(3, g_DeathScreen.nPhase);

    g_nDeathChoice = GetParam().nChoice;
    // Once a choice is set, one tick ends phase 3 and 750 ms more end phase 4; no command is
    // issued before phase 5 ends.
    Frame(17);
    Frame(750);
    EXPECT_EQ(5, g_DeathScreen.nPhase);
    EXPECT_TRUE(s_aCommands.empty());
    Frame(250);
    EXPECT_EQ(GetParam().commands, s_aCommands);
    EXPECT_EQ(GetParam().nMode, g_ProgramMode);
    // Continue also restores five lives and clears the star total.
    if (GetParam().nChoice == DEATH_CHOICE_CONTINUE_CHOSEN) {
        EXPECT_EQ(5, g_Inventory.nLives);
        EXPECT_EQ(0u, g_Inventory.nTotalStars);
    }
    // A further tick issues nothing more, so the command goes out once.
    Frame(17);
    EXPECT_EQ(GetParam().commands, s_aCommands);  // once
}

// Instance names come from szName, giving the Continue and Exit cases their own test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayWorldGameOver,
    ::testing::Values(GameOverCase{"Continue", DEATH_CHOICE_CONTINUE_CHOSEN, {"mapplay gardens_01"}, PROGRAM_MODE_GAME},
                      GameOverCase{"Exit", DEATH_CHOICE_EXIT_CHOSEN, {"mapclose"}, PROGRAM_MODE_FRONTEND}),
    [](const ::testing::TestParamInfo<GameOverCase>& info) { return std::string(info.param.szName); });

// ----- Transition -----

TEST_F(PlayWorld, ATransitionToAMissingSpawnPointLogsAndStillFadesIn) {
    Build({{"start%ps", kSpawnBox, {}}});
    g_ScreenFadeColor[0] = g_ScreenFadeColor[1] = g_ScreenFadeColor[2] = 1.0f;
    // This map has no spawn point 9; the times are the fade-out, wait and fade-in lengths in ms,
    // as the steps below follow: 750, then 250, then 333.
    G_StartTransition(9, 750, 250, 333);
    EXPECT_EQ(GAME_STATE_TRANSITION, g_GameState);
    EXPECT_EQ(1.0f, g_ScreenFade);
    // Halfway through the 750 ms fade-out: 375 / 750 leaves the fade at 0.5.
    Frame(375);
    EXPECT_NEAR(0.5f, g_ScreenFade, 0.001f);
    Frame(375);
    EXPECT_EQ(TRANSITION_WAIT, g_Transition.nPhase);
    // When the wait ends the missing spawn point is logged, with CR LF, and the fade-in runs
    // anyway.
    Cross(250, [] { return g_Transition.nPhase; });
    EXPECT_EQ(TRANSITION_FADE_IN, g_Transition.nPhase);
    EXPECT_NE(std::string::npos, LogText().find("Error teleporting character! (Spawnpoint = 9)\r\n"));
    Cross(333, [] { return g_GameState; });
    EXPECT_EQ(GAME_STATE_PLAYING, g_GameState);
    EXPECT_EQ(1.0f, g_ScreenFade);
}

TEST_F(PlayWorld, TheFirstTickAfterATransitionClearsItsFlags) {
    Build({});
    // Set as if a transition or a door had just run, with her facing left.
    g_bTransitionStarted = g_bDoorEntered = true;
    g_Character.bFacingRight = false;
    // One playing tick clears both flags and turns her to face right.
    Frame(17);
    EXPECT_FALSE(g_bTransitionStarted);
    EXPECT_FALSE(g_bDoorEntered);
    EXPECT_TRUE(g_Character.bFacingRight);
}

// ----- Guide talk -----

TEST_F(PlayWorld, AGuideTalkFadesItsPanelOneStepATick) {
    Build({});
    // Starting the talk plays the guide sound at once, before any tick.
    G_StartGuideTalk();
    EXPECT_EQ(GAME_STATE_GUIDE_TALK, g_GameState);
    EXPECT_EQ((std::vector<int32_t>{SOUND_GUIDE}), HeardIds());
    // Opacity rises by 0.05 per tick however long the frame is, so this 1000 ms frame counts as
    // one step.
    Frame(1000);  // a long frame still makes one step
    EXPECT_FLOAT_EQ(0.05f, g_GuideTalk.fOpacity);
    // 1 + 18 = 19 steps reach 0.95, still fading in; the 20th reaches 1.0 and the hold phase.
    Ticks(18);
    EXPECT_EQ(GUIDE_TALK_FADE_IN, g_GuideTalk.nPhase);
    Ticks(1);
    EXPECT_EQ(GUIDE_TALK_HOLD, g_GuideTalk.nPhase);
    EXPECT_EQ(1.0f, g_GuideTalk.fOpacity);
    Cross(1500, [] { return g_GuideTalk.nPhase; });
    EXPECT_EQ(GUIDE_TALK_READING, g_GuideTalk.nPhase);
    // Reading lasts as long as nPage is not -1.
    Ticks(5);
    EXPECT_EQ(GUIDE_TALK_READING, g_GuideTalk.nPhase);
    g_GuideTalk.nPage = -1;  // the control passed the last page
    Ticks(1);
    EXPECT_EQ(GUIDE_TALK_FADE_OUT, g_GuideTalk.nPhase);
    // The fade-out also takes 20 ticks of 0.05, and only the 20th returns to play with opacity 0.
    Ticks(19);
    EXPECT_EQ(GAME_STATE_GUIDE_TALK, g_GameState);
    Ticks(1);
    EXPECT_EQ(GAME_STATE_PLAYING, g_GameState);
    EXPECT_EQ(0.0f, g_GuideTalk.fOpacity);
}

// ----- Level complete -----

TEST_F(PlayWorld, LevelCompleteRevealsOneFigureASecondWithItsSound) {
    Build({});
    g_GameState = GAME_STATE_LEVEL_COMPLETE;
    // Reveal times count from nCompleteTime, set to now.
    g_LevelStats.nCompleteTime = gametest::ClockMs();
    Frame(17);
    EXPECT_TRUE(g_LevelStats.abReveal[0]);
    EXPECT_FALSE(g_LevelStats.abReveal[1]);
    for (int i = 1; i < LEVEL_REVEAL_COUNT; ++i) {
        // Steps to exactly i seconds after completion (for i = 1, 17 ms have passed, so 983 ms);
        // that frame leaves figure i hidden and the next 17 ms tick shows it.
        Frame(1000 * static_cast<uint64_t>(i) - (gametest::ClockMs() - g_LevelStats.nCompleteTime));  // exactly i s
        EXPECT_FALSE(g_LevelStats.abReveal[i]) << i;
        Frame(17);
        EXPECT_TRUE(g_LevelStats.abReveal[i]) << i;
    }
    EXPECT_EQ(std::vector<int32_t>(5, SOUND_BEATCHAPTERSTAT), HeardIds());
}

// ----- Touch points -----

int s_nTouches = 0;
// Only calls with the arguments 3 and 1 count, so the three points added with 0 and 0 never add to
// s_nTouches.
void CountTouch(uintptr_t nArg1, uintptr_t nArg2) {
    if (nArg1 == 3 && nArg2 == 1) ++s_nTouches;
}

TEST_F(PlayWorld, ATouchPointInsideTheCharacterCallsBackOnEveryPlayingTickOnly) {
    Build({});
    s_nTouches = 0;
    // These three points take ids 0 to 2, so the counted point gets id 3.
    for (int i = 0; i < 3; ++i) G_AddTouchPoint(CountTouch, 0, 0);
    const TOUCH_POINT_TYPE point = G_AddTouchPoint(CountTouch, 3, 1);
    ASSERT_EQ(3, point.nId);
    // (0, 1, 0) lies inside her box, which spans x -0.5 to 0.5 and y 0 to 2 while she stands at x
    // 0.
    G_SetTouchPointPosition(point.nId, CVector3(0, 1, 0));
    g_bNoWalls = 1;
    Ticks(3);
    EXPECT_EQ(3, s_nTouches);
    Frame(5);  // no tick
    EXPECT_EQ(3, s_nTouches);
    // With no cutscene running, the state returns to playing within the tick, and that tick still
    // calls back.
    g_GameState = GAME_STATE_CUTSCENE;  // no cutscene runs: back to playing in its first tick
    Ticks(1);
    EXPECT_EQ(4, s_nTouches);
    // Three ticks in each of these states add no call.
    for (uint8_t nState : {GAME_STATE_LEVEL_COMPLETE, GAME_STATE_DEMO_COMPLETE}) {
        g_GameState = nState;
        Ticks(3);
    }
    EXPECT_EQ(4, s_nTouches);
}

}  // namespace
