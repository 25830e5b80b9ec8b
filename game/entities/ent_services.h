// The gameplay services the entities call: giving items, the character's inventory, sounds, drawing the
// stock items and the shell's particle sprite list. The entities reach them only through this table, so the
// gameplay and the shell can plug in their functions once they exist and tests can put recorders in.
//
// Until something installs a table the placeholders apply: nothing is given or owned, no sound plays, no
// item is drawn (result 0), no stock-items model and no sprite list exist; the guide profile is never
// loaded and loading it does nothing (result 1, no model); no enemy kind is bound (the nine callbacks other
// than ShotHit are cleared, no kind data) and no enemy profile is loaded (result 1); every kind is named
// "Unknown Enemy".
#ifndef ENT_SERVICES_H
#define ENT_SERVICES_H

#include <cstdint>

#include "engine/math/vx_vector.h"

class CEntityEnemySpawn;
class CModel;
class CTexture;

// Item ids run 0 to 18; ids 15 to 18 are the four sunstone pieces.
inline constexpr uint8_t ENTITY_ITEM_COUNT = 19;
inline constexpr uint8_t ENTITY_ITEM_STAR = 0;
inline constexpr uint8_t ENTITY_ITEM_GOLDEN_STAR = 1;
inline constexpr uint8_t ENTITY_ITEM_MINDSTONE = 2;
inline constexpr uint8_t ENTITY_ITEM_KEY = 3;
inline constexpr uint8_t ENTITY_ITEM_RED_POTION = 4;
inline constexpr uint8_t ENTITY_ITEM_PURPLE_POTION = 5;
inline constexpr uint8_t ENTITY_ITEM_SUNSTONE_FIRST = 15;
inline constexpr uint8_t ENTITY_ITEM_SUNSTONE_LAST = 18;

// Pick-up sounds.
inline constexpr uint8_t ENTITY_SOUND_GIVE_STAR = 11;
inline constexpr uint8_t ENTITY_SOUND_GIVE_KEY = 12;
inline constexpr uint8_t ENTITY_SOUND_GIVE_POTION = 13;
inline constexpr uint8_t ENTITY_SOUND_GIVE_ANY = 14;

// Entries of the particle sprite list ("twinkle.tga", "gradient.tga", "airbubble.tga", "fireball.tga",
// "snowflake.tga").
inline constexpr uint8_t ENTITY_SPRITE_COUNT = 5;
inline constexpr uint8_t ENTITY_SPRITE_AIRBUBBLE = 2;

struct ENTITY_SERVICES_TYPE {
    // Puts the item into the character's inventory.
    void (*pfnGiveItem)(uint8_t nItem);
    // 1 when the character's inventory owns the item.
    uint8_t (*pfnOwnsItem)(uint8_t nItem);
    void (*pfnPlaySound)(uint8_t nSound);
    // Draws a stock item at the position and animation frame; the draw's result (0 refused).
    int (*pfnDrawItem)(const CVector3& position, uint8_t nItem, int32_t nFrame);
    // The stock-items model's object index of the item; -1 none.
    int32_t (*pfnGetItemObject)(uint8_t nItem);
    // The stock-items model; null while not loaded.
    CModel* (*pfnGetStockItems)();
    // The particle sprite list (ENTITY_SPRITE_COUNT textures); null while not loaded.
    CTexture** (*pfnGetParticleSprites)();

    // ----- The guide profile -----
    // 1 when the guide profile slot holds a model.
    uint8_t (*pfnIsGuideProfileLoaded)();
    // Loads the guide profile into its slot: 1; 3, 17 or 0 on failure (a Guide's Create returns it).
    int (*pfnLoadGuideProfile)();
    // The guide profile's model; null while not loaded.
    CModel* (*pfnGetGuideModel)();
    // The guide's animation range (first and last frame, inclusive); 0 when the profile has none
    // (both outs then 0).
    int (*pfnGetGuideRange)(int32_t* pFirst, int32_t* pLast);

    // ----- The enemy binding -----
    // Binds kind 0 .. 15 to the host: fills its callbacks, attaches a fresh kind data record (block of the
    // core memory manager) read from the host's parameter text. 1; 17 when the record cannot be had. Any
    // other kind clears every callback but ShotHit and the record pointer: 1. The caller frees an earlier
    // record first.
    int (*pfnBindEnemyKind)(CEntityEnemySpawn* pHost, int nKind);
    // Frees the host's kind data record and clears the pointer: 1; 3 for a null host.
    int (*pfnFreeEnemyData)(CEntityEnemySpawn* pHost);
    // Makes sure the profile of the host's kind and level is loaded: 1, or the loader's result.
    int (*pfnLoadEnemyProfile)(CEntityEnemySpawn* pHost);
    // The kind's display name; "Unknown Enemy" for any other value (never null).
    const char* (*pfnGetEnemyName)(uint8_t nKind);
};

// The table in use (never null).
const ENTITY_SERVICES_TYPE* G_GetEntityServices();
// Installs a table (copied; null entries keep the placeholder of that entry); null puts every placeholder back.
void G_SetEntityServices(const ENTITY_SERVICES_TYPE* pServices);

#endif
