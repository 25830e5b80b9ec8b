// The demo as a player meets it: the real start-up on the generated data in a 640 x 480 window, the
// stepped clock at 17 ms a turn and input sent to the main window. From the splash through the menus to
// New Game, both levels walked with the default keys to their exits, the demo's end, back to the main
// page and out by Quit. A second script dies until Game Over and continues; a third starts the
// other maps.
//
// Every step waits for something the player could see (mode, state, page, action, position, inventory)
// within a turn limit. A step that times out prints where the game stands with the last log lines and
// saves the back buffer as "playthrough_failure.ppm" beside the test program.
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

TEST_F(Playthrough, FromTheSplashThroughBothLevelsToTheEndOfTheDemo) {
    StartNewGame();
    EXPECT_FALSE(g_Inventory.aOwned[ITEM_MACE]);
    EXPECT_EQ(5, g_Inventory.nLives);
    ExpectAtTheSpawn();

    // gardens_01: walk right; a star on the way, then the exit.
    const uint32_t nStars = g_Inventory.nTotalStars;
    ClearHeard();
    ASSERT_TRUE(HoldUntil("first star", {kVkRun, kVkRight}, [nStars] { return g_Inventory.nTotalStars > nStars; }, 1500));
    EXPECT_EQ(nStars + 1, g_Inventory.nTotalStars);
    const std::vector<int32_t> heard = HeardIds();
    EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), SOUND_GIVE_STAR));
    ASSERT_TRUE(HoldUntil("first exit", {kVkRun, kVkRight}, [] { return g_GameState == GAME_STATE_LEVEL_COMPLETE; }, 3000));
    // The summary's password is the second level's.
    char szPassword[LEVEL_PASSWORD_LENGTH + 1] = {};
    G_GetLevelSummary(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, szPassword, nullptr,
                      nullptr);
    EXPECT_STREQ(G_GetLevelPassword("gardens_02"), szPassword);
    Turns(5000 / 17 + 2);
    Press(kVkReturn);
    ASSERT_TRUE(Until("second level play", [this] { return InPlayOn("gardens_02"); }, 800));
    EXPECT_TRUE(g_Inventory.aOwned[ITEM_MACE]);
    ExpectAtTheSpawn();
    // Every enemy of the level is bound to its kind with the kind's profile loaded.
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    ASSERT_EQ(ENEMY_KIND_COUNT, pSet->GetTypeCount(ENTITY_TYPE_ENEMY_SPAWN));
    for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_ENEMY_SPAWN); ++i) {
        auto* pEnemy = static_cast<CEntityEnemySpawn*>(pSet->GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, i));
        const ENEMY_HEAD_TYPE* pRecord = G_GetEnemyData(pEnemy);
        ASSERT_NE(nullptr, pRecord) << "enemy " << i;
        const PROFILE_TYPE* pSlot = G_GetEnemySlot(pEnemy->GetKind(), pRecord->nLevel);
        ASSERT_NE(nullptr, pSlot) << "enemy " << i;
        EXPECT_NE(nullptr, pSlot->pModel) << G_GetEnemyName(pEnemy->GetKind());
    }

    // gardens_02: the same walk right to its exit.
    ASSERT_TRUE(HoldUntil("second exit", {kVkRun, kVkRight}, [] { return g_GameState == GAME_STATE_LEVEL_COMPLETE; }, 5000));
    char szNoPassword[LEVEL_PASSWORD_LENGTH + 1] = {};
    bool bPasswordRow = true;
    G_GetLevelSummary(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &bPasswordRow, szNoPassword,
                      nullptr, nullptr);
    Turns(5000 / 17 + 2);
    G_GetLevelSummary(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &bPasswordRow, szNoPassword,
                      nullptr, nullptr);
    EXPECT_FALSE(bPasswordRow);  // the exit ends the game: no password row
    ClearHeard();
    Press(kVkReturn);
    ASSERT_TRUE(Until("demo complete", [] { return g_GameState == GAME_STATE_DEMO_COMPLETE; }, 100));
    EXPECT_EQ((std::vector<int32_t>{SOUND_DEMO_DONE}), HeardIds());

    // Esc leads to the main page, without Restart; Quit and a click on the credits end the program.
    Press(kVkEscape);
    ASSERT_TRUE(Until("main page after the demo", [this] { return OnPage(MENU_PAGE_MAIN); }, 300));
    EXPECT_FALSE(G_IsRestartAvailable());
    VClick(kQuitX, kQuitY);
    ASSERT_TRUE(Until("credits", [this] { return OnPage(MENU_PAGE_CREDITS); }, 300));
    VClick(500, 400);
    EXPECT_TRUE(Until("quit", [this] { return QuitSeen() || G_LogicIsQuitPosted(); }, 100));
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
}

TEST_F(Playthrough, KilledUntilGameOverThenContinueStartsTheLevelAgain) {
    StartNewGame();
    ASSERT_TRUE(HoldUntil("first star", {kVkRun, kVkRight}, [] { return g_Inventory.nTotalStars > 0; }, 1500));
    for (int nDeaths = 0; g_Inventory.nLives > 0 && nDeaths < 10; ++nDeaths) {
        ASSERT_TRUE(Until("play before a death", [this] { return InPlayOn("gardens_01"); }, 800));
        ASSERT_EQ(1, g_pFuncManager->Execute("kill", nullptr));
        ASSERT_TRUE(Until("death", [] { return g_GameState == GAME_STATE_DEATH; }, 300));
    }
    ASSERT_EQ(0, g_Inventory.nLives);
    // "Game Over" shown in full, "Continue" highlighted: Enter takes it.
    ASSERT_TRUE(Until("game over", [] {
        return g_GameState == GAME_STATE_DEATH && std::string(g_DeathScreen.szText) == "Game Over" &&
               g_DeathScreen.fTextAlpha >= 1.0f;
    }, 600));
    EXPECT_EQ(DEATH_CHOICE_CONTINUE, g_nDeathChoice);
    Press(kVkReturn);
    ASSERT_TRUE(Until("play after continue", [this] { return InPlayOn("gardens_01"); }, 800));
    EXPECT_EQ(5, g_Inventory.nLives);
    EXPECT_EQ(0u, g_Inventory.nTotalStars);
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
}

// The other maps of the demo: the bonus level starts at its spawn; the two endings show the demo's end.
TEST_F(Playthrough, TheBonusLevelStartsAtItsSpawnAndTheEndingsEndTheDemo) {
    ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "bonus_01"));
    ASSERT_TRUE(Until("bonus_01", [this] { return InPlayOn("bonus_01"); }, 600));
    ExpectAtTheSpawn();
    for (const char* szMap : {"som_ending", "eod_ending"}) {
        ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", szMap)) << szMap;
        ASSERT_TRUE(Until(szMap, [szMap] { return MapIs(szMap) && g_GameState == GAME_STATE_DEMO_COMPLETE; }, 60));
        Turns(10);
        EXPECT_EQ(GAME_STATE_DEMO_COMPLETE, g_GameState) << szMap;
    }
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
}

}  // namespace
