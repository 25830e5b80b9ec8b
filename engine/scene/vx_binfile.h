// Engine-internal reading and writing of the engine's little-endian binary files (V3D, VXM, VLF).
// Records are decoded and encoded field by field from and into byte buffers; a reader always knows how
// many bytes the file still holds, so counts read from a file are checked before anything is allocated.
#ifndef VX_BINFILE_H
#define VX_BINFILE_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/vxc_file.h"

inline uint32_t P_GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t P_GetI32(const uint8_t* p) { return static_cast<int32_t>(P_GetU32(p)); }
inline float P_GetF32(const uint8_t* p) { return std::bit_cast<float>(P_GetU32(p)); }
inline void P_GetF32s(const uint8_t* p, float* pOut, int nCount) {
    for (int i = 0; i < nCount; ++i) pOut[i] = P_GetF32(p + 4 * i);
}

// Allocates nCount elements of nElementSize bytes from the core memory manager (zero-filled); null when
// the memory cannot be had or the size does not fit.
void* P_AllocArray(uint64_t nElementSize, uint64_t nCount);
void P_Free(void* pBlock);
// Text of nLength characters plus a terminator, from the memory manager; null when out of memory.
char* P_AllocText(uint32_t nLength);

// The count an array is written with: a positive count whose array is missing is written as empty, so a
// saved file never promises records it does not hold.
template <typename T>
int32_t P_Usable(int32_t nCount, const T* pArray) {
    return (nCount > 0 && pArray) ? nCount : 0;
}

class CBinReader {
public:
    // 1, or 23 when the file cannot be opened.
    int Open(const char* szFileName);
    uint64_t BytesLeft() const { return m_nSize - m_nPos; }
    // True when nCount records of nBytes each can still be in the file (a negative count never fits).
    bool CanHold(int64_t nCount, uint64_t nBytes) const;
    // Reads exactly nBytes; false when the file holds fewer.
    bool ReadBytes(void* pBuffer, uint64_t nBytes);
    // Reads nCount little-endian 32-bit words (integers or floats) into the array.
    bool Read32s(void* pArray, uint64_t nCount);
    bool Rewind();

private:
    CFile m_file;
    uint64_t m_nSize = 0;
    uint64_t m_nPos = 0;
};

class CBinWriter {
public:
    void U8(uint8_t n) { m_aBytes.push_back(n); }
    void U32(uint32_t n);
    void I32(int32_t n) { U32(static_cast<uint32_t>(n)); }
    void I64(int64_t n);
    void F32(float f) { U32(std::bit_cast<uint32_t>(f)); }
    void F32s(const float* p, int nCount) {
        for (int i = 0; i < nCount; ++i) F32(p[i]);
    }
    void Bytes(const void* p, size_t nBytes);
    void Zeros(size_t nBytes) { m_aBytes.insert(m_aBytes.end(), nBytes, 0); }
    // Room for nBytes in all, so that writing that much moves nothing.
    void Reserve(size_t nBytes) { m_aBytes.reserve(nBytes); }
    // nCount little-endian 32-bit words (integers or floats) from the array. On a little-endian host a large
    // array is not copied: Commit writes it from where it lies, so it must stay as it is until then.
    void Put32s(const void* pArray, uint64_t nCount);

    // Writes the bytes to a temporary file beside the path and puts it in place of the old file, which
    // stays whole on any failure: 1; nCreateFailure when the file cannot be created or put in place;
    // 25 when a write falls short, also the last one at the close (errno then says why).
    int Commit(const char* szFileName, int nCreateFailure) const;

private:
    // An array written from its own memory just before the byte m_aBytes[nAt] (in the order added).
    struct BORROWED_TYPE {
        size_t nAt;
        const uint8_t* pBytes;
        size_t nBytes;
    };
    std::vector<uint8_t> m_aBytes;
    std::vector<BORROWED_TYPE> m_aBorrowed;
    size_t m_nBorrowedBytes = 0;
};

#endif
