// Helpers of the scene-file tests: little-endian byte building and damaged-file loops.
#ifndef SCENE_TEST_UTIL_H
#define SCENE_TEST_UTIL_H

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "core/vxc_memory.h"
#include "tests/common/test_util.h"

namespace scenetest {

// Builds file contents field by field, little-endian.
class ByteBuilder {
public:
    ByteBuilder& U8(uint8_t n) {
        m_s.push_back(static_cast<char>(n));
        return *this;
    }
    ByteBuilder& I32(int32_t n) {
        const uint32_t u = static_cast<uint32_t>(n);
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    ByteBuilder& I64(int64_t n) {
        const uint64_t u = static_cast<uint64_t>(n);
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(u >> (8 * i)));
        return *this;
    }
    ByteBuilder& F32(float f) { return I32(std::bit_cast<int32_t>(f)); }
    ByteBuilder& F32s(std::initializer_list<float> a) {
        for (float f : a) F32(f);
        return *this;
    }
    ByteBuilder& Text(const std::string& s) {
        m_s += s;
        return *this;
    }
    ByteBuilder& Zeros(size_t n) {
        m_s.append(n, '\0');
        return *this;
    }
    const std::string& Str() const { return m_s; }
    size_t Size() const { return m_s.size(); }

private:
    std::string m_s;
};

inline int32_t GetI32(const std::string& s, size_t nOffset) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(s[nOffset + i])) << (8 * i);
    return static_cast<int32_t>(u);
}

inline float GetF32(const std::string& s, size_t nOffset) { return std::bit_cast<float>(GetI32(s, nOffset)); }

inline int64_t GetI64(const std::string& s, size_t nOffset) {
    return static_cast<int64_t>(static_cast<uint32_t>(GetI32(s, nOffset))) |
           (static_cast<int64_t>(GetI32(s, nOffset + 4)) << 32);
}

// Zero-filled array from the memory manager, as the loaders make them (so the free functions can release it).
template <typename T>
T* AllocArray(int nCount) {
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(nCount)));
}

inline char* AllocText(const std::string& s) {
    char* p = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(s.size() + 1)));
    s.copy(p, s.size());
    return p;
}

// Loads damaged copies of a valid file: every truncation must fail with 25, and sampled byte changes
// must give one of the allowed codes; the load function loads the path and frees what it got. Crashes
// and memory errors show up under the sanitizers.
inline void LoadDamagedCopies(const std::string& sValid, const std::function<int(const std::string&)>& load,
                              const std::set<int>& allowed) {
    vxtest::TempDir dir;
    const std::string sPath = dir.File("damaged.bin");
    for (size_t n = 0; n < sValid.size(); ++n) {
        ASSERT_TRUE(vxtest::WriteFileBytes(sPath, sValid.substr(0, n)));
        ASSERT_EQ(load(sPath), VXC_RESULT_BAD_DATA) << "truncated to " << n << " bytes";
    }
    std::mt19937 rng(20261214u);
    auto check = [&](size_t nPos, uint8_t nXor) {
        std::string s = sValid;
        s[nPos] = static_cast<char>(static_cast<uint8_t>(s[nPos]) ^ nXor);
        ASSERT_TRUE(vxtest::WriteFileBytes(sPath, s));
        const int nResult = load(sPath);
        ASSERT_TRUE(allowed.count(nResult)) << "byte " << nPos << " xor " << int(nXor) << " gave " << nResult;
    };
    for (size_t nPos = 0; nPos < sValid.size(); ++nPos) check(nPos, 0xFF);  // every byte, high bits on
    for (int i = 0; i < 1500; ++i) check(rng() % sValid.size(), static_cast<uint8_t>(1u << (rng() % 8)));
}

}  // namespace scenetest

#endif
