// The entity set: type tags, building from map data and a scene model, pools, broadcasts, drawing by
// index, saving and the save round trip through a map data file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "tests/common/test_util.h"
#include "tests/game/ent_fixture.h"

using enttest::EntityTest;
using enttest::MapData;
using enttest::Placement;

namespace {

// Builds one map-data record; the type byte defaults to 0, and the set goes by the name's tag
// rather than this byte.
Placement Place(const std::string& sName, uint8_t nType = 0, std::vector<uint8_t> params = {}) {
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = std::move(params);
    return p;
}

// ----- Type tags -----

struct TagCase {
    // A name handed to G_GetEntityTypeByName, with the type code expected back, or 0 when no tag
    // is recognised.
    const char* szName;
    uint32_t nType;
};

class EntityTagTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(EntityTagTest, NameEndingSelectsTheType) {
    EXPECT_EQ(G_GetEntityTypeByName(GetParam().szName), GetParam().nType);
}

// Codes 1 to 20 in order, one per two-letter tag after a percent sign. Test names use the case
// index because some names are null or empty and others hold a percent sign.
INSTANTIATE_TEST_SUITE_P(
    Tags, EntityTagTest,
    ::testing::Values(TagCase{"lift%pf", 1}, TagCase{"start%ps", 2}, TagCase{"out%pe", 3}, TagCase{"vine%cb", 4},
                      TagCase{"pipe%te", 5}, TagCase{"flag%ch", 6}, TagCase{"gem%gv", 7}, TagCase{"log%fl", 8},
                      TagCase{"gate%dr", 9}, TagCase{"spikes%hu", 10}, TagCase{"pad%bo", 11},
                      TagCase{"smoke%pt", 12}, TagCase{"crate%br", 13}, TagCase{"intro%cs", 14},
                      TagCase{"bee%es", 15}, TagCase{"zone%tg", 16}, TagCase{"fairy%gd", 17},
                      TagCase{"cannon%sh", 18}, TagCase{"wall%la", 19}, TagCase{"lever%sw", 20},
                      // A star needs at least one character; the tag must end the name; case counts.
                      TagCase{"%pf", 0}, TagCase{"lift%pf2", 0}, TagCase{"lift%PF", 0}, TagCase{"lift", 0},
                      TagCase{"", 0}, TagCase{nullptr, 0}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return "Case" + std::to_string(info.index); });

// ----- Building -----

TEST_F(EntityTest, MapWithoutPlacementsHasOnlyThePoolsOfItsGroups) {
    // One sector box gives two groups, sector -1 and sector 0, each with 16 Give and 8 Hurt pooled
    // entities: 48 in all, none bound to a model. Gives come first by type code, so 0–15 are
    // sector -1 Gives, 16–31 sector 0 Gives, 32–39 sector -1 Hurts and 40–47 sector 0 Hurts.
    Build({}, {}, {CAABB(CVector3(-50, -50, -50), CVector3(50, 50, 50))});
    ASSERT_EQ(m_set.GetCount(), 48);
    EXPECT_EQ(m_set.GetGroupCount(), 2);
    EXPECT_EQ(m_set.GetTypeCount(ENTITY_TYPE_GIVE), 32);
    EXPECT_EQ(m_set.GetTypeCount(ENTITY_TYPE_HURT), 16);
    for (int32_t i = 0; i < 48; ++i) {
        CEntity* pEntity = m_set.GetEntity(i);
        const bool bGive = i < 32;
        EXPECT_EQ(pEntity->GetType(), bGive ? ENTITY_TYPE_GIVE : ENTITY_TYPE_HURT) << i;
        EXPECT_EQ(pEntity->GetSector(), bGive ? (i < 16 ? -1 : 0) : (i < 40 ? -1 : 0)) << i;
        EXPECT_TRUE(m_set.IsPooled(pEntity)) << i;
        EXPECT_EQ(pEntity->GetModel(), nullptr);
    }
    // Indices past the end or below zero give null.
    EXPECT_EQ(m_set.GetEntity(48), nullptr);
    EXPECT_EQ(m_set.GetEntity(-1), nullptr);
}

// Tagged placements are listed by type code, each type's placements in map-data order, with the
// pooled entities after the placements of their own type.
TEST_F(EntityTest, EntitiesAreListedInTypeOrderWithPlacementsBeforePools) {
    // Placement order mixes the types; the list orders them by code, placements in map-data order.
    Build({"b%gv", "lift%pf", "a%gv", "start%ps", "gate%dr", "plain", "wall%la"},
          {Place("b%gv", 7), Place("lift%pf", 1), Place("plain"), Place("a%gv", 7), Place("wall%la", 19),
           Place("start%ps", 2), Place("gate%dr", 9)});
    // 6 tagged placements + 24 pool entities of the one group; the untagged one does not count.
    ASSERT_EQ(m_set.GetCount(), 30);
    // Trace: Platform (1) at 0 and Spawn Point (2) at 1. The two Gives (7) sit at 2 and 3,
    // followed by 16 pooled Gives at 4–19. Door (9) is at 20, 8 pooled Hurts (10) at 21–28, and
    // the Locked Area (19) last at 29.
    const std::vector<std::pair<int32_t, std::string>> placed = {
        {0, "lift%pf"}, {1, "start%ps"}, {2, "b%gv"}, {3, "a%gv"}, {20, "gate%dr"}, {29, "wall%la"}};
    for (const auto& [nIndex, sName] : placed) {
        CEntity* pEntity = m_set.GetEntity(nIndex);
        EXPECT_STREQ(m_model.GetObjectName(pEntity->GetObjectIndex()), sName.c_str()) << nIndex;
        EXPECT_FALSE(m_set.IsPooled(pEntity)) << nIndex;
    }
    for (int32_t i = 4; i < 20; ++i) {
        EXPECT_TRUE(m_set.IsPooled(m_set.GetEntity(i))) << i;
        EXPECT_EQ(m_set.GetEntity(i)->GetType(), ENTITY_TYPE_GIVE) << i;
    }
    for (int32_t i = 21; i < 29; ++i) {
        EXPECT_TRUE(m_set.IsPooled(m_set.GetEntity(i))) << i;
        EXPECT_EQ(m_set.GetEntity(i)->GetType(), ENTITY_TYPE_HURT) << i;
    }
}

// Two sector boxes make three groups, so 3 placements plus 3 × 24 pooled entities give 75. The
// lift binds to scene object 1, the second name given to Build, and lands in sector 1.
TEST_F(EntityTest, BoundEntitiesTakeModelObjectSectorAndTransparency) {
    const std::vector<CAABB> sectors = {CAABB(CVector3(100, 100, 100), CVector3(200, 200, 200)),
                                        CAABB(CVector3(-10, -10, -10), CVector3(10, 10, 10))};
    Placement lit = Place("lift%pf", 1);
    lit.bTransparent = 1;
    Build({"x", "lift%pf", "wall%la", "lever%sw"}, {lit, Place("wall%la", 19), Place("lever%sw", 20)}, sectors);
    CEntity* pLift = m_set.GetTypeEntity(ENTITY_TYPE_PLATFORM, 0);
    EXPECT_EQ(pLift->GetModel(), &m_model);
    EXPECT_EQ(pLift->GetObjectIndex(), 1);
    EXPECT_EQ(pLift->GetSector(), 1);
    EXPECT_EQ(pLift->IsTransparent(), 1);  // from the record's byte
    EXPECT_EQ(m_set.GetTypeEntity(ENTITY_TYPE_LOCKED_AREA, 0)->IsTransparent(), 1);  // types 17 to 20 always
    EXPECT_EQ(m_set.GetTypeEntity(ENTITY_TYPE_SWITCH, 0)->IsTransparent(), 1);
    EXPECT_EQ(m_set.GetGroupCount(), 3);
    EXPECT_EQ(m_set.GetCount(), 3 + 3 * 24);
}

// No scene object carries the name, so the Door has no model, object index -1 and sector -1. It is
// still created, from its tag.
TEST_F(EntityTest, PlacementWithoutSceneObjectStaysUnboundWithItsClassType) {
    // The record's type byte disagrees with the tag: the class decides.
    Build({"other"}, {Place("lost%dr", 3)});
    CEntity* pDoor = m_set.GetTypeEntity(ENTITY_TYPE_DOOR, 0);
    ASSERT_NE(pDoor, nullptr);
    EXPECT_EQ(pDoor->GetModel(), nullptr);
    EXPECT_EQ(pDoor->GetObjectIndex(), -1);
    EXPECT_EQ(pDoor->GetSector(), -1);
    EXPECT_EQ(pDoor->GetType(), ENTITY_TYPE_DOOR);
    EXPECT_STREQ(pDoor->GetTypeName(), "Door");
}

// Each bad argument is refused with BAD_PARAMS and the set is left unbuilt, so DrawEntity then
// reports NOT_INITIALIZED.
TEST_F(EntityTest, RefusesNullArgumentsAndNegativeSectorCounts) {
    m_pScene.reset(enttest::MakeScene({"a"}));
    ASSERT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
    MapData data({Place("a%pf", 1)});
    EXPECT_EQ(m_set.CreateFromVMP(nullptr, &m_model), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(m_set.CreateFromVMP(data.Get(), nullptr), VXC_RESULT_BAD_PARAMS);
    // A negative sector count is refused even when both pointers are valid.
    data.Get()->nSectorCount = -1;
    EXPECT_EQ(m_set.CreateFromVMP(data.Get(), &m_model), VXC_RESULT_BAD_PARAMS);
    EXPECT_FALSE(m_set.IsBuilt());
    EXPECT_EQ(m_set.DrawEntity(0, 0), VXC_RESULT_NOT_INITIALIZED);
}

// ----- Pools -----

TEST_F(EntityTest, PooledGivesComeInARingOfSixteenPerSector) {
    // With one sector, GetPooledGive(0) hands out the 16 Gives of sector 0 in turn and wraps to
    // the first on the 17th call. Sector -1 has its own ring, while sector 1 and sector -2 lie
    // outside the groups and give null.
    Build({}, {}, {CAABB(CVector3(0, 0, 0), CVector3(1, 1, 1))});
    CEntity* pFirst = m_set.GetPooledGive(0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetSector(), 0);
    for (int k = 1; k < 16; ++k) {
        CEntity* pNext = m_set.GetPooledGive(0);
        EXPECT_NE(pNext, pFirst);
        EXPECT_EQ(pNext->GetSector(), 0);
    }
    EXPECT_EQ(m_set.GetPooledGive(0), pFirst);  // the 17th
    EXPECT_EQ(m_set.GetPooledGive(-1)->GetSector(), -1);
    EXPECT_EQ(m_set.GetPooledGive(1), nullptr);
    EXPECT_EQ(m_set.GetPooledGive(-2), nullptr);
}

// With no sectors the set has 16 Gives at 0–15 and 8 Hurts at 16–23. After two Gives are taken and
// entities are changed, ResetPools returns every Give to its type, sector -1, item 255 and
// inactive, with its collision box collapsed to the point -9999. It also moves the Hurt back to
// sector -1.
TEST_F(EntityTest, ResetPoolsParksEveryGiveAndKeepsTheCursors) {
    Build({}, {});
    CEntity* pFirst = m_set.GetPooledGive(-1);
    m_set.GetPooledGive(-1);
    pFirst->SetType(3);
    pFirst->SetSector(7);
    m_set.GetEntity(20)->SetSector(5);  // a Hurt
    m_set.ResetPools();
    for (int32_t i = 0; i < 16; ++i) {
        CEntityGive* pGive = static_cast<CEntityGive*>(m_set.GetEntity(i));
        EXPECT_EQ(pGive->GetType(), ENTITY_TYPE_GIVE);
        EXPECT_EQ(pGive->GetSector(), -1);
        EXPECT_EQ(pGive->GetItem(), 255);
        EXPECT_EQ(pGive->IsActive(), 0);
        const CAABB* pBox = pGive->GetCollisionMap()->GetBounds();
        EXPECT_EQ(pBox->min, CVector3(-9999, -9999, -9999));
        EXPECT_EQ(pBox->max, CVector3(-9999, -9999, -9999));
    }
    EXPECT_EQ(m_set.GetEntity(20)->GetSector(), -1);
    // Two Gives were taken before the reset, so the next one is index 2, not 0.
    EXPECT_EQ(m_set.GetPooledGive(-1), m_set.GetEntity(2));  // the cursor kept its place
}

// ----- Drawing by index -----

TEST_F(EntityTest, DrawEntityChecksTheSetAndTheIndex) {
    // An unbuilt set answers NOT_INITIALIZED before it looks at the index, even for -1. Once
    // built, an index below 0 or equal to GetCount is BAD_PARAMS.
    CEntitySet unbuilt;
    EXPECT_EQ(unbuilt.DrawEntity(-1, 0), VXC_RESULT_NOT_INITIALIZED);
    EXPECT_EQ(unbuilt.DrawEntity(0, 1), VXC_RESULT_NOT_INITIALIZED);
    Build({}, {});
    EXPECT_EQ(m_set.DrawEntity(-1, 0), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(m_set.DrawEntity(m_set.GetCount(), 0), VXC_RESULT_BAD_PARAMS);
    // Entity 0 is a Give pool entity: without the stock-items model it cannot draw.
    EXPECT_EQ(m_set.DrawEntity(0, 0), VXC_RESULT_FAILED);
    // The same entity succeeds when the second argument is 1.
    EXPECT_EQ(m_set.DrawEntity(0, 1), VXC_RESULT_OK);
}

// ----- Copies -----

TEST_F(EntityTest, AssignedSetOwnsIndependentEntities) {
    // Assignment gives the copy its own entities with the same types and pool status, and a
    // working pool of its own.
    Placement door = Place("gate%dr", 9);
    Build({"gate%dr", "lift%pf"}, {door, Place("lift%pf", 1)});
    CEntitySet copy;
    copy = m_set;
    EXPECT_TRUE(copy.IsBuilt());
    ASSERT_EQ(copy.GetCount(), m_set.GetCount());
    for (int32_t i = 0; i < copy.GetCount(); ++i) {
        EXPECT_NE(copy.GetEntity(i), m_set.GetEntity(i));
        EXPECT_EQ(copy.GetEntity(i)->GetType(), m_set.GetEntity(i)->GetType()) << i;
        EXPECT_EQ(copy.IsPooled(copy.GetEntity(i)), m_set.IsPooled(m_set.GetEntity(i))) << i;
    }
    EXPECT_EQ(copy.GetPooledGive(-1)->GetType(), ENTITY_TYPE_GIVE);
    // Assigning an unbuilt set leaves the copy built but empty, and DrawEntity(0, 0) then fails
    // rather than reporting an unbuilt set.
    CEntitySet empty;
    copy = empty;
    EXPECT_TRUE(copy.IsBuilt());
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.DrawEntity(0, 0), VXC_RESULT_FAILED);
}

// ----- Saving -----

std::vector<uint8_t> Bytes(const uint8_t* p, size_t n) { return std::vector<uint8_t>(p, p + n); }

// Builds one record of each of seven types, saves the set, writes and reloads the file, then saves
// again. It expects the records in type-code order and each block back unchanged.
TEST_F(EntityTest, SaveRoundTripKeepsPlacementsGroupedByType) {
    // Lift block: three int32 values and six bytes, 18 in all.
    std::vector<uint8_t> lift;
    enttest::PutI32(lift, 0);
    enttest::PutI32(lift, 4);
    enttest::PutI32(lift, 2);
    lift.insert(lift.end(), {1, 0, 1, 2, 1, 0});
    const std::string sTarget = "start%ps";
    // Door block: nineteen fixed bytes with a 3 at index 0, then at index 19 the length 9
    // ("start%ps" plus terminator). The name, the terminator and one extra zero follow: 20 + 9 + 1
    // = 30 bytes.
    std::vector<uint8_t> door(20, 0);
    door[0] = 3;
    door[19] = static_cast<uint8_t>(sTarget.size() + 1);
    door.insert(door.end(), sTarget.begin(), sTarget.end());
    door.insert(door.end(), {0, 0});
    // Length 5 counts "lev2" and its terminator; with the extra zero the block is 5 + 2 = 7 bytes.
    const std::vector<uint8_t> exitBlock = {5, 'l', 'e', 'v', '2', 0, 0};
    // Teleport block: length 9, "start%ps", terminator, extra zero and two flag bytes set to 1, so
    // 9 + 4 = 13 bytes.
    std::vector<uint8_t> teleport = {static_cast<uint8_t>(sTarget.size() + 1)};
    teleport.insert(teleport.end(), sTarget.begin(), sTarget.end());
    teleport.insert(teleport.end(), {0, 0, 1, 1});
    // The Climb keeps two slope points and a 2 × 1 × 1 cell grid because its uses-slope byte is
    // set.
    Placement slope = Place("ramp%cb", 4);
    slope.slope = {CVector3(0, 0, 0), CVector3(2, 1, 0)};
    slope.bUsesSlope = 1;
    slope.anCells[0] = 2;
    slope.anCells[1] = 1;
    slope.anCells[2] = 1;
    Placement off = Place("lock%la", 19);
    off.slope = {CVector3(0, 0, 0), CVector3(1, 1, 0)};  // uses slope off: dropped on save
    // Door before its Spawn Point in the map data: the target is still found on the first build.
    Build({"gate%dr", "pipe%te", "lift%pf", "exit%pe", "start%ps", "ramp%cb", "lock%la"},
          {Place("gate%dr", 9, door), Place("pipe%te", 5, teleport), Place("lift%pf", 1, lift),
           Place("exit%pe", 3, exitBlock), Place("start%ps", 2), slope, off});
    // Both targets resolve to index 0, the only Spawn Point.
    EXPECT_EQ(First<CEntityDoor>(ENTITY_TYPE_DOOR)->GetSpawnIndex(), 0);
    EXPECT_EQ(First<CEntityTeleport>(ENTITY_TYPE_TELEPORT)->GetSpawnIndex(), 0);

    VMP_FILE_TYPE saved = {};
    ASSERT_EQ(m_set.SaveToVMP(&saved), VXC_RESULT_OK);
    ASSERT_EQ(saved.nEntityCount, 7);
    // Saved in type-code order, not placement order: Platform, Spawn Point, Exit Point, Climb,
    // Teleport, Door, Locked Area.
    const std::vector<uint8_t> types = {1, 2, 3, 4, 5, 9, 19};
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(saved.pEntities[i].nType, types[i]) << i;
    EXPECT_EQ(Bytes(saved.pEntities[0].pParams, saved.pEntities[0].nParamSize), lift);
    // A Spawn Point saves no block.
    EXPECT_EQ(saved.pEntities[1].nParamSize, 0);
    EXPECT_EQ(Bytes(saved.pEntities[2].pParams, saved.pEntities[2].nParamSize), exitBlock);  // n + 2
    // The Climb saves no block but keeps its slope points and cells.
    EXPECT_EQ(saved.pEntities[3].nParamSize, 0);
    EXPECT_EQ(saved.pEntities[3].nSlopePointCount, 2);
    EXPECT_EQ(saved.pEntities[3].nCellsX, 2);
    EXPECT_EQ(Bytes(saved.pEntities[4].pParams, saved.pEntities[4].nParamSize), teleport);  // n + 4
    EXPECT_EQ(Bytes(saved.pEntities[5].pParams, saved.pEntities[5].nParamSize), door);      // 20 + n + 1
    // The Locked Area's slope points were dropped, leaving a count of 0 and a null pointer.
    EXPECT_EQ(saved.pEntities[6].nSlopePointCount, 0);
    EXPECT_EQ(saved.pEntities[6].pSlopePoints, nullptr);

    // Through a file and back into a fresh set.
    vxtest::TempDir dir;
    const std::string sPath = dir.File("round.vmp");
    // The file round trip goes through G_SaveVMP and G_LoadVMP, and the reloaded data is built on
    // the same model.
    ASSERT_EQ(G_SaveVMP(sPath.c_str(), &saved), VXC_RESULT_OK);
    VMP_FILE_TYPE loaded = {};
    ASSERT_EQ(G_LoadVMP(sPath.c_str(), &loaded), VXC_RESULT_OK);
    CEntitySet rebuilt;
    ASSERT_EQ(rebuilt.CreateFromVMP(&loaded, &m_model), VXC_RESULT_OK);
    VMP_FILE_TYPE resaved = {};
    ASSERT_EQ(rebuilt.SaveToVMP(&resaved), VXC_RESULT_OK);
    ASSERT_EQ(resaved.nEntityCount, saved.nEntityCount);
    // Cells are compared as the product of the three counts, so only the total must survive.
    for (int32_t i = 0; i < saved.nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& a = saved.pEntities[i];
        const VMP_ENTITY_TYPE& b = resaved.pEntities[i];
        EXPECT_STREQ(a.szName, b.szName) << i;
        EXPECT_EQ(a.nType, b.nType) << i;
        EXPECT_EQ(Bytes(a.pParams, a.nParamSize), Bytes(b.pParams, b.nParamSize)) << i;
        EXPECT_EQ(a.box, b.box) << i;
        EXPECT_EQ(a.nSlopePointCount, b.nSlopePointCount) << i;
        EXPECT_EQ(a.nCellsX * a.nCellsY * a.nCellsZ, b.nCellsX * b.nCellsY * b.nCellsZ) << i;
    }
    // The rebuilt Door finds its Spawn Point again from the name in its block.
    EXPECT_EQ(static_cast<CEntityDoor*>(rebuilt.GetTypeEntity(ENTITY_TYPE_DOOR, 0))->GetSpawnIndex(), 0);
    // Each of the three file structures is freed.
    G_FreeVMP(&saved);
    G_FreeVMP(&loaded);
    G_FreeVMP(&resaved);
}

// "gone%pf" has no scene object, so saving fails. The test still frees the output, and a null
// output is refused with BAD_PARAMS.
TEST_F(EntityTest, SaveFailsWhenAnEntityLostItsSceneObject) {
    Build({"lift%pf"}, {Place("lift%pf", 1), Place("gone%pf", 1)});
    VMP_FILE_TYPE saved = {};
    EXPECT_EQ(m_set.SaveToVMP(&saved), VXC_RESULT_FAILED);
    G_FreeVMP(&saved);
    EXPECT_EQ(m_set.SaveToVMP(nullptr), VXC_RESULT_BAD_PARAMS);
}

// ----- Broadcasts -----

TEST_F(EntityTest, BroadcastsReachEveryEntityOfABuiltSet) {
    // CullAll and ResetAll reach each entity of a built set: the Locked Area becomes near, and
    // after Unlock it is locked again. On an unbuilt set, all three broadcasts return without
    // effect.
    Build({"wall%la"}, {Place("wall%la", 19)});
    CEntityLockedArea* pArea = First<CEntityLockedArea>(ENTITY_TYPE_LOCKED_AREA);
    m_set.CullAll(nullptr, nullptr);
    EXPECT_EQ(pArea->IsNearView(), 1);
    pArea->Unlock();
    m_set.ResetAll();
    EXPECT_TRUE(pArea->IsLocked());
    CEntitySet unbuilt;
    unbuilt.CullAll(nullptr, nullptr);  // nothing to do, no crash
    unbuilt.UpdateAll();
    unbuilt.ResetAll();
}

}  // namespace
