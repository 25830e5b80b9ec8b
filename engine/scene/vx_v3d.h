// V3D scene files: the engine's binary scene of strings, materials, meshes, animated objects, lights
// and animated cameras, and the in-memory scene record they load into.
//
// A scene record belongs to the caller: pass it zeroed to G_V3DLoadScene (or let the ASE converter fill
// it) and release it with G_V3DFreeScene, also after a failed load. Every array is one block from the
// core memory manager; an array pointer is non-null exactly when its count is above 0.
#ifndef VX_V3D_H
#define VX_V3D_H

#include <cstdint>

#include "engine/math/vx_vector.h"
#include "engine/vx_api.h"

struct VX_V3D_VECTOR3_TYPE {
    float x, y, z;
};

// Keys of an animation track, sorted by ascending frame.
struct VX_VECTOR_KEY_TYPE {  // position, scale, camera position and target keys
    int32_t nFrame;
    float x, y, z;
};

struct VX_QUAT_KEY_TYPE {  // rotation keys, in CQuat order
    int32_t nFrame;
    float x, y, z, w;
};

struct VX_FLOAT_KEY_TYPE {  // field-of-view and roll keys
    int32_t nFrame;
    float fValue;
};

struct VX_V3D_STRING_TYPE {
    uint8_t nLength;
    char* szText;  // nLength + 1 bytes, NUL-terminated
};

struct VX_V3D_MATERIAL_TYPE {
    int32_t nName;          // string index
    float fOpacity;
    uint8_t bTwoSided;
    float fColor[4];        // red, green, blue, alpha: ambient and diffuse lighting colour
    float fSpecular[4];
    float fShininess;
    int32_t nTexture;       // string index of the diffuse texture's file name, -1 for none
    float fTexBlur;
    float fTexAmount;
    float fTexAngle;
    float fTexOffsetU, fTexOffsetV;
    float fTexTilingU, fTexTilingV;
};

// Mesh kinds.
enum VX_V3D_MESH_KIND_ENUM : int32_t {
    VX_V3D_MESH_VERTEX_LIST = 1,    // vertices without faces
    VX_V3D_MESH_TRIANGLE_LIST = 2,  // three consecutive vertices per triangle, per-vertex normals
};

struct VX_V3D_MESH11 {
    float fMatrix[16];  // CMatrix layout
    VX_V3D_VECTOR3_TYPE vMin, vMax;  // bounding box in mesh space
    int32_t nKind;
    int32_t nTriangleCount;
    int32_t nVertexCount;
    VX_V3D_VECTOR3_TYPE* pVertices;
    VX_V3D_VECTOR3_TYPE* pNormals;  // vertex count entries, kind 2 only; null after loading a version 1.0 file
    int32_t nTexCoordCount;
    VX_UV_TYPE* pTexCoords;
    int32_t nIndexCount;
    int32_t* pIndices;  // vertex indices
};

struct VX_V3D_OBJECT_TYPE {
    int32_t nName;      // string index
    int32_t nMaterial;  // material index, -1 for none
    int32_t nMesh;      // mesh index
    VX_V3D_VECTOR3_TYPE vPivot;
    int32_t nPosKeyCount;
    int32_t nRotKeyCount;
    int32_t nScaleKeyCount;
    VX_VECTOR_KEY_TYPE* pPosKeys;
    VX_QUAT_KEY_TYPE* pRotKeys;
    VX_VECTOR_KEY_TYPE* pScaleKeys;
};

struct VX_V3D_LIGHT_TYPE {
    int32_t nName;  // string index, -1 for none
    uint8_t nType;  // the exported use-light flag; not read by the light objects
    VX_V3D_VECTOR3_TYPE vPosition;
    float fColor[4];
    float fIntensity;
    uint8_t bSpot;  // 1 spotlight aimed at the target, 0 point light
    VX_V3D_VECTOR3_TYPE vTarget;
    float fSpotCutoff;  // degrees
    float fSpotExponent;
    uint8_t bAttenuation;
    float fQuadratic;
    float fLinear;
};

struct VX_V3D_CAMERA_TYPE {
    int32_t nName;  // string index, -1 for none
    VX_V3D_VECTOR3_TYPE vPosition;
    VX_V3D_VECTOR3_TYPE vTarget;
    float fFOV;  // degrees
    float fNear;
    float fFar;
    int32_t nPosKeyCount;
    int32_t nFOVKeyCount;
    int32_t nRollKeyCount;
    int32_t nTargetKeyCount;
    VX_VECTOR_KEY_TYPE* pPosKeys;
    VX_FLOAT_KEY_TYPE* pFOVKeys;
    VX_FLOAT_KEY_TYPE* pRollKeys;
    VX_VECTOR_KEY_TYPE* pTargetKeys;
};

struct VX_V3D_SCENE_TYPE {
    int32_t nLastFrame;
    int32_t nTriangleCount;  // all meshes together
    float fRootMatrix[16];   // CMatrix layout; applied to every object
    float fBackground[3];    // red, green, blue
    float fAmbient[3];
    int32_t nStringCount;
    int32_t nMaterialCount;
    int32_t nMeshCount;
    int32_t nObjectCount;
    int32_t nLightCount;
    int32_t nCameraCount;
    VX_V3D_STRING_TYPE* pStrings;
    VX_V3D_MATERIAL_TYPE* pMaterials;
    VX_V3D_MESH11* pMeshes;
    VX_V3D_OBJECT_TYPE* pObjects;
    VX_V3D_LIGHT_TYPE* pLights;
    VX_V3D_CAMERA_TYPE* pCameras;
};

// Loads a version 1.0 or 1.1 file into a zeroed record: 1; 3 null argument; 23 the file cannot be
// opened; 25 short or damaged file (a negative count, an index out of range, an object without a name
// or mesh, more data announced than the file holds); 26 unknown magic; 17 out of memory. After a failure the record holds what was read
// and must still be freed.
VX_API int G_V3DLoadScene(const char* szFileName, VX_V3D_SCENE_TYPE* pScene);
// Writes version 1.1 through a temporary file that then replaces the old one: 1; 3 null argument;
// 24 the file cannot be created or put in place; 25 a write fell short, or the scene refers to
// strings, materials, meshes or vertices it does not hold or has an object without a name (nothing is
// written then). Arrays that are
// null are written as empty; triangle meshes without normals get generated ones. The scene is not
// changed.
VX_API int G_V3DSaveScene(const char* szFileName, const VX_V3D_SCENE_TYPE* pScene);
// Releases every array and text of the scene and zeroes the record; null does nothing.
VX_API void G_V3DFreeScene(VX_V3D_SCENE_TYPE* pScene);

// Moves a point from the object's mesh space to world space at the frame:
// Root x T(position key) x R(rotation key) x S(scale key) x T(-pivot) x Mesh x p. The key used is the
// first at or after the frame, or the last one for a frame past it. 1, or 3 for a null argument or an
// object or mesh index out of range.
VX_API int G_V3DTransformObjectPoint(const VX_V3D_SCENE_TYPE* pScene, int nObject, int nFrame,
                                     VX_V3D_VECTOR3_TYPE* pPoint);
// World-space centre of the object's mesh box at the frame; 1 or 3 as above.
VX_API int G_V3DTransformObjectCenter(const VX_V3D_SCENE_TYPE* pScene, int nObject, int nFrame,
                                      VX_V3D_VECTOR3_TYPE* pOut);

// Engine-internal helpers.
// Index of the first string equal to the text (case-sensitive), -1 when none or for null arguments.
VX_API int P_V3DFindString(const VX_V3D_SCENE_TYPE* pScene, const char* szText);
// Index of the first material whose name string equals the name, -1 when none.
VX_API int P_V3DFindMaterial(const VX_V3D_SCENE_TYPE* pScene, const char* szName);
// Fills pNormals (vertex count entries) for a triangle mesh: each triangle's normalised face normal on
// its three vertices, then the normals of all index positions at exactly the same place averaged (sum
// times 1 / count, not normalised again). Without indices, vertex i is index position i. Returns 1, 3 for
// bad arguments, 17 when the scratch memory cannot be had (the face normals then stay).
VX_API int P_V3DBuildNormals(const VX_V3D_MESH11* pMesh, VX_V3D_VECTOR3_TYPE* pNormals);

#endif
