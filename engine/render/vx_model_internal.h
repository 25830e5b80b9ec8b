// Inside the model code: memory helpers shared by its source files.
#ifndef VX_MODEL_INTERNAL_H
#define VX_MODEL_INTERNAL_H

#include <cstdint>

#include "core/vxc_memory.h"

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

// Copies a key track into a new array: true, with *pCount the count (0 and null for an empty track);
// false when memory runs out (*pCount 0).
template <typename K>
bool P_CopyKeys(const K* pFrom, int32_t nCount, K** ppTo, int32_t* pCount) {
    *ppTo = nullptr;
    *pCount = 0;
    if (!pFrom || nCount <= 0) return true;
    *ppTo = P_ModelAlloc<K>(nCount);
    if (!*ppTo) return false;
    for (int32_t i = 0; i < nCount; ++i) (*ppTo)[i] = pFrom[i];
    *pCount = nCount;
    return true;
}

// Destroys and frees an object name made by the model.
void P_DeleteName(CString* pName);

#endif
