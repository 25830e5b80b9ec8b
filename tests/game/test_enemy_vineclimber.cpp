// The Vine Climber: climbing between its limits, wrapping, starting downwards, and its drop height.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;
using enemytest::SpawnBlock;

using EnemyVineClimber = EnemyTest;

// Each step climbs 0.005, so after about 600 steps the climber reaches the top at 3.0. It then
// needs about 1200 steps down to -3.0 and rises again for the rest of the 2501 steps. That path
// gives exactly two changes of direction and ends rising.
TEST_F(EnemyVineClimber, ClimbsToTheTopDownToTheBottomAndUpAgain) {
    BuildEnemies({EnemySpec{ENEMY_KIND_VINE_CLIMBER, {"move_top_max 3.0\r\nmove_bottom_max 3.0\r\nmove_velocity 0.005"}}});
    Step();
    EXPECT_NEAR(0.005f, Record<VINE_CLIMBER_DATA_TYPE>()->fClimbOffset, 1e-6f);
    float fHigh = 0.0f;
    float fLow = 0.0f;
    int nTurns = 0;
    float fLast = Record<VINE_CLIMBER_DATA_TYPE>()->fClimbOffset;
    bool bRising = true;
    for (int i = 0; i < 2500; ++i) {
        Step();
        const float f = Record<VINE_CLIMBER_DATA_TYPE>()->fClimbOffset;
        fHigh = std::max(fHigh, f);
        fLow = std::min(fLow, f);
        // Only a real change of direction counts. A step whose offset equals the last one (f !=
        // fLast fails) cannot flip bRising, so a step held at a limit is not counted as a turn.
        if ((f > fLast) != bRising && f != fLast) {
            bRising = f > fLast;
            ++nTurns;
        }
        fLast = f;
    }
    EXPECT_FLOAT_EQ(3.0f, fHigh);
    EXPECT_FLOAT_EQ(-3.0f, fLow);
    EXPECT_EQ(2, nTurns);  // down at the top, up at the bottom
    EXPECT_TRUE(bRising);
    // The climb offset is vertical only, so the record's x position stays at zero through the
    // whole run.
    EXPECT_EQ(0.0f, Record()->position.current.vPosition.x);
}

// With velocity 0.5, two steps reach the top limit of 1.0. With move_wrap the next step puts the
// climber at -3.0, the bottom limit, instead of climbing back down by 0.5.
TEST_F(EnemyVineClimber, WrapPutsItAtTheBottomAtOnce) {
    BuildEnemies({EnemySpec{ENEMY_KIND_VINE_CLIMBER,
                            {"move_top_max 1.0\r\nmove_bottom_max 3.0\r\nmove_velocity 0.5\r\nmove_wrap true"}}});
    Step(2);
    EXPECT_FLOAT_EQ(1.0f, Record<VINE_CLIMBER_DATA_TYPE>()->fClimbOffset);
    Step();
    EXPECT_FLOAT_EQ(-3.0f, Record<VINE_CLIMBER_DATA_TYPE>()->fClimbOffset);
}

TEST_F(EnemyVineClimber, MoveDownwardFalseStartsDownwards) {
    BuildEnemies({EnemySpec{ENEMY_KIND_VINE_CLIMBER,
                            {"move_top_max 1.0\r\nmove_bottom_max 1.0\r\nmove_velocity 0.25\r\nmove_downward false"}}});
    Step();
    EXPECT_FLOAT_EQ(-0.25f, Record<VINE_CLIMBER_DATA_TYPE>()->fClimbOffset);
}

// Three steps at 0.5 put the climber at 1.5 before the hit. The dropped item's bounds are then
// centred on that height raised by half the body.
TEST_F(EnemyVineClimber, DropsAtItsCurrentHeightPlusHalfItsBody) {
    SpawnBlock block;
    block.sText = "move_top_max 3.0\r\nmove_bottom_max 3.0\r\nmove_velocity 0.5";
    block.bDrops = 1;
    block.nFixed = 1;
    block.nItem = ENTITY_ITEM_STAR;
    BuildEnemies({EnemySpec{ENEMY_KIND_VINE_CLIMBER, block}});
    Step(3);
    // A single point of damage is expected to answer 0 here and leave an item behind; the assert
    // stops the test before DroppedItem is read otherwise.
    ASSERT_EQ(0, Enemy()->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    CEntity* pItem = DroppedItem();
    ASSERT_NE(nullptr, pItem);
    // Height 1.5 and half of its 2-high body.
    EXPECT_NEAR(2.5f, pItem->GetCollisionMap()->GetBounds()->GetCenter().y, 1e-4f);
}

}  // namespace
