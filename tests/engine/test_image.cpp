// In-memory images: creation, copies, cutting, resizing, flips and pixel conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/render/vx_image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies GetBufferSize bytes from the image. An image without pixels gives an empty vector, so it
// compares equal to {}.
Bytes PixelsOf(const CImage& img) {
    if (!img.GetPixels()) return {};
    return Bytes(img.GetPixels(), img.GetPixels() + img.GetBufferSize());
}

// A w x h image of one byte per pixel whose stored pixel i holds i.
CImage Counting(uint16_t w, uint16_t h) {
    // The value of each pixel is its index cast to uint8_t, so it wraps after 255. The 3 x 7 image
    // below holds 0..20.
    Bytes a(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i);
    CImage img;
    // Create returns 1 on success. EXPECT reports a failure but still returns the image.
    EXPECT_EQ(img.Create(w, h, 8, VX_IMAGE_FMT_GRAY, a.data()), 1);
    return img;
}

// The byte vector must hold at least w * h * nDepth / 8 bytes, because Create reads that many from
// a.data().
CImage Make(uint16_t w, uint16_t h, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, const Bytes& a) {
    CImage img;
    EXPECT_EQ(img.Create(w, h, nDepth, eFormat, a.data()), 1);
    return img;
}

}  // namespace

TEST(Image, DefaultIsEmpty) {
    CImage img;
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.GetHeight(), 0);
    EXPECT_EQ(img.GetDepth(), 0);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_NONE);
    EXPECT_EQ(img.GetBufferSize(), 0u);
    EXPECT_EQ(img.GetPixels(), nullptr);
}

// Zero width, zero height, zero depth or null pixels all give result 3, and the image keeps no
// pixels.
TEST(Image, CreateCopiesPixelsAndRefusesBadArguments) {
    const Bytes a = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    CImage img;
    EXPECT_EQ(img.Create(0, 2, 24, VX_IMAGE_FMT_RGB, a.data()), 3);
    EXPECT_EQ(img.Create(2, 0, 24, VX_IMAGE_FMT_RGB, a.data()), 3);
    EXPECT_EQ(img.Create(2, 2, 0, VX_IMAGE_FMT_RGB, a.data()), 3);
    EXPECT_EQ(img.Create(2, 2, 24, VX_IMAGE_FMT_RGB, nullptr), 3);
    EXPECT_EQ(img.GetPixels(), nullptr);

    ASSERT_EQ(img.Create(2, 2, 24, VX_IMAGE_FMT_RGB, a.data()), 1);
    // A 2 x 2 image at 24 bits is 2 * 2 * 3 = 12 bytes. The buffer is a new copy, not the caller's
    // array.
    EXPECT_EQ(img.GetBufferSize(), 12u);
    EXPECT_EQ(PixelsOf(img), a);
    EXPECT_NE(img.GetPixels(), a.data());

    // Depth 12 makes one byte per pixel.
    ASSERT_EQ(img.Create(3, 2, 12, VX_IMAGE_FMT_GRAY, a.data()), 1);
    EXPECT_EQ(img.GetBufferSize(), 6u);
    EXPECT_EQ(img.GetDepth(), 12);

    // The pixels may come from the image itself.
    ASSERT_EQ(img.Create(2, 1, 8, VX_IMAGE_FMT_GRAY, img.GetPixels() + 2), 1);
    EXPECT_EQ(PixelsOf(img), (Bytes{3, 4}));

    // Delete returns the image to the empty state of a default image.
    img.Delete();
    EXPECT_EQ(img.GetPixels(), nullptr);
    EXPECT_EQ(img.GetWidth(), 0);
    EXPECT_EQ(img.GetBufferSize(), 0u);
}

// The copy constructor and assignment each allocate their own buffer and take over width, height,
// depth and format.
TEST(Image, CopiesOwnTheirPixels) {
    CImage a = Make(2, 1, 16, VX_IMAGE_FMT_GRAY_ALPHA, {1, 2, 3, 4});
    CImage b(a);
    EXPECT_NE(b.GetPixels(), a.GetPixels());
    EXPECT_EQ(PixelsOf(b), PixelsOf(a));
    EXPECT_EQ(b.GetFormat(), VX_IMAGE_FMT_GRAY_ALPHA);
    EXPECT_EQ(b.GetDepth(), 16);

    CImage c = Counting(3, 3);
    c = a;
    EXPECT_EQ(c.GetWidth(), 2);
    EXPECT_EQ(c.GetHeight(), 1);
    EXPECT_EQ(PixelsOf(c), (Bytes{1, 2, 3, 4}));
    // Self-assignment must not free the buffer before copying from it.
    c = c;  // self-assignment keeps the pixels
    EXPECT_EQ(PixelsOf(c), (Bytes{1, 2, 3, 4}));

    // Taking an empty image leaves no pixels behind that the fields no longer describe.
    CImage empty;
    c = empty;
    EXPECT_EQ(c.GetPixels(), nullptr);
    EXPECT_EQ(c.GetBufferSize(), 0u);
    CImage d(empty);
    EXPECT_EQ(d.GetPixels(), nullptr);
}

TEST(Image, SubImageCutsRowsCountedFromTheTop) {
    // Rectangles are left, top, right, bottom, with right and bottom exclusive and rows counted
    // from the top. The sub-image is stored bottom row first like its source. So {1, 1, 3, 3}
    // takes stored rows 0 and 1 at columns 1 and 2, giving 1, 2 then 5, 6.
    const CImage img = Counting(4, 3);  // stored rows: 0..3 (bottom), 4..7, 8..11 (top)
    CImage sub;
    RECT_TYPE whole{0, 0, 4, 3};
    ASSERT_EQ(img.CreateSubImage(&sub, &whole), 1);
    EXPECT_EQ(PixelsOf(sub), PixelsOf(img));

    RECT_TYPE top{0, 0, 4, 1};
    ASSERT_EQ(img.CreateSubImage(&sub, &top), 1);
    EXPECT_EQ(PixelsOf(sub), (Bytes{8, 9, 10, 11}));

    RECT_TYPE inner{1, 1, 3, 3};  // columns 1-2 of the two lower rows
    ASSERT_EQ(img.CreateSubImage(&sub, &inner), 1);
    EXPECT_EQ(sub.GetWidth(), 2);
    EXPECT_EQ(sub.GetHeight(), 2);
    EXPECT_EQ(sub.GetFormat(), VX_IMAGE_FMT_GRAY);
    EXPECT_EQ(PixelsOf(sub), (Bytes{1, 2, 5, 6}));

    // A null target or a null rectangle gives result 3.
    EXPECT_EQ(img.CreateSubImage(nullptr, &whole), 3);
    EXPECT_EQ(img.CreateSubImage(&sub, nullptr), 3);
    // Zero width, zero height, right below left, a negative origin, right past 4 and bottom past 3
    // all give result 27.
    for (const RECT_TYPE& r : {RECT_TYPE{1, 0, 1, 3}, RECT_TYPE{0, 2, 4, 2}, RECT_TYPE{3, 0, 1, 3},
                               RECT_TYPE{-1, 0, 2, 2}, RECT_TYPE{0, -1, 2, 2}, RECT_TYPE{0, 0, 5, 3},
                               RECT_TYPE{0, 0, 4, 4}}) {
        EXPECT_EQ(img.CreateSubImage(&sub, &r), 27) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
    CImage empty;
    // An image with no pixels cannot be cut and also gives result 27.
    EXPECT_EQ(empty.CreateSubImage(&sub, &whole), 27);
}

// Shrinking 4 x 4 to 2 x 2 takes every second pixel in each direction: stored indices 0, 2, 8 and
// 10.
TEST(Image, ResizeTakesNearestPixels) {
    CImage img = Counting(4, 4);
    ASSERT_EQ(img.Resize(2, 2), 1);
    EXPECT_EQ(img.GetWidth(), 2);
    EXPECT_EQ(img.GetHeight(), 2);
    EXPECT_EQ(img.GetBufferSize(), 4u);
    EXPECT_EQ(PixelsOf(img), (Bytes{0, 2, 8, 10}));  // (0,0) (2,0) (0,2) (2,2)

    // Growing 2 x 2 to 4 x 4 repeats each source pixel twice across and twice down. aRows lists
    // the value of each output pixel, and all three channels of a pixel share it.
    CImage small = Make(2, 2, 24, VX_IMAGE_FMT_RGB, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    ASSERT_EQ(small.Resize(4, 4), 1);
    EXPECT_EQ(small.GetBufferSize(), 48u);
    const Bytes aRows = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    for (size_t i = 0; i < aRows.size(); ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(small.GetPixels()[3 * i + c], aRows[i]) << i;

    // Many small steps never reach past the last row or column.
    CImage odd = Counting(3, 7);
    // The 3 x 7 source holds 0..20. The last output pixel must come from the last source pixel,
    // 20, and not from past the end of the buffer.
    ASSERT_EQ(odd.Resize(997, 1021), 1);
    EXPECT_EQ(odd.GetPixels()[odd.GetBufferSize() - 1], 20);

    // Zero or negative sizes and an empty image give result 3.
    EXPECT_EQ(img.Resize(0, 2), 3);
    EXPECT_EQ(img.Resize(2, -1), 3);
    CImage empty;
    EXPECT_EQ(empty.Resize(2, 2), 3);

    // 32767 x 32767 pixels of 5 bytes need more than 4 GiB: refused, the image unchanged.
    CImage wide = Make(1, 1, 40, VX_IMAGE_FMT_RGBA, {1, 2, 3, 4, 5});
    // Result 17 is the refusal of a buffer too large to allocate. Width and pixels are left as
    // they were.
    EXPECT_EQ(wide.Resize(32767, 32767), 17);
    EXPECT_EQ(wide.GetWidth(), 1);
    EXPECT_EQ(PixelsOf(wide), (Bytes{1, 2, 3, 4, 5}));
}

// Rows are swapped end for end. With 3 rows the middle row {2, 3} stays, and with 4 rows every row
// moves.
TEST(Image, FlipVerticalReversesRows) {
    CImage img = Counting(2, 3);
    ASSERT_EQ(img.FlipVertical(), 1);
    EXPECT_EQ(PixelsOf(img), (Bytes{4, 5, 2, 3, 0, 1}));
    CImage even = Counting(1, 4);
    ASSERT_EQ(even.FlipVertical(), 1);
    EXPECT_EQ(PixelsOf(even), (Bytes{3, 2, 1, 0}));
    CImage empty;
    // An image without pixels gives result 10.
    EXPECT_EQ(empty.FlipVertical(), 10);
}

TEST(Image, FlipHorizontalIsNotProvided) {
    CImage img = Counting(3, 1);
    // Result 0, and the pixels are left as they were.
    EXPECT_EQ(img.FlipHorizontal(), 0);
    EXPECT_EQ(PixelsOf(img), (Bytes{0, 1, 2}));
}

// Each case builds a one-row image and checks whether every pixel's colour channels are equal.
TEST(Image, GrayscaleTest) {
    struct Case {
        uint8_t nDepth;
        VX_IMAGE_FMT_ENUM eFormat;
        Bytes a;
        bool bGray;
    };
    const Case aCases[] = {
        {8, VX_IMAGE_FMT_GRAY, {1, 200}, true},
        {24, VX_IMAGE_FMT_RGB, {5, 5, 5, 9, 9, 9}, true},
        {24, VX_IMAGE_FMT_RGB, {5, 5, 5, 9, 9, 8}, false},
        {32, VX_IMAGE_FMT_RGBA, {5, 5, 5, 1, 7, 7, 7, 200}, true},  // alpha is not looked at
        {32, VX_IMAGE_FMT_RGBA, {5, 6, 5, 1, 7, 7, 7, 7}, false},
        // 16 bits: the values of bits 14-11, 9-6 and 4-1.
        {16, VX_IMAGE_FMT_RGB, {0x00, 0x00, 0xFE, 0xFF}, true},
        {16, VX_IMAGE_FMT_RGB, {0x42, 0x08, 0x00, 0x00}, true},  // 0x0842: 1, 1, 1
        {16, VX_IMAGE_FMT_RGB, {0x40, 0x08, 0x00, 0x00}, false},  // 0x0840: 1, 1, 0
        {12, VX_IMAGE_FMT_GRAY, {1, 1}, false},
    };
    for (const Case& c : aCases) {
        // The width is the byte count over whole bytes per pixel. Depth 12 counts as 1 byte, so
        // {1, 1} is two pixels, and that image still does not count as gray.
        const uint16_t w = static_cast<uint16_t>(c.a.size() / (c.nDepth / 8));
        CImage img = Make(w, 1, c.nDepth, c.eFormat, c.a);
        EXPECT_EQ(img.IsGrayscale(), c.bGray) << int(c.nDepth) << " " << int(c.a[0]);
    }
    // An image with no pixels is not grayscale.
    EXPECT_FALSE(CImage().IsGrayscale());
}

// The 16-bit inputs give 4-bit channel values: 0xFFFE gives 15 for every colour and 0x0842 gives
// 1. Asking for alpha from a format without alpha, or for NONE or an unnamed channel, fills zeros,
// and the conversion still succeeds.
TEST(Image, ConvertToGrayscaleKeepsOneChannel) {
    const Bytes a24 = {10, 20, 30, 40, 50, 60};
    const Bytes a32 = {10, 20, 30, 99, 40, 50, 60, 77};
    const Bytes a16 = {0xFE, 0xFF, 0x42, 0x08};  // 0xFFFE and 0x0842
    struct Case {
        VX_IMAGE_CHANNEL_ENUM eChannel;
        Bytes b24, b32, b16;
    };
    const Case aCases[] = {
        {VX_IMAGE_CHANNEL_RED, {10, 40}, {10, 40}, {15, 1}},
        {VX_IMAGE_CHANNEL_GREEN, {20, 50}, {20, 50}, {15, 1}},
        {VX_IMAGE_CHANNEL_BLUE, {30, 60}, {30, 60}, {15, 1}},
        {VX_IMAGE_CHANNEL_ALPHA, {0, 0}, {99, 77}, {0, 0}},
        {VX_IMAGE_CHANNEL_NONE, {0, 0}, {0, 0}, {0, 0}},
        {static_cast<VX_IMAGE_CHANNEL_ENUM>(3), {0, 0}, {0, 0}, {0, 0}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.eChannel);
        CImage i24 = Make(2, 1, 24, VX_IMAGE_FMT_RGB, a24);
        CImage i32 = Make(2, 1, 32, VX_IMAGE_FMT_RGBA, a32);
        CImage i16 = Make(2, 1, 16, VX_IMAGE_FMT_RGB, a16);
        ASSERT_TRUE(i24.ConvertToGrayscale(c.eChannel));
        ASSERT_TRUE(i32.ConvertToGrayscale(c.eChannel));
        ASSERT_TRUE(i16.ConvertToGrayscale(c.eChannel));
        EXPECT_EQ(PixelsOf(i24), c.b24);
        EXPECT_EQ(PixelsOf(i32), c.b32);
        EXPECT_EQ(PixelsOf(i16), c.b16);
        // Every accepted conversion ends as 8-bit gray with one byte per pixel.
        EXPECT_EQ(i24.GetDepth(), 8);
        EXPECT_EQ(i24.GetFormat(), VX_IMAGE_FMT_GRAY);
        EXPECT_EQ(i24.GetBufferSize(), 2u);
    }
    // An 8-bit image is accepted and left unchanged, whatever channel is asked for.
    CImage gray = Counting(2, 1);
    EXPECT_TRUE(gray.ConvertToGrayscale(VX_IMAGE_CHANNEL_GREEN));
    EXPECT_EQ(PixelsOf(gray), (Bytes{0, 1}));
    // Depth 40 is refused, and the image keeps its depth.
    CImage odd = Make(2, 1, 40, VX_IMAGE_FMT_RGBA, Bytes(10, 1));
    EXPECT_FALSE(odd.ConvertToGrayscale(VX_IMAGE_CHANNEL_RED));
    EXPECT_EQ(odd.GetDepth(), 40);
    EXPECT_FALSE(CImage().ConvertToGrayscale(VX_IMAGE_CHANNEL_RED));
}

// Each byte is written twice, as gray and as alpha. The depth must be 8 and the format is ignored.
TEST(Image, GrayToGrayAlphaLooksOnlyAtTheDepth) {
    CImage img = Make(2, 1, 8, VX_IMAGE_FMT_RGB, {7, 200});  // the format is not looked at
    ASSERT_TRUE(img.ConvertGrayToGrayAlpha());
    EXPECT_EQ(PixelsOf(img), (Bytes{7, 7, 200, 200}));
    EXPECT_EQ(img.GetDepth(), 16);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_GRAY_ALPHA);
    EXPECT_EQ(img.GetBufferSize(), 4u);

    CImage wide = Make(2, 1, 16, VX_IMAGE_FMT_GRAY, {1, 2, 3, 4});
    EXPECT_FALSE(wide.ConvertGrayToGrayAlpha());
    EXPECT_EQ(PixelsOf(wide), (Bytes{1, 2, 3, 4}));
    EXPECT_FALSE(CImage().ConvertGrayToGrayAlpha());
}

// The new fourth byte copies the named channel, and alpha gives 0 because the source has none.
// Converting back drops that byte and restores the original bytes.
TEST(Image, RGB24AndRGBA) {
    const Bytes a = {1, 2, 3, 4, 5, 6};
    struct Case {
        VX_IMAGE_CHANNEL_ENUM eChannel;
        uint8_t a0, a1;
    };
    for (const Case& c : {Case{VX_IMAGE_CHANNEL_RED, 1, 4}, Case{VX_IMAGE_CHANNEL_GREEN, 2, 5},
                          Case{VX_IMAGE_CHANNEL_BLUE, 3, 6}, Case{VX_IMAGE_CHANNEL_ALPHA, 0, 0}}) {
        CImage img = Make(2, 1, 24, VX_IMAGE_FMT_RGB, a);
        ASSERT_TRUE(img.ConvertRGB24ToRGBA(c.eChannel));
        EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, c.a0, 4, 5, 6, c.a1}));
        EXPECT_EQ(img.GetDepth(), 32);
        EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_RGBA);
        EXPECT_EQ(img.GetBufferSize(), 8u);

        ASSERT_TRUE(img.ConvertRGBAToRGB24());
        EXPECT_EQ(PixelsOf(img), a);
        EXPECT_EQ(img.GetDepth(), 24);
        EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_RGB);
        EXPECT_EQ(img.GetBufferSize(), 6u);
    }
    // Depth and format must both fit.
    CImage wrongFormat = Make(2, 1, 24, VX_IMAGE_FMT_GRAY, a);
    EXPECT_FALSE(wrongFormat.ConvertRGB24ToRGBA(VX_IMAGE_CHANNEL_RED));
    // Depth 32 with format RGB is refused, and the depth stays 32.
    CImage rgba32AsRgb = Make(1, 1, 32, VX_IMAGE_FMT_RGB, {1, 2, 3, 4});
    EXPECT_FALSE(rgba32AsRgb.ConvertRGBAToRGB24());
    EXPECT_EQ(rgba32AsRgb.GetDepth(), 32);
    EXPECT_FALSE(CImage().ConvertRGB24ToRGBA(VX_IMAGE_CHANNEL_RED));
    EXPECT_FALSE(CImage().ConvertRGBAToRGB24());
}

// Each 16-bit pixel widens to three bytes. As the expected bytes show, a channel value of 1
// becomes 8 and 31 becomes 254.
TEST(Image, RGB16AndRGB24) {
    // 0xFFFE: all channels 31; 0xF800: red 31 only; 0x0042: green 1, blue 1.
    CImage img = Make(3, 1, 16, VX_IMAGE_FMT_RGB, {0xFE, 0xFF, 0x00, 0xF8, 0x42, 0x00});
    ASSERT_TRUE(img.ConvertRGB16ToRGB24());
    EXPECT_EQ(PixelsOf(img), (Bytes{254, 254, 254, 254, 0, 0, 0, 8, 8}));
    EXPECT_EQ(img.GetDepth(), 24);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_RGB);
    EXPECT_EQ(img.GetBufferSize(), 9u);

    CImage back = Make(3, 1, 24, VX_IMAGE_FMT_RGB, {255, 255, 255, 255, 0, 0, 8, 9, 0});
    ASSERT_TRUE(back.ConvertRGB24ToRGB16());
    EXPECT_EQ(PixelsOf(back), (Bytes{0xFE, 0xFF, 0x00, 0xF8, 0x40, 0x00}));  // 8 and 9 give 0, 1
    EXPECT_EQ(back.GetDepth(), 16);
    EXPECT_EQ(back.GetBufferSize(), 6u);

    // A 16-bit RGBA image and a 24-bit gray image are refused, as are empty images.
    CImage rgba16 = Make(1, 1, 16, VX_IMAGE_FMT_RGBA, {0xFE, 0xFF});
    EXPECT_FALSE(rgba16.ConvertRGB16ToRGB24());
    CImage gray24 = Make(1, 1, 24, VX_IMAGE_FMT_GRAY, {1, 2, 3});
    EXPECT_FALSE(gray24.ConvertRGB24ToRGB16());
    EXPECT_FALSE(CImage().ConvertRGB16ToRGB24());
    EXPECT_FALSE(CImage().ConvertRGB24ToRGB16());
}

// For RGB and RGBA, each 15-bit colour value moves up one bit and the top bit is dropped. So
// 0x7C00 becomes 0xF800, 0x03E0 becomes 0x07C0, and 0x801F becomes 0x003E. Gray images and empty
// images are left as they were.
TEST(Image, Swap16ModesMovesTheFileLayout) {
    // File words 0x7C00 (red 31), 0x03E0 (green 31), 0x801F (alpha, blue 31).
    const Bytes a = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x80};
    for (VX_IMAGE_FMT_ENUM eFormat : {VX_IMAGE_FMT_RGB, VX_IMAGE_FMT_RGBA}) {
        CImage img = Make(3, 1, 16, eFormat, a);
        img.Swap16Modes();
        EXPECT_EQ(PixelsOf(img), (Bytes{0x00, 0xF8, 0xC0, 0x07, 0x3E, 0x00}));
    }
    CImage gray = Make(3, 1, 16, VX_IMAGE_FMT_GRAY, a);
    gray.Swap16Modes();
    EXPECT_EQ(PixelsOf(gray), a);
    CImage empty;
    empty.Swap16Modes();
    EXPECT_EQ(empty.GetPixels(), nullptr);
}

// For 24 and 32 bits, bytes 0 and 2 of each pixel trade places and alpha stays. For 16 bits,
// 0xFFFF becomes 0xFFFE and 0x8001 becomes 0x8000. An 8-bit image is unchanged, and an empty image
// is simply left alone.
TEST(Image, SwapRedBlue) {
    CImage i24 = Make(2, 1, 24, VX_IMAGE_FMT_RGB, {1, 2, 3, 4, 5, 6});
    i24.SwapRedBlue();
    EXPECT_EQ(PixelsOf(i24), (Bytes{3, 2, 1, 6, 5, 4}));
    CImage i32 = Make(1, 1, 32, VX_IMAGE_FMT_RGBA, {1, 2, 3, 4});
    i32.SwapRedBlue();
    EXPECT_EQ(PixelsOf(i32), (Bytes{3, 2, 1, 4}));
    CImage i16 = Make(2, 1, 16, VX_IMAGE_FMT_RGB, {0xFF, 0xFF, 0x01, 0x80});
    i16.SwapRedBlue();
    EXPECT_EQ(PixelsOf(i16), (Bytes{0xFE, 0xFF, 0x00, 0x80}));
    CImage i8 = Counting(2, 1);
    i8.SwapRedBlue();
    EXPECT_EQ(PixelsOf(i8), (Bytes{0, 1}));
    CImage empty;
    empty.SwapRedBlue();
}
