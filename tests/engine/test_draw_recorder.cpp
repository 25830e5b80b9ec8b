// The draw recorder: while set, object, shadow and particle draws and the stencil-shadow steps are
// recorded instead of drawn (no renderer needed), with the results the arguments would give.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_particles.h"
#include "engine/render/vx_texture.h"
#include "tests/engine/test_model_scene.h"

namespace {

// Recorder callback that copies each record by value into the vector passed as the user pointer,
// so the tests can read the records after the draw calls return.
void Keep(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
    static_cast<std::vector<VX_DRAW_RECORD_TYPE>*>(pUser)->push_back(*pRecord);
}

// Builds a scene with one quad object, no materials and one quad mesh, then loads it into m_model.
// The recorder is installed last, so only the draws each test makes reach m_records.
class DrawRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        modeltest::ObjectSpec quad;
        quad.sName = "quad";
        m_pScene = std::make_unique<modeltest::Scene>(std::vector<modeltest::MaterialSpec>{},
                                                      std::vector<modeltest::MeshSpec>{modeltest::QuadMesh()},
                                                      std::vector<modeltest::ObjectSpec>{quad}, 10);
        // ASSERT in SetUp ends the fixture setup on failure, so no test body runs against a model
        // that failed to load.
        ASSERT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
        G_SetDrawRecorder(&Keep, &m_records);
    }
    // The recorder is global state, so it is cleared after every test to keep later tests drawing
    // normally.
    void TearDown() override { G_SetDrawRecorder(nullptr, nullptr); }

    std::unique_ptr<modeltest::Scene> m_pScene;
    CTexturePool m_pool{4};
    CModel m_model;
    std::vector<VX_DRAW_RECORD_TYPE> m_records;
};

// Object, position, frame and options are stored exactly as passed. The extra matrix is copied
// into the record with bHasMatrix set to 1. After Translate(1, 2, 3), element 13 of the matrix
// holds the y translation, 2.
TEST_F(DrawRecorderTest, ObjectDrawsAreRecordedWithTheirArguments) {
    VX_DRAW_OPTIONS_TYPE options = {};
    CMatrix extra;
    extra.Identity();
    extra.Translate(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m_model.DrawObject(CVector3(4, 5, 6), 0, 7, &options, &extra), VXC_RESULT_OK);
    // With null options and a null matrix, the shadow record has bHasMatrix 0. Frame -1 is kept as
    // given.
    EXPECT_EQ(m_model.DrawObjectShadow(CVector3(0, 0, 0), 0, -1, nullptr, nullptr), VXC_RESULT_OK);
    ASSERT_EQ(m_records.size(), 2u);
    const VX_DRAW_RECORD_TYPE& object = m_records[0];
    EXPECT_EQ(object.nKind, VX_DRAW_RECORD_OBJECT);
    EXPECT_EQ(object.pModel, &m_model);
    EXPECT_EQ(object.nObject, 0);
    EXPECT_EQ(object.nFrame, 7);
    EXPECT_EQ(object.position, CVector3(4, 5, 6));
    EXPECT_EQ(object.pOptions, &options);
    EXPECT_EQ(object.bHasMatrix, 1);
    EXPECT_EQ(object.matrix[13], 2.0f);
    EXPECT_EQ(m_records[1].nKind, VX_DRAW_RECORD_OBJECT_SHADOW);
    EXPECT_EQ(m_records[1].nFrame, -1);
    EXPECT_EQ(m_records[1].bHasMatrix, 0);
}

// Object 1 does not exist in the one-object model, and frame 11 is refused. Both calls still
// return BAD_PARAMS, and both still leave a record, so m_records holds two entries.
TEST_F(DrawRecorderTest, BadArgumentsAreRecordedAndRefusedAsWithoutTheRecorder) {
    EXPECT_EQ(m_model.DrawObject(CVector3(0, 0, 0), 1, 0, nullptr, nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(m_model.DrawObjectShadow(CVector3(0, 0, 0), 0, 11, nullptr, nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(m_records.size(), 2u);
}

// Each stencil-shadow step leaves a record holding only its kind, in call order. The particle draw
// records which system was drawn and where.
TEST_F(DrawRecorderTest, ShadowStepsAndParticlesAreRecordedInOrder) {
    CParticleSystem particles;
    G_BeginShadowStenciling();
    G_BeginShadowDrawing();
    G_EndShadowing();
    particles.Draw(CVector3(1, 1, 1));
    ASSERT_EQ(m_records.size(), 4u);
    EXPECT_EQ(m_records[0].nKind, VX_DRAW_RECORD_SHADOW_STENCILING);
    EXPECT_EQ(m_records[1].nKind, VX_DRAW_RECORD_SHADOW_DRAWING);
    EXPECT_EQ(m_records[2].nKind, VX_DRAW_RECORD_SHADOW_END);
    EXPECT_EQ(m_records[3].nKind, VX_DRAW_RECORD_PARTICLES);
    EXPECT_EQ(m_records[3].pParticles, &particles);
    EXPECT_EQ(m_records[3].position, CVector3(1, 1, 1));
}

// Quads and fades return OK through the recorder although no renderer exists.
TEST_F(DrawRecorderTest, ScreenQuadsAndFadesAreRecordedWithoutARenderer) {
    CTexture texture;
    const VX_UV_TYPE aUV[4] = {{0.1f, 0.9f}, {0.1f, 0.2f}, {0.8f, 0.9f}, {0.8f, 0.2f}};
    const VX_COLOR_RGB_TYPE blue = {0.0f, 0.0f, 1.0f};
    const VX_COLOR_RGB_TYPE red = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(G_DrawTexturedQuad2D(10, 20, 30, 40, &texture, aUV, 0.5f), VXC_RESULT_OK);
    EXPECT_EQ(G_DrawTexturedQuad3D(CVector3(1, 2, 3), 4, 5, &texture, aUV, 0.25f, true, nullptr), VXC_RESULT_OK);
    EXPECT_EQ(G_DrawScreenFade(0.3f, blue, nullptr), VXC_RESULT_OK);
    EXPECT_EQ(G_DrawScreenFade(0.6f, blue, &red), VXC_RESULT_OK);
    // Without a texture or coordinates nothing is recorded and the result stays the refusal.
    EXPECT_EQ(G_DrawTexturedQuad2D(10, 20, 30, 40, nullptr, aUV, 1.0f), VXC_RESULT_FAILED);
    EXPECT_EQ(G_DrawTexturedQuad3D(CVector3(0, 0, 0), 1, 1, &texture, nullptr, 1.0f, false, nullptr),
              VXC_RESULT_FAILED);
    // Only the four calls that succeeded are recorded, not the two refusals.
    ASSERT_EQ(m_records.size(), 4u);

    // The 2D quad keeps its rectangle as the four numbers passed, and the four texture coordinates
    // in the order given.
    const VX_DRAW_RECORD_TYPE& quad = m_records[0];
    EXPECT_EQ(quad.nKind, VX_DRAW_RECORD_QUAD_2D);
    EXPECT_EQ(quad.pTexture, &texture);
    EXPECT_STREQ(quad.szTextureFile, "");  // never loaded
    EXPECT_EQ(quad.afRect[0], 10.0f);
    EXPECT_EQ(quad.afRect[1], 20.0f);
    EXPECT_EQ(quad.afRect[2], 30.0f);
    EXPECT_EQ(quad.afRect[3], 40.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad.aCoords[i].u, aUV[i].u);
        EXPECT_EQ(quad.aCoords[i].v, aUV[i].v);
    }
    EXPECT_EQ(quad.fOpacity, 0.5f);

    EXPECT_EQ(m_records[1].nKind, VX_DRAW_RECORD_QUAD_3D);
    EXPECT_EQ(m_records[1].position, CVector3(1, 2, 3));
    // For the 3D quad, afRect[2] holds its width, 4.
    EXPECT_EQ(m_records[1].afRect[2], 4.0f);
    // The bool billboard flag is stored as the integer 1.
    EXPECT_EQ(m_records[1].bBillboard, 1);
    EXPECT_EQ(m_records[1].fOpacity, 0.25f);

    EXPECT_EQ(m_records[2].nKind, VX_DRAW_RECORD_SCREEN_FADE);
    EXPECT_EQ(m_records[2].fFade, 0.3f);
    EXPECT_EQ(m_records[2].color.b, 1.0f);
    // A null bottom colour gives bBottomColor 0. Passing &red sets it to 1 and copies the colour
    // into bottomColor.
    EXPECT_EQ(m_records[2].bBottomColor, 0);
    EXPECT_EQ(m_records[3].bBottomColor, 1);
    EXPECT_EQ(m_records[3].bottomColor.r, 1.0f);
}

// A null callback clears the recorder even when a user pointer is given. Later calls such as
// G_EndShadowing add nothing.
TEST_F(DrawRecorderTest, ClearedRecorderSeesNothing) {
    G_SetDrawRecorder(nullptr, &m_records);
    EXPECT_FALSE(G_IsDrawRecorderSet());
    G_EndShadowing();  // no renderer: nothing happens either way
    EXPECT_TRUE(m_records.empty());
}

}  // namespace
