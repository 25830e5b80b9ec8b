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

// What the game screen's queries read of the world step until it is built.
STATE_SCREEN_TYPE g_LevelIntro = {};
STATE_SCREEN_TYPE g_DeathScreen = {};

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

// World step: the records the character's control and placement touch, until the world step is built.
#include "game/play/play_attacks.h"
#include "game/play/play_world.h"

TRANSITION_TYPE g_Transition = {};
bool g_bTransitionStarted = false;
bool g_bDoorEntered = false;
int32_t g_nDeathChoice = 0;
GUIDE_TALK_TYPE g_GuideTalk = {};
LEVEL_STATS_TYPE g_LevelStats = {};
PROJECTILE_TYPE g_aCannonShots[CANNON_SHOT_COUNT];
uint8_t g_nActiveCannonShots = 0;
void G_StartGuideTalk() { g_GuideTalk.bTalkRequest = false; }
void G_ResetLevelStats() { g_LevelStats = {}; }
// The level-complete figures from g_LevelStats; the password and the bonus flag are the test's.
char g_szFakeSummaryPassword[LEVEL_PASSWORD_LENGTH + 1] = "";
bool g_bFakeSummaryBonus = false;
void G_GetLevelSummary(bool* pReveal0, bool* pReveal1, uint64_t* pTime, bool* pReveal2, uint32_t* pEnemies,
                       bool* pReveal3, uint32_t* pStars, bool* pReveal4, char* szPassword, bool* pReveal5,
                       bool* pBonus) {
    bool* const apReveal[6] = {pReveal0, pReveal1, pReveal2, pReveal3, pReveal4, pReveal5};
    for (int i = 0; i < 6; ++i)
        if (apReveal[i]) *apReveal[i] = g_LevelStats.abReveal[i];
    if (pTime) *pTime = g_LevelStats.nCompleteTime - g_LevelStats.nStartTime;
    if (pEnemies) *pEnemies = g_LevelStats.nEnemiesDefeated;
    if (pStars) *pStars = g_LevelStats.nStarsCollected;
    if (szPassword) std::memcpy(szPassword, g_szFakeSummaryPassword, sizeof(g_szFakeSummaryPassword));
    if (pBonus) *pBonus = g_bFakeSummaryBonus;
}
void G_DeactivateCannonShots() {
    for (PROJECTILE_TYPE& shot : g_aCannonShots) shot.bActive = 0;
    g_nActiveCannonShots = 0;
}
