// Fog as drawn: a white square at a known distance in front of the eye, under each kind of fog, blends into
// the fog's colour by the fraction that kind and its numbers give.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/test_render_fixture.h"

namespace {

struct FogCase {
    const char* szName;
    VX_FOG_TYPE fog;
    float fWhite;  // the share of the square's white left at the distance below
};

constexpr float kDistance = 20.0f;

class RenderFog : public RenderTest, public ::testing::WithParamInterface<FogCase> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(320, 240), VXC_RESULT_OK);
        m_pRenderer->DispRestore();
    }
};

TEST_P(RenderFog, TheSquareTakesTheFogsShareOfItsColour) {
    const FogCase& c = GetParam();
    CRenderer& r = *m_pRenderer;
    r.ProjOrtho(0.0f, 64.0f, 0.0f, 64.0f, -100.0f, 100.0f);
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatIdentity();
    r.DepthEnable(false);
    r.LightingEnable(false);
    r.FogSet(c.fog);
    r.FogEnable(true);
    r.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    r.Clear(VX_BUFFER_BIT_COLOR);
    r.RBegin(VX_PRIMITIVE_QUADS);
    r.RVertex3(16.0f, 16.0f, -kDistance);
    r.RVertex3(48.0f, 16.0f, -kDistance);
    r.RVertex3(48.0f, 48.0f, -kDistance);
    r.RVertex3(16.0f, 48.0f, -kDistance);
    r.REnd();
    r.FogEnable(false);
    uint8_t rgba[4] = {};
    ReadPixel(160, 120, rgba);
    // White (1, 1, 1) blended with the fog's colour (0, 0.5, 1).
    const float afFog[3] = {c.fog.color.r, c.fog.color.g, c.fog.color.b};
    for (int k = 0; k < 3; ++k) {
        const float fWanted = 255.0f * (c.fWhite + (1.0f - c.fWhite) * afFog[k]);
        EXPECT_NEAR(static_cast<float>(rgba[k]), fWanted, 4.0f) << "channel " << k;
    }
}

constexpr VX_COLOR_RGBA_TYPE kFogColor = {0.0f, 0.5f, 1.0f, 1.0f};

INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderFog,
    ::testing::Values(
        FogCase{"Linear", {0x2601, kFogColor, 10.0f, 50.0f, 1.0f, 0}, (50.0f - kDistance) / 40.0f},
        FogCase{"LinearNear", {0x2601, kFogColor, 0.0f, 25.0f, 1.0f, 0}, (25.0f - kDistance) / 25.0f},
        FogCase{"Exponential", {0x0800, kFogColor, 0.0f, 1.0f, 0.05f, 0}, std::exp(-0.05f * kDistance)},
        FogCase{"ExponentialThin", {0x0800, kFogColor, 0.0f, 1.0f, 0.01f, 0}, std::exp(-0.01f * kDistance)},
        FogCase{"Squared", {0x0801, kFogColor, 0.0f, 1.0f, 0.04f, 0}, std::exp(-(0.04f * kDistance) * (0.04f * kDistance))}),
    [](const ::testing::TestParamInfo<FogCase>& info) { return std::string(info.param.szName); });

}  // namespace
