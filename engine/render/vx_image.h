// CImage: the engine's in-memory picture (pixel buffer, size, bits per pixel and layout code), with
// cutting, nearest-neighbour resizing, flips and conversions between grey, 16-bit, 24-bit and 32-bit
// colour. Rows are stored bottom row first; 24-bit pixels are red, green, blue; 32-bit pixels red, green,
// blue, alpha; a 16-bit colour pixel is a little-endian word with red in bits 15-11, green in 10-6, blue
// in 5-1 and bit 0 spare.
#ifndef VX_IMAGE_H
#define VX_IMAGE_H

#include "engine/render/vx_rect.h"
#include "engine/vx_api.h"

// Rectangles of pictures (RECT_TYPE): right and bottom are exclusive, and top and bottom count rows from
// the top of the picture.

// Pixel layout of an image.
enum VX_IMAGE_FMT_ENUM : uint32_t {
    VX_IMAGE_FMT_NONE = 0,
    VX_IMAGE_FMT_GRAY = 1,        // one byte per pixel (a 16-bit grey TGA also arrives with this value)
    VX_IMAGE_FMT_GRAY_ALPHA = 4,  // grey, alpha: two bytes per pixel
    VX_IMAGE_FMT_RGB = 8,         // colour without alpha: 16 or 24 bits
    VX_IMAGE_FMT_RGBA = 16,       // colour with alpha: 32 bits
};

// A channel for the conversions: first (red, or bits 15-11 of a 16-bit word), second, third, fourth.
enum VX_IMAGE_CHANNEL_ENUM : uint32_t {
    VX_IMAGE_CHANNEL_NONE = 0,
    VX_IMAGE_CHANNEL_RED = 1,
    VX_IMAGE_CHANNEL_GREEN = 2,
    VX_IMAGE_CHANNEL_BLUE = 4,
    VX_IMAGE_CHANNEL_ALPHA = 8,
};

class VX_API CImage {
public:
    CImage();
    ~CImage();
    // Copies the fields and the pixels; when the pixel copy cannot be had the copy is empty.
    CImage(const CImage& other);
    // Copies the fields and the pixels; an image without pixels makes this one empty of pixels too; when
    // the pixel copy cannot be had this image is emptied.
    CImage& operator=(const CImage& other);

    // Copies width x height x (depth / 8) bytes from the pixels: 1; 3 for a zero width or height, a depth
    // below 8 or null pixels; 17 when the buffer cannot be had (this image is then empty).
    int Create(uint16_t nWidth, uint16_t nHeight, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, const uint8_t* pPixels);
    // Takes over a pixel block of the memory manager (width x height x (depth / 8) bytes) in place of the
    // image's pixels, without a copy: 1; 3 for a zero width or height, a depth below 8 or null pixels (the
    // block then stays the caller's).
    int Adopt(uint16_t nWidth, uint16_t nHeight, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, uint8_t* pPixels);
    // Cuts the rectangle out of this image into pDest: 1; 3 for a null argument; 27 for an empty rectangle or
    // one outside the image; 17 when memory runs out; or the code of the destination's Create.
    int CreateSubImage(CImage* pDest, const RECT_TYPE* pRect) const;
    // Frees the pixels; every field zero.
    void Delete();
    // Nearest-neighbour resampling: 1; 3 without pixels or for a size below 1; 17 when memory runs out.
    int Resize(int16_t nWidth, int16_t nHeight);
    // Reverses the row order: 1; 10 without pixels; 17 when memory runs out.
    int FlipVertical();
    // Left-to-right mirroring is not provided: answers 0 and leaves the image unchanged.
    int FlipHorizontal();

    // True for 8 bits; for 16, 24 and 32 bits when every pixel's three colour values are equal.
    bool IsGrayscale() const;
    // Keeps one channel as an 8-bit grey image (true and no change at 8 bits).
    bool ConvertToGrayscale(VX_IMAGE_CHANNEL_ENUM eChannel);
    // 8-bit grey to grey-alpha pairs with alpha equal to grey.
    bool ConvertGrayToGrayAlpha();
    // 24-bit colour to 32-bit with alpha taken from the given channel (0 for none).
    bool ConvertRGB24ToRGBA(VX_IMAGE_CHANNEL_ENUM eChannel);
    // 32-bit colour with alpha to 24-bit colour.
    bool ConvertRGBAToRGB24();
    bool ConvertRGB16ToRGB24();
    bool ConvertRGB24ToRGB16();
    // A 16-bit image in the TGA file's alpha-red-green-blue 1-5-5-5 order to the engine's layout.
    void Swap16Modes();
    // Exchanges red and blue of 24-bit and 32-bit pixels; at 16 bits only bit 0 of every word is cleared.
    void SwapRedBlue();

    uint16_t GetWidth() const { return M_nWidth; }
    uint16_t GetHeight() const { return M_nHeight; }
    uint8_t GetDepth() const { return M_nDepth; }
    VX_IMAGE_FMT_ENUM GetFormat() const { return M_eFormat; }
    uint32_t GetBufferSize() const { return M_nBufferSize; }
    uint8_t* GetPixels() const { return M_pPixels; }

private:
    uint32_t M_PixelCount() const { return static_cast<uint32_t>(M_nWidth) * M_nHeight; }
    // Makes a new buffer of the new depth, fills it pixel by pixel (fnPixel(source pixel, new pixel)) and
    // puts it in place of the old one; false when the buffer cannot be had.
    template <typename F>
    bool M_Convert(uint8_t nNewDepth, VX_IMAGE_FMT_ENUM eNewFormat, F fnPixel);
    // Puts a new buffer in place of the old one.
    void M_Replace(uint8_t* pPixels, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, uint32_t nBufferSize);

    uint16_t M_nWidth;
    uint16_t M_nHeight;
    uint8_t M_nDepth;
    VX_IMAGE_FMT_ENUM M_eFormat;
    uint32_t M_nBufferSize;
    uint8_t* M_pPixels;
};

#endif
