/*
 * Builds the text of an ASE export from an AseScene description. WriteAse walks the scene in a
 * fixed order (header, scene block, material list, groups, loose objects, lights, cameras) and
 * passes each part to a writer function. Every writer appends its lines to one AseText, which
 * tracks the indent depth: each Open must be matched by a Close later in the same writer, or every
 * line after it is indented wrongly. All floats pass through AseNumber, so the output does not
 * depend on the locale. AseBoxMesh and AseQuadMesh build ready-made meshes that callers put into a
 * scene.
 */
#include "tools/ase/ase_writer.h"

#include <charconv>
#include <cmath>

namespace vxase {

std::string AseNumber(float f) {
    char aBuffer[64];
    auto result = std::to_chars(aBuffer, aBuffer + sizeof(aBuffer), f, std::chars_format::fixed, 4);
    std::string s(aBuffer, result.ptr);
    if (s == "-0.0000") s = "0.0000";
    return s;
}

namespace {

// Accumulates the whole export in one string. The current depth is the number of leading tabs put
// on each line.
class AseText {
public:
    // The line ending is chosen once here and used for every line, braces included.
    explicit AseText(bool bCrLf) : m_sEnd(bCrLf ? "\r\n" : "\n") {}

    // One line at the current depth.
    void Line(const std::string& sLine) { m_sText += std::string(m_nDepth, '\t') + sLine + m_sEnd; }
    // Writes "key {" at the current depth, then indents everything that follows until the matching
    // Close.
    void Open(const std::string& sLine) {
        Line(sLine + " {");
        ++m_nDepth;
    }
    // The depth is lowered before the brace is written, so "}" lines up with the line that opened
    // the block.
    void Close() {
        --m_nDepth;
        Line("}");
    }
    // Value writes its text unquoted, for keywords such as Screen or Blinn. Quoted puts the text
    // between double quotes exactly as given. Number and Vec format through AseNumber.
    void Value(const std::string& sKey, const std::string& sValue) { Line(sKey + " " + sValue); }
    void Quoted(const std::string& sKey, const std::string& sValue) { Line(sKey + " \"" + sValue + "\""); }
    void Number(const std::string& sKey, float f) { Line(sKey + " " + AseNumber(f)); }
    void Int(const std::string& sKey, int n) { Line(sKey + " " + std::to_string(n)); }
    void Vec(const std::string& sKey, const AseVec3& v) { Line(sKey + " " + Vec3(v)); }

    // The three components are separated by tabs. The method is static so sample and list lines
    // can embed a vector inside a longer line.
    static std::string Vec3(const AseVec3& v) {
        return AseNumber(v[0]) + "\t" + AseNumber(v[1]) + "\t" + AseNumber(v[2]);
    }

    const std::string& Text() const { return m_sText; }

private:
    std::string m_sEnd;
    std::string m_sText;
    // Open adds one and Close subtracts one, so the depth is zero again once every block is
    // closed.
    int m_nDepth = 0;
};

// The block keyword comes from map.sKey, so one routine writes diffuse, bump or any other map
// slot. The MAP_TYPE, noise and filter lines are fixed values that do not depend on the AseMap.
void WriteMap(AseText& out, const AseMap& map) {
    out.Open(map.sKey);
    out.Quoted("*MAP_NAME", map.sName);
    out.Quoted("*MAP_CLASS", map.sClass);
    out.Int("*MAP_SUBNO", map.nSubNo);
    out.Number("*MAP_AMOUNT", map.fAmount);
    out.Quoted("*BITMAP", map.sBitmap);
    out.Value("*MAP_TYPE", "Screen");
    out.Number("*UVW_U_OFFSET", map.fUOffset);
    out.Number("*UVW_V_OFFSET", map.fVOffset);
    out.Number("*UVW_U_TILING", map.fUTiling);
    out.Number("*UVW_V_TILING", map.fVTiling);
    out.Number("*UVW_ANGLE", map.fAngle);
    out.Number("*UVW_BLUR", map.fBlur);
    out.Number("*UVW_BLUR_OFFSET", map.fBlurOffset);
    out.Number("*UVW_NOUSE_AMT", 1.0f);
    out.Number("*UVW_NOISE_SIZE", 1.0f);
    out.Int("*UVW_NOISE_LEVEL", 1);
    out.Number("*UVW_NOISE_PHASE", 0.0f);
    out.Value("*BITMAP_FILTER", "Pyramidal");
    out.Close();
}

// The caller has already opened the "*MATERIAL n" or "*SUBMATERIAL n" block, and this routine only
// writes what goes inside it. "*MATERIAL_TWOSIDED" is a bare flag line, present only when
// bTwoSided is set. Maps come before sub-materials, and each sub-material recurses into this
// routine, so nesting can go to any depth.
void WriteMaterialBody(AseText& out, const AseMaterial& material) {
    out.Quoted("*MATERIAL_NAME", material.sName);
    out.Quoted("*MATERIAL_CLASS", material.sClass);
    out.Vec("*MATERIAL_AMBIENT", material.vAmbient);
    out.Vec("*MATERIAL_DIFFUSE", material.vDiffuse);
    out.Vec("*MATERIAL_SPECULAR", material.vSpecular);
    out.Number("*MATERIAL_SHINE", material.fShine);
    out.Number("*MATERIAL_SHINESTRENGTH", material.fShineStrength);
    out.Number("*MATERIAL_TRANSPARENCY", material.fTransparency);
    out.Number("*MATERIAL_WIRESIZE", 1.0f);
    if (material.bTwoSided) out.Line("*MATERIAL_TWOSIDED");
    out.Value("*MATERIAL_SHADING", "Blinn");
    out.Number("*MATERIAL_XP_FALLOFF", 0.0f);
    out.Number("*MATERIAL_SELFILLUM", 0.0f);
    out.Value("*MATERIAL_FALLOFF", "In");
    out.Value("*MATERIAL_XP_TYPE", "Filter");
    for (const AseMap& map : material.aMaps) WriteMap(out, map);
    if (!material.aSubMaterials.empty()) {
        // The count line comes before the blocks it counts. Sub-materials are numbered from 0 in
        // vector order.
        out.Int("*NUMSUBMTLS", static_cast<int>(material.aSubMaterials.size()));
        for (size_t i = 0; i < material.aSubMaterials.size(); ++i) {
            out.Open("*SUBMATERIAL " + std::to_string(i));
            WriteMaterialBody(out, material.aSubMaterials[i]);
            out.Close();
        }
    }
}

// An empty tm.sName falls back to the caller's name. A light's target TM, for example, gets the
// light's name plus ".Target". The INHERIT lines are always written as zeros.
void WriteNodeTM(AseText& out, const AseNodeTM& tm, const std::string& sDefaultName) {
    out.Open("*NODE_TM");
    out.Quoted("*NODE_NAME", tm.sName.empty() ? sDefaultName : tm.sName);
    out.Value("*INHERIT_POS", "0 0 0");
    out.Value("*INHERIT_ROT", "0 0 0");
    out.Value("*INHERIT_SCL", "0 0 0");
    // Rows 0 to 2 hold the axes and row 3 the translation. AseNodeTM::At keeps row 3 equal to
    // vPos.
    for (int r = 0; r < 4; ++r) out.Vec("*TM_ROW" + std::to_string(r), tm.aRows[static_cast<size_t>(r)]);
    out.Vec("*TM_POS", tm.vPos);
    out.Vec("*TM_ROTAXIS", tm.vRotAxis);
    out.Number("*TM_ROTANGLE", tm.fRotAngle);
    out.Vec("*TM_SCALE", tm.vScale);
    out.Vec("*TM_SCALEAXIS", tm.vScaleAxis);
    out.Number("*TM_SCALEAXISANG", tm.fScaleAxisAngle);
    out.Close();
}

// Nothing at all is written when all three tracks are empty. Otherwise each track appears only
// when it has samples, and every sample line starts with its tick.
void WriteAnimation(AseText& out, const AseAnimation& anim, const std::string& sName) {
    if (anim.Empty()) return;
    out.Open("*TM_ANIMATION");
    out.Quoted("*NODE_NAME", sName);
    if (!anim.aPos.empty()) {
        out.Open("*CONTROL_POS_TRACK");
        for (const AseSample& s : anim.aPos)
            out.Line("*CONTROL_POS_SAMPLE " + std::to_string(s.nTick) + "\t" + AseText::Vec3(s.v));
        out.Close();
    }
    if (!anim.aRot.empty()) {
        out.Open("*CONTROL_ROT_TRACK");
        for (const AseRotSample& s : anim.aRot)
            out.Line("*CONTROL_ROT_SAMPLE " + std::to_string(s.nTick) + "\t" + AseText::Vec3(s.vAxis) + "\t" +
                     AseNumber(s.fAngle));
        out.Close();
    }
    if (!anim.aScale.empty()) {
        out.Open("*CONTROL_SCALE_TRACK");
        for (const AseSample& s : anim.aScale)
            out.Line("*CONTROL_SCALE_SAMPLE " + std::to_string(s.nTick) + "\t" + AseText::Vec3(s.v) +
                     "\t0.0000\t0.0000\t0.0000\t0.0000");
        out.Close();
    }
    out.Close();
}

// The normal is the cross product (b-a)×(c-a), scaled to unit length, so it follows the face's
// winding. For a=(0,0,0), b=(1,0,0), c=(0,1,0), u=(1,0,0) and v=(0,1,0) give n=(0,0,1). A corner
// index outside the vertex list is read as the origin. A face with zero area gets the zero vector,
// because the length check skips the division.
AseVec3 FaceNormal(const AseMesh& mesh, const AseFace& face) {
    auto at = [&](int i) {
        return i >= 0 && static_cast<size_t>(i) < mesh.aVertices.size() ? mesh.aVertices[static_cast<size_t>(i)]
                                                                         : AseVec3{0, 0, 0};
    };
    AseVec3 a = at(face.a), b = at(face.b), c = at(face.c);
    AseVec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    AseVec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    float fLength = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (fLength > 0) n = {n[0] / fLength, n[1] / fLength, n[2] / fLength};
    return n;
}

// The vertex and face counts are written before their lists. The texture lists are written only
// when present. Normals are written only when bNormals is set and there is at least one face.
void WriteMesh(AseText& out, const AseMesh& mesh) {
    out.Open("*MESH");
    out.Int("*TIMEVALUE", 0);
    out.Int("*MESH_NUMVERTEX", static_cast<int>(mesh.aVertices.size()));
    out.Int("*MESH_NUMFACES", static_cast<int>(mesh.aFaces.size()));
    out.Open("*MESH_VERTEX_LIST");
    for (size_t i = 0; i < mesh.aVertices.size(); ++i)
        out.Line("*MESH_VERTEX " + std::to_string(i) + "\t" + AseText::Vec3(mesh.aVertices[i]));
    out.Close();
    out.Open("*MESH_FACE_LIST");
    for (size_t i = 0; i < mesh.aFaces.size(); ++i) {
        const AseFace& f = mesh.aFaces[i];
        // The edge-visibility flags are fixed at 1, 1, 0. An empty sSmoothing leaves
        // "*MESH_SMOOTHING" with no group number after it.
        out.Line("*MESH_FACE " + std::to_string(i) + ":    A: " + std::to_string(f.a) + " B: " + std::to_string(f.b) +
                 " C: " + std::to_string(f.c) + " AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING " + f.sSmoothing +
                 " \t*MESH_MTLID " + std::to_string(f.nMaterialId));
    }
    out.Close();
    if (!mesh.aTVertices.empty()) {
        out.Int("*MESH_NUMTVERTEX", static_cast<int>(mesh.aTVertices.size()));
        out.Open("*MESH_TVERTLIST");
        for (size_t i = 0; i < mesh.aTVertices.size(); ++i)
            out.Line("*MESH_TVERT " + std::to_string(i) + "\t" + AseText::Vec3(mesh.aTVertices[i]));
        out.Close();
    }
    if (!mesh.aTFaces.empty()) {
        out.Int("*MESH_NUMTVFACES", static_cast<int>(mesh.aTFaces.size()));
        out.Open("*MESH_TFACELIST");
        // Each texture face holds three indices into aTVertices, and its position in the list
        // matches the face with the same position in aFaces.
        for (size_t i = 0; i < mesh.aTFaces.size(); ++i)
            out.Line("*MESH_TFACE " + std::to_string(i) + "\t" + std::to_string(mesh.aTFaces[i][0]) + "\t" +
                     std::to_string(mesh.aTFaces[i][1]) + "\t" + std::to_string(mesh.aTFaces[i][2]));
        out.Close();
    }
    if (mesh.bNormals && !mesh.aFaces.empty()) {
        out.Open("*MESH_NORMALS");
        // The shading is flat. Each face writes its face normal, then three vertex-normal lines
        // for its corners that all repeat that same normal. A vertex shared by several faces
        // therefore appears once per face.
        for (size_t i = 0; i < mesh.aFaces.size(); ++i) {
            const AseFace& f = mesh.aFaces[i];
            AseVec3 n = FaceNormal(mesh, f);
            out.Line("*MESH_FACENORMAL " + std::to_string(i) + "\t" + AseText::Vec3(n));
            for (int nCorner : {f.a, f.b, f.c})
                out.Line("\t*MESH_VERTEXNORMAL " + std::to_string(nCorner) + "\t" + AseText::Vec3(n));
        }
        out.Close();
    }
    out.Close();
}

// The order is node name, optional parent, transform, mesh, the fixed property lines, the
// animation, and the optional material reference. The animation and the transform are both named
// after the object.
void WriteGeomObject(AseText& out, const AseGeomObject& object) {
    out.Open("*GEOMOBJECT");
    out.Quoted("*NODE_NAME", object.sName);
    if (!object.sParent.empty()) out.Quoted("*NODE_PARENT", object.sParent);
    WriteNodeTM(out, object.NodeTM, object.sName);
    WriteMesh(out, object.Mesh);
    out.Int("*PROP_MOTIONBLUR", 0);
    out.Int("*PROP_CASTSHADOW", 1);
    out.Int("*PROP_RECVSHADOW", 1);
    WriteAnimation(out, object.Anim, object.sName);
    // A negative nMaterialRef leaves the object without a material line. The default of 0 refers
    // to the first material.
    if (object.nMaterialRef >= 0) out.Int("*MATERIAL_REF", object.nMaterialRef);
    out.Close();
}

// The parent line comes from the group passed in, not from the helper. A helper written outside a
// group would get no parent line.
void WriteHelper(AseText& out, const AseHelper& helper, const std::string& sGroup) {
    out.Open("*HELPEROBJECT");
    out.Quoted("*NODE_NAME", helper.sName);
    if (!sGroup.empty()) out.Quoted("*NODE_PARENT", sGroup);
    out.Quoted("*HELPER_CLASS", helper.sClass);
    WriteNodeTM(out, helper.NodeTM, helper.sName);
    out.Vec("*BOUNDINGBOX_MIN", helper.vBoxMin);
    out.Vec("*BOUNDINGBOX_MAX", helper.vBoxMax);
    WriteAnimation(out, helper.Anim, helper.sName);
    out.Close();
}

// The aspect, map and ray-bias values are fixed. Only the time, colour, intensity, cone and target
// distance come from the settings.
void WriteLightSettings(AseText& out, const AseLightSettings& s) {
    out.Open("*LIGHT_SETTINGS");
    out.Int("*TIMEVALUE", s.nTimeValue);
    out.Vec("*LIGHT_COLOR", s.vColor);
    out.Number("*LIGHT_INTENS", s.fIntensity);
    out.Number("*LIGHT_ASPECT", -1.0f);
    out.Number("*LIGHT_HOTSPOT", s.fHotspot);
    out.Number("*LIGHT_FALLOFF", s.fFalloff);
    out.Number("*LIGHT_TDIST", s.fTargetDist);
    out.Number("*LIGHT_MAPBIAS", 1.0f);
    out.Number("*LIGHT_MAPRANGE", 4.0f);
    out.Int("*LIGHT_MAPSIZE", 512);
    out.Number("*LIGHT_RAYBIAS", 0.0f);
    out.Close();
}

// Lights and cameras: the block's start (name, type, node and target transforms) ...
template <typename T>
void WriteLensHead(AseText& out, const char* szBlock, const char* szTypeKey, const T& item) {
    // This opens the object block and leaves it open, and WriteLensTail closes it. Writers placed
    // between the two calls add lines inside the same block. The target TM is written only when
    // TargetTM holds a value.
    out.Open(szBlock);
    out.Quoted("*NODE_NAME", item.sName);
    out.Value(szTypeKey, item.sType);
    WriteNodeTM(out, item.NodeTM, item.sName);
    if (item.TargetTM) WriteNodeTM(out, *item.TargetTM, item.sName + ".Target");
}

// ... and its end: the settings block, the settings list and the two animations.
template <typename T, typename S>
void WriteLensTail(AseText& out, const char* szListKey, void (*fnSettings)(AseText&, const S&), const T& item) {
    // The object's own settings come first. The animated settings list is written only when it has
    // entries, with each entry written by the same function. The node animation and the target
    // animation follow, each skipped when empty.
    fnSettings(out, item.Settings);
    if (!item.aAnimation.empty()) {
        out.Open(szListKey);
        for (const S& settings : item.aAnimation) fnSettings(out, settings);
        out.Close();
    }
    WriteAnimation(out, item.Anim, item.sName);
    WriteAnimation(out, item.TargetAnim, item.sName + ".Target");
    // This closes the block opened in WriteLensHead.
    out.Close();
}

// The shadow, use-light and fixed spot lines must sit between the head and the tail, so they land
// inside the light's block after its transforms.
void WriteLight(AseText& out, const AseLight& light) {
    WriteLensHead(out, "*LIGHTOBJECT", "*LIGHT_TYPE", light);
    out.Value("*LIGHT_SHADOWS", light.sShadows);
    out.Int("*LIGHT_USELIGHT", light.bUseLight ? 1 : 0);
    out.Value("*LIGHT_SPOTSHAPE", "Circle");
    out.Int("*LIGHT_USEGLOBAL", 0);
    out.Int("*LIGHT_ABSMAPBIAS", 0);
    out.Int("*LIGHT_OVERSHOOT", 0);
    WriteLensTail(out, "*LIGHT_ANIMATION", WriteLightSettings, light);
}

void WriteCameraSettings(AseText& out, const AseCameraSettings& s) {
    out.Open("*CAMERA_SETTINGS");
    out.Int("*TIMEVALUE", s.nTimeValue);
    out.Number("*CAMERA_NEAR", s.fNear);
    out.Number("*CAMERA_FAR", s.fFar);
    out.Number("*CAMERA_FOV", s.fFOV);
    out.Number("*CAMERA_TDIST", s.fTargetDist);
    out.Close();
}

// Cameras have no lines of their own between the head and the tail.
void WriteCamera(AseText& out, const AseCamera& camera) {
    WriteLensHead(out, "*CAMERAOBJECT", "*CAMERA_TYPE", camera);
    WriteLensTail(out, "*CAMERA_ANIMATION", WriteCameraSettings, camera);
}

}  // namespace

// The header and the scene block come first. Frame speed is fixed at 30, while the frame range and
// ticks per frame come from the scene.
std::string WriteAse(const AseScene& scene, bool bCrLf) {
    AseText out(bCrLf);
    out.Int("*3DSMAX_ASEIIEXPORT", 200);
    out.Quoted("*COMMENT", "AsciiExport Version  2.00");
    out.Open("*SCENE");
    out.Quoted("*SCENE_FILENAME", scene.sFileName);
    out.Int("*SCENE_FIRSTFRAME", scene.nFirstFrame);
    out.Int("*SCENE_LASTFRAME", scene.nLastFrame);
    out.Int("*SCENE_FRAMESPEED", 30);
    out.Int("*SCENE_TICKSPERFRAME", scene.nTicksPerFrame);
    out.Vec("*SCENE_BACKGROUND_STATIC", scene.vBackground);
    out.Vec("*SCENE_AMBIENT_STATIC", scene.vAmbient);
    out.Close();
    // The material list is written only when there are materials. Blocks are numbered from 0 in
    // vector order.
    if (!scene.aMaterials.empty()) {
        out.Open("*MATERIAL_LIST");
        out.Int("*MATERIAL_COUNT", static_cast<int>(scene.aMaterials.size()));
        for (size_t i = 0; i < scene.aMaterials.size(); ++i) {
            out.Open("*MATERIAL " + std::to_string(i));
            WriteMaterialBody(out, scene.aMaterials[i]);
            out.Close();
        }
        out.Close();
    }
    for (const AseGroup& group : scene.aGroups) {
        out.Open("*GROUP \"" + group.sName + "\"");
        // A group's transform is a default AseNodeTM with only its name set: identity rows at the
        // origin. Helpers take the group as their parent, while objects inside the group keep
        // their own sParent.
        AseNodeTM tm;
        tm.sName = group.sName;
        WriteNodeTM(out, tm, group.sName);
        for (const AseHelper& helper : group.aHelpers) WriteHelper(out, helper, group.sName);
        for (const AseGeomObject& object : group.aObjects) WriteGeomObject(out, object);
        out.Close();
    }
    for (const AseGeomObject& object : scene.aObjects) WriteGeomObject(out, object);
    for (const AseLight& light : scene.aLights) WriteLight(out, light);
    for (const AseCamera& camera : scene.aCameras) WriteCamera(out, camera);
    return out.Text();
}

// Bits 0, 1 and 2 of the vertex index choose the sign of x, y and z. Vertex 5 (binary 101), for
// example, is (+h, -h, +h).
AseMesh AseBoxMesh(float fHalf) {
    AseMesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.aVertices.push_back({(i & 1) ? fHalf : -fHalf, (i & 2) ? fHalf : -fHalf, (i & 4) ? fHalf : -fHalf});
    // Two triangles per side, wound counter-clockwise seen from outside.
    const int aFaces[12][3] = {{0, 2, 3}, {3, 1, 0}, {4, 5, 7}, {7, 6, 4}, {0, 1, 5}, {5, 4, 0},
                               {1, 3, 7}, {7, 5, 1}, {3, 2, 6}, {6, 7, 3}, {2, 0, 4}, {4, 6, 2}};
    // Each consecutive pair of faces forms one side, so the side number is i / 2. The smoothing
    // group is 1 << side and the material id is the side number. Faces 10 and 11 get smoothing
    // "32" and material id 5.
    for (int i = 0; i < 12; ++i) {
        AseFace face(aFaces[i][0], aFaces[i][1], aFaces[i][2]);
        face.sSmoothing = std::to_string(1 << (i / 2));
        face.nMaterialId = i / 2;
        mesh.aFaces.push_back(face);
    }
    mesh.aTVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // Even faces map to texture corners (0,0), (1,0), (1,1) and odd faces to (1,1), (0,1), (0,0).
    // Each side's pair of triangles therefore covers the whole unit square.
    for (int i = 0; i < 12; ++i)
        mesh.aTFaces.push_back((i % 2 == 0) ? std::array<int, 3>{0, 1, 3} : std::array<int, 3>{3, 2, 0});
    return mesh;
}

// The quad lies in the z = 0 plane, from -fHalf to fHalf on x and y. Both faces keep the default
// smoothing "1" and material id 0.
AseMesh AseQuadMesh(float fHalf) {
    AseMesh mesh;
    mesh.aVertices = {{-fHalf, -fHalf, 0}, {fHalf, -fHalf, 0}, {-fHalf, fHalf, 0}, {fHalf, fHalf, 0}};
    mesh.aFaces = {AseFace(0, 1, 3), AseFace(3, 2, 0)};
    mesh.aTVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh.aTFaces = {{0, 1, 3}, {3, 2, 0}};
    return mesh;
}

}  // namespace vxase
