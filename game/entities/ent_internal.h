// Helpers shared by the entity files only: the current-map check, frustum culling of an object's boxes,
// the entities' draw calls, parameter-block reading and writing, and owned names.
#ifndef ENT_INTERNAL_H
#define ENT_INTERNAL_H

#include <cstdint>
#include <cstring>

#include "engine/math/vx_bounds.h"
#include "game/entities/ent_base.h"

class CGameMap;

// The current game map when one is loaded, else null.
CGameMap* P_EntGetLoadedMap();

// True when the box is not outside the frustum; true for a null frustum.
bool P_EntInFrustum(const CFrustum* pFrustum, const CAABB& box);

// Little-endian reads and writes at a byte offset; the caller has checked the block's size.
inline int32_t P_ReadI32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline float P_ReadF32(const uint8_t* p) {
    const int32_t n = P_ReadI32(p);
    float f;
    std::memcpy(&f, &n, sizeof(f));
    return f;
}
inline void P_WriteI32(uint8_t* p, int32_t n) {
    const uint32_t u = static_cast<uint32_t>(n);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}
inline void P_WriteF32(uint8_t* p, float f) {
    int32_t n;
    std::memcpy(&n, &f, sizeof(n));
    P_WriteI32(p, n);
}

// A zero-filled block of the core memory manager; null when memory runs out.
uint8_t* P_EntAllocBlock(uint32_t nSize);

// An owned name as the Door, Exit Point and Teleport keep it: nLength bytes with the terminator.
// P_EntSetName replaces the name with a copy of the text (null or empty: none): 1; 0 for a text of 255
// characters or more (nothing changed); 17 out of memory (no name left).
int P_EntSetName(char** ppName, uint8_t* pLength, const char* szText);
void P_EntFreeName(char** ppName, uint8_t* pLength);
// Reads a length-prefixed name at offset nAt of the block: only when 1 <= n and nAt + 1 + n - 1 fits,
// i.e. the n name bytes (terminator included) lie within nSize. The copy is always terminated.
// 1 (a name or, when the test fails, none); 17 out of memory.
int P_EntReadName(const uint8_t* pBlock, uint32_t nSize, uint32_t nAt, char** ppName, uint8_t* pLength);

#endif
