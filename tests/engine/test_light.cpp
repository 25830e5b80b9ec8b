// Lights: built from a scene light record, copied, and programmed into OpenGL's lights.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/vx_light.h"

namespace {

void ExpectColor(const VX_COLOR_RGBA_TYPE& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

// A scene of two lights, the first named, held by the test.
struct LightScene {
    char szName[16] = "lamp%porch1";
    VX_V3D_STRING_TYPE strings[1] = {};
    VX_V3D_LIGHT_TYPE lights[2] = {};
    VX_V3D_SCENE_TYPE scene = {};

    LightScene() {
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
        lights[1] = a;
        lights[1].nName = -1;
        lights[1].bSpot = 1;
    }
};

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
    EXPECT_EQ(light.GetName(), nullptr);
}

TEST(Light, CreateFromSceneCopiesTheRecord) {
    LightScene ls;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    EXPECT_EQ(light.GetPos(), CVector3(1, 2, 3));
    ExpectColor(light.GetAmbient(), 0.2f, 0.4f, 0.6f, 0.8f);
    ExpectColor(light.GetDiffuse(), 0.2f, 0.4f, 0.6f, 0.8f);
    ExpectColor(light.GetSpecular(), 0, 0, 0, 1);
    EXPECT_EQ(light.GetIntensity(), 1.5f);
    EXPECT_FALSE(light.IsSpot());
    EXPECT_EQ(light.GetTarget(), CVector3(1, 2, 2));
    EXPECT_EQ(light.GetCutoff(), 30.0f);
    EXPECT_EQ(light.GetExponent(), 4.0f);
    EXPECT_TRUE(light.HasAttenuation());
    EXPECT_EQ(light.GetConstantFactor(), 1.0f);
    EXPECT_EQ(light.GetLinearFactor(), 0.5f);
    EXPECT_EQ(light.GetQuadraticFactor(), 0.125f);
    ASSERT_NE(light.GetName(), nullptr);
    EXPECT_STREQ(light.GetName(), "lamp%porch1");
    EXPECT_NE(light.GetName(), ls.szName);  // a copy of its own
}

TEST(Light, UnnamedSceneLightDropsTheOldName) {
    LightScene ls;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 1), 1);
    EXPECT_EQ(light.GetName(), nullptr);
    EXPECT_TRUE(light.IsSpot());
}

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
        ASSERT_EQ(light.CreateFromV3D(&ls.scene, 1), 1);  // a spot light without a name
        ls.scene.nLightCount = c.nLightCount;
        if (c.bNullLights) ls.scene.pLights = nullptr;
        ls.lights[0].nName = c.nNameIndex;
        ls.lights[0].fIntensity = 9.0f;
        EXPECT_EQ(light.CreateFromV3D(&ls.scene, c.nIndex), c.nResult) << c.szWhat;
        EXPECT_EQ(light.GetIntensity(), 1.5f) << c.szWhat;
        EXPECT_TRUE(light.IsSpot()) << c.szWhat;
        EXPECT_EQ(light.GetName(), nullptr) << c.szWhat;
    }
    CLight light;
    EXPECT_EQ(light.CreateFromV3D(nullptr, 0), 3);
    EXPECT_EQ(light.GetIntensity(), 1.0f);
}

TEST(Light, CopiesDuplicateTheName) {
    LightScene ls;
    auto* pSrc = new CLight;
    ASSERT_EQ(pSrc->CreateFromV3D(&ls.scene, 0), 1);
    CLight copy(*pSrc);
    CLight assigned;
    ASSERT_EQ(assigned.CreateFromV3D(&ls.scene, 0), 1);  // its own name is freed by the assignment
    assigned = *pSrc;
    const char* szSrcName = pSrc->GetName();
    EXPECT_NE(copy.GetName(), szSrcName);
    EXPECT_NE(assigned.GetName(), szSrcName);
    delete pSrc;
    for (const CLight* p : {&copy, &assigned}) {
        EXPECT_STREQ(p->GetName(), "lamp%porch1");
        EXPECT_EQ(p->GetPos(), CVector3(1, 2, 3));
        EXPECT_EQ(p->GetQuadraticFactor(), 0.125f);
    }
    CLight& self = assigned;
    assigned = self;
    EXPECT_STREQ(assigned.GetName(), "lamp%porch1");

    CLight unnamed;
    assigned = unnamed;
    EXPECT_EQ(assigned.GetName(), nullptr);
}

TEST(Light, DestroyFreesTheNameOnly) {
    LightScene ls;
    CLight light;
    ASSERT_EQ(light.CreateFromV3D(&ls.scene, 0), 1);
    light.Destroy();
    EXPECT_EQ(light.GetName(), nullptr);
    EXPECT_EQ(light.GetIntensity(), 1.5f);
    light.Destroy();  // twice is harmless
}

TEST(Light, ApplyWithoutRendererFails) {
    CLight light;
    EXPECT_EQ(light.Apply(nullptr, VX_LIGHT_0), 3);
}

}  // namespace
