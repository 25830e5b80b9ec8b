// The memory manager behind every allocation of the libraries and the game.
#ifndef VXC_MEMORY_H
#define VXC_MEMORY_H

#include "core/vxc_api.h"

// A caller's request for one partition.
struct PARTITION_TYPE {
    uint32_t nSize;       // bytes
    uint32_t nMaxBlocks;  // size of its block table
};

class VXC_API CMemoryManager {
public:
    CMemoryManager();
    CMemoryManager(const CMemoryManager& other);
    CMemoryManager& operator=(const CMemoryManager& other);
    ~CMemoryManager();

    int Init(uint8_t nStartValue, uint8_t nPartitionCount, const PARTITION_TYPE* pPartitions);
    void Destroy();

    // Zero-filled block of nSize bytes (two more are reserved); null when none can be had.
    void* Alloc(uint32_t nSize);
    void* AllocArray(uint32_t nElementSize, uint32_t nCount);
    void Free(void* pBlock);

    bool IsInit() const { return m_bInit; }

private:
    bool m_bInit = false;
};

VXC_API CMemoryManager* G_GetMemoryManager();

#endif
