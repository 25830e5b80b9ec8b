// The ground kinds' reactions to the character: turning, the Snake's bite, the Knight's swing, the
// Mushroom that never reacts, and the Joker's pop-ups.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/enemy_fixture.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;

// Patrol of 3.0 each side of the start at 0.5 per step, shared by every reaction row and, as text,
// by the walker tests below.
const char kPatrol[] = "move_left_max 3.0\r\nmove_right_max 3.0\r\nmove_velocity 0.5";

// One case for the parameterised reaction test: the walker's kind, where it stands on its track,
// where the character stands and whether a turn is expected.
struct ReactionRow {
    const char* szName;
    uint8_t nKind;
    float fStart;      // patrol distance when the character appears (walking ahead)
    float fCharacterX;
    float fCharacterY;
    bool bTurns;
};

// Against the first row (walker at 1.0, character 4 behind, turns), the "too far" row puts the
// character 5 behind and the "left limit" row only 3 behind. That shows the limit, not the
// distance, stops the turn there.
const ReactionRow kReactions[] = {
    {"PorcupineTurnsToACharacterBehind", ENEMY_KIND_PORCUPINE, 1.0f, -3.0f, 0.0f, true},
    {"TurtleTurnsToo", ENEMY_KIND_TURTLE, 1.0f, -3.0f, 0.0f, true},
    {"NearTheLeftLimitItKeepsWalking", ENEMY_KIND_PORCUPINE, -1.5f, -4.5f, 0.0f, false},
    {"ACharacterAboveByTheBodyHeightIsIgnored", ENEMY_KIND_PORCUPINE, 1.0f, -3.0f, 1.8f, false},
    {"TooFarAwayIsIgnored", ENEMY_KIND_PORCUPINE, 1.0f, -4.0f, 0.0f, false},
    {"AMushroomNeverReacts", ENEMY_KIND_MUSHROOM, 1.0f, -3.0f, 0.0f, false},
    {"AKnightTurnsLikeTheWalkers", ENEMY_KIND_KNIGHT, 1.0f, -3.0f, 0.0f, true},
};

// Fixture for the reaction table; each ReactionRow becomes one test instance.
class Reaction : public EnemyTest, public ::testing::WithParamInterface<ReactionRow> {};

TEST_P(Reaction, TurnsOnlyWhenTheRulesSay) {
    const ReactionRow& row = GetParam();
    BuildEnemies({EnemySpec{row.nKind, {kPatrol}}});
    // Put the walker at its distance on the track, heading ahead.
    Step();
    WALKER_DATA_TYPE* p = Record<WALKER_DATA_TYPE>();
    // The first step has already moved the walker, so it is shifted by the difference between
    // fStart and its patrol distance. fDistance is then set to match, so position and record agree
    // before the character appears.
    m_pMap->MoveOnTrack(&p->position, row.fStart - p->patrol.fDistance, 0.0f);
    p->patrol.fDistance = row.fStart;
    PlaceCharacter(CVector3(row.fCharacterX, row.fCharacterY, 0));
    Step();
    // A turn clears bForward and the step goes back 0.5. For fStart 1.0 that gives x = 0.5 on a
    // turn and 1.5 when the walker keeps going.
    EXPECT_EQ(row.bTurns ? 0 : 1, p->patrol.bForward);
    EXPECT_FLOAT_EQ(row.bTurns ? row.fStart - 0.5f : row.fStart + 0.5f, p->position.current.vPosition.x);
}

// The name generator uses each row's szName, so every case shows under its own name in the test
// output.
INSTANTIATE_TEST_SUITE_P(Walkers, Reaction, ::testing::ValuesIn(kReactions),
                         [](const ::testing::TestParamInfo<ReactionRow>& info) { return info.param.szName; });

// The frames of every step while the enemy is in state 1, and the frame it walks on with.
struct Swing {
    // Frame seen before each step while the enemy stays in state 1.
    std::vector<uint32_t> frames;
    // Frame after the attack ends or the 60-step cap is hit.
    uint32_t nAfter = 0;
};

class EnemyAttack : public EnemyTest {
protected:
    // Steps through the attack; the widest first cell seen goes to pWidest (may be null).
    Swing Watch(CAABB* pWidest) {
        Swing s;
        CEntityEnemySpawn* pEnemy = Enemy();
        for (int i = 0; i < 60 && pEnemy->GetState() == 1; ++i) {
            s.frames.push_back(pEnemy->GetFrame());
            if (pWidest && pEnemy->GetCollisionMap()->HasCells()) {
                const CAABB& c = *pEnemy->GetCollisionMap()->GetCell(0);
                if (c.GetXSize() + c.GetZSize() > pWidest->GetXSize() + pWidest->GetZSize()) *pWidest = c;
            }
            Step();
        }
        s.nAfter = pEnemy->GetFrame();
        return s;
    }
};

// A character 1.4 ahead starts the bite on that very step at frame 121. Moving the character far
// off before watching keeps it from starting again, so the run shows one bite from 121 to 153 and
// a return to state 0 at frame 0.
TEST_F(EnemyAttack, SnakeBitesOnceThenWalks) {
    BuildEnemies({EnemySpec{ENEMY_KIND_SNAKE, {""}}});
    PlaceCharacter(CVector3(1.4f, 0, 0));
    Step();
    ASSERT_EQ(1u, Enemy()->GetState());
    EXPECT_EQ(121u, Enemy()->GetFrame());
    PlaceCharacter(CVector3(15, 0, 0));
    const Swing s = Watch(nullptr);
    ASSERT_FALSE(s.frames.empty());
    EXPECT_EQ(121u, s.frames.front());
    EXPECT_EQ(153u, s.frames.back());
    EXPECT_EQ(0u, Enemy()->GetState());
    EXPECT_EQ(0u, s.nAfter);
}

TEST_F(EnemyAttack, KnightSwingsWithItsSwordInItsCollisionMap) {
    // The sword part's offset is set before BuildEnemies, so the knight model built there carries
    // it. This lets the swing push the first cell 2.5 out along x.
    m_partOffsets["knight_sword"] = CVector3(2.5f, 0, 0);
    BuildEnemies({EnemySpec{ENEMY_KIND_KNIGHT, {""}}});
    Step();
    // Body box taken on a walking step, as the baseline for both the swing and the box after it.
    const CAABB body = *Enemy()->GetCollisionMap()->GetCell(0);
    PlaceCharacter(CVector3(1.4f, 0, 0));
    Step();
    ASSERT_EQ(1u, Enemy()->GetState());
    EXPECT_EQ(121u, Enemy()->GetFrame());
    CAABB widest = body;
    PlaceCharacter(CVector3(15, 0, 0));
    const Swing s = Watch(&widest);
    EXPECT_EQ(156u, s.frames.back());
    EXPECT_EQ(0u, s.nAfter);
    // The swing must grow the first cell by more than 2 in x plus z, which only the 2.5 sword
    // offset can give.
    EXPECT_GT(widest.GetXSize() + widest.GetZSize(), body.GetXSize() + body.GetZSize() + 2.0f);
    // Back to walking, the sword is gone from the box.
    Step();
    const CAABB after = *Enemy()->GetCollisionMap()->GetCell(0);
    EXPECT_FLOAT_EQ(body.GetXSize() + body.GetZSize(), after.GetXSize() + after.GetZSize());
}

using EnemyJoker = EnemyTest;

// The first pop comes on the 60th step (index 59) and lasts 11 steps (frames 120 to 130). After 60
// steps down it comes again at 59 + 11 + 60 = 130. Index 70 lies inside that pause.
TEST_F(EnemyJoker, PopsUpEverySixtyStepsForElevenFramesAndIgnoresHits) {
    BuildEnemies({EnemySpec{ENEMY_KIND_JOKER, {"level 2"}}});
    CEntityEnemySpawn* pJoker = Enemy();
    std::vector<int> popped;
    std::vector<uint32_t> popFrames;
    for (int i = 0; i < 150; ++i) {
        Step();
        popped.push_back(pJoker->GetState() == 1 ? 1 : 0);
        if (pJoker->GetState() == 1) popFrames.push_back(pJoker->GetFrame());
        // CAN_HURT answers 1 only while popped up. A 100-point hit always answers 1 and, as the
        // end of the test shows, leaves the hit points at 5.
        EXPECT_EQ(pJoker->GetState() == 1 ? 1 : 0, pJoker->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr));
        EXPECT_EQ(1, pJoker->OnHit(ENTITY_MSG_HIT, 100, nullptr));
    }
    EXPECT_EQ(0, popped[58]);
    EXPECT_EQ(1, popped[59]);  // the 60th step
    EXPECT_EQ(120u, popFrames.front());
    std::vector<uint32_t> first(popFrames.begin(), popFrames.begin() + 11);
    EXPECT_EQ((std::vector<uint32_t>{120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130}), first);
    EXPECT_EQ(0, popped[70]);
    EXPECT_EQ(1, popped[130]);
    // GET_DAMAGE answers 6 for this level 2 joker even though it never took damage.
    EXPECT_EQ(6, pJoker->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr));
    EXPECT_EQ(5, Record()->nHitPoints);
    EXPECT_EQ(0.0f, Record()->position.current.vPosition.x);
}

}  // namespace
