#include "engine/scene/vx_binfile.h"

#include <string>

#include "core/vxc_memory.h"
#include "platform/plat_file.h"

void* P_AllocArray(uint64_t nElementSize, uint64_t nCount) {
    if (nElementSize == 0 || nCount == 0 || nCount > UINT32_MAX || nElementSize > UINT32_MAX) return nullptr;
    return G_GetMemoryManager()->AllocArray(static_cast<uint32_t>(nElementSize), static_cast<uint32_t>(nCount));
}

void P_Free(void* pBlock) {
    if (pBlock) G_GetMemoryManager()->Free(pBlock);
}

char* P_AllocText(uint32_t nLength) {
    return static_cast<char*>(G_GetMemoryManager()->Alloc(nLength + 1));
}

namespace {

// Arrays of at least this size are written from their own memory rather than copied.
constexpr size_t kBorrowBytes = 64 * 1024;

void P_SwapWordsToHost(void* pArray, uint64_t nCount) {
    if constexpr (std::endian::native == std::endian::little) {
        (void)pArray;
        (void)nCount;
    } else {
        uint8_t* p = static_cast<uint8_t*>(pArray);
        for (uint64_t i = 0; i < nCount; ++i) {
            const uint32_t n = P_GetU32(p + 4 * i);
            std::memcpy(p + 4 * i, &n, 4);
        }
    }
}

}  // namespace

int CBinReader::Open(const char* szFileName) {
    if (!m_file.Open(szFileName, "rb")) return VXC_RESULT_LOAD_FAILED;
    // The size bounds every count read later; the reading itself runs strictly in sequence.
    if (!m_file.Seek(0, 2)) return VXC_RESULT_LOAD_FAILED;
    m_nSize = m_file.GetSeek();
    if (!m_file.Rewind()) return VXC_RESULT_LOAD_FAILED;
    m_nPos = 0;
    return VXC_RESULT_OK;
}

bool CBinReader::CanHold(int64_t nCount, uint64_t nBytes) const {
    if (nCount < 0) return false;
    const uint64_t nLeft = BytesLeft();
    if (nBytes == 0) return true;
    return static_cast<uint64_t>(nCount) <= nLeft / nBytes;
}

bool CBinReader::ReadBytes(void* pBuffer, uint64_t nBytes) {
    if (nBytes == 0) return true;
    if (nBytes > BytesLeft()) return false;
    const uint64_t nRead = m_file.Read(pBuffer, 1, nBytes);
    m_nPos += nRead;
    return nRead == nBytes;
}

bool CBinReader::Read32s(void* pArray, uint64_t nCount) {
    if (nCount > UINT64_MAX / 4 || !ReadBytes(pArray, nCount * 4)) return false;
    P_SwapWordsToHost(pArray, nCount);
    return true;
}

bool CBinReader::Rewind() {
    if (!m_file.Rewind()) return false;
    m_nPos = 0;
    return true;
}

void CBinWriter::U32(uint32_t n) {
    const uint8_t a[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                          static_cast<uint8_t>(n >> 24)};
    m_aBytes.insert(m_aBytes.end(), a, a + 4);
}

void CBinWriter::I64(int64_t n) {
    const uint64_t u = static_cast<uint64_t>(n);
    U32(static_cast<uint32_t>(u));
    U32(static_cast<uint32_t>(u >> 32));
}

void CBinWriter::Bytes(const void* p, size_t nBytes) {
    if (nBytes == 0) return;
    const uint8_t* pBytes = static_cast<const uint8_t*>(p);
    m_aBytes.insert(m_aBytes.end(), pBytes, pBytes + nBytes);
}

void CBinWriter::Put32s(const void* pArray, uint64_t nCount) {
    const uint8_t* p = static_cast<const uint8_t*>(pArray);
    if constexpr (std::endian::native == std::endian::little) {
        // The words are stored as the host holds them: a large array goes to the file from its own memory
        // (no copy of it, and no fresh pages for one), a small one is copied.
        const size_t nBytes = static_cast<size_t>(nCount * 4);
        if (nBytes >= kBorrowBytes) {
            m_aBorrowed.push_back({m_aBytes.size(), p, nBytes});
            m_nBorrowedBytes += nBytes;
        } else {
            Bytes(p, nBytes);
        }
        return;
    }
    for (uint64_t i = 0; i < nCount; ++i) {
        uint32_t n;
        std::memcpy(&n, p + 4 * i, 4);
        U32(n);
    }
}

int CBinWriter::Commit(const char* szFileName, int nCreateFailure) const {
    // No name, no save: a temporary name made of nothing would be a file in the working folder.
    if (szFileName == nullptr || *szFileName == '\0') return nCreateFailure;
    const std::string sTemp = G_PlatTempFileName(szFileName);
    CFile file;
    if (!file.Open(sTemp.c_str(), "wb")) {
        // The save named is over: its record of a save under way ends with it.
        G_PlatDiscardFile(sTemp.c_str());
        return nCreateFailure;
    }
    bool bComplete = true;
    size_t nDone = 0;
    auto Put = [&](const uint8_t* p, size_t nBytes) {
        if (bComplete && nBytes > 0) bComplete = file.Write(p, 1, nBytes) == nBytes;
    };
    for (const BORROWED_TYPE& borrowed : m_aBorrowed) {
        Put(m_aBytes.data() + nDone, borrowed.nAt - nDone);
        nDone = borrowed.nAt;
        Put(borrowed.pBytes, borrowed.nBytes);
    }
    Put(m_aBytes.data() + nDone, m_aBytes.size() - nDone);
    // The last buffered bytes go to the disk at the close: a full disk may refuse only those.
    bComplete = file.CloseChecked() && bComplete;
    if (!bComplete) {
        G_PlatDiscardFile(sTemp.c_str());
        return VXC_RESULT_BAD_DATA;
    }
    return G_PlatReplaceFile(sTemp.c_str(), szFileName) == VXC_RESULT_OK ? VXC_RESULT_OK : nCreateFailure;
}
