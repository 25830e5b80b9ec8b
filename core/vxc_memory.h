// The memory manager behind every allocation of the libraries and the game.
//
// Without partitions (how the game runs it) every block comes from the general heap. With partitions, one
// zero-filled region is cut into numbered partitions, each with a fixed table of block records, and
// requests are served first-fit from the active partition; clearing a partition drops all its blocks at
// once. Every block is handed out zero-filled and is two bytes longer than asked.
#ifndef VXC_MEMORY_H
#define VXC_MEMORY_H

#include <new>

#include "core/vxc_api.h"

// A caller's request for one partition.
struct PARTITION_TYPE {
    uint32_t nSize;       // bytes
    uint32_t nMaxBlocks;  // size of its block table
};

// One entry of a partition's block table. Records are appended in address order and never removed.
struct MEMORY_BLOCK_TYPE {
    void* pAddress;
    uint32_t nSize;  // requested size plus 2
    uint8_t bInUse;
};

class VXC_API CMemoryManager {
public:
    CMemoryManager();
    // A copy is a cleared, uninitialised manager: nothing is copied.
    CMemoryManager(const CMemoryManager& other);
    // Destroys this manager's partitions; nothing is copied.
    CMemoryManager& operator=(const CMemoryManager& other);
    ~CMemoryManager();

    // 1; 3 for no partitions, a null array or a zero total size; 17 when the memory cannot be had.
    // With 3 and 17 the manager stays uninitialised and serves every request from the heap.
    int Init(uint8_t nStartValue, uint8_t nPartitionCount, const PARTITION_TYPE* pPartitions);
    // Frees the region and every table; back to the uninitialised state.
    void Destroy();

    // 1; 15 when not initialised; 3 for an index not below the partition count.
    int SetActivePartition(uint8_t nIndex);
    // Wipes one partition: every block of it is gone at once. Results as SetActivePartition.
    int ClearPartition(uint8_t nIndex);

    // Zero-filled block of nSize bytes (two more are reserved); null when none can be had. A size of 0, or
    // an uninitialised manager, takes the block from the heap.
    void* Alloc(uint32_t nSize);
    // Alloc of nElementSize * nCount; null when the product does not fit in 32 bits.
    void* AllocArray(uint32_t nElementSize, uint32_t nCount);
    // Null does nothing. With partitions, a block of a partition is wiped and kept for reuse; any other
    // block goes back to the heap.
    void Free(void* pBlock);

    // True when the address lies from the region's first byte through the byte just past its end.
    bool IsPtrValid(const void* pAddress) const;
    bool IsInit() const { return m_bInit; }
    uint8_t GetPartitionCount() const { return m_bInit ? m_nPartitionCount : 0; }
    uint8_t GetActivePartition() const { return m_nActivePartition; }
    // Total size of all partitions (0 when not initialised); both give the same.
    uint32_t GetAllocSize() const { return m_bInit ? m_nTotalSize : 0; }
    uint32_t GetPendingSize() const { return GetAllocSize(); }
    // Figures of the active partition; 0 when not initialised.
    uint32_t GetPartitionAllocSize() const;
    uint32_t GetBytesLeft() const;
    uint32_t GetBlockCount() const;
    uint32_t GetBlocksLeft() const;

    // Segment sizes of the original partition plan, exported for users; read by nothing in the system.
    static constexpr uint32_t m_nSegmentCount = 16;
    static constexpr uint32_t m_nSegmentSizes[16] = {
        1048576,  2097152,  4194304,  8388608,  12582912, 16777216, 25165824, 29360128,
        33554432, 41943040, 50331648, 62914560, 67108864, 81788928, 94371840, 134217728,
    };

private:
    void M_Clear();
    int M_CheckPartition(uint8_t nIndex) const;

    uint8_t* m_pRegion;
    MEMORY_BLOCK_TYPE** m_ppBlockTables;
    uint32_t* m_pRecordsUsed;
    uint8_t m_nStartValue;
    uint32_t* m_pRecordCapacity;
    uint32_t* m_pRecordsLeft;
    uint32_t* m_pBytesLeft;
    uint32_t m_nTotalSize;
    uint8_t m_nActivePartition;
    uint8_t m_nPartitionCount;
    uint8_t** m_ppPartitionStart;
    uint32_t* m_pPartitionSize;
    bool m_bInit;
};

// The one manager of the process.
extern VXC_API CMemoryManager g_mMemMgr;
VXC_API CMemoryManager* G_GetMemoryManager();

// An object built in a block of the process-wide memory manager; null when no block can be had. Such an
// object is ended with G_DeleteObject, which also leaves the pointer null.
template <typename T, typename... Args>
T* G_NewObject(Args&&... args) {
    void* pBlock = G_GetMemoryManager()->Alloc(sizeof(T));
    return pBlock ? new (pBlock) T(static_cast<Args&&>(args)...) : nullptr;
}
template <typename T>
void G_DeleteObject(T*& pObject) {
    if (!pObject) return;
    pObject->~T();
    G_GetMemoryManager()->Free(pObject);
    pObject = nullptr;
}

#endif
