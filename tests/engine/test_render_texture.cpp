// Texture units and objects, texture parameters, vertex buffers and the video-memory count.
#include <cstring>

#include "tests/engine/test_render_fixture.h"

// Fixture with a 64 x 64 window. Its helpers upload a one-colour texture into unit 0 and draw the
// bound texture over the whole window, so a pixel read shows the texel colour.
class RenderTextureTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(64, 64), VXC_RESULT_OK);
        m_pRenderer->DispRestore();
    }

    // A texture of 2 x 2 pixels of one colour, bound in unit 0.
    uint32_t MakeTexture(const uint8_t* pRgba, bool bMipmaps) {
        // Selects unit 0 first, so the new name is bound there. The filter is set before the
        // upload: a mipmap filter when mipmaps are asked for, plain nearest otherwise. The
        // returned name stays bound.
        CRenderer& r = *m_pRenderer;
        r.TexEnvSet(VX_TEXTURE_UNIT_0);
        uint32_t nName = r.TexCreate();
        r.TexBind(nName);
        r.TexFilter(bMipmaps ? VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR : VX_TEXTURE_FILTER_NEAREST);
        uint8_t aPixels[16];
        // Four copies of the 4-byte colour at offsets 0, 4, 8 and 12 fill the 2 x 2 image.
        for (int i = 0; i < 4; ++i) std::memcpy(aPixels + 4 * i, pRgba, 4);
        EXPECT_TRUE(r.TexImage2D(0, VX_TEXTURE_INTERNAL_RGBA8, 2, 2, VX_TEXTURE_PIXEL_RGBA, VX_RENDERER_DATA_UNSIGNED_BYTE,
                                 aPixels, bMipmaps));
        return nName;
    }

    // Draws the bound texture over the whole window.
    void DrawTexturedQuad() {
        // The orthographic range 0 to 1 maps the unit quad onto the whole viewport. Depth and
        // lighting are off so nothing hides or tints it, and REPLACE makes each pixel exactly the
        // texel colour.
        CRenderer& r = *m_pRenderer;
        r.ProjOrtho(0, 1, 0, 1, -1, 1);
        r.MatMode(VX_MATRIX_MODELVIEW);
        r.MatIdentity();
        r.DepthEnable(false);
        r.LightingEnable(false);
        r.TexEnable(true);
        r.TexEnvBlend(VX_TEXTURE_BLEND_MODE_REPLACE);
        r.RBegin(VX_PRIMITIVE_QUADS);
        // Each texture coordinate equals its vertex position, so the texture's corners land on the
        // window's corners.
        r.RMultiTexCoord2(VX_TEXTURE_UNIT_0, 0, 0);
        r.RVertex3(0, 0, 0);
        r.RMultiTexCoord2(VX_TEXTURE_UNIT_0, 1, 0);
        r.RVertex3(1, 0, 0);
        r.RMultiTexCoord2(VX_TEXTURE_UNIT_0, 1, 1);
        r.RVertex3(1, 1, 0);
        r.RMultiTexCoord2(VX_TEXTURE_UNIT_0, 0, 1);
        r.RVertex3(0, 1, 0);
        r.REnd();
    }
};

TEST_F(RenderTextureTest, UploadedTextureDrawsAndDeletes) {
    CRenderer& r = *m_pRenderer;
    const uint8_t aYellow[4] = {255, 255, 0, 255};
    uint32_t nName = MakeTexture(aYellow, false);
    ASSERT_NE(nName, 0u);
    EXPECT_EQ(r.GetTexBoundHandle(), nName);
    EXPECT_TRUE(P_GLIsTexture(nName));
    EXPECT_EQ(P_GLGetTexLevelParameter(gl::TEXTURE_2D, 0, gl::TEXTURE_WIDTH), 2);

    r.ClearColor(0, 0, 0, 1);
    r.Clear(VX_BUFFER_BIT_COLOR);
    DrawTexturedQuad();
    uint8_t rgba[4] = {};
    // (32, 32) is the middle of the 64 x 64 window, well inside the quad.
    ReadPixel(32, 32, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 0);

    // When OpenGL deletes a bound texture, the binding reverts to 0; the cached handle is expected
    // to follow.
    r.TexDelete(nName);
    EXPECT_FALSE(P_GLIsTexture(nName));
    EXPECT_EQ(r.GetTexBoundHandle(), 0u);
    int32_t nBound = -1;
    P_GLGetIntegers(gl::TEXTURE_BINDING_2D, &nBound, 1);
    EXPECT_EQ(nBound, 0);
}

TEST_F(RenderTextureTest, UploadWithMipmapsBuildsTheChain) {
    const uint8_t aWhite[4] = {255, 255, 255, 255};
    uint32_t nName = MakeTexture(aWhite, true);
    ASSERT_NE(nName, 0u);
    // With mipmaps, the 2 x 2 base level gets a level 1 of width 1.
    EXPECT_EQ(P_GLGetTexLevelParameter(gl::TEXTURE_2D, 1, gl::TEXTURE_WIDTH), 1);
    // Refused uploads still report success; the error does not linger.
    EXPECT_TRUE(m_pRenderer->TexImage2D(0, VX_TEXTURE_INTERNAL_RGBA8, -4, 2, VX_TEXTURE_PIXEL_RGBA,
                                        VX_RENDERER_DATA_UNSIGNED_BYTE, nullptr, true));
    EXPECT_EQ(P_GLGetError(), 0u);
    m_pRenderer->TexDelete(nName);
}

// Each requested filter maps to a magnification and minification pair, and GetTexFilter reports
// the minification one. For example, NEAREST_MIPMAP_NEAREST gives mag NEAREST but min
// NEAREST_MIPMAP_LINEAR. Requests not in the table change nothing, so those rows repeat the
// previous row's pair.
TEST_F(RenderTextureTest, FilterTable) {
    CRenderer& r = *m_pRenderer;
    const uint8_t aWhite[4] = {255, 255, 255, 255};
    uint32_t nName = MakeTexture(aWhite, true);
    struct Case {
        VX_TEXTURE_FILTER_ENUM nRequested;
        uint32_t nMag;
        uint32_t nMin;
    };
    const Case aCases[] = {
        {VX_TEXTURE_FILTER_NEAREST, VX_TEXTURE_FILTER_NEAREST, VX_TEXTURE_FILTER_NEAREST},
        {VX_TEXTURE_FILTER_LINEAR, VX_TEXTURE_FILTER_LINEAR, VX_TEXTURE_FILTER_LINEAR},
        {VX_TEXTURE_FILTER_NEAREST_MIPMAP_NEAREST, VX_TEXTURE_FILTER_NEAREST, VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR},
        {VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR, VX_TEXTURE_FILTER_LINEAR, VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR},
        {VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR, VX_TEXTURE_FILTER_LINEAR, VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR},
        // Not in the table: the previous filters stay.
        {VX_TEXTURE_FILTER_LINEAR_MIPMAP_NEAREST, VX_TEXTURE_FILTER_LINEAR, VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR},
        {static_cast<VX_TEXTURE_FILTER_ENUM>(12345), VX_TEXTURE_FILTER_LINEAR, VX_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR},
    };
    for (const Case& c : aCases) {
        r.TexFilter(c.nRequested);
        EXPECT_EQ(static_cast<uint32_t>(P_GLGetTexParameter(gl::TEXTURE_2D, gl::TEXTURE_MAG_FILTER)), c.nMag) << c.nRequested;
        EXPECT_EQ(static_cast<uint32_t>(P_GLGetTexParameter(gl::TEXTURE_2D, gl::TEXTURE_MIN_FILTER)), c.nMin) << c.nRequested;
        EXPECT_EQ(static_cast<uint32_t>(r.GetTexFilter()), c.nMin);
    }
    // Clamping is checked on the S wrap only.
    r.TexClamp(VX_TEXTURE_CLAMP_CLAMP_TO_EDGE);
    EXPECT_EQ(static_cast<uint32_t>(P_GLGetTexParameter(gl::TEXTURE_2D, gl::TEXTURE_WRAP_S)),
              static_cast<uint32_t>(VX_TEXTURE_CLAMP_CLAMP_TO_EDGE));
    r.TexDelete(nName);
}

TEST_F(RenderTextureTest, UnitsCacheTheirSwitchAndBinding) {
    CRenderer& r = *m_pRenderer;
    // The test needs at least three texture units and a maximum texture size of 64.
    EXPECT_GE(r.TexUnitCount(), 3);
    EXPECT_GE(r.TexMaxTextureSize(), 64);
    r.TexEnvSet(VX_TEXTURE_UNIT_2);
    EXPECT_EQ(r.GetTexUnit(), VX_TEXTURE_UNIT_2);
    r.TexEnable(true);
    EXPECT_TRUE(r.IsTexturingInUnitEnabled(2));
    // The cache keeps a switch per unit, but IsTexturingEnabled looks only at units 0 and 1.
    // Enabling unit 2 alone therefore leaves it false.
    EXPECT_FALSE(r.IsTexturingEnabled());  // only the first two units count
    r.TexEnvSet(VX_TEXTURE_UNIT_1);
    r.TexEnable(true);
    EXPECT_TRUE(r.IsTexturingEnabled());
    EXPECT_FALSE(r.IsTexturingInUnitEnabled(3));
    // Index 3 and index -1 are outside the three units and report false.
    EXPECT_FALSE(r.IsTexturingInUnitEnabled(-1));

    uint32_t nName = r.TexCreate();
    r.TexBind(nName);
    EXPECT_EQ(r.GetTexBoundHandle(), nName);
    r.TexEnvSet(VX_TEXTURE_UNIT_0);
    // The bound handle is kept per unit, so switching to unit 0 shows that unit's own binding,
    // which is 0.
    EXPECT_EQ(r.GetTexBoundHandle(), 0u);

    // Forgetting the bindings leaves OpenGL alone.
    r.TexEnvSet(VX_TEXTURE_UNIT_1);
    // Clears the cached binding of the active unit 1, while OpenGL keeps nName bound.
    r.ResetBoundTextureSafeBinds();
    EXPECT_EQ(r.GetTexBoundHandle(), 0u);
    int32_t nBound = 0;
    P_GLGetIntegers(gl::TEXTURE_BINDING_2D, &nBound, 1);
    EXPECT_EQ(static_cast<uint32_t>(nBound), nName);

    // A unit outside the three is ignored.
    r.TexEnvSet(static_cast<VX_TEXTURE_UNIT_ENUM>(VX_TEXTURE_UNIT_0 + 7));
    EXPECT_EQ(r.GetTexUnit(), VX_TEXTURE_UNIT_1);
    r.TexDelete(nName);
}

// All three units are enabled, each with a fresh texture bound, and unit 1 is active.
// TexDisableAll has to visit every unit, so the test checks that the active unit comes back to 1
// in both the cache and OpenGL. It also checks that the matrix mode is GL_TEXTURE afterwards, even
// though MODELVIEW was selected before the call.
TEST_F(RenderTextureTest, DisableAllKeepsTheActiveUnitAndTheTextureMatrix) {
    CRenderer& r = *m_pRenderer;
    for (VX_TEXTURE_UNIT_ENUM nUnit : {VX_TEXTURE_UNIT_0, VX_TEXTURE_UNIT_1, VX_TEXTURE_UNIT_2}) {
        r.TexEnvSet(nUnit);
        r.TexEnable(true);
        // TexCreate's name is bound at once in the current unit.
        r.TexBind(r.TexCreate());
    }
    r.TexEnvSet(VX_TEXTURE_UNIT_1);
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.TexDisableAll();
    EXPECT_EQ(r.GetTexUnit(), VX_TEXTURE_UNIT_1);
    int32_t n = 0;
    P_GLGetIntegers(gl::ACTIVE_TEXTURE, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), static_cast<uint32_t>(VX_TEXTURE_UNIT_1));
    P_GLGetIntegers(gl::MATRIX_MODE, &n, 1);
    EXPECT_EQ(static_cast<uint32_t>(n), gl::GL_TEXTURE);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.IsTexturingInUnitEnabled(i));
    EXPECT_EQ(r.GetTexBoundHandle(), 0u);
    // OpenGL answers for the active unit, 1.
    EXPECT_FALSE(P_GLIsEnabled(gl::TEXTURE_2D));
    P_GLGetIntegers(gl::TEXTURE_BINDING_2D, &n, 1);
    EXPECT_EQ(n, 0);
}

// VBOAlloc adds the vertex size plus the index size to G_GetVRAMTotal. VBODestroy subtracts the
// sizes stored in the record.
TEST_F(RenderTextureTest, VertexBuffersCountTowardsVideoMemory) {
    CRenderer& r = *m_pRenderer;
    ASSERT_TRUE(G_IsGLExtensionAvailable(VX_GL_ARB_VERTEX_BUFFER_OBJECT));
    uint32_t nStart = G_GetVRAMTotal();

    // The record is pre-filled with 9s, so the checks show that VBOAlloc overwrites every field.
    // The index fields become 0 when no index buffer is asked for.
    VX_VERTEX_BUFFER_OBJECT_TYPE vertexOnly = {9, 9, 9, 9};
    ASSERT_EQ(r.VBOAlloc(96, 0, VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &vertexOnly), VXC_RESULT_OK);
    EXPECT_NE(vertexOnly.nVertexBuffer, 0u);
    EXPECT_EQ(vertexOnly.nIndexBuffer, 0u);
    EXPECT_EQ(vertexOnly.nVertexSize, 96u);
    EXPECT_EQ(vertexOnly.nIndexSize, 0u);
    EXPECT_EQ(G_GetVRAMTotal(), nStart + 96);
    // Reading the size from the array target shows that the new vertex buffer is left bound.
    EXPECT_EQ(P_GLGetBufferSize(VX_VERTEX_BUFFER_TARGET_ARRAY), 96);

    VX_VERTEX_BUFFER_OBJECT_TYPE both = {};
    ASSERT_EQ(r.VBOAlloc(48, 24, VX_VERTEX_BUFFER_USAGE_DYNAMIC_DRAW, &both), VXC_RESULT_OK);
    EXPECT_NE(both.nIndexBuffer, 0u);
    // 96 + 48 + 24 = 168 in all, written as nStart + 96 + 72.
    EXPECT_EQ(G_GetVRAMTotal(), nStart + 96 + 72);
    EXPECT_EQ(P_GLGetBufferSize(VX_VERTEX_BUFFER_TARGET_ELEMENT_ARRAY), 24);

    // Destroying twice subtracts twice; the record keeps its fields.
    r.VBODestroy(vertexOnly);
    EXPECT_FALSE(P_GLIsBuffer(vertexOnly.nVertexBuffer));
    EXPECT_EQ(G_GetVRAMTotal(), nStart + 72);
    r.VBODestroy(vertexOnly);
    EXPECT_EQ(G_GetVRAMTotal(), nStart + 72 - 96);
    EXPECT_EQ(vertexOnly.nVertexSize, 96u);
    r.VBODestroy(both);
    // After the double destroy and destroying both, the count is nStart - 96. Adding 96 back
    // restores nStart for the checks below.
    G_AddToVRAMTotal(96);
    EXPECT_EQ(G_GetVRAMTotal(), nStart);

    VX_VERTEX_BUFFER_OBJECT_TYPE untouched = {7, 7, 7, 7};
    // A zero vertex size or a null record is rejected as bad parameters.
    EXPECT_EQ(r.VBOAlloc(0, 10, VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &untouched), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(r.VBOAlloc(10, 0, VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, nullptr), VXC_RESULT_BAD_PARAMS);
    // A usage OpenGL does not know is refused by OpenGL: no buffer, no count, the record untouched.
    EXPECT_EQ(r.VBOAlloc(10, 0, static_cast<VX_VERTEX_BUFFER_USAGE_ENUM>(0x1234), &untouched), VXC_RESULT_FAILED);
    EXPECT_EQ(untouched.nVertexBuffer, 7u);
    // With an index size as well, the failed call still leaves the count at nStart.
    EXPECT_EQ(r.VBOAlloc(10, 10, static_cast<VX_VERTEX_BUFFER_USAGE_ENUM>(0x1234), &untouched), VXC_RESULT_FAILED);
    EXPECT_EQ(G_GetVRAMTotal(), nStart);
}

// Two indexed triangles cover the unit square in blue, and pixel (40, 20) lies inside them.
TEST_F(RenderTextureTest, MeshDrawsFromVertexBuffers) {
    CRenderer& r = *m_pRenderer;
    const float afVertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint32_t anIndices[] = {0, 1, 2, 0, 2, 3};
    VX_VERTEX_BUFFER_OBJECT_TYPE vbo = {};
    ASSERT_EQ(r.VBOAlloc(sizeof(afVertices), sizeof(anIndices), VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &vbo), VXC_RESULT_OK);
    r.VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, 0, sizeof(afVertices), afVertices);
    r.VBOWrite(VX_VERTEX_BUFFER_TARGET_ELEMENT_ARRAY, 0, sizeof(anIndices), anIndices);

    r.ClearColor(0, 0, 0, 1);
    r.Clear(VX_BUFFER_BIT_COLOR);
    r.ProjOrtho(0, 1, 0, 1, -1, 1);
    r.MatMode(VX_MATRIX_MODELVIEW);
    r.MatIdentity();
    r.TexDisableAll();
    r.DepthEnable(false);
    r.LightingEnable(false);
    r.SetColor(0.0f, 0.0f, 1.0f, 1.0f);
    r.VBOBind(vbo);
    r.PtrVertex(VX_VERTEX_ARRAY_VERTCOORDS_3, nullptr, 0);  // offset 0 in the bound buffer
    r.ArrayEnable(VX_VERTEX_ARRAY_VERTEX, true);
    // Six indices, read from offset 0 of the bound element buffer, use vertices 0 to 3.
    r.DrawRangeElements(VX_PRIMITIVE_TRIANGLES, 6, nullptr, 0, 3);
    r.ArrayEnable(VX_VERTEX_ARRAY_VERTEX, false);
    r.VBOUnbind();
    uint8_t rgba[4] = {};
    ReadPixel(40, 20, rgba);
    EXPECT_EQ(rgba[2], 255);
    EXPECT_EQ(P_GLGetError(), 0u);
    r.VBODestroy(vbo);
}

// Without the extension, VBOAlloc reports a version mismatch. Bind, write and destroy on a made-up
// record leave the count where it was.
TEST_F(RenderTextureTest, WithoutVertexBuffersAllocationIsRefused) {
    CRenderer& r = *m_pRenderer;
    std::string sExtensions = r.APIGetExtentionString();
    std::string sWithout = WithoutExtension(sExtensions, "GL_ARB_vertex_buffer_object");
    // Vertex buffers are optional: the extensions still load.
    ASSERT_TRUE(P_GLLoadExtensions(sWithout.c_str(), G_PlatGLGetProcAddress, nullptr));
    uint32_t nStart = G_GetVRAMTotal();
    VX_VERTEX_BUFFER_OBJECT_TYPE vbo = {};
    EXPECT_EQ(r.VBOAlloc(64, 0, VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &vbo), VXC_RESULT_VERSION_MISMATCH);
    VX_VERTEX_BUFFER_OBJECT_TYPE fake = {1, 2, 64, 32};
    r.VBOBind(fake);
    r.VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, 0, 4, &fake);
    r.VBODestroy(fake);  // nothing to destroy, nothing subtracted
    EXPECT_EQ(G_GetVRAMTotal(), nStart);
    // Reloading the full string brings vertex buffers back.
    ASSERT_TRUE(P_GLLoadExtensions(sExtensions.c_str(), G_PlatGLGetProcAddress, nullptr));
}

// The count is an unsigned 32-bit value that wraps. nStart - (nStart + 10) gives 0xFFFFFFF6;
// adding 10 gives 0; adding 0xFFFFFFFF and then 2 gives 1; subtracting 1 and adding nStart gives
// nStart again.
TEST(RenderVRAMTest, CountWrapsAsUnsigned32Bits) {
    uint32_t nStart = G_GetVRAMTotal();
    G_SubtractFromVRAMTotal(nStart + 10);
    EXPECT_EQ(G_GetVRAMTotal(), 0xFFFFFFF6u);
    G_AddToVRAMTotal(10);
    EXPECT_EQ(G_GetVRAMTotal(), 0u);
    G_AddToVRAMTotal(0xFFFFFFFFu);
    G_AddToVRAMTotal(2);
    EXPECT_EQ(G_GetVRAMTotal(), 1u);
    G_SubtractFromVRAMTotal(1);
    G_AddToVRAMTotal(nStart);
    EXPECT_EQ(G_GetVRAMTotal(), nStart);
}
