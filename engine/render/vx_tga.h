// TGA files: the 18-byte file header and its reader.
#ifndef VX_TGA_H
#define VX_TGA_H

#include "engine/vx_api.h"

// TGA image types the engine reads.
enum VX_TGA_IMAGE_TYPE_ENUM : uint8_t {
    VX_TGA_TRUE_COLOR = 2,
    VX_TGA_GREY = 3,
    VX_TGA_RLE_TRUE_COLOR = 10,
    VX_TGA_RLE_GREY = 11,
};

// The TGA file header, field for field as stored in the first 18 bytes of the file (little-endian, no
// padding in the file; read field by field).
struct VX_TGA_HEADER_TYPE {
    uint8_t nIdLength;        // bytes of the id field that follows the header
    uint8_t nColorMapType;    // must be 0
    uint8_t nImageType;       // VX_TGA_IMAGE_TYPE_ENUM
    uint16_t nColorMapFirst;
    uint16_t nColorMapLength;
    uint8_t nColorMapBits;
    uint16_t nXOrigin;
    uint16_t nYOrigin;
    uint16_t nWidth;
    uint16_t nHeight;
    uint8_t nBitsPerPixel;
    uint8_t nDescriptor;  // bit 4 right-to-left, bit 5 top-to-bottom
};

// Size of the header in the file.
constexpr int VX_TGA_HEADER_SIZE = 18;

// Fills the header from the first 18 bytes of a file.
VX_API void G_ParseTGAHeader(const uint8_t* pBytes, VX_TGA_HEADER_TYPE* pHeader);

// Reads the header of the TGA file at the path (a system path) into the caller's record and checks it:
// 1; 3 for a null argument; 23 when the file cannot be opened; 25 when the file is shorter than a header,
// its image type is not 2, 3, 10 or 11, or it has a colour map. The record holds what was read also when
// 25 is returned (bytes missing from a short file read as 0).
VX_API int G_LoadTGAHeader(const char* szPath, VX_TGA_HEADER_TYPE* pHeader);

#endif
