// The character's animation tracks, the turn along the track and the body box, stepped on the core clock
// one world tick (17 ms) at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/vxc_memory.h"
#include "game/world/world_map.h"
#include "tests/game/test_play_char_fixture.h"

namespace {

using chartest::CharacterTest;

constexpr uint64_t TICK_MS = 17;

class CharacterAnimation : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        ASSERT_EQ(1, LoadCharacter());
        G_UpdateCharacterAnimation();  // starts the update's clocks
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Advance(TICK_MS);
            G_UpdateCharacterAnimation();
        }
    }
    const CHARACTER_ANIM_TRACK_TYPE& Track(int32_t n) { return g_CharacterAnimation.aTracks[n]; }
};

TEST_F(CharacterAnimation, AJumpHoldsItsLastFrameAndAWalkWraps) {
    G_SetCharacterAnimation(CHAR_ANIM_JUMP);
    EXPECT_EQ(174, Track(CHARACTER_TRACK_HEAD).nFrame);
    Tick(2 * 40);
    for (int32_t n = 0; n < CHARACTER_TRACK_COUNT; ++n) EXPECT_EQ(190, Track(n).nFrame) << n;

    G_SetCharacterAnimation(CHAR_ANIM_WALK);
    g_CharacterAnimation.aTracks[CHARACTER_TRACK_HEAD].nFrame = 60;
    g_CharacterAnimation.aTracks[CHARACTER_TRACK_LEG].nFrame = 60;
    Tick(2);
    // The head track shows the last frame, the legs wrap on reaching it.
    EXPECT_EQ(61, Track(CHARACTER_TRACK_HEAD).nFrame);
    EXPECT_EQ(2, Track(CHARACTER_TRACK_LEG).nFrame);
    Tick(2);
    EXPECT_EQ(2, Track(CHARACTER_TRACK_HEAD).nFrame);
    EXPECT_EQ(1, Track(CHARACTER_TRACK_HEAD).nLoops);
    EXPECT_EQ(3, Track(CHARACTER_TRACK_LEG).nFrame);
}

TEST_F(CharacterAnimation, LegsFollowTheRunSpeed) {
    struct Row {
        float fSpeed;
        int nFramesIn20Ticks;
    };
    // At the top speed one frame per 1/30 s; below it one per world tick once the first 1/30 s step (the
    // second tick) has filled the run-step counter: ticks 3 to 20.
    const Row rows[] = {{0.12f, 10}, {0.05f, 18}, {0.1f, 18}};
    for (const Row& row : rows) {
        G_SetCharacterAction(CHARACTER_RUN, row.fSpeed, 0.0f);
        G_SetCharacterAnimation(CHAR_ANIM_RUN);
        g_CharacterAnimation.nLegRunSteps = 0;
        const int32_t nStart = Track(CHARACTER_TRACK_LEG).nFrame;
        Tick(20);
        EXPECT_EQ(row.nFramesIn20Ticks, Track(CHARACTER_TRACK_LEG).nFrame - nStart) << row.fSpeed;
    }
}

TEST_F(CharacterAnimation, DuckingLowersTheBoxTopAndRidingTurnsTheRideFrameBox) {
    G_GetCharacterMovement()->current.vPosition = CVector3(5.0f, 1.0f, 0.0f);
    const BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();

    G_UpdateCharacterAnimation();
    EXPECT_NEAR(1.0f + vxtest::CHAR_SCENE_HIT_HEIGHT, pBody->worldBox.max.y, 1e-4);

    G_SetCharacterAction(CHARACTER_DUCK, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();
    EXPECT_NEAR(1.0f + vxtest::CHAR_SCENE_HIT_HEIGHT - 0.65f, pBody->worldBox.max.y, 1e-4);
    EXPECT_NEAR(1.0f, pBody->worldBox.min.y, 1e-4);
    EXPECT_NEAR(5.0f - vxtest::CHAR_SCENE_HIT_HALF_X, pBody->worldBox.min.x, 1e-4);

    // Facing right turns by 1.57077: the box's x and z extents swap; frame 231 lifts it by 0.2.
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();
    G_SetCharacterAction(CHARACTER_RIDE, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();
    EXPECT_NEAR(2.0f * vxtest::CHAR_SCENE_HIT_HALF_Z, pBody->worldBox.max.x - pBody->worldBox.min.x, 1e-3);
    EXPECT_NEAR(2.0f * vxtest::CHAR_SCENE_HIT_HALF_X, pBody->worldBox.max.z - pBody->worldBox.min.z, 1e-3);
    EXPECT_NEAR(1.2f, pBody->worldBox.min.y, 1e-3);

    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();
    EXPECT_NEAR(1.0f + vxtest::CHAR_SCENE_HIT_HEIGHT, pBody->worldBox.max.y, 1e-4);
    EXPECT_NEAR(2.0f * vxtest::CHAR_SCENE_HIT_HALF_X, pBody->worldBox.max.x - pBody->worldBox.min.x, 1e-3);
}

// A one-sector map whose track is the two points given.
class CharacterOnTrack : public CharacterAnimation {
protected:
    void Build(const CVector3& a, const CVector3& b) {
        VMP_FILE_TYPE d = {};
        d.nSectorCount = 1;
        d.pSectors = static_cast<CAABB*>(G_GetMemoryManager()->AllocArray(sizeof(CAABB), 1));
        d.pSectors[0] = CAABB(CVector3(-50, -50, -50), CVector3(50, 50, 50));
        d.nTrackCount = 2;
        d.pPointCounts = static_cast<uint16_t*>(G_GetMemoryManager()->AllocArray(sizeof(uint16_t), 2));
        d.ppTrackPoints = static_cast<CVector3**>(G_GetMemoryManager()->AllocArray(sizeof(CVector3*), 2));
        d.pPointCounts[1] = 2;
        d.ppTrackPoints[1] = static_cast<CVector3*>(G_GetMemoryManager()->AllocArray(sizeof(CVector3), 2));
        d.ppTrackPoints[1][0] = a;
        d.ppTrackPoints[1][1] = b;
        m_pMap = std::make_unique<CGameMap>();
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        G_FreeVMP(&d);
        g_pGameMap = m_pMap.get();
        ASSERT_EQ(1, m_pMap->PlaceOnTrack((a + b) * 0.5f, 3.0f, G_GetCharacterMovement(), 0));
    }
    void TearDown() override {
        g_pGameMap = nullptr;
        CharacterAnimation::TearDown();
    }
    std::unique_ptr<CGameMap> m_pMap;
};

TEST_F(CharacterOnTrack, TheYawFollowsTheSegmentByTheZOrderOfItsPoints) {
    struct Row {
        CVector3 a, b;
        bool bFacingRight;
        float fYaw;
    };
    const float q = 0.785398f;  // the segment's angle from +x
    const Row rows[] = {
        {CVector3(0, 0, 0), CVector3(10, 0, -10), true, 1.57077f + q},    // first point has the larger z
        {CVector3(0, 0, 0), CVector3(10, 0, 10), true, 1.57077f - q},
        {CVector3(0, 0, 0), CVector3(10, 0, 10), false, -1.57077f - q},
        {CVector3(0, 0, 0), CVector3(10, 0, 0), false, -1.57077f},
    };
    for (const Row& row : rows) {
        Build(row.a, row.b);
        g_Character.bFacingRight = row.bFacingRight;
        G_UpdateCharacterAnimation();
        CMatrix expected;
        G_SetupRotateY(expected, row.fYaw);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected.m[i], g_CharacterAnimation.rotation.m[i], 1e-4) << i;
    }
}

}  // namespace
