// gardens_02 where what she can reach must be what the player sees: the cellar's Door and ladder, which
// only Up alone takes her through or onto, the Mace against the kinds that came close to her in play, and
// the turned kinds' cells where their body parts are drawn.
// Each case puts her on the route's track just before the place (the real start-up, map and input; only
// the walk there is left out) and plays it with the default keys.
#include <cmath>

#include "game/enemies/enemy_ground.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_shared.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

class Gardens02Reach : public Playthrough {
protected:
    void SetUp() override {
        Playthrough::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "gardens_02"));
        ASSERT_TRUE(Until("gardens_02", [this] { return InPlayOn("gardens_02"); }, 600));
    }

    static float X() { return At().x; }
    static ENEMY_HEAD_TYPE* EnemyData(const char* szName) {
        CEntity* p = Named(szName);
        return p ? G_GetEnemyData(static_cast<CEntityEnemySpawn*>(p)) : nullptr;
    }

    // Walks with the key held until x is passed; false when she stands still for 10 turns on the way.
    bool WalkPast(float x, int nVk) {
        int nStill = 0;
        for (int i = 0; i < 800 && nStill < 10; ++i) {
            if (nVk == kVkRight ? X() > x : X() < x) break;
            const float fBefore = X();
            KeyDown(nVk);
            Step();
            nStill = X() == fBefore ? nStill + 1 : 0;
        }
        KeyUp(nVk);
        Step();
        return nVk == kVkRight ? X() > x : X() < x;
    }
};

// Walking at the Door she passes its slab from either side without a stop (the Door is no wall), and Up alone
// takes her in from where she stands over its slab, coming from either side. At the ladder she walks up to the
// step behind it, standing at the pole, and Up alone there starts the climb.
TEST_F(Gardens02Reach, AtTheCellarDoorAndLadderUpWorksWhereSheStands) {
    const CAABB door = *Named("door01%dr")->GetCollisionMap()->GetBounds();
    struct DoorCase {
        const char* szFrom;
        float xStart;
        int nVk;
    };
    const DoorCase sides[] = {{"left", door.min.x - 2.0f, kVkRight}, {"right", door.max.x + 2.0f, kVkLeft}};
    for (const DoorCase& c : sides) {
        SCOPED_TRACE(c.szFrom);
        PutAt(c.xStart, door.min.y, 0.0f);
        const bool bRight = c.nVk == kVkRight;
        EXPECT_TRUE(WalkPast(bRight ? door.max.x + 0.5f : door.min.x - 0.5f, c.nVk)) << "stopped at x " << X();
        // Back to the near side, then in until she stands over the slab's near edge.
        PutAt(c.xStart, door.min.y, 0.0f);
        ASSERT_TRUE(WalkPast(bRight ? door.min.x : door.max.x, c.nVk)) << "stopped at x " << X();
        ASSERT_TRUE(HoldUntil("through the door", {kVkUp}, [] { return g_GameState == GAME_STATE_TRANSITION; }, 60))
            << "Up at x " << X();
        ASSERT_TRUE(UntilPlaying("the door's fade"));
        EXPECT_EQ(0, g_Character.nSector) << "in the cellar";
    }

    const CAABB ladder = *Named("ladder01%cb")->GetCollisionMap()->GetBounds();
    const CAABB step = *Named("cellarstep1%pf")->GetCollisionMap()->GetBounds();
    PutAt(ladder.min.x - 2.0f, ladder.min.y, 50.0f);
    WalkPast(step.min.x, kVkRight);
    const CAABB& body = G_GetCharacterBounds()->worldBox;
    EXPECT_NEAR(step.min.x, body.max.x, 0.15f) << "her front stops at the step, not before the ladder";
    EXPECT_GT(X(), ladder.min.x) << "she stands at the pole";
    ASSERT_TRUE(HoldUntil("climb", {kVkUp}, [] { return g_Character.nAction == CHARACTER_CLIMB; }, 60));
}

// The Mace reaches each kind that walks, climbs or flies at her from at least as far as its touch reaches her:
// standing (or flying level with it) and facing it, she strikes it at every distance from which it could hurt
// her, so neither one that closes in nor one that overlaps her can drain her health out of the Mace's reach.
// The kind is held still for the measure; she is kept unhurt so that every distance is a swing.
TEST_F(Gardens02Reach, TheMaceReachesTheKindsAtLeastAsFarAsTheirTouch) {
    struct KindCase {
        const char* szEnemy;
        float y, z;  // where she stands (or flies) in front of it
        bool bFly;
    };
    auto* pEye = static_cast<FLYER_DATA_TYPE*>(EnemyData("flyingeye%es"));
    auto* pMushroom = static_cast<WALKER_DATA_TYPE*>(EnemyData("mushroom%es"));
    auto* pClimber = static_cast<VINE_CLIMBER_DATA_TYPE*>(EnemyData("vineclimber%es"));
    ASSERT_TRUE(pEye && pMushroom && pClimber);
    pEye->patrol.fVelocity = 0.0f;
    pEye->bArc = 0;
    pMushroom->patrol.fVelocity = 0.0f;
    pClimber->fVelocity = 0.0f;
    const KindCase kinds[] = {{"mushroom%es", 0.0f, 0.0f, false},
                              {"vineclimber%es", 8.0f, 50.0f, false},
                              {"flyingeye%es", 6.15f, 0.0f, true}};
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.szEnemy);
        auto* pEnemy = static_cast<CEntityEnemySpawn*>(Named(k.szEnemy));
        ENEMY_HEAD_TYPE* pHead = EnemyData(k.szEnemy);
        ASSERT_NE(nullptr, pHead);
        float fTouch = -1.0f, fStrike = -1.0f;  // the farthest distances, centre to centre, of each
        for (float d = 0.0f; d <= 2.5f; d += 0.1f) {
            pHead->nHitPoints = 1000;
            pEnemy->SetState(0);
            const float x = CentreOf(pEnemy).x;
            PutAt(x - d, k.y, k.z);
            if (k.bFly) {
                G_GiveItem(&g_Inventory, ITEM_WINGS);
                G_SetCharacterAction(CHARACTER_FLY, 0.0f, 0.0f);
                G_SetCharacterAnimation(CHAR_ANIM_FLY);
            }
            g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 60000;
            Turns(2);
            CAABB overlap;
            if (pEnemy->GetCollisionMap()->CollideAABB(G_GetCharacterBounds()->worldBox, &overlap, nullptr)) fTouch = d;
            ASSERT_TRUE(Attack("a swing"));
            if (pHead->nHitPoints < 1000) fStrike = d;
        }
        EXPECT_GE(fStrike, fTouch) << "touch reaches " << fTouch << ", the Mace " << fStrike;
        EXPECT_GT(fStrike, 0.5f);
    }
}

// A crawler that sits on her (its body over hers) is struck by a swing that faces it, from either side and at
// every moment of its own motion: the Snake's cells go where its drawn head lunges at her in a bite, so a
// swing started at any tick of the bite strikes it. They slid sideways, off her path, while the head struck
// at her, and the Mace swung through nothing as her health drained. Held still and she kept unhurt, so
// that each swing runs to its end.
TEST_F(Gardens02Reach, TheMaceStrikesACrawlerSittingOnHerThroughoutItsMotion) {
    struct CrawlerCase {
        const char* szEnemy;
        int nLatest;  // the latest tick after the crawler's state began at which a swing starts
    };
    const CrawlerCase crawlers[] = {{"snake%es", 60}, {"turtle%es", 60}};
    for (const CrawlerCase& k : crawlers) {
        auto* pEnemy = static_cast<CEntityEnemySpawn*>(Named(k.szEnemy));
        auto* pHead = static_cast<WALKER_DATA_TYPE*>(EnemyData(k.szEnemy));
        ASSERT_NE(nullptr, pHead) << k.szEnemy;
        pHead->patrol.fVelocity = 0.0f;
        for (const bool bRight : {true, false}) {
            for (int nAfter = 0; nAfter <= k.nLatest; nAfter += 6) {
                SCOPED_TRACE(std::string(k.szEnemy) + (bRight ? " on her right, " : " on her left, ") + std::to_string(nAfter));
                pHead->nHitPoints = 1000;
                pEnemy->SetState(0);
                const float x = CentreOf(pEnemy).x;
                g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 60000;
                PutAt(bRight ? x - 0.4f : x + 0.4f, 0.0f, 0.0f);
                g_Character.bFacingRight = bRight;
                // The Snake bites her: the swing starts that many ticks into the bite (a Turtle only walks).
                if (pEnemy->GetKind() == ENEMY_KIND_SNAKE) {
                    ASSERT_TRUE(Until("the bite", [pEnemy] { return pEnemy->GetState() == 1; }, 120));
                }
                Turns(nAfter);
                ASSERT_TRUE(G_GetCharacterBounds()->worldBox.CollideAABB(*pEnemy->GetCollisionMap()->GetBounds(), nullptr))
                    << "it does not sit on her";
                ASSERT_TRUE(Attack("a swing"));
                EXPECT_LT(pHead->nHitPoints, 1000) << "the swing went through it";
            }
        }
    }
}

// Where a kind's body part is drawn: its box at the shown frame, turned and placed as the model is drawn.
CAABB DrawnPart(CEntityEnemySpawn* pEnemy) {
    ENEMY_CONTEXT_TYPE c;
    if (!G_GetEnemyContext(pEnemy, &c, false)) return CAABB();
    CAABB box = c.pModel->GetObjectAABB(c.pHead->nBodyPart, static_cast<int>(pEnemy->GetFrame()));
    box.Transform(c.pHead->transform);
    CVector3 v = G_GroundDrawn(c.pHead);
    if (pEnemy->GetKind() == ENEMY_KIND_JOKER) {
        const auto* pJoker = static_cast<const JOKER_DATA_TYPE*>(c.pHead);
        v.x += pJoker->fXOffset;
        v.z += pJoker->fZOffset;
    }
    box += v;
    return box;
}

// A turned kind's cells go where its body part is drawn, at every tick of its motion: a walker walking, the
// Snake lunging its head at her in a bite, the Joker popping up. She stands in front of it, beyond its
// resting body (kept unhurt), so that the Snake bites and the Joker pops up; the drawn part never sticks out
// of the cells' bounds. Cells left where the part rests, or turned before the part's own motion, let the
// lunging head or the popped-up body hurt her where no swing could reach it.
TEST_F(Gardens02Reach, ATurnedKindsCellsFollowItsDrawnBodyPart) {
    struct KindCase {
        const char* szEnemy;
        bool bMoves;  // seen in its motion state (1: the Snake's bite, the Joker popped up)
    };
    for (const KindCase& k : {KindCase{"turtle%es", false}, KindCase{"snake%es", true}, KindCase{"joker%es", true}}) {
        SCOPED_TRACE(k.szEnemy);
        auto* pEnemy = static_cast<CEntityEnemySpawn*>(Named(k.szEnemy));
        ASSERT_NE(nullptr, pEnemy);
        pEnemy->SetState(0);
        const CAABB rest = *pEnemy->GetCollisionMap()->GetBounds();
        PutAt(rest.min.x - 0.6f, rest.min.y, rest.GetCenter().z);
        float fWorst = 0.0f;
        bool bMoved = false;
        for (int i = 0; i < 240; ++i) {
            g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 60000;
            Step();
            if (!pEnemy->IsActive()) continue;
            bMoved = bMoved || pEnemy->GetState() == 1;
            // How far the drawn part sticks out of the cells' bounds, along the track, up or across it.
            const CAABB cells = *pEnemy->GetCollisionMap()->GetBounds();
            const CAABB drawn = DrawnPart(pEnemy);
            fWorst = std::max({fWorst, cells.min.x - drawn.min.x, drawn.max.x - cells.max.x, cells.min.y - drawn.min.y,
                               drawn.max.y - cells.max.y, cells.min.z - drawn.min.z, drawn.max.z - cells.max.z});
        }
        EXPECT_TRUE(bMoved || !k.bMoves) << "its motion never came";
        EXPECT_LT(fWorst, 0.15f) << "the drawn part sticks out of the cells by that much";
    }
}

}  // namespace
