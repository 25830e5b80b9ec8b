// ASE text exports in memory: the records the ASE reader fills, and the reader itself.
//
// G_LoadASE reads a fixed subset of the export (scene values, the material list with the nine standard
// maps of each material, geometry objects, groups with their helpers, lights and cameras with their
// transforms and sampled animation) into a caller-owned VX_ASE_FILE_TYPE; G_FreeASE releases it.
// Every array is allocated zero-filled through the core memory manager and is null exactly when its
// count is 0.
#ifndef VX_ASE_H
#define VX_ASE_H

#include "engine/vx_api.h"

// Size of every text field of the records (63 characters and the terminator).
constexpr int VX_ASE_TEXT_SIZE = 64;

// Three floats: a point, a direction, a colour (red, green, blue) or a scale.
struct VX_ASE_VECTOR_TYPE {
    float x, y, z;
};

// One texture vertex.
struct VX_ASE_TVERTEX_TYPE {
    float u, v, w;
};

// One texture face: three texture-vertex indices.
struct VX_ASE_TFACE_TYPE {
    int32_t a, b, c;
};

// The nine standard maps of a material, in their order in VX_ASE_MATERIAL_TYPE::aMaps.
enum VX_ASE_MAP_ENUM : int32_t {
    VX_ASE_MAP_DIFFUSE = 0,
    VX_ASE_MAP_SPECULAR = 1,
    VX_ASE_MAP_SHINE = 2,
    VX_ASE_MAP_SHINESTRENGTH = 3,
    VX_ASE_MAP_SELFILLUM = 4,
    VX_ASE_MAP_OPACITY = 5,
    VX_ASE_MAP_FILTERCOLOR = 6,
    VX_ASE_MAP_BUMP = 7,
    VX_ASE_MAP_REFLECT = 8,
    VX_ASE_MAP_COUNT = 9,
};

struct VX_ASE_MAP_TYPE {
    char szName[VX_ASE_TEXT_SIZE];
    char szClass[VX_ASE_TEXT_SIZE];
    int32_t nSubNo;
    float fAmount;
    char szBitmap[VX_ASE_TEXT_SIZE];  // file name, dot and extension when the export gave a full path
    char szType[VX_ASE_TEXT_SIZE];
    float fUOffset, fVOffset;
    float fUTiling, fVTiling;
    float fAngle;
    float fBlur;
    float fBlurOffset;
    float fNoiseAmount;
    float fNoiseSize;
    int32_t nNoiseLevel;
    float fNoisePhase;
    char szBitmapFilter[VX_ASE_TEXT_SIZE];
};

struct VX_ASE_MATERIAL_TYPE {
    char szName[VX_ASE_TEXT_SIZE];
    char szClass[VX_ASE_TEXT_SIZE];
    VX_ASE_VECTOR_TYPE vAmbient;
    VX_ASE_VECTOR_TYPE vDiffuse;
    VX_ASE_VECTOR_TYPE vSpecular;
    bool bTwoSided;
    float fShine;
    float fShineStrength;
    float fTransparency;
    char szShading[VX_ASE_TEXT_SIZE];
    float fFalloffAmount;
    float fSelfIllum;
    char szFalloffType[VX_ASE_TEXT_SIZE];
    char szTransparencyType[VX_ASE_TEXT_SIZE];
    float fWireSize;
    VX_ASE_MAP_TYPE aMaps[VX_ASE_MAP_COUNT];
};

// A node transform; the matrix starts as the identity and holds the four exported rows in the
// elements 4r, 4r+1, 4r+2 (the CMatrix element order).
struct VX_ASE_NODE_TM_TYPE {
    char szName[VX_ASE_TEXT_SIZE];
    int32_t aInheritPos[3];
    int32_t aInheritRot[3];
    int32_t aInheritScl[3];
    float aMatrix[16];
    VX_ASE_VECTOR_TYPE vPos;
    float fRotAngle;
    VX_ASE_VECTOR_TYPE vRotAxis;
    VX_ASE_VECTOR_TYPE vScale;
    float fScaleAxisAngle;
    VX_ASE_VECTOR_TYPE vScaleAxis;
};

struct VX_ASE_FACE_TYPE {
    int32_t a, b, c;                      // corner vertex indices
    bool bEdgeAB, bEdgeBC, bEdgeCA;
    int32_t nSmoothingGroup;              // the first group of the face, 0 for none
    int32_t nMaterialId;
    VX_ASE_VECTOR_TYPE aVertexNormals[3];  // corners a, b, c
    VX_ASE_VECTOR_TYPE vFaceNormal;
};

struct VX_ASE_MESH_TYPE {
    int32_t nTimeValue;
    int32_t nVertexCount;
    int32_t nFaceCount;
    int32_t nTVertexCount;
    int32_t nTFaceCount;
    VX_ASE_VECTOR_TYPE* pVertices;
    VX_ASE_FACE_TYPE* pFaces;
    VX_ASE_TVERTEX_TYPE* pTVertices;
    VX_ASE_TFACE_TYPE* pTFaces;
};

// A position or scale sample, in ticks.
struct VX_ASE_SAMPLE_TYPE {
    int32_t nTick;
    float x, y, z;
};

// A rotation sample, in ticks, as the axis-angle values of the export.
struct VX_ASE_ROT_SAMPLE_TYPE {
    int32_t nTick;
    float fAngle;
    float x, y, z;
};

struct VX_ASE_TM_ANIMATION_TYPE {
    char szNodeName[VX_ASE_TEXT_SIZE];
    int32_t nPosCount;
    VX_ASE_SAMPLE_TYPE* pPos;
    int32_t nRotCount;
    VX_ASE_ROT_SAMPLE_TYPE* pRot;
    int32_t nScaleCount;
    VX_ASE_SAMPLE_TYPE* pScale;
};

// One "*GEOMOBJECT".
struct VX_ASE_OBJECT_TYPE {
    char szName[VX_ASE_TEXT_SIZE];
    char szParent[VX_ASE_TEXT_SIZE];
    bool bMotionBlur;
    bool bCastShadow;
    bool bRecvShadow;
    int32_t nMaterialRef;  // 0 when the export gives none
    VX_ASE_NODE_TM_TYPE NodeTM;
    VX_ASE_MESH_TYPE Mesh;
    VX_ASE_TM_ANIMATION_TYPE Anim;
};

// One "*HELPEROBJECT" inside a group.
struct VX_ASE_HELPER_TYPE {
    char szName[VX_ASE_TEXT_SIZE];
    char szParent[VX_ASE_TEXT_SIZE];
    char szClass[VX_ASE_TEXT_SIZE];
    VX_ASE_NODE_TM_TYPE NodeTM;
    VX_ASE_TM_ANIMATION_TYPE Anim;
    VX_ASE_VECTOR_TYPE vBoxMin;
    VX_ASE_VECTOR_TYPE vBoxMax;
};

// One "*GROUP"; a group keeps no name.
struct VX_ASE_GROUP_TYPE {
    int32_t nObjectCount;
    VX_ASE_OBJECT_TYPE* pObjects;
    int32_t nHelperCount;
    VX_ASE_HELPER_TYPE* pHelpers;
};

// One "*LIGHT_SETTINGS" block of a "*LIGHT_ANIMATION".
struct VX_ASE_LIGHT_SETTINGS_TYPE {
    int32_t nTimeValue;
    VX_ASE_VECTOR_TYPE vColor;
    float fIntensity;
    float fAspect;
    float fHotspot;
    float fFalloff;
    float fTargetDist;
    float fMapBias;
    float fMapRange;
    int32_t nMapSize;
    float fRayBias;
};

// One "*LIGHTOBJECT".
struct VX_ASE_LIGHT_TYPE {
    VX_ASE_NODE_TM_TYPE NodeTM;
    VX_ASE_NODE_TM_TYPE TargetTM;
    VX_ASE_TM_ANIMATION_TYPE Anim;
    VX_ASE_TM_ANIMATION_TYPE TargetAnim;
    int32_t nSettingsCount;
    VX_ASE_LIGHT_SETTINGS_TYPE* pSettings;
    char szType[VX_ASE_TEXT_SIZE];
    bool bUseLight;
    int32_t nTimeValue;
    VX_ASE_VECTOR_TYPE vColor;
    float fIntensity;
    char szSpotShape[VX_ASE_TEXT_SIZE];
    bool bOvershoot;
    float fAspect;
    float fHotspot;
    float fFalloff;
    bool bShadows;
    bool bUseGlobal;
    bool bAbsMapBias;
    float fMapBias;
    float fMapRange;
    int32_t nMapSize;
    float fRayBias;
    float fTargetDist;
};

// One "*CAMERA_SETTINGS" block of a "*CAMERA_ANIMATION".
struct VX_ASE_CAMERA_SETTINGS_TYPE {
    int32_t nTimeValue;
    float fNear;
    float fFar;
    float fFOV;  // radians, as exported
    float fTargetDist;
};

// One "*CAMERAOBJECT".
struct VX_ASE_CAMERA_TYPE {
    VX_ASE_NODE_TM_TYPE NodeTM;
    VX_ASE_NODE_TM_TYPE TargetTM;
    VX_ASE_TM_ANIMATION_TYPE Anim;
    VX_ASE_TM_ANIMATION_TYPE TargetAnim;
    int32_t nSettingsCount;
    VX_ASE_CAMERA_SETTINGS_TYPE* pSettings;
    char szType[VX_ASE_TEXT_SIZE];
    int32_t nTimeValue;
    float fNear;
    float fFar;
    float fFOV;  // radians, as exported
    float fTargetDist;
};

// An ASE export in memory. Geometry objects inside a group are held by their group, not in the
// object list.
struct VX_ASE_FILE_TYPE {
    char szSceneFile[VX_ASE_TEXT_SIZE];
    int32_t nExportVersion;
    int32_t nFirstFrame;
    int32_t nLastFrame;
    int32_t nTicksPerFrame;
    VX_ASE_VECTOR_TYPE vBackground;
    VX_ASE_VECTOR_TYPE vAmbient;
    int32_t nMaterialCount;
    VX_ASE_MATERIAL_TYPE* pMaterials;
    int32_t nObjectCount;
    VX_ASE_OBJECT_TYPE* pObjects;
    int32_t nGroupCount;
    VX_ASE_GROUP_TYPE* pGroups;
    int32_t nLightCount;
    VX_ASE_LIGHT_TYPE* pLights;
    int32_t nCameraCount;
    VX_ASE_CAMERA_TYPE* pCameras;
};

// Reads the ASE file at the path into the record (which it zeroes first). Returns 1 when read; 3 for a
// null or empty path or a null record; 23 when the file cannot be opened; 0 when the file cannot be read
// (out of memory, or a declared count that is negative or larger than the file could hold). After a
// failure the record may hold what was read so far: release it with G_FreeASE in any case.
VX_API int G_LoadASE(const char* szPath, VX_ASE_FILE_TYPE* pFile);

// Releases every array the record holds and zeroes the whole record; nothing for null.
VX_API void G_FreeASE(VX_ASE_FILE_TYPE* pFile);

#endif
