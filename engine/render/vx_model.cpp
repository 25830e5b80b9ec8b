// Model data: creation from a V3D scene, copying, destruction and the plain accessors.
#include "engine/render/vx_model.h"

#include <new>

#include "core/vxc_filestring.h"
#include "core/vxc_memory.h"
#include "core/vxc_string.h"
#include "engine/render/vx_model_internal.h"
#include "engine/render/vx_texture.h"

namespace {

// Written into the nEnvMode of every material filled by P_FillMaterial.
constexpr uint32_t GL_ADD_MODE = 0x0104;
// This is the largest int32_t, the starting value for nFirstKeyFrame, so any real key frame is
// lower. An object with no keys keeps it, with a last frame of 0.
constexpr int32_t NO_KEY_FRAME = 2147483647;

// Every index the model reads lies inside the scene: names, materials and meshes of the objects, the
// material texture names, and the vertices (and texture coordinates) that the indices reach.
bool P_SceneValid(const VX_V3D_SCENE_TYPE* pScene) {
    // pScene must be non-null; CreateFromV3D checks it, and checks pMeshes and pObjects, before
    // calling.
    const VX_V3D_SCENE_TYPE& s = *pScene;
    if (s.nMaterialCount < 0 || s.nMeshCount < 0 || s.nObjectCount < 0 || s.nStringCount < 0) return false;
    if (s.nMaterialCount > 0 && !s.pMaterials) return false;
    if (s.nStringCount > 0 && !s.pStrings) return false;
    for (int32_t i = 0; i < s.nMaterialCount; ++i) {
        // The value -1 means the material has no texture; any other value must index a scene
        // string.
        const int32_t nTexture = s.pMaterials[i].nTexture;
        if (nTexture < -1 || nTexture >= s.nStringCount) return false;
    }
    for (int32_t i = 0; i < s.nMeshCount; ++i) {
        const VX_V3D_MESH11& m = s.pMeshes[i];
        if (m.nVertexCount < 0 || m.nIndexCount < 0 || m.nTexCoordCount < 0) return false;
        if (m.nVertexCount > 0 && !m.pVertices) return false;
        if (m.nIndexCount > 0 && m.pIndices) {
            // Indices must stay below the smaller of the vertex and texture-coordinate counts when
            // texture coordinates exist. With 10 vertices and 8 coordinates, valid indices are 0
            // to 7.
            const int32_t nLimit =
                (m.nTexCoordCount > 0 && m.pTexCoords && m.nTexCoordCount < m.nVertexCount) ? m.nTexCoordCount
                                                                                          : m.nVertexCount;
            for (int32_t k = 0; k < m.nIndexCount; ++k)
                if (m.pIndices[k] < 0 || m.pIndices[k] >= nLimit) return false;
        }
    }
    for (int32_t i = 0; i < s.nObjectCount; ++i) {
        const VX_V3D_OBJECT_TYPE& o = s.pObjects[i];
        // Every object must name a string; unlike the material, the name cannot be -1.
        if (o.nName < 0 || o.nName >= s.nStringCount) return false;
        if (o.nMaterial < -1 || o.nMaterial >= s.nMaterialCount) return false;
        if (o.nMesh < 0 || o.nMesh >= s.nMeshCount) return false;
        if (o.nPosKeyCount < 0 || o.nRotKeyCount < 0 || o.nScaleKeyCount < 0) return false;
        if ((o.nPosKeyCount > 0 && !o.pPosKeys) || (o.nRotKeyCount > 0 && !o.pRotKeys) ||
            (o.nScaleKeyCount > 0 && !o.pScaleKeys))
            return false;
    }
    return true;
}

// A layer with no texture, full opacity, no rotation or offset, and scale 1.
void P_DefaultLayer(VX_TEXTURE_LAYER_TYPE& layer) {
    layer.nTexture = -1;
    layer.fBlur = 0.0f;
    layer.fOpacity = 1.0f;
    layer.fRotation = 0.0f;
    layer.fOffsetU = layer.fOffsetV = 0.0f;
    layer.fScaleU = layer.fScaleV = 1.0f;
}

void P_FillMaterial(VX_MATERIAL_TYPE& m, const VX_V3D_MATERIAL_TYPE& from) {
    // Value-initialising first leaves every field that is not set below at zero.
    m = VX_MATERIAL_TYPE{};
    // The scene opacity also serves as both fade limits.
    m.fOpacity = m.fFadeMin = m.fFadeMax = from.fOpacity;
    m.bTwoSided = from.bTwoSided;
    m.fTerrainOffset = 0.0f;
    m.fTerrainScale = 1.0f;
    m.lightMaterial.ambientDiffuse = P_ModelRgba(from.fColor);
    m.lightMaterial.specular = P_ModelRgba(from.fSpecular);
    m.lightMaterial.fShininess = from.fShininess;
    // This is still a scene string index; M_MatchTextures later replaces it with a pool slot or
    // -1.
    m.layer0.nTexture = from.nTexture;
    m.layer0.fBlur = from.fTexBlur;
    m.layer0.fOpacity = from.fTexAmount;
    m.layer0.fRotation = from.fTexAngle;
    m.layer0.fOffsetU = from.fTexOffsetU;
    m.layer0.fOffsetV = from.fTexOffsetV;
    m.layer0.fScaleU = from.fTexTilingU;
    m.layer0.fScaleV = from.fTexTilingV;
    P_DefaultLayer(m.layer1);
    P_DefaultLayer(m.layer2);
    P_DefaultLayer(m.layer3);
    m.nEnvMode = GL_ADD_MODE;
}

CVector3 P_Vec(const VX_V3D_VECTOR3_TYPE& v) { return CVector3(v.x, v.y, v.z); }

// Point 2i is vertex i, point 2i + 1 the vertex plus its normal; without memory the mesh has none.
void P_BuildNormalLines(VX_MODEL_MESH_TYPE& mesh) {
    // Old lines are freed first so a rebuild does not keep them. The count is reset so a failure
    // leaves the mesh with no lines.
    P_ModelFree(mesh.pNormalLines);
    mesh.nNormalLineCount = 0;
    if (!mesh.pNormals || mesh.nVertexCount <= 0) return;
    // Three vertices give six line points.
    mesh.pNormalLines = P_ModelAlloc<CVector3>(2 * mesh.nVertexCount);
    if (!mesh.pNormalLines) return;
    for (int32_t i = 0; i < mesh.nVertexCount; ++i) {
        mesh.pNormalLines[2 * i] = mesh.pVertices[i];
        mesh.pNormalLines[2 * i + 1] = mesh.pVertices[i] + mesh.pNormals[i];
    }
    mesh.nNormalLineCount = 2 * mesh.nVertexCount;
}

// Face normals of every triangle, then the normals of index positions at exactly the same place averaged.
bool P_GenerateNormals(VX_MODEL_MESH_TYPE& mesh, const VX_V3D_MESH11& from) {
    // Only triangle meshes receive normals; any other mesh counts as success with none.
    if (mesh.nKind != VX_MODEL_MESH_TRIANGLES || mesh.nVertexCount <= 0) return true;
    P_ModelFree(mesh.pNormals);
    mesh.pNormals = P_ModelAlloc<CVector3>(mesh.nVertexCount);
    // P_V3DBuildNormals writes the scene's vector type, so its results go to a work array and are
    // converted afterwards.
    VX_V3D_VECTOR3_TYPE* pWork = P_ModelAlloc<VX_V3D_VECTOR3_TYPE>(mesh.nVertexCount);
    // On failure, an allocated pNormals stays in the mesh, and M_Release frees it with the mesh.
    if (!mesh.pNormals || !pWork) {
        P_ModelFree(pWork);
        return false;
    }
    P_V3DBuildNormals(&from, pWork);
    for (int32_t i = 0; i < mesh.nVertexCount; ++i) mesh.pNormals[i] = P_Vec(pWork[i]);
    P_ModelFree(pWork);
    // Lines are rebuilt from the new normals.
    P_BuildNormalLines(mesh);
    return true;
}

bool P_CopyMesh(VX_MODEL_MESH_TYPE& mesh, const VX_V3D_MESH11& from) {
    mesh.matrix = CMatrix(from.fMatrix);
    mesh.box = CAABB(P_Vec(from.vMin), P_Vec(from.vMax));
    // The shadow box starts equal to the mesh box.
    mesh.shadowBox = mesh.box;
    // A triangle list with texture coordinates and an index pointer becomes triangles. The same
    // mesh with a count but no index pointer becomes lines. Other indexed kinds become none. A
    // vertex list, or a mesh lacking coordinates or an index count, becomes lines.
    if (from.nKind != VX_V3D_MESH_VERTEX_LIST && from.nTexCoordCount > 0 && from.pTexCoords && from.nIndexCount > 0)
        mesh.nKind = !from.pIndices ? VX_MODEL_MESH_LINES
                     : from.nKind == VX_V3D_MESH_TRIANGLE_LIST ? VX_MODEL_MESH_TRIANGLES
                                                               : VX_MODEL_MESH_NONE;
    else
        mesh.nKind = VX_MODEL_MESH_LINES;
    mesh.nTriangleCount = from.nTriangleCount;
    mesh.nVertexCount = from.nVertexCount;
    mesh.nTexCoordCount = from.nTexCoordCount;
    mesh.nIndexCount = from.nIndexCount;
    const bool bTriangles = mesh.nKind == VX_MODEL_MESH_TRIANGLES;
    // Only triangle meshes keep texture coordinates.
    if (!bTriangles) mesh.nTexCoordCount = 0;
    if (mesh.nVertexCount > 0) {
        mesh.pVertices = P_ModelAlloc<CVector3>(mesh.nVertexCount);
        mesh.pShadowVertices = P_ModelAlloc<CVector3>(mesh.nVertexCount);
        // Returns false with the partial mesh still in place; the caller's M_Release frees it.
        if (!mesh.pVertices || !mesh.pShadowVertices) return false;
        for (int32_t i = 0; i < mesh.nVertexCount; ++i)
            mesh.pVertices[i] = mesh.pShadowVertices[i] = P_Vec(from.pVertices[i]);
        if (bTriangles) {
            // Triangle meshes get a normal array even without scene normals; P_GenerateNormals
            // fills it later.
            mesh.pNormals = P_ModelAlloc<CVector3>(mesh.nVertexCount);
            if (!mesh.pNormals) return false;
        }
    }
    // Texture coordinates and indices are copied only for triangle meshes.
    if (!bTriangles) return true;
    mesh.pTexCoords = P_ModelAlloc<VX_UV_TYPE>(mesh.nTexCoordCount);
    mesh.pIndices = P_ModelAlloc<uint32_t>(mesh.nIndexCount);
    if (!mesh.pTexCoords || !mesh.pIndices) return false;
    for (int32_t i = 0; i < mesh.nTexCoordCount; ++i) mesh.pTexCoords[i] = from.pTexCoords[i];
    // P_SceneValid has already refused negative indices, so the cast keeps every value.
    for (int32_t i = 0; i < mesh.nIndexCount; ++i) mesh.pIndices[i] = static_cast<uint32_t>(from.pIndices[i]);
    // Scene normals are copied when present; otherwise CreateFromV3D generates them after all
    // objects are built.
    if (from.pNormals && mesh.pNormals) {
        for (int32_t i = 0; i < mesh.nVertexCount; ++i) mesh.pNormals[i] = P_Vec(from.pNormals[i]);
        P_BuildNormalLines(mesh);
    }
    return true;
}

// Reads only the first and last key, taking them as the earliest and latest frames of that key
// array.
template <typename K>
void P_WidenKeyFrames(const K* pKeys, int32_t nCount, VX_MODEL_OBJECT_TYPE& object) {
    if (nCount <= 0) return;
    if (pKeys[0].nFrame < object.nFirstKeyFrame) object.nFirstKeyFrame = pKeys[0].nFrame;
    if (pKeys[nCount - 1].nFrame > object.nLastKeyFrame) object.nLastKeyFrame = pKeys[nCount - 1].nFrame;
}

// The CString is built with placement new in memory-manager storage; P_DeleteName runs its
// destructor and frees it. Null text gives an empty name, and a failed Assign deletes it and
// returns null.
CString* P_NewName(const char* szText, int nLength) {
    void* p = G_GetMemoryManager()->Alloc(sizeof(CString));
    if (!p) return nullptr;
    CString* pName = new (p) CString();
    if (pName->Assign(szText ? szText : "", szText ? nLength : 0) != VXC_RESULT_OK) {
        P_DeleteName(pName);
        return nullptr;
    }
    return pName;
}

bool P_CopyObject(VX_MODEL_OBJECT_TYPE& object, const VX_V3D_OBJECT_TYPE& from, const VX_V3D_STRING_TYPE& name) {
    object.nMaterial = from.nMaterial;
    object.nMesh = from.nMesh;
    object.pivot = P_Vec(from.vPivot);
    object.shadowAdjust.Zero();
    object.nShadowMode = 0;
    // The value -1 means no frame has been set or evaluated yet.
    object.nSetFrame = object.nEvaluatedFrame = -1;
    object.matrix.Identity();
    object.box.Clear(VX_INFINITY, -VX_INFINITY);
    object.shadowBox.Clear(VX_INFINITY, -VX_INFINITY);
    object.pName = P_NewName(name.szText, name.nLength);
    // On failure, whatever was already allocated stays in the object and is freed by P_FreeObject
    // through M_Release.
    if (!object.pName) return false;
    if (!P_CopyKeys(from.pPosKeys, from.nPosKeyCount, &object.pPosKeys, &object.nPosKeyCount) ||
        !P_CopyKeys(from.pRotKeys, from.nRotKeyCount, &object.pRotKeys, &object.nRotKeyCount) ||
        !P_CopyKeys(from.pScaleKeys, from.nScaleKeyCount, &object.pScaleKeys, &object.nScaleKeyCount))
        return false;
    // Position keys on frames 0 to 40 and rotation keys on frames 10 to 60 give a first frame of 0
    // and a last of 60.
    object.nFirstKeyFrame = NO_KEY_FRAME;
    object.nLastKeyFrame = 0;
    P_WidenKeyFrames(object.pPosKeys, object.nPosKeyCount, object);
    P_WidenKeyFrames(object.pRotKeys, object.nRotKeyCount, object);
    P_WidenKeyFrames(object.pScaleKeys, object.nScaleKeyCount, object);
    return true;
}

void P_FreeMesh(VX_MODEL_MESH_TYPE& mesh, bool bOwnBuffers) {
    // The vertex buffer is destroyed only when the model owns it, it was created (nonzero), and a
    // draw renderer exists.
    if (bOwnBuffers && mesh.vbo.nVertexBuffer != 0) {
        if (CRenderer* pRenderer = G_GetDrawRenderer()) pRenderer->VBODestroy(mesh.vbo);
    }
    P_ModelFree(mesh.pVertices);
    P_ModelFree(mesh.pShadowVertices);
    P_ModelFree(mesh.pNormals);
    P_ModelFree(mesh.pNormalLines);
    P_ModelFree(mesh.pTexCoords);
    P_ModelFree(mesh.pIndices);
}

void P_FreeObject(VX_MODEL_OBJECT_TYPE& object) {
    P_DeleteName(object.pName);
    object.pName = nullptr;
    P_ModelFree(object.pPosKeys);
    P_ModelFree(object.pRotKeys);
    P_ModelFree(object.pScaleKeys);
}

// Lower-cased file name and extension of a path that holds a backslash; the whole text otherwise.
void P_ReducedLowerName(const char* szPath, CString& out) {
    FILE_STRING_PARSE_TYPE parse;
    bool bReduced = false;
    for (const char* p = szPath; *p; ++p)
        if (*p == '\\') bReduced = true;
    // If parsing fails, the whole path is used instead of the reduced name.
    if (bReduced && G_ParseFileString(szPath, &parse) == VXC_RESULT_OK) {
        out = parse.szFileName;
        out += ".";
        out += parse.szExtension;
    } else {
        out = szPath;
    }
    out.ToLower();
}

}  // namespace

// Pairs with P_NewName; a null name is ignored.
void P_DeleteName(CString* pName) {
    if (!pName) return;
    pName->~CString();
    G_GetMemoryManager()->Free(pName);
}

CModel::CModel() {
    M_Clear();
}

// Differs from M_Clear in that the root matrix is all zeros rather than identity, and the box is
// cleared with 0, 0.
CModel::CModel(ZeroTag) {
    M_aMaterials = nullptr;
    M_aMeshes = nullptr;
    M_aObjects = nullptr;
    M_pTexturePool = nullptr;
    M_nFrameCount = M_nTriangleCount = 0;
    for (float& e : M_RootMatrix.m) e = 0.0f;
    M_nMaterialCount = M_nMeshCount = M_nObjectCount = 0;
    M_bCreated = false;
    M_ModelBox.Clear(0.0f, 0.0f);
    M_bModelBoxValid = false;
    M_bBuffersNotOwned = false;
}

// The source is non-const because M_CopyFrom moves buffer ownership away from it.
CModel::CModel(CModel& other) : CModel() {
    M_CopyFrom(other);
}

CModel& CModel::operator=(CModel& other) {
    if (this == &other) return *this;
    // The model's own arrays are freed first; the copy then takes the source's texture pool as
    // well.
    M_Release();
    M_CopyFrom(other);
    return *this;
}

CModel::~CModel() {
    if (M_bCreated) Destroy();
}

// The empty state; the texture pool is kept by the callers that want it kept.
void CModel::M_Clear() {
    M_aMaterials = nullptr;
    M_aMeshes = nullptr;
    M_aObjects = nullptr;
    M_pTexturePool = nullptr;
    M_nFrameCount = M_nTriangleCount = 0;
    M_RootMatrix.Identity();
    M_nMaterialCount = M_nMeshCount = M_nObjectCount = 0;
    M_bCreated = false;
    M_ModelBox.Clear(VX_INFINITY, -VX_INFINITY);
    M_bModelBoxValid = false;
    M_bBuffersNotOwned = false;
}

// Frees every array the model holds (also those of a creation that failed half-way).
void CModel::M_Release() {
    if (M_aMaterials) G_GetMemoryManager()->Free(M_aMaterials);
    if (M_aMeshes) {
        // Vertex buffers are destroyed only when this model owns them.
        for (int32_t i = 0; i < M_nMeshCount; ++i) P_FreeMesh(M_aMeshes[i], !M_bBuffersNotOwned);
        G_GetMemoryManager()->Free(M_aMeshes);
    }
    if (M_aObjects) {
        for (int32_t i = 0; i < M_nObjectCount; ++i) P_FreeObject(M_aObjects[i]);
        G_GetMemoryManager()->Free(M_aObjects);
    }
    M_aMaterials = nullptr;
    M_aMeshes = nullptr;
    M_aObjects = nullptr;
    // Counts are zeroed along with the pointers, so no loop walks a freed array.
    M_nMaterialCount = M_nMeshCount = M_nObjectCount = 0;
}

void CModel::Destroy() {
    // The texture pool pointer survives Destroy; M_Clear alone would null it.
    CTexturePool* pPool = M_pTexturePool;
    M_Release();
    M_Clear();
    M_pTexturePool = pPool;
}

bool CModel::M_CopyFrom(CModel& other) {
    // The pool is shared with the source, not copied.
    CTexturePool* pPool = other.M_pTexturePool;
    M_Clear();
    M_pTexturePool = pPool;
    M_nFrameCount = other.M_nFrameCount;
    M_nTriangleCount = other.M_nTriangleCount;
    M_RootMatrix = other.M_RootMatrix;
    M_ModelBox = other.M_ModelBox;
    M_bModelBoxValid = other.M_bModelBoxValid;
    // Until the copy is whole it must not delete the buffers it names.
    M_bBuffersNotOwned = true;
    bool bOk = true;
    if (other.M_aMaterials && other.M_nMaterialCount > 0) {
        bOk = P_Dup(other.M_aMaterials, other.M_nMaterialCount, &M_aMaterials);
        if (bOk) M_nMaterialCount = other.M_nMaterialCount;
    }
    // A source without a mesh array yields zero meshes.
    bOk = bOk && P_MakeRecords(&M_aMeshes, &M_nMeshCount, other.M_aMeshes ? other.M_nMeshCount : 0, [&](int32_t i) {
        const VX_MODEL_MESH_TYPE& from = other.M_aMeshes[i];
        VX_MODEL_MESH_TYPE& to = M_aMeshes[i];
        to = from;  // the arrays are the source's until duplicated: none of them may be freed with the copy
        to.pVertices = to.pShadowVertices = to.pNormals = to.pNormalLines = nullptr;
        to.pTexCoords = nullptr;
        to.pIndices = nullptr;
        // Each array is duplicated separately, and the chain stops at the first failure.
        return P_Dup(from.pVertices, from.nVertexCount, &to.pVertices) &&
               P_Dup(from.pShadowVertices, from.nVertexCount, &to.pShadowVertices) &&
               P_Dup(from.pNormals, from.nVertexCount, &to.pNormals) &&
               P_Dup(from.pNormalLines, from.nNormalLineCount, &to.pNormalLines) &&
               P_Dup(from.pTexCoords, from.nTexCoordCount, &to.pTexCoords) &&
               P_Dup(from.pIndices, from.nIndexCount, &to.pIndices);
    });
    const int32_t nObjects = other.M_aObjects ? other.M_nObjectCount : 0;
    bOk = bOk && P_MakeRecords(&M_aObjects, &M_nObjectCount, nObjects, [&](int32_t i) {
        const VX_MODEL_OBJECT_TYPE& from = other.M_aObjects[i];
        VX_MODEL_OBJECT_TYPE& to = M_aObjects[i];
        to = from;
        to.pPosKeys = to.pScaleKeys = nullptr;
        to.pRotKeys = nullptr;
        // Names are recreated rather than shared, so each model deletes its own.
        to.pName = from.pName ? P_NewName(from.pName->CStr(), from.pName->GetLength()) : nullptr;
        return (!from.pName || to.pName) &&
               P_CopyKeys(from.pPosKeys, from.nPosKeyCount, &to.pPosKeys, &to.nPosKeyCount) &&
               P_CopyKeys(from.pRotKeys, from.nRotKeyCount, &to.pRotKeys, &to.nRotKeyCount) &&
               P_CopyKeys(from.pScaleKeys, from.nScaleKeyCount, &to.pScaleKeys, &to.nScaleKeyCount);
    });
    // The flag is still true here, so the release leaves the source's vertex buffers alone.
    if (!bOk) {
        M_Release();
        M_Clear();
        M_pTexturePool = pPool;
        return false;
    }
    // Ownership passes with the copy: the copy takes the source's flag and the source stops
    // owning. A source that owned its buffers (false) gives a copy that owns them, while the
    // source becomes true, so only one model ever destroys them.
    M_bCreated = other.M_bCreated;
    M_bBuffersNotOwned = other.M_bBuffersNotOwned;
    other.M_bBuffersNotOwned = true;
    return true;
}

int CModel::CreateFromV3D(const VX_V3D_SCENE_TYPE* pScene, CTexturePool* pPool, bool bVertexBuffers) {
    if (!pScene || !pScene->pMeshes || !pScene->pObjects || !pPool) return VXC_RESULT_BAD_PARAMS;
    // An earlier model is destroyed before validation, so invalid data leaves the model empty.
    if (M_bCreated) Destroy();
    if (!P_SceneValid(pScene)) return VXC_RESULT_BAD_DATA;
    // Also frees arrays left behind by a model that was never marked created.
    M_Release();
    M_Clear();
    M_pTexturePool = pPool;
    M_nFrameCount = pScene->nLastFrame;
    M_nTriangleCount = pScene->nTriangleCount;
    M_RootMatrix = CMatrix(pScene->fRootMatrix);

    bool bOk = P_MakeRecords(&M_aMaterials, &M_nMaterialCount, pScene->nMaterialCount, [&](int32_t i) {
        P_FillMaterial(M_aMaterials[i], pScene->pMaterials[i]);
        return true;
    });
    bOk = bOk && P_MakeRecords(&M_aMeshes, &M_nMeshCount, pScene->nMeshCount,
                               [&](int32_t i) { return P_CopyMesh(M_aMeshes[i], pScene->pMeshes[i]); });
    bOk = bOk && P_MakeRecords(&M_aObjects, &M_nObjectCount, pScene->nObjectCount, [&](int32_t i) {
        const VX_V3D_OBJECT_TYPE& from = pScene->pObjects[i];
        // nName was validated by P_SceneValid, so the string index lies inside the scene.
        return P_CopyObject(M_aObjects[i], from, pScene->pStrings[from.nName]);
    });
    for (int32_t i = 0; bOk && i < M_nMeshCount; ++i)
        if (!pScene->pMeshes[i].pNormals) bOk = P_GenerateNormals(M_aMeshes[i], pScene->pMeshes[i]);
    if (!bOk) {
        M_Release();
        M_Clear();
        M_pTexturePool = pPool;
        // The scene already passed validation, so every failure at this point comes from
        // allocation.
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    // Vertex buffers are optional; a mesh whose buffer fails still keeps its arrays.
    if (bVertexBuffers) M_MakeVertexBuffers();
    // This runs after the materials are built, replacing each layer0 string index with a pool
    // slot.
    M_MatchTextures(pScene);
    M_UpdateModel(0);
    M_bCreated = true;
    // A freshly created model owns the buffers it made.
    M_bBuffersNotOwned = false;
    return VXC_RESULT_OK;
}

// The array buffer holds vertices, shadow vertices, normals, then texture coordinates (12 bytes
// per vector, 8 per coordinate); indices go in the element buffer at 4 bytes each. For 100
// vertices with normals, 100 coordinates and 300 indices, the offsets are 0, 1200, 2400 and 3600
// in 4400 bytes, with 1200 index bytes.
int CModel::M_MakeVertexBuffers() {
    CRenderer* pRenderer = G_GetDrawRenderer();
    // Returns the number of meshes given buffers, or 0 without a renderer.
    if (!pRenderer) return 0;
    int nMade = 0;
    for (int32_t i = 0; i < M_nMeshCount; ++i) {
        VX_MODEL_MESH_TYPE& mesh = M_aMeshes[i];
        const uint32_t nVertexBytes = mesh.pVertices ? static_cast<uint32_t>(mesh.nVertexCount) * 12u : 0u;
        const uint32_t nNormalBytes = mesh.pNormals ? nVertexBytes : 0u;
        const uint32_t nTexBytes = mesh.pTexCoords ? static_cast<uint32_t>(mesh.nTexCoordCount) * 8u : 0u;
        const uint32_t nIndexBytes = mesh.pIndices ? static_cast<uint32_t>(mesh.nIndexCount) * 4u : 0u;
        const uint32_t nArrayBytes = 2u * nVertexBytes + nNormalBytes + nTexBytes;
        // A mesh with nothing for the array buffer gets no buffer.
        if (nArrayBytes == 0) continue;
        VX_VERTEX_BUFFER_OBJECT_TYPE vbo = {};
        if (pRenderer->VBOAlloc(nArrayBytes, nIndexBytes, VX_VERTEX_BUFFER_USAGE_STATIC_DRAW, &vbo) != VXC_RESULT_OK) {
            // The zeroed record makes P_FreeMesh skip destruction, because nVertexBuffer is 0.
            mesh.vbo = VX_VERTEX_BUFFER_OBJECT_TYPE{};
            continue;
        }
        mesh.vbo = vbo;
        mesh.anOffsets[VX_MODEL_OFFSET_VERTICES] = 0;
        mesh.anOffsets[VX_MODEL_OFFSET_SHADOW_VERTICES] = nVertexBytes;
        mesh.anOffsets[VX_MODEL_OFFSET_NORMALS] = 2u * nVertexBytes;
        mesh.anOffsets[VX_MODEL_OFFSET_TEXCOORDS] = 2u * nVertexBytes + nNormalBytes;
        mesh.anOffsets[VX_MODEL_OFFSET_INDICES] = 0;
        if (nVertexBytes) {
            pRenderer->VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, 0, nVertexBytes, mesh.pVertices);
            pRenderer->VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, nVertexBytes, nVertexBytes, mesh.pShadowVertices);
        }
        if (nNormalBytes)
            pRenderer->VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, 2u * nVertexBytes, nNormalBytes, mesh.pNormals);
        if (nTexBytes)
            pRenderer->VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, mesh.anOffsets[VX_MODEL_OFFSET_TEXCOORDS], nTexBytes,
                                mesh.pTexCoords);
        if (nIndexBytes) pRenderer->VBOWrite(VX_VERTEX_BUFFER_TARGET_ELEMENT_ARRAY, 0, nIndexBytes, mesh.pIndices);
        ++nMade;
    }
    return nMade;
}

void CModel::M_MatchTextures(const VX_V3D_SCENE_TYPE* pScene) {
    const int nSlots = M_pTexturePool->GetElementCount();
    for (int32_t i = 0; i < M_nMaterialCount; ++i) {
        const int32_t nString = pScene->pMaterials[i].nTexture;
        // Reset first, so an unmatched material ends with no texture.
        M_aMaterials[i].layer0.nTexture = -1;
        if (nString < 0) continue;
        const char* szWanted = pScene->pStrings[nString].szText;
        if (!szWanted || !*szWanted) continue;
        CString wanted(szWanted);
        // Both sides are lower-cased, so the match ignores case.
        wanted.ToLower();
        CString candidate;
        for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
            const CTexture* pTexture = M_pTexturePool->GetTexture(nSlot);
            if (!pTexture || !pTexture->GetFileName()) continue;
            P_ReducedLowerName(pTexture->GetFileName(), candidate);
            if (candidate == wanted) {
                M_aMaterials[i].layer0.nTexture = nSlot;
                // The first matching slot wins.
                break;
            }
        }
    }
}

void CModel::DestroyTexturesInPool() {
    // Deletes the pool textures referenced by layer0 and layer1 of each material, skipping -1.
    if (!M_bCreated || !M_pTexturePool || !M_aMaterials) return;
    for (int32_t i = 0; i < M_nMaterialCount; ++i) {
        const int32_t anIndex[2] = {M_aMaterials[i].layer0.nTexture, M_aMaterials[i].layer1.nTexture};
        for (int32_t nIndex : anIndex) {
            if (nIndex == -1) continue;
            if (void* pSlot = M_pTexturePool->Get(nIndex)) M_pTexturePool->DeleteByPtr(pSlot);
        }
    }
}

// ----- Accessors -----

VX_MATERIAL_TYPE* CModel::GetMaterial(int nMaterial) {
    // Out-of-range indices or a missing array give null.
    return (M_aMaterials && nMaterial >= 0 && nMaterial < M_nMaterialCount) ? &M_aMaterials[nMaterial] : nullptr;
}

int CModel::M_GetObjectMaterialIndex(int nObject) const {
    // An invalid object gives material index 0.
    return M_ValidObject(nObject) ? M_aObjects[nObject].nMaterial : 0;
}

VX_MATERIAL_TYPE* CModel::GetObjectMaterial(int nObject) {
    return M_ValidObject(nObject) ? GetMaterial(M_aObjects[nObject].nMaterial) : nullptr;
}

int CModel::GetObjectMaterialIndex(int nObject) const { return M_GetObjectMaterialIndex(nObject); }

VX_MODEL_MESH_TYPE* CModel::GetObjectMesh(int nObject) {
    // nMesh was validated at creation, so the mesh index lies in range.
    return M_ValidObject(nObject) ? &M_aMeshes[M_aObjects[nObject].nMesh] : nullptr;
}

CVector3* CModel::GetObjectVertices(int nObject) {
    VX_MODEL_MESH_TYPE* pMesh = GetObjectMesh(nObject);
    return pMesh ? pMesh->pVertices : nullptr;
}

int CModel::GetObjectVerticeCount(int nObject) const {
    return M_ValidObject(nObject) ? M_aMeshes[M_aObjects[nObject].nMesh].nVertexCount : 0;
}

CAABB CModel::GetObjectMeshAABB(int nObject) const { return GetObjectMeshAABBRef(nObject); }

const CAABB& CModel::GetObjectMeshAABBRef(int nObject) const {
    // An invalid object gets the shared g_aabbStatic_Box.
    return M_ValidObject(nObject) ? M_aMeshes[M_aObjects[nObject].nMesh].box : g_aabbStatic_Box;
}

const char* CModel::GetObjectName(int nObject) const {
    return (M_ValidObject(nObject) && M_aObjects[nObject].pName) ? M_aObjects[nObject].pName->CStr() : nullptr;
}

int CModel::GetObjectShadowMode(int nObject) const {
    return M_ValidObject(nObject) ? M_aObjects[nObject].nShadowMode : 0;
}

void CModel::SetObjectShadowMode(int nObject, int nMode) {
    if (M_ValidObject(nObject)) M_aObjects[nObject].nShadowMode = nMode;
}

CVector3* CModel::GetObjectShadowAdjustment(int nObject) {
    return M_ValidObject(nObject) ? &M_aObjects[nObject].shadowAdjust : nullptr;
}

void CModel::SetObjectShadowAdjustment(int nObject, const CVector3& adjust) {
    if (M_ValidObject(nObject)) M_aObjects[nObject].shadowAdjust = adjust;
}

void CModel::SetObjectFrame(int nObject, int nFrame) {
    if (M_ValidObject(nObject)) M_aObjects[nObject].nSetFrame = nFrame;
}

// Returns -1 until a frame is set, and 0 for an invalid object.
int CModel::GetObjectSetFrame(int nObject) const { return M_ValidObject(nObject) ? M_aObjects[nObject].nSetFrame : 0; }

int CModel::GetObjectFrameStart(int nObject) const {
    // An object with no keys reports NO_KEY_FRAME here.
    return M_ValidObject(nObject) ? M_aObjects[nObject].nFirstKeyFrame : 0;
}

int CModel::GetObjectFrameEnd(int nObject) const {
    // An object with no keys reports 0 here.
    return M_ValidObject(nObject) ? M_aObjects[nObject].nLastKeyFrame : 0;
}
