/*
 * Loads VXM files of versions 1.0 to 1.3 into the newest in-memory layout and saves them as
 * version 1.3. A load finds the version from the first six bytes, rewinds, reads a 16- or 24-byte
 * header, then each material as a fixed record of that version's size followed by its text slots,
 * then each object as a 24-byte record followed by its name. Shorter, older records are read into
 * a zeroed 372-byte buffer, so the fields their version lacks decode as zero. P_EncodeMaterial
 * writes the same offsets P_DecodeMaterial reads, and P_Slot fixes one order of the five texts for
 * load, save and free.
 */
#include "engine/scene/vx_vxm.h"

#include <cstring>

#include "engine/scene/vx_binfile.h"

namespace {

constexpr uint64_t HEADER10_BYTES = 16;
constexpr uint64_t HEADER_BYTES = 24;
constexpr uint64_t MATERIAL10_BYTES = 288;  // also version 1.1
constexpr uint64_t MATERIAL12_BYTES = 364;
constexpr uint64_t MATERIAL_BYTES = 372;
constexpr uint64_t OBJECT_BYTES = 24;
// Each layer takes 36 bytes and each motion block 72: layer 0 at 44, motion 0 at 80, layer 1 at
// 152, motion 1 at 188, the scalar fields from 260 to 287, layers 2 and 3 at 288 and 324, and the
// terrain fields from 360 to 371. A 288-byte record of version 1.0 or 1.1 therefore ends before
// layer 2; a 364-byte record of version 1.2 ends before the terrain offset.
constexpr uint64_t LAYER_OFFSETS[4] = {44, 152, 288, 324};
constexpr uint64_t MOTION_OFFSETS[2] = {80, 188};
constexpr char MAGIC_V13[6] = {'V', 'X', 'M', '1', '3', '\0'};

// The text slots of a material in file order: the name, then the four layers' texture names.
VX_VXM_TEXT_TYPE* P_Slot(VX_VXM_MATERIAL_TYPE& m, int i) { return i == 0 ? &m.name : &m.aLayers[i - 1].texture; }
// Slot 0 is the name; slots 1 to 4 are the texture names of layers 0 to 3.
const VX_VXM_TEXT_TYPE* P_Slot(const VX_VXM_MATERIAL_TYPE& m, int i) {
    return i == 0 ? &m.name : &m.aLayers[i - 1].texture;
}

// The 16 floats take bytes 4-67 in member order, the three reversing flags bytes 68-70, and byte
// 71 is padding, 72 bytes in all.
void P_DecodeMotion(const uint8_t* p, VX_TEXTURE_MATRIX_DYNAMICS_TYPE& d) {
    d.nFlags = P_GetU32(p);
    float* aFloats[16] = {&d.fOffsetU,  &d.fOffsetV,   &d.fOffsetMinU,  &d.fOffsetMinV, &d.fOffsetMaxU, &d.fOffsetMaxV,
                          &d.fOffsetStepU, &d.fOffsetStepV, &d.fRotation, &d.fRotationMin, &d.fRotationMax,
                          &d.fRotationStep, &d.fScale, &d.fScaleMin, &d.fScaleMax, &d.fScaleStep};
    for (int i = 0; i < 16; ++i) *aFloats[i] = P_GetF32(p + 4 + 4 * i);
    d.bOffsetReversing = p[68];
    d.bRotationReversing = p[69];
    d.bScaleReversing = p[70];
    d.nPadding = 0;
}

void P_EncodeMotion(CBinWriter& out, const VX_TEXTURE_MATRIX_DYNAMICS_TYPE& d) {
    out.U32(d.nFlags);
    const float aFloats[16] = {d.fOffsetU,    d.fOffsetV,    d.fOffsetMinU, d.fOffsetMinV, d.fOffsetMaxU,  d.fOffsetMaxV,
                               d.fOffsetStepU, d.fOffsetStepV, d.fRotation,  d.fRotationMin, d.fRotationMax,
                               d.fRotationStep, d.fScale,     d.fScaleMin,   d.fScaleMax,   d.fScaleStep};
    out.F32s(aFloats, 16);
    out.U8(d.bOffsetReversing);
    out.U8(d.bRotationReversing);
    out.U8(d.bScaleReversing);
    out.U8(0);
}

// Byte 0 holds the texture name's length and bytes 1-7 are skipped; the name pointer is set later
// by P_ReadText.
void P_DecodeLayer(const uint8_t* p, VX_VXM_LAYER_TYPE& l) {
    l.texture.nLength = p[0];
    P_GetF32s(p + 8, l.fMapValues, 3);
    l.fOffsetU = P_GetF32(p + 20);
    l.fOffsetV = P_GetF32(p + 24);
    l.fTilingU = P_GetF32(p + 28);
    l.fTilingV = P_GetF32(p + 32);
}

// Decodes a record of the 372-byte layout; the bytes past the file version's record size are zero.
void P_DecodeMaterial(const uint8_t* b, VX_VXM_MATERIAL_TYPE& m) {
    m.name.nLength = b[0];
    P_GetF32s(b + 8, m.fColor, 4);
    P_GetF32s(b + 24, m.fSpecular, 4);
    m.fShininess = P_GetF32(b + 40);
    for (int i = 0; i < 4; ++i) P_DecodeLayer(b + LAYER_OFFSETS[i], m.aLayers[i]);
    for (int i = 0; i < 2; ++i) P_DecodeMotion(b + MOTION_OFFSETS[i], m.aMotion[i]);
    m.nTexEnvMode = P_GetI32(b + 260);
    m.nFlags = P_GetU32(b + 264);
    m.fOpacity = P_GetF32(b + 268);
    m.fFadeMin = P_GetF32(b + 272);
    m.fFadeMax = P_GetF32(b + 276);
    m.fFadeStep = P_GetF32(b + 280);
    m.bTwoSided = b[284];
    m.nTerrainStyle = b[360];
    m.fTerrainOffset = P_GetF32(b + 364);
    m.fTerrainScale = P_GetF32(b + 368);
}

// The length a text slot is written with: a slot without its text is written as empty.
uint8_t P_TextLength(const VX_VXM_TEXT_TYPE& t) { return t.szText ? t.nLength : 0; }

void P_EncodeLayer(CBinWriter& out, const VX_VXM_LAYER_TYPE& l) {
    out.U8(P_TextLength(l.texture));
    out.Zeros(7);
    out.F32s(l.fMapValues, 3);
    out.F32(l.fOffsetU);
    out.F32(l.fOffsetV);
    out.F32(l.fTilingU);
    out.F32(l.fTilingV);
}

// Layers and motion blocks are written interleaved so they land at the offsets P_DecodeMaterial
// reads, with the padding written as zeros.
void P_EncodeMaterial(CBinWriter& out, const VX_VXM_MATERIAL_TYPE& m) {
    out.U8(P_TextLength(m.name));
    out.Zeros(7);
    out.F32s(m.fColor, 4);
    out.F32s(m.fSpecular, 4);
    out.F32(m.fShininess);
    P_EncodeLayer(out, m.aLayers[0]);
    P_EncodeMotion(out, m.aMotion[0]);
    P_EncodeLayer(out, m.aLayers[1]);
    P_EncodeMotion(out, m.aMotion[1]);
    out.I32(m.nTexEnvMode);
    out.U32(m.nFlags);
    out.F32(m.fOpacity);
    out.F32(m.fFadeMin);
    out.F32(m.fFadeMax);
    out.F32(m.fFadeStep);
    out.U8(m.bTwoSided);
    out.Zeros(3);
    P_EncodeLayer(out, m.aLayers[2]);
    P_EncodeLayer(out, m.aLayers[3]);
    out.U8(m.nTerrainStyle);
    out.Zeros(3);
    out.F32(m.fTerrainOffset);
    out.F32(m.fTerrainScale);
}

// Writes the text without its terminator; a null text writes nothing, matching the length byte
// P_TextLength gave it.
void P_PutText(CBinWriter& out, const VX_VXM_TEXT_TYPE& t) { out.Bytes(t.szText, P_TextLength(t)); }

// Reads the text of a slot whose length is already set: nothing for 0, else length + 1 bytes with the
// terminator.
int P_ReadText(CBinReader& in, VX_VXM_TEXT_TYPE& t) {
    t.szText = nullptr;
    if (t.nLength == 0) return VXC_RESULT_OK;
    t.szText = P_AllocText(t.nLength);
    if (!t.szText) return VXC_RESULT_OUT_OF_MEMORY;
    // On a short read the buffer stays in the slot, so G_FreeVXM still releases it.
    return in.ReadBytes(t.szText, t.nLength) ? VXC_RESULT_OK : VXC_RESULT_BAD_DATA;
}

void P_FreeText(VX_VXM_TEXT_TYPE& t) { P_Free(t.szText); }

}  // namespace

int G_LoadVXM(const char* szFileName, VX_VXM_FILE_TYPE* pRecord) {
    if (!szFileName || !pRecord) return VXC_RESULT_BAD_PARAMS;
    // Pointers and counts start null and zero, so a record left by any early failure can be freed.
    std::memset(pRecord, 0, sizeof(*pRecord));
    CBinReader in;
    const int nOpen = in.Open(szFileName);
    if (nOpen != VXC_RESULT_OK) return nOpen;

    uint8_t aStart[6];
    if (!in.ReadBytes(aStart, sizeof(aStart))) return VXC_RESULT_BAD_DATA;
    // The six bytes only pick the version; the header read must start again at byte 0.
    if (!in.Rewind()) return VXC_RESULT_FAILED;
    bool bFound = false;
    for (int i = 0; i <= 2 && !bFound; ++i) bFound = std::memcmp(aStart + i, "VXM", 3) == 0;
    if (!bFound) return VXC_RESULT_VERSION_MISMATCH;
    // Any accepted start other than the exact "VXM11", "VXM12" or "VXM13" magics with their NUL
    // counts as version 1.0; for example, "VXM11" followed by any byte other than NUL loads as 1.0
    // with 288-byte records.
    int nVersion = 10;
    if (std::memcmp(aStart, "VXM11", 6) == 0)
        nVersion = 11;
    else if (std::memcmp(aStart, "VXM12", 6) == 0)
        nVersion = 12;
    else if (std::memcmp(aStart, MAGIC_V13, 6) == 0)
        nVersion = 13;
    const uint64_t nRecordBytes =
        nVersion == 13 ? MATERIAL_BYTES : (nVersion == 12 ? MATERIAL12_BYTES : MATERIAL10_BYTES);

    uint8_t h[HEADER_BYTES] = {};
    // Version 1.0 has a 16-byte header without the object count; the zeroed buffer leaves the rest
    // 0.
    if (!in.ReadBytes(h, nVersion == 10 ? HEADER10_BYTES : HEADER_BYTES)) return VXC_RESULT_BAD_DATA;
    std::memcpy(pRecord->szMagic, h, 8);
    pRecord->szMagic[7] = '\0';  // a version 1.0 magic may fill all eight bytes
    const int32_t nMaterials = P_GetI32(h + 8);
    const int32_t nObjects = nVersion == 10 ? 0 : P_GetI32(h + 16);
    // Negative counts are rejected before anything is allocated.
    if (nMaterials < 0 || nObjects < 0) return VXC_RESULT_BAD_DATA;

    pRecord->nMaterialCount = nMaterials;
    if (nMaterials > 0) {
        if (!in.CanHold(nMaterials, nRecordBytes)) return VXC_RESULT_BAD_DATA;
        pRecord->pMaterials =
            static_cast<VX_VXM_MATERIAL_TYPE*>(P_AllocArray(sizeof(VX_VXM_MATERIAL_TYPE), static_cast<uint64_t>(nMaterials)));
        if (!pRecord->pMaterials) return VXC_RESULT_OUT_OF_MEMORY;
        for (int32_t i = 0; i < nMaterials; ++i) {
            // Zeroed on each pass; for version 1.2 only 364 bytes are read, so the terrain offset
            // and scale at 364 and 368 decode as 0.
            uint8_t b[MATERIAL_BYTES] = {};
            if (!in.ReadBytes(b, nRecordBytes)) return VXC_RESULT_BAD_DATA;
            VX_VXM_MATERIAL_TYPE& m = pRecord->pMaterials[i];
            P_DecodeMaterial(b, m);
            // The texts follow the record in slot order; a slot of length 0 takes no bytes.
            for (int k = 0; k < 5; ++k) {
                const int nResult = P_ReadText(in, *P_Slot(m, k));
                if (nResult != VXC_RESULT_OK) {
                    // Slots not reached yet must not promise texts they do not have.
                    for (int j = k + 1; j < 5; ++j) P_Slot(m, j)->nLength = 0;
                    return nResult;
                }
            }
        }
    }

    pRecord->nObjectCount = nObjects;
    if (nObjects > 0) {
        if (!in.CanHold(nObjects, OBJECT_BYTES)) return VXC_RESULT_BAD_DATA;
        pRecord->pObjects =
            static_cast<VX_VXM_OBJECT_TYPE*>(P_AllocArray(sizeof(VX_VXM_OBJECT_TYPE), static_cast<uint64_t>(nObjects)));
        if (!pRecord->pObjects) return VXC_RESULT_OUT_OF_MEMORY;
        for (int32_t i = 0; i < nObjects; ++i) {
            uint8_t b[OBJECT_BYTES];
            if (!in.ReadBytes(b, sizeof(b))) return VXC_RESULT_BAD_DATA;
            VX_VXM_OBJECT_TYPE& o = pRecord->pObjects[i];
            // Byte 0 is the name length, bytes 1-7 are skipped, then the shadow mode at 8 and
            // three floats at 12-23.
            o.name.nLength = b[0];
            o.nShadowMode = P_GetI32(b + 8);
            P_GetF32s(b + 12, o.fShadowAdjust, 3);
            const int nResult = P_ReadText(in, o.name);
            if (nResult != VXC_RESULT_OK) return nResult;
        }
    }
    return VXC_RESULT_OK;
}

int G_SaveVXM(const char* szFileName, VX_VXM_FILE_TYPE* pRecord) {
    if (!szFileName || !pRecord) return VXC_RESULT_BAD_PARAMS;
    // Whatever version was loaded, the save always writes the 1.3 layout.
    std::memcpy(pRecord->szMagic, MAGIC_V13, sizeof(MAGIC_V13));
    const int32_t nMaterials = P_Usable(pRecord->nMaterialCount, pRecord->pMaterials);
    const int32_t nObjects = P_Usable(pRecord->nObjectCount, pRecord->pObjects);

    CBinWriter out;
    out.Bytes(pRecord->szMagic, 8);
    out.I32(nMaterials);
    // Each count is followed by four zero bytes, filling the 24-byte header.
    out.Zeros(4);
    out.I32(nObjects);
    out.Zeros(4);
    for (int32_t i = 0; i < nMaterials; ++i) {
        const VX_VXM_MATERIAL_TYPE& m = pRecord->pMaterials[i];
        P_EncodeMaterial(out, m);
        for (int k = 0; k < 5; ++k) P_PutText(out, *P_Slot(m, k));
    }
    for (int32_t i = 0; i < nObjects; ++i) {
        const VX_VXM_OBJECT_TYPE& o = pRecord->pObjects[i];
        out.U8(P_TextLength(o.name));
        out.Zeros(7);
        out.I32(o.nShadowMode);
        out.F32s(o.fShadowAdjust, 3);
        P_PutText(out, o.name);
    }
    return out.Commit(szFileName, VXC_RESULT_LOAD_FAILED);
}

void G_FreeVXM(VX_VXM_FILE_TYPE* pRecord) {
    if (!pRecord) return;
    if (pRecord->pMaterials) {
        for (int32_t i = 0; i < pRecord->nMaterialCount; ++i)
            for (int k = 0; k < 5; ++k) P_FreeText(*P_Slot(pRecord->pMaterials[i], k));
        P_Free(pRecord->pMaterials);
    }
    if (pRecord->pObjects) {
        for (int32_t i = 0; i < pRecord->nObjectCount; ++i) P_FreeText(pRecord->pObjects[i].name);
        P_Free(pRecord->pObjects);
    }
    std::memset(pRecord, 0, sizeof(*pRecord));
}
