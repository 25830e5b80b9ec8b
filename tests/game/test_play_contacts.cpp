// The character's contact callback on a small map: enemies (stomp, hurt, the invulnerable window), doors,
// pipe teleports, stars, locked areas, exits, auto-kill hurts, the no-walls switch, climbs, floats, bounces
// and moving platforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_hurt_float.h"
#include "game/entities/ent_locked_area.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_points.h"
#include "game/shell/shell_dirs.h"
#include "tests/game/test_play_world_fixture.h"

namespace {

using worldstep::EntitySpec;
using worldstep::WorldStepTest;

// A scripted enemy kind: hit points, touch damage, and whether touching hurts.
struct SPY_ENEMY_TYPE {
    // Each field starts at its default, and SetUp restores these defaults before every test.
    int nHitPoints = 1;
    int nDamage = 7;
    int nCanHurt = 1;
    // Counts the ENTITY_MSG_HIT messages the enemy receives, so a test can tell whether the
    // contact struck the enemy or hurt the character.
    int nHits = 0;
};
// One instance is shared by SpyMessage and the tests. The tests read and change it directly, and
// SetUp resets it.
SPY_ENEMY_TYPE s_Enemy;

// Replaces the enemy's message function. It answers the can-hurt and damage queries from s_Enemy.
// For a hit it subtracts nValue and returns 1 while hit points remain above zero, or 0 once they
// reach zero. Every other message gets 1.
int SpyMessage(CEntityEnemySpawn*, int nMessage, int nValue, CVector3*) {
    switch (nMessage) {
    case ENTITY_MSG_CAN_HURT:
        return s_Enemy.nCanHurt;
    case ENTITY_MSG_GET_DAMAGE:
        return s_Enemy.nDamage;
    case ENTITY_MSG_HIT:
        ++s_Enemy.nHits;
        s_Enemy.nHitPoints -= nValue;
        return s_Enemy.nHitPoints > 0 ? 1 : 0;
    default:
        return 1;
    }
}

// A box 2 units wide and 2 deep, standing from y 0 to 1; most entities in these tests use it.
const CAABB kBox(CVector3(-1, 0, -1), CVector3(1, 1, 1));

class PlayContacts : public WorldStepTest {
protected:
    void SetUp() override {
        WorldStepTest::SetUp();
        s_Enemy = SPY_ENEMY_TYPE();
    }
    // Builds a map whose only entity has the enemy-spawn suffix "%es". It routes the enemy's
    // messages to SpyMessage, lets it be stomped and gives the spy nHitPoints, so the contact
    // callback meets a fully scripted enemy.
    CEntityEnemySpawn* BuildEnemy(int nHitPoints) {
        Build({{"foe%es", kBox, {}}});
        auto* pEnemy = m_pMap->First<CEntityEnemySpawn>(ENTITY_TYPE_ENEMY_SPAWN);
        // The enemy starts at subtype 0; the chest test below changes it to 3.
        pEnemy->SetSubType(0);
        pEnemy->GetFuncs()->pfnMessage = SpyMessage;
        pEnemy->SetCanBeStomped(1);
        s_Enemy.nHitPoints = nHitPoints;
        return pEnemy;
    }
};

// ----- Enemies -----

struct EnemyCase {
    const char* szName;
    uint8_t nAction;
    // The four depths are passed to Touch in order. In the cases below a fourth depth of 0.3 while
    // falling stomps, while 0.31 and 1.0 while walking hurt.
    float afDepths[4];
    int nHitPoints;
    bool bStomp;      // the character bounces off
    int nDefeated;    // enemies counted
    int nHealthLost;  // the touch damage, or 0
};

class PlayContactsEnemy : public PlayContacts, public ::testing::WithParamInterface<EnemyCase> {};

TEST_P(PlayContactsEnemy, LandingOnTopStompsAndTheSideHurts) {
    const EnemyCase& c = GetParam();
    CEntityEnemySpawn* pEnemy = BuildEnemy(c.nHitPoints);
    g_Character.nAction = c.nAction;
    const int32_t nHealth = g_Inventory.nHealth;
    // Every case touches with COLLIDE_TOP, so only the depths and the action decide between a
    // stomp and a hurt.
    const uint32_t nResult = Touch(pEnemy, COLLIDE_TOP, c.afDepths[0], c.afDepths[1], c.afDepths[2], c.afDepths[3]);

    EXPECT_EQ(CONTACT_PASS, nResult);
    // An enemy is counted as defeated only when the stomp's hit brings the spy to zero hit points,
    // that is, when SpyMessage returns 0.
    EXPECT_EQ(c.nDefeated, static_cast<int>(g_LevelStats.nEnemiesDefeated));
    EXPECT_EQ(c.nHealthLost, nHealth - g_Inventory.nHealth);
    if (c.bStomp) {
        EXPECT_EQ(CHARACTER_BOUNCE_JUMP, g_Character.nAction);
        EXPECT_FLOAT_EQ(2.0f, g_Character.fJumpMax);
        EXPECT_FLOAT_EQ(0.1f, g_Character.fVerticalSpeed);
        EXPECT_TRUE(g_Character.bRiseLocked);
        EXPECT_EQ(1, s_Enemy.nHits);
    } else {
        EXPECT_EQ(CHARACTER_HURT, g_Character.nAction);
        EXPECT_EQ(0, s_Enemy.nHits);
    }
    const std::vector<int32_t> heard = HeardIds();
    // The enemy death sound plays once for each defeated enemy and never for a survivor or a hurt.
    EXPECT_EQ(c.nDefeated, static_cast<int>(std::count(heard.begin(), heard.end(), SOUND_ENEMY_DEATH)));
}

// StompKills has 1 hit point, so the hit leaves the spy at zero or below. StompOnASurvivor has 3,
// which stay above zero. FromBelowHurts jumps with a third depth of 0.2, and the two walking cases
// differ only in the fourth depth.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayContactsEnemy,
    ::testing::Values(EnemyCase{"StompKills", CHARACTER_FALL, {0.2f, 0, 0, 0.3f}, 1, true, 1, 0},
                      EnemyCase{"StompOnASurvivorCountsNothing", CHARACTER_FALL, {0.2f, 0, 0, 0.1f}, 3, true, 0, 0},
                      EnemyCase{"TooDeepForAStompHurts", CHARACTER_WALK, {0.2f, 0, 0, 0.31f}, 1, false, 0, 7},
                      EnemyCase{"FromTheSideHurts", CHARACTER_WALK, {0.2f, 0, 0, 1.0f}, 1, false, 0, 7},
                      EnemyCase{"FromBelowHurts", CHARACTER_JUMP, {0.2f, 0, 0.2f, 0.1f}, 1, false, 0, 7}),
    [](const ::testing::TestParamInfo<EnemyCase>& info) { return std::string(info.param.szName); });

// The character starts with 50 health, so the first side touch costs the spy's 7 damage and leaves
// 43.
TEST_F(PlayContacts, WithinASecondOfAHurtEnemiesPassThroughWithoutHarm) {
    CEntityEnemySpawn* pEnemy = BuildEnemy(5);
    g_Character.nAction = CHARACTER_WALK;
    EXPECT_EQ(CONTACT_PASS, Touch(pEnemy, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(43, g_Inventory.nHealth);

    // Recovered from the hurt action but still inside the window.
    g_Character.nAction = CHARACTER_WALK;
    // 999 ms after the hurt is still inside the window, so the touch passes, takes no health and
    // leaves the action as it is.
    Advance(999);
    EXPECT_EQ(CONTACT_PASS, Touch(pEnemy, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(43, g_Inventory.nHealth);
    EXPECT_EQ(CHARACTER_WALK, g_Character.nAction);

    // At 1000 ms the window has closed, and the same touch costs 7 again: 43 - 7 = 36.
    Advance(1);
    Touch(pEnemy, COLLIDE_LOW, 0.2f, 0, 0, 1.0f);
    EXPECT_EQ(36, g_Inventory.nHealth);
}

TEST_F(PlayContacts, AClosedChestIsSolidAndADyingOnePassesThrough) {
    CEntityEnemySpawn* pEnemy = BuildEnemy(1);
    // With subtype 3 the touch is solid and costs no health; after SetState(5) the same enemy
    // passes.
    pEnemy->SetSubType(3);
    EXPECT_EQ(CONTACT_SOLID, Touch(pEnemy, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(50, g_Inventory.nHealth);
    pEnemy->SetState(5);
    EXPECT_EQ(CONTACT_PASS, Touch(pEnemy, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
}

// ----- Doors and teleports -----

struct HeldCase {
    const char* szName;
    // The input actions held before the touch, each given to Hold.
    std::vector<int> held;
    uint8_t nAction;
    bool bEnters;
};

class PlayContactsDoor : public PlayContacts, public ::testing::WithParamInterface<HeldCase> {};

// The map has a door and two spawn points, which become indices 0 and 1 in the order they are
// built; the door targets index 1. Only UP held alone starts the transition.
TEST_P(PlayContactsDoor, TakesUpAlone) {
    Build({{"in%dr", kBox, {}}, {"a%ps", CAABB(CVector3(10, 0, -1), CVector3(11, 1, 1)), {}},
           {"b%ps", CAABB(CVector3(20, 0, -1), CVector3(21, 1, 1)), {}}});
    auto* pDoor = m_pMap->First<CEntityDoor>(ENTITY_TYPE_DOOR);
    pDoor->SetSpawnIndex(1);
    for (int n : GetParam().held) Hold(n);
    g_Character.nAction = GetParam().nAction;

    EXPECT_EQ(CONTACT_PASS, Touch(pDoor, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    if (GetParam().bEnters) {
        EXPECT_EQ(GAME_STATE_TRANSITION, g_GameState);
        EXPECT_TRUE(g_bDoorEntered);
        EXPECT_EQ(1, g_Transition.nSpawnIndex);
        // The door transition's fade-out, wait and fade-in values, with a fade colour whose
        // components sum to 0.
        EXPECT_EQ((std::vector<uint16_t>{375, 125, 167}),
                  (std::vector<uint16_t>{g_Transition.nFadeOut, g_Transition.nWait, g_Transition.nFadeIn}));
        EXPECT_EQ(0.0f, g_ScreenFadeColor[0] + g_ScreenFadeColor[1] + g_ScreenFadeColor[2]);
    } else {
        EXPECT_EQ(GAME_STATE_PLAYING, g_GameState);
        EXPECT_FALSE(g_bTransitionStarted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayContactsDoor,
    ::testing::Values(HeldCase{"UpEnters", {INPUT_ACTION_UP}, CHARACTER_STAND, true},
                      HeldCase{"UpWithAttackDoesNot", {INPUT_ACTION_UP, INPUT_ACTION_ATTACK}, CHARACTER_STAND, false},
                      HeldCase{"UpWithRightDoesNot", {INPUT_ACTION_UP, INPUT_ACTION_RIGHT}, CHARACTER_STAND, false},
                      HeldCase{"NothingHeld", {}, CHARACTER_STAND, false}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.szName); });

TEST_F(PlayContacts, ADoorToASpawnPointThatDoesNotExistIsNotEntered) {
    Build({{"in%dr", kBox, {}}, {"a%ps", CAABB(CVector3(10, 0, -1), CVector3(11, 1, 1)), {}}});
    auto* pDoor = m_pMap->First<CEntityDoor>(ENTITY_TYPE_DOOR);
    Hold(INPUT_ACTION_UP);
    // With one spawn point only index 0 exists, so -1, 1 and 9 all leave the game playing.
    for (int32_t nIndex : {-1, 1, 9}) {
        pDoor->SetSpawnIndex(nIndex);
        Touch(pDoor, COLLIDE_LOW, 0.2f, 0, 0, 1.0f);
        EXPECT_EQ(GAME_STATE_PLAYING, g_GameState) << nIndex;
    }
}

// The teleport's data block: the target spawn name written by PutName, then a visibility byte of 0
// and a pipe-enter byte of 1.
std::vector<uint8_t> PipeBlock(const std::string& sSpawn) {
    std::vector<uint8_t> b;
    worldstep::PutName(b, sSpawn);
    b.push_back(0);  // invisible
    b.push_back(1);  // pipe enter
    return b;
}

class PlayContactsPipe : public PlayContacts, public ::testing::WithParamInterface<HeldCase> {};

// The pipe is touched from the top with a fourth depth of 0.1. Only a ducking character starts the
// transition; standing and walking characters pass without one.
TEST_P(PlayContactsPipe, TakesADuckingCharacterAndLetsAStandingOnePass) {
    Build({{"pipe%te", kBox, PipeBlock("b%ps")}, {"a%ps", CAABB(CVector3(10, 0, -1), CVector3(11, 1, 1)), {}},
           {"b%ps", CAABB(CVector3(20, 0, -1), CVector3(21, 1, 1)), {}}});
    auto* pPipe = m_pMap->First<CEntityTeleport>(ENTITY_TYPE_TELEPORT);
    ASSERT_TRUE(pPipe->IsPipeEnter());
    pPipe->SetSpawnIndex(1);
    g_Character.nAction = GetParam().nAction;

    EXPECT_EQ(CONTACT_PASS, Touch(pPipe, COLLIDE_TOP, 0, 0, 0, 0.1f));
    EXPECT_EQ(GetParam().bEnters, g_GameState == GAME_STATE_TRANSITION);
    EXPECT_EQ(GetParam().bEnters, g_bTransitionStarted);
    if (GetParam().bEnters) {
        // The pipe's three timings are twice the door's 375, 125 and 167, give or take rounding,
        // and its fade colour components sum to 3 instead of the door's 0.
        EXPECT_EQ((std::vector<uint16_t>{750, 250, 333}),
                  (std::vector<uint16_t>{g_Transition.nFadeOut, g_Transition.nWait, g_Transition.nFadeIn}));
        EXPECT_EQ(3.0f, g_ScreenFadeColor[0] + g_ScreenFadeColor[1] + g_ScreenFadeColor[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayContactsPipe,
                         ::testing::Values(HeldCase{"Ducking", {}, CHARACTER_DUCK, true},
                                           HeldCase{"Standing", {}, CHARACTER_STAND, false},
                                           HeldCase{"Walking", {}, CHARACTER_WALK, false}),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.szName); });

// ----- Items, locks and exits -----

TEST_F(PlayContacts, AGoldenStarCountsFiveOnce) {
    // Two give entities, the golden star built first and a plain star at x 3 to 4. GetTypeEntity
    // returns them by their index within the type, 0 and 1.
    Build({{"gold%gv", kBox, {ITEM_GOLDEN_STAR}}, {"star%gv", CAABB(CVector3(3, 0, -1), CVector3(4, 1, 1)), {ITEM_STAR}}});
    CEntity* pGold = m_pMap->Set()->GetTypeEntity(ENTITY_TYPE_GIVE, 0);
    CEntity* pStar = m_pMap->Set()->GetTypeEntity(ENTITY_TYPE_GIVE, 1);
    EXPECT_EQ(CONTACT_PASS, Touch(pGold, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(5u, g_LevelStats.nStarsCollected);
    // A second touch of the golden star adds nothing, so it is collected only once.
    Touch(pGold, COLLIDE_LOW, 0.2f, 0, 0, 1.0f);
    EXPECT_EQ(5u, g_LevelStats.nStarsCollected);
    // The plain star adds 1 to the golden star's 5, giving 6.
    Touch(pStar, COLLIDE_LOW, 0.2f, 0, 0, 1.0f);
    EXPECT_EQ(6u, g_LevelStats.nStarsCollected);
}

TEST_F(PlayContacts, ALockedAreaWithoutAKeyComplainsOnceASecondAndWithAKeyOpens) {
    Build({{"gate%la", kBox, {}}});
    auto* pGate = m_pMap->First<CEntityLockedArea>(ENTITY_TYPE_LOCKED_AREA);
    ASSERT_TRUE(pGate->IsLocked());
    // The 60 touches span 59 × 17 = 1003 ms, so the locked sound plays on the first touch and once
    // more after a second has passed; the gate stays solid throughout.
    for (int i = 0; i < 60; ++i) {  // pushed against it for a second, one touch per tick
        EXPECT_EQ(CONTACT_SOLID, Touch(pGate, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
        Advance(17);
    }
    EXPECT_EQ((std::vector<int32_t>{SOUND_LOCK_LOCKED, SOUND_LOCK_LOCKED}), HeardIds());
    EXPECT_TRUE(pGate->IsLocked());

    ClearHeard();
    // Two keys go in, opening the gate uses one, and the open sound replaces the locked one.
    g_Inventory.aLevels[g_Inventory.nCurrentLevel].nKeys = 2;
    Touch(pGate, COLLIDE_LOW, 0.2f, 0, 0, 1.0f);
    EXPECT_FALSE(pGate->IsLocked());
    EXPECT_EQ(1, g_Inventory.aLevels[g_Inventory.nCurrentLevel].nKeys);
    EXPECT_EQ((std::vector<int32_t>{SOUND_LOCK_OPEN}), HeardIds());
}

struct ExitCase {
    const char* szName;
    const char* szTarget;
    uint32_t nTotalStars;
    const char* szPending;
    const char* szNext;
};

class PlayContactsExit : public PlayContacts, public ::testing::WithParamInterface<ExitCase> {};

// The exit's block is the target name from PutName with its last byte removed. The clock moves 5
// ms first, so the completion time must be the current clock and not the start time.
TEST_P(PlayContactsExit, LeadsToItsTargetOrFirstToTheBonusLevel) {
    std::vector<uint8_t> block;
    worldstep::PutName(block, GetParam().szTarget);
    block.pop_back();
    Build({{"out%pe", kBox, block}});
    g_Inventory.nTotalStars = GetParam().nTotalStars;
    Advance(5);
    EXPECT_EQ(CONTACT_ABORT, Touch(m_pMap->First<CEntity>(ENTITY_TYPE_EXIT_POINT), COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(GAME_STATE_LEVEL_COMPLETE, g_GameState);
    EXPECT_EQ(gametest::ClockMs(), g_LevelStats.nCompleteTime);
    EXPECT_STREQ(GetParam().szPending, g_PendingExitMap);
    EXPECT_STREQ(GetParam().szNext, g_NextMap);
    EXPECT_EQ((std::vector<int32_t>{SOUND_BEATCHAPTER}), HeardIds());
}

// The 24-star case goes straight to its target, while at 25 stars "gardens_02" first leads to
// "bonus_01" and is kept as the next map. Targets named "next_map" and "game_exit" are not
// diverted even with 30 stars.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayContactsExit,
    ::testing::Values(ExitCase{"TwentyFourStars", "gardens_02", 24, "gardens_02", ""},
                      ExitCase{"TwentyFiveStars", "gardens_02", 25, "bonus_01", "gardens_02"},
                      ExitCase{"NextMapWithStars", "next_map", 30, "next_map", ""},
                      ExitCase{"GameExitWithStars", "game_exit", 30, "game_exit", ""}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.szName); });

// With an empty block the exit has no target, so the touch passes and the game keeps playing.
TEST_F(PlayContacts, AnExitWithoutATargetIsPassedThrough) {
    Build({{"out%pe", kBox, {}}});
    EXPECT_EQ(CONTACT_PASS, Touch(m_pMap->First<CEntity>(ENTITY_TYPE_EXIT_POINT), COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(GAME_STATE_PLAYING, g_GameState);
}

// ----- Hurts and the no-walls switch -----

std::vector<uint8_t> HurtBlock(float fValue, uint8_t nType) {
    std::vector<uint8_t> b;
    worldstep::PutF32(b, fValue);
    b.push_back(nType);
    return b;
}

// Both hurts overlap the character in the same step. The first sets the die action, and the
// second, touched while dying, takes no further life.
TEST_F(PlayContacts, TwoOverlappingAutoKillHurtsCostOneLife) {
    Build({{"lava%hu", kBox, HurtBlock(0, HURT_TYPE_AUTO_KILL)},
           {"more%hu", CAABB(CVector3(0, 0, -1), CVector3(2, 1, 1)), HurtBlock(0, HURT_TYPE_AUTO_KILL)}});
    const uint8_t nLives = g_Inventory.nLives;
    EXPECT_EQ(CONTACT_PASS, Touch(m_pMap->Set()->GetTypeEntity(ENTITY_TYPE_HURT, 0), COLLIDE_TOP, 0, 0, 0, 0.1f));
    EXPECT_EQ(CHARACTER_DIE, g_Character.nAction);
    EXPECT_EQ(CONTACT_PASS, Touch(m_pMap->Set()->GetTypeEntity(ENTITY_TYPE_HURT, 1), COLLIDE_TOP, 0, 0, 0, 0.1f));
    EXPECT_EQ(nLives - 1, g_Inventory.nLives);
}

// A points hurt of 3.9 takes 3 health, 50 → 47. The action is reset and the clock moved 1000 ms to
// leave the hurt window, so the 0.25 percentage hurt then takes 12, 47 → 35.
TEST_F(PlayContacts, PointAndPercentageHurtsTakeTheirShare) {
    Build({{"thorn%hu", kBox, HurtBlock(3.9f, HURT_TYPE_POINTS)},
           {"acid%hu", CAABB(CVector3(0, 0, -1), CVector3(2, 1, 1)), HurtBlock(0.25f, HURT_TYPE_PERCENTAGE)}});
    Touch(m_pMap->Set()->GetTypeEntity(ENTITY_TYPE_HURT, 0), COLLIDE_TOP, 0, 0, 0, 0.1f);
    EXPECT_EQ(47, g_Inventory.nHealth);
    EXPECT_EQ(CHARACTER_HURT, g_Character.nAction);
    g_Character.nAction = CHARACTER_STAND;
    Advance(1000);
    Touch(m_pMap->Set()->GetTypeEntity(ENTITY_TYPE_HURT, 1), COLLIDE_TOP, 0, 0, 0, 0.1f);
    EXPECT_EQ(35, g_Inventory.nHealth);
}

// Values whose damage lies past the int range kill as the largest damage would.
struct HugeHurtCase {
    const char* szName;
    float fValue;
    uint8_t nType;
};

class PlayContactsHugeHurt : public PlayContacts, public ::testing::WithParamInterface<HugeHurtCase> {};

// Each case dies, loses one life, not more, and is left with the health set after a death.
TEST_P(PlayContactsHugeHurt, KillsOnce) {
    Build({{"spike%hu", kBox, HurtBlock(GetParam().fValue, GetParam().nType)}});
    const uint8_t nLives = g_Inventory.nLives;
    EXPECT_EQ(CONTACT_PASS, Touch(m_pMap->First<CEntity>(ENTITY_TYPE_HURT), COLLIDE_TOP, 0, 0, 0, 0.1f));
    EXPECT_EQ(CHARACTER_DIE, g_Character.nAction);
    EXPECT_EQ(nLives - 1, g_Inventory.nLives);
    EXPECT_EQ(CHARACTER_HEALTH_AFTER_DEATH, g_Inventory.nHealth);
}

// 2^31 is one past the largest int. 3e9 and infinity lie further out, and the percentage values
// 4e8 and 1e30 give damage past the range when scaled.
INSTANTIATE_TEST_SUITE_P(PastTheIntRange, PlayContactsHugeHurt,
                         ::testing::Values(HugeHurtCase{"Points2To31", 2147483648.0f, HURT_TYPE_POINTS},
                                           HugeHurtCase{"Points3e9", 3e9f, HURT_TYPE_POINTS},
                                           HugeHurtCase{"PointsInfinite", INFINITY, HURT_TYPE_POINTS},
                                           HugeHurtCase{"Percentage4e8", 4e8f, HURT_TYPE_PERCENTAGE},
                                           HugeHurtCase{"PercentageHuge", 1e30f, HURT_TYPE_PERCENTAGE}),
                         [](const ::testing::TestParamInfo<HugeHurtCase>& info) { return std::string(info.param.szName); });

TEST_F(PlayContacts, WithNoWallsEveryEntityPassesWithoutEffect) {
    Build({{"floor%pf", kBox, {}}, {"gate%la", kBox, {}}, {"star%gv", kBox, {ITEM_STAR}},
           {"lava%hu", kBox, HurtBlock(0, HURT_TYPE_AUTO_KILL)}, {"out%pe", kBox, {}}});
    // While set, every entity of the map, from platform to exit, passes even when touched from
    // inside. No star is collected, no health is lost, the gate stays locked and no sound plays.
    g_bNoWalls = 1;
    CEntitySet* pSet = m_pMap->Set();
    for (int32_t i = 0; i < pSet->GetCount(); ++i)
        EXPECT_EQ(CONTACT_PASS, Touch(pSet->GetEntity(i), COLLIDE_INSIDE, 0.5f, 0.5f, 0.5f, 0.5f)) << i;
    EXPECT_EQ(0u, g_LevelStats.nStarsCollected);
    EXPECT_EQ(50, g_Inventory.nHealth);
    EXPECT_TRUE(m_pMap->First<CEntityLockedArea>(ENTITY_TYPE_LOCKED_AREA)->IsLocked());
    EXPECT_TRUE(HeardIds().empty());
}

// ----- Climb, float, bounce and platforms -----

TEST_F(PlayContacts, UpAtAClimbStartsClimbingAndTheTopHoldsTheClimber) {
    Build({{"vine%cb", kBox, {}}});
    CEntity* pVine = m_pMap->First<CEntity>(ENTITY_TYPE_CLIMB);
    // Touching the vine without UP held leaves the character standing.
    EXPECT_EQ(CONTACT_PASS, Touch(pVine, COLLIDE_LOW, 0.2f, 0, 0, 1.0f));
    EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);

    Hold(INPUT_ACTION_UP);
    // With UP held and a third depth of 0.5, the touch starts the climb and marks the vine as
    // touched.
    Touch(pVine, COLLIDE_LOW, 0.2f, 0, 0.5f, 1.0f);
    EXPECT_EQ(CHARACTER_CLIMB, g_Character.nAction);
    EXPECT_TRUE(g_bClimbTouched);

    g_Character.fVerticalSpeed = 0.1f;
    // A climber moving up at 0.1 that reaches the top depth of 1.5 is held there by a vertical
    // block.
    EXPECT_EQ(CONTACT_BLOCK_VERTICAL, Touch(pVine, COLLIDE_LOW, 0.2f, 0, 0, 1.5f));
}

// The float's data block: the rise as a float, the int 4, the float 0 and the suck-up byte.
std::vector<uint8_t> FloatBlock(float fRise, uint8_t bSuckUp) {
    std::vector<uint8_t> b;
    worldstep::PutF32(b, fRise);
    worldstep::PutI32(b, 4);
    worldstep::PutF32(b, 0.0f);
    b.push_back(bSuckUp);
    return b;
}

TEST_F(PlayContacts, AFloatTakesTheCharacterForARide) {
    // The float spans y from -1 to 6. A falling character inside it starts riding, keeps its
    // horizontal speed and gets the block's rise of 0.05 as lift.
    Build({{"air%fl", CAABB(CVector3(-1, -1, -1), CVector3(1, 6, 1)), FloatBlock(0.05f, 0)}});
    CEntity* pFloat = m_pMap->First<CEntity>(ENTITY_TYPE_FLOAT);
    g_Character.nAction = CHARACTER_FALL;
    g_Character.fHorizontalSpeed = 0.05f;
    EXPECT_EQ(CONTACT_PASS, Touch(pFloat, COLLIDE_INSIDE, 0, 0, 0, 0));
    EXPECT_EQ(CHARACTER_RIDE, g_Character.nAction);
    EXPECT_FLOAT_EQ(0.05f, g_Character.fHorizontalSpeed);
    EXPECT_FLOAT_EQ(0.05f, g_fFloatLift);
    EXPECT_TRUE(g_bFloatTouched);

    // Near the top the lift stops.
    g_bFloatTouched = false;
    // At y 3.9 the character is near the float's top, so it still counts as touched but the lift
    // is 0.
    Place(0.0f, 3.9f);
    Touch(pFloat, COLLIDE_INSIDE, 0, 0, 0, 0);
    EXPECT_TRUE(g_bFloatTouched);
    EXPECT_EQ(0.0f, g_fFloatLift);
}

// The bounce's data block: three ints and three bytes, all 0, then the peak and the velocity as
// floats.
std::vector<uint8_t> BounceBlock(float fPeak, float fVelocity) {
    std::vector<uint8_t> b;
    worldstep::PutI32(b, 0);
    worldstep::PutI32(b, 0);
    worldstep::PutI32(b, 0);
    b.insert(b.end(), {0, 0, 0});
    worldstep::PutF32(b, fPeak);
    worldstep::PutF32(b, fVelocity);
    return b;
}

TEST_F(PlayContacts, ABounceThrowsTheCharacterUpWithItsSound) {
    Build({{"spring%bo", kBox, BounceBlock(4.0f, 0.2f)}});
    g_Character.nAction = CHARACTER_FALL;
    // A falling character that lands on the bounce takes the peak 4 as its jump maximum and the
    // velocity 0.2 as its vertical speed, with jump kind 1, its rise locked and one bounce sound.
    EXPECT_EQ(CONTACT_PASS, Touch(m_pMap->First<CEntity>(ENTITY_TYPE_BOUNCE), COLLIDE_TOP, 0, 0, 0, 0.1f));
    EXPECT_EQ(CHARACTER_BOUNCE_JUMP, g_Character.nAction);
    EXPECT_FLOAT_EQ(4.0f, g_Character.fJumpMax);
    EXPECT_FLOAT_EQ(0.2f, g_Character.fVerticalSpeed);
    EXPECT_EQ(1, g_Character.nJumpKind);
    EXPECT_TRUE(g_Character.bRiseLocked);
    const std::vector<int32_t> heard = HeardIds();
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), SOUND_BOUNCE));
}

// The platform's data block: the start key, the end key and the int 0, then the six bytes named
// below.
std::vector<uint8_t> PlatformBlock(int32_t nStart, int32_t nEnd, uint8_t nBind) {
    std::vector<uint8_t> b;
    worldstep::PutI32(b, nStart);
    worldstep::PutI32(b, nEnd);
    worldstep::PutI32(b, 0);
    b.insert(b.end(), {1, 0, 0, nBind, 0, 1});  // loop, start on hit, rewind, bind mode, top only, process
    return b;
}

TEST_F(PlayContacts, AMovingPlatformCarriesTheCharacterAndHoldsTheGravityOverride) {
    Build({{"lift%pf", kBox, PlatformBlock(0, 10, 0)}});
    auto* pLift = m_pMap->First<CEntityPlatform>(ENTITY_TYPE_PLATFORM);
    ASSERT_TRUE(pLift->IsMoving());
    // Without this update the current and previous translations would be equal, and the carry step
    // would be zero.
    pLift->Update();  // one key on: the platform has moved since its previous key
    CVector3 vNow, vPrev;
    const float fStep = pLift->GetTranslation(vNow).x - pLift->GetPrevTranslation(vPrev).x;
    const float x0 = G_GetCharacterMovement()->current.vPosition.x;

    // Standing on top with a fourth depth of 0.001, the character is moved by exactly the
    // platform's step, the scan stops and the map's gravity is overridden to 0.2.
    EXPECT_EQ(CONTACT_STOP_SCAN, Touch(pLift, COLLIDE_TOP, 0, 0, 0, 0.001f));
    EXPECT_NEAR(x0 + fStep, G_GetCharacterMovement()->current.vPosition.x, 1e-4f);
    EXPECT_TRUE(m_pMap->Map().IsGravityOverridden());
    EXPECT_FLOAT_EQ(0.2f, m_pMap->Map().GetGravityOverride());

    // Any other contact that is not a carry clears it.
    EXPECT_EQ(CONTACT_PASS, Touch(pLift, COLLIDE_LOW, 0.02f, 0, 0.5f, 0));
    EXPECT_FALSE(m_pMap->Map().IsGravityOverridden());
}

}  // namespace
