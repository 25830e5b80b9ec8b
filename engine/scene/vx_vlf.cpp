/*
 * Reads and writes VLF atmosphere files: an 80-byte header decoded field by field into the record,
 * then one 88-byte block per light, each followed at once by that light's name bytes when its
 * length is nonzero. G_LoadVLF fills the record, G_SaveVLF writes the same layout back, and
 * G_FreeVLF releases what a load allocated. The decode offsets and the save's sequence of fields
 * and zero padding must stay in step, since each side skips or writes the other's padding bytes.
 */
#include "engine/scene/vx_vlf.h"

#include <cstring>

#include "engine/scene/vx_binfile.h"

namespace {

constexpr uint64_t HEADER_BYTES = 80;
constexpr uint64_t LIGHT_BYTES = 88;
// Six bytes with the terminator, so a load checks "VLF10" plus a NUL at byte 5; bytes 6 and 7 of
// the eight-byte magic field are not compared.
constexpr char MAGIC[6] = {'V', 'L', 'F', '1', '0', '\0'};

// Bytes 1-7, 9-11 and 73-75 of the block are padding and are skipped; the save writes zeros there.
// The name pointer is cleared so a light whose name is never read leaves null for G_FreeVLF.
void P_DecodeLight(const uint8_t* b, VX_VLF_LIGHT_TYPE& l) {
    l.nNameLength = b[0];
    l.szName = nullptr;
    l.bDirectional = b[8];
    P_GetF32s(b + 12, l.fAmbient, 4);
    P_GetF32s(b + 28, l.fDiffuse, 4);
    P_GetF32s(b + 44, l.fSpecular, 4);
    l.fIntensity = P_GetF32(b + 60);
    l.fSpotCutoff = P_GetF32(b + 64);
    l.fSpotExponent = P_GetF32(b + 68);
    l.bAttenuation = b[72];
    l.fAttenConstant = P_GetF32(b + 76);
    l.fAttenLinear = P_GetF32(b + 80);
    l.fAttenQuadratic = P_GetF32(b + 84);
}

}  // namespace

int G_LoadVLF(const char* szFileName, VX_VLF_FILE_TYPE* pRecord) {
    if (!szFileName || !pRecord) return VXC_RESULT_BAD_PARAMS;
    CBinReader in;
    const int nOpen = in.Open(szFileName);
    if (nOpen != VXC_RESULT_OK) return nOpen;

    uint8_t h[HEADER_BYTES];
    if (!in.ReadBytes(h, sizeof(h))) return VXC_RESULT_BAD_DATA;
    VX_VLF_FILE_TYPE& r = *pRecord;
    std::memcpy(r.szMagic, h, 8);
    r.nLightCount = P_GetI32(h + 8);
    r.pLights = nullptr;
    P_GetF32s(h + 16, r.fAmbient, 4);
    P_GetF32s(h + 32, r.fBackground, 4);
    r.bFogOn = h[48];
    r.nFogKind = h[49];
    r.nFogExp2 = h[50];
    r.nReserved = h[51];
    P_GetF32s(h + 52, r.fFogColor, 4);
    r.fFogStart = P_GetF32(h + 68);
    r.fFogEnd = P_GetF32(h + 72);
    r.fFogDensity = P_GetF32(h + 76);
    // The magic is checked only after the header is decoded, so on a version mismatch the record
    // still holds the header's values.
    if (std::memcmp(h, MAGIC, sizeof(MAGIC)) != 0) return VXC_RESULT_VERSION_MISMATCH;

    if (r.nLightCount <= 0) {
        r.nLightCount = 0;
        return VXC_RESULT_OK;
    }
    // The count is checked against the 88-byte block size before anything is allocated.
    if (!in.CanHold(r.nLightCount, LIGHT_BYTES)) return VXC_RESULT_BAD_DATA;
    r.pLights = static_cast<VX_VLF_LIGHT_TYPE*>(P_AllocArray(sizeof(VX_VLF_LIGHT_TYPE), static_cast<uint64_t>(r.nLightCount)));
    if (!r.pLights) return VXC_RESULT_OUT_OF_MEMORY;
    for (int32_t i = 0; i < r.nLightCount; ++i) {
        uint8_t b[LIGHT_BYTES];
        if (!in.ReadBytes(b, sizeof(b))) return VXC_RESULT_BAD_DATA;
        VX_VLF_LIGHT_TYPE& l = r.pLights[i];
        P_DecodeLight(b, l);
        // A zero-length name takes no bytes in the file and leaves szName null.
        if (l.nNameLength == 0) continue;
        l.szName = P_AllocText(l.nNameLength);
        if (!l.szName) return VXC_RESULT_OUT_OF_MEMORY;
        if (!in.ReadBytes(l.szName, l.nNameLength)) return VXC_RESULT_BAD_DATA;
    }
    return VXC_RESULT_OK;
}

int G_SaveVLF(const char* szFileName, VX_VLF_FILE_TYPE* pRecord) {
    if (!szFileName || !pRecord) return VXC_RESULT_BAD_PARAMS;
    VX_VLF_FILE_TYPE& r = *pRecord;
    std::memcpy(r.szMagic, MAGIC, sizeof(MAGIC));
    const int32_t nLights = P_Usable(r.nLightCount, r.pLights);

    CBinWriter out;
    out.Bytes(r.szMagic, 8);
    out.I32(nLights);
    // Pads bytes 12-15, since the count is four bytes at offset 8 and the ambient colour starts at
    // 16.
    out.Zeros(4);
    out.F32s(r.fAmbient, 4);
    out.F32s(r.fBackground, 4);
    out.U8(r.bFogOn);
    out.U8(r.nFogKind);
    out.U8(r.nFogExp2);
    out.U8(r.nReserved);
    out.F32s(r.fFogColor, 4);
    out.F32(r.fFogStart);
    out.F32(r.fFogEnd);
    out.F32(r.fFogDensity);
    for (int32_t i = 0; i < nLights; ++i) {
        const VX_VLF_LIGHT_TYPE& l = r.pLights[i];
        // A null name is written with length 0, so the length byte always matches the name bytes
        // written after the block.
        const uint8_t nNameLength = l.szName ? l.nNameLength : 0;
        out.U8(nNameLength);
        out.Zeros(7);
        out.U8(l.bDirectional);
        out.Zeros(3);
        out.F32s(l.fAmbient, 4);
        out.F32s(l.fDiffuse, 4);
        out.F32s(l.fSpecular, 4);
        out.F32(l.fIntensity);
        out.F32(l.fSpotCutoff);
        out.F32(l.fSpotExponent);
        out.U8(l.bAttenuation);
        out.Zeros(3);
        out.F32(l.fAttenConstant);
        out.F32(l.fAttenLinear);
        out.F32(l.fAttenQuadratic);
        out.Bytes(l.szName, nNameLength);
    }
    // Passes the code Commit reports when the file cannot be created or put in place.
    return out.Commit(szFileName, VXC_RESULT_LOAD_FAILED);
}

void G_FreeVLF(VX_VLF_FILE_TYPE* pRecord, bool bFreeNames) {
    if (!pRecord) return;
    if (pRecord->pLights) {
        if (bFreeNames)
            for (int32_t i = 0; i < pRecord->nLightCount; ++i) P_Free(pRecord->pLights[i].szName);
        P_Free(pRecord->pLights);
    }
    // Zeroing leaves a null array and a zero count, so freeing the record again releases nothing.
    std::memset(pRecord, 0, sizeof(*pRecord));
}
