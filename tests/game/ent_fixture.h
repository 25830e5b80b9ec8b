// Entity test fixture: a scene model made in memory, map data with placement records, a current game map
// (for its draw options and frame), a stepped core clock and the engine's draw recorder.
#ifndef ENT_FIXTURE_H
#define ENT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "game/world/world_vmp.h"
#include "tests/engine/test_model_scene.h"

namespace enttest {

// One placement record to add to the map data.
struct Placement {
    std::string sName;
    uint8_t nType = 0;  // the record's type byte
    std::vector<uint8_t> params;
    bool bNullParams = false;  // a size with no block
    CAABB box{CVector3(-1, -1, -1), CVector3(1, 1, 1)};
    uint8_t anCells[3] = {0, 0, 0};
    std::vector<CVector3> slope;
    uint8_t bUsesSlope = 0;
    uint8_t bCollidable = 1;
    uint8_t bStatic = 0;
    uint8_t bTransparent = 0;
    uint8_t nLevelFlags = 0;
};

template <typename T>
T* CopyToBlock(const T* p, size_t n) {
    if (n == 0) return nullptr;
    T* pOut = static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
    std::memcpy(static_cast<void*>(pOut), p, sizeof(T) * n);
    return pOut;
}

// Map data held in memory; released with G_FreeVMP.
class MapData {
public:
    explicit MapData(const std::vector<Placement>& placements, const std::vector<CAABB>& sectors = {}) {
        m_data.nSectorCount = static_cast<int32_t>(sectors.size());
        m_data.pSectors = CopyToBlock(sectors.data(), sectors.size());
        m_data.nEntityCount = static_cast<int32_t>(placements.size());
        if (placements.empty()) return;
        m_data.pEntities = static_cast<VMP_ENTITY_TYPE*>(
            G_GetMemoryManager()->AllocArray(sizeof(VMP_ENTITY_TYPE), static_cast<uint32_t>(placements.size())));
        for (size_t i = 0; i < placements.size(); ++i) Fill(&m_data.pEntities[i], placements[i]);
    }
    ~MapData() { G_FreeVMP(&m_data); }
    MapData(const MapData&) = delete;
    MapData& operator=(const MapData&) = delete;

    VMP_FILE_TYPE* Get() { return &m_data; }

    static void Fill(VMP_ENTITY_TYPE* r, const Placement& p) {
        r->nNameLength = static_cast<uint8_t>(p.sName.size());
        r->szName = p.sName.empty() ? nullptr : CopyToBlock(p.sName.c_str(), p.sName.size() + 1);
        r->nType = p.nType;
        r->bStatic = p.bStatic;
        r->bTransparent = p.bTransparent;
        r->nParamSize = static_cast<uint16_t>(p.params.size());
        r->pParams = p.bNullParams ? nullptr : CopyToBlock(p.params.data(), p.params.size());
        r->bCollidable = p.bCollidable;
        r->nCellsX = p.anCells[0];
        r->nCellsY = p.anCells[1];
        r->nCellsZ = p.anCells[2];
        r->box = p.box;
        r->bUsesSlope = p.bUsesSlope;
        r->nSlopePointCount = static_cast<uint8_t>(p.slope.size());
        r->pSlopePoints = CopyToBlock(p.slope.data(), p.slope.size());
        r->nLevelFlags = p.nLevelFlags;
    }

private:
    VMP_FILE_TYPE m_data = {};
};

// A scene of quads, one object per name; each object moves along x by one unit per frame (a position key
// on every frame 0..nLastFrame), so its translation at frame f is (f + x0, 0, 0).
inline modeltest::Scene* MakeScene(const std::vector<std::string>& names, int nLastFrame = 20) {
    std::vector<modeltest::ObjectSpec> objects;
    for (size_t i = 0; i < names.size(); ++i) {
        modeltest::ObjectSpec o;
        o.sName = names[i];
        o.nMesh = 0;
        for (int f = 0; f <= nLastFrame; ++f) {
            o.posKeys.push_back(VX_VECTOR_KEY_TYPE{f, static_cast<float>(f), 0.0f, static_cast<float>(10 * i)});
        }
        objects.push_back(o);
    }
    return new modeltest::Scene({}, {modeltest::QuadMesh()}, objects, nLastFrame);
}

// An axis-aligned view volume: the planes' normals point inwards.
inline CFrustum BoxFrustum(const CVector3& lo, const CVector3& hi) {
    CFrustum f;
    f.extendedSize = 0.0f;
    f.planes[0] = CPlane(1, 0, 0, -lo.x);
    f.planes[1] = CPlane(-1, 0, 0, hi.x);
    f.planes[2] = CPlane(0, 1, 0, -lo.y);
    f.planes[3] = CPlane(0, -1, 0, hi.y);
    f.planes[4] = CPlane(0, 0, 1, -lo.z);
    f.planes[5] = CPlane(0, 0, -1, hi.z);
    return f;
}

// Everything the recorder saw.
struct Recorded {
    std::vector<VX_DRAW_RECORD_TYPE> records;

    static void Receive(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
        static_cast<Recorded*>(pUser)->records.push_back(*pRecord);
    }
};

// The stepped core clock.
inline uint64_t g_nNowMs = 1000;
inline uint64_t SteppedClock() { return g_nNowMs; }

class EntityTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nNowMs = 1000;
        G_TimerSetClock(&SteppedClock, 0);
        m_pMap = std::make_unique<CGameMap>();
        g_pGameMap = m_pMap.get();
        g_bMapLoaded = 1;
        G_SetDrawRecorder(&Recorded::Receive, &m_recorded);
    }
    void TearDown() override {
        G_SetDrawRecorder(nullptr, nullptr);
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
        G_TimerSetClock(nullptr, 0);
    }

    // Builds the model from the names and the set from the placements (whose names should be among
    // them); the model outlives the set.
    void Build(const std::vector<std::string>& objects, const std::vector<Placement>& placements,
               const std::vector<CAABB>& sectors = {}, int nLastFrame = 20) {
        // A model needs at least one object: an untagged one stands in when the test names none.
        m_pScene.reset(MakeScene(objects.empty() ? std::vector<std::string>{"scenery"} : objects, nLastFrame));
        ASSERT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
        m_pData = std::make_unique<MapData>(placements, sectors);
        ASSERT_EQ(m_set.CreateFromVMP(m_pData->Get(), &m_model), VXC_RESULT_OK);
    }

    template <typename T>
    T* First(uint8_t nType) {
        return static_cast<T*>(m_set.GetTypeEntity(nType, 0));
    }

    static void Advance(uint64_t nMs) { g_nNowMs += nMs; }

    std::unique_ptr<CGameMap> m_pMap;
    std::unique_ptr<modeltest::Scene> m_pScene;
    CTexturePool m_pool{8};
    CModel m_model;
    std::unique_ptr<MapData> m_pData;
    CEntitySet m_set;
    Recorded m_recorded;
};

// Little-endian block builders for the parameter tests.
inline void PutI32(std::vector<uint8_t>& b, int32_t n) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * k)));
}
inline void PutF32(std::vector<uint8_t>& b, float f) {
    int32_t n;
    std::memcpy(&n, &f, 4);
    PutI32(b, n);
}

}  // namespace enttest

#endif
