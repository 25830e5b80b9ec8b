/*
 * Tests for saving and loading V3D scene files, plus the helpers that work on loaded scenes.
 * BuildScene fills a scene in memory; G_V3DSaveScene writes it, G_V3DLoadScene reads it back, and
 * ExpectScenesEqual compares the two field by field, while other tests read the saved bytes at
 * fixed offsets to pin down the record layout. PutHeader and ByteBuilder write version 1.0 files
 * and broken files by hand, so the loader is also tested on input the writer never makes. Further
 * tests cover normal generation, point transforms, and lookups of strings and materials. The
 * V3DFile fixture owns two scenes that TearDown frees, and Load frees the previous loaded scene
 * before each load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/vx_matrix.h"
#include "engine/scene/vx_v3d.h"
#include "tests/common/test_util.h"
#include "tests/engine/scene_test_util.h"

using scenetest::AllocArray;
using scenetest::AllocText;
using scenetest::ByteBuilder;
using scenetest::GetF32;
using scenetest::GetI32;
using scenetest::GetI64;

namespace {

// Sets 16 floats to the identity matrix: i % 5 == 0 is true only for 0, 5, 10 and 15, the diagonal
// of a 4x4 matrix whichever way it is laid out.
void SetIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The order of the texts gives each string its index, which names, textures and lookups refer to.
// nLength is cast to uint8_t, so each text must be at most 255 characters. The array and the texts
// come from AllocArray and AllocText, so the fixture can release them with G_V3DFreeScene.
void SetStrings(VX_V3D_SCENE_TYPE& s, std::initializer_list<std::string> texts) {
    s.nStringCount = static_cast<int32_t>(texts.size());
    s.pStrings = AllocArray<VX_V3D_STRING_TYPE>(s.nStringCount);
    int i = 0;
    for (const std::string& t : texts) {
        s.pStrings[i].nLength = static_cast<uint8_t>(t.size());
        s.pStrings[i].szText = AllocText(t);
        ++i;
    }
}

// A scene with two meshes (a textured triangle mesh and a vertex list), two materials, two objects with
// keys, a light and a camera with all four key tracks; every value distinct.
void BuildScene(VX_V3D_SCENE_TYPE& s) {
    // Zeroing the scene first means every count and pointer not set below stays 0 or null. So the
    // second object has no keys, and the second mesh has no normals or texture coordinates.
    std::memset(&s, 0, sizeof(s));
    s.nLastFrame = 40;
    s.nTriangleCount = 2;
    SetIdentity(s.fRootMatrix);
    // Element 13 is given a distinct value so the layout test can find it at byte 16 + 13 * 4.
    s.fRootMatrix[13] = 0.25f;
    s.fBackground[0] = 0.1f, s.fBackground[1] = 0.2f, s.fBackground[2] = 0.3f;
    s.fAmbient[0] = 0.4f, s.fAmbient[1] = 0.5f, s.fAmbient[2] = 0.6f;
    // Indices used below: 0 "stone", 1 "stone.tga", 2 "plain", 3 "box01", 4 "marker%pf01", 5
    // "sun", 6 "cam01", 7 the empty string.
    SetStrings(s, {"stone", "stone.tga", "plain", "box01", "marker%pf01", "sun", "cam01", ""});

    s.nMaterialCount = 2;
    s.pMaterials = AllocArray<VX_V3D_MATERIAL_TYPE>(2);
    VX_V3D_MATERIAL_TYPE& m0 = s.pMaterials[0];
    // Fields in order: name 0 ("stone"), opacity, two-sided, colour[4], specular[4], shininess 8,
    // texture 1 ("stone.tga"), blur, amount, angle, offset U and V, then tiling U and V. Every
    // value differs, so a field written to the wrong offset shows up in the layout test.
    m0 = {0, 0.75f, 1, {1, 0.5f, 0.25f, 1}, {0.9f, 0.8f, 0.7f, 1}, 8, 1, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 2, 3};
    // The second material is named 2 ("plain") and has texture -1. The save accepts this, while an
    // out-of-range texture of 8 is refused in InconsistentSceneIsNotWritten.
    s.pMaterials[1] = {2, 1, 0, {0.2f, 0.2f, 0.2f, 1}, {0, 0, 0, 1}, 0, -1, 0, 1, 0, 0, 0, 1, 1};

    s.nMeshCount = 2;
    s.pMeshes = AllocArray<VX_V3D_MESH11>(2);
    VX_V3D_MESH11& a = s.pMeshes[0];
    SetIdentity(a.fMatrix);
    a.fMatrix[13] = 1.0f;
    a.vMin = {0, 0, 0};
    a.vMax = {1, 0, 1};
    a.nKind = VX_V3D_MESH_TRIANGLE_LIST;
    a.nTriangleCount = 2;
    // Six vertices, texture coordinates and indices make two triangles of three separate corners
    // each, with no shared index.
    a.nVertexCount = a.nTexCoordCount = a.nIndexCount = 6;
    a.pVertices = AllocArray<VX_V3D_VECTOR3_TYPE>(6);
    a.pNormals = AllocArray<VX_V3D_VECTOR3_TYPE>(6);
    a.pTexCoords = AllocArray<VX_UV_TYPE>(6);
    a.pIndices = AllocArray<int32_t>(6);
    const VX_V3D_VECTOR3_TYPE aCorners[6] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 0, 1}, {1, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        a.pVertices[i] = aCorners[i];
        a.pNormals[i] = {0, 1, 0};
        // u is the corner's x and v is half its z, so corner 2 (1,0,1) gets (1, 0.5). The layout
        // test reads that 0.5 back.
        a.pTexCoords[i] = {aCorners[i].x, aCorners[i].z * 0.5f};
        a.pIndices[i] = i;
    }
    VX_V3D_MESH11& b = s.pMeshes[1];
    SetIdentity(b.fMatrix);
    b.vMin = {-1, -2, -3};
    b.vMax = {1, 2, 3};
    // The second mesh is a vertex list: it has no triangle count, normals or texture coordinates,
    // and its indices run backwards 2, 1, 0.
    b.nKind = VX_V3D_MESH_VERTEX_LIST;
    b.nVertexCount = b.nIndexCount = 3;
    b.pVertices = AllocArray<VX_V3D_VECTOR3_TYPE>(3);
    b.pIndices = AllocArray<int32_t>(3);
    for (int i = 0; i < 3; ++i) {
        b.pVertices[i] = {float(i), float(-i), 0.5f};
        b.pIndices[i] = 2 - i;
    }

    s.nObjectCount = 2;
    s.pObjects = AllocArray<VX_V3D_OBJECT_TYPE>(2);
    VX_V3D_OBJECT_TYPE& o = s.pObjects[0];
    // Object 0 is named "box01" and uses material 0 and mesh 0.
    o.nName = 3;
    o.nMaterial = 0;
    o.nMesh = 0;
    o.vPivot = {0.5f, 0, 0.5f};
    o.nPosKeyCount = 2;
    o.pPosKeys = AllocArray<VX_VECTOR_KEY_TYPE>(2);
    // A vector key is a frame followed by x, y, z; in the file that is 16 bytes, as the layout
    // offsets o + 48 + 16 show.
    o.pPosKeys[0] = {0, 1, 2, 3};
    o.pPosKeys[1] = {10, 4, 5, 6};
    o.nRotKeyCount = 1;
    o.pRotKeys = AllocArray<VX_QUAT_KEY_TYPE>(1);
    // A rotation key is a frame then x, y, z, w. Here 0.6² + 0.8² = 1, so the quaternion is unit
    // length.
    o.pRotKeys[0] = {0, 0, 0.6f, 0, 0.8f};
    o.nScaleKeyCount = 1;
    o.pScaleKeys = AllocArray<VX_VECTOR_KEY_TYPE>(1);
    o.pScaleKeys[0] = {5, 2, 2, 2};
    // The second object is named "marker%pf01", has no material (-1), uses the vertex-list mesh
    // and has no keys.
    s.pObjects[1].nName = 4;
    s.pObjects[1].nMaterial = -1;
    s.pObjects[1].nMesh = 1;

    s.nLightCount = 1;
    s.pLights = AllocArray<VX_V3D_LIGHT_TYPE>(1);
    // Fields in order: name 5 ("sun"), type 1, position, colour[4], intensity 2.5, spot 1, target,
    // cut-off 22.5, exponent 3, attenuation 1, quadratic 0.01, linear 0.02.
    s.pLights[0] = {5, 1, {10, 20, 30}, {1, 0.9f, 0.8f, 0}, 2.5f, 1, {7, 8, 9}, 22.5f, 3, 1, 0.01f, 0.02f};

    s.nCameraCount = 1;
    s.pCameras = AllocArray<VX_V3D_CAMERA_TYPE>(1);
    VX_V3D_CAMERA_TYPE& c = s.pCameras[0];
    c.nName = 6;
    c.vPosition = {0, 5, 10};
    c.vTarget = {1, 2, 3};
    c.fFOV = 60;
    c.fNear = 1;
    c.fFar = 500;
    // The camera has two position keys and two target keys, and one key each for field of view and
    // roll, so all four key tracks and their file sizes are tested.
    c.nPosKeyCount = 2;
    c.pPosKeys = AllocArray<VX_VECTOR_KEY_TYPE>(2);
    c.pPosKeys[0] = {0, 0, 5, 10};
    c.pPosKeys[1] = {40, 5, 5, 10};
    c.nFOVKeyCount = 1;
    c.pFOVKeys = AllocArray<VX_FLOAT_KEY_TYPE>(1);
    c.pFOVKeys[0] = {0, 60};
    c.nRollKeyCount = 1;
    c.pRollKeys = AllocArray<VX_FLOAT_KEY_TYPE>(1);
    c.pRollKeys[0] = {20, 0.1f};
    c.nTargetKeyCount = 2;
    c.pTargetKeys = AllocArray<VX_VECTOR_KEY_TYPE>(2);
    c.pTargetKeys[0] = {0, 0, 0, 0};
    c.pTargetKeys[1] = {40, 1, 0, 0};
}

template <typename T>
void ExpectArraysEqual(const T* a, const T* b, int nCount, const char* szWhat) {
    // A count of 0 or less requires both pointers to be null, so a loader that allocates empty
    // arrays fails here.
    if (nCount <= 0) {
        EXPECT_EQ(a, nullptr) << szWhat;
        EXPECT_EQ(b, nullptr) << szWhat;
        return;
    }
    // ASSERT in a void helper returns only from the helper, so the test goes on with the next
    // array.
    ASSERT_NE(a, nullptr) << szWhat;
    ASSERT_NE(b, nullptr) << szWhat;
    // The arrays are compared as raw bytes, so -0 against 0 or two different NaN bit patterns
    // count as different.
    EXPECT_EQ(std::memcmp(a, b, sizeof(T) * nCount), 0) << szWhat;
}

// Field-by-field comparison of two scenes (arrays of plain numbers compared as bytes).
void ExpectScenesEqual(const VX_V3D_SCENE_TYPE& a, const VX_V3D_SCENE_TYPE& b) {
    EXPECT_EQ(a.nLastFrame, b.nLastFrame);
    EXPECT_EQ(a.nTriangleCount, b.nTriangleCount);
    EXPECT_EQ(std::memcmp(a.fRootMatrix, b.fRootMatrix, sizeof(a.fRootMatrix)), 0);
    EXPECT_EQ(std::memcmp(a.fBackground, b.fBackground, sizeof(a.fBackground)), 0);
    EXPECT_EQ(std::memcmp(a.fAmbient, b.fAmbient, sizeof(a.fAmbient)), 0);
    // Each count is ASSERTed before its loop indexes both arrays, so a mismatch stops the
    // comparison before it reads past the shorter array.
    ASSERT_EQ(a.nStringCount, b.nStringCount);
    for (int i = 0; i < a.nStringCount; ++i) {
        EXPECT_EQ(a.pStrings[i].nLength, b.pStrings[i].nLength);
        EXPECT_STREQ(a.pStrings[i].szText, b.pStrings[i].szText);
    }
    ASSERT_EQ(a.nMaterialCount, b.nMaterialCount);
    for (int i = 0; i < a.nMaterialCount; ++i) {
        const VX_V3D_MATERIAL_TYPE &x = a.pMaterials[i], &y = b.pMaterials[i];
        EXPECT_EQ(x.nName, y.nName);
        EXPECT_EQ(x.fOpacity, y.fOpacity);
        EXPECT_EQ(x.bTwoSided, y.bTwoSided);
        EXPECT_EQ(std::memcmp(x.fColor, y.fColor, sizeof(x.fColor)), 0);
        EXPECT_EQ(std::memcmp(x.fSpecular, y.fSpecular, sizeof(x.fSpecular)), 0);
        EXPECT_EQ(x.fShininess, y.fShininess);
        EXPECT_EQ(x.nTexture, y.nTexture);
        EXPECT_EQ(x.fTexBlur, y.fTexBlur);
        EXPECT_EQ(x.fTexAmount, y.fTexAmount);
        EXPECT_EQ(x.fTexAngle, y.fTexAngle);
        EXPECT_EQ(x.fTexOffsetU, y.fTexOffsetU);
        EXPECT_EQ(x.fTexOffsetV, y.fTexOffsetV);
        EXPECT_EQ(x.fTexTilingU, y.fTexTilingU);
        EXPECT_EQ(x.fTexTilingV, y.fTexTilingV);
    }
    ASSERT_EQ(a.nMeshCount, b.nMeshCount);
    for (int i = 0; i < a.nMeshCount; ++i) {
        const VX_V3D_MESH11 &x = a.pMeshes[i], &y = b.pMeshes[i];
        EXPECT_EQ(std::memcmp(x.fMatrix, y.fMatrix, sizeof(x.fMatrix)), 0);
        EXPECT_EQ(std::memcmp(&x.vMin, &y.vMin, sizeof(x.vMin)), 0);
        EXPECT_EQ(std::memcmp(&x.vMax, &y.vMax, sizeof(x.vMax)), 0);
        EXPECT_EQ(x.nKind, y.nKind);
        EXPECT_EQ(x.nTriangleCount, y.nTriangleCount);
        ASSERT_EQ(x.nVertexCount, y.nVertexCount);
        ASSERT_EQ(x.nTexCoordCount, y.nTexCoordCount);
        ASSERT_EQ(x.nIndexCount, y.nIndexCount);
        ExpectArraysEqual(x.pVertices, y.pVertices, x.nVertexCount, "vertices");
        // Normals have no count of their own. They are compared over nVertexCount only when the
        // first scene has them; otherwise the second scene must also have none.
        ExpectArraysEqual(x.pNormals, y.pNormals, x.pNormals ? x.nVertexCount : 0, "normals");
        ExpectArraysEqual(x.pTexCoords, y.pTexCoords, x.nTexCoordCount, "texture coordinates");
        ExpectArraysEqual(x.pIndices, y.pIndices, x.nIndexCount, "indices");
    }
    ASSERT_EQ(a.nObjectCount, b.nObjectCount);
    for (int i = 0; i < a.nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE &x = a.pObjects[i], &y = b.pObjects[i];
        EXPECT_EQ(x.nName, y.nName);
        EXPECT_EQ(x.nMaterial, y.nMaterial);
        EXPECT_EQ(x.nMesh, y.nMesh);
        EXPECT_EQ(std::memcmp(&x.vPivot, &y.vPivot, sizeof(x.vPivot)), 0);
        ASSERT_EQ(x.nPosKeyCount, y.nPosKeyCount);
        ASSERT_EQ(x.nRotKeyCount, y.nRotKeyCount);
        ASSERT_EQ(x.nScaleKeyCount, y.nScaleKeyCount);
        ExpectArraysEqual(x.pPosKeys, y.pPosKeys, x.nPosKeyCount, "position keys");
        ExpectArraysEqual(x.pRotKeys, y.pRotKeys, x.nRotKeyCount, "rotation keys");
        ExpectArraysEqual(x.pScaleKeys, y.pScaleKeys, x.nScaleKeyCount, "scale keys");
    }
    ASSERT_EQ(a.nLightCount, b.nLightCount);
    for (int i = 0; i < a.nLightCount; ++i) {
        const VX_V3D_LIGHT_TYPE &x = a.pLights[i], &y = b.pLights[i];
        EXPECT_EQ(x.nName, y.nName);
        EXPECT_EQ(x.nType, y.nType);
        EXPECT_EQ(std::memcmp(&x.vPosition, &y.vPosition, sizeof(x.vPosition)), 0);
        EXPECT_EQ(std::memcmp(x.fColor, y.fColor, sizeof(x.fColor)), 0);
        EXPECT_EQ(x.fIntensity, y.fIntensity);
        EXPECT_EQ(x.bSpot, y.bSpot);
        EXPECT_EQ(std::memcmp(&x.vTarget, &y.vTarget, sizeof(x.vTarget)), 0);
        EXPECT_EQ(x.fSpotCutoff, y.fSpotCutoff);
        EXPECT_EQ(x.fSpotExponent, y.fSpotExponent);
        EXPECT_EQ(x.bAttenuation, y.bAttenuation);
        EXPECT_EQ(x.fQuadratic, y.fQuadratic);
        EXPECT_EQ(x.fLinear, y.fLinear);
    }
    ASSERT_EQ(a.nCameraCount, b.nCameraCount);
    for (int i = 0; i < a.nCameraCount; ++i) {
        const VX_V3D_CAMERA_TYPE &x = a.pCameras[i], &y = b.pCameras[i];
        EXPECT_EQ(x.nName, y.nName);
        EXPECT_EQ(std::memcmp(&x.vPosition, &y.vPosition, sizeof(x.vPosition)), 0);
        EXPECT_EQ(std::memcmp(&x.vTarget, &y.vTarget, sizeof(x.vTarget)), 0);
        EXPECT_EQ(x.fFOV, y.fFOV);
        EXPECT_EQ(x.fNear, y.fNear);
        EXPECT_EQ(x.fFar, y.fFar);
        ASSERT_EQ(x.nPosKeyCount, y.nPosKeyCount);
        ASSERT_EQ(x.nFOVKeyCount, y.nFOVKeyCount);
        ASSERT_EQ(x.nRollKeyCount, y.nRollKeyCount);
        ASSERT_EQ(x.nTargetKeyCount, y.nTargetKeyCount);
        ExpectArraysEqual(x.pPosKeys, y.pPosKeys, x.nPosKeyCount, "camera position keys");
        ExpectArraysEqual(x.pFOVKeys, y.pFOVKeys, x.nFOVKeyCount, "field-of-view keys");
        ExpectArraysEqual(x.pRollKeys, y.pRollKeys, x.nRollKeyCount, "roll keys");
        ExpectArraysEqual(x.pTargetKeys, y.pTargetKeys, x.nTargetKeyCount, "target keys");
    }
}

// Used to show that G_V3DFreeScene leaves the whole scene zeroed, with counts and pointers alike.
bool IsAllZero(const VX_V3D_SCENE_TYPE& s) {
    const VX_V3D_SCENE_TYPE zero = {};
    return std::memcmp(&s, &zero, sizeof(s)) == 0;
}

// Header of a hand-written file: magic, counts of the six sections, offsets left 0 (the reader uses
// only the counts).
void PutHeader(ByteBuilder& b, const char* szMagic, std::initializer_list<int32_t> counts) {
    // The header layout: 8 bytes of magic (5 text bytes and 3 zeros), two int32 values at 8 and
    // 12, the root matrix at 16 to 80, and 24 bytes of background and ambient colour at 80 to 104.
    // Then come six 16-byte section entries, each an int32 count, 4 zero bytes and an int64
    // offset, at 104 + 16i. That makes the header 200 bytes long.
    b.Text(std::string(szMagic, 5)).Zeros(3).I32(0).I32(0);
    for (int i = 0; i < 16; ++i) b.F32(i % 5 == 0 ? 1.0f : 0.0f);
    b.Zeros(24);
    for (int32_t n : counts) b.I32(n).Zeros(4).I64(0);
}

// A version 1.0 file: one string, one kind-2 mesh of one triangle without normals, one object.
std::string Version10File(int32_t nIndex2 = 2, int32_t nTexCoords = 3) {
    // The counts give one string, no materials, one mesh and one object, and no lights or cameras.
    ByteBuilder b;
    PutHeader(b, "V3D10", {1, 0, 1, 1, 0, 0});
    // A string is stored as a length byte followed by its text, with no terminator.
    b.U8(3).Text("tri");
    for (int i = 0; i < 16; ++i) b.F32(i % 5 == 0 ? 1.0f : 0.0f);
    // The bounding box runs from vMin (0,0,0) to vMax (0,1,2); the test reads vMax.z back as 2.
    b.F32s({0, 0, 0, 0, 1, 2});
    // Kind 2, one triangle, 3 vertices, then nTexCoords texture coordinates and 3 indices, with
    // zero words between them. Together with the 64-byte matrix and 24-byte box this makes 120
    // bytes, 4 fewer than the version 1.1 record of 124.
    b.I32(2).I32(1).I32(3).Zeros(4).I32(nTexCoords).Zeros(4).I32(3).Zeros(4);  // 120-byte record
    b.F32s({0, 0, 0, 0, 0, 2, 1, 0, 0});                                         // vertices
    // The texture coordinates come out as (0,0), (0,1) and (1,1); with nTexCoords 2 the third is
    // left out.
    for (int i = 0; i < nTexCoords; ++i) b.F32s({i == 2 ? 1.0f : 0.0f, i == 0 ? 0.0f : 1.0f});  // texture coordinates
    // With nIndex2 = 3 the last index points past the three vertices.
    b.I32(0).I32(1).I32(nIndex2);                                       // indices
    // The object record is 48 bytes: name 0, material -1, mesh 0, a 12-byte pivot, three key
    // counts of 0 and 12 zero bytes. sNoName below relies on the name being the record's first
    // field.
    b.I32(0).I32(-1).I32(0).F32s({0, 0, 0}).I32(0).I32(0).I32(0).Zeros(12);
    return b.Str();
}

// m_scene is what a test builds, and m_loaded is what Load fills.
class V3DFile : public testing::Test {
protected:
    void TearDown() override {
        G_V3DFreeScene(&m_scene);
        G_V3DFreeScene(&m_loaded);
    }
    // Frees the previous result first, so a test can load several files into m_loaded without
    // leaking the earlier scene.
    int Load(const std::string& sPath) {
        G_V3DFreeScene(&m_loaded);
        return G_V3DLoadScene(sPath.c_str(), &m_loaded);
    }

    vxtest::TempDir m_dir;
    VX_V3D_SCENE_TYPE m_scene = {};
    VX_V3D_SCENE_TYPE m_loaded = {};
};

}  // namespace

TEST_F(V3DFile, SavedSceneLoadsBackFieldByField) {
    BuildScene(m_scene);
    const std::string sPath = m_dir.File("scene.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    ASSERT_EQ(Load(sPath), VXC_RESULT_OK);
    ExpectScenesEqual(m_scene, m_loaded);

    // The header: version text, counts, and offsets that follow the section sizes.
    const std::string sFile = vxtest::ReadFileBytes(sPath);
    EXPECT_EQ(sFile.substr(0, 6), std::string("V3D11\0", 6));
    // Byte 8 holds the triangle count (2) and byte 12 the last frame (40), the two int32 values
    // PutHeader writes as zeros.
    EXPECT_EQ(GetI32(sFile, 8), 2);    // triangle count before the last frame
    EXPECT_EQ(GetI32(sFile, 12), 40);
    // Each string takes one length byte plus its text: 8 length bytes and 5+9+5+5+11+3+5+0 = 43
    // text bytes, 51 in all.
    const int64_t nStrings = 8 + 5 + 9 + 5 + 5 + 11 + 3 + 5 + 0;
    const int64_t nMaterials = 2 * 80;
    // Mesh 0 is a 124-byte record plus 6 × (12 vertex + 12 normal + 8 texture coordinate + 4
    // index) = 340 bytes. Mesh 1 is 124 + 3 × (12 + 4) = 172 bytes, since it has only vertices and
    // indices.
    const int64_t nMeshes = 124 + 6 * (12 + 12 + 8 + 4) + 124 + 3 * (12 + 4);
    // Object 0 takes 48 bytes for its record, 32 for two position keys, 20 for its rotation key
    // and 16 for its scale key. Object 1 is a bare 48-byte record. That is 164 bytes in all.
    const int64_t nObjects = 48 + 2 * 16 + 20 + 16 + 48;
    const int64_t nLights = 76;
    // The camera is a 72-byte record, two 16-byte position keys, an 8-byte field-of-view key, an
    // 8-byte roll key and two 16-byte target keys: 152 bytes.
    const int64_t nCameras = 72 + 2 * 16 + 8 + 8 + 2 * 16;
    const int64_t aSizes[6] = {nStrings, nMaterials, nMeshes, nObjects, nLights, nCameras};
    const int32_t aCounts[6] = {8, 2, 2, 2, 1, 1};
    // The sections follow the 200-byte header with no gaps: strings at 200, materials at 251,
    // meshes at 411, objects at 923, lights at 1087 and cameras at 1163. The file ends at 1315.
    int64_t nOffset = 200;
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GetI32(sFile, 104 + 16 * i), aCounts[i]) << "section " << i;
        EXPECT_EQ(GetI64(sFile, 112 + 16 * i), nOffset) << "section " << i;
        nOffset += aSizes[i];
    }
    EXPECT_EQ(static_cast<int64_t>(sFile.size()), nOffset);

    // Saving does not change the scene; saving the loaded copy gives the same bytes.
    const std::string sAgain = m_dir.File("again.v3d");
    // Saving the loaded copy must give the same bytes, so loading keeps every field the writer
    // emits and saving gives the same bytes for the same scene.
    ASSERT_EQ(G_V3DSaveScene(sAgain.c_str(), &m_loaded), VXC_RESULT_OK);
    EXPECT_EQ(vxtest::ReadFileBytes(sAgain), sFile);
}

// Large arrays go to the file from the scene's own memory: a mesh of 30,000 vertices saves and loads back
// whole, and the file has its exact size.
TEST_F(V3DFile, LargeArraysSaveWhole) {
    BuildScene(m_scene);
    VX_V3D_MESH11& b = m_scene.pMeshes[1];
    // The old arrays are released through the memory manager before they are replaced, so TearDown
    // frees only the new ones and nothing leaks.
    G_GetMemoryManager()->Free(b.pVertices);
    G_GetMemoryManager()->Free(b.pIndices);
    const int nCount = 30000;
    b.nVertexCount = b.nIndexCount = nCount;
    // 30,000 vertices take 360,000 bytes and their indices 120,000, far more than any other test
    // writes.
    b.pVertices = AllocArray<VX_V3D_VECTOR3_TYPE>(nCount);
    b.pIndices = AllocArray<int32_t>(nCount);
    for (int i = 0; i < nCount; ++i) {
        b.pVertices[i] = {float(i), float(-i) * 0.5f, float(i % 7)};
        b.pIndices[i] = nCount - 1 - i;
    }
    const std::string sPath = m_dir.File("large.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    ASSERT_EQ(Load(sPath), VXC_RESULT_OK);
    ExpectScenesEqual(m_scene, m_loaded);
    const std::string sAgain = m_dir.File("again.v3d");
    ASSERT_EQ(G_V3DSaveScene(sAgain.c_str(), &m_loaded), VXC_RESULT_OK);
    EXPECT_EQ(vxtest::ReadFileBytes(sAgain), vxtest::ReadFileBytes(sPath));
}

// The records of the saved file, field by field at their offsets (a reader and writer that agreed on
// a wrong layout would still load their own files back).
TEST_F(V3DFile, SavedFileHasTheRecordLayout) {
    BuildScene(m_scene);
    const std::string sPath = m_dir.File("layout.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    const std::string f = vxtest::ReadFileBytes(sPath);
    // Reads section i's int64 offset from its header entry at 112 + 16i.
    auto section = [&f](int i) { return static_cast<size_t>(GetI64(f, 112 + 16 * i)); };
    struct Field {
        const char* szName;
        size_t nAt;
        float fValue;  // compared as a float, or as an integer when bInt
        bool bInt;
    };
    const size_t m = section(1), me = section(2), o = section(3), l = section(4), c = section(5);
    // Mesh 0's arrays follow its 124-byte record in this order: 6 vertices at +0, 6 normals at
    // +72, 6 texture coordinates at +144, then 6 indices at +192.
    const size_t nMeshData = me + 124;
    // Object keys follow their record: position keys at o + 48, the 20-byte rotation key at o +
    // 80, the scale key at o + 100, and the next object at o + 116. Camera keys follow the 72-byte
    // camera record: field of view at c + 104, roll at c + 112, target at c + 120.
    const Field aFields[] = {
        {"root matrix element 13", 16 + 13 * 4, 0.25f, false},
        {"background blue", 88, 0.3f, false},
        {"ambient red", 92, 0.4f, false},
        {"material name", m + 0, 0, true},
        {"material opacity", m + 4, 0.75f, false},
        {"material colour green", m + 16, 0.5f, false},
        {"material specular red", m + 28, 0.9f, false},
        {"material shininess", m + 44, 8, false},
        {"material texture", m + 48, 1, true},
        {"material texture blur", m + 52, 0.1f, false},
        {"material texture angle", m + 60, 0.3f, false},
        {"material offset v", m + 68, 0.5f, false},
        {"material tiling u", m + 72, 2, false},
        {"material tiling v", m + 76, 3, false},
        {"second material name", m + 80, 2, true},
        {"mesh matrix element 13", me + 52, 1, false},
        {"mesh box max x", me + 76, 1, false},
        {"mesh box max z", me + 84, 1, false},
        {"mesh kind", me + 88, 2, true},
        {"mesh triangles", me + 92, 2, true},
        {"mesh vertices", me + 96, 6, true},
        {"mesh texture coordinates", me + 108, 6, true},
        {"mesh indices", me + 116, 6, true},
        {"vertex 1 z", nMeshData + 12 + 8, 1, false},
        {"normal 0 y", nMeshData + 72 + 4, 1, false},
        {"texture coordinate 2 v", nMeshData + 144 + 2 * 8 + 4, 0.5f, false},
        {"index 5", nMeshData + 192 + 5 * 4, 5, true},
        {"object name", o + 0, 3, true},
        {"object material", o + 4, 0, true},
        {"object mesh", o + 8, 0, true},
        {"object pivot z", o + 20, 0.5f, false},
        {"object position keys", o + 24, 2, true},
        {"object rotation keys", o + 28, 1, true},
        {"object scale keys", o + 32, 1, true},
        {"position key 1 frame", o + 48 + 16, 10, true},
        {"position key 1 z", o + 48 + 16 + 12, 6, false},
        {"rotation key y", o + 80 + 8, 0.6f, false},
        {"rotation key w", o + 80 + 16, 0.8f, false},
        {"scale key frame", o + 100, 5, true},
        {"second object mesh", o + 116 + 8, 1, true},
        {"light name", l + 0, 5, true},
        {"light position z", l + 16, 30, false},
        {"light colour blue", l + 28, 0.8f, false},
        {"light intensity", l + 36, 2.5f, false},
        {"light target x", l + 44, 7, false},
        {"light cut-off", l + 56, 22.5f, false},
        {"light exponent", l + 60, 3, false},
        {"light quadratic", l + 68, 0.01f, false},
        {"light linear", l + 72, 0.02f, false},
        {"camera name", c + 0, 6, true},
        {"camera position y", c + 8, 5, false},
        {"camera target z", c + 24, 3, false},
        {"camera field of view", c + 28, 60, false},
        {"camera near", c + 32, 1, false},
        {"camera far", c + 36, 500, false},
        {"camera position keys", c + 40, 2, true},
        {"camera field-of-view keys", c + 44, 1, true},
        {"camera roll keys", c + 48, 1, true},
        {"camera target keys", c + 52, 2, true},
        {"camera position key 1 frame", c + 72 + 16, 40, true},
        {"field-of-view key value", c + 104 + 4, 60, false},
        {"roll key frame", c + 112, 20, true},
        {"roll key value", c + 116, 0.1f, false},
        {"target key 1 x", c + 120 + 16 + 4, 1, false},
    };
    // Integer fields are read as int32 and compared with the value truncated from the float. Float
    // fields are compared exactly, since the stored bits are written unchanged.
    for (const Field& x : aFields) {
        if (x.bInt)
            EXPECT_EQ(GetI32(f, x.nAt), static_cast<int32_t>(x.fValue)) << x.szName;
        else
            EXPECT_EQ(GetF32(f, x.nAt), x.fValue) << x.szName;
    }
    // These flags are one byte each; only that byte is checked to be 1, not the bytes after it.
    const std::pair<const char*, size_t> aBytes[] = {
        {"material two-sided", m + 8}, {"light type", l + 4}, {"light spot", l + 40}, {"light attenuation", l + 64}};
    for (const auto& b : aBytes) EXPECT_EQ(f[b.second], 1) << b.first;
}

TEST_F(V3DFile, SectionOffsetsFollowTheStringLengths) {
    // The scene holds only strings. "ab" and "c" take 1+2 and 1+1 bytes, so the file is the
    // 200-byte header plus 5, or 205 bytes.
    SetStrings(m_scene, {"ab", "c"});
    SetIdentity(m_scene.fRootMatrix);
    const std::string sPath = m_dir.File("strings.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    const std::string sFile = vxtest::ReadFileBytes(sPath);
    ASSERT_EQ(sFile.size(), 205u);
    EXPECT_EQ(GetI64(sFile, 112), 200);
    for (int i = 1; i < 6; ++i) {
        // Empty sections still get an offset: the end of the previous section, 205 here, with a
        // count of 0.
        EXPECT_EQ(GetI64(sFile, 112 + 16 * i), 205) << "section " << i;
        EXPECT_EQ(GetI32(sFile, 104 + 16 * i), 0) << "section " << i;
    }
    EXPECT_EQ(sFile.substr(200), std::string("\x02" "ab" "\x01" "c"));

    ASSERT_EQ(Load(sPath), VXC_RESULT_OK);
    // A section with a count of 0 loads as a null array, not an empty allocation.
    EXPECT_EQ(m_loaded.pMaterials, nullptr);
    EXPECT_EQ(m_loaded.pLights, nullptr);
    EXPECT_EQ(m_loaded.pCameras, nullptr);
    EXPECT_EQ(m_loaded.nMeshCount, 0);
    EXPECT_STREQ(m_loaded.pStrings[1].szText, "c");
}

TEST_F(V3DFile, EmptyStringSavesAsOneZeroByte) {
    SetStrings(m_scene, {""});
    const std::string sPath = m_dir.File("empty.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    const std::string sFile = vxtest::ReadFileBytes(sPath);
    // An empty string is only its zero length byte. It loads with length 0 and a non-null empty
    // text, as EXPECT_STREQ requires.
    EXPECT_EQ(sFile.substr(200), std::string(1, '\0'));
    ASSERT_EQ(Load(sPath), VXC_RESULT_OK);
    ASSERT_EQ(m_loaded.nStringCount, 1);
    EXPECT_EQ(m_loaded.pStrings[0].nLength, 0);
    EXPECT_STREQ(m_loaded.pStrings[0].szText, "");
}

TEST_F(V3DFile, Version10FileLoadsAndSavesAsVersion11WithNormals) {
    const std::string sOld = m_dir.File("old.v3d");
    ASSERT_TRUE(vxtest::WriteFileBytes(sOld, Version10File()));
    // Loads into m_scene, so TearDown frees this scene.
    ASSERT_EQ(G_V3DLoadScene(sOld.c_str(), &m_scene), VXC_RESULT_OK);
    ASSERT_EQ(m_scene.nMeshCount, 1);
    const VX_V3D_MESH11& m = m_scene.pMeshes[0];
    EXPECT_EQ(m.nKind, 2);
    EXPECT_EQ(m.nVertexCount, 3);
    // A version 1.0 mesh has no normals to read, so the loaded mesh has none.
    EXPECT_EQ(m.pNormals, nullptr);
    EXPECT_EQ(m.nTexCoordCount, 3);
    EXPECT_EQ(m.pTexCoords[2].v, 1.0f);
    EXPECT_EQ(m.nIndexCount, 3);
    EXPECT_EQ(m.pIndices[2], 2);
    EXPECT_EQ(m.vMax.z, 2.0f);
    EXPECT_STREQ(m_scene.pStrings[0].szText, "tri");
    EXPECT_EQ(m_scene.pObjects[0].nMaterial, -1);

    // Saved again: version 1.1, a 124-byte mesh record, and normals, so the file loads again.
    const std::string sNew = m_dir.File("new.v3d");
    ASSERT_EQ(G_V3DSaveScene(sNew.c_str(), &m_scene), VXC_RESULT_OK);
    EXPECT_EQ(m_scene.pMeshes[0].pNormals, nullptr);  // the scene itself is not changed
    const std::string sFile = vxtest::ReadFileBytes(sNew);
    EXPECT_EQ(sFile.substr(0, 6), std::string("V3D11\0", 6));
    // Section 3 (objects, at 160) minus section 2 (meshes, at 144) is the mesh section's size: 124
    // + 3 × 12 for vertices + 3 × 12 for the generated normals + 3 × 8 + 3 × 4 = 232.
    EXPECT_EQ(GetI64(sFile, 160) - GetI64(sFile, 144), 124 + 3 * 12 * 2 + 3 * 8 + 3 * 4);
    ASSERT_EQ(Load(sNew), VXC_RESULT_OK);
    const VX_V3D_MESH11& n = m_loaded.pMeshes[0];
    // With A (0,0,0), B (0,0,2) and C (1,0,0): B - A = (0,0,2), C - A = (1,0,0), and their cross
    // product is (0,2,0), which normalises to (0,1,0).
    ASSERT_NE(n.pNormals, nullptr);
    for (int i = 0; i < 3; ++i) {  // (B - A) % (C - A) of the triangle in the y = 0 plane
        EXPECT_FLOAT_EQ(n.pNormals[i].x, 0.0f);
        EXPECT_FLOAT_EQ(n.pNormals[i].y, 1.0f);
        EXPECT_FLOAT_EQ(n.pNormals[i].z, 0.0f);
    }
    ExpectArraysEqual(n.pVertices, m.pVertices, 3, "vertices");
}

TEST_F(V3DFile, GeneratedNormalsAreAveragedOverEqualPlaces) {
    // Two triangles meeting at a right angle along the edge (0,0,0)-(1,0,0).
    VX_V3D_VECTOR3_TYPE aVertices[6] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int32_t aIndices[6] = {0, 1, 2, 3, 4, 5};
    // The mesh points at stack arrays and is never passed to G_V3DFreeScene.
    VX_V3D_MESH11 mesh = {};
    mesh.nKind = 2;
    mesh.nVertexCount = mesh.nIndexCount = 6;
    mesh.pVertices = aVertices;
    mesh.pIndices = aIndices;
    VX_V3D_VECTOR3_TYPE aNormals[6] = {};
    // Vertices 0 and 3 share the place (0,0,0), and vertices 2 and 4 share (1,0,0). Each pair gets
    // the average of (0,1,0) and (0,0,1) even though their indices differ.
    ASSERT_EQ(P_V3DBuildNormals(&mesh, aNormals), VXC_RESULT_OK);
    // Face normals (0, 1, 0) and (0, 0, 1); the shared corners carry their average, not renormalised.
    const VX_V3D_VECTOR3_TYPE aExpected[6] = {{0, 0.5f, 0.5f}, {0, 1, 0}, {0, 0.5f, 0.5f},
                                              {0, 0.5f, 0.5f}, {0, 0.5f, 0.5f}, {0, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(aNormals[i].x, aExpected[i].x) << i;
        EXPECT_FLOAT_EQ(aNormals[i].y, aExpected[i].y) << i;
        EXPECT_FLOAT_EQ(aNormals[i].z, aExpected[i].z) << i;
    }
    // A null mesh is refused with BAD_PARAMS.
    EXPECT_EQ(P_V3DBuildNormals(nullptr, aNormals), VXC_RESULT_BAD_PARAMS);
}

TEST_F(V3DFile, GeneratedNormalsMatchAPairwiseAverageBitForBit) {
    // A folded grid whose triangles share places through the indices and through copies of vertices, with
    // -0 beside 0, a vertex that is not a number and an index outside the mesh.
    std::vector<VX_V3D_VECTOR3_TYPE> aVertices;
    // A 7 × 7 grid of 49 vertices. Column 0 of the odd rows gets x = -0, and y = (x·y mod 3)/4
    // folds the grid.
    for (int y = 0; y <= 6; ++y)
        for (int x = 0; x <= 6; ++x)
            aVertices.push_back({x == 0 && y % 2 ? -0.0f : static_cast<float>(x) * 0.5f,
                                 static_cast<float>((x * y) % 3) * 0.25f, static_cast<float>(y) * 0.75f});
    const int32_t nGrid = static_cast<int32_t>(aVertices.size());
    // Copies of every fifth vertex (0, 5, …, 45) become indices 49 to 58, and the NaN vertex
    // becomes index 59.
    for (int32_t i = 0; i < nGrid; i += 5) {  // copies, with 0 where the original has -0
        VX_V3D_VECTOR3_TYPE v = aVertices[static_cast<size_t>(i)];
        // -0 == 0 is true, so this turns -0 into +0. The copy of vertex 35 (row 5, column 0)
        // differs in bits but not in value from its original.
        if (v.x == 0.0f) v.x = 0.0f;
        aVertices.push_back(v);
    }
    aVertices.push_back({NAN, 0.0f, 0.0f});
    std::vector<int32_t> aIndices;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const int32_t a = y * 7 + x, b = a + 1, c = a + 7, d = c + 1;
            // A triangle takes the copy of its first corner where there is one.
            const int32_t a2 = a % 5 == 0 ? nGrid + a / 5 : a;
            aIndices.insert(aIndices.end(), {a2, b, d, a, d, c});
        }
    // nGrid + nGrid / 5 + 1 = 49 + 9 + 1 = 59, the NaN vertex. The second triangle's 999 makes the
    // whole triangle invalid.
    aIndices.insert(aIndices.end(), {0, nGrid + nGrid / 5 + 1, 1, 2, 9, 999});  // the NaN; an index outside
    VX_V3D_MESH11 mesh = {};
    mesh.nKind = 2;
    mesh.nVertexCount = static_cast<int32_t>(aVertices.size());
    mesh.nIndexCount = static_cast<int32_t>(aIndices.size());
    mesh.pVertices = aVertices.data();
    mesh.pIndices = aIndices.data();
    // Filled with 7s so that any entry the function must leave alone shows up in the comparison.
    std::vector<VX_V3D_VECTOR3_TYPE> aNormals(aVertices.size(), VX_V3D_VECTOR3_TYPE{7, 7, 7});
    ASSERT_EQ(P_V3DBuildNormals(&mesh, aNormals.data()), VXC_RESULT_OK);

    // The reference: face normals, then for each position the sum over all positions at the same place in
    // index order, times 1 / count.
    std::vector<VX_V3D_VECTOR3_TYPE> aExpected(aVertices.size(), VX_V3D_VECTOR3_TYPE{7, 7, 7});
    auto valid = [&](int32_t v) { return v >= 0 && v < mesh.nVertexCount; };
    auto vec = [&](int32_t v) { return CVector3(aVertices[v].x, aVertices[v].y, aVertices[v].z); };
    // A later triangle overwrites the face normal at any index it shares, so the reference expects
    // the last triangle's normal there. k + 2 < size skips a trailing incomplete triangle.
    for (size_t k = 0; k + 2 < aIndices.size(); k += 3) {
        const int32_t a = aIndices[k], b = aIndices[k + 1], c = aIndices[k + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        CVector3 n = (vec(b) - vec(a)) % (vec(c) - vec(a));
        n.Normalize();
        aExpected[a] = aExpected[b] = aExpected[c] = {n.x, n.y, n.z};
    }
    // A snapshot, so the averaging below reads face normals and not entries already replaced by
    // averages.
    std::vector<VX_V3D_VECTOR3_TYPE> aFace = aExpected;
    // Float ==, so -0 and 0 are the same place, while a NaN matches nothing, not even itself.
    auto samePlace = [&](int32_t v, int32_t w) {
        return aVertices[v].x == aVertices[w].x && aVertices[v].y == aVertices[w].y && aVertices[v].z == aVertices[w].z;
    };
    for (size_t k = 0; k < aIndices.size(); ++k) {
        const int32_t v = aIndices[k];
        // The NaN vertex keeps its face normal, computed from a NaN coordinate, instead of an
        // average.
        if (!valid(v) || std::isnan(aVertices[v].x)) continue;
        CVector3 vSum(0.0f, 0.0f, 0.0f);
        int nCount = 0;
        // The sum runs over the index list, so a place used by k indices adds k face normals. The
        // vertex itself always matches, so nCount is at least 1.
        for (int32_t w : aIndices)
            if (valid(w) && samePlace(v, w)) {
                vSum += CVector3(aFace[w].x, aFace[w].y, aFace[w].z);
                ++nCount;
            }
        // Multiplying by the reciprocal and summing in index order is what the bit-for-bit
        // comparison requires of P_V3DBuildNormals.
        const CVector3 vAverage = vSum * (1.0f / static_cast<float>(nCount));
        aExpected[v] = {vAverage.x, vAverage.y, vAverage.z};
    }
    EXPECT_EQ(std::memcmp(aNormals.data(), aExpected.data(), aNormals.size() * sizeof(aNormals[0])), 0);
}

TEST_F(V3DFile, BadFilesGiveTheirCodes) {
    struct Case {
        const char* szName;
        std::string sBytes;
        int nResult;
    };
    ByteBuilder v12;
    PutHeader(v12, "V3D12", {0, 0, 0, 0, 0, 0});
    // Eight non-zero magic bytes plus 192 zeros make a full 200-byte header whose magic has no
    // terminator.
    ByteBuilder noNul;  // the magic's terminator must lie within its eight bytes
    noNul.Text("V3D11XYZ").Zeros(192);
    ByteBuilder negative;
    PutHeader(negative, "V3D11", {0, 0, 0, 0, -1, 0});
    ByteBuilder huge;  // more strings than the file has bytes: refused before allocating
    // A count of 0x7FFFFFFF must be refused by checking it against the file's size before anything
    // is allocated.
    PutHeader(huge, "V3D11", {0x7FFFFFFF, 0, 0, 0, 0, 0});
    ByteBuilder badName;  // a light naming string 3 of 1
    PutHeader(badName, "V3D11", {1, 0, 0, 0, 1, 0});
    // A one-byte length and "x", then a 76-byte light record whose name index 3 is past the single
    // string.
    badName.U8(1).Text("x").I32(3).Zeros(72);
    ByteBuilder badMesh;  // an object whose mesh does not exist
    PutHeader(badMesh, "V3D11", {1, 0, 0, 1, 0, 0});
    // A 48-byte object record with name 0, material -1 and mesh 0, in a file with no meshes.
    badMesh.U8(1).Text("o").I32(0).I32(-1).I32(0).Zeros(36);
    std::string sBadIndex = Version10File(3);  // a vertex index past the three vertices
    // The string ends at byte 204 and the 120-byte mesh record at 324, so a cut at 300 falls
    // inside the record.
    std::string sShortMesh = Version10File().substr(0, 300);
    std::string sFewTexCoords = Version10File(2, 2);  // index 2 has a vertex but no texture coordinate
    std::string sNoName = Version10File();  // the object's name index set to -1
    // The object's 48-byte record ends the file, so size - 48 is its name field; four 0xFF bytes
    // make it -1.
    sNoName.replace(sNoName.size() - 48, 4, std::string(4, '\xFF'));
    const Case aCases[] = {
        {"unknown version", v12.Str(), VXC_RESULT_VERSION_MISMATCH},
        {"magic without terminator", noNul.Str(), VXC_RESULT_VERSION_MISMATCH},
        {"header cut short", std::string("V3D11\0\0\0", 8) + std::string(100, '\0'), VXC_RESULT_BAD_DATA},
        {"empty file", "", VXC_RESULT_BAD_DATA},
        {"negative count", negative.Str(), VXC_RESULT_BAD_DATA},
        {"count beyond the file", huge.Str(), VXC_RESULT_BAD_DATA},
        {"string index out of range", badName.Str(), VXC_RESULT_BAD_DATA},
        {"mesh index out of range", badMesh.Str(), VXC_RESULT_BAD_DATA},
        {"object without a name", sNoName, VXC_RESULT_BAD_DATA},
        {"vertex index out of range", sBadIndex, VXC_RESULT_BAD_DATA},
        {"index past the texture coordinates", sFewTexCoords, VXC_RESULT_BAD_DATA},
        {"mesh cut short", sShortMesh, VXC_RESULT_BAD_DATA},
    };
    const std::string sPath = m_dir.File("bad.v3d");
    for (const Case& c : aCases) {
        ASSERT_TRUE(vxtest::WriteFileBytes(sPath, c.sBytes));
        EXPECT_EQ(Load(sPath), c.nResult) << c.szName;
    }
    EXPECT_EQ(Load(m_dir.File("missing.v3d")), VXC_RESULT_LOAD_FAILED);
    EXPECT_EQ(G_V3DLoadScene(nullptr, &m_loaded), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_V3DLoadScene(sPath.c_str(), nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_V3DSaveScene(nullptr, &m_scene), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_V3DSaveScene(sPath.c_str(), nullptr), VXC_RESULT_BAD_PARAMS);
    // Freeing a null scene must return without harm.
    G_V3DFreeScene(nullptr);
}

TEST_F(V3DFile, FreeAfterAFailureHalfwayReleasesEverything) {
    BuildScene(m_scene);
    const std::string sPath = m_dir.File("scene.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    std::string sFile = vxtest::ReadFileBytes(sPath);
    // Cut inside the second mesh's vertices.
    const size_t nSecondMesh = static_cast<size_t>(GetI64(sFile, 144)) + 124 + 6 * 36;
    // The cut falls 20 bytes into mesh 1's vertices, partway through its second vertex.
    ASSERT_TRUE(vxtest::WriteFileBytes(sPath, sFile.substr(0, nSecondMesh + 124 + 20)));
    ASSERT_EQ(Load(sPath), VXC_RESULT_BAD_DATA);
    // What was read before the failure stays in m_loaded: all strings, both meshes and mesh 0's
    // arrays, while objects come later and stay at 0.
    EXPECT_EQ(m_loaded.nStringCount, 8);
    EXPECT_EQ(m_loaded.nMeshCount, 2);
    ASSERT_NE(m_loaded.pMeshes, nullptr);
    EXPECT_NE(m_loaded.pMeshes[0].pIndices, nullptr);
    EXPECT_EQ(m_loaded.nObjectCount, 0);
    G_V3DFreeScene(&m_loaded);  // the sanitizer reports anything left or freed twice
    // G_V3DFreeScene must release the partial arrays and zero the whole scene.
    EXPECT_TRUE(IsAllZero(m_loaded));
}

TEST_F(V3DFile, SaveWritesNullArraysAsEmpty) {
    BuildScene(m_scene);
    // Counts whose arrays are missing.
    G_GetMemoryManager()->Free(m_scene.pCameras[0].pRollKeys);
    m_scene.pCameras[0].pRollKeys = nullptr;
    G_GetMemoryManager()->Free(m_scene.pMeshes[0].pTexCoords);
    m_scene.pMeshes[0].pTexCoords = nullptr;
    G_GetMemoryManager()->Free(m_scene.pLights);
    m_scene.pLights = nullptr;
    G_GetMemoryManager()->Free(m_scene.pStrings[7].szText);
    m_scene.pStrings[7].szText = nullptr;
    // A null text with a non-zero length must still save, and it loads back as an empty string.
    m_scene.pStrings[7].nLength = 4;

    const std::string sPath = m_dir.File("holes.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    ASSERT_EQ(Load(sPath), VXC_RESULT_OK);
    // Missing arrays are written as empty: the count loads as 0, while the other tracks of the
    // same camera keep theirs.
    EXPECT_EQ(m_loaded.pCameras[0].nRollKeyCount, 0);
    EXPECT_EQ(m_loaded.pCameras[0].nTargetKeyCount, 2);
    EXPECT_EQ(m_loaded.pMeshes[0].nTexCoordCount, 0);
    EXPECT_EQ(m_loaded.pMeshes[0].nIndexCount, 6);
    EXPECT_EQ(m_loaded.nLightCount, 0);
    EXPECT_EQ(m_loaded.pStrings[7].nLength, 0);
    EXPECT_EQ(m_scene.nLightCount, 1);  // the scene is not changed
}

TEST_F(V3DFile, InconsistentSceneIsNotWritten) {
    BuildScene(m_scene);
    const std::string sPath = m_dir.File("keep.v3d");
    // The file exists beforehand, so each refused save must leave it untouched, checking the scene
    // before the file is opened for writing.
    ASSERT_TRUE(vxtest::WriteFileBytes(sPath, "old contents"));
    struct Case {
        const char* szName;
        void (*spoil)(VX_V3D_SCENE_TYPE&);
        void (*mend)(VX_V3D_SCENE_TYPE&);
    };
    // Each spoil breaks one field and its mend restores it, so each case has exactly one fault.
    // The limits tested: mesh 2 of 2, texture string 8 of 8, index 3 of 3 vertices, index 5 with
    // only 5 texture coordinates, an object name of -1, and a camera name of -2.
    const Case aCases[] = {
        {"object names a missing mesh", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[1].nMesh = 2; },
         [](VX_V3D_SCENE_TYPE& s) { s.pObjects[1].nMesh = 1; }},
        {"material names a missing string", [](VX_V3D_SCENE_TYPE& s) { s.pMaterials[0].nTexture = 8; },
         [](VX_V3D_SCENE_TYPE& s) { s.pMaterials[0].nTexture = 1; }},
        {"index past the vertices", [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[1].pIndices[0] = 3; },
         [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[1].pIndices[0] = 2; }},
        {"index past the texture coordinates", [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[0].nTexCoordCount = 5; },
         [](VX_V3D_SCENE_TYPE& s) { s.pMeshes[0].nTexCoordCount = 6; }},
        {"object without a name", [](VX_V3D_SCENE_TYPE& s) { s.pObjects[0].nName = -1; },
         [](VX_V3D_SCENE_TYPE& s) { s.pObjects[0].nName = 3; }},
        {"camera name below -1", [](VX_V3D_SCENE_TYPE& s) { s.pCameras[0].nName = -2; },
         [](VX_V3D_SCENE_TYPE& s) { s.pCameras[0].nName = 6; }},
    };
    for (const Case& c : aCases) {
        c.spoil(m_scene);
        EXPECT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_BAD_DATA) << c.szName;
        EXPECT_EQ(vxtest::ReadFileBytes(sPath), "old contents") << c.szName;
        c.mend(m_scene);
    }
    // With every fault mended, the same scene saves, so the refusals came from the spoiled fields.
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    // A scene that passes the checks but whose path cannot be created gives SAVE_FAILED, not
    // BAD_DATA.
    EXPECT_EQ(G_V3DSaveScene(m_dir.File("no/such/folder.v3d").c_str(), &m_scene), VXC_RESULT_SAVE_FAILED);
}

TEST_F(V3DFile, TransformObjectPoint) {
    // One object, identity root and mesh matrices, pivot 0, position keys at frames 0 and 10.
    m_scene.nObjectCount = 1;
    m_scene.pObjects = AllocArray<VX_V3D_OBJECT_TYPE>(1);
    m_scene.nMeshCount = 1;
    m_scene.pMeshes = AllocArray<VX_V3D_MESH11>(1);
    SetIdentity(m_scene.fRootMatrix);
    SetIdentity(m_scene.pMeshes[0].fMatrix);
    VX_V3D_OBJECT_TYPE& o = m_scene.pObjects[0];
    o.nPosKeyCount = 2;
    o.pPosKeys = AllocArray<VX_VECTOR_KEY_TYPE>(2);
    o.pPosKeys[0] = {0, 1, 2, 3};
    o.pPosKeys[1] = {10, 7, 8, 9};
    struct Case {
        int nFrame;
        VX_V3D_VECTOR3_TYPE out;
    };
    // With no interpolation, frame -5 and frame 0 take key 0. Frames 1 to 10 take key 1, the first
    // key at or after the frame, and frame 12, past every key, also takes the last key.
    const Case aCases[] = {{-5, {1, 2, 3}}, {0, {1, 2, 3}}, {1, {7, 8, 9}}, {5, {7, 8, 9}}, {10, {7, 8, 9}}, {12, {7, 8, 9}}};
    for (const Case& c : aCases) {
        VX_V3D_VECTOR3_TYPE p = {0, 0, 0};
        ASSERT_EQ(G_V3DTransformObjectPoint(&m_scene, 0, c.nFrame, &p), VXC_RESULT_OK);
        EXPECT_EQ(p.x, c.out.x) << c.nFrame;
        EXPECT_EQ(p.y, c.out.y) << c.nFrame;
        EXPECT_EQ(p.z, c.out.z) << c.nFrame;
    }

    // The whole chain: Root x T(pos) x R(rot) x S(scale) x T(-pivot) x Mesh x p.
    m_scene.fRootMatrix[12] = 100;
    o.nRotKeyCount = 1;
    o.pRotKeys = AllocArray<VX_QUAT_KEY_TYPE>(1);
    CQuat q;
    q.SetupRotateY(VX_HALF_PI);
    o.pRotKeys[0] = {0, q.x, q.y, q.z, q.w};
    o.nScaleKeyCount = 1;
    o.pScaleKeys = AllocArray<VX_VECTOR_KEY_TYPE>(1);
    o.pScaleKeys[0] = {0, 2, 2, 2};
    o.vPivot = {1, 0, 0};
    m_scene.pMeshes[0].fMatrix[12] = 3;  // the mesh moves its points 3 along x
    VX_V3D_VECTOR3_TYPE p = {0, 0, 0};
    ASSERT_EQ(G_V3DTransformObjectPoint(&m_scene, 0, 0, &p), VXC_RESULT_OK);
    // (0,0,0) -> mesh (3,0,0) -> pivot (2,0,0) -> scale (4,0,0) -> quarter turn (0,0,-4) -> (1,2,-1) -> root x+100
    EXPECT_NEAR(p.x, 101.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);

    // The box from (-1,0,0) to (1,0,0) is centred on (0,0,0), so the centre transforms to the same
    // point as before: x 101, z -1.
    m_scene.pMeshes[0].vMin = {-1, 0, 0};
    m_scene.pMeshes[0].vMax = {1, 0, 0};
    VX_V3D_VECTOR3_TYPE c = {9, 9, 9};
    ASSERT_EQ(G_V3DTransformObjectCenter(&m_scene, 0, 0, &c), VXC_RESULT_OK);
    EXPECT_NEAR(c.x, 101.0f, 1e-5f);
    EXPECT_NEAR(c.z, -1.0f, 1e-5f);

    // Bad arguments leave the point alone.
    for (int nObject : {-1, 1}) {
        VX_V3D_VECTOR3_TYPE keep = {5, 6, 7};
        EXPECT_EQ(G_V3DTransformObjectPoint(&m_scene, nObject, 0, &keep), VXC_RESULT_BAD_PARAMS);
        EXPECT_EQ(keep.x, 5.0f);
        EXPECT_EQ(G_V3DTransformObjectCenter(&m_scene, nObject, 0, &keep), VXC_RESULT_BAD_PARAMS);
    }
    // An object whose mesh index is past the mesh count is refused; the index is set back to 0
    // afterwards.
    o.nMesh = 1;
    EXPECT_EQ(G_V3DTransformObjectPoint(&m_scene, 0, 0, &p), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_V3DTransformObjectPoint(nullptr, 0, 0, &p), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_V3DTransformObjectPoint(&m_scene, 0, 0, nullptr), VXC_RESULT_BAD_PARAMS);
    o.nMesh = 0;
}

TEST_F(V3DFile, FindStringAndMaterial) {
    BuildScene(m_scene);
    // Strings are matched exactly and by index, so "box01" is found at 3.
    EXPECT_EQ(P_V3DFindString(&m_scene, "box01"), 3);
    EXPECT_EQ(P_V3DFindString(&m_scene, "Box01"), -1);  // case-sensitive
    // The empty text is the last string, index 7.
    EXPECT_EQ(P_V3DFindString(&m_scene, ""), 7);
    EXPECT_EQ(P_V3DFindString(&m_scene, nullptr), -1);
    EXPECT_EQ(P_V3DFindString(nullptr, "box01"), -1);
    // Material lookup compares the string that each material's nName names. The texture name
    // "stone.tga" is not a material name, and after nName is set to -1 "plain" is no longer found.
    EXPECT_EQ(P_V3DFindMaterial(&m_scene, "plain"), 1);
    EXPECT_EQ(P_V3DFindMaterial(&m_scene, "stone.tga"), -1);  // a texture name, not a material name
    m_scene.pMaterials[1].nName = -1;
    EXPECT_EQ(P_V3DFindMaterial(&m_scene, "plain"), -1);
    VX_V3D_SCENE_TYPE empty = {};
    EXPECT_EQ(P_V3DFindString(&empty, "box01"), -1);
    EXPECT_EQ(P_V3DFindMaterial(&empty, "plain"), -1);
}

TEST_F(V3DFile, DamagedCopiesFailCleanly) {
    BuildScene(m_scene);
    const std::string sPath = m_dir.File("valid.v3d");
    ASSERT_EQ(G_V3DSaveScene(sPath.c_str(), &m_scene), VXC_RESULT_OK);
    // The lambda gets a file path and frees the scene whatever the result, so partial scenes from
    // damaged copies are released. Only the four codes listed are accepted.
    scenetest::LoadDamagedCopies(
        vxtest::ReadFileBytes(sPath),
        [](const std::string& sFile) {
            VX_V3D_SCENE_TYPE s = {};
            const int nResult = G_V3DLoadScene(sFile.c_str(), &s);
            G_V3DFreeScene(&s);
            return nResult;
        },
        {VXC_RESULT_OK, VXC_RESULT_BAD_DATA, VXC_RESULT_VERSION_MISMATCH, VXC_RESULT_OUT_OF_MEMORY});
}
