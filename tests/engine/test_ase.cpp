// The ASE reader: a full export written by the test writer read field by field, and damaged or unusual
// exports read or refused cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/vx_ase.h"
#include "tools/ase/ase_writer.h"
#include "tests/common/test_util.h"

namespace {

using vxase::AseScene;

// Owns one loaded record together with the temporary folder its file is written to. Each Load
// frees what the previous load left, so one AseFile can be loaded many times in a row, as the
// truncation test does. The destructor frees whatever is still held.
class AseFile {
public:
    // The record starts zeroed because the first Load calls G_FreeASE on it; freeing a zeroed
    // record leaves it zeroed, as ArgumentsAndFiles checks.
    AseFile() { memset(&m_Record, 0, sizeof(m_Record)); }
    // Also runs after a test has freed the record through R(); the free zeroes the record, so this
    // second free only sees zeros.
    ~AseFile() { G_FreeASE(&m_Record); }

    // Writes the text and loads it, returning the loader's code unchanged (1 for a read export in
    // every test here). A failed write is only an EXPECT, so the load still runs and its code is
    // still returned.
    int Load(const std::string& sText) {
        G_FreeASE(&m_Record);
        // Every load of this object reuses the same file name, overwriting the previous text.
        std::string sPath = m_Dir.File("scene.ase");
        EXPECT_TRUE(vxtest::WriteFileBytes(sPath, sText));
        return G_LoadASE(sPath.c_str(), &m_Record);
    }

    // A mutable reference, so tests can change the loaded arrays (to prove SameRecord sees a
    // difference) or free the record themselves.
    VX_ASE_FILE_TYPE& R() { return m_Record; }

private:
    // Declared before the record, so the folder outlives the destructor's free of the record.
    vxtest::TempDir m_Dir;
    VX_ASE_FILE_TYPE m_Record;
};

// Checks the three components one by one; the label names the vector in any failure message.
void ExpectVec(const VX_ASE_VECTOR_TYPE& v, float x, float y, float z, const char* szWhat = "") {
    EXPECT_FLOAT_EQ(v.x, x) << szWhat;
    EXPECT_FLOAT_EQ(v.y, y) << szWhat;
    EXPECT_FLOAT_EQ(v.z, z) << szWhat;
}

// The export the reader is shown: two materials, a box, a group with a dummy and two objects, an omni
// light with a target node and a target camera with its animation.
AseScene FixtureScene() {
    AseScene scene;
    // Read back as szSceneFile.
    scene.sFileName = "Level Test.max";
    // The reader reports 160 ticks per frame, so the key ticks below (800, 1600) lie inside these
    // 50 frames: 800 is frame 5, 1600 frame 10.
    scene.nLastFrame = 50;
    scene.vBackground = {0.1f, 0.2f, 0.3f};
    scene.vAmbient = {0.4f, 0.5f, 0.6f};

    vxase::AseMaterial stone;
    stone.sName = "Stone Wall";
    stone.vDiffuse = {0.2f, 0.4f, 0.6f};
    stone.vSpecular = {0.9f, 0.8f, 0.7f};
    stone.fShine = 0.3f;
    stone.fTransparency = 0.25f;
    stone.bTwoSided = true;
    vxase::AseMap diffuse;
    // A drive path with folders; the reader is expected to keep only "Wall_Stone.tga".
    diffuse.sBitmap = "C:\\Art\\Textures\\Wall_Stone.tga";
    diffuse.fAmount = 0.8f;
    diffuse.fUTiling = 2.0f;
    diffuse.fVOffset = 0.5f;
    diffuse.fAngle = 0.25f;
    diffuse.fBlur = 1.5f;
    // The only map of the material; the test finds it in the diffuse slot and every other slot
    // with an empty bitmap.
    stone.aMaps.push_back(diffuse);
    vxase::AseMaterial glass;
    glass.sName = "Glass";
    glass.fTransparency = 0.5f;
    // The indices 0 and 1 here are what the objects' nMaterialRef values refer to.
    scene.aMaterials = {stone, glass};

    vxase::AseGeomObject box;
    box.sName = "Box01";
    // The test expects this position both as vPos and as the last row of the node matrix.
    box.NodeTM.At(1, 2, 3);
    box.NodeTM.vRotAxis = {0, 0, 1};
    box.NodeTM.fRotAngle = 0.5f;
    // Expected back as 8 vertices from -10 to 10 on each axis, 12 faces, 4 texture vertices and 12
    // texture faces.
    box.Mesh = vxase::AseBoxMesh(10);
    // Two position keys, one rotation key and one scale key; the ticks come back unchanged as
    // nTick.
    box.Anim.aPos = {{0, {1, 2, 3}}, {800, {4, 5, 6}}};
    box.Anim.aRot = {{160, {0, 0, 1}, 0.5f}};
    box.Anim.aScale = {{320, {2, 2, 2}}};
    box.nMaterialRef = 0;
    scene.aObjects.push_back(box);

    // The group's objects and helpers are read into the group, not into the scene's top object
    // list, which stays at one object.
    vxase::AseGroup group;
    group.sName = "Crates";
    vxase::AseHelper dummy;
    dummy.sName = "Dummy01";
    dummy.NodeTM.At(5, 0, 0);
    dummy.Anim.aPos = {{0, {5, 0, 0}}, {480, {5, 0, 10}}};
    group.aHelpers.push_back(dummy);
    for (const char* szName : {"Crate01", "Crate02"}) {
        vxase::AseGeomObject crate;
        crate.sName = szName;
        // Read back with two faces per crate.
        crate.Mesh = vxase::AseQuadMesh(1);
        crate.nMaterialRef = 1;
        group.aObjects.push_back(crate);
    }
    scene.aGroups.push_back(group);

    vxase::AseLight omni;
    omni.sName = "Omni01";
    omni.NodeTM.At(0, 0, 50);
    // Giving the light a target makes the export carry a second node, read back as TargetTM named
    // "Omni01.Target".
    omni.TargetTM = vxase::AseNodeTM{};
    omni.TargetTM->At(0, 0, 1);
    // "On" turns bShadows on; the cases below show that "Raytraced" leaves it off.
    omni.sShadows = "On";
    omni.Settings.vColor = {1.0f, 0.5f, 0.25f};
    omni.Settings.fIntensity = 0.75f;
    omni.Settings.fFalloff = 60.0f;
    scene.aLights.push_back(omni);

    vxase::AseCamera camera;
    camera.sName = "Camera01";
    camera.NodeTM.At(0, -100, 20);
    // A default target node, read back with the name "Camera01.Target".
    camera.TargetTM = vxase::AseNodeTM{};
    camera.Settings.fFOV = 0.8f;
    camera.Settings.fNear = 2.0f;
    camera.Settings.fFar = 900.0f;
    // Two settings entries at ticks 0 and 1600, read back as pSettings; the second entry's fourth
    // value comes back as its fFOV of 1.0.
    camera.aAnimation = {{0, 2.0f, 900.0f, 0.8f, 100.0f}, {1600, 2.0f, 900.0f, 1.0f, 100.0f}};
    camera.Anim.aPos = {{0, {0, -100, 20}}, {1600, {0, -50, 20}}};
    // One target key, read back in TargetAnim with a node name of its own.
    camera.TargetAnim.aPos = {{0, {0, 0, 0}}};
    scene.aCameras.push_back(camera);
    return scene;
}

// ---- Deep comparison of two records (arrays by content, pointers not compared).

template <typename T>
T Shallow(const T& v) {
    // A bytewise copy of the whole object, padding included, so the caller can null the pointer
    // fields in the copy without touching the arrays the original owns. SameBytes then compares
    // the originals' padding too.
    T copy;
    memcpy(static_cast<void*>(&copy), &v, sizeof(T));
    return copy;
}

// Compares every byte, so inline name buffers are compared whole, including the bytes after their
// terminator.
template <typename T>
bool SameBytes(const T& a, const T& b) {
    return memcmp(&a, &b, sizeof(T)) == 0;
}

// Two null pointers are equal, and one null against a non-null is different. Otherwise n elements
// are compared by bytes, using one count for both sides, so the caller must already know the
// counts agree. A count of 0 compares nothing and gives true.
template <typename T>
bool SameArray(const T* a, const T* b, int32_t n) {
    if (!a || !b) return a == b;
    return memcmp(a, b, sizeof(T) * static_cast<size_t>(n)) == 0;
}

// The counts stay in the shallow copies, so SameBytes checks them first; the && stops before any
// array is read with a count the other side does not have.
bool SameAnim(const VX_ASE_TM_ANIMATION_TYPE& a, const VX_ASE_TM_ANIMATION_TYPE& b) {
    VX_ASE_TM_ANIMATION_TYPE x = Shallow(a), y = Shallow(b);
    x.pPos = y.pPos = nullptr;
    x.pRot = y.pRot = nullptr;
    x.pScale = y.pScale = nullptr;
    return SameBytes(x, y) && SameArray(a.pPos, b.pPos, a.nPosCount) && SameArray(a.pRot, b.pRot, a.nRotCount) &&
           SameArray(a.pScale, b.pScale, a.nScaleCount);
}

// Anim is zeroed whole in the copies because SameAnim compares it, arrays included; the four mesh
// pointers are nulled and their arrays compared with the mesh counts that SameBytes has already
// matched.
bool SameObject(const VX_ASE_OBJECT_TYPE& a, const VX_ASE_OBJECT_TYPE& b) {
    VX_ASE_OBJECT_TYPE x = Shallow(a), y = Shallow(b);
    memset(&x.Anim, 0, sizeof(x.Anim));
    memset(&y.Anim, 0, sizeof(y.Anim));
    x.Mesh.pVertices = y.Mesh.pVertices = nullptr;
    x.Mesh.pFaces = y.Mesh.pFaces = nullptr;
    x.Mesh.pTVertices = y.Mesh.pTVertices = nullptr;
    x.Mesh.pTFaces = y.Mesh.pTFaces = nullptr;
    const VX_ASE_MESH_TYPE &ma = a.Mesh, &mb = b.Mesh;
    return SameBytes(x, y) && SameAnim(a.Anim, b.Anim) && SameArray(ma.pVertices, mb.pVertices, ma.nVertexCount) &&
           SameArray(ma.pFaces, mb.pFaces, ma.nFaceCount) &&
           SameArray(ma.pTVertices, mb.pTVertices, ma.nTVertexCount) &&
           SameArray(ma.pTFaces, mb.pTFaces, ma.nTFaceCount);
}

// Lights and cameras share the members used here: two animations and a settings array with its
// count. A type lacking any of them does not compile.
template <typename T>
bool SameAnimated(const T& a, const T& b) {  // lights and cameras
    T x = Shallow(a), y = Shallow(b);
    memset(&x.Anim, 0, sizeof(x.Anim));
    memset(&y.Anim, 0, sizeof(y.Anim));
    memset(&x.TargetAnim, 0, sizeof(x.TargetAnim));
    memset(&y.TargetAnim, 0, sizeof(y.TargetAnim));
    x.pSettings = y.pSettings = nullptr;
    return SameBytes(x, y) && SameAnim(a.Anim, b.Anim) && SameAnim(a.TargetAnim, b.TargetAnim) &&
           SameArray(a.pSettings, b.pSettings, a.nSettingsCount);
}

// Top-level arrays are nulled in the copies, so SameBytes compares every count before the loops
// use a's counts to index b's arrays.
bool SameRecord(const VX_ASE_FILE_TYPE& a, const VX_ASE_FILE_TYPE& b) {
    VX_ASE_FILE_TYPE x = Shallow(a), y = Shallow(b);
    x.pMaterials = y.pMaterials = nullptr;
    x.pObjects = y.pObjects = nullptr;
    x.pGroups = y.pGroups = nullptr;
    x.pLights = y.pLights = nullptr;
    x.pCameras = y.pCameras = nullptr;
    // Materials hold no pointers the reader fills, so they are compared as one byte block.
    if (!SameBytes(x, y) || !SameArray(a.pMaterials, b.pMaterials, a.nMaterialCount)) return false;
    for (int32_t i = 0; i < a.nObjectCount; ++i)
        if (!SameObject(a.pObjects[i], b.pObjects[i])) return false;
    for (int32_t i = 0; i < a.nGroupCount; ++i) {
        const VX_ASE_GROUP_TYPE &ga = a.pGroups[i], &gb = b.pGroups[i];
        // The group structs never pass through SameBytes, so their two counts are checked here
        // before b's children are indexed with a's counts.
        if (ga.nObjectCount != gb.nObjectCount || ga.nHelperCount != gb.nHelperCount) return false;
        for (int32_t j = 0; j < ga.nObjectCount; ++j)
            if (!SameObject(ga.pObjects[j], gb.pObjects[j])) return false;
        for (int32_t j = 0; j < ga.nHelperCount; ++j) {
            // Helpers have one animation; it is zeroed in the copies and compared with its arrays
            // separately.
            VX_ASE_HELPER_TYPE hx = Shallow(ga.pHelpers[j]), hy = Shallow(gb.pHelpers[j]);
            memset(&hx.Anim, 0, sizeof(hx.Anim));
            memset(&hy.Anim, 0, sizeof(hy.Anim));
            if (!SameBytes(hx, hy) || !SameAnim(ga.pHelpers[j].Anim, gb.pHelpers[j].Anim)) return false;
        }
    }
    for (int32_t i = 0; i < a.nLightCount; ++i)
        if (!SameAnimated(a.pLights[i], b.pLights[i])) return false;
    for (int32_t i = 0; i < a.nCameraCount; ++i)
        if (!SameAnimated(a.pCameras[i], b.pCameras[i])) return false;
    return true;
}

}  // namespace

TEST(AseReader, ReadsAWholeExportFieldByField) {
    AseFile ase;
    // WriteAse with no second argument gives the line endings the truncation test later splits on.
    ASSERT_EQ(ase.Load(vxase::WriteAse(FixtureScene())), 1);
    const VX_ASE_FILE_TYPE& r = ase.R();

    EXPECT_STREQ(r.szSceneFile, "Level Test.max");
    // Neither the version nor the ticks per frame is set in the fixture; both come from the writer
    // and are checked as read.
    EXPECT_EQ(r.nExportVersion, 200);
    EXPECT_EQ(r.nFirstFrame, 0);
    EXPECT_EQ(r.nLastFrame, 50);
    EXPECT_EQ(r.nTicksPerFrame, 160);
    ExpectVec(r.vBackground, 0.1f, 0.2f, 0.3f);
    ExpectVec(r.vAmbient, 0.4f, 0.5f, 0.6f);

    ASSERT_EQ(r.nMaterialCount, 2);
    const VX_ASE_MATERIAL_TYPE& stone = r.pMaterials[0];
    EXPECT_STREQ(stone.szName, "Stone Wall");
    // Class, ambient, shading, falloff, transparency type and wire size are writer defaults; the
    // fixture sets none of them.
    EXPECT_STREQ(stone.szClass, "Standard");
    ExpectVec(stone.vAmbient, 0.1f, 0.1f, 0.1f);
    ExpectVec(stone.vDiffuse, 0.2f, 0.4f, 0.6f);
    ExpectVec(stone.vSpecular, 0.9f, 0.8f, 0.7f);
    EXPECT_TRUE(stone.bTwoSided);
    EXPECT_FLOAT_EQ(stone.fShine, 0.3f);
    EXPECT_FLOAT_EQ(stone.fTransparency, 0.25f);
    EXPECT_STREQ(stone.szShading, "Blinn");
    EXPECT_STREQ(stone.szFalloffType, "In");
    EXPECT_STREQ(stone.szTransparencyType, "Filter");
    EXPECT_FLOAT_EQ(stone.fWireSize, 1.0f);
    const VX_ASE_MAP_TYPE& map = stone.aMaps[VX_ASE_MAP_DIFFUSE];
    EXPECT_STREQ(map.szName, "Map #1");
    EXPECT_STREQ(map.szClass, "Bitmap");
    EXPECT_EQ(map.nSubNo, 1);
    EXPECT_FLOAT_EQ(map.fAmount, 0.8f);
    EXPECT_STREQ(map.szBitmap, "Wall_Stone.tga");  // the drive path keeps only name and extension
    EXPECT_STREQ(map.szType, "Screen");
    EXPECT_FLOAT_EQ(map.fUOffset, 0.0f);
    EXPECT_FLOAT_EQ(map.fVOffset, 0.5f);
    EXPECT_FLOAT_EQ(map.fUTiling, 2.0f);
    EXPECT_FLOAT_EQ(map.fVTiling, 1.0f);
    EXPECT_FLOAT_EQ(map.fAngle, 0.25f);
    EXPECT_FLOAT_EQ(map.fBlur, 1.5f);
    EXPECT_EQ(map.nNoiseLevel, 1);
    EXPECT_STREQ(map.szBitmapFilter, "Pyramidal");
    // Every slot after the diffuse one has an empty bitmap name.
    for (int i = 1; i < VX_ASE_MAP_COUNT; ++i) EXPECT_STREQ(stone.aMaps[i].szBitmap, "") << i;
    EXPECT_STREQ(r.pMaterials[1].szName, "Glass");
    // Glass did not set two-sided, so the flag reads false.
    EXPECT_FALSE(r.pMaterials[1].bTwoSided);
    EXPECT_FLOAT_EQ(r.pMaterials[1].fTransparency, 0.5f);

    ASSERT_EQ(r.nObjectCount, 1);  // the crates belong to their group
    const VX_ASE_OBJECT_TYPE& box = r.pObjects[0];
    EXPECT_STREQ(box.szName, "Box01");
    EXPECT_FALSE(box.bMotionBlur);
    EXPECT_TRUE(box.bCastShadow);
    EXPECT_TRUE(box.bRecvShadow);
    EXPECT_EQ(box.nMaterialRef, 0);
    EXPECT_STREQ(box.NodeTM.szName, "Box01");
    // Identity plus the translation 1 2 3 in the last row, even though a rotation of 0.5 about z
    // is set, so matrix and rotation fields are read as written, each on its own.
    const float aExpectedMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(box.NodeTM.aMatrix[i], aExpectedMatrix[i]) << i;
    ExpectVec(box.NodeTM.vPos, 1, 2, 3);
    ExpectVec(box.NodeTM.vRotAxis, 0, 0, 1);
    EXPECT_FLOAT_EQ(box.NodeTM.fRotAngle, 0.5f);
    ExpectVec(box.NodeTM.vScale, 1, 1, 1);

    const VX_ASE_MESH_TYPE& mesh = box.Mesh;
    ASSERT_EQ(mesh.nVertexCount, 8);
    ASSERT_EQ(mesh.nFaceCount, 12);
    ASSERT_EQ(mesh.nTVertexCount, 4);
    ASSERT_EQ(mesh.nTFaceCount, 12);
    ExpectVec(mesh.pVertices[0], -10, -10, -10);
    ExpectVec(mesh.pVertices[7], 10, 10, 10);
    const VX_ASE_FACE_TYPE& face = mesh.pFaces[3];  // {7, 6, 4} on the top, smoothing group 2, id 1
    EXPECT_EQ(face.a, 7);
    EXPECT_EQ(face.b, 6);
    EXPECT_EQ(face.c, 4);
    // Edge flags AB and BC are on and CA is off, as the face line gives them.
    EXPECT_TRUE(face.bEdgeAB);
    EXPECT_TRUE(face.bEdgeBC);
    EXPECT_FALSE(face.bEdgeCA);
    EXPECT_EQ(face.nSmoothingGroup, 2);
    EXPECT_EQ(face.nMaterialId, 1);
    ExpectVec(face.vFaceNormal, 0, 0, 1);
    for (int c = 0; c < 3; ++c) ExpectVec(face.aVertexNormals[c], 0, 0, 1);
    // The last face of the box faces -x.
    ExpectVec(mesh.pFaces[11].vFaceNormal, -1, 0, 0);
    EXPECT_FLOAT_EQ(mesh.pTVertices[3].u, 1.0f);
    EXPECT_FLOAT_EQ(mesh.pTVertices[3].v, 1.0f);
    // Texture face 1 indexes texture vertices 3, 2 and 0.
    EXPECT_EQ(mesh.pTFaces[1].a, 3);
    EXPECT_EQ(mesh.pTFaces[1].b, 2);
    EXPECT_EQ(mesh.pTFaces[1].c, 0);

    const VX_ASE_TM_ANIMATION_TYPE& anim = box.Anim;
    EXPECT_STREQ(anim.szNodeName, "Box01");
    // The counts match the fixture's one-or-more keys per track exactly.
    ASSERT_EQ(anim.nPosCount, 2);
    ASSERT_EQ(anim.nRotCount, 1);
    ASSERT_EQ(anim.nScaleCount, 1);
    // Ticks are kept as ticks, not converted to frames.
    EXPECT_EQ(anim.pPos[1].nTick, 800);
    EXPECT_FLOAT_EQ(anim.pPos[1].y, 5.0f);
    EXPECT_EQ(anim.pRot[0].nTick, 160);
    EXPECT_FLOAT_EQ(anim.pRot[0].fAngle, 0.5f);
    EXPECT_FLOAT_EQ(anim.pRot[0].z, 1.0f);
    EXPECT_EQ(anim.pScale[0].nTick, 320);
    EXPECT_FLOAT_EQ(anim.pScale[0].x, 2.0f);

    ASSERT_EQ(r.nGroupCount, 1);
    const VX_ASE_GROUP_TYPE& group = r.pGroups[0];
    ASSERT_EQ(group.nHelperCount, 1);
    ASSERT_EQ(group.nObjectCount, 2);
    const VX_ASE_HELPER_TYPE& dummy = group.pHelpers[0];
    EXPECT_STREQ(dummy.szName, "Dummy01");
    // The helper's parent is the name of its group.
    EXPECT_STREQ(dummy.szParent, "Crates");
    EXPECT_STREQ(dummy.szClass, "Dummy");
    ExpectVec(dummy.NodeTM.vPos, 5, 0, 0);
    // A unit box from -1 to 1, which the fixture never set.
    ExpectVec(dummy.vBoxMin, -1, -1, -1);
    ExpectVec(dummy.vBoxMax, 1, 1, 1);
    ASSERT_EQ(dummy.Anim.nPosCount, 2);
    EXPECT_EQ(dummy.Anim.pPos[1].nTick, 480);
    EXPECT_FLOAT_EQ(dummy.Anim.pPos[1].z, 10.0f);
    EXPECT_STREQ(group.pObjects[0].szName, "Crate01");
    EXPECT_STREQ(group.pObjects[1].szName, "Crate02");
    EXPECT_EQ(group.pObjects[1].nMaterialRef, 1);
    EXPECT_EQ(group.pObjects[1].Mesh.nFaceCount, 2);

    ASSERT_EQ(r.nLightCount, 1);
    const VX_ASE_LIGHT_TYPE& light = r.pLights[0];
    EXPECT_STREQ(light.NodeTM.szName, "Omni01");
    // The target node carries the light's name with ".Target" appended.
    EXPECT_STREQ(light.TargetTM.szName, "Omni01.Target");
    ExpectVec(light.NodeTM.vPos, 0, 0, 50);
    ExpectVec(light.TargetTM.vPos, 0, 0, 1);
    EXPECT_STREQ(light.szType, "Omni");
    EXPECT_TRUE(light.bUseLight);
    EXPECT_TRUE(light.bShadows);
    EXPECT_STREQ(light.szSpotShape, "Circle");
    ExpectVec(light.vColor, 1.0f, 0.5f, 0.25f);
    EXPECT_FLOAT_EQ(light.fIntensity, 0.75f);
    // Hotspot, aspect, target distance, map range and map size are not set in the fixture; they
    // come from the writer as these numbers.
    EXPECT_FLOAT_EQ(light.fHotspot, 43.0f);
    EXPECT_FLOAT_EQ(light.fFalloff, 60.0f);
    EXPECT_FLOAT_EQ(light.fAspect, -1.0f);
    EXPECT_FLOAT_EQ(light.fTargetDist, 240.0f);
    EXPECT_FLOAT_EQ(light.fMapRange, 4.0f);
    EXPECT_EQ(light.nMapSize, 512);
    // The fixture gave the light no animated settings, so the array stays empty.
    EXPECT_EQ(light.nSettingsCount, 0);

    ASSERT_EQ(r.nCameraCount, 1);
    const VX_ASE_CAMERA_TYPE& camera = r.pCameras[0];
    EXPECT_STREQ(camera.NodeTM.szName, "Camera01");
    EXPECT_STREQ(camera.TargetTM.szName, "Camera01.Target");
    ExpectVec(camera.NodeTM.vPos, 0, -100, 20);
    EXPECT_STREQ(camera.szType, "Target");
    EXPECT_FLOAT_EQ(camera.fNear, 2.0f);
    EXPECT_FLOAT_EQ(camera.fFar, 900.0f);
    EXPECT_FLOAT_EQ(camera.fFOV, 0.8f);
    EXPECT_FLOAT_EQ(camera.fTargetDist, 100.0f);
    // Both camera settings entries of the fixture are read.
    ASSERT_EQ(camera.nSettingsCount, 2);
    EXPECT_EQ(camera.pSettings[1].nTimeValue, 1600);
    EXPECT_FLOAT_EQ(camera.pSettings[1].fFOV, 1.0f);
    EXPECT_FLOAT_EQ(camera.pSettings[1].fFar, 900.0f);
    ASSERT_EQ(camera.Anim.nPosCount, 2);
    EXPECT_FLOAT_EQ(camera.Anim.pPos[1].y, -50.0f);
    // The target animation has its own node name, the target's.
    EXPECT_STREQ(camera.TargetAnim.szNodeName, "Camera01.Target");
    EXPECT_EQ(camera.TargetAnim.nPosCount, 1);
}

TEST(AseReader, CarriageReturnsGiveTheSameRecord) {
    AseFile lf, crlf;
    // The second argument of WriteAse chooses carriage return and line feed line ends when true.
    ASSERT_EQ(lf.Load(vxase::WriteAse(FixtureScene(), false)), 1);
    ASSERT_EQ(crlf.Load(vxase::WriteAse(FixtureScene(), true)), 1);
    // The two exports differ only in their line ends, so the records must match deeply, nested
    // arrays included.
    EXPECT_TRUE(SameRecord(lf.R(), crlf.R()));
    // The comparison sees a difference where there is one.
    lf.R().pGroups[0].pObjects[1].Mesh.pTVertices[2].v += 1.0f;
    EXPECT_FALSE(SameRecord(lf.R(), crlf.R()));
}

// An export of several megabytes, read through the reader's block: a large mesh first, the fixture's
// groups, animations and cameras (read with look-aheads and seeks back) after it. Every line end gives the
// same record.
TEST(AseReader, LargeExportsGiveTheSameRecordWithEveryLineEnd) {
    // The fixture plus a large mesh in front, making the reader go through most of its block
    // before it reaches the fixture's blocks.
    AseScene scene = FixtureScene();
    vxase::AseGeomObject big;
    big.sName = "Big";
    // 60000 vertices whose z is their index, so the last one has z 59999; x and y cycle through 97
    // and 89 values.
    for (int i = 0; i < 60000; ++i)
        big.Mesh.aVertices.push_back({static_cast<float>(i % 97), static_cast<float>(i % 89), static_cast<float>(i)});
    // One face per three vertices: i = 0, 3, …, 59997, which gives 20000 faces, the last being
    // (59997, 59998, 59999).
    for (int i = 0; i + 2 < 60000; i += 3) big.Mesh.aFaces.emplace_back(i, i + 1, i + 2);
    // Inserted at the front so the big mesh is object 0 and everything else follows it in the
    // file.
    scene.aObjects.insert(scene.aObjects.begin(), big);
    const std::string sLF = vxase::WriteAse(scene, false);
    // 4 << 20 is 4194304 bytes, more than 4 MiB.
    ASSERT_GT(sLF.size(), 4u << 20);
    // A copy with carriage returns alone, made by replacing each line feed.
    std::string sCR = sLF;
    for (char& c : sCR)
        if (c == '\n') c = '\r';

    AseFile lf, crlf, cr;
    ASSERT_EQ(lf.Load(sLF), 1);
    // The CRLF export is written again rather than converted, so its size differs from the LF one.
    ASSERT_EQ(crlf.Load(vxase::WriteAse(scene, true)), 1);
    ASSERT_EQ(cr.Load(sCR), 1);
    EXPECT_TRUE(SameRecord(lf.R(), crlf.R()));
    EXPECT_TRUE(SameRecord(lf.R(), cr.R()));
    AseFile small;
    ASSERT_EQ(small.Load(vxase::WriteAse(FixtureScene(), true)), 1);
    // Only the big object is added, so the counts differ by exactly one.
    ASSERT_EQ(lf.R().nObjectCount, small.R().nObjectCount + 1);
    const VX_ASE_MESH_TYPE& mesh = lf.R().pObjects[0].Mesh;
    ASSERT_EQ(mesh.nVertexCount, 60000);
    ASSERT_EQ(mesh.nFaceCount, 20000);
    EXPECT_EQ(mesh.pVertices[59999].z, 59999.0f);
    EXPECT_EQ(mesh.pFaces[19999].c, 59999);
    // What follows the big mesh is read as in the small export.
    EXPECT_EQ(lf.R().nGroupCount, small.R().nGroupCount);
    EXPECT_EQ(lf.R().nCameraCount, small.R().nCameraCount);
    EXPECT_EQ(lf.R().nLightCount, small.R().nLightCount);
}

// A null path, an empty path or a null record gives 3; a path that does not exist gives 23.
TEST(AseReader, ArgumentsAndFiles) {
    VX_ASE_FILE_TYPE record;
    memset(&record, 0, sizeof(record));
    EXPECT_EQ(G_LoadASE(nullptr, &record), 3);
    EXPECT_EQ(G_LoadASE("", &record), 3);
    // With a null record, 3 comes back whatever the path.
    EXPECT_EQ(G_LoadASE("Z:\\tmp\\x.ase", nullptr), 3);
    vxtest::TempDir dir;
    EXPECT_EQ(G_LoadASE(dir.File("missing.ase").c_str(), &record), 23);

    AseFile empty;
    // An empty file is an export with nothing in it: it loads with 1 and every count is 0.
    EXPECT_EQ(empty.Load(""), 1);
    EXPECT_EQ(empty.R().nMaterialCount + empty.R().nObjectCount + empty.R().nGroupCount + empty.R().nLightCount +
                  empty.R().nCameraCount,
              0);
    // Freeing a null record must be accepted.
    G_FreeASE(nullptr);
    G_FreeASE(&record);  // a zeroed record stays zeroed
    VX_ASE_FILE_TYPE zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&record, &zero, sizeof(zero)), 0);
}

// After a full load, one free must leave the record all zeros; the AseFile destructor then frees a
// zeroed record.
TEST(AseReader, FreeReleasesEverythingAndZeroes) {
    AseFile ase;
    ASSERT_EQ(ase.Load(vxase::WriteAse(FixtureScene())), 1);
    G_FreeASE(&ase.R());  // the leak checker sees anything left
    VX_ASE_FILE_TYPE zero;
    memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(memcmp(&ase.R(), &zero, sizeof(zero)), 0);
}

// ---- Unusual and damaged exports.

namespace {

// One export for UnusualAndDamagedExports. sText uses line feeds only; the test turns them into
// each kind of line end. nResult is the expected load code, and fnCheck, where set, checks the
// record after that load; cases expected to give 0 set it to null.
struct Case {
    const char* szName;
    std::string sText;
    int nResult;
    std::function<void(const VX_ASE_FILE_TYPE&)> fnCheck;
};

// Wraps a body in a GEOMOBJECT block with its name; the body's lines must end in line feeds.
std::string Object(const std::string& sName, const std::string& sBody) {
    return "*GEOMOBJECT {\n\t*NODE_NAME \"" + sName + "\"\n" + sBody + "}\n";
}

// Wraps a body in a MESH block.
std::string Mesh(const std::string& sBody) { return "\t*MESH {\n" + sBody + "\t}\n"; }

// The line padded with spaces to the length.
std::string Padded(const std::string& sLine, size_t nLength) { return sLine + std::string(nLength - sLine.size(), ' '); }

// 18 tokens when split at blanks and tabs; the smoothing value "1,2" is one token, and the case
// expects smoothing group 1 and material id 3 from it.
const char* const s_szFace18 =
    "*MESH_FACE 0:    A:    0 B:    1 C:    2 AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1,2 \t*MESH_MTLID 3\n";
// The smoothing value is missing, so this face has 17 tokens; the case expects smoothing 0 and the
// material id still read.
const char* const s_szFace17 =
    "*MESH_FACE 1:    A:    2 B:    1 C:    0 AB:    0 BC:    0 CA:    1\t *MESH_SMOOTHING \t*MESH_MTLID 3\n";

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // The count of 2 wins: the third material is not stored.
    cases.push_back({"material count 2 with three materials",
                     "*MATERIAL_LIST {\n*MATERIAL_COUNT 2\n*MATERIAL 0 {\n*MATERIAL_NAME \"a\"\n}\n"
                     "*MATERIAL 1 {\n*MATERIAL_NAME \"b\"\n}\n*MATERIAL 2 {\n*MATERIAL_NAME \"c\"\n}\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.nMaterialCount, 2);
                         EXPECT_STREQ(r.pMaterials[0].szName, "a");
                         EXPECT_STREQ(r.pMaterials[1].szName, "b");
                     }});
    // A sub-material is skipped with everything nested in it, so the child's shine 0.9 and bitmap
    // "leak.tga" never reach the parent, while the class line after the sub-material still does.
    cases.push_back({"sub-materials with nested blocks",
                     "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*MATERIAL_NAME \"parent\"\n"
                     "*MATERIAL_SHINE 0.25\n*MAP_DIFFUSE {\n*BITMAP \"parent.tga\"\n}\n"
                     "*SUBMATERIAL 0 {\n*MATERIAL_NAME \"child\"\n*MAP_DIFFUSE {\n*BITMAP \"child.tga\"\n}\n"
                     "*SUBMATERIAL 0 {\n*MATERIAL_NAME \"grandchild\"\n}\n*MATERIAL_SHINE 0.9\n"
                     "*BITMAP \"leak.tga\"\n}\n*MATERIAL_CLASS \"after\"\n}\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.nMaterialCount, 1);
                         EXPECT_STREQ(r.pMaterials[0].szName, "parent");
                         EXPECT_STREQ(r.pMaterials[0].szClass, "after");
                         EXPECT_FLOAT_EQ(r.pMaterials[0].fShine, 0.25f);
                         EXPECT_STREQ(r.pMaterials[0].aMaps[0].szBitmap, "parent.tga");
                     }});
    // Only the diffuse map is stored: the ambient map's bitmap and tiling go nowhere, and the
    // diffuse tiling stays 0 because its own block gave none.
    cases.push_back({"other map blocks store nothing",
                     "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*MAP_DIFFUSE {\n*BITMAP \"d.tga\"\n}\n"
                     "\t\t*MAP_AMBIENT {\n*BITMAP \"ambient.tga\"\n*UVW_U_TILING 7.0\n}\n}\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         EXPECT_STREQ(r.pMaterials[0].aMaps[0].szBitmap, "d.tga");
                         EXPECT_FLOAT_EQ(r.pMaterials[0].aMaps[0].fUTiling, 0.0f);
                     }});
    // The quoted paths lose their folders, the unquoted one keeps its backslash, and a
    // 70-character name comes back as its first 63 characters.
    cases.push_back(
        {"bitmap names",
         "*MATERIAL_LIST {\n*MATERIAL_COUNT 4\n"
         "*MATERIAL 0 {\n*MAP_DIFFUSE {\n*BITMAP \"wall.tga\"\n}\n}\n"
         "*MATERIAL 1 {\n*MAP_DIFFUSE {\n*BITMAP textures\\wall.tga\n}\n}\n"
         "*MATERIAL 2 {\n*MAP_DIFFUSE {\n*BITMAP \"..\\maps\\floor.tga\"\n}\n}\n"
         "*MATERIAL 3 {\n*MAP_DIFFUSE {\n*BITMAP " +
             std::string(66, 'n') + ".tga\n}\n}\n}\n",
         1, [](const VX_ASE_FILE_TYPE& r) {
             EXPECT_STREQ(r.pMaterials[0].aMaps[0].szBitmap, "wall.tga");
             EXPECT_STREQ(r.pMaterials[1].aMaps[0].szBitmap, "textures\\wall.tga");
             EXPECT_STREQ(r.pMaterials[2].aMaps[0].szBitmap, "floor.tga");
             EXPECT_EQ(std::string(r.pMaterials[3].aMaps[0].szBitmap), std::string(63, 'n'));
         }});
    // The quotes and the spaces around the scene file name go. An ambient line with one value
    // stores nothing, while the background's two values are stored. A flag line without a value
    // sets the flag, an unquoted shading value keeps its trailing blanks, and a class of 70
    // characters is not stored at all.
    cases.push_back({"texts, flags and short triples",
                     "*SCENE_FILENAME  \"my scene.max\"  \n*SCENE_AMBIENT_STATIC 0.5\n"
                     "*SCENE_BACKGROUND_STATIC 0.5 0.25\n"
                     "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*MATERIAL_TWOSIDED\n"
                     "*MATERIAL_SHADING Phong \t\n*MATERIAL_CLASS " +
                         std::string(70, 'c') + "\n}\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         EXPECT_STREQ(r.szSceneFile, "my scene.max");
                         ExpectVec(r.vAmbient, 0, 0, 0);
                         ExpectVec(r.vBackground, 0.5f, 0.25f, 0.0f);  // the missing third stays as it was
                         EXPECT_TRUE(r.pMaterials[0].bTwoSided);
                         EXPECT_STREQ(r.pMaterials[0].szShading, "Phong \t");
                         EXPECT_STREQ(r.pMaterials[0].szClass, "");  // too long: left as it was
                     }});
    // The third face line has only its A, B and C values, too few tokens to be read, so that face
    // stays zeroed while the count stays 3.
    cases.push_back({"faces of 18 and 17 tokens and of a wrong count",
                     Object("f", Mesh("*MESH_NUMFACES 3\n*MESH_FACE_LIST {\n" + std::string(s_szFace18) + s_szFace17 +
                                      "*MESH_FACE 2:    A:    1 B:    1 C:    1\n}\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_MESH_TYPE& m = r.pObjects[0].Mesh;
                         ASSERT_EQ(m.nFaceCount, 3);
                         EXPECT_EQ(m.pFaces[0].a, 0);
                         EXPECT_EQ(m.pFaces[0].b, 1);
                         EXPECT_EQ(m.pFaces[0].c, 2);
                         EXPECT_TRUE(m.pFaces[0].bEdgeAB && m.pFaces[0].bEdgeBC && !m.pFaces[0].bEdgeCA);
                         EXPECT_EQ(m.pFaces[0].nSmoothingGroup, 1);
                         EXPECT_EQ(m.pFaces[0].nMaterialId, 3);
                         EXPECT_EQ(m.pFaces[1].a, 2);
                         EXPECT_EQ(m.pFaces[1].nSmoothingGroup, 0);
                         EXPECT_EQ(m.pFaces[1].nMaterialId, 3);
                         EXPECT_EQ(m.pFaces[2].a + m.pFaces[2].b + m.pFaces[2].c, 0);
                     }});
    // A smoothing token of over 200 digits must neither fail the load nor lose the face.
    cases.push_back({"a very long smoothing list",
                     Object("s", Mesh("*MESH_NUMFACES 1\n*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 "
                                      "CA: 1 *MESH_SMOOTHING " +
                                      std::string(200, '7') + ",1 *MESH_MTLID 0\n}\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) { EXPECT_EQ(r.pObjects[0].Mesh.nFaceCount, 1); }});
    // The normals fill the face array in the order their lines come: the three vertex normals go
    // to slots 0, 1 and 2 whatever index they carry, and the lines for a second face beyond the
    // count are dropped.
    cases.push_back({"normals land in line order",
                     Object("n", Mesh("*MESH_NUMFACES 1\n*MESH_NORMALS {\n*MESH_FACENORMAL 0 0 0 1\n"
                                      "*MESH_VERTEXNORMAL 9 1 0 0\n*MESH_VERTEXNORMAL 4 0 1 0\n"
                                      "*MESH_VERTEXNORMAL 7 0 0 -1\n*MESH_FACENORMAL 1 1 1 1\n"
                                      "*MESH_VERTEXNORMAL 1 1 1 1\n}\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_MESH_TYPE& m = r.pObjects[0].Mesh;
                         ASSERT_EQ(m.nFaceCount, 1);  // the face array is made by the normals
                         ExpectVec(m.pFaces[0].vFaceNormal, 0, 0, 1);
                         ExpectVec(m.pFaces[0].aVertexNormals[0], 1, 0, 0);
                         ExpectVec(m.pFaces[0].aVertexNormals[1], 0, 1, 0);
                         ExpectVec(m.pFaces[0].aVertexNormals[2], 0, 0, -1);
                     }});
    // Four vertices are declared and two listed; the second line has too few values and stays
    // zeroed, as do the unlisted ones. The second texture vertex, beyond the count of 1, is
    // dropped.
    cases.push_back({"counts larger and smaller than their lists",
                     Object("c", Mesh("*MESH_NUMVERTEX 4\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 2 3\n"
                                      "*MESH_VERTEX 1 4 5\n}\n*MESH_NUMTVERTEX 1\n*MESH_TVERTLIST {\n"
                                      "*MESH_TVERT 0 0.5 0.25 0\n*MESH_TVERT 1 9 9 9\n}\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_MESH_TYPE& m = r.pObjects[0].Mesh;
                         ASSERT_EQ(m.nVertexCount, 4);
                         ExpectVec(m.pVertices[0], 1, 2, 3);
                         ExpectVec(m.pVertices[1], 0, 0, 0);  // a point of 4 tokens
                         ExpectVec(m.pVertices[3], 0, 0, 0);
                         ASSERT_EQ(m.nTVertexCount, 1);
                         EXPECT_FLOAT_EQ(m.pTVertices[0].u, 0.5f);
                     }});
    // A count alone allocates nothing: the vertex count and the texture face count stay 0 with a
    // null array. The face list without its count is skipped, and the line after it is still read.
    cases.push_back({"a count without its list and a list without its count",
                     Object("w", Mesh("*MESH_NUMVERTEX 8\n*MESH_NUMTVFACES 2\n*MESH_FACE_LIST {\n" +
                                      std::string(s_szFace18) + "}\n*TIMEVALUE 5\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_MESH_TYPE& m = r.pObjects[0].Mesh;
                         EXPECT_EQ(m.nVertexCount, 0);
                         EXPECT_EQ(m.pVertices, nullptr);
                         EXPECT_EQ(m.nTFaceCount, 0);
                         EXPECT_EQ(m.nFaceCount, 0);  // the list was skipped whole
                         EXPECT_EQ(m.nTimeValue, 5);
                     }});
    // Counts given after their list leave the stored counts alone, and the 120 empty lines inside
    // the normals block do not keep its one normal from face 0.
    cases.push_back({"a count that changes after its list",
                     Object("d", Mesh("*MESH_NUMVERTEX 1\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 1 1\n}\n"
                                      "*MESH_NUMVERTEX 50\n*MESH_NUMFACES 1\n*MESH_FACE_LIST {\n" +
                                      std::string(s_szFace18) + "}\n*MESH_NUMFACES 40\n*MESH_NORMALS {\n" +
                                      std::string(120, '\n') + "*MESH_FACENORMAL 0 0 1 0\n}\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_MESH_TYPE& m = r.pObjects[0].Mesh;
                         EXPECT_EQ(m.nVertexCount, 1);
                         EXPECT_EQ(m.nFaceCount, 1);
                         ExpectVec(m.pFaces[0].vFaceNormal, 0, 1, 0);
                     }});
    // A second vertex list, a second mesh block, a second animation and a second light animation
    // each replace what the first one read, so only the last values remain.
    cases.push_back({"second blocks of the same kind replace the first",
                     Object("t", Mesh("*MESH_NUMVERTEX 2\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 1 1\n}\n"
                                      "*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 2 2 2\n}\n") +
                                     Mesh("*MESH_NUMVERTEX 1\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 3 3 3\n}\n") +
                                     "*TM_ANIMATION {\n*CONTROL_POS_TRACK {\n*CONTROL_POS_SAMPLE 0 1 1 1\n"
                                     "*CONTROL_POS_SAMPLE 160 1 1 1\n}\n}\n*TM_ANIMATION {\n*CONTROL_POS_TRACK {\n"
                                     "*CONTROL_POS_SAMPLE 320 2 2 2\n}\n}\n") +
                         "*LIGHTOBJECT {\n*LIGHT_ANIMATION {\n*LIGHT_SETTINGS {\n*TIMEVALUE 1\n}\n}\n"
                         "*LIGHT_ANIMATION {\n*LIGHT_SETTINGS {\n*TIMEVALUE 2\n}\n}\n*TM_ANIMATION {\n"
                         "*CONTROL_POS_TRACK {\n*CONTROL_POS_SAMPLE 0 1 1 1\n}\n}\n*TM_ANIMATION {\n"
                         "*CONTROL_POS_TRACK {\n*CONTROL_POS_SAMPLE 9 1 1 1\n}\n}\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_OBJECT_TYPE& o = r.pObjects[0];
                         ASSERT_EQ(o.Mesh.nVertexCount, 1);
                         ExpectVec(o.Mesh.pVertices[0], 3, 3, 3);
                         ASSERT_EQ(o.Anim.nPosCount, 1);
                         EXPECT_EQ(o.Anim.pPos[0].nTick, 320);
                         ASSERT_EQ(r.pLights[0].nSettingsCount, 1);
                         EXPECT_EQ(r.pLights[0].pSettings[0].nTimeValue, 2);
                         ASSERT_EQ(r.pLights[0].Anim.nPosCount, 1);
                         EXPECT_EQ(r.pLights[0].Anim.pPos[0].nTick, 9);
                     }});
    // A list read while its count is 0 stores nothing, and the face count declared after it has no
    // list, so no faces are made.
    cases.push_back({"a vertex list while the count is 0",
                     Object("z", Mesh("*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 1 1\n}\n*MESH_NUMFACES 7\n")), 1,
                     [](const VX_ASE_FILE_TYPE& r) {
                         EXPECT_EQ(r.pObjects[0].Mesh.nVertexCount, 0);
                         EXPECT_EQ(r.pObjects[0].Mesh.nFaceCount, 0);  // declared but never listed
                     }});
    // Rotation samples with missing values still make keys, three of them, and Bezier position
    // keys are not read as position samples.
    cases.push_back({"rotation samples with missing values",
                     Object("r", "*TM_ANIMATION {\n*CONTROL_ROT_TRACK {\n*CONTROL_ROT_SAMPLE 0 1 0\n"
                                 "*CONTROL_ROT_SAMPLE 160 0 1 0\n*CONTROL_ROT_SAMPLE 320 0 0 1 0.5\n}\n"
                                 "*CONTROL_POS_BEZIER {\n*CONTROL_BEZIER_POS_KEY 0 1 1 1\n}\n}\n"),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_TM_ANIMATION_TYPE& a = r.pObjects[0].Anim;
                         ASSERT_EQ(a.nRotCount, 3);
                         EXPECT_EQ(a.nPosCount, 0);
                         EXPECT_FLOAT_EQ(a.pRot[0].fAngle, 1.0f);
                         EXPECT_FLOAT_EQ(a.pRot[0].x + a.pRot[0].y + a.pRot[0].z, 0.0f);
                         EXPECT_FLOAT_EQ(a.pRot[1].fAngle, 0.0f);
                         EXPECT_FLOAT_EQ(a.pRot[1].y, 1.0f);
                         EXPECT_FLOAT_EQ(a.pRot[2].fAngle, 0.5f);
                     }});
    // A property line with more or fewer values than it takes is ignored: cast shadow stays off
    // and the material reference stays 0.
    cases.push_back({"properties need their token count",
                     Object("p", "*PROP_CASTSHADOW 1 1\n*PROP_RECVSHADOW 1\n*MATERIAL_REF\n"), 1,
                     [](const VX_ASE_FILE_TYPE& r) {
                         EXPECT_FALSE(r.pObjects[0].bCastShadow);
                         EXPECT_TRUE(r.pObjects[0].bRecvShadow);
                         EXPECT_EQ(r.pObjects[0].nMaterialRef, 0);
                     }});
    // The node named with ".Target" lands in TargetTM although it comes first. "Raytraced" leaves
    // shadows off and "On" turns them on.
    cases.push_back({"light shadows and target order",
                     "*LIGHTOBJECT {\n*NODE_TM {\n*NODE_NAME \"Spot.Target\"\n*TM_POS 1 2 3\n}\n"
                     "*NODE_TM {\n*NODE_NAME \"Spot\"\n*TM_POS 4 5 6\n}\n*LIGHT_SHADOWS Raytraced\n}\n"
                     "*LIGHTOBJECT {\n*LIGHT_SHADOWS On\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.nLightCount, 2);
                         ExpectVec(r.pLights[0].TargetTM.vPos, 1, 2, 3);
                         ExpectVec(r.pLights[0].NodeTM.vPos, 4, 5, 6);
                         EXPECT_FALSE(r.pLights[0].bShadows);
                         EXPECT_TRUE(r.pLights[1].bShadows);
                     }});
    // A settings block nested inside another adds no entry. A time value read before the camera's
    // settings block is not put in the entry, and the camera-level FOV after the animation block
    // goes to the camera itself.
    cases.push_back({"too many settings entries",
                     "*LIGHTOBJECT {\n*LIGHT_ANIMATION {\n*LIGHT_SETTINGS {\n*TIMEVALUE 1\n"
                     "*LIGHT_SETTINGS {\n*TIMEVALUE 2\n*LIGHT_SETTINGS {\n*LIGHT_INTENS 9\n}\n}\n}\n}\n}\n"
                     "*CAMERAOBJECT {\n*CAMERA_ANIMATION {\n*TIMEVALUE 7\n*CAMERA_SETTINGS {\n*CAMERA_FOV 0.5\n"
                     "*CAMERA_SETTINGS {\n*CAMERA_FOV 0.6\n}\n}\n}\n*CAMERA_FOV 0.9\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.pLights[0].nSettingsCount, 1);
                         EXPECT_EQ(r.pLights[0].pSettings[0].nTimeValue, 1);
                         ASSERT_EQ(r.pCameras[0].nSettingsCount, 1);
                         EXPECT_EQ(r.pCameras[0].pSettings[0].nTimeValue, 0);
                         EXPECT_FLOAT_EQ(r.pCameras[0].pSettings[0].fFOV, 0.5f);
                         EXPECT_FLOAT_EQ(r.pCameras[0].fFOV, 0.9f);
                     }});
    // Only the outermost group is kept; the groups inside it are skipped with their objects and
    // helpers. A light inside the group is not stored, and a helper outside any group is lost,
    // while a top-level object is kept.
    cases.push_back({"nested groups are skipped whole",
                     "*GROUP \"outer\" {\n*GROUP \"inner\" {\n*GROUP \"innermost\" {\n}\n" + Object("inner1", "") +
                         "*HELPEROBJECT {\n*NODE_NAME \"h\"\n}\n}\n" +
                         "*HELPEROBJECT {\n*NODE_NAME \"d\"\n*HELPER_CLASS \"Dummy\"\n}\n" + Object("outer1", "") +
                         "*LIGHTOBJECT {\n}\n}\n" + Object("top", "") + "*HELPEROBJECT {\n*NODE_NAME \"lost\"\n}\n",
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.nGroupCount, 1);
                         ASSERT_EQ(r.nObjectCount, 1);
                         EXPECT_STREQ(r.pObjects[0].szName, "top");
                         EXPECT_EQ(r.nLightCount, 0);
                         const VX_ASE_GROUP_TYPE& g = r.pGroups[0];
                         ASSERT_EQ(g.nObjectCount, 1);
                         ASSERT_EQ(g.nHelperCount, 1);
                         EXPECT_STREQ(g.pObjects[0].szName, "outer1");
                         EXPECT_STREQ(g.pHelpers[0].szName, "d");
                     }});
    // An object nested in a light block is skipped with the light; it does not turn up among the
    // scene's objects.
    cases.push_back({"an object inside a light is not a ghost",
                     "*LIGHTOBJECT {\n" + Object("hidden", "") + "}\n" + Object("seen", ""), 1,
                     [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.nObjectCount, 1);
                         EXPECT_STREQ(r.pObjects[0].szName, "seen");
                     }});
    // The overlong parent line is dropped with its brace, so no block opens and the shadow
    // property after it still belongs to the object.
    cases.push_back({"an overlong line is dropped whole",
                     Object("long", "*NODE_PARENT " + std::string(1500, 'x') + " {\n*PROP_CASTSHADOW 1\n"), 1,
                     [](const VX_ASE_FILE_TYPE& r) {
                         EXPECT_STREQ(r.pObjects[0].szParent, "");
                         EXPECT_TRUE(r.pObjects[0].bCastShadow);
                     }});
    // The overlong first vertex line is dropped whole, and the next lines move up a slot because
    // vertices land in line order. Lines of 1022 and 1023 characters are read, and the fourth slot
    // stays zero.
    cases.push_back({"overlong lines go whole, lines of 1022 and 1023 characters stay",
                     Object("v", Mesh("*MESH_NUMVERTEX 4\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 2 3" +
                                      std::string(1100, ' ') + "9\n*MESH_VERTEX 1 4 5 6\n" +
                                      Padded("*MESH_VERTEX 2 7 8 9", 1022) + "\n" +
                                      Padded("*MESH_VERTEX 3 1 1 1", 1023) + "\n}\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         const VX_ASE_MESH_TYPE& m = r.pObjects[0].Mesh;
                         ASSERT_EQ(m.nVertexCount, 4);
                         ExpectVec(m.pVertices[0], 4, 5, 6);
                         ExpectVec(m.pVertices[1], 7, 8, 9);
                         ExpectVec(m.pVertices[2], 1, 1, 1);
                         ExpectVec(m.pVertices[3], 0, 0, 0);
                     }});
    // The lines counted when blocks are sized and the lines read into them must be the same: an
    // overlong material line, an overlong object opening and one after a NUL count for nothing,
    // while an opening padded to 1023 characters does.
    cases.push_back({"the counting and material passes see the same lines as the object pass",
                     "*MATERIAL_COUNT 1\n*MATERIAL 0 {\n\t*MATERIAL_SHINE" + std::string(1100, ' ') +
                         "0.5\n\t*MATERIAL_TRANSPARENCY 0.25\n}\n*GEOMOBJECT" + std::string(1100, ' ') + "{\n}\n" +
                         std::string(1, '\0') + "*GEOMOBJECT {\n}\n" + Padded("*GEOMOBJECT {", 1023) +
                         "\n\t*NODE_NAME \"kept\"\n}\n" + Object("o", ""),
                     1, [](const VX_ASE_FILE_TYPE& r) {
                         ASSERT_EQ(r.nMaterialCount, 1);
                         EXPECT_FLOAT_EQ(r.pMaterials[0].fShine, 0.0f);  // its line is overlong
                         EXPECT_FLOAT_EQ(r.pMaterials[0].fTransparency, 0.25f);
                         // An overlong opening line and one after a NUL open nothing; 1023 characters do.
                         ASSERT_EQ(r.nObjectCount, 2);
                         EXPECT_STREQ(r.pObjects[0].szName, "kept");
                         EXPECT_STREQ(r.pObjects[1].szName, "o");
                     }});
    // The cases from here to the last expect 0: negative or absurd counts refuse the whole load,
    // also inside a group and for the normals' face array.
    cases.push_back({"negative material count", "*MATERIAL_COUNT -1\n*MATERIAL 0 {\n}\n", 0, nullptr});
    cases.push_back({"absurd material count", "*MATERIAL_COUNT 2000000000\n*MATERIAL 0 {\n}\n", 0, nullptr});
    cases.push_back({"negative vertex count",
                     Object("v", Mesh("*MESH_NUMVERTEX -3\n*MESH_VERTEX_LIST {\n*MESH_VERTEX 0 1 1 1\n}\n")), 0,
                     nullptr});
    cases.push_back({"absurd face count",
                     "*GROUP {\n" +
                         Object("g", Mesh("*MESH_NUMFACES 100000000\n*MESH_FACE_LIST {\n" + std::string(s_szFace18) +
                                          "}\n")) +
                         "}\n",
                     0, nullptr});
    cases.push_back({"absurd face count for the normals",
                     Object("n", Mesh("*MESH_NUMFACES 99999999\n*MESH_NORMALS {\n*MESH_FACENORMAL 0 0 0 1\n}\n")), 0,
                     nullptr});
    // A count alone allocates nothing, so even a huge one loads with 1 and leaves the count at 0.
    cases.push_back({"a count without its list is not absurd", Object("a", Mesh("*MESH_NUMTVERTEX 2000000000\n")),
                     1, [](const VX_ASE_FILE_TYPE& r) { EXPECT_EQ(r.pObjects[0].Mesh.nTVertexCount, 0); }});
    return cases;
}

}  // namespace

// Each case is loaded three times, once with each line end, and the same code and checks must hold
// each time.
TEST(AseReader, UnusualAndDamagedExports) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.szName);
        // Lines ending in a line feed, in carriage return and line feed, or in a carriage return alone.
        for (const char* szEnd : {"\n", "\r\n", "\r"}) {
            std::string sText;
            // Only line feeds are replaced, so a carriage return followed by a line feed becomes
            // two characters and the padded lengths exclude both.
            for (char ch : c.sText) sText += ch == '\n' ? std::string(szEnd) : std::string(1, ch);
            AseFile ase;
            // The failure message names the line end in use.
            ASSERT_EQ(ase.Load(sText), c.nResult) << (szEnd[0] == '\n' ? "LF" : szEnd[1] ? "CR LF" : "CR");
            if (c.fnCheck) c.fnCheck(ase.R());
        }
    }
}

TEST(AseReader, TruncationAtEveryKindOfLine) {
    // Cut after a line and in the middle of the next one, wherever the kind of line (its first word)
    // changes: the first and the last line of each run of alike lines (vertex, face and key lists), every
    // line between runs and every closing brace (each ends another block). The lines inside a run are
    // read as their neighbours are.
    const std::string sText = vxase::WriteAse(FixtureScene());
    std::vector<size_t> aLineEnds;
    std::vector<std::string> aKinds;
    // The default WriteAse output ends its lines with a line feed, so the lines are split there.
    // Each line's kind is its first word after leading blanks, and each end is stored as the
    // offset just past its line feed.
    for (size_t nStart = 0, nEnd; (nEnd = sText.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        const size_t nWord = sText.find_first_not_of(" \t", nStart);
        aKinds.push_back(sText.substr(nWord, sText.find_first_of(" \t\r\n", nWord) - nWord));
        aLineEnds.push_back(nEnd + 1);
    }
    ASSERT_GT(aLineEnds.size(), 300u);
    AseFile ase;
    size_t nCuts = 0;
    for (size_t i = 0; i < aLineEnds.size(); ++i) {
        // A line is cut at if it is the first or last line, a closing brace, or differs in kind
        // from the line before or after; a line inside a run of alike lines is skipped.
        const bool bRunEdge = i == 0 || i + 1 == aLineEnds.size() || aKinds[i] == "}" || aKinds[i] != aKinds[i - 1] ||
                              aKinds[i] != aKinds[i + 1];
        if (!bRunEdge) continue;
        ++nCuts;
        // Two cuts per chosen line: right after its line end, and five characters into the next
        // line, kept within the text's size.
        for (size_t nLength : {aLineEnds[i], std::min(sText.size(), aLineEnds[i] + 5)}) {
            const int nResult = ase.Load(sText.substr(0, nLength));
            // A truncated export is still read as far as it goes and gives 1.
            ASSERT_EQ(nResult, 1) << nLength;
        }
    }
    EXPECT_GT(nCuts, 100u);
    // The same AseFile, after all the truncated loads, still reads the whole export, down to both
    // camera settings entries at its end.
    EXPECT_EQ(ase.Load(sText), 1);
    EXPECT_EQ(ase.R().pCameras[0].nSettingsCount, 2);
}
