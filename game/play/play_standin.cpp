// Stand-in for the gameplay until it is built: a program with no map, items or levels. The logic sits in
// the front end, the frame driver clears and presents, the video functions work on the renderer.
#include <cstring>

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
#include "game/play/play_sound.h"
#include "game/play/play_video.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"

uint8_t g_nProgramMode = 0;
uint8_t g_nGameState = 0;
uint8_t g_bGodMode = 0;
uint8_t g_bNoWalls = 0;
uint8_t g_bFreeFly = 0;
INVENTORY_TYPE g_Inventory = {};
PROFILE_TYPE g_CharacterProfile = {};
PROFILE_TYPE g_GuideProfile = {};
PROFILE_TYPE g_EnemyProfiles[ENEMY_KIND_COUNT][ENEMY_LEVEL_COUNT] = {};

namespace {

bool s_bQuitPosted = false;
bool s_bModeChanging = false;

struct ITEM_NAME_TYPE {
    const char* szDisplay;
    const char* szGive;
};

const ITEM_NAME_TYPE s_aItems[19] = {
    {"Star", "star"},
    {"Golden Star", "goldenstar"},
    {"Mindstone", "mindstone"},
    {"Key", "key"},
    {"Red Potion", "redpotion"},
    {"Purple Potion", "purplepotion"},
    {"Boots", "boots"},
    {"Gauntlet", "gauntlet"},
    {"Lantern", "lantern"},
    {"Wings", "wings"},
    {"Light Tunic", "lighttunic"},
    {"Heavy Tunic", "heavytunic"},
    {"Mace", "mace"},
    {"Magic Shot", "magicshot"},
    {"Cannon", "cannon"},
    {"Sunstone Piece #1", "sunstone1"},
    {"Sunstone Piece #2", "sunstone2"},
    {"Sunstone Piece #3", "sunstone3"},
    {"Sunstone Piece #4", "sunstone4"},
};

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

void G_InitInventory(INVENTORY_TYPE* pInventory) {
    if (!pInventory) return;
    memset(pInventory, 0, sizeof(*pInventory));
    pInventory->aOwned[ITEM_LIGHT_TUNIC] = 1;
    pInventory->nHealth = 50;
    pInventory->nMaxHealth = 50;
    pInventory->nLives = 5;
}

void G_GiveItem(INVENTORY_TYPE* pInventory, uint8_t nItem) {
    if (!pInventory || nItem >= ITEM_SLOT_COUNT) return;
    INVENTORY_LEVEL_TYPE& level = pInventory->aLevels[pInventory->nCurrentLevel % INVENTORY_LEVEL_COUNT];
    switch (nItem) {
    case ITEM_STAR:
    case ITEM_GOLDEN_STAR: {
        const uint8_t nAdd = nItem == ITEM_STAR ? 1 : 5;
        if (level.nStars < 25) level.nStars = static_cast<uint8_t>(level.nStars + nAdd);
        pInventory->nTotalStars += nAdd;
        break;
    }
    case ITEM_MINDSTONE:
        if (pInventory->nLives < 99) ++pInventory->nLives;
        break;
    case ITEM_KEY:
        if (level.nKeys < 9) ++level.nKeys;
        break;
    case ITEM_RED_POTION:
        pInventory->nHealth += static_cast<int32_t>(static_cast<float>(pInventory->nMaxHealth) * 0.33f);
        if (pInventory->nHealth > pInventory->nMaxHealth) pInventory->nHealth = pInventory->nMaxHealth;
        break;
    case ITEM_PURPLE_POTION:
        pInventory->nHealth = pInventory->nMaxHealth;
        break;
    default:
        pInventory->aOwned[nItem] = 1;
        break;
    }
}

void G_GiveAllItems(INVENTORY_TYPE* pInventory) {
    if (pInventory) memset(pInventory->aOwned, 1, sizeof(pInventory->aOwned));
}

const char* G_GetItemName(uint8_t nItem, bool bDisplay) {
    if (nItem >= sizeof(s_aItems) / sizeof(s_aItems[0])) return nullptr;
    return bDisplay ? s_aItems[nItem].szDisplay : s_aItems[nItem].szGive;
}

int G_StartLevel() { return 0; }  // no map to start
void G_BeginFreeFly() {}

int G_DamageCharacter(int nAmount, uint8_t* pAlive) {
    if (!g_bGodMode) g_Inventory.nHealth -= nAmount;
    if (g_Inventory.nHealth < 1) {
        if (g_Inventory.nLives > 0) --g_Inventory.nLives;
        g_Inventory.nHealth = 50;
        g_Inventory.aOwned[ITEM_GAUNTLET] = 0;
        if (pAlive) *pAlive = 0;
    } else if (pAlive) {
        *pAlive = 1;
    }
    return VXC_RESULT_OK;
}

int G_LoadCharacterProfile(PROFILE_TYPE* pSlot) { return pSlot ? VXC_RESULT_OK : VXC_RESULT_BAD_PARAMS; }
int G_ReloadProfiles() { return VXC_RESULT_OK; }
void G_FreeProfileSlot(PROFILE_TYPE* pSlot) {
    if (pSlot) *pSlot = {};
}

int G_InitMenuItems() { return VXC_RESULT_OK; }
void G_PlaySound(uint8_t) {}
