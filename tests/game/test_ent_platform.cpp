// Platform and Bounce: parameter blocks, the play rules frame by frame with the collision map following
// the object, run mode, the Bounce's 1/30 s clock and the draw calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/entities/ent_platform.h"
#include "tests/game/ent_fixture.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Eighteen bytes: start, end and rewind wait as 4-byte ints, then the loop, start-on-hit, rewind,
// bind mode, top-only and process-on-create bytes.
std::vector<uint8_t> PlatformBlock(int32_t nStart, int32_t nEnd, int32_t nWait, uint8_t bLoop, uint8_t bStartOnHit,
                                   uint8_t bRewind, uint8_t nBind = 0, uint8_t bTopOnly = 0, uint8_t bProcess = 1) {
    std::vector<uint8_t> b;
    enttest::PutI32(b, nStart);
    enttest::PutI32(b, nEnd);
    enttest::PutI32(b, nWait);
    b.insert(b.end(), {bLoop, bStartOnHit, bRewind, nBind, bTopOnly, bProcess});
    return b;
}

// Twenty-three bytes: the same three ints and three flags as a Platform, then peak and velocity as
// floats. There are no bind, top-only or process bytes.
std::vector<uint8_t> BounceBlock(int32_t nStart, int32_t nEnd, int32_t nWait, uint8_t bLoop, uint8_t bStartOnHit,
                                 uint8_t bRewind, float fPeak, float fVelocity) {
    std::vector<uint8_t> b;
    enttest::PutI32(b, nStart);
    enttest::PutI32(b, nEnd);
    enttest::PutI32(b, nWait);
    b.insert(b.end(), {bLoop, bStartOnHit, bRewind});
    enttest::PutF32(b, fPeak);
    enttest::PutF32(b, fVelocity);
    return b;
}

// Same layout as the other entity tests: the given name, type number and block, with all cells set
// to 1.
Placement Mover(const std::string& sName, uint8_t nType, std::vector<uint8_t> params) {
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = std::move(params);
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
    return p;
}

class PlatformTest : public EntityTest {
protected:
    // Reset runs after the build because process-on-create only takes effect there.
    CEntityPlatform* MakePlatform(std::vector<uint8_t> params) {
        Build({"lift%pf"}, {Mover("lift%pf", 1, std::move(params))});
        CEntityPlatform* pPlatform = First<CEntityPlatform>(ENTITY_TYPE_PLATFORM);
        pPlatform->Reset();
        return pPlatform;
    }

    // The current collision map is the placed one moved by the object's matrix at the frame.
    void ExpectMapAtFrame(CEntity* pEntity, int32_t nFrame) {
        // The bounds are compared for the frame the caller passes, so a map left at an older frame
        // shows as a mismatch.
        CAABB expected = *pEntity->GetPlacedCollisionMap()->GetBounds();
        expected.Transform(*m_model.GetObjectMatrix(pEntity->GetObjectIndex(), nFrame));
        EXPECT_EQ(*pEntity->GetCollisionMap()->GetBounds(), expected) << "frame " << nFrame;
    }
};

// ----- Play tables -----

struct PlatformCase {
    const char* szName;
    std::vector<uint8_t> params;
    int nTouchBefore;  // OnTouch before this update (1-based); 0 = never
    std::vector<int32_t> frames;  // the frame after each update
};

class PlatformPlayTest : public PlatformTest, public ::testing::WithParamInterface<PlatformCase> {};

// A Platform steps once per Update, with no clock and no Cull needed. After each step the
// collision map is checked against the object at the new frame.
TEST_P(PlatformPlayTest, FramesFollowTheRulesAndTheCollisionMapFollowsTheObject) {
    CEntityPlatform* pPlatform = MakePlatform(GetParam().params);
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        if (static_cast<int>(i) + 1 == GetParam().nTouchBefore) pPlatform->OnTouch(0);
        ASSERT_EQ(pPlatform->Update(), VXC_RESULT_OK);
        EXPECT_EQ(pPlatform->GetFrame(), GetParam().frames[i]) << "update " << i + 1;
        ExpectMapAtFrame(pPlatform, pPlatform->GetFrame());
    }
}

// Loop wraps from 4 to 0. With wait 5 the end frame shows for five updates rather than three.
// Without loop or rewind the frame holds at the end. StartOnHit stays at its start until the touch
// before update 3. StartOnHitRewind, once its cycle has rewound to 0, waits there for another
// touch.
INSTANTIATE_TEST_SUITE_P(
    Rules, PlatformPlayTest,
    ::testing::Values(PlatformCase{"Loop", PlatformBlock(0, 4, 0, 1, 0, 0), 0, {1, 2, 3, 4, 0, 1}},
                      // Three updates at the end in all, then back to the start and on again.
                      PlatformCase{"RewindWait0", PlatformBlock(0, 2, 0, 0, 0, 1), 0, {1, 2, 2, 2, 1, 0, 1}},
                      PlatformCase{"RewindWait5", PlatformBlock(0, 2, 5, 0, 0, 1), 0, {1, 2, 2, 2, 2, 2, 1, 0}},
                      PlatformCase{"NoLoopNoRewind", PlatformBlock(1, 3, 0, 0, 0, 0), 0, {2, 3, 3, 3}},
                      PlatformCase{"StartOnHit", PlatformBlock(0, 3, 0, 0, 1, 0), 3, {0, 0, 1, 2, 3, 3, 3}},
                      PlatformCase{"StartOnHitRewind", PlatformBlock(0, 2, 0, 0, 1, 1), 1, {1, 2, 2, 2, 1, 0, 0}}),
    [](const ::testing::TestParamInfo<PlatformCase>& info) { return std::string(info.param.szName); });

// Frames at the ends of the int range step as any other. The object has no key frames there: the
// Platform's step reports the missing key, the frame moves all the same.
struct ExtremeCase {
    const char* szName;
    uint8_t nType;
    std::vector<uint8_t> params;
    bool bTouchFirst;             // a start-on-hit Bounce starts at its start frame once touched
    std::vector<int32_t> frames;  // the frame after each step
};

class MoverExtremeTest : public PlatformTest, public ::testing::WithParamInterface<ExtremeCase> {};

// Each step advances 34 ms, past the Bounce's 1/30 s, and the Cull makes the mover near; the
// Platform steps on every Update regardless.
TEST_P(MoverExtremeTest, FramesStayInTheirRange) {
    const std::string sName = GetParam().nType == ENTITY_TYPE_PLATFORM ? "lift%pf" : "pad%bo";
    Build({sName}, {Mover(sName, GetParam().nType, GetParam().params)});
    CEntity* pMover = m_set.GetTypeEntity(GetParam().nType, 0);
    pMover->Reset();
    pMover->Cull(nullptr, nullptr);
    if (GetParam().bTouchFirst) pMover->OnTouch(0);
    for (size_t i = 0; i < GetParam().frames.size(); ++i) {
        Advance(34);
        pMover->Update();
        const int32_t nFrame = GetParam().nType == ENTITY_TYPE_PLATFORM
                                   ? static_cast<CEntityPlatform*>(pMover)->GetFrame()
                                   : static_cast<CEntityBounce*>(pMover)->GetFrame();
        EXPECT_EQ(nFrame, GetParam().frames[i]) << "step " << i + 1;
    }
}

constexpr int32_t kMax = INT32_MAX;
constexpr int32_t kMin = INT32_MIN;

// Looping from INT32_MAX goes back to the start, INT32_MAX - 1, not past the end. Rewinding at
// INT32_MIN goes no lower. With the end below the start, 0 to INT32_MIN, the frame goes straight
// to INT32_MIN, holds for three steps, returns to 0 and starts again.
INSTANTIATE_TEST_SUITE_P(
    IntRange, MoverExtremeTest,
    ::testing::Values(
        ExtremeCase{"PlatformLoopsAtTheLastFrame", ENTITY_TYPE_PLATFORM, PlatformBlock(kMax - 1, kMax, 0, 1, 0, 0),
                    false, {kMax, kMax - 1, kMax}},
        ExtremeCase{"PlatformHoldsAtTheLastFrame", ENTITY_TYPE_PLATFORM, PlatformBlock(kMax - 1, kMax, 0, 0, 0, 0),
                    false, {kMax, kMax, kMax}},
        ExtremeCase{"PlatformRewindsToTheFirstFrame", ENTITY_TYPE_PLATFORM, PlatformBlock(kMin, kMin + 1, 0, 0, 0, 1),
                    false, {kMin + 1, kMin + 1, kMin + 1, kMin, kMin, kMin + 1}},
        ExtremeCase{"PlatformRewindsFromTheFirstFrame", ENTITY_TYPE_PLATFORM, PlatformBlock(0, kMin, 0, 0, 0, 1),
                    false, {kMin, kMin, kMin, 0, kMin}},
        ExtremeCase{"BounceLoopsAtTheLastFrame", ENTITY_TYPE_BOUNCE, BounceBlock(kMax - 1, kMax, 0, 1, 1, 0, 1.0f, 0.1f),
                    true, {kMax, kMax - 1, kMax}},
        ExtremeCase{"BounceRewindsToTheFirstFrame", ENTITY_TYPE_BOUNCE,
                    BounceBlock(kMin, kMin + 1, 0, 0, 1, 1, 1.0f, 0.1f), true, {kMin + 1, kMin + 1, kMin + 1, kMin, kMin}}),
    [](const ::testing::TestParamInfo<ExtremeCase>& info) { return std::string(info.param.szName); });

// Here the object's translation at frame f is (f, 0, 0). After two updates at frame 2, the
// previous translation is frame 1's, so that step still carries; the held third update leaves
// previous equal to current.
TEST_F(PlatformTest, TouchedPlatformStoppedAtItsEndCarriesNothing) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 2, 0, 0, 1, 0));
    pPlatform->OnTouch(0);
    CVector3 now, before;
    pPlatform->Update();
    pPlatform->Update();
    EXPECT_EQ(pPlatform->GetFrame(), 2);
    EXPECT_EQ(pPlatform->GetTranslation(now), CVector3(2, 0, 0));
    EXPECT_EQ(pPlatform->GetPrevTranslation(before), CVector3(1, 0, 0));  // the last step still carries
    pPlatform->Update();  // held at the end of a touched cycle: the step is gone
    EXPECT_EQ(pPlatform->GetFrame(), 2);
    EXPECT_EQ(pPlatform->GetPrevTranslation(before), pPlatform->GetTranslation(now));
}

// The first step from frame 0 reports previous equal to current, (1, 0, 0), so it moves nothing
// along. From the second step on, the previous translation is the frame before.
TEST_F(PlatformTest, StepFromFrameZeroIsNotCarried) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 3, 0, 1, 0, 0));
    CVector3 now, before;
    pPlatform->Update();  // from frame 0: previous = current
    EXPECT_EQ(pPlatform->GetTranslation(now), CVector3(1, 0, 0));
    EXPECT_EQ(pPlatform->GetPrevTranslation(before), CVector3(1, 0, 0));
    pPlatform->Update();
    EXPECT_EQ(pPlatform->GetTranslation(now), CVector3(2, 0, 0));
    EXPECT_EQ(pPlatform->GetPrevTranslation(before), CVector3(1, 0, 0));
}

// RunFrames(10, 5) sets the frame to 10 at once. The next Update, already past target 5, jumps
// there without applying any key, so the translation and the collision map stay at frame 1's. A
// touch does nothing in run mode.
TEST_F(PlatformTest, RunFramesPastItsTargetJumpsWithoutApplyingAKey) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 4, 0, 1, 0, 0));
    pPlatform->Update();
    pPlatform->RunFrames(10, 5);
    EXPECT_EQ(pPlatform->GetFrame(), 10);
    pPlatform->Update();
    EXPECT_EQ(pPlatform->GetFrame(), 5);
    CVector3 now;
    EXPECT_EQ(pPlatform->GetTranslation(now), CVector3(1, 0, 0));
    ExpectMapAtFrame(pPlatform, 1);
    pPlatform->OnTouch(0);  // ignored in run mode
    pPlatform->Update();
    EXPECT_EQ(pPlatform->GetFrame(), 5);
}

// From 2, each Update adds one frame until target 6 and then holds, with the map following each
// frame.
TEST_F(PlatformTest, RunFramesStepsToItsTargetAndHolds) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 0, 0, 0, 0, 0));
    pPlatform->RunFrames(2, 6);
    for (int32_t nExpected : {3, 4, 5, 6, 6, 6}) {
        ASSERT_EQ(pPlatform->Update(), VXC_RESULT_OK);
        EXPECT_EQ(pPlatform->GetFrame(), nExpected);
        ExpectMapAtFrame(pPlatform, nExpected);
    }
    // A negative start is refused and the frame stays at 6. Reset then leaves run mode and returns
    // to start frame 0.
    pPlatform->RunFrames(-1, 3);  // refused
    EXPECT_EQ(pPlatform->GetFrame(), 6);
    pPlatform->Reset();  // run mode ends
    EXPECT_EQ(pPlatform->GetFrame(), 0);
}

// While stopped, Update still reports OK but the frame stays; once restarted, the platform steps
// again.
TEST_F(PlatformTest, StoppedPlatformDoesNotMove) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 4, 0, 1, 0, 0));
    pPlatform->StopProcessing();
    EXPECT_EQ(pPlatform->Update(), VXC_RESULT_OK);
    EXPECT_EQ(pPlatform->GetFrame(), 0);
    pPlatform->StartProcessing();
    pPlatform->Update();
    EXPECT_EQ(pPlatform->GetFrame(), 1);
}

// The block's last byte is 0, so after Reset the platform is not processing and Update does not
// move it.
TEST_F(PlatformTest, ProcessOnCreateDecidesProcessingAfterReset) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 4, 0, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(pPlatform->IsProcessing(), 0);
    pPlatform->Update();
    EXPECT_EQ(pPlatform->GetFrame(), 0);
}

// The model holds only "lift%pf", so the first placement, "lost%pf", finds no object, and its
// Update, Cull and Draw fail. The second platform, with the map flag cleared, fails Update and
// DrawShadow without stepping or drawing.
TEST_F(PlatformTest, WithoutAMapOrObjectNothingMoves) {
    Build({"lift%pf"}, {Mover("lost%pf", 1, PlatformBlock(0, 4, 0, 1, 0, 0)),
                        Mover("lift%pf", 1, PlatformBlock(0, 4, 0, 1, 0, 0))});
    CEntityPlatform* pUnbound = First<CEntityPlatform>(ENTITY_TYPE_PLATFORM);
    EXPECT_EQ(pUnbound->Update(), VXC_RESULT_FAILED);
    EXPECT_EQ(pUnbound->Cull(nullptr, nullptr), VXC_RESULT_FAILED);
    EXPECT_EQ(pUnbound->Draw(), VXC_RESULT_FAILED);
    CEntityPlatform* pBound = static_cast<CEntityPlatform*>(m_set.GetTypeEntity(ENTITY_TYPE_PLATFORM, 1));
    pBound->Reset();
    g_bMapLoaded = 0;
    EXPECT_EQ(pBound->Update(), VXC_RESULT_FAILED);
    EXPECT_EQ(pBound->GetFrame(), 0);
    EXPECT_EQ(pBound->DrawShadow(), VXC_RESULT_FAILED);
    EXPECT_TRUE(m_recorded.records.empty());
}

TEST_F(PlatformTest, ParameterBlockSizes) {
    // A 17-byte block keeps process on create at 1; a shorter one gives every default.
    std::vector<uint8_t> block = PlatformBlock(2, 7, 4, 1, 1, 1, 2, 1, 0);
    block.pop_back();
    CEntityPlatform* pPlatform = MakePlatform(block);
    EXPECT_EQ(pPlatform->m_nStartFrame, 2);
    EXPECT_EQ(pPlatform->m_nEndFrame, 7);
    EXPECT_EQ(pPlatform->m_nRewindWait, 4);
    EXPECT_EQ(pPlatform->GetBindMode(), PLATFORM_BIND_SLIPPERY);
    EXPECT_EQ(pPlatform->IsTopOnly(), 1);
    EXPECT_EQ(pPlatform->m_bProcessOnCreate, 1);
    EXPECT_TRUE(pPlatform->IsMoving());
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(pPlatform->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    ASSERT_EQ(nSize, PLATFORM_PARAMS_SIZE);
    block.push_back(1);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), block);
    G_GetMemoryManager()->Free(pParams);
}

// ----- Drawing -----

TEST_F(PlatformTest, DrawsAtItsOwnFrameWithTheMapsSolidAndShadowOptions) {
    // With "x" first the platform draws object 1, and two updates bring it to frame 2. The solid
    // draw is at the origin with the map's draw options and no matrix; the shadow is at the same
    // frame with the shadow options.
    Build({"x", "lift%pf"}, {Mover("lift%pf", 1, PlatformBlock(0, 4, 0, 1, 0, 0))});
    CEntityPlatform* pPlatform = First<CEntityPlatform>(ENTITY_TYPE_PLATFORM);
    pPlatform->Reset();
    pPlatform->Update();
    pPlatform->Update();
    ASSERT_EQ(pPlatform->Cull(nullptr, nullptr), VXC_RESULT_OK);
    // DrawEntity(0, 0) records the solid draw and DrawEntity(0, 1) records the shadow.
    ASSERT_EQ(m_set.DrawEntity(0, 0), VXC_RESULT_OK);
    ASSERT_EQ(m_set.DrawEntity(0, 1), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 2u);
    const VX_DRAW_RECORD_TYPE& solid = m_recorded.records[0];
    EXPECT_EQ(solid.nKind, VX_DRAW_RECORD_OBJECT);
    EXPECT_EQ(solid.pModel, &m_model);
    EXPECT_EQ(solid.nObject, 1);
    EXPECT_EQ(solid.nFrame, 2);
    EXPECT_EQ(solid.position, CVector3(0, 0, 0));
    EXPECT_EQ(solid.pOptions, m_pMap->GetDrawOptions());
    EXPECT_EQ(solid.bHasMatrix, 0);
    const VX_DRAW_RECORD_TYPE& shadow = m_recorded.records[1];
    EXPECT_EQ(shadow.nKind, VX_DRAW_RECORD_OBJECT_SHADOW);
    EXPECT_EQ(shadow.nFrame, 2);
    EXPECT_EQ(shadow.pOptions, m_pMap->GetShadowDrawOptions());
}

// Outside both frustums the platform is neither seen nor shadowed, yet it stays near, and Draw
// draws nothing. A frustum around the origin, given alone, makes it visible again.
TEST_F(PlatformTest, OutOfViewPlatformIsCulledButStaysNear) {
    CEntityPlatform* pPlatform = MakePlatform(PlatformBlock(0, 4, 0, 1, 0, 0));
    const CFrustum far = enttest::BoxFrustum(CVector3(100, 100, 100), CVector3(200, 200, 200));
    ASSERT_EQ(pPlatform->Cull(&far, &far), VXC_RESULT_OK);
    EXPECT_EQ(pPlatform->IsVisible(), 0);
    EXPECT_EQ(pPlatform->IsShadowVisible(), 0);
    EXPECT_EQ(pPlatform->IsNearView(), 1);
    EXPECT_EQ(pPlatform->Draw(), VXC_RESULT_OK);
    EXPECT_TRUE(m_recorded.records.empty());
    const CFrustum around = enttest::BoxFrustum(CVector3(-5, -5, -5), CVector3(5, 5, 5));
    pPlatform->Cull(&around, nullptr);
    EXPECT_EQ(pPlatform->IsVisible(), 1);
}

// ----- Bounce -----

TEST_F(PlatformTest, BounceWithEqualFramesIsAlwaysReadyAndNeverCarries) {
    // With equal start and end, every Update after a touch leaves it ready at frame 0 with
    // previous equal to current, so it never carries. Peak and velocity come from the block's two
    // floats.
    Build({"pad%bo"}, {Mover("pad%bo", 11, BounceBlock(3, 3, 0, 0, 0, 0, 4.0f, 0.25f))});
    CEntityBounce* pBounce = First<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    EXPECT_FLOAT_EQ(pBounce->GetPeak(), 4.0f);
    EXPECT_FLOAT_EQ(pBounce->GetVelocity(), 0.25f);
    pBounce->Cull(nullptr, nullptr);
    for (int i = 0; i < 5; ++i) {
        pBounce->OnTouch(0);
        enttest::EntityTest::Advance(40);
        ASSERT_EQ(pBounce->Update(), VXC_RESULT_OK);
        EXPECT_TRUE(pBounce->IsReady());
        CVector3 now, before;
        EXPECT_EQ(pBounce->GetPrevTranslation(before), pBounce->GetTranslation(now));
        EXPECT_EQ(pBounce->GetFrame(), 0);
    }
}

// Before its first Cull the Bounce is not near and does not step. After that a step needs 34 ms
// since the last one, 33 being too few. An Update with no time passed takes no step and sets the
// previous translation to the current one. The six 34 ms steps then hold at end 2 three times,
// rewind through 1 to 0, and are ready from 0 on.
TEST_F(PlatformTest, BounceStepsOnceEveryThirtiethOfASecond) {
    Build({"pad%bo"}, {Mover("pad%bo", 11, BounceBlock(0, 2, 0, 0, 0, 1, 1.0f, 0.1f))});
    CEntityBounce* pBounce = First<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    pBounce->Update();
    EXPECT_EQ(pBounce->GetFrame(), 0);  // not culled yet: not near
    pBounce->Cull(nullptr, nullptr);
    Advance(33);  // below 1/30 s
    pBounce->Update();
    EXPECT_EQ(pBounce->GetFrame(), 0);
    Advance(1);
    pBounce->Update();
    EXPECT_EQ(pBounce->GetFrame(), 1);
    CVector3 now, before;
    EXPECT_EQ(pBounce->GetTranslation(now), CVector3(1, 0, 0));
    EXPECT_EQ(pBounce->GetPrevTranslation(before), CVector3(0, 0, 0));
    ExpectMapAtFrame(pBounce, 1);
    pBounce->Update();  // no time passed: no step, nothing carried
    EXPECT_EQ(pBounce->GetPrevTranslation(before), CVector3(1, 0, 0));
    // To the end (not ready there without loop), three held steps, then the rewind.
    std::vector<int32_t> frames;
    std::vector<bool> ready;
    for (int i = 0; i < 6; ++i) {
        Advance(34);
        pBounce->Update();
        frames.push_back(pBounce->GetFrame());
        ready.push_back(pBounce->IsReady());
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{2, 2, 2, 1, 0, 1}));
    EXPECT_EQ(ready, (std::vector<bool>{false, false, false, false, true, true}));
}

// Start-on-hit with rewind, 0 .. 1: no step until touched. A touch before every Update holds it at
// end 1 instead of rewinding, and Reset leaves the frame where it is.
TEST_F(PlatformTest, BounceTouchedAgainAndAgainHoldsAtItsEnd) {
    Build({"pad%bo"}, {Mover("pad%bo", 11, BounceBlock(0, 1, 0, 0, 1, 1, 1.0f, 0.1f))});
    CEntityBounce* pBounce = First<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    pBounce->Cull(nullptr, nullptr);
    Advance(40);
    pBounce->Update();
    EXPECT_EQ(pBounce->GetFrame(), 0);  // waits for a touch
    for (int i = 0; i < 8; ++i) {
        pBounce->OnTouch(0);
        Advance(40);
        pBounce->Update();
    }
    EXPECT_EQ(pBounce->GetFrame(), 1);
    pBounce->Reset();  // only the clock restarts
    EXPECT_EQ(pBounce->GetFrame(), 1);
}

// A 24-byte block, one byte over 23, is refused whole, so the end frame and the peak stay 0.
TEST_F(PlatformTest, BounceBlockMustBeExactlyTwentyThreeBytes) {
    std::vector<uint8_t> block = BounceBlock(1, 5, 2, 1, 1, 1, 3.0f, 0.2f);
    block.push_back(0);
    Build({"pad%bo"}, {Mover("pad%bo", 11, block)});
    CEntityBounce* pBounce = First<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    EXPECT_EQ(pBounce->m_nEndFrame, 0);
    EXPECT_FLOAT_EQ(pBounce->GetPeak(), 0.0f);
}

// Unlike the Platform's, the Bounce's shadow is drawn with the map's solid draw options.
TEST_F(PlatformTest, BounceDrawsItsShadowWithTheSolidOptions) {
    Build({"pad%bo"}, {Mover("pad%bo", 11, BounceBlock(0, 0, 0, 0, 0, 0, 1.0f, 0.1f))});
    CEntityBounce* pBounce = First<CEntityBounce>(ENTITY_TYPE_BOUNCE);
    pBounce->Cull(nullptr, nullptr);
    pBounce->DrawShadow();
    ASSERT_EQ(m_recorded.records.size(), 1u);
    EXPECT_EQ(m_recorded.records[0].nKind, VX_DRAW_RECORD_OBJECT_SHADOW);
    EXPECT_EQ(m_recorded.records[0].pOptions, m_pMap->GetDrawOptions());
}

}  // namespace
