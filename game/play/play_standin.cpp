// Stand-in for the gameplay until it is built: a program with no map. The logic sits in
// the front end, the frame driver clears and presents, the video functions work on the renderer.
#include <cstring>
#include <initializer_list>

#include "core/vxc_api.h"
#include "core/vxc_console.h"
#include "core/vxc_log.h"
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
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"

uint8_t g_nProgramMode = 0;
uint8_t g_nGameState = 0;

namespace {

bool s_bQuitPosted = false;
bool s_bModeChanging = false;

}  // namespace

int G_LogicInit() {
    g_nProgramMode = PROGRAM_MODE_FRONTEND;
    g_nGameState = MENU_PAGE_SPLASH;
    G_InitInventory(&g_Inventory);
    G_PlaySound(SOUND_TESSIVAR);
    return VXC_RESULT_OK;
}

void G_LogicShutdown() {}

int G_LogicProcess(bool* pQuit) {
    if (s_bQuitPosted) {
        if (pQuit) *pQuit = true;
        return VXC_RESULT_OK;
    }
    if (pQuit) *pQuit = false;
    return g_nProgramMode >= PROGRAM_MODE_FRONTEND && g_nProgramMode <= PROGRAM_MODE_GAME ? VXC_RESULT_OK : 0;
}

void G_LogicPostQuit() { s_bQuitPosted = true; }
bool G_LogicIsQuitPosted() { return s_bQuitPosted; }

int G_RenderFrame(bool* pSecond) {
    if (pSecond) *pSecond = false;
    if (!g_pRenderer || !g_pRenderer->IsDisplayCreated()) return 0;
    g_pRenderer->Clear(static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL));
    g_pRenderer->Present();
    return VXC_RESULT_OK;
}

bool G_InitRenderState() {
    if (g_pRenderer) g_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    return true;
}

void G_ShutdownRenderState() {}

VX_VIDEO_MODE_TYPE* G_GetVideoMode() { return g_pRenderer ? g_pRenderer->DispGetVideoMode() : nullptr; }

bool G_IsVideoModeChanging() { return s_bModeChanging; }

int G_ChangeVideoMode(const VX_VIDEO_MODE_TYPE* pMode) {
    if (!pMode) return VXC_RESULT_BAD_PARAMS;
    if (!g_pRenderer) return VXC_RESULT_OK;
    s_bModeChanging = true;
    const int nResult = g_pRenderer->DispChange(pMode);
    s_bModeChanging = false;
    if (nResult == VXC_RESULT_OK) {
        g_bVideoFullscreen = pMode->bFullscreen;
        g_bVideoSync = pMode->bVSync;
        g_nVideoWidth = static_cast<uint16_t>(pMode->nWidth);
        g_nVideoHeight = static_cast<uint16_t>(pMode->nHeight);
        g_nVideoBPP = pMode->nBitsPerPixel;
        VX_VIDEO_MODE_TYPE monitor = {};
        if (g_pRenderer->MonitorGetMode(&monitor) == VXC_RESULT_OK) g_nVideoHz = monitor.nRefreshRate;
    }
    return nResult;
}

int G_ReformatVideoMode(int nWidth, int nHeight) {
    if (!g_pRenderer) return 0;
    const VX_VIDEO_MODE_TYPE* pCurrent = g_pRenderer->DispGetVideoMode();
    if (pCurrent->bFullscreen) return VXC_RESULT_OK;
    VX_VIDEO_MODE_TYPE mode = {nWidth < 1 ? g_nVideoWidth : nWidth, nHeight < 1 ? g_nVideoHeight : nHeight,
                               g_nVideoBPP, g_nVideoHz, 1, g_bVideoSync};
    if (G_FindClosestVideoMode(g_pRenderer, &mode) == VXC_RESULT_OK && g_pConsole && g_pConsole->GetLog())
        g_pConsole->GetLog()->PrintF("Video mode reformatted (%n x %n x %u @ %u : %s)\r\n", mode.nWidth, mode.nHeight,
                                     static_cast<uint32_t>(mode.nBitsPerPixel), static_cast<uint32_t>(mode.nRefreshRate),
                                     mode.bFullscreen ? "Fullscreen" : "Windowed");
    mode.bVSync = g_bVideoSync;
    return G_ChangeVideoMode(&mode);
}

int G_ResizeWindowedMode(int nWidth, int nHeight) {
    if (!g_pRenderer) return 0;
    const VX_VIDEO_MODE_TYPE* pCurrent = g_pRenderer->DispGetVideoMode();
    if (pCurrent->bFullscreen) return VXC_RESULT_OK;
    VX_VIDEO_MODE_TYPE mode = *pCurrent;
    mode.nWidth = nWidth < 640 ? 640 : nWidth;
    mode.nHeight = nHeight < 480 ? 480 : nHeight;
    mode.bVSync = g_bVideoSync;
    return G_ChangeVideoMode(&mode);
}

int G_CheckVideoMode() { return VXC_RESULT_OK; }

int G_SleepDisplay() {
    if (g_pRenderer) g_pRenderer->DispSleep();
    return VXC_RESULT_OK;
}

int G_RestoreDisplay() {
    if (g_pRenderer) g_pRenderer->DispRestore();
    return VXC_RESULT_OK;
}


// Until the logic, front-end drawing and game screen are built: no exit pending, nothing drawn.
const char* G_GetPendingExitMap() { return ""; }
int G_RenderFrontEnd() { return 0; }
void G_RenderGame() {}

// World step, contacts and attacks: nothing moves until they are built.
#include "game/play/play_attacks.h"
#include "game/play/play_contacts.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"

TRANSITION_TYPE g_Transition = {};
bool g_bTransitionStarted = false;
bool g_bDoorEntered = false;
STATE_SCREEN_TYPE g_LevelIntro = {};
STATE_SCREEN_TYPE g_DeathScreen = {};
int32_t g_nDeathChoice = 0;
GUIDE_TALK_TYPE g_GuideTalk = {};
LEVEL_STATS_TYPE g_LevelStats = {};
bool g_bClimbTouched = false;
bool g_bFloatTouched = false;
float g_fFloatLift = 0.0f;
PROJECTILE_TYPE g_aCannonShots[CANNON_SHOT_COUNT];
uint8_t g_nActiveCannonShots = 0;

void G_ProcessGameWorld() {}
void G_StartTransition(uint8_t, uint16_t, uint16_t, uint16_t) {}
void G_StartGuideTalk() {}
void G_ResetLevelStats() { g_LevelStats = {}; }
void G_GetLevelSummary(bool* pReveal0, bool* pReveal1, uint64_t* pTime, bool* pReveal2, uint32_t* pEnemies,
                       bool* pReveal3, uint32_t* pStars, bool* pReveal4, char* szPassword, bool* pReveal5,
                       bool* pBonus) {
    for (bool* p : {pReveal0, pReveal1, pReveal2, pReveal3, pReveal4, pReveal5, pBonus})
        if (p) *p = false;
    if (pTime) *pTime = 0;
    if (pEnemies) *pEnemies = 0;
    if (pStars) *pStars = 0;
    if (szPassword) szPassword[0] = '\0';
}
uint32_t G_CharacterContact(CEntity*, uint8_t, float*) { return 2; }
void G_ResetCharacterContacts() {}
int32_t G_GetMaceDamage() { return 1; }
int32_t G_GetMagicShotDamage() { return 2; }
void G_DeactivateCannonShots() {}
void G_ProcessCharacterAttack() {}
void G_ProcessTouchPoints() {}

// Logic records the character uses, until the logic is built.
bool g_EscRequest = false;
bool g_PendingExit = false;
char g_PendingExitMap[LOGIC_MAP_NAME_SIZE] = {};
float g_ScreenFade = 1.0f;
CCamera* g_GameCamera = nullptr;
CTimer g_ControlTickTimer;
void G_ResetGameplayTimers() { g_ControlTickTimer.Reset(); }
CEntityCutscene* G_GetRunningCutscene() { return nullptr; }
