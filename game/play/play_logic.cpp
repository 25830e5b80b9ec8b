// The gameplay's entry from the main loop: start and stop, one logic frame by program mode, the quit and
// Esc requests, the pending level exit and the read-only queries of the game screen.
#include "game/play/play_logic.h"

#include <new>

#include "core/vxc_cfunc.h"
#include "core/vxc_memory.h"
#include "core/vxc_api.h"
#include "core/vxc_strfunc.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_camera.h"
#include "engine/render/vx_renderer.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_cutscene.h"
#include "game/entities/ent_services.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_sound.h"
#include "game/play/play_world.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

uint8_t g_ProgramMode = 0;
uint8_t g_GameState = 0;
bool g_QuitPosted = false;
bool g_EscRequest = false;
bool g_MenuEscLatch = false;
bool g_PendingExit = false;
char g_PendingExitMap[LOGIC_MAP_NAME_SIZE] = {};
char g_NextMap[LOGIC_MAP_NAME_SIZE] = {};
float g_ScreenFade = 1.0f;
float g_ScreenFadeColor[3] = {1.0f, 1.0f, 1.0f};
CCamera* g_GameCamera = nullptr;
CTimer g_ControlTickTimer;
CTimer g_WorldTickTimer;

namespace {

constexpr int kEscKey = 27;  // VK_ESCAPE
constexpr uint8_t kDataGroupsAtStart = DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT;
constexpr uint8_t kDataGroupsAtStop = DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT | DATA_GROUP_MAP;

CEntityCutscene* s_pCutscene = nullptr;
CCamera* s_pCutsceneCamera = nullptr;

bool EscDown() { return g_pInput && g_pInput->GetKeyboardState(kEscKey); }

void RunCommand(const char* szName, const char* szParams) {
    if (g_pFuncManager) g_pFuncManager->Execute(szName, szParams);
}

void StartStep(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StartTimer(nStep);
}
void StopStep(int nStep) {
    if (g_bBenchmarkRequest) g_Benchmark.StopTimer(nStep);
}

void SetName(char* szTarget, const char* szSource) {
    szTarget[0] = '\0';
    if (szSource) G_StrCopy(szSource, szTarget, LOGIC_MAP_NAME_SIZE - 1);
}

// The entities' gameplay services that the gameplay answers itself; the drawing entries are added by
// their owners here, as the table is installed once, as a whole.
void GiveItem(uint8_t nItem) { G_GiveItem(&g_Inventory, nItem); }
uint8_t OwnsItem(uint8_t nItem) { return nItem < ITEM_SLOT_COUNT && g_Inventory.aOwned[nItem] ? 1 : 0; }
void PlayEntitySound(uint8_t nSound) { G_PlaySound(nSound); }

void InstallEntityServices() {
    // The data groups and the menus have put in their entries already (sprites, stock items, item drawing).
    ENTITY_SERVICES_TYPE services = *G_GetEntityServices();
    services.pfnGiveItem = &GiveItem;
    services.pfnOwnsItem = &OwnsItem;
    services.pfnPlaySound = &PlayEntitySound;
    // Enemy Spawns bind their kinds, free their records and load their profiles through the table.
    G_FillEnemyServices(&services);
    G_SetEntityServices(&services);
}

bool IsFrozenEscState(uint8_t nState) {
    return nState == GAME_STATE_DEATH || nState == GAME_STATE_LEVEL_INTRO || nState == GAME_STATE_GUIDE_TALK ||
           nState == GAME_STATE_LEVEL_COMPLETE;
}

}  // namespace

int G_LogicInit() {
    G_ClearProfiles();
    G_EnterFrontEnd();
    int nResult = G_LoadDataGroups(kDataGroupsAtStart);
    if (nResult != VXC_RESULT_OK) {
        G_ShellSay("Logic: Cannot load data.\r\n");
        return nResult;
    }
    nResult = G_InitGameplay();
    if (nResult != VXC_RESULT_OK) {
        G_ShellSay("Logic: Cannot initialize gameplay.\r\n");
        return nResult;
    }
    InstallEntityServices();
    G_PlaySound(SOUND_TESSIVAR);
    return VXC_RESULT_OK;
}

void G_LogicShutdown() {
    G_ShutdownGameplay();
    G_FreeDataGroups(kDataGroupsAtStop);
    G_SetRunningCutscene(nullptr, nullptr);
    G_SetEntityServices(nullptr);
}

int G_LogicProcess(bool* pQuit) {
    if (g_QuitPosted) {
        if (pQuit) *pQuit = true;
        return VXC_RESULT_OK;
    }
    switch (g_ProgramMode) {
    case PROGRAM_MODE_FRONTEND:
        return G_LogicProcessMenu(pQuit);
    case PROGRAM_MODE_IDLE:
        return G_LogicProcessIdle(pQuit);
    case PROGRAM_MODE_GAME:
        return G_LogicProcessGame(pQuit);
    default:
        return 0;
    }
}

void G_LogicPostQuit() { g_QuitPosted = true; }

bool G_LogicIsQuitPosted() { return g_QuitPosted; }

int G_LogicProcessMenu(bool* pQuit) {
    if (pQuit) *pQuit = false;
    StartStep(CBenchmark::STEP_PROCESS_ALL);
    G_ProcessMenu();
    StopStep(CBenchmark::STEP_PROCESS_ALL);
    return VXC_RESULT_OK;
}

int G_LogicProcessIdle(bool* pQuit) {
    if (pQuit) *pQuit = false;
    return VXC_RESULT_OK;
}

int G_LogicProcessGame(bool* pQuit) {
    if (pQuit) *pQuit = false;
    StartStep(CBenchmark::STEP_PROCESS_ALL);
    if (g_bMapLoaded) {
        StartStep(CBenchmark::STEP_PROCESS_INPUT);
        G_ProcessCharacterControl();
        StopStep(CBenchmark::STEP_PROCESS_INPUT);
        G_ProcessGameWorld();
    } else {
        if (g_pInput && g_pInput->IsKeyDownOrPressed(kEscKey)) g_MenuEscLatch = true;
        if (g_MenuEscLatch && !EscDown()) {
            g_MenuEscLatch = false;
            G_TakeMenuPointer();
            RunCommand("showgui", nullptr);
        }
        // Only Esc is watched here: the queue is emptied, or once full it would drop Esc too.
        if (g_pInput) g_pInput->ClearEvents();
    }
    StopStep(CBenchmark::STEP_PROCESS_ALL);
    return VXC_RESULT_OK;
}

int G_InitGameplay() {
    G_ResetGameplayTimers();
    if (!g_GameCamera) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CCamera));
        if (!pBlock) return VXC_RESULT_OUT_OF_MEMORY;
        g_GameCamera = new (pBlock) CCamera();
    }
    return VXC_RESULT_OK;
}

void G_ShutdownGameplay() {
    if (!g_GameCamera) return;
    g_GameCamera->~CCamera();
    G_GetMemoryManager()->Free(g_GameCamera);
    g_GameCamera = nullptr;
}

void G_ResetGameplayTimers() {
    g_ControlTickTimer.Reset();
    g_WorldTickTimer.Reset();
}

bool G_WatchEscRequest() {
    if (IsFrozenEscState(g_GameState) || !g_pInput || !g_pInput->IsKeyDownOrPressed(kEscKey)) return false;
    // Each press of Esc opens the menus or closes them again: quick taps that a slow frame reads together (one
    // of them perhaps the request still held from the last frame) may leave the game where it is.
    if (G_EscPressesCancel(g_EscRequest)) {
        g_EscRequest = false;
        return false;
    }
    g_EscRequest = true;
    return true;
}

bool G_EscPressesCancel(bool bPending) {
    const int nPresses = g_pInput ? g_pInput->GetKeyPressCount(kEscKey) : 0;
    return nPresses > 0 && ((bPending ? 1 : 0) + nPresses) % 2 == 0;
}

bool G_ProcessEscRequest() {
    if (!g_EscRequest) return false;
    if (IsFrozenEscState(g_GameState)) {
        g_EscRequest = false;
        return false;
    }
    if (EscDown()) {
        g_pInput->ClearEvents();
        return true;
    }
    g_EscRequest = false;
    // The moves made while Esc was held went with the cleared events: the menus open where the pointer is.
    G_TakeMenuPointer();
    RunCommand("showgui", nullptr);
    return true;
}

namespace {

// Loads the map the finished level leads to. A map that cannot be loaded (an exit that names none, as the
// bonus level's started on its own, or a missing one) leaves the summary behind for the main menu: staying
// on it would try the same load again at every key.
void PlayNextMap(const char* szTitle) {
    RunCommand("mapplay", szTitle);
    if (g_ProgramMode != PROGRAM_MODE_GAME || g_GameState != GAME_STATE_LEVEL_COMPLETE) return;
    G_ShellSayF("Level complete: no map \"%s\" to go on to; back to the main menu.\r\n", szTitle);
    RunCommand("mapclose", nullptr);
    G_EnterMainMenu();
}

}  // namespace

void G_SetExitTarget(const char* szTarget) {
    SetName(g_PendingExitMap, szTarget);
    const bool bOrdinary = !G_StrCmp(g_PendingExitMap, LOGIC_EXIT_GAME) && !G_StrCmp(g_PendingExitMap, LOGIC_EXIT_NEXT);
    if (bOrdinary && g_Inventory.nTotalStars >= LOGIC_BONUS_STARS) {
        SetName(g_NextMap, g_PendingExitMap);
        SetName(g_PendingExitMap, LOGIC_BONUS_MAP);
    }
}

bool G_ProcessPendingExit() {
    if (!g_PendingExit) return false;
    g_PendingExit = false;
    if (G_StrCmp(g_PendingExitMap, LOGIC_EXIT_GAME)) {
        g_GameState = GAME_STATE_DEMO_COMPLETE;
        G_PlaySound(SOUND_DEMO_DONE);
    } else if (G_StrCmp(g_PendingExitMap, LOGIC_EXIT_NEXT)) {
        g_Inventory.nTotalStars = 0;
        PlayNextMap(g_NextMap);
    } else {
        PlayNextMap(g_PendingExitMap);
    }
    return true;
}

int32_t G_GetCharacterSector() { return g_GameState == GAME_STATE_DEMO_COMPLETE ? -1 : g_Character.nSector; }

CCamera* G_GetGameCamera() { return g_GameCamera; }

void G_SetRunningCutscene(CEntityCutscene* pCutscene, CCamera* pCamera) {
    s_pCutscene = pCutscene;
    s_pCutsceneCamera = pCutscene ? pCamera : nullptr;
}

CEntityCutscene* G_GetRunningCutscene() { return s_pCutscene; }

CCamera* G_GetCutsceneCamera() { return s_pCutsceneCamera; }

int G_GetCutsceneFrame() { return s_pCutscene ? s_pCutscene->GetFrame() : -1; }

const char* G_GetCutsceneMessage() { return s_pCutscene ? s_pCutscene->GetMessageText() : nullptr; }

void G_GetEndingTextPlace(float* pX, float* pY) {
    if (pX) *pX = 0.0f;
    if (pY) *pY = 0.0f;
}

const char* G_GetPendingExitMap() { return g_PendingExitMap; }

const char* G_GetIntroText() { return g_LevelIntro.szText; }
float G_GetIntroTextAlpha() { return g_LevelIntro.fTextAlpha; }
const char* G_GetDeathText() { return g_DeathScreen.szText; }
float G_GetDeathTextAlpha() { return g_DeathScreen.fTextAlpha; }

int G_GetDeathChoice() {
    switch (g_nDeathChoice) {
    case DEATH_CHOICE_CONTINUE:
    case DEATH_CHOICE_CONTINUE_CHOSEN:
        return 0;
    case DEATH_CHOICE_EXIT:
    case DEATH_CHOICE_EXIT_CHOSEN:
        return 1;
    default:
        return -1;
    }
}

bool G_IsMonitorSyncOn() { return g_pRenderer && g_pRenderer->DispGetVideoMode()->bVSync != 0; }
