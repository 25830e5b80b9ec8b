// Stand-ins for the parts of the gameplay that are not built yet: a program with no map. The front end
// shows an empty black page, the character and the world step do nothing, the profile slots stay empty.
// The data groups (the loaders' G_LoadDataGroups / G_FreeDataGroups) stand in here as well: they only
// prepare the inventory.
#include "core/vxc_api.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/play/play_screen.h"
#include "game/play/play_world.h"

uint8_t g_bGodMode = 0;
uint8_t g_bNoWalls = 0;
uint8_t g_bFreeFly = 0;
PROFILE_TYPE g_CharacterProfile = {};
PROFILE_TYPE g_GuideProfile = {};
PROFILE_TYPE g_EnemyProfiles[ENEMY_KIND_COUNT][ENEMY_LEVEL_COUNT] = {};

int G_LoadDataGroups(int) {
    G_InitInventory(&g_Inventory);
    return VXC_RESULT_OK;
}
void G_FreeDataGroups(int) {}

void G_ProcessMenu() {}
void G_EnterFrontEnd() {
    g_ProgramMode = PROGRAM_MODE_FRONTEND;
    g_GameState = MENU_PAGE_SPLASH;
}
int G_RenderFrontEnd() {
    g_ClearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    return 0;
}

void G_ProcessCharacterControl() {}
int G_InitCharacterDrawOptions() { return VXC_RESULT_OK; }
void G_ProcessGameWorld() {}
int G_RenderGame() { return VXC_RESULT_OK; }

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

void G_ClearProfiles() {
    G_FreeProfileSlot(&g_CharacterProfile);
    G_FreeProfileSlot(&g_GuideProfile);
    for (auto& kind : g_EnemyProfiles)
        for (PROFILE_TYPE& slot : kind) G_FreeProfileSlot(&slot);
}
int G_LoadCharacterProfile(PROFILE_TYPE* pSlot) { return pSlot ? VXC_RESULT_OK : VXC_RESULT_BAD_PARAMS; }
int G_ReloadProfiles() { return VXC_RESULT_OK; }
void G_FreeProfileSlot(PROFILE_TYPE* pSlot) {
    if (pSlot) *pSlot = {};
}

int G_InitMenuItems() { return VXC_RESULT_OK; }
