// The level-complete figures: the time, counts, reveal flags and the next password by the pending exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_world.h"

namespace {

// One case: the pending exit and next map set before the call, the map whose password is expected,
// and the expected fifth reveal flag and bonus flag.
struct SummaryCase {
    const char* szName;
    const char* szPending;
    const char* szNext;
    const char* szPasswordOf;  // the map whose password is given
    bool bReveal4;
    bool bBonus;
};

class PlayWorldSummary : public ::testing::TestWithParam<SummaryCase> {
protected:
    // Resets the shared globals the test writes, so each case and any later test start from zeroed
    // stats and empty map names.
    void TearDown() override {
        g_LevelStats = {};
        g_PendingExitMap[0] = '\0';
        g_NextMap[0] = '\0';
    }
};

TEST_P(PlayWorldSummary, GivesTheFiguresAndTheNextPassword) {
    const SummaryCase& c = GetParam();
    std::snprintf(g_PendingExitMap, LOGIC_MAP_NAME_SIZE, "%s", c.szPending);
    std::snprintf(g_NextMap, LOGIC_MAP_NAME_SIZE, "%s", c.szNext);
    // With a start of 1000 and a completion of 61000, the expected time is 60000.
    g_LevelStats.nStartTime = 1000;
    g_LevelStats.nCompleteTime = 61000;
    g_LevelStats.nEnemiesDefeated = 3;
    g_LevelStats.nStarsCollected = 17;
    // Every reveal flag is set, so the false fifth flag expected for game_exit can come only from
    // the pending exit.
    for (bool& b : g_LevelStats.abReveal) b = true;
    bool ab[6] = {};
    // Starts opposite to the expected value, so the check shows the call wrote it.
    bool bBonus = !c.bBonus;
    uint64_t nTime = 0;
    uint32_t nEnemies = 0, nStars = 0;
    // Pre-filled with "x" so a password left unwritten fails the comparison.
    char szPassword[LEVEL_PASSWORD_LENGTH + 1] = "x";
    G_GetLevelSummary(&ab[0], &ab[1], &nTime, &ab[2], &nEnemies, &ab[3], &nStars, &ab[4], szPassword, &ab[5], &bBonus);
    EXPECT_EQ(60000u, nTime);
    EXPECT_EQ(3u, nEnemies);
    EXPECT_EQ(17u, nStars);
    EXPECT_TRUE(ab[0] && ab[1] && ab[2] && ab[3] && ab[5]);
    EXPECT_EQ(c.bReveal4, ab[4]);
    EXPECT_EQ(c.bBonus, bBonus);
    // For example, "nowhere_09" expects gardens_01's password.
    const char* szExpected = G_GetLevelPassword(c.szPasswordOf);
    ASSERT_NE(nullptr, szExpected);
    EXPECT_STREQ(szExpected, szPassword);
}

// Each case's name comes from szName.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayWorldSummary,
    ::testing::Values(SummaryCase{"NextLevel", "gardens_02", "", "gardens_02", true, false},
                      SummaryCase{"Bonus", "bonus_01", "gardens_02", "gardens_02", true, true},
                      SummaryCase{"AfterTheBonus", "next_map", "gardens_02", "gardens_02", true, false},
                      SummaryCase{"UnknownMapGivesTheFirstLevels", "nowhere_09", "", "gardens_01", true, false},
                      SummaryCase{"GameExit", "game_exit", "", "gardens_01", false, false}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.szName); });

// Passes if the call returns with every pointer null.
TEST(PlayWorldSummaryNulls, AnyOutParameterMayBeNull) {
    G_GetLevelSummary(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
}

}  // namespace
