#include "core/vxc_memory.h"

#include <cstdlib>
#include <cstring>

// Built when the library loads, destroyed when it unloads.
CMemoryManager g_mMemMgr;

namespace {

// Every block is two bytes longer than asked; its size must stay a 32-bit count.
constexpr uint64_t BLOCK_EXTRA = 2;
constexpr uint64_t MAX_BLOCK_SIZE = 0xFFFFFFFFull;

template <typename T>
T* HeapArray(uint32_t nCount) {
    return static_cast<T*>(calloc(nCount, sizeof(T)));
}

}  // namespace

CMemoryManager::CMemoryManager() { M_Clear(); }

CMemoryManager::CMemoryManager(const CMemoryManager&) { M_Clear(); }

CMemoryManager& CMemoryManager::operator=(const CMemoryManager&) {
    Destroy();
    return *this;
}

CMemoryManager::~CMemoryManager() { Destroy(); }

void CMemoryManager::M_Clear() {
    m_pRegion = nullptr;
    m_ppBlockTables = nullptr;
    m_pRecordsUsed = nullptr;
    m_nStartValue = 0;
    m_pRecordCapacity = nullptr;
    m_pRecordsLeft = nullptr;
    m_pBytesLeft = nullptr;
    m_nTotalSize = 0;
    m_nActivePartition = 0;
    m_nPartitionCount = 0;
    m_ppPartitionStart = nullptr;
    m_pPartitionSize = nullptr;
    m_bInit = false;
}

int CMemoryManager::Init(uint8_t nStartValue, uint8_t nPartitionCount, const PARTITION_TYPE* pPartitions) {
    if (nPartitionCount == 0 || !pPartitions) return VXC_RESULT_BAD_PARAMS;
    uint64_t nTotal = 0;
    for (uint8_t i = 0; i < nPartitionCount; ++i) nTotal += pPartitions[i].nSize;
    if (nTotal == 0) return VXC_RESULT_BAD_PARAMS;
    // The region's size is a 32-bit count.
    if (nTotal > MAX_BLOCK_SIZE) return VXC_RESULT_OUT_OF_MEMORY;
    // A second Init replaces the partitions instead of leaking them; the active index is kept.
    if (m_bInit) {
        const uint8_t nActive = m_nActivePartition;
        Destroy();
        m_nActivePartition = nActive;
    }

    m_pRegion = static_cast<uint8_t*>(malloc(static_cast<size_t>(nTotal)));
    m_ppBlockTables = HeapArray<MEMORY_BLOCK_TYPE*>(nPartitionCount);
    m_pRecordsUsed = HeapArray<uint32_t>(nPartitionCount);
    m_pRecordCapacity = HeapArray<uint32_t>(nPartitionCount);
    m_pRecordsLeft = HeapArray<uint32_t>(nPartitionCount);
    m_pBytesLeft = HeapArray<uint32_t>(nPartitionCount);
    m_ppPartitionStart = HeapArray<uint8_t*>(nPartitionCount);
    m_pPartitionSize = HeapArray<uint32_t>(nPartitionCount);
    m_nStartValue = nStartValue;
    m_nTotalSize = static_cast<uint32_t>(nTotal);
    if (m_nActivePartition >= nPartitionCount) m_nActivePartition = 0;
    m_nPartitionCount = nPartitionCount;
    if (!m_pRegion || !m_ppBlockTables || !m_pRecordsUsed || !m_pRecordCapacity || !m_pRecordsLeft ||
        !m_pBytesLeft || !m_ppPartitionStart || !m_pPartitionSize) {
        Destroy();
        return VXC_RESULT_OUT_OF_MEMORY;
    }

    memset(m_pRegion, 0, static_cast<size_t>(nTotal));
    for (uint8_t i = 0; i < nPartitionCount; ++i) {
        const PARTITION_TYPE& part = pPartitions[i];
        // A partition without a table holds no blocks; calloc of 0 records may give null.
        if (part.nMaxBlocks > 0) {
            m_ppBlockTables[i] = HeapArray<MEMORY_BLOCK_TYPE>(part.nMaxBlocks);
            if (!m_ppBlockTables[i]) {
                Destroy();
                return VXC_RESULT_OUT_OF_MEMORY;
            }
        }
        m_pRecordsUsed[i] = 0;
        m_pRecordCapacity[i] = part.nMaxBlocks;
        m_pRecordsLeft[i] = part.nMaxBlocks;
        m_pBytesLeft[i] = part.nSize;
        m_ppPartitionStart[i] = i == 0 ? m_pRegion : m_ppPartitionStart[i - 1] + m_pPartitionSize[i - 1];
        m_pPartitionSize[i] = part.nSize;
    }
    m_bInit = true;
    return VXC_RESULT_OK;
}

void CMemoryManager::Destroy() {
    if (m_ppBlockTables) {
        for (uint8_t i = 0; i < m_nPartitionCount; ++i) free(m_ppBlockTables[i]);
    }
    free(m_pRegion);
    free(m_ppBlockTables);
    free(m_pRecordsUsed);
    free(m_pRecordCapacity);
    free(m_pRecordsLeft);
    free(m_pBytesLeft);
    free(m_ppPartitionStart);
    free(m_pPartitionSize);
    M_Clear();
}

int CMemoryManager::M_CheckPartition(uint8_t nIndex) const {
    if (!m_bInit) return VXC_RESULT_NOT_READY;
    if (nIndex >= m_nPartitionCount) return VXC_RESULT_BAD_PARAMS;
    return VXC_RESULT_OK;
}

int CMemoryManager::SetActivePartition(uint8_t nIndex) {
    int nResult = M_CheckPartition(nIndex);
    if (nResult == VXC_RESULT_OK) m_nActivePartition = nIndex;
    return nResult;
}

int CMemoryManager::ClearPartition(uint8_t nIndex) {
    int nResult = M_CheckPartition(nIndex);
    if (nResult != VXC_RESULT_OK) return nResult;
    memset(m_ppPartitionStart[nIndex], 0, m_pPartitionSize[nIndex]);
    if (m_ppBlockTables[nIndex])
        memset(m_ppBlockTables[nIndex], 0, sizeof(MEMORY_BLOCK_TYPE) * m_pRecordCapacity[nIndex]);
    m_pBytesLeft[nIndex] = m_pPartitionSize[nIndex];
    m_pRecordsLeft[nIndex] = m_pRecordCapacity[nIndex];
    m_pRecordsUsed[nIndex] = 0;
    return VXC_RESULT_OK;
}

void* CMemoryManager::Alloc(uint32_t nSize) {
    const uint64_t nNeed = static_cast<uint64_t>(nSize) + BLOCK_EXTRA;
    // A block whose size no longer fits its 32-bit count would be undersized.
    if (nNeed > MAX_BLOCK_SIZE) return nullptr;
    if (!m_bInit || nSize == 0) return calloc(static_cast<size_t>(nNeed), 1);

    const uint8_t p = m_nActivePartition;
    MEMORY_BLOCK_TYPE* pTable = m_ppBlockTables[p];
    const uint32_t nUsed = m_pRecordsUsed[p];
    // First fit among the records ever appended; a free block is taken whole.
    for (uint32_t i = 0; i < nUsed; ++i) {
        MEMORY_BLOCK_TYPE& rec = pTable[i];
        if (!rec.bInUse && rec.nSize >= nNeed) {
            rec.bInUse = 1;
            m_pBytesLeft[p] -= rec.nSize;
            m_pRecordsLeft[p] -= 1;
            return rec.pAddress;
        }
    }
    // Otherwise append a record at the partition's tail.
    if (nUsed >= m_pRecordCapacity[p]) return nullptr;
    uint8_t* pTail = nUsed == 0 ? m_ppPartitionStart[p]
                                : static_cast<uint8_t*>(pTable[nUsed - 1].pAddress) + pTable[nUsed - 1].nSize;
    const uint64_t nRoom = static_cast<uint64_t>(m_ppPartitionStart[p] + m_pPartitionSize[p] - pTail);
    if (nNeed > nRoom) return nullptr;
    MEMORY_BLOCK_TYPE& rec = pTable[nUsed];
    rec.pAddress = pTail;
    rec.nSize = static_cast<uint32_t>(nNeed);
    rec.bInUse = 1;
    m_pBytesLeft[p] -= rec.nSize;
    m_pRecordsLeft[p] -= 1;
    m_pRecordsUsed[p] += 1;
    return pTail;
}

void* CMemoryManager::AllocArray(uint32_t nElementSize, uint32_t nCount) {
    const uint64_t nTotal = static_cast<uint64_t>(nElementSize) * nCount;
    // A count read from a data file can be huge: refuse a product that does not fit instead of wrapping.
    if (nTotal > MAX_BLOCK_SIZE - BLOCK_EXTRA) return nullptr;
    return Alloc(static_cast<uint32_t>(nTotal));
}

void CMemoryManager::Free(void* pBlock) {
    if (!pBlock) return;
    if (!m_bInit) {
        free(pBlock);
        return;
    }
    const uintptr_t nAddress = reinterpret_cast<uintptr_t>(pBlock);
    const uintptr_t nRegion = reinterpret_cast<uintptr_t>(m_pRegion);
    if (nAddress < nRegion || nAddress >= nRegion + m_nTotalSize) {
        // Not part of the region: a block that came from the heap (a zero-size request, or one handed out
        // before the partitions existed) goes back to it.
        free(pBlock);
        return;
    }
    for (uint8_t p = 0; p < m_nPartitionCount; ++p) {
        MEMORY_BLOCK_TYPE* pTable = m_ppBlockTables[p];
        for (uint32_t i = 0; i < m_pRecordCapacity[p]; ++i) {
            MEMORY_BLOCK_TYPE& rec = pTable[i];
            if (rec.bInUse && rec.pAddress == pBlock) {
                rec.bInUse = 0;
                memset(rec.pAddress, 0, rec.nSize);
                m_pBytesLeft[p] += rec.nSize;
                m_pRecordsLeft[p] += 1;
                return;
            }
        }
    }
    // An address inside the region that is no block in use: ignored.
}

bool CMemoryManager::IsPtrValid(const void* pAddress) const {
    if (!m_bInit) return false;
    const uintptr_t nAddress = reinterpret_cast<uintptr_t>(pAddress);
    const uintptr_t nRegion = reinterpret_cast<uintptr_t>(m_pRegion);
    return nAddress >= nRegion && nAddress <= nRegion + m_nTotalSize;
}

uint32_t CMemoryManager::GetPartitionAllocSize() const { return m_bInit ? m_pPartitionSize[m_nActivePartition] : 0; }
uint32_t CMemoryManager::GetBytesLeft() const { return m_bInit ? m_pBytesLeft[m_nActivePartition] : 0; }
uint32_t CMemoryManager::GetBlockCount() const { return m_bInit ? m_pRecordCapacity[m_nActivePartition] : 0; }
uint32_t CMemoryManager::GetBlocksLeft() const { return m_bInit ? m_pRecordsLeft[m_nActivePartition] : 0; }

CMemoryManager* G_GetMemoryManager() { return &g_mMemMgr; }
