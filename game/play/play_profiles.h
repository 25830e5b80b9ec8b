// Profile slots: a loaded model with its animation table, for the character, the guide and the enemies.
#ifndef PLAY_PROFILES_H
#define PLAY_PROFILES_H

class CModel;

// One slot: the model (owned; null = not loaded) and its animation table (owned).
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

// Loads the character model (textures into the game texture pool) and its animation table. 1; 3 for a
// null slot; 17 out of memory; the loader's code.
int G_LoadCharacterProfile(PROFILE_TYPE* pSlot);
// Frees and reloads every loaded profile; the last result.
int G_ReloadProfiles();
// Frees the slot's model (with its textures) and data and leaves both words null; null does nothing.
void G_FreeProfileSlot(PROFILE_TYPE* pSlot);

// Empties the character, guide and enemy profile slots.
void G_ClearProfiles();

#endif
