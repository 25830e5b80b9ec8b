// Body movement: walking into walls and onto steps, segment ends, standing still against boxes, and gravity
// landing, falling and rising, on a map built from a scene and map data made in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/world/world_map.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_model_scene.h"
#include "world_fixture.h"

namespace {

// Allocates n elements of T through the engine memory manager, narrowing the count to uint32_t;
// the arrays built here end up in the map data that Build hands to G_FreeVMP.
template <typename T>
T* AllocOf(size_t n) {
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

// One collidable platform to put in the map: its name, its box, its level flags, and the optional
// slope points.
struct Block {
    const char* szName;  // ends with an entity tag
    CAABB box;
    uint8_t nLevelFlags = 0;
    std::vector<CVector3> slope = {};  // two points: a slope entity
};

// Takes the minimum corner first and the maximum corner second.
CAABB Box(float x0, float y0, float z0, float x1, float y1, float z1) {
    return CAABB(CVector3(x0, y0, z0), CVector3(x1, y1, z1));
}

// Contact callback that records what it got and answers a set value.
struct CallbackLog {
    // One entry per callback call: the collide code it was given.
    std::vector<uint8_t> codes;
    // The four depth values read through pDepths during each call, so later checks do not depend
    // on that pointer.
    std::vector<std::array<float, 4>> depths;
    // The value every call returns; tests switch it to pass, abort or stop-scan before moving.
    uint32_t nAnswer = CONTACT_SOLID;
};
// The callback is a plain function pointer with no user data, so it can only log into a global;
// SetUp resets it so each test starts with no calls.
CallbackLog g_log;

uint32_t RecordingCallback(CEntity*, uint8_t nCode, float* pDepths) {
    g_log.codes.push_back(nCode);
    g_log.depths.push_back({pDepths[0], pDepths[1], pDepths[2], pDepths[3]});
    return g_log.nAnswer;
}

// One sector (-50 .. 50) whose track runs (0,0,0) -> (20,0,0) -> (20,0,20), gravity 0.25, and the blocks
// as collidable single-cell entities of that sector.
class MoveWorld : public ::testing::Test {
protected:
    void SetUp() override { g_log = CallbackLog(); }

    // Builds the map data in memory, then the geometry, then the scene entities, and frees the
    // data. Only track 1 is filled, and Place selects it with track argument 0.
    void Build(const std::vector<Block>& blocks) {
        VMP_FILE_TYPE d = {};
        d.nSectorCount = 1;
        d.pSectors = AllocOf<CAABB>(1);
        d.pSectors[0] = Box(-50, -50, -50, 50, 50, 50);
        d.nTrackCount = 2;
        d.pPointCounts = AllocOf<uint16_t>(2);
        d.ppTrackPoints = AllocOf<CVector3*>(2);
        // Three points give two segments: 20 along +x, then 20 along +z.
        d.pPointCounts[1] = 3;
        d.ppTrackPoints[1] = AllocOf<CVector3>(3);
        d.ppTrackPoints[1][0] = CVector3(0, 0, 0);
        d.ppTrackPoints[1][1] = CVector3(20, 0, 0);
        d.ppTrackPoints[1][2] = CVector3(20, 0, 20);
        d.nEntityCount = static_cast<int32_t>(blocks.size());
        // With no blocks, the entity array stays null and the count is 0.
        d.pEntities = blocks.empty() ? nullptr : AllocOf<VMP_ENTITY_TYPE>(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            VMP_ENTITY_TYPE& e = d.pEntities[i];
            const size_t nLength = std::strlen(blocks[i].szName);
            // Copies nLength bytes; the length is stored separately as a uint8_t, so names must
            // stay under 256 characters.
            e.szName = AllocOf<char>(nLength + 1);
            std::memcpy(e.szName, blocks[i].szName, nLength);
            e.nNameLength = static_cast<uint8_t>(nLength);
            // Every block becomes a collidable platform of a single cell.
            e.nType = ENTITY_TYPE_PLATFORM;
            e.bCollidable = 1;
            e.nCellsX = e.nCellsY = e.nCellsZ = 1;
            e.box = blocks[i].box;
            e.nLevelFlags = blocks[i].nLevelFlags;
            // Only a block given slope points is marked as using a slope. The test uses two
            // points.
            if (!blocks[i].slope.empty()) {
                e.bUsesSlope = 1;
                e.nSlopePointCount = static_cast<uint8_t>(blocks[i].slope.size());
                e.pSlopePoints = AllocOf<CVector3>(blocks[i].slope.size());
                for (size_t k = 0; k < blocks[i].slope.size(); ++k) e.pSlopePoints[k] = blocks[i].slope[k];
            }
        }
        // The properties are exactly VMP_PROPERTIES_SIZE bytes, which the tracks tests show keeps
        // the default shadow density.
        d.nPropertiesSize = VMP_PROPERTIES_SIZE;
        d.pProperties = AllocOf<uint8_t>(VMP_PROPERTIES_SIZE);
        // Record 1 holds sector 0's gravity, since the tracks tests read GetSectorGravity(i - 1)
        // from record i.
        reinterpret_cast<VMP_PROPERTIES_TYPE*>(d.pProperties)->aSectors[1].fGravity = 0.25f;

        modeltest::MeshSpec mesh;
        mesh.nKind = VX_V3D_MESH_VERTEX_LIST;
        mesh.vertices = {{0, 0, 0}, {0, 1, 0}};
        mesh.indices = {0, 1};
        // Each block has its scene object (a placement without one belongs to no sector).
        std::vector<modeltest::ObjectSpec> objects(1);
        // Object 0 is shared scenery. Each block then gets an object with its exact name, so that
        // its placement belongs to the sector.
        objects[0].sName = "scenery";
        for (const Block& block : blocks) {
            objects.emplace_back();
            objects.back().sName = block.szName;
        }
        modeltest::Scene scene({}, {mesh}, objects, 0);
        // The geometry must exist before the scene is placed into it, and both calls read the same
        // data d, so it is freed only after the second.
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        ASSERT_EQ(1, m_pMap->M_CreateFromScene((m_Dir.Path() + "/").c_str(), scene.Get(), &d, false));
        G_FreeVMP(&d);
    }

    // Places the body on the track at x (along the first segment) and height y, 1 wide and 2 high.
    void Place(float x, float y) {
        // Look-ahead 3; track argument 0 selects the three-point track.
        ASSERT_EQ(1, m_pMap->PlaceOnTrack(CVector3(x, y, 0), 3.0f, &m_Pos, 0));
        // The box spans x ± 0.5 and z ± 0.5 and rises 2 from y. At x = 2.55 its right face is at
        // 3.05.
        m_Body.worldBox = Box(x - 0.5f, y, -0.5f, x + 0.5f, y + 2, 0.5f);
        m_Body.vFootOffset = CVector3(1, 0, 0);
    }
    CVector3 Where() const { return m_Pos.current.vPosition; }

    // Kept for the whole test; m_Dir is the directory given to the scene build.
    worldtest::ScopedShell m_Shell;
    vxtest::TempDir m_Dir;
    std::unique_ptr<CGameMap> m_pMap = std::make_unique<CGameMap>();
    TRACK_POSITION_TYPE m_Pos = {};
    BODY_BOUNDS_TYPE m_Body = {};
};

// The wall starts at x = 3 and the body's right face is at 3.05. Moving 0.5 along +x is refused,
// so x stays 2.55 and z stays 0, but the vertical 0.1 still lands.
TEST_F(MoveWorld, WalkingIntoAWallKeepsXAndZWhileTheVerticalPartApplies) {
    Build({{"wall%pf", Box(3, 0, -1, 4, 5, 1)}});
    Place(2.55f, 0);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.5f, 0.1f, &m_Body, RecordingCallback));
    ASSERT_EQ(1u, g_log.codes.size());
    EXPECT_EQ(COLLIDE_LOW, g_log.codes[0]);
    EXPECT_FLOAT_EQ(2.55f, Where().x);
    EXPECT_FLOAT_EQ(0.0f, Where().z);
    EXPECT_FLOAT_EQ(0.1f, Where().y);
}

// The wall ends at x = 2 and the body's left face is at 1.95. A -0.5 step hits the high side. When
// the callback answers pass, the step goes through: 2.45 - 0.5 = 1.95.
TEST_F(MoveWorld, WalkingIntoAWallBehindReportsTheHighSide) {
    Build({{"wall%pf", Box(-2, 0, -1, 2, 5, 1)}});
    Place(2.45f, 0);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, -0.5f, 0.0f, &m_Body, RecordingCallback));
    ASSERT_EQ(1u, g_log.codes.size());
    EXPECT_EQ(COLLIDE_HIGH, g_log.codes[0]);
    EXPECT_FLOAT_EQ(2.45f, Where().x);
    g_log.nAnswer = CONTACT_PASS;  // the callback lets the body through
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, -0.5f, 0.0f, &m_Body, RecordingCallback));
    EXPECT_FLOAT_EQ(1.95f, Where().x);
}

TEST_F(MoveWorld, StandingStillAgainstABox) {
    Build({{"wall%pf", Box(3, 0, -1, 4, 5, 1)}});
    Place(2.55f, 0);
    // Zero motion still calls the callback once against the touching wall.
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.0f, 0.0f, &m_Body, RecordingCallback));
    ASSERT_EQ(1u, g_log.codes.size());
    EXPECT_EQ(0, g_log.codes[0]);  // the sides are dropped without motion
    // A body spanning the wall along x and within it otherwise: every raw bit, filtered to nothing: inside.
    m_Body.worldBox = Box(2, 1, -0.5f, 5, 3, 0.5f);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.0f, 0.0f, &m_Body, RecordingCallback));
    ASSERT_EQ(2u, g_log.codes.size());
    EXPECT_EQ(COLLIDE_INSIDE, g_log.codes[1]);
    EXPECT_FLOAT_EQ(2.55f, Where().x);
}

// The step is 0.3 high. With level-flag collision on, a 0.2 move reaches x = 2.75 and lifts y onto
// the top at 0.3. Turned off, the same box blocks like a wall.
TEST_F(MoveWorld, ALowWideBoxIsSteppedOntoWithTheLevelSwitchOnAndBlocksWithItOff) {
    Build({{"step%pf", Box(3, 0, -1, 4, 0.3f, 1)}});
    Place(2.55f, 0);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.2f, 0.0f, &m_Body, RecordingCallback));
    EXPECT_TRUE(g_log.codes.empty());  // the step-up takes the place of the callback
    EXPECT_FLOAT_EQ(2.75f, Where().x);
    EXPECT_FLOAT_EQ(0.3f, Where().y);

    // Re-placing resets both the position and the world box before the second try.
    Place(2.55f, 0);
    m_pMap->SetLevelFlagCollision(0);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.2f, 0.0f, &m_Body, RecordingCallback));
    ASSERT_EQ(1u, g_log.codes.size());
    EXPECT_EQ(COLLIDE_LOW, g_log.codes[0]);
    EXPECT_FLOAT_EQ(2.55f, Where().x);
    EXPECT_FLOAT_EQ(0.0f, Where().y);
}

// The post is only 0.3 by 0.2, yet it is still stepped onto because it carries ENTITY_LEVEL_BACK.
TEST_F(MoveWorld, NarrowBoxesAreSteppedOntoOnlyByTheirLevelFlags) {
    Build({{"post%pf", Box(3, 0, -0.1f, 3.3f, 0.3f, 0.1f), ENTITY_LEVEL_BACK}});
    Place(2.55f, 0);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.2f, 0.0f, &m_Body, RecordingCallback));
    EXPECT_FLOAT_EQ(0.3f, Where().y);
}

TEST_F(MoveWorld, WalkingOntoASlopeFollowsItsSurface) {
    // The ramp rises 1 over x 3..7; the body starts at 2.9 and moves 0.2 onto it.
    Build({{"ramp%pf", Box(3, 0, -1, 7, 1, 1), 0, {CVector3(3, 0, 0), CVector3(7, 1, 0)}}});
    Place(2.9f, 0);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.2f, 0.0f, &m_Body, RecordingCallback));
    ASSERT_EQ(1u, g_log.codes.size());
    EXPECT_EQ(0, g_log.codes[0]);  // the low side and the top are filtered away: the body walks on
    EXPECT_FLOAT_EQ(3.1f, Where().x);
    // The surface under (3.1, 0, 0): t = ((0.1, 0, 0) . (4, 1, 0)) / 17.
    EXPECT_NEAR(0.4f / 17.0f, Where().y, 1e-6f);
}

// From x = 19.9, a 0.5 step crosses the corner at 20. The unused 0.4 is dropped: the body stops on
// the corner and the next segment (+z) takes over. Only the second step moves z to 0.5.
TEST_F(MoveWorld, AStepAcrossASegmentEndStopsOnTheCorner) {
    Build({});
    Place(19.9f, 1);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.5f, 0.0f, &m_Body, nullptr));
    EXPECT_EQ(CVector3(20, 1, 0), Where());
    EXPECT_EQ(1, m_Pos.current.nStart);
    EXPECT_EQ(2, m_Pos.current.nEnd);
    EXPECT_EQ(CVector3(0, 0, 1), m_Pos.current.vDirection);
    ASSERT_EQ(1, m_pMap->MoveBodyOnTrack(&m_Pos, 0.5f, 0.0f, &m_Body, nullptr));
    EXPECT_EQ(CVector3(20, 1, 0.5f), Where());
}

TEST_F(MoveWorld, AnAbortedStepWritesNothing) {
    Build({{"wall%pf", Box(3, 0, -1, 4, 5, 1)}});
    Place(2.55f, 0);
    g_log.nAnswer = CONTACT_ABORT;
    // An abort answer makes the call return 0, and the position keeps its placed value.
    EXPECT_EQ(0, m_pMap->M_MoveWithCollision(&m_Pos, 0.5f, 0.1f, 1, &m_Body, RecordingCallback));
    EXPECT_EQ(CVector3(2.55f, 0, 0), Where());
}

struct GravityRow {
    const char* szName;
    float fGravity;
    CAABB platform;
    float fStart;    // the body's height
    uint32_t nAnswer;  // 0: no callback
    // Expected ground state after ApplyGravity.
    uint32_t nState;
    // Expected height of both the current and ahead positions.
    float fEnd;
    // Expected number of callback calls.
    size_t nCalls;
    float fBoxEnd;  // bottom of the world box afterwards
};

// Reuses MoveWorld's map building for each gravity row.
class GravityTable : public MoveWorld, public ::testing::WithParamInterface<GravityRow> {};

TEST_P(GravityTable, GroundStateAndHeight) {
    const GravityRow& row = GetParam();
    Build({{"floor%pf", row.platform}});
    // 0.25 is already the sector's gravity, so only other values need the override.
    if (row.fGravity != 0.25f) m_pMap->SetGravityOverride(row.fGravity);
    Place(2, row.fStart);
    g_log.nAnswer = row.nAnswer;
    // 99 is not a ground state, so a call that never writes it fails the check.
    uint32_t nState = 99;
    // Rows with answer 0 pass a null callback.
    ASSERT_EQ(1, m_pMap->ApplyGravity(&m_Pos, &m_Body, row.nAnswer ? RecordingCallback : nullptr, &nState));
    EXPECT_EQ(row.nState, nState);
    EXPECT_FLOAT_EQ(row.fEnd, Where().y);
    EXPECT_FLOAT_EQ(row.fEnd, m_Pos.ahead.vPosition.y);
    EXPECT_FLOAT_EQ(row.fBoxEnd, m_Body.worldBox.min.y);
    EXPECT_EQ(row.nCalls, g_log.codes.size());
}

const CAABB kGround = Box(-5, -1, -5, 5, 0, 5);
const CAABB kCeiling = Box(-5, 3, -5, 5, 4, 5);
// Answer 64 lifts the position 0.01 above the top but moves the box by the top minus the height before;
// being found inside a cell moves the position only (gameplay rebuilds the box from it every tick).
INSTANTIATE_TEST_SUITE_P(
    Landing, GravityTable,
    ::testing::Values(GravityRow{"LandsExactlyFromJustAbove", 0.25f, kGround, 0.2f, CONTACT_SOLID, GROUND_LANDED, 0.0f, 1, 0.0f},
                      GravityRow{"FallsFreelyFromHigher", 0.25f, kGround, 0.5f, CONTACT_SOLID, GROUND_AIR, 0.25f, 0, 0.25f},
                      GravityRow{"RisingStopsUnderTheCeiling", -0.25f, kCeiling, 0.8f, CONTACT_SOLID, GROUND_AIR, 1.0f, 1, 1.0f},
                      GravityRow{"AbortedLandingMovesNothing", 0.25f, kGround, 0.2f, CONTACT_ABORT, GROUND_LANDED, 0.2f, 1, 0.2f},
                      GravityRow{"PassedLandingFallsOn", 0.25f, kGround, 0.2f, CONTACT_PASS, GROUND_AIR, -0.05f, 1, -0.05f},
                      GravityRow{"LiftedALittleOnAnswer64", 0.25f, kGround, 0.2f, CONTACT_STOP_SCAN, GROUND_LANDED, 0.01f, 1, 0.0f},
                      GravityRow{"RestingOnTheTop", 0.25f, Box(-5, -1, -5, 5, 0.25f, 5), 0.5f, CONTACT_SOLID, GROUND_RESTING, 0.5f, 1, 0.5f},
                      GravityRow{"WithoutACallbackNothingLands", 0.25f, kGround, 0.2f, 0, GROUND_AIR, -0.05f, 0, -0.05f},
                      GravityRow{"InsideACellIsLiftedOnItsTop", 0.25f, Box(-5, -1, -5, 5, 3, 5), 0.5f, 0, GROUND_LIFTED, 3.0f, 0, 0.5f}),
    [](const ::testing::TestParamInfo<GravityRow>& info) { return std::string(info.param.szName); });

// The crate must first be floor, then give way after a single hit with damage 1.
TEST_F(MoveWorld, ABrokenBreakableIsNoFloor) {
    Build({{"crate%br", kGround}});
    CEntity* pCrate = m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_BREAKABLE, 0);
    ASSERT_NE(pCrate, nullptr);
    // Resets the crate so it starts intact before the first landing check.
    pCrate->Reset();
    uint32_t nState = 99;
    Place(2, 0.2f);
    ASSERT_EQ(1, m_pMap->ApplyGravity(&m_Pos, &m_Body, RecordingCallback, &nState));
    EXPECT_EQ(GROUND_LANDED, nState);
    CVector3 down(0, -1, 0);
    pCrate->OnHit(ENTITY_MSG_HIT, 1, &down);  // one hit point: broken
    // Re-placing puts the body back at 0.2, since the first call moved it onto the top.
    Place(2, 0.2f);
    ASSERT_EQ(1, m_pMap->ApplyGravity(&m_Pos, &m_Body, RecordingCallback, &nState));
    EXPECT_EQ(GROUND_AIR, nState);
}

TEST_F(MoveWorld, AChestEnemyIsAFloorUntilItIsDying) {
    Build({{"chest%es", kGround}});
    auto* pChest = static_cast<CEntityEnemySpawn*>(m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, 0));
    ASSERT_NE(pChest, nullptr);
    struct Row {
        uint8_t nKind;
        uint32_t nState;
        uint32_t nGround;
    };
    // Another kind is no floor; a Chest is one in every state but 5.
    for (const Row& row : {Row{4, 0, GROUND_AIR}, Row{3, 0, GROUND_LANDED}, Row{3, 4, GROUND_LANDED},
                           Row{3, 5, GROUND_AIR}, Row{3, 6, GROUND_LANDED}}) {
        // Kind and state are set before every row, so each row is checked on its own.
        pChest->SetSubType(row.nKind);
        pChest->SetState(row.nState);
        uint32_t nState = 99;
        Place(2, 0.2f);
        ASSERT_EQ(1, m_pMap->ApplyGravity(&m_Pos, &m_Body, RecordingCallback, &nState));
        EXPECT_EQ(row.nGround, nState) << "kind " << int(row.nKind) << " state " << row.nState;
    }
}

TEST_F(MoveWorld, NullArgumentsAndAMapWithoutContent) {
    Build({});
    uint32_t nState = 0;
    // A null position returns 3, but nState is still written (GROUND_NONE).
    EXPECT_EQ(3, m_pMap->ApplyGravity(nullptr, &m_Body, nullptr, &nState));
    EXPECT_EQ(GROUND_NONE, nState);
    EXPECT_EQ(3, m_pMap->MoveBodyOnTrack(&m_Pos, 1, 0, nullptr, nullptr));
    EXPECT_EQ(3, m_pMap->CollideEntities(nullptr, &m_Body, nullptr));
    CGameMap empty;
    // A map with no content gives 10 rather than 3.
    EXPECT_EQ(10, empty.CollideEntities(&m_Pos, &m_Body, nullptr));
    TRACK_POSITION_TYPE stale = {};
    // Track 9 does not exist in this map, so the move is refused.
    stale.nTrack = 9;
    EXPECT_EQ(3, m_pMap->MoveBodyOnTrack(&stale, 1, 0, &m_Body, nullptr));
}

}  // namespace
