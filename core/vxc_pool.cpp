/*
 * Keeps a pool as an array of separately allocated, equal-size elements with a parallel array of
 * in-use flags. GetNextItem hands out the first free element from a cursor onward, wrapping to the
 * start; Delete zero-fills an element, clears its flag and moves the cursor back to it, so it is
 * reused first. CIndexer is a separate bounded integer cursor that clamps or wraps.
 */
#include "core/vxc_pool.h"

#include <cstring>

#include "core/vxc_memory.h"

// ---- CPool

CPool::CPool(int nElementSize, int nCount) { Init(nElementSize, nCount); }

// Members start from their default initializers, so a copy of an uninitialised pool stays empty.
CPool::CPool(const CPool& other) {
    if (other.IsInit()) Init(other.M_nElementSize, other.M_nCount);
}

// A destructor reaches only CPool's own Destroy, which the qualified call makes explicit.
CPool::~CPool() { CPool::Destroy(); }

CPool& CPool::operator=(const CPool& other) {
    if (this == &other) return *this;
    // Init releases this pool's elements first.
    if (!other.IsInit() || !Init(other.M_nElementSize, other.M_nCount)) Destroy();
    return *this;
}

bool CPool::Init(int nElementSize, int nCount) {
    if (nElementSize < 1 || nCount < 1) return false;
    // This virtual call lets a derived pool release what its elements hold before they are freed.
    Destroy();
    CMemoryManager* pMem = G_GetMemoryManager();
    M_aElements = static_cast<void**>(pMem->AllocArray(sizeof(void*), static_cast<uint32_t>(nCount)));
    M_aActive = static_cast<uint8_t*>(pMem->Alloc(static_cast<uint32_t>(nCount)));
    // Either array may be null here; the qualified call frees whichever was had and releases only
    // what the base owns.
    if (!M_aElements || !M_aActive) {
        CPool::Destroy();
        return false;
    }
    // The count is set before the elements are allocated, so a failure partway through lets
    // Destroy free those already had. The remaining entries are null because the array block comes
    // zero-filled.
    M_nCount = nCount;
    M_nElementSize = nElementSize;
    for (int i = 0; i < nCount; ++i) {
        M_aElements[i] = pMem->Alloc(static_cast<uint32_t>(nElementSize));
        if (!M_aElements[i]) {
            CPool::Destroy();
            return false;
        }
    }
    M_nCursor = 0;
    M_nPrevIndex = 0;
    return true;
}

void CPool::Destroy() {
    CMemoryManager* pMem = G_GetMemoryManager();
    if (M_aElements) {
        for (int i = 0; i < M_nCount; ++i)
            if (M_aElements[i]) pMem->Free(M_aElements[i]);
        pMem->Free(M_aElements);
    }
    if (M_aActive) pMem->Free(M_aActive);
    M_aElements = nullptr;
    M_aActive = nullptr;
    M_nCount = 0;
    M_nElementSize = 0;
    M_nCursor = 0;
    M_nPrevIndex = 0;
}

void CPool::Delete(int nIndex) {
    if (nIndex < 0 || nIndex >= M_nCount || !M_aActive[nIndex]) return;
    memset(M_aElements[nIndex], 0, static_cast<size_t>(M_nElementSize));
    M_aActive[nIndex] = 0;
    M_nCursor = nIndex;
}

void CPool::DeleteByPtr(void* pElement) {
    if (!pElement) return;
    for (int i = 0; i < M_nCount; ++i)
        if (M_aElements[i] == pElement && M_aActive[i]) {
            Delete(i);
            return;
        }
}

void* CPool::Get(int nIndex) const {
    if (nIndex < 0 || nIndex >= M_nCount || !M_aActive[nIndex]) return nullptr;
    return M_aElements[nIndex];
}

bool CPool::IsActive(int nIndex) const {
    if (nIndex < 0 || nIndex >= M_nCount) return true;
    return M_aActive[nIndex] != 0;
}

void* CPool::GetNextItem() {
    int nFree = -1;
    // Two scans: from the cursor to the end, then from the start up to the cursor.
    for (int i = M_nCursor; i < M_nCount && nFree < 0; ++i)
        if (!M_aActive[i]) nFree = i;
    for (int i = 0; i < M_nCount && i < M_nCursor && nFree < 0; ++i)
        if (!M_aActive[i]) nFree = i;
    if (nFree < 0) return nullptr;
    M_aActive[nFree] = 1;
    M_nPrevIndex = nFree;
    // The cursor moves to the next free element after the one handed out, or to the count when
    // there is none, which leaves the next call to the wrapping scan. Example: flags 1,0,1,0 with
    // cursor 1 hand out element 1 and set the cursor to 3.
    M_nCursor = M_nCount;
    for (int i = nFree + 1; i < M_nCount; ++i)
        if (!M_aActive[i]) {
            M_nCursor = i;
            break;
        }
    return M_aElements[nFree];
}

void CPool::Empty() {
    // Delete passes over free elements, so only in-use ones are zero-filled.
    for (int i = 0; i < M_nCount; ++i) Delete(i);
}

// ---- CIndexer

CIndexer::CIndexer(int nLower, int nUpper) : M_nLower(nLower), M_nUpper(nUpper), M_nIndex(nLower) {}

void CIndexer::SetBounds(int nLower, int nUpper) {
    M_nLower = nLower;
    M_nUpper = nUpper;
    // Re-clamps the stored index to the new bounds.
    SetIndex(M_nIndex);
}

void CIndexer::SetIndex(int nIndex) {
    if (nIndex < M_nLower) nIndex = M_nLower;
    if (nIndex > M_nUpper) nIndex = M_nUpper;
    M_nIndex = nIndex;
}

void CIndexer::GoUp(int nStep) { M_Move(nStep); }

// Negating in 64 bits keeps a step equal to the smallest int from overflowing.
void CIndexer::GoDown(int nStep) { M_Move(-static_cast<int64_t>(nStep)); }

// A step past either bound lands on a bound, also for negative steps, so the index never leaves them.
void CIndexer::M_Move(int64_t nDelta) {
    // The 64-bit sum cannot overflow before the bound test, even for a step of 2147483647 from a
    // positive index.
    int64_t nIndex = static_cast<int64_t>(M_nIndex) + nDelta;
    if (nIndex > M_nUpper)
        nIndex = M_bWrap ? M_nLower : M_nUpper;
    else if (nIndex < M_nLower)
        nIndex = M_bWrap ? M_nUpper : M_nLower;
    M_nIndex = static_cast<int32_t>(nIndex);
}
