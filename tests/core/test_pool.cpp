/*
 * Tests CPool, a fixed set of equal-size elements handed out by GetNextItem. Freed elements are
 * reused before others, the most recently freed first, and come back zero-filled. Get returns null
 * for free or out-of-range indices. Destroy and Delete are virtual, and Init, Empty, DeleteByPtr
 * and assignment go through them. Also tests CIndexer, a cursor held between two bounds that
 * either clamps at them or wraps from one to the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/vxc_pool.h"

namespace {

// Hands out the elements in order and reports their indices (-1 for null).
std::vector<int> Take(CPool& pool, int nCalls) {
    std::vector<int> aIndices;
    for (int i = 0; i < nCalls; ++i) {
        void* p = pool.GetNextItem();
        // GetPrevIndex gives the index of the element most recently handed out, and Get of that
        // index must be the same pointer.
        aIndices.push_back(p ? pool.GetPrevIndex() : -1);
        if (p) {
            EXPECT_EQ(p, pool.Get(pool.GetPrevIndex()));
        }
    }
    return aIndices;
}

// A pool whose elements own something, as the texture and model pools do.
class CountingPool : public CPool {
public:
    // The base constructor runs Init before this class exists, so the override is not called from
    // there.
    CountingPool(int nSize, int nCount) : CPool(nSize, nCount) {}
    // The qualified call runs this class's Destroy, since a virtual call from the base destructor
    // would not reach it.
    ~CountingPool() override { CountingPool::Destroy(); }
    void Destroy() override {
        ++nDestroys;
        CPool::Destroy();
    }
    void Delete(int nIndex) override {
        aDeleted.push_back(nIndex);
        CPool::Delete(nIndex);
    }
    int nDestroys = 0;
    std::vector<int> aDeleted;
};

}  // namespace

TEST(PoolTest, HandsOutFreedElementsFirst) {
    CPool pool(8, 3);
    ASSERT_TRUE(pool.IsInit());
    EXPECT_EQ(pool.GetElementCount(), 3);
    // Three elements are handed out in order, and the fourth call fails with -1.
    EXPECT_EQ(Take(pool, 4), (std::vector<int>{0, 1, 2, -1}));

    memset(pool.Get(1), 0xAB, 8);
    pool.Delete(1);
    EXPECT_EQ(pool.Get(1), nullptr);
    EXPECT_FALSE(pool.IsActive(1));
    auto* pAgain = static_cast<unsigned char*>(pool.GetNextItem());
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pool.GetPrevIndex(), 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pAgain[i], 0) << i;  // zero-filled again

    pool.Delete(0);
    pool.Delete(2);
    // 0 and then 2 were freed, and they come back as 2 first, then 0.
    EXPECT_EQ(Take(pool, 3), (std::vector<int>{2, 0, -1}));
    EXPECT_EQ(pool.GetPrevIndex(), 0);  // unchanged by the failed call
}

TEST(PoolTest, BoundsAndBadArguments) {
    CPool pool(4, 2);
    EXPECT_EQ(pool.Get(0), nullptr);  // free
    // Out-of-range indices count as active, which a caller cannot mistake for a free slot.
    EXPECT_TRUE(pool.IsActive(-1));
    EXPECT_TRUE(pool.IsActive(2));
    EXPECT_EQ(pool.Get(-1), nullptr);
    EXPECT_EQ(pool.Get(2), nullptr);
    // Bad indices and foreign or null pointers are ignored.
    pool.Delete(-1);
    pool.Delete(5);
    int nForeign = 0;
    pool.DeleteByPtr(&nForeign);
    pool.DeleteByPtr(nullptr);

    EXPECT_FALSE(pool.Init(0, 3));
    EXPECT_FALSE(pool.Init(4, 0));
    EXPECT_TRUE(pool.IsInit());  // a refused Init leaves the pool as it was
    CPool empty;
    EXPECT_FALSE(empty.IsInit());
    EXPECT_EQ(empty.GetElementCount(), 0);
    EXPECT_EQ(empty.GetNextItem(), nullptr);
    EXPECT_TRUE(empty.IsActive(0));
}

TEST(PoolTest, CopiesTakeTheShapeNotTheContents) {
    CPool pool(4, 3);
    *static_cast<int*>(pool.GetNextItem()) = 7;
    CPool copy(pool);
    EXPECT_EQ(copy.GetElementCount(), 3);
    EXPECT_EQ(copy.Get(0), nullptr);
    // The copy's first element is index 0 and zero-filled, so it lives in separate storage.
    EXPECT_EQ(Take(copy, 1), std::vector<int>{0});
    EXPECT_EQ(*static_cast<int*>(copy.Get(0)), 0);
    EXPECT_NE(copy.Get(0), pool.Get(0));

    CPool other(16, 1);
    other = pool;
    EXPECT_EQ(other.GetElementCount(), 3);
    EXPECT_EQ(other.Get(0), nullptr);
    // Assigning an empty pool leaves an uninitialised one, and the source keeps its 7.
    other = CPool();
    EXPECT_FALSE(other.IsInit());
    EXPECT_EQ(*static_cast<int*>(pool.Get(0)), 7);
}

TEST(PoolTest, BaseOperationsReachTheOverrides) {
    CountingPool pool(4, 3);
    EXPECT_EQ(pool.nDestroys, 0);  // the base constructor's Init cannot reach the override
    void* p0 = pool.GetNextItem();
    pool.GetNextItem();
    pool.DeleteByPtr(p0);
    EXPECT_EQ(pool.aDeleted, std::vector<int>{0});

    pool.aDeleted.clear();
    pool.Empty();
    // Empty calls Delete on every index, including 2, which was never handed out.
    EXPECT_EQ(pool.aDeleted, (std::vector<int>{0, 1, 2}));

    ASSERT_TRUE(pool.Init(8, 2));
    EXPECT_EQ(pool.nDestroys, 1);
    CPool plain(4, 5);
    static_cast<CPool&>(pool) = plain;  // the object keeps its class
    // Assigning through the base calls the Destroy override once more and takes plain's count of
    // 5.
    EXPECT_EQ(pool.nDestroys, 2);
    EXPECT_EQ(pool.GetElementCount(), 5);
    CPool& base = pool;
    base.Delete(0);
    EXPECT_EQ(pool.aDeleted.back(), 0);
}

TEST(IndexerTest, Sequences) {
    struct {
        bool bWrap;
        int nStart;
        bool bUp;
        int nStep;
        int nExpected;
    } aCases[] = {
        {true, 8, true, 3, 0},   {false, 8, true, 3, 9},   {true, 0, false, 1, 9},  {false, 0, false, 1, 0},
        {true, 5, true, 4, 9},   {true, 9, true, 100, 0},  {false, 5, false, 2, 3}, {false, 2, true, -5, 0},
        {true, 2, true, -5, 9},  {false, 5, true, 0, 5},
    };
    for (const auto& c : aCases) {
        CIndexer cursor(0, 9);
        cursor.WrapMode(c.bWrap);
        cursor.SetIndex(c.nStart);
        if (c.bUp)
            cursor.GoUp(c.nStep);
        else
            cursor.GoDown(c.nStep);
        EXPECT_EQ(cursor.GetIndex(), c.nExpected)
            << (c.bWrap ? "wrap " : "") << c.nStart << (c.bUp ? " up " : " down ") << c.nStep;
    }
}

TEST(IndexerTest, BoundsAndResets) {
    CIndexer none;
    EXPECT_EQ(none.GetIndex(), 0);
    none.GoUp(1);
    EXPECT_EQ(none.GetIndex(), 0);

    CIndexer cursor(2, 6);
    // A new cursor starts at its lower bound, and SetIndex clamps into 2 to 6.
    EXPECT_EQ(cursor.GetIndex(), 2);
    cursor.SetIndex(10);
    EXPECT_EQ(cursor.GetIndex(), 6);
    cursor.SetIndex(-3);
    EXPECT_EQ(cursor.GetIndex(), 2);
    cursor.UReset();
    EXPECT_EQ(cursor.GetIndex(), 6);
    cursor.LReset();
    EXPECT_EQ(cursor.GetIndex(), 2);

    cursor.SetBounds(5, 3);  // raised to 5, then lowered to 3
    EXPECT_EQ(cursor.GetIndex(), 3);

    CIndexer copy;
    copy = cursor;
    EXPECT_EQ(copy.GetIndex(), 3);
    cursor.SetBounds(0, 100);
    cursor.WrapMode(true);
    // 3 + 0x7FFFFFFF would overflow an int. The result must still wrap to the lower bound, and
    // stepping down from 0 wraps to 100.
    cursor.GoUp(0x7FFFFFFF);  // no overflow: stepping past the top wraps
    EXPECT_EQ(cursor.GetIndex(), 0);
    cursor.GoDown(0x7FFFFFFF);
    EXPECT_EQ(cursor.GetIndex(), 100);
}
