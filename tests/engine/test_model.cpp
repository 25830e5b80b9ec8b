// Models without a display: creation from scenes held in memory, damaged scenes, step keys, object
// matrices and boxes, copies, shadows, height maps, material motion, VXM records and the model pool.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_modelpool.h"
#include "engine/render/vx_texture.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_model_scene.h"

using modeltest::MaterialSpec;
using modeltest::MeshSpec;
using modeltest::ObjectSpec;
using modeltest::QuadMesh;
using modeltest::Scene;

namespace {

// Builds a mesh of the vertex-list kind with two vertices, (0, 0, 0) and (0, 3, 0), joined by
// indices 0 and 1. The model stores it as lines with no indices or normals. Its height of 3 sets
// the model box's top at y 3 and is the span the shadow checks flatten.
MeshSpec LineMesh() {
    MeshSpec m;
    m.nKind = VX_V3D_MESH_VERTEX_LIST;
    m.vertices = {{0, 0, 0}, {0, 3, 0}};
    m.indices = {0, 1};
    return m;
}

// Makes an object that names its mesh and material by index into the scene's lists. The default
// material of -1 means none: GetObjectMaterial gives null for such an object, and any value below
// -1 is refused as damaged data.
ObjectSpec Object(const std::string& sName, int nMesh, int nMaterial = -1) {
    ObjectSpec o;
    o.sName = sName;
    o.nMesh = nMesh;
    o.nMaterial = nMaterial;
    return o;
}

// Packs a frame and an x, y, z triple into one vector key; the same type serves for scale keys as
// well as position keys.
VX_VECTOR_KEY_TYPE PosKey(int nFrame, float x, float y, float z) { return VX_VECTOR_KEY_TYPE{nFrame, x, y, z}; }

// A quad with a material and three position keys, and a two-point line without keys.
Scene* MakeBasicScene() {
    // The floor's x steps 0, 5, 9 at frames 0, 10, 20, so any frame between keys shows which key
    // governs it.
    ObjectSpec floor = Object("floor", 0, 0);
    floor.posKeys = {PosKey(0, 0, 0, 0), PosKey(10, 5, 0, 0), PosKey(20, 9, 0, 0)};
    // The arguments are the material list (opacity 0.5, a texture name, an RGBA colour), the two
    // meshes, the two objects and a frame count of 30. The caller owns the returned scene.
    return new Scene({MaterialSpec{0.5f, "Wall.TGA", {0.2f, 0.4f, 0.6f, 1.0f}}}, {QuadMesh(), LineMesh()},
                     {floor, Object("marker", 1)}, 30);
}

// Each test gets a model already built from the basic scene. Members are destroyed in reverse
// order, so the model goes before the texture pool it points to, and the pool goes before the
// scene.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pScene.reset(MakeBasicScene());
        // An ASSERT inside SetUp stops the test before its body runs if creation fails.
        ASSERT_EQ(m_model.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
    }

    std::unique_ptr<Scene> m_pScene;
    // The model records this pool, and GetTexturePool hands back the same address even after
    // Destroy.
    CTexturePool m_pool{8};
    CModel m_model;
};

TEST_F(ModelTest, CopiesCountsMeshesAndMaterialsFromTheScene) {
    EXPECT_TRUE(m_model.IsInit());
    EXPECT_EQ(m_model.GetTexturePool(), &m_pool);
    EXPECT_EQ(m_model.GetFrameCount(), 30);
    // The quad's six indices make two triangles; the line mesh adds none to the count.
    EXPECT_EQ(m_model.GetTriangleCount(), 2);
    EXPECT_EQ(m_model.GetMaterialCount(), 1);
    EXPECT_EQ(m_model.GetMeshCount(), 2);
    EXPECT_EQ(m_model.GetObjectCount(), 2);
    EXPECT_STREQ(m_model.GetObjectName(0), "floor");
    EXPECT_STREQ(m_model.GetObjectName(1), "marker");

    const VX_MODEL_MESH_TYPE* pQuad = m_model.GetObjectMesh(0);
    ASSERT_NE(pQuad, nullptr);
    EXPECT_EQ(pQuad->nKind, VX_MODEL_MESH_TRIANGLES);
    EXPECT_EQ(pQuad->nIndexCount, 6);
    ASSERT_NE(pQuad->pNormals, nullptr);  // generated: the scene has none
    // The quad lies flat in the z = 0 plane, so every generated normal is the unit +z vector.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pQuad->pNormals[i], CVector3(0, 0, 1)) << i;
    // Normal lines come in pairs of points. The second point of the first pair is vertex 0 moved
    // one unit along its normal, giving 6 pairs and 12 points in all.
    EXPECT_EQ(pQuad->nNormalLineCount, 12);
    EXPECT_EQ(pQuad->pNormalLines[1], pQuad->pVertices[0] + CVector3(0, 0, 1));
    // Before any shadow adjustment, the shadow vertices match the mesh vertices.
    EXPECT_EQ(pQuad->pShadowVertices[2], pQuad->pVertices[2]);
    // No buffer is made without a display, so the vertex-buffer handle stays 0.
    EXPECT_EQ(pQuad->vbo.nVertexBuffer, 0u);

    const VX_MODEL_MESH_TYPE* pLine = m_model.GetObjectMesh(1);
    EXPECT_EQ(pLine->nKind, VX_MODEL_MESH_LINES);
    EXPECT_EQ(pLine->pIndices, nullptr);
    EXPECT_EQ(pLine->pNormals, nullptr);
    EXPECT_EQ(m_model.GetObjectVerticeCount(1), 2);

    const VX_MATERIAL_TYPE* pMaterial = m_model.GetObjectMaterial(0);
    ASSERT_NE(pMaterial, nullptr);
    EXPECT_EQ(pMaterial, m_model.GetMaterial(0));
    EXPECT_EQ(pMaterial->fOpacity, 0.5f);
    // Both fade bounds take the opacity and the step is 0, so the opacity stays put until a fade
    // is configured.
    EXPECT_EQ(pMaterial->fFadeMin, 0.5f);
    EXPECT_EQ(pMaterial->fFadeMax, 0.5f);
    EXPECT_EQ(pMaterial->fFadeStep, 0.0f);
    EXPECT_EQ(pMaterial->fTerrainScale, 1.0f);
    EXPECT_EQ(pMaterial->lightMaterial.ambientDiffuse.g, 0.4f);
    EXPECT_EQ(pMaterial->lightMaterial.fShininess, 8.0f);
    EXPECT_EQ(pMaterial->layer0.nTexture, -1);  // the pool holds no texture of that name
    EXPECT_EQ(pMaterial->layer0.fScaleU, 1.0f);
    EXPECT_EQ(pMaterial->layer1.nTexture, -1);
    EXPECT_EQ(pMaterial->layer3.fOpacity, 1.0f);
    EXPECT_EQ(pMaterial->nEnvMode, 0x0104u);  // GL_ADD
    // The marker was made without a material, so it gets null rather than material 0.
    EXPECT_EQ(m_model.GetObjectMaterial(1), nullptr);
}

TEST_F(ModelTest, BadIndicesGiveNullZeroOrTheSharedBox) {
    // The model has objects 0 and 1, so -1 and 2 lie just outside each end of the range.
    for (int n : {-1, 2}) {
        EXPECT_EQ(m_model.GetObjectName(n), nullptr);
        EXPECT_EQ(m_model.GetObjectMesh(n), nullptr);
        EXPECT_EQ(m_model.GetObjectVertices(n), nullptr);
        EXPECT_EQ(m_model.GetObjectVerticeCount(n), 0);
        // A bad object reports material index 0, which is also a valid index, so this value alone
        // cannot tell a bad object from one that uses material 0.
        EXPECT_EQ(m_model.GetObjectMaterialIndex(n), 0);
        EXPECT_EQ(m_model.GetObjectShadowAdjustment(n), nullptr);
        EXPECT_EQ(m_model.GetObjectFrameStart(n), 0);
        // Comparing addresses shows both box accessors return the shared static box itself, not a
        // copy of it.
        EXPECT_EQ(&m_model.GetObjectMeshAABBRef(n), &g_aabbStatic_Box);
        EXPECT_EQ(&m_model.GetObjectAABBRef(n, 0), &g_aabbStatic_Box);
        EXPECT_EQ(m_model.GetObjectMeshAABB(n), g_aabbStatic_Box);
        EXPECT_EQ(m_model.GetObjectMatrix(n, 0), nullptr);
        EXPECT_EQ(m_model.DrawObject(g_vZero_Vector, n, 0, nullptr, nullptr), VXC_RESULT_BAD_PARAMS);
        EXPECT_EQ(m_model.AdjustObjectShadow(n, CVector3(0, -1, 0), g_vZero_Vector), VXC_RESULT_BAD_PARAMS);
    }
    // There is one material, so index 1 is already past the end.
    EXPECT_EQ(m_model.GetMaterial(1), nullptr);
    EXPECT_EQ(m_model.GetMaterial(-1), nullptr);
    // A frame past the frame count is refused.
    EXPECT_EQ(&m_model.GetModelAABBRef(31), &g_aabbStatic_Box);
    EXPECT_EQ(m_model.GetObjectMatrix(0, 31), nullptr);
    EXPECT_EQ(m_model.DrawModel(g_vZero_Vector, 31, nullptr, nullptr), VXC_RESULT_BAD_PARAMS);
}

// A bad object or frame gives the empty box (min +1e37, max -1e37) that contains no point, never a box at
// the origin that culling and collision would take as real.
TEST_F(ModelTest, BadObjectOrFrameGivesTheEmptyBox) {
    const struct {
        int nObject, nFrame;
    } aCases[] = {{-1, 0}, {2, 0}, {0, 31}, {1, 31}, {-1, 31}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(testing::Message() << "object " << c.nObject << ", frame " << c.nFrame);
        // The object box and the shadow box are both checked for every case.
        for (const CAABB& box : {m_model.GetObjectAABB(c.nObject, c.nFrame), m_model.GetObjectShadowAABB(c.nObject, c.nFrame)}) {
            EXPECT_EQ(box, g_aabbStatic_Box);
            EXPECT_EQ(box.min.x, 1e37f);
            EXPECT_EQ(box.max.x, -1e37f);
            EXPECT_FALSE(box.ContainsPoint(g_vZero_Vector));
        }
    }
    EXPECT_EQ(m_model.GetModelAABB(31), g_aabbStatic_Box);
    // A model never created also answers frame 0 and object 0 with the empty box, rather than
    // failing.
    CModel empty;
    EXPECT_EQ(empty.GetModelAABB(0), g_aabbStatic_Box);
    EXPECT_EQ(empty.GetObjectAABB(0, 0), g_aabbStatic_Box);
}

TEST_F(ModelTest, StepKeysGovernTheFrame) {
    EXPECT_EQ(m_model.GetObjectFrameStart(0), 0);
    EXPECT_EQ(m_model.GetObjectFrameEnd(0), 20);
    // An object without keys reports the largest int as its start and 0 as its end, a range whose
    // start exceeds its end.
    EXPECT_EQ(m_model.GetObjectFrameStart(1), 2147483647);
    EXPECT_EQ(m_model.GetObjectFrameEnd(1), 0);
    const struct {
        int nFrame;
        float fX;
    } aCases[] = {{0, 0}, {5, 0}, {10, 5}, {15, 5}, {20, 9}, {25, 9}};
    for (const auto& c : aCases) {
        const CMatrix* pMatrix = m_model.GetObjectMatrix(0, c.nFrame);
        ASSERT_NE(pMatrix, nullptr);
        // Element 12 is the x translation in this matrix layout.
        EXPECT_EQ(pMatrix->m[12], c.fX) << "frame " << c.nFrame;
        // The first float is the x of the position key that governs the frame.
        const float* pKey = m_model.GetObjectTransKeyDist(0, c.nFrame);
        ASSERT_NE(pKey, nullptr);
        EXPECT_EQ(pKey[0], c.fX) << "frame " << c.nFrame;
        // The quad spans x from -1 to 1, so the box's minimum x is the key's x minus 1.
        EXPECT_EQ(m_model.GetObjectAABB(0, c.nFrame).min.x, c.fX - 1.0f);
    }
    EXPECT_EQ(m_model.GetObjectTransKeyDist(1, 5), nullptr);  // no position keys

    // A negative frame is the set frame.
    m_model.SetObjectFrame(0, 12);
    EXPECT_EQ(m_model.GetObjectSetFrame(0), 12);
    // Frame 12 falls in the step that begins at frame 10, so x is 5.
    EXPECT_EQ(m_model.GetObjectMatrix(0, -1)->m[12], 5.0f);
}

TEST(ModelKeys, BeforeTheFirstKeyTheFirstGoverns) {
    ObjectSpec o = Object("late", 0);
    o.posKeys = {PosKey(4, 1, 2, 3), PosKey(8, 4, 5, 6)};
    // The scene has no materials, no key before frame 4 and a frame count of 10.
    Scene scene({}, {QuadMesh()}, {o}, 10);
    CTexturePool pool(1);
    CModel model;
    ASSERT_EQ(model.CreateFromV3D(scene.Get(), &pool, false), VXC_RESULT_OK);
    // The frame start is the first key's frame, not 0.
    EXPECT_EQ(model.GetObjectFrameStart(0), 4);
    // Frame 2 comes before the first key, so that key's (1, 2, 3) applies, and element 13, the y
    // translation, is 2.
    EXPECT_EQ(model.GetObjectMatrix(0, 2)->m[13], 2.0f);
    EXPECT_EQ(model.GetMaterialCount(), 0);
    EXPECT_EQ(model.GetMaterial(0), nullptr);
}

TEST(ModelKeys, MatrixOfKeysPivotAndMeshMatrix) {
    MeshSpec moved = QuadMesh();
    moved.afMatrix[12] = 7.0f;  // the mesh matrix translates by (7, 0, 0)
    ObjectSpec neutral = Object("neutral", 0);
    neutral.posKeys = {PosKey(0, 0, 0, 0)};
    // A rotation key is its frame followed by x, y, z, w; (0, 0, 0, 1) is the identity quaternion.
    neutral.rotKeys = {VX_QUAT_KEY_TYPE{0, 0, 0, 0, 1}};
    neutral.scaleKeys = {PosKey(0, 1, 1, 1)};
    ObjectSpec pivoted = Object("pivoted", 0);
    // This object has a pivot but no keys of any kind.
    pivoted.pivot = {0, 2, 0};
    ObjectSpec turned = Object("turned", 0);
    turned.rotKeys = {VX_QUAT_KEY_TYPE{0, 0, 0.70710678f, 0, 0.70710678f}};  // 90 degrees about y
    Scene scene({}, {moved}, {neutral, pivoted, turned}, 10);
    CTexturePool pool(1);
    CModel model;
    ASSERT_EQ(model.CreateFromV3D(scene.Get(), &pool, false), VXC_RESULT_OK);

    // All neutral: identity, the mesh matrix is not applied.
    const CMatrix* pNeutral = model.GetObjectMatrix(0, 0);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pNeutral->m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    // The pivot moves by minus itself, then the mesh matrix applies.
    const CMatrix* pPivoted = model.GetObjectMatrix(1, 0);
    // The mesh matrix contributes x 7, and the pivot (0, 2, 0) contributes y -2.
    EXPECT_EQ(pPivoted->m[12], 7.0f);
    EXPECT_EQ(pPivoted->m[13], -2.0f);
    // Rotation without scale keys: (1, 0, 0) turns to (0, 0, -1), then the mesh's (7, 0, 0) with it.
    CVector3 p(1, 0, 0);
    // The mesh's translation of 7 is turned along with the point: 1 + 7 along x becomes -8 along
    // z. FPEqual absorbs the rounding from the 0.7071 components.
    G_VectorTransform(p, *model.GetObjectMatrix(2, 0));
    EXPECT_TRUE(p.FPEqual(CVector3(0, 0, -8))) << p.x << " " << p.y << " " << p.z;
}

TEST_F(ModelTest, ModelBoxIsTheUnionOfTheObjectBoxes) {
    const CAABB box = m_model.GetModelAABB(0);
    // The quad spans x and y from -1 to 1 at z 0, and the line reaches y 3, so the union runs from
    // (-1, -1, 0) to (1, 3, 0).
    EXPECT_EQ(box.min, CVector3(-1, -1, 0));
    EXPECT_EQ(box.max, CVector3(1, 3, 0));
    // The union is kept until an object is evaluated at another frame.
    EXPECT_EQ(m_model.GetModelAABB(20).max.x, 1.0f);
    m_model.GetObjectAABB(0, 20);
    // At frame 20 the floor sits at x 9 and its box reaches x 10, which now widens the union.
    EXPECT_EQ(m_model.GetModelAABBRef(20).max.x, 10.0f);
}

TEST(ModelCreate, RefusesMissingArgumentsAndDamagedScenes) {
    CTexturePool pool(1);
    CModel model;
    std::unique_ptr<Scene> pGood(MakeBasicScene());
    // Missing arguments and a scene without a mesh array give BAD_PARAMS; malformed contents below
    // give BAD_DATA instead.
    EXPECT_EQ(model.CreateFromV3D(nullptr, &pool, false), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(model.CreateFromV3D(pGood->Get(), nullptr, false), VXC_RESULT_BAD_PARAMS);
    VX_V3D_SCENE_TYPE noMeshes = *pGood->Get();
    noMeshes.pMeshes = nullptr;
    EXPECT_EQ(model.CreateFromV3D(&noMeshes, &pool, false), VXC_RESULT_BAD_PARAMS);

    const struct {
        const char* szWhat;
        void (*damage)(VX_V3D_SCENE_TYPE&);
    } aCases[] = {
        {"name past the strings", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[0].nName = 9; }},
        {"negative name", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[1].nName = -1; }},
        {"material past the list", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[0].nMaterial = 1; }},
        {"material below -1", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[0].nMaterial = -2; }},
        {"mesh past the list", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[1].nMesh = 2; }},
        {"index past the vertices", [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[0].pIndices[4] = 6; }},
        {"negative index", [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[0].pIndices[0] = -1; }},
        {"index past the texture coordinates", [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[0].nTexCoordCount = 3; }},
        {"texture name past the strings", [](VX_V3D_SCENE_TYPE& s) { s.pMaterials[0].nTexture = 5; }},
        {"negative vertex count", [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[1].nVertexCount = -1; }},
        {"keys announced but missing", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[1].nRotKeyCount = 2; }},
    };
    // Each case starts from a fresh scene, so earlier damage never carries into the next case.
    for (const auto& c : aCases) {
        std::unique_ptr<Scene> pScene(MakeBasicScene());
        // The struct copy still points into the Scene's arrays. The objects, meshes, material and
        // the quad's six indices are therefore copied into locals, so the damage lands only on
        // those copies. Other arrays stay shared and are only read.
        VX_V3D_SCENE_TYPE damaged = *pScene->Get();
        VX_V3D_OBJECT_TYPE aObjects[2] = {damaged.pObjects[0], damaged.pObjects[1]};
        VX_V3D_MESH11 aMeshes[2] = {damaged.pMeshes[0], damaged.pMeshes[1]};
        VX_V3D_MATERIAL_TYPE material = damaged.pMaterials[0];
        int32_t aIndices[6];
        std::memcpy(aIndices, aMeshes[0].pIndices, sizeof(aIndices));
        aMeshes[0].pIndices = aIndices;
        damaged.pObjects = aObjects;
        damaged.pMeshes = aMeshes;
        damaged.pMaterials = &material;
        c.damage(damaged);
        // Each refusal must leave the model uninitialised with no objects, not half built.
        EXPECT_EQ(model.CreateFromV3D(&damaged, &pool, false), VXC_RESULT_BAD_DATA) << c.szWhat;
        EXPECT_FALSE(model.IsInit()) << c.szWhat;
        EXPECT_EQ(model.GetObjectCount(), 0) << c.szWhat;
    }
    // The same model still takes a sound scene afterwards.
    EXPECT_EQ(model.CreateFromV3D(pGood->Get(), &pool, false), VXC_RESULT_OK);
}

TEST(ModelCreate, BuildsFromASceneReadFromDisk) {
    std::unique_ptr<Scene> pScene(MakeBasicScene());
    vxtest::TempDir dir;
    const std::string sPath = dir.File("scene.v3d");
    // The scene makes a round trip through a file on disk before the model is built from it.
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), pScene->Get()), VXC_RESULT_OK);
    VX_V3D_SCENE_TYPE loaded = {};
    ASSERT_EQ(G_V3DLoadScene(sPath.c_str(), &loaded), VXC_RESULT_OK);
    CTexturePool pool(1);
    CModel model;
    ASSERT_EQ(model.CreateFromV3D(&loaded, &pool, false), VXC_RESULT_OK);
    G_V3DFreeScene(&loaded);  // the model keeps copies of everything
    EXPECT_EQ(model.GetObjectCount(), 2);
    EXPECT_STREQ(model.GetObjectName(1), "marker");
    EXPECT_EQ(model.GetObjectMesh(0)->nIndexCount, 6);
    EXPECT_EQ(model.GetObjectMesh(0)->pNormals[0], CVector3(0, 0, 1));
    // Frame 15 lies in the step that begins at frame 10, so x is 5, the same as for the in-memory
    // scene.
    EXPECT_EQ(model.GetObjectMatrix(0, 15)->m[12], 5.0f);
    EXPECT_EQ(model.GetMaterial(0)->fOpacity, 0.5f);
}

TEST(ModelCreate, MeshKindsFollowTheSceneArrays) {
    MeshSpec noUV = QuadMesh();
    // Without texture coordinates, even triangle indices give a line mesh with no index or normal
    // arrays.
    noUV.texCoords.clear();
    MeshSpec otherKind = QuadMesh();
    // The model does not map this kind value, so the mesh becomes kind NONE, and drawing it or its
    // shadow gives BAD_FORMAT.
    otherKind.nKind = 5;
    MeshSpec withNormals = QuadMesh();
    // The scene supplies normals here, and the model keeps them.
    withNormals.bNormals = true;
    MeshSpec point = LineMesh();
    // A single vertex with a single index is still accepted and stored.
    point.vertices.resize(1);
    point.indices.resize(1);
    Scene scene({}, {noUV, otherKind, withNormals, point},
                {Object("a", 0), Object("b", 1), Object("c", 2), Object("d", 3)}, 0);
    CTexturePool pool(1);
    CModel model;
    ASSERT_EQ(model.CreateFromV3D(scene.Get(), &pool, false), VXC_RESULT_OK);
    const VX_MODEL_MESH_TYPE* pNoUV = model.GetObjectMesh(0);
    EXPECT_EQ(pNoUV->nKind, VX_MODEL_MESH_LINES);
    EXPECT_EQ(pNoUV->pIndices, nullptr);
    EXPECT_EQ(pNoUV->pNormals, nullptr);
    EXPECT_EQ(pNoUV->nTexCoordCount, 0);
    EXPECT_EQ(model.GetObjectMesh(1)->nKind, VX_MODEL_MESH_NONE);
    EXPECT_EQ(model.DrawObject(g_vZero_Vector, 1, 0, nullptr, nullptr), VXC_RESULT_BAD_FORMAT);
    EXPECT_EQ(model.DrawObjectShadow(g_vZero_Vector, 1, 0, nullptr, nullptr), VXC_RESULT_BAD_FORMAT);
    const VX_MODEL_MESH_TYPE* pStored = model.GetObjectMesh(2);
    EXPECT_EQ(pStored->nKind, VX_MODEL_MESH_TRIANGLES);
    EXPECT_EQ(pStored->pNormals[3], CVector3(0, 0, 1));
    EXPECT_EQ(model.GetObjectMesh(3)->nVertexCount, 1);
}

TEST_F(ModelTest, CreatingAgainReplacesTheContents) {
    Scene other({}, {LineMesh()}, {Object("only", 0)}, 3);
    // A second create on the same model replaces its contents entirely. A lookup of the earlier
    // object name fails.
    ASSERT_EQ(m_model.CreateFromV3D(other.Get(), &m_pool, false), VXC_RESULT_OK);
    EXPECT_EQ(m_model.GetObjectCount(), 1);
    EXPECT_EQ(m_model.GetMaterialCount(), 0);
    EXPECT_EQ(m_model.GetFrameCount(), 3);
    EXPECT_EQ(m_model.FindObjectByName("floor"), -1);
    m_model.Destroy();
    EXPECT_FALSE(m_model.IsInit());
    EXPECT_EQ(m_model.GetObjectCount(), 0);
    // Destroy empties the model but keeps the texture pool it was given.
    EXPECT_EQ(m_model.GetTexturePool(), &m_pool);
    EXPECT_EQ(m_model.FindObjectByName("only"), -1);
}

TEST_F(ModelTest, CopiesOwnTheirArrays) {
    // A per-object setting is changed before copying, to show that such state goes into the copy
    // as well.
    m_model.SetObjectShadowMode(1, 3);
    CModel copy(m_model);
    ASSERT_TRUE(copy.IsInit());
    EXPECT_EQ(copy.GetObjectCount(), 2);
    EXPECT_STREQ(copy.GetObjectName(0), "floor");
    // Different name addresses show the copy holds its own strings, not pointers into the source.
    EXPECT_NE(copy.GetObjectName(0), m_model.GetObjectName(0));
    EXPECT_NE(copy.GetObjectVertices(0), m_model.GetObjectVertices(0));
    EXPECT_EQ(copy.GetObjectVertices(0)[2], m_model.GetObjectVertices(0)[2]);
    EXPECT_EQ(copy.GetObjectShadowMode(1), 3);
    EXPECT_EQ(copy.GetObjectMatrix(0, 20)->m[12], 9.0f);
    // Changing the copy leaves the source alone.
    copy.GetObjectVertices(0)[0] = CVector3(5, 5, 5);
    EXPECT_EQ(m_model.GetObjectVertices(0)[0], CVector3(-1, -1, 0));

    CModel assigned;
    assigned = copy;
    EXPECT_EQ(assigned.GetObjectVertices(0)[0], CVector3(5, 5, 5));
    CModel empty;
    // Assigning an empty model clears the target rather than leaving its old contents.
    assigned = empty;
    EXPECT_FALSE(assigned.IsInit());
    EXPECT_EQ(assigned.GetObjectCount(), 0);
}

TEST_F(ModelTest, KeysReplacedNamesFoundAndCountsRead) {
    int nPos = -1, nRot = -1;
    // A null pointer is passed for the scale count, which the call skips.
    EXPECT_TRUE(m_model.GetObjectKeyCount(0, &nPos, &nRot, nullptr));
    EXPECT_EQ(nPos, 3);
    EXPECT_EQ(nRot, 0);
    EXPECT_FALSE(m_model.GetObjectKeyCount(2, &nPos, nullptr, nullptr));

    EXPECT_EQ(m_model.FindObjectByName("marker"), 1);
    // Name lookup is case-sensitive.
    EXPECT_EQ(m_model.FindObjectByName("Marker"), -1);
    EXPECT_EQ(m_model.FindObjectByName(nullptr), -1);

    // The marker is evaluated at frame 0 first, so a matrix for that frame is already held when
    // its keys are replaced.
    m_model.GetObjectMatrix(1, 0);
    // The marker ends up with the floor's three position keys, so object 0 is the source and only
    // position keys are taken.
    EXPECT_EQ(m_model.ReplaceObjectKeys(1, 0, true, false, false), VXC_RESULT_OK);
    EXPECT_TRUE(m_model.GetObjectKeyCount(1, &nPos, nullptr, nullptr));
    EXPECT_EQ(nPos, 3);
    EXPECT_EQ(m_model.GetObjectFrameEnd(1), 0);              // the frame range stays
    EXPECT_EQ(m_model.GetObjectMatrix(1, 0)->m[12], 0.0f);   // and the evaluated frame
    EXPECT_EQ(m_model.GetObjectMatrix(1, 20)->m[12], 9.0f);  // until another frame is asked for
    EXPECT_EQ(m_model.ReplaceObjectKeys(0, 0, true, true, true), VXC_RESULT_OK);
    // There is no object 2, so the call is refused.
    EXPECT_EQ(m_model.ReplaceObjectKeys(0, 2, true, true, true), VXC_RESULT_BAD_PARAMS);
}

TEST_F(ModelTest, ShadowStraightDownLiesAtTheBoxBottom) {
    // The line stands from y 0 to 3; light straight down flattens it to the bottom, minus the offset.
    ASSERT_EQ(m_model.AdjustObjectShadow(1, CVector3(0, -1, 0), g_vZero_Vector), VXC_RESULT_OK);
    const VX_MODEL_MESH_TYPE* pMesh = m_model.GetObjectMesh(1);
    EXPECT_EQ(pMesh->pShadowVertices[0], CVector3(0, 0, 0));
    EXPECT_EQ(pMesh->pShadowVertices[1], CVector3(0, 0, 0));
    // With an offset of (1, 0, 0), the flattened point lands at (-1, 0, 0), and the shadow box
    // follows it.
    EXPECT_EQ(m_model.AdjustObjectShadow(1, CVector3(0, -2, 0), CVector3(1, 0, 0)), VXC_RESULT_OK);
    EXPECT_EQ(pMesh->pShadowVertices[1], CVector3(-1, 0, 0));
    EXPECT_EQ(m_model.GetObjectShadowAABB(1, 0).min, CVector3(-1, 0, 0));
    // A slanted light casts the top sideways: (x - y Lx / Ly), aligned to the box's maximum x.
    ASSERT_EQ(m_model.AdjustObjectShadow(1, CVector3(1, -1, 0), g_vZero_Vector), VXC_RESULT_OK);
    EXPECT_TRUE(pMesh->pShadowVertices[0].FPEqual(CVector3(-3, 0, 0)));
    EXPECT_TRUE(pMesh->pShadowVertices[1].FPEqual(CVector3(0, 0, 0)));
    // A light that never reaches the ground is refused and changes nothing.
    EXPECT_EQ(m_model.AdjustObjectShadow(1, CVector3(1, 0, 0), g_vZero_Vector), VXC_RESULT_BAD_PARAMS);
    EXPECT_TRUE(pMesh->pShadowVertices[0].FPEqual(CVector3(-3, 0, 0)));
}

TEST(ModelHeightmap, SamplesTheNearestVertexHeight) {
    // Vertices at x 0 have height 0 and vertices at x 2 have height 2.
    MeshSpec ramp;  // a slope rising along x from y 0 to y 2
    ramp.vertices = {{0, 0, 0}, {2, 2, 0}, {2, 2, 2}, {0, 0, 0}, {2, 2, 2}, {0, 0, 2}};
    ramp.texCoords = QuadMesh().texCoords;
    ramp.indices = {0, 1, 2, 3, 4, 5};
    MeshSpec flat = ramp;
    // Every vertex of the flat mesh has height 5, so the object has no height range.
    for (VX_V3D_VECTOR3_TYPE& v : flat.vertices) v.y = 5.0f;
    Scene scene({}, {ramp, flat, LineMesh()}, {Object("ramp", 0), Object("flat", 1), Object("line", 2)}, 0);
    CTexturePool pool(1);
    CModel model;
    ASSERT_EQ(model.CreateFromV3D(scene.Get(), &pool, false), VXC_RESULT_OK);
    vxtest::TempDir dir;
    const std::string sPath = dir.File("height.raw");

    ASSERT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 2, 2, &model, 0), VXC_RESULT_OK);
    // Samples at x 0 and 1 (cell 1): vertices at x 0 (height 0) are nearest to both in the first column,
    // x 1 is as near to x 0 as to x 2, and the earliest vertex wins the tie.
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), std::string("\x00\x00\x00\x00", 4));
    ASSERT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 1, 1, &model, 0), VXC_RESULT_OK);
    // A 1 x 1 map writes exactly one byte.
    EXPECT_EQ(vxtest::ReadFileBytes(sPath).size(), 1u);
    ASSERT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 4, 1, &model, 0), VXC_RESULT_OK);
    // The last of the four samples is nearest the x 2 vertices, the highest in the object, and
    // gets 0xFF. The others are nearest the height-0 vertices.
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), std::string("\x00\x00\x00\xFF", 4));

    // A flat object gives zero bytes of the requested size.
    ASSERT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 3, 2, &model, 1), VXC_RESULT_OK);
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), std::string(6, '\0'));

    // The line object is refused with FAILED, not BAD_PARAMS.
    EXPECT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 2, 2, &model, 2), VXC_RESULT_FAILED);
    EXPECT_EQ(G_GenerateHeightmapFromObject(nullptr, 2, 2, &model, 0), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_GenerateHeightmapFromObject("", 2, 2, &model, 0), VXC_RESULT_BAD_PARAMS);
    // A width of 0 is refused before anything is sampled.
    EXPECT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 0, 2, &model, 0), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 2, 2, nullptr, 0), VXC_RESULT_BAD_PARAMS);
    // There is no object 3, so it is refused as a bad parameter.
    EXPECT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 2, 2, &model, 3), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_GenerateHeightmapFromObject(dir.File("no/such/dir.raw").c_str(), 2, 2, &model, 0),
              VXC_RESULT_SAVE_FAILED);
    // A full disk that refuses only the last byte, when the file is closed, is a failed save too.
    {
        // The map needs 3 x 2 = 6 bytes, one more than this limit lets the file hold.
        vxtest::FileSizeLimit limit(5);
        EXPECT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 3, 2, &model, 0), VXC_RESULT_SAVE_FAILED);
    }

    // A map of more cells than an int holds (46341 x 46341) is sized in 64 bits: a memory manager that
    // cannot supply the block refuses it, and nothing is written.
    const PARTITION_TYPE small = {1u << 20, 64};
    // The memory manager is set up with only one partition, so the large block requests below
    // cannot be met.
    ASSERT_EQ(G_GetMemoryManager()->Init(0, 1, &small), VXC_RESULT_OK);
    const std::string sLarge = dir.File("large.raw");
    // 46341 squared is 2147488281, more than the largest int of 2147483647. The 64-bit size keeps
    // the request from wrapping to a small value.
    EXPECT_EQ(G_GenerateHeightmapFromObject(sLarge.c_str(), 46341, 46341, &model, 0), VXC_RESULT_OUT_OF_MEMORY);
    EXPECT_EQ(G_GenerateHeightmapFromObject(sLarge.c_str(), 65535, 65535, &model, 0), VXC_RESULT_OUT_OF_MEMORY);
    // The manager is torn down before the remaining checks, and no large file may have been
    // created.
    G_GetMemoryManager()->Destroy();
    EXPECT_FALSE(std::filesystem::exists(sLarge));

    // A scene whose last frame is below 0 has no frame 0 to sample.
    scene.Get()->nLastFrame = -1;
    // Creation itself still succeeds with a last frame below 0; only the heightmap refuses it.
    ASSERT_EQ(model.CreateFromV3D(scene.Get(), &pool, false), VXC_RESULT_OK);
    EXPECT_EQ(G_GenerateHeightmapFromObject(sPath.c_str(), 2, 2, &model, 0), VXC_RESULT_BAD_PARAMS);
}

// ----- Materials -----

class ModelMaterialTest : public ModelTest {
protected:
    // Returns material 0 of the fixture's model by reference, so changes act directly on the
    // model.
    VX_MATERIAL_TYPE& Material() { return *m_model.GetMaterial(0); }
    // Returns the motion of layer 0, the only layer these steps drive.
    VX_TEXTURE_MATRIX_DYNAMICS_TYPE& Motion() { return Material().motion0; }

    // Offset u moves 0..1 by the step; v has equal bounds and stays.
    void SetOffsetMotion(uint32_t nFlags, float fStep) {
        // The motion is zeroed first, so values left from an earlier sequence in the same test do
        // not leak in.
        Motion() = VX_TEXTURE_MATRIX_DYNAMICS_TYPE{};
        Motion().nFlags = nFlags;
        Motion().fOffsetMaxU = 1.0f;
        Motion().fOffsetStepU = fStep;
        // The v bounds are equal and v starts on them, so v has no room to move.
        Motion().fOffsetMinV = Motion().fOffsetMaxV = 0.5f;
        Motion().fOffsetV = 0.5f;
    }

    // Runs the whole material list once per step and records the u offset after each step.
    std::vector<float> StepOffsets(int nSteps) {
        std::vector<float> values;
        for (int i = 0; i < nSteps; ++i) {
            m_model.ProcessMaterialList();
            values.push_back(Motion().fOffsetU);
        }
        return values;
    }
};

TEST_F(ModelMaterialTest, OffsetWrapsAndReverses) {
    SetOffsetMotion(0x1 | 0x2, 0.25f);
    // After reaching 1.0, the next step of 0.25 passes the maximum and restarts at 0.25.
    EXPECT_EQ(StepOffsets(5), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.25f}));
    EXPECT_EQ(Motion().fOffsetV, 0.5f);

    SetOffsetMotion(0x1 | 0x4, 0.25f);
    // Here the offset climbs to 1.0, steps back down to 0.0, and then turns upward again.
    EXPECT_EQ(StepOffsets(9), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f}));

    SetOffsetMotion(0x1 | 0x4, 0.3f);
    StepOffsets(4);
    // The fourth step of 0.3 would reach 1.2, so it stops at the maximum of 1.0 and marks the
    // direction as reversing.
    EXPECT_EQ(Motion().fOffsetU, 1.0f);
    EXPECT_EQ(Motion().bOffsetReversing, 1);

    SetOffsetMotion(0x1, 0.25f);  // moving without wrap or reverse does not move
    EXPECT_EQ(StepOffsets(2), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(ModelMaterialTest, RotationScaleAndFadeStepAndReset) {
    Motion() = VX_TEXTURE_MATRIX_DYNAMICS_TYPE{};
    // Worked numbers: rotation 4, 8, then 12 wraps past 10 to 2, then 6. Scale climbs to 2 and
    // then alternates. Opacity rises by 0.5 to 1 and falls back to 0.
    Motion().nFlags = 0x8 | 0x10 | 0x40 | 0x100;  // rotation wraps, scale reverses
    Motion().fRotationMax = 10.0f;
    Motion().fRotationStep = 4.0f;
    Motion().fScaleMin = 1.0f;
    Motion().fScaleMax = 2.0f;
    Motion().fScaleStep = 1.0f;
    Motion().fScale = 1.0f;
    VX_MATERIAL_TYPE& m = Material();
    m.nFlags = 0x200 | 0x400 | 0x800;
    m.fOpacity = 0.0f;
    m.fFadeMin = 0.0f;
    m.fFadeMax = 1.0f;
    m.fFadeStep = 0.5f;
    std::vector<float> rotation, scale, opacity;
    for (int i = 0; i < 4; ++i) {
        m_model.ProcessMaterial(0);
        rotation.push_back(Motion().fRotation);
        scale.push_back(Motion().fScale);
        opacity.push_back(m.fOpacity);
    }
    EXPECT_EQ(rotation, (std::vector<float>{4, 8, 2, 6}));
    EXPECT_EQ(scale, (std::vector<float>{2, 1, 2, 1}));
    EXPECT_EQ(opacity, (std::vector<float>{0.5f, 1.0f, 0.5f, 0.0f}));
    m_model.ProcessMaterial(0);
    // The reset follows an extra step, so the values being restored are not the starting ones.
    m_model.ResetMaterialList();
    EXPECT_EQ(Motion().fRotation, 0.0f);
    EXPECT_EQ(Motion().fScale, 1.0f);
    EXPECT_EQ(Motion().bScaleReversing, 0);
    // The reset sets opacity back to 0, its starting value.
    EXPECT_EQ(m.fOpacity, 0.0f);
    EXPECT_EQ(m.bFadeReversing, 0);
    // An index past the end and a negative index both leave every material unchanged.
    m_model.ProcessMaterial(1);  // out of range: nothing
    m_model.ResetMaterial(-1);
}

TEST_F(ModelMaterialTest, AppliesAndSavesVXMRecords) {
    VX_VXM_FILE_TYPE record = {};
    VX_VXM_MATERIAL_TYPE aMaterials[2] = {};
    char szFloor[] = "floor";
    char szMissing[] = "missing";
    // A material record is found through the name of an object that uses the material. "missing"
    // matches nothing and is skipped without an error.
    aMaterials[0].name = {5, szFloor};
    aMaterials[0].fColor[1] = 0.75f;
    aMaterials[0].fOpacity = 0.25f;
    aMaterials[0].fFadeMax = 1.0f;
    aMaterials[0].nFlags = 0x200;
    aMaterials[0].nTexEnvMode = 3;  // no such code
    aMaterials[0].nTerrainStyle = 1;
    aMaterials[0].fTerrainScale = 4.0f;
    // The record's tiling for layer 1 becomes that layer's u scale.
    aMaterials[0].aLayers[1].fTilingU = 2.0f;
    aMaterials[0].aMotion[1].fScaleStep = 0.125f;
    aMaterials[1].name = {7, szMissing};
    VX_VXM_OBJECT_TYPE aObjects[2] = {};
    char szMarker[] = "marker";
    aObjects[0].name = {6, szMarker};
    // The object record for "marker" sets object 1's shadow mode and the z of its shadow
    // adjustment.
    aObjects[0].nShadowMode = 2;
    aObjects[0].fShadowAdjust[2] = 1.5f;
    aObjects[1].name = {7, szMissing};
    record.nMaterialCount = 2;
    record.pMaterials = aMaterials;
    record.nObjectCount = 2;
    record.pObjects = aObjects;

    EXPECT_EQ(m_model.ApplyVXM(nullptr), VXC_RESULT_BAD_PARAMS);
    ASSERT_EQ(m_model.ApplyVXM(&record), VXC_RESULT_OK);
    const VX_MATERIAL_TYPE& m = Material();
    EXPECT_EQ(m.lightMaterial.ambientDiffuse.g, 0.75f);
    EXPECT_EQ(m.fOpacity, 0.25f);
    EXPECT_EQ(m.nFlags, 0x200u);
    EXPECT_EQ(m.nEnvMode, 0u);
    EXPECT_EQ(m.bTerrain, 1);
    EXPECT_EQ(m.fTerrainScale, 4.0f);
    EXPECT_EQ(m.layer1.fScaleU, 2.0f);
    // The record carries no texture name, so layer 0 keeps no texture.
    EXPECT_EQ(m.layer0.nTexture, -1);
    EXPECT_EQ(m.motion1.fScaleStep, 0.125f);
    EXPECT_EQ(m_model.GetObjectShadowMode(1), 2);
    EXPECT_EQ(m_model.GetObjectShadowAdjustment(1)->z, 1.5f);

    // Saved and loaded back: one material record (the marker has none) and both objects.
    vxtest::TempDir dir;
    const std::string sPath = dir.File("map.vxm");
    // The environment mode is set directly, so the save must encode it; the fresh model later
    // reads the same mode back.
    Material().nEnvMode = 0x84E7;  // GL_SUBTRACT
    EXPECT_EQ(m_model.SaveVXM(nullptr), VXC_RESULT_BAD_PARAMS);
    ASSERT_EQ(m_model.SaveVXM(sPath.c_str()), VXC_RESULT_OK);
    VX_VXM_FILE_TYPE loaded = {};
    ASSERT_EQ(G_LoadVXM(sPath.c_str(), &loaded), VXC_RESULT_OK);
    ASSERT_EQ(loaded.nMaterialCount, 1);
    EXPECT_STREQ(loaded.pMaterials[0].name.szText, "floor");
    EXPECT_EQ(loaded.pMaterials[0].nTexEnvMode, 16);
    EXPECT_EQ(loaded.pMaterials[0].fTerrainScale, 4.0f);
    // An absent texture is saved as a name of length 0.
    EXPECT_EQ(loaded.pMaterials[0].aLayers[0].texture.nLength, 0);
    ASSERT_EQ(loaded.nObjectCount, 2);
    EXPECT_STREQ(loaded.pObjects[1].name.szText, "marker");
    EXPECT_EQ(loaded.pObjects[1].nShadowMode, 2);

    // Applied to a fresh model, the file gives the same material.
    CModel fresh;
    // A second model built from the same scene shows that the file alone restores the material
    // settings.
    ASSERT_EQ(fresh.CreateFromV3D(m_pScene->Get(), &m_pool, false), VXC_RESULT_OK);
    ASSERT_EQ(fresh.ApplyVXM(&loaded), VXC_RESULT_OK);
    EXPECT_EQ(fresh.GetMaterial(0)->nEnvMode, 0x84E7u);
    EXPECT_EQ(fresh.GetMaterial(0)->motion1.fScaleStep, 0.125f);
    // Releases what G_LoadVXM allocated.
    G_FreeVXM(&loaded);
}

TEST(ModelMaterials, SaveWithoutMaterialsWritesObjectsOnly) {
    Scene scene({}, {LineMesh()}, {Object("a", 0), Object("b", 0)}, 0);
    CTexturePool pool(1);
    CModel model;
    vxtest::TempDir dir;
    const std::string sPath = dir.File("objects.vxm");
    // A model never created refuses to save, even with a valid path.
    EXPECT_EQ(model.SaveVXM(sPath.c_str()), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(model.ApplyVXM(nullptr), VXC_RESULT_BAD_PARAMS);
    ASSERT_EQ(model.CreateFromV3D(scene.Get(), &pool, false), VXC_RESULT_OK);
    // The scene has no materials, so the file written holds object records only.
    ASSERT_EQ(model.SaveVXM(sPath.c_str()), VXC_RESULT_OK);
    VX_VXM_FILE_TYPE loaded = {};
    ASSERT_EQ(G_LoadVXM(sPath.c_str(), &loaded), VXC_RESULT_OK);
    EXPECT_EQ(loaded.nMaterialCount, 0);
    EXPECT_EQ(loaded.nObjectCount, 2);
    G_FreeVXM(&loaded);
}

// ----- Model pool -----

TEST(ModelPool, HandsOutEmptyModelsAndDeletesThem) {
    CModelPool defaultPool;
    // A pool built without a size gets 255 elements.
    EXPECT_EQ(defaultPool.GetElementCount(), 255);

    CModelPool pool(2);
    CModel* pFirst = pool.GetNextModel();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_FALSE(pFirst->IsInit());
    EXPECT_EQ(pFirst->GetObjectCount(), 0);
    EXPECT_EQ(pFirst->GetMaterialCount(), 0);
    CModel* pSecond = pool.GetNextModel();
    ASSERT_NE(pSecond, nullptr);
    // Both slots are handed out, so a third request gets null.
    EXPECT_EQ(pool.GetNextModel(), nullptr);

    std::unique_ptr<Scene> pScene(MakeBasicScene());
    CTexturePool textures(1);
    ASSERT_EQ(pFirst->CreateFromV3D(pScene->Get(), &textures, false), VXC_RESULT_OK);
    ASSERT_EQ(pSecond->CreateFromV3D(pScene->Get(), &textures, false), VXC_RESULT_OK);
    // Slot 0 holds the first model handed out.
    EXPECT_EQ(pool.GetModel(0), pFirst);

    // Out-of-range indices are ignored and leave the live models untouched.
    for (int n : {-1, 2, 7}) pool.Delete(n);
    EXPECT_TRUE(pFirst->IsInit());
    pool.Delete(0);
    // Deleting empties the slot, and the model in it is destroyed.
    EXPECT_EQ(pool.GetModel(0), nullptr);
    pool.Delete(0);  // a free slot: nothing
    CModel* pAgain = pool.GetNextModel();
    // The freed slot is reused, so the same object comes back, uninitialised.
    EXPECT_EQ(pAgain, pFirst);
    EXPECT_FALSE(pAgain->IsInit());
    // An empty model assigned into a slot, as the game makes one.
    CModel empty;
    *pAgain = empty;
    // An empty model assigned into a live slot leaves it with no objects.
    EXPECT_EQ(pAgain->GetObjectCount(), 0);
    // The second model is still active when the pool goes: the pool destroys it.
}

}  // namespace
