// G_Draw and the draw context: records drawn into a real OpenGL context and read back from the back
// buffer, the stencil buffer and OpenGL's own state.
#include <array>
#include <cmath>
#include <vector>

#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_particles.h"
#include "tests/engine/test_draw_fixture.h"

namespace {

// A square from (x0, y0) to (x1, y1) at depth z as two triangles, counter-clockwise (front facing) or
// clockwise, with texture coordinates covering the texture once.
struct Square {
    // Three floats per vertex for six vertices; x and y come from the corner table and z is the
    // same for every vertex.
    float afVertices[18];
    // Every vertex gets the normal (0, 0, 1), so lit draws in these tests face a light that shines
    // along +z.
    float afNormals[18];
    // Two floats per vertex, taken from the same corner index as the position, so each corner
    // keeps its own coordinate.
    float afTexCoords[12];

    // Both windings use the same four corners and the same two triangles, which share the diagonal
    // from (x0, y0) to (x1, y1); only the order of vertices inside each triangle changes.
    Square(float x0, float y0, float x1, float y1, float z = 0.0f, bool bCCW = true) {
        // Corner table in counter-clockwise order; the clockwise square reads it through the index
        // mapping below.
        const float ccw[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
        const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 6; ++i) {
            // For bCCW false, i = 0, 1, 2, 3, 4, 5 maps to j = 2, 1, 0, 5, 4, 3: the first and
            // third vertex of each triangle swap, which reverses the winding and leaves the
            // covered area unchanged.
            const int j = bCCW ? i : (i / 3) * 3 + 2 - i % 3;  // reversed within each triangle
            afVertices[3 * i] = ccw[j][0];
            afVertices[3 * i + 1] = ccw[j][1];
            afVertices[3 * i + 2] = z;
            afNormals[3 * i] = 0.0f;
            afNormals[3 * i + 1] = 0.0f;
            afNormals[3 * i + 2] = 1.0f;
            // Using j here too keeps each texture coordinate on the corner it belongs to after the
            // reversal.
            afTexCoords[2 * i] = uv[j][0];
            afTexCoords[2 * i + 1] = uv[j][1];
        }
    }

    // The record points into this Square's own arrays, so the Square must outlive every draw made
    // from the record. Null options or material are passed on as null; the default-options test
    // shows G_Draw then writes the default options back into the record.
    VX_DRAW_PARAMETERS_TYPE Params(VX_DRAW_OPTIONS_TYPE* pOptions = nullptr, VX_MATERIAL_TYPE* pMaterial = nullptr) const {
        VX_DRAW_PARAMETERS_TYPE p = {};
        p.pVertices = afVertices;
        p.pNormals = afNormals;
        p.pTexCoords = afTexCoords;
        // The origin as position leaves the vertices at their own coordinates, which is what the
        // pixel reads in the tests rely on.
        p.vPosition = CVector3(0.0f, 0.0f, 0.0f);
        p.pMaterial = pMaterial;
        p.pOptions = pOptions;
        // Six vertices make two triangles; pIndices stays null from the zero initialisation, so
        // the draw is not indexed.
        p.nCount = 6;
        p.nPrimitive = VX_PRIMITIVE_TRIANGLES;
        return p;
    }
};

// Every field not set here stays zero or null from the value initialisation: point size, opacity,
// alpha reference and shadow record included, unless a test sets them afterwards.
VX_DRAW_OPTIONS_TYPE Options(uint32_t nFlags, uint32_t nFlags2 = 0, VX_COLOR_RGBA_TYPE color = {1.0f, 1.0f, 1.0f, 1.0f}) {
    VX_DRAW_OPTIONS_TYPE o = {};
    o.color = color;
    o.nFlags = nFlags;
    o.nFlags2 = nFlags2;
    return o;
}

// Expected pixels compare against these with full alpha; black is what an undrawn pixel reads in
// these tests.
const Rgba kBlack = {0, 0, 0, 255};
const Rgba kWhite = {255, 255, 255, 255};

}  // namespace

// Each getter must return the very object or pointer the fixture installed, not an equal copy.
TEST_F(DrawTest, ContextStoresWhatItIsGiven) {
    EXPECT_EQ(G_GetDrawRenderer(), m_pRenderer.get());
    EXPECT_EQ(G_GetDrawTexturePool(), &m_Pool);
    EXPECT_EQ(G_GetDefaultDrawOps(), &m_DefaultOptions);
    EXPECT_EQ(G_GetDefaultDrawMaterial(), &m_DefaultMaterial);
    CVector3 pos(1.0f, 2.0f, 3.0f);
    G_SetDrawCameraPos(pos);
    pos.x = 9.0f;  // a copy is kept
    // x is still 1 although the caller's vector was changed to 9 after the call.
    EXPECT_EQ(G_GetDrawCameraPosRef().x, 1.0f);
    EXPECT_EQ(G_GetDrawCameraPosRef().z, 3.0f);
}

TEST_F(DrawTest, RefusesWithoutRendererRecordOrOptions) {
    Square sq(8, 8, 24, 24);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params();
    // A null record is refused before anything else is looked at.
    EXPECT_EQ(G_Draw(nullptr), VXC_RESULT_BAD_PARAMS);

    // With no default options and a record whose pOptions is null there are no options to draw
    // with, so G_Draw refuses; the default is put back at once for the draws that follow.
    G_SetDefaultDrawOps(nullptr);
    EXPECT_EQ(G_Draw(&p), VXC_RESULT_BAD_PARAMS);
    G_SetDefaultDrawOps(&m_DefaultOptions);

    // A null renderer is refused as well, even with a complete record.
    G_SetDrawRenderer(nullptr);
    EXPECT_EQ(G_Draw(&p), VXC_RESULT_BAD_PARAMS);
    G_DefRendererParams();  // nothing without a renderer
    G_SetDrawRenderer(m_pRenderer.get());

    // None of the refusals drew or left the context busy.
    EXPECT_TRUE(Near(Pixel(16, 16), kBlack));
    // With renderer and default options back, the very same record draws; (16, 16) lies inside the
    // square from 8 to 24.
    EXPECT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), kWhite));
}

// Every state below is first moved away from its default through the renderer, so each check
// proves that G_DefRendererParams itself reset it, read straight from OpenGL.
TEST_F(DrawTest, DefaultRendererStateReachesOpenGL) {
    CRenderer& r = *m_pRenderer;
    r.LightingEnable(true);
    r.BlendEnable(true);
    r.SetPolyCullMode(true);
    r.SetShadeModel(VX_SHADE_MODEL_SMOOTH);
    r.DepthMask(false);
    // Line mode on both faces; the reset must put both entries of POLYGON_MODE back to FILL.
    r.SetPolyMode(VX_POLYFACE_FRONT_AND_BACK, VX_POLYMODE_LINE);
    G_DefRendererParams();
    EXPECT_FALSE(P_GLIsEnabled(gl::LIGHTING));
    EXPECT_FALSE(P_GLIsEnabled(gl::BLEND));
    EXPECT_FALSE(P_GLIsEnabled(gl::ALPHA_TEST));
    EXPECT_FALSE(P_GLIsEnabled(gl::STENCIL_TEST));
    EXPECT_FALSE(P_GLIsEnabled(gl::CULL_FACE));
    EXPECT_FALSE(P_GLIsEnabled(gl::POINT_SMOOTH));
    EXPECT_TRUE(P_GLIsEnabled(gl::DEPTH_TEST));
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);
    EXPECT_EQ(Int(gl::SHADE_MODEL), static_cast<int>(gl::FLAT));
    EXPECT_EQ(Int(gl::CULL_FACE_MODE), static_cast<int>(gl::BACK));
    int32_t anModes[2] = {};
    P_GLGetIntegers(gl::POLYGON_MODE, anModes, 2);
    EXPECT_EQ(anModes[0], static_cast<int>(gl::FILL));
    EXPECT_EQ(anModes[1], static_cast<int>(gl::FILL));
    // The renderer's own record of the fill face must agree with what OpenGL reports.
    EXPECT_EQ(r.GetPolyFillFace(), VX_POLYFACE_FRONT_AND_BACK);
    EXPECT_EQ(Float(gl::LINE_WIDTH), 1.0f);
    EXPECT_EQ(Float(gl::POINT_SIZE), 1.0f);
    // Client vertex arrays and 2D texturing are both expected off after the reset.
    EXPECT_FALSE(P_GLIsEnabled(gl::VERTEX_ARRAY));
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_2D));
}

// The game's default options with the default material: solid, unlit, untextured white, back faces culled.
TEST_F(DrawTest, DefaultOptionsDrawSolidWhiteWithBackFacesCulled) {
    // The front square covers 8 to 24 and the clockwise one covers 40 to 56, so each can be
    // checked at its own centre.
    Square front(8, 8, 24, 24);
    Square back(40, 40, 56, 56, 0.0f, false);
    VX_DRAW_PARAMETERS_TYPE p = front.Params();
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_EQ(p.pOptions, &m_DefaultOptions);  // the default is written back into the record
    VX_DRAW_PARAMETERS_TYPE q = back.Params();
    ASSERT_EQ(G_Draw(&q), VXC_RESULT_OK);

    EXPECT_TRUE(Near(Pixel(16, 16), kWhite));
    // The clockwise square is culled as a back face and leaves its centre black.
    EXPECT_TRUE(Near(Pixel(48, 48), kBlack));
    // (30, 30) lies between the two squares, so nothing may have been drawn there.
    EXPECT_TRUE(Near(Pixel(30, 30), kBlack));
    EXPECT_FALSE(P_GLIsEnabled(gl::LIGHTING));
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_2D));
    EXPECT_TRUE(P_GLIsEnabled(gl::CULL_FACE));
    EXPECT_EQ(Int(gl::CULL_FACE_MODE), static_cast<int>(gl::BACK));
    // A depth of 1 shows that G_Draw popped every model-view matrix it pushed for the position.
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);

    // Two-sided options, or a two-sided material, draw the clockwise square too.
    VX_DRAW_OPTIONS_TYPE twoSided = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TWO_SIDED);
    // Only the options change; q still describes the clockwise square.
    q.pOptions = &twoSided;
    ASSERT_EQ(G_Draw(&q), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(48, 48), kWhite));
    // Two-sided drawing switches face culling off rather than changing the culled face.
    EXPECT_FALSE(P_GLIsEnabled(gl::CULL_FACE));

    // The same with the default options and a two-sided material (a one-sided copy culls it again).
    Reset();
    // A value copy, so that changing bTwoSided here does not touch the fixture's default material.
    VX_MATERIAL_TYPE material = m_DefaultMaterial;
    material.bTwoSided = 0;
    q = back.Params();
    q.pMaterial = &material;
    ASSERT_EQ(G_Draw(&q), VXC_RESULT_OK);
    // The one-sided material leaves culling on and the clockwise square stays invisible.
    EXPECT_TRUE(Near(Pixel(48, 48), kBlack));
    EXPECT_TRUE(P_GLIsEnabled(gl::CULL_FACE));
    material.bTwoSided = 1;
    ASSERT_EQ(G_Draw(&q), VXC_RESULT_OK);
    // The two-sided material alone makes the clockwise square visible and switches culling off.
    EXPECT_TRUE(Near(Pixel(48, 48), kWhite));
    EXPECT_FALSE(P_GLIsEnabled(gl::CULL_FACE));
}

// Each case maps a set of fill bits to the polygon mode G_Draw must leave in OpenGL, or to no
// drawing at all.
TEST_F(DrawTest, FillModeBits) {
    struct Case {
        uint32_t nFlags;
        uint32_t nPolygonMode;  // 0: nothing drawn
    };
    const Case aCases[] = {
        {VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_WIREFRAME | VX_DRAW_FLAG_POINTS, gl::FILL},  // solid wins
        {VX_DRAW_FLAG_POINTS | VX_DRAW_FLAG_WIREFRAME, gl::POINT},                      // points over lines
        {VX_DRAW_FLAG_POINT_SPRITES, gl::POINT},
        {VX_DRAW_FLAG_WIREFRAME, gl::LINE},
        {0, 0},                      // nothing at all
        {VX_DRAW_FLAG_LIGHTING, 0},  // material bits alone draw nothing either
    };
    // Corners on pixel centres, so that points and lines light the corner pixel (8, 8).
    Square sq(8.5f, 8.5f, 24.5f, 24.5f);
    // Every case starts over and forces FILL on both faces, so a mode left by an earlier case
    // cannot make a later case pass.
    for (const Case& c : aCases) {
        Reset();
        m_pRenderer->SetPolyMode(VX_POLYFACE_FRONT_AND_BACK, VX_POLYMODE_FILL);
        VX_DRAW_OPTIONS_TYPE o = Options(c.nFlags);
        // A 3-pixel point reaches the corner pixel checked below.
        o.fPointSize = 3.0f;
        VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o);
        ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK) << c.nFlags;
        // The mode is only checked for cases that draw; for the empty cases OpenGL may still hold
        // the FILL set above.
        if (c.nPolygonMode != 0) {
            int32_t anModes[2] = {};
            P_GLGetIntegers(gl::POLYGON_MODE, anModes, 2);
            EXPECT_EQ(anModes[0], static_cast<int>(c.nPolygonMode)) << c.nFlags;
            EXPECT_EQ(anModes[1], static_cast<int>(c.nPolygonMode)) << c.nFlags;
        }
        // Points and lines are only visible on the outline, so the corner pixel is the one that
        // proves they were drawn.
        if (c.nPolygonMode == gl::POINT || c.nPolygonMode == gl::LINE) {
            EXPECT_TRUE(Near(Pixel(8, 8), kWhite)) << c.nFlags;
        }
        // Only the solid square fills its inside.
        EXPECT_EQ(Near(Pixel(20, 12), kWhite), c.nPolygonMode == gl::FILL) << c.nFlags;
    }
}

// A single vertex drawn with the points bit; the record's primitive says triangles, which the
// points bit must override.
TEST_F(DrawTest, PointsAreAntialiasedPointsOfTheOptionsSize) {
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_POINTS);
    o.fPointSize = 5.0f;
    const float afPoint[3] = {32.5f, 32.5f, 0.0f};
    VX_DRAW_PARAMETERS_TYPE p = {};
    p.pVertices = afPoint;
    p.pOptions = &o;
    p.nCount = 1;
    p.nPrimitive = VX_PRIMITIVE_TRIANGLES;  // points whatever the record says
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(P_GLIsEnabled(gl::POINT_SMOOTH));
    EXPECT_EQ(Float(gl::POINT_SIZE), 5.0f);
    // (32, 32) is the point's centre; (40, 40) is 7.5 pixels away on each axis, beyond the
    // 2.5-pixel radius of a size-5 point.
    EXPECT_EQ(Pixel(32, 32)[0], 255);
    EXPECT_EQ(Pixel(40, 40)[0], 0);
}

// The renderer's colour is set to green and the options ask for red; the raw bit must leave the
// renderer's state alone.
TEST_F(DrawTest, RawGeometryKeepsTheRendererState) {
    m_pRenderer->SetColor(0.0f, 1.0f, 0.0f, 1.0f);
    m_pRenderer->SetPolyMode(VX_POLYFACE_FRONT_AND_BACK, VX_POLYMODE_FILL);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_RAW, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    Square sq(8, 8, 24, 24);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Green proves the options' colour never reached OpenGL.
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));  // the renderer's colour, not the options'
}

// The material is blue and the options red, so the pixel shows which of the two G_Draw picked.
TEST_F(DrawTest, ColourComesFromTheOptionsOrTheMaterial) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.lightMaterial.ambientDiffuse = {0.0f, 0.0f, 1.0f, 1.0f};
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE fromOptions = Options(VX_DRAW_FLAG_SOLID, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&fromOptions, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Without the material-colour bit the options' red wins over the blue material.
    EXPECT_TRUE(Near(Pixel(16, 16), {255, 0, 0, 255}));

    VX_DRAW_OPTIONS_TYPE fromMaterial = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_MATERIAL_COLOR, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    p.pOptions = &fromMaterial;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Adding the material-colour bit switches the source to the material's ambient-diffuse blue.
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 0, 255, 255}));
}

// One white directional light with no ambient or specular light, so a lit pixel equals the diffuse
// colour exactly.
TEST_F(DrawTest, LightingUsesALightingMaterial) {
    CRenderer& r = *m_pRenderer;
    r.LightEnable(VX_LIGHT_0, true);
    r.LightSetAmbient(VX_LIGHT_0, {0.0f, 0.0f, 0.0f, 1.0f});
    r.LightSetDiffuse(VX_LIGHT_0, {1.0f, 1.0f, 1.0f, 1.0f});
    r.LightSetSpecular(VX_LIGHT_0, {0.0f, 0.0f, 0.0f, 1.0f});
    // w = 0 makes the light directional along +z, parallel to the square's normals, so the diffuse
    // term is at full strength: 1 x colour.
    r.LightSetPos(VX_LIGHT_0, CVector4(0.0f, 0.0f, 1.0f, 0.0f));
    // Global ambient is black too, so no other term adds to the lit colour.
    r.LightAmbient({0.0f, 0.0f, 0.0f, 1.0f});

    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.lightMaterial.ambientDiffuse = {0.0f, 1.0f, 0.0f, 1.0f};
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_LIGHTING | VX_DRAW_FLAG_SMOOTH, 0,
                                     {1.0f, 0.0f, 0.0f, 1.0f});
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(P_GLIsEnabled(gl::LIGHTING));
    EXPECT_EQ(Int(gl::SHADE_MODEL), static_cast<int>(gl::SMOOTH));
    EXPECT_TRUE(P_GLIsEnabled(gl::NORMAL_ARRAY));
    EXPECT_TRUE(Near(Pixel(16, 16), {255, 0, 0, 255}));  // lit with the options' colour

    // Same record and light; only the colour source changes from the options to the material.
    o.nFlags |= VX_DRAW_FLAG_MATERIAL_COLOR;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));  // lit with the material's colour
    // The light is switched off before the unlit draw so that nothing below depends on it.
    r.LightEnable(VX_LIGHT_0, false);

    // Without lighting the normal array is not used.
    o.nFlags = VX_DRAW_FLAG_SOLID;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_FALSE(P_GLIsEnabled(gl::LIGHTING));
    EXPECT_FALSE(P_GLIsEnabled(gl::NORMAL_ARRAY));
}

// Half opacity over a blue background; the test checks the blend result, the blend function, that
// depth writes are restored and the culling left by the last pass.
TEST_F(DrawTest, TranslucentDrawBlendsBackFacesFirstAndRestoresDepthWrites) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.fOpacity = 0.5f;
    m_pRenderer->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    m_pRenderer->Clear(VX_BUFFER_BIT_COLOR);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_OPACITY, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    Square sq(8, 8, 24, 24);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Half red over blue: 0.5 x 255 + 0.5 x 0 in red and 0.5 x 0 + 0.5 x 255 in blue, about 128
    // each, within a tolerance of 3.
    EXPECT_TRUE(Near(Pixel(16, 16), {128, 0, 128, 255}, 3));
    EXPECT_TRUE(P_GLIsEnabled(gl::BLEND));
    EXPECT_EQ(Int(gl::BLEND_SRC), static_cast<int>(gl::SRC_ALPHA));
    EXPECT_EQ(Int(gl::BLEND_DST), static_cast<int>(gl::ONE_MINUS_SRC_ALPHA));
    // Depth writes are back on after the translucent draw even though the square itself wrote no
    // depth.
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);
    // The last pass culls back faces: front faces were drawn last.
    EXPECT_TRUE(P_GLIsEnabled(gl::CULL_FACE));
    EXPECT_EQ(Int(gl::CULL_FACE_MODE), static_cast<int>(gl::BACK));

    // The translucent square wrote no depth: an opaque square behind it still shows through.
    VX_DRAW_OPTIONS_TYPE green = Options(VX_DRAW_FLAG_SOLID, 0, {0.0f, 1.0f, 0.0f, 1.0f});
    // Same square one unit behind; the depth test, on by default, would reject it if the
    // translucent square had written its depth.
    Square behind(8, 8, 24, 24, -1.0f);
    VX_DRAW_PARAMETERS_TYPE q = behind.Params(&green);
    ASSERT_EQ(G_Draw(&q), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));
}

// Each case sets the material opacity, the options opacity and the opacity bits, and checks the
// pixel on a black background and whether blending was left on.
TEST_F(DrawTest, OpacityPaths) {
    struct Case {
        const char* szName;
        float fMaterialOpacity;
        uint32_t nExtraFlags;
        float fOptionsOpacity;
        Rgba expected;
        bool bBlend;
    };
    // Opacity 1 and a missing opacity bit both draw opaque red without blending; opacity 0, from
    // either source, draws nothing; the options' 0.5 blends red over black to about 128.
    const Case aCases[] = {
        {"opacity 1 is opaque", 1.0f, VX_DRAW_FLAG_OPACITY, 0.0f, {255, 0, 0, 255}, false},
        {"without the opacity bit", 0.5f, 0, 0.0f, {255, 0, 0, 255}, false},
        {"opacity 0 draws nothing", 0.0f, VX_DRAW_FLAG_OPACITY, 0.0f, {0, 0, 0, 255}, false},
        {"the options' opacity", 1.0f, VX_DRAW_FLAG_OPACITY | VX_DRAW_FLAG_OPTIONS_OPACITY, 0.0f, {0, 0, 0, 255}, false},
        {"the options' half opacity", 0.0f, VX_DRAW_FLAG_OPACITY | VX_DRAW_FLAG_OPTIONS_OPACITY, 0.5f, {128, 0, 0, 255},
         true},
    };
    Square sq(8, 8, 24, 24);
    for (const Case& c : aCases) {
        Reset();
        VX_MATERIAL_TYPE m = DefaultMaterial();
        m.fOpacity = c.fMaterialOpacity;
        VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | c.nExtraFlags, 0, {1.0f, 0.0f, 0.0f, 1.0f});
        // Only read when the options-opacity bit is set; in the second-to-last case it overrides a
        // material opacity of 1.
        o.fOpacity = c.fOptionsOpacity;
        VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
        ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK) << c.szName;
        EXPECT_TRUE(Near(Pixel(16, 16), c.expected, 3)) << c.szName;
        EXPECT_EQ(P_GLIsEnabled(gl::BLEND), c.bBlend) << c.szName;
        // Depth writes must be back on after every path, including the one that drew nothing.
        EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1) << c.szName;
    }
}

// The alpha test replaces blending: the fragment either passes whole or is dropped.
TEST_F(DrawTest, AlphaTestInsteadOfBlending) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.fOpacity = 0.5f;
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_OPACITY | VX_DRAW_FLAG_ALPHA_TEST);
    // The GEQUAL test compares 0.5 against 0.6, which fails.
    o.fAlphaRef = 0.6f;
    Square sq(8, 8, 24, 24);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(P_GLIsEnabled(gl::ALPHA_TEST));
    EXPECT_FALSE(P_GLIsEnabled(gl::BLEND));
    EXPECT_EQ(Int(gl::ALPHA_TEST_FUNC), static_cast<int>(gl::GEQUAL));
    EXPECT_TRUE(Near(Pixel(16, 16), kBlack));  // alpha 0.5 fails the test against 0.6

    // 0.5 is at least 0.4, so the fragment passes at full brightness.
    o.fAlphaRef = 0.4f;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), kWhite, 3));  // passes, unblended
}

TEST_F(DrawTest, NoDepthBitDrawsWithoutDepthTestOrWrites) {
    // Red square first, with the normal depth test and depth writes.
    Square nearSq(8, 8, 24, 24, 5.0f);
    VX_DRAW_OPTIONS_TYPE red = Options(VX_DRAW_FLAG_SOLID, 0, {1.0f, 0.0f, 0.0f, 1.0f});
    VX_DRAW_PARAMETERS_TYPE p = nearSq.Params(&red);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);

    Square farSq(8, 8, 24, 24, -5.0f);
    // The green square lies behind the red one; only the no-depth bit lets it cover it.
    VX_DRAW_OPTIONS_TYPE green = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_NO_DEPTH, 0, {0.0f, 1.0f, 0.0f, 1.0f});
    VX_DRAW_PARAMETERS_TYPE q = farSq.Params(&green);
    ASSERT_EQ(G_Draw(&q), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));  // drawn over the nearer square
    EXPECT_FALSE(P_GLIsEnabled(gl::DEPTH_TEST));
    // Both the depth test and depth writes are expected off after a no-depth draw.
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 0);
}

// An 8-unit square moved by the record's position and scaled by its matrix.
TEST_F(DrawTest, PositionAndMatrixMoveTheGeometry) {
    Square sq(0, 0, 8, 8);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params();
    CMatrix scale;
    scale.Identity();
    // Entries 0 and 5 of the column-major matrix are the x and y scale factors.
    scale.m[0] = 2.0f;
    scale.m[5] = 2.0f;
    p.vPosition = CVector3(30.0f, 30.0f, 0.0f);
    p.pMatrix = &scale;  // applied after the translation: 0..16 from (30, 30)
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // The 0 to 8 square scaled by 2 spans 0 to 16, placed at 30: 30 to 46. (44, 44) is inside; (4,
    // 4) and (48, 48) are outside.
    EXPECT_TRUE(Near(Pixel(44, 44), kWhite));
    EXPECT_TRUE(Near(Pixel(4, 4), kBlack));
    EXPECT_TRUE(Near(Pixel(48, 48), kBlack));
}

TEST_F(DrawTest, IndexedDrawFromVertexBuffers) {
    CRenderer& r = *m_pRenderer;
    Square sq(8, 8, 24, 24);
    const uint32_t anIndices[6] = {0, 1, 2, 3, 4, 5};
    VX_VERTEX_BUFFER_OBJECT_TYPE vbo = {};
    // Vertex space of 18 floats (72 bytes) and index space of six 32-bit indices (24 bytes); the
    // call returns 1 when both were allocated.
    ASSERT_EQ(r.VBOAlloc(sizeof(sq.afVertices), sizeof(anIndices), VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &vbo), 1);
    // Positions go to the array target and indices to the element target, both at offset 0, where
    // the record's null pointers point.
    r.VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, 0, sizeof(sq.afVertices), sq.afVertices);
    r.VBOWrite(VX_VERTEX_BUFFER_TARGET_ELEMENT_ARRAY, 0, sizeof(anIndices), anIndices);

    VX_DRAW_PARAMETERS_TYPE p = {};
    p.pVBO = &vbo;
    p.pVertices = nullptr;  // byte offset 0 of the bound buffer
    p.pIndices = nullptr;   // offset 0 of the index buffer: the index buffer makes the draw indexed
    p.nCount = 6;
    p.nPrimitive = VX_PRIMITIVE_TRIANGLES;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), kWhite));
    // The buffers are unbound and then destroyed, so no buffer from this test stays bound.
    r.VBOUnbind();
    r.VBODestroy(vbo);
}

// A green texture with the texture-colour bit replaces the options' white at the centre.
TEST_F(DrawTest, OneTextureColoursTheDraw) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.layer0.nTexture = AddTexture(0, 255, 0);
    // A negative slot means the texture could not be added, and every draw below would be
    // meaningless.
    ASSERT_GE(m.layer0.nTexture, 0);
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));
    // The texture-coordinate array is enabled for the textured draw.
    EXPECT_TRUE(P_GLIsEnabled(gl::TEXTURE_COORD_ARRAY));

    // Textures switched off for the context, or a texture not in the pool: untextured white.
    G_SetDrawTextureEnable(false);
    // The same record drawn with texturing switched off for the whole context.
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), kWhite));
    G_SetDrawTextureEnable(true);
    // The record stays textured but names slot 9 in the pool.
    m.layer0.nTexture = 9;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), kWhite));
    // A missing texture leaves 2D texturing off as well.
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_2D));
}

// A white texture with the tint bit and magenta options.
TEST_F(DrawTest, TintBlendsTheTextureTowardsTheOptionsColour) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.layer0.nTexture = AddTexture(255, 255, 255);
    Square sq(8, 8, 24, 24);
    // Blend environment: colour = fragment x (1 - texture) + environment colour x texture.
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED | VX_DRAW_FLAG_TINT,
                                     VX_DRAW_FLAG2_TEXTURE_COLOR, {1.0f, 0.0f, 1.0f, 1.0f});
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // With a white texel the fragment term is fragment x 0 and the result is the environment
    // colour alone, here the magenta of the options.
    EXPECT_TRUE(Near(Pixel(16, 16), {255, 0, 255, 255}));
}

TEST_F(DrawTest, SlotZeroNeverMakesASecondTexture) {
    const int nFirst = AddTexture(255, 0, 0);  // slot 0
    const int nSecond = AddTexture(0, 0, 255);
    // The first texture added must land in slot 0 for the rest of the test to mean anything.
    ASSERT_EQ(nFirst, 0);
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.layer0.nTexture = nSecond;
    // Slot 0 as the second layer is taken as no second layer at all.
    m.layer1.nTexture = 0;
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 0, 255, 255}));
    // Only blue from the first layer shows, and unit 1 stays off.
    EXPECT_FALSE(m_pRenderer->IsTexturingInUnitEnabled(1));

    // A second texture at another slot is added (GL_ADD) on unit 1.
    m.layer0.nTexture = nFirst;
    m.layer1.nTexture = nSecond;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(m_pRenderer->IsTexturingInUnitEnabled(1));
    // Red on unit 0 plus blue added on unit 1 gives (255, 0, 255).
    EXPECT_TRUE(Near(Pixel(16, 16), {255, 0, 255, 255}));
}

TEST_F(DrawTest, TextureAlphaMakesTheDrawTranslucent) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    // White texture with alpha 128, about half opacity.
    m.layer0.nTexture = AddTexture(255, 255, 255, 128);
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED,
                                     VX_DRAW_FLAG2_TEXTURE_COLOR | VX_DRAW_FLAG2_TEXTURE_ALPHA);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(P_GLIsEnabled(gl::BLEND));
    // White at alpha 128 blended over black: 255 x 128 / 255 = 128 in each channel.
    EXPECT_TRUE(Near(Pixel(16, 16), {128, 128, 128, 255}, 3));

    // With two textures the first one's alpha does not make the draw translucent.
    Reset();
    // A black second layer added to the first.
    m.layer1.nTexture = AddTexture(0, 0, 0);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_FALSE(P_GLIsEnabled(gl::BLEND));
    // Unblended, white plus black stays white at full intensity.
    EXPECT_TRUE(Near(Pixel(16, 16), kWhite, 3));
}

// The alpha-only bit without the colour bit: textures only matter here when they carry alpha.
TEST_F(DrawTest, AlphaOnlyTexturesNeedTheAlphaBit) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.layer0.nTexture = AddTexture(0, 0, 255);  // no alpha
    Square sq(8, 8, 24, 24);
    // Textures used for alpha only, but the texture has none: untextured.
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_ALPHA,
                                     {0.0f, 1.0f, 0.0f, 1.0f});
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // An RGB texture used for alpha only switches texturing off altogether.
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_2D));
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));

    // An alpha texture used for alpha only keeps the vertex colour and cuts its alpha.
    Reset();
    // The same colour with alpha 0: the vertex colour keeps its green but loses all its alpha.
    m.layer0.nTexture = AddTexture(0, 0, 255, 0);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Nothing shows over the black background.
    EXPECT_TRUE(Near(Pixel(16, 16), kBlack));
    m.layer0.nTexture = AddTexture(0, 0, 255, 255);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Alpha 255 lets the green vertex colour through untouched; the texture's blue never shows.
    EXPECT_TRUE(Near(Pixel(16, 16), {0, 255, 0, 255}));
}

// The layer's own offset and scale and the layer's motion offset combine in the texture matrix.
TEST_F(DrawTest, LayerTransformMovesTheTextureMatrix) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.layer0.nTexture = AddTexture(255, 255, 255);
    m.layer0.fOffsetU = 0.25f;
    m.layer0.fScaleU = 2.0f;
    m.motion0.nFlags = VX_TEXTURE_MOTION_TRANSLATE;
    m.motion0.fOffsetV = 0.5f;
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    float afMatrix[16] = {};
    P_GLGetFloats(0x0BA8 /* texture matrix */, afMatrix, 16);
    // translate(0.25, 0) x scale(2, 1) x translate(0, 0.5)
    EXPECT_FLOAT_EQ(afMatrix[0], 2.0f);
    EXPECT_FLOAT_EQ(afMatrix[5], 1.0f);
    EXPECT_FLOAT_EQ(afMatrix[12], 0.25f);
    EXPECT_FLOAT_EQ(afMatrix[13], 0.5f);
}

TEST_F(DrawTest, ShadowMatrixFlattensOntoThePlane) {
    CMatrix m;
    // The plane y = 0 with normal +y.
    const CPlane ground(0.0f, 1.0f, 0.0f, 0.0f);
    // The light stands 10 units above the origin.
    ASSERT_EQ(P_GenShadowMatrix(&m, CVector3(0.0f, 10.0f, 0.0f), &ground), VXC_RESULT_OK);
    // (1, 5, 0, 1) maps to a point with y = 0 (homogeneous: y / w).
    const float v[4] = {1.0f, 5.0f, 0.0f, 1.0f};
    float out[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) out[row] += m.m[4 * col + row] * v[col];
    ASSERT_NE(out[3], 0.0f);
    EXPECT_FLOAT_EQ(out[1] / out[3], 0.0f);
    // The ray from (0, 10, 0) through (1, 5, 0) reaches y = 0 at twice that offset: (2, 0, 0).
    EXPECT_FLOAT_EQ(out[0] / out[3], 2.0f);  // projected away from the light

    // A null matrix or a null plane is refused.
    EXPECT_EQ(P_GenShadowMatrix(nullptr, CVector3(0.0f, 10.0f, 0.0f), &ground), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(P_GenShadowMatrix(&m, CVector3(0.0f, 10.0f, 0.0f), nullptr), VXC_RESULT_BAD_PARAMS);
}

// Two overlapping casters over a white background, first marked in the stencil and then drawn, in
// the order stencilling, drawing, end.
TEST_F(DrawTest, StencilShadowsDarkenEachPixelOnce) {
    CRenderer& r = *m_pRenderer;
    r.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    r.Clear(VX_BUFFER_BIT_COLOR);
    // The third value acts as the shadow's density in these tests; 0.5 halves the background.
    VX_DRAW_SHADOW_TYPE shadow = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.5f};
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID);
    o.pShadow = &shadow;
    // Two overlapping casters: the overlap is darkened once, not twice.
    Square a(8, 8, 32, 32);
    // The casters overlap from 20 to 32 on both axes.
    Square b(20, 20, 44, 44);
    VX_DRAW_PARAMETERS_TYPE pa = a.Params(&o);
    VX_DRAW_PARAMETERS_TYPE pb = b.Params(&o);

    G_BeginShadowStenciling();
    G_DrawShadow(&pa);
    G_DrawShadow(&pb);
    EXPECT_TRUE(P_GLIsEnabled(gl::STENCIL_TEST));
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 0);
    // The overlap reads 1 like the rest, so a second caster over a marked pixel does not raise it
    // further.
    EXPECT_EQ(Stencil(12, 12), 1);
    EXPECT_EQ(Stencil(26, 26), 1);
    EXPECT_EQ(Stencil(50, 50), 0);
    EXPECT_TRUE(Near(Pixel(12, 12), kWhite));  // colour writes were off

    G_BeginShadowDrawing();
    G_DrawShadow(&pa);
    G_DrawShadow(&pb);
    G_EndShadowing();
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);
    EXPECT_TRUE(P_GLIsEnabled(gl::STENCIL_TEST));  // stays on until the next draw
    // After drawing, every darkened pixel reads 2; a second caster over the overlap finds 2 and no
    // longer passes, so the overlap is darkened once.
    EXPECT_EQ(Stencil(12, 12), 2);
    EXPECT_EQ(Stencil(26, 26), 2);
    // White at half density: about 128 in each channel.
    EXPECT_TRUE(Near(Pixel(12, 12), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(Near(Pixel(26, 26), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(Near(Pixel(50, 50), kWhite));
    // The shadow passes pushed no model-view matrix that they left behind.
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);

    // The next draw switches the stencil test off.
    Square c(50, 50, 60, 60);
    VX_DRAW_PARAMETERS_TYPE pc = c.Params();
    ASSERT_EQ(G_Draw(&pc), VXC_RESULT_OK);
    EXPECT_FALSE(P_GLIsEnabled(gl::STENCIL_TEST));
}

TEST_F(DrawTest, ShadowsWithoutDensityAreNotDrawn) {
    CRenderer& r = *m_pRenderer;
    r.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    r.Clear(VX_BUFFER_BIT_COLOR);
    VX_DRAW_SHADOW_TYPE none = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f};
    VX_DRAW_SHADOW_TYPE full = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f};
    VX_DRAW_OPTIONS_TYPE noRecord = Options(VX_DRAW_FLAG_SOLID);
    VX_DRAW_OPTIONS_TYPE zero = noRecord;
    zero.pShadow = &none;
    VX_DRAW_OPTIONS_TYPE black = noRecord;
    black.pShadow = &full;
    Square a(4, 4, 12, 12), b(20, 20, 28, 28), c(40, 40, 48, 48);
    // Three casters: no shadow record, a record of density 0 and a record of density 1.
    VX_DRAW_PARAMETERS_TYPE pa = a.Params(&noRecord), pb = b.Params(&zero), pc = c.Params(&black);

    G_BeginShadowStenciling();
    for (VX_DRAW_PARAMETERS_TYPE* p : {&pa, &pb, &pc}) G_DrawShadow(p);
    G_BeginShadowDrawing();
    for (VX_DRAW_PARAMETERS_TYPE* p : {&pa, &pb, &pc}) G_DrawShadow(p);
    G_EndShadowing();
    // Every caster marked the stencil; only the one with a density drew, unblended at density 1.
    EXPECT_EQ(Stencil(8, 8), 1);
    EXPECT_EQ(Stencil(24, 24), 1);
    EXPECT_EQ(Stencil(44, 44), 2);
    EXPECT_TRUE(Near(Pixel(8, 8), kWhite));
    EXPECT_TRUE(Near(Pixel(24, 24), kWhite));
    // Density 1 darkens white all the way to black.
    EXPECT_TRUE(Near(Pixel(44, 44), kBlack));
}

TEST_F(DrawTest, TexturedShadowsKeepTheTexturesHoles) {
    CRenderer& r = *m_pRenderer;
    r.ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    r.Clear(VX_BUFFER_BIT_COLOR);
    VX_MATERIAL_TYPE solid = DefaultMaterial();
    solid.layer0.nTexture = AddTexture(255, 255, 255, 255);
    VX_MATERIAL_TYPE hole = DefaultMaterial();
    hole.layer0.nTexture = AddTexture(255, 255, 255, 0);
    VX_DRAW_SHADOW_TYPE shadow = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, 0.5f};
    // No textured bit, yet the alpha bit in the second word makes the shadow passes cut the
    // casters by their texture's alpha.
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID, VX_DRAW_FLAG2_TEXTURE_ALPHA);
    o.pShadow = &shadow;
    Square a(4, 4, 20, 20), b(30, 30, 46, 46);
    VX_DRAW_PARAMETERS_TYPE pa = a.Params(&o, &solid), pb = b.Params(&o, &hole);

    G_BeginShadowStenciling();
    G_DrawShadow(&pa);
    G_DrawShadow(&pb);
    // The opaque texture lets the caster mark its area.
    EXPECT_EQ(Stencil(12, 12), 1);
    EXPECT_EQ(Stencil(38, 38), 0);  // the transparent texture fails the alpha test
    G_BeginShadowDrawing();
    G_DrawShadow(&pa);
    G_DrawShadow(&pb);
    G_EndShadowing();
    EXPECT_TRUE(P_GLIsEnabled(gl::ALPHA_TEST));
    // GREATER with alpha 0 drops every texel of the clear texture, so that caster leaves no
    // stencil mark and no shade.
    EXPECT_EQ(Int(gl::ALPHA_TEST_FUNC), static_cast<int>(gl::GREATER));
    EXPECT_TRUE(Near(Pixel(12, 12), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(Near(Pixel(38, 38), kWhite));
}

// Terrain material: layer 0 as blot map and layer 3 as height map, read along y.
TEST_F(DrawTest, TerrainMaterialLayersTheHeightMapAlongY) {
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.bTerrain = 1;
    m.layer0.nTexture = AddTexture(255, 255, 255);  // blot map
    // Height map: a one-row image, red below and green above half its length.
    const std::vector<uint8_t> aRow = {255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0};
    m.layer3.nTexture = AddImage(4, 1, false, aRow);
    // A 4 x 1 image is expected to land in a 1D texture.
    ASSERT_EQ(m_Pool.GetTexture(m.layer3.nTexture)->GetTarget(), VX_TEXTURE_TARGET_1D);
    m.fTerrainOffset = 8.0f;
    m.fTerrainScale = 1.0f / 16.0f;  // s runs 0..1 from y = 8 to y = 24
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // y = 12 gives s = (12 - 8) / 16 = 0.25, in the lower half; y = 20 gives s = 0.75, in the
    // upper half.
    EXPECT_TRUE(Near(Pixel(16, 12), {255, 0, 0, 255}, 3));
    EXPECT_TRUE(Near(Pixel(16, 20), {0, 255, 0, 255}, 3));
    // Textures are switched off after a terrain draw.
    EXPECT_FALSE(m_pRenderer->IsTexturingEnabled());
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_2D));

    // Without its height map the terrain draws untextured.
    Reset();
    // -1 leaves the terrain without a height map.
    m.layer3.nTexture = -1;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(16, 12), kWhite));
    EXPECT_TRUE(Near(Pixel(16, 20), kWhite));
}

TEST_F(DrawTest, TexturedPointSprites) {
    // The test is skipped where the driver lacks point sprites.
    if (!G_IsGLExtensionAvailable(VX_GL_ARB_POINT_SPRITE)) GTEST_SKIP() << "no point sprites in this OpenGL";
    VX_MATERIAL_TYPE m = DefaultMaterial();
    AddTexture(0, 0, 0);  // slot 0: never a sprite texture
    m.layer0.nTexture = AddTexture(0, 0, 255);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_POINT_SPRITES | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    o.fPointSize = 8.0f;
    // An 8-pixel sprite centred on (32, 32) covers 28 to 36; (30, 30) is inside and (40, 40)
    // outside.
    const float afPoint[3] = {32.0f, 32.0f, 0.0f};
    // Coordinates are supplied but must not be used.
    const float afUV[2] = {0.5f, 0.5f};
    VX_DRAW_PARAMETERS_TYPE p = {};
    p.pVertices = afPoint;
    p.pTexCoords = afUV;
    p.pMaterial = &m;
    p.pOptions = &o;
    p.nCount = 1;
    p.nPrimitive = VX_PRIMITIVE_TRIANGLES;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    // Sprite mode is on and point smoothing is off for the sprite.
    EXPECT_TRUE(m_pRenderer->GetPointSpriteMode());
    EXPECT_FALSE(P_GLIsEnabled(gl::POINT_SMOOTH));
    EXPECT_EQ(Float(gl::POINT_SIZE), 8.0f);
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_COORD_ARRAY));  // sprites make their own coordinates
    EXPECT_TRUE(Near(Pixel(30, 30), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(Pixel(40, 40), kBlack));

    // Slot 0 is not taken as a sprite texture: plain points, sprites left as they were.
    m.layer0.nTexture = 0;
    o.nFlags |= VX_DRAW_FLAG_POINTS;
    ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
    EXPECT_FALSE(m_pRenderer->GetPointSpriteMode());
    EXPECT_TRUE(P_GLIsEnabled(gl::POINT_SMOOTH));
}

// A receiver whose options use textures for colour and alpha (the game's second word 3) is stencilled
// through its texture's alpha whether or not its options carry a shadow record, whatever the density.
TEST_F(DrawTest, AlphaTexturedReceiversAreStencilledWithAndWithoutARecord) {
    struct Case {
        const char* szWhat;
        bool bRecord;
        float fDensity;
    };
    // Densities of 0.05 and 0.5, and no record at all.
    const Case aCases[] = {{"no shadow record", false, 0.0f},
                           {"faint record", true, 0.05f},
                           {"record of density 0.5", true, 0.5f}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        Reset();
        m_pRenderer->ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        m_pRenderer->Clear(VX_BUFFER_BIT_COLOR);
        // The floor's texture is opaque on its left half and clear on its right half.
        std::vector<uint8_t> aTexels;
        // Each texel is four bytes; alpha is 255 in columns 0 and 1 and 0 in columns 2 and 3, 64
        // bytes in all.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) aTexels.insert(aTexels.end(), {255, 255, 255, static_cast<uint8_t>(x < 2 ? 255 : 0)});
        VX_MATERIAL_TYPE floor = DefaultMaterial();
        floor.layer0.nTexture = AddImage(4, 4, true, aTexels);
        VX_DRAW_SHADOW_TYPE record = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, c.fDensity};
        VX_DRAW_OPTIONS_TYPE floorOptions = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED,
                                                    VX_DRAW_FLAG2_TEXTURE_COLOR | VX_DRAW_FLAG2_TEXTURE_ALPHA);
        if (c.bRecord) floorOptions.pShadow = &record;
        VX_DRAW_SHADOW_TYPE black = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f};
        VX_DRAW_OPTIONS_TYPE casterOptions = Options(VX_DRAW_FLAG_SOLID);
        casterOptions.pShadow = &black;
        // The ground covers the whole 64 x 64 view; x = 16 falls in its opaque left half and x =
        // 48 in its clear right half.
        Square ground(0, 0, 64, 64), caster(8, 8, 56, 56);
        VX_DRAW_PARAMETERS_TYPE pg = ground.Params(&floorOptions, &floor), pc = caster.Params(&casterOptions);

        G_BeginShadowStenciling();
        G_DrawShadow(&pg);
        // The floor marks the stencil only where its texel is opaque.
        EXPECT_EQ(Stencil(16, 32), 1);
        EXPECT_EQ(Stencil(48, 32), 0);  // the texture lets nothing through there
        G_BeginShadowDrawing();
        G_DrawShadow(&pc);
        G_EndShadowing();
        // The black caster covers both pixels but draws only where the floor marked the stencil.
        EXPECT_TRUE(Near(Pixel(16, 32), kBlack));
        EXPECT_TRUE(Near(Pixel(48, 32), kWhite));
    }
}

// The second layer's environment mode on two known texels (first layer 150, second 80 in every
// channel), each after a draw in another mode so that a mode OpenGL refused would show.
TEST_F(DrawTest, SecondLayerModesCombineTheTwoTexels) {
    // Each case draws a 150 first layer and an 80 second layer in one mode and expects a grey
    // value.
    struct Case {
        const char* szWhat;
        uint32_t nMode;
        int nValue;
    };
    // add 150 + 80 = 230; add signed 150 + 80 - 128 = 102; subtract 150 - 80 = 70; modulate 150 x
    // 80 / 255, about 47; decal keeps the opaque second texel, 80; code 0 falls back to add, 230.
    const Case aCases[] = {{"add (code 4)", VX_TEXTURE_BLEND_MODE_ADD, 230},
                           {"add signed (code 8)", VX_TEXTURE_COMBINE_BLEND_ADD_SIGNED, 102},
                           {"subtract (code 16)", VX_TEXTURE_COMBINE_BLEND_SUBTRACT, 70},
                           {"modulate (code 1)", VX_TEXTURE_BLEND_MODE_MODULATE, 47},
                           {"decal (code 2)", VX_TEXTURE_BLEND_MODE_DECAL, 80},
                           {"any other code (0)", 0, 230}};
    AddTexture(0, 0, 0);  // slot 0 is never a second layer
    VX_MATERIAL_TYPE m = DefaultMaterial();
    m.layer0.nTexture = AddTexture(150, 150, 150);
    m.layer1.nTexture = AddTexture(80, 80, 80);
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        // Before each case a draw in another mode: modulate for every case except modulate, which
        // is preceded by add.
        m.nEnvMode = c.nMode == VX_TEXTURE_BLEND_MODE_MODULATE ? VX_TEXTURE_BLEND_MODE_ADD : VX_TEXTURE_BLEND_MODE_MODULATE;
        ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
        // Clears any pending OpenGL error, so the check below sees only errors from the draw under
        // test.
        P_GLGetError();
        m.nEnvMode = c.nMode;
        ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
        EXPECT_EQ(P_GLGetError(), 0u);
        // Every channel equals the expected value; alpha stays 255.
        EXPECT_TRUE(Near(Pixel(16, 16), {c.nValue, c.nValue, c.nValue, 255}));
    }
}

// Unlit and untinted, one texture: used for its colour it shows its own colour whether or not it has
// alpha; used for alpha only it keeps the options' colour.
TEST_F(DrawTest, UnlitAlphaTextureShowsItsColourWhenUsedForColour) {
    struct Case {
        const char* szWhat;
        int nAlpha;  // -1: RGB texture
        uint32_t nFlags2;
        Rgba want;
    };
    // Red is the texture's colour and green the options' colour.
    const Rgba kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255};
    const Case aCases[] = {
        {"RGB texture for colour and alpha", -1, VX_DRAW_FLAG2_TEXTURE_COLOR | VX_DRAW_FLAG2_TEXTURE_ALPHA, kRed},
        {"RGBA texture for colour and alpha", 255, VX_DRAW_FLAG2_TEXTURE_COLOR | VX_DRAW_FLAG2_TEXTURE_ALPHA, kRed},
        {"RGBA texture for alpha only", 255, VX_DRAW_FLAG2_TEXTURE_ALPHA, kGreen}};
    Square sq(8, 8, 24, 24);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        Reset();
        VX_MATERIAL_TYPE m = DefaultMaterial();
        // -1 asks for an RGB texture with no alpha channel.
        m.layer0.nTexture = AddTexture(255, 0, 0, c.nAlpha);
        VX_DRAW_OPTIONS_TYPE o = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, c.nFlags2, {0.0f, 1.0f, 0.0f, 1.0f});
        VX_DRAW_PARAMETERS_TYPE p = sq.Params(&o, &m);
        ASSERT_EQ(G_Draw(&p), VXC_RESULT_OK);
        EXPECT_TRUE(Near(Pixel(16, 16), c.want));
    }
}

// Each draw leaves exactly the texture-coordinate arrays it reads enabled (units 0 up to and including
// the number of units in use, from the record's coordinates); no unit keeps pointing at the mesh of an
// earlier draw.
TEST_F(DrawTest, TextureCoordinateArraysFollowTheUnitsOfEachDraw) {
    using Units = std::array<bool, 3>;
    // Reads units 0 to 2 from OpenGL on every call, so each check sees the state the last draw
    // left.
    auto units = [] {
        return Units{P_GLIsTexCoordArrayEnabled(VX_TEXTURE_UNIT_0), P_GLIsTexCoordArrayEnabled(VX_TEXTURE_UNIT_1),
                     P_GLIsTexCoordArrayEnabled(VX_TEXTURE_UNIT_2)};
    };
    // Slot 0 is filled first so the layers below get real slots.
    AddTexture(0, 0, 0);  // slot 0
    VX_MATERIAL_TYPE two = DefaultMaterial();
    two.layer0.nTexture = AddTexture(255, 0, 0);
    two.layer1.nTexture = AddTexture(0, 0, 255);
    VX_MATERIAL_TYPE one = two;
    // The copy keeps layer 0 and drops the second layer.
    one.layer1.nTexture = -1;
    Square sq(8, 8, 24, 24);
    VX_DRAW_OPTIONS_TYPE textured = Options(VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_TEXTURED, VX_DRAW_FLAG2_TEXTURE_COLOR);
    VX_DRAW_OPTIONS_TYPE plain = Options(VX_DRAW_FLAG_SOLID);
    VX_DRAW_PARAMETERS_TYPE pTwo = sq.Params(&textured, &two), pOne = sq.Params(&textured, &one),
                            pPlain = sq.Params(&plain), pNoCoords = sq.Params(&textured, &one);
    // Textured options without coordinates: no unit may be left reading an array.
    pNoCoords.pTexCoords = nullptr;

    ASSERT_EQ(G_Draw(&pTwo), VXC_RESULT_OK);
    // Two layers enable units 0, 1 and 2.
    EXPECT_EQ(units(), (Units{true, true, true}));
    ASSERT_EQ(G_Draw(&pOne), VXC_RESULT_OK);
    // One layer leaves units 0 and 1; unit 2 from the previous draw is switched off.
    EXPECT_EQ(units(), (Units{true, true, false}));
    ASSERT_EQ(G_Draw(&pTwo), VXC_RESULT_OK);
    // A two-layer draw first, then an untextured one: only unit 0 stays on.
    ASSERT_EQ(G_Draw(&pPlain), VXC_RESULT_OK);
    EXPECT_EQ(units(), (Units{true, false, false}));
    ASSERT_EQ(G_Draw(&pTwo), VXC_RESULT_OK);
    ASSERT_EQ(G_Draw(&pNoCoords), VXC_RESULT_OK);
    // With no coordinates every unit is off, even right after a two-layer draw.
    EXPECT_EQ(units(), (Units{false, false, false}));
    // The client-active unit is back on unit 0 after the draws.
    EXPECT_EQ(Int(0x84E1 /* client-active unit */), static_cast<int>(VX_TEXTURE_UNIT_0));

    // A textured shadow reads unit 0's coordinates only.
    VX_DRAW_SHADOW_TYPE shadow = {CVector3(0.0f, 0.0f, 0.0f), 0.0f, 1.0f};
    VX_MATERIAL_TYPE cut = DefaultMaterial();
    cut.layer0.nTexture = AddTexture(255, 255, 255, 255);
    VX_DRAW_OPTIONS_TYPE shadowOptions = Options(VX_DRAW_FLAG_SOLID, VX_DRAW_FLAG2_TEXTURE_ALPHA);
    shadowOptions.pShadow = &shadow;
    VX_DRAW_PARAMETERS_TYPE pShadow = sq.Params(&shadowOptions, &cut);
    // The two-layer draw first leaves units 1 and 2 on, so the check proves that the shadow pass
    // switched them off.
    ASSERT_EQ(G_Draw(&pTwo), VXC_RESULT_OK);
    G_BeginShadowStenciling();
    G_DrawShadow(&pShadow);
    G_EndShadowing();
    EXPECT_EQ(units(), (Units{true, false, false}));

    // Particles and sprite lists read no coordinate array.
    std::vector<VX_PARTICLE_TYPE> aParticles(4);
    for (VX_PARTICLE_TYPE& particle : aParticles) {
        particle = {};
        particle.color = {1.0f, 1.0f, 1.0f, 1.0f};
        particle.bAlive = true;
    }
    // Four live white particles.
    VX_DRAW_PARAMETERS_PARTICLE_TYPE particles = {CVector3(8.0f, 8.0f, 0.0f), 2.0f, 4, aParticles.data(), nullptr, 1, 0};
    // Each of the last two checks also follows a two-layer draw, which leaves three units on.
    ASSERT_EQ(G_Draw(&pTwo), VXC_RESULT_OK);
    ASSERT_EQ(G_DrawParticles(&particles), VXC_RESULT_OK);
    EXPECT_EQ(units(), (Units{false, false, false}));

    VX_DRAW_PARAMS_SPRITE2D_TYPE sprites = {{1.0f, 1.0f, 1.0f, 1.0f}, CVector2(4.0f, 4.0f), nullptr, 0, 0};
    ASSERT_EQ(G_Draw(&pTwo), VXC_RESULT_OK);
    // The sprite list uses the first layer's texture taken straight from the pool.
    ASSERT_EQ(G_BeginSpriteList(true, m_Pool.GetTexture(two.layer0.nTexture), &sprites), VXC_RESULT_OK);
    EXPECT_EQ(G_EndSpriteList(), VXC_RESULT_OK);
    // The sprite list, too, leaves every texture-coordinate array off.
    EXPECT_EQ(units(), (Units{false, false, false}));
}
