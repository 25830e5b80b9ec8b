// The attack step on a small map: damage by weapon, one mace hit per tick, the magic shot through enemies
// (a Breakable ends the walk), and the cannon's shots (the twelve-shot limit, range, platforms, enemies, switches).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/entities/ent_breakable.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_switch_trigger.h"
#include "tests/game/test_play_world_fixture.h"

namespace {

using worldstep::EntitySpec;
using worldstep::WorldStepTest;

// Hits each spy enemy took (by object index), the damage of the last one, and its hit points.
struct SPY_FOE_TYPE {
    int nHits = 0;
    int nLastDamage = 0;
    int nHitPoints = 100;
    int nPositions = 0;
};
std::vector<SPY_FOE_TYPE> s_Foes;

int FoeMessage(CEntityEnemySpawn* pHost, int nMessage, int nValue, CVector3*) {
    SPY_FOE_TYPE& foe = s_Foes[static_cast<size_t>(pHost->GetObjectIndex())];
    if (nMessage == ENTITY_MSG_HIT_POSITION) ++foe.nPositions;
    if (nMessage != ENTITY_MSG_HIT || foe.nHitPoints <= 0) return 1;  // the dead take no more hits
    ++foe.nHits;
    foe.nLastDamage = nValue;
    foe.nHitPoints -= nValue;
    return foe.nHitPoints > 0 ? 1 : 0;
}

CAABB At(float x) { return CAABB(CVector3(x, 0, -1), CVector3(x + 1, 2, 1)); }

std::vector<uint8_t> StrongCrate(uint16_t nHitPoints) {
    std::vector<uint8_t> b = {4, 0};
    worldstep::PutF32(b, 10.0f);
    b.insert(b.end(), {0, 0, 4, 0});
    worldstep::PutF32(b, 10.0f);
    b.push_back(static_cast<uint8_t>(nHitPoints));
    b.push_back(static_cast<uint8_t>(nHitPoints >> 8));
    return b;
}

class PlayAttacks : public WorldStepTest {
protected:
    // Every enemy gets the spy kind; s_Foes is indexed by object index.
    void BuildWith(const std::vector<EntitySpec>& entities) {
        Build(entities);
        s_Foes.assign(entities.size(), SPY_FOE_TYPE());
        CEntitySet* pSet = m_pMap->Set();
        for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_ENEMY_SPAWN); ++i) {
            auto* pFoe = static_cast<CEntityEnemySpawn*>(pSet->GetTypeEntity(ENTITY_TYPE_ENEMY_SPAWN, i));
            pFoe->SetSubType(0);
            pFoe->GetFuncs()->pfnMessage = FoeMessage;
        }
        // The arm track is mid-swing.
        CHARACTER_ANIM_TRACK_TYPE& arm = g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM];
        arm.nFirst = 301;
        arm.nLast = 311;
        arm.nFrame = 305;
    }
    void Attack(uint8_t nKind, uint8_t nDirection = ATTACK_DIR_FORWARD) {
        g_Character.nAttackKind = nKind;
        g_Character.nAttackDirection = nDirection;
        g_Character.nAttackTicks = 0;
        g_Character.nChainLength = 0;
    }
    int ActiveShots() const {
        int n = 0;
        for (const PROJECTILE_TYPE& shot : g_aCannonShots) n += shot.bActive ? 1 : 0;
        return n;
    }
};

struct DamageCase {
    uint8_t nKind;
    bool bGauntlet;
    int nDamage;
};

class PlayAttacksDamage : public PlayAttacks, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PlayAttacksDamage, ByWeaponAndGauntlet) {
    BuildWith({{"foe%es", At(0), {}}});
    g_Inventory.aOwned[ITEM_GAUNTLET] = GetParam().bGauntlet ? 1 : 0;
    Attack(GetParam().nKind);
    g_WeaponPose.maceBox = g_WeaponPose.magicShotBox = At(0.5f);
    G_ProcessCharacterAttack();
    EXPECT_EQ(1, s_Foes[0].nHits);
    EXPECT_EQ(1, s_Foes[0].nPositions);
    EXPECT_EQ(GetParam().nDamage, s_Foes[0].nLastDamage);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayAttacksDamage,
                         ::testing::Values(DamageCase{ATTACK_MACE, false, 1}, DamageCase{ATTACK_MACE, true, 4},
                                           DamageCase{ATTACK_MAGIC_SHOT, false, 2},
                                           DamageCase{ATTACK_MAGIC_SHOT, true, 8}));

TEST_F(PlayAttacks, AMaceHitsOneEntityATickAndTheSameAgainNextTick) {
    BuildWith({{"a%es", At(0), {}}, {"b%es", At(0), {}}});
    Attack(ATTACK_MACE);
    g_WeaponPose.maceBox = At(0.5f);
    G_ProcessCharacterAttack();
    EXPECT_EQ(1, s_Foes[0].nHits);
    EXPECT_EQ(0, s_Foes[1].nHits);
    G_ProcessCharacterAttack();
    EXPECT_EQ(2, s_Foes[0].nHits);
    EXPECT_EQ(0, s_Foes[1].nHits);

    // The swing ends when the arm track has reached its last frame.
    g_CharacterAnimation.aTracks[CHARACTER_TRACK_ARM].nFrame = 311;
    G_ProcessCharacterAttack();
    EXPECT_EQ(2, s_Foes[0].nHits);
    EXPECT_EQ(ATTACK_NONE, g_Character.nAttackKind);
    EXPECT_TRUE(g_Character.bAttackReady);
}

TEST_F(PlayAttacks, AMagicShotHitsEveryEnemyUnderItsSpike) {
    BuildWith({{"a%es", At(0), {}}, {"b%es", At(0), {}}, {"c%es", At(0), {}}, {"far%es", At(10), {}}});
    Attack(ATTACK_MAGIC_SHOT);
    g_WeaponPose.magicShotBox = At(0.5f);
    G_ProcessCharacterAttack();
    EXPECT_EQ(1, s_Foes[0].nHits);
    EXPECT_EQ(1, s_Foes[1].nHits);
    EXPECT_EQ(1, s_Foes[2].nHits);
    EXPECT_EQ(0, s_Foes[3].nHits);
    EXPECT_EQ(1, g_Character.nChainLength);

    // The chain grows to 15 and the attack ends at 30 ticks.
    for (int i = 1; i < MAGIC_SHOT_TICKS; ++i) G_ProcessCharacterAttack();
    EXPECT_EQ(MAGIC_SHOT_MAX_CHAIN, g_Character.nChainLength);
    EXPECT_EQ(ATTACK_MAGIC_SHOT, g_Character.nAttackKind);
    G_ProcessCharacterAttack();
    EXPECT_EQ(ATTACK_NONE, g_Character.nAttackKind);
    EXPECT_EQ(0, g_Character.nChainLength);
}

// Breakables come before enemies in the set's list (it is in type order), so a crate under the spike ends
// the walk before any enemy is reached.
TEST_F(PlayAttacks, AMagicShotStopsAtTheFirstBreakable) {
    BuildWith({{"a%es", At(0), {}}, {"crate%br", At(0), StrongCrate(100)}, {"crate2%br", At(0), StrongCrate(100)}});
    Attack(ATTACK_MAGIC_SHOT);
    g_WeaponPose.magicShotBox = At(0.5f);
    G_ProcessCharacterAttack();
    CEntitySet* pSet = m_pMap->Set();
    EXPECT_EQ(98, static_cast<CEntityBreakable*>(pSet->GetTypeEntity(ENTITY_TYPE_BREAKABLE, 0))->GetHitPoints());
    EXPECT_EQ(100, static_cast<CEntityBreakable*>(pSet->GetTypeEntity(ENTITY_TYPE_BREAKABLE, 1))->GetHitPoints());
    EXPECT_EQ(0, s_Foes[0].nHits);
}

TEST_F(PlayAttacks, AKillCountsTheEnemyWithItsSound) {
    BuildWith({{"a%es", At(0), {}}});
    s_Foes[0].nHitPoints = 1;
    Attack(ATTACK_MACE);
    g_WeaponPose.maceBox = At(0.5f);
    G_ProcessCharacterAttack();
    EXPECT_EQ(1u, g_LevelStats.nEnemiesDefeated);
    EXPECT_EQ((std::vector<int32_t>{SOUND_ENEMY_DEATH}), HeardIds());
}

// ----- Cannon -----

TEST_F(PlayAttacks, TheThirteenthCannonAttackFiresNoShotWhileTwelveFly) {
    BuildWith({});
    g_WeaponPose.vMuzzle = CVector3(0, 1, 0);
    for (int i = 0; i < 13; ++i) {
        Attack(ATTACK_CANNON);
        G_ProcessCharacterAttack();  // tick 0
        G_ProcessCharacterAttack();  // tick 1 fires
        EXPECT_EQ(i < 12 ? i + 1 : 12, ActiveShots()) << i;
    }
    EXPECT_EQ(12, g_nActiveCannonShots);
}

TEST_F(PlayAttacks, AShotFliesAlongTheTrackAndIsGoneAfterItsRange) {
    BuildWith({});
    g_WeaponPose.vMuzzle = CVector3(0, 1, 0);
    g_Character.bFacingRight = false;
    Attack(ATTACK_CANNON, ATTACK_DIR_DIAGONAL_UP);
    G_ProcessCharacterAttack();
    G_ProcessCharacterAttack();
    ASSERT_EQ(1, ActiveShots());
    const PROJECTILE_TYPE& shot = g_aCannonShots[0];
    EXPECT_FLOAT_EQ(-1.0f, shot.vDirection.x);
    EXPECT_FLOAT_EQ(0.5f, shot.vDirection.y);
    int nTicks = 1;  // it already moved once in the tick that fired it
    while (shot.bActive && nTicks < 200) {
        G_ProcessCharacterAttack();
        ++nTicks;
    }
    EXPECT_EQ(84, nTicks);  // 25.0 / 0.3 = 83.3: gone on the 84th step
    EXPECT_EQ(0, g_nActiveCannonShots);
}

TEST_F(PlayAttacks, AShotStopsInAPlatformAndPassesThroughAnEnemyThatSurvives) {
    BuildWith({{"tough%es", At(2), {}}, {"weak%es", At(5), {}}, {"wall%pf", At(9), {}}});
    s_Foes[0].nHitPoints = 100;
    s_Foes[1].nHitPoints = 1;
    g_WeaponPose.vMuzzle = CVector3(0, 1, 0);
    Attack(ATTACK_CANNON);
    G_ProcessCharacterAttack();
    G_ProcessCharacterAttack();
    Attack(ATTACK_CANNON);  // a second shot, fired 2 ticks later
    G_ProcessCharacterAttack();
    G_ProcessCharacterAttack();
    ASSERT_EQ(2, ActiveShots());
    for (int i = 0; i < 60; ++i) G_ProcessCharacterAttack();
    EXPECT_GE(s_Foes[0].nHits, 2);  // each shot hit the tough one on each tick inside it and flew on
    EXPECT_EQ(1, s_Foes[1].nHits);  // the first shot killed the weak one and stopped there
    EXPECT_EQ(1u, g_LevelStats.nEnemiesDefeated);
    EXPECT_EQ(0, ActiveShots());   // the second one stopped in the wall
}

TEST_F(PlayAttacks, TheShotWalkEndsAfterTheFirstSwitch) {
    std::vector<uint8_t> block(SWITCH_PARAMS_SIZE, 0);
    BuildWith({{"lever%sw", At(0), block}, {"lever2%sw", At(0), block}});
    Advance(2000);  // past the switches' first second
    g_WeaponPose.vMuzzle = CVector3(0.2f, 1, 0);
    Attack(ATTACK_CANNON);
    G_ProcessCharacterAttack();
    G_ProcessCharacterAttack();
    CEntitySet* pSet = m_pMap->Set();
    EXPECT_TRUE(static_cast<CEntitySwitch*>(pSet->GetTypeEntity(ENTITY_TYPE_SWITCH, 0))->IsOn());
    EXPECT_FALSE(static_cast<CEntitySwitch*>(pSet->GetTypeEntity(ENTITY_TYPE_SWITCH, 1))->IsOn());
    EXPECT_EQ(1, ActiveShots());  // the switch does not stop it
}

}  // namespace
