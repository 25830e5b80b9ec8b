// The inventory, the item table and the level list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "game/play/play_items.h"

namespace {

// One give case per row. pfnBefore sets up the counters, G_GiveItem runs once, and pfnCheck reads
// the result. szName becomes the instance name.
struct GiveRow {
    const char* szName;
    uint8_t nItem;
    void (*pfnBefore)(INVENTORY_TYPE* p);
    void (*pfnCheck)(const INVENTORY_TYPE& inv);
};

class ItemGive : public ::testing::TestWithParam<GiveRow> {};

TEST_P(ItemGive, GivesByTheTable) {
    INVENTORY_TYPE inv;
    // Each run starts from the starting inventory, so pfnBefore changes only what its case needs.
    G_InitInventory(&inv);
    GetParam().pfnBefore(&inv);
    G_GiveItem(&inv, GetParam().nItem);
    GetParam().pfnCheck(inv);
}

// The rows pin caps and bonuses. A golden star at 24 stars gives 29, so the level cap is tested
// before adding. At 25 the level count stays while the total still grows, by 1 or by 5. Lives stop
// at 99 and keys at 9. A red potion adds 16, capped at 50, so 10 becomes 26 and 40 becomes 50. A
// purple potion fills to 50. Boots, and slot 31 with no name, only set their owned flag.
INSTANTIATE_TEST_SUITE_P(
    Rows, ItemGive,
    ::testing::Values(
        GiveRow{"GoldenStarAt24", ITEM_GOLDEN_STAR, [](INVENTORY_TYPE* p) { p->aLevels[0].nStars = 24; p->nTotalStars = 24; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.aLevels[0].nStars, 29); EXPECT_EQ(i.nTotalStars, 29u); }},
        GiveRow{"StarAt25", ITEM_STAR, [](INVENTORY_TYPE* p) { p->aLevels[0].nStars = 25; p->nTotalStars = 40; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.aLevels[0].nStars, 25); EXPECT_EQ(i.nTotalStars, 41u); }},
        GiveRow{"GoldenStarAt25", ITEM_GOLDEN_STAR, [](INVENTORY_TYPE* p) { p->aLevels[0].nStars = 25; p->nTotalStars = 40; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.aLevels[0].nStars, 25); EXPECT_EQ(i.nTotalStars, 45u); }},
        GiveRow{"MindstoneAt98", ITEM_MINDSTONE, [](INVENTORY_TYPE* p) { p->nLives = 98; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.nLives, 99); }},
        GiveRow{"MindstoneAt99", ITEM_MINDSTONE, [](INVENTORY_TYPE* p) { p->nLives = 99; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.nLives, 99); }},
        GiveRow{"KeyAt8", ITEM_KEY, [](INVENTORY_TYPE* p) { p->aLevels[0].nKeys = 8; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.aLevels[0].nKeys, 9); }},
        GiveRow{"KeyAt9", ITEM_KEY, [](INVENTORY_TYPE* p) { p->aLevels[0].nKeys = 9; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.aLevels[0].nKeys, 9); }},
        GiveRow{"RedPotionAt40", ITEM_RED_POTION, [](INVENTORY_TYPE* p) { p->nHealth = 40; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.nHealth, 50); }},
        GiveRow{"RedPotionAt10", ITEM_RED_POTION, [](INVENTORY_TYPE* p) { p->nHealth = 10; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.nHealth, 26); }},
        GiveRow{"PurplePotionAt1", ITEM_PURPLE_POTION, [](INVENTORY_TYPE* p) { p->nHealth = 1; },
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.nHealth, 50); }},
        GiveRow{"BootsOnlyOwned", ITEM_BOOTS, [](INVENTORY_TYPE*) {},
                [](const INVENTORY_TYPE& i) {
                    EXPECT_EQ(i.aOwned[ITEM_BOOTS], 1);
                    EXPECT_EQ(i.nHealth, 50);
                    EXPECT_EQ(i.nLives, 5);
                    EXPECT_EQ(i.nTotalStars, 0u);
                }},
        GiveRow{"EmptyRow31Owned", 31, [](INVENTORY_TYPE*) {},
                [](const INVENTORY_TYPE& i) { EXPECT_EQ(i.aOwned[31], 1); }}),
    [](const ::testing::TestParamInfo<GiveRow>& info) { return std::string(info.param.szName); });

// The inventory is filled with 0xAB first, so each checked field proves it was written. Only the
// light tunic is owned at the start. The call with null is expected simply to return.
TEST(Items, StartingInventory) {
    INVENTORY_TYPE inv;
    memset(&inv, 0xAB, sizeof(inv));
    G_InitInventory(&inv);
    EXPECT_EQ(inv.nHealth, 50);
    EXPECT_EQ(inv.nMaxHealth, 50);
    EXPECT_EQ(inv.nLives, 5);
    EXPECT_EQ(inv.nCurrentLevel, 0);
    EXPECT_EQ(inv.nTotalStars, 0u);
    for (int i = 0; i < ITEM_SLOT_COUNT; ++i) EXPECT_EQ(inv.aOwned[i], i == ITEM_LIGHT_TUNIC ? 1 : 0) << i;
    for (const INVENTORY_LEVEL_TYPE& level : inv.aLevels) {
        EXPECT_EQ(level.nStars, 0);
        EXPECT_EQ(level.nKeys, 0);
    }
    G_InitInventory(nullptr);
}

// Item numbers at or past ITEM_SLOT_COUNT leave every byte unchanged, which memcmp against a copy
// checks. Both give calls accept a null inventory.
TEST(Items, OutOfRangeAndNullChangeNothing) {
    INVENTORY_TYPE inv;
    G_InitInventory(&inv);
    INVENTORY_TYPE before = inv;
    G_GiveItem(&inv, ITEM_SLOT_COUNT);
    G_GiveItem(&inv, 255);
    EXPECT_EQ(memcmp(&inv, &before, sizeof(inv)), 0);
    G_GiveItem(nullptr, ITEM_STAR);
    G_GiveAllItems(nullptr);
}

// Giving all items sets every owned flag but applies no effects. Health stays at 7 instead of
// being refilled, and lives stay at 5.
TEST(Items, GiveAllSetsOwnedAndKeepsCounters) {
    INVENTORY_TYPE inv;
    G_InitInventory(&inv);
    inv.nHealth = 7;
    G_GiveAllItems(&inv);
    for (uint8_t nOwned : inv.aOwned) EXPECT_EQ(nOwned, 1);
    EXPECT_EQ(inv.nHealth, 7);
    EXPECT_EQ(inv.nLives, 5);
}

// Names come in a display form and a lower-case form without spaces. Slots 19 and 31 have no name
// and 32 is out of range, so all three give null.
TEST(Items, Names) {
    EXPECT_STREQ(G_GetItemName(ITEM_STAR, true), "Star");
    EXPECT_STREQ(G_GetItemName(ITEM_STAR, false), "star");
    EXPECT_STREQ(G_GetItemName(ITEM_SUNSTONE4, true), "Sunstone Piece #4");
    EXPECT_STREQ(G_GetItemName(ITEM_MAGIC_SHOT, false), "magicshot");
    EXPECT_EQ(G_GetItemName(19, true), nullptr);
    EXPECT_EQ(G_GetItemName(31, false), nullptr);
    EXPECT_EQ(G_GetItemName(32, true), nullptr);
}

// Only two levels are listed, at indexes 0 and 1. The password table covers 22 map names, each
// exactly LEVEL_PASSWORD_LENGTH digits from 0 to 3, all of them distinct.
TEST(Levels, ListAndPasswords) {
    EXPECT_EQ(G_GetLevelCount(), 2);
    EXPECT_STREQ(G_GetLevelName(0), "gardens_01");
    EXPECT_STREQ(G_GetLevelName(1), "gardens_02");
    EXPECT_EQ(G_GetLevelName(2), nullptr);
    EXPECT_EQ(G_GetLevelName(-1), nullptr);

    const char* const aMaps[] = {"gardens_01", "gardens_02", "gardens_03", "gardens_04", "carnival_01", "carnival_02",
                                 "carnival_03", "city_01",   "city_02",    "swamp_01",   "swamp_02",    "lava_01",
                                 "lava_02",    "lava_03",    "stars_01",   "stars_02",   "time_01",     "time_02",
                                 "sky_01",     "sky_02",     "moon_01",    "moon_02"};
    std::set<std::string> passwords;
    for (const char* szMap : aMaps) {
        const char* szPassword = G_GetLevelPassword(szMap);
        ASSERT_NE(szPassword, nullptr) << szMap;
        ASSERT_EQ(strlen(szPassword), static_cast<size_t>(LEVEL_PASSWORD_LENGTH)) << szMap;
        EXPECT_EQ(strspn(szPassword, "0123"), static_cast<size_t>(LEVEL_PASSWORD_LENGTH)) << szMap;
        passwords.insert(szPassword);
    }
    EXPECT_EQ(passwords.size(), 22u);
    // Names match exactly, so upper case, an unknown map, the empty string and null all give null.
    EXPECT_EQ(G_GetLevelPassword("GARDENS_01"), nullptr);
    EXPECT_EQ(G_GetLevelPassword("gardens_05"), nullptr);
    EXPECT_EQ(G_GetLevelPassword(""), nullptr);
    EXPECT_EQ(G_GetLevelPassword(nullptr), nullptr);
}

}  // namespace
