// LockedArea: unlocking, shrinking in steps of at least 17 ms while near, the shrink matrix, reset.
#include <gtest/gtest.h>

#include "game/entities/ent_locked_area.h"
#include "tests/game/ent_fixture.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Object "x" comes first, so the area binds to the model's object 1. It is placed with type number
// 19 and no parameters.
class LockedAreaTest : public EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        Placement p;
        p.sName = "wall%la";
        p.nType = 19;
        Build({"x", "wall%la"}, {p});
        m_pArea = First<CEntityLockedArea>(ENTITY_TYPE_LOCKED_AREA);
    }

    CEntityLockedArea* m_pArea = nullptr;
};

// Once unlocked and near, each 17 ms Update takes 0.02 off the scale. After 49 steps the scale is
// 0.02, and the 50th step reaches 0 and opens the area.
TEST_F(LockedAreaTest, UnlockedInViewOpensAfterFiftySteps) {
    EXPECT_TRUE(m_pArea->IsLocked());
    EXPECT_TRUE(m_pArea->IsClosed());
    m_pArea->Cull(nullptr, nullptr);
    m_pArea->Unlock();
    EXPECT_FALSE(m_pArea->IsLocked());
    for (int i = 1; i <= 49; ++i) {
        Advance(17);
        m_pArea->Update();
        EXPECT_EQ(m_pArea->GetState(), LOCKED_AREA_OPENING) << i;
    }
    EXPECT_NEAR(m_pArea->GetScale(), 0.02f, 1e-5f);
    Advance(17);
    m_pArea->Update();
    EXPECT_EQ(m_pArea->GetState(), LOCKED_AREA_OPEN);
    EXPECT_EQ(m_pArea->GetScale(), 0.0f);
    EXPECT_FALSE(m_pArea->IsClosed());
    // Once open, Unlock changes nothing, Draw draws nothing, and Reset locks the area again at
    // full scale.
    m_pArea->Unlock();  // an open area stays open
    EXPECT_EQ(m_pArea->GetState(), LOCKED_AREA_OPEN);
    m_pArea->Draw();
    EXPECT_TRUE(m_recorded.records.empty());
    m_pArea->Reset();
    EXPECT_TRUE(m_pArea->IsLocked());
    EXPECT_EQ(m_pArea->GetScale(), 1.0f);
}

// A step needs 17 ms since the last step, so 16 ms ticks step on every second tick. The 15 ms left
// over at 32 ms are not kept, so tick 3 does not step, and the scale after tick i is 1 - 0.02 * (i
// / 2).
TEST_F(LockedAreaTest, SixteenMillisecondTicksStepEverySecondTick) {
    m_pArea->Cull(nullptr, nullptr);
    m_pArea->Unlock();
    for (int i = 1; i <= 6; ++i) {
        Advance(16);
        m_pArea->Update();
        EXPECT_NEAR(m_pArea->GetScale(), 1.0f - 0.02f * static_cast<float>(i / 2), 1e-5f) << i;
    }
}

// The second frustum decides whether the area is near. While far, no Update shrinks it; once near,
// one 20 ms Update takes exactly one 0.02 step.
TEST_F(LockedAreaTest, FarAreaDoesNotShrink) {
    const CFrustum far = enttest::BoxFrustum(CVector3(100, 100, 100), CVector3(200, 200, 200));
    m_pArea->Cull(nullptr, &far);
    EXPECT_EQ(m_pArea->IsNearView(), 0);
    m_pArea->Unlock();
    for (int i = 0; i < 5; ++i) {
        Advance(20);
        m_pArea->Update();
    }
    EXPECT_EQ(m_pArea->GetScale(), 1.0f);
    m_pArea->Cull(nullptr, nullptr);  // comes near
    Advance(20);
    m_pArea->Update();
    EXPECT_NEAR(m_pArea->GetScale(), 0.98f, 1e-6f);
}

// While locked the area draws once, with no matrix, at the map's frame, and casts no shadow. After
// 25 steps the scale is 0.5, and the draw carries a matrix that scales by s about the object's
// centre c.
TEST_F(LockedAreaTest, DrawsWholeWhileLockedAndShrunkAboutItsCentreWhileOpening) {
    m_pArea->Cull(nullptr, nullptr);
    ASSERT_EQ(m_pArea->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_pArea->DrawShadow(), VXC_RESULT_OK);  // casts no shadow
    ASSERT_EQ(m_recorded.records.size(), 1u);
    EXPECT_EQ(m_recorded.records[0].bHasMatrix, 0);
    EXPECT_EQ(m_recorded.records[0].nFrame, m_pMap->GetFrame());
    m_pArea->Unlock();
    for (int i = 0; i < 25; ++i) {
        Advance(17);
        m_pArea->Update();
    }
    ASSERT_NEAR(m_pArea->GetScale(), 0.5f, 1e-5f);
    ASSERT_EQ(m_pArea->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 2u);
    const VX_DRAW_RECORD_TYPE& shrunk = m_recorded.records[1];
    ASSERT_EQ(shrunk.bHasMatrix, 1);
    EXPECT_EQ(shrunk.pOptions, m_pMap->GetDrawOptions());
    // Object 1 sits at (0, 0, 10) at frame 0: half size about that centre.
    const CVector3 c = m_model.GetObjectAABB(1, m_pMap->GetFrame()).GetCenter();
    const float s = m_pArea->GetScale();
    EXPECT_FLOAT_EQ(shrunk.matrix[0], s);
    EXPECT_FLOAT_EQ(shrunk.matrix[5], s);
    EXPECT_FLOAT_EQ(shrunk.matrix[10], s);
    // The translation c - c * s keeps the centre fixed: with c.z = 10 and s = 0.5 it is 5.
    EXPECT_FLOAT_EQ(shrunk.matrix[12], c.x - c.x * s);
    EXPECT_FLOAT_EQ(shrunk.matrix[13], c.y - c.y * s);
    EXPECT_FLOAT_EQ(shrunk.matrix[14], c.z - c.z * s);
    EXPECT_NEAR(c.z, 10.0f, 1e-5f);
}

}  // namespace
