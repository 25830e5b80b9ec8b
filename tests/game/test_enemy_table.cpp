// The kind table on live hosts: binding, records, profile slots and their loaders.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;

using EnemyTableTest = EnemyTest;

TEST_F(EnemyTableTest, TwoKnightsOfOneLevelShareOneLoadedSlot) {
    BuildEnemies({EnemySpec{ENEMY_KIND_KNIGHT, {"level\t2"}}, EnemySpec{ENEMY_KIND_KNIGHT, {"level 2"}}});
    PROFILE_TYPE& slot = g_EnemyProfiles[ENEMY_KIND_KNIGHT][1];
    ASSERT_NE(slot.pModel, nullptr);
    ASSERT_NE(slot.pData, nullptr);
    const CModel* pFirst = slot.pModel;
    EXPECT_EQ(g_EnemyProfiles[ENEMY_KIND_KNIGHT][0].pModel, nullptr);
    // A third load finds the slot loaded and keeps it.
    EXPECT_EQ(1, G_LoadEnemyProfile(Enemy(1)));
    EXPECT_EQ(pFirst, slot.pModel);
    const auto* aRanges = static_cast<const PROFILE_ANIMATION_TYPE*>(slot.pData);
    EXPECT_EQ(121, aRanges[1].nFirst);
    EXPECT_EQ(156, aRanges[1].nLast);
    EXPECT_EQ(0, aRanges[1].nRepeat);
    EXPECT_GE(slot.pModel->FindObjectByName("knight_sword"), 0);
}

TEST_F(EnemyTableTest, AMissingModelLeavesTheSlotUnloadedAndTheEnemyInert) {
    BuildEnemies({EnemySpec{ENEMY_KIND_SNAKE, {"level 3"}}}, false);
    EXPECT_EQ(nullptr, g_EnemyProfiles[ENEMY_KIND_SNAKE][2].pData);
    EXPECT_EQ(0, G_LoadEnemyProfile(Enemy()));
    CEntityEnemySpawn* pSnake = Enemy();
    Step(5);
    pSnake->Cull(nullptr, nullptr);
    pSnake->Draw();
    EXPECT_TRUE(m_drawn.empty());
    EXPECT_EQ(1, pSnake->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    // Once the file is there the next attempt reuses the model object and loads.
    WriteModel(ENEMY_KIND_SNAKE, 3);
    EXPECT_EQ(1, G_LoadEnemyProfile(pSnake));
    EXPECT_NE(nullptr, g_EnemyProfiles[ENEMY_KIND_SNAKE][2].pData);
}

// A track of one point cannot take the enemy: it stays where it is, neither moving nor drawn, until a
// spawn finds a track.
TEST_F(EnemyTableTest, AnEnemyWithoutATrackStaysUnplacedAndIdle) {
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, {"move_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5"}},
                  EnemySpec{ENEMY_KIND_PORCUPINE, {"move_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5"}}},
                 true, false);
    Step(100);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, Record(i)->bPlaced);
        EXPECT_EQ(0u, Enemy(i)->GetFrame());
        Enemy(i)->Cull(nullptr, nullptr);
        Enemy(i)->Draw();
    }
    EXPECT_TRUE(m_drawn.empty());
    EXPECT_EQ(0, Record<SHOOTER_DATA_TYPE>(0)->bShotActive);
}

TEST_F(EnemyTableTest, ChestLoadsItsOneModelIntoLevelSlotZero) {
    BuildEnemies({EnemySpec{ENEMY_KIND_CHEST, {"hp 5"}}});
    EXPECT_NE(nullptr, g_EnemyProfiles[ENEMY_KIND_CHEST][0].pData);
}

TEST_F(EnemyTableTest, BindingSetsAllTenCallbacksAndShotHitOnlyForShooters) {
    BuildEnemies({EnemySpec{ENEMY_KIND_LIONHEAD, {""}}});
    CEntityEnemySpawn* pHost = Enemy();
    for (int k = 0; k < ENEMY_KINDS; ++k) {
        SCOPED_TRACE(G_GetEnemyName(static_cast<uint8_t>(k)));
        ASSERT_EQ(1, G_BindEnemyKind(pHost, k));
        const ENEMY_FUNCS_TYPE* f = pHost->GetFuncs();
        EXPECT_TRUE(f->pfnSpawn && f->pfnRelease && f->pfnUpdate && f->pfnSignal && f->pfnCull && f->pfnMessage &&
                    f->pfnTouch && f->pfnDraw && f->pfnDrawShadow);
        const bool bShooter = k == ENEMY_KIND_LIONHEAD || k == ENEMY_KIND_SWAMP_MONSTER;
        EXPECT_EQ(bShooter, f->pfnShotHit != nullptr);
        ASSERT_NE(nullptr, G_GetEnemyData(pHost));
        EXPECT_EQ(k, G_GetEnemyData(pHost)->nKind);
    }
    // A kind outside the table after a shooter: nothing bound, no record.
    G_BindEnemyKind(pHost, ENEMY_KIND_LIONHEAD);
    EXPECT_EQ(1, G_BindEnemyKind(pHost, 255));
    const ENEMY_FUNCS_TYPE* f = pHost->GetFuncs();
    EXPECT_TRUE(!f->pfnSpawn && !f->pfnRelease && !f->pfnUpdate && !f->pfnSignal && !f->pfnCull && !f->pfnMessage &&
                !f->pfnTouch && !f->pfnDraw && !f->pfnDrawShadow && !f->pfnShotHit);
    EXPECT_EQ(nullptr, G_GetEnemyData(pHost));
    EXPECT_EQ(1, G_LoadEnemyProfile(pHost));
    EXPECT_EQ(3, G_BindEnemyKind(nullptr, 2));
    EXPECT_EQ(3, G_FreeEnemyData(nullptr));
}

}  // namespace
