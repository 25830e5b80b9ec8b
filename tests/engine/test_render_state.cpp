// The renderer's state cache and the OpenGL operations it wraps, checked against OpenGL's own state.
#include <cmath>
#include <functional>

#include "tests/engine/test_render_fixture.h"

// Fixture that gives each test an 800 x 600 renderer. The tests compare the renderer's cached
// getters with state read straight from OpenGL through the P_GL query wrappers.
class RenderStateTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // ASSERT makes a failed Create a fatal failure in SetUp, so the test body does not run
        // without a renderer.
        ASSERT_EQ(Create(800, 600), VXC_RESULT_OK);
        // Each test body starts right after DispRestore, so the expectations below describe the
        // state that call leaves.
        m_pRenderer->DispRestore();
    }
};

// Compares the cache filled at creation with live OpenGL state. Where no query is made, the
// expected values are OpenGL's defaults: smooth shading, counter-clockwise front faces, back-face
// culling, fill mode, point size and line width 1, and clear depth 1.
TEST_F(RenderStateTest, ReadBackAfterCreationMatchesOpenGL) {
    CRenderer& r = *m_pRenderer;
    EXPECT_EQ(r.IsDepthEnabled(), P_GLIsEnabled(gl::DEPTH_TEST));
    EXPECT_EQ(r.IsBlendingEnabled(), P_GLIsEnabled(gl::BLEND));
    EXPECT_EQ(r.IsLightingEnabled(), P_GLIsEnabled(gl::LIGHTING));
    EXPECT_TRUE(r.IsDepthMaskingEnabled());  // OpenGL starts with depth writes on
    EXPECT_EQ(r.GetShadeModel(), VX_SHADE_MODEL_SMOOTH);
    EXPECT_EQ(r.GetPolyWinding(), VX_HANDEDNESS_CCW);
    EXPECT_EQ(r.GetPolyCullFace(), VX_POLYFACE_BACK);
    // The front and back polygon modes land in the fill face and fill mode fields.
    EXPECT_EQ(static_cast<uint32_t>(r.GetPolyFillFace()), static_cast<uint32_t>(VX_POLYMODE_FILL));
    EXPECT_EQ(r.GetPolyFillMode(), VX_POLYMODE_FILL);
    // The point scale is the implementation's point-size range.
    float afRange[2] = {};
    // The query writes two floats: the smallest point size into afRange[0] and the largest into
    // afRange[1].
    P_GLGetFloats(gl::POINT_SIZE_RANGE, afRange, 2);
    EXPECT_EQ(r.GetPointScaleMin(), afRange[0]);
    EXPECT_EQ(r.GetPointScaleMax(), afRange[1]);
    EXPECT_EQ(r.GetPointSize(), 1.0f);
    EXPECT_EQ(r.GetLineWidth(), 1.0f);
    EXPECT_EQ(r.GetColor().a, 1.0f);
    EXPECT_EQ(r.GetClearDepth(), 1.0);
    // The cache starts on unit 0 with texture name 0 bound. No client vertex array is enabled or
    // given a pointer.
    EXPECT_EQ(r.GetTexUnit(), VX_TEXTURE_UNIT_0);
    EXPECT_EQ(r.GetTexBoundHandle(), 0u);
    EXPECT_FALSE(r.IsVertexArrayEnabled());
    EXPECT_EQ(r.GetVertexArrayPtr(), nullptr);
}

// Runs the same cycle on every cached switch, so a new cached capability needs only a row in
// aCases with its setter, its getter and its OpenGL capability.
TEST_F(RenderStateTest, CachedSwitchesReachOpenGLEveryTime) {
    CRenderer& r = *m_pRenderer;
    // The name labels failure messages. The setter and getter capture r by reference, and
    // nCapability is the value passed to P_GLIsEnabled.
    struct Case {
        const char* szName;
        std::function<void(bool)> set;
        std::function<bool()> get;
        uint32_t nCapability;
    };
    const Case aCases[] = {
        {"depth", [&](bool b) { r.DepthEnable(b); }, [&] { return r.IsDepthEnabled(); }, gl::DEPTH_TEST},
        {"stencil", [&](bool b) { r.StencilEnable(b); }, [&] { return r.IsStencilingEnabled(); }, gl::STENCIL_TEST},
        {"alpha", [&](bool b) { r.AlphaEnable(b); }, [&] { return r.IsAlphaEnabled(); }, gl::ALPHA_TEST},
        {"blend", [&](bool b) { r.BlendEnable(b); }, [&] { return r.IsBlendingEnabled(); }, gl::BLEND},
        {"logic op", [&](bool b) { r.ColorOpEnable(b); }, [&] { return r.IsColorOpEnabled(); }, gl::COLOR_LOGIC_OP},
        {"lighting", [&](bool b) { r.LightingEnable(b); }, [&] { return r.IsLightingEnabled(); }, gl::LIGHTING},
        {"fog", [&](bool b) { r.FogEnable(b); }, [&] { return r.IsFogEnabled(); }, gl::FOG},
        {"polygon smooth", [&](bool b) { r.SetPolyAA(b); }, [&] { return r.GetPolyAA(); }, gl::POLYGON_SMOOTH},
        {"cull", [&](bool b) { r.SetPolyCullMode(b); }, [&] { return r.GetPolyCulling(); }, gl::CULL_FACE},
        {"point smooth", [&](bool b) { r.SetPointAA(b); }, [&] { return r.GetPointAA(); }, gl::POINT_SMOOTH},
    };
    // For each case: enable it and check both sides; make the cache stale; check that a repeated
    // set still reaches OpenGL; then disable it and check both sides again.
    for (const Case& c : aCases) {
        c.set(true);
        EXPECT_TRUE(c.get()) << c.szName;
        EXPECT_TRUE(P_GLIsEnabled(c.nCapability)) << c.szName;

        // Something changes OpenGL behind the cache (an attribute pop): the cache is stale, and setting the
        // value it already holds still reaches OpenGL.
        c.set(false);
        // The push records OpenGL's enable bits while the capability is off. The set(true) between
        // push and pop turns both OpenGL and the cache on, and the pop puts OpenGL back to off
        // without the cache seeing it.
        ASSERT_EQ(r.AttrPush(VX_ATTRIB_ENABLE), VXC_RESULT_OK);
        c.set(true);
        ASSERT_EQ(r.AttrPop(), VXC_RESULT_OK);
        EXPECT_TRUE(c.get()) << c.szName;
        // Now the cache says true while OpenGL says false. This is the stale state that the next
        // call has to cope with.
        EXPECT_FALSE(P_GLIsEnabled(c.nCapability)) << c.szName;
        // If the setter skipped the call because the cached value already matches the request,
        // OpenGL would stay off here and the next check would fail.
        c.set(true);
        EXPECT_TRUE(P_GLIsEnabled(c.nCapability)) << c.szName;

        c.set(false);
        EXPECT_FALSE(c.get()) << c.szName;
        EXPECT_FALSE(P_GLIsEnabled(c.nCapability)) << c.szName;
    }
}

TEST_F(RenderStateTest, CachedValuesReachOpenGL) {
    CRenderer& r = *m_pRenderer;
    r.DepthMask(false);
    EXPECT_FALSE(r.IsDepthMaskingEnabled());
    // nMask starts at 1, so the check below fails if the query writes nothing.
    int32_t nMask = 1;
    P_GLGetIntegers(gl::DEPTH_WRITEMASK, &nMask, 1);
    EXPECT_EQ(nMask, 0);

    r.SetShadeModel(VX_SHADE_MODEL_FLAT);
    int32_t n = 0;
    P_GLGetIntegers(gl::SHADE_MODEL, &n, 1);
    // The renderer's enums are compared as raw integers with what OpenGL returns. The test
    // therefore needs the VX_ values to equal the OpenGL constants.
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_SHADE_MODEL_FLAT));
    EXPECT_EQ(r.GetShadeModel(), VX_SHADE_MODEL_FLAT);

    r.SetPolyWinding(VX_HANDEDNESS_CW);
    P_GLGetIntegers(gl::FRONT_FACE, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_HANDEDNESS_CW));
    r.SetPolyCullFace(VX_POLYFACE_FRONT);
    P_GLGetIntegers(gl::CULL_FACE_MODE, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_POLYFACE_FRONT));
    r.SetPolyMode(VX_POLYFACE_FRONT_AND_BACK, VX_POLYMODE_LINE);
    int32_t anMode[2] = {};
    // POLYGON_MODE returns two values. Only the first is checked, because the call sets both faces
    // to lines.
    P_GLGetIntegers(gl::POLYGON_MODE, anMode, 2);
    EXPECT_EQ(static_cast<uint32_t>(anMode[0]), static_cast<uint32_t>(VX_POLYMODE_LINE));
    EXPECT_EQ(r.GetPolyFillFace(), VX_POLYFACE_FRONT_AND_BACK);
    EXPECT_EQ(r.GetPolyFillMode(), VX_POLYMODE_LINE);

    r.SetPointSize(4.0f);
    r.SetLineWidth(3.0f);
    float f = 0.0f;
    P_GLGetFloats(gl::POINT_SIZE, &f, 1);
    EXPECT_EQ(f, 4.0f);
    P_GLGetFloats(gl::LINE_WIDTH, &f, 1);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(r.GetPointSize(), 4.0f);
    EXPECT_EQ(r.GetLineWidth(), 3.0f);

    // 0.25, 0.5 and 0.75 are exact binary fractions, so exact equality holds after the round trip
    // through OpenGL.
    r.ClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    float afClear[4] = {};
    P_GLGetFloats(gl::COLOR_CLEAR_VALUE, afClear, 4);
    EXPECT_EQ(afClear[2], 0.75f);
    EXPECT_EQ(r.GetClearColor().g, 0.5f);
    r.ClearStencil(7);
    P_GLGetIntegers(gl::STENCIL_CLEAR_VALUE, &n, 1);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(r.GetClearStencil(), 7);
    // The point scale and the constant colour are checked only through the cache; no OpenGL query
    // follows them.
    r.SetPointScale(2.0f, 9.0f);
    EXPECT_EQ(r.GetPointScaleMin(), 2.0f);
    EXPECT_EQ(r.GetPointScaleMax(), 9.0f);
    r.SetConstantColor(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(r.GetConstantColor().b, 0.3f);
    // A zero error after all these calls shows that OpenGL refused none of the values or enums
    // passed by the setters.
    EXPECT_EQ(P_GLGetError(), 0u);
}

// The four-float overload passes alpha through unchanged. The RGB overload stores alpha 1 both in
// the cache and in OpenGL's current colour.
TEST_F(RenderStateTest, ColorFromThreeFloatsHasAlphaOne) {
    CRenderer& r = *m_pRenderer;
    r.SetColor(0.2f, 0.4f, 0.6f, 0.5f);
    float af[4] = {};
    P_GLGetFloats(gl::CURRENT_COLOR, af, 4);
    // The current colour read back from OpenGL is compared within a few ulps instead of exactly.
    EXPECT_FLOAT_EQ(af[3], 0.5f);
    r.SetColor(VX_COLOR_RGB_TYPE{1.0f, 0.5f, 0.0f});
    EXPECT_EQ(r.GetColor().a, 1.0f);
    EXPECT_EQ(r.GetColor().g, 0.5f);
    P_GLGetFloats(gl::CURRENT_COLOR, af, 4);
    EXPECT_FLOAT_EQ(af[3], 1.0f);
    r.SetColor(VX_COLOR_RGBA_TYPE{0.0f, 0.0f, 1.0f, 0.25f});
    EXPECT_EQ(r.GetColor().a, 0.25f);
}

// SetPointSpriteMode takes effect only while the loader reports VX_GL_ARB_POINT_SPRITE. The test
// reloads the extension table without that extension to see the request ignored.
TEST_F(RenderStateTest, PointSpritesNeedTheirExtension) {
    CRenderer& r = *m_pRenderer;
    ASSERT_TRUE(G_IsGLExtensionAvailable(VX_GL_ARB_POINT_SPRITE));
    r.SetPointSpriteMode(true);
    EXPECT_TRUE(r.GetPointSpriteMode());
    r.SetPointSpriteMode(false);

    // The same driver without the point-sprite extension in its string.
    std::string sExtensions = r.APIGetExtentionString();
    // The extension string without GL_ARB_point_sprite is fed back to the loader, which rebuilds
    // the answers of G_IsGLExtensionAvailable from it.
    std::string sWithout = WithoutExtension(sExtensions, "GL_ARB_point_sprite");
    ASSERT_TRUE(P_GLLoadExtensions(sWithout.c_str(), G_PlatGLGetProcAddress, nullptr));
    EXPECT_FALSE(G_IsGLExtensionAvailable(VX_GL_ARB_POINT_SPRITE));
    r.SetPointSpriteMode(true);
    EXPECT_FALSE(r.GetPointSpriteMode());
    // Reloading the full string brings the point-sprite extension back.
    ASSERT_TRUE(P_GLLoadExtensions(sExtensions.c_str(), G_PlatGLGetProcAddress, nullptr));
}

// The cache keeps enable flags for six client arrays: vertex, normal, colour, secondary colour,
// fog and edge flag. The texture-coordinate array is passed to OpenGL without being recorded.
TEST_F(RenderStateTest, ClientArraysCacheOnlyTheirOwnSix) {
    CRenderer& r = *m_pRenderer;
    float afVertices[9] = {};
    // The pointer is stored as given and returned unchanged by GetVertexArrayPtr. A stride of 0
    // means tightly packed in OpenGL.
    r.PtrVertex(VX_VERTEX_ARRAY_VERTCOORDS_3, afVertices, 0);
    r.ArrayEnable(VX_VERTEX_ARRAY_VERTEX, true);
    EXPECT_TRUE(r.IsVertexArrayEnabled());
    EXPECT_EQ(r.GetVertexArrayPtr(), afVertices);
    EXPECT_TRUE(P_GLIsEnabled(gl::VERTEX_ARRAY));

    // The texture-coordinate array is switched in OpenGL but changes no cache field.
    r.ArrayEnable(VX_VERTEX_ARRAY_TEXCOORD, true);
    EXPECT_TRUE(P_GLIsEnabled(gl::TEXTURE_COORD_ARRAY));
    EXPECT_TRUE(r.IsVertexArrayEnabled());
    EXPECT_FALSE(r.IsNormalArrayEnabled());
    EXPECT_FALSE(r.IsColorArrayEnabled());
    EXPECT_FALSE(r.IsSecondaryColorArrayEnabled());
    EXPECT_FALSE(r.IsFogArrayEnabled());
    EXPECT_FALSE(r.IsEdgeFlagArrayEnabled());
    r.ArrayEnable(VX_VERTEX_ARRAY_TEXCOORD, false);

    float afFog[3] = {};
    r.PtrFog(afFog, 0);
    r.ArrayEnable(VX_VERTEX_ARRAY_FOG_COORD, true);
    EXPECT_TRUE(r.IsFogArrayEnabled());
    EXPECT_EQ(r.GetFogArrayPtr(), afFog);
    r.ArrayEnable(VX_VERTEX_ARRAY_FOG_COORD, false);
    // Turning the fog and vertex arrays off again leaves no client array enabled.
    r.ArrayEnable(VX_VERTEX_ARRAY_VERTEX, false);
    EXPECT_FALSE(P_GLIsEnabled(gl::VERTEX_ARRAY));
}

// Cutoffs above 90 are read back as 90, except exactly 180, which OpenGL accepts for a light that
// is not a spot. For example, 120 gives 90, 180 stays 180, and 45 is unchanged.
TEST_F(RenderStateTest, SpotCutoffAboveNinetyBecomesNinetyExceptOneEighty) {
    struct Case {
        float fCutoff;
        float fExpected;
    };
    const Case aCases[] = {{120.0f, 90.0f}, {180.0f, 180.0f}, {90.0f, 90.0f}, {45.0f, 45.0f}};
    for (const Case& c : aCases) {
        // The exponent 3 and the direction straight down the y axis are the same in every case;
        // only the cutoff varies.
        m_pRenderer->LightSetSpotParams(VX_LIGHT_1, c.fCutoff, 3.0f, CVector3(0.0f, -1.0f, 0.0f));
        float f = 0.0f;
        P_GLGetLightFloats(VX_LIGHT_1, gl::SPOT_CUTOFF, &f, 1);
        EXPECT_EQ(f, c.fExpected) << c.fCutoff;
        P_GLGetLightFloats(VX_LIGHT_1, gl::SPOT_EXPONENT, &f, 1);
        EXPECT_EQ(f, 3.0f);
    }
    // The reset puts the cutoff back to 180.
    m_pRenderer->LightResetSpotParams(VX_LIGHT_1);
    float f = 0.0f;
    P_GLGetLightFloats(VX_LIGHT_1, gl::SPOT_CUTOFF, &f, 1);
    EXPECT_EQ(f, 180.0f);
    // OpenGL raises an error for a cutoff between 90 and 180, so a zero error shows the 120 was
    // clamped before it reached OpenGL.
    EXPECT_EQ(P_GLGetError(), 0u);
}

// Pushes until the renderer reports overflow, then pops back to the base matrix. The attribute
// stack is checked for underflow at its empty start.
TEST_F(RenderStateTest, MatrixAndAttributeStacksReportOverflowAndUnderflow) {
    CRenderer& r = *m_pRenderer;
    r.MatMode(VX_MATRIX_MODELVIEW);
    EXPECT_EQ(r.MatPop(), VXC_RESULT_UNDERFLOW);  // only the base matrix
    int nPushes = 0;
    int nResult = VXC_RESULT_OK;
    while (nPushes < 1000 && (nResult = r.MatPush()) == VXC_RESULT_OK) ++nPushes;
    EXPECT_EQ(nResult, VXC_RESULT_OVERFLOW);
    EXPECT_EQ(r.MatGetModelviewDepth(), nPushes + 1);
    // ASSERT stops the test at the first failed pop.
    for (int i = 0; i < nPushes; ++i) ASSERT_EQ(r.MatPop(), VXC_RESULT_OK);
    EXPECT_EQ(r.MatGetModelviewDepth(), 1);
    EXPECT_EQ(r.MatGetProjectionDepth(), 1);
    EXPECT_EQ(r.MatGetTextureDepth(), 1);

    // No attribute push has happened yet, so a pop underflows.
    EXPECT_EQ(r.AttrPop(), VXC_RESULT_UNDERFLOW);
    EXPECT_EQ(r.AttrPush(VX_ATTRIB_ALL), VXC_RESULT_OK);
    EXPECT_EQ(r.AttrPop(), VXC_RESULT_OK);
    // OpenGL guarantees at least 8 lights.
    EXPECT_GE(r.LightGetMaxLights(), 8);
}

// OpenGL multiplies each new matrix on the right, so translate then scale leaves the translation
// in m[12..14] as 1, 2, 3 and puts 2 on the diagonal.
TEST_F(RenderStateTest, MatrixOperationsComposeInOpenGL) {
    CRenderer& r = *m_pRenderer;
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatIdentity();
    r.MatTranslate(CVector3(1.0f, 2.0f, 3.0f));
    r.MatScale(2.0f, 2.0f, 2.0f);
    CMatrix m;
    r.MatGetModelview(m);
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m.m[13], 2.0f);
    EXPECT_EQ(m.m[14], 3.0f);
    EXPECT_EQ(m.m[0], 2.0f);
    // Rotating by 90 degrees about the z axis (0, 0, 1) turns the first column from (2, 0) into (2
    // cos 90, 2 sin 90), which is (0, 2). The checks use a tolerance because cos 90 is not exactly
    // zero in float.
    r.MatRotate(0.0f, 0.0f, 1.0f, 90.0f);
    r.MatGetModelview(m);
    EXPECT_NEAR(m.m[1], 2.0f, 1e-6f);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-6f);
}

// Window y counts down from the top and OpenGL y counts up from the bottom. With a height of 600,
// y 100 becomes 600 - 100 = 500, and with the extra argument 20 it becomes 600 - 100 - 20 = 480. x
// is unchanged.
TEST_F(RenderStateTest, ScreenToVectorFlipsY) {
    ASSERT_EQ(m_pRenderer->DispGetSize().y, 600);
    CVector2 point(30.0f, 100.0f);
    m_pRenderer->ScreenToVector(point, 0.0f);
    EXPECT_EQ(point.x, 30.0f);
    EXPECT_EQ(point.y, 500.0f);
    CVector2 other(0.0f, 100.0f);
    m_pRenderer->ScreenToVector(other, 20.0f);
    EXPECT_EQ(other.y, 480.0f);
}

// With identity matrices and a 100 x 100 viewport, x and y from -0.5 to 0.5 map to window 25 to
// 75. That gives a scissor at 25, 25 of size 50 x 50, even though the box's maximum corner is
// given first.
TEST_F(RenderStateTest, ScissorAABBKeepsANonNegativeSize) {
    const double adIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int anViewport[4] = {0, 0, 100, 100};
    // The maximum corner lies left of and below the minimum corner on the screen.
    CAABB box(CVector3(0.5f, 0.5f, 0.0f), CVector3(-0.5f, -0.5f, 0.0f));
    m_pRenderer->ScissorAABB(box, adIdentity, adIdentity, anViewport);
    EXPECT_EQ(GLInts4(gl::SCISSOR_BOX), (std::array<int32_t, 4>{25, 25, 50, 50}));
    // Missing matrices leave the box alone.
    m_pRenderer->ScissorAABB(box, nullptr, adIdentity, anViewport);
    EXPECT_EQ(GLInts4(gl::SCISSOR_BOX), (std::array<int32_t, 4>{25, 25, 50, 50}));
}

// Only the values OpenGL can report are read back; the fog, material and lighting calls are
// checked only for raising no error.
TEST_F(RenderStateTest, BlendQualityAndFogPassThrough) {
    CRenderer& r = *m_pRenderer;
    r.BlendSet(VX_BLEND_FUNCTION_ADD, VX_BLEND_FLAG_SRC_ALPHA, VX_BLEND_FLAG_ONE_MINUS_SRC_ALPHA);
    int32_t n = 0;
    P_GLGetIntegers(gl::BLEND_SRC, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_BLEND_FLAG_SRC_ALPHA));
    P_GLGetIntegers(gl::BLEND_DST, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_BLEND_FLAG_ONE_MINUS_SRC_ALPHA));
    // The five-argument form takes separate colour and alpha factors; only the blend equation is
    // read back.
    r.BlendSet(VX_BLEND_FUNCTION_MAX, VX_BLEND_FLAG_ONE, VX_BLEND_FLAG_ONE, VX_BLEND_FLAG_ZERO, VX_BLEND_FLAG_ONE);
    P_GLGetIntegers(gl::BLEND_EQUATION, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_BLEND_FUNCTION_MAX));

    r.SetQuality(VX_QUALITY_NICEST);
    P_GLGetIntegers(gl::FOG_HINT, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_QUALITY_NICEST));

    VX_FOG_TYPE fog = {0x2601 /* linear */, {0.5f, 0.5f, 0.5f, 1.0f}, 10.0f, 90.0f, 0.3f, 1};
    r.FogSet(fog);
    VX_LIGHTMATERIAL_TYPE material = {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}, 20.0f};
    r.LightMaterialSet(VX_POLYFACE_FRONT, material);
    r.LightSeparateSpecular(true);
    r.LightNormalRescale(true);
    EXPECT_EQ(P_GLGetError(), 0u);
}

// Clear fills the stencil buffer with the clear value 5. Reading one stencil index at (10, 10) as
// an unsigned byte returns it.
TEST_F(RenderStateTest, StencilBufferReadsBack) {
    CRenderer& r = *m_pRenderer;
    r.ClearStencil(5);
    r.Clear(VX_BUFFER_BIT_STENCIL);
    uint8_t nStencil = 0;
    r.ScreenRead(10, 10, 1, 1, VX_RASTER_FORMAT_STENCIL_INDEX, VX_RASTER_PIXEL_UNSIGNED_BYTE, &nStencil);
    EXPECT_EQ(nStencil, 5);
}

// In compile mode, commands between ListStart and ListEnd are recorded, not run. The red clear
// afterwards shows the list has had no effect yet, and running the list turns the pixel blue.
TEST_F(RenderStateTest, DisplayListsReplayTheirCommands) {
    CRenderer& r = *m_pRenderer;
    uint32_t nList = r.ListGen(1);
    ASSERT_NE(nList, 0u);
    r.ListStart(nList, VX_LIST_MODE_COMPILE);
    r.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    r.Clear(VX_BUFFER_BIT_COLOR);
    r.ListEnd();
    r.ClearColor(1.0f, 0.0f, 0.0f, 1.0f);  // compiled lists do not run while compiled
    r.Clear(VX_BUFFER_BIT_COLOR);
    uint8_t rgba[4] = {};
    ReadPixel(1, 1, rgba);
    EXPECT_EQ(rgba[0], 255);
    uint32_t aLists[1] = {0};
    // aLists holds offset 0; with nList as the base, it selects the compiled list.
    r.ListsExecute(1, aLists, nList);
    ReadPixel(1, 1, rgba);
    EXPECT_EQ(rgba[2], 255);
    // Deletes one list, starting at nList.
    r.ListsDelete(nList, 1);
}
