/*
 * Tests CMemoryManager, which serves allocations from one region split into partitions placed back
 * to back, each with a block table of fixed size. Allocation happens in the active partition. Each
 * request takes two bytes more than asked, goes first into a free block big enough to hold it
 * whole, and otherwise is appended at the partition's tail. Freed blocks are zero-filled before
 * they are handed out again. Without partitions, and for size 0, requests are served from the
 * heap, and Free sends such pointers back to the heap. The tests pin byte offsets, counts and
 * return codes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/vxc_memory.h"

namespace {

// Checks n bytes, so callers can cover the two extra bytes of a block or a whole reused block.
bool AllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

// A manager with one partition of 100 bytes and 10 blocks.
class OnePartition : public ::testing::Test {
protected:
    void SetUp() override {
        // A partition of 100 bytes and a table of 10 blocks. Alloc(48) takes 50 bytes at offset 0,
        // so m_pStart is also the partition's start.
        PARTITION_TYPE part = {100, 10};
        ASSERT_EQ(m_Mgr.Init(7, 1, &part), 1);
        m_pStart = static_cast<unsigned char*>(m_Mgr.Alloc(48));
        ASSERT_NE(m_pStart, nullptr);
    }
    CMemoryManager m_Mgr;
    unsigned char* m_pStart = nullptr;
};

}  // namespace

TEST(MemoryManager, UninitialisedServesFromTheHeap) {
    CMemoryManager mgr;
    EXPECT_FALSE(mgr.IsInit());
    unsigned char* p = static_cast<unsigned char*>(mgr.Alloc(10));
    ASSERT_NE(p, nullptr);
    // Heap blocks are zero-filled too, including the two extra bytes.
    EXPECT_TRUE(AllZero(p, 12));  // two bytes more than asked, all zero
    // A heap pointer lies outside any partition, so it is never valid.
    EXPECT_FALSE(mgr.IsPtrValid(p));
    mgr.Free(p);
    mgr.Free(nullptr);
    // Every partition operation on an uninitialised manager returns 15.
    EXPECT_EQ(mgr.SetActivePartition(0), 15);
    EXPECT_EQ(mgr.ClearPartition(0), 15);
    EXPECT_EQ(mgr.GetPartitionCount(), 0);
    EXPECT_EQ(mgr.GetAllocSize(), 0u);
    EXPECT_EQ(mgr.GetPendingSize(), 0u);
    EXPECT_EQ(mgr.GetBytesLeft(), 0u);
    EXPECT_EQ(mgr.GetBlockCount(), 0u);
    EXPECT_EQ(G_GetMemoryManager(), &g_mMemMgr);
}

TEST(MemoryManager, InitRefusesEmptyRequests) {
    CMemoryManager mgr;
    PARTITION_TYPE zero[2] = {{0, 4}, {0, 4}};
    PARTITION_TYPE one = {64, 4};
    // Init returns 3 for a count of zero, a null array, and partitions that all have size 0, and
    // the manager stays uninitialised.
    EXPECT_EQ(mgr.Init(0, 0, &one), 3);
    EXPECT_EQ(mgr.Init(0, 1, nullptr), 3);
    EXPECT_EQ(mgr.Init(0, 2, zero), 3);
    EXPECT_FALSE(mgr.IsInit());
    EXPECT_EQ(mgr.GetPartitionCount(), 0);
}

TEST(MemoryManager, InitRefusesARegionBeyond32Bits) {
    CMemoryManager mgr;
    // 0xFFFFFFF0 plus 0x100 is 0x1000000F0, which does not fit in 32 bits, so Init returns 17.
    PARTITION_TYPE parts[2] = {{0xFFFFFFF0u, 1}, {0x100u, 1}};
    EXPECT_EQ(mgr.Init(0, 2, parts), 17);
    EXPECT_FALSE(mgr.IsInit());
    void* p = mgr.Alloc(4);  // still works from the heap
    EXPECT_NE(p, nullptr);
    mgr.Free(p);
}

TEST_F(OnePartition, FirstFitWithExactOffsets) {
    EXPECT_TRUE(m_Mgr.IsInit());
    EXPECT_EQ(m_Mgr.GetPartitionCount(), 1);
    EXPECT_EQ(m_Mgr.GetAllocSize(), 100u);
    EXPECT_EQ(m_Mgr.GetPartitionAllocSize(), 100u);
    EXPECT_EQ(m_Mgr.GetBlockCount(), 10u);
    EXPECT_TRUE(m_Mgr.IsPtrValid(m_pStart));
    // Validity covers the whole range including its end, so m_pStart + 100 passes and m_pStart +
    // 101 fails.
    EXPECT_TRUE(m_Mgr.IsPtrValid(m_pStart + 100));  // the byte just past the end counts
    EXPECT_FALSE(m_Mgr.IsPtrValid(m_pStart + 101));

    unsigned char* pSecond = static_cast<unsigned char*>(m_Mgr.Alloc(28));
    // Alloc(28) takes 30 bytes placed right after the first block of 50. That leaves 100 - 80 = 20
    // bytes and 8 of the 10 table entries.
    EXPECT_EQ(pSecond, m_pStart + 50);
    EXPECT_EQ(m_Mgr.GetBytesLeft(), 20u);
    EXPECT_EQ(m_Mgr.GetBlocksLeft(), 8u);

    m_Mgr.Free(m_pStart);
    // Freeing the 50-byte block gives 70 bytes and 9 entries.
    EXPECT_EQ(m_Mgr.GetBytesLeft(), 70u);
    EXPECT_EQ(m_Mgr.GetBlocksLeft(), 9u);
    // Alloc(58) needs 60 bytes, which fits neither the 20-byte tail nor the 50-byte freed block.
    EXPECT_EQ(m_Mgr.Alloc(58), nullptr);  // the tail has 20 bytes; the freed 50 are too small
    // Alloc(40) needs 42 bytes, which fits the 50-byte block. The whole block is used, so 20 bytes
    // remain, not 28.
    EXPECT_EQ(m_Mgr.Alloc(40), m_pStart);  // the freed block is taken whole
    EXPECT_EQ(m_Mgr.GetBytesLeft(), 20u);
}

TEST_F(OnePartition, BlocksAreZeroFilledAgainAfterFree) {
    memset(m_pStart, 0xAB, 50);
    m_Mgr.Free(m_pStart);
    unsigned char* p = static_cast<unsigned char*>(m_Mgr.Alloc(10));
    // Alloc(10) needs 12 bytes, and the first fit is the freed block at offset 0.
    ASSERT_EQ(p, m_pStart);
    EXPECT_TRUE(AllZero(p, 50));
}

TEST_F(OnePartition, FreeingAForeignOrStaleAddressChangesNothing) {
    // An address inside a block, or a block that is already free, changes neither bytes nor
    // entries, so the counts come back to exactly 100 and 10.
    m_Mgr.Free(m_pStart + 1);
    m_Mgr.Free(m_pStart);
    m_Mgr.Free(m_pStart);  // already free
    EXPECT_EQ(m_Mgr.GetBytesLeft(), 100u);
    EXPECT_EQ(m_Mgr.GetBlocksLeft(), 10u);
}

TEST_F(OnePartition, SizesThatWouldOverflowAreRefused) {
    // Computed in 32 bits, size + 2 would wrap to a tiny block.
    EXPECT_EQ(m_Mgr.Alloc(0xFFFFFFFFu), nullptr);
    // 0xFFFFFFFE + 2 wraps to 0 and 0xFFFFFFFF + 2 wraps to 1, so both must be refused before the
    // addition.
    EXPECT_EQ(m_Mgr.Alloc(0xFFFFFFFEu), nullptr);
    EXPECT_EQ(m_Mgr.AllocArray(0x10000u, 0x10000u), nullptr);  // product 2^32
    EXPECT_EQ(m_Mgr.AllocArray(0x80000001u, 2u), nullptr);     // product wraps to 2
    // Refused requests take nothing, so 50 bytes are still left.
    EXPECT_EQ(m_Mgr.GetBytesLeft(), 50u);
    // 4 × 5 = 20 bytes, plus 2, makes 22, placed at the tail right after the first block.
    void* p = m_Mgr.AllocArray(4, 5);
    EXPECT_EQ(p, m_pStart + 50);

    CMemoryManager heap;
    EXPECT_EQ(heap.Alloc(0xFFFFFFFEu), nullptr);
    EXPECT_EQ(heap.AllocArray(0xFFFFFFFFu, 0xFFFFFFFFu), nullptr);
    EXPECT_EQ(heap.AllocArray(0x7FFFFFFFu, 2u), nullptr);
}

TEST_F(OnePartition, HeapBlocksGoBackToTheHeap) {
    // A zero-size request comes from the heap also when partitions exist; freeing it must not leak
    // (the leak checker of the test build would report it).
    unsigned char* p = static_cast<unsigned char*>(m_Mgr.Alloc(0));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(m_Mgr.IsPtrValid(p));
    EXPECT_TRUE(AllZero(p, 2));
    m_Mgr.Free(p);

    CMemoryManager mgr;
    void* pEarly = mgr.Alloc(16);  // handed out before the partitions existed
    PARTITION_TYPE part = {32, 2};
    ASSERT_EQ(mgr.Init(0, 1, &part), 1);
    // Freeing a heap pointer after Init goes back to the heap and leaves the new partition's 32
    // bytes untouched.
    mgr.Free(pEarly);
    EXPECT_EQ(mgr.GetBytesLeft(), 32u);
}

TEST(MemoryManager, TableCapacityLimitsAppendedBlocks) {
    CMemoryManager mgr;
    PARTITION_TYPE part = {1000, 2};
    ASSERT_EQ(mgr.Init(0, 1, &part), 1);
    EXPECT_NE(mgr.Alloc(1), nullptr);
    EXPECT_NE(mgr.Alloc(1), nullptr);
    // The table holds two blocks, so the third request fails although 1000 - 3 - 3 = 994 bytes
    // remain.
    EXPECT_EQ(mgr.Alloc(1), nullptr);
    EXPECT_EQ(mgr.GetBlocksLeft(), 0u);
    EXPECT_EQ(mgr.GetBytesLeft(), 994u);
}

TEST(MemoryManager, PartitionsLieBackToBackAndClearAlone) {
    CMemoryManager mgr;
    PARTITION_TYPE parts[3] = {{64, 4}, {32, 4}, {16, 1}};
    ASSERT_EQ(mgr.Init(0, 3, parts), 1);
    // 64 + 32 + 16 = 112. An out-of-range index returns 3 and leaves partition 0 active.
    EXPECT_EQ(mgr.GetAllocSize(), 112u);
    EXPECT_EQ(mgr.SetActivePartition(3), 3);
    EXPECT_EQ(mgr.GetActivePartition(), 0);

    unsigned char* p0 = static_cast<unsigned char*>(mgr.Alloc(8));
    ASSERT_EQ(mgr.SetActivePartition(1), 1);
    EXPECT_EQ(mgr.GetPartitionAllocSize(), 32u);
    unsigned char* p1 = static_cast<unsigned char*>(mgr.Alloc(8));
    ASSERT_EQ(mgr.SetActivePartition(2), 1);
    // 14 + 2 = 16 bytes fill partition 2 exactly. Partitions start at offsets 0, 64 and 96.
    unsigned char* p2 = static_cast<unsigned char*>(mgr.Alloc(14));
    EXPECT_EQ(p1, p0 + 64);
    EXPECT_EQ(p2, p0 + 96);
    EXPECT_EQ(mgr.GetBytesLeft(), 0u);
    memset(p0, 1, 10);
    memset(p1, 2, 10);

    // Only partition 1 is cleared, and its bytes are zeroed. An index of 9 is out of range and
    // returns 3.
    EXPECT_EQ(mgr.ClearPartition(1), 1);
    EXPECT_EQ(mgr.ClearPartition(9), 3);
    EXPECT_TRUE(AllZero(p1, 10));
    EXPECT_EQ(p0[0], 1);  // the other partitions keep their blocks
    ASSERT_EQ(mgr.SetActivePartition(1), 1);
    EXPECT_EQ(mgr.GetBytesLeft(), 32u);
    EXPECT_EQ(mgr.GetBlocksLeft(), 4u);
    // 30 + 2 = 32 bytes, appended at offset 0 of the cleared partition.
    EXPECT_EQ(mgr.Alloc(30), p1);  // appended anew from the partition's start
    ASSERT_EQ(mgr.SetActivePartition(0), 1);
    // Partition 0 still holds its 10-byte block: 64 - 10 = 54.
    EXPECT_EQ(mgr.GetBytesLeft(), 54u);

    mgr.Destroy();
    EXPECT_FALSE(mgr.IsInit());
    EXPECT_EQ(mgr.GetPartitionCount(), 0);
    EXPECT_EQ(mgr.SetActivePartition(0), 15);
}

TEST(MemoryManager, ASecondInitReplacesThePartitions) {
    // The old region and tables are freed (the leak checker of the test build would report them) and
    // the active index is kept while it still names a partition.
    CMemoryManager mgr;
    PARTITION_TYPE first[2] = {{64, 4}, {64, 4}};
    ASSERT_EQ(mgr.Init(0, 2, first), 1);
    ASSERT_EQ(mgr.SetActivePartition(1), 1);
    ASSERT_NE(mgr.Alloc(10), nullptr);
    PARTITION_TYPE second[3] = {{32, 2}, {48, 3}, {16, 1}};
    // The new total is 32 + 48 + 16 = 96. Index 1 still exists, so it stays active, and its 48
    // bytes and 3 entries are all free.
    ASSERT_EQ(mgr.Init(0, 3, second), 1);
    EXPECT_EQ(mgr.GetPartitionCount(), 3);
    EXPECT_EQ(mgr.GetAllocSize(), 96u);
    EXPECT_EQ(mgr.GetActivePartition(), 1);
    EXPECT_EQ(mgr.GetBytesLeft(), 48u);
    EXPECT_EQ(mgr.GetBlocksLeft(), 3u);
    PARTITION_TYPE one = {8, 1};
    ASSERT_EQ(mgr.Init(0, 1, &one), 1);
    EXPECT_EQ(mgr.GetActivePartition(), 0);  // index 1 no longer exists
}

TEST(MemoryManager, CopiesAreEmpty) {
    CMemoryManager mgr;
    PARTITION_TYPE part = {64, 4};
    ASSERT_EQ(mgr.Init(0, 1, &part), 1);
    // Copying or assigning gives an uninitialised manager and leaves the source as it was.
    CMemoryManager copy(mgr);
    EXPECT_FALSE(copy.IsInit());
    CMemoryManager other;
    ASSERT_EQ(other.Init(0, 1, &part), 1);
    other = mgr;
    EXPECT_FALSE(other.IsInit());
    EXPECT_TRUE(mgr.IsInit());
}

TEST(MemoryManager, SegmentConstants) {
    // Pins the segment count and three entries of the table, so any change to them fails here.
    EXPECT_EQ(CMemoryManager::m_nSegmentCount, 16u);
    EXPECT_EQ(CMemoryManager::m_nSegmentSizes[0], 1048576u);
    EXPECT_EQ(CMemoryManager::m_nSegmentSizes[13], 81788928u);
    EXPECT_EQ(CMemoryManager::m_nSegmentSizes[15], 134217728u);
}
