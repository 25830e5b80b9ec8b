// The Bumble Bee and the Flying Eye: the bob on the arc, the grown body box and the dying tint by level.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;

class EnemyFlyer : public EnemyTest {
protected:
    // Steps the world nSteps times and records the arc offset after each step, so entry 0 is the
    // offset after the first step.
    std::vector<float> Arc(int nSteps) {
        std::vector<float> offsets;
        for (int i = 0; i < nSteps; ++i) {
            Step();
            offsets.push_back(Record<FLYER_DATA_TYPE>()->fArcOffset);
        }
        return offsets;
    }
};

// Moving 0.15 a step with both limits at 0.5, the offset first passes the top at 0.6 on step 4 and
// turns there. It then falls to -0.6 on step 12, past the bottom, and turns again. Position x
// stays 0 throughout, so the bee only bobs.
TEST_F(EnemyFlyer, TheArcTurnsOneStepPastEachLimitAndBobsInPlace) {
    BuildEnemies({EnemySpec{ENEMY_KIND_BUMBLE_BEE,
                            {"move_arc true\r\nmove_arc_top 0.5\r\nmove_arc_bottom 0.5\r\nmove_arc_velocity 0.15"}}});
    const std::vector<float> offsets = Arc(13);
    const float expected[] = {0.15f, 0.3f, 0.45f, 0.6f, 0.45f, 0.3f, 0.15f, 0.0f, -0.15f, -0.3f, -0.45f, -0.6f, -0.45f};
    for (size_t i = 0; i < offsets.size(); ++i) EXPECT_NEAR(expected[i], offsets[i], 1e-5f) << "step " << i + 1;
    EXPECT_EQ(0.0f, Record()->position.current.vPosition.x);
}

// A top of -1 already lies below the first offset of 0.25, so the arc turns on that very step and
// then falls: 0.25, 0, -0.25.
TEST_F(EnemyFlyer, ANegativeTopTurnsAtTheFirstRisingStep) {
    BuildEnemies({EnemySpec{ENEMY_KIND_FLYING_EYE,
                            {"move_arc true\r\nmove_arc_top -1.0\r\nmove_arc_bottom 1.0\r\nmove_arc_velocity 0.25"}}});
    const std::vector<float> offsets = Arc(3);
    EXPECT_NEAR(0.25f, offsets[0], 1e-6f);
    EXPECT_NEAR(0.0f, offsets[1], 1e-6f);
    EXPECT_NEAR(-0.25f, offsets[2], 1e-6f);
}

// With the arc off, one step is enough to fix the box, which spans x from -1.25 and y up to 1.25.
// The Flying Eye also refuses stomping.
TEST_F(EnemyFlyer, TheBodyBoxIsTheBodyPartGrownByAQuarter) {
    BuildEnemies({EnemySpec{ENEMY_KIND_FLYING_EYE, {"move_arc false"}}});
    Step();
    const CAABB& b = *Enemy()->GetCollisionMap()->GetBounds();
    EXPECT_FLOAT_EQ(-1.25f, b.min.x);
    EXPECT_FLOAT_EQ(1.25f, b.max.y);
    EXPECT_FLOAT_EQ(0.25f, b.max.z);
    EXPECT_EQ(0, Enemy()->CanBeStomped());
}

// One case per row: the enemy kind, its level parameter text and the tint colour expected while it
// dies.
struct TintRow {
    uint8_t nKind;
    const char* szLevel;
    VX_COLOR_RGBA_TYPE color;
};

class DyingTint : public EnemyTest, public ::testing::WithParamInterface<TintRow> {};

// A 100-point hit kills the enemy, and OnHit returns 0. One millisecond later, after culling, the
// last draw carries the tint flag and the row's colour. At 500 ms the enemy draws nothing at all.
TEST_P(DyingTint, DrawsTintedForHalfASecondThenNothing) {
    const TintRow& row = GetParam();
    BuildEnemies({EnemySpec{row.nKind, {row.szLevel}}});
    Step();
    ASSERT_EQ(0, Enemy()->OnHit(ENTITY_MSG_HIT, 100, nullptr));
    Advance(1);
    Enemy()->Cull(nullptr, nullptr);
    m_drawn.clear();
    Enemy()->Draw();
    ASSERT_FALSE(m_drawn.empty());
    const VX_DRAW_OPTIONS_TYPE& o = m_drawn.back().options;
    EXPECT_EQ(VX_DRAW_FLAG_TINT, o.nFlags & VX_DRAW_FLAG_TINT);
    EXPECT_EQ(row.color.r, o.color.r);
    EXPECT_EQ(row.color.g, o.color.g);
    EXPECT_EQ(row.color.b, o.color.b);
    EXPECT_EQ(row.color.a, o.color.a);
    Advance(499);
    m_drawn.clear();
    Enemy()->Draw();
    EXPECT_TRUE(m_drawn.empty());
}

// The Flying Eye takes red, green or blue at 0.75 for levels 1 to 3. The other rows check that the
// same tint rule applies to other kinds too.
INSTANTIATE_TEST_SUITE_P(Flyers, DyingTint,
                         ::testing::Values(TintRow{ENEMY_KIND_FLYING_EYE, "level 1", {0.75f, 0, 0, 1}},
                                           TintRow{ENEMY_KIND_FLYING_EYE, "level 2", {0, 0.75f, 0, 1}},
                                           TintRow{ENEMY_KIND_FLYING_EYE, "level 3", {0, 0, 0.75f, 1}},
                                           TintRow{ENEMY_KIND_BUMBLE_BEE, "level 3", {0.75f, 0.75f, 0, 1}},
                                           TintRow{ENEMY_KIND_KNIGHT, "level 2", {0.75f, 0, 0, 1}},
                                           TintRow{ENEMY_KIND_PORCUPINE, "level 1", {0, 0, 0.25f, 1}}));

}  // namespace
