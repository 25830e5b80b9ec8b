/*
 * Checks that CRandom is deterministic and that CPrimeSearch visits indexes in a fixed order. For
 * CRandom, fixed seeds must give known draws, Random(0) must return 0 without using up a draw, and
 * a copied generator must continue the same sequence. For CPrimeSearch, each index below the count
 * is visited once, the pass ends on 0, and then -1 follows until a restart replays the same order.
 * Counts outside 1 to MaxSearch() are refused.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/vxc_random.h"

namespace {

std::vector<uint32_t> Draw(CRandom& random, uint32_t n, int nCount) {
    std::vector<uint32_t> aValues;
    for (int i = 0; i < nCount; ++i) aValues.push_back(random.Random(n));
    return aValues;
}

// The 30000 cap is above MaxSearch() (24509), so a search that never returns -1 fails the size
// checks instead of looping forever.
std::vector<int> FullPass(CPrimeSearch& search) {
    std::vector<int> aOrder;
    for (int i = 0; i < 30000; ++i) {
        int n = search.GetNext();
        if (n < 0) break;
        aOrder.push_back(n);
    }
    return aOrder;
}

}  // namespace

TEST(Random, ReferenceSequences) {
    CRandom random;
    random.SetRandomSeed(1);
    EXPECT_EQ(Draw(random, 4294967294u, 3), (std::vector<uint32_t>{4273825587u, 1298206869u, 4017575453u}));
    random.SetRandomSeed(1);
    EXPECT_EQ(Draw(random, 99, 5), (std::vector<uint32_t>{87, 69, 53, 3, 38}));
    EXPECT_EQ(random.GetRandomSeed(), 1u);
    EXPECT_EQ(CRandom::GetDefRandomSeed(), 1u);

    // The seed a generator takes when it is asked before it was ever seeded.
    random.SetRandomSeed(4537);
    EXPECT_EQ(Draw(random, 4294967294u, 3), (std::vector<uint32_t>{2168868642u, 2591184538u, 1812076539u}));
}

TEST(Random, SameSeedSameSequenceAndZeroDoesNotAdvance) {
    CRandom a;
    CRandom b;
    a.SetRandomSeed(777);
    b.SetRandomSeed(777);
    EXPECT_EQ(a.Random(0), 0u);
    EXPECT_EQ(a.Random(0), 0u);
    // Past the first regeneration of the state, too.
    EXPECT_EQ(Draw(a, 1000, 700), Draw(b, 1000, 700));

    // The copy takes over the generator's current state, so both objects must give the same next
    // ten draws.
    CRandom copy = a;
    EXPECT_EQ(Draw(copy, 50, 10), Draw(a, 50, 10));
}

TEST(Random, LargestRangeReturnsTheTemperedValue) {
    CRandom random;
    random.SetRandomSeed(1);
    // Random(4294967294) reduces modulo 2^32 - 1, which changes no value below it.
    EXPECT_EQ(random.Random(4294967295u), 4273825587u);
    for (uint32_t n : {1u, 6u, 100u}) {
        // EXPECT_LE allows n itself, so Random(n) may return any value from 0 to n inclusive.
        for (int i = 0; i < 200; ++i) EXPECT_LE(random.Random(n), n);
    }
}

TEST(PrimeSearch, VisitsEveryIndexOnceThenStops) {
    CPrimeSearch search(10);
    std::vector<int> aOrder = FullPass(search);
    ASSERT_EQ(aOrder.size(), 10u);
    EXPECT_EQ(std::set<int>(aOrder.begin(), aOrder.end()), (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(aOrder.back(), 0);
    EXPECT_TRUE(search.IsDone());
    EXPECT_EQ(search.GetNext(), -1);

    // A restart gives the same order again.
    search.Restart();
    EXPECT_FALSE(search.IsDone());
    EXPECT_EQ(FullPass(search), aOrder);

    // Restarting through GetNext in the middle of a pass.
    search.Restart();
    search.GetNext();
    search.GetNext();
    // With true, GetNext starts the pass over before returning, so it gives the first index even
    // after two draws.
    EXPECT_EQ(search.GetNext(true), aOrder[0]);

    for (int n : {1, 242, 24509}) {
        CPrimeSearch other(n);
        std::vector<int> aAll = FullPass(other);
        EXPECT_EQ(static_cast<int>(std::set<int>(aAll.begin(), aAll.end()).size()), n) << n;
        EXPECT_EQ(static_cast<int>(aAll.size()), n) << n;
    }
}

TEST(PrimeSearch, RefusesCountsOutsideItsTable) {
    CPrimeSearch search;
    EXPECT_TRUE(search.IsDone());
    EXPECT_EQ(search.GetNext(), -1);
    EXPECT_EQ(CPrimeSearch::MaxSearch(), 24509);
    // 24510 is one past MaxSearch(); 0 and negative counts are refused as well.
    EXPECT_FALSE(search.Start(24510));
    EXPECT_FALSE(search.Start(0));
    EXPECT_FALSE(search.Start(-3));
    EXPECT_EQ(search.GetNext(), -1);
    EXPECT_TRUE(search.Start(3));
    EXPECT_FALSE(search.Start(24510));
    EXPECT_EQ(search.GetNext(), -1);  // a refused start leaves the search inactive

    EXPECT_EQ(CPrimeSearch::prime_array[52], 241);
    EXPECT_EQ(CPrimeSearch::prime_array[53], 5003);
    // The last nonzero table entry equals MaxSearch(), and the zero entry after it ends the table.
    EXPECT_EQ(CPrimeSearch::prime_array[132], 24509);
    EXPECT_EQ(CPrimeSearch::prime_array[133], 0);
}
