// ASE to V3D conversion: an export converted to a V3D file and loaded back, the back-to-front order under
// textures with alpha, and the refusals with their log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/vxc_log.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d.h"
#include "tools/ase/ase_writer.h"
#include "tests/common/test_util.h"

namespace {

using vxase::AseScene;

// The system's form of a POSIX path (the file system is drive Z:).
std::string WinPath(const std::string& sPosix) {
    // Prefixes the drive and turns each slash into a backslash, so "/tmp/d/scene.ase" becomes
    // "Z:\tmp\d\scene.ase"; the tests pass this form and the bare POSIX form to show that the
    // converter accepts both.
    std::string s = "Z:" + sPosix;
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// The first lines every conversion logs.
const char* const s_szLoadAnalyze = "Loading ASE...\r\nAnalyzing ASE...\r\n";

// A TGA header (and a few pixel bytes) of the given image type and depth.
std::string TgaBytes(int nBits, int nType = 2) {
    // Bytes 2, 12, 14 and 16 of the 18-byte TGA header hold the image type, the width, the height
    // and the bits per pixel; everything else stays zero, so there is no image ID and no colour
    // map.
    std::string s(18, '\0');
    s[2] = static_cast<char>(nType);
    s[12] = 2;  // 2 x 2
    s[14] = 2;
    s[16] = static_cast<char>(nBits);
    // Four pixels of nBits / 8 bytes each: 16 bytes at 32 bits, 12 at 24 and 4 at 8.
    s.append(static_cast<size_t>(4 * nBits / 8), '\x7f');
    return s;
}

// Each test gets one temporary folder, one log and one scene; tests read the log through Log() and
// the scene through String() and its raw fields.
class AseConvert : public ::testing::Test {
protected:
    // Zeroing the scene gives zero counts and null pointers, so the free in the first Convert
    // call, or in the destructor, starts from an empty scene.
    AseConvert() { memset(&m_Scene, 0, sizeof(m_Scene)); }
    // Frees whatever the last conversion or load left in m_Scene.
    ~AseConvert() override { G_V3DFreeScene(&m_Scene); }

    // Writes the export as scene.ase and converts it into m_Scene.
    int Convert(const std::string& sText) {
        // Frees the previous result and clears the log first, so a test that converts in a loop
        // sees only the current conversion's lines and arrays.
        G_V3DFreeScene(&m_Scene);
        m_Log.ClearText();
        // ASSERT_* cannot be used in a function that returns int, hence EXPECT; a failed write
        // still fails the test.
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("scene.ase"), sText));
        // Always passes the drive-letter form of the path; the result is the converter's own code
        // (1 for success and 0 for a refusal in these tests).
        return G_ASEToV3DMem(AsePath().c_str(), &m_Scene, &m_Log);
    }
    // The scene is rendered as export text first, so built scenes go through the same reader as a
    // file on disk.
    int Convert(const AseScene& scene) { return Convert(vxase::WriteAse(scene)); }

    std::string AsePath() const { return WinPath(m_Dir.File("scene.ase")); }
    std::string Log() const { return m_Log.GetTextCStr(); }
    // Returns "(none)" for an index outside the string table, such as -1, so a bad index fails the
    // comparison instead of reading out of range.
    const char* String(int32_t n) const {
        return n >= 0 && n < m_Scene.nStringCount ? m_Scene.pStrings[n].szText : "(none)";
    }

    // Holds the export, the textures and the V3D files of one test.
    vxtest::TempDir m_Dir;
    // Collects the converter's lines, each ended by "\r\n".
    CLog m_Log;
    // Filled by the converter or by G_V3DLoadScene and released by G_V3DFreeScene.
    VX_V3D_SCENE_TYPE m_Scene;
};

// Compares each component within 1e-5; szWhat labels the failure.
void ExpectVec(const VX_V3D_VECTOR3_TYPE& v, float x, float y, float z, const char* szWhat = "") {
    EXPECT_NEAR(v.x, x, 1e-5f) << szWhat;
    EXPECT_NEAR(v.y, y, 1e-5f) << szWhat;
    EXPECT_NEAR(v.z, z, 1e-5f) << szWhat;
}

// Checks the frame exactly and the three values within 1e-5.
void ExpectKey(const VX_VECTOR_KEY_TYPE& k, int32_t nFrame, float x, float y, float z) {
    EXPECT_EQ(k.nFrame, nFrame);
    EXPECT_NEAR(k.x, x, 1e-5f);
    EXPECT_NEAR(k.y, y, 1e-5f);
    EXPECT_NEAR(k.z, z, 1e-5f);
}

// nMaterial indexes the export's material list; the converter renumbers the materials it keeps, so
// the V3D index can differ.
vxase::AseGeomObject MeshObject(const std::string& sName, const vxase::AseMesh& mesh, int nMaterial) {
    vxase::AseGeomObject object;
    object.sName = sName;
    object.Mesh = mesh;
    object.nMaterialRef = nMaterial;
    return object;
}

// Two triangles meeting at right angles along the edge from (0, 0, 0) to (0, 1, 0).
vxase::AseMesh CornerMesh() {
    // Face 0 lies in the plane z = 0 and face 1 in the plane x = 0; vertices 0 and 2 belong to
    // both.
    vxase::AseMesh mesh;
    mesh.aVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    mesh.aFaces = {vxase::AseFace(0, 1, 2), vxase::AseFace(0, 2, 3)};
    // One texture face per face, as the mapping checks require.
    mesh.aTVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.aTFaces = {{0, 1, 2}, {0, 2, 3}};
    return mesh;
}

// The export converted end to end: three materials (one unused), a quad, a box with animation, a
// corner, a dummy group with two crates, a light with a target and two cameras.
AseScene ConvertFixture() {
    AseScene scene;
    // Arrives as nLastFrame 50.
    scene.nLastFrame = 50;
    scene.vBackground = {0.1f, 0.2f, 0.3f};
    scene.vAmbient = {0.4f, 0.5f, 0.6f};

    vxase::AseMaterial brick;
    brick.sName = "Brick";
    brick.vDiffuse = {0.25f, 0.5f, 0.75f};
    brick.vSpecular = {0.5f, 0.5f, 0.5f};
    // A transparency of 0.25 comes out as an opacity of 0.75.
    brick.fTransparency = 0.25f;
    brick.bTwoSided = true;
    vxase::AseMap map;
    // The drive, the folder and the case are dropped: the string table holds "brick_wall.tga".
    map.sBitmap = "C:\\Art\\Brick_Wall.TGA";
    map.fAmount = 0.75f;
    map.fUOffset = 0.125f;
    // Only the V tiling is set; the U tiling keeps the writer's default and reads back as 1.
    map.fVTiling = 4.0f;
    map.fAngle = 0.5f;
    map.fBlur = 2.0f;
    brick.aMaps = {map};
    // No object refers to this material, so the conversion leaves it out and "Plain" becomes V3D
    // material 1.
    vxase::AseMaterial unused;
    unused.sName = "Unused";
    vxase::AseMaterial plain;
    plain.sName = "Plain";
    scene.aMaterials = {brick, unused, plain};

    vxase::AseGeomObject quad = MeshObject("Quad_A", vxase::AseQuadMesh(1), 0);
    // Position (1, 2, 3) in the export's axes becomes the pivot (1, 3, -2) in the engine's, by (x,
    // y, z) to (x, z, -y).
    quad.NodeTM.At(1, 2, 3);
    vxase::AseGeomObject cube = MeshObject("Cube_B", vxase::AseBoxMesh(1), 2);
    cube.NodeTM.vScale = {2, 2, 2};
    cube.NodeTM.vRotAxis = {0, 0, 1};
    // Position samples at ticks 0 and 480 become frames 0 and 3 at 160 ticks per frame.
    cube.Anim.aPos = {{0, {1, 2, 3}}, {480, {4, 5, 6}}};
    // The only rotation sample is at tick 480, so the converter puts an identity key at frame 0 in
    // front of it.
    cube.Anim.aRot = {{480, {0, 0, 1}, 0.5f}};
    // Tick 320 is frame 2; the sample is divided by the node scale (2, 2, 2).
    cube.Anim.aScale = {{320, {2, 4, 6}}};
    // Corner_C also refers to "Plain", so two objects share V3D material 1.
    scene.aObjects = {quad, cube, MeshObject("Corner_C", CornerMesh(), 2)};

    vxase::AseGroup group;
    group.sName = "Crates";
    vxase::AseHelper dummy;
    dummy.sName = "Crate_Dummy";
    dummy.NodeTM.At(0, 0, 5);
    // Ticks 0 and 800 are frames 0 and 5; both crates take these keys.
    dummy.Anim.aPos = {{0, {0, 0, 5}}, {800, {0, 0, 10}}};
    group.aHelpers = {dummy};
    // Grouped objects come after the top-level ones in the strings and in the object list, as V3D
    // objects 3 and 4.
    group.aObjects = {MeshObject("Crate_1", vxase::AseQuadMesh(1), 0), MeshObject("Crate_2", vxase::AseQuadMesh(1), 0)};
    scene.aGroups = {group};

    vxase::AseLight light;
    light.sName = "Omni_Light";
    light.NodeTM.At(1, 2, 3);
    // The target is written to the export, yet the converted light keeps a zero target.
    light.TargetTM = vxase::AseNodeTM{};
    light.TargetTM->At(7, 8, 9);
    light.Settings.vColor = {1.0f, 0.5f, 0.25f};
    light.Settings.fIntensity = 0.75f;
    // A falloff of 60 comes back as a spot cutoff of 30.
    light.Settings.fFalloff = 60.0f;
    scene.aLights = {light};

    vxase::AseCamera still;
    still.sName = "Main_Cam";
    still.NodeTM.At(0, -100, 20);
    still.TargetTM = vxase::AseNodeTM{};
    still.TargetTM->At(5, 6, 7);
    // The FOV is given in radians here; the converter stores degrees.
    still.Settings.fFOV = 0.785398f;
    still.Settings.fNear = 2.0f;
    still.Settings.fFar = 500.0f;
    vxase::AseCamera moving;
    moving.sName = "Anim_Cam";
    moving.TargetTM = vxase::AseNodeTM{};
    // Ticks 0 and 1600 give FOV keys at frames 0 and 10.
    moving.aAnimation = {{0, 1.0f, 100.0f, 0.5f, 10.0f}, {1600, 1.0f, 100.0f, 1.0f, 10.0f}};
    moving.Anim.aPos = {{0, {0, 0, 0}}, {800, {1, 2, 3}}};
    // A single target sample at tick 320 gives one target key at frame 2, at (1, 3, -2).
    moving.TargetAnim.aPos = {{320, {1, 2, 3}}};
    scene.aCameras = {still, moving};
    return scene;
}

}  // namespace

TEST_F(AseConvert, ExportToFileAndBack) {
    // The result is written to a file and loaded back, so the V3D writer and reader are checked
    // along with the conversion.
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("level.ase"), vxase::WriteAse(ConvertFixture())));
    const std::string sV3D = WinPath(m_Dir.File("level.v3d"));
    ASSERT_EQ(G_ASEToV3D(WinPath(m_Dir.File("level.ase")).c_str(), sV3D.c_str(), &m_Log), 1);
    // 20 triangles: 2 for the quad, 12 for the box, 2 for the corner and 2 for each crate; 2
    // materials because "Unused" is dropped.
    EXPECT_EQ(Log(), std::string(s_szLoadAnalyze) +
                         "- ASE Information:\r\n-- Strings: 12\r\n-- Materials: 2\r\n-- Objects: 5\r\n"
                         "-- Lights: 1\r\n-- Cameras: 2\r\n-- Total Frame Count: 50\r\n"
                         "-- Total Triangle Count: 20\r\n\r\n"
                         "Building strings...\r\nBuilding materials...\r\nBuilding objects...\r\n"
                         "Building lights...\r\nBuilding cameras...\r\nSearching for opacity maps...\r\n"
                         "Sorting meshes...\r\nSaving V3D...\r\n");
    ASSERT_EQ(G_V3DLoadScene(sV3D.c_str(), &m_Scene), 1);
    const VX_V3D_SCENE_TYPE& s = m_Scene;

    EXPECT_EQ(s.nLastFrame, 50);
    EXPECT_EQ(s.nTriangleCount, 20);
    // Elements 0, 5, 10 and 15 form the diagonal of a 4 x 4 matrix, so this checks for the
    // identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.fRootMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(s.fBackground[2], 0.3f);
    EXPECT_FLOAT_EQ(s.fAmbient[0], 0.4f);

    // Strings: two per used material, then objects (top-level, then grouped), lights, cameras; lower case.
    const std::vector<std::string> aStrings = {"brick",   "brick_wall.tga", "plain",   "",
                                               "quad_a",  "cube_b",         "corner_c", "crate_1",
                                               "crate_2", "omni_light",     "main_cam", "anim_cam"};
    // Twelve strings: four for the two kept materials (a name and a texture each, empty for
    // "Plain"), five objects, one light and two cameras.
    ASSERT_EQ(s.nStringCount, static_cast<int32_t>(aStrings.size()));
    for (size_t i = 0; i < aStrings.size(); ++i) {
        EXPECT_EQ(String(static_cast<int32_t>(i)), aStrings[i]) << i;
        // The length counts the characters only, so the empty texture string has length 0.
        EXPECT_EQ(s.pStrings[i].nLength, aStrings[i].size()) << i;
    }

    ASSERT_EQ(s.nMaterialCount, 2);  // "Unused" is no object's material
    const VX_V3D_MATERIAL_TYPE& brick = s.pMaterials[0];
    EXPECT_EQ(brick.nName, 0);
    // A material's texture name is the string right after its own name.
    EXPECT_EQ(brick.nTexture, 1);
    EXPECT_FLOAT_EQ(brick.fOpacity, 0.75f);
    EXPECT_EQ(brick.bTwoSided, 1);
    EXPECT_FLOAT_EQ(brick.fColor[1], 0.5f);
    // The fourth colour component stays 1 while the opacity of 0.75 is kept in its own field.
    EXPECT_FLOAT_EQ(brick.fColor[3], 1.0f);
    EXPECT_FLOAT_EQ(brick.fSpecular[3], 1.0f);
    EXPECT_FLOAT_EQ(brick.fShininess, 0.0f);
    EXPECT_FLOAT_EQ(brick.fTexAmount, 0.75f);
    EXPECT_FLOAT_EQ(brick.fTexBlur, 2.0f);
    EXPECT_FLOAT_EQ(brick.fTexAngle, 0.5f);
    EXPECT_FLOAT_EQ(brick.fTexOffsetU, 0.125f);
    EXPECT_FLOAT_EQ(brick.fTexTilingU, 1.0f);
    EXPECT_FLOAT_EQ(brick.fTexTilingV, 4.0f);
    EXPECT_EQ(s.pMaterials[1].nName, 2);
    EXPECT_EQ(s.pMaterials[1].nTexture, -1);

    ASSERT_EQ(s.nObjectCount, 5);
    ASSERT_EQ(s.nMeshCount, 5);
    // The export references 0, 2, 2, 0 and 0 become V3D indices 0, 1, 1, 0 and 0 once "Unused" is
    // dropped.
    const int32_t aMaterials[5] = {0, 1, 1, 0, 0};
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(s.pObjects[k].nName, 4 + k);
        // Each object has its own mesh, in object order.
        EXPECT_EQ(s.pObjects[k].nMesh, k);
        EXPECT_EQ(s.pObjects[k].nMaterial, aMaterials[k]);
    }

    // The quad: two coplanar triangles unrolled into six vertices in engine axes, one normal for all.
    const VX_V3D_MESH11& quad = s.pMeshes[0];
    EXPECT_EQ(quad.nKind, 2);
    EXPECT_EQ(quad.nTriangleCount, 2);
    ASSERT_EQ(quad.nVertexCount, 6);
    ASSERT_EQ(quad.nTexCoordCount, 6);
    ASSERT_EQ(quad.nIndexCount, 6);
    // (x, y, z) becomes (x, z, -y), so (-1, -1, 0) becomes (-1, 0, 1).
    ExpectVec(quad.pVertices[0], -1, 0, 1, "ASE (-1, -1, 0)");
    ExpectVec(quad.pVertices[2], 1, 0, -1, "ASE (1, 1, 0)");
    for (int i = 0; i < 6; ++i) {
        // The export's +z normal becomes the engine's +y; the indices count 0 to 5 because each
        // corner of each face is its own vertex.
        ExpectVec(quad.pNormals[i], 0, 1, 0);
        EXPECT_EQ(quad.pIndices[i], i);
    }
    EXPECT_FLOAT_EQ(quad.pTexCoords[2].u, 1.0f);
    EXPECT_FLOAT_EQ(quad.pTexCoords[2].v, 1.0f);
    // The box spans -1 to 1 in x and z and is flat in y.
    ExpectVec(quad.vMin, -1, 0, -1);
    ExpectVec(quad.vMax, 1, 0, 1);
    // The mesh matrix is the identity; the quad's position shows up in the object's pivot (1, 3,
    // -2).
    for (int i = 0; i < 16; ++i) EXPECT_EQ(quad.fMatrix[i], i % 5 == 0 ? 1.0f : 0.0f);

    // The box: 12 faces, 36 of everything.
    const VX_V3D_MESH11& box = s.pMeshes[1];
    EXPECT_EQ(box.nTriangleCount, 12);
    EXPECT_EQ(box.nVertexCount, 36);
    EXPECT_EQ(box.nTexCoordCount, 36);
    ASSERT_EQ(box.nIndexCount, 36);
    // With all corners unrolled, the last index equals the last vertex, 35.
    EXPECT_EQ(box.pIndices[35], 35);

    // The corner: the two vertices on the shared edge carry the mean of two unit normals.
    const VX_V3D_MESH11& corner = s.pMeshes[2];
    ASSERT_EQ(corner.nVertexCount, 6);
    // Unrolled vertex 1 is export vertex 1, which only face 0 uses; its normal is that face's +z
    // turned into +y.
    ExpectVec(corner.pNormals[1], 0, 1, 0, "a corner of one triangle only");
    for (int i : {0, 2, 3, 4}) {
        // Unrolled 0, 2, 3 and 4 are export vertices 0 and 2 on the shared edge; the mean of (0,
        // 1, 0) and (1, 0, 0) in engine axes is (0.5, 0.5, 0).
        ExpectVec(corner.pNormals[i], 0.5f, 0.5f, 0.0f, "on the shared edge");
        const VX_V3D_VECTOR3_TYPE& n = corner.pNormals[i];
        // The mean is not rescaled: its length stays near 0.7071, the square root of one half.
        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 0.7071f, 1e-4f);
    }

    // Keys: a still object has one key each; the box's ticks become frames (160 ticks per frame).
    const VX_V3D_OBJECT_TYPE& still = s.pObjects[0];
    ExpectVec(still.vPivot, 1, 3, -2);
    ASSERT_EQ(still.nPosKeyCount, 1);
    // With no samples, the one key holds the node position at frame 0, in engine axes.
    ExpectKey(still.pPosKeys[0], 0, 1, 3, -2);
    ASSERT_EQ(still.nRotKeyCount, 1);
    // The one rotation key is the identity quaternion, with w = 1.
    EXPECT_EQ(still.pRotKeys[0].w, 1.0f);
    ASSERT_EQ(still.nScaleKeyCount, 1);
    ExpectKey(still.pScaleKeys[0], 0, 1, 1, 1);

    const VX_V3D_OBJECT_TYPE& cube = s.pObjects[1];
    ASSERT_EQ(cube.nPosKeyCount, 2);
    ExpectKey(cube.pPosKeys[0], 0, 1, 3, -2);
    // Tick 480 at 160 ticks per frame is frame 3; (4, 5, 6) becomes (4, 6, -5).
    ExpectKey(cube.pPosKeys[1], 3, 4, 6, -5);
    ASSERT_EQ(cube.nRotKeyCount, 2);  // the first sample is late: an identity key at frame 0 comes first
    EXPECT_EQ(cube.pRotKeys[0].nFrame, 0);
    EXPECT_EQ(cube.pRotKeys[0].w, 1.0f);
    EXPECT_EQ(cube.pRotKeys[1].nFrame, 3);
    // Half a radian about the export's z, negated: about the engine's y by -0.5.
    EXPECT_NEAR(cube.pRotKeys[1].x, 0.0f, 1e-5f);
    EXPECT_NEAR(cube.pRotKeys[1].y, std::sin(-0.25f), 1e-5f);
    EXPECT_NEAR(cube.pRotKeys[1].z, 0.0f, 1e-5f);
    // A rotation by the angle a has the half-angle terms sin(a / 2) and cos(a / 2): for -0.5 that
    // gives y = sin(-0.25) and w = cos(0.25).
    EXPECT_NEAR(cube.pRotKeys[1].w, std::cos(0.25f), 1e-5f);
    ASSERT_EQ(cube.nScaleKeyCount, 1);
    // Scale swaps y and z without the sign change that positions get.
    ExpectKey(cube.pScaleKeys[0], 2, 1, 3, 2);  // (2, 4, 6) over a node scaled (2, 2, 2)

    // The crates share their dummy's pivot and keys.
    for (int k : {3, 4}) {
        const VX_V3D_OBJECT_TYPE& crate = s.pObjects[k];
        // The dummy at (0, 0, 5) gives the pivot (0, 5, 0).
        ExpectVec(crate.vPivot, 0, 5, 0);
        ASSERT_EQ(crate.nPosKeyCount, 2);
        // Tick 800 is frame 5, and (0, 0, 10) becomes (0, 10, 0).
        ExpectKey(crate.pPosKeys[1], 5, 0, 10, 0);
    }

    ASSERT_EQ(s.nLightCount, 1);
    const VX_V3D_LIGHT_TYPE& light = s.pLights[0];
    // Index 9 follows the four material strings and the five object names.
    EXPECT_EQ(light.nName, 9);
    EXPECT_EQ(light.nType, 1);
    ExpectVec(light.vPosition, 1, 3, -2);
    EXPECT_FLOAT_EQ(light.fColor[0], 1.0f);
    EXPECT_FLOAT_EQ(light.fColor[2], 0.25f);
    // The fourth colour component of a light is 0, unlike the material's 1.
    EXPECT_FLOAT_EQ(light.fColor[3], 0.0f);
    EXPECT_FLOAT_EQ(light.fIntensity, 0.75f);
    EXPECT_EQ(light.bSpot, 0);
    ExpectVec(light.vTarget, 0, 0, 0, "the target node is not used");
    EXPECT_FLOAT_EQ(light.fSpotCutoff, 30.0f);
    EXPECT_EQ(light.bAttenuation, 0);
    EXPECT_FLOAT_EQ(light.fSpotExponent + light.fQuadratic + light.fLinear, 0.0f);

    ASSERT_EQ(s.nCameraCount, 2);
    const VX_V3D_CAMERA_TYPE& cam = s.pCameras[0];
    EXPECT_EQ(cam.nName, 10);
    // (0, -100, 20) in the export's axes becomes (0, 20, 100).
    ExpectVec(cam.vPosition, 0, 20, 100);
    ExpectVec(cam.vTarget, 5, 7, -6);
    EXPECT_FLOAT_EQ(cam.fFOV, 0.7854f * 57.29577f);  // as the export writes it
    EXPECT_FLOAT_EQ(cam.fNear, 2.0f);
    EXPECT_FLOAT_EQ(cam.fFar, 500.0f);
    ASSERT_EQ(cam.nPosKeyCount, 1);
    // A still camera gets one key of each kind at frame 0, matching its position, its FOV, a zero
    // roll and its target.
    ExpectKey(cam.pPosKeys[0], 0, 0, 20, 100);
    ASSERT_EQ(cam.nFOVKeyCount, 1);
    EXPECT_EQ(cam.pFOVKeys[0].nFrame, 0);
    EXPECT_FLOAT_EQ(cam.pFOVKeys[0].fValue, cam.fFOV);
    ASSERT_EQ(cam.nRollKeyCount, 1);
    EXPECT_EQ(cam.pRollKeys[0].fValue, 0.0f);
    ASSERT_EQ(cam.nTargetKeyCount, 1);
    ExpectKey(cam.pTargetKeys[0], 0, 5, 7, -6);

    const VX_V3D_CAMERA_TYPE& moving = s.pCameras[1];
    ASSERT_EQ(moving.nPosKeyCount, 2);
    // Tick 800 is frame 5, and (1, 2, 3) becomes (1, 3, -2).
    ExpectKey(moving.pPosKeys[1], 5, 1, 3, -2);
    ASSERT_EQ(moving.nFOVKeyCount, 2);
    EXPECT_EQ(moving.pFOVKeys[1].nFrame, 10);
    // 57.29577 is the number of degrees in one radian.
    EXPECT_FLOAT_EQ(moving.pFOVKeys[1].fValue, 57.29577f);
    ASSERT_EQ(moving.nTargetKeyCount, 1);
    // Tick 320 is frame 2.
    ExpectKey(moving.pTargetKeys[0], 2, 1, 3, -2);
}

// An export written out by hand, line by line as a modelling package writes one (not by the test writer),
// so that a misreading shared by the writer and the reader cannot pass unseen: a panel of two triangles
// with a textured material, standing at z 3 in the export's axes.
const char* const kHandWrittenExport =
    "*3DSMAX_ASEIIEXPORT\t200\r\n"
    "*COMMENT \"AsciiExport Version  2.00 - Mon Dec 14 10:00:00 2026\"\r\n"
    "*SCENE {\r\n"
    "\t*SCENE_FILENAME \"panel.max\"\r\n"
    "\t*SCENE_FIRSTFRAME 0\r\n"
    "\t*SCENE_LASTFRAME 24\r\n"
    "\t*SCENE_FRAMESPEED 30\r\n"
    "\t*SCENE_TICKSPERFRAME 160\r\n"
    "\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000\r\n"
    "\t*SCENE_AMBIENT_STATIC 0.2000\t0.2000\t0.2000\r\n"
    "}\r\n"
    "*MATERIAL_LIST {\r\n"
    "\t*MATERIAL_COUNT 1\r\n"
    "\t*MATERIAL 0 {\r\n"
    "\t\t*MATERIAL_NAME \"Wall\"\r\n"
    "\t\t*MATERIAL_CLASS \"Standard\"\r\n"
    "\t\t*MATERIAL_AMBIENT 0.1000\t0.1000\t0.1000\r\n"
    "\t\t*MATERIAL_DIFFUSE 0.8000\t0.6000\t0.4000\r\n"
    "\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000\r\n"
    "\t\t*MATERIAL_SHINE 0.2500\r\n"
    "\t\t*MATERIAL_SHINESTRENGTH 0.0500\r\n"
    "\t\t*MATERIAL_TRANSPARENCY 0.0000\r\n"
    "\t\t*MATERIAL_WIRESIZE 1.0000\r\n"
    "\t\t*MATERIAL_SHADING Blinn\r\n"
    "\t\t*MATERIAL_XP_FALLOFF 0.0000\r\n"
    "\t\t*MATERIAL_SELFILLUM 0.0000\r\n"
    "\t\t*MATERIAL_FALLOFF In\r\n"
    "\t\t*MATERIAL_XP_TYPE Filter\r\n"
    "\t\t*MAP_DIFFUSE {\r\n"
    "\t\t\t*MAP_NAME \"Map #3\"\r\n"
    "\t\t\t*MAP_CLASS \"Bitmap\"\r\n"
    "\t\t\t*MAP_SUBNO 1\r\n"
    "\t\t\t*MAP_AMOUNT 1.0000\r\n"
    "\t\t\t*BITMAP \"D:\\Maps\\Panel.tga\"\r\n"
    "\t\t\t*MAP_TYPE Screen\r\n"
    "\t\t\t*UVW_U_OFFSET 0.0000\r\n"
    "\t\t\t*UVW_V_OFFSET 0.5000\r\n"
    "\t\t\t*UVW_U_TILING 2.0000\r\n"
    "\t\t\t*UVW_V_TILING 1.0000\r\n"
    "\t\t\t*UVW_ANGLE 0.0000\r\n"
    "\t\t\t*UVW_BLUR 1.0000\r\n"
    "\t\t\t*UVW_BLUR_OFFSET 0.0000\r\n"
    "\t\t\t*UVW_NOUSE_AMT 1.0000\r\n"
    "\t\t\t*UVW_NOISE_SIZE 1.0000\r\n"
    "\t\t\t*UVW_NOISE_LEVEL 1\r\n"
    "\t\t\t*UVW_NOISE_PHASE 0.0000\r\n"
    "\t\t\t*BITMAP_FILTER Pyramidal\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "}\r\n"
    "*GEOMOBJECT {\r\n"
    "\t*NODE_NAME \"Panel01\"\r\n"
    "\t*NODE_TM {\r\n"
    "\t\t*NODE_NAME \"Panel01\"\r\n"
    "\t\t*INHERIT_POS 0 0 0\r\n"
    "\t\t*INHERIT_ROT 0 0 0\r\n"
    "\t\t*INHERIT_SCL 0 0 0\r\n"
    "\t\t*TM_ROW0 1.0000\t0.0000\t0.0000\r\n"
    "\t\t*TM_ROW1 0.0000\t1.0000\t0.0000\r\n"
    "\t\t*TM_ROW2 0.0000\t0.0000\t1.0000\r\n"
    "\t\t*TM_ROW3 0.0000\t0.0000\t0.0000\r\n"
    "\t\t*TM_POS 0.0000\t0.0000\t0.0000\r\n"
    "\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000\r\n"
    "\t\t*TM_ROTANGLE 0.0000\r\n"
    "\t\t*TM_SCALE 1.0000\t1.0000\t1.0000\r\n"
    "\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000\r\n"
    "\t\t*TM_SCALEAXISANG 0.0000\r\n"
    "\t}\r\n"
    "\t*MESH {\r\n"
    "\t\t*TIMEVALUE 0\r\n"
    "\t\t*MESH_NUMVERTEX 4\r\n"
    "\t\t*MESH_NUMFACES 2\r\n"
    "\t\t*MESH_VERTEX_LIST {\r\n"
    "\t\t\t*MESH_VERTEX    0\t0.0000\t0.0000\t3.0000\r\n"
    "\t\t\t*MESH_VERTEX    1\t2.0000\t0.0000\t3.0000\r\n"
    "\t\t\t*MESH_VERTEX    2\t0.0000\t4.0000\t3.0000\r\n"
    "\t\t\t*MESH_VERTEX    3\t2.0000\t4.0000\t3.0000\r\n"
    "\t\t}\r\n"
    "\t\t*MESH_FACE_LIST {\r\n"
    "\t\t\t*MESH_FACE    0:    A:    0 B:    1 C:    3 AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\r\n"
    "\t\t\t*MESH_FACE    1:    A:    3 B:    2 C:    0 AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\r\n"
    "\t\t}\r\n"
    "\t\t*MESH_NUMTVERTEX 4\r\n"
    "\t\t*MESH_TVERTLIST {\r\n"
    "\t\t\t*MESH_TVERT 0\t0.0000\t0.0000\t0.0000\r\n"
    "\t\t\t*MESH_TVERT 1\t0.5000\t0.0000\t0.0000\r\n"
    "\t\t\t*MESH_TVERT 2\t0.0000\t0.2500\t0.0000\r\n"
    "\t\t\t*MESH_TVERT 3\t0.5000\t0.2500\t0.0000\r\n"
    "\t\t}\r\n"
    "\t\t*MESH_NUMTVFACES 2\r\n"
    "\t\t*MESH_TFACELIST {\r\n"
    "\t\t\t*MESH_TFACE 0\t0\t1\t3\r\n"
    "\t\t\t*MESH_TFACE 1\t3\t2\t0\r\n"
    "\t\t}\r\n"
    "\t\t*MESH_NORMALS {\r\n"
    "\t\t\t*MESH_FACENORMAL 0\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 1\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 3\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t*MESH_FACENORMAL 1\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 3\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 2\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t\t\t*MESH_VERTEXNORMAL 0\t0.0000\t0.0000\t1.0000\r\n"
    "\t\t}\r\n"
    "\t}\r\n"
    "\t*PROP_MOTIONBLUR 0\r\n"
    "\t*PROP_CASTSHADOW 1\r\n"
    "\t*PROP_RECVSHADOW 1\r\n"
    "\t*MATERIAL_REF 0\r\n"
    "}\r\n";

TEST_F(AseConvert, HandWrittenExportConverts) {
    // The log is streamed on failure, so a refusal shows its own line.
    ASSERT_EQ(Convert(std::string(kHandWrittenExport)), 1) << Log();
    const VX_V3D_SCENE_TYPE& s = m_Scene;
    EXPECT_EQ(s.nLastFrame, 24);
    EXPECT_EQ(s.nTriangleCount, 2);
    EXPECT_FLOAT_EQ(s.fAmbient[1], 0.2f);
    // The bitmap's folder is dropped and every name is lower-cased; a textured material needs no
    // empty slot, so three strings remain.
    const std::vector<std::string> aStrings = {"wall", "panel.tga", "panel01"};
    ASSERT_EQ(s.nStringCount, static_cast<int32_t>(aStrings.size()));
    for (size_t i = 0; i < aStrings.size(); ++i) EXPECT_EQ(String(static_cast<int32_t>(i)), aStrings[i]) << i;

    ASSERT_EQ(s.nMaterialCount, 1);
    const VX_V3D_MATERIAL_TYPE& wall = s.pMaterials[0];
    EXPECT_EQ(wall.nName, 0);
    EXPECT_EQ(wall.nTexture, 1);
    EXPECT_FLOAT_EQ(wall.fColor[0], 0.8f);
    EXPECT_FLOAT_EQ(wall.fColor[1], 0.6f);
    EXPECT_FLOAT_EQ(wall.fColor[2], 0.4f);
    // A transparency of 0 gives an opacity of 1.
    EXPECT_FLOAT_EQ(wall.fOpacity, 1.0f);
    // The export has no two-sided line, so the flag reads as 0.
    EXPECT_EQ(wall.bTwoSided, 0);
    EXPECT_FLOAT_EQ(wall.fTexOffsetV, 0.5f);
    EXPECT_FLOAT_EQ(wall.fTexTilingU, 2.0f);

    ASSERT_EQ(s.nObjectCount, 1);
    ASSERT_EQ(s.nMeshCount, 1);
    EXPECT_EQ(s.pObjects[0].nName, 2);
    EXPECT_EQ(s.pObjects[0].nMaterial, 0);
    const VX_V3D_MESH11& panel = s.pMeshes[0];
    ASSERT_EQ(panel.nVertexCount, 6);
    ASSERT_EQ(panel.nTexCoordCount, 6);
    // Corners 0, 1, 3 then 3, 2, 0, from (x, y, z) to (x, z, -y); the normal +z becomes +y.
    const float aVertices[6][3] = {{0, 3, 0}, {2, 3, 0}, {2, 3, -4}, {2, 3, -4}, {0, 3, -4}, {0, 3, 0}};
    // Texture coordinates pass through unchanged, taken in the order of texture faces (0, 1, 3)
    // and (3, 2, 0).
    const float aTexCoords[6][2] = {{0, 0}, {0.5f, 0}, {0.5f, 0.25f}, {0.5f, 0.25f}, {0, 0.25f}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
        ExpectVec(panel.pVertices[i], aVertices[i][0], aVertices[i][1], aVertices[i][2], "vertex");
        ExpectVec(panel.pNormals[i], 0, 1, 0, "normal");
        EXPECT_FLOAT_EQ(panel.pTexCoords[i].u, aTexCoords[i][0]) << i;
        EXPECT_FLOAT_EQ(panel.pTexCoords[i].v, aTexCoords[i][1]) << i;
    }
    // The bounds cover x from 0 to 2 and z from -4 to 0, with y fixed at 3.
    ExpectVec(panel.vMin, 0, 3, -4);
    ExpectVec(panel.vMax, 2, 3, 0);
}

TEST_F(AseConvert, ArgumentsAndUnreadableFiles) {
    // A null path or a null output is refused with 3, even when there is no log.
    EXPECT_EQ(G_ASEToV3D(nullptr, "Z:\\tmp\\a.v3d", nullptr), 3);
    EXPECT_EQ(G_ASEToV3D("Z:\\tmp\\a.ase", nullptr, nullptr), 3);
    EXPECT_EQ(G_ASEToV3DMem(nullptr, &m_Scene, nullptr), 3);
    EXPECT_EQ(G_ASEToV3DMem("Z:\\tmp\\a.ase", nullptr, nullptr), 3);
    // Nothing reached m_Log, since none of these calls was given it.
    EXPECT_EQ(Log(), "");

    const std::string sMissing = WinPath(m_Dir.File("missing.ase"));
    // A missing export gives 23 after the first log line only.
    EXPECT_EQ(G_ASEToV3D(sMissing.c_str(), WinPath(m_Dir.File("x.v3d")).c_str(), &m_Log), 23);
    EXPECT_EQ(Log(), "Loading ASE...\r\n");

    // A load that fails part way releases what it read (the leak checker watches) and leaves the
    // scene alone.
    AseScene scene = ConvertFixture();
    std::string sText = vxase::WriteAse(scene);
    // The appended object claims 900000000 vertices and lists none; reading stops after "Loading
    // ASE..." and the result is 0.
    sText += "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 900000000\n*MESH_VERTEX_LIST {\n}\n}\n}\n";
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("scene.ase"), sText));
    m_Log.ClearText();
    // A marker value: the failed load must leave the caller's scene as it was.
    m_Scene.nLastFrame = 77;
    EXPECT_EQ(G_ASEToV3DMem(AsePath().c_str(), &m_Scene, &m_Log), 0);
    EXPECT_EQ(Log(), "Loading ASE...\r\n");
    EXPECT_EQ(m_Scene.nLastFrame, 77);
    // Set back to the zeroed state before the next conversion writes into the same struct.
    m_Scene.nLastFrame = 0;

    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("ok.ase"), vxase::WriteAse(scene)));
    // A path without a drive (a POSIX path) names the folder of the textures as well: the conversion runs
    // to its end.
    m_Log.ClearText();
    // A bare POSIX path, without the Z: form.
    EXPECT_EQ(G_ASEToV3DMem(m_Dir.File("ok.ase").c_str(), &m_Scene, &m_Log), 1);
    // Only the tail is compared; the in-memory conversion ends after sorting and never logs
    // "Saving V3D...".
    const std::string sSorted = "Building cameras...\r\nSearching for opacity maps...\r\nSorting meshes...\r\n";
    const std::string sDone = Log();
    ASSERT_GT(sDone.size(), sSorted.size());
    EXPECT_EQ(sDone.substr(sDone.size() - sSorted.size()), sSorted);
    // Released here; the remaining call writes a file and is not given m_Scene.
    G_V3DFreeScene(&m_Scene);

    // A V3D file that cannot be written.
    m_Log.ClearText();
    // The output folder does not exist, so saving fails with 0 after "Saving V3D..." has been
    // logged.
    EXPECT_EQ(G_ASEToV3D(WinPath(m_Dir.File("ok.ase")).c_str(), WinPath(m_Dir.File("no/such/dir/x.v3d")).c_str(),
                         &m_Log),
              0);
    const std::string sEnd = "Sorting meshes...\r\nSaving V3D...\r\n";
    const std::string sLog = Log();
    ASSERT_GT(sLog.size(), sEnd.size());
    EXPECT_EQ(sLog.substr(sLog.size() - sEnd.size()), sEnd);
}

// A null log is accepted for a full conversion, with the same object count.
TEST_F(AseConvert, WithoutALogTheResultsAreTheSame) {
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("scene.ase"), vxase::WriteAse(ConvertFixture())));
    EXPECT_EQ(G_ASEToV3DMem(AsePath().c_str(), &m_Scene, nullptr), 1);
    EXPECT_EQ(m_Scene.nObjectCount, 5);
}

namespace {

// One refusal: a name for SCOPED_TRACE, an edit of the base scene and the log line expected right
// after the two opening lines.
struct Refusal {
    const char* szName;
    std::function<void(AseScene&)> fnChange;
    const char* szLine;  // the line after "Analyzing ASE..."
};

// Refers to material 0, the base scene's single material.
vxase::AseGeomObject Quad(const std::string& sName) { return MeshObject(sName, vxase::AseQuadMesh(1), 0); }

// A group with one helper of class sClass; the warnings elsewhere show the converter keeps a group
// only with one "Dummy" helper and some objects.
vxase::AseGroup DummyGroup(std::vector<vxase::AseGeomObject> aObjects, const std::string& sClass = "Dummy") {
    vxase::AseGroup group;
    vxase::AseHelper helper;
    helper.sName = "Helper";
    helper.sClass = sClass;
    group.aHelpers = {helper};
    group.aObjects = std::move(aObjects);
    return group;
}

}  // namespace

// Each case must return 0 and log exactly the two opening lines and its own line, so a refusal
// stops before the information block.
TEST_F(AseConvert, RefusalsLogTheirLine) {
    const std::vector<Refusal> aCases = {
        {"two top-level objects", [](AseScene& s) { s.aObjects = {Quad("Box"), Quad("Other"), Quad("Box")}; },
         "ASE->V3D Failed: Duplicate item found \"Box\"\r\n"},
        {"names differing only in case", [](AseScene& s) { s.aObjects = {Quad("Box"), Quad("BOX")}; },
         "ASE->V3D Failed: Duplicate item found \"Box\"\r\n"},
        {"two objects of one group", [](AseScene& s) { s.aGroups = {DummyGroup({Quad("Crate"), Quad("crate")})}; },
         "ASE->V3D Failed: Duplicate item found \"Crate\"\r\n"},
        {"objects of two groups",
         [](AseScene& s) { s.aGroups = {DummyGroup({Quad("A1"), Quad("Twin")}), DummyGroup({Quad("tWin")})}; },
         "ASE->V3D Failed: Duplicate item found \"Twin\"\r\n"},
        {"a grouped and a top-level object",
         [](AseScene& s) {
             // The top-level "Door" and the grouped "DOOR" differ only in case.
             s.aObjects = {Quad("Door")};
             // The helper is "Point", so this group would be left out, yet its object still
             // clashes; the log names the grouped spelling "DOOR".
             s.aGroups = {DummyGroup({Quad("DOOR")}, "Point")};
         },
         "ASE->V3D Failed: Duplicate item found \"DOOR\"\r\n"},
        {"no texture faces",
         [](AseScene& s) {
             vxase::AseGeomObject box = MeshObject("Crate_12", vxase::AseBoxMesh(1), 0);
             // Ten texture vertices but no texture faces: vertices alone do not count as mapping.
             box.Mesh.aTVertices.resize(10);
             box.Mesh.aTFaces.clear();
             s.aObjects = {box};
         },
         "ASE->V3D Failed: No mapping coordinates exported for mesh \"Crate_12\"\r\n"},
        {"no texture vertices in a group",
         [](AseScene& s) {
             vxase::AseGeomObject quad = Quad("Grouped");
             // Texture faces are kept and their vertices removed: this is refused too, inside a
             // group as well.
             quad.Mesh.aTVertices.clear();
             s.aGroups = {DummyGroup({quad})};
         },
         "ASE->V3D Failed: No mapping coordinates exported for mesh \"Grouped\"\r\n"},
        {"a face beyond the vertices",
         [](AseScene& s) {
             vxase::AseGeomObject quad = Quad("Broken");
             // Index 4 in a mesh of four vertices, numbered 0 to 3, is one past the end.
             quad.Mesh.aFaces[1].c = 4;
             s.aObjects = {quad};
         },
         "ASE->V3D Failed: Face index out of range in mesh \"Broken\"\r\n"},
        {"a negative face index",
         [](AseScene& s) {
             vxase::AseGeomObject quad = Quad("Negative");
             // -1 is out of range as well, here in a grouped object.
             quad.Mesh.aFaces[0].a = -1;
             s.aGroups = {DummyGroup({quad})};
         },
         "ASE->V3D Failed: Face index out of range in mesh \"Negative\"\r\n"},
        {"a texture face beyond the texture vertices",
         [](AseScene& s) {
             vxase::AseGeomObject quad = Quad("Smeared");
             // Texture index 4 with four texture vertices, numbered 0 to 3.
             quad.Mesh.aTFaces[0][2] = 4;
             s.aObjects = {quad};
         },
         "ASE->V3D Failed: Texture face index out of range in mesh \"Smeared\"\r\n"},
        {"samples without ticks per frame",
         [](AseScene& s) {
             // Zero ticks per frame is refused here only because a sample has a tick to turn into
             // a frame.
             s.nTicksPerFrame = 0;
             vxase::AseGeomObject quad = Quad("Moving");
             quad.Anim.aPos = {{160, {1, 1, 1}}};
             s.aObjects = {quad};
         },
         "ASE->V3D Failed: Ticks per frame of 0 cannot time the animation samples\r\n"},
        {"camera settings without ticks per frame",
         [](AseScene& s) {
             // A negative value is refused too and logged as written; a single camera settings
             // sample is enough.
             s.nTicksPerFrame = -160;
             vxase::AseCamera camera;
             camera.sName = "Cam";
             camera.aAnimation = {{}};
             s.aCameras = {camera};
         },
         "ASE->V3D Failed: Ticks per frame of -160 cannot time the animation samples\r\n"},
    };
    for (const Refusal& c : aCases) {
        SCOPED_TRACE(c.szName);
        AseScene scene;
        // The base scene has one material, which Quad's reference 0 points to.
        scene.aMaterials = {vxase::AseMaterial{}};
        c.fnChange(scene);
        EXPECT_EQ(Convert(scene), 0);
        EXPECT_EQ(Log(), std::string(s_szLoadAnalyze) + c.szLine);
    }
}

// With no samples anywhere, zero ticks per frame is accepted and the still key lands at frame 0.
TEST_F(AseConvert, StillSceneNeedsNoTicksPerFrame) {
    AseScene scene;
    scene.nTicksPerFrame = 0;
    scene.aObjects = {Quad("Still")};
    ASSERT_EQ(Convert(scene), 1);
    EXPECT_EQ(m_Scene.pObjects[0].pPosKeys[0].nFrame, 0);
}

TEST_F(AseConvert, GroupsThatAreNotConvertedAreLeftOut) {
    AseScene scene;
    scene.aMaterials = {vxase::AseMaterial{}, vxase::AseMaterial{}};
    scene.aMaterials[0].sName = "Kept";
    scene.aMaterials[1].sName = "Only_In_Point_Group";
    vxase::AseGeomObject inPoint = Quad("In_Point");
    inPoint.nMaterialRef = 1;
    vxase::AseGroup twoHelpers = DummyGroup({Quad("In_Pair")});
    // A second copy of the helper breaks the one-helper rule.
    twoHelpers.aHelpers.push_back(twoHelpers.aHelpers[0]);
    // Groups 1 and 3, numbered from 1 in the warnings, are left out; only group 2's object is
    // kept.
    scene.aGroups = {DummyGroup({inPoint}, "Point"), DummyGroup({Quad("In_Dummy")}), twoHelpers};
    scene.aObjects = {Quad("Top")};
    ASSERT_EQ(Convert(scene), 1);
    // The warnings come right after "Analyzing ASE..."; the four strings are "kept", its empty
    // texture, "top" and "in_dummy", since the second material was used only by a left-out object.
    const std::string sExpected =
        "ASE->V3D Warning: Group 1 left out (it needs one \"Dummy\" helper and some objects)\r\n"
        "ASE->V3D Warning: Group 3 left out (it needs one \"Dummy\" helper and some objects)\r\n"
        "- ASE Information:\r\n-- Strings: 4\r\n-- Materials: 1\r\n-- Objects: 2\r\n";
    EXPECT_EQ(Log().substr(strlen(s_szLoadAnalyze), sExpected.size()), sExpected);
    // Two quads of two triangles each.
    EXPECT_NE(Log().find("-- Total Triangle Count: 4\r\n"), std::string::npos);
    ASSERT_EQ(m_Scene.nObjectCount, 2);
    ASSERT_EQ(m_Scene.nStringCount, 4);
    EXPECT_STREQ(String(m_Scene.pObjects[0].nName), "top");
    // The top-level object comes before the grouped one.
    EXPECT_STREQ(String(m_Scene.pObjects[1].nName), "in_dummy");
    EXPECT_EQ(m_Scene.nTriangleCount, 4);
}

TEST_F(AseConvert, PointObjectsAndUnmatchedTextureFaces) {
    AseScene scene;
    vxase::AseGeomObject points;
    points.sName = "Points";
    // No faces at all: the object is kept as a mesh of points.
    points.Mesh.aVertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {0, 0, 0}};
    vxase::AseGeomObject uneven = Quad("Uneven");
    // One texture face fewer than faces: the mesh keeps its six vertices but loses every texture
    // coordinate, with no refusal.
    uneven.Mesh.aTFaces.pop_back();
    scene.aObjects = {points, uneven};
    ASSERT_EQ(Convert(scene), 1);
    const VX_V3D_MESH11& p = m_Scene.pMeshes[0];
    EXPECT_EQ(p.nKind, 1);
    ASSERT_EQ(p.nVertexCount, 4);
    // Points change axes too: (7, 8, 9) becomes (7, 9, -8).
    ExpectVec(p.pVertices[2], 7, 9, -8);
    // Points carry no normals and no texture coordinates, and their indices count 0 to 3.
    EXPECT_EQ(p.pNormals, nullptr);
    EXPECT_EQ(p.nTexCoordCount, 0);
    ASSERT_EQ(p.nIndexCount, 4);
    EXPECT_EQ(p.pIndices[3], 3);
    // The scene has no materials, so the reference cannot be kept.
    EXPECT_EQ(m_Scene.pObjects[0].nMaterial, -1);  // a reference to a material the export does not have
    const VX_V3D_MESH11& u = m_Scene.pMeshes[1];
    EXPECT_EQ(u.nVertexCount, 6);
    EXPECT_EQ(u.nTexCoordCount, 0);
    EXPECT_EQ(u.pTexCoords, nullptr);
}

// ---- Triangles under a texture with alpha come back to front.

namespace {

// Six small triangles whose centres lie at (1, 0), (5, 0), (0, 3), (-5, 0), (0, 0) and (0, -3) in the
// export's z = 0 plane; the mesh box is centred on the origin.
vxase::AseGeomObject SpreadObject(const std::string& sName) {
    vxase::AseGeomObject object;
    object.sName = sName;
    // The distances of these centres from the origin are 1, 5, 3, 5, 0 and 3.
    const float aCentres[6][2] = {{1, 0}, {5, 0}, {0, 3}, {-5, 0}, {0, 0}, {0, -3}};
    for (int t = 0; t < 6; ++t) {
        const float x = aCentres[t][0], y = aCentres[t][1];
        // Each triangle spans x - 0.5 to x + 0.5 and y - 0.5 to y + 0.5, so the centre of its box
        // is exactly (x, y), while its centroid sits at y - 1/6.
        object.Mesh.aVertices.push_back({x - 0.5f, y - 0.5f, 0});
        object.Mesh.aVertices.push_back({x + 0.5f, y - 0.5f, 0});
        object.Mesh.aVertices.push_back({x, y + 0.5f, 0});
        object.Mesh.aFaces.push_back(vxase::AseFace(3 * t, 3 * t + 1, 3 * t + 2));
        // Every texture face points at the single texture vertex, which passes the mapping checks.
        object.Mesh.aTFaces.push_back({0, 0, 0});
    }
    object.Mesh.aTVertices = {{0, 0, 0}};
    return object;
}

AseScene GlassScene(const std::string& sBitmap) {
    AseScene scene;
    vxase::AseMaterial glass;
    glass.sName = "Glass";
    vxase::AseMap map;
    map.sBitmap = sBitmap;
    glass.aMaps = {map};
    scene.aMaterials = {glass};
    vxase::AseGeomObject points;
    points.sName = "Points";
    // A point mesh in the same scene, to show that point lists keep their order.
    points.Mesh.aVertices = {{9, 0, 0}, {0, 0, 0}, {5, 0, 0}};
    scene.aObjects = {SpreadObject("Spread"), points};
    return scene;
}

// Copies the index array so that whole orders can be compared in one EXPECT_EQ.
std::vector<int32_t> Indices(const VX_V3D_MESH11& mesh) { return {mesh.pIndices, mesh.pIndices + mesh.nIndexCount}; }

// The order 0 to n - 1, which is the result when nothing is sorted.
std::vector<int32_t> InOrder(int32_t n) {
    std::vector<int32_t> a(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) a[static_cast<size_t>(i)] = i;
    return a;
}

}  // namespace

TEST_F(AseConvert, OpacityMapsOrderTrianglesBackToFront) {
    // Decreasing distance: 5 (twice, in their first order), 3 (twice), 1, 0.
    const std::vector<int32_t> aSorted = {3, 4, 5, 9, 10, 11, 6, 7, 8, 15, 16, 17, 0, 1, 2, 12, 13, 14};
    struct Depth {
        int nBits;
        int nType;
        bool bSorted;
    };
    // Well-known TGA types: 2 is uncompressed true colour, 3 uncompressed grey, 10 run-length true
    // colour and 1 colour-mapped; sorting is expected for 32-bit type 2, 8-bit type 3 and 32-bit
    // type 10 only.
    for (const Depth& d : {Depth{32, 2, true}, Depth{24, 2, false}, Depth{8, 3, true}, Depth{32, 10, true},
                           Depth{32, 1, false}}) {
        SCOPED_TRACE(std::to_string(d.nBits) + " bits, type " + std::to_string(d.nType));
        // The same file is rewritten on each pass, so each pass tries one header.
        ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("Glass.tga"), TgaBytes(d.nBits, d.nType)));
        // The export names the texture under a folder that does not exist; the file is found
        // beside the export.
        ASSERT_EQ(Convert(GlassScene("C:\\Art\\Glass.tga")), 1);
        EXPECT_EQ(Indices(m_Scene.pMeshes[0]), d.bSorted ? aSorted : InOrder(18));
        EXPECT_EQ(Indices(m_Scene.pMeshes[1]), InOrder(3)) << "a point list is not sorted";
        // The texture string is lower-case while the file on disk is "Glass.tga".
        EXPECT_STREQ(String(1), "glass.tga");
    }

    // Without the file, or with no texture at all, nothing moves.
    ASSERT_EQ(Convert(GlassScene("C:\\Art\\Elsewhere.tga")), 1);
    EXPECT_EQ(Indices(m_Scene.pMeshes[0]), InOrder(18));
    ASSERT_EQ(Convert(GlassScene("")), 1);
    // An empty bitmap name gives no texture index.
    EXPECT_EQ(m_Scene.pMaterials[0].nTexture, -1);
    EXPECT_EQ(Indices(m_Scene.pMeshes[0]), InOrder(18));
}

TEST_F(AseConvert, PosixPathsConvertAndFindTheTexturesBeside) {
    // The same export and texture by a POSIX path: converted, written, sorted under the 32-bit texture.
    const std::vector<int32_t> aSorted = {3, 4, 5, 9, 10, 11, 6, 7, 8, 15, 16, 17, 0, 1, 2, 12, 13, 14};
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("Glass.tga"), TgaBytes(32)));
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("posix.ase"), vxase::WriteAse(GlassScene("C:\\Art\\Glass.tga"))));
    // A plain POSIX path for the output as well.
    const std::string sV3D = m_Dir.File("posix.v3d");
    ASSERT_EQ(G_ASEToV3D(m_Dir.File("posix.ase").c_str(), sV3D.c_str(), &m_Log), 1) << Log();
    const std::string sEnd = "Searching for opacity maps...\r\nSorting meshes...\r\nSaving V3D...\r\n";
    ASSERT_GT(Log().size(), sEnd.size());
    // The file conversion ends with the search, the sort and the save.
    EXPECT_EQ(Log().substr(Log().size() - sEnd.size()), sEnd);
    ASSERT_EQ(G_V3DLoadScene(sV3D.c_str(), &m_Scene), 1);
    ASSERT_EQ(m_Scene.nMeshCount, 2);
    EXPECT_EQ(Indices(m_Scene.pMeshes[0]), aSorted);

    // In memory too, and the Windows form of the same path gives the same scene.
    G_V3DFreeScene(&m_Scene);
    // The same export in memory, first by its POSIX path.
    ASSERT_EQ(G_ASEToV3DMem(m_Dir.File("posix.ase").c_str(), &m_Scene, nullptr), 1);
    EXPECT_EQ(Indices(m_Scene.pMeshes[0]), aSorted);
    G_V3DFreeScene(&m_Scene);
    ASSERT_EQ(G_ASEToV3DMem(WinPath(m_Dir.File("posix.ase")).c_str(), &m_Scene, nullptr), 1);
    EXPECT_EQ(Indices(m_Scene.pMeshes[0]), aSorted);
}

TEST_F(AseConvert, DistancesThatAreNotNumbersKeepTheOrder) {
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("glass.tga"), TgaBytes(32)));
    AseScene scene = GlassScene("glass.tga");
    // Every x coordinate too large for a float: the box centres are infinite, their distances not numbers.
    for (vxase::AseVec3& v : scene.aObjects[0].Mesh.aVertices) v[0] = 12345.0f;
    std::string sText = vxase::WriteAse(scene);
    // "1e39" is above the largest float, about 3.4e38; the replace depends on the writer printing
    // the marker as "12345.0000".
    for (size_t n = 0; (n = sText.find("12345.0000", n)) != std::string::npos;) sText.replace(n, 10, "1e39");
    ASSERT_EQ(Convert(sText), 1);
    // Distances that are not numbers leave the order as it was.
    EXPECT_EQ(Indices(m_Scene.pMeshes[0]), InOrder(18));
}

TEST_F(AseConvert, TextureNamesThatLeaveTheFolderAreNotOpened) {
    // The export stands in a folder of its own; a 32-bit TGA lies where the names point, above it.
    ASSERT_TRUE(std::filesystem::create_directory(m_Dir.File("level")));
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("secret.tga"), TgaBytes(32)));
    struct Name {
        const char* szName;
        bool bRefused;  // else it became the plain name "secret.tga" when read, and no such file is beside
    };
    // A name that climbs above its start or begins with a backslash is refused with a warning;
    // "..\secret.tga" is read as the plain name "secret.tga" and looked for in "level", where
    // there is none.
    for (const Name& n : {Name{"sub\\..\\..\\secret.tga", true}, Name{"\\tmp\\secret.tga", true},
                          Name{"..\\secret.tga", false}}) {
        SCOPED_TRACE(n.szName);
        ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("level/scene.ase"), vxase::WriteAse(GlassScene(n.szName))));
        G_V3DFreeScene(&m_Scene);
        m_Log.ClearText();
        ASSERT_EQ(G_ASEToV3DMem(WinPath(m_Dir.File("level/scene.ase")).c_str(), &m_Scene, &m_Log), 1);
        // In all three cases the triangles keep their order, so the TGA above the export is not
        // used.
        EXPECT_EQ(Indices(m_Scene.pMeshes[0]), InOrder(18));
        const std::string sWarning =
            std::string("ASE->V3D Warning: Texture name \"") + n.szName + "\" is not a plain file name; not searched\r\n";
        EXPECT_EQ(Log().find(sWarning) != std::string::npos, n.bRefused) << Log();
    }
}

TEST_F(AseConvert, DamagedExportsConvertOrFailCleanly) {
    // Changed characters anywhere in the export: every result is a clean success or failure, and a
    // scene that was built refers only to what it holds.
    const std::string sValid = vxase::WriteAse(ConvertFixture());
    // Brackets, line ends, quotes, numbers and a face keyword, dropped in wherever a random
    // position falls.
    const std::string sPieces[] = {"{", "}", "\n", " ", "-", "9", "99999", "0", "*MESH_FACE", "\"", ","};
    // A fixed seed gives the same 250 damaged texts on every run.
    std::mt19937 rng(1214u);
    for (int i = 0; i < 250; ++i) {
        std::string sText = sValid;
        for (int n = 0; n < 3; ++n) {
            const size_t nAt = rng() % sText.size();
            // Replaces 0, 1 or 2 characters at that position with one piece, so the text can grow,
            // shrink or change.
            sText.replace(nAt, rng() % 3, sPieces[rng() % std::size(sPieces)]);
        }
        const int nResult = Convert(sText);
        // Only 0 or 1 is accepted, with no other code.
        ASSERT_TRUE(nResult == 0 || nResult == 1) << i;
        if (nResult != 1) continue;
        const VX_V3D_SCENE_TYPE& s = m_Scene;
        for (int32_t o = 0; o < s.nObjectCount; ++o) {
            // A built scene keeps one mesh per object in order, and its name and material indices
            // within their tables; the material index may still be -1.
            ASSERT_EQ(s.pObjects[o].nMesh, o);
            ASSERT_LT(s.pObjects[o].nName, s.nStringCount);
            ASSERT_LT(s.pObjects[o].nMaterial, s.nMaterialCount);
            const VX_V3D_MESH11& m = s.pMeshes[o];
            // Every index points inside its mesh's vertex array.
            for (int32_t k = 0; k < m.nIndexCount; ++k) ASSERT_LT(m.pIndices[k], m.nVertexCount);
        }
    }
}
