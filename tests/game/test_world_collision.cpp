// Collision maps, slopes and body bounds: grid building, queries, the contact rules of the two tests and the
// hit box taken from a model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/math/vx_matrix.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "game/world/world_collision.h"
#include "game/world/world_vmp.h"
#include "tests/engine/test_model_scene.h"

namespace {

// Builds a box from its min corner, then its max corner.
CAABB Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return CAABB(CVector3(x0, y0, z0), CVector3(x1, y1, z1));
}

// With a 2 x 3 x 1 grid of unit cells, index 4 is x 0, y 2 (4 = 0 + 2 * 2) and index 1 is x 1, y
// 0, so x varies fastest.
TEST(CollisionMap, GridCellsRunXFastestThenYThenZ) {
    CCollisionMap map;
    const CAABB box = Box(0, 0, 0, 2, 3, 1);
    ASSERT_EQ(1, map.Create(&box, 2, 3, 1, nullptr, 0));
    ASSERT_EQ(6, map.GetCellCount());
    EXPECT_EQ(Box(0, 2, 0, 1, 3, 1), *map.GetCell(4));
    EXPECT_EQ(Box(1, 0, 0, 2, 1, 1), *map.GetCell(1));
    EXPECT_EQ(box, *map.GetBounds());
    // A null box makes Create fail with 3 instead of 1.
    EXPECT_EQ(3, map.Create(nullptr, 1, 1, 1, nullptr, 0));
}

TEST(CollisionMap, PointsShrinkTheCellsThatHoldThem) {
    CCollisionMap map;
    const CAABB box = Box(0, 0, 0, 2, 1, 1);
    const CVector3 points[] = {CVector3(0.5f, 0.25f, 0.75f)};
    // A cell that holds points shrinks to their bounds; with a single point the cell collapses
    // onto it.
    ASSERT_EQ(1, map.Create(&box, 2, 1, 1, points, 1));
    EXPECT_EQ(CAABB(points[0], points[0]), *map.GetCell(0));
    EXPECT_EQ(Box(1, 0, 0, 2, 1, 1), *map.GetCell(1));  // no point: full size
    const CVector3 face[] = {CVector3(1, 0, 0), CVector3(1.5f, 1, 1)};  // the shared face counts for both
    // The point (1, 0, 0) lies on the face x = 1, so it is in both cells: cell 0 becomes that
    // point and cell 1 spans it to (1.5, 1, 1).
    ASSERT_EQ(1, map.Create(&box, 2, 1, 1, face, 2));
    EXPECT_EQ(CAABB(face[0], face[0]), *map.GetCell(0));
    EXPECT_EQ(CAABB(face[0], face[1]), *map.GetCell(1));
}

// A zero count on any axis gives no cells. Every query then misses, and ClosestPoint returns the
// infinity vector and sets the cell to an inverted box.
TEST(CollisionMap, NoDivisionsMeansNoCellsAndQueriesThatFindNothing) {
    CCollisionMap map;
    const CAABB box = Box(0, 0, 0, 1, 1, 1);
    ASSERT_EQ(1, map.Create(&box, 2, 0, 2, nullptr, 0));
    EXPECT_EQ(0, map.GetCellCount());
    EXPECT_FALSE(map.HasCells());
    EXPECT_FALSE(map.ContainsPoint(CVector3(0.5f, 0.5f, 0.5f), nullptr));
    EXPECT_FALSE(map.CollideAABB(box, nullptr, nullptr));
    CAABB cell = box;
    EXPECT_EQ(g_vInfinity_Vector, map.ClosestPoint(CVector3(0, 0, 0), &cell));
    EXPECT_EQ(CVector3(1e37f, 1e37f, 1e37f), cell.min);
    EXPECT_EQ(CVector3(-1e37f, -1e37f, -1e37f), cell.max);
    CCollisionMap copy;
    // Assignment keeps the division counts even though there are no cells to copy.
    copy = map;
    EXPECT_EQ(2, copy.GetDivisionsX());
    EXPECT_EQ(0, copy.GetCellCount());
    EXPECT_FALSE(copy.HasCells());
}

TEST(CollisionMap, CopiesOwnTheirCells) {
    CCollisionMap map;
    const CAABB box = Box(0, 0, 0, 4, 1, 1);
    ASSERT_EQ(1, map.Create(&box, 4, 1, 1, nullptr, 0));
    CCollisionMap copy(map);
    // The copy must keep its own cells after the source is destroyed; Destroy also clears the
    // source's division counts.
    map.Destroy();
    ASSERT_EQ(4, copy.GetCellCount());
    EXPECT_EQ(Box(3, 0, 0, 4, 1, 1), *copy.GetCell(3));
    EXPECT_EQ(0, map.GetDivisionsX());
}

TEST(CollisionMap, QueriesTakeTheFirstCellInIndexOrder) {
    CCollisionMap map;
    const CAABB box = Box(0, 0, 0, 2, 1, 1);
    ASSERT_EQ(1, map.Create(&box, 2, 1, 1, nullptr, 0));
    CAABB cell;
    // x = 1 is on the face both cells share; cell 0 is found first.
    ASSERT_TRUE(map.ContainsPoint(CVector3(1, 0.5f, 0.5f), &cell));  // on the shared face
    EXPECT_EQ(Box(0, 0, 0, 1, 1, 1), cell);
    EXPECT_FALSE(map.ContainsPoint(CVector3(3, 0.5f, 0.5f), &cell));
    CAABB cut;
    // The query box starts at x 1.5, so only cell 1 overlaps it; cut is the overlap of box and
    // cell.
    ASSERT_TRUE(map.CollideAABB(Box(1.5f, 0.5f, 0.5f, 3, 3, 3), &cut, &cell));
    EXPECT_EQ(Box(1, 0, 0, 2, 1, 1), cell);
    EXPECT_EQ(Box(1.5f, 0.5f, 0.5f, 2, 1, 1), cut);
    // Equally near to both cells: the first wins.
    EXPECT_EQ(CVector3(1, 1, 0.5f), map.ClosestPoint(CVector3(1, 2, 0.5f), &cell));
    EXPECT_EQ(Box(0, 0, 0, 1, 1, 1), cell);
    // From x 5 the nearest point is on cell 1's face x = 2.
    EXPECT_EQ(CVector3(2, 0.5f, 0.5f), map.ClosestPoint(CVector3(5, 0.5f, 0.5f), &cell));
    EXPECT_EQ(Box(1, 0, 0, 2, 1, 1), cell);
}

TEST(CollisionMap, FromAPlacementRecord) {
    CAABB stored[2] = {Box(0, 0, 0, 1, 1, 1), Box(5, 5, 5, 6, 6, 6)};
    VMP_ENTITY_TYPE rec = {};
    rec.box = Box(0, 0, 0, 6, 6, 6);
    rec.nCellsX = 2;
    rec.nCellsY = rec.nCellsZ = 1;
    rec.pCells = stored;
    CCollisionMap map;
    // Stored cells are taken as they are: cell 1 is the stored (5,5,5)-(6,6,6), not half of the
    // box.
    ASSERT_EQ(1, map.CreateFromVMP(&rec));
    ASSERT_EQ(2, map.GetCellCount());
    EXPECT_EQ(stored[1], *map.GetCell(1));
    rec.pCells = nullptr;  // no stored cells: a plain grid over the box
    CCollisionMap grid;
    ASSERT_EQ(1, grid.CreateFromVMP(&rec));
    // Without stored cells, a 2 x 1 x 1 grid over the 6-unit box gives cells 3 wide, so cell 1
    // starts at x 3.
    EXPECT_EQ(Box(3, 0, 0, 6, 6, 6), *grid.GetCell(1));
    rec.nCellsY = 0;
    CCollisionMap none;
    // A zero count still succeeds, with no cells but the record's box as the bounds.
    ASSERT_EQ(1, none.CreateFromVMP(&rec));
    EXPECT_EQ(0, none.GetCellCount());
    EXPECT_EQ(rec.box, *none.GetBounds());
    EXPECT_EQ(3, none.CreateFromVMP(nullptr));
}

// ----- The body test -----

struct CollideRow {
    const char* szName;
    // Also decides the box the map is built over in CodeAndDepths.
    int nCells;  // 1: the unit cube; 2: (0,0,0)-(2,1,1) in two cells along x
    CAABB world;
    CVector3 vFoot;
    // Which contact directions are tested; passed unchanged to G_CollideCollisionMap.
    uint8_t bHorizontal, bVertical;
    uint8_t nCode;
    // Expected depths, checked only when the code is neither 0 nor swallow nor inside.
    float afDepths[4];
};

class CollideTable : public ::testing::TestWithParam<CollideRow> {};

// Each row runs twice, once with a depth array and once with null; the code must not depend on
// which.
TEST_P(CollideTable, CodeAndDepths) {
    const CollideRow& row = GetParam();
    CCollisionMap map;
    const CAABB box = row.nCells == 1 ? Box(0, 0, 0, 1, 1, 1) : Box(0, 0, 0, 2, 1, 1);
    ASSERT_EQ(1, map.Create(&box, static_cast<uint8_t>(row.nCells), 1, 1, nullptr, 0));
    BODY_BOUNDS_TYPE body = {};
    body.worldBox = row.world;
    body.vFootOffset = row.vFoot;
    // Filled with 9 so any depth the call leaves unwritten fails the comparison.
    float afDepths[4] = {9, 9, 9, 9};
    EXPECT_EQ(row.nCode, G_CollideCollisionMap(&body, &map, afDepths, row.bHorizontal, row.bVertical));
    if (row.nCode != COLLIDE_SWALLOW && row.nCode != COLLIDE_INSIDE && row.nCode != 0) {
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(row.afDepths[i], afDepths[i]) << "depth " << i;
    }
    EXPECT_EQ(row.nCode, G_CollideCollisionMap(&body, &map, nullptr, row.bHorizontal, row.bVertical));
}

const CVector3 kAlongX(1, 0, 0);
// The codes combine bits. LowSideAndOnTop expects 9, which is the low-face 1 plus 8, and
// StandingOnTheTop expects 11, which adds 2. The foot offset (1, 0, 1), equal in x and z, gives 3
// with depths 0.8. The offset (1, 0, 0.5) gives 1 with depth 0.5. The swallow row expects 16 even
// with the side bits requested.
INSTANTIATE_TEST_SUITE_P(
    Rules, CollideTable,
    ::testing::Values(
        CollideRow{"TouchingTheLowFace", 1, Box(-1, 0.2f, 0.2f, 0, 0.8f, 0.8f), kAlongX, 1, 0, 1, {0, 0, 0, 0}},
        CollideRow{"TouchingTheHighFace", 1, Box(1, 0.2f, 0.2f, 2, 0.8f, 0.8f), kAlongX, 1, 0, 2, {0, 0, 0, 0}},
        CollideRow{"LowSideAndOnTop", 1, Box(-0.5f, 0.5f, 0.2f, 0.5f, 1.5f, 0.8f), kAlongX, 1, 1, 9,
                   {0.5f, 0, 0, 0.5f}},
        CollideRow{"StandingOnTheTop", 1, Box(0.2f, 1, 0.2f, 0.8f, 2, 0.8f), kAlongX, 1, 1, 11, {0.8f, 0.8f, 0, 0}},
        CollideRow{"UnderTheCeiling", 1, Box(0.2f, -1, 0.2f, 0.8f, 0.25f, 0.8f), kAlongX, 0, 1, 4,
                   {0, 0, 0.25f, 0}},
        CollideRow{"FootTieTestsZ", 1, Box(-0.5f, 0.2f, 0.2f, 0.5f, 0.8f, 0.8f), CVector3(1, 0, 1), 1, 0, 3,
                   {0.8f, 0.8f, 0, 0}},
        CollideRow{"FootAlongXTestsX", 1, Box(-0.5f, 0.2f, 0.2f, 0.5f, 0.8f, 0.8f), CVector3(1, 0, 0.5f), 1, 0, 1,
                   {0.5f, 0, 0, 0}},
        CollideRow{"InsideOneOfTwoCells", 2, Box(0.2f, 0.2f, 0.2f, 0.8f, 0.8f, 0.8f), kAlongX, 1, 1, 32, {}},
        CollideRow{"SwallowingACellAfterSideBits", 2, Box(0.5f, -1, -1, 3, 2, 2), kAlongX, 1, 1, 16, {}},
        CollideRow{"HoldingTheBounds", 2, Box(-1, -1, -1, 3, 2, 2), kAlongX, 1, 1, 16, {}},
        CollideRow{"FarAway", 2, Box(10, 10, 10, 11, 11, 11), kAlongX, 1, 1, 0, {}},
        CollideRow{"DeepestOverBothCells", 2, Box(-0.25f, 0.5f, 0.2f, 1.5f, 1.25f, 0.8f), kAlongX, 1, 1, 11,
                   {1.5f, 1.25f, 0, 0.5f}}),
    [](const ::testing::TestParamInfo<CollideRow>& info) { return std::string(info.param.szName); });

// A null body or map, or a map with no cells, gives 0.
TEST(CollideCollisionMap, EmptyMapOrMissingArgumentsGiveNoContact) {
    CCollisionMap empty;
    BODY_BOUNDS_TYPE body = {};
    body.worldBox = Box(0, 0, 0, 1, 1, 1);
    EXPECT_EQ(0, G_CollideCollisionMap(&body, &empty, nullptr, 1, 1));
    EXPECT_EQ(0, G_CollideCollisionMap(nullptr, &empty, nullptr, 1, 1));
    EXPECT_EQ(0, G_CollideCollisionMap(&body, nullptr, nullptr, 1, 1));
}

// ----- Slopes -----

TEST(Slope, SetFromTwoPointsOrAGivenBox) {
    // Set keeps the start and makes the box the bounds of both points, unless a box is passed.
    ENTITY_SLOPE_TYPE slope;
    slope.Set(CVector3(2, 1, 0), CVector3(0, 0, 3));
    EXPECT_EQ(CVector3(2, 1, 0), slope.vStart);
    EXPECT_EQ(Box(0, 0, 0, 2, 1, 3), slope.box);
    const CAABB given = Box(-5, -5, -5, 5, 5, 5);
    slope.Set(CVector3(0, 0, 0), CVector3(1, 1, 1), &given);
    EXPECT_EQ(given, slope.box);
}

TEST(Slope, MovingByAMatrixSwapsTermsOfNegativeCoefficients) {
    ENTITY_SLOPE_TYPE slope;
    slope.Set(CVector3(0, 0, 0), CVector3(2, 1, 0));
    CMatrix m;
    // A half turn about y, with the translation written into elements 12 to 14 below.
    G_SetupRotateY(m, VX_PI);  // x and z negated (up to rounding)
    m.m[12] = 5;
    m.m[13] = 1;
    m.m[14] = 0;
    // x gets a negative coefficient, so start and end swap in x (3 and 5). y keeps its order, only
    // raised by 1 (1 and 2).
    slope.Transform(m);
    EXPECT_NEAR(3.0f, slope.vStart.x, 1e-5f);  // 5 - old end x
    EXPECT_NEAR(5.0f, slope.vEnd.x, 1e-5f);    // 5 - old start x
    EXPECT_NEAR(1.0f, slope.vStart.y, 1e-5f);
    EXPECT_NEAR(2.0f, slope.vEnd.y, 1e-5f);
    EXPECT_NEAR(3.0f, slope.box.min.x, 1e-5f);
    EXPECT_NEAR(5.0f, slope.box.max.x, 1e-5f);
}

TEST(CollideSlope, FloatingAboveGivesNoContactAndTheSurfaceHeight) {
    ENTITY_SLOPE_TYPE slope;
    slope.Set(CVector3(0, 0, 0), CVector3(4, 2, 0));
    BODY_BOUNDS_TYPE body = {};
    body.vFootOffset = CVector3(1, 0, 0);
    body.worldBox = Box(0.5f, 3, -0.5f, 1.5f, 5, 0.5f);
    const CVector3 p(1, 3, 0);
    float fHeight = -7;
    float afDepths[4];
    // The body is above the slope, so there is no contact, but fHeight is still written: start y 0
    // plus 0.5 of the rise 2 gives 1.
    EXPECT_EQ(0, G_CollideSlope(&body, &p, &slope, afDepths, &fHeight, 1, 1));
    // The point projected onto the line from start to end: t = ((1, 3, 0) . (4, 2, 0)) / 20 = 0.5.
    EXPECT_FLOAT_EQ(1.0f, fHeight);
}

TEST(CollideSlope, StandingOnTheSurfaceReportsTheTop) {
    ENTITY_SLOPE_TYPE slope;
    slope.Set(CVector3(0, 0, -1), CVector3(4, 2, 1));
    BODY_BOUNDS_TYPE body = {};
    body.vFootOffset = CVector3(1, 0, 0);
    body.worldBox = Box(1.5f, 0.9f, -0.5f, 2.5f, 2.9f, 0.5f);
    const CVector3 p(2, 0.9f, 0);  // t = ((2, 0.9, 1) . (4, 2, 2)) / 24 = 11.8 / 24
    float fHeight = -7;
    float afDepths[4];
    // The height is 2 * 11.8 / 24 = 11.8 / 12, about 0.983, above the foot at 0.9, so the top
    // depth is their difference, about 0.083.
    const uint8_t nCode = G_CollideSlope(&body, &p, &slope, afDepths, &fHeight, 1, 1);
    EXPECT_EQ(COLLIDE_SIDES | COLLIDE_TOP, nCode);
    EXPECT_NEAR(11.8f / 12.0f, fHeight, 1e-6f);
    EXPECT_NEAR(11.8f / 12.0f - 0.9f, afDepths[COLLIDE_DEPTH_TOP], 1e-6f);
}

// ----- Body bounds from a model -----

modeltest::MeshSpec Points(std::initializer_list<VX_V3D_VECTOR3_TYPE> points) {
    modeltest::MeshSpec m;
    m.nKind = VX_V3D_MESH_VERTEX_LIST;
    m.vertices = points;
    // A vertex list with one index per vertex, in order.
    for (size_t i = 0; i < m.vertices.size(); ++i) m.indices.push_back(static_cast<int32_t>(i));
    return m;
}

modeltest::ObjectSpec Object(const char* szName, int nMesh) {
    modeltest::ObjectSpec o;
    o.sName = szName;
    o.nMesh = nMesh;
    return o;
}

class BodyBounds : public ::testing::Test {
protected:
    // Rebuilds the scene and model. Mesh 0 spans (-0.5,-0.5,-0.5)-(0.5,1.5,0.5), mesh 1 is a small
    // box around (0, 1, 0), and mesh 2 is one around (0, -0.4, 0). The objects pick which mesh
    // each uses; 10 frames.
    void Build(std::vector<modeltest::ObjectSpec> objects) {
        m_pScene = std::make_unique<modeltest::Scene>(
            std::vector<modeltest::MaterialSpec>{},
            std::vector<modeltest::MeshSpec>{Points({{-0.5f, -0.5f, -0.5f}, {0.5f, 1.5f, 0.5f}}),
                                             Points({{-0.1f, 0.9f, -0.1f}, {0.1f, 1.1f, 0.1f}}),
                                             Points({{-0.1f, -0.5f, -0.1f}, {0.1f, -0.3f, 0.1f}})},
            objects, 10);
        ASSERT_EQ(1, m_Model.CreateFromV3D(m_pScene->Get(), &m_Pool, false));
    }
    std::unique_ptr<modeltest::Scene> m_pScene;
    CTexturePool m_Pool{16};
    CModel m_Model;
};

TEST_F(BodyBounds, HitBoxIsLiftedOntoZeroAndPointsLieOnIt) {
    Build({Object("char", 0), Object("char%foot1", 2), Object("char%hit1", 0), Object("char%body1", 1)});
    BODY_BOUNDS_TYPE body = {};
    ASSERT_EQ(1, G_CreateBodyBounds(&body, &m_Model));
    // Mesh 0's bottom at y -0.5 is raised by 0.5 to 0, so the hit box runs from 0 to 2.
    EXPECT_EQ(Box(-0.5f, 0, -0.5f, 0.5f, 2, 0.5f), body.hitBox);
    EXPECT_EQ(CVector3(0, 1, 0), body.vBodyPoint);
    EXPECT_EQ(CVector3(0, 0, 0), body.vFootPoint);
    EXPECT_EQ(body.vFootPoint, body.vFootOffset);
    EXPECT_EQ(body.vBodyPoint, body.vBodyOffset);
}

TEST_F(BodyBounds, AMissingObjectGivesZero) {
    Build({Object("char%hit1", 0), Object("char%body1", 1), Object("char%f", 2)});  // "*%f*" needs a suffix
    BODY_BOUNDS_TYPE body = {};
    // "char%f" isn't taken as the foot object, so creation fails with 0; null body or model also
    // gives 0.
    EXPECT_EQ(0, G_CreateBodyBounds(&body, &m_Model));
    EXPECT_EQ(0, G_CreateBodyBounds(nullptr, &m_Model));
    EXPECT_EQ(0, G_CreateBodyBounds(&body, nullptr));
}

TEST_F(BodyBounds, HitBoxAtAFrameUpToTheFrameCount) {
    Build({Object("char%body1", 1), Object("char%hit1", 0)});
    CAABB box;
    ASSERT_EQ(10, m_Model.GetFrameCount());
    // Frames 0 up to and including the count of 10 are accepted; 11, -1 and a null box give 3.
    EXPECT_EQ(1, G_GetHitBoxAtFrame(&box, &m_Model, 10));
    EXPECT_EQ(Box(-0.5f, 0, -0.5f, 0.5f, 2, 0.5f), box);
    EXPECT_EQ(3, G_GetHitBoxAtFrame(&box, &m_Model, 11));
    EXPECT_EQ(3, G_GetHitBoxAtFrame(&box, &m_Model, -1));
    EXPECT_EQ(3, G_GetHitBoxAtFrame(nullptr, &m_Model, 0));
    Build({Object("char%body1", 1)});
    // A model without a hit object gives 0.
    EXPECT_EQ(0, G_GetHitBoxAtFrame(&box, &m_Model, 0));
}

}  // namespace
