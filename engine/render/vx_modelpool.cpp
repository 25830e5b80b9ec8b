// The model pool.
#include "engine/render/vx_modelpool.h"

#include <new>

// The default capacity is 255 model slots.
CModelPool::CModelPool() : CModelPool(255) {}

CModelPool::CModelPool(int nCount) : CPool(static_cast<int>(sizeof(CModel)), nCount) {}

CModelPool::CModelPool(const CModelPool& other) : CPool(other) {}

CModelPool& CModelPool::operator=(const CModelPool& other) {
    CPool::operator=(other);
    return *this;
}

CModelPool::~CModelPool() { Destroy(); }

CModel* CModelPool::GetNextModel() {
    void* pSlot = GetNextItem();
    if (!pSlot) return nullptr;
    // The model is built in the pool's own slot memory by placement new with the zeroing
    // constructor. CPool keeps ownership of the memory.
    return new (pSlot) CModel(CModel::ZeroTag{});
}

void CModelPool::Delete(int nIndex) {
    if (nIndex < 0 || nIndex >= GetElementCount() || !IsActive(nIndex)) return;
    CModel* pModel = GetModel(nIndex);
    pModel->Destroy();
    // The model was built by placement new, so its destructor must be called explicitly;
    // CPool::Delete only frees the slot.
    pModel->~CModel();
    CPool::Delete(nIndex);
}

void CModelPool::Destroy() {
    for (int i = 0; i < GetElementCount(); ++i)
        if (CModel* pModel = GetModel(i)) {
            pModel->Destroy();
            pModel->~CModel();
        }
    CPool::Destroy();
}
