// Models: a drawable copy of a V3D scene held in memory. The scene's materials become draw materials,
// its meshes vertex, normal, texture-coordinate and index arrays (optionally in vertex buffers), its
// objects animated instances with step keys, boxes and shadow settings. Materials name their textures by
// index in a texture pool, matched by file name at creation: load the scene's textures into the pool first.
//
// Frames are the scene's integer key frames, 0 to GetFrameCount(); a negative frame given to a draw or
// query stands for the object's set frame (SetObjectFrame). Keys are step keys: the key at or before the
// frame governs, nothing is interpolated.
#ifndef VX_MODEL_H
#define VX_MODEL_H

#include <cstdint>

#include "engine/math/vx_bounds.h"
#include "engine/math/vx_matrix.h"
#include "engine/math/vx_vector.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_renderer.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vxm.h"
#include "engine/vx_api.h"

class CString;
class CTexturePool;

// Mesh kinds of a model.
enum VX_MODEL_MESH_KIND_ENUM : int32_t {
    VX_MODEL_MESH_NONE = 0,       // not drawable
    VX_MODEL_MESH_LINES = 1,      // vertex list without indices: lines, or a point when it has one vertex
    VX_MODEL_MESH_TRIANGLES = 2,  // textured, indexed triangles
};

// Byte offsets of the arrays inside a mesh's vertex buffers.
enum VX_MODEL_BUFFER_OFFSET_ENUM : int32_t {
    VX_MODEL_OFFSET_VERTICES = 0,
    VX_MODEL_OFFSET_SHADOW_VERTICES = 1,
    VX_MODEL_OFFSET_NORMALS = 2,
    VX_MODEL_OFFSET_TEXCOORDS = 3,
    VX_MODEL_OFFSET_INDICES = 4,  // in the element buffer
};

struct VX_MODEL_MESH_TYPE {
    CMatrix matrix;
    VX_VERTEX_BUFFER_OBJECT_TYPE vbo;  // all zero when the mesh is drawn from its arrays
    CVector3* pVertices;               // vertex count entries
    CVector3* pShadowVertices;         // vertex count entries; rewritten by AdjustObjectShadow
    CVector3* pNormals;                // vertex count entries or null; triangle meshes only
    CVector3* pNormalLines;            // two points per vertex (vertex, vertex + normal) or null
    CAABB box;                         // mesh space
    CAABB shadowBox;
    int32_t nKind;  // VX_MODEL_MESH_KIND_ENUM
    int32_t nTriangleCount;
    int32_t nVertexCount;
    int32_t nTexCoordCount;
    VX_UV_TYPE* pTexCoords;  // triangle meshes only
    int32_t nIndexCount;
    int32_t nNormalLineCount;
    uint32_t* pIndices;  // triangle meshes only; every index below the vertex count
    uint32_t anOffsets[5];  // VX_MODEL_BUFFER_OFFSET_ENUM order
};

struct VX_MODEL_OBJECT_TYPE {
    CMatrix matrix;  // at the evaluated frame
    CVector3 pivot;
    CVector3 shadowAdjust;
    CAABB box;        // mesh box through the matrix
    CAABB shadowBox;  // mesh shadow box through the matrix
    CString* pName;
    VX_VECTOR_KEY_TYPE* pPosKeys;
    VX_QUAT_KEY_TYPE* pRotKeys;
    VX_VECTOR_KEY_TYPE* pScaleKeys;
    int32_t nMaterial;  // -1 for none
    int32_t nMesh;
    int32_t nShadowMode;
    int32_t nFirstKeyFrame;  // 2147483647 without keys
    int32_t nLastKeyFrame;   // 0 without keys
    int32_t nPosKeyCount;
    int32_t nRotKeyCount;
    int32_t nScaleKeyCount;
    int32_t nSetFrame;        // used for a negative frame; -1 at creation
    int32_t nEvaluatedFrame;  // the frame matrix and boxes belong to; -1 at creation
};

class CModelPool;

class VX_API CModel {
public:
    // Empty: no arrays, identity root matrix, not created, model box ready to grow.
    CModel();
    // Duplicates every array of the source; the copy takes over the vertex buffers (the source no longer
    // deletes them). A failed allocation leaves the copy not created.
    CModel(CModel& other);
    // Releases this model's contents, then copies as the copy constructor does.
    CModel& operator=(CModel& other);
    ~CModel();

    // Builds the model from the scene (which is only read): 1; 3 for a null scene, pool, mesh array or
    // object array; 25 for a scene that refers to strings, materials, meshes or vertices it does not hold
    // (logged); 17 when memory runs out (the model stays not created). With bVertexBuffers (and a draw
    // renderer) the meshes also go into vertex buffers.
    int CreateFromV3D(const VX_V3D_SCENE_TYPE* pScene, CTexturePool* pPool, bool bVertexBuffers);
    // Frees everything (vertex buffers only when owned) and returns to the empty state; the pool stays.
    void Destroy();
    // Deletes from the pool the textures that layers 0 and 1 of the materials name.
    void DestroyTexturesInPool();

    bool IsInit() const { return M_bCreated; }
    CTexturePool* GetTexturePool() const { return M_pTexturePool; }
    int GetFrameCount() const { return M_nFrameCount; }
    int GetTriangleCount() const { return M_nTriangleCount; }
    int GetMaterialCount() const { return M_nMaterialCount > 0 ? M_nMaterialCount : 0; }
    int GetMeshCount() const { return M_nMeshCount > 0 ? M_nMeshCount : 0; }
    int GetObjectCount() const { return M_nObjectCount > 0 ? M_nObjectCount : 0; }

    // Per-object and per-material accessors: null, 0 or the shared static box for a bad index.
    VX_MATERIAL_TYPE* GetMaterial(int nMaterial);
    VX_MATERIAL_TYPE* GetObjectMaterial(int nObject);
    int GetObjectMaterialIndex(int nObject) const;
    VX_MODEL_MESH_TYPE* GetObjectMesh(int nObject);
    CVector3* GetObjectVertices(int nObject);
    int GetObjectVerticeCount(int nObject) const;
    CAABB GetObjectMeshAABB(int nObject) const;
    const CAABB& GetObjectMeshAABBRef(int nObject) const;
    const char* GetObjectName(int nObject) const;
    int GetObjectShadowMode(int nObject) const;
    void SetObjectShadowMode(int nObject, int nMode);
    CVector3* GetObjectShadowAdjustment(int nObject);
    void SetObjectShadowAdjustment(int nObject, const CVector3& adjust);
    void SetObjectFrame(int nObject, int nFrame);
    int GetObjectSetFrame(int nObject) const;
    int GetObjectFrameStart(int nObject) const;
    int GetObjectFrameEnd(int nObject) const;

    // ----- Animation and drawing -----

    // Draws every drawable object through G_Draw with the model's texture pool: 1; 3 when not created or
    // the frame is past the frame count; else the first failing G_Draw result (the objects before it drew).
    int DrawModel(const CVector3& position, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions, const CMatrix* pExtra);
    // 3 when not created, for a bad object or a frame past the frame count; 29 for an undrawable mesh;
    // else G_Draw's result.
    int DrawObject(const CVector3& position, int nObject, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                   const CMatrix* pExtra);
    // The object's shadow geometry through G_DrawShadow: 1, or 3 and 29 as DrawObject.
    int DrawObjectShadow(const CVector3& position, int nObject, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                         const CMatrix* pExtra);
    // Debug views: the model box (0 when not created or for a bad frame), an object box (3 for bad
    // arguments) and an object's normals (3 for bad arguments, 0 without normal lines); the boxes go
    // through the extra matrix when one is given.
    int DrawModelAABB(const CVector3& position, int nFrame, const VX_COLOR_RGB_TYPE& color, const CMatrix* pExtra);
    int DrawObjectAABB(const CVector3& position, int nObject, int nFrame, const VX_COLOR_RGB_TYPE& color,
                       const CMatrix* pExtra);
    int DrawObjectNormals(const CVector3& position, int nObject, int nFrame, const VX_COLOR_RGB_TYPE& color,
                          float fLength, const CMatrix* pExtra);

    // Boxes and matrices at a frame (the objects are evaluated when needed). Bad arguments give the
    // empty box (min +1e37, max -1e37, the shared static box for the Ref forms), which no point is in,
    // or null.
    CAABB GetModelAABB(int nFrame);
    const CAABB& GetModelAABBRef(int nFrame);
    CAABB GetObjectAABB(int nObject, int nFrame);
    CAABB GetObjectShadowAABB(int nObject, int nFrame);
    const CAABB& GetObjectAABBRef(int nObject, int nFrame);
    const CAABB& GetObjectShadowAABBRef(int nObject, int nFrame);
    const CMatrix* GetObjectMatrix(int nObject, int nFrame);
    // The position key governing the frame (a negative frame is looked up as it is); null for bad
    // arguments or an object without position keys.
    const float* GetObjectTransKeyDist(int nObject, int nFrame) const;
    // False when not created or for a bad object; else writes the counts through the non-null pointers.
    bool GetObjectKeyCount(int nObject, int* pPosCount, int* pRotCount, int* pScaleCount) const;
    // Copies the chosen key tracks of the source object over the target's: 1; 3 for bad arguments;
    // 17 when memory runs out (the target's track being copied is then empty).
    int ReplaceObjectKeys(int nTarget, int nSource, bool bPosition, bool bRotation, bool bScale);
    // Index of the first object whose name equals the text (case-sensitive); -1 when none.
    int FindObjectByName(const char* szName) const;
    // Whether the object draws translucent: a material opacity other than 1, or an alpha texture in
    // layer 0 or layer 1.
    bool IsObjectAlpha(int nObject) const;
    // Projects the object's mesh onto y = 0 along the light direction, placed at the mesh box's bottom and
    // moved by minus the offset, as the mesh's shadow geometry: 1; 3 when not created or for a bad object.
    int AdjustObjectShadow(int nObject, const CVector3& lightDir, const CVector3& offset);

    // ----- Materials -----

    // One step of the material's texture motion and opacity fade.
    void ProcessMaterial(int nMaterial);
    void ProcessMaterialList();
    // Back to the start of the motion and the fade.
    void ResetMaterial(int nMaterial);
    void ResetMaterialList();
    // Overwrites materials and object shadow settings from a VXM record set (matched by object name):
    // 1, or 3 when not created or for null.
    int ApplyVXM(const VX_VXM_FILE_TYPE* pRecord);
    // Writes the materials and shadow settings as a VXM file: the result of G_SaveVXM; 3 for a null name
    // or a model not created; 17 when memory runs out.
    int SaveVXM(const char* szFileName);

private:
    friend class CModelPool;
    struct ZeroTag {};
    // Every field zero, as a pool slot is handed out.
    explicit CModel(ZeroTag);

    void M_Clear();
    void M_Release();
    bool M_CopyFrom(CModel& other);
    bool M_ValidObject(int nObject) const { return M_bCreated && nObject >= 0 && nObject < M_nObjectCount; }
    bool M_ValidFrame(int nFrame) const { return nFrame <= M_nFrameCount; }
    int M_GetObjectMaterialIndex(int nObject) const;
    void M_UpdateObject(int nObject, int nFrame);
    void M_UpdateModel(int nFrame);
    void M_BuildObjectMatrix(VX_MODEL_OBJECT_TYPE& object, int nFrame);
    int M_RecordDraw(int nKind, const CVector3& position, int nObject, int nFrame, VX_DRAW_OPTIONS_TYPE* pOptions,
                     const CMatrix* pExtra);
    void M_FillDrawParameters(int nObject, bool bShadow, const CVector3& position, VX_DRAW_OPTIONS_TYPE* pOptions,
                              const CMatrix* pExtra, CMatrix* pProduct, VX_DRAW_PARAMETERS_TYPE* pParams);
    int M_MakeVertexBuffers();
    void M_MatchTextures(const VX_V3D_SCENE_TYPE* pScene);

    VX_MATERIAL_TYPE* M_aMaterials;
    VX_MODEL_MESH_TYPE* M_aMeshes;
    VX_MODEL_OBJECT_TYPE* M_aObjects;
    CTexturePool* M_pTexturePool;
    int32_t M_nFrameCount;
    int32_t M_nTriangleCount;
    CMatrix M_RootMatrix;
    int32_t M_nMaterialCount;
    int32_t M_nMeshCount;
    int32_t M_nObjectCount;
    bool M_bCreated;
    CAABB M_ModelBox;
    bool M_bModelBoxValid;
    bool M_bBuffersNotOwned;
};

// Samples one object of the model at frame 0 into a raw height map: width x height bytes, rows along z,
// columns along x over the object's box, each the height of the nearest vertex (seen from above) scaled
// to 0..255 between the box's bottom and top. 1; 3 for bad arguments; 0 for an object that is not an
// indexed triangle mesh; 17 when memory runs out; 24 when the file cannot be written.
VX_API int G_GenerateHeightmapFromObject(const char* szFileName, uint16_t nWidth, uint16_t nHeight, CModel* pModel,
                                         int nObject);

#endif
