// The scripted player of the demo: the real start-up on the generated data in a 640 x 480 window, the
// stepped clock at 17 ms a turn and input sent to the main window, with steps of "hold these keys until
// this condition" that each have a turn limit. A step that times out prints where the game stands with the
// last log lines and saves the back buffer as "playthrough_failure.ppm" beside the test program.
#ifndef TESTS_GAME_PLAYTHROUGH_FIXTURE_H
#define TESTS_GAME_PLAYTHROUGH_FIXTURE_H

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

namespace playtest {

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

}  // namespace playtest

#endif
