// Lights: built from a scene light record, copied, and programmed into OpenGL's lights.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

#include "engine/render/vx_light.h"
#include "tests/engine/test_render_fixture.h"

namespace {

// Compares each channel with EXPECT_FLOAT_EQ, so values within a few units in the last place pass,
// and a mismatch in one channel still reports the other three.
void ExpectColor(const VX_COLOR_RGBA_TYPE& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// A scene of two lights, the first named, held by the test.
struct LightScene {
    // The scene's string entry points into this buffer. A correct load must therefore copy the
    // text rather than keep this pointer.
    char szName[16] = "lamp%porch1";
    // There is only one string entry, so a name index of 0 is the only valid one and index 1 lies
    // past the table.
    VX_V3D_STRING_TYPE strings[1] = {};
    VX_V3D_LIGHT_TYPE lights[2] = {};
    VX_V3D_SCENE_TYPE scene = {};

    // The scene holds pointers into this object's own arrays, so each test builds a LightScene in
    // place and edits its records before loading them.
    LightScene() {
        // strlen gives 11 here, which fits the uint8_t length field.
        strings[0].nLength = static_cast<uint8_t>(std::strlen(szName));
        strings[0].szText = szName;
        scene.nStringCount = 1;
        scene.pStrings = strings;
        scene.nLightCount = 2;
        scene.pLights = lights;
        VX_V3D_LIGHT_TYPE& a = lights[0];
        a.nName = 0;
        a.nType = 1;
        a.vPosition = {1, 2, 3};
        a.fColor[0] = 0.2f;
        a.fColor[1] = 0.4f;
        a.fColor[2] = 0.6f;
        a.fColor[3] = 0.8f;
        a.fIntensity = 1.5f;
        a.bSpot = 0;
        a.vTarget = {1, 2, 2};
        a.fSpotCutoff = 30;
        a.fSpotExponent = 4;
        a.bAttenuation = 1;
        a.fQuadratic = 0.125f;
        a.fLinear = 0.5f;
        // Record 1 copies every field of record 0 and differs only in having no name and being a
        // spot light.
        lights[1] = a;
        // A name index of -1 means no name; any other negative value makes CreateFromV3D fail with
        // 25.
        lights[1].nName = -1;
        lights[1].bSpot = 1;
    }
};

// A light that was never loaded has grey ambient and diffuse, white specular, a 90 degree cutoff
// and no name.
TEST(Light, NewLightDefaults) {
    CLight light;
    EXPECT_EQ(light.GetPos(), CVector3(0, 0, 0));
    ExpectColor(light.GetAmbient(), 0.75f, 0.75f, 0.75f, 1);
    ExpectColor(light.GetDiffuse(), 0.75f, 0.75f, 0.75f, 1);
    ExpectColor(light.GetSpecular(), 1, 1, 1, 1);
    EXPECT_EQ(light.GetIntensity(), 1.0f);
    EXPECT_FALSE(light.IsSpot());
    EXPECT_EQ(light.GetTarget(), CVector3(0, 0, 0));
    EXPECT_EQ(light.GetCutoff(), 90.0f);
    EXPECT_EQ(light.GetExponent(), 0.0f);
    EXPECT_FALSE(light.HasAttenuation());
    EXPECT_EQ(light.GetConstantFactor(), 1.0f);
    EXPECT_EQ(light.GetLinearFactor(), 0.0f);
    EXPECT_EQ(light.GetQuadraticFactor(), 0.0f);
    EXPECT_EQ(light.GetType(), 0);  // directional
    EXPECT_EQ(light.GetName(), nullptr);
}

// A successful load returns 1 and copies the record field by field. The intensity is stored as
// given and only scales the colours when Apply runs.
TEST(Light, CreateFromSceneCopiesTheRecord) {
    LightScene ls;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    EXPECT_EQ(light.GetPos(), CVector3(1, 2, 3));
    ExpectColor(light.GetAmbient(), 0.2f, 0.4f, 0.6f, 0.8f);
    ExpectColor(light.GetDiffuse(), 0.2f, 0.4f, 0.6f, 0.8f);
    // Specular does not come from the record: after a load it is black with alpha 1, unlike the
    // white default.
    ExpectColor(light.GetSpecular(), 0, 0, 0, 1);
    EXPECT_EQ(light.GetIntensity(), 1.5f);
    EXPECT_FALSE(light.IsSpot());
    EXPECT_EQ(light.GetTarget(), CVector3(1, 2, 2));
    EXPECT_EQ(light.GetCutoff(), 30.0f);
    EXPECT_EQ(light.GetExponent(), 4.0f);
    EXPECT_TRUE(light.HasAttenuation());
    // The record has no constant factor, so it stays 1 while the linear and quadratic factors come
    // from the record.
    EXPECT_EQ(light.GetConstantFactor(), 1.0f);
    EXPECT_EQ(light.GetLinearFactor(), 0.5f);
    EXPECT_EQ(light.GetQuadraticFactor(), 0.125f);
    ASSERT_NE(light.GetName(), nullptr);
    EXPECT_STREQ(light.GetName(), "lamp%porch1");
    // Equal text behind a different pointer shows the name was duplicated into storage the light
    // owns.
    EXPECT_NE(light.GetName(), ls.szName);  // a copy of its own
}

// Loading the unnamed record 1 over a named light frees the old name and leaves null. The other
// fields, such as the spot flag, come from the new record.
TEST(Light, UnnamedSceneLightDropsTheOldName) {
    LightScene ls;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 1), 1);
    EXPECT_EQ(light.GetName(), nullptr);
    EXPECT_TRUE(light.IsSpot());
}

// Every bad input must fail before any field is written. A missing scene, a missing light array or
// an index out of range gives 3, and a bad name index gives 25. Record 0's intensity is set to 9
// so that a partial write would show.
TEST(Light, BadSceneLeavesTheLightUnchanged) {
    struct Case {
        const char* szWhat;
        int nLightCount;
        bool bNullLights;
        int nIndex;
        int nNameIndex;
        int nResult;
    };
    const Case aCases[] = {
        {"index equal to the count", 2, false, 2, 0, 3},
        {"negative index", 2, false, -1, 0, 3},
        {"no lights", 0, false, 0, 0, 3},
        {"null light array", 2, true, 0, 0, 3},
        {"name past the string table", 2, false, 0, 1, 25},
        {"negative name other than none", 2, false, 0, -7, 25},
    };
    for (const Case& c : aCases) {
        LightScene ls;
        CLight light;
        // Preloading gives a known state (intensity 1.5, spot, no name) that every failing call
        // must leave as it is.
        ASSERT_EQ(light.CreateFromV3D(&ls.scene, 1), 1);  // a spot light without a name
        ls.scene.nLightCount = c.nLightCount;
        if (c.bNullLights) ls.scene.pLights = nullptr;
        // The first four cases keep name index 0 valid, so only the listed count, index or array
        // fault can cause the failure.
        ls.lights[0].nName = c.nNameIndex;
        ls.lights[0].fIntensity = 9.0f;
        EXPECT_EQ(light.CreateFromV3D(&ls.scene, c.nIndex), c.nResult) << c.szWhat;
        EXPECT_EQ(light.GetIntensity(), 1.5f) << c.szWhat;
        EXPECT_TRUE(light.IsSpot()) << c.szWhat;
        EXPECT_EQ(light.GetName(), nullptr) << c.szWhat;
    }
    CLight light;
    // With no scene, a fresh light keeps its default intensity of 1.
    EXPECT_EQ(light.CreateFromV3D(nullptr, 0), 3);
    EXPECT_EQ(light.GetIntensity(), 1.0f);
}

// Copy construction and copy assignment must each duplicate the name so that the copies outlive
// the source.
TEST(Light, CopiesDuplicateTheName) {
    LightScene ls;
    auto* pSrc = new CLight;
    ASSERT_EQ(pSrc->CreateFromV3D(&ls.scene, 0), 1);
    pSrc->SetType(1);
    CLight copy(*pSrc);
    CLight assigned;
    ASSERT_EQ(assigned.CreateFromV3D(&ls.scene, 0), 1);  // its own name is freed by the assignment
    assigned = *pSrc;
    const char* szSrcName = pSrc->GetName();
    EXPECT_NE(copy.GetName(), szSrcName);
    EXPECT_NE(assigned.GetName(), szSrcName);
    // The source and its name are freed before the copies are read, so a copy sharing the source's
    // name pointer would be reading freed memory.
    delete pSrc;
    for (const CLight* p : {&copy, &assigned}) {
        EXPECT_STREQ(p->GetName(), "lamp%porch1");
        EXPECT_EQ(p->GetPos(), CVector3(1, 2, 3));
        EXPECT_EQ(p->GetQuadraticFactor(), 0.125f);
        EXPECT_EQ(p->GetType(), 1);
    }
    // Assigning a light to itself must leave its name readable.
    CLight& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.GetName(), "lamp%porch1");

    CLight unnamed;
    // Assigning from an unnamed light frees the current name and leaves null.
    assigned = unnamed;
    EXPECT_EQ(assigned.GetName(), nullptr);
}

// Destroy frees the name and nulls it but keeps the loaded numeric fields. With the name already
// null, a second call has nothing to free.
TEST(Light, DestroyFreesTheNameOnly) {
    LightScene ls;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    light.Destroy();
    EXPECT_EQ(light.GetName(), nullptr);
    EXPECT_EQ(light.GetIntensity(), 1.5f);
    light.Destroy();  // twice is harmless
}

// With no renderer to program through, Apply returns 3.
TEST(Light, ApplyWithoutRendererFails) {
    CLight light;
    EXPECT_EQ(light.Apply(nullptr, VX_LIGHT_0), 3);
}

// ----- What OpenGL receives -----

constexpr uint32_t kAmbient = 0x1200, kDiffuse = 0x1201, kSpecular = 0x1202, kPosition = 0x1203,
                   kSpotDirection = 0x1204, kSpotExponent = 0x1205, kSpotCutoff = 0x1206, kConstant = 0x1207,
                   kLinear = 0x1208, kQuadratic = 0x1209;

// Each test gets a 64 by 64 OpenGL context from RenderTest. Without a display, the ASSERT in SetUp
// stops the test.
class LightGl : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(64, 64), 1) << "no OpenGL display";
        // Positions and directions are stored in eye space: keep the model-view matrix out of the way.
        m_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
        // With an identity model-view matrix, the positions and directions read back equal what
        // Apply passed in.
        m_pRenderer->MatIdentity();
    }
    // Every slot starts at -99, so any value OpenGL did not write shows up in the comparison.
    std::vector<float> Get(VX_LIGHT_ENUM nLight, uint32_t nName, int nCount) {
        std::vector<float> a(static_cast<size_t>(nCount), -99.0f);
        P_GLGetLightFloats(nLight, nName, a.data(), nCount);
        return a;
    }
    static bool Enabled(VX_LIGHT_ENUM nLight) { return P_GLIsEnabled(nLight); }
    CRenderer* Renderer() { return m_pRenderer.get(); }
};

using F = std::vector<float>;

// A default light goes out as directional, with w = 0. Because it is not a spot light, its stored
// 90 degree cutoff is sent as 180. Only the slot applied is enabled.
TEST_F(LightGl, DefaultLightApplied) {
    CLight light;
    ASSERT_EQ(light.Apply(Renderer(), VX_LIGHT_0), 1);
    EXPECT_EQ(Get(VX_LIGHT_0, kAmbient, 4), (F{0.75f, 0.75f, 0.75f, 1}));
    EXPECT_EQ(Get(VX_LIGHT_0, kDiffuse, 4), (F{0.75f, 0.75f, 0.75f, 1}));
    EXPECT_EQ(Get(VX_LIGHT_0, kSpecular, 4), (F{1, 1, 1, 1}));
    EXPECT_EQ(Get(VX_LIGHT_0, kPosition, 4), (F{0, 0, 0, 0}));
    EXPECT_EQ(Get(VX_LIGHT_0, kSpotCutoff, 1), F{180});
    EXPECT_TRUE(Enabled(VX_LIGHT_0));
    EXPECT_FALSE(Enabled(VX_LIGHT_1));
}

// An intensity of 0.5 multiplies the red, green and blue of ambient and diffuse, so 1.0 * 0.5 =
// 0.5. Alpha stays 1 and the black specular is unchanged.
TEST_F(LightGl, IntensityScalesColoursButNotAlpha) {
    LightScene ls;
    ls.lights[0].fColor[0] = ls.lights[0].fColor[1] = ls.lights[0].fColor[2] = ls.lights[0].fColor[3] = 1.0f;
    ls.lights[0].fIntensity = 0.5f;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    ASSERT_EQ(light.Apply(Renderer(), VX_LIGHT_2), 1);
    EXPECT_EQ(Get(VX_LIGHT_2, kAmbient, 4), (F{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Get(VX_LIGHT_2, kDiffuse, 4), (F{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(Get(VX_LIGHT_2, kSpecular, 4), (F{0, 0, 0, 1}));
    EXPECT_TRUE(Enabled(VX_LIGHT_2));
}

// Each row gives the expected readbacks for one combination of spot flag, attenuation flag, cutoff
// and type; nType defaults to 0, a directional light.
struct ApplyCase {
    const char* szWhat;
    uint8_t bSpot;
    uint8_t bAttenuation;
    float fCutoff;
    F cutoff, exponent, direction, attenuation;
    uint8_t nType = 0;
};
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.szWhat; }

class LightGlApply : public LightGl, public testing::WithParamInterface<ApplyCase> {};

// A light of type 0 goes to OpenGL as a direction (w = 0) from its position, any other type as a point
// (w = 1); spot lights aim at their target. Spot and positional lights get their own attenuation.
TEST_P(LightGlApply, SpotAndAttenuation) {
    const ApplyCase& c = GetParam();
    LightScene ls;
    VX_V3D_LIGHT_TYPE& rec = ls.lights[0];
    rec.vPosition = {1, 2, 3};
    // Target minus position is (0, -4, 0), which normalises to the spot direction (0, -1, 0).
    rec.vTarget = {1, -2, 3};  // straight down
    rec.bSpot = c.bSpot;
    rec.bAttenuation = c.bAttenuation;
    rec.fSpotCutoff = c.fCutoff;
    rec.fSpotExponent = 4;
    rec.fLinear = 0.5f;
    rec.fQuadratic = 0.125f;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    light.SetType(c.nType);
    // What the renderer held before: kept unless a spot or positional light sets or resets it.
    Renderer()->LightSetAttenuation(VX_LIGHT_5, 2.0f, 0.25f, 0.75f);
    ASSERT_EQ(light.Apply(Renderer(), VX_LIGHT_5), 1);

    // Only the type decides w: 0 for type 0, and 1 for types 1 and 2.
    EXPECT_EQ(Get(VX_LIGHT_5, kPosition, 4), (F{1, 2, 3, c.nType ? 1.0f : 0.0f})) << c.szWhat;
    EXPECT_EQ(Get(VX_LIGHT_5, kSpotCutoff, 1), c.cutoff) << c.szWhat;
    EXPECT_EQ(Get(VX_LIGHT_5, kSpotExponent, 1), c.exponent) << c.szWhat;
    EXPECT_EQ(Get(VX_LIGHT_5, kSpotDirection, 3), c.direction) << c.szWhat;
    F att = Get(VX_LIGHT_5, kConstant, 1);
    att.push_back(Get(VX_LIGHT_5, kLinear, 1)[0]);
    att.push_back(Get(VX_LIGHT_5, kQuadratic, 1)[0]);
    EXPECT_EQ(att, c.attenuation) << c.szWhat;
    EXPECT_TRUE(Enabled(VX_LIGHT_5));
}

// Non-spot rows read back cutoff 180, exponent 0 and direction (0, 0, -1) whatever the record
// holds. A directional non-spot light keeps the earlier (2, 0.25, 0.75) even with its flag set. A
// spot or positional light writes (1, 0, 0) without the flag and (1, 0.5, 0.125) with it. A 120
// degree cone comes out as 90.
INSTANTIATE_TEST_SUITE_P(
    Table, LightGlApply,
    testing::Values(
        ApplyCase{"point light", 0, 0, 30, {180}, {0}, {0, 0, -1}, {2, 0.25f, 0.75f}},
        ApplyCase{"point light with attenuation flag", 0, 1, 30, {180}, {0}, {0, 0, -1}, {2, 0.25f, 0.75f}},
        ApplyCase{"spot light", 1, 0, 30, {30}, {4}, {0, -1, 0}, {1, 0, 0}},
        ApplyCase{"spot light with attenuation", 1, 1, 30, {30}, {4}, {0, -1, 0}, {1, 0.5f, 0.125f}},
        ApplyCase{"spot cone wider than a quarter turn", 1, 0, 120, {90}, {4}, {0, -1, 0}, {1, 0, 0}},
        ApplyCase{"positional point light", 0, 0, 30, {180}, {0}, {0, 0, -1}, {1, 0, 0}, 1},
        ApplyCase{"positional point light with attenuation", 0, 1, 30, {180}, {0}, {0, 0, -1}, {1, 0.5f, 0.125f}, 1},
        ApplyCase{"positional spot light with attenuation", 1, 1, 30, {30}, {4}, {0, -1, 0}, {1, 0.5f, 0.125f}, 2}));

// Lighting read back by pixel: a 4 x 4 square facing the light, straight below it at two distances. A
// positional light with attenuation lights the near square more than the far one; a directional light
// lights both the same.
TEST_F(LightGl, PositionalLightsFadeWithDistanceDirectionalOnesDoNot) {
    CRenderer& r = *Renderer();
    // Maps one unit to one pixel across the window; the z range of -20 to 20 holds both squares,
    // at depths 1 and 7.
    r.ProjOrtho(0.0f, 64.0f, 0.0f, 64.0f, -20.0f, 20.0f);
    r.MatMode(VX_MATRIX_MODELVIEW);
    // With depth testing off, each square is drawn even though only colour is cleared between
    // draws.
    r.DepthEnable(false);
    r.LightingEnable(true);
    // Black global ambient leaves light 0 as the only contribution to the pixel.
    r.LightAmbient({0.0f, 0.0f, 0.0f, 1.0f});
    const VX_LIGHTMATERIAL_TYPE white = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f};
    r.LightMaterialSet(VX_POLYFACE_FRONT_AND_BACK, white);
    LightScene ls;
    // With a constant factor of 1, linear 0.25 and quadratic 0, a positional light 3 units above
    // the near square scales it by 1 / (1 + 0.75) = 0.57. The far square, 9 units away, gets 1 /
    // (1 + 2.25) = 0.31.
    VX_V3D_LIGHT_TYPE& rec = ls.lights[1];
    rec.vPosition = {0, 0, 10};
    rec.fColor[0] = rec.fColor[1] = rec.fColor[2] = 0.25f;
    rec.fColor[3] = 1.0f;
    rec.fIntensity = 1.0f;
    rec.bSpot = 0;
    rec.bAttenuation = 1;
    rec.fLinear = 0.25f;
    rec.fQuadratic = 0.0f;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 1), 1);

    // The red of the middle pixel of the square drawn at depth z.
    auto lit = [&](float z) {
        r.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        r.Clear(VX_BUFFER_BIT_COLOR);
        r.RBegin(VX_PRIMITIVE_QUADS);
        r.RNormal(0.0f, 0.0f, 1.0f);
        r.RVertex3(30.0f, 30.0f, z);
        r.RVertex3(34.0f, 30.0f, z);
        r.RVertex3(34.0f, 34.0f, z);
        r.RVertex3(30.0f, 34.0f, z);
        r.REnd();
        uint8_t rgba[4];
        // Pixel (32, 32) lies inside the square, which spans 30 to 34 on both axes.
        ReadPixel(32, 32, rgba);
        return static_cast<int>(rgba[0]);
    };
    // Type 0 sends (32, 32, 10) with w = 0 as a single direction shared by both squares. Type 1
    // sends it as a point 3 and 9 units above them.
    for (uint8_t nType : {0, 1}) {
        SCOPED_TRACE(nType ? "positional" : "directional");
        light.SetType(nType);
        EXPECT_EQ(light.GetType(), nType);
        // The light's position is taken through the model-view matrix: above the squares' middle.
        r.MatIdentity();
        r.MatTranslate(32.0f, 32.0f, 0.0f);
        ASSERT_EQ(light.Apply(Renderer(), VX_LIGHT_0), 1);
        // The identity is restored after Apply so the squares are drawn unmoved, while the light
        // keeps the position it was given through the translation.
        r.MatIdentity();
        const int nNear = lit(7.0f), nFar = lit(1.0f);
        EXPECT_GT(nNear, 0);
        // A directional light is not attenuated, so the two readings may differ only by rounding.
        if (nType == 0)
            EXPECT_NEAR(nNear, nFar, 2);
        else
            EXPECT_GT(nNear, nFar + 8);
    }
}

// Target minus position is (3, 0, 4), of length 5, so the normalised direction is (0.6, 0, 0.8).
// Record 1 is a spot light, so this direction is sent.
TEST_F(LightGl, SpotDirectionIsNormalisedTowardsTheTarget) {
    LightScene ls;
    ls.lights[1].vPosition = {0, 0, 0};
    ls.lights[1].vTarget = {3, 0, 4};
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 1), 1);
    ASSERT_EQ(light.Apply(Renderer(), VX_LIGHT_7), 1);
    const F dir = Get(VX_LIGHT_7, kSpotDirection, 3);
    EXPECT_FLOAT_EQ(dir[0], 0.6f);
    EXPECT_FLOAT_EQ(dir[1], 0.0f);
    EXPECT_FLOAT_EQ(dir[2], 0.8f);
}

// Apply refuses both slot values with 3, as neither is one of the eight light slots.
TEST_F(LightGl, LightOutsideTheEightIsRefused) {
    CLight light;
    EXPECT_EQ(light.Apply(Renderer(), static_cast<VX_LIGHT_ENUM>(0x4008)), 3);
    EXPECT_EQ(light.Apply(Renderer(), static_cast<VX_LIGHT_ENUM>(0x3FFF)), 3);
}

}  // namespace
