// A small writer of ASE text exports, shared by the test fixtures and the demo-data generator.
//
// The description records below hold what a scene export holds; WriteAse turns one into the text a
// modelling package's ASE export gives, tab-indented, numbers with four decimals written locale-free.
// Nothing here depends on the engine.
#ifndef ASE_WRITER_H
#define ASE_WRITER_H

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vxase {

using AseVec3 = std::array<float, 3>;

struct AseMap {
    std::string sKey = "*MAP_DIFFUSE";  // the map's block keyword
    std::string sName = "Map #1";
    std::string sClass = "Bitmap";
    int nSubNo = 1;
    float fAmount = 1.0f;
    std::string sBitmap;  // written quoted
    float fUOffset = 0.0f, fVOffset = 0.0f;
    float fUTiling = 1.0f, fVTiling = 1.0f;
    float fAngle = 0.0f;
    float fBlur = 1.0f;
    float fBlurOffset = 0.0f;
};

struct AseMaterial {
    std::string sName;
    std::string sClass = "Standard";
    AseVec3 vAmbient{0.1f, 0.1f, 0.1f};
    AseVec3 vDiffuse{0.5f, 0.5f, 0.5f};
    AseVec3 vSpecular{0.9f, 0.9f, 0.9f};
    float fShine = 0.1f;
    float fShineStrength = 0.0f;
    float fTransparency = 0.0f;
    bool bTwoSided = false;
    std::vector<AseMap> aMaps;
    std::vector<AseMaterial> aSubMaterials;  // written as "*SUBMATERIAL n {" blocks
};

struct AseNodeTM {
    std::string sName;
    std::array<AseVec3, 4> aRows{AseVec3{1, 0, 0}, AseVec3{0, 1, 0}, AseVec3{0, 0, 1}, AseVec3{0, 0, 0}};
    AseVec3 vPos{0, 0, 0};
    AseVec3 vRotAxis{0, 0, 0};
    float fRotAngle = 0.0f;
    AseVec3 vScale{1, 1, 1};
    AseVec3 vScaleAxis{0, 0, 0};
    float fScaleAxisAngle = 0.0f;

    // Places the node: position and the translation row.
    AseNodeTM& At(float x, float y, float z) {
        vPos = {x, y, z};
        aRows[3] = {x, y, z};
        return *this;
    }
};

struct AseFace {
    AseFace() = default;
    AseFace(int nA, int nB, int nC) : a(nA), b(nB), c(nC) {}

    int a = 0, b = 0, c = 0;
    std::string sSmoothing = "1";  // empty: the face has no smoothing group ("*MESH_SMOOTHING" alone)
    int nMaterialId = 0;
};

struct AseMesh {
    std::vector<AseVec3> aVertices;
    std::vector<AseFace> aFaces;
    std::vector<AseVec3> aTVertices;
    std::vector<std::array<int, 3>> aTFaces;
    bool bNormals = true;  // face and vertex normals computed from the faces
};

struct AseRotSample {
    int nTick = 0;
    AseVec3 vAxis{0, 0, 1};
    float fAngle = 0.0f;
};

struct AseSample {
    int nTick = 0;
    AseVec3 v{0, 0, 0};
};

struct AseAnimation {
    std::vector<AseSample> aPos;
    std::vector<AseRotSample> aRot;
    std::vector<AseSample> aScale;
    bool Empty() const { return aPos.empty() && aRot.empty() && aScale.empty(); }
};

struct AseGeomObject {
    std::string sName;
    std::string sParent;
    AseNodeTM NodeTM;  // its name defaults to sName
    AseMesh Mesh;
    AseAnimation Anim;
    int nMaterialRef = 0;  // below 0: no "*MATERIAL_REF" line
};

struct AseHelper {
    std::string sName;
    std::string sClass = "Dummy";
    AseNodeTM NodeTM;
    AseAnimation Anim;
    AseVec3 vBoxMin{-1, -1, -1}, vBoxMax{1, 1, 1};
};

struct AseGroup {
    std::string sName;
    std::vector<AseHelper> aHelpers;
    std::vector<AseGeomObject> aObjects;
};

struct AseLightSettings {
    int nTimeValue = 0;
    AseVec3 vColor{1, 1, 1};
    float fIntensity = 1.0f;
    float fHotspot = 43.0f;
    float fFalloff = 45.0f;
    float fTargetDist = 240.0f;
};

struct AseLight {
    std::string sName;
    std::string sType = "Omni";
    AseNodeTM NodeTM;
    std::optional<AseNodeTM> TargetTM;  // named sName + ".Target" unless given
    std::string sShadows = "Off";
    bool bUseLight = true;
    AseLightSettings Settings;                  // the light's own "*LIGHT_SETTINGS" block
    std::vector<AseLightSettings> aAnimation;  // "*LIGHT_ANIMATION" entries
    AseAnimation Anim;
    AseAnimation TargetAnim;
};

struct AseCameraSettings {
    int nTimeValue = 0;
    float fNear = 1.0f;
    float fFar = 1000.0f;
    float fFOV = 0.7854f;
    float fTargetDist = 100.0f;
};

struct AseCamera {
    std::string sName;
    std::string sType = "Target";
    AseNodeTM NodeTM;
    std::optional<AseNodeTM> TargetTM;
    AseCameraSettings Settings;
    std::vector<AseCameraSettings> aAnimation;
    AseAnimation Anim;
    AseAnimation TargetAnim;
};

struct AseScene {
    std::string sFileName = "scene.max";
    int nFirstFrame = 0;
    int nLastFrame = 100;
    int nTicksPerFrame = 160;
    AseVec3 vBackground{0, 0, 0};
    AseVec3 vAmbient{0, 0, 0};
    std::vector<AseMaterial> aMaterials;
    std::vector<AseGeomObject> aObjects;
    std::vector<AseGroup> aGroups;
    std::vector<AseLight> aLights;
    std::vector<AseCamera> aCameras;
};

// The export's text; every line ends with "\r\n" when bCrLf, else with "\n".
std::string WriteAse(const AseScene& scene, bool bCrLf = false);

// A number as the export writes it: four decimals, locale-free.
std::string AseNumber(float f);

// Mesh helpers: an axis-aligned box of 8 vertices and 12 faces (two per side, one smoothing group and
// material id per side) and a flat quad of two triangles in the z = 0 plane; both with four texture
// vertices and one texture face per face.
AseMesh AseBoxMesh(float fHalf);
AseMesh AseQuadMesh(float fHalf);

}  // namespace vxase

#endif
