// VLF atmosphere files: the ambient, background and fog settings of one map and the settings of its
// named lights. The record doubles as the file's 80-byte header.
#ifndef VX_VLF_H
#define VX_VLF_H

#include <cstdint>

#include "engine/vx_api.h"

// Settings of one of the map's lights, matched by name.
struct VX_VLF_LIGHT_TYPE {
    uint8_t nNameLength;
    char* szName;  // NUL-terminated after a load; null when the length is 0
    uint8_t bDirectional;  // the light's kind: 1 directional (the light's type 0), 0 positional
    float fAmbient[4];
    float fDiffuse[4];
    float fSpecular[4];
    float fIntensity;
    float fSpotCutoff;
    float fSpotExponent;
    uint8_t bAttenuation;
    float fAttenConstant;
    float fAttenLinear;
    float fAttenQuadratic;
};

struct VX_VLF_FILE_TYPE {
    char szMagic[8];  // "VLF10"
    int32_t nLightCount;
    VX_VLF_LIGHT_TYPE* pLights;  // null when none
    float fAmbient[4];
    float fBackground[4];
    uint8_t bFogOn;
    uint8_t nFogKind;  // 0 linear, 1 exponential (nFogExp2 chooses which)
    uint8_t nFogExp2;  // with kind 1: 0 exponential, 1 squared exponential
    uint8_t nReserved;
    float fFogColor[4];
    float fFogStart;
    float fFogEnd;
    float fFogDensity;
};

// 1; 3 null argument; 23 the file cannot be opened; 25 short file; 26 the magic is not "VLF10";
// 17 out of memory. A negative light count loads as 0. After a failure the record holds what was read
// and must still be freed (with the names).
VX_API int G_LoadVLF(const char* szFileName, VX_VLF_FILE_TYPE* pRecord);
// Stamps "VLF10" into the record's magic and writes it through a temporary file that then replaces the
// old one: 1; 3 null argument; 23 the file cannot be created or put in place; 25 a write fell short.
// A null light array is written as no lights, a null name as an empty one.
VX_API int G_SaveVLF(const char* szFileName, VX_VLF_FILE_TYPE* pRecord);
// Releases the light array (and each light's name when bFreeNames is true: a record the game built for
// saving points at names it does not own) and zeroes the record; null does nothing.
VX_API void G_FreeVLF(VX_VLF_FILE_TYPE* pRecord, bool bFreeNames);

#endif
