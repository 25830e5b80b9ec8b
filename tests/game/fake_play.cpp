// Fakes of the gameplay parts that are not built yet (front-end drawing, character, world step, game
// screen, profiles): they count what the logic, the frame driver and the shell ask of them and run the
// test's hooks.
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
