// Damaged parameter blocks: every truncation and every single-byte flip of a valid block must still build
// an entity that resets, updates, culls, draws and saves without reading past its block (ASan watches).
#ifndef ENT_DAMAGED_H
#define ENT_DAMAGED_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "tests/game/ent_fixture.h"

namespace enttest {

// Builds one entity of the type from the block and runs it through its operations. Run it inside an
// EntityTest: a map is current and the draw recorder is set.
inline void RunDamaged(const std::string& sName, uint8_t nType, const std::vector<uint8_t>& block) {
    modeltest::Scene* pScene = MakeScene({sName});
    std::unique_ptr<modeltest::Scene> scene(pScene);
    CTexturePool pool(8);
    CModel model;
    ASSERT_EQ(model.CreateFromV3D(scene->Get(), &pool, false), VXC_RESULT_OK);
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = block;
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
    MapData data({p});
    CEntitySet set;
    ASSERT_EQ(set.CreateFromVMP(data.Get(), &model), VXC_RESULT_OK) << "block of " << block.size() << " bytes";
    CEntity* pEntity = set.GetTypeEntity(nType, 0);
    ASSERT_NE(pEntity, nullptr);
    pEntity->Reset();
    pEntity->Cull(nullptr, nullptr);
    pEntity->OnTouch(0);
    CVector3 v(1, 0, 0);
    pEntity->OnHit(ENTITY_MSG_HIT_POSITION, 0, &v);
    pEntity->OnHit(ENTITY_MSG_HIT, 1, &v);
    for (int i = 0; i < 3; ++i) pEntity->Update();
    pEntity->Draw();
    pEntity->DrawShadow();
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    pEntity->SaveParams(&pParams, &nSize);
    G_GetMemoryManager()->Free(pParams);
    CEntitySet copy;
    copy = set;
}

// Every truncation (0 .. size - 1 bytes) and every byte flipped (xor 0xFF) of the block.
inline void RunAllDamaged(const std::string& sName, uint8_t nType, const std::vector<uint8_t>& block) {
    for (size_t n = 0; n < block.size(); ++n) {
        RunDamaged(sName, nType, std::vector<uint8_t>(block.begin(), block.begin() + static_cast<long>(n)));
    }
    for (size_t i = 0; i < block.size(); ++i) {
        std::vector<uint8_t> flipped = block;
        flipped[i] ^= 0xFF;
        RunDamaged(sName, nType, flipped);
    }
}

}  // namespace enttest

#endif
