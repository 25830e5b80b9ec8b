// The character's moves through the world step on a small map with gravity: a jump beside a face she ran or
// walked into, a rise into the underside of a solid entity, and a rise up through a from-above-only shelf
// (with a solid standing on it, and with her put at a Spawn Point before she comes down).
// The map has no character model, so every tick ends by fitting the 1 x 2 x 1 world box to the position, as
// gameplay does from the model's hit box.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/entities/ent_locked_area.h"
#include "tests/game/test_play_world_fixture.h"

namespace {

using worldstep::EntitySpec;
using worldstep::WorldStepTest;

constexpr float kGravity = 0.15f;
const EntitySpec kFloor = {"floor%pf", CAABB(CVector3(-40, -1, -2), CVector3(40, 0, 2)), {}};

class PlayMoves : public WorldStepTest {
protected:
    // The map with the floor and the entities, gravity in its sector, the character standing at x.
    void BuildOnFloor(std::vector<EntitySpec> entities, float x) {
        entities.insert(entities.begin(), kFloor);
        Build(entities, x);
        m_pMap->Map().GetProperties()->aSectors[1].fGravity = kGravity;
        G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    }
    // World ticks of 17 ms, each ending with the world box fitted to the position.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            Advance(17);
            G_RunGameWorld();
            FitBox();
        }
    }
    static CVector3 At() { return G_GetCharacterMovement()->current.vPosition; }
    static void StartJump() {
        G_SetCharacterAction(CHARACTER_JUMP, 0.0f, 0.1f);
        g_Character.fJumpHeight = 0.0f;
        g_Character.fJumpMax = 2.5f;
    }
};

// ----- A jump beside a face she ran or walked into -----

struct FaceCase {
    const char* szName;
    float fSpeed;   // of the run or the walk towards the face
    float fBottom;  // the face's box, from x = kFaceX on
    float fTop;
};
void PrintTo(const FaceCase& c, std::ostream* pOut) { *pOut << c.szName; }

// The face stands where the last step before it leaves the body's front 0.001 short of it: the step that
// meets it then sinks the body a whole step deep (the raw test sees the box of the tick before).
constexpr float kStartX = 0.0f;
constexpr int kStepsBefore = 20;
float FaceX(float fSpeed) { return kStartX + 0.5f + fSpeed * kStepsBefore + 0.001f; }

class PlayMovesFace : public PlayMoves, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(PlayMovesFace, AJumpAfterwardsRisesAlongTheFace) {
    const FaceCase& c = GetParam();
    const float fFaceX = FaceX(c.fSpeed);
    BuildOnFloor({{"face%pf", CAABB(CVector3(fFaceX, c.fBottom, -2), CVector3(fFaceX + 4, c.fTop, 2)), {}}}, kStartX);
    G_SetCharacterAction(c.fSpeed > CHARACTER_WALK_SPEED ? CHARACTER_RUN : CHARACTER_WALK, c.fSpeed, 0.0f);
    Ticks(kStepsBefore + 10);
    const float fStopX = At().x;
    const float fSunk = G_GetCharacterBounds()->worldBox.max.x - fFaceX;
    ASSERT_NEAR(c.fSpeed, fSunk, 0.002f) << "the step that met the face sank her a whole step deep";
    ASSERT_EQ(0.0f, At().y);

    // Let go, then Jump.
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    Ticks(3);
    StartJump();
    Ticks(10);
    EXPECT_EQ(int{CHARACTER_JUMP}, int{g_Character.nAction}) << "sunk " << fSunk;
    EXPECT_NEAR(1.0f, At().y, 0.01f) << "sunk " << fSunk;
    EXPECT_EQ(fStopX, At().x);
}

// Low: the face's box lies between her feet and her head (bonus_01's ledge); high: it goes on above her
// head; a wall stands on the ground and rises above her.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayMovesFace,
    ::testing::Values(FaceCase{"RunIntoALowFace", CHARACTER_RUN_TOP, 0.5f, 1.5f},
                      FaceCase{"RunIntoAHighFace", CHARACTER_RUN_TOP, 0.5f, 4.0f},
                      FaceCase{"RunIntoAWall", CHARACTER_RUN_TOP, -1.0f, 4.0f},
                      FaceCase{"WalkIntoALowFace", CHARACTER_WALK_SPEED, 0.5f, 1.5f},
                      FaceCase{"WalkIntoAHighFace", CHARACTER_WALK_SPEED, 0.5f, 4.0f}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.szName); });

// ----- A rise into the underside of a solid entity -----

struct CeilingCase {
    const char* szName;
    const char* szEntity;
};
void PrintTo(const CeilingCase& c, std::ostream* pOut) { *pOut << c.szEntity; }

class PlayMovesCeiling : public PlayMoves, public ::testing::WithParamInterface<CeilingCase> {};

TEST_P(PlayMovesCeiling, AJumpUnderItStopsAtItsUndersideAndFallsBack) {
    // The underside lies 1.05 above her head.
    constexpr float kUnderside = 3.05f;
    BuildOnFloor({{GetParam().szEntity, CAABB(CVector3(-2, kUnderside, -2), CVector3(2, kUnderside + 1, 2)), {}}}, 0.0f);
    Ticks(2);
    StartJump();
    float fHead = 0.0f;
    int nTicks = 0;
    for (; nTicks < 40 && g_Character.nAction == CHARACTER_JUMP; ++nTicks) {
        Ticks(1);
        fHead = std::max(fHead, G_GetCharacterBounds()->worldBox.max.y);
    }
    EXPECT_EQ(int{CHARACTER_FALL}, int{g_Character.nAction});
    EXPECT_LE(nTicks, 12) << "she falls as her head meets it, not at the top of the jump";
    EXPECT_GT(fHead, kUnderside);
    EXPECT_LE(fHead, kUnderside + 0.1f) << "the head goes no further than the one step that met it";

    Ticks(40);
    EXPECT_EQ(int{CHARACTER_STAND}, int{g_Character.nAction});
    EXPECT_EQ(0.0f, At().y) << "back on the floor";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayMovesCeiling,
                         ::testing::Values(CeilingCase{"Platform", "ceiling%pf"}, CeilingCase{"ClosedGate", "gate%la"}),
                         [](const ::testing::TestParamInfo<CeilingCase>& info) { return std::string(info.param.szName); });

// ----- A rise up through a from-above-only shelf -----

// A Platform that does not move and is solid from above only.
std::vector<uint8_t> TopOnlyBlock() {
    std::vector<uint8_t> b;
    for (int i = 0; i < 3; ++i) worldstep::PutI32(b, 0);  // start, end, rewind wait
    b.insert(b.end(), {0, 0, 0, 0, 1, 0});  // loop, start on hit, rewind, bind mode, top only, process
    return b;
}

struct ShelfCase {
    const char* szName;
    float fApex;   // where her feet are at the top of the rise, 0.15 a tick from the floor
    float fSpeed;  // along the track, all the way up and down
    bool bStands;  // on the shelf's top at the end; else back on the floor
    const char* szOnIt = nullptr;  // a solid standing on the shelf above her, 4 high, or none
    bool bOpened = false;          // that one a gate, unlocked and shrunk away before she jumps
};
void PrintTo(const ShelfCase& c, std::ostream* pOut) { *pOut << c.szName; }

class PlayMovesShelf : public PlayMoves, public ::testing::WithParamInterface<ShelfCase> {};

// The shelf spans 4.5 to 5.5 above the floor, as gardens_02's second shelf does; she is 2 high.
TEST_P(PlayMovesShelf, ARiseThroughItsTopComesDownOntoIt) {
    const ShelfCase& c = GetParam();
    constexpr float kTop = 5.5f;
    std::vector<EntitySpec> entities = {
        {"shelf%pf", CAABB(CVector3(-6, kTop - 1, -2), CVector3(6, kTop, 2)), TopOnlyBlock()}};
    if (c.szOnIt) entities.push_back({c.szOnIt, CAABB(CVector3(-2, kTop, -2), CVector3(2, kTop + 4, 2)), {}});
    BuildOnFloor(entities, 0.0f);
    if (c.bOpened) {
        auto* pGate = m_pMap->First<CEntityLockedArea>(ENTITY_TYPE_LOCKED_AREA);
        ASSERT_NE(pGate, nullptr);
        pGate->Unlock();
        for (int i = 0; i < 60 && pGate->IsClosed(); ++i) {
            Advance(LOCKED_AREA_STEP_MS);
            pGate->Update();
        }
        ASSERT_FALSE(pGate->IsClosed());
    }
    Ticks(2);
    // A Boots jump: 0.15 a tick.
    G_SetCharacterAction(CHARACTER_BOUNCE_JUMP, c.fSpeed, 0.15f);
    g_Character.fJumpHeight = 0.0f;
    g_Character.fJumpMax = c.fApex - 0.05f;
    int nTicks = 0;
    for (; nTicks < 100 && g_Character.nAction == CHARACTER_BOUNCE_JUMP; ++nTicks) Ticks(1);
    const float fTopOfRise = At().y;
    ASSERT_NEAR(c.fApex, fTopOfRise, 0.001f);
    Ticks(60);
    EXPECT_EQ(int{CHARACTER_STAND}, int{g_Character.nAction}) << "from " << fTopOfRise;
    EXPECT_EQ(c.bStands ? kTop : 0.0f, At().y) << "from " << fTopOfRise;
}

// Her feet clear of the top, a whole tick's fall deep in the shelf, waist deep in it (walking or running), only
// her head above it; her head short of the top (she never rose through it). Under a hedge or a closed gate
// standing on the shelf her head stops at the shelf's top: there is no room for her on it, and she comes down
// to the floor. A gate that was opened there stands in her way no more.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayMovesShelf,
    ::testing::Values(ShelfCase{"ClearOfTheTop", 6.0f, 0.0f, true}, ShelfCase{"ATicksFallDeep", 5.25f, 0.0f, true},
                      ShelfCase{"WaistDeep", 4.5f, 0.05f, true}, ShelfCase{"WaistDeepRunning", 4.5f, 0.1f, true},
                      ShelfCase{"OnlyTheHeadAbove", 3.6f, 0.0f, true},
                      ShelfCase{"TheHeadShortOfTheTop", 3.3f, 0.05f, false},
                      ShelfCase{"UnderAHedgeOnIt", 3.6f, 0.0f, false, "hedge%pf"},
                      ShelfCase{"UnderAHedgeOnItWalking", 3.6f, 0.05f, false, "hedge%pf"},
                      ShelfCase{"UnderAGateOnIt", 3.6f, 0.0f, false, "gate%la"},
                      ShelfCase{"UnderAnOpenedGateOnIt", 3.6f, 0.0f, true, "gate%la", true},
                      ShelfCase{"UnderAnOpenedGateOnItWalking", 3.6f, 0.05f, true, "gate%la", true}),
    [](const ::testing::TestParamInfo<ShelfCase>& info) { return std::string(info.param.szName); });

// ----- Put somewhere else after a rise through the shelf -----

struct PlacedCase {
    const char* szName;
    int (*pfnPlace)();  // puts her at the Spawn Point; null: she stays where the rise left her
};
void PrintTo(const PlacedCase& c, std::ostream* pOut) { *pOut << c.szName; }

class PlayMovesPlaced : public PlayMoves, public ::testing::WithParamInterface<PlacedCase> {};

// A level start (as after every map load), a restart after a lost life or a move to a Spawn Point between
// the rise through the shelf and her coming down across its top: the rise is forgotten, and she comes down
// past the top to the floor (she did not rise through it since she was put there).
TEST_P(PlayMovesPlaced, ARiseThroughTheShelfIsForgottenOnceSheIsPutAtASpawnPoint) {
    const PlacedCase& c = GetParam();
    constexpr float kTop = 5.5f;
    BuildOnFloor({{"shelf%pf", CAABB(CVector3(-6, kTop - 1, -2), CVector3(6, kTop, 2)), TopOnlyBlock()},
                  {"start%ps", CAABB(CVector3(19.5f, 0, -0.5f), CVector3(20.5f, 0.01f, 0.5f)), {}}},
                 0.0f);
    ASSERT_EQ(1, G_StartLevel());
    ASSERT_NEAR(20.0f, At().x, 0.001f);
    Place(0.0f, 0.0f);
    Ticks(2);
    // A Boots jump whose top leaves only her head above the shelf.
    G_SetCharacterAction(CHARACTER_BOUNCE_JUMP, 0.0f, 0.15f);
    g_Character.fJumpHeight = 0.0f;
    g_Character.fJumpMax = 3.55f;
    for (int i = 0; i < 100 && g_Character.nAction == CHARACTER_BOUNCE_JUMP; ++i) Ticks(1);
    ASSERT_EQ(int{CHARACTER_FALL}, int{g_Character.nAction});
    if (c.pfnPlace) {
        ASSERT_EQ(1, c.pfnPlace());
        ASSERT_NEAR(20.0f, At().x, 0.001f);
        // Back under the shelf, falling across its top.
        Place(0.0f, 3.6f);
        G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
    }
    Ticks(60);
    EXPECT_EQ(int{CHARACTER_STAND}, int{g_Character.nAction});
    EXPECT_EQ(c.pfnPlace ? 0.0f : kTop, At().y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayMovesPlaced,
    ::testing::Values(PlacedCase{"NotPut", nullptr}, PlacedCase{"ALevelStart", [] { return G_StartLevel(); }},
                      PlacedCase{"ARestart", [] { return G_RestartLevel(); }},
                      PlacedCase{"AMoveToASpawnPoint", [] { return G_MoveCharacterToSpawn(0); }}),
    [](const ::testing::TestParamInfo<PlacedCase>& info) { return std::string(info.param.szName); });

}  // namespace
