/*
 * Checks saving, loading and freeing of VLF atmosphere files: a header of ambient, background and
 * fog settings followed by light records, each with an optional name text. BuildRecord fills a
 * full record with distinct values, and Header builds a raw 80-byte header, so tests can check
 * exact byte positions. The fixture writes bytes to a temporary file, loads them, and frees both
 * records in TearDown. Records are compared as byte images with their pointers cleared, since
 * pointer values differ between copies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/scene/vx_vlf.h"
#include "tests/common/test_util.h"
#include "tests/engine/scene_test_util.h"

using scenetest::AllocArray;
using scenetest::AllocText;
using scenetest::ByteBuilder;
using scenetest::GetI32;

namespace {

void FillColor(float* p, float f) {
    // Fills four channels with f, f+0.125, f+0.25 and f+0.375, so a swapped channel shows up in
    // comparisons.
    for (int i = 0; i < 4; ++i) p[i] = f + 0.125f * i;
}

// An atmosphere with fog and two lights, the second without a name.
void BuildRecord(VX_VLF_FILE_TYPE& r) {
    // Zeroing first clears the padding bytes too, which matters because records are compared as
    // raw byte images.
    std::memset(&r, 0, sizeof(r));
    FillColor(r.fAmbient, 0.25f);
    FillColor(r.fBackground, 0.5f);
    r.bFogOn = 1;
    r.nFogKind = 1;
    r.nFogExp2 = 1;
    FillColor(r.fFogColor, 0.125f);
    r.fFogStart = 10;
    r.fFogEnd = 200;
    r.fFogDensity = 0.02f;
    r.nLightCount = 2;
    // The lights and the name are released by G_FreeVLF in TearDown.
    r.pLights = AllocArray<VX_VLF_LIGHT_TYPE>(2);
    for (int i = 0; i < 2; ++i) {
        VX_VLF_LIGHT_TYPE& l = r.pLights[i];
        // Light 0 is positional and light 1 directional, and their colours, intensities and
        // quadratic terms all differ.
        l.bDirectional = static_cast<uint8_t>(i);
        FillColor(l.fAmbient, 0.1f * i);
        FillColor(l.fDiffuse, 0.2f + i);
        FillColor(l.fSpecular, 0.3f + i);
        l.fIntensity = 1.5f + i;
        l.fSpotCutoff = 45;
        l.fSpotExponent = 2;
        l.bAttenuation = 1;
        l.fAttenConstant = 1;
        l.fAttenLinear = 0.1f;
        l.fAttenQuadratic = 0.01f * (i + 1);
    }
    // Only light 0 gets a name; light 1 keeps length 0 and the null pointer from the memset.
    r.pLights[0].nNameLength = 3;
    r.pLights[0].szName = AllocText("sun");
}

// Returns the light's bytes with the name pointer nulled, so two lights compare equal when all
// stored numbers match, even though their name buffers differ.
std::string NumbersOf(const VX_VLF_LIGHT_TYPE& l) {
    VX_VLF_LIGHT_TYPE copy;
    std::memcpy(&copy, &l, sizeof(copy));
    copy.szName = nullptr;
    return std::string(reinterpret_cast<const char*>(&copy), sizeof(copy));
}

std::string HeaderNumbersOf(const VX_VLF_FILE_TYPE& r) {
    VX_VLF_FILE_TYPE copy;
    std::memcpy(&copy, &r, sizeof(copy));
    // The light array pointer is cleared for the same reason the name pointer is in NumbersOf.
    copy.pLights = nullptr;
    return std::string(reinterpret_cast<const char*>(&copy), sizeof(copy));
}

// An 80-byte header with the given magic and light count.
std::string Header(const char* szMagic, int32_t nCount) {
    ByteBuilder b;
    // Five magic bytes, three zeros, the count at offset 8 and four zeros make the first 16 bytes.
    b.Text(std::string(szMagic, 5)).Zeros(3).I32(nCount).Zeros(4);
    // Eight floats, four flag bytes at offset 48 and seven floats complete 80 bytes. The values 1
    // to 15 show each field's place: ambient[1] is 2, background[0] 5, fog colour starts at 9, fog
    // start is 13 and density 15.
    b.F32s({1, 2, 3, 4, 5, 6, 7, 8}).U8(1).U8(0).U8(0).U8(0).F32s({9, 10, 11, 12, 13, 14, 15});
    return b.Str();
}

class VLFFile : public testing::Test {
protected:
    void TearDown() override {
        G_FreeVLF(&m_record, true);
        G_FreeVLF(&m_loaded, true);
    }
    // Frees the previous load first so repeated calls in one test leak nothing, then returns
    // G_LoadVLF's result code.
    int LoadBytes(const std::string& sBytes) {
        G_FreeVLF(&m_loaded, true);
        EXPECT_TRUE(vxtest::WriteFileBytes(m_sPath, sBytes));
        return G_LoadVLF(m_sPath.c_str(), &m_loaded);
    }

    vxtest::TempDir m_dir;
    // Members initialise in declaration order, so m_dir exists before it is asked for a path.
    std::string m_sPath = m_dir.File("map.vlf");
    // Zero-initialised so TearDown can free them even when a test never fills them.
    VX_VLF_FILE_TYPE m_record = {};
    VX_VLF_FILE_TYPE m_loaded = {};
};

}  // namespace

TEST_F(VLFFile, SavedRecordLoadsBackEqual) {
    BuildRecord(m_record);
    ASSERT_EQ(G_SaveVLF(m_sPath.c_str(), &m_record), VXC_RESULT_OK);
    EXPECT_EQ(std::memcmp(m_record.szMagic, "VLF10", 6), 0);  // stamped into the caller's record

    const std::string sFile = vxtest::ReadFileBytes(m_sPath);
    // The 80-byte header, two 88-byte light records, and light 0's three name bytes between them.
    ASSERT_EQ(sFile.size(), 80u + 88 + 3 + 88);
    EXPECT_EQ(sFile.substr(0, 6), std::string("VLF10\0", 6));
    EXPECT_EQ(GetI32(sFile, 8), 2);
    EXPECT_EQ(sFile.substr(48, 3), std::string("\x01\x01\x01", 3));  // fog on, kind, squared
    // Each light record begins with its name length.
    EXPECT_EQ(sFile[80], 3);                                         // name length
    EXPECT_EQ(sFile.substr(80 + 88, 3), "sun");                      // name right after its record
    EXPECT_EQ(sFile[80 + 88 + 3], 0);                                // the unnamed light: no text

    ASSERT_EQ(G_LoadVLF(m_sPath.c_str(), &m_loaded), VXC_RESULT_OK);
    EXPECT_EQ(HeaderNumbersOf(m_loaded), HeaderNumbersOf(m_record));
    ASSERT_EQ(m_loaded.nLightCount, 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(NumbersOf(m_loaded.pLights[i]), NumbersOf(m_record.pLights[i])) << i;
    EXPECT_STREQ(m_loaded.pLights[0].szName, "sun");
    // A zero-length name loads as a null pointer, not an empty string.
    EXPECT_EQ(m_loaded.pLights[1].szName, nullptr);
}

// A light record written by hand from the layout: its fields land where they belong, and the file is
// saved back byte for byte.
TEST_F(VLFFile, LightRecordLayout) {
    ByteBuilder b;
    b.Text(Header("VLF10", 1));
    // The name length and seven zero bytes, then the directional flag and three padding bytes.
    b.U8(3).Zeros(7).U8(1).Zeros(3);
    // Floats 100 to 111 cover ambient 100-103, diffuse 104-107 and specular 108-111, so diffuse[1]
    // is 105 and specular[3] is 111.
    for (int i = 0; i < 12; ++i) b.F32(100.0f + i);  // ambient, diffuse, specular
    // Intensity, spot cutoff and exponent (12 bytes), the padded attenuation flag (4), and three
    // attenuation terms (12) bring the record to 88 bytes; the unterminated name follows.
    b.F32s({20, 30, 40}).U8(1).Zeros(3).F32s({0.5f, 0.25f, 0.125f}).Text("sun");
    ASSERT_EQ(LoadBytes(b.Str()), VXC_RESULT_OK);
    ASSERT_EQ(m_loaded.nLightCount, 1);
    const VX_VLF_LIGHT_TYPE& l = m_loaded.pLights[0];
    EXPECT_EQ(l.nNameLength, 3);
    EXPECT_STREQ(l.szName, "sun");
    EXPECT_EQ(l.bDirectional, 1);
    EXPECT_EQ(l.fAmbient[0], 100.0f);
    EXPECT_EQ(l.fDiffuse[1], 105.0f);
    EXPECT_EQ(l.fSpecular[3], 111.0f);
    EXPECT_EQ(l.fIntensity, 20.0f);
    EXPECT_EQ(l.fSpotCutoff, 30.0f);
    EXPECT_EQ(l.fSpotExponent, 40.0f);
    EXPECT_EQ(l.bAttenuation, 1);
    EXPECT_EQ(l.fAttenConstant, 0.5f);
    EXPECT_EQ(l.fAttenLinear, 0.25f);
    EXPECT_EQ(l.fAttenQuadratic, 0.125f);
    EXPECT_EQ(m_loaded.fFogColor[0], 9.0f);
    EXPECT_EQ(m_loaded.fFogStart, 13.0f);

    const std::string sSaved = m_dir.File("saved.vlf");
    ASSERT_EQ(G_SaveVLF(sSaved.c_str(), &m_loaded), VXC_RESULT_OK);
    // Saving the loaded record must reproduce the hand-built bytes exactly, so nothing is
    // reordered, dropped or padded on the way through.
    EXPECT_EQ(vxtest::ReadFileBytes(sSaved), b.Str());
}

TEST_F(VLFFile, NegativeCountLoadsAsNoLights) {
    // A negative light count loads as zero lights, while the header fields still load.
    ASSERT_EQ(LoadBytes(Header("VLF10", -4)), VXC_RESULT_OK);
    EXPECT_EQ(m_loaded.nLightCount, 0);
    EXPECT_EQ(m_loaded.pLights, nullptr);
    EXPECT_EQ(m_loaded.fAmbient[1], 2.0f);
    EXPECT_EQ(m_loaded.bFogOn, 1);
    EXPECT_EQ(m_loaded.fFogDensity, 15.0f);
}

TEST_F(VLFFile, BadFilesGiveTheirCodes) {
    EXPECT_EQ(LoadBytes(Header("VLF10", 2)), VXC_RESULT_BAD_DATA);  // the count promises records that are not there
    G_FreeVLF(&m_loaded, true);
    const VX_VLF_FILE_TYPE zero = {};
    // After a failed load, G_FreeVLF leaves the whole record zeroed.
    EXPECT_EQ(std::memcmp(&m_loaded, &zero, sizeof(zero)), 0);

    // A different version digit in the magic gives a version mismatch.
    EXPECT_EQ(LoadBytes(Header("VLF11", 0)), VXC_RESULT_VERSION_MISMATCH);
    EXPECT_EQ(m_loaded.pLights, nullptr);
    EXPECT_EQ(m_loaded.fBackground[0], 5.0f);  // the header bytes read stay
    // 79 bytes is one short of the header.
    EXPECT_EQ(LoadBytes(Header("VLF10", 0).substr(0, 79)), VXC_RESULT_BAD_DATA);
    // One light record claims a five-byte name, but only two name bytes follow.
    std::string sCutName = Header("VLF10", 1) + std::string(1, '\x05') + std::string(87, '\0') + "ab";
    EXPECT_EQ(LoadBytes(sCutName), VXC_RESULT_BAD_DATA);
    // The light array stays in the record after this failure, holding the length read, and is
    // freed by the next LoadBytes or TearDown.
    EXPECT_EQ(m_loaded.pLights[0].nNameLength, 5);

    // A missing file or an unwritable path reports LOAD_FAILED, a null path or record reports
    // BAD_PARAMS, and G_FreeVLF accepts null.
    EXPECT_EQ(G_LoadVLF(m_dir.File("missing.vlf").c_str(), &m_loaded), VXC_RESULT_LOAD_FAILED);
    EXPECT_EQ(G_LoadVLF(nullptr, &m_loaded), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_LoadVLF(m_sPath.c_str(), nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_SaveVLF(nullptr, &m_record), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_SaveVLF(m_sPath.c_str(), nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_SaveVLF(m_dir.File("no/folder.vlf").c_str(), &m_record), VXC_RESULT_LOAD_FAILED);
    G_FreeVLF(nullptr, true);
}

TEST_F(VLFFile, SaveWithoutLightArrayWritesOnlyTheHeader) {
    BuildRecord(m_record);
    // The array pointer is set aside and restored below, so TearDown still frees it.
    VX_VLF_LIGHT_TYPE* pLights = m_record.pLights;
    m_record.pLights = nullptr;  // count 2 stays
    ASSERT_EQ(G_SaveVLF(m_sPath.c_str(), &m_record), VXC_RESULT_OK);
    const std::string sFile = vxtest::ReadFileBytes(m_sPath);
    ASSERT_EQ(sFile.size(), 80u);
    EXPECT_EQ(GetI32(sFile, 8), 0);  // so the file loads again
    ASSERT_EQ(G_LoadVLF(m_sPath.c_str(), &m_loaded), VXC_RESULT_OK);
    EXPECT_EQ(m_loaded.nLightCount, 0);
    m_record.pLights = pLights;

    // A light whose name pointer is missing is saved without a name.
    G_GetMemoryManager()->Free(m_record.pLights[0].szName);
    m_record.pLights[0].szName = nullptr;
    ASSERT_EQ(G_SaveVLF(m_sPath.c_str(), &m_record), VXC_RESULT_OK);
    // Both 88-byte records are written, but no name bytes follow either of them.
    EXPECT_EQ(vxtest::ReadFileBytes(m_sPath).size(), 80u + 2 * 88);
}

TEST_F(VLFFile, FreeWithoutNamesLeavesThemToTheirOwner) {
    BuildRecord(m_record);
    char* szName = m_record.pLights[0].szName;
    // With false, the name strings are left alone while the array is released and the record
    // zeroed.
    G_FreeVLF(&m_record, false);
    const VX_VLF_FILE_TYPE zero = {};
    EXPECT_EQ(std::memcmp(&m_record, &zero, sizeof(zero)), 0);
    EXPECT_STREQ(szName, "sun");  // still owned by the caller
    // The test frees the name itself, since G_FreeVLF left it.
    G_GetMemoryManager()->Free(szName);
}

TEST_F(VLFFile, DamagedCopiesFailCleanly) {
    BuildRecord(m_record);
    ASSERT_EQ(G_SaveVLF(m_sPath.c_str(), &m_record), VXC_RESULT_OK);
    // Passes the valid saved bytes, a loader callback and the allowed result codes to
    // LoadDamagedCopies; the callback frees its record after every load, whatever the result.
    scenetest::LoadDamagedCopies(
        vxtest::ReadFileBytes(m_sPath),
        [](const std::string& sFile) {
            VX_VLF_FILE_TYPE r = {};
            const int nResult = G_LoadVLF(sFile.c_str(), &r);
            G_FreeVLF(&r, true);
            return nResult;
        },
        {VXC_RESULT_OK, VXC_RESULT_BAD_DATA, VXC_RESULT_VERSION_MISMATCH, VXC_RESULT_OUT_OF_MEMORY});
}
