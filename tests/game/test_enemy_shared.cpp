// Behaviour the kinds share: the three message handlers with their state numbers, the hurt blink and
// return, the kill with its drop and OnKill binds, respawn, the patrol and the facing.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/math/vx_matrix.h"
#include "tests/game/enemy_fixture.h"
#include "tests/game/ent_services_fake.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;
using enemytest::SpawnBlock;

struct HandlerRow {
    const char* szName;
    uint8_t nKind;
    uint32_t nHurt;
    uint32_t nDying;
    const char* szText;  // level 2
    int32_t nHitPoints;
    float fDropY;        // the enemy stands at the origin
};

// Flying Eye: at its position. Jelly: raised by its y offset (0.5) and half its box (2 high). Mushroom:
// the same with its box shrunk by 0.1.
const HandlerRow kHandlers[] = {
    {"FlyingEye", ENEMY_KIND_FLYING_EYE, 4, 5, "level 2\r\nmove_arc false", 4, 0.0f},
    {"Jelly", ENEMY_KIND_JELLY, 1, 2, "level 2\r\ny_offset 0.5", 5, 1.5f},
    {"Mushroom", ENEMY_KIND_MUSHROOM, 2, 3, "level 2\r\ny_offset 0.5", 3, 1.4f},
};

const char kKillScript[] =
    "binds:\n"
    "enemy0%es OnKill killed\n"
    "events:\n"
    "event killed\n"
    "{\n"
    "testcmd dead\n"
    "}\n";

class SharedHandlers : public EnemyTest, public ::testing::WithParamInterface<HandlerRow> {
protected:
    CEntityEnemySpawn* Build() {
        SpawnBlock block;
        block.sText = GetParam().szText;
        block.bDrops = 1;
        block.nFixed = 1;
        block.nItem = ENTITY_ITEM_RED_POTION;
        BuildEnemies({EnemySpec{GetParam().nKind, block}});
        Step();  // one animation step puts the collision map where the enemy stands
        return Enemy();
    }
};

TEST_P(SharedHandlers, AHitEqualToTheHitPointsKills) {
    const HandlerRow& row = GetParam();
    CEntityEnemySpawn* pEnemy = Build();
    enttest::ScopedTriggers triggers(m_pMap.get(), kKillScript);
    ASSERT_EQ(VXC_RESULT_OK, triggers.LoadResult());
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr));
    EXPECT_EQ(Record()->nTouchDamage, pEnemy->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr));
    EXPECT_EQ(0, pEnemy->OnHit(ENTITY_MSG_HIT, row.nHitPoints, nullptr));
    EXPECT_EQ(row.nDying, pEnemy->GetState());
    EXPECT_EQ(0, Record()->nHitPoints);
    CEntity* pItem = DroppedItem();
    ASSERT_NE(nullptr, pItem);
    const CVector3 at = pItem->GetCollisionMap()->GetBounds()->GetCenter();
    EXPECT_NEAR(0.0f, at.x, 1e-4f);
    EXPECT_NEAR(row.fDropY, at.y, 1e-4f);
    ASSERT_EQ(1u, enttest::g_commands.size());
    EXPECT_EQ("dead", enttest::g_commands[0]);
    // Dying: harmless, and further hits change nothing.
    EXPECT_EQ(0, pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr));
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_HIT, 5, nullptr));
    EXPECT_EQ(0, Record()->nHitPoints);
    EXPECT_EQ(1, pEnemy->OnHit(77, 0, nullptr));
}

TEST_P(SharedHandlers, AHurtEnemyBlinksAndIgnoresHitsForOneSecond) {
    const HandlerRow& row = GetParam();
    CEntityEnemySpawn* pEnemy = Build();
    const uint32_t nFrame = pEnemy->GetFrame();
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    EXPECT_EQ(row.nHurt, pEnemy->GetState());
    EXPECT_EQ(row.nHitPoints - 1, Record()->nHitPoints);
    EXPECT_EQ(std::vector<int32_t>{20}, m_sounds);
    EXPECT_EQ(0, pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr));
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_HIT, 100, nullptr));
    EXPECT_EQ(row.nHitPoints - 1, Record()->nHitPoints);
    // The blink flips every 25 ms; the frame stands.
    std::vector<int> blinks;
    for (int i = 0; i < 4; ++i) {
        Advance(25);
        pEnemy->Update();
        blinks.push_back(Record()->bBlink);
    }
    EXPECT_EQ((std::vector<int>{1, 0, 1, 0}), blinks);
    EXPECT_EQ(nFrame, pEnemy->GetFrame());
    Advance(899);
    pEnemy->Update();
    EXPECT_EQ(row.nHurt, pEnemy->GetState());
    Advance(1);
    pEnemy->Update();
    EXPECT_EQ(0u, pEnemy->GetState());
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr));
}

TEST_P(SharedHandlers, NegativeDamageHealsAndStillHurts) {
    const HandlerRow& row = GetParam();
    CEntityEnemySpawn* pEnemy = Build();
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_HIT, -2, nullptr));
    EXPECT_EQ(row.nHitPoints + 2, Record()->nHitPoints);
    EXPECT_EQ(row.nHurt, pEnemy->GetState());
    EXPECT_EQ(std::vector<int32_t>{20}, m_sounds);
}

INSTANTIATE_TEST_SUITE_P(ThreeHandlers, SharedHandlers, ::testing::ValuesIn(kHandlers),
                         [](const ::testing::TestParamInfo<HandlerRow>& info) { return info.param.szName; });

using EnemyRespawn = EnemyTest;

TEST_F(EnemyRespawn, ComesBackAtItsStartWithFullHitPointsOnTheFirstTickAfterTheDelay) {
    SpawnBlock block;
    block.sText = "level 3\r\nmove_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5";
    block.bRespawn = 1;
    block.nRespawnDelay = 5000;
    BuildEnemies({EnemySpec{ENEMY_KIND_KNIGHT, block}});
    Step(4);
    EXPECT_FLOAT_EQ(2.0f, Record()->position.current.vPosition.x);
    ASSERT_EQ(0, Enemy()->OnHit(ENTITY_MSG_HIT, 8, nullptr));
    Advance(5000);
    Enemy()->Update();
    EXPECT_EQ(3u, Enemy()->GetState());
    Advance(1);
    Enemy()->Update();
    EXPECT_EQ(0u, Enemy()->GetState());
    EXPECT_EQ(8, Record()->nHitPoints);
    EXPECT_FLOAT_EQ(0.0f, Record()->position.current.vPosition.x);
    EXPECT_FLOAT_EQ(0.0f, Record<WALKER_DATA_TYPE>()->patrol.fDistance);
}

class EnemyPatrol : public EnemyTest {
protected:
    // The x of the first enemy after each animation step.
    std::vector<float> Walk(int nSteps) {
        std::vector<float> xs;
        for (int i = 0; i < nSteps; ++i) {
            Step();
            xs.push_back(Record()->position.current.vPosition.x);
        }
        return xs;
    }
};

TEST_F(EnemyPatrol, WalksToEachLimitStandsOneStepAndTurns) {
    BuildEnemies({EnemySpec{ENEMY_KIND_MUSHROOM, {"move_left_max -3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5"}}});
    const std::vector<float> xs = Walk(22);
    const std::vector<float> expected = {0.5f, 1.0f, 1.5f,  2.0f,  2.5f,  3.0f,  3.0f,  2.5f,  2.0f,  1.5f, 1.0f,
                                         0.5f, 0.0f, -0.5f, -1.0f, -1.5f, -2.0f, -2.5f, -3.0f, -3.0f, -2.5f, -2.0f};
    EXPECT_EQ(expected, xs);
}

TEST_F(EnemyPatrol, WrapLandsAtTheOtherLimitByMoveForward) {
    BuildEnemies({EnemySpec{ENEMY_KIND_PORCUPINE, {"move_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5\r\n"
                                                   "move_wrap true"}},
                  EnemySpec{ENEMY_KIND_PORCUPINE, {"move_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5\r\n"
                                                   "move_wrap true\r\nmove_forward false"}}});
    // Heading back with move_forward set needs a turned direction.
    Record<WALKER_DATA_TYPE>(0)->patrol.bDirection = 0;
    Step(6);
    EXPECT_FLOAT_EQ(-3.0f, Record(0)->position.current.vPosition.x);
    EXPECT_FLOAT_EQ(-3.0f, Record(1)->position.current.vPosition.x);
    Step();
    EXPECT_FLOAT_EQ(3.0f, Record(0)->position.current.vPosition.x);  // R
    EXPECT_FLOAT_EQ(2.5f, Record(1)->position.current.vPosition.x);  // R - v
    // Ahead past the right limit lands at the left one.
    Record<WALKER_DATA_TYPE>(0)->patrol.bDirection = 1;
    Step();
    EXPECT_FLOAT_EQ(-3.0f, Record(0)->position.current.vPosition.x);
}

TEST_F(EnemyPatrol, CorpseFacesZeroAheadAndAHalfTurnBack) {
    BuildEnemies({EnemySpec{ENEMY_KIND_CORPSE, {"move_left_max 1.0\r\nmove_right_max 0.5\r\nmove_velocity 0.5"}}});
    CMatrix ahead, back;
    G_SetupRotateY(ahead, 0.0f);
    G_SetupRotateY(back, 3.14154f);
    Step();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(ahead.m[k], Record()->transform.m[k]);
    Step(2);  // the limit: the direction turns
    for (int k = 0; k < 16; ++k) EXPECT_EQ(back.m[k], Record()->transform.m[k]);
}

TEST_F(EnemyPatrol, VelocityZeroStaysAtTheStart) {
    BuildEnemies({EnemySpec{ENEMY_KIND_TURTLE, {"move_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 1"}}});
    EXPECT_EQ((std::vector<float>{0, 0, 0}), Walk(3));
}

// Every kind, spawned away from the origin: from the spawn on, before its first animation step, the
// current collision map stands where the enemy does (its parts are 2 wide, the flyers' grown by a quarter
// on each side, centred on the host).
class SpawnedMap : public EnemyTest, public ::testing::WithParamInterface<uint8_t> {};

TEST_P(SpawnedMap, StandsAtTheEnemyBeforeTheFirstStep) {
    constexpr float X = 4.0f;
    m_fHostX = X;
    BuildEnemies({EnemySpec{GetParam(), {}}});
    ASSERT_EQ(1, Record()->bPlaced);
    ASSERT_FLOAT_EQ(X, Record()->position.current.vPosition.x);
    const CAABB& bounds = *Enemy()->GetCollisionMap()->GetBounds();
    EXPECT_NEAR(X, bounds.GetCenter().x, 1e-4f);
    EXPECT_NEAR(X, bounds.min.x, 1.25f);
    EXPECT_NEAR(X, bounds.max.x, 1.25f);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SpawnedMap, ::testing::Range<uint8_t>(0, ENEMY_KINDS),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                             std::string s = G_GetEnemyName(info.param);
                             std::erase_if(s, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return s;
                         });

}  // namespace
