/*
 * Keeps a picture's pixels in one memory-manager block and reshapes them. Creation either copies
 * or adopts a block. Cutting and resizing read from the current block into a new one. Every depth
 * change goes through M_Convert, which fills a fresh buffer pixel by pixel and hands it to
 * M_Replace, so the old buffer is freed only once the new one is complete. Width, height, depth,
 * format, byte count and pointer are kept in step: a failure either leaves the image as it was or,
 * in Create and copy assignment, empties it with Delete. 16-bit words are read and written byte by
 * byte, low byte first.
 */
#include "engine/render/vx_image.h"

#include <bit>
#include <cstring>

#include "core/vxc_memory.h"

namespace {

// Callers work out byte counts in 64 bits. Any count that does not fit the memory manager's 32-bit
// size is answered with null, and callers report that as out of memory.
uint8_t* P_AllocPixels(uint64_t nSize) {
    if (nSize > 0xFFFFFFFFu) return nullptr;
    return static_cast<uint8_t*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nSize)));
}

void P_FreePixels(uint8_t* p) { G_GetMemoryManager()->Free(p); }

// Reads a 16-bit pixel word low byte first whatever the machine's byte order, so the buffer layout
// is the same on every platform.
uint16_t P_Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void P_PutWord(uint8_t* p, uint32_t nWord) {
    p[0] = static_cast<uint8_t>(nWord & 0xFF);
    p[1] = static_cast<uint8_t>((nWord >> 8) & 0xFF);
}

// 255/31 and 31/255 as the nearest single-precision floats. The products are formed in double precision,
// so a full 5-bit channel gives 254 (in float it would round up to 255).
constexpr float P_FIVE_TO_EIGHT_BITS = 8.225806f;
constexpr float P_EIGHT_TO_FIVE_BITS = 0.12156863f;

// Truncates toward zero rather than rounding, so callers get the floor of the product.
uint32_t P_Scale(uint32_t nValue, float fFactor) {
    return static_cast<uint32_t>(static_cast<double>(nValue) * static_cast<double>(fFactor));
}

}  // namespace

CImage::CImage()
    : M_nWidth(0), M_nHeight(0), M_nDepth(0), M_eFormat(VX_IMAGE_FMT_NONE), M_nBufferSize(0), M_pPixels(nullptr) {}

CImage::~CImage() { Delete(); }

// Delegating to the default constructor leaves the fields zeroed and the pointer null before
// operator= frees and replaces them.
CImage::CImage(const CImage& other) : CImage() { *this = other; }

CImage& CImage::operator=(const CImage& other) {
    if (this == &other) return *this;
    // The old pixels go before the new block is asked for, so a failed allocation cannot bring
    // back the previous picture; Delete then zeroes the fields copied below.
    P_FreePixels(M_pPixels);
    M_pPixels = nullptr;
    M_nWidth = other.M_nWidth;
    M_nHeight = other.M_nHeight;
    M_nDepth = other.M_nDepth;
    M_eFormat = other.M_eFormat;
    M_nBufferSize = other.M_nBufferSize;
    // Without a byte count or source pixels the fields are still copied, but no buffer is made.
    if (M_nBufferSize == 0 || !other.M_pPixels) return *this;
    M_pPixels = P_AllocPixels(M_nBufferSize);
    if (!M_pPixels) {
        Delete();
        return *this;
    }
    memcpy(M_pPixels, other.M_pPixels, M_nBufferSize);
    return *this;
}

int CImage::Create(uint16_t nWidth, uint16_t nHeight, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat,
                   const uint8_t* pPixels) {
    // Depths below 8 would make an image of no bytes.
    if (nWidth == 0 || nHeight == 0 || nDepth / 8 == 0 || !pPixels) return VXC_RESULT_BAD_PARAMS;
    // Depths that are not a multiple of 8 are truncated, so 12 bits count as one byte per pixel.
    // For 64 x 32 at 24 bits this is 6144 bytes; the 64-bit product keeps the largest sizes from
    // wrapping before P_AllocPixels refuses them.
    const uint64_t nSize = static_cast<uint64_t>(nWidth) * nHeight * (nDepth / 8);
    uint8_t* pNew = P_AllocPixels(nSize);
    if (!pNew) {
        Delete();
        return VXC_RESULT_OUT_OF_MEMORY;
    }
    // The source may be this image's own buffer: copy before the old one goes.
    memcpy(pNew, pPixels, static_cast<size_t>(nSize));
    // The fields change only after the copy has succeeded; on bad parameters the image is left as
    // it was.
    P_FreePixels(M_pPixels);
    M_pPixels = pNew;
    M_nWidth = nWidth;
    M_nHeight = nHeight;
    M_nDepth = nDepth;
    M_eFormat = eFormat;
    M_nBufferSize = static_cast<uint32_t>(nSize);
    return VXC_RESULT_OK;
}

// The block is not checked against its size: it must hold at least width x height x (depth / 8)
// bytes and must come from the memory manager, since Delete and the conversions free it there.
int CImage::Adopt(uint16_t nWidth, uint16_t nHeight, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, uint8_t* pPixels) {
    if (nWidth == 0 || nHeight == 0 || nDepth / 8 == 0 || !pPixels) return VXC_RESULT_BAD_PARAMS;
    // Adopting the buffer the image already holds must not free it, or the image would keep a
    // dangling pointer.
    if (pPixels != M_pPixels) P_FreePixels(M_pPixels);
    M_pPixels = pPixels;
    M_nWidth = nWidth;
    M_nHeight = nHeight;
    M_nDepth = nDepth;
    M_eFormat = eFormat;
    M_nBufferSize = static_cast<uint32_t>(static_cast<uint64_t>(nWidth) * nHeight * (nDepth / 8));
    return VXC_RESULT_OK;
}

int CImage::CreateSubImage(CImage* pDest, const RECT_TYPE* pRect) const {
    if (!pDest || !pRect) return VXC_RESULT_BAD_PARAMS;
    const RECT_TYPE r = *pRect;
    if (r.right <= r.left || r.bottom <= r.top || r.left < 0 || r.top < 0 || r.right > M_nWidth ||
        r.bottom > M_nHeight || !M_pPixels)
        return VXC_RESULT_BAD_SIZE;
    const uint32_t nBpp = M_nDepth / 8;
    const uint32_t nSubWidth = static_cast<uint32_t>(r.right - r.left);
    const uint32_t nSubHeight = static_cast<uint32_t>(r.bottom - r.top);
    const uint32_t nRowBytes = nSubWidth * nBpp;
    uint8_t* pTemp = P_AllocPixels(static_cast<uint64_t>(nRowBytes) * nSubHeight);
    if (!pTemp) return VXC_RESULT_OUT_OF_MEMORY;
    for (uint32_t k = 0; k < nSubHeight; ++k) {
        // Stored rows run bottom first while the rectangle counts from the top, so the copy starts
        // at the rectangle's lowest row. For a height of 10 and rows 2 to 5 from the top, k = 0
        // reads stored row 5 and k = 2 reads stored row 7, which keeps the cut-out bottom row
        // first as well.
        const uint32_t nRow = M_nHeight - static_cast<uint32_t>(r.bottom) + k;
        memcpy(pTemp + static_cast<size_t>(k) * nRowBytes,
               M_pPixels + (static_cast<size_t>(nRow) * M_nWidth + static_cast<uint32_t>(r.left)) * nBpp, nRowBytes);
    }
    // The rows are gathered into a temporary block because Create copies its source; the block is
    // freed whatever Create answers.
    int nResult = pDest->Create(static_cast<uint16_t>(nSubWidth), static_cast<uint16_t>(nSubHeight), M_nDepth,
                                M_eFormat, pTemp);
    P_FreePixels(pTemp);
    return nResult;
}

// Used by the destructor and by the failure paths of Create and copy assignment.
void CImage::Delete() {
    P_FreePixels(M_pPixels);
    M_pPixels = nullptr;
    M_nWidth = 0;
    M_nHeight = 0;
    M_nDepth = 0;
    M_eFormat = VX_IMAGE_FMT_NONE;
    M_nBufferSize = 0;
}

void CImage::M_Replace(uint8_t* pPixels, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, uint32_t nBufferSize) {
    // Frees the previous buffer unconditionally, so callers must already have filled the new one;
    // width and height are not touched and must be set by the caller when they change.
    P_FreePixels(M_pPixels);
    M_pPixels = pPixels;
    M_nDepth = nDepth;
    M_eFormat = eFormat;
    M_nBufferSize = nBufferSize;
}

int CImage::Resize(int16_t nWidth, int16_t nHeight) {
    if (!M_pPixels || nWidth < 1 || nHeight < 1) return VXC_RESULT_BAD_PARAMS;
    const uint32_t nBpp = M_nDepth / 8;
    const uint32_t nNewWidth = static_cast<uint32_t>(nWidth);
    const uint32_t nNewHeight = static_cast<uint32_t>(nHeight);
    // Wide pixels at the largest sides need more than 32 bits of byte count: refused by the allocation.
    const uint64_t nSize = static_cast<uint64_t>(nNewWidth) * nNewHeight * nBpp;
    uint8_t* pNew = P_AllocPixels(nSize);
    // On a failed allocation the image is untouched.
    if (!pNew) return VXC_RESULT_OUT_OF_MEMORY;
    // Each output pixel takes the source pixel at floor(index x size ratio). Shrinking 4 columns
    // to 3 gives a step of 1.333 and source columns 0, 1 and 2; enlarging 2 columns to 4 gives a
    // step of 0.5 and columns 0, 0, 1, 1.
    const float fXStep = static_cast<float>(M_nWidth) / static_cast<float>(nWidth);
    const float fYStep = static_cast<float>(M_nHeight) / static_cast<float>(nHeight);
    float fRow = 0.0f;
    for (uint32_t y = 0; y < nNewHeight; ++y) {
        // The running sums can round up to the edge over many steps: stay on the last row and column.
        uint32_t nSrcRow = static_cast<uint32_t>(fRow);
        if (nSrcRow >= M_nHeight) nSrcRow = M_nHeight - 1u;
        float fCol = 0.0f;
        for (uint32_t x = 0; x < nNewWidth; ++x) {
            uint32_t nSrcCol = static_cast<uint32_t>(fCol);
            if (nSrcCol >= M_nWidth) nSrcCol = M_nWidth - 1u;
            memcpy(pNew + (static_cast<size_t>(y) * nNewWidth + x) * nBpp,
                   M_pPixels + (static_cast<size_t>(nSrcRow) * M_nWidth + nSrcCol) * nBpp, nBpp);
            fCol += fXStep;
        }
        fRow += fYStep;
    }
    // M_Replace leaves width and height alone, so the new size is stored only after the buffer
    // swap.
    M_Replace(pNew, M_nDepth, M_eFormat, static_cast<uint32_t>(nSize));
    M_nWidth = static_cast<uint16_t>(nNewWidth);
    M_nHeight = static_cast<uint16_t>(nNewHeight);
    return VXC_RESULT_OK;
}

int CImage::FlipVertical() {
    if (!M_pPixels) return VXC_RESULT_NOT_INITIALIZED;
    const size_t nRowBytes = static_cast<size_t>(M_nWidth) * (M_nDepth / 8);
    // One row of scratch space is enough: rows i and height - 1 - i are exchanged through it, and
    // the middle row of an odd height stays where it is.
    uint8_t* pTemp = P_AllocPixels(nRowBytes);
    if (!pTemp) return VXC_RESULT_OUT_OF_MEMORY;
    for (uint32_t i = 0; i < M_nHeight / 2u; ++i) {
        uint8_t* pA = M_pPixels + i * nRowBytes;
        uint8_t* pB = M_pPixels + (M_nHeight - 1u - i) * nRowBytes;
        memcpy(pTemp, pA, nRowBytes);
        memcpy(pA, pB, nRowBytes);
        memcpy(pB, pTemp, nRowBytes);
    }
    P_FreePixels(pTemp);
    return VXC_RESULT_OK;
}

int CImage::FlipHorizontal() { return VXC_RESULT_FAILED; }

bool CImage::IsGrayscale() const {
    if (!M_pPixels) return false;
    const uint32_t nPixels = M_PixelCount();
    switch (M_nDepth) {
        case 8:
            return true;
        case 16:
            for (uint32_t i = 0; i < nPixels; ++i) {
                const uint32_t w = P_Word(M_pPixels + 2 * i);
                const uint32_t r = (w & 0x7C00) >> 11, g = (w & 0x3E0) >> 6, b = (w & 0x1F) >> 1;
                if (r != g || g != b) return false;
            }
            return true;
        case 24:
        // Only the first three bytes are compared; the alpha byte of a 32-bit pixel plays no part.
        case 32: {
            const uint32_t nBpp = M_nDepth / 8;
            for (uint32_t i = 0; i < nPixels; ++i) {
                const uint8_t* p = M_pPixels + i * nBpp;
                if (p[0] != p[1] || p[1] != p[2]) return false;
            }
            return true;
        }
        // Any other depth counts as not grey.
        default:
            return false;
    }
}

template <typename F>
bool CImage::M_Convert(uint8_t nNewDepth, VX_IMAGE_FMT_ENUM eNewFormat, F fnPixel) {
    const uint32_t nPixels = M_PixelCount();
    const uint32_t nOldBpp = M_nDepth / 8, nNewBpp = nNewDepth / 8u;
    uint8_t* pNew = P_AllocPixels(static_cast<uint64_t>(nPixels) * nNewBpp);
    // On a failed allocation the old buffer and every field stay as they were. Width and height
    // never change here, only depth, format and byte count.
    if (!pNew) return false;
    for (uint32_t i = 0; i < nPixels; ++i) fnPixel(M_pPixels + i * nOldBpp, pNew + i * nNewBpp);
    M_Replace(pNew, nNewDepth, eNewFormat, nPixels * nNewBpp);
    return true;
}

bool CImage::ConvertToGrayscale(VX_IMAGE_CHANNEL_ENUM eChannel) {
    if (!M_pPixels) return false;
    if (M_nDepth == 8) return true;
    if (M_nDepth == 16) {
        return M_Convert(8, VX_IMAGE_FMT_GRAY, [eChannel](const uint8_t* s, uint8_t* d) {
            const uint32_t w = P_Word(s);
            *d = static_cast<uint8_t>(eChannel == VX_IMAGE_CHANNEL_RED     ? (w & 0x7C00) >> 11
                                      : eChannel == VX_IMAGE_CHANNEL_GREEN ? (w & 0x3E0) >> 6
                                      : eChannel == VX_IMAGE_CHANNEL_BLUE  ? (w & 0x1F) >> 1
                                                                           : 0);
        });
    }
    // Depths other than 8, 16, 24 and 32 are refused without a change.
    if (M_nDepth != 24 && M_nDepth != 32) return false;
    const bool bAlpha = M_nDepth == 32;
    // The channel values are single flags compared for equality. A combination of flags, NONE, or
    // ALPHA on a 24-bit image matches no branch and writes 0 for every pixel.
    return M_Convert(8, VX_IMAGE_FMT_GRAY, [eChannel, bAlpha](const uint8_t* s, uint8_t* d) {
        *d = eChannel == VX_IMAGE_CHANNEL_RED               ? s[0]
             : eChannel == VX_IMAGE_CHANNEL_GREEN           ? s[1]
             : eChannel == VX_IMAGE_CHANNEL_BLUE            ? s[2]
             : (eChannel == VX_IMAGE_CHANNEL_ALPHA && bAlpha) ? s[3]
                                                             : 0;
    });
}

bool CImage::ConvertGrayToGrayAlpha() {
    if (!M_pPixels || M_nDepth != 8) return false;
    // Only the depth is checked, not the format; each grey byte is written twice, once as grey and
    // once as alpha.
    return M_Convert(16, VX_IMAGE_FMT_GRAY_ALPHA, [](const uint8_t* s, uint8_t* d) { d[0] = d[1] = s[0]; });
}

bool CImage::ConvertRGB24ToRGBA(VX_IMAGE_CHANNEL_ENUM eChannel) {
    if (!M_pPixels || M_nDepth != 24 || M_eFormat != VX_IMAGE_FMT_RGB) return false;
    // ALPHA and NONE match no branch here, so the added alpha byte is 0; the three colour bytes
    // keep their order.
    return M_Convert(32, VX_IMAGE_FMT_RGBA, [eChannel](const uint8_t* s, uint8_t* d) {
        memcpy(d, s, 3);
        d[3] = eChannel == VX_IMAGE_CHANNEL_RED     ? s[0]
               : eChannel == VX_IMAGE_CHANNEL_GREEN ? s[1]
               : eChannel == VX_IMAGE_CHANNEL_BLUE  ? s[2]
                                                    : 0;
    });
}

bool CImage::ConvertRGBAToRGB24() {
    if (!M_pPixels || M_nDepth != 32 || M_eFormat != VX_IMAGE_FMT_RGBA) return false;
    // The alpha bytes are dropped and the colour bytes keep their order.
    return M_Convert(24, VX_IMAGE_FMT_RGB, [](const uint8_t* s, uint8_t* d) { memcpy(d, s, 3); });
}

bool CImage::ConvertRGB16ToRGB24() {
    if (!M_pPixels || M_nDepth != 16 || M_eFormat != VX_IMAGE_FMT_RGB) return false;
    // The format stays RGB. Each 5-bit field is widened by P_Scale, so 31 gives 254 and 16 gives
    // 131 (131.6 truncated).
    return M_Convert(24, M_eFormat, [](const uint8_t* s, uint8_t* d) {
        const uint32_t w = P_Word(s);
        d[0] = static_cast<uint8_t>(P_Scale((w & 0xF800) >> 11, P_FIVE_TO_EIGHT_BITS));
        d[1] = static_cast<uint8_t>(P_Scale((w & 0x7C0) >> 6, P_FIVE_TO_EIGHT_BITS));
        d[2] = static_cast<uint8_t>(P_Scale((w & 0x3E) >> 1, P_FIVE_TO_EIGHT_BITS));
    });
}

bool CImage::ConvertRGB24ToRGB16() {
    if (!M_pPixels || M_nDepth != 24 || M_eFormat != VX_IMAGE_FMT_RGB) return false;
    return M_Convert(16, M_eFormat, [](const uint8_t* s, uint8_t* d) {
        // Each 8-bit value is narrowed by truncation, so 128 becomes 15. The three values are
        // placed at bits 15-11, 10-6 and 5-1, and bit 0 is left 0.
        P_PutWord(d, (P_Scale(s[0], P_EIGHT_TO_FIVE_BITS) << 11) | (P_Scale(s[1], P_EIGHT_TO_FIVE_BITS) << 6) |
                         (P_Scale(s[2], P_EIGHT_TO_FIVE_BITS) << 1));
    });
}

void CImage::Swap16Modes() {
    if (!M_pPixels || M_nDepth != 16 || (M_eFormat != VX_IMAGE_FMT_RGB && M_eFormat != VX_IMAGE_FMT_RGBA)) return;
    const uint32_t nPixels = M_PixelCount();
    for (uint32_t i = 0; i < nPixels; ++i) {
        uint8_t* p = M_pPixels + 2 * i;
        const uint32_t w = P_Word(p);
        // The file order holds red in bits 14-10, green in 9-5 and blue in 4-0. Moving each field
        // up one bit drops bit 15 and clears bit 0, so 0x7FFF becomes 0xFFFE.
        const uint32_t r = (w & 0x7C00) >> 10, g = (w & 0x3E0) >> 5, b = w & 0x1F;
        P_PutWord(p, (r << 11) | (g << 6) | (b << 1));
    }
}

void CImage::SwapRedBlue() {
    if (!M_pPixels) return;
    const uint32_t nPixels = M_PixelCount();
    if (M_nDepth == 32) {
        // Whole pixels at a time: bytes 0 and 2 of each little-endian word change places.
        for (uint32_t i = 0; i < nPixels; ++i) {
            uint32_t w;
            // Copying through memcpy keeps the 32-bit read and write within the language's
            // aliasing rules, whatever the buffer's alignment.
            memcpy(&w, M_pPixels + 4 * static_cast<size_t>(i), 4);
            // On a big-endian machine byte 0 is the top byte of the word, so the masks keep bytes
            // 1 and 3 and exchange bits 24-31 with bits 8-15 instead. The alpha byte is untouched
            // either way.
            if constexpr (std::endian::native == std::endian::little)
                w = (w & 0xFF00FF00u) | ((w >> 16) & 0xFFu) | ((w & 0xFFu) << 16);
            else
                w = (w & 0x00FF00FFu) | ((w >> 16) & 0xFF00u) | ((w & 0xFF00u) << 16);
            memcpy(M_pPixels + 4 * static_cast<size_t>(i), &w, 4);
        }
    } else if (M_nDepth == 24) {
        for (uint32_t i = 0; i < nPixels; ++i) {
            uint8_t* p = M_pPixels + 3 * static_cast<size_t>(i);
            const uint8_t t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    } else if (M_nDepth == 16) {
        // Bit 0 lives in the low byte of the little-endian word, which is the even byte of each
        // pair.
        for (uint32_t i = 0; i < nPixels; ++i) M_pPixels[2 * i] &= 0xFE;
    }
}
