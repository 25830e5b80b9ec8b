// The Maneater: no bite before one full idle run, the bite by the character's side, the height rule and
// full hit points after a respawn.
#include <gtest/gtest.h>

#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;
using enemytest::SpawnBlock;

class EnemyManeater : public EnemyTest {
protected:
    // Steps until the plant leaves its idle state (at most nMax steps): the number of steps taken.
    int StepsToBite(int nMax) {
        for (int i = 1; i <= nMax; ++i) {
            Step();
            if (Enemy()->GetState() != 0) return i;
        }
        return -1;
    }
};

TEST_F(EnemyManeater, ACharacterInReachFromTheStartWaitsForOneFullIdleRun) {
    BuildEnemies({EnemySpec{ENEMY_KIND_MANEATER, {"level 1"}}});
    PlaceCharacter(CVector3(1.0f, 0, 0));
    // Frames 246 .. 380 are 135 steps; the 136th passes 380.
    EXPECT_EQ(136, StepsToBite(400));
    // After the bite it idles a whole run again.
    PlaceCharacter(CVector3(-1.0f, 0, 0));
    int nBiteSteps = 0;
    while (Enemy()->GetState() != 0 && nBiteSteps < 200) {
        Step();
        ++nBiteSteps;
    }
    EXPECT_EQ(245u, Enemy()->GetFrame());
    EXPECT_EQ(136, StepsToBite(400));
}

struct SideRow {
    const char* szName;
    float fCharacterX;
    uint32_t nState;
    uint32_t nFrame;
};

class ManeaterSide : public EnemyManeater, public ::testing::WithParamInterface<SideRow> {};

// On its own segment: the flattened distances from the segment start differ by more than 2.0 for a bite
// ahead or behind, by 2.0 or less (2.0 included) for the bite in front.
TEST_P(ManeaterSide, BitesByTheTable) {
    BuildEnemies({EnemySpec{ENEMY_KIND_MANEATER, {""}}});
    PlaceCharacter(CVector3(GetParam().fCharacterX, 0, 0));
    ASSERT_EQ(136, StepsToBite(400));
    EXPECT_EQ(GetParam().nState, Enemy()->GetState());
    EXPECT_EQ(GetParam().nFrame, Enemy()->GetFrame());
}

INSTANTIATE_TEST_SUITE_P(Sides, ManeaterSide,
                         ::testing::Values(SideRow{"Behind", -2.5f, 1, 163}, SideRow{"Ahead", 2.5f, 3, 82},
                                           SideRow{"FrontAtExactlyTwo", 2.0f, 2, 1},
                                           SideRow{"FrontNearBy", -1.0f, 2, 1}),
                         [](const ::testing::TestParamInfo<SideRow>& info) { return info.param.szName; });

TEST_F(EnemyManeater, ACharacterAboveItsTopIsNeverBitten) {
    BuildEnemies({EnemySpec{ENEMY_KIND_MANEATER, {""}}});
    PlaceCharacter(CVector3(1.0f, 0.5f, 0));
    EXPECT_EQ(-1, StepsToBite(300));
}

TEST_F(EnemyManeater, ComesBackWithFullHitPoints) {
    SpawnBlock block;
    block.sText = "level 2";
    block.bRespawn = 1;
    block.nRespawnDelay = 10;
    BuildEnemies({EnemySpec{ENEMY_KIND_MANEATER, block}});
    EXPECT_EQ(1, Enemy()->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    Advance(1000);
    Enemy()->Update();
    EXPECT_EQ(0, Enemy()->OnHit(ENTITY_MSG_HIT, 3, nullptr));
    EXPECT_EQ(5u, Enemy()->GetState());
    Advance(11);
    Enemy()->Update();
    EXPECT_EQ(0u, Enemy()->GetState());
    EXPECT_EQ(4, Record()->nHitPoints);
    EXPECT_EQ(4, Record()->nMaxHitPoints);
}

}  // namespace
