// TGA files: the header reader, the pixel reader and the writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vxc_log.h"
#include "engine/render/vx_image.h"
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

// ---- Pixel data

namespace {

using Bytes = std::vector<uint8_t>;

// A TGA file: header with no id field unless given, then the data bytes as stored.
std::string TgaFile(int nType, int w, int h, int nBits, int nDescriptor, const Bytes& data,
                    const std::string& sId = "") {
    VX_TGA_HEADER_TYPE hd{};
    hd.nIdLength = static_cast<uint8_t>(sId.size());
    hd.nImageType = static_cast<uint8_t>(nType);
    hd.nWidth = static_cast<uint16_t>(w);
    hd.nHeight = static_cast<uint16_t>(h);
    hd.nBitsPerPixel = static_cast<uint8_t>(nBits);
    hd.nDescriptor = static_cast<uint8_t>(nDescriptor);
    uint8_t a[VX_TGA_HEADER_SIZE];
    G_StoreTGAHeader(&hd, a);
    return std::string(reinterpret_cast<const char*>(a), sizeof(a)) + sId +
           std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

Bytes PixelsOf(const CImage& img) {
    if (!img.GetPixels()) return {};
    return Bytes(img.GetPixels(), img.GetPixels() + img.GetBufferSize());
}

class TgaFiles : public ::testing::Test {
protected:
    // Writes the bytes and loads them; the result code.
    int Load(const std::string& sBytes, CImage* pImage) {
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("t.tga"), sBytes));
        return G_LoadTGA(m_Dir.File("t.tga").c_str(), pImage);
    }
    std::string File(const char* szName) const { return m_Dir.File(szName); }

    vxtest::TempDir m_Dir;
};

}  // namespace

TEST_F(TgaFiles, UncompressedColourBecomesRedGreenBlue) {
    CImage img;
    // Two rows of two pixels, blue-green-red in the file, bottom row first.
    ASSERT_EQ(Load(TgaFile(2, 2, 2, 24, 0, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}, "abc"), &img), 1);
    EXPECT_EQ(img.GetWidth(), 2);
    EXPECT_EQ(img.GetHeight(), 2);
    EXPECT_EQ(img.GetDepth(), 24);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_RGB);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    ASSERT_EQ(Load(TgaFile(2, 1, 2, 32, 8, {3, 2, 1, 200, 6, 5, 4, 100}), &img), 1);
    EXPECT_EQ(img.GetDepth(), 32);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_RGBA);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, 200, 4, 5, 6, 100}));

    // 16 bits: the file's 1-5-5-5 words become the engine's 5-5-5-1 layout.
    ASSERT_EQ(Load(TgaFile(2, 3, 1, 16, 0, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x80}), &img), 1);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_RGB);
    EXPECT_EQ(PixelsOf(img), (Bytes{0x00, 0xF8, 0xC0, 0x07, 0x3E, 0x00}));
}

TEST_F(TgaFiles, GreyKeepsItsBytes) {
    CImage img;
    ASSERT_EQ(Load(TgaFile(3, 3, 1, 8, 0, {1, 2, 3}), &img), 1);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_GRAY);
    EXPECT_EQ(img.GetDepth(), 8);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3}));
    ASSERT_EQ(Load(TgaFile(3, 1, 1, 16, 0, {0x00, 0x7C}), &img), 1);
    EXPECT_EQ(img.GetFormat(), VX_IMAGE_FMT_GRAY);
    EXPECT_EQ(img.GetDepth(), 16);
    EXPECT_EQ(PixelsOf(img), (Bytes{0x00, 0x7C}));  // grey words are not rearranged
}

TEST_F(TgaFiles, Orientation) {
    const Bytes rows = {1, 2, 3};  // one grey pixel per row, as stored
    struct Case {
        int nDescriptor;
        int nResult;
        Bytes expected;
    };
    for (const Case& c : {Case{0x00, 1, {1, 2, 3}}, Case{0x20, 1, {3, 2, 1}}, Case{0x30, 1, {3, 2, 1}},
                          Case{0x10, 0, {1, 2, 3}}}) {
        SCOPED_TRACE(c.nDescriptor);
        CImage img;
        EXPECT_EQ(Load(TgaFile(3, 1, 3, 8, c.nDescriptor, rows), &img), c.nResult);
        EXPECT_EQ(PixelsOf(img), c.expected);
    }
}

TEST_F(TgaFiles, RunLengthPackets) {
    CImage img;
    // 0x80: a run of one; 0x00: one raw pixel; 0x81: a run of two.
    ASSERT_EQ(Load(TgaFile(10, 4, 1, 24, 0, {0x80, 3, 2, 1, 0x00, 6, 5, 4, 0x81, 9, 8, 7}), &img), 1);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9}));

    // 0xFF: a run of 128; 0x7F: 128 raw pixels.
    Bytes data = {0xFF, 9, 0x7F};
    for (int i = 0; i < 128; ++i) data.push_back(static_cast<uint8_t>(i));
    ASSERT_EQ(Load(TgaFile(11, 256, 1, 8, 0, data), &img), 1);
    ASSERT_EQ(img.GetBufferSize(), 256u);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(img.GetPixels()[i], 9);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(img.GetPixels()[128 + i], i);

    // Packets reaching past the picture are cut at its end.
    ASSERT_EQ(Load(TgaFile(10, 2, 1, 32, 0, {0xFF, 3, 2, 1, 4, 0x7F, 1, 1, 1, 1}), &img), 1);
    EXPECT_EQ(PixelsOf(img), (Bytes{1, 2, 3, 4, 1, 2, 3, 4}));
    ASSERT_EQ(Load(TgaFile(11, 3, 1, 8, 0, {0x01, 7, 8, 0x7F, 9, 10, 11}), &img), 1);
    EXPECT_EQ(PixelsOf(img), (Bytes{7, 8, 9}));
}

// A file whose pixel data ends before the picture is whole is refused, and the notice names it.
TEST_F(TgaFiles, ShortFilesAreRefusedWithANotice) {
    struct Case {
        const char* szWhat;
        std::string sBytes;
    };
    const Case aCases[] = {
        {"uncompressed, one byte short", TgaFile(2, 2, 1, 24, 0, {3, 2, 1, 6, 5})},
        {"uncompressed, half the picture", TgaFile(3, 4, 2, 8, 0, {1, 2, 3, 4})},
        {"uncompressed, no pixels at all", TgaFile(2, 1, 1, 32, 0, {})},
        {"run-length, a run short of the picture", TgaFile(11, 4, 1, 8, 0, {0x81, 5})},
        {"run-length, raw pixels missing", TgaFile(11, 4, 1, 8, 0, {0x03, 5})},
        {"run-length, a run's pixel cut", TgaFile(10, 2, 1, 24, 0, {0x81, 1, 2})},
    };
    CLog log;
    G_TGASetNoticeLog(&log);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szWhat);
        log.ClearText();
        CImage keep;
        const uint8_t a = 42;
        ASSERT_EQ(keep.Create(1, 1, 8, VX_IMAGE_FMT_GRAY, &a), 1);
        EXPECT_EQ(Load(c.sBytes, &keep), 25);
        EXPECT_EQ(PixelsOf(keep), (Bytes{42}));
        EXPECT_EQ(std::string(log.GetTextCStr()),
                  "G_LoadTGA: \"" + File("t.tga") + "\" is shorter than its header says; not loaded.\r\n");
    }
    G_TGASetNoticeLog(nullptr);
    // Whole files say nothing, also when a last raw packet reaches past the picture and the file ends in it.
    CLog quiet;
    G_TGASetNoticeLog(&quiet);
    CImage img;
    EXPECT_EQ(Load(TgaFile(11, 3, 1, 8, 0, {0x01, 7, 8, 0x7F, 9}), &img), 1);
    EXPECT_EQ(PixelsOf(img), (Bytes{7, 8, 9}));
    EXPECT_EQ(Load(TgaFile(2, 1, 1, 24, 0, {3, 2, 1}), &img), 1);
    G_TGASetNoticeLog(nullptr);
    EXPECT_STREQ(quiet.GetTextCStr(), "");
}

TEST_F(TgaFiles, RefusedFiles) {
    CImage img;
    EXPECT_EQ(G_LoadTGA(nullptr, &img), 3);
    EXPECT_EQ(G_LoadTGA(File("x.tga").c_str(), nullptr), 3);
    EXPECT_EQ(G_LoadTGA(File("missing.tga").c_str(), &img), 23);
    EXPECT_EQ(G_LoadTGA(m_Dir.Path().c_str(), &img), 23);
    struct Case {
        std::string sBytes;
        int nResult;
    };
    const Case aCases[] = {
        {TgaFile(1, 1, 1, 8, 0, {0}), 25},                       // colour-mapped
        {TgaFile(9, 1, 1, 8, 0, {0}), 25},                       // run-length colour-mapped
        {Header(1, 2, 24), 25},                                  // colour-map type 1
        {TgaFile(2, 1, 1, 24, 0, {1, 2, 3}).substr(0, 12), 25},  // shorter than a header
        {TgaFile(2, 0, 4, 24, 0, {}), 3},                        // no pixels
        {TgaFile(3, 4, 0, 8, 0, {}), 3},
        {TgaFile(2, 4, 4, 0, 0, {}), 3},
        {TgaFile(2, 4, 4, 7, 0, {}), 3},                         // less than a byte per pixel
        {TgaFile(2, 65535, 65535, 32, 0, {}), 25},               // more than any picture the engine uses
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sBytes.size());
        CImage keep;
        const uint8_t a = 42;
        ASSERT_EQ(keep.Create(1, 1, 8, VX_IMAGE_FMT_GRAY, &a), 1);
        EXPECT_EQ(Load(c.sBytes, &keep), c.nResult);
        if (c.nResult == 25) {
            EXPECT_EQ(PixelsOf(keep), (Bytes{42}));  // refused before the pixels
        }
    }
}

TEST_F(TgaFiles, SavedImagesLoadAgain) {
    struct Case {
        uint16_t w, h;
        uint8_t nDepth;
        VX_IMAGE_FMT_ENUM eFormat;
    };
    for (const Case& c : {Case{3, 2, 8, VX_IMAGE_FMT_GRAY}, Case{2, 3, 16, VX_IMAGE_FMT_GRAY},
                          Case{3, 2, 24, VX_IMAGE_FMT_RGB}, Case{2, 2, 32, VX_IMAGE_FMT_RGBA},
                          Case{3, 1, 16, VX_IMAGE_FMT_RGB}}) {
        SCOPED_TRACE(int(c.nDepth));
        Bytes a(static_cast<size_t>(c.w) * c.h * (c.nDepth / 8));
        for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 37 + 11);
        if (c.eFormat == VX_IMAGE_FMT_RGB && c.nDepth == 16)
            for (size_t i = 0; i < a.size(); i += 2) a[i] &= 0xFE;  // bit 0 is spare
        CImage img, back;
        ASSERT_EQ(img.Create(c.w, c.h, c.nDepth, c.eFormat, a.data()), 1);
        ASSERT_EQ(G_SaveTGA(File("s.tga").c_str(), &img), 1);
        ASSERT_EQ(G_LoadTGA(File("s.tga").c_str(), &back), 1);
        EXPECT_EQ(back.GetWidth(), c.w);
        EXPECT_EQ(back.GetHeight(), c.h);
        EXPECT_EQ(back.GetDepth(), c.nDepth);
        EXPECT_EQ(back.GetFormat(), c.eFormat);
        EXPECT_EQ(PixelsOf(back), a);
    }
    // The stored form: header, then blue-green-red bottom row first.
    CImage rgb;
    const Bytes a = {1, 2, 3};
    ASSERT_EQ(rgb.Create(1, 1, 24, VX_IMAGE_FMT_RGB, a.data()), 1);
    ASSERT_EQ(G_SaveTGA(File("one.tga").c_str(), &rgb), 1);
    EXPECT_EQ(vxtest::ReadFileBytes(File("one.tga")), TgaFile(2, 1, 1, 24, 0, {3, 2, 1}));
}

TEST_F(TgaFiles, SaveRefusals) {
    CImage img;
    EXPECT_EQ(G_SaveTGA(File("a.tga").c_str(), &img), 3);
    EXPECT_EQ(G_SaveTGA(nullptr, &img), 3);
    EXPECT_EQ(G_SaveTGA(File("a.tga").c_str(), nullptr), 3);
    const Bytes a(8, 1);
    ASSERT_EQ(img.Create(1, 1, 32, VX_IMAGE_FMT_RGB, a.data()), 1);
    EXPECT_EQ(G_SaveTGA(File("a.tga").c_str(), &img), 29);
    ASSERT_EQ(img.Create(1, 1, 12, VX_IMAGE_FMT_GRAY, a.data()), 1);
    EXPECT_EQ(G_SaveTGA(File("a.tga").c_str(), &img), 29);
    ASSERT_EQ(img.Create(1, 1, 8, VX_IMAGE_FMT_GRAY, a.data()), 1);
    EXPECT_NE(G_SaveTGA(File("no_such_folder/a.tga").c_str(), &img), 1);
}

// Damaged files: every truncation and many byte changes of valid files end in a result code, and a
// loaded image is always whole.
TEST_F(TgaFiles, DamagedFilesGiveResultCodes) {
    Bytes a24, a32, aRle;
    for (int i = 0; i < 8 * 4 * 3; ++i) a24.push_back(static_cast<uint8_t>(i * 7));
    for (int i = 0; i < 4 * 4 * 4; ++i) a32.push_back(static_cast<uint8_t>(i * 13));
    for (int i = 0; i < 6; ++i) {
        aRle.insert(aRle.end(), {0x83, static_cast<uint8_t>(i), 1, 2, 3, 0x02});
        for (int k = 0; k < 9; ++k) aRle.push_back(static_cast<uint8_t>(i + k));
    }
    const std::string aFiles[] = {TgaFile(2, 8, 4, 24, 0x20, a24, "id"), TgaFile(2, 4, 4, 32, 0x08, a32),
                                  TgaFile(10, 7, 6, 24, 0, aRle)};
    uint32_t nState = 12345;
    auto Next = [&nState]() {
        nState = nState * 1664525u + 1013904223u;
        return nState >> 8;
    };
    for (const std::string& sFile : aFiles) {
        std::vector<std::string> aDamaged;
        for (size_t n = 0; n < sFile.size(); ++n) aDamaged.push_back(sFile.substr(0, n));
        for (int i = 0; i < 400; ++i) {
            std::string s = sFile;
            const int nFlips = 1 + static_cast<int>(Next() % 3);
            for (int k = 0; k < nFlips; ++k) {
                // Half the changes hit the header, where they matter most.
                const size_t nPos = (Next() & 1) ? Next() % VX_TGA_HEADER_SIZE : Next() % s.size();
                s[nPos] = static_cast<char>(s[nPos] ^ (1 + Next() % 255));
            }
            aDamaged.push_back(s);
        }
        for (const std::string& s : aDamaged) {
            CImage img;
            const int nResult = Load(s, &img);
            ASSERT_TRUE(nResult == 0 || nResult == 1 || nResult == 3 || nResult == 25) << nResult;
            if (nResult == 1) {
                ASSERT_NE(img.GetPixels(), nullptr);
                ASSERT_EQ(img.GetBufferSize(), uint32_t(img.GetWidth()) * img.GetHeight() * (img.GetDepth() / 8));
            }
        }
    }
}
