/*
 * Checks loading, saving and freeing of VXM material files in several layout versions. A version
 * table gives each layout's magic, header size and material record size. MaterialRecord builds one
 * newest-layout record, and VxmFile cuts it to the version's length, adds only the slot texts
 * whose length byte lies inside that cut, and appends two objects when the header carries an
 * object count. The fixture writes bytes to a temporary file and loads them. Saving writes the
 * newest layout from every listed version, and round trips are checked through a second load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/scene/vx_vxm.h"
#include "tests/common/test_util.h"
#include "tests/engine/scene_test_util.h"

using scenetest::ByteBuilder;
using scenetest::GetI32;

namespace {

// One row per layout: a label for traces, the eight magic bytes, and the header and per-material
// record sizes that VxmFile uses to shape the file.
struct VERSION_TYPE {
    const char* szName;
    std::string sMagic;  // eight bytes
    size_t nHeaderBytes;
    size_t nRecordBytes;
};

// The two shifted-magic rows still load with the 1.0 layout: 16-byte header, 288-byte records and
// no objects.
const VERSION_TYPE kVersions[] = {
    {"1.0", std::string("VXM10\0\0\0", 8), 16, 288},
    {"1.0 with the magic one byte late", std::string("xVXM12\0\0", 8), 16, 288},
    {"1.0 with the magic two bytes late", std::string("abVXM\0\0\0", 8), 16, 288},
    {"1.1", std::string("VXM11\0\0\0", 8), 24, 288},
    {"1.2", std::string("VXM12\0\0\0", 8), 24, 364},
    {"1.3", std::string("VXM13\0\0\0", 8), 24, 372},
};

// The texts of the material's five slots (name, then the four layers' textures).
const char* const kSlotTexts[5] = {"box01", "stone.tga", "", "moss.tga", ""};
// Offsets inside the record of layers 0 to 3's text length bytes; the name's length sits at offset
// 0. A slot's text is written only if its offset is below the record size, so 288-byte records
// carry only the name and layers 0 and 1.
const size_t kLayerOffsets[4] = {44, 152, 288, 324};

// A full 372-byte material record with distinct values; older versions use its leading part.
std::string MaterialRecord() {
    ByteBuilder b;
    // Name length 5 with padding, colour 0.1-0.4, specular 0.5-0.8 and shininess 16 fill bytes 0
    // to 43.
    b.U8(5).Zeros(7).F32s({0.1f, 0.2f, 0.3f, 0.4f}).F32s({0.5f, 0.6f, 0.7f, 0.8f}).F32(16);
    // Each layer takes 36 bytes: its text length and seven padding bytes, then three and four
    // floats counting up from f. Layer 0 (f = 10) thus has map value [2] = 12 and its last float =
    // 16.
    auto layer = [&b](const char* szTexture, float f) {
        b.U8(static_cast<uint8_t>(std::strlen(szTexture))).Zeros(7).F32s({f, f + 1, f + 2}).F32s({f + 3, f + 4, f + 5, f + 6});
    };
    // Each motion block takes 72 bytes: flags, sixteen floats stepping by 0.5 from f, and flag
    // bytes 1,0,1,0. Block 0's last float is 100 + 15*0.5 = 107.5, the scale step the test reads.
    auto motion = [&b](uint32_t nFlags, float f) {
        b.I32(static_cast<int32_t>(nFlags));
        for (int i = 0; i < 16; ++i) b.F32(f + i * 0.5f);
        b.U8(1).U8(0).U8(1).U8(0);
    };
    layer(kSlotTexts[1], 10);
    motion(0x49, 100);
    layer(kSlotTexts[2], 20);
    motion(0x1FF, 200);
    // At offset 260: environment mode 4, material flags 0x600, four floats ending in the fade step
    // 0.05, and the two-sided flag padded to byte 288.
    b.I32(4).I32(0x600).F32s({0.5f, 0.1f, 0.9f, 0.05f}).U8(1).Zeros(3);
    layer(kSlotTexts[3], 30);
    layer(kSlotTexts[4], 40);
    // At offset 360: the terrain style flag with padding, then terrain offset 0.25 and scale 2.
    b.U8(1).Zeros(3).F32(0.25f).F32(2.0f);
    EXPECT_EQ(b.Size(), 372u);
    return b.Str();
}

// A file of one material (and, from version 1.1 on, two objects) in the given version's layout.
std::string VxmFile(const VERSION_TYPE& v) {
    // Older versions take a prefix of the same record, so shared fields sit at the same offsets
    // and the cut tail is expected to load as zero.
    std::string sRecord = MaterialRecord().substr(0, v.nRecordBytes);
    ByteBuilder b;
    // Magic, material count 1 and four zeros; the 24-byte header adds object count 2 and four more
    // zeros.
    b.Text(v.sMagic).I32(1).Zeros(4);
    if (v.nHeaderBytes == 24) b.I32(2).Zeros(4);
    b.Text(sRecord);
    // Texts follow the record unterminated in slot order, and an empty text adds no bytes.
    for (int k = 0; k < 5; ++k) {
        const size_t nLengthAt = k == 0 ? 0 : kLayerOffsets[k - 1];
        if (nLengthAt < v.nRecordBytes) b.Text(kSlotTexts[k]);
    }
    if (v.nHeaderBytes == 24) {
        // Each object takes 24 bytes (name length with padding, shadow mode, three shadow-adjust
        // floats), followed by its name text.
        b.U8(5).Zeros(7).I32(2).F32s({0.1f, 0.2f, 0.3f}).Text("box01");
        b.U8(0).Zeros(7).I32(0).F32s({0, 0, 0});  // an object without a name
    }
    return b.Str();
}

// Byte image of a material with its text pointers cleared, for whole-record comparisons.
std::string NumbersOf(const VX_VXM_MATERIAL_TYPE& m) {
    VX_VXM_MATERIAL_TYPE copy;
    std::memcpy(&copy, &m, sizeof(copy));
    copy.name.szText = nullptr;
    for (VX_VXM_LAYER_TYPE& l : copy.aLayers) l.texture.szText = nullptr;
    return std::string(reinterpret_cast<const char*>(&copy), sizeof(copy));
}

void ExpectSameRecords(const VX_VXM_FILE_TYPE& a, const VX_VXM_FILE_TYPE& b) {
    // ASSERT stops the comparison when the counts differ, so the loops never index past a shorter
    // array.
    ASSERT_EQ(a.nMaterialCount, b.nMaterialCount);
    ASSERT_EQ(a.nObjectCount, b.nObjectCount);
    for (int i = 0; i < a.nMaterialCount; ++i) {
        EXPECT_EQ(NumbersOf(a.pMaterials[i]), NumbersOf(b.pMaterials[i])) << "material " << i;
        EXPECT_STREQ(a.pMaterials[i].name.szText, b.pMaterials[i].name.szText);
        for (int k = 0; k < 4; ++k)
            EXPECT_STREQ(a.pMaterials[i].aLayers[k].texture.szText, b.pMaterials[i].aLayers[k].texture.szText);
    }
    for (int i = 0; i < a.nObjectCount; ++i) {
        const VX_VXM_OBJECT_TYPE &x = a.pObjects[i], &y = b.pObjects[i];
        EXPECT_EQ(x.name.nLength, y.name.nLength);
        EXPECT_STREQ(x.name.szText, y.name.szText);
        EXPECT_EQ(x.nShadowMode, y.nShadowMode);
        // The shadow-adjust floats are compared bitwise.
        EXPECT_EQ(std::memcmp(x.fShadowAdjust, y.fShadowAdjust, sizeof(x.fShadowAdjust)), 0);
    }
}

class VXMFile : public testing::Test {
protected:
    void TearDown() override {
        G_FreeVXM(&m_record);
        G_FreeVXM(&m_again);
    }
    // Frees the target first so one record can be reused across versions in a loop.
    int LoadBytes(const std::string& sBytes, VX_VXM_FILE_TYPE* pRecord) {
        G_FreeVXM(pRecord);
        EXPECT_TRUE(vxtest::WriteFileBytes(m_sPath, sBytes));
        return G_LoadVXM(m_sPath.c_str(), pRecord);
    }

    vxtest::TempDir m_dir;
    std::string m_sPath = m_dir.File("map.vxm");
    VX_VXM_FILE_TYPE m_record = {};
    VX_VXM_FILE_TYPE m_again = {};
};

}  // namespace

TEST_F(VXMFile, EveryVersionLoads) {
    for (const VERSION_TYPE& v : kVersions) {
        SCOPED_TRACE(v.szName);
        ASSERT_EQ(LoadBytes(VxmFile(v), &m_record), VXC_RESULT_OK);
        // Only six magic bytes are compared; for the shifted rows these are the file's raw first
        // bytes, kept as read.
        EXPECT_EQ(std::memcmp(m_record.szMagic, v.sMagic.data(), 6), 0);
        ASSERT_EQ(m_record.nMaterialCount, 1);
        const VX_VXM_MATERIAL_TYPE& m = m_record.pMaterials[0];
        EXPECT_STREQ(m.name.szText, "box01");
        EXPECT_EQ(m.fColor[3], 0.4f);
        EXPECT_EQ(m.fSpecular[0], 0.5f);
        EXPECT_EQ(m.fShininess, 16.0f);
        EXPECT_EQ(m.aLayers[0].texture.nLength, 9);
        EXPECT_STREQ(m.aLayers[0].texture.szText, "stone.tga");
        EXPECT_EQ(m.aLayers[0].fMapValues[2], 12.0f);
        EXPECT_EQ(m.aLayers[0].fTilingV, 16.0f);
        EXPECT_EQ(m.aLayers[1].texture.nLength, 0);  // no text: no pointer
        EXPECT_EQ(m.aLayers[1].texture.szText, nullptr);
        EXPECT_EQ(m.aLayers[1].fOffsetU, 23.0f);
        EXPECT_EQ(m.aMotion[0].nFlags, 0x49u);
        EXPECT_EQ(m.aMotion[0].fScaleStep, 107.5f);
        EXPECT_EQ(m.aMotion[1].bOffsetReversing, 1);
        EXPECT_EQ(m.aMotion[1].bRotationReversing, 0);
        EXPECT_EQ(m.nTexEnvMode, VX_VXM_TEXENV_ADD);
        EXPECT_EQ(m.nFlags, 0x600u);
        EXPECT_EQ(m.fFadeStep, 0.05f);
        EXPECT_EQ(m.bTwoSided, 1);

        // Layers 2 and 3 and the terrain style lie past byte 288, so shorter records leave them
        // zero; terrain offset and scale need all 372 bytes.
        const bool bLayers23 = v.nRecordBytes >= 364;
        EXPECT_EQ(m.aLayers[2].texture.szText != nullptr, bLayers23);
        if (bLayers23) {
            EXPECT_STREQ(m.aLayers[2].texture.szText, "moss.tga");
        }
        EXPECT_EQ(m.aLayers[2].fMapValues[0], bLayers23 ? 30.0f : 0.0f);
        EXPECT_EQ(m.aLayers[3].fTilingV, bLayers23 ? 46.0f : 0.0f);
        EXPECT_EQ(m.nTerrainStyle, bLayers23 ? 1 : 0);
        EXPECT_EQ(m.fTerrainOffset, v.nRecordBytes == 372 ? 0.25f : 0.0f);
        EXPECT_EQ(m.fTerrainScale, v.nRecordBytes == 372 ? 2.0f : 0.0f);

        // A 16-byte header carries no object count, so no objects load.
        if (v.nHeaderBytes == 16) {
            EXPECT_EQ(m_record.nObjectCount, 0);
            EXPECT_EQ(m_record.pObjects, nullptr);
        } else {
            ASSERT_EQ(m_record.nObjectCount, 2);
            EXPECT_STREQ(m_record.pObjects[0].name.szText, "box01");
            EXPECT_EQ(m_record.pObjects[0].nShadowMode, 2);
            EXPECT_EQ(m_record.pObjects[0].fShadowAdjust[2], 0.3f);
            EXPECT_EQ(m_record.pObjects[1].name.nLength, 0);
            // The second object's zero-length name loads as a null pointer.
            EXPECT_EQ(m_record.pObjects[1].name.szText, nullptr);
        }
    }
}

TEST_F(VXMFile, SaveWritesTheNewestVersionAndLoadsBackEqual) {
    for (const VERSION_TYPE& v : kVersions) {
        SCOPED_TRACE(v.szName);
        ASSERT_EQ(LoadBytes(VxmFile(v), &m_record), VXC_RESULT_OK);
        const std::string sSaved = m_dir.File("saved.vxm");
        ASSERT_EQ(G_SaveVXM(sSaved.c_str(), &m_record), VXC_RESULT_OK);
        EXPECT_EQ(std::memcmp(m_record.szMagic, "VXM13", 6), 0);  // stamped into the caller's record

        const std::string sFile = vxtest::ReadFileBytes(sSaved);
        EXPECT_EQ(sFile.substr(0, 6), std::string("VXM13\0", 6));
        EXPECT_EQ(GetI32(sFile, 8), 1);
        // The object count sits at offset 16 of the 24-byte header.
        EXPECT_EQ(GetI32(sFile, 16), m_record.nObjectCount);
        // The texts are name 5 + stone.tga 9 + moss.tga 8 when the source reached layers 2 and 3;
        // objects add 24 bytes each plus the first one's five-byte name. For 1.3: 24 + 372 + 22 +
        // 53 = 471.
        size_t nTexts = 5 + 9 + (v.nRecordBytes >= 364 ? 8 : 0);
        size_t nObjects = v.nHeaderBytes == 24 ? 2 * 24 + 5 : 0;
        EXPECT_EQ(sFile.size(), 24 + 372 + nTexts + nObjects);
        // The texts follow their record, in slot order, without terminators.
        EXPECT_EQ(sFile.substr(24 + 372, 14), "box01stone.tga");

        // A file of the newest version, whose reserved words are zero, is written back byte for byte.
        if (v.nRecordBytes == 372) {
            EXPECT_EQ(sFile, VxmFile(v));
        }

        G_FreeVXM(&m_again);
        // Reloading the saved file must give the same numbers and texts as the record it came
        // from.
        ASSERT_EQ(G_LoadVXM(sSaved.c_str(), &m_again), VXC_RESULT_OK);
        ExpectSameRecords(m_record, m_again);
    }
}

TEST_F(VXMFile, SaveWritesMissingArraysAndTextsAsEmpty) {
    // kVersions[5] is the 1.3 layout.
    ASSERT_EQ(LoadBytes(VxmFile(kVersions[5]), &m_record), VXC_RESULT_OK);
    VX_VXM_MATERIAL_TYPE& m = m_record.pMaterials[0];
    G_GetMemoryManager()->Free(m.aLayers[0].texture.szText);
    m.aLayers[0].texture.szText = nullptr;  // length 9 stays
    G_GetMemoryManager()->Free(m_record.pObjects[0].name.szText);
    G_GetMemoryManager()->Free(m_record.pObjects);
    m_record.pObjects = nullptr;  // count 2 stays
    const std::string sSaved = m_dir.File("holes.vxm");
    ASSERT_EQ(G_SaveVXM(sSaved.c_str(), &m_record), VXC_RESULT_OK);
    ASSERT_EQ(G_LoadVXM(sSaved.c_str(), &m_again), VXC_RESULT_OK);
    // A missing object array saves as zero objects, and a null text as an empty one, whatever the
    // stored counts say.
    EXPECT_EQ(m_again.nObjectCount, 0);
    EXPECT_EQ(m_again.pMaterials[0].aLayers[0].texture.nLength, 0);
    EXPECT_EQ(m_again.pMaterials[0].aLayers[0].texture.szText, nullptr);
    EXPECT_STREQ(m_again.pMaterials[0].aLayers[2].texture.szText, "moss.tga");

    m_record.nObjectCount = 0;
    G_GetMemoryManager()->Free(m.name.szText);
    G_FreeVXM(&m_again);
    VX_VXM_FILE_TYPE empty = {};
    empty.nMaterialCount = 4;  // but no array
    ASSERT_EQ(G_SaveVXM(sSaved.c_str(), &empty), VXC_RESULT_OK);
    // With no material array, only the 24-byte header is written.
    EXPECT_EQ(vxtest::ReadFileBytes(sSaved).size(), 24u);
    // Nulling the pointer freed above keeps TearDown's G_FreeVXM from releasing it again.
    m.name.szText = nullptr;
}

TEST_F(VXMFile, BadFilesGiveTheirCodes) {
    struct Case {
        const char* szName;
        std::string sBytes;
        int nResult;
    };
    // Newest-layout headers with a negative material count, a negative object count, or a million
    // materials in a file that holds none.
    ByteBuilder negative;
    negative.Text(std::string("VXM13\0\0\0", 8)).I32(-1).Zeros(4).I32(0).Zeros(4);
    ByteBuilder negativeObjects;
    negativeObjects.Text(std::string("VXM13\0\0\0", 8)).I32(0).Zeros(4).I32(-3).Zeros(4);
    ByteBuilder tooMany;
    tooMany.Text(std::string("VXM13\0\0\0", 8)).I32(1000000).Zeros(4).I32(0).Zeros(4);
    // kVersions[3] is 1.1. Dropping the last object's 24 bytes and three of the first object's
    // five name bytes leaves that name incomplete.
    std::string sNoObjectName = VxmFile(kVersions[3]);
    sNoObjectName.resize(sNoObjectName.size() - 24 - 3);  // the first object's name is cut short
    const Case aCases[] = {
        {"fewer than six bytes", "VXM1", VXC_RESULT_BAD_DATA},
        {"no magic in the first five bytes", std::string("ABCVX") + "M13" + std::string(16, '\0'), VXC_RESULT_VERSION_MISMATCH},
        {"header cut short", std::string("VXM13\0\0\0", 8) + std::string(8, '\0'), VXC_RESULT_BAD_DATA},
        {"negative material count", negative.Str(), VXC_RESULT_BAD_DATA},
        {"negative object count", negativeObjects.Str(), VXC_RESULT_BAD_DATA},
        {"more materials than the file holds", tooMany.Str(), VXC_RESULT_BAD_DATA},
        {"object name cut short", sNoObjectName, VXC_RESULT_BAD_DATA},
    };
    // LoadBytes frees the record before each row, so every case starts empty.
    for (const Case& c : aCases) EXPECT_EQ(LoadBytes(c.sBytes, &m_record), c.nResult) << c.szName;
    G_FreeVXM(&m_record);  // a load starts by zeroing the record
    // A missing file or an unwritable path reports LOAD_FAILED, and null arguments report
    // BAD_PARAMS.
    EXPECT_EQ(G_LoadVXM(m_dir.File("missing.vxm").c_str(), &m_record), VXC_RESULT_LOAD_FAILED);
    EXPECT_EQ(G_LoadVXM(nullptr, &m_record), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_LoadVXM(m_sPath.c_str(), nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_SaveVXM(nullptr, &m_record), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_SaveVXM(m_sPath.c_str(), nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_SaveVXM(m_dir.File("no/folder.vxm").c_str(), &m_record), VXC_RESULT_LOAD_FAILED);
    // G_FreeVXM accepts a null record.
    G_FreeVXM(nullptr);

    // A failure half-way leaves a record that frees cleanly and ends all zero.
    EXPECT_EQ(LoadBytes(sNoObjectName, &m_record), VXC_RESULT_BAD_DATA);
    // Materials read before the failure stay in the record until it is freed.
    EXPECT_STREQ(m_record.pMaterials[0].name.szText, "box01");
    G_FreeVXM(&m_record);
    const VX_VXM_FILE_TYPE zero = {};
    EXPECT_EQ(std::memcmp(&m_record, &zero, sizeof(zero)), 0);
}

TEST_F(VXMFile, DamagedCopiesFailCleanly) {
    // The newest layout, and the oldest with its shorter header and no objects.
    for (const VERSION_TYPE* pVersion : {&kVersions[5], &kVersions[0]}) {
        SCOPED_TRACE(pVersion->szName);
        // Each layout's valid file goes to LoadDamagedCopies with a callback that frees its record
        // after every load, whatever the code.
        scenetest::LoadDamagedCopies(
            VxmFile(*pVersion),
            [](const std::string& sFile) {
                VX_VXM_FILE_TYPE r = {};
                const int nResult = G_LoadVXM(sFile.c_str(), &r);
                G_FreeVXM(&r);
                return nResult;
            },
            {VXC_RESULT_OK, VXC_RESULT_BAD_DATA, VXC_RESULT_VERSION_MISMATCH, VXC_RESULT_OUT_OF_MEMORY});
    }
}
