#include "core/vxc_memory.h"

#include <cstdlib>

// Heap-only manager; partitions come later.
CMemoryManager g_mMemMgr;

CMemoryManager::CMemoryManager() = default;
CMemoryManager::CMemoryManager(const CMemoryManager&) {}
CMemoryManager& CMemoryManager::operator=(const CMemoryManager&) {
    Destroy();
    return *this;
}
CMemoryManager::~CMemoryManager() { Destroy(); }

int CMemoryManager::Init(uint8_t, uint8_t nPartitionCount, const PARTITION_TYPE* pPartitions) {
    if (nPartitionCount == 0 || !pPartitions) return VXC_RESULT_BAD_PARAMS;
    return VXC_RESULT_BAD_PARAMS;
}

void CMemoryManager::Destroy() { m_bInit = false; }

void* CMemoryManager::Alloc(uint32_t nSize) { return calloc(static_cast<size_t>(nSize) + 2, 1); }

void* CMemoryManager::AllocArray(uint32_t nElementSize, uint32_t nCount) {
    uint64_t nTotal = static_cast<uint64_t>(nElementSize) * nCount;
    if (nTotal > 0xFFFFFFFDull) return nullptr;
    return Alloc(static_cast<uint32_t>(nTotal));
}

void CMemoryManager::Free(void* pBlock) { free(pBlock); }

CMemoryManager* G_GetMemoryManager() { return &g_mMemMgr; }
