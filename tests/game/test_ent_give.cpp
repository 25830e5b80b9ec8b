// Give: pick-up once with its sound and binds, owned sunstone pieces, the item block, the spin animation,
// drops into the pool, resets that empty them, and a placement without cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ent_give.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Builds a give placement that carries its parameter block as given and sets all three entries of
// anCells to 1, so the entity gets collision cells; the cell-less test below sets them back to 0.
Placement GivePlacement(const std::string& sName, std::vector<uint8_t> params) {
    Placement p;
    p.sName = sName;
    p.nType = ENTITY_TYPE_GIVE;
    p.params = std::move(params);
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
    return p;
}

// Binds the OnPickup event of the entity named gem01%gv to the event picked, which runs testcmd
// gem; each run of that bind appends "gem" to enttest::g_commands, so counting that vector counts
// pickups.
const char kScript[] =
    "binds:\n"
    "gem01%gv OnPickup picked\n"
    "events:\n"
    "event picked\n"
    "{\n"
    "testcmd gem\n"
    "}\n";

// Each test builds a map with one scene object and one give of the same name; m_services records
// what the fake services are asked to give, sound and draw.
class GiveTest : public EntityTest {
protected:
    // Returns the first give entity of the built map, whose item comes from the first byte of
    // params.
    CEntityGive* BuildOne(std::vector<uint8_t> params) {
        Build({"gem01%gv"}, {GivePlacement("gem01%gv", std::move(params))});
        return First<CEntityGive>(ENTITY_TYPE_GIVE);
    }
    enttest::ScopedServices m_services;
};

// One case: the item stored in the block and the sound id the fake services must record when it is
// picked up.
struct SoundRow {
    uint8_t nItem;
    uint8_t nSound;
};

class GiveSound : public GiveTest, public ::testing::WithParamInterface<SoundRow> {};

// The first touch returns the item and marks it taken, while the second returns GIVE_NO_ITEM and
// logs neither a second give nor a second sound.
TEST_P(GiveSound, TouchedTwiceGivesOnceWithItsSound) {
    CEntityGive* pGive = BuildOne({GetParam().nItem});
    pGive->Reset();
    EXPECT_EQ(pGive->OnTouch(0), GetParam().nItem);
    EXPECT_EQ(pGive->IsTaken(), 1);
    EXPECT_EQ(pGive->OnTouch(0), GIVE_NO_ITEM);
    EXPECT_EQ(m_services.Log().given, std::vector<uint8_t>{GetParam().nItem});
    EXPECT_EQ(m_services.Log().sounds, std::vector<uint8_t>{GetParam().nSound});
    // A reset puts an ordinary item back.
    pGive->Reset();
    EXPECT_EQ(pGive->IsTaken(), 0);
    EXPECT_EQ(pGive->OnTouch(0), GetParam().nItem);
}

// Items 0 and 1 expect sound 11, item 3 expects 12, items 4 and 5 expect 13, and items 2, 6 and 18
// expect 14.
INSTANTIATE_TEST_SUITE_P(Items, GiveSound,
                         ::testing::Values(SoundRow{0, 11}, SoundRow{1, 11}, SoundRow{3, 12}, SoundRow{4, 13},
                                           SoundRow{5, 13}, SoundRow{2, 14}, SoundRow{6, 14}, SoundRow{18, 14}));

// Item 16 runs its OnPickup bind on touch, and once the fake services report it owned, each Reset
// marks it taken at frame 1 and runs the bind again without giving it again.
TEST_F(GiveTest, PickupRunsTheBindAndAnOwnedSunstoneIsTakenAtEveryReset) {
    CEntityGive* pGive = BuildOne({16});
    enttest::ScopedTriggers triggers(m_pMap.get(), kScript);
    ASSERT_EQ(triggers.LoadResult(), VXC_RESULT_OK);
    pGive->Reset();
    // A reset of an unowned item runs no bind.
    EXPECT_TRUE(enttest::g_commands.empty());
    EXPECT_EQ(pGive->OnTouch(0), 16);
    EXPECT_EQ(enttest::g_commands, std::vector<std::string>{"gem"});

    m_services.Log().abOwned[16] = true;
    pGive->Reset();
    EXPECT_EQ(pGive->IsTaken(), 1);
    EXPECT_EQ(pGive->GetFrame(), 1);
    // The reset ran the bind a second time, after the one from the touch.
    EXPECT_EQ(enttest::g_commands.size(), 2u);
    EXPECT_EQ(pGive->OnTouch(0), GIVE_NO_ITEM);
    pGive->Reset();
    EXPECT_EQ(enttest::g_commands.size(), 3u);
    // Only the touch gave the item, so neither reset adds to the given log.
    EXPECT_EQ(m_services.Log().given.size(), 1u);
}

// Unlike item 16, owning item 3 does not keep it taken across a reset.
TEST_F(GiveTest, AnOwnedOrdinaryItemComesBack) {
    CEntityGive* pGive = BuildOne({3});
    m_services.Log().abOwned[3] = true;
    pGive->Reset();
    EXPECT_EQ(pGive->IsTaken(), 0);
}

// A parameter block to build with, and whether the placement hands over a null block pointer
// instead.
struct BlockRow {
    std::vector<uint8_t> params;
    bool bNull;
};

class GiveBadBlock : public GiveTest, public ::testing::WithParamInterface<BlockRow> {};

// With any of these blocks the give holds GIVE_NO_ITEM, Cull fails, and a touch neither gives nor
// sounds anything.
TEST_P(GiveBadBlock, GivesNothing) {
    Placement p = GivePlacement("gem01%gv", GetParam().params);
    p.bNullParams = GetParam().bNull;
    Build({"gem01%gv"}, {p});
    CEntityGive* pGive = First<CEntityGive>(ENTITY_TYPE_GIVE);
    EXPECT_EQ(pGive->GetItem(), GIVE_NO_ITEM);
    pGive->Reset();
    EXPECT_EQ(pGive->Cull(nullptr, nullptr), VXC_RESULT_FAILED);
    EXPECT_EQ(pGive->OnTouch(0), GIVE_NO_ITEM);
    EXPECT_TRUE(m_services.Log().given.empty());
    EXPECT_TRUE(m_services.Log().sounds.empty());
}

// An empty block and a two-byte block are both refused, as is a one-byte block passed as null, so
// only a non-null one-byte block yields an item.
INSTANTIATE_TEST_SUITE_P(Sizes, GiveBadBlock,
                         ::testing::Values(BlockRow{{}, false}, BlockRow{{3, 0}, false}, BlockRow{{3}, true}));

// SaveParams hands back a one-byte block holding the item, which the caller frees through the
// memory manager.
TEST_F(GiveTest, SavesItsOneByteBlock) {
    CEntityGive* pGive = BuildOne({7});
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pGive->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    ASSERT_EQ(nSize, 1);
    EXPECT_EQ(pParams[0], 7);
    G_GetMemoryManager()->Free(pParams);
}

// Frames run from 1 to 60; an Update moves one step only when the give is near the view and at
// least 1/30 s (about 33.3 ms) has passed.
TEST_F(GiveTest, SpinsAtThirtyStepsASecondOnlyWhileNear) {
    CEntityGive* pGive = BuildOne({0});
    pGive->Reset();
    const CFrustum nowhere = enttest::BoxFrustum(CVector3(500, 500, 500), CVector3(501, 501, 501));
    ASSERT_EQ(pGive->Cull(nullptr, &nowhere), VXC_RESULT_OK);
    EXPECT_EQ(pGive->IsNearView(), 0);
    // The give is not near the view here, so 40 ms leaves the frame at 1.
    Advance(40);
    pGive->Update();
    EXPECT_EQ(pGive->GetFrame(), 1);

    // With both frustums null the give counts as near, and the spin goes on.
    ASSERT_EQ(pGive->Cull(nullptr, nullptr), VXC_RESULT_OK);
    std::vector<int32_t> frames;
    for (int i = 0; i < 61; ++i) {
        Advance(34);
        pGive->Update();
        frames.push_back(pGive->GetFrame());
    }
    // Each 34 ms update moves exactly one step with no carried remainder, so after 59 updates the
    // frame is 1 + 59 = 60 at index 58, wraps to 1 at index 59 and reaches 2 at index 60.
    EXPECT_EQ(frames.front(), 2);
    EXPECT_EQ(frames[58], 60);
    EXPECT_EQ(frames[59], 1);
    EXPECT_EQ(frames[60], 2);
    Advance(20);  // less than 1/30 s
    pGive->Update();
    EXPECT_EQ(pGive->GetFrame(), 2);
}

// Drawing needs the stock items and draws item 4 at frame 1 at the centre of object 0's box, and a
// taken give returns OK without drawing.
TEST_F(GiveTest, DrawsTheStockItemAtTheObjectsCentreUntilTaken) {
    CEntityGive* pGive = BuildOne({4});
    pGive->Reset();
    pGive->Cull(nullptr, nullptr);
    EXPECT_EQ(pGive->Draw(), VXC_RESULT_FAILED);  // no stock items loaded
    m_services.Log().pStockItems = &m_model;
    EXPECT_EQ(pGive->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_services.Log().drawn.size(), 1u);
    const CVector3 centre = m_model.GetObjectAABBRef(0, 0).GetCenter();
    EXPECT_EQ(m_services.Log().drawn[0].nItem, 4);
    EXPECT_EQ(m_services.Log().drawn[0].nFrame, 1);
    EXPECT_FLOAT_EQ(m_services.Log().drawn[0].position.x, centre.x);
    pGive->OnTouch(0);
    EXPECT_EQ(pGive->Draw(), VXC_RESULT_OK);
    EXPECT_EQ(m_services.Log().drawn.size(), 1u);
}

// A loaded map holding the Give in its own entity set, so that the Give knows its pool and its sector.
class GiveDropTest : public GiveTest {
protected:
    // Two sectors, x from 0 to 10 and from 20 to 30, hold one placed give of item 0, and the map's
    // model is set as the stock items so that Drop can succeed.
    void SetUp() override {
        GiveTest::SetUp();
        m_pScene.reset(enttest::MakeScene({"gem01%gv"}));
        const std::vector<CAABB> sectors = {CAABB(CVector3(0, 0, 0), CVector3(10, 10, 10)),
                                            CAABB(CVector3(20, 0, 0), CVector3(30, 10, 10))};
        m_pData = std::make_unique<enttest::MapData>(std::vector<Placement>{GivePlacement("gem01%gv", {0})}, sectors);
        ASSERT_EQ(m_pMap->M_CreateGeometry(m_pData->Get()), VXC_RESULT_OK);
        ASSERT_EQ(m_pMap->M_CreateFromScene("/nonexistent-folder/", m_pScene->Get(), m_pData->Get(), false),
                  VXC_RESULT_OK);
        m_services.Log().pStockItems = m_pMap->GetModel();
    }
    CEntitySet* Set() { return m_pMap->GetEntitySet(); }
};

// x = 25 lies in the second sector, so the dropped give gets sector 1, no scene object (index -1)
// and a single cell of half-size 0.3, giving 24.7 to 25.3 on x and a top of 5.3 on y and z.
TEST_F(GiveDropTest, DropMakesACollidableBoxInThePositionsSector) {
    CEntityGive* pGive = static_cast<CEntityGive*>(Set()->GetPooledGive(1));
    ASSERT_NE(pGive, nullptr);
    const CVector3 at(25, 5, 5);
    ASSERT_EQ(pGive->Drop(at, 0), VXC_RESULT_OK);
    EXPECT_EQ(pGive->GetItem(), 0);
    EXPECT_EQ(pGive->GetSector(), 1);
    EXPECT_EQ(pGive->IsCollidable(), 1);
    EXPECT_EQ(pGive->IsActive(), 1);
    EXPECT_EQ(pGive->GetObjectIndex(), -1);
    EXPECT_EQ(pGive->IsVisible(), 1);
    CCollisionMap* pMap = pGive->GetCollisionMap();
    ASSERT_EQ(pMap->GetCellCount(), 1);
    EXPECT_FLOAT_EQ(pMap->GetBounds()->min.x, 24.7f);
    EXPECT_FLOAT_EQ(pMap->GetBounds()->max.y, 5.3f);
    EXPECT_FLOAT_EQ(pMap->GetCell(0)->max.z, 5.3f);
    // It is drawn at its box centre and picked up like a placed one.
    EXPECT_EQ(pGive->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_services.Log().drawn.size(), 1u);
    EXPECT_FLOAT_EQ(m_services.Log().drawn[0].position.x, 25.0f);
    EXPECT_EQ(pGive->OnTouch(0), 0);
}

// Item 19 is refused, and so is item 0 once the stock items are gone, and neither failed drop
// changes the give's item, activity or bounds.
TEST_F(GiveDropTest, DropRefusesAnUnknownItemAndNeedsTheStockItems) {
    CEntityGive* pGive = static_cast<CEntityGive*>(Set()->GetPooledGive(-1));
    const CAABB before = *pGive->GetCollisionMap()->GetBounds();
    EXPECT_EQ(pGive->Drop(CVector3(1, 1, 1), 19), VXC_RESULT_FAILED);
    m_services.Log().pStockItems = nullptr;
    EXPECT_EQ(pGive->Drop(CVector3(1, 1, 1), 0), VXC_RESULT_FAILED);
    EXPECT_EQ(pGive->GetItem(), GIVE_NO_ITEM);
    EXPECT_EQ(pGive->IsActive(), 0);
    EXPECT_EQ(pGive->GetCollisionMap()->GetBounds()->min.x, before.min.x);
}

// ResetAll clears the item of a give dropped from the pool, so touching it gives nothing, while
// the placed give keeps item 0.
TEST_F(GiveDropTest, AResetEmptiesADroppedItemButNotAPlacedOne) {
    CEntityGive* pDropped = static_cast<CEntityGive*>(Set()->GetPooledGive(0));
    ASSERT_EQ(pDropped->Drop(CVector3(5, 5, 5), 1), VXC_RESULT_OK);
    Set()->ResetAll();
    EXPECT_EQ(pDropped->GetItem(), GIVE_NO_ITEM);
    EXPECT_EQ(pDropped->OnTouch(0), GIVE_NO_ITEM);
    EXPECT_TRUE(m_services.Log().given.empty());
    CEntityGive* pPlaced = static_cast<CEntityGive*>(Set()->GetTypeEntity(ENTITY_TYPE_GIVE, 0));
    EXPECT_EQ(pPlaced->GetItem(), 0);
}

// Without cells, the give takes its culling and its draw position from the placement box, which
// spans 4 to 6 and so has its centre at 5.
TEST_F(GiveTest, APlacementWithoutCellsCullsAndDrawsFromItsBounds) {
    Placement p = GivePlacement("loose%gv", {2});
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 0;
    p.box = CAABB(CVector3(4, 4, 4), CVector3(6, 6, 6));
    Build({}, {p});  // no scene object of that name: the entity has no model
    CEntityGive* pGive = First<CEntityGive>(ENTITY_TYPE_GIVE);
    ASSERT_FALSE(pGive->GetCollisionMap()->HasCells());
    const CFrustum around = enttest::BoxFrustum(CVector3(3, 3, 3), CVector3(7, 7, 7));
    const CFrustum away = enttest::BoxFrustum(CVector3(-9, -9, -9), CVector3(-8, -8, -8));
    // The view frustum encloses the box, so the give is visible, while the near frustum lies
    // elsewhere, so it is not near.
    ASSERT_EQ(pGive->Cull(&around, &away), VXC_RESULT_OK);
    EXPECT_EQ(pGive->IsVisible(), 1);
    EXPECT_EQ(pGive->IsNearView(), 0);
    m_services.Log().pStockItems = &m_model;
    EXPECT_EQ(pGive->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_services.Log().drawn.size(), 1u);
    EXPECT_FLOAT_EQ(m_services.Log().drawn[0].position.y, 5.0f);
}

}  // namespace

namespace {

// Runs the shared damaged-block checks for a give named gem01%gv, handing them the one-byte block
// {18}.
TEST_F(GiveTest, DamagedBlocksLoad) { enttest::RunAllDamaged("gem01%gv", ENTITY_TYPE_GIVE, {18}); }

}  // namespace
