#include "engine/render/vx_tga.h"

#include <cstdio>

#include "platform/plat_file.h"

namespace {

uint16_t P_TGAWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void G_ParseTGAHeader(const uint8_t* pBytes, VX_TGA_HEADER_TYPE* pHeader) {
    pHeader->nIdLength = pBytes[0];
    pHeader->nColorMapType = pBytes[1];
    pHeader->nImageType = pBytes[2];
    pHeader->nColorMapFirst = P_TGAWord(pBytes + 3);
    pHeader->nColorMapLength = P_TGAWord(pBytes + 5);
    pHeader->nColorMapBits = pBytes[7];
    pHeader->nXOrigin = P_TGAWord(pBytes + 8);
    pHeader->nYOrigin = P_TGAWord(pBytes + 10);
    pHeader->nWidth = P_TGAWord(pBytes + 12);
    pHeader->nHeight = P_TGAWord(pBytes + 14);
    pHeader->nBitsPerPixel = pBytes[16];
    pHeader->nDescriptor = pBytes[17];
}

int G_LoadTGAHeader(const char* szPath, VX_TGA_HEADER_TYPE* pHeader) {
    if (!szPath || !pHeader) return VXC_RESULT_BAD_PARAMS;
    FILE* pFile = G_PlatOpenFile(szPath, "rb");
    if (!pFile) return VXC_RESULT_LOAD_FAILED;
    uint8_t aBytes[VX_TGA_HEADER_SIZE] = {};
    size_t nRead = fread(aBytes, 1, sizeof(aBytes), pFile);
    fclose(pFile);
    G_ParseTGAHeader(aBytes, pHeader);
    if (nRead != sizeof(aBytes)) return VXC_RESULT_BAD_DATA;
    switch (pHeader->nImageType) {
        case VX_TGA_TRUE_COLOR:
        case VX_TGA_GREY:
        case VX_TGA_RLE_TRUE_COLOR:
        case VX_TGA_RLE_GREY:
            break;
        default:
            return VXC_RESULT_BAD_DATA;
    }
    if (pHeader->nColorMapType != 0) return VXC_RESULT_BAD_DATA;
    return VXC_RESULT_OK;
}
