// Stand-ins for the parts of the gameplay that are not built yet: a program with no map. The character and
// the world step do nothing, the front end and the game screen draw nothing, the profile slots stay empty.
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
#include "game/play/play_screen.h"
#include "game/play/play_sound.h"
#include "game/play/play_screen.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"

uint8_t g_bGodMode = 0;
uint8_t g_bNoWalls = 0;
uint8_t g_bFreeFly = 0;
PROFILE_TYPE g_CharacterProfile = {};
PROFILE_TYPE g_GuideProfile = {};
PROFILE_TYPE g_EnemyProfiles[ENEMY_KIND_COUNT][ENEMY_LEVEL_COUNT] = {};

// The character: not placed, not drawn, without profile.
CHARACTER_TYPE g_Character = {};
CHARACTER_ANIMATION_STATE_TYPE g_CharacterAnimation = {};
CHARACTER_DRAW_STATE_TYPE g_CharacterDraw = {};
CHARACTER_WEAPON_POSE_TYPE g_WeaponPose = {};
int32_t g_nCannonShotTexture = -1;
uint8_t g_aInputActions[CHARACTER_INPUT_ACTION_COUNT] = {};
int32_t g_aCharacterParts[CHAR_PART_COUNT] = {};

namespace {
TRACK_POSITION_TYPE s_CharacterMovement = {};
BODY_BOUNDS_TYPE s_CharacterBounds = {};
}  // namespace

void G_ResetCharacter() {}
void G_SetCharacterAction(uint8_t nAction, float fHorizontal, float fVertical) {
    g_Character.nAction = nAction;
    g_Character.fHorizontalSpeed = fHorizontal;
    g_Character.fVerticalSpeed = fVertical;
}
void G_StartAttack(uint8_t nKind, uint8_t nDirection) {
    g_Character.nAttackKind = nKind;
    g_Character.nAttackDirection = nDirection;
}
void G_ResetCharacterAttack() { g_Character.nAttackKind = 0; }
bool G_HasWeapon() { return false; }
uint8_t G_GetAttackKind(uint8_t) { return 0; }
uint8_t G_GetAttackAnimation(uint8_t, uint8_t) { return 0; }
void G_PrevWeapon() {}
void G_NextWeapon() {}
void G_GetCharacterDrawMatrix(CMatrix* pOut) {
    if (pOut) *pOut = CMatrix();
}
void G_UpdateCharacterPose() {}
void G_SetCharacterAnimation(uint8_t) {}
void G_SetAttackAnimation(uint8_t) {}
void G_RestoreArmAnimation() {}
void G_UpdateCharacterAnimation() {}
TRACK_POSITION_TYPE* G_GetCharacterMovement() { return &s_CharacterMovement; }
BODY_BOUNDS_TYPE* G_GetCharacterBounds() { return &s_CharacterBounds; }
int G_InitCharacterDrawOptions() { return VXC_RESULT_OK; }
void G_PrepareCharacterDraw() {}
int G_DrawCharacter() { return 0; }
int G_DrawCannonShots() { return VXC_RESULT_OK; }
void G_DrawCharacterBox() {}
bool G_IsCharacterVulnerable() { return false; }
void G_HurtCharacter(int) {}
int G_StartLevel() { return 0; }  // no map to start
int G_RestartLevel() { return 0; }
int G_MoveCharacterToSpawn(int32_t) { return 0; }
bool G_PollInputActions() { return false; }
void G_ClearInputActions() {}
void G_ProcessCharacterControl() {}
void G_FreeFlyControl() {}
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

const char* G_GetCharacterPartName(int32_t) { return nullptr; }
const PROFILE_ANIMATION_TYPE* G_GetCharacterAnimationTable() { return nullptr; }
bool G_IsProfileLoaded(const PROFILE_TYPE*) { return false; }
const PROFILE_ANIMATION_TYPE* G_GetProfileAnimation(const PROFILE_TYPE*, int32_t, int32_t) { return nullptr; }
int G_LoadCharacterProfile(PROFILE_TYPE* pSlot) { return pSlot ? VXC_RESULT_OK : VXC_RESULT_BAD_PARAMS; }
int G_LoadGuideProfile(PROFILE_TYPE* pSlot) { return pSlot ? 0 : VXC_RESULT_BAD_PARAMS; }
bool G_IsGuideProfileLoaded() { return false; }
int G_ReloadProfiles() { return VXC_RESULT_OK; }
void G_FreeProfileSlot(PROFILE_TYPE* pSlot) {
    if (pSlot) *pSlot = {};
}


// Until the front-end drawing and the game screen are built: nothing drawn.
int G_RenderFrontEnd() { return 0; }
void G_RenderGame() {}

// World step and contacts: nothing moves until they are built.
#include "game/play/play_contacts.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"

bool g_bClimbTouched = false;
bool g_bFloatTouched = false;
float g_fFloatLift = 0.0f;

void G_ProcessGameWorld() {}
uint32_t G_CharacterContact(CEntity*, uint8_t, float*) { return 2; }
void G_ResetCharacterContacts() {}
void G_ProcessTouchPoints() {}
