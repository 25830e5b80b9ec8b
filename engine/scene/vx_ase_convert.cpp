// ASE to V3D conversion: checks, string table, materials, meshes and objects, lights, cameras, the
// back-to-front order of triangles under textures with alpha, and lower-case strings.
#include "engine/scene/vx_ase_convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/vxc_log.h"
#include "core/vxc_strfunc.h"
#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/render/vx_tga.h"
#include "engine/scene/vx_ase.h"
#include "engine/scene/vx_ase_read.h"
#include "engine/scene/vx_binfile.h"

namespace {

// The log of the conversion running now (null: nothing is printed).
CLog* s_pLog = nullptr;

// Degrees per radian as the camera's field of view is converted (the float 0x42652EDE).
constexpr float P_ASE_DEGREES = 57.29577f;

// Forwards one line to the conversion's log with the flag set to true; it does nothing while no
// conversion has set s_pLog.
void P_Print(const char* szText) {
    if (s_pLog) s_pLog->Print(szText, true);
}

// Formatted output to the same log; the arguments are passed on unchanged, so the format codes are
// those of CLog::PrintF.
template <typename... Args>
void P_PrintF(const char* szFormat, const Args&... args) {
    if (s_pLog) s_pLog->PrintF(szFormat, args...);
}

// A zero-filled array of nCount records; null for a count below 1 or out of memory.
template <typename T>
T* P_Alloc(int32_t nCount) {
    // The count is widened to 64 bits before it reaches P_AllocArray. Callers rely on the null
    // return for a count of 0, as well as on the zero fill: a zeroed char array is already
    // terminated, and zeroed records start with null arrays.
    return nCount < 1 ? nullptr : static_cast<T*>(P_AllocArray(sizeof(T), static_cast<uint64_t>(nCount)));
}

// Export axes to engine axes: (x, y, z) becomes (x, z, -y).
VX_V3D_VECTOR3_TYPE P_ASEMapAxes(float x, float y, float z) { return VX_V3D_VECTOR3_TYPE{x, z, -y}; }
// Example: the export point (1, 2, 3) becomes the engine point (1, 3, -2).
VX_V3D_VECTOR3_TYPE P_ASEMapAxes(const VX_ASE_VECTOR_TYPE& v) { return P_ASEMapAxes(v.x, v.y, v.z); }
CVector3 P_ToVector(const VX_V3D_VECTOR3_TYPE& v) { return CVector3(v.x, v.y, v.z); }

// Writes a 4x4 identity into a 16-float array.
void P_Identity(float* pMatrix) {
    // The elements whose index is a multiple of 5 (0, 5, 10, 15) are the diagonal, so they get 1
    // and every other element gets 0.
    for (int i = 0; i < 16; ++i) pMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// The ticks of the export as a key frame.
int32_t P_ASEFrame(const VX_ASE_FILE_TYPE* pASE, int32_t nTick) { return nTick / pASE->nTicksPerFrame; }

// A group becomes part of the scene only with exactly one helper, of class "Dummy", and some objects.
bool P_ASEIsGroupConverted(const VX_ASE_GROUP_TYPE& Group) {
    // A group that fails this test is still checked for duplicates and mapping, but it adds
    // nothing to the counts, strings, meshes or objects of the scene. P_ASEAnalyze warns about
    // each such group.
    return Group.nHelperCount == 1 && Group.pHelpers && Group.nObjectCount > 0 && Group.pObjects &&
           G_StrCmp(Group.pHelpers[0].szClass, "Dummy");
}

// Calls fn(object, transform source's node transform, transform source's animation) for every object
// that the scene receives, in scene order: the top-level objects, then the objects of each converted
// group (whose helper is their transform source).
template <typename F>
void P_ASEForEachObject(const VX_ASE_FILE_TYPE* pASE, F fn) {
    // The order here defines scene indices: the k-th call builds mesh k, object k and the k-th
    // object string. Every pass over objects must therefore go through this function, so that
    // counting, string building and object building all agree.
    for (int32_t i = 0; i < pASE->nObjectCount; ++i)
        fn(pASE->pObjects[i], pASE->pObjects[i].NodeTM, pASE->pObjects[i].Anim);
    for (int32_t g = 0; g < pASE->nGroupCount; ++g) {
        const VX_ASE_GROUP_TYPE& Group = pASE->pGroups[g];
        if (!P_ASEIsGroupConverted(Group)) continue;
        for (int32_t i = 0; i < Group.nObjectCount; ++i)
            fn(Group.pObjects[i], Group.pHelpers[0].NodeTM, Group.pHelpers[0].Anim);
    }
}

// A material counts as used when at least one converted object refers to it by its position in the
// ASE material list. Objects in groups that are left out do not count.
bool P_ASEIsMaterialUsed(const VX_ASE_FILE_TYPE* pASE, int32_t nMaterial) {
    bool bUsed = false;
    P_ASEForEachObject(pASE, [&](const VX_ASE_OBJECT_TYPE& Object, const VX_ASE_NODE_TM_TYPE&,
                                 const VX_ASE_TM_ANIMATION_TYPE&) { bUsed |= Object.nMaterialRef == nMaterial; });
    return bUsed;
}

// The texture file name a material gives the scene: its diffuse map's bitmap, possibly empty.
void P_ASETextureName(const VX_ASE_MATERIAL_TYPE& Material, char* szOut) {
    // P_ASEFileNameOf reduces the diffuse bitmap to its file name. An empty result means the
    // material has no texture, and P_ASEBuildMaterials then stores -1.
    P_ASEFileNameOf(Material.aMaps[VX_ASE_MAP_DIFFUSE].szBitmap, szOut);
}

// Name equality that ignores letter case (scene strings end up lower case).
bool P_ASESameName(const char* szA, const char* szB) {
    // The loop compares the strings up to the end of the shorter one, folding ASCII 'A' to 'Z' to
    // lower case. The final test then requires both strings to end at the same place, so "Box"
    // equals "box" but "Box" does not equal "Box01".
    for (; *szA && *szB; ++szA, ++szB) {
        char a = (*szA >= 'A' && *szA <= 'Z') ? static_cast<char>(*szA + 32) : *szA;
        char b = (*szB >= 'A' && *szB <= 'Z') ? static_cast<char>(*szB + 32) : *szB;
        if (a != b) return false;
    }
    return *szA == *szB;
}

// ---------------------------------------------------------------------------------------------------
// Analysis

// The first object of the list whose name equals the name, other than the object itself.
bool P_ASEFindDuplicate(const VX_ASE_OBJECT_TYPE& Object, const VX_ASE_OBJECT_TYPE* pList, int32_t nCount) {
    // The object is skipped by its address, not by its name. A list that holds the object
    // therefore reports only other objects with the same name.
    for (int32_t i = 0; i < nCount; ++i)
        if (&pList[i] != &Object && P_ASESameName(Object.NodeTM.szName, pList[i].NodeTM.szName)) return true;
    return false;
}

// Every object in every group is checked against the other groups, its own group and the top-level
// list. Every top-level object is checked against all groups and the other top-level objects.
// Groups that are left out are included in these checks. Names are compared by node-transform
// name, ignoring case.
bool P_ASECheckDuplicates(const VX_ASE_FILE_TYPE* pASE) {
    const char* szFound = nullptr;
    for (int32_t g = 0; g < pASE->nGroupCount && !szFound; ++g) {
        const VX_ASE_GROUP_TYPE& Group = pASE->pGroups[g];
        for (int32_t i = 0; i < Group.nObjectCount && !szFound; ++i) {
            const VX_ASE_OBJECT_TYPE& Object = Group.pObjects[i];
            for (int32_t h = 0; h < pASE->nGroupCount && !szFound; ++h)
                if (h != g && P_ASEFindDuplicate(Object, pASE->pGroups[h].pObjects, pASE->pGroups[h].nObjectCount))
                    szFound = Object.NodeTM.szName;
            if (!szFound && (P_ASEFindDuplicate(Object, Group.pObjects, Group.nObjectCount) ||
                             P_ASEFindDuplicate(Object, pASE->pObjects, pASE->nObjectCount)))
                szFound = Object.NodeTM.szName;
        }
    }
    for (int32_t i = 0; i < pASE->nObjectCount && !szFound; ++i) {
        const VX_ASE_OBJECT_TYPE& Object = pASE->pObjects[i];
        for (int32_t g = 0; g < pASE->nGroupCount && !szFound; ++g)
            if (P_ASEFindDuplicate(Object, pASE->pGroups[g].pObjects, pASE->pGroups[g].nObjectCount))
                szFound = Object.NodeTM.szName;
        if (!szFound && P_ASEFindDuplicate(Object, pASE->pObjects, pASE->nObjectCount)) szFound = Object.NodeTM.szName;
    }
    // Only the first duplicate name found is reported. The loops stop as soon as szFound is set.
    if (!szFound) return true;
    P_PrintF("ASE->V3D Failed: Duplicate item found \"%s\"\r\n", szFound);
    return false;
}

// A mesh with faces needs both texture vertices and texture faces. A mesh without faces passes,
// because it becomes a vertex list with no texture coordinates.
bool P_ASEHasMapping(const VX_ASE_OBJECT_TYPE& Object) {
    const VX_ASE_MESH_TYPE& Mesh = Object.Mesh;
    if (Mesh.nFaceCount > 0 && (Mesh.nTVertexCount == 0 || Mesh.nTFaceCount == 0)) {
        P_PrintF("ASE->V3D Failed: No mapping coordinates exported for mesh \"%s\"\r\n", Object.NodeTM.szName);
        return false;
    }
    return true;
}

// This also checks objects of groups that will be left out, so an unmapped mesh in such a group
// still fails the conversion.
bool P_ASECheckMapping(const VX_ASE_FILE_TYPE* pASE) {
    for (int32_t g = 0; g < pASE->nGroupCount; ++g)
        for (int32_t i = 0; i < pASE->pGroups[g].nObjectCount; ++i)
            if (!P_ASEHasMapping(pASE->pGroups[g].pObjects[i])) return false;
    for (int32_t i = 0; i < pASE->nObjectCount; ++i)
        if (!P_ASEHasMapping(pASE->pObjects[i])) return false;
    return true;
}

// The mesh's lists are there for their counts and its faces name only vertices it has.
bool P_ASEIsMeshSound(const VX_ASE_OBJECT_TYPE& Object) {
    // Checks, for each of the four lists, that the count is not negative and that a positive count
    // has an array. The checks below then read only within those counts.
    const VX_ASE_MESH_TYPE& Mesh = Object.Mesh;
    auto bad = [](int32_t nCount, const void* pArray) { return nCount < 0 || (nCount > 0 && !pArray); };
    if (bad(Mesh.nVertexCount, Mesh.pVertices) || bad(Mesh.nFaceCount, Mesh.pFaces) ||
        bad(Mesh.nTVertexCount, Mesh.pTVertices) || bad(Mesh.nTFaceCount, Mesh.pTFaces)) {
        P_PrintF("ASE->V3D Failed: A count without its list in mesh \"%s\"\r\n", Object.NodeTM.szName);
        return false;
    }
    auto inside = [](int32_t n, int32_t nCount) { return n >= 0 && n < nCount; };
    for (int32_t f = 0; f < Mesh.nFaceCount; ++f) {
        const VX_ASE_FACE_TYPE& Face = Mesh.pFaces[f];
        if (!inside(Face.a, Mesh.nVertexCount) || !inside(Face.b, Mesh.nVertexCount) ||
            !inside(Face.c, Mesh.nVertexCount)) {
            P_PrintF("ASE->V3D Failed: Face index out of range in mesh \"%s\"\r\n", Object.NodeTM.szName);
            return false;
        }
    }
    // Texture faces are checked only when there is one for each face, because that is the only
    // case in which P_ASEBuildMesh reads them. This keeps both functions in step; if one condition
    // changes, the other must change with it.
    if (Mesh.nTFaceCount == Mesh.nFaceCount) {
        for (int32_t f = 0; f < Mesh.nTFaceCount; ++f) {
            const VX_ASE_TFACE_TYPE& TFace = Mesh.pTFaces[f];
            if (!inside(TFace.a, Mesh.nTVertexCount) || !inside(TFace.b, Mesh.nTVertexCount) ||
                !inside(TFace.c, Mesh.nTVertexCount)) {
                P_PrintF("ASE->V3D Failed: Texture face index out of range in mesh \"%s\"\r\n",
                         Object.NodeTM.szName);
                return false;
            }
        }
    }
    return true;
}

// True when the scene will hold keys made from ticks.
bool P_ASEHasSamples(const VX_ASE_FILE_TYPE* pASE) {
    // Object animations feed the position, rotation and scale keys. For cameras, only position
    // samples, target position samples and settings blocks become keys. Light animations are not
    // used, so they do not matter here.
    bool bSamples = false;
    P_ASEForEachObject(pASE, [&](const VX_ASE_OBJECT_TYPE&, const VX_ASE_NODE_TM_TYPE&,
                                 const VX_ASE_TM_ANIMATION_TYPE& Anim) {
        bSamples |= Anim.nPosCount > 0 || Anim.nRotCount > 0 || Anim.nScaleCount > 0;
    });
    for (int32_t i = 0; i < pASE->nCameraCount; ++i) {
        const VX_ASE_CAMERA_TYPE& Camera = pASE->pCameras[i];
        bSamples |= Camera.Anim.nPosCount > 0 || Camera.TargetAnim.nPosCount > 0 || Camera.nSettingsCount > 0;
    }
    return bSamples;
}

// Validates the export, then fills the scene counts that every later build step sizes its arrays
// from. The += and ++ below assume the scene starts zeroed, which P_ASEConvert ensures.
int P_ASEAnalyze(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    if (!pASE || !pScene) return VXC_RESULT_BAD_PARAMS;
    if (!P_ASECheckDuplicates(pASE) || !P_ASECheckMapping(pASE)) return VXC_RESULT_FAILED;
    bool bSound = true;
    P_ASEForEachObject(pASE, [&](const VX_ASE_OBJECT_TYPE& Object, const VX_ASE_NODE_TM_TYPE&,
                                 const VX_ASE_TM_ANIMATION_TYPE&) { bSound = bSound && P_ASEIsMeshSound(Object); });
    if (!bSound) return VXC_RESULT_FAILED;
    // P_ASEFrame divides by ticks per frame. Any key made from ticks therefore needs a positive
    // value, while an export with no samples can have any value.
    if (pASE->nTicksPerFrame <= 0 && P_ASEHasSamples(pASE)) {
        P_PrintF("ASE->V3D Failed: Ticks per frame of %n cannot time the animation samples\r\n",
                 pASE->nTicksPerFrame);
        return VXC_RESULT_FAILED;
    }
    for (int32_t g = 0; g < pASE->nGroupCount; ++g)
        if (!P_ASEIsGroupConverted(pASE->pGroups[g]))
            P_PrintF("ASE->V3D Warning: Group %n left out (it needs one \"Dummy\" helper and some objects)\r\n",
                     g + 1);

    pScene->nLastFrame = pASE->nLastFrame;
    pScene->nTriangleCount = 0;
    P_Identity(pScene->fRootMatrix);
    pScene->fBackground[0] = pASE->vBackground.x;
    pScene->fBackground[1] = pASE->vBackground.y;
    pScene->fBackground[2] = pASE->vBackground.z;
    pScene->fAmbient[0] = pASE->vAmbient.x;
    pScene->fAmbient[1] = pASE->vAmbient.y;
    pScene->fAmbient[2] = pASE->vAmbient.z;

    // Each used material takes two strings, its name and its texture name (which may be empty).
    // Example: 3 materials of which 2 are used, 4 converted objects, 1 light and no cameras give
    // 2*2 + 4 + 1 + 0 = 9 strings.
    for (int32_t i = 0; i < pASE->nMaterialCount; ++i) {
        if (!P_ASEIsMaterialUsed(pASE, i)) continue;
        pScene->nStringCount += 2;
        ++pScene->nMaterialCount;
    }
    // Each converted object adds one name string, one mesh and one object, so the mesh and object
    // counts are always equal. Its faces add to the triangle total.
    P_ASEForEachObject(pASE, [&](const VX_ASE_OBJECT_TYPE& Object, const VX_ASE_NODE_TM_TYPE&,
                                 const VX_ASE_TM_ANIMATION_TYPE&) {
        ++pScene->nStringCount;
        ++pScene->nMeshCount;
        ++pScene->nObjectCount;
        pScene->nTriangleCount += Object.Mesh.nFaceCount;
    });
    pScene->nStringCount += pASE->nLightCount + pASE->nCameraCount;
    pScene->nLightCount = pASE->nLightCount;
    pScene->nCameraCount = pASE->nCameraCount;

    P_Print("- ASE Information:\r\n");
    P_PrintF("-- Strings: %n\r\n", pScene->nStringCount);
    P_PrintF("-- Materials: %n\r\n", pScene->nMaterialCount);
    P_PrintF("-- Objects: %n\r\n", pScene->nObjectCount);
    P_PrintF("-- Lights: %n\r\n", pScene->nLightCount);
    P_PrintF("-- Cameras: %n\r\n", pScene->nCameraCount);
    P_PrintF("-- Total Frame Count: %n\r\n", pScene->nLastFrame);
    P_PrintF("-- Total Triangle Count: %n\r\n\r\n", pScene->nTriangleCount);
    return VXC_RESULT_OK;
}

// ---------------------------------------------------------------------------------------------------
// Strings, materials, lights, cameras

int P_ASEBuildStrings(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    // The table is filled in exactly the order it was counted: used materials (name, then
    // texture), converted objects, lights, then cameras. The same text can appear more than once,
    // because no entry is merged.
    if (!pASE || !pScene) return VXC_RESULT_BAD_PARAMS;
    if (pScene->nStringCount == 0) return VXC_RESULT_OK;
    VX_V3D_STRING_TYPE* pStrings = P_Alloc<VX_V3D_STRING_TYPE>(pScene->nStringCount);
    if (!pStrings) {
        pScene->nStringCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    pScene->pStrings = pStrings;

    int32_t nNext = 0;
    bool bOK = true;
    // Copies one text into the next entry. After the first failed allocation, every further call
    // does nothing. The copy is at most 255 characters, so its length fits the 8-bit length field,
    // and the zero-filled allocation supplies the terminator.
    auto add = [&](const char* szText) {
        if (!bOK || nNext >= pScene->nStringCount) return;
        int32_t nLength = std::min(G_StrLen(szText), 255);
        char* szCopy = P_Alloc<char>(nLength + 1);
        if (!szCopy) {
            bOK = false;
            return;
        }
        memcpy(szCopy, szText, static_cast<size_t>(nLength));
        pStrings[nNext].nLength = static_cast<uint8_t>(nLength);
        pStrings[nNext].szText = szCopy;
        ++nNext;
    };
    for (int32_t i = 0; i < pASE->nMaterialCount; ++i) {
        if (!P_ASEIsMaterialUsed(pASE, i)) continue;
        char szTexture[VX_ASE_TEXT_SIZE];
        P_ASETextureName(pASE->pMaterials[i], szTexture);
        add(pASE->pMaterials[i].szName);
        add(szTexture);
    }
    P_ASEForEachObject(pASE, [&](const VX_ASE_OBJECT_TYPE& Object, const VX_ASE_NODE_TM_TYPE&,
                                 const VX_ASE_TM_ANIMATION_TYPE&) { add(Object.szName); });
    for (int32_t i = 0; i < pASE->nLightCount; ++i) add(pASE->pLights[i].NodeTM.szName);
    for (int32_t i = 0; i < pASE->nCameraCount; ++i) add(pASE->pCameras[i].NodeTM.szName);
    if (bOK) return VXC_RESULT_OK;
    pScene->nStringCount = nNext;  // every counted string has its text
    return VXC_RESULT_OUT_OF_MEMORY;
}

// Scene materials are the used ASE materials in their list order. This is the same order
// P_ASEBuildStrings used, and P_V3DFindString looks up the name and texture strings that step
// stored.
int P_ASEBuildMaterials(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    if (!pASE || !pScene) return VXC_RESULT_BAD_PARAMS;
    if (pScene->nMaterialCount == 0) return VXC_RESULT_OK;
    pScene->pMaterials = P_Alloc<VX_V3D_MATERIAL_TYPE>(pScene->nMaterialCount);
    if (!pScene->pMaterials) {
        pScene->nMaterialCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    int32_t nNext = 0;
    for (int32_t i = 0; i < pASE->nMaterialCount && nNext < pScene->nMaterialCount; ++i) {
        if (!P_ASEIsMaterialUsed(pASE, i)) continue;
        const VX_ASE_MATERIAL_TYPE& From = pASE->pMaterials[i];
        const VX_ASE_MAP_TYPE& Map = From.aMaps[VX_ASE_MAP_DIFFUSE];
        // The test on nNext in the loop condition keeps the writes inside the array, even if fewer
        // materials were counted than the loop finds used.
        VX_V3D_MATERIAL_TYPE& To = pScene->pMaterials[nNext++];
        char szTexture[VX_ASE_TEXT_SIZE];
        P_ASETextureName(From, szTexture);
        To.nName = P_V3DFindString(pScene, From.szName);
        // Example: a transparency of 0.25 gives an opacity of 0.75.
        To.fOpacity = 1.0f - From.fTransparency;
        To.bTwoSided = From.bTwoSided ? 1 : 0;
        To.fColor[0] = From.vDiffuse.x;
        To.fColor[1] = From.vDiffuse.y;
        To.fColor[2] = From.vDiffuse.z;
        To.fColor[3] = 1.0f;
        To.fSpecular[0] = From.vSpecular.x;
        To.fSpecular[1] = From.vSpecular.y;
        To.fSpecular[2] = From.vSpecular.z;
        To.fSpecular[3] = 1.0f;
        To.fShininess = 0.0f;
        // An empty texture name gives -1 instead of a lookup, so P_ASESortMeshes skips the
        // material when it searches for opacity maps.
        To.nTexture = szTexture[0] ? P_V3DFindString(pScene, szTexture) : -1;
        To.fTexBlur = Map.fBlur;
        To.fTexAmount = Map.fAmount;
        To.fTexAngle = Map.fAngle;
        To.fTexOffsetU = Map.fUOffset;
        To.fTexOffsetV = Map.fVOffset;
        To.fTexTilingU = Map.fUTiling;
        To.fTexTilingV = Map.fVTiling;
    }
    return VXC_RESULT_OK;
}

// Lights are converted one for one, in export order. Only the static node position and settings
// are used: no keys, no target, and bSpot is always 0. The light animation and settings blocks are
// ignored.
int P_ASEBuildLights(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    if (!pASE || !pScene) return VXC_RESULT_BAD_PARAMS;
    if (pScene->nLightCount == 0) return VXC_RESULT_OK;
    pScene->pLights = P_Alloc<VX_V3D_LIGHT_TYPE>(pScene->nLightCount);
    if (!pScene->pLights) {
        pScene->nLightCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    for (int32_t i = 0; i < pScene->nLightCount; ++i) {
        const VX_ASE_LIGHT_TYPE& From = pASE->pLights[i];
        VX_V3D_LIGHT_TYPE& To = pScene->pLights[i];
        To.nName = P_V3DFindString(pScene, From.NodeTM.szName);
        // The type is taken only from the use-light flag: 1 when it is set, 0 otherwise.
        To.nType = From.bUseLight ? 1 : 0;
        To.vPosition = P_ASEMapAxes(From.NodeTM.vPos);
        To.fColor[0] = From.vColor.x;
        To.fColor[1] = From.vColor.y;
        To.fColor[2] = From.vColor.z;
        To.fColor[3] = 0.0f;
        To.fIntensity = From.fIntensity;
        To.bSpot = 0;
        To.vTarget = VX_V3D_VECTOR3_TYPE{0.0f, 0.0f, 0.0f};
        // The cutoff is half the exported falloff. Example: a falloff of 45 gives a cutoff of
        // 22.5.
        To.fSpotCutoff = From.fFalloff / 2.0f;
        To.fSpotExponent = 0.0f;
        To.bAttenuation = 0;
        To.fQuadratic = 0.0f;
        To.fLinear = 0.0f;
    }
    return VXC_RESULT_OK;
}

// Vector keys from position samples, or one key at frame 0 with the default.
int P_ASEVectorKeys(const VX_ASE_FILE_TYPE* pASE, const VX_ASE_TM_ANIMATION_TYPE& Anim,
                    const VX_V3D_VECTOR3_TYPE& vDefault, int32_t* pCount, VX_VECTOR_KEY_TYPE** ppKeys) {
    // A missing animation still yields one key, so every key array produced here has at least one
    // entry. On failure, *pCount and *ppKeys are left untouched.
    int32_t nCount = Anim.nPosCount > 0 ? Anim.nPosCount : 1;
    VX_VECTOR_KEY_TYPE* pKeys = P_Alloc<VX_VECTOR_KEY_TYPE>(nCount);
    if (!pKeys) return VXC_RESULT_OUT_OF_MEMORY;
    if (Anim.nPosCount > 0) {
        for (int32_t i = 0; i < nCount; ++i) {
            const VX_ASE_SAMPLE_TYPE& Sample = Anim.pPos[i];
            VX_V3D_VECTOR3_TYPE v = P_ASEMapAxes(Sample.x, Sample.y, Sample.z);
            // Each sample keeps its own position, mapped to engine axes, and its tick becomes a
            // frame by integer division. Example: with 160 ticks per frame, tick 480 gives frame
            // 3, and tick 500 also gives frame 3.
            pKeys[i] = VX_VECTOR_KEY_TYPE{P_ASEFrame(pASE, Sample.nTick), v.x, v.y, v.z};
        }
    } else {
        pKeys[0] = VX_VECTOR_KEY_TYPE{0, vDefault.x, vDefault.y, vDefault.z};
    }
    *pCount = nCount;
    *ppKeys = pKeys;
    return VXC_RESULT_OK;
}

// Each camera gets position keys, FOV keys, one roll key and target keys. If an allocation fails
// partway, the method returns at once. Arrays already allocated stay in the scene, with counts
// that never exceed them, for the scene's release to free.
int P_ASEBuildCameras(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    if (!pASE || !pScene) return VXC_RESULT_BAD_PARAMS;
    if (pScene->nCameraCount == 0) return VXC_RESULT_OK;
    pScene->pCameras = P_Alloc<VX_V3D_CAMERA_TYPE>(pScene->nCameraCount);
    if (!pScene->pCameras) {
        pScene->nCameraCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    for (int32_t i = 0; i < pScene->nCameraCount; ++i) {
        const VX_ASE_CAMERA_TYPE& From = pASE->pCameras[i];
        VX_V3D_CAMERA_TYPE& To = pScene->pCameras[i];
        To.nName = P_V3DFindString(pScene, From.NodeTM.szName);
        To.vPosition = P_ASEMapAxes(From.NodeTM.vPos);
        To.vTarget = P_ASEMapAxes(From.TargetTM.vPos);
        // Example: an exported FOV of 0.785398 radians times 57.29577 gives about 45 degrees.
        To.fFOV = From.fFOV * P_ASE_DEGREES;
        To.fNear = From.fNear;
        To.fFar = From.fFar;

        if (P_ASEVectorKeys(pASE, From.Anim, To.vPosition, &To.nPosKeyCount, &To.pPosKeys) != VXC_RESULT_OK)
            return VXC_RESULT_OUT_OF_MEMORY;

        // There is one FOV key per settings block, each timed by the block's time value. Without
        // settings blocks there is a single key at frame 0 holding the static FOV.
        int32_t nFOVKeys = From.nSettingsCount > 0 ? From.nSettingsCount : 1;
        To.pFOVKeys = P_Alloc<VX_FLOAT_KEY_TYPE>(nFOVKeys);
        if (!To.pFOVKeys) return VXC_RESULT_OUT_OF_MEMORY;
        To.nFOVKeyCount = nFOVKeys;
        if (From.nSettingsCount > 0) {
            for (int32_t k = 0; k < nFOVKeys; ++k)
                To.pFOVKeys[k] = VX_FLOAT_KEY_TYPE{P_ASEFrame(pASE, From.pSettings[k].nTimeValue),
                                                   From.pSettings[k].fFOV * P_ASE_DEGREES};
        } else {
            To.pFOVKeys[0] = VX_FLOAT_KEY_TYPE{0, To.fFOV};
        }

        To.pRollKeys = P_Alloc<VX_FLOAT_KEY_TYPE>(1);
        if (!To.pRollKeys) return VXC_RESULT_OUT_OF_MEMORY;
        To.nRollKeyCount = 1;
        // Roll is always a single key at frame 0 with value 0.
        To.pRollKeys[0] = VX_FLOAT_KEY_TYPE{0, 0.0f};

        if (P_ASEVectorKeys(pASE, From.TargetAnim, To.vTarget, &To.nTargetKeyCount, &To.pTargetKeys) !=
            VXC_RESULT_OK)
            return VXC_RESULT_OUT_OF_MEMORY;
    }
    return VXC_RESULT_OK;
}

// ---------------------------------------------------------------------------------------------------
// Meshes and objects

// Index of the first scene material whose name string equals the name, or -1.
int32_t P_ASEFindMaterial(const VX_ASE_FILE_TYPE* pASE, const VX_V3D_SCENE_TYPE* pScene, const char* szName) {
    // Lookup is by the material's name string, and it is case sensitive. It must run before
    // P_ASESortMeshes lower-cases the strings. If two materials share a name, the first one wins.
    if (!pASE || !pScene || !szName) return -1;
    for (int32_t i = 0; i < pScene->nMaterialCount; ++i) {
        int32_t nName = pScene->pMaterials[i].nName;
        if (nName >= 0 && nName < pScene->nStringCount && G_StrCmp(pScene->pStrings[nName].szText, szName))
            return i;
    }
    return -1;
}

// P_V3DBuildNormals fills the mesh's own normal array, which P_ASEBuildMesh allocates with one
// normal per vertex.
void P_ASEBuildNormals(VX_V3D_MESH11* pMesh) { P_V3DBuildNormals(pMesh, pMesh->pNormals); }

// The mesh of one ASE object; its arrays stay in the mesh also when a later one cannot be had.
int P_ASEBuildMesh(const VX_ASE_MESH_TYPE& From, VX_V3D_MESH11* pTo) {
    // A mesh with faces becomes an unindexed triangle list: every face gets three vertices of its
    // own, so shared corners are duplicated. A mesh without faces becomes a plain vertex list. In
    // both cases the indices are simply 0 to n-1.
    P_Identity(pTo->fMatrix);
    pTo->nTriangleCount = From.nFaceCount;
    CAABB Box;
    Box.Clear(VX_INFINITY, -VX_INFINITY);

    int32_t nVertices = 0;
    if (From.nFaceCount > 0) {
        pTo->nKind = VX_V3D_MESH_TRIANGLE_LIST;
        // Example: 2 faces give 6 vertices, 6 normals, and, when mapped, 6 texture coordinates.
        // The indices are then 0 to 5.
        nVertices = 3 * From.nFaceCount;
        pTo->pVertices = P_Alloc<VX_V3D_VECTOR3_TYPE>(nVertices);
        pTo->pNormals = P_Alloc<VX_V3D_VECTOR3_TYPE>(nVertices);
        if (!pTo->pVertices || !pTo->pNormals) return VXC_RESULT_OUT_OF_MEMORY;
        pTo->nVertexCount = nVertices;
        for (int32_t f = 0; f < From.nFaceCount; ++f) {
            const VX_ASE_FACE_TYPE& Face = From.pFaces[f];
            const int32_t aCorners[3] = {Face.a, Face.b, Face.c};
            // Corner indices have already been range-checked by P_ASEIsMeshSound, so this reads
            // only valid vertices.
            for (int c = 0; c < 3; ++c) pTo->pVertices[3 * f + c] = P_ASEMapAxes(From.pVertices[aCorners[c]]);
        }
        // Texture coordinates come only when there is exactly one texture face per face. Otherwise
        // pTexCoords stays null and its count stays 0.
        if (From.nTFaceCount == From.nFaceCount) {
            pTo->pTexCoords = P_Alloc<VX_UV_TYPE>(nVertices);
            if (!pTo->pTexCoords) return VXC_RESULT_OUT_OF_MEMORY;
            pTo->nTexCoordCount = nVertices;
            for (int32_t f = 0; f < From.nTFaceCount; ++f) {
                const VX_ASE_TFACE_TYPE& TFace = From.pTFaces[f];
                const int32_t aCorners[3] = {TFace.a, TFace.b, TFace.c};
                for (int c = 0; c < 3; ++c) {
                    const VX_ASE_TVERTEX_TYPE& T = From.pTVertices[aCorners[c]];
                    pTo->pTexCoords[3 * f + c] = VX_UV_TYPE{T.u, T.v};
                }
            }
        }
    } else {
        pTo->nKind = VX_V3D_MESH_VERTEX_LIST;
        nVertices = From.nVertexCount;
        if (nVertices > 0) {
            pTo->pVertices = P_Alloc<VX_V3D_VECTOR3_TYPE>(nVertices);
            if (!pTo->pVertices) return VXC_RESULT_OUT_OF_MEMORY;
            pTo->nVertexCount = nVertices;
            for (int32_t i = 0; i < nVertices; ++i) pTo->pVertices[i] = P_ASEMapAxes(From.pVertices[i]);
        }
    }
    // The index array is always an identity mapping here. P_ASESortTriangles may later reorder it
    // for meshes under alpha textures.
    if (nVertices > 0) {
        pTo->pIndices = P_Alloc<int32_t>(nVertices);
        if (!pTo->pIndices) return VXC_RESULT_OUT_OF_MEMORY;
        pTo->nIndexCount = nVertices;
        for (int32_t i = 0; i < nVertices; ++i) pTo->pIndices[i] = i;
    }
    // Only triangle lists get normals. A vertex list has no faces to derive them from, so its
    // pNormals stays null.
    if (pTo->nKind == VX_V3D_MESH_TRIANGLE_LIST) P_ASEBuildNormals(pTo);
    // The box starts inverted, with min at +infinity and max at -infinity. A mesh with no vertices
    // therefore keeps vMin at +infinity and vMax at -infinity.
    for (int32_t i = 0; i < pTo->nVertexCount; ++i) Box.AddPoint(P_ToVector(pTo->pVertices[i]));
    pTo->vMin = VX_V3D_VECTOR3_TYPE{Box.min.x, Box.min.y, Box.min.z};
    pTo->vMax = VX_V3D_VECTOR3_TYPE{Box.max.x, Box.max.y, Box.max.z};
    return VXC_RESULT_OK;
}

// The object record with its keys, taken from its transform source S (node transform and animation).
int P_ASEBuildObjectRecord(const VX_ASE_FILE_TYPE* pASE, const VX_ASE_OBJECT_TYPE& From,
                           const VX_ASE_NODE_TM_TYPE& S, const VX_ASE_TM_ANIMATION_TYPE& A,
                           const VX_V3D_SCENE_TYPE* pScene, VX_V3D_OBJECT_TYPE* pTo, int32_t nMesh) {
    // S and A come from the object itself, or from the group's helper for grouped objects. The
    // pivot, rotation and scale therefore follow the helper, while the mesh stays the object's
    // own.
    pTo->nName = P_V3DFindString(pScene, From.szName);
    // The material reference indexes the ASE material list. Its name is then looked up among the
    // scene materials, so a reference to an unused or out-of-range material gives -1. A reference
    // of 0, the default, picks the first ASE material.
    pTo->nMaterial = (From.nMaterialRef >= 0 && From.nMaterialRef < pASE->nMaterialCount)
                         ? P_ASEFindMaterial(pASE, pScene, pASE->pMaterials[From.nMaterialRef].szName)
                         : -1;
    pTo->nMesh = nMesh;
    pTo->vPivot = P_ASEMapAxes(S.vPos);

    if (P_ASEVectorKeys(pASE, A, pTo->vPivot, &pTo->nPosKeyCount, &pTo->pPosKeys) != VXC_RESULT_OK)
        return VXC_RESULT_OUT_OF_MEMORY;

    // The rotation keys accumulate. M starts as the node's own rotation in engine axes, and each
    // sample's rotation (angle negated) is multiplied on from the left. Key i is therefore the
    // node rotation followed by samples 0 to i, turned into a quaternion.
    if (A.nRotCount > 0) {
        // When the first sample comes after tick 0, an identity key is placed at frame 0. Example:
        // a first sample at tick 320 gives the keys identity at frame 0, then the sample's key at
        // frame 320 / nTicksPerFrame.
        const bool bLead = A.pRot[0].nTick > 0;
        const int32_t nKeys = A.nRotCount + (bLead ? 1 : 0);
        pTo->pRotKeys = P_Alloc<VX_QUAT_KEY_TYPE>(nKeys);
        if (!pTo->pRotKeys) return VXC_RESULT_OUT_OF_MEMORY;
        pTo->nRotKeyCount = nKeys;
        int32_t k = 0;
        if (bLead) pTo->pRotKeys[k++] = VX_QUAT_KEY_TYPE{0, 0.0f, 0.0f, 0.0f, 1.0f};
        CMatrix M;
        M.Identity();
        M.Rotate(S.vRotAxis.x, S.vRotAxis.z, -S.vRotAxis.y, S.fRotAngle);
        for (int32_t i = 0; i < A.nRotCount; ++i) {
            const VX_ASE_ROT_SAMPLE_TYPE& Sample = A.pRot[i];
            CMatrix R;
            R.Identity();
            R.Rotate(Sample.x, Sample.z, -Sample.y, -Sample.fAngle);
            M = R * M;
            CQuat q;
            G_MatrixToQuatSetup(M, q);
            pTo->pRotKeys[k++] = VX_QUAT_KEY_TYPE{P_ASEFrame(pASE, Sample.nTick), q.x, q.y, q.z, q.w};
        }
    } else {
        pTo->pRotKeys = P_Alloc<VX_QUAT_KEY_TYPE>(1);
        if (!pTo->pRotKeys) return VXC_RESULT_OUT_OF_MEMORY;
        pTo->nRotKeyCount = 1;
        pTo->pRotKeys[0] = VX_QUAT_KEY_TYPE{0, 0.0f, 0.0f, 0.0f, 1.0f};
    }

    // As with position, there is always at least one scale key. Without samples, that key is a
    // unit scale at frame 0.
    const int32_t nScaleKeys = A.nScaleCount > 0 ? A.nScaleCount : 1;
    pTo->pScaleKeys = P_Alloc<VX_VECTOR_KEY_TYPE>(nScaleKeys);
    if (!pTo->pScaleKeys) return VXC_RESULT_OUT_OF_MEMORY;
    pTo->nScaleKeyCount = nScaleKeys;
    if (A.nScaleCount > 0) {
        for (int32_t i = 0; i < nScaleKeys; ++i) {
            const VX_ASE_SAMPLE_TYPE& Sample = A.pScale[i];
            // Each component pairs the node's scale with the sample's, in the same (x, z, -y) axis
            // order used for points.
            pTo->pScaleKeys[i] = VX_VECTOR_KEY_TYPE{P_ASEFrame(pASE, Sample.nTick), G_PercentF(0.0f, S.vScale.x, Sample.x),
                                                    G_PercentF(0.0f, S.vScale.z, Sample.z),
                                                    G_PercentF(0.0f, -S.vScale.y, -Sample.y)};
        }
    } else {
        pTo->pScaleKeys[0] = VX_VECTOR_KEY_TYPE{0, 1.0f, 1.0f, 1.0f};
    }
    return VXC_RESULT_OK;
}

// Meshes and objects are allocated together and filled pairwise, so object k always points to mesh
// k. If either allocation fails, both are released, and the counts are reset so the scene stays
// consistent.
int P_ASEBuildObjects(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    if (!pASE || !pScene) return VXC_RESULT_BAD_PARAMS;
    if (pScene->nMeshCount == 0 || pScene->nObjectCount == 0) return VXC_RESULT_OK;
    pScene->pMeshes = P_Alloc<VX_V3D_MESH11>(pScene->nMeshCount);
    pScene->pObjects = P_Alloc<VX_V3D_OBJECT_TYPE>(pScene->nObjectCount);
    if (!pScene->pMeshes || !pScene->pObjects) {
        P_Free(pScene->pMeshes);
        P_Free(pScene->pObjects);
        pScene->pMeshes = nullptr;
        pScene->pObjects = nullptr;
        pScene->nMeshCount = pScene->nObjectCount = 0;
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    int32_t k = 0;
    int nResult = VXC_RESULT_OK;
    P_ASEForEachObject(pASE, [&](const VX_ASE_OBJECT_TYPE& Object, const VX_ASE_NODE_TM_TYPE& S,
                                 const VX_ASE_TM_ANIMATION_TYPE& A) {
        // After the first failure, every later object is skipped. Their entries stay zero-filled,
        // and the arrays already built stay in the scene.
        if (nResult != VXC_RESULT_OK || k >= pScene->nObjectCount || k >= pScene->nMeshCount) return;
        nResult = P_ASEBuildMesh(Object.Mesh, &pScene->pMeshes[k]);
        if (nResult == VXC_RESULT_OK)
            nResult = P_ASEBuildObjectRecord(pASE, Object, S, A, pScene, &pScene->pObjects[k], k);
        ++k;
    });
    // Any failure, including out of memory, is reported as VXC_RESULT_FAILED.
    return nResult == VXC_RESULT_OK ? VXC_RESULT_OK : VXC_RESULT_FAILED;
}

// ---------------------------------------------------------------------------------------------------
// Opacity maps, triangle order, lower case

// A texture name that may be used as a path below the export's folder: not absolute, no "..".
bool P_ASEIsPlainTextureName(const char* szName) {
    // The name is rejected if it is empty, starts with a separator, or contains a colon. This
    // turns away absolute Windows and POSIX paths, including drive letters.
    if (!szName[0] || szName[0] == '\\' || szName[0] == '/' || strchr(szName, ':')) return false;
    const char* pPart = szName;
    for (const char* p = szName;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            // Only a whole ".." component is rejected. Example: in "maps\..\x.tga" the part before
            // the second backslash is "..", so the name fails; "..x.tga" passes.
            if (p - pPart == 2 && pPart[0] == '.' && pPart[1] == '.') return false;
            if (*p == 0) break;
            pPart = p + 1;
        }
    }
    return true;
}

// Puts the triangles of the mesh in order of decreasing distance of their centres from the mesh centre;
// triangles at equal distance keep their order. A mesh with a distance that is not a number keeps its
// order.
void P_ASESortTriangles(VX_V3D_MESH11* pMesh) {
    // The triangles are the index triples. Any index left over past a multiple of 3 is copied
    // unchanged to the end of the new array.
    const int32_t nTriangles = pMesh->nIndexCount / 3;
    // Every index must name an existing vertex before any distance is taken. Otherwise the mesh is
    // left as it is.
    if (nTriangles < 2) return;
    for (int32_t i = 0; i < 3 * nTriangles; ++i)
        if (pMesh->pIndices[i] < 0 || pMesh->pIndices[i] >= pMesh->nVertexCount) return;

    float* pDistances = P_Alloc<float>(nTriangles);
    int32_t* pOrder = P_Alloc<int32_t>(nTriangles);
    int32_t* pIndices = P_Alloc<int32_t>(pMesh->nIndexCount);
    // If any work array is missing, everything is freed and the mesh is left unchanged.
    if (!pDistances || !pOrder || !pIndices) {
        P_Free(pDistances);
        P_Free(pOrder);
        P_Free(pIndices);
        return;
    }
    CAABB MeshBox(P_ToVector(pMesh->vMin), P_ToVector(pMesh->vMax));
    // Distances run from the centre of the mesh's stored bounds to the centre of each triangle's
    // own bounding box, not to the triangle's centroid.
    const CVector3 vCentre = MeshBox.GetCenter();
    bool bOrdered = true;
    for (int32_t t = 0; t < nTriangles; ++t) {
        CAABB Box;
        Box.Clear(VX_INFINITY, -VX_INFINITY);
        for (int c = 0; c < 3; ++c) Box.AddPoint(P_ToVector(pMesh->pVertices[pMesh->pIndices[3 * t + c]]));
        pDistances[t] = G_PointDistance(Box.GetCenter(), vCentre);
        pOrder[t] = t;
        if (std::isnan(pDistances[t])) bOrdered = false;
    }
    // A NaN distance would break the ordering that std::stable_sort requires, so any NaN leaves
    // the mesh in its original order.
    if (bOrdered) {
        // The comparison is a strict greater-than, so triangles farther from the centre come
        // first. The stable sort keeps ties in their original order. Only the indices move; the
        // vertices, normals and texture coordinates stay where they are.
        std::stable_sort(pOrder, pOrder + nTriangles,
                         [&](int32_t a, int32_t b) { return pDistances[a] > pDistances[b]; });
        for (int32_t t = 0; t < nTriangles; ++t)
            for (int c = 0; c < 3; ++c) pIndices[3 * t + c] = pMesh->pIndices[3 * pOrder[t] + c];
        for (int32_t i = 3 * nTriangles; i < pMesh->nIndexCount; ++i) pIndices[i] = pMesh->pIndices[i];
        P_Free(pMesh->pIndices);
        pMesh->pIndices = pIndices;
        // The sorted array now belongs to the mesh. Nulling the local pointer keeps the shared
        // cleanup below from freeing it.
        pIndices = nullptr;
    }
    P_Free(pDistances);
    P_Free(pOrder);
    P_Free(pIndices);
}

int P_ASESortMeshes(const VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene, const char* szASEPath) {
    // Marks materials whose texture is an 8- or 32-bit TGA below the export's folder, and sorts
    // the triangles of every triangle-list mesh used by such a material. It then lower-cases every
    // scene string, which is why it must run after all lookups by name.
    if (!pASE || !pScene || !szASEPath) return VXC_RESULT_BAD_PARAMS;
    // The export's folder with its last separator: a Windows-form path ("Z:\maps\a.ase"), a POSIX path
    // ("/maps/a.ase") or a relative one; texture names are looked for below it.
    const char* pLastSeparator = nullptr;
    for (const char* p = szASEPath; *p; ++p)
        if (*p == '\\' || *p == '/') pLastSeparator = p;
    // The folder keeps its trailing separator. Example: "/maps/a.ase" gives the 6-character folder
    // "/maps/", and "a.ase" alone gives an empty folder.
    const size_t nFolder = pLastSeparator ? static_cast<size_t>(pLastSeparator - szASEPath) + 1 : 0;
    if (nFolder > 511) {
        P_PrintF("ASE->V3D Error: The folder of \"%s\" is too long\r\n", szASEPath);
        return VXC_RESULT_FAILED;
    }
    char szFolder[512];
    memcpy(szFolder, szASEPath, nFolder);
    szFolder[nFolder] = 0;
    // Below a POSIX folder, a texture name's backslashes are separators too.
    const bool bPosixFolder = szFolder[0] == '/';

    P_Print("Searching for opacity maps...\r\n");
    uint8_t* pFlagged = nullptr;
    bool bAnyFlagged = false;
    if (pScene->nMaterialCount > 0) {
        pFlagged = P_Alloc<uint8_t>(pScene->nMaterialCount);
        if (!pFlagged) return VXC_RESULT_OUT_OF_MEMORY;
        for (int32_t i = 0; i < pScene->nMaterialCount; ++i) {
            int32_t nTexture = pScene->pMaterials[i].nTexture;
            if (nTexture < 0 || nTexture >= pScene->nStringCount) continue;
            const char* szTexture = pScene->pStrings[nTexture].szText;
            if (!P_ASEIsPlainTextureName(szTexture)) {
                P_PrintF("ASE->V3D Warning: Texture name \"%s\" is not a plain file name; not searched\r\n",
                         szTexture);
                continue;
            }
            // The buffer holds a folder of up to 511 characters plus a texture string of up to 255
            // characters (the string table's cap) plus the terminator. That is 767 bytes within
            // 768.
            char szPath[sizeof(szFolder) + 256];
            szPath[0] = 0;
            G_StrCat(szPath, szFolder);
            G_StrCat(szPath, szTexture);
            if (bPosixFolder)
                for (char* p = szPath; *p; ++p)
                    if (*p == '\\') *p = '/';
            VX_TGA_HEADER_TYPE Header;
            // A header that cannot be read just leaves the material unflagged. Only 8 and 32 bits
            // per pixel mark a material.
            if (G_LoadTGAHeader(szPath, &Header) == VXC_RESULT_OK &&
                (Header.nBitsPerPixel == 8 || Header.nBitsPerPixel == 32)) {
                pFlagged[i] = 1;
                bAnyFlagged = true;
            }
        }
    }

    P_Print("Sorting meshes...\r\n");
    if (bAnyFlagged) {
        for (int32_t m = 0; m < pScene->nMeshCount; ++m) {
            VX_V3D_MESH11* pMesh = &pScene->pMeshes[m];
            if (pMesh->nKind != VX_V3D_MESH_TRIANGLE_LIST || !pMesh->pVertices || pMesh->nVertexCount <= 0 ||
                !pMesh->pIndices || pMesh->nIndexCount <= 0)
                continue;
            bool bUnderAlpha = false;
            // A mesh is sorted when any object that uses it has a flagged material. The bounds
            // checks keep the flag lookup inside the array.
            for (int32_t o = 0; o < pScene->nObjectCount && !bUnderAlpha; ++o) {
                const VX_V3D_OBJECT_TYPE& Object = pScene->pObjects[o];
                bUnderAlpha = Object.nMesh == m && Object.nMaterial >= 0 &&
                              Object.nMaterial < pScene->nMaterialCount && pFlagged[Object.nMaterial];
            }
            if (bUnderAlpha) P_ASESortTriangles(pMesh);
        }
    }
    P_Free(pFlagged);

    // The strings are lowered only now. This comes after materials and objects were matched by
    // exact name, and after texture paths were built with their original case.
    for (int32_t i = 0; i < pScene->nStringCount; ++i)
        if (pScene->pStrings[i].szText) G_StrLower(pScene->pStrings[i].szText);
    return VXC_RESULT_OK;
}

// Runs the steps after loading; the ASE record is released by the caller.
int P_ASEConvert(const char* szASEPath, VX_ASE_FILE_TYPE* pASE, VX_V3D_SCENE_TYPE* pScene) {
    // The scene is zeroed first. Every build step sizes its arrays from the counts that analysis
    // adds up, and the release of the scene can then rely on null arrays for anything not built.
    memset(pScene, 0, sizeof(*pScene));
    P_Print("Analyzing ASE...\r\n");
    // The step order matters. Strings come before everything that stores string indices. Materials
    // come before objects, which look materials up by name. Sorting and lower-casing come last.
    // After a failure, the scene keeps whatever was built so far.
    if (P_ASEAnalyze(pASE, pScene) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    P_Print("Building strings...\r\n");
    if (P_ASEBuildStrings(pASE, pScene) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    P_Print("Building materials...\r\n");
    if (P_ASEBuildMaterials(pASE, pScene) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    P_Print("Building objects...\r\n");
    if (P_ASEBuildObjects(pASE, pScene) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    P_Print("Building lights...\r\n");
    if (P_ASEBuildLights(pASE, pScene) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    P_Print("Building cameras...\r\n");
    if (P_ASEBuildCameras(pASE, pScene) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    if (P_ASESortMeshes(pASE, pScene, szASEPath) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    return VXC_RESULT_OK;
}

// Loads the ASE file into the zeroed record; a failed load leaves nothing behind.
bool P_ASELoad(const char* szASEPath, VX_ASE_FILE_TYPE* pASE) {
    // On failure, the partial record is released here, so callers only call G_FreeASE after a
    // successful load.
    P_Print("Loading ASE...\r\n");
    memset(pASE, 0, sizeof(*pASE));
    // Only VXC_RESULT_OK counts as a load. Every other result from G_LoadASE, including bad
    // parameters and a file that cannot be opened, is handled the same way.
    if (G_LoadASE(szASEPath, pASE) == VXC_RESULT_OK) return true;
    G_FreeASE(pASE);
    return false;
}

}  // namespace

// The log is module state. It is set for the length of the call and cleared before returning. A
// failed load returns VXC_RESULT_FAILED. After a failed conversion, pScene keeps what was built,
// and it is not released here.
int G_ASEToV3DMem(const char* szASEPath, VX_V3D_SCENE_TYPE* pScene, CLog* pLog) {
    if (!szASEPath || !pScene) return VXC_RESULT_BAD_PARAMS;
    s_pLog = pLog;
    VX_ASE_FILE_TYPE ASE;
    int nResult = VXC_RESULT_FAILED;
    if (P_ASELoad(szASEPath, &ASE)) {
        // The ASE record is released right after conversion, because the scene holds its own
        // copies of every string and array.
        nResult = P_ASEConvert(szASEPath, &ASE, pScene);
        G_FreeASE(&ASE);
    }
    s_pLog = nullptr;
    return nResult;
}

// Unlike G_ASEToV3DMem, a failed load returns VXC_RESULT_LOAD_FAILED here, and the scene is local,
// so it is always released before returning.
int G_ASEToV3D(const char* szASEPath, const char* szV3DPath, CLog* pLog) {
    if (!szASEPath || !szV3DPath) return VXC_RESULT_BAD_PARAMS;
    s_pLog = pLog;
    VX_ASE_FILE_TYPE ASE;
    if (!P_ASELoad(szASEPath, &ASE)) {
        s_pLog = nullptr;
        return VXC_RESULT_LOAD_FAILED;
    }
    VX_V3D_SCENE_TYPE Scene;
    // P_ASEConvert zeroes the scene before it can fail. This makes the G_V3DFreeScene call below
    // valid on every path that reaches it.
    int nResult = P_ASEConvert(szASEPath, &ASE, &Scene);
    if (nResult == VXC_RESULT_OK) {
        P_Print("Saving V3D...\r\n");
        // Any save failure is reported as VXC_RESULT_FAILED, whatever code G_V3DSaveScene
        // returned.
        if (G_V3DSaveScene(szV3DPath, &Scene) != VXC_RESULT_OK) nResult = VXC_RESULT_FAILED;
    }
    G_FreeASE(&ASE);
    G_V3DFreeScene(&Scene);
    s_pLog = nullptr;
    return nResult;
}
