// gardens_02's second shelf (the Wings shelf, with the hedge and its Door), solid from above only, played
// with the game's control tick: the Spawn Point on it holds her when the hedge's Door or a lost life puts her
// there, and a Boots jump anywhere under it that takes her head above its top ends with her standing on it.
#include <algorithm>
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
        ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "gardens_02"));
        ASSERT_TRUE(Until("gardens_02", [this] { return InPlayOn("gardens_02"); }, 600));
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        int32_t nIndex = -1;
        for (int32_t i = 0; i < pSet->GetTypeCount(ENTITY_TYPE_SPAWN_POINT); ++i) {
            const char* sz = g_pGameMap->GetModel()->GetObjectName(pSet->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, i)->GetObjectIndex());
            if (sz && std::string(sz) == szSpawn) nIndex = i;
        }
        ASSERT_GE(nIndex, 0) << szSpawn;
        ASSERT_EQ(1, G_MoveCharacterToSpawn(nIndex));
    }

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

}  // namespace
