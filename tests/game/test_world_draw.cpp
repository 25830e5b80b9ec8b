// Draw lists and the map renderer through the engine's draw recorder: buckets and lists, tagged objects,
// the opaque pass order, culling, the transparent order and its timed sort, options and the animation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw_recorder.h"
#include "game/entities/ent_base.h"
#include "game/world/world_map.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_model_scene.h"
#include "world_fixture.h"

namespace {

template <typename T>
T* AllocOf(size_t n) {
    // Takes n elements of T from the engine's memory manager; SetUp fills the map record with
    // these and hands them to G_FreeVMP.
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

uint64_t g_nClock = 0;
// Installed with G_TimerSetClock; tests step g_nClock by hand, in the milliseconds the sort and
// animation tests count in.
uint64_t SteppedClock() { return g_nClock; }

struct Record {
    int32_t nKind;
    int32_t nObject;
    const VX_DRAW_OPTIONS_TYPE* pOptions;
};
std::vector<Record> g_records;
// Appends each draw call the engine reports; SetUp empties the list and Calls reduces it to pairs.
void Recorder(const VX_DRAW_RECORD_TYPE* p, void*) { g_records.push_back({p->nKind, p->nObject, p->pOptions}); }

// A mesh of two points spanning (x, 1, 1) .. (x + 1, 2, 2).
modeltest::MeshSpec PointsAt(float x) {
    modeltest::MeshSpec m;
    m.nKind = VX_V3D_MESH_VERTEX_LIST;
    m.vertices = {{x, 1, 1}, {x + 1, 2, 2}};
    m.indices = {0, 1};
    return m;
}

modeltest::ObjectSpec Object(const char* szName, int nMesh, int nMaterial = -1) {
    modeltest::ObjectSpec o;
    o.sName = szName;
    o.nMesh = nMesh;
    o.nMaterial = nMaterial;
    return o;
}

// Objects (index: name): 0 rock, 1 tree, 2 wall, 3 paneA%pf, 4 paneB%pf, 5 lift%pf, 6 marker%tl, 7 far (outside
// the sector). One sector from (0, 0, 0) to (10, 10, 10); three Platforms: lift, paneA, paneB.
enum { ROCK, TREE, WALL, PANE_A, PANE_B, LIFT, MARKER, FAR };

// Builds a map with one sector, three platform entities and eight objects, makes it the global
// game map and sends draw calls to Recorder. TearDown restores the globals and the timer's clock.
class DrawMap : public ::testing::Test {
protected:
    void SetUp() override {
        g_records.clear();
        // Resets the timed transparent sort, so each test starts from the same state.
        G_ResetTransparentSortTime();
        VMP_FILE_TYPE d = {};
        d.nSectorCount = m_nSectors;
        // DrawMapWithoutSectors sets m_nSectors to 0, and then no sector array is made.
        if (m_nSectors) {
            d.pSectors = AllocOf<CAABB>(1);
            d.pSectors[0] = CAABB(CVector3(0, 0, 0), CVector3(10, 10, 10));
        }
        // The names match the %pf objects, and all three entities share one box inside the sector.
        const char* aszEntities[] = {"lift%pf", "paneA%pf", "paneB%pf"};
        d.nEntityCount = 3;
        d.pEntities = AllocOf<VMP_ENTITY_TYPE>(3);
        for (int i = 0; i < 3; ++i) {
            VMP_ENTITY_TYPE& e = d.pEntities[i];
            const size_t n = std::strlen(aszEntities[i]);
            e.szName = AllocOf<char>(n + 1);
            std::memcpy(e.szName, aszEntities[i], n);
            // 7 for "lift%pf", 8 for the panes.
            e.nNameLength = static_cast<uint8_t>(n);
            e.nType = ENTITY_TYPE_PLATFORM;
            e.box = CAABB(CVector3(4, 1, 1), CVector3(8, 2, 2));
        }
        // Each mesh starts at the x of its argument. Mesh 7 spans x -20 to -19, outside the
        // sector's 0 to 10, so far lands in the outside bucket. The panes' centres are 7.5 (A) and
        // 4.5 (B), and the last argument is the frame count of 4.
        modeltest::Scene scene({},
                               {PointsAt(1), PointsAt(2), PointsAt(3), PointsAt(7), PointsAt(4), PointsAt(5),
                                PointsAt(6), PointsAt(-20)},
                               {Object("rock", 0), Object("tree", 1), Object("wall", 2), Object("paneA%pf", 3),
                                Object("paneB%pf", 4), Object("lift%pf", 5), Object("marker%tl", 6), Object("far", 7)},
                               4);
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        ASSERT_EQ(1, m_pMap->M_CreateFromScene((m_Dir.Path() + "/").c_str(), scene.Get(), &d, false));
        G_FreeVMP(&d);
        CModel* pModel = m_pMap->GetModel();
        // Modes 2, 1 and 0 put rock, tree and wall in the shadow-2, shadow-1 and other lists; they
        // have to be set before BuildDrawLists.
        pModel->SetObjectShadowMode(ROCK, 2);
        pModel->SetObjectShadowMode(TREE, 1);
        pModel->SetObjectShadowMode(WALL, 0);
        ASSERT_EQ(1, m_pMap->BuildDrawLists());
        // The previous global map and flag are saved here and put back in TearDown.
        m_pOldMap = g_pGameMap;
        m_bOldLoaded = g_bMapLoaded;
        g_pGameMap = m_pMap.get();
        g_bMapLoaded = 1;
        G_SetDrawRecorder(Recorder, nullptr);
    }
    void TearDown() override {
        G_SetDrawRecorder(nullptr, nullptr);
        // A null clock hands the timer back to its own.
        G_TimerSetClock(nullptr, 0);
        g_pGameMap = m_pOldMap;
        g_bMapLoaded = m_bOldLoaded;
    }
    // (kind, object) of each recorded call.
    std::vector<std::pair<int, int>> Calls() const {
        std::vector<std::pair<int, int>> out;
        for (const Record& r : g_records) out.emplace_back(r.nKind, r.nObject);
        return out;
    }
    // Linear search for the entity tied to object nObject; null when there is none.
    CEntity* EntityOf(int nObject) {
        CEntitySet* pSet = m_pMap->GetEntitySet();
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            if (pSet->GetEntity(i)->GetObjectIndex() == nObject) return pSet->GetEntity(i);
        }
        return nullptr;
    }
    // Marks both panes transparent and shows every entity.
    void TransparentPanes() {
        EntityOf(PANE_A)->SetTransparent(1);
        EntityOf(PANE_B)->SetTransparent(1);
        // The lists are built from the transparent flags, so they are rebuilt after setting them.
        ASSERT_EQ(1, m_pMap->BuildDrawLists());
        m_pMap->GetEntitySet()->CullAll(nullptr, nullptr);
    }

    int32_t m_nSectors = 1;
    worldtest::ScopedShell m_Shell;
    vxtest::TempDir m_Dir;
    std::unique_ptr<CGameMap> m_pMap = std::make_unique<CGameMap>();
    CGameMap* m_pOldMap = nullptr;
    uint8_t m_bOldLoaded = 0;
};

TEST_F(DrawMap, ListsPerBucketAndKind) {
    // Bucket 0 holds what lies in no sector (only far), and bucket 1 holds sector 0.
    ASSERT_EQ(2, m_pMap->GetDrawListCount());
    const SECTOR_DRAW_LIST_TYPE* pOut = m_pMap->GetDrawList(0);
    ASSERT_EQ(1, pOut->nOtherObjectCount);
    EXPECT_EQ(FAR, pOut->pOtherObjects[0]);
    const SECTOR_DRAW_LIST_TYPE* pIn = m_pMap->GetDrawList(1);
    ASSERT_EQ(1, pIn->nShadow2ObjectCount);
    EXPECT_EQ(ROCK, pIn->pShadow2Objects[0]);
    ASSERT_EQ(1, pIn->nShadow1ObjectCount);
    EXPECT_EQ(TREE, pIn->pShadow1Objects[0]);
    ASSERT_EQ(1, pIn->nOtherObjectCount);  // no object whose name holds a "%"
    EXPECT_EQ(WALL, pIn->pOtherObjects[0]);
    std::vector<int> objects;
    for (int32_t i = 0; i < pIn->nOtherEntityCount; ++i) {
        CEntity* pEntity = m_pMap->GetEntitySet()->GetEntity(pIn->pOtherEntities[i]);
        if (pEntity->GetObjectIndex() >= 0) objects.push_back(pEntity->GetObjectIndex());
    }
    // The platforms appear in record order: lift, paneA, paneB.
    EXPECT_EQ((std::vector<int>{LIFT, PANE_A, PANE_B}), objects);
    EXPECT_EQ(0, pIn->nTransparentCount);
    // A point on the sector's max face (x 10) still counts as inside.
    EXPECT_EQ(0, m_pMap->FindSector(CVector3(10, 5, 5)));
    EXPECT_EQ(-1, m_pMap->FindSector(CVector3(11, 5, 5)));
}

TEST_F(DrawMap, TransparentEntitiesGoToTheTransparentList) {
    TransparentPanes();
    const SECTOR_DRAW_LIST_TYPE* pIn = m_pMap->GetDrawList(1);
    ASSERT_EQ(2, pIn->nTransparentCount);
    EXPECT_EQ(1, pIn->pTransparent[0].bEntity);
    EXPECT_EQ(EntityOf(PANE_A), m_pMap->GetEntitySet()->GetEntity(pIn->pTransparent[0].nIndex));
    // The order array starts as the identity.
    EXPECT_EQ(1, pIn->pTransparentOrder[1]);
}

TEST_F(DrawMap, OpaquePassOrder) {
    // No CullAll has run yet, so no entity shows up. Rock's shadow is drawn with the solid options
    // and tree's with the shadow options, between the stencil, drawing and end markers.
    ASSERT_EQ(1, m_pMap->Render(0, nullptr, true, false, false));
    const std::vector<std::pair<int, int>> expected = {
        {VX_DRAW_RECORD_OBJECT, ROCK},        {VX_DRAW_RECORD_SHADOW_STENCILING, -1},
        {VX_DRAW_RECORD_OBJECT_SHADOW, ROCK}, {VX_DRAW_RECORD_SHADOW_DRAWING, -1},
        {VX_DRAW_RECORD_OBJECT_SHADOW, TREE}, {VX_DRAW_RECORD_SHADOW_END, -1},
        {VX_DRAW_RECORD_OBJECT, TREE},        {VX_DRAW_RECORD_OBJECT, WALL}};
    EXPECT_EQ(expected, Calls());
    EXPECT_EQ(m_pMap->GetDrawOptions(), g_records[2].pOptions);        // mode-2 shadows: solid options
    EXPECT_EQ(m_pMap->GetShadowDrawOptions(), g_records[4].pOptions);  // mode-1 shadows: shadow options
    // Without shadows only the objects; entities draw under their own visibility.
    g_records.clear();
    m_pMap->GetEntitySet()->CullAll(nullptr, nullptr);
    ASSERT_EQ(1, m_pMap->Render(0, nullptr, false, false, false));
    const std::vector<std::pair<int, int>> plain = {
        {VX_DRAW_RECORD_OBJECT, ROCK}, {VX_DRAW_RECORD_OBJECT, TREE},   {VX_DRAW_RECORD_OBJECT, WALL},
        {VX_DRAW_RECORD_OBJECT, LIFT}, {VX_DRAW_RECORD_OBJECT, PANE_A}, {VX_DRAW_RECORD_OBJECT, PANE_B}};
    EXPECT_EQ(plain, Calls());
}

TEST_F(DrawMap, AFrustumThatExcludesEverythingLeavesTheEntities) {
    CFrustum frustum;
    frustum.SetExtendedSize(0);
    // The other five planes keep y >= -1000, so every object is culled, yet the entities still
    // draw.
    frustum.planes[0] = CPlane(1, 0, 0, -1000);  // only x >= 1000 is inside
    for (int i = 1; i < 6; ++i) frustum.planes[i] = CPlane(0, 1, 0, 1000);
    m_pMap->GetEntitySet()->CullAll(nullptr, nullptr);
    ASSERT_EQ(1, m_pMap->Render(0, &frustum, false, false, false));
    const std::vector<std::pair<int, int>> expected = {
        {VX_DRAW_RECORD_OBJECT, LIFT}, {VX_DRAW_RECORD_OBJECT, PANE_A}, {VX_DRAW_RECORD_OBJECT, PANE_B}};
    EXPECT_EQ(expected, Calls());
}

TEST_F(DrawMap, SectorsOutOfRange) {
    // Sector 1 and -2 are out of range and give 3 without drawing; -1 draws the outside bucket.
    EXPECT_EQ(3, m_pMap->Render(1, nullptr, false, false, false));
    EXPECT_EQ(3, m_pMap->Render(-2, nullptr, false, false, false));
    EXPECT_EQ(1, m_pMap->Render(-1, nullptr, false, false, false));
    const std::vector<std::pair<int, int>> expected = {{VX_DRAW_RECORD_OBJECT, FAR}};
    EXPECT_EQ(expected, Calls());
    CGameMap empty;
    // A map never built gives 10 for both calls.
    EXPECT_EQ(10, empty.Render(-1, nullptr, false, false, false));
    EXPECT_EQ(10, empty.BuildDrawLists());
}

// The sort runs only once more than 1000 ms have passed. At +1000 the order stays identity; at
// +1001 it becomes near to far (1, 0). Drawing walks that order from the end, far to near.
TEST_F(DrawMap, TransparentOrderSortsOnlyAfterASecond) {
    TransparentPanes();
    G_TimerSetClock(SteppedClock, 0);
    g_nClock = 100000;
    // From x = -10, paneB (centre x 4.5) is nearer than paneA (7.5): sorted near to far B, A.
    m_pMap->GetMapCamera()->SetPos(CVector3(-10, 1.5f, 1.5f));
    ASSERT_EQ(1, m_pMap->Render(0, nullptr, false, true, true));  // the first pass does not sort
    EXPECT_EQ(0, m_pMap->GetDrawList(1)->pTransparentOrder[0]);
    const std::vector<std::pair<int, int>> backwards = {{VX_DRAW_RECORD_OBJECT, PANE_B}, {VX_DRAW_RECORD_OBJECT, PANE_A}};
    EXPECT_EQ(backwards, Calls());
    g_records.clear();
    g_nClock += 1000;  // not more than 1000 ms
    ASSERT_EQ(1, m_pMap->Render(0, nullptr, false, true, true));
    EXPECT_EQ(0, m_pMap->GetDrawList(1)->pTransparentOrder[0]);
    g_records.clear();
    g_nClock += 1;
    ASSERT_EQ(1, m_pMap->Render(0, nullptr, false, true, true));
    EXPECT_EQ(1, m_pMap->GetDrawList(1)->pTransparentOrder[0]);
    const std::vector<std::pair<int, int>> farToNear = {{VX_DRAW_RECORD_OBJECT, PANE_A}, {VX_DRAW_RECORD_OBJECT, PANE_B}};
    EXPECT_EQ(farToNear, Calls());
    // Sort off draws the records themselves from the last to the first.
    g_records.clear();
    ASSERT_EQ(1, m_pMap->Render(0, nullptr, false, true, false));
    EXPECT_EQ(backwards, Calls());
}

TEST_F(DrawMap, EqualDistancesKeepTheRecordOrder) {
    TransparentPanes();
    // Both centres are 1.5 away, and the tie keeps the identity order.
    m_pMap->GetMapCamera()->SetPos(CVector3(6, 1.5f, 1.5f));  // halfway between the panes' centres
    m_pMap->M_SortTransparent(1);
    EXPECT_EQ(0, m_pMap->GetDrawList(1)->pTransparentOrder[0]);
    EXPECT_EQ(1, m_pMap->GetDrawList(1)->pTransparentOrder[1]);
    // At x 8 pane A (centre 7.5) is nearer and already first, so the order stays.
    m_pMap->GetMapCamera()->SetPos(CVector3(8, 1.5f, 1.5f));
    m_pMap->M_SortTransparent(1);
    EXPECT_EQ(0, m_pMap->GetDrawList(1)->pTransparentOrder[0]);
}

TEST_F(DrawMap, DrawOptionsHurtAndShadowCopies) {
    VX_DRAW_OPTIONS_TYPE options = {};
    options.color = VX_COLOR_RGBA_TYPE{0.5f, 0.5f, 0.5f, 1};
    options.nFlags = 0x1C08;
    options.nFlags2 = 3;
    // From 0x1C08, the hurt copy adds 0x100 and sets red to 1. The shadow copy adds 0x2000, sets
    // nFlags2 to 2 and points at the map's shadow settings.
    m_pMap->SetDrawOptions(&options);
    EXPECT_EQ(0x1C08u, m_pMap->GetDrawOptions()->nFlags);
    EXPECT_EQ(0x1D08u, m_pMap->GetHurtDrawOptions()->nFlags);
    EXPECT_EQ(1.0f, m_pMap->GetHurtDrawOptions()->color.r);
    EXPECT_EQ(0x3C08u, m_pMap->GetShadowDrawOptions()->nFlags);
    EXPECT_EQ(2u, m_pMap->GetShadowDrawOptions()->nFlags2);
    EXPECT_EQ(m_pMap->GetShadowSettings(), m_pMap->GetShadowDrawOptions()->pShadow);
    // A null argument leaves the options as they were.
    m_pMap->SetDrawOptions(nullptr);
    EXPECT_EQ(0x1C08u, m_pMap->GetDrawOptions()->nFlags);
}

// Frames advance once per 1/30 s (about 33.3 ms): 20 ms gives none and 40 ms gives one, and a
// second call at the same time adds nothing. Four 34 ms steps take frame 1 through 2, 3 and 4,
// then back to 0.
TEST_F(DrawMap, AnimationStepsOncePerThirtiethOfASecond) {
    G_TimerSetClock(SteppedClock, 0);
    g_nClock = 5000;
    m_pMap->ResetAnimation();
    EXPECT_EQ(0, m_pMap->GetFrame());
    g_nClock += 20;
    m_pMap->UpdateAnimation();
    EXPECT_EQ(0, m_pMap->GetFrame());
    g_nClock += 20;
    m_pMap->UpdateAnimation();
    m_pMap->UpdateAnimation();
    EXPECT_EQ(1, m_pMap->GetFrame());
    for (int i = 0; i < 4; ++i) {
        g_nClock += 34;
        m_pMap->UpdateAnimation();
    }
    EXPECT_EQ(0, m_pMap->GetFrame());  // runs 0 .. frame count (4), then back to 0
}

TEST_F(DrawMap, ObjectsInSectorsAndCameras) {
    // False for an object outside the sector, an unknown or empty name and an out-of-range sector.
    EXPECT_TRUE(m_pMap->IsObjectInSector("rock", 0));
    EXPECT_FALSE(m_pMap->IsObjectInSector("far", 0));
    EXPECT_FALSE(m_pMap->IsObjectInSector("rock", 1));
    EXPECT_FALSE(m_pMap->IsObjectInSector("nothing", 0));
    EXPECT_FALSE(m_pMap->IsObjectInSector("", 0));
    EXPECT_EQ(-1, m_pMap->FindCamera("cam"));
    // -1 for a missing camera and for a null name alone.
    EXPECT_EQ(-1, m_pMap->FindCamera(nullptr));
}

class DrawMapWithoutSectors : public DrawMap {
protected:
    void SetUp() override {
        // Set before the base SetUp, so the map is built without sectors.
        m_nSectors = 0;
        DrawMap::SetUp();
    }
};

TEST_F(DrawMapWithoutSectors, OneBucketAndOnlyMinusOne) {
    ASSERT_EQ(1, m_pMap->GetDrawListCount());
    EXPECT_EQ(2, m_pMap->GetDrawList(0)->nOtherObjectCount);  // wall and far
    // With no sectors, only -1 renders and 0 is out of range.
    EXPECT_EQ(3, m_pMap->Render(0, nullptr, false, false, false));
    EXPECT_EQ(1, m_pMap->Render(-1, nullptr, false, false, false));
}

}  // namespace
