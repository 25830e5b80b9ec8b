// Models drawn into a real OpenGL display (the test display) and read back from the back buffer before
// it is presented: arrays and vertex buffers, positions, frames and extra matrices, textures matched by
// file name, alpha tests, copies that take over vertex buffers, and the debug views.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "tests/engine/test_model_scene.h"
#include "tests/engine/test_render_fixture.h"

using modeltest::MaterialSpec;
using modeltest::MeshSpec;
using modeltest::ObjectSpec;
using modeltest::QuadMesh;
using modeltest::Scene;

namespace {

// Fixture for the draw tests: a 64 by 64 display whose renderer, default draw options and default
// material are installed as engine-wide draw state, with each test reading pixels back as "r,g,b"
// text.
class ModelDrawTest : public RenderTest {
protected:
    // The fixture fields are handed over by pointer, so they must outlive every draw; TearDown
    // clears those pointers. The orthographic view maps -1..1 onto 64 pixels, 32 per unit: x 0.5
    // lands in column (0.5 + 1) * 32 = 48.
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(64, 64), 1);
        G_SetDrawRenderer(m_pRenderer.get());
        m_options = VX_DRAW_OPTIONS_TYPE{};
        // A draw that passes null options falls back to these: solid white.
        m_options.color = VX_COLOR_RGBA_TYPE{1, 1, 1, 1};
        m_options.nFlags = VX_DRAW_FLAG_SOLID;
        G_SetDefaultDrawOps(&m_options);
        m_material = VX_MATERIAL_TYPE{};
        m_material.fOpacity = 1.0f;
        G_SetDefaultDrawMaterial(&m_material);
        G_DefRendererParams();
        m_pRenderer->ProjOrtho(-1, 1, -1, 1, -1, 1);
        m_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
        m_pRenderer->MatIdentity();
        Clear();
    }

    // The model and pool are destroyed before the draw pointers are cleared and before
    // RenderTest::TearDown runs.
    void TearDown() override {
        m_model.Destroy();
        m_textures.Destroy();
        // DrawModel installs the model's pool as the draw pool, so it is cleared here too.
        G_SetDrawTexturePool(nullptr);
        G_SetDefaultDrawOps(nullptr);
        G_SetDefaultDrawMaterial(nullptr);
        G_SetDrawRenderer(nullptr);
        RenderTest::TearDown();
    }

    void Clear() {
        m_pRenderer->ClearColor(0, 0, 0, 1);
        // Depth and stencil are cleared with colour so the shadow stenciling in
        // LinesAndShadowsDraw starts from an empty stencil; the background reads back as "0,0,0".
        m_pRenderer->Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL);
    }

    // Red, green and blue of one back-buffer pixel.
    std::string Pixel(int x, int y) {
        // Alpha is read but left out of the string. Material colours come back scaled to 255: 0.2,
        // 0.4, 0.6 become "51,102,153".
        uint8_t a[4] = {};
        ReadPixel(x, y, a);
        return std::to_string(a[0]) + "," + std::to_string(a[1]) + "," + std::to_string(a[2]);
    }

    // A texture of one colour in the model pool under the name.
    int AddTexture(const char* szName, uint8_t r, uint8_t g, uint8_t b, bool bAlpha) {
        // Four RGB pixels of three bytes each, matching the 2 by 2, 24-bit image below.
        const uint8_t aPixels[12] = {r, g, b, r, g, b, r, g, b, r, g, b};
        CImage image;
        EXPECT_EQ(image.Create(2, 2, 24, VX_IMAGE_FMT_RGB, aPixels), 1);
        CTexture* pTexture = m_textures.GetNextTexture();
        EXPECT_NE(pTexture, nullptr);
        // bAlpha selects an alpha source at load, which makes IsObjectAlpha report true for any
        // material using the texture.
        EXPECT_EQ(pTexture->CreateFromImage(m_pRenderer.get(), &image, nullptr, szName, VX_TEXTURE_LOAD_DEPTH_DEFAULT,
                                            0, bAlpha ? VX_TEXTURE_LOAD_SOURCE_ALPHA : VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        // This is the pool index the tests compare against a material layer's nTexture.
        return m_textures.GetPrevIndex();
    }

    VX_DRAW_OPTIONS_TYPE m_options{};
    VX_MATERIAL_TYPE m_material{};
    CTexturePool m_textures{8};
    // Reused within a test: CreateFromV3D is called again without a Destroy in between, and
    // Destroy runs between loop passes.
    CModel m_model;
};

// A full-screen quad in the material's colour that moves along x with its keys, and a line.
Scene* MakeDrawScene(const char* szTexture = "") {
    // Object 0 uses mesh 0 and material 0. Its second position key puts it outside the -1..1 view
    // by frame 10.
    ObjectSpec quad;
    quad.sName = "quad";
    quad.nMaterial = 0;
    quad.posKeys = {VX_VECTOR_KEY_TYPE{0, 0, 0, 0}, VX_VECTOR_KEY_TYPE{10, 5, 0, 0}};
    MeshSpec line;
    // A two-vertex line at y 0.1, which falls in pixel row (0.1 + 1) * 32 = 35.2, so row 35.
    line.nKind = VX_V3D_MESH_VERTEX_LIST;
    line.vertices = {{-1, 0.1f, 0}, {1, 0.1f, 0}};
    line.indices = {0, 1};
    ObjectSpec lineObject;
    lineObject.sName = "line";
    // With nMaterial left at -1, object 1 has no material.
    lineObject.nMesh = 1;
    // Last frame 20 makes frame 21 out of range for DrawModelAABB.
    return new Scene({MaterialSpec{1.0f, szTexture, {0.2f, 0.4f, 0.6f, 1.0f}}}, {QuadMesh(), line},
                     {quad, lineObject}, 20);
}

TEST_F(ModelDrawTest, DrawsFromArraysAndFromVertexBuffers) {
    for (bool bBuffers : {false, true}) {
        SCOPED_TRACE(bBuffers ? "vertex buffers" : "arrays");
        std::unique_ptr<Scene> pScene(MakeDrawScene());
        // Baseline for checking that vertex buffers add VRAM and that Destroy gives it all back.
        const uint32_t nVRAM = G_GetVRAMTotal();
        ASSERT_EQ(m_model.CreateFromV3D(pScene->Get(), &m_textures, bBuffers), VXC_RESULT_OK);
        EXPECT_EQ(m_model.GetObjectMesh(0)->vbo.nVertexBuffer != 0, bBuffers);
        if (bBuffers) {
            EXPECT_GT(G_GetVRAMTotal(), nVRAM);
        }

        Clear();
        VX_DRAW_OPTIONS_TYPE colored = m_options;
        colored.nFlags |= VX_DRAW_FLAG_MATERIAL_COLOR;
        // With the material-colour flag the quad takes (0.2, 0.4, 0.6) rather than the option's
        // white.
        ASSERT_EQ(m_model.DrawModel(g_vZero_Vector, 0, &colored, nullptr), VXC_RESULT_OK);
        EXPECT_EQ(G_GetDrawTexturePool(), &m_textures);
        EXPECT_EQ(Pixel(32, 40), "51,102,153");

        // Default options (white); the quad moved off screen by its keys at frame 10.
        Clear();
        ASSERT_EQ(m_model.DrawObject(g_vZero_Vector, 0, 0, nullptr, nullptr), VXC_RESULT_OK);
        EXPECT_EQ(Pixel(10, 10), "255,255,255");
        Clear();
        ASSERT_EQ(m_model.DrawObject(g_vZero_Vector, 0, 10, nullptr, nullptr), VXC_RESULT_OK);
        EXPECT_EQ(Pixel(10, 10), "0,0,0");
        // The set frame stands for a negative frame.
        m_model.SetObjectFrame(0, 0);
        ASSERT_EQ(m_model.DrawObject(g_vZero_Vector, 0, -1, nullptr, nullptr), VXC_RESULT_OK);
        EXPECT_EQ(Pixel(10, 10), "255,255,255");

        // Position and extra matrix: half size, moved right by half the screen.
        Clear();
        CMatrix half;
        half.Identity();
        half.Scale(0.5f, 0.5f, 1.0f);
        // The half-size quad spans x -0.5..0.5; shifted by 0.5 it spans 0..1, columns 32 to 64, so
        // column 48 is lit and column 16 is not.
        ASSERT_EQ(m_model.DrawObject(CVector3(0.5f, 0, 0), 0, 0, nullptr, &half), VXC_RESULT_OK);
        EXPECT_EQ(Pixel(48, 32), "255,255,255");
        EXPECT_EQ(Pixel(16, 32), "0,0,0");

        m_model.Destroy();
        // After Destroy, VRAM must be back at the baseline before the next pass rebuilds the
        // model.
        EXPECT_EQ(G_GetVRAMTotal(), nVRAM);
    }
}

TEST_F(ModelDrawTest, LinesAndShadowsDraw) {
    std::unique_ptr<Scene> pScene(MakeDrawScene());
    ASSERT_EQ(m_model.CreateFromV3D(pScene->Get(), &m_textures, true), VXC_RESULT_OK);
    EXPECT_EQ(m_model.GetObjectMesh(1)->vbo.nVertexBuffer != 0, true);
    ASSERT_EQ(m_model.DrawObject(g_vZero_Vector, 1, 0, nullptr, nullptr), VXC_RESULT_OK);
    // Row 35 is where the line at y 0.1 lands.
    EXPECT_EQ(Pixel(32, 35), "255,255,255");

    ASSERT_EQ(m_model.AdjustObjectShadow(0, CVector3(0, -1, 0), g_vZero_Vector), VXC_RESULT_OK);
    Clear();
    // The same shadow call runs once in the stencil phase and once in the drawing phase, and the
    // phases must be entered in this order.
    G_BeginShadowStenciling();
    EXPECT_EQ(m_model.DrawObjectShadow(g_vZero_Vector, 0, 0, nullptr, nullptr), VXC_RESULT_OK);
    G_BeginShadowDrawing();
    EXPECT_EQ(m_model.DrawObjectShadow(g_vZero_Vector, 0, 0, nullptr, nullptr), VXC_RESULT_OK);
    G_EndShadowing();
    // The scene has only objects 0 and 1.
    EXPECT_EQ(m_model.DrawObjectShadow(g_vZero_Vector, 5, 0, nullptr, nullptr), VXC_RESULT_BAD_PARAMS);

    const VX_COLOR_RGB_TYPE green = {0, 1, 0};
    EXPECT_EQ(m_model.DrawModelAABB(g_vZero_Vector, 0, green, nullptr), VXC_RESULT_OK);
    // Frame 21 is past the scene's last frame of 20.
    EXPECT_EQ(m_model.DrawModelAABB(g_vZero_Vector, 21, green, nullptr), VXC_RESULT_FAILED);
    // The quad's box through an extra matrix: its left edge at x -0.55, pixel column 14.
    Clear();
    CMatrix smaller;
    smaller.Identity();
    smaller.Scale(0.55f, 0.55f, 1.0f);
    EXPECT_EQ(m_model.DrawObjectAABB(g_vZero_Vector, 0, 0, green, &smaller), VXC_RESULT_OK);
    EXPECT_EQ(Pixel(14, 32), "0,255,0");
    EXPECT_EQ(Pixel(20, 32), "0,0,0");
    EXPECT_EQ(m_model.DrawObjectAABB(g_vZero_Vector, 2, 0, green, nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(m_model.DrawObjectNormals(g_vZero_Vector, 0, 0, green, 1.0f, nullptr), VXC_RESULT_OK);
    // The line object returns FAILED here, while the quad succeeds.
    EXPECT_EQ(m_model.DrawObjectNormals(g_vZero_Vector, 1, 0, green, 1.0f, nullptr), VXC_RESULT_FAILED);
}

TEST_F(ModelDrawTest, TexturesAreMatchedByFileName) {
    // Added first, so it sits at pool index 0, which the "OTHER.tga" check below expects.
    AddTexture("other.tga", 0, 0, 255, false);
    const int nWall = AddTexture("C:\\data\\textures\\wall.tga", 255, 0, 0, false);
    // Only the part after the last backslash of the pool name, "wall.tga", is compared, and the
    // case difference from "Wall.TGA" does not prevent the match.
    std::unique_ptr<Scene> pScene(MakeDrawScene("Wall.TGA"));
    ASSERT_EQ(m_model.CreateFromV3D(pScene->Get(), &m_textures, false), VXC_RESULT_OK);
    EXPECT_EQ(m_model.GetMaterial(0)->layer0.nTexture, nWall);
    EXPECT_FALSE(m_model.IsObjectAlpha(0));

    VX_DRAW_OPTIONS_TYPE textured = m_options;
    textured.nFlags |= VX_DRAW_FLAG_TEXTURED;
    // The texture-colour flag makes the pixel show the texture's red rather than the material
    // colour.
    textured.nFlags2 = VX_DRAW_FLAG2_TEXTURE_COLOR;
    ASSERT_EQ(m_model.DrawModel(g_vZero_Vector, 0, &textured, nullptr), VXC_RESULT_OK);
    EXPECT_EQ(Pixel(32, 40), "255,0,0");

    // A name without a backslash is compared whole, lower-cased.
    std::unique_ptr<Scene> pOther(MakeDrawScene("OTHER.tga"));
    ASSERT_EQ(m_model.CreateFromV3D(pOther->Get(), &m_textures, false), VXC_RESULT_OK);
    EXPECT_EQ(m_model.GetMaterial(0)->layer0.nTexture, 0);
    std::unique_ptr<Scene> pMissing(MakeDrawScene("missing.tga"));
    ASSERT_EQ(m_model.CreateFromV3D(pMissing->Get(), &m_textures, false), VXC_RESULT_OK);
    // No pool name matches, so the layer gets -1, meaning no texture.
    EXPECT_EQ(m_model.GetMaterial(0)->layer0.nTexture, -1);
}

TEST_F(ModelDrawTest, AlphaComesFromOpacityOrTextureFormat) {
    AddTexture("plain.tga", 10, 20, 30, false);
    const int nAlpha = AddTexture("alpha.tga", 10, 20, 30, true);
    std::unique_ptr<Scene> pScene(MakeDrawScene("plain.tga"));
    ASSERT_EQ(m_model.CreateFromV3D(pScene->Get(), &m_textures, false), VXC_RESULT_OK);
    VX_MATERIAL_TYPE& m = *m_model.GetMaterial(0);
    EXPECT_FALSE(m_model.IsObjectAlpha(0));
    // Opacity below 1 marks the textured object as translucent.
    m.fOpacity = 0.5f;
    EXPECT_TRUE(m_model.IsObjectAlpha(0));
    m.fOpacity = 1.0f;
    // An alpha-format texture in either layer is enough, even at full opacity.
    m.layer1.nTexture = nAlpha;
    EXPECT_TRUE(m_model.IsObjectAlpha(0));
    m.layer0.nTexture = nAlpha;
    m.layer1.nTexture = -1;
    EXPECT_TRUE(m_model.IsObjectAlpha(0));
    m.layer0.nTexture = -1;
    m.fOpacity = 0.5f;
    EXPECT_FALSE(m_model.IsObjectAlpha(0));  // untextured objects are never sorted as translucent
    // Object 1 has no material.
    EXPECT_FALSE(m_model.IsObjectAlpha(1));

    // The model's textures leave the pool with it.
    m.layer0.nTexture = 0;
    m.layer1.nTexture = nAlpha;
    // Frees the pool slots named by layers 0 and 1, here indices 0 and nAlpha.
    m_model.DestroyTexturesInPool();
    EXPECT_EQ(m_textures.GetTexture(0), nullptr);
    EXPECT_EQ(m_textures.GetTexture(nAlpha), nullptr);
}

TEST_F(ModelDrawTest, CopiesTakeOverTheVertexBuffers) {
    std::unique_ptr<Scene> pScene(MakeDrawScene());
    ASSERT_EQ(m_model.CreateFromV3D(pScene->Get(), &m_textures, true), VXC_RESULT_OK);
    const uint32_t nBuffer = m_model.GetObjectMesh(0)->vbo.nVertexBuffer;
    ASSERT_NE(nBuffer, 0u);
    {
        // The copy holds the same buffer id, and after the copy the source's Destroy leaves the
        // buffer alive.
        CModel copy(m_model);
        EXPECT_EQ(copy.GetObjectMesh(0)->vbo.nVertexBuffer, nBuffer);
        m_model.Destroy();  // the source no longer owns the buffers
        EXPECT_TRUE(P_GLIsBuffer(nBuffer));
        Clear();
        // Null options draw in the default white.
        ASSERT_EQ(copy.DrawModel(g_vZero_Vector, 0, nullptr, nullptr), VXC_RESULT_OK);
        EXPECT_EQ(Pixel(32, 40), "255,255,255");
    }
    // The copy's destructor, at the end of the block, deletes the buffer.
    EXPECT_FALSE(P_GLIsBuffer(nBuffer));
}

}  // namespace
