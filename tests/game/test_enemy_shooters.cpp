// The Lionhead and the Swamp Monster: the shot at frame 80 and its flight, its direction, the hurt it
// does through its touch point, the bob, and the touch points' life across respawns and map frees.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_touch.h"
#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;
using enemytest::SpawnBlock;

// Slots of the touch-point table that are taken.
int TakenTouchPoints() {
    // Counts the slots whose id is not TOUCH_POINT_FREE; a null slot is skipped.
    int n = 0;
    for (int32_t i = 0; i < TOUCH_POINT_COUNT; ++i) {
        const TOUCH_POINT_TYPE* p = G_GetTouchPoint(i);
        if (p && p->nId != TOUCH_POINT_FREE) ++n;
    }
    return n;
}

class EnemyShooter : public EnemyTest {
protected:
    // The table is cleared before and after each test so one test's points cannot show up in the
    // next test's counts.
    void SetUp() override {
        EnemyTest::SetUp();
        G_ClearTouchPoints();
    }
    void TearDown() override {
        EnemyTest::TearDown();
        G_ClearTouchPoints();
    }
    // Looks up the point by the id stored in the shooter record of enemy i.
    const TOUCH_POINT_TYPE* Touch(int i = 0) { return G_GetTouchPoint(Record<SHOOTER_DATA_TYPE>(i)->touch.nId); }
    // Ticks of 17 ms until the shot is out: the ticks taken, -1 when it never came.
    int TicksToShot(int nMax, int i = 0) {
        // Counts from 1, so the result is the tick on which bShotActive first turned on.
        for (int n = 1; n <= nMax; ++n) {
            Tick();
            if (Record<SHOOTER_DATA_TYPE>(i)->bShotActive) return n;
        }
        return -1;
    }
};

TEST_F(EnemyShooter, TheFirstShotLeavesAtFrameEightyAndFliesATenthPerTick) {
    BuildEnemies({EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {"facing_left false"}}});
    ASSERT_NE(nullptr, Touch());
    // Before any shot the touch point is parked far away at -999 on x.
    EXPECT_EQ(-999.0f, Touch()->vPosition.x);
    const int nTicks = TicksToShot(400);
    EXPECT_EQ(80u, Enemy()->GetFrame());
    // About 2.7 s of 17 ms ticks, near 159 ticks; the tolerance of 0.05 s allows about three ticks
    // either way.
    EXPECT_NEAR(2.7, nTicks * 0.017, 0.05);
    // The point one tick after the launch is the start; one more tick must carry it 0.1 along x
    // and leave z at 0.
    Tick();
    const float x0 = Touch()->vPosition.x;
    Tick();
    EXPECT_NEAR(0.1f, Touch()->vPosition.x - x0, 1e-4f);
    EXPECT_NEAR(0.0f, Touch()->vPosition.z, 1e-4f);
}

TEST_F(EnemyShooter, TheSwampMonsterShootsTheWayItFaces) {
    BuildEnemies({EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {"facing_left true"}},
                  EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {"facing_left false"}}});
    TicksToShot(400);
    Tick(3);
    // Facing left sends the shot toward negative x, facing right toward positive x.
    EXPECT_LT(Record<SHOOTER_DATA_TYPE>(0)->shot.GetParticles()[0].position.x, 0.0f);
    EXPECT_GT(Record<SHOOTER_DATA_TYPE>(1)->shot.GetParticles()[0].position.x, 0.0f);
    // The left-facing Swamp Monster reports that it can be stomped.
    EXPECT_EQ(1, Enemy(0)->CanBeStomped());
}

TEST_F(EnemyShooter, ALionheadWalkingBackwardsShootsBackwards) {
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, {"move_left_max 10.0\r\nmove_right_max 10.0\r\nmove_velocity 0.01"}}});
    // Set after the build so the Lionhead patrols backwards from the start.
    Record<LIONHEAD_DATA_TYPE>()->patrol.bForward = 0;
    TicksToShot(400);
    Tick(3);
    EXPECT_LT(Record<SHOOTER_DATA_TYPE>()->shot.GetParticles()[0].position.x, 0.0f);
    // Unlike the Swamp Monster, the Lionhead cannot be stomped.
    EXPECT_EQ(0, Enemy()->CanBeStomped());
}

TEST_F(EnemyShooter, TheShotHurtsTheCharacterThroughItsTouchPointUntilItsReach) {
    BuildEnemies({EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {"facing_left false"}}});
    TicksToShot(400);
    Tick();
    const CVector3 at = Touch()->vPosition;
    // A box 1.0 wide on each axis, centred on the shot's touch point.
    const CAABB box(CVector3(at.x - 0.5f, at.y - 0.5f, at.z - 0.5f), CVector3(at.x + 0.5f, at.y + 0.5f, at.z + 0.5f));
    G_InitInventory(&g_Inventory);
    G_ResetCharacter();  // no hurt window left over from an earlier test
    const int nBefore = g_Inventory.nHealth;
    G_ProcessTouchPointsInBox(box);
    // The Swamp Monster's level-1 shot damage, 4 in kLevelOne, comes off the character's health.
    EXPECT_EQ(nBefore - 4, g_Inventory.nHealth);
    // Past its reach of 8.0 the shot is gone and its point far away.
    Tick(100);
    // Ten units of flight in 100 ticks pass the reach, and the point is then far beyond any level.
    EXPECT_GT(std::fabs(Touch()->vPosition.x), 1e30f);
}

TEST_F(EnemyShooter, TheDefaultBobWaitsThirtyTicksAndSwingsOneUpAndDown) {
    char szText[512];
    G_GetEnemyDefaultParams(ENEMY_KIND_LIONHEAD, szText, sizeof(szText));
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, {szText}}});
    LIONHEAD_DATA_TYPE* p = Record<LIONHEAD_DATA_TYPE>();
    // The default text waits 30 steps: the bob phase has moved to 1 but the offset is still 0.
    Step(30);
    EXPECT_EQ(1, p->nBobPhase);
    EXPECT_EQ(0.0f, p->fBobOffset);
    float fHigh = 0.0f;
    float fLow = 0.0f;
    for (int i = 0; i < 800; ++i) {
        Step();
        fHigh = std::max(fHigh, p->fBobOffset);
        fLow = std::min(fLow, p->fBobOffset);
    }
    // Swinging in steps of 0.01, the offset reaches 1.0 up and 1.0 down, within one step.
    EXPECT_NEAR(1.0f, fHigh, 0.011f);
    EXPECT_NEAR(-1.0f, fLow, 0.011f);
}

TEST_F(EnemyShooter, WithoutTheKeysThereIsNoBob) {
    // No keys give no frames value, so even after 200 steps the offset stays 0.
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, {""}}});
    Step(200);
    EXPECT_EQ(0.0f, Record<LIONHEAD_DATA_TYPE>()->fBobOffset);
}

TEST_F(EnemyShooter, RespawnsHoldOneTouchPointAndAFreedMapNone) {
    SpawnBlock block;
    block.bRespawn = 1;
    block.nRespawnDelay = 1;
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, block}, EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {""}}});
    // Each of the two shooters takes its point at spawn.
    EXPECT_EQ(2, TakenTouchPoints());
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(0, Enemy(0)->OnHit(ENTITY_MSG_HIT, 100, nullptr));
        // Two milliseconds pass the delay of 1, so the single update respawns the Lionhead; twenty
        // kill-and-respawn cycles must keep the count at two, the respawn keeping its one point.
        Advance(2);
        Enemy(0)->Update();
        ASSERT_EQ(0u, Enemy(0)->GetState());
        EXPECT_EQ(2, TakenTouchPoints());
    }
    // A level restart clears the table, then resets the entities.
    G_ClearTouchPoints();
    // Resetting after the clear makes both shooters take a point again; freeing the set releases
    // both.
    Set()->ResetAll();
    EXPECT_EQ(2, TakenTouchPoints());
    Set()->Free();
    EXPECT_EQ(0, TakenTouchPoints());
}

TEST_F(EnemyShooter, RebindsCopiesAndDestroyLeaveNoTouchPointBehind) {
    WriteModel(ENEMY_KIND_KNIGHT, 1);
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, {""}}, EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {"facing_left false"}}});
    ASSERT_GT(TicksToShot(400, 1), 0);
    Tick();
    ASSERT_EQ(2, TakenTouchPoints());

    // The editor turns the Lionhead into a Knight.
    Enemy(0)->SetSubType(ENEMY_KIND_KNIGHT);
    // Rebinding to a Knight changes the record's kind; the reset that follows releases the
    // Lionhead's touch point.
    EXPECT_EQ(1, Enemy(0)->M_Rebind());
    EXPECT_EQ(ENEMY_KIND_KNIGHT, Record(0)->nKind);
    Enemy(0)->Reset();
    EXPECT_EQ(1, TakenTouchPoints());
    // The Swamp Monster, its shot in flight, takes the Knight's place by copy.
    *Enemy(1) = *Enemy(0);
    EXPECT_EQ(ENEMY_KIND_KNIGHT, Record(1)->nKind);
    EXPECT_EQ(0, TakenTouchPoints());
    // Back to a shooter, spawned, then destroyed.
    Enemy(1)->SetSubType(ENEMY_KIND_LIONHEAD);
    Enemy(1)->M_Rebind();
    // Back to a Lionhead, the reset takes a point again, and Destroy releases it and leaves the
    // enemy with no record.
    Enemy(1)->Reset();
    EXPECT_EQ(1, TakenTouchPoints());
    Enemy(1)->Destroy();
    EXPECT_EQ(0, TakenTouchPoints());
    EXPECT_EQ(nullptr, Record(1));
}

TEST_F(EnemyShooter, WithEveryTouchPointTakenTheShotFliesButHurtsNobody) {
    // One more shooter than the table has slots, so the last one spawns without a point.
    std::vector<EnemySpec> specs(TOUCH_POINT_COUNT + 1, EnemySpec{ENEMY_KIND_SWAMP_MONSTER, {"facing_left false"}});
    BuildEnemies(specs);
    EXPECT_EQ(TOUCH_POINT_COUNT, TakenTouchPoints());
    // The one left without a slot keeps the id -1.
    EXPECT_EQ(-1, Record<SHOOTER_DATA_TYPE>(TOUCH_POINT_COUNT)->touch.nId);
    ASSERT_GT(TicksToShot(400, TOUCH_POINT_COUNT), 0);
    Tick();
    ASSERT_EQ(0u, Enemy(TOUCH_POINT_COUNT)->GetState());
    // Culled first, then m_drawn is emptied so only this enemy's draw records are looked at; the
    // shot must still be drawn as particles though it can hurt nobody.
    Enemy(TOUCH_POINT_COUNT)->Cull(nullptr, nullptr);
    m_drawn.clear();
    Enemy(TOUCH_POINT_COUNT)->Draw();
    bool bShotDrawn = false;
    for (const auto& d : m_drawn) bShotDrawn = bShotDrawn || d.record.nKind == VX_DRAW_RECORD_PARTICLES;
    EXPECT_TRUE(bShotDrawn);
}

}  // namespace
