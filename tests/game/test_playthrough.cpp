// The demo as a player meets it: the real start-up on the generated data in a 640 x 480 window, the
// stepped clock at 17 ms a turn and input sent to the main window. From the splash through the menus to
// New Game, both levels walked with the default keys to their exits, the demo's end, back to the main
// page and out by Quit. A second script dies until Game Over and continues; a third starts the
// other maps.
//
// Every step waits for something the player could see (mode, state, page, action, position, inventory)
// within a turn limit. A step that times out prints where the game stands with the last log lines and
// saves the back buffer as "playthrough_failure.ppm" beside the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_renderer.h"
#include "game/enemies/enemy_shared.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_sound.h"
#include "game/play/play_world.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "platform/plat_message.h"
#include "tests/game/game_fakes.h"
#include "tests/game/game_harness.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Buttons on the virtual 1024 x 768 screen of the menus.
constexpr int kPlayX = 266, kPlayY = 548;
constexpr int kQuitX = 806, kQuitY = 548;
constexpr int kNewGameAloneX = 361, kNewGameY = 548;
constexpr int kStoryX = 500, kStoryY = 300;

constexpr int kVkEscape = 27;
constexpr int kVkReturn = 13;
constexpr int kVkRight = 39;
constexpr int kVkRun = 'D';

class Playthrough : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        g_nVideoWidth = kWidth;
        g_nVideoHeight = kHeight;
        // The logic frame's control tick and world step are the real ones.
        g_FakeGame.onControl = [] { G_RunCharacterControl(); };
        g_FakeGame.onWorldStep = [] { G_RunGameWorld(); };
        BeforePresent = [this] { CaptureIfAsked(); };
        G_ResetUserData();  // the default key bindings, as a first run has them
        ASSERT_EQ(1, StartLogic()) << LogText();
        ClearLog();
    }

    // Turns until the condition holds; false (with a report of where the game stands) after nLimit turns.
    bool Until(const char* szStep, const std::function<bool()>& condition, int nLimit) {
        for (int i = 0; i < nLimit; ++i) {
            if (condition()) return true;
            Turn();
            if (QuitSeen()) return condition();
        }
        if (condition()) return true;
        Report(szStep);
        return false;
    }
    // Turns while the keys are held, until the condition holds.
    bool HoldUntil(const char* szStep, std::initializer_list<int> keys, const std::function<bool()>& condition,
                   int nLimit) {
        for (int nVk : keys) KeyDown(nVk);
        const bool bDone = Until(szStep, condition, nLimit);
        for (int nVk : keys) KeyUp(nVk);
        Turn();
        return bDone;
    }

    // A click on the virtual screen's point, at the window's scale.
    void VClick(int x, int y) {
        const int cx = x * kWidth / 1024;
        const int cy = y * kHeight / 768;
        MoveMouse(cx, cy);
        Turn();
        Click(cx, cy);
    }
    void Press(int nVk) {
        KeyDown(nVk);
        Turn();
        KeyUp(nVk);
    }

    bool MenuSettled() const { return !G_IsMenuFading() && G_GetMenuOpacity() >= 1.0f; }
    bool OnPage(uint32_t nPage) const {
        return g_ProgramMode == PROGRAM_MODE_FRONTEND && g_GameState == nPage && MenuSettled();
    }
    bool InPlayOn(const char* szMap) const {
        return g_ProgramMode == PROGRAM_MODE_GAME && g_GameState == GAME_STATE_PLAYING && MapIs(szMap);
    }
    static bool MapIs(const char* szMap) {
        return g_pGameMap && g_bMapLoaded && std::string(g_szMapTitle) == szMap;
    }
    // The character stands at the map's start Spawn Point.
    static void ExpectAtTheSpawn() {
        CEntity* pSpawn = g_pGameMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT,
                                                                     g_pGameMap->GetProperties()->nSpawnIndex);
        ASSERT_NE(nullptr, pSpawn) << g_szMapTitle;
        const CVector3 vSpawn = g_pGameMap->GetModel()->GetObjectAABB(pSpawn->GetObjectIndex(), 0).GetCenter();
        const CVector3 vAt = G_GetCharacterMovement()->current.vPosition;
        EXPECT_NEAR(vSpawn.x, vAt.x, 0.5f) << g_szMapTitle;
        EXPECT_NEAR(vSpawn.z, vAt.z, 0.5f) << g_szMapTitle;
    }

    // Where the game stands, the last 20 log lines, and the back buffer of the next frame saved.
    void Report(const char* szStep) {
        std::ostringstream s;
        s << "step \"" << szStep << "\" timed out: mode " << int(g_ProgramMode) << ", state " << int(g_GameState)
          << ", menu fading " << G_IsMenuFading() << ", map " << (g_bMapLoaded ? g_szMapTitle : "-")
          << ", action " << int(g_Character.nAction) << ", position (" << G_GetCharacterMovement()->current.vPosition.x << ", "
          << G_GetCharacterMovement()->current.vPosition.y << ", " << G_GetCharacterMovement()->current.vPosition.z
          << "), health " << g_Inventory.nHealth << ", lives " << int(g_Inventory.nLives) << ", stars "
          << g_Inventory.nTotalStars << "\nlast log lines:\n";
        std::vector<std::string> lines;
        std::istringstream log(LogText());
        for (std::string line; std::getline(log, line);) lines.push_back(line);
        for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) s << "  " << lines[i] << "\n";
        ADD_FAILURE() << s.str();
        m_bCapture = true;
        Turn();
    }
    void CaptureIfAsked() {
        if (!m_bCapture || !g_pRenderer) return;
        m_bCapture = false;
        std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
        g_pRenderer->ScreenRead(0, 0, kWidth, kHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba.data());
        const std::string sPath = InstallDir() + "/playthrough_failure.ppm";
        FILE* f = std::fopen(sPath.c_str(), "wb");
        if (!f) return;
        std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (int y = kHeight - 1; y >= 0; --y)
            for (int x = 0; x < kWidth; ++x) std::fwrite(&rgba[(static_cast<size_t>(y) * kWidth + x) * 4], 1, 3, f);
        std::fclose(f);
        std::fprintf(stderr, "back buffer saved to %s\n", sPath.c_str());
    }

    // From the splash to play on the first level.
    void StartNewGame() {
        ASSERT_TRUE(Until("splash", [] { return g_ProgramMode == PROGRAM_MODE_FRONTEND && g_GameState == MENU_PAGE_SPLASH; }, 100));
        Turns(5);
        VClick(500, 400);
        ASSERT_TRUE(Until("main page", [this] { return OnPage(MENU_PAGE_MAIN); }, 300));
        VClick(kPlayX, kPlayY);
        ASSERT_TRUE(Until("play page", [this] { return OnPage(MENU_PAGE_PLAY); }, 300));
        VClick(kNewGameAloneX, kNewGameY);
        ASSERT_TRUE(Until("story", [this] { return OnPage(MENU_PAGE_STORY); }, 300));
        for (uint32_t i = 1; i <= 4; ++i) {
            VClick(kStoryX, kStoryY);
            ASSERT_TRUE(Until("story page", [i] { return G_GetStoryClickCount() >= i || g_ProgramMode == PROGRAM_MODE_GAME; }, 300));
        }
        ASSERT_TRUE(Until("first level intro", [this] { return g_ProgramMode == PROGRAM_MODE_GAME && MapIs("gardens_01"); }, 300));
        ASSERT_TRUE(Until("first level play", [this] { return InPlayOn("gardens_01"); }, 600));
    }

    bool m_bCapture = false;
};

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
