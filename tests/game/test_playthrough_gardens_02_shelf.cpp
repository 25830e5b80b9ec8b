// gardens_02's second shelf (the Wings shelf, with the hedge and its Door), solid from above only, played
// with the game's control tick: the Spawn Point on it holds her when the hedge's Door or a lost life puts her
// there, and a Boots jump anywhere under it that takes her head above its top ends with her standing on it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

constexpr float kTop = 5.5f;  // the shelf's top

class Gardens02Shelf : public Playthrough {
protected:
    static float X() { return At().x; }
    static float Y() { return At().y; }

    // The map started afresh, the character put at the named Spawn Point as a Door puts her there.
    void StartAt(const char* szSpawn) {
        PlayMapAtSpawn("gardens_02", szSpawn, &m_nSpawn);
    }

    // Falling at (x, y) along the track, a jump done and Jump let go: the Boots' jump is hers to take.
    static void FallingAt(float x, float y) {
        TRACK_POSITION_TYPE* p = G_GetCharacterMovement();
        const CVector3 vShift(x - p->current.vPosition.x, y - p->current.vPosition.y, 0.0f);
        p->current.vPosition += vShift;
        p->ahead.vPosition += vShift;
        G_GetCharacterBounds()->worldBox += vShift;
        G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
        g_Character.bNormalJump = true;
        g_Character.bJumpReleasedInAir = true;
    }

    // The name of a solid Platform other than the shelf that her body is inside; null for none.
    static const char* SolidAround() {
        const CAABB& b = G_GetCharacterBounds()->worldBox;
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_PLATFORM); ++i) {
            CEntity* p = pSet->GetTypeEntity(ENTITY_TYPE_PLATFORM, i);
            const char* sz = g_pGameMap->GetModel()->GetObjectName(p->GetObjectIndex());
            if ((sz && std::string(sz) == "ledge02%pf")) continue;
            const CAABB& c = *p->GetCollisionMap()->GetBounds();
            constexpr float e = 0.01f;
            if (b.min.x + e < c.max.x && c.min.x + e < b.max.x && b.min.y + e < c.max.y && c.min.y + e < b.max.y &&
                b.min.z + e < c.max.z && c.min.z + e < b.max.z)
                return sz ? sz : "a Platform";
        }
        return nullptr;
    }

    int32_t m_nSpawn = -1;

    // Walks or runs to x; every turn on the way she is on the ground at the shelf's top.
    void AlongTheTop(const char* szHow, float x, bool bRun) {
        SCOPED_TRACE(szHow);
        const bool bRight = x >= X();
        KeyDown(bRight ? kVkRight : kVkLeft);
        if (bRun) KeyDown(kVkRun);
        float fLowest = Y();
        bool bLeftTheGround = false;
        for (int i = 0; i < 900 && (bRight ? X() < x : X() > x) && g_GameState == GAME_STATE_PLAYING; ++i) {
            Step();
            fLowest = std::min(fLowest, Y());
            bLeftTheGround = bLeftTheGround || !OnGround();
        }
        KeyUp(bRight ? kVkRight : kVkLeft);
        if (bRun) KeyUp(kVkRun);
        Step();
        EXPECT_FALSE(bLeftTheGround) << "now at x " << X() << ", y " << Y();
        EXPECT_GE(fLowest, kTop - 0.001f) << "now at x " << X() << ", y " << Y();
        EXPECT_NEAR(x, X(), 0.5f) << "she got there";
    }
    // Walks and runs the shelf's length beyond the hedge both ways from the Spawn Point: never below its top.
    void AlongTheShelf() {
        struct Way {
            const char* szHow;
            float x;
            bool bRun;
        };
        for (const Way& w : {Way{"walking right", 198.0f, false}, Way{"running left", 185.5f, true},
                             Way{"walking left", 184.8f, false}, Way{"running right", 198.5f, true}}) {
            AlongTheTop(w.szHow, w.x, w.bRun);
            if (HasFailure()) return;
        }
    }
};

// Through the hedge's Door she stands at the Spawn Point beyond it; a life lost over the pit brings her
// back there. Both times she walks and runs the shelf's length on its top.
TEST_F(Gardens02Shelf, TheSpawnPointOnTheShelfHoldsHerThroughTheDoorAndAfterALostLife) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    const CVector3 vSpawn = At();
    ASSERT_NEAR(kTop, vSpawn.y, 0.001f);
    ASSERT_TRUE(Settle("at the Spawn Point"));
    AlongTheShelf();
    if (HasFailure()) return;

    // Off the shelf's far end into the pit.
    const uint8_t nLives = g_Inventory.nLives;
    ASSERT_TRUE(HoldUntil("into the pit", {kVkRight}, [] { return g_GameState == GAME_STATE_DEATH; }, 900));
    ASSERT_TRUE(UntilPlaying("back after the lost life"));
    ASSERT_EQ(nLives - 1, g_Inventory.nLives);
    EXPECT_NEAR(vSpawn.x, X(), 0.01f);
    EXPECT_NEAR(kTop, Y(), 0.001f);
    ASSERT_TRUE(Settle("back at the Spawn Point"));
    AlongTheShelf();
}

// Boots jumps along the whole shelf from beneath it, standing still or with Right held, from deep enough
// below for the whole rise to clear the top and from lower down, where it ends with her in the slab: every
// jump that takes her head above the top ends with her on it, and one that does not, never shows her on it
// before she falls into the pit.
TEST_F(Gardens02Shelf, EveryBootsJumpFromBeneathThatTakesHerHeadAboveTheTopStandsHerOnIt) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    G_GiveItem(&g_Inventory, ITEM_BOOTS);
    g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 3600 * 1000;  // the flyers over the pit
    struct Way {
        const char* szHow;
        float fFeet;  // where the Boots' jump starts
        bool bRight;
    };
    int nOnTop = 0, nBack = 0;
    for (const Way& w : {Way{"still, from deep below", 1.07f, false}, Way{"Right held, from lower down", -0.83f, true}}) {
        for (float x = 176.5f; x <= 199.5f; x += 0.5f) {
            SCOPED_TRACE(testing::Message() << w.szHow << " at x " << x);
            ASSERT_EQ(1, G_MoveCharacterToSpawn(m_nSpawn));
            ASSERT_TRUE(Settle("on the shelf"));
            FallingAt(x, w.fFeet);
            if (w.bRight) KeyDown(kVkRight);
            KeyDown(kVkJump);
            ASSERT_TRUE(Until("the Boots' jump", [] { return g_Character.nAction == CHARACTER_BOUNCE_JUMP; }, 5));
            float fHead = 0.0f;
            bool bSeenOnTop = false;
            const bool bDone = Until("down again", [&fHead, &bSeenOnTop] {
                fHead = std::max(fHead, G_GetCharacterBounds()->worldBox.max.y);
                bSeenOnTop = bSeenOnTop || (OnGround() && Y() >= kTop - 0.01f);
                return OnGround() || Y() < -2.0f || g_GameState != GAME_STATE_PLAYING;
            }, 400);
            KeyUp(kVkJump);
            if (w.bRight) KeyUp(kVkRight);
            ASSERT_TRUE(bDone);
            if (fHead > kTop) {
                EXPECT_TRUE(OnGround() && std::fabs(Y() - kTop) < 0.001f)
                    << "her head rose to " << fHead << "; now at x " << X() << ", y " << Y();
                const char* szIn = SolidAround();
                EXPECT_EQ(nullptr, szIn) << "she stands inside " << szIn << " at x " << X();
                ++nOnTop;
            } else {
                EXPECT_FALSE(bSeenOnTop) << "her head rose to " << fHead << " only; now at x " << X() << ", y " << Y();
                ++nBack;
            }
        }
    }
    std::fprintf(stderr, "%d jumps stood her on the top, %d fell back\n", nOnTop, nBack);
    EXPECT_GT(nOnTop, 0);
}

}  // namespace
