// The TGA header reader.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/vx_tga.h"
#include "tests/common/test_util.h"

namespace {

// An 18-byte header: id length 3, the given colour-map type and image type, colour map 0x0201 / 0x0403 /
// 24 bits, origin (0x0605, 0x0807), 0x0A09 x 0x0C0B pixels, the given depth, descriptor 0x28.
std::string Header(int nColorMapType, int nImageType, int nBits) {
    const unsigned char a[18] = {3,    static_cast<unsigned char>(nColorMapType), static_cast<unsigned char>(nImageType),
                                 0x01, 0x02, 0x03, 0x04, 24, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                 static_cast<unsigned char>(nBits), 0x28};
    return std::string(reinterpret_cast<const char*>(a), 18);
}

}  // namespace

TEST(TgaHeader, FieldsAreReadLittleEndian) {
    vxtest::TempDir dir;
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("a.tga"), Header(0, 2, 32) + "id!pixels"));
    VX_TGA_HEADER_TYPE h{};
    ASSERT_EQ(G_LoadTGAHeader(dir.File("a.tga").c_str(), &h), 1);
    EXPECT_EQ(h.nIdLength, 3);
    EXPECT_EQ(h.nColorMapType, 0);
    EXPECT_EQ(h.nImageType, 2);
    EXPECT_EQ(h.nColorMapFirst, 0x0201);
    EXPECT_EQ(h.nColorMapLength, 0x0403);
    EXPECT_EQ(h.nColorMapBits, 24);
    EXPECT_EQ(h.nXOrigin, 0x0605);
    EXPECT_EQ(h.nYOrigin, 0x0807);
    EXPECT_EQ(h.nWidth, 0x0A09);
    EXPECT_EQ(h.nHeight, 0x0C0B);
    EXPECT_EQ(h.nBitsPerPixel, 32);
    EXPECT_EQ(h.nDescriptor, 0x28);
}

TEST(TgaHeader, TypesAndColourMaps) {
    vxtest::TempDir dir;
    struct Case {
        int nColorMapType, nImageType, nResult;
    };
    for (const Case& c : {Case{0, 2, 1}, Case{0, 3, 1}, Case{0, 10, 1}, Case{0, 11, 1}, Case{0, 1, 25}, Case{0, 9, 25},
                          Case{0, 0, 25}, Case{1, 2, 25}, Case{1, 1, 25}}) {
        SCOPED_TRACE(std::to_string(c.nColorMapType) + "/" + std::to_string(c.nImageType));
        ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("t.tga"), Header(c.nColorMapType, c.nImageType, 24)));
        VX_TGA_HEADER_TYPE h{};
        EXPECT_EQ(G_LoadTGAHeader(dir.File("t.tga").c_str(), &h), c.nResult);
        EXPECT_EQ(h.nImageType, c.nImageType);  // what was read stays, also on refusal
        EXPECT_EQ(h.nBitsPerPixel, 24);
    }
}

TEST(TgaHeader, ArgumentsMissingAndShortFiles) {
    vxtest::TempDir dir;
    VX_TGA_HEADER_TYPE h{};
    EXPECT_EQ(G_LoadTGAHeader(nullptr, &h), 3);
    EXPECT_EQ(G_LoadTGAHeader(dir.File("a.tga").c_str(), nullptr), 3);
    EXPECT_EQ(G_LoadTGAHeader(dir.File("missing.tga").c_str(), &h), 23);
    EXPECT_EQ(G_LoadTGAHeader(dir.Path().c_str(), &h), 23);  // a folder
    // A file shorter than a header is no TGA, even when its first bytes look right.
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("short.tga"), Header(0, 2, 32).substr(0, 17)));
    EXPECT_EQ(G_LoadTGAHeader(dir.File("short.tga").c_str(), &h), 25);
    EXPECT_EQ(h.nBitsPerPixel, 32);
    EXPECT_EQ(h.nDescriptor, 0);  // the missing byte
}
