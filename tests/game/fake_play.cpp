// Fakes of the logic frame's two entry points, the character control and the world step: they count the
// calls and run the test's hooks. The library keeps each entry point in a file of its own
// (play_control_entry.cpp, play_world_entry.cpp) that only calls the real step, so the definitions here
// take their place in the test program. And the reset of the gameplay's own state between tests.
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

namespace {
void Run(const std::function<void()>& fn) {
    if (fn) fn();
}
}  // namespace

// The logic frame's call of the character control (the control itself is G_RunCharacterControl).
void G_ProcessCharacterControl() {
    ++g_FakeGame.nControlFrames;
    Run(g_FakeGame.onControl);
}

// World step and game screen.
void G_ProcessGameWorld() {
    ++g_FakeGame.nWorldSteps;
    Run(g_FakeGame.onWorldStep);
}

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
