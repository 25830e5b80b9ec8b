// Spawn Point, Exit Point, Climb and Teleport: names and flags from their blocks, culling and drawing; and
// every type of these families against truncated and damaged parameter blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "tests/game/ent_fixture.h"

using enttest::EntityTest;
using enttest::MapData;
using enttest::Placement;

namespace {

// Builds one map-data record from a scene-object name, a type byte and an optional parameter block
// that is moved into it.
Placement Marker(const std::string& sName, uint8_t nType, std::vector<uint8_t> params = {}) {
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = std::move(params);
    return p;
}

// Lays out a name block as the loaders read it: a length byte counting the name plus its
// terminator, the name, the terminator, one more zero, then the tail. For "level2" with no tail
// that is 7, six letters, 0, 0: nine bytes in all, which is the n + 2 size of a saved Exit Point
// where n is the length byte.
std::vector<uint8_t> NameBlock(const std::string& sName, std::vector<uint8_t> tail) {
    std::vector<uint8_t> b = {static_cast<uint8_t>(sName.size() + 1)};
    b.insert(b.end(), sName.begin(), sName.end());
    b.insert(b.end(), {0, 0});
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

// Both markers are culled against a box frustum from 100 to 200 on each axis and still report near
// and visible. Drawing them by index with either second argument succeeds yet records nothing, and
// the Exit Point's map name comes from its name block.
TEST_F(EntityTest, SpawnAndExitPointsAreAlwaysNearAndDrawNothing) {
    Build({"start%ps", "out%pe"}, {Marker("start%ps", 2), Marker("out%pe", 3, NameBlock("level2", {}))});
    CEntityExitPoint* pExit = First<CEntityExitPoint>(ENTITY_TYPE_EXIT_POINT);
    EXPECT_STREQ(pExit->GetMapName(), "level2");
    const CFrustum far = enttest::BoxFrustum(CVector3(100, 100, 100), CVector3(200, 200, 200));
    // Entities are listed by type code, so indices 0 and 1 are the Spawn Point (type 2) and the
    // Exit Point (type 3), ahead of the pooled entities.
    for (int32_t i = 0; i < 2; ++i) {
        CEntity* pEntity = m_set.GetEntity(i);
        pEntity->Cull(&far, &far);
        EXPECT_EQ(pEntity->IsNearView(), 1);
        EXPECT_EQ(pEntity->IsVisible(), 1);
        EXPECT_EQ(m_set.DrawEntity(i, 0), VXC_RESULT_OK);
        EXPECT_EQ(m_set.DrawEntity(i, 1), VXC_RESULT_OK);
    }
    // m_recorded collects the draw calls that reach the renderer; staying empty shows neither
    // marker drew in either call.
    EXPECT_TRUE(m_recorded.records.empty());
}

// Clearing the map name makes SaveParams write no block at all, and a name too long for the length
// byte is refused.
TEST_F(EntityTest, ExitPointWithoutNameSavesNoBlock) {
    Build({"out%pe"}, {Marker("out%pe", 3, NameBlock("level2", {}))});
    CEntityExitPoint* pExit = First<CEntityExitPoint>(ENTITY_TYPE_EXIT_POINT);
    ASSERT_EQ(pExit->SetMapName(""), VXC_RESULT_OK);
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    // Starts at 9 so the check below shows SaveParams overwrites the size rather than leaving it.
    uint16_t nSize = 9;
    ASSERT_EQ(pExit->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(pParams, nullptr);
    EXPECT_EQ(nSize, 0);
    // 255 letters plus the terminator would need a length of 256, one more than a byte holds.
    EXPECT_EQ(pExit->SetMapName(std::string(255, 'm').c_str()), VXC_RESULT_FAILED);  // the length byte
}

// The block names "start%ps" with both flag bytes 1, so the Teleport is invisible and a pipe
// entrance. This map holds no such Spawn Point, so the index stays -1. With null frustums it is
// still near, yet neither it nor its shadow counts as visible, and neither draw records anything.
TEST_F(EntityTest, InvisibleTeleportDrawsNothingButIsNear) {
    Build({"pipe%te", "vine%cb"}, {Marker("pipe%te", 5, NameBlock("start%ps", {1, 1})), Marker("vine%cb", 4)});
    CEntityTeleport* pTeleport = First<CEntityTeleport>(ENTITY_TYPE_TELEPORT);
    EXPECT_EQ(pTeleport->IsInvisible(), 1);
    EXPECT_EQ(pTeleport->IsPipeEnter(), 1);
    EXPECT_EQ(pTeleport->GetSpawnIndex(), -1);  // no such Spawn Point
    ASSERT_EQ(pTeleport->Cull(nullptr, nullptr), VXC_RESULT_OK);
    EXPECT_EQ(pTeleport->IsNearView(), 1);
    EXPECT_EQ(pTeleport->IsVisible(), 0);
    EXPECT_EQ(pTeleport->IsShadowVisible(), 0);
    EXPECT_EQ(pTeleport->Draw(), VXC_RESULT_OK);
    EXPECT_EQ(pTeleport->DrawShadow(), VXC_RESULT_OK);
    EXPECT_TRUE(m_recorded.records.empty());
    // The Climb draws its object at its set frame.
    CEntityClimb* pClimb = First<CEntityClimb>(ENTITY_TYPE_CLIMB);
    // With no block and null frustums it is culled in; its one record names scene object 1, the
    // "vine%cb" object second in Build's list, and carries the map's draw options.
    pClimb->Cull(nullptr, nullptr);
    pClimb->Draw();
    ASSERT_EQ(m_recorded.records.size(), 1u);
    EXPECT_EQ(m_recorded.records[0].nObject, 1);
    EXPECT_EQ(m_recorded.records[0].nFrame, -1);
    EXPECT_EQ(m_recorded.records[0].pOptions, m_pMap->GetDrawOptions());
}

TEST_F(EntityTest, TeleportFlagsNeedTheirBytes) {
    // n + 3 bytes: invisible read, pipe enter 0; no target: no block and both flags 0 after a reload.
    Build({"a%te", "b%te", "start%ps"},
          {Marker("a%te", 5, NameBlock("start%ps", {7})), Marker("b%te", 5), Marker("start%ps", 2)});
    // For "a" the tail byte 7 reads as invisible 1, and the missing second byte leaves pipe enter
    // at 0. "start%ps" is the first and only Spawn Point, so the index is 0.
    CEntityTeleport* pA = First<CEntityTeleport>(ENTITY_TYPE_TELEPORT);
    EXPECT_EQ(pA->IsInvisible(), 1);
    EXPECT_EQ(pA->IsPipeEnter(), 0);
    EXPECT_EQ(pA->GetSpawnIndex(), 0);
    // Index 1 of the Teleport type is "b", which has no block; with no target name, setting the
    // flag by hand still does not bring back a block.
    CEntityTeleport* pB = static_cast<CEntityTeleport*>(m_set.GetTypeEntity(ENTITY_TYPE_TELEPORT, 1));
    pB->m_bInvisible = 1;
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pB->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(pParams, nullptr);
    EXPECT_EQ(nSize, 0);
}

// ----- Damaged blocks -----

// A valid block of each type with a name or fields in every part of it.
struct BlockCase {
    const char* szName;
    uint8_t nType;
    std::vector<uint8_t> block;
};

// Builds the full block per type. A Platform is three int32 values and six bytes (18 bytes). A
// Bounce is three int32 values, three bytes and two floats (23). A Checkpoint is int32, int32,
// byte, int32, int32, byte (18). A Door adds a byte 1, then a name block for "start" whose length
// byte 6 lands at index 19 (27 in all).
std::vector<uint8_t> ValidBlock(uint8_t nType) {
    std::vector<uint8_t> b;
    switch (nType) {
        case ENTITY_TYPE_PLATFORM:
            for (int32_t n : {1, 3, 2}) enttest::PutI32(b, n);
            b.insert(b.end(), {1, 0, 1, 1, 0, 1});
            return b;
        case ENTITY_TYPE_BOUNCE:
            for (int32_t n : {0, 3, 1}) enttest::PutI32(b, n);
            b.insert(b.end(), {1, 1, 0});
            enttest::PutF32(b, 2.0f);
            enttest::PutF32(b, 0.2f);
            return b;
        case ENTITY_TYPE_CHECKPOINT:
        case ENTITY_TYPE_DOOR:
            for (int32_t n : {0, 2}) enttest::PutI32(b, n);
            b.push_back(1);
            for (int32_t n : {3, 5}) enttest::PutI32(b, n);
            b.push_back(0);
            if (nType == ENTITY_TYPE_DOOR) {
                b.insert(b.end(), {1, 6, 's', 't', 'a', 'r', 't', 0, 0});
            }
            return b;
        case ENTITY_TYPE_EXIT_POINT:
            return NameBlock("level2", {});
        case ENTITY_TYPE_TELEPORT:
            // Ten bytes: length 6, "start", terminator, extra zero, then two flag bytes of 1.
            return NameBlock("start", {1, 1});
        default:
            return {1, 2, 3};  // types without a block ignore whatever is stored
    }
}

// Runs each listed type through truncated and byte-damaged copies of its valid block; GetParam
// gives the type code.
class DamagedBlockTest : public EntityTest, public ::testing::WithParamInterface<uint8_t> {
protected:
    // Builds one entity of the type from the block (held in a block of exactly its size, so that ASan sees
    // any read past it) and checks that it is usable.
    void BuildAndUse(const std::vector<uint8_t>& block, bool bNullBlock = false) {
        const uint8_t nType = GetParam();
        // Indexed by type code, so entry 9 is "e%dr" and each tag matches the code
        // G_GetEntityTypeByName returns for it; entry 0 is left empty.
        static const char* s_aszNames[ENTITY_TYPE_COUNT + 1] = {
            "", "e%pf", "e%ps", "e%pe", "e%cb", "e%te", "e%ch", "e%gv", "e%fl", "e%dr", "e%hu",
            "e%bo", "e%pt", "e%br", "e%cs", "e%es", "e%tg", "e%gd", "e%sh", "e%la", "e%sw"};
        Placement p = Marker(s_aszNames[nType], nType, block);
        // With the flag set, the record keeps the block's size but carries no data pointer.
        p.bNullParams = bNullBlock;
        // The second record is named "start", the target name held in the Door and Teleport
        // blocks.
        MapData data({p, Marker("start", 2)});
        // A local set, so each call builds from scratch and m_set stays untouched.
        CEntitySet set;
        ASSERT_EQ(set.CreateFromVMP(data.Get(), &m_model), VXC_RESULT_OK);
        CEntity* pEntity = set.GetTypeEntity(nType, 0);
        ASSERT_NE(pEntity, nullptr);
        EXPECT_EQ(pEntity->GetType(), nType);
        pEntity->Reset();
        pEntity->Cull(nullptr, nullptr);
        // Four rounds of advancing, touching with argument 0 and updating, so the loaded fields
        // are used at run time and not only parsed.
        for (int i = 0; i < 4; ++i) {
            Advance(40);
            pEntity->OnTouch(0);
            pEntity->Update();
        }
        pEntity->Draw();
        pEntity->DrawShadow();
        ENTITY_PARAMS_TYPE* pParams = nullptr;
        uint16_t nSize = 0;
        // Whatever was read, saving must succeed.
        ASSERT_EQ(pEntity->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
        // What it saves, it reads back the same.
        Placement again = Marker(s_aszNames[nType], nType, std::vector<uint8_t>(pParams, pParams + nSize));
        // The caller owns the saved block and hands it back to the memory manager.
        G_GetMemoryManager()->Free(pParams);
        MapData reread({again});
        CEntitySet set2;
        ASSERT_EQ(set2.CreateFromVMP(reread.Get(), &m_model), VXC_RESULT_OK);
        ENTITY_PARAMS_TYPE* pParams2 = nullptr;
        uint16_t nSize2 = 0;
        ASSERT_EQ(set2.GetTypeEntity(nType, 0)->SaveParams(&pParams2, &nSize2), VXC_RESULT_OK);
        EXPECT_EQ(std::vector<uint8_t>(pParams2, pParams2 + nSize2), again.params);
        G_GetMemoryManager()->Free(pParams2);
    }

    // The scene holds one object for each instantiated type's name plus "start", so every record
    // built above can bind to a scene object.
    void SetUp() override {
        EntityTest::SetUp();
        m_pScene.reset(
            enttest::MakeScene({"e%pf", "e%ps", "e%pe", "e%cb", "e%te", "e%ch", "e%dr", "e%bo", "e%la", "start"}));
        ASSERT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
    }
};

// n runs from 0 to the full size inclusive, so both the empty block and the whole block are tried.
TEST_P(DamagedBlockTest, EveryTruncationLoadsAsAValidEntity) {
    const std::vector<uint8_t> full = ValidBlock(GetParam());
    for (size_t n = 0; n <= full.size(); ++n) {
        SCOPED_TRACE(n);
        BuildAndUse(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    }
    BuildAndUse(full, true);  // a size without a block
}

// Each byte in turn is set to 0, to 0xFF and to itself with the top bit flipped. For the Exit
// block's length byte 7 that gives 0, 255 and 135.
TEST_P(DamagedBlockTest, FlippedBytesLoadAsAValidEntity) {
    const std::vector<uint8_t> full = ValidBlock(GetParam());
    for (size_t i = 0; i < full.size(); ++i) {
        for (uint8_t nValue : {uint8_t{0}, uint8_t{0xFF}, static_cast<uint8_t>(full[i] ^ 0x80)}) {
            SCOPED_TRACE(testing::Message() << "byte " << i << " = " << int(nValue));
            std::vector<uint8_t> damaged = full;
            damaged[i] = nValue;
            BuildAndUse(damaged);
        }
    }
}

// Spawn Point, Climb and Locked Area fall to ValidBlock's default and get {1, 2, 3}.
INSTANTIATE_TEST_SUITE_P(Types, DamagedBlockTest,
                         ::testing::Values(ENTITY_TYPE_PLATFORM, ENTITY_TYPE_SPAWN_POINT, ENTITY_TYPE_EXIT_POINT,
                                           ENTITY_TYPE_CLIMB, ENTITY_TYPE_TELEPORT, ENTITY_TYPE_CHECKPOINT,
                                           ENTITY_TYPE_DOOR, ENTITY_TYPE_BOUNCE, ENTITY_TYPE_LOCKED_AREA));

// Two cases load without a name: a Door whose name length runs past its block, and an Exit Point
// whose length byte 9 exceeds the five bytes after it. The Door's fixed fields still read in full.
TEST_F(EntityTest, DoorNameLengthPastTheBlockGivesNoName) {
    std::vector<uint8_t> block = ValidBlock(ENTITY_TYPE_DOOR);
    // Index 19 is the byte that held 6, the length of "start".
    block[19] = 200;  // claims more than the block holds
    std::vector<uint8_t> exitBlock = NameBlock("abc", {});
    // NameBlock("abc") is 4, a, b, c, 0, 0, so only five bytes follow the length.
    exitBlock[0] = 9;
    Build({"gate%dr", "out%pe"}, {Marker("gate%dr", 9, block), Marker("out%pe", 3, exitBlock)});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    EXPECT_EQ(pDoor->GetSpawnName(), nullptr);
    EXPECT_EQ(pDoor->GetSpawnIndex(), -1);
    // 5 is the second int32 of the {3, 5} pair, bytes 13 to 16.
    EXPECT_EQ(pDoor->m_Loops.nAfterEnd, 5);  // the fixed fields are whole
    EXPECT_EQ(First<CEntityExitPoint>(ENTITY_TYPE_EXIT_POINT)->GetMapName(), nullptr);
}

// The length 4 counts the four letters, with no terminator and no extra zero after them, yet the
// loaded name still ends after "abcd".
TEST_F(EntityTest, UnterminatedNameIsTerminatedOnLoad) {
    std::vector<uint8_t> block = {4, 'a', 'b', 'c', 'd'};
    Build({"out%pe"}, {Marker("out%pe", 3, block)});
    EXPECT_STREQ(First<CEntityExitPoint>(ENTITY_TYPE_EXIT_POINT)->GetMapName(), "abcd");
}

}  // namespace
