// Inside the model code: memory helpers shared by its source files.
#ifndef VX_MODEL_INTERNAL_H
#define VX_MODEL_INTERNAL_H

#include <cstdint>

#include "core/vxc_memory.h"
#include "engine/math/vx_vector.h"

class CString;

// A zero-filled array of nCount elements from the memory manager; null for a count of 0 or less.
template <typename T>
T* P_ModelAlloc(int32_t nCount) {
    if (nCount <= 0) return nullptr;
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(nCount)));
}

// Frees the array and nulls the pointer.
template <typename T>
void P_ModelFree(T*& p) {
    if (p) G_GetMemoryManager()->Free(p);
    p = nullptr;
}

// Copies an array into a new one (null for an empty or missing source); false when memory runs out.
template <typename T>
bool P_Dup(const T* pFrom, int32_t nCount, T** ppTo) {
    *ppTo = nullptr;
    if (!pFrom || nCount <= 0) return true;
    *ppTo = P_ModelAlloc<T>(nCount);
    if (!*ppTo) return false;
    for (int32_t i = 0; i < nCount; ++i) (*ppTo)[i] = pFrom[i];
    return true;
}

// Copies a key track into a new array: true, with *pCount the count (0 and null for an empty track);
// false when memory runs out (*pCount 0).
template <typename K>
bool P_CopyKeys(const K* pFrom, int32_t nCount, K** ppTo, int32_t* pCount) {
    *pCount = 0;
    if (!P_Dup(pFrom, nCount, ppTo)) return false;
    if (*ppTo) *pCount = nCount;
    return true;
}

// Allocates nCount records into *ppArray, sets *pCount once it has them, and fills record i with
// fill(i) while that succeeds: false when memory runs out or a fill fails (what was made stays for the
// caller to release). Nothing for a count of 0 or less.
template <typename T, typename F>
bool P_MakeRecords(T** ppArray, int32_t* pCount, int32_t nCount, F fill) {
    if (nCount <= 0) return true;
    *ppArray = P_ModelAlloc<T>(nCount);
    if (!*ppArray) return false;
    *pCount = nCount;
    for (int32_t i = 0; i < nCount; ++i)
        if (!fill(i)) return false;
    return true;
}

// A colour from four floats (red, green, blue, alpha) as scene and VXM records store them.
inline VX_COLOR_RGBA_TYPE P_ModelRgba(const float* a) { return VX_COLOR_RGBA_TYPE{a[0], a[1], a[2], a[3]}; }

// Destroys and frees an object name made by the model.
void P_DeleteName(CString* pName);

#endif
