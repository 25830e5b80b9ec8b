// The item table, the inventory operations and the level list with its password table.
#include "game/play/play_items.h"

#include <cstring>

#include "game/play/play_character.h"

// Holds the game's inventory and the static tables behind items and levels. Item ids index
// s_aItems for their display and give names. G_GiveItem turns stars, golden stars, mindstones,
// keys and potions into counts, lives or health, and marks any other id as owned. Per-level
// records are picked with nCurrentLevel modulo INVENTORY_LEVEL_COUNT. The level list is searched
// by index and the password table by map name.
INVENTORY_TYPE g_Inventory = {};

namespace {

struct ITEM_NAME_TYPE {
    const char* szDisplay;
    const char* szGive;
};

// Rows 19 to 31 have no names.
constexpr ITEM_NAME_TYPE s_aItems[ITEM_SLOT_COUNT] = {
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

// The level list holds two maps, so G_GetLevelCount returns 2; the password table is separate and
// longer.
constexpr const char* s_aLevelNames[] = {"gardens_01", "gardens_02"};
constexpr int LEVEL_COUNT = sizeof(s_aLevelNames) / sizeof(s_aLevelNames[0]);

struct LEVEL_PASSWORD_TYPE {
    const char* szMap;
    const char* szPassword;
};

// Unlock codes of the password page: plain level data, not secrets.
constexpr LEVEL_PASSWORD_TYPE s_aPasswords[] = {
    {"gardens_01", "02130312"},  {"gardens_02", "31020213"},  {"gardens_03", "22013130"},
    {"gardens_04", "10332021"},  {"carnival_01", "03211302"}, {"carnival_02", "23100231"},
    {"carnival_03", "12033310"}, {"city_01", "30122003"},     {"city_02", "21300132"},
    {"swamp_01", "02313021"},    {"swamp_02", "33021100"},    {"lava_01", "11230312"},
    {"lava_02", "20101233"},     {"lava_03", "32210023"},     {"stars_01", "00331221"},
    {"stars_02", "13002330"},    {"time_01", "21023103"},     {"time_02", "03120320"},
    {"sky_01", "30213012"},      {"sky_02", "12301201"},      {"moon_01", "23332110"},
    {"moon_02", "01012332"},
};

// The level's star count is checked against the limit before adding, so it grows only while below
// the limit. The total always grows.
void P_AddStars(INVENTORY_TYPE* pInventory, uint8_t nStars) {
    INVENTORY_LEVEL_TYPE& level = pInventory->aLevels[pInventory->nCurrentLevel % INVENTORY_LEVEL_COUNT];
    if (level.nStars < INVENTORY_LEVEL_STAR_LIMIT) level.nStars = static_cast<uint8_t>(level.nStars + nStars);
    pInventory->nTotalStars += nStars;
}

}  // namespace

void G_InitInventory(INVENTORY_TYPE* pInventory) {
    if (!pInventory) return;
    // Zeroing first means every count, flag and level record starts at 0 before the starting
    // values are set.
    memset(pInventory, 0, sizeof(*pInventory));
    pInventory->aOwned[ITEM_LIGHT_TUNIC] = 1;
    pInventory->nHealth = INVENTORY_START_HEALTH;
    pInventory->nMaxHealth = INVENTORY_START_HEALTH;
    pInventory->nLives = INVENTORY_START_LIVES;
    // A new game has the Mace as its weapon (not owned yet): a weapon kept from the last game is gone.
    if (pInventory == &g_Inventory) g_Character.nWeapon = ITEM_MACE;
}

void G_GiveItem(INVENTORY_TYPE* pInventory, uint8_t nItem) {
    if (!pInventory || nItem >= ITEM_SLOT_COUNT) return;
    // The level record is picked before the switch; only the key case uses it directly.
    INVENTORY_LEVEL_TYPE& level = pInventory->aLevels[pInventory->nCurrentLevel % INVENTORY_LEVEL_COUNT];
    switch (nItem) {
    case ITEM_STAR:
        P_AddStars(pInventory, 1);
        break;
    case ITEM_GOLDEN_STAR:
        P_AddStars(pInventory, 5);
        break;
    case ITEM_MINDSTONE:
        if (pInventory->nLives < INVENTORY_MAX_LIVES) ++pInventory->nLives;
        break;
    case ITEM_KEY:
        if (level.nKeys < INVENTORY_MAX_KEYS) ++level.nKeys;
        break;
    case ITEM_RED_POTION:
        // Adds a third of the maximum health, truncated: with a maximum of 100, 33 is added and
        // the sum is then capped at the maximum.
        pInventory->nHealth += static_cast<int32_t>(static_cast<float>(pInventory->nMaxHealth) * 0.33f);
        if (pInventory->nHealth > pInventory->nMaxHealth) pInventory->nHealth = pInventory->nMaxHealth;
        break;
    case ITEM_PURPLE_POTION:
        pInventory->nHealth = pInventory->nMaxHealth;
        break;
    default:
        // Any other id below the slot count, including the unnamed rows, is marked owned.
        pInventory->aOwned[nItem] = 1;
        break;
    }
}

void G_GiveAllItems(INVENTORY_TYPE* pInventory) {
    // memset writes 1 into every byte of aOwned; health, lives and counters stay as they were.
    if (pInventory) memset(pInventory->aOwned, 1, sizeof(pInventory->aOwned));
}

const char* G_GetItemName(uint8_t nItem, bool bDisplay) {
    // Rows past the named entries hold null pointers, so every id from 19 up gives null.
    if (nItem >= ITEM_SLOT_COUNT) return nullptr;
    return bDisplay ? s_aItems[nItem].szDisplay : s_aItems[nItem].szGive;
}

int G_GetLevelCount() { return LEVEL_COUNT; }

const char* G_GetLevelName(int nIndex) {
    return nIndex >= 0 && nIndex < LEVEL_COUNT ? s_aLevelNames[nIndex] : nullptr;
}

const char* G_GetLevelPassword(const char* szMapName) {
    if (!szMapName) return nullptr;
    // The first row whose map name matches wins. A name not in the table, or a null name, gives
    // null.
    for (const LEVEL_PASSWORD_TYPE& row : s_aPasswords) {
        if (strcmp(row.szMap, szMapName) == 0) return row.szPassword;
    }
    return nullptr;
}
