// The model pool: a fixed-capacity pool of CModel slots. A slot handed out is an empty model (every field
// zero) on which CreateFromV3D works directly; Delete destroys the model and frees the slot.
#ifndef VX_MODELPOOL_H
#define VX_MODELPOOL_H

#include "core/vxc_pool.h"
#include "engine/render/vx_model.h"
#include "engine/vx_api.h"

class VX_API CModelPool : public CPool {
public:
    CModelPool();  // 255 slots
    explicit CModelPool(int nCount);
    CModelPool(const CModelPool& other);
    CModelPool& operator=(const CModelPool& other);
    using CPool::operator=;
    // Destroys the models still in active slots, then releases the slots.
    ~CModelPool() override;

    // The next free slot as an empty model; null when the pool is full.
    CModel* GetNextModel();
    // Destroys the model of an active slot in range and frees the slot (handed out next).
    void Delete(int nIndex) override;
    // Destroys the models still in active slots, then releases the slots.
    void Destroy() override;

    // The model of the active slot in range; null otherwise.
    CModel* GetModel(int nIndex) const { return static_cast<CModel*>(Get(nIndex)); }
};

#endif
