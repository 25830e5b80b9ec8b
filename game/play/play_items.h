// Items and the character's inventory: the item table of the console's "give" command and the HUD, and the
// level list of this build with the level passwords of the front end's password page.
#ifndef PLAY_ITEMS_H
#define PLAY_ITEMS_H

#include <cstdint>

enum ITEM_ENUM : uint8_t {
    ITEM_STAR = 0,
    ITEM_GOLDEN_STAR = 1,
    ITEM_MINDSTONE = 2,
    ITEM_KEY = 3,
    ITEM_RED_POTION = 4,
    ITEM_PURPLE_POTION = 5,
    ITEM_BOOTS = 6,
    ITEM_GAUNTLET = 7,
    ITEM_LANTERN = 8,
    ITEM_WINGS = 9,
    ITEM_LIGHT_TUNIC = 10,
    ITEM_HEAVY_TUNIC = 11,
    ITEM_MACE = 12,
    ITEM_MAGIC_SHOT = 13,
    ITEM_CANNON = 14,
    ITEM_SUNSTONE1 = 15,
    ITEM_SUNSTONE2 = 16,
    ITEM_SUNSTONE3 = 17,
    ITEM_SUNSTONE4 = 18,
};

// Item ids are below this; the table rows 19 to 31 are empty.
constexpr int ITEM_SLOT_COUNT = 32;
constexpr int INVENTORY_LEVEL_COUNT = 64;

struct INVENTORY_LEVEL_TYPE {
    uint8_t nStars;
    uint8_t nKeys;
};

// The character's possessions and progress.
struct INVENTORY_TYPE {
    INVENTORY_LEVEL_TYPE aLevels[INVENTORY_LEVEL_COUNT];
    uint8_t aOwned[ITEM_SLOT_COUNT];
    int32_t nHealth;
    int32_t nMaxHealth;
    uint8_t nCurrentLevel;
    uint8_t nLives;
    uint32_t nTotalStars;
};

// The character's inventory.
extern INVENTORY_TYPE g_Inventory;

// Stars a level record counts up to: a star or golden star given below it adds (so a golden star at 24
// gives 29), at or above it only the total grows.
constexpr int INVENTORY_LEVEL_STAR_LIMIT = 25;
constexpr int INVENTORY_MAX_LIVES = 99;
constexpr int INVENTORY_MAX_KEYS = 9;
constexpr int INVENTORY_START_HEALTH = 50;
constexpr int INVENTORY_START_LIVES = 5;

// Resets the record: all zero, light tunic owned, health and maximum 50, 5 lives; for the character's
// inventory the current weapon becomes the Mace (not given). Null does nothing.
void G_InitInventory(INVENTORY_TYPE* pInventory);
// Gives one item. Stars and golden stars count in the current level's record (record 0 serves every level)
// and always in the total; a mindstone adds a life up to 99, a key a level key up to 9; the red potion
// heals a third of the maximum (truncated, 16 of 50), the purple potion all of it; every other id only
// sets its owned flag. A null inventory or an id of 32 and more does nothing.
void G_GiveItem(INVENTORY_TYPE* pInventory, uint8_t nItem);
// Marks all 32 items owned; the counters stay.
void G_GiveAllItems(INVENTORY_TYPE* pInventory);
// The display name (bDisplay true) or the console give name; null for ids of 32 and more and empty rows.
const char* G_GetItemName(uint8_t nItem, bool bDisplay);

// Password length: exactly 8 digits 0 to 3.
constexpr int LEVEL_PASSWORD_LENGTH = 8;

// Playable levels of this build (2: "gardens_01" and "gardens_02").
int G_GetLevelCount();
// The map name of a playable level; null for other indices.
const char* G_GetLevelName(int nIndex);
// The password of the named map (compared exactly), or null for a map the table does not know. The table
// holds 22 maps, more than this build plays.
const char* G_GetLevelPassword(const char* szMapName);

#endif
