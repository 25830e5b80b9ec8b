// The fakes' shared record and the reset of the gameplay's own state between tests. The counting fakes of
// the logic frame's control tick and world step are in fake_play_entries.cpp (test_game only).
#include <cstring>

#include "game/entities/ent_services.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_screen.h"
#include "game/play/play_world.h"
#include "tests/game/game_fakes.h"

FAKE_GAME_TYPE g_FakeGame;

// Puts the gameplay's own state back to the program's start.
void ResetPlayFakes() {
    g_QuitPosted = false;
    g_EscRequest = false;
    g_MenuEscLatch = false;
    g_PendingExit = false;
    g_PendingExitMap[0] = '\0';
    g_NextMap[0] = '\0';
    g_ScreenFade = 1.0f;
    g_ScreenFadeColor[0] = g_ScreenFadeColor[1] = g_ScreenFadeColor[2] = 1.0f;
    g_ProgramMode = 0;
    g_GameState = 0;
    g_bGodMode = g_bNoWalls = g_bFreeFly = 0;
    G_SetRunningCutscene(nullptr, nullptr);
    G_ShutdownGameplay();
    G_ResetFrameDriver();
    G_SetBeforePresentHook(nullptr, nullptr);
    G_SetEntityServices(nullptr);
    g_LevelIntro = {};
    g_DeathScreen = {};
    g_nDeathChoice = 0;
}
