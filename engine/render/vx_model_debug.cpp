// Debug views of a model: its box, an object's box and an object's normals, drawn with the immediate
// draw helpers.
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_model.h"

// Returns VXC_RESULT_FAILED when the model is not created or the frame is invalid, whereas the
// object views below return VXC_RESULT_BAD_PARAMS. The box is copied before pExtra transforms it,
// so the cached M_ModelBox stays as M_UpdateModel left it.
int CModel::DrawModelAABB(const CVector3& position, int nFrame, const VX_COLOR_RGB_TYPE& color, const CMatrix* pExtra) {
    if (!M_bCreated || !M_ValidFrame(nFrame)) return VXC_RESULT_FAILED;
    M_UpdateModel(nFrame);
    CAABB box = M_ModelBox;
    if (pExtra) box.Transform(*pExtra);
    return G_DrawAABB(position, &box, true, color);
}

int CModel::DrawObjectAABB(const CVector3& position, int nObject, int nFrame, const VX_COLOR_RGB_TYPE& color,
                           const CMatrix* pExtra) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return VXC_RESULT_BAD_PARAMS;
    // The update must run before the box or mesh is read, so that both reflect nFrame and not the
    // last frame that was updated.
    M_UpdateObject(nObject, nFrame);
    CAABB box = M_aObjects[nObject].box;
    if (pExtra) box.Transform(*pExtra);
    return G_DrawAABB(position, &box, true, color);
}

int CModel::DrawObjectNormals(const CVector3& position, int nObject, int nFrame, const VX_COLOR_RGB_TYPE& color,
                              float /*fLength*/, const CMatrix* /*pExtra*/) {
    if (!M_ValidObject(nObject) || !M_ValidFrame(nFrame)) return VXC_RESULT_BAD_PARAMS;
    M_UpdateObject(nObject, nFrame);
    const VX_MODEL_MESH_TYPE& mesh = M_aMeshes[M_aObjects[nObject].nMesh];
    // Only the mesh's ready-made normal lines are drawn, so a mesh without them gives
    // VXC_RESULT_FAILED even after a successful update.
    if (!mesh.pNormalLines || mesh.nNormalLineCount <= 0) return VXC_RESULT_FAILED;
    G_DrawLineSegments(position, mesh.pNormalLines, mesh.nNormalLineCount, 1.0f, true, color);
    return VXC_RESULT_OK;
}
