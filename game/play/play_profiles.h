// Profile slots: a loaded model with its animation table, for the character, the guide and the enemies.
// Slots stay loaded across maps; the models draw with the game texture pool. A slot counts as loaded only
// when its model is created and its animation table is present: a failed load keeps the model object for
// the next attempt but leaves the slot not loaded. Main thread only.
#ifndef PLAY_PROFILES_H
#define PLAY_PROFILES_H

#include <cstdint>

class CModel;
struct ENTITY_SERVICES_TYPE;

// One entry of a profile's animation table.
struct PROFILE_ANIMATION_TYPE {
    int32_t nFirst;
    int32_t nLast;
    int32_t nRepeat;  // -1 loops for ever
};

// One slot: the model (owned; null = none) and its animation table (owned; an array of
// PROFILE_ANIMATION_TYPE allocated through the core memory manager; null = none).
struct PROFILE_TYPE {
    CModel* pModel;
    void* pData;
};

constexpr int ENEMY_KIND_COUNT = 16;
constexpr int ENEMY_LEVEL_COUNT = 5;

extern PROFILE_TYPE g_CharacterProfile;
extern PROFILE_TYPE g_GuideProfile;
// 16 kinds by 5 levels.
extern PROFILE_TYPE g_EnemyProfiles[ENEMY_KIND_COUNT][ENEMY_LEVEL_COUNT];

// The character's table has 24 entries, the guide's one (frames 0 to 59, looping).
inline constexpr int32_t CHARACTER_ANIMATION_ENTRIES = 24;
inline constexpr int32_t GUIDE_ANIMATION_ENTRIES = 1;

// The character's part objects, found by name when its profile loads (-1 for a missing one).
enum CHARACTER_PART_ENUM : int32_t {
    CHAR_PART_HEAD = 0,
    CHAR_PART_HELMET,
    CHAR_PART_ARMOR,
    CHAR_PART_TORSO,
    CHAR_PART_BICEP_LEFT,
    CHAR_PART_FOREARM_LEFT,
    CHAR_PART_BICEP_RIGHT,
    CHAR_PART_FOREARM_RIGHT,
    CHAR_PART_THIGH_LEFT,
    CHAR_PART_BOOT_LEFT,
    CHAR_PART_THIGH_RIGHT,
    CHAR_PART_BOOT_RIGHT,
    CHAR_PART_CAPE,
    CHAR_PART_WING_LEFT,
    CHAR_PART_WING_RIGHT,
    CHAR_PART_MACE,
    CHAR_PART_HANDLE,
    CHAR_PART_SPIKE,
    CHAR_PART_LINK,
    CHAR_PART_CANNON,
    CHAR_PART_SHIELD,
    CHAR_PART_COUNT,
};

// Object indices of the parts in the character model.
extern int32_t g_aCharacterParts[CHAR_PART_COUNT];
// The object name of a part ("head" ... "shield"); null out of range.
const char* G_GetCharacterPartName(int32_t nPart);
// The character's table as the loader fills it (24 entries).
const PROFILE_ANIMATION_TYPE* G_GetCharacterAnimationTable();

// True when the slot's model is created and its table is present (null: false).
bool G_IsProfileLoaded(const PROFILE_TYPE* pSlot);
// Entry nId of a loaded slot's table; null when the slot is not loaded or nId is outside 0 .. nCount - 1.
const PROFILE_ANIMATION_TYPE* G_GetProfileAnimation(const PROFILE_TYPE* pSlot, int32_t nId, int32_t nCount);

// Installs the guide-profile services (G_FillProfileServices), then loads
// profile_dir\character\character.v3d (textures into the game texture pool), the character body, the
// animation table and the part table. 1; 3 for a null slot; 17 out of memory; 0 when the scene, the
// model or the body cannot be made.
int G_LoadCharacterProfile(PROFILE_TYPE* pSlot);
// Loads profile_dir\fairy\fairy.v3d and its one-entry table. 1, 3, 17 or 0 as above.
int G_LoadGuideProfile(PROFILE_TYPE* pSlot);
// Whether the guide slot is loaded.
bool G_IsGuideProfileLoaded();
// Frees and reloads every loaded profile (character, guide, enemy kinds); the last loader's result, 1 when
// none ran. A failing character or guide reload ends it at once.
int G_ReloadProfiles();
// Frees the slot's model (with its textures) and data and leaves both words null; null does nothing.
void G_FreeProfileSlot(PROFILE_TYPE* pSlot);

// Fills the guide-profile entries of a services table (the rest is left as it is). G_LoadCharacterProfile
// installs them into the table in use.
void G_FillProfileServices(ENTITY_SERVICES_TYPE* pServices);

#endif
