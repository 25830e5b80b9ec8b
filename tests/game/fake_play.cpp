// Fake gameplay: records the shell's calls and answers as the test set it.
#include <cstring>

#include "engine/render/vx_renderer.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_screen.h"
#include "game/play/play_sound.h"
#include "game/play/play_video.h"
#include "game/play/play_world.h"
#include "game/shell/shell_subsystems.h"
#include "tests/game/game_fakes.h"

uint8_t g_nProgramMode = 0;
uint8_t g_nGameState = 0;

namespace {
bool s_bQuitPosted = false;
}  // namespace

FAKE_GAME_TYPE g_FakeGame;

int G_LogicInit() {
    ++g_FakeGame.nLogicInit;
    return g_FakeGame.nLogicInitResult;
}
void G_LogicShutdown() { ++g_FakeGame.nLogicShutdown; }
int G_LogicProcess(bool* pQuit) {
    if (!s_bQuitPosted) {
        ++g_FakeGame.nLogicTurns;
        if (g_FakeGame.nQuitAfterTurns > 0 && g_FakeGame.nLogicTurns >= g_FakeGame.nQuitAfterTurns) s_bQuitPosted = true;
    }
    if (pQuit) *pQuit = s_bQuitPosted;
    return s_bQuitPosted ? 1 : 0;
}
void G_LogicPostQuit() {
    ++g_FakeGame.nPostQuit;
    s_bQuitPosted = true;
}
bool G_LogicIsQuitPosted() { return s_bQuitPosted; }

int G_RenderFrame(bool* pSecond) {
    ++g_FakeGame.nRenderFrames;
    if (pSecond) *pSecond = false;
    return 1;
}
bool G_InitRenderState() { return true; }
void G_ShutdownRenderState() {}

VX_VIDEO_MODE_TYPE* G_GetVideoMode() {
    if (g_FakeGame.bHaveVideoMode) return &g_FakeGame.videoMode;
    return g_pRenderer ? g_pRenderer->DispGetVideoMode() : nullptr;
}
bool G_IsVideoModeChanging() { return false; }
int G_ChangeVideoMode(const VX_VIDEO_MODE_TYPE* pMode) {
    if (!pMode) return 3;
    g_FakeGame.aModeChanges.push_back(*pMode);
    return g_pRenderer ? g_FakeGame.nChangeVideoResult : 1;
}
int G_ReformatVideoMode(int nWidth, int nHeight) {
    g_FakeGame.aReformats.push_back({nWidth, nHeight});
    return g_FakeGame.nResizeResult;
}
int G_ResizeWindowedMode(int nWidth, int nHeight) {
    g_FakeGame.aResizes.push_back({nWidth, nHeight});
    return g_FakeGame.nResizeResult;
}
int G_CheckVideoMode() {
    ++g_FakeGame.nCheckVideoMode;
    return 1;
}
int G_SleepDisplay() {
    ++g_FakeGame.nSleepDisplay;
    return 1;
}
int G_RestoreDisplay() {
    ++g_FakeGame.nRestoreDisplay;
    return 1;
}

const char* G_GetPendingExitMap() { return ""; }
int G_RenderFrontEnd() { return 0; }
void G_RenderGame() {}

void ResetPlayFakes() {
    s_bQuitPosted = false;
    g_nProgramMode = 0;
    g_nGameState = 0;
    g_bGodMode = g_bNoWalls = g_bFreeFly = 0;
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
void G_DeactivateCannonShots() {
    for (PROJECTILE_TYPE& shot : g_aCannonShots) shot.bActive = 0;
    g_nActiveCannonShots = 0;
}

// Logic records the character uses, until the logic is built.
bool g_EscRequest = false;
bool g_PendingExit = false;
char g_PendingExitMap[LOGIC_MAP_NAME_SIZE] = {};
float g_ScreenFade = 1.0f;
CCamera* g_GameCamera = nullptr;
CTimer g_ControlTickTimer;
void G_ResetGameplayTimers() { g_ControlTickTimer.Reset(); }
CEntityCutscene* G_GetRunningCutscene() { return nullptr; }
