// Breakable: hits, the 200 ms blink, the chunk burst's direction, destruction with dust and its binds,
// resets, the block and damaged blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ent_breakable.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Block layout: chunk count as a little-endian 16-bit value, a float of 12.0, the sprite index and
// dust flag bytes, a 6 that the dust count is read from, a zero byte, a float of 8.0 that becomes
// the dust size, and the hit points as little-endian 16 bits.
std::vector<uint8_t> BreakableBlock(uint16_t nChunks, uint8_t nSprite, uint8_t bDust, uint16_t nHitPoints) {
    std::vector<uint8_t> b;
    b.push_back(static_cast<uint8_t>(nChunks));
    b.push_back(static_cast<uint8_t>(nChunks >> 8));
    enttest::PutF32(b, 12.0f);
    b.push_back(nSprite);
    b.push_back(bDust);
    b.push_back(6);
    b.push_back(0);
    enttest::PutF32(b, 8.0f);
    b.push_back(static_cast<uint8_t>(nHitPoints));
    b.push_back(static_cast<uint8_t>(nHitPoints >> 8));
    return b;
}

// Binds the crate's OnDestroy to the event "broke", whose one command is "testcmd crate". A
// destruction therefore shows up as one "crate" entry in enttest::g_commands.
const char kScript[] =
    "binds:\n"
    "crate%br OnDestroy broke\n"
    "events:\n"
    "event broke\n"
    "{\n"
    "testcmd crate\n"
    "}\n";

class BreakableTest : public EntityTest {
protected:
    // One breakable over the box (0,2,0) to (4,5,2) with a single cell. Reset and Cull run before
    // it is returned so each test starts from the state the update loop expects.
    CEntityBreakable* BuildOne(std::vector<uint8_t> block) {
        Placement p;
        p.sName = "crate%br";
        p.nType = ENTITY_TYPE_BREAKABLE;
        p.params = std::move(block);
        p.box = CAABB(CVector3(0, 2, 0), CVector3(4, 5, 2));
        p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
        Build({"crate%br"}, {p});
        CEntityBreakable* pCrate = First<CEntityBreakable>(ENTITY_TYPE_BREAKABLE);
        pCrate->Reset();
        pCrate->Cull(nullptr, nullptr);
        return pCrate;
    }
    // The hit position goes first and the hit with its direction second. The position (1,3,1) is
    // where the chunks later start, at y 3.
    static void Hit(CEntityBreakable* pCrate, int nDamage, CVector3 direction) {
        CVector3 at(1, 3, 1);
        EXPECT_EQ(pCrate->OnHit(ENTITY_MSG_HIT_POSITION, 0, &at), 1);
        EXPECT_EQ(pCrate->OnHit(ENTITY_MSG_HIT, nDamage, &direction), 1);
    }
    // The dark flag after each 10 ms tick until the blink ends.
    static std::string Blink(CEntityBreakable* pCrate) {
        std::string s;
        for (int t = 0; t < 25; ++t) {
            Advance(10);
            pCrate->Update();
            s += pCrate->GetState() == BREAKABLE_BLINKING ? (pCrate->IsDark() ? 'D' : 'n') : '.';
        }
        return s;
    }
    // Test services held for the fixture's lifetime.
    enttest::ScopedServices m_services;
};

// With 3 hit points, hits at 0, 300 and 350 ms take it to 2, then 1, then destroyed. The hit at 10
// ms falls in the blink and is dropped.
TEST_F(BreakableTest, ThreeHitsBlinkTwiceThenDestroyWithDustAndOneBind) {
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(4, 1, 1, 3));
    enttest::ScopedTriggers triggers(m_pMap.get(), kScript);
    ASSERT_EQ(triggers.LoadResult(), VXC_RESULT_OK);
    EXPECT_EQ(pCrate->GetBlinkOptions().nFlags & BREAKABLE_BLINK_FLAG, BREAKABLE_BLINK_FLAG);
    EXPECT_FLOAT_EQ(pCrate->GetBlinkOptions().color.r, 0.25f);
    EXPECT_FLOAT_EQ(pCrate->GetBlinkOptions().color.a, 1.0f);

    Hit(pCrate, 1, CVector3(1, 0, 0));
    EXPECT_EQ(pCrate->GetHitPoints(), 2);
    EXPECT_EQ(pCrate->AreChunksDone(), 0);
    // A hit inside the blink is ignored.
    Hit(pCrate, 1, CVector3(1, 0, 0));
    EXPECT_EQ(pCrate->GetHitPoints(), 2);
    // Dark and normal switch every 50 ms; the blink ends at 200 ms.
    EXPECT_EQ(Blink(pCrate).substr(0, 20), "nnnnDDDDDnnnnnDDDDD.");

    // The blink readout already used 250 ms, so this advance puts the clock 300 ms after the first
    // hit, past the 200 ms blink.
    Advance(50);  // 300 ms after the first hit
    Hit(pCrate, 1, CVector3(1, 0, 0));
    EXPECT_EQ(pCrate->GetHitPoints(), 1);
    EXPECT_EQ(Blink(pCrate).substr(0, 20), "nnnnDDDDDnnnnnDDDDD.");
    // Nothing has fired before destruction; the bound event runs only once the crate is destroyed.
    EXPECT_TRUE(enttest::g_commands.empty());

    Advance(50);
    Hit(pCrate, 1, CVector3(1, 0, 0));
    EXPECT_EQ(pCrate->GetState(), BREAKABLE_DESTROYED);
    EXPECT_EQ(pCrate->IsUnbroken(), 0);
    EXPECT_EQ(pCrate->IsDustDone(), 0);
    EXPECT_EQ(enttest::g_commands, std::vector<std::string>{"crate"});
    Hit(pCrate, 1, CVector3(1, 0, 0));  // a destroyed one takes no more hits
    EXPECT_EQ(enttest::g_commands.size(), 1u);

    // The dust rises from the bottom centre; the object and its shadow are gone.
    m_recorded.records.clear();
    EXPECT_EQ(pCrate->Draw(), VXC_RESULT_OK);
    EXPECT_EQ(pCrate->DrawShadow(), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 1u);
    EXPECT_EQ(m_recorded.records[0].nKind, VX_DRAW_RECORD_PARTICLES);
    EXPECT_EQ(m_recorded.records[0].pParticles, &pCrate->GetDust());
    EXPECT_FLOAT_EQ(m_recorded.records[0].position.x, 2.0f);
    EXPECT_FLOAT_EQ(m_recorded.records[0].position.y, 2.0f);
    EXPECT_FLOAT_EQ(m_recorded.records[0].position.z, 1.0f);

    // A reset makes it whole; it can be destroyed again and fires again.
    pCrate->Reset();
    EXPECT_EQ(pCrate->IsUnbroken(), 1);
    EXPECT_EQ(pCrate->GetHitPoints(), 3);
    Hit(pCrate, 5, CVector3(1, 0, 0));
    EXPECT_EQ(enttest::g_commands.size(), 2u);
}

// 60 ms after the hit lies in the second 50 ms span, so the crate is dark. The draw records the
// object with the blink options and then the chunks at the hit height. At 110 ms it is back in a
// normal span and draws with the map's options.
TEST_F(BreakableTest, TheBlinkDrawsWithTheDarkOptionsAndTheChunksAtTheHit) {
    // Chunks live 50-200 ms at random; with 40 of them one is still flying 60 ms after the hit (4 all died
    // that early about once in a hundred runs).
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(40, 3, 1, 3));
    Hit(pCrate, 1, CVector3(1, 0, 0));
    Advance(60);
    pCrate->Update();
    ASSERT_EQ(pCrate->IsDark(), 1);
    m_recorded.records.clear();
    EXPECT_EQ(pCrate->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 2u);
    EXPECT_EQ(m_recorded.records[0].pOptions, &pCrate->GetBlinkOptions());
    EXPECT_EQ(m_recorded.records[1].pParticles, &pCrate->GetChunks());
    EXPECT_FLOAT_EQ(m_recorded.records[1].position.y, 3.0f);
    EXPECT_EQ(pCrate->GetChunks().GetSpriteIndex(), 3);
    Advance(50);
    pCrate->Update();
    m_recorded.records.clear();
    pCrate->Draw();
    ASSERT_FALSE(m_recorded.records.empty());
    EXPECT_EQ(m_recorded.records[0].pOptions, m_pMap->GetDrawOptions());
}

// A hit of 4 against 3 remaining points destroys at once. AreChunksDone already answers 1 while
// the dust has not run out.
TEST_F(BreakableTest, AHitAboveTheRemainingPointsDestroysAtOnceWithoutChunks) {
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(4, 0, 1, 3));
    Hit(pCrate, 4, CVector3(1, 0, 0));
    EXPECT_EQ(pCrate->GetState(), BREAKABLE_DESTROYED);
    EXPECT_EQ(pCrate->AreChunksDone(), 1);
    EXPECT_EQ(pCrate->IsDustDone(), 0);
}

// The loop allows up to 2000 ticks of 17 ms, about 34 s, for the dust to run out. It exits as soon
// as IsDustDone answers 1.
TEST_F(BreakableTest, WithDustOffNothingIsDrawnOnceDestroyedButTheDustStillRunsOut) {
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(4, 0, 0, 1));
    Hit(pCrate, 1, CVector3(1, 0, 0));
    ASSERT_EQ(pCrate->GetState(), BREAKABLE_DESTROYED);
    m_recorded.records.clear();
    EXPECT_EQ(pCrate->Draw(), VXC_RESULT_OK);
    EXPECT_TRUE(m_recorded.records.empty());
    for (int i = 0; i < 2000 && !pCrate->IsDustDone(); ++i) {
        Advance(17);
        pCrate->Update();
    }
    EXPECT_EQ(pCrate->IsDustDone(), 1);
}

// A hit direction and the chunk velocity range expected from it.
struct DirectionRow {
    CVector3 direction;
    CVector3 vMin;
    CVector3 vMax;
};

class BreakableChunks : public BreakableTest, public ::testing::WithParamInterface<DirectionRow> {};

// Along the hit the range runs from 0.2 to 0.5 times the direction. Across it the spread is plus
// or minus 0.12 in y for a sideways hit and 0.24 in z for a vertical one. For (3,0,4), unit length
// (0.6,0,0.8) gives x 0.12 to 0.3 and z 0.16 to 0.4.
TEST_P(BreakableChunks, FlyAlongTheHitWithASpread) {
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(4, 0, 1, 3));
    Hit(pCrate, 1, GetParam().direction);
    const VX_PARTICLE_EXPLODE_PARAMS& s = pCrate->GetChunkSettings();
    EXPECT_NEAR(s.velocity.min.x, GetParam().vMin.x, 1e-6);
    EXPECT_NEAR(s.velocity.min.y, GetParam().vMin.y, 1e-6);
    EXPECT_NEAR(s.velocity.min.z, GetParam().vMin.z, 1e-6);
    EXPECT_NEAR(s.velocity.max.x, GetParam().vMax.x, 1e-6);
    EXPECT_NEAR(s.velocity.max.y, GetParam().vMax.y, 1e-6);
    EXPECT_NEAR(s.velocity.max.z, GetParam().vMax.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Directions, BreakableChunks,
    ::testing::Values(DirectionRow{CVector3(1, 0, 0), CVector3(0.2f, -0.12f, 0), CVector3(0.5f, 0.12f, 0)},
                      DirectionRow{CVector3(0, -1, 0), CVector3(0, -0.2f, -0.24f), CVector3(0, -0.5f, 0.24f)},
                      DirectionRow{CVector3(0, 1, 0), CVector3(0, 0.2f, -0.24f), CVector3(0, 0.5f, 0.24f)},
                      // Not within -1 .. 1: scaled to unit length first.
                      DirectionRow{CVector3(3, 0, 4), CVector3(0.12f, -0.12f, 0.16f), CVector3(0.3f, 0.12f, 0.4f)}));

// After the first hit and its blink, hit points are 4. A hit with a null vector still takes a
// point, leaving 3, while the hit position stays at y 3 and the chunk velocity stays at 0.5 from
// the first hit.
TEST_F(BreakableTest, ANullVectorKeepsTheHitPositionAndTheChunkVelocities) {
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(4, 0, 1, 5));
    Hit(pCrate, 1, CVector3(1, 0, 0));
    Advance(300);
    pCrate->Update();
    EXPECT_EQ(pCrate->OnHit(ENTITY_MSG_HIT_POSITION, 0, nullptr), 1);
    EXPECT_EQ(pCrate->OnHit(ENTITY_MSG_HIT, 1, nullptr), 1);
    EXPECT_EQ(pCrate->GetHitPoints(), 3);
    EXPECT_FLOAT_EQ(pCrate->GetHitPosition().y, 3.0f);
    EXPECT_NEAR(pCrate->GetChunkSettings().velocity.max.x, 0.5f, 1e-6);
}

// Sprite 7 is outside the five sprites, so index 0 is used, and SaveParams writes the block back
// with sprite 0. The saved block is freed through the memory manager.
TEST_F(BreakableTest, BlockDefaultsRoundTripAndSpriteMend) {
    CEntityBreakable* pCrate = BuildOne(BreakableBlock(9, 7, 1, 2));
    EXPECT_EQ(pCrate->GetChunks().GetSpriteIndex(), 0);  // 7 is past the five sprites
    EXPECT_EQ(pCrate->GetChunks().GetCount(), 9u);
    EXPECT_EQ(pCrate->GetDust().GetCount(), 6u);
    EXPECT_FLOAT_EQ(pCrate->GetDust().GetSize(), 8.0f);
    EXPECT_FLOAT_EQ(pCrate->GetDustSettings().fMaxDistance, 3.0f);
    EXPECT_FLOAT_EQ(pCrate->GetDustSettings().offsetXZ.max, 2.0f);
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pCrate->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), BreakableBlock(9, 0, 1, 2));
    G_GetMemoryManager()->Free(pParams);
}

// A 3-byte block does not have the expected size, so the defaults of 1 hit point, dust on and 4
// chunks apply.
TEST_F(BreakableTest, ABlockOfAnotherSizeGivesTheDefaults) {
    CEntityBreakable* pDefault = BuildOne({1, 2, 3});
    EXPECT_EQ(pDefault->GetMaxHitPoints(), 1);
    EXPECT_EQ(pDefault->IsDustOn(), 1);
    EXPECT_EQ(pDefault->GetChunks().GetCount(), 4u);
}

// Runs the damaged-block cases from ent_damaged.h against a valid breakable block.
TEST_F(BreakableTest, DamagedBlocksLoad) {
    enttest::RunAllDamaged("crate%br", ENTITY_TYPE_BREAKABLE, BreakableBlock(4, 1, 1, 3));
}

}  // namespace
