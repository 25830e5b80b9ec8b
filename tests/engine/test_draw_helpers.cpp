// The immediate draw helpers, drawn into a real OpenGL context: pixels read back from the back buffer,
// and the primitives OpenGL was handed captured in its feedback mode.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/vx_camera.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_particles.h"
#include "tests/engine/test_draw_fixture.h"

namespace {

// Window-space primitives OpenGL produced while feedback mode was on.
struct Feedback {
    // Counts of the point, line and polygon records Capture parsed; the vertices of all of them go
    // into vertices in record order, so a line adds two entries and a polygon as many as its
    // record gives.
    int nPoints = 0;
    int nLines = 0;
    int nPolygons = 0;
    std::vector<CVector3> vertices;  // window x, y, z in the order sent
};

// Captures what the draw sends to OpenGL instead of rasterising it.
template <typename F>
Feedback Capture(F draw) {
    using FeedbackBufferFn = void (*)(int, uint32_t, float*);
    using RenderModeFn = int (*)(uint32_t);
    // Function-local statics: each instantiation of the template, one per lambda type, looks the
    // two entry points up once, on its first call, and reuses them afterwards.
    static auto pfnBuffer = reinterpret_cast<FeedbackBufferFn>(G_PlatGLGetProcAddress("glFeedbackBuffer"));
    static auto pfnMode = reinterpret_cast<RenderModeFn>(G_PlatGLGetProcAddress("glRenderMode"));
    // Room for 65536 floats; OpenGL reports a negative count from the switch back to render mode
    // when a draw overflows the buffer, and the parse loop then runs zero times.
    std::vector<float> buffer(1 << 16);
    // Each vertex comes back as three floats with no colour or texture values, which is why the
    // vertex lambda steps i by exactly 3.
    pfnBuffer(static_cast<int>(buffer.size()), 0x0601 /* x, y, z */, buffer.data());
    // Until the mode is switched back, primitives are written into the buffer instead of being
    // rasterised, so a captured draw leaves no pixels behind.
    pfnMode(0x1C01 /* feedback */);
    draw();
    // Switching back to render mode returns how many floats were written; the buffer holds nothing
    // that can be parsed before this call.
    const int nValues = pfnMode(0x1C00 /* render */);
    Feedback f;
    // Copies the triple starting at i and moves i past it; i is taken by reference so the loop
    // index advances with every vertex read.
    auto vertex = [&](int& i) {
        f.vertices.emplace_back(buffer[i], buffer[i + 1], buffer[i + 2]);
        i += 3;
    };
    // Walks the stream record by record: each record opens with a token float, followed by its
    // vertices, and a polygon record puts its vertex count before them.
    for (int i = 0; i < nValues;) {
        const int nToken = static_cast<int>(buffer[i++]);
        // A one-vertex record, counted as a point.
        if (nToken == 0x0701) {
            ++f.nPoints;
            vertex(i);
        } else if (nToken == 0x0702 || nToken == 0x0707) {
            ++f.nLines;
            vertex(i);
            vertex(i);
        } else if (nToken == 0x0703) {
            ++f.nPolygons;
            // The count comes next, e.g. 4 for a quad sent whole or 3 for each half when a driver
            // splits it into triangles.
            const int n = static_cast<int>(buffer[i++]);
            for (int k = 0; k < n; ++k) vertex(i);
        } else {
            // After an unknown token the record boundaries can no longer be followed, so parsing
            // stops rather than read vertices out of step.
            ADD_FAILURE() << "unexpected feedback token " << nToken;
            break;
        }
    }
    return f;
}

// Any non-zero red, green or blue counts as lit; alpha is ignored because the cleared background
// already has alpha 1.
bool Lit(const Rgba& c) { return c[0] + c[1] + c[2] > 0; }

const VX_COLOR_RGB_TYPE kRed = {1.0f, 0.0f, 0.0f};
const VX_COLOR_RGB_TYPE kBlue = {0.0f, 0.0f, 1.0f};

}  // namespace

// Adds nothing to DrawTest; it names the suite so each test below gets the fixture's 64 by 64
// window, cleared buffers and projection of one unit per pixel.
class DrawHelperTest : public DrawTest {};

TEST_F(DrawHelperTest, WithoutRendererNothingIsTouched) {
    // With no renderer bound, each helper below must return before drawing anything.
    G_SetDrawRenderer(nullptr);
    const CVector3 origin(0.0f, 0.0f, 0.0f);
    const CVector3 aPoints[2] = {origin, CVector3(10.0f, 0.0f, 0.0f)};
    const CAABB box(CVector3(0.0f, 0.0f, 0.0f), CVector3(1.0f, 1.0f, 1.0f));
    VX_UV_TYPE aUV[4] = {};
    CTexture texture;
    EXPECT_EQ(G_DrawAABB(origin, &box, true, kRed), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_DrawAxes(origin, 1.0f, false), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_DrawPoint(origin, 1.0f, kRed), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_DrawLines(origin, aPoints, 2, 1.0f, true, kRed), VXC_RESULT_BAD_PARAMS);
    // The screen fade and both textured quads report a plain failure without a renderer, where the
    // other helpers report bad parameters.
    EXPECT_EQ(G_DrawScreenFade(0.0f, kRed, nullptr), VXC_RESULT_FAILED);  // 0, not 3
    EXPECT_EQ(G_DrawTexturedQuad2D(0, 0, 1, 1, &texture, aUV, 1.0f), VXC_RESULT_FAILED);
    EXPECT_EQ(G_DrawTexturedQuad3D(origin, 1, 1, &texture, aUV, 1.0f, false, nullptr), VXC_RESULT_FAILED);
    VX_PARTICLE_TYPE particle = {};
    VX_DRAW_PARAMETERS_PARTICLE_TYPE particles = {origin, 1.0f, 1, &particle, nullptr, 1, 0};
    EXPECT_EQ(G_DrawParticles(&particles), VXC_RESULT_BAD_PARAMS);
    G_SetDrawRenderer(m_pRenderer.get());
    // The origin pixel still holds the cleared black, so none of the refused calls reached the
    // framebuffer.
    EXPECT_TRUE(Near(Pixel(0, 0), {0, 0, 0}));
}

TEST_F(DrawHelperTest, LinesJoinPointsSegmentsTakeThemInPairs) {
    const CVector3 aPoints[3] = {CVector3(10.5f, 10.5f, 0.0f), CVector3(30.5f, 10.5f, 0.0f),
                                 CVector3(30.5f, 30.5f, 0.0f)};
    const CVector3 origin(0.0f, 0.0f, 0.0f);
    // G_DrawLines joins consecutive points: 3 points give 2 lines.
    Feedback joined = Capture([&] { EXPECT_EQ(G_DrawLines(origin, aPoints, 3, 1.0f, true, kRed), VXC_RESULT_OK); });
    EXPECT_EQ(joined.nLines, 2);
    // G_DrawLineSegments takes the points in pairs: 3 points give the one segment 0-1, and the
    // third point has no partner.
    Feedback pairs = Capture([&] { EXPECT_EQ(G_DrawLineSegments(origin, aPoints, 3, 1.0f, true, kRed), VXC_RESULT_OK); });
    EXPECT_EQ(pairs.nLines, 1);

    // Only the two points at y 10.5 are used; the position's y of 20 moves them to y 30.5, so
    // pixel (20, 30) lies on the line. The false flag leaves depth testing off afterwards, as
    // checked below.
    ASSERT_EQ(G_DrawLines(CVector3(0.0f, 20.0f, 0.0f), aPoints, 2, 2.0f, false, kBlue), VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(20, 30), {0, 0, 255}));  // moved up by the position
    // The requested width stays in effect after the call, and the modelview stack is back to one
    // entry, so whatever the helper pushed it popped.
    EXPECT_EQ(Float(gl::LINE_WIDTH), 2.0f);
    EXPECT_FALSE(P_GLIsEnabled(gl::DEPTH_TEST));
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
}

// A count under 2, a zero width or null points must be refused before any renderer state changes:
// the lighting and width set here would otherwise be altered, as the successful box draw below
// shows they are.
TEST_F(DrawHelperTest, LineArgumentsAreCheckedBeforeAnyState) {
    const CVector3 aPoints[2] = {CVector3(1.0f, 1.0f, 0.0f), CVector3(2.0f, 2.0f, 0.0f)};
    const CVector3 origin(0.0f, 0.0f, 0.0f);
    m_pRenderer->LightingEnable(true);
    m_pRenderer->SetLineWidth(3.0f);
    // Both helpers go through one plain function pointer, so they must share one signature.
    for (auto draw : {G_DrawLines, G_DrawLineSegments}) {
        EXPECT_EQ(draw(origin, aPoints, 1, 1.0f, true, kRed), VXC_RESULT_BAD_PARAMS);
        EXPECT_EQ(draw(origin, aPoints, 2, 0.0f, true, kRed), VXC_RESULT_BAD_PARAMS);
        EXPECT_EQ(draw(origin, nullptr, 2, 1.0f, true, kRed), VXC_RESULT_BAD_PARAMS);
    }
    EXPECT_EQ(G_DrawAABB(origin, nullptr, true, kRed), VXC_RESULT_BAD_PARAMS);
    EXPECT_TRUE(P_GLIsEnabled(gl::LIGHTING));
    EXPECT_EQ(Float(gl::LINE_WIDTH), 3.0f);
}

TEST_F(DrawHelperTest, BoxEdgesInOrder) {
    CAABB box;
    box.min = CVector3(0.0f, 0.0f, 0.0f);
    box.max = CVector3(10.0f, 10.0f, 2.0f);
    const CVector3 position(20.0f, 20.0f, 0.0f);
    // The box from (0, 0, 0) to (10, 10, 2), placed at (20, 20, 0), puts every corner at window x
    // and y of 20 or 30.
    Feedback f = Capture([&] { EXPECT_EQ(G_DrawAABB(position, &box, true, kRed), VXC_RESULT_OK); });
    // Twelve edges arrive as twelve separate line records, hence 24 vertices.
    ASSERT_EQ(f.nLines, 12);
    ASSERT_EQ(f.vertices.size(), 24u);
    // Corner index bits: 0 max x, 1 max y (2 max z, which the window x and y do not show).
    static const int anEdges[12][2] = {{0, 1}, {1, 5}, {5, 4}, {4, 0}, {0, 2}, {4, 6},
                                       {5, 7}, {1, 3}, {2, 6}, {6, 7}, {7, 3}, {3, 2}};
    // Edge i owns vertices 2i and 2i + 1. Edge 1 is {1, 5}: corner 1 sets bit 0 only, giving (30,
    // 20); corner 5 sets bits 0 and 2, also (30, 20) here because z does not show.
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 2; ++k) {
            const int c = anEdges[i][k];
            EXPECT_FLOAT_EQ(f.vertices[2 * i + k].x, (c & 1) ? 30.0f : 20.0f) << "edge " << i;
            EXPECT_FLOAT_EQ(f.vertices[2 * i + k].y, (c & 2) ? 30.0f : 20.0f) << "edge " << i;
        }
    // After a box the width is back at 1 and lighting is off, unlike the lines test, where the
    // requested width stayed.
    EXPECT_EQ(Float(gl::LINE_WIDTH), 1.0f);
    EXPECT_FALSE(P_GLIsEnabled(gl::LIGHTING));
}

TEST_F(DrawHelperTest, AxesWithAndWithoutTheNegativeHalves) {
    const CVector3 centre(32.5f, 32.5f, 0.0f);  // lines through pixel centres
    // Without the negative halves there is one line per axis: 3 lines, 6 vertices; with them, 6
    // lines and 12 vertices.
    Feedback positive = Capture([&] { EXPECT_EQ(G_DrawAxes(centre, 8.0f, false), VXC_RESULT_OK); });
    EXPECT_EQ(positive.nLines, 3);
    EXPECT_EQ(positive.vertices.size(), 6u);
    Feedback both = Capture([&] { EXPECT_EQ(G_DrawAxes(centre, 8.0f, true), VXC_RESULT_OK); });
    EXPECT_EQ(both.nLines, 6);
    EXPECT_EQ(both.vertices.size(), 12u);

    ASSERT_EQ(G_DrawAxes(centre, 8.0f, true), VXC_RESULT_OK);
    // Length 8 from x 32.5 reaches x 40.5, so pixel 36 sits on the positive x half in full red;
    // pixel 28 is on the negative half, which comes out at about half intensity.
    EXPECT_TRUE(Near(Pixel(36, 32), {255, 0, 0}));
    EXPECT_TRUE(Near(Pixel(28, 32), {128, 0, 0}));
    // The y axis is green, 4 pixels above the centre.
    EXPECT_TRUE(Near(Pixel(32, 36), {0, 255, 0}));
    // Depth testing is on after the axes.
    EXPECT_TRUE(P_GLIsEnabled(gl::DEPTH_TEST));
}

TEST_F(DrawHelperTest, PointOfTheSize) {
    // A point of size 4 centred on (20.5, 20.5) covers pixel (20, 20) but not (26, 26), which is
    // six pixels away on each axis.
    ASSERT_EQ(G_DrawPoint(CVector3(20.5f, 20.5f, 0.0f), 4.0f, kBlue), VXC_RESULT_OK);
    EXPECT_EQ(Pixel(20, 20)[2], 255);
    EXPECT_FALSE(Lit(Pixel(26, 26)));
    EXPECT_EQ(Float(gl::POINT_SIZE), 4.0f);
    // Point smoothing is left enabled after the draw.
    EXPECT_TRUE(P_GLIsEnabled(gl::POINT_SMOOTH));
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);  // switched back on at the end
}

TEST_F(DrawHelperTest, ScreenFadeCoversByOneMinusTheFade) {
    struct Case {
        float fFade;
        int nRed;  // over a white screen with a red fade
    };
    // Coverage works out as 1 - fade clamped to 0..1: fade 0.5 keeps half the white, green 128;
    // fade 1.5 covers nothing, like 1; fade -1 covers fully, like 0. Red stays 255 throughout
    // because both white and red are full red.
    const Case aCases[] = {{0.0f, 255}, {1.0f, 255}, {1.5f, 255}, {-1.0f, 255}, {0.5f, 255}};
    const int anGreen[] = {0, 255, 255, 0, 128};  // green left of the white: the fade's coverage
    for (size_t i = 0; i < std::size(aCases); ++i) {
        // Reset clears to black, so the white clear has to come after it in each round.
        Reset();
        m_pRenderer->ClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        m_pRenderer->Clear(VX_BUFFER_BIT_COLOR);
        ASSERT_EQ(G_DrawScreenFade(aCases[i].fFade, kRed, nullptr), VXC_RESULT_OK);
        const Rgba c = Pixel(W / 2, H / 2);
        EXPECT_NEAR(c[0], aCases[i].nRed, 2) << aCases[i].fFade;
        EXPECT_NEAR(c[1], anGreen[i], 3) << aCases[i].fFade;
        // Both matrix stacks and the depth write mask are restored after every fade.
        EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
        EXPECT_EQ(Int(gl::PROJECTION_STACK_DEPTH), 1);
        EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);
    }
}

TEST_F(DrawHelperTest, ScreenFadeGradientRunsFromTopToBottom) {
    // With a second colour the fade runs from the first colour at the top row to the second at the
    // bottom; fade 0 makes it opaque, so the rows near H - 2 and 1 are almost pure red and pure
    // blue.
    ASSERT_EQ(G_DrawScreenFade(0.0f, kRed, &kBlue), VXC_RESULT_OK);
    const Rgba top = Pixel(W / 2, H - 2);
    const Rgba bottom = Pixel(W / 2, 1);
    EXPECT_GT(top[0], 240);
    EXPECT_LT(top[2], 15);
    EXPECT_GT(bottom[2], 240);
    EXPECT_LT(bottom[0], 15);
}

TEST_F(DrawHelperTest, ScreenQuadFromTheTopLeft) {
    const int nRed = AddTexture(255, 0, 0);
    const VX_UV_TYPE aUV[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    ASSERT_EQ(G_DrawTexturedQuad2D(8.0f, 8.0f, 16.0f, 16.0f, m_Pool.GetTexture(nRed), aUV, 1.0f), VXC_RESULT_OK);
    // Screen y 8..24 from the top is window row H - 24 .. H - 8.
    EXPECT_TRUE(Near(Pixel(16, H - 16), {255, 0, 0}));
    // Window row 16 is screen y 48 from the top, well below the quad, so it stays dark.
    EXPECT_FALSE(Lit(Pixel(16, 16)));
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(Int(gl::PROJECTION_STACK_DEPTH), 1);
    // A null texture or null UVs are refused with a plain failure.
    EXPECT_EQ(G_DrawTexturedQuad2D(8.0f, 8.0f, 16.0f, 16.0f, nullptr, aUV, 1.0f), VXC_RESULT_FAILED);
    EXPECT_EQ(G_DrawTexturedQuad2D(8.0f, 8.0f, 16.0f, 16.0f, m_Pool.GetTexture(nRed), nullptr, 1.0f), VXC_RESULT_FAILED);
}

TEST_F(DrawHelperTest, ScreenQuadOpacityWithAndWithoutTextureAlpha) {
    const VX_UV_TYPE aUV[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    const int nPlain = AddTexture(255, 0, 0);
    const int nOpaqueAlpha = AddTexture(255, 0, 0, 255);
    const int nHalfAlpha = AddTexture(255, 0, 0, 128);
    struct Case {
        int nTexture;
        float fOpacity;
        int nRed;
    };
    // Either half alone, opacity 0.5 or texture alpha 128, gives red 128 over black; with both
    // together the pixel stays at the background's red 0.
    const Case aCases[] = {{nPlain, 0.5f, 128}, {nOpaqueAlpha, 0.5f, 128}, {nHalfAlpha, 1.0f, 128},
                           {nHalfAlpha, 0.5f, 0}};
    for (const Case& c : aCases) {
        // Each case starts from a cleared screen, so earlier quads do not add to the reading.
        Reset();
        ASSERT_EQ(G_DrawTexturedQuad2D(8.0f, 8.0f, 16.0f, 16.0f, m_Pool.GetTexture(c.nTexture), aUV, c.fOpacity),
                  VXC_RESULT_OK);
        EXPECT_NEAR(Pixel(16, H - 16)[0], c.nRed, 3) << c.nTexture << " " << c.fOpacity;
    }
}

TEST_F(DrawHelperTest, WorldQuadIsHalfTheGivenSize) {
    const int nRed = AddTexture(255, 0, 0);
    const VX_UV_TYPE aUV[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    Feedback f = Capture([&] {
        EXPECT_EQ(G_DrawTexturedQuad3D(CVector3(32.0f, 32.0f, 0.0f), 40.0f, 40.0f, m_Pool.GetTexture(nRed), aUV, 1.0f,
                                       false, nullptr),
                  VXC_RESULT_OK);
    });
    // The quad may come as one polygon or two triangles, so the extremes are taken over all
    // vertices rather than by corner index.
    ASSERT_GE(f.vertices.size(), 4u);
    float fMinX = 1e9f, fMaxX = -1e9f;
    for (const CVector3& v : f.vertices) {
        fMinX = std::min(fMinX, v.x);
        fMaxX = std::max(fMaxX, v.x);
    }
    EXPECT_FLOAT_EQ(fMinX, 22.0f);  // 20 by 20 around the position
    EXPECT_FLOAT_EQ(fMaxX, 42.0f);

    ASSERT_EQ(G_DrawTexturedQuad3D(CVector3(32.0f, 32.0f, 0.0f), 40.0f, 40.0f, m_Pool.GetTexture(nRed), aUV, 1.0f,
                                   false, nullptr),
              VXC_RESULT_OK);
    EXPECT_TRUE(Near(Pixel(32, 32), {255, 0, 0}));
    // x 18 lies left of the quad's edge at 22.
    EXPECT_FALSE(Lit(Pixel(18, 32)));
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);

    // Billboarded towards a camera on the x axis the quad turns edge-on to this view.
    Reset();
    CCamera camera;
    // The camera shares the quad's y and z and sits far along x.
    camera.SetPos(CVector3(500.0f, 32.0f, 0.0f));
    ASSERT_EQ(G_DrawTexturedQuad3D(CVector3(32.0f, 32.0f, 0.0f), 40.0f, 40.0f, m_Pool.GetTexture(nRed), aUV, 1.0f,
                                   true, &camera),
              VXC_RESULT_OK);
    // x 26 is inside the flat quad's 22..42; turned edge-on the quad collapses towards x 32, so
    // this pixel stays dark.
    EXPECT_FALSE(Lit(Pixel(26, 32)));
}

TEST_F(DrawHelperTest, ScreenSpriteListDrawsItemsAndRestoresMatricesAndFilter) {
    CRenderer& r = *m_pRenderer;
    const int nRed = AddTexture(255, 0, 0, 255);
    CTexture* pTexture = m_Pool.GetTexture(nRed);
    r.TexBind(pTexture->GetHandle());
    // Linear filtering is set before the list so the check after G_EndSpriteList shows the filter
    // is left as it was before the list.
    r.TexFilter(VX_TEXTURE_FILTER_LINEAR);

    VX_DRAW_PARAMS_SPRITE2D_TYPE params = {{1.0f, 1.0f, 1.0f, 1.0f}, CVector2(8.0f, 8.0f), nullptr, 0, 0};
    ASSERT_EQ(G_BeginSpriteList(true, pTexture, &params), VXC_RESULT_OK);
    // A screen list pushes both matrix stacks, one level each, until G_EndSpriteList pops them.
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 2);
    EXPECT_EQ(Int(gl::PROJECTION_STACK_DEPTH), 2);
    const CVector3 aCorners[4] = {CVector3(0, 1, 0), CVector3(0, 0, 0), CVector3(1, 1, 0), CVector3(1, 0, 0)};
    const CVector2 aUV[4] = {CVector2(0, 1), CVector2(0, 0), CVector2(1, 1), CVector2(1, 0)};
    // The unit corners scaled by the size 8 put this item over pixels 10..18, so (14, 14) is red
    // and (20, 20) is not.
    EXPECT_EQ(G_DrawSpriteListItem(CVector3(10.0f, 10.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    // Each item reads params after G_BeginSpriteList, so changing its colour between items takes
    // effect; both items at (40, 40) have alpha 0, and pixel (44, 44) stays dark.
    params.color.a = 0.0f;  // skipped
    EXPECT_EQ(G_DrawSpriteListItem(CVector3(40.0f, 40.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    EXPECT_EQ(G_DrawSpriteListItem(CVector3(40.0f, 40.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    params.color = {1.0f, 1.0f, 1.0f, 0.5f};
    // An opaque red texel at alpha 0.5 over black gives red about 128 at (44, 14).
    EXPECT_EQ(G_DrawSpriteListItem(CVector3(40.0f, 10.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    EXPECT_EQ(G_EndSpriteList(), VXC_RESULT_OK);

    // Screen lists are in pixels from the bottom left; each item is its corners scaled by the size.
    EXPECT_TRUE(Near(Pixel(14, 14), {255, 0, 0}));
    EXPECT_FALSE(Lit(Pixel(20, 20)));
    EXPECT_FALSE(Lit(Pixel(44, 44)));
    EXPECT_NEAR(Pixel(44, 14)[0], 128, 3);  // alpha texture: 1 - (1 - 0.5)
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(Int(gl::PROJECTION_STACK_DEPTH), 1);
    EXPECT_EQ(r.GetTexFilter(), VX_TEXTURE_FILTER_LINEAR);
    EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);
}

TEST_F(DrawHelperTest, SpriteItemsOfTheSameColourChangeNoColourState) {
    CRenderer& r = *m_pRenderer;
    const int nPlain = AddTexture(0, 255, 0);
    CTexture* pTexture = m_Pool.GetTexture(nPlain);
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = {{1.0f, 1.0f, 1.0f, 0.25f}, CVector2(4.0f, 4.0f), nullptr, 0, 0};
    const CVector3 aCorners[4] = {CVector3(0, 1, 0), CVector3(0, 0, 0), CVector3(1, 1, 0), CVector3(1, 0, 0)};
    const CVector2 aUV[4] = {CVector2(0, 1), CVector2(0, 0), CVector2(1, 1), CVector2(1, 0)};
    // The world list leaves the stacks alone.
    ASSERT_EQ(G_BeginSpriteList(false, pTexture, &params), VXC_RESULT_OK);  // world list: no matrices pushed
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
    ASSERT_EQ(G_DrawSpriteListItem(CVector3(10.0f, 10.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    EXPECT_TRUE(P_GLIsEnabled(gl::BLEND));
    // The item's alpha reaches the renderer as the constant colour's alpha.
    EXPECT_EQ(r.GetConstantColor().a, 0.25f);
    r.BlendEnable(false);
    // Same colour as the item before, so the blend state switched off by hand is not sent again.
    ASSERT_EQ(G_DrawSpriteListItem(CVector3(20.0f, 20.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    EXPECT_FALSE(P_GLIsEnabled(gl::BLEND));  // nothing was sent again
    // An opaque colour is a change, yet blending stays off and the item at 30..34 shows pure
    // green, so opaque items do not turn blending on.
    params.color.a = 1.0f;
    ASSERT_EQ(G_DrawSpriteListItem(CVector3(30.0f, 30.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
    EXPECT_FALSE(P_GLIsEnabled(gl::BLEND));
    EXPECT_TRUE(Near(Pixel(31, 31), {0, 255, 0}));
    EXPECT_EQ(G_EndSpriteList(), VXC_RESULT_OK);
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(Int(gl::PROJECTION_STACK_DEPTH), 1);
}

// Every list applies its first item's colour, even when the list before ended on that colour.
TEST_F(DrawHelperTest, EachSpriteListAppliesItsFirstItemColour) {
    m_pRenderer->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    m_pRenderer->Clear(VX_BUFFER_BIT_COLOR);
    // A white texture, so each sprite shows its tint colour directly.
    CTexture* pTexture = m_Pool.GetTexture(AddTexture(255, 255, 255));
    // Tinted: a white texture takes the item colour.
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = {{1.0f, 1.0f, 1.0f, 1.0f}, CVector2(8.0f, 8.0f), nullptr, 1, 0};
    const CVector3 aCorners[4] = {CVector3(0, 1, 0), CVector3(0, 0, 0), CVector3(1, 1, 0), CVector3(1, 0, 0)};
    const CVector2 aUV[4] = {CVector2(0, 1), CVector2(0, 0), CVector2(1, 1), CVector2(1, 0)};
    for (float x : {10.0f, 40.0f}) {
        params.color = {1.0f, 1.0f, 1.0f, 1.0f};
        ASSERT_EQ(G_BeginSpriteList(true, pTexture, &params), VXC_RESULT_OK);
        // G_BeginSpriteList saw white and the item sees black; in the second round black is also
        // the colour the first list ended on, so only a colour applied afresh at each list's first
        // item turns the second sprite black.
        params.color = {0.0f, 0.0f, 0.0f, 1.0f};
        ASSERT_EQ(G_DrawSpriteListItem(CVector3(x, 10.0f, 0.0f), aCorners, aUV), VXC_RESULT_OK);
        ASSERT_EQ(G_EndSpriteList(), VXC_RESULT_OK);
    }
    EXPECT_TRUE(Near(Pixel(14, 14), {0, 0, 0, 255}));
    EXPECT_TRUE(Near(Pixel(44, 14), {0, 0, 0, 255}));
    // Pixel (30, 30) lies outside both sprites, which cover x 10..18 and 40..48 at y 10..18, so
    // the blue clear shows.
    EXPECT_TRUE(Near(Pixel(30, 30), {0, 0, 255, 255}));
}

TEST_F(DrawHelperTest, SpriteListRefusals) {
    VX_DRAW_PARAMS_SPRITE2D_TYPE params = {{1.0f, 1.0f, 1.0f, 1.0f}, CVector2(1.0f, 1.0f), nullptr, 0, 0};
    CTexture empty;  // no OpenGL name
    const int nIndex = AddTexture(0, 0, 255);
    // Null texture, a texture with no OpenGL name and null params are each refused, and neither
    // matrix stack is touched.
    EXPECT_EQ(G_BeginSpriteList(true, nullptr, &params), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_BeginSpriteList(true, &empty, &params), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_BeginSpriteList(true, m_Pool.GetTexture(nIndex), nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(Int(gl::PROJECTION_STACK_DEPTH), 1);
    // An item with null corners and UVs is refused.
    EXPECT_EQ(G_DrawSpriteListItem(CVector3(0, 0, 0), nullptr, nullptr), VXC_RESULT_BAD_PARAMS);
}

namespace {

// 64 particles of which the first 10 are alive; all lie in view.
std::vector<VX_PARTICLE_TYPE> Particles() {
    std::vector<VX_PARTICLE_TYPE> a(64);
    for (size_t i = 0; i < a.size(); ++i) {
        VX_PARTICLE_TYPE& p = a[i];
        p = {};
        p.color = {1.0f, 0.0f, 0.0f, 0.5f};
        // Eight to a row, 7 apart from 4: x and y run 4..53, all inside the 64 pixel window. Alive
        // are i 0..9, the whole first row and the first two of the second; particle 0 sits at (4,
        // 4).
        p.position = CVector3(static_cast<float>(4 + (i % 8) * 7), static_cast<float>(4 + (i / 8) * 7), 0.0f);
        p.bAlive = i < 10;
    }
    return a;
}

}  // namespace

TEST_F(DrawHelperTest, ParticleBlendModes) {
    std::vector<VX_PARTICLE_TYPE> a = Particles();
    struct Case {
        uint8_t nMode;
        bool bBlend;
        uint32_t nDest;
    };
    // Mode 1 draws without blending; 2 blends source alpha over one minus source alpha; 3 and 0
    // both add, with a destination factor of one.
    const Case aCases[] = {{1, false, 0}, {2, true, gl::ONE_MINUS_SRC_ALPHA}, {3, true, gl::ONE}, {0, true, gl::ONE}};
    for (const Case& c : aCases) {
        VX_DRAW_PARAMETERS_PARTICLE_TYPE params = {CVector3(0, 0, 0), 2.0f, 64, a.data(), nullptr, c.nMode, 0};
        ASSERT_EQ(G_DrawParticles(&params), VXC_RESULT_OK);
        EXPECT_EQ(P_GLIsEnabled(gl::BLEND), c.bBlend) << int(c.nMode);
        if (c.bBlend) {
            EXPECT_EQ(Int(gl::BLEND_SRC), static_cast<int>(gl::SRC_ALPHA)) << int(c.nMode);
            EXPECT_EQ(Int(gl::BLEND_DST), static_cast<int>(c.nDest)) << int(c.nMode);
        }
        EXPECT_EQ(Int(gl::DEPTH_WRITEMASK), 1);
        EXPECT_EQ(Int(gl::MODELVIEW_STACK_DEPTH), 1);
    }
    // A zero point size, a zero count, null particles and null params are each refused.
    VX_DRAW_PARAMETERS_PARTICLE_TYPE bad = {CVector3(0, 0, 0), 0.0f, 64, a.data(), nullptr, 1, 0};
    EXPECT_EQ(G_DrawParticles(&bad), VXC_RESULT_BAD_PARAMS);
    bad.fPointSize = 1.0f;
    bad.nCount = 0;
    EXPECT_EQ(G_DrawParticles(&bad), VXC_RESULT_BAD_PARAMS);
    bad.nCount = 1;
    bad.pParticles = nullptr;
    EXPECT_EQ(G_DrawParticles(&bad), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_DrawParticles(nullptr), VXC_RESULT_BAD_PARAMS);
}

TEST_F(DrawHelperTest, ParticlesArePointsWithSpritesAndQuadsOfTheAliveOnesWithout) {
    if (!G_IsGLExtensionAvailable(VX_GL_ARB_POINT_SPRITE)) GTEST_SKIP() << "no point sprites in this OpenGL";
    std::vector<VX_PARTICLE_TYPE> a = Particles();
    VX_DRAW_PARAMETERS_PARTICLE_TYPE params = {CVector3(0, 0, 0), 300.0f, 64, a.data(), nullptr, 1, 0};
    Feedback points = Capture([&] { EXPECT_EQ(G_DrawParticles(&params), VXC_RESULT_OK); });
    // With point sprites, all 64 particles go out as points, dead ones included.
    EXPECT_EQ(points.nPoints, 64);
    EXPECT_EQ(points.nPolygons, 0);
    ASSERT_EQ(G_DrawParticles(&params), VXC_RESULT_OK);
    // Mode 1 does not blend, so the half-alpha particle at (4, 4) shows full red.
    EXPECT_EQ(Pixel(4, 4)[0], 255);  // the particle's colour

    // The same driver without the point-sprite extension: camera-facing quads of the ten alive ones.
    const std::string extensions = m_pRenderer->APIGetExtentionString();
    const std::string without = WithoutExtension(extensions, "GL_ARB_point_sprite");
    // Reloading the entry points from a string that lacks the point-sprite name sends the helper
    // down its quad path.
    ASSERT_TRUE(P_GLLoadExtensions(without.c_str(), G_PlatGLGetProcAddress, nullptr));
    // A camera on the +z axis, far away, makes the facing quads lie in the x-y plane of this view.
    G_SetDrawCameraPos(CVector3(0.0f, 0.0f, 1000.0f));
    Feedback quads = Capture([&] { EXPECT_EQ(G_DrawParticles(&params), VXC_RESULT_OK); });
    // The full extension set is reloaded before the assertions, so an ASSERT that returns early
    // cannot leave later draws without it.
    P_GLLoadExtensions(extensions.c_str(), G_PlatGLGetProcAddress, nullptr);
    EXPECT_EQ(quads.nPoints, 0);
    EXPECT_TRUE(quads.nPolygons == 10 || quads.nPolygons == 20) << quads.nPolygons;  // a quad may come as two triangles
    ASSERT_FALSE(quads.vertices.empty());
    // Each quad measures point size x 0.0066 / 2 around its particle.
    float fMinX = 1e9f, fMaxX = -1e9f;
    // vertices.size() / 10 is one quad's vertex count, 4 or 6, so this loop covers the first quad
    // only, whose width should be 300 × 0.0066 ≈ 1.98.
    for (size_t i = 0; i < quads.vertices.size() / 10; ++i) {
        fMinX = std::min(fMinX, quads.vertices[i].x);
        fMaxX = std::max(fMaxX, quads.vertices[i].x);
    }
    EXPECT_NEAR(fMaxX - fMinX, 300.0f * 0.0066f, 0.02f);
}
