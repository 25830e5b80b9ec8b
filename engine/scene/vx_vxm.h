// VXM material files: the material edits and object shadow settings of one map.
// Four versions exist (1.0 to 1.3); every one loads, a save always writes version 1.3. Records are
// matched to the map's model by object name.
#ifndef VX_VXM_H
#define VX_VXM_H

#include <cstdint>

#include "engine/vx_api.h"

// Texture-matrix motion block of a material (scrolling, rotation and scaling of the texture), kept
// unchanged in VXM files. Flag bits: 0 offset moves, 1 offset wraps, 2 offset reverses; 3 rotation moves,
// 4 rotation wraps, 5 rotation reverses; 6 scale moves, 7 scale wraps, 8 scale reverses.
struct VX_TEXTURE_MATRIX_DYNAMICS_TYPE {
    uint32_t nFlags;
    float fOffsetU, fOffsetV;
    float fOffsetMinU, fOffsetMinV;
    float fOffsetMaxU, fOffsetMaxV;
    float fOffsetStepU, fOffsetStepV;
    float fRotation;
    float fRotationMin;
    float fRotationMax;
    float fRotationStep;
    float fScale;
    float fScaleMin;
    float fScaleMax;
    float fScaleStep;
    uint8_t bOffsetReversing;
    uint8_t bRotationReversing;
    uint8_t bScaleReversing;
    uint8_t nPadding;
};
static_assert(sizeof(VX_TEXTURE_MATRIX_DYNAMICS_TYPE) == 72);

// A text slot: in memory NUL-terminated (length + 1 bytes); a length of 0 goes with a null pointer.
struct VX_VXM_TEXT_TYPE {
    uint8_t nLength;
    char* szText;
};

// One texture layer: its texture file name (name and extension, no folder) and placement.
struct VX_VXM_LAYER_TYPE {
    VX_VXM_TEXT_TYPE texture;
    float fMapValues[3];  // blur, amount, angle
    float fOffsetU, fOffsetV;
    float fTilingU, fTilingV;
};

// Texture environment mode codes.
enum VX_VXM_TEXENV_ENUM : int32_t {
    VX_VXM_TEXENV_MODULATE = 1,
    VX_VXM_TEXENV_DECAL = 2,
    VX_VXM_TEXENV_ADD = 4,
    VX_VXM_TEXENV_ADD_SIGNED = 8,
    VX_VXM_TEXENV_SUBTRACT = 16,
};

// The material of one scene object, in the newest layout.
struct VX_VXM_MATERIAL_TYPE {
    VX_VXM_TEXT_TYPE name;  // the object's name
    float fColor[4];        // ambient and diffuse lighting colour
    float fSpecular[4];
    float fShininess;
    VX_VXM_LAYER_TYPE aLayers[4];  // layers 2 and 3 from version 1.2 on
    VX_TEXTURE_MATRIX_DYNAMICS_TYPE aMotion[2];
    int32_t nTexEnvMode;  // VX_VXM_TEXENV_ENUM, or a mode value kept as it is
    uint32_t nFlags;      // material flag word
    float fOpacity;
    float fFadeMin;
    float fFadeMax;
    float fFadeStep;
    uint8_t bTwoSided;
    uint8_t nTerrainStyle;  // from version 1.2 on
    float fTerrainOffset;   // version 1.3 only
    float fTerrainScale;    // version 1.3 only
};

struct VX_VXM_OBJECT_TYPE {
    VX_VXM_TEXT_TYPE name;
    int32_t nShadowMode;
    float fShadowAdjust[3];
};

struct VX_VXM_FILE_TYPE {
    char szMagic[8];  // the version text, NUL-terminated
    int32_t nMaterialCount;
    VX_VXM_MATERIAL_TYPE* pMaterials;  // null when none
    int32_t nObjectCount;              // 0 for a version 1.0 file
    VX_VXM_OBJECT_TYPE* pObjects;      // null when none
};

// Zeroes the record and loads the file: 1; 3 null argument; 23 the file cannot be opened; 25 short or
// damaged file (also a negative count); 0 the file cannot be rewound after the version check; 26 no "VXM"
// at byte 0, 1 or 2; 17 out of memory. After a failure the record holds what was read and must still be
// freed.
VX_API int G_LoadVXM(const char* szFileName, VX_VXM_FILE_TYPE* pRecord);
// Stamps "VXM13" into the record's magic and writes version 1.3 through a temporary file that then
// replaces the old one: 1; 3 null argument; 23 the file cannot be created or put in place; 25 a write
// fell short. Arrays and texts that are null are written as empty.
VX_API int G_SaveVXM(const char* szFileName, VX_VXM_FILE_TYPE* pRecord);
// Releases every text and array and zeroes the record; null does nothing.
VX_API void G_FreeVXM(VX_VXM_FILE_TYPE* pRecord);

#endif
