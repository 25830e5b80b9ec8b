// Hurt and Float: their blocks, the Hurt following its animated object while near, the Float's bubble
// column (height, start points, count) and their draws.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/entities/ent_hurt_float.h"
#include "tests/game/ent_damaged.h"
#include "tests/game/ent_fixture.h"
#include "tests/game/ent_services_fake.h"

using enttest::EntityTest;
using enttest::Placement;

namespace {

// Builds a placement with the given name, type number and parameter block, with all three cells
// set to 1.
Placement Area(const std::string& sName, uint8_t nType, std::vector<uint8_t> params) {
    Placement p;
    p.sName = sName;
    p.nType = nType;
    p.params = std::move(params);
    p.anCells[0] = p.anCells[1] = p.anCells[2] = 1;
    return p;
}

// Five bytes: the 4-byte float value, then the type byte.
std::vector<uint8_t> HurtBlock(float fValue, uint8_t nType) {
    std::vector<uint8_t> b;
    enttest::PutF32(b, fValue);
    b.push_back(nType);
    return b;
}

// Thirteen bytes: rise speed, bubble count as a 4-byte int, extension, then the suck-up byte.
std::vector<uint8_t> FloatBlock(float fSpeed, uint32_t nBubbles, float fExtension, uint8_t bSuckUp) {
    std::vector<uint8_t> b;
    enttest::PutF32(b, fSpeed);
    enttest::PutI32(b, static_cast<int32_t>(nBubbles));
    enttest::PutF32(b, fExtension);
    b.push_back(bSuckUp);
    return b;
}

class HurtFloatTest : public EntityTest {
protected:
    // Held for the whole of each test.
    enttest::ScopedServices m_services;
};

// Only a block of exactly five bytes is read; one byte short or one byte long leaves value 0 and
// HURT_TYPE_POINTS. Type byte 2 reads as HURT_TYPE_AUTO_KILL, and the good block saves back
// unchanged.
TEST_F(HurtFloatTest, HurtReadsOnlyAFiveByteBlock) {
    std::vector<uint8_t> four = HurtBlock(7.5f, 2);
    four.pop_back();
    std::vector<uint8_t> six = HurtBlock(7.5f, 2);
    six.push_back(0);
    Build({"a%hu", "b%hu", "c%hu"}, {Area("a%hu", 10, HurtBlock(7.5f, 2)), Area("b%hu", 10, four), Area("c%hu", 10, six)});
    const CEntityHurt* pGood = First<CEntityHurt>(ENTITY_TYPE_HURT);
    EXPECT_FLOAT_EQ(pGood->GetValue(), 7.5f);
    EXPECT_EQ(pGood->GetHurtType(), HURT_TYPE_AUTO_KILL);
    for (int i = 1; i <= 2; ++i) {
        // Hurts are indexed in placement order, so 1 and 2 are the short and the long block.
        const CEntityHurt* pBad = static_cast<CEntityHurt*>(m_set.GetTypeEntity(ENTITY_TYPE_HURT, i));
        EXPECT_FLOAT_EQ(pBad->GetValue(), 0.0f);
        EXPECT_EQ(pBad->GetHurtType(), HURT_TYPE_POINTS);
    }
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(First<CEntityHurt>(ENTITY_TYPE_HURT)->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), HurtBlock(7.5f, 2));
    G_GetMemoryManager()->Free(pParams);
}

// After a Cull with no frustums the Hurt is near. While near, each Update moves its collision map
// with object 0 at the model's current frame.
TEST_F(HurtFloatTest, AnimatedHurtMovesItsCollisionMapOnlyWhileNear) {
    Build({"spikes%hu"}, {Area("spikes%hu", 10, HurtBlock(1.0f, 0))});
    CEntityHurt* pHurt = First<CEntityHurt>(ENTITY_TYPE_HURT);
    ASSERT_EQ(pHurt->Cull(nullptr, nullptr), VXC_RESULT_OK);
    EXPECT_EQ(pHurt->IsNearView(), 1);
    // Object 0 is now at frame 3, so it stands at x = 3.
    m_model.SetObjectFrame(0, 3);
    ASSERT_EQ(pHurt->Update(), VXC_RESULT_OK);
    // The object stands at x = frame: the box (-1 .. 1) moved to 2 .. 4.
    EXPECT_FLOAT_EQ(pHurt->GetCollisionMap()->GetBounds()->min.x, 2.0f);
    EXPECT_FLOAT_EQ(pHurt->GetCollisionMap()->GetBounds()->max.x, 4.0f);
    // The Hurt is far now. The jump to frame 7 would give a box of 6 .. 8, but the box stays at 2
    // .. 4.
    pHurt->SetNearView(0);
    m_model.SetObjectFrame(0, 7);
    pHurt->Update();
    EXPECT_FLOAT_EQ(pHurt->GetCollisionMap()->GetBounds()->min.x, 2.0f);
    // Drawn at its own set frame (-1) with the map's options; the shadow with the shadow options.
    ASSERT_EQ(pHurt->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(pHurt->DrawShadow(), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 2u);
    // The solid draw asks for frame -1.
    EXPECT_EQ(m_recorded.records[0].nFrame, -1);
    EXPECT_EQ(m_recorded.records[0].pOptions, m_pMap->GetDrawOptions());
    EXPECT_EQ(m_recorded.records[1].nKind, VX_DRAW_RECORD_OBJECT_SHADOW);
    EXPECT_EQ(m_recorded.records[1].pOptions, m_pMap->GetShadowDrawOptions());
}

// A 3-byte block is not read, so the second Float keeps speed 0.05, 24 bubbles, no extension and
// suck-up on. Each Float's particle count equals its bubble count.
TEST_F(HurtFloatTest, FloatDefaultsAndItsBlock) {
    Build({"a%fl", "b%fl"}, {Area("a%fl", 8, FloatBlock(0.2f, 40, 1.5f, 0)), Area("b%fl", 8, {1, 2, 3})});
    const CEntityFloat* pRead = First<CEntityFloat>(ENTITY_TYPE_FLOAT);
    EXPECT_FLOAT_EQ(pRead->GetRiseSpeed(), 0.2f);
    EXPECT_EQ(pRead->GetBubbles(), 40u);
    EXPECT_FLOAT_EQ(pRead->GetExtension(), 1.5f);
    EXPECT_EQ(pRead->IsSuckUp(), 0);
    EXPECT_EQ(pRead->GetParticles()->GetCount(), 40u);
    const CEntityFloat* pDefault = static_cast<CEntityFloat*>(m_set.GetTypeEntity(ENTITY_TYPE_FLOAT, 1));
    EXPECT_FLOAT_EQ(pDefault->GetRiseSpeed(), 0.05f);
    EXPECT_EQ(pDefault->GetBubbles(), 24u);
    EXPECT_FLOAT_EQ(pDefault->GetExtension(), 0.0f);
    EXPECT_EQ(pDefault->IsSuckUp(), 1);
    ENTITY_PARAMS_TYPE* pParams = nullptr;
    uint16_t nSize = 0;
    ASSERT_EQ(First<CEntityFloat>(ENTITY_TYPE_FLOAT)->SaveParams(&pParams, &nSize), VXC_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(pParams, pParams + nSize), FloatBlock(0.2f, 40, 1.5f, 0));
    G_GetMemoryManager()->Free(pParams);
}

class FloatBubbleCount : public HurtFloatTest, public ::testing::WithParamInterface<std::pair<uint32_t, uint32_t>> {};

// Counts from 1 to 9999 are kept; 0, 100000 and 0xFFFFFFFF all fall back to 24, for the bubbles
// and the particles alike.
TEST_P(FloatBubbleCount, OutsideOneToNineThousandNineHundredNinetyNineGivesTheDefault) {
    Build({"a%fl"}, {Area("a%fl", 8, FloatBlock(0.1f, GetParam().first, 0.0f, 1))});
    EXPECT_EQ(First<CEntityFloat>(ENTITY_TYPE_FLOAT)->GetBubbles(), GetParam().second);
    EXPECT_EQ(First<CEntityFloat>(ENTITY_TYPE_FLOAT)->GetParticles()->GetCount(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Counts, FloatBubbleCount,
                         ::testing::Values(std::make_pair(0u, 24u), std::make_pair(100000u, 24u),
                                           std::make_pair(0xFFFFFFFFu, 24u), std::make_pair(1u, 1u),
                                           std::make_pair(9999u, 9999u)));

class FloatColumn : public HurtFloatTest, public ::testing::WithParamInterface<float> {};

// The box spans x 2 .. 6, y 1 .. 4 and z 0 .. 2. Bubbles start within half the 4-unit width of the
// centre, so -2 .. 2, and may rise the 3-unit height plus the extension: 3.0 or 5.5 here.
TEST_P(FloatColumn, BubblesRiseFromTheBottomCentreToTheBoxHeightPlusTheExtension) {
    const float fExtension = GetParam();
    Placement p = Area("column%fl", 8, FloatBlock(0.1f, 32, fExtension, 1));
    p.box = CAABB(CVector3(2, 1, 0), CVector3(6, 4, 2));  // 4 wide, 3 high
    Build({"column%fl"}, {p});
    CEntityFloat* pFloat = First<CEntityFloat>(ENTITY_TYPE_FLOAT);
    EXPECT_FLOAT_EQ(pFloat->GetRiseSettings().fMaxDistance, 3.0f + fExtension);
    EXPECT_FLOAT_EQ(pFloat->GetRiseSettings().offsetXZ.min, -2.0f);
    EXPECT_FLOAT_EQ(pFloat->GetRiseSettings().offsetXZ.max, 2.0f);

    pFloat->Reset();
    ASSERT_EQ(pFloat->Cull(nullptr, nullptr), VXC_RESULT_OK);
    // 10001 ms is past every bubble's release wait, so each live bubble is checked at its start:
    // within the xz offset and less than 0.3 above the bottom.
    Advance(10001);  // every bubble's release wait has passed
    pFloat->Update();
    const VX_PARTICLE_TYPE* pBubbles = pFloat->GetParticles()->GetParticles();
    for (unsigned int i = 0; i < pFloat->GetParticles()->GetCount(); ++i) {
        if (!pBubbles[i].bAlive) continue;
        EXPECT_LE(std::fabs(pBubbles[i].position.x), 2.0f);
        EXPECT_LT(pBubbles[i].position.y, 0.3f);
    }
    // Many steps later no bubble is above the column's top.
    float fHighest = 0.0f;
    // 400 steps of 17 ms make 6.8 s. No live bubble reaches the top, yet the highest gets within
    // 0.3 of it, so the bubbles use the column's full height.
    for (int s = 0; s < 400; ++s) {
        Advance(17);
        pFloat->Update();
        for (unsigned int i = 0; i < pFloat->GetParticles()->GetCount(); ++i) {
            if (!pBubbles[i].bAlive) continue;
            EXPECT_LT(pBubbles[i].position.y, 3.0f + fExtension);
            if (pBubbles[i].position.y > fHighest) fHighest = pBubbles[i].position.y;
        }
    }
    EXPECT_GT(fHighest, 3.0f + fExtension - 0.3f);

    // The particles are drawn once, at the box's centre in x and z and at its bottom in y: (4, 1,
    // 1).
    ASSERT_EQ(pFloat->Draw(), VXC_RESULT_OK);
    ASSERT_EQ(m_recorded.records.size(), 1u);
    EXPECT_EQ(m_recorded.records[0].nKind, VX_DRAW_RECORD_PARTICLES);
    EXPECT_FLOAT_EQ(m_recorded.records[0].position.x, 4.0f);
    EXPECT_FLOAT_EQ(m_recorded.records[0].position.y, 1.0f);
    EXPECT_FLOAT_EQ(m_recorded.records[0].position.z, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Extensions, FloatColumn, ::testing::Values(0.0f, 2.5f));

// A frustum far from the box makes the Float far and unseen, while its shadow flag stays 1. While
// far it draws nothing.
TEST_F(HurtFloatTest, FloatStepsOnlyWhileNearAndACopyRunsOnItsOwnSettings) {
    Build({"a%fl"}, {Area("a%fl", 8, FloatBlock(0.1f, 8, 0.0f, 1))});
    CEntityFloat* pFloat = First<CEntityFloat>(ENTITY_TYPE_FLOAT);
    const CFrustum away = enttest::BoxFrustum(CVector3(500, 500, 500), CVector3(501, 501, 501));
    ASSERT_EQ(pFloat->Cull(&away, &away), VXC_RESULT_OK);
    EXPECT_EQ(pFloat->IsNearView(), 0);
    EXPECT_EQ(pFloat->IsVisible(), 0);
    EXPECT_EQ(pFloat->IsShadowVisible(), 1);
    EXPECT_EQ(pFloat->Draw(), VXC_RESULT_OK);
    EXPECT_TRUE(m_recorded.records.empty());

    // The copy gets its own particle system, holding the same eight particles, whose function
    // settings point at the copy's rise settings rather than the original's.
    CEntitySet copy;
    copy = m_set;
    const CEntityFloat* pCopy = static_cast<CEntityFloat*>(copy.GetTypeEntity(ENTITY_TYPE_FLOAT, 0));
    ASSERT_NE(pCopy->GetParticles(), pFloat->GetParticles());
    EXPECT_EQ(pCopy->GetParticles()->GetFuncSettings(), &pCopy->GetRiseSettings());
    EXPECT_EQ(pCopy->GetParticles()->GetCount(), 8u);
}

}  // namespace

namespace {

// Shared damaged-block runs on each kind's well-formed block.
TEST_F(HurtFloatTest, DamagedBlocksLoad) {
    enttest::RunAllDamaged("spikes%hu", ENTITY_TYPE_HURT, HurtBlock(3.0f, 1));
    enttest::RunAllDamaged("column%fl", ENTITY_TYPE_FLOAT, FloatBlock(0.1f, 30, 1.0f, 1));
}

}  // namespace
