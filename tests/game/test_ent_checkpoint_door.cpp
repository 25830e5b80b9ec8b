// Checkpoint and Door: the before and after loops step by step on the 1/30 s clock, touches, closing,
// parameter blocks, culling near and drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/entities/ent_checkpoint_door.h"
#include "tests/game/ent_fixture.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Block layout: the before loop as start, end and loop flag, then the after loop the same way.
// Starts and ends are 32-bit integers and the flags are single bytes.
std::vector<uint8_t> Loops(int32_t nBeforeStart, int32_t nBeforeEnd, uint8_t bBeforeLoop, int32_t nAfterStart,
                           int32_t nAfterEnd, uint8_t bAfterLoop) {
    std::vector<uint8_t> b;
    enttest::PutI32(b, nBeforeStart);
    enttest::PutI32(b, nBeforeEnd);
    b.push_back(bBeforeLoop);
    enttest::PutI32(b, nAfterStart);
    enttest::PutI32(b, nAfterEnd);
    b.push_back(bAfterLoop);
    return b;
}

// Adds the key byte and a name length byte, which counts one terminator and is 0 when there is no
// target. With a name, the name and two zero bytes follow; "b%ps" gives length 5.
std::vector<uint8_t> DoorBlock(std::vector<uint8_t> loops, uint8_t bKey, const std::string& sSpawn) {
    loops.push_back(bKey);
    loops.push_back(static_cast<uint8_t>(sSpawn.empty() ? 0 : sSpawn.size() + 1));
    if (!sSpawn.empty()) {
        loops.insert(loops.end(), sSpawn.begin(), sSpawn.end());
        loops.insert(loops.end(), {0, 0});
    }
    return loops;
}

// A placement of the given type with one cell and the given parameter block.
Placement Marker(const std::string& sName, uint8_t nType, std::vector<uint8_t> params) {
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = std::move(params);
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
    return p;
}

class LoopTest : public EntityTest {
protected:
    // One step: the clock passes 1/30 s and the world ticks once.
    template <typename T>
    int32_t Step(T* pEntity) {
        // 34 ms is just over 1/30 s (about 33.3 ms), so each call gives exactly one tick.
        Advance(34);
        pEntity->Update();
        return pEntity->GetFrame();
    }
};

// The before loop 0 to 3 wraps: 1, 2, 3, 0, 1. A touch jumps to the after start 10, and the
// non-looping after range then stops and holds at 12.
TEST_F(LoopTest, CheckpointLoopsBeforeItsTouchAndSettlesAfter) {
    Build({"flag%ch"}, {Marker("flag%ch", 6, Loops(0, 3, 1, 10, 12, 0))});
    CEntityCheckpoint* pFlag = First<CEntityCheckpoint>(ENTITY_TYPE_CHECKPOINT);
    pFlag->Reset();
    ASSERT_EQ(pFlag->Cull(nullptr, nullptr), VXC_RESULT_OK);
    std::vector<int32_t> frames;
    for (int i = 0; i < 5; ++i) frames.push_back(Step(pFlag));
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 0, 1}));
    pFlag->OnTouch(0);
    EXPECT_EQ(pFlag->GetFrame(), 10);
    EXPECT_EQ(pFlag->IsReached(), 1);
    frames.clear();
    for (int i = 0; i < 3; ++i) frames.push_back(Step(pFlag));
    EXPECT_EQ(frames, (std::vector<int32_t>{11, 12, 12}));
    pFlag->OnTouch(0);  // a second touch changes nothing
    EXPECT_EQ(Step(pFlag), 12);
    // At most one step per 1/30 s.
    pFlag->Reset();
    pFlag->Update();
    EXPECT_EQ(pFlag->GetFrame(), 0);
    Advance(33);
    pFlag->Update();
    EXPECT_EQ(pFlag->GetFrame(), 0);
    Advance(1);
    pFlag->Update();
    EXPECT_EQ(pFlag->GetFrame(), 1);
}

// A frustum away from the flag makes it not near, though still visible, and a far flag does not
// step.
TEST_F(LoopTest, CheckpointOnlyStepsWhileNear) {
    Build({"flag%ch"}, {Marker("flag%ch", 6, Loops(0, 3, 1, 10, 12, 0))});
    CEntityCheckpoint* pFlag = First<CEntityCheckpoint>(ENTITY_TYPE_CHECKPOINT);
    const CFrustum far = enttest::BoxFrustum(CVector3(100, 100, 100), CVector3(200, 200, 200));
    ASSERT_EQ(pFlag->Cull(nullptr, &far), VXC_RESULT_OK);
    EXPECT_EQ(pFlag->IsNearView(), 0);
    EXPECT_EQ(pFlag->IsVisible(), 1);
    EXPECT_EQ(Step(pFlag), 0);
}

// The touch opens at 4. The door reaches 8 in four steps and stays there for ten more, then runs
// back 7, 6, 5, 4 and drops to 0, closed. The key byte of 1 shows up as m_bRequiresKey.
TEST_F(LoopTest, DoorTouchedOnceOpensHoldsAndClosesByItself) {
    Build({"gate%dr"}, {Marker("gate%dr", 9, DoorBlock(Loops(0, 0, 0, 4, 8, 0), 1, ""))});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    pDoor->Reset();
    pDoor->Cull(nullptr, nullptr);
    pDoor->OnTouch(0);
    EXPECT_EQ(pDoor->GetFrame(), 4);
    std::vector<int32_t> frames;
    for (int i = 0; i < 19; ++i) frames.push_back(Step(pDoor));
    const std::vector<int32_t> expected = {5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 6, 5, 4, 0};
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(pDoor->IsOpen(), 0);
    EXPECT_EQ(pDoor->m_bRequiresKey, 1);
}

// A touch on every tick keeps the door from starting to close, so it holds at 8 and stays open.
TEST_F(LoopTest, DoorTouchedEveryTickStaysOpen) {
    Build({"gate%dr"}, {Marker("gate%dr", 9, DoorBlock(Loops(0, 0, 0, 4, 8, 0), 0, ""))});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    pDoor->Reset();
    pDoor->Cull(nullptr, nullptr);
    for (int i = 0; i < 40; ++i) {
        pDoor->OnTouch(0);
        Step(pDoor);
    }
    EXPECT_EQ(pDoor->GetFrame(), 8);
    EXPECT_EQ(pDoor->IsOpen(), 1);
}

// Before the touch the 1 to 2 loop gives 2, 1, 2. With a looping after range 4 to 5 the door never
// closes; after 31 steps it is on 5 and still open.
TEST_F(LoopTest, DoorWithAfterLoopRepeatsItsOpening) {
    Build({"gate%dr"}, {Marker("gate%dr", 9, DoorBlock(Loops(1, 2, 1, 4, 5, 1), 0, ""))});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    pDoor->Reset();
    pDoor->Cull(nullptr, nullptr);
    std::vector<int32_t> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(Step(pDoor));
    pDoor->OnTouch(0);
    for (int i = 0; i < 30; ++i) Step(pDoor);
    frames.push_back(Step(pDoor));
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 1, 2, 5}));
    EXPECT_EQ(pDoor->IsOpen(), 1);
}

// Ranges at the ends of the int range step, loop, hold and close as any other.
TEST_F(LoopTest, FramesAtTheEndsOfTheIntRangeStayInTheirRange) {
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    Build({"flag%ch", "gate%dr", "loop%dr", "low%dr"},
          {Marker("flag%ch", 6, Loops(kMax - 1, kMax, 1, kMax - 1, kMax, 0)),
           Marker("gate%dr", 9, DoorBlock(Loops(0, 0, 0, kMax - 1, kMax, 0), 0, "")),
           Marker("loop%dr", 9, DoorBlock(Loops(0, 0, 0, kMax - 1, kMax, 1), 0, "")),
           Marker("low%dr", 9, DoorBlock(Loops(0, 0, 0, kMin, kMin + 1, 0), 0, ""))});
    // Steps an entity nCount times and collects its frames.
    const auto steps = [&](auto* pEntity, int nCount) {
        std::vector<int32_t> frames;
        for (int i = 0; i < nCount; ++i) frames.push_back(Step(pEntity));
        return frames;
    };
    CEntityCheckpoint* pFlag = First<CEntityCheckpoint>(ENTITY_TYPE_CHECKPOINT);
    pFlag->Reset();
    pFlag->Cull(nullptr, nullptr);
    // The flag's before loop of kMax-1 to kMax wraps back to kMax-1 after kMax instead of passing
    // the top of the range. After the touch it holds at kMax.
    EXPECT_EQ(steps(pFlag, 3), (std::vector<int32_t>{kMax, kMax - 1, kMax}));
    pFlag->OnTouch(0);
    EXPECT_EQ(steps(pFlag, 2), (std::vector<int32_t>{kMax, kMax}));

    std::vector<CEntityDoor*> doors;
    for (int i = 0; i < 3; ++i) {
        // The doors are fetched by type index in build order: gate, then loop, then low.
        doors.push_back(static_cast<CEntityDoor*>(m_set.GetTypeEntity(ENTITY_TYPE_DOOR, i)));
        doors.back()->Reset();
        doors.back()->Cull(nullptr, nullptr);
        doors.back()->OnTouch(0);
    }
    std::vector<int32_t> closing = steps(doors[0], 16);
    // The last three of 16 steps show the gate closing: down to kMax-1, its after start, then to
    // 0.
    EXPECT_EQ(std::vector<int32_t>(closing.begin() + 13, closing.end()), (std::vector<int32_t>{kMax, kMax - 1, 0}));
    EXPECT_EQ(doors[0]->IsOpen(), 0);
    // The looping door alternates between kMax and kMax-1 without stepping past kMax.
    EXPECT_EQ(steps(doors[1], 3), (std::vector<int32_t>{kMax, kMax - 1, kMax}));
    closing = steps(doors[2], 16);
    // A range at the bottom of int32 closes the same way, through kMin to 0, without stepping
    // below kMin.
    EXPECT_EQ(std::vector<int32_t>(closing.begin() + 13, closing.end()), (std::vector<int32_t>{kMin + 1, kMin, 0}));
    EXPECT_EQ(doors[2]->IsOpen(), 0);
}

// One step after the touch the door is on frame 5. The flag, never stepped, draws its before start
// frame 2 as object 1. Both the door and its shadow use the map's draw options, and opening leaves
// the door's collision bounds where they were placed.
TEST_F(LoopTest, DoorAndCheckpointDrawAtTheirFrameWithSolidOptionsAndKeepTheirCollisionMap) {
    Build({"gate%dr", "flag%ch"}, {Marker("gate%dr", 9, DoorBlock(Loops(0, 0, 0, 4, 8, 0), 0, "")),
                                   Marker("flag%ch", 6, Loops(2, 3, 1, 10, 12, 0))});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    CEntityCheckpoint* pFlag = First<CEntityCheckpoint>(ENTITY_TYPE_CHECKPOINT);
    const CAABB placed = *pDoor->GetCollisionMap()->GetBounds();
    m_set.ResetAll();
    m_set.CullAll(nullptr, nullptr);
    pDoor->OnTouch(0);
    Step(pDoor);
    EXPECT_EQ(*pDoor->GetCollisionMap()->GetBounds(), placed);
    pDoor->Draw();
    pDoor->DrawShadow();
    pFlag->Draw();
    ASSERT_EQ(m_recorded.records.size(), 3u);
    EXPECT_EQ(m_recorded.records[0].nFrame, 5);
    EXPECT_EQ(m_recorded.records[0].pOptions, m_pMap->GetDrawOptions());
    EXPECT_EQ(m_recorded.records[1].nKind, VX_DRAW_RECORD_OBJECT_SHADOW);
    EXPECT_EQ(m_recorded.records[1].pOptions, m_pMap->GetDrawOptions());
    EXPECT_EQ(m_recorded.records[2].nObject, 1);
    EXPECT_EQ(m_recorded.records[2].nFrame, 2);
}

// Two loops of 9 bytes each plus the key and length bytes make 20 bytes. With no target there is
// no spawn name and the index is -1, and the saved block matches the input byte for byte.
TEST_F(LoopTest, DoorSavesTwentyBytesWithoutATarget) {
    const std::vector<uint8_t> block = DoorBlock(Loops(1, 2, 1, 3, 4, 0), 1, "");
    Build({"gate%dr"}, {Marker("gate%dr", 9, block)});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    EXPECT_EQ(pDoor->GetSpawnName(), nullptr);
    EXPECT_EQ(pDoor->GetSpawnIndex(), -1);
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pDoor->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), block);
    G_GetMemoryManager()->Free(pParams);
}

// The door is placed before both spawn markers, yet its target b%ps is found at index 1, after
// a%ps.
TEST_F(LoopTest, DoorTargetIsFoundWhateverThePlacementOrder) {
    Build({"a%ps", "gate%dr", "b%ps"}, {Marker("gate%dr", 9, DoorBlock(Loops(0, 0, 0, 0, 0, 0), 0, "b%ps")),
                                        Marker("a%ps", 2, {}), Marker("b%ps", 2, {})});
    CEntityDoor* pDoor = First<CEntityDoor>(ENTITY_TYPE_DOOR);
    EXPECT_STREQ(pDoor->GetSpawnName(), "b%ps");
    EXPECT_EQ(pDoor->GetSpawnIndex(), 1);
    // A copy keeps its own name.
    CEntityDoor copy;
    // Assignment gives the copy its own copy of the name rather than sharing the source's pointer.
    copy = *pDoor;
    EXPECT_NE(copy.GetSpawnName(), pDoor->GetSpawnName());
    EXPECT_STREQ(copy.GetSpawnName(), "b%ps");
}

}  // namespace
