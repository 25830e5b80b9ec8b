// Model animation (step keys, object matrices and boxes), drawing through the draw context, key and
// shadow queries, and the raw height maps sampled from an object.
#include <cmath>
#include <cstdint>

#include "core/vxc_file.h"
#include "core/vxc_string.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_model_internal.h"
#include "engine/render/vx_texture.h"

namespace {

// The key governing the frame: the last key for a frame past it, else the key at the frame, else the one
// before the first later key (the first key when none comes before). Null without keys.
template <typename K>
const K* P_FindKey(const K* pKeys, int32_t nCount, int nFrame) {
    // Returns null when there are no keys. The keys are read as rising by frame. With keys at 0,
    // 10 and 20: frame 15 gives the key at 10, frame 10 gives itself, frame 25 gives the key at
    // 20, and frame -1 gives the key at 0, since no key comes before it.
    if (!pKeys || nCount <= 0) return nullptr;
    if (nFrame > pKeys[nCount - 1].nFrame) return &pKeys[nCount - 1];
    for (int32_t i = 0; i < nCount; ++i) {
        if (pKeys[i].nFrame == nFrame) return &pKeys[i];
        if (pKeys[i].nFrame > nFrame) return &pKeys[i > 0 ? i - 1 : 0];
    }
    // Reached only when no key equals or passes the frame inside the loop; the last key then
    // governs.
    return &pKeys[nCount - 1];
}

// Turns a byte offset into a pointer value. With a vertex buffer bound, the draw reads its arrays
// at these offsets inside the buffer instead of at addresses in memory.
const void* P_Offset(uint32_t nOffset) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(nOffset)); }

// Only RGBA and luminance-alpha textures count as carrying alpha; a null texture counts as none.
bool P_IsAlphaFormat(const CTexture* pTexture) {
    return pTexture && (pTexture->GetFormat() == VX_TEXTURE_PIXEL_RGBA ||
                        pTexture->GetFormat() == VX_TEXTURE_PIXEL_LUMINANCE_ALPHA);
}

}  // namespace

void CModel::M_BuildObjectMatrix(VX_MODEL_OBJECT_TYPE& object, int nFrame) {
    const VX_VECTOR_KEY_TYPE* pPos = P_FindKey(object.pPosKeys, object.nPosKeyCount, nFrame);
    const VX_QUAT_KEY_TYPE* pRot = P_FindKey(object.pRotKeys, object.nRotKeyCount, nFrame);
    const VX_VECTOR_KEY_TYPE* pScale = P_FindKey(object.pScaleKeys, object.nScaleKeyCount, nFrame);
    // Each flag is exact: a part counts as neutral only at precisely 0, identity or 1. A track
    // with no keys leaves its flag false.
    const bool bPosZero = pPos && pPos->x == 0.0f && pPos->y == 0.0f && pPos->z == 0.0f;
    const bool bRotIdentity = pRot && pRot->x == 0.0f && pRot->y == 0.0f && pRot->z == 0.0f && pRot->w == 1.0f;
    const bool bScaleOne = pScale && pScale->x == 1.0f && pScale->y == 1.0f && pScale->z == 1.0f;
    const bool bPivotZero = object.pivot.x == 0.0f && object.pivot.y == 0.0f && object.pivot.z == 0.0f;

    // The matrix is rebuilt from identity on every call, so nothing from the previous frame
    // carries over.
    CMatrix& m = object.matrix;
    m.Identity();
    if (pPos && !bPosZero) m.Translate(pPos->x, pPos->y, pPos->z);
    if (pRot && !bRotIdentity) G_QuatToMatrix(CQuat(pRot->w, pRot->x, pRot->y, pRot->z), m);
    if (pScale && !bScaleOne) m.Scale(pScale->x, pScale->y, pScale->z);
    // The pivot is removed after the key transforms have been applied to the matrix.
    if (!bPivotZero) m.Translate(-object.pivot);
    // The mesh matrix is multiplied in unless position, rotation, scale and pivot are all neutral;
    // an object missing any track always gets it.
    if (!(bPosZero && bRotIdentity && bScaleOne && bPivotZero)) m *= M_aMeshes[object.nMesh].matrix;
}

void CModel::M_UpdateObject(int nObject, int nFrame) {
    VX_MODEL_OBJECT_TYPE& object = M_aObjects[nObject];
    // A negative frame stands for the object's set frame.
    if (nFrame < 0) nFrame = object.nSetFrame;
    // Matrix and boxes are cached per object. Before SetObjectFrame both the set and the evaluated
    // frame are -1, so a negative frame leaves the object as it was at creation.
    if (nFrame == object.nEvaluatedFrame) return;
    M_BuildObjectMatrix(object, nFrame);
    const VX_MODEL_MESH_TYPE& mesh = M_aMeshes[object.nMesh];
    // The object boxes are the mesh-space boxes carried through the new matrix.
    object.box = mesh.box;
    object.box.Transform(object.matrix);
    object.shadowBox = mesh.shadowBox;
    object.shadowBox.Transform(object.matrix);
    object.nEvaluatedFrame = nFrame;
    // Any object change makes the merged model box stale; M_UpdateModel rebuilds it on the next
    // request.
    M_bModelBoxValid = false;
}

void CModel::M_UpdateModel(int nFrame) {
    // A valid box is returned as it stands, whatever frame is asked for; only an object update
    // clears the flag.
    if (M_bModelBoxValid) return;
    // Updating the objects may clear the flag again, which is why it is set only after the merge
    // below.
    for (int32_t i = 0; i < M_nObjectCount; ++i) M_UpdateObject(i, nFrame);
    // Starts from the empty box, so the first AddBox sets both corners.
    M_ModelBox.Clear(VX_INFINITY, -VX_INFINITY);
    for (int32_t i = 0; i < M_nObjectCount; ++i) M_ModelBox.AddBox(M_aObjects[i].box);
    M_bModelBoxValid = true;
}

// The draw record of one object (already at its frame). Unindexed meshes draw their vertices; indexed
// ones every index, so the count never reaches past the arrays the mesh holds.
void CModel::M_FillDrawParameters(int nObject, bool bShadow, const CVector3& position, VX_DRAW_OPTIONS_TYPE* pOptions,
                                  const CMatrix* pExtra, CMatrix* pProduct, VX_DRAW_PARAMETERS_TYPE* pParams) {
    const VX_MODEL_OBJECT_TYPE& object = M_aObjects[nObject];
    VX_MODEL_MESH_TYPE& mesh = M_aMeshes[object.nMesh];
    VX_DRAW_PARAMETERS_TYPE& p = *pParams;
    // Resets every field, so nothing from an earlier draw of another mesh leaks into this record.
    p = VX_DRAW_PARAMETERS_TYPE{};
    if (mesh.vbo.nVertexBuffer != 0) {
        p.pVBO = &mesh.vbo;
        // Every pointer here is a byte offset into the bound buffers; the shadow form reads the
        // shadow vertices written by AdjustObjectShadow.
        p.pVertices = P_Offset(mesh.anOffsets[bShadow ? VX_MODEL_OFFSET_SHADOW_VERTICES : VX_MODEL_OFFSET_VERTICES]);
        p.pNormals = mesh.pNormals ? P_Offset(mesh.anOffsets[VX_MODEL_OFFSET_NORMALS]) : nullptr;
        p.pTexCoords = mesh.pTexCoords ? P_Offset(mesh.anOffsets[VX_MODEL_OFFSET_TEXCOORDS]) : nullptr;
        // Without indices the offset is 0, which reads as a null index pointer.
        p.pIndices =
            static_cast<const uint32_t*>(P_Offset(mesh.pIndices ? mesh.anOffsets[VX_MODEL_OFFSET_INDICES] : 0u));
    } else {
        p.pVBO = nullptr;
        p.pVertices = bShadow ? mesh.pShadowVertices : mesh.pVertices;
        p.pNormals = mesh.pNormals;
        p.pTexCoords = mesh.pTexCoords;
        p.pIndices = mesh.pIndices;
    }
    p.vPosition = position;
    p.pMaterial = object.nMaterial >= 0 ? &M_aMaterials[object.nMaterial] : nullptr;
    // The product is written to storage owned by the caller, so the pointer stays valid until
    // G_Draw has used it. The extra matrix is on the left.
    if (pExtra) {
        *pProduct = *pExtra * object.matrix;
        p.pMatrix = pProduct;
    } else {
        p.pMatrix = &object.matrix;
    }
    p.pOptions = pOptions;
    p.nFirst = 0;
    // Triangle meshes draw by index count, other meshes by vertex count; a single vertex is drawn
    // as a point, more as lines.
    if (mesh.nKind == VX_MODEL_MESH_TRIANGLES) {
        p.nCount = static_cast<uint32_t>(mesh.nIndexCount);
        p.nPrimitive = VX_PRIMITIVE_TRIANGLES;
    } else {
        p.nCount = static_cast<uint32_t>(mesh.nVertexCount);
        p.nPrimitive = mesh.nVertexCount == 1 ? VX_PRIMITIVE_POINTS : VX_PRIMITIVE_LINES;
    }
}

int CModel::DrawModel(const CVector3& position, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions, const CMatrix* pExtra) {
    // Only the upper frame bound is checked; negative frames are allowed and mean each object's
    // set frame.
    if (!M_bCreated || !M_ValidFrame(nFrame)) return VXC_RESULT_BAD_PARAMS;
    // The pool is set before any draw, so the material texture indices resolve against this
    // model's textures.
    G_SetDrawTexturePool(M_pTexturePool);
    for (int32_t i = 0; i < M_nObjectCount; ++i) {
        // Undrawable meshes are skipped quietly here, whereas DrawObject returns 29 for them.
        if (M_aMeshes[M_aObjects[i].nMesh].nKind == VX_MODEL_MESH_NONE) continue;
        M_UpdateObject(i, nFrame);
        CMatrix product;
        VX_DRAW_PARAMETERS_TYPE params;
        M_FillDrawParameters(i, false, position, pOptions, pExtra, &product, &params);
        const int nResult = G_Draw(&params);
        // Objects after the first failure are not drawn.
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    return VXC_RESULT_OK;
}

// With the draw recorder set, an object or shadow draw is recorded instead of drawn; the result is the one
// the arguments would give.
int CModel::M_RecordDraw(int nKind, const CVector3& position, int nObject, int nFrame,
                         VX_DRAW_OPTIONS_TYPE* pOptions, const CMatrix* pExtra) {
    // The record is made and stored before any check, so even calls with bad arguments are
    // recorded; the checks only shape the result.
    VX_DRAW_RECORD_TYPE record = P_MakeDrawRecord(nKind);
    record.pModel = this;
    record.nObject = nObject;
    record.nFrame = nFrame;
    record.position = position;
    record.pOptions = pOptions;
    if (pExtra) {
        record.bHasMatrix = 1;
        record.matrix = *pExtra;
    }
    P_RecordDraw(record);
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return VXC_RESULT_BAD_PARAMS;
    if (M_aMeshes[M_aObjects[nObject].nMesh].nKind == VX_MODEL_MESH_NONE) return VXC_RESULT_BAD_FORMAT;
    return VXC_RESULT_OK;
}

int CModel::DrawObject(const CVector3& position, int nObject, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                       const CMatrix* pExtra) {
    // The recorder is tested first; while it is set, nothing is evaluated or drawn.
    if (G_IsDrawRecorderSet()) {
        return M_RecordDraw(VX_DRAW_RECORD_OBJECT, position, nObject, nFrame, pOptions, pExtra);
    }
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return VXC_RESULT_BAD_PARAMS;
    if (M_aMeshes[M_aObjects[nObject].nMesh].nKind == VX_MODEL_MESH_NONE) return VXC_RESULT_BAD_FORMAT;
    // Set for every draw, as another model may have set its own pool since.
    G_SetDrawTexturePool(M_pTexturePool);
    M_UpdateObject(nObject, nFrame);
    CMatrix product;
    VX_DRAW_PARAMETERS_TYPE params;
    M_FillDrawParameters(nObject, false, position, pOptions, pExtra, &product, &params);
    return G_Draw(&params);
}

int CModel::DrawObjectShadow(const CVector3& position, int nObject, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                             const CMatrix* pExtra) {
    if (G_IsDrawRecorderSet()) {
        return M_RecordDraw(VX_DRAW_RECORD_OBJECT_SHADOW, position, nObject, nFrame, pOptions, pExtra);
    }
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return VXC_RESULT_BAD_PARAMS;
    if (M_aMeshes[M_aObjects[nObject].nMesh].nKind == VX_MODEL_MESH_NONE) return VXC_RESULT_BAD_FORMAT;
    // No texture pool is set for shadows. G_DrawShadow's result is not passed on, so any call that
    // passes the checks returns 1.
    M_UpdateObject(nObject, nFrame);
    CMatrix product;
    VX_DRAW_PARAMETERS_TYPE params;
    M_FillDrawParameters(nObject, true, position, pOptions, pExtra, &product, &params);
    G_DrawShadow(&params);
    return VXC_RESULT_OK;
}

// ----- Boxes, matrices and keys -----

CAABB CModel::GetModelAABB(int nFrame) {
    // Returns a copy of the shared empty box.
    if (!M_bCreated || !M_ValidFrame(nFrame)) return g_aabbStatic_Box;
    M_UpdateModel(nFrame);
    return M_ModelBox;
}

const CAABB& CModel::GetModelAABBRef(int nFrame) {
    // The reference points into the model; its contents change when a later update rebuilds the
    // box.
    if (!M_bCreated || !M_ValidFrame(nFrame)) return g_aabbStatic_Box;
    M_UpdateModel(nFrame);
    return M_ModelBox;
}

CAABB CModel::GetObjectAABB(int nObject, int nFrame) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return g_aabbStatic_Box;
    M_UpdateObject(nObject, nFrame);
    return M_aObjects[nObject].box;
}

CAABB CModel::GetObjectShadowAABB(int nObject, int nFrame) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return g_aabbStatic_Box;
    M_UpdateObject(nObject, nFrame);
    return M_aObjects[nObject].shadowBox;
}

// The reference stays tied to the object; evaluating it at another frame overwrites the box it
// shows.
const CAABB& CModel::GetObjectAABBRef(int nObject, int nFrame) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return g_aabbStatic_Box;
    M_UpdateObject(nObject, nFrame);
    return M_aObjects[nObject].box;
}

const CAABB& CModel::GetObjectShadowAABBRef(int nObject, int nFrame) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return g_aabbStatic_Box;
    M_UpdateObject(nObject, nFrame);
    return M_aObjects[nObject].shadowBox;
}

// The pointer stays valid while the model lives, but its contents follow the object's last
// evaluated frame.
const CMatrix* CModel::GetObjectMatrix(int nObject, int nFrame) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return nullptr;
    M_UpdateObject(nObject, nFrame);
    return &M_aObjects[nObject].matrix;
}

// Reads the keys directly, without evaluating the object and without replacing a negative frame by
// the set frame.
const float* CModel::GetObjectTransKeyDist(int nObject, int nFrame) const {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return nullptr;
    const VX_MODEL_OBJECT_TYPE& object = M_aObjects[nObject];
    const VX_VECTOR_KEY_TYPE* pKey = P_FindKey(object.pPosKeys, object.nPosKeyCount, nFrame);
    // The caller gets a pointer to the key's x field.
    return pKey ? &pKey->x : nullptr;
}

bool CModel::GetObjectKeyCount(int nObject, int* pPosCount, int* pRotCount, int* pScaleCount) const {
    if (!M_ValidObject(nObject)) return false;
    const VX_MODEL_OBJECT_TYPE& object = M_aObjects[nObject];
    if (pPosCount) *pPosCount = object.nPosKeyCount;
    if (pRotCount) *pRotCount = object.nRotKeyCount;
    if (pScaleCount) *pScaleCount = object.nScaleKeyCount;
    return true;
}

int CModel::ReplaceObjectKeys(int nTarget, int nSource, bool bPosition, bool bRotation, bool bScale) {
    if (!M_ValidObject(nTarget) || !M_ValidObject(nSource)) return VXC_RESULT_BAD_PARAMS;
    // Copying an object onto itself is a no-op; otherwise the free below would release the very
    // track being copied.
    if (nTarget == nSource) return VXC_RESULT_OK;
    VX_MODEL_OBJECT_TYPE& to = M_aObjects[nTarget];
    const VX_MODEL_OBJECT_TYPE& from = M_aObjects[nSource];
    if (bPosition) {
        // The old track is freed before the copy. If a later track fails, the tracks already
        // replaced stay replaced.
        P_ModelFree(to.pPosKeys);
        if (!P_CopyKeys(from.pPosKeys, from.nPosKeyCount, &to.pPosKeys, &to.nPosKeyCount))
            return VXC_RESULT_OUT_OF_MEMORY;
    }
    if (bRotation) {
        P_ModelFree(to.pRotKeys);
        if (!P_CopyKeys(from.pRotKeys, from.nRotKeyCount, &to.pRotKeys, &to.nRotKeyCount))
            return VXC_RESULT_OUT_OF_MEMORY;
    }
    if (bScale) {
        P_ModelFree(to.pScaleKeys);
        if (!P_CopyKeys(from.pScaleKeys, from.nScaleKeyCount, &to.pScaleKeys, &to.nScaleKeyCount))
            return VXC_RESULT_OUT_OF_MEMORY;
    }
    return VXC_RESULT_OK;
}

int CModel::FindObjectByName(const char* szName) const {
    if (!M_bCreated || !szName) return -1;
    for (int32_t i = 0; i < M_nObjectCount; ++i)
        if (M_aObjects[i].pName && M_aObjects[i].pName->Compare(szName)) return i;
    return -1;
}

bool CModel::IsObjectAlpha(int nObject) const {
    if (!M_ValidObject(nObject)) return false;
    const int32_t nMaterial = M_aObjects[nObject].nMaterial;
    if (nMaterial < 0 || nMaterial >= M_nMaterialCount) return false;
    const VX_MATERIAL_TYPE& material = M_aMaterials[nMaterial];
    // An object whose layer 0 has no texture is never alpha, whatever its opacity.
    if (material.layer0.nTexture < 0) return false;
    if (material.fOpacity != 1.0f) return true;
    // Without a pool, only the opacity can make an object alpha.
    if (!M_pTexturePool) return false;
    const CTexture* pFirst = M_pTexturePool->GetTexture(material.layer0.nTexture);
    // A layer 0 index the pool does not hold gives false, without looking at layer 1.
    if (!pFirst) return false;
    if (P_IsAlphaFormat(pFirst)) return true;
    // -1 marks a material without a layer 1 texture.
    if (material.layer1.nTexture == -1) return false;
    return P_IsAlphaFormat(M_pTexturePool->GetTexture(material.layer1.nTexture));
}

int CModel::AdjustObjectShadow(int nObject, const CVector3& lightDir, const CVector3& offset) {
    if (!M_ValidObject(nObject)) return VXC_RESULT_BAD_PARAMS;
    VX_MODEL_OBJECT_TYPE& object = M_aObjects[nObject];
    VX_MODEL_MESH_TYPE& mesh = M_aMeshes[object.nMesh];
    // A mesh without vertex or shadow arrays is left unchanged, and the call still succeeds.
    if (!mesh.pVertices || !mesh.pShadowVertices || mesh.nVertexCount <= 0) return VXC_RESULT_OK;

    // Projection onto the plane y = 0 along the light: a light without a downward or upward component
    // never reaches the plane.
    CVector3 light = lightDir;
    light.Normalize();
    if (light.y == 0.0f) return VXC_RESULT_BAD_PARAMS;
    // After the division the light's y is 1 and x and z are rescaled by the same factor. Light (1,
    // -1, 0) becomes (-1, 1, 0).
    light = light / light.y;
    const float aPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const float aLight[4] = {light.x, light.y, light.z, 1.0f};
    // The dot product of the scaled light with the plane (0, 1, 0, 0) is the light's y, which is
    // always 1 here.
    const float fDot = light.x * aPlane[0] + light.y * aPlane[1] + light.z * aPlane[2] + aPlane[3];
    CMatrix projection;
    // Builds dot·I − L·Pᵀ, the planar projection matrix onto the plane y = 0 along the light.
    for (int k = 0; k < 4; ++k)
        for (int r = 0; r < 4; ++r) projection.m[4 * k + r] = (r == k ? fDot : 0.0f) - aLight[r] * aPlane[k];

    // The first pass only measures the projected vertices, to find where the box corner lands.
    mesh.shadowBox.Clear(VX_INFINITY, -VX_INFINITY);
    for (int32_t i = 0; i < mesh.nVertexCount; ++i) {
        mesh.pShadowVertices[i] = mesh.pVertices[i];
        G_VectorTransform(mesh.pShadowVertices[i], projection);
        mesh.shadowBox.AddPoint(mesh.pShadowVertices[i]);
    }
    // Subtracting the shift puts the projected box's max corner on the mesh box's max corner.
    // Lowering by the height then drops it to the bottom. With mesh y from 2 to 5 and shadow y 0,
    // the shift y is -5, so y becomes 5, then 5 - 3 = 2.
    const CVector3 shift = mesh.shadowBox.max - mesh.box.max;
    const float fHeight = mesh.box.max.y - mesh.box.min.y;
    mesh.shadowBox.Clear(VX_INFINITY, -VX_INFINITY);
    for (int32_t i = 0; i < mesh.nVertexCount; ++i) {
        CVector3& v = mesh.pShadowVertices[i];
        v -= shift;
        v.y -= fHeight;
        v -= offset;
        mesh.shadowBox.AddPoint(v);
    }
    CRenderer* pRenderer = G_GetDrawRenderer();
    if (mesh.vbo.nVertexBuffer != 0 && pRenderer) {
        pRenderer->VBOBind(mesh.vbo);
        // The buffer copy is refreshed so the buffer path draws the same shadow as the arrays;
        // that is 12 bytes per vertex.
        pRenderer->VBOWrite(VX_VERTEX_BUFFER_TARGET_ARRAY, mesh.anOffsets[VX_MODEL_OFFSET_SHADOW_VERTICES],
                            static_cast<uint32_t>(mesh.nVertexCount) * 12u, mesh.pShadowVertices);
    }
    // The object's shadow box uses the matrix of its last evaluated frame and does not evaluate it
    // again.
    object.shadowBox = mesh.shadowBox;
    object.shadowBox.Transform(object.matrix);
    return VXC_RESULT_OK;
}

// ----- Height maps -----

int G_GenerateHeightmapFromObject(const char* szFileName, uint16_t nWidth, uint16_t nHeight, CModel* pModel,
                                  int nObject) {
    // Checked here because GetObjectMesh alone would hide why the call failed.
    if (!szFileName || !*szFileName || nWidth == 0 || nHeight == 0 || !pModel || nObject < 0 ||
        nObject >= pModel->GetObjectCount())
        return VXC_RESULT_BAD_PARAMS;
    const VX_MODEL_MESH_TYPE* pMesh = pModel->GetObjectMesh(nObject);
    if (!pMesh || pMesh->nKind != VX_MODEL_MESH_TRIANGLES || !pMesh->pIndices || !pMesh->pVertices ||
        pMesh->nVertexCount <= 0)
        return VXC_RESULT_FAILED;
    // A model whose frame count is below 0 (a damaged scene) has no frame 0 to sample.
    const CMatrix* pMatrix = pModel->GetObjectMatrix(nObject, 0);
    if (!pMatrix) return VXC_RESULT_BAD_PARAMS;
    // A copy, so the matrix stays fixed while the model is used below.
    const CMatrix matrix = *pMatrix;
    const CAABB box = pModel->GetObjectAABB(nObject, 0);

    // Up to 65535 x 65535 cells, past the int range: sizes and offsets are counted in 64 bits. The block
    // (under 2^32 bytes) is refused by the memory manager when it cannot supply it.
    const uint64_t nCells = static_cast<uint64_t>(nWidth) * nHeight;
    uint8_t* pHeights = static_cast<uint8_t*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nCells)));
    // Transformed points and their top-down projections, one of each per vertex.
    CVector3* pPoints = P_ModelAlloc<CVector3>(pMesh->nVertexCount);
    CVector3* pFlat = P_ModelAlloc<CVector3>(pMesh->nVertexCount);
    // Every block is released on any failure, so a partial allocation does not leak.
    if (!pHeights || !pPoints || !pFlat) {
        P_ModelFree(pHeights);
        P_ModelFree(pPoints);
        P_ModelFree(pFlat);
        return VXC_RESULT_OUT_OF_MEMORY;
    }

    for (int32_t i = 0; i < pMesh->nVertexCount; ++i) {
        pPoints[i] = pMesh->pVertices[i];
        G_VectorTransform(pPoints[i], matrix);
        // With y zeroed, the distances below are measured only across x and z, as if seen from
        // above.
        pFlat[i] = CVector3(pPoints[i].x, 0.0f, pPoints[i].z);
    }
    // Each sample lies at its cell's low corner. A width of 4 over x from 0 to 8 samples at 0, 2,
    // 4 and 6; the far edge is never sampled.
    const float fCellX = (box.max.x - box.min.x) / nWidth;
    const float fCellZ = (box.max.z - box.min.z) / nHeight;
    const bool bFlat = box.max.y == box.min.y;
    for (int r = 0; r < nHeight; ++r) {
        for (int c = 0; c < nWidth; ++c) {
            const CVector3 sample(box.min.x + c * fCellX, 0.0f, box.min.z + r * fCellZ);
            // Only vertices that some index names can win, and on equal distance the earliest
            // index is kept. The work grows as cells times index count.
            uint32_t nBest = pMesh->pIndices[0];
            float fBest = G_PointDistance(pFlat[nBest], sample);
            for (int32_t k = 1; k < pMesh->nIndexCount; ++k) {
                const uint32_t nVertex = pMesh->pIndices[k];
                const float fDistance = G_PointDistance(pFlat[nVertex], sample);
                if (fDistance < fBest) {
                    fBest = fDistance;
                    nBest = nVertex;
                }
            }
            // A flat object, or a vertex outside a damaged box, must not leave the byte range.
            float fPercent = bFlat ? 0.0f : G_PercentF(box.min.y, box.max.y, pPoints[nBest].y);
            // Written as a negated comparison so a NaN also falls to 0.
            if (!(fPercent >= 0.0f)) fPercent = 0.0f;
            if (fPercent > 1.0f) fPercent = 1.0f;
            // The float is truncated, so 0.5 gives 127. The offset is row-major, r times width
            // plus c, and is counted in 64 bits.
            pHeights[static_cast<uint64_t>(r) * nWidth + static_cast<uint64_t>(c)] = static_cast<uint8_t>(fPercent * 255.0f);
        }
    }

    int nResult = VXC_RESULT_OK;
    CFile file;
    // "w+b" creates the file, or empties an existing one, before writing.
    if (!file.Open(szFileName, "w+b")) {
        nResult = VXC_RESULT_SAVE_FAILED;
    } else {
        if (file.Write(pHeights, 1, nCells) != nCells) nResult = VXC_RESULT_SAVE_FAILED;
        // The last buffered bytes reach the disk at the close, where a full disk may refuse them.
        if (!file.CloseChecked()) nResult = VXC_RESULT_SAVE_FAILED;
    }
    // Reached on every path after the allocations, whether the write succeeded or not.
    P_ModelFree(pHeights);
    P_ModelFree(pPoints);
    P_ModelFree(pFlat);
    return nResult;
}
