// TGA files: the 18-byte file header and its reader.
#ifndef VX_TGA_H
#define VX_TGA_H

#include "engine/render/vx_image.h"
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

// Largest pixel buffer the reader makes (4096 x 4096 at 32 bits); a header asking for more is refused.
constexpr uint32_t VX_TGA_MAX_PIXEL_BYTES = 64u * 1024u * 1024u;

// Fills the header from the first 18 bytes of a file.
VX_API void G_ParseTGAHeader(const uint8_t* pBytes, VX_TGA_HEADER_TYPE* pHeader);
// Writes the header as the first 18 bytes of a file.
VX_API void G_StoreTGAHeader(const VX_TGA_HEADER_TYPE* pHeader, uint8_t* pBytes);

// Reads the header of the TGA file at the path (a system path) into the caller's record and checks it:
// 1; 3 for a null argument; 23 when the file cannot be opened; 25 when the file is shorter than a header,
// its image type is not 2, 3, 10 or 11, or it has a colour map. The record holds what was read also when
// 25 is returned (bytes missing from a short file read as 0).
VX_API int G_LoadTGAHeader(const char* szPath, VX_TGA_HEADER_TYPE* pHeader);

// Reads the TGA file at the path into the image: uncompressed or run-length true colour (16, 24 or 32 bits)
// or grey; rows end up bottom row first, 24-bit and 32-bit pixels in red-green-blue(-alpha) order and
// 16-bit words in the engine's layout. Results: 1; 3 for a null argument; 23 when the file cannot be
// opened; 25 for a header as G_LoadTGAHeader refuses it or one asking for more than
// VX_TGA_MAX_PIXEL_BYTES; 17 when memory runs out; the image's own codes (3 for a zero width, height or
// pixel size); 0 for a file stored right to left, which is not mirrored. A file whose pixel data ends
// before the picture is whole gives 25 and a notice naming the file (raw run-length pixels past the
// picture's end are dropped and need not be there). The image is changed only from the pixel stage on.
VX_API int G_LoadTGA(const char* szPath, CImage* pImage);

// The reader says why it refused a file it could open (the path and the reason) on the standard error
// stream, and also into this log when one is given (null: the standard error stream only). The log must
// outlive its use here.
class CLog;
VX_API void G_TGASetNoticeLog(CLog* pLog);

// Writes the image as an uncompressed TGA file, bottom row first: grey images of 8 or 16 bits as image
// type 3, colour images of 16, 24 or 32 bits as type 2 (16-bit words in the file's 1-5-5-5 order, colour
// bytes blue-green-red(-alpha)). Results: 1; 3 for a null argument or an image without pixels; 29 for a
// depth and format the file cannot hold; otherwise the codes of an atomic save (6 access denied, 14
// folder missing, 24 not written), which leaves an older file as it was.
VX_API int G_SaveTGA(const char* szPath, const CImage* pImage);

#endif
