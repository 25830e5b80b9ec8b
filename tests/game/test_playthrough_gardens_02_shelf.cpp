// gardens_02's second shelf (the Wings shelf, with the hedge and its Door), solid from above only, played
// with the game's control tick: the Spawn Point on it holds her when the hedge's Door or a lost life puts her
// there, and a Boots jump anywhere under it that takes her head above its top ends with her standing on it.
// Every Boots jump is the player's: a jump made with Jump, let go, and Jump pressed again as she falls, with
// quick taps (down and up between two ticks, as on a slow machine) as well as with keys held longer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/entities/ent_guide.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

constexpr float kTop = 5.5f;  // the shelf's top

class Gardens02Shelf : public Playthrough {
protected:
    static float X() { return At().x; }
    static float Y() { return At().y; }

    // The map started afresh, the character put at the named Spawn Point as a Door puts her there. Her
    // record is first the program's start (an earlier test of the program may have ended with a key held).
    // The guide beyond the Wings, before the hedge's Door, has had its say on her way there (a jump up
    // through the shelf under it would start its talk again).
    void StartAt(const char* szSpawn) {
        G_ResetCharacter();
        PlayMapAtSpawn("gardens_02", szSpawn, &m_nSpawn);
        if (HasFatalFailure()) return;
        auto* pGuide = static_cast<CEntityGuide*>(Named("guide03%gd"));
        ASSERT_NE(nullptr, pGuide);
        pGuide->SetTalkPending(0);
    }

    // She is put at (x, y) along the track, in whatever she is doing.
    static void PutAt(float x, float y) {
        TRACK_POSITION_TYPE* p = G_GetCharacterMovement();
        const CVector3 vShift(x - p->current.vPosition.x, y - p->current.vPosition.y, 0.0f);
        p->current.vPosition += vShift;
        p->ahead.vPosition += vShift;
        G_GetCharacterBounds()->worldBox += vShift;
    }

    // How Jump is let go at the end of a jump.
    enum LET_GO_ENUM {
        LET_GO_TAP,               // a quick tap: down and up between two ticks
        LET_GO_HELD,              // held for some turns
        LET_GO_AFTER_ITS_REPEAT,  // held, and let go right after the keyboard's repeat of its press, between
                                  // the same two ticks (a key held long on a slow machine)
    };
    // A jump made with Jump, which is let go as said after nHold turns, until she falls from it.
    bool JumpAndLetGo(const char* szStep, LET_GO_ENUM nLetGo, int nHold = 0) {
        KeyDown(kVkJump);
        if (nLetGo == LET_GO_TAP) KeyUp(kVkJump);
        const bool bUp = Until(szStep, [] { return g_Character.nAction == CHARACTER_JUMP; }, 3);
        if (nLetGo != LET_GO_TAP) {
            Turns(nHold);
            if (nLetGo == LET_GO_AFTER_ITS_REPEAT) KeyDown(kVkJump);
            KeyUp(kVkJump);
        }
        return bUp && Until(szStep, [] { return g_Character.nAction == CHARACTER_FALL; }, 3);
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
// before she falls into the pit. The first jump is made on the top at the Spawn Point, Jump held and let go
// (right after the keyboard's repeat of its press, or later); falling from it, she is put beneath the shelf,
// where Jump pressed again makes the Boots' jump.
TEST_F(Gardens02Shelf, EveryBootsJumpFromBeneathThatTakesHerHeadAboveTheTopStandsHerOnIt) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    G_GiveItem(&g_Inventory, ITEM_BOOTS);
    g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 3600 * 1000;  // the flyers over the pit
    struct Way {
        const char* szHow;
        float fFeet;  // where the Boots' jump starts
        bool bRight;
        LET_GO_ENUM nFirstLetGo;  // how Jump is let go in the first jump
    };
    int nOnTop = 0, nBack = 0;
    const Way aWays[] = {{"still, from deep below, the first jump let go after its repeat", 1.07f, false,
                          LET_GO_AFTER_ITS_REPEAT},
                         {"Right held, from lower down, the first jump held", -0.83f, true, LET_GO_HELD}};
    for (const Way& w : aWays) {
        for (float x = 176.5f; x <= 199.5f; x += 0.5f) {
            SCOPED_TRACE(testing::Message() << w.szHow << " at x " << x);
            ASSERT_EQ(1, G_MoveCharacterToSpawn(m_nSpawn));
            ASSERT_TRUE(Settle("on the shelf"));
            ASSERT_TRUE(JumpAndLetGo("the first jump", w.nFirstLetGo, 4));
            PutAt(x, w.fFeet);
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
            Step();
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

// On the hollow's floor under the shelf's near end, the Boots jump as the guide before it teaches: jump, let
// go, and jump again as she falls; Jump pressed again is held until she stands on the top. Standing, the first
// jump is held and let go right after the keyboard's repeat of its press; walking or running off the floor's
// end, it is a quick tap at the edge.
TEST_F(Gardens02Shelf, FromTheFloorBeneathAJumpLetGoAndJumpPressedAgainAsSheFallsStandHerOnTheTop) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    G_GiveItem(&g_Inventory, ITEM_BOOTS);
    struct Way {
        const char* szHow;
        float xFrom, xJump;  // where she starts on the floor, where she jumps
        std::vector<int> keys;
        LET_GO_ENUM nFirstLetGo;
    };
    // Her body reaches 0.35 to either side; the floor ends at 178. The taps come where the jump's two ticks take
    // her off it.
    const Way aWays[] = {{"standing", 176.8f, 176.8f, {}, LET_GO_AFTER_ITS_REPEAT},
                         {"walking right", 176.0f, 178.26f, {kVkRight}, LET_GO_TAP},
                         {"running right", 174.0f, 178.16f, {kVkRun, kVkRight}, LET_GO_TAP}};
    for (const Way& w : aWays) {
        SCOPED_TRACE(w.szHow);
        ASSERT_EQ(1, G_MoveCharacterToSpawn(m_nSpawn));
        ASSERT_TRUE(Settle("on the shelf"));
        PutAt(w.xFrom, 0.0f);
        Turns(2);
        ASSERT_TRUE(Settle("on the floor"));
        ASSERT_NEAR(0.0f, Y(), 0.001f);
        for (int nVk : w.keys) KeyDown(nVk);
        ASSERT_TRUE(Until("to the take-off", [&w] { return X() >= w.xJump; }, 300));
        ASSERT_TRUE(JumpAndLetGo("the first jump", w.nFirstLetGo, 6));
        KeyDown(kVkJump);
        bool bBoots = false;
        const bool bDown = Until("up onto the top", [&bBoots] {
            bBoots = bBoots || g_Character.nAction == CHARACTER_BOUNCE_JUMP;
            return OnGround() || g_GameState != GAME_STATE_PLAYING;
        }, 400);
        KeyUp(kVkJump);
        for (int nVk : w.keys) KeyUp(nVk);
        Step();
        ASSERT_TRUE(bDown);
        EXPECT_TRUE(bBoots);
        EXPECT_NEAR(kTop, Y(), 0.001f) << "at x " << X();
    }
}

// The guide before the shelf talks again when Attack is tapped beside it (down and up between two ticks).
TEST_F(Gardens02Shelf, TheGuideBeforeTheShelfTalksAgainOnATappedAttack) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    PutAt(174.5f, 0.0f);
    Turns(2);
    ASSERT_TRUE(Settle("on the floor"));
    ASSERT_TRUE(HoldUntil("to the guide", {kVkLeft}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 300));
    ASSERT_TRUE(ReadGuide("the guide's pages"));
    Turns(10);
    ASSERT_EQ(GAME_STATE_PLAYING, g_GameState);
    PressKey(kVkAttack);
    EXPECT_TRUE(Until("the talk again", [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 5));
}

}  // namespace
