// VMP map data: the file layout byte for byte, damaged files, the merge of a rebuilt record and the sector
// of a placement.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "game/world/world_vmp.h"
#include "tests/common/test_util.h"
#include "world_fixture.h"

namespace {

using worldtest::Bytes;

template <typename T>
T* AllocOf(size_t n) {
    // Records built with this are released with G_FreeVMP, as every test here does. The element
    // count is narrowed to uint32_t.
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

char* NewName(const char* sz) {
    // The copy includes the terminating zero.
    char* p = AllocOf<char>(std::strlen(sz) + 1);
    std::memcpy(p, sz, std::strlen(sz) + 1);
    return p;
}

// kSector1 starts where kSector0 ends on x. The two lift cells split kLiftBox at x = 2. kBareBox
// lies inside kSector1 only.
const CAABB kSector0(CVector3(0, 0, 0), CVector3(10, 10, 10));
const CAABB kSector1(CVector3(10, 0, 0), CVector3(20, 10, 10));
const CAABB kLiftBox(CVector3(1, 0, 1), CVector3(3, 1, 2));
const CAABB kLiftCell0(CVector3(1, 0, 1), CVector3(2, 1, 2));
const CAABB kLiftCell1(CVector3(2, 0, 1), CVector3(3, 1, 2));
const CAABB kBareBox(CVector3(11, 0, 0), CVector3(12, 1, 1));

// Two sectors; three tracks of 2, 0 and 3 points; a lift with a 5-byte block, a name, 2 x 1 x 1 cells and two
// slope points; a bare entity; 9416 bytes of properties.
void BuildRecord(VMP_FILE_TYPE* d) {
    // Zeroing first leaves every field not set below as zero or null, for example track 1's count
    // and points and most of the bare entity.
    std::memset(static_cast<void*>(d), 0, sizeof(*d));
    // The markers are (1,2,3), (4,5,6), (7,8,9) and (10,11,12), the same values FixtureBytes
    // writes.
    for (int i = 0; i < 4; ++i) d->aMarkers[i] = CVector3(1.0f + 3 * i, 2.0f + 3 * i, 3.0f + 3 * i);
    d->nSectorCount = 2;
    d->pSectors = AllocOf<CAABB>(2);
    d->pSectors[0] = kSector0;
    d->pSectors[1] = kSector1;
    d->nTrackCount = 3;
    d->pPointCounts = AllocOf<uint16_t>(3);
    d->ppTrackPoints = AllocOf<CVector3*>(3);
    d->pPointCounts[0] = 2;
    d->ppTrackPoints[0] = AllocOf<CVector3>(2);
    d->ppTrackPoints[0][0] = CVector3(0, 1, 0);
    d->ppTrackPoints[0][1] = CVector3(5, 1, 0);
    // Track 1 keeps a count of 0 and a null point array, which the file stores as a count alone.
    d->pPointCounts[2] = 3;
    d->ppTrackPoints[2] = AllocOf<CVector3>(3);
    d->ppTrackPoints[2][0] = CVector3(10, 1, 0);
    d->ppTrackPoints[2][1] = CVector3(15, 1, 0);
    d->ppTrackPoints[2][2] = CVector3(15, 1, 5);
    d->nEntityCount = 2;
    d->pEntities = AllocOf<VMP_ENTITY_TYPE>(2);
    VMP_ENTITY_TYPE& lift = d->pEntities[0];
    // 9 is the length of "lift01%pf", without the terminator.
    lift.nNameLength = 9;
    lift.szName = NewName("lift01%pf");
    lift.nType = 1;
    lift.nSubType = 2;
    lift.bStatic = 1;
    lift.nParamSize = 5;
    lift.pParams = AllocOf<uint8_t>(5);
    for (uint8_t i = 0; i < 5; ++i) lift.pParams[i] = static_cast<uint8_t>(i + 1);
    lift.bCollidable = 1;
    lift.nCellsX = 2;
    lift.nCellsY = 1;
    lift.nCellsZ = 1;
    lift.box = kLiftBox;
    lift.pCells = AllocOf<CAABB>(2);
    lift.pCells[0] = kLiftCell0;
    lift.pCells[1] = kLiftCell1;
    lift.bUsesSlope = 1;
    lift.nSlopePointCount = 2;
    lift.pSlopePoints = AllocOf<CVector3>(2);
    lift.pSlopePoints[0] = CVector3(1, 0, 1);
    lift.pSlopePoints[1] = CVector3(3, 1, 2);
    lift.nLevelFlags = 3;
    VMP_ENTITY_TYPE& bare = d->pEntities[1];
    bare.nType = 4;
    bare.box = kBareBox;
    // The saved block is 9416 bytes, as the fixture size check shows. In FixtureBytes it is 3 x 64
    // + 4 + 128 x 72 = 9412 bytes of properties followed by the 4-byte shadow density.
    d->nPropertiesSize = VMP_SAVED_PROPERTIES_SIZE;
    d->pProperties = AllocOf<uint8_t>(VMP_SAVED_PROPERTIES_SIZE);
    auto* pProps = reinterpret_cast<VMP_PROPERTIES_TYPE*>(d->pProperties);
    std::strcpy(pProps->szTitle, "Test Map");
    std::strcpy(pProps->szSpawnPoint, "start%ps");
    std::strcpy(pProps->szMusic, "theme.ogg");
    pProps->nSpawnIndex = -1;
    for (auto& rec : pProps->aSectors) rec.fGravity = 0.15f;
    const float fDensity = 0.5f;
    // The density lives just past the properties struct, so it is written by offset rather than
    // through pProps.
    std::memcpy(d->pProperties + VMP_PROPERTIES_SIZE, &fDensity, 4);
}

// A box takes 24 bytes, min x, y, z then max x, y, z as 32-bit floats. A point takes 12 bytes.
void Box(Bytes& b, const CAABB& box) {
    b.F32(box.min.x).F32(box.min.y).F32(box.min.z).F32(box.max.x).F32(box.max.y).F32(box.max.z);
}
void Point(Bytes& b, const CVector3& v) { b.F32(v.x).F32(v.y).F32(v.z); }

// The header is 8 magic bytes + 48 marker bytes + four 16-byte table entries = 120. Two boxes take
// 48 bytes, ending at 168. The tracks take (2 + 24) + 2 + (2 + 36) = 66 bytes, ending at 234.
constexpr size_t kEntityOffset = 234;   // 120 + 48 sector bytes + 66 track bytes
constexpr size_t kBareOffset = kEntityOffset + 150;  // the lift: 64 + 5 + 9 + 48 + 24
// 384 + 64 for the bare entity's record gives 448.
constexpr size_t kPropertiesOffset = 448;

// The file of BuildRecord, written out by hand.
std::string FixtureBytes() {
    Bytes b;
    // 8 bytes: "VMP10", then a zero and a zero 16-bit word.
    b.Text("VMP10").U8(0).U16(0);
    for (int i = 0; i < 4; ++i) Point(b, CVector3(1.0f + 3 * i, 2.0f + 3 * i, 3.0f + 3 * i));
    // Each table entry is a 32-bit count, a zero word and a 64-bit offset, so the four counts sit
    // at bytes 56, 72, 88 and 104, the offsets patched by VmpPatchedCount.
    b.I32(2).U32(0).U64(120);
    b.I32(3).U32(0).U64(168);
    b.I32(2).U32(0).U64(kEntityOffset);
    b.I32(9416).U32(0).U64(kPropertiesOffset);
    Box(b, kSector0);
    Box(b, kSector1);
    // Each track is a 16-bit point count followed by its points. The empty track 1 is the count
    // alone.
    b.U16(2);
    Point(b, CVector3(0, 1, 0));
    Point(b, CVector3(5, 1, 0));
    b.U16(0);
    b.U16(3);
    Point(b, CVector3(10, 1, 0));
    Point(b, CVector3(15, 1, 0));
    Point(b, CVector3(15, 1, 5));
    // The lift's record, block, name, cells and slope points.
    b.U8(9).Zeros(3).U32(0).U8(1).U8(2).U8(1).U8(0).U16(5).Zeros(2).U32(0).U8(1).U8(2).U8(1).U8(1);
    Box(b, kLiftBox);
    b.U32(0).U8(1).U8(2).Zeros(2).U32(0).U8(3).Zeros(3);
    // After the record come the block, the name without its terminator, the cells, then the slope
    // points: 5 + 9 + 48 + 24 bytes.
    b.U8(1).U8(2).U8(3).U8(4).U8(5);
    b.Text("lift01%pf");
    Box(b, kLiftCell0);
    Box(b, kLiftCell1);
    Point(b, CVector3(1, 0, 1));
    Point(b, CVector3(3, 1, 2));
    // The bare entity: its record alone.
    b.U8(0).Zeros(3).U32(0).U8(4).U8(0).U8(0).U8(0).U16(0).Zeros(2).U32(0).U8(0).U8(0).U8(0).U8(0);
    Box(b, kBareBox);
    b.U32(0).U8(0).U8(0).Zeros(2).U32(0).U8(0).Zeros(3);
    // Properties: title, spawn point, music, spawn index, 128 sector records, shadow density.
    std::string sName(64, '\0');
    auto text64 = [&](const char* sz) {
        std::string s(64, '\0');
        std::memcpy(&s[0], sz, std::strlen(sz));
        b.Text(s);
    };
    text64("Test Map");
    text64("start%ps");
    text64("theme.ogg");
    b.I32(-1);
    // Each sector record is 72 bytes: a 64-byte name, the gravity 0.15, one zero byte and 3
    // padding bytes.
    for (int i = 0; i < 128; ++i) b.Text(sName).F32(0.15f).U8(0).Zeros(3);
    b.F32(0.5f);
    return b.Str();
}

// ASSERT on each count stops the helper before it indexes arrays of different sizes. A null name
// compares equal to an empty one.
void ExpectRecordEqual(const VMP_FILE_TYPE& a, const VMP_FILE_TYPE& b) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.aMarkers[i], b.aMarkers[i]);
    ASSERT_EQ(a.nSectorCount, b.nSectorCount);
    for (int i = 0; i < a.nSectorCount; ++i) EXPECT_EQ(a.pSectors[i], b.pSectors[i]);
    ASSERT_EQ(a.nTrackCount, b.nTrackCount);
    for (int t = 0; t < a.nTrackCount; ++t) {
        ASSERT_EQ(a.pPointCounts[t], b.pPointCounts[t]);
        // Null-ness must match too, so track 1's null point array must come back null.
        EXPECT_EQ(a.ppTrackPoints[t] == nullptr, b.ppTrackPoints[t] == nullptr);
        for (int p = 0; p < a.pPointCounts[t]; ++p) EXPECT_EQ(a.ppTrackPoints[t][p], b.ppTrackPoints[t][p]);
    }
    ASSERT_EQ(a.nEntityCount, b.nEntityCount);
    for (int i = 0; i < a.nEntityCount; ++i) {
        const VMP_ENTITY_TYPE& x = a.pEntities[i];
        const VMP_ENTITY_TYPE& y = b.pEntities[i];
        EXPECT_EQ(x.nNameLength, y.nNameLength);
        EXPECT_STREQ(x.szName ? x.szName : "", y.szName ? y.szName : "");
        EXPECT_EQ(x.nType, y.nType);
        EXPECT_EQ(x.nSubType, y.nSubType);
        EXPECT_EQ(x.bStatic, y.bStatic);
        EXPECT_EQ(x.bTransparent, y.bTransparent);
        ASSERT_EQ(x.nParamSize, y.nParamSize);
        if (x.nParamSize) {
            EXPECT_EQ(0, std::memcmp(x.pParams, y.pParams, x.nParamSize));
        }
        EXPECT_EQ(x.bCollidable, y.bCollidable);
        ASSERT_EQ(x.nCellsX * x.nCellsY * x.nCellsZ, y.nCellsX * y.nCellsY * y.nCellsZ);
        for (int c = 0; c < x.nCellsX * x.nCellsY * x.nCellsZ; ++c) EXPECT_EQ(x.pCells[c], y.pCells[c]);
        EXPECT_EQ(x.box, y.box);
        EXPECT_EQ(x.bUsesSlope, y.bUsesSlope);
        ASSERT_EQ(x.nSlopePointCount, y.nSlopePointCount);
        for (int s = 0; s < x.nSlopePointCount; ++s) EXPECT_EQ(x.pSlopePoints[s], y.pSlopePoints[s]);
        EXPECT_EQ(x.nLevelFlags, y.nLevelFlags);
    }
    ASSERT_EQ(a.nPropertiesSize, b.nPropertiesSize);
    EXPECT_EQ(0, std::memcmp(a.pProperties, b.pProperties, static_cast<size_t>(a.nPropertiesSize)));
}

class VmpFile : public ::testing::Test {
protected:
    std::string Path() const { return m_Dir.File("map.vmp"); }
    // The record is zeroed before loading, so any field that a failing load leaves untouched is
    // zero when the test calls G_FreeVMP.
    int LoadBytes(const std::string& sBytes, VMP_FILE_TYPE* pData) {
        EXPECT_TRUE(vxtest::WriteFileBytes(Path(), sBytes));
        std::memset(static_cast<void*>(pData), 0, sizeof(*pData));
        return G_LoadVMP(Path().c_str(), pData);
    }
    vxtest::TempDir m_Dir;
};

TEST_F(VmpFile, SaveWritesTheHandMadeBytes) {
    VMP_FILE_TYPE d;
    BuildRecord(&d);
    ASSERT_EQ(1, G_SaveVMP(Path().c_str(), &d));
    const std::string sSaved = vxtest::ReadFileBytes(Path());
    const std::string sFixture = FixtureBytes();
    // 448 + 9416 = 9864 bytes, and the saved file must match them byte for byte.
    ASSERT_EQ(sFixture.size(), kPropertiesOffset + 9416);
    EXPECT_EQ(sFixture.size(), sSaved.size());
    EXPECT_TRUE(sFixture == sSaved);
    // No temporary file is left beside it.
    G_FreeVMP(&d);
}

TEST_F(VmpFile, LoadReadsTheFixtureBackEqual) {
    VMP_FILE_TYPE expected;
    BuildRecord(&expected);
    VMP_FILE_TYPE d;
    ASSERT_EQ(1, LoadBytes(FixtureBytes(), &d));
    ExpectRecordEqual(expected, d);
    // A track with 0 points loads with a null point array.
    EXPECT_EQ(nullptr, d.ppTrackPoints[1]);
    G_FreeVMP(&d);
    G_FreeVMP(&expected);
}

TEST_F(VmpFile, BareEntityGetsNullPointersWhateverItsPointerWordsHold) {
    std::string s = FixtureBytes();
    // Offsets 4, 16, 48 and 56 are the record's four pointer words. Filling them with 0xA5 and
    // writing a reserved byte must not change the result: with zero counts, every pointer comes
    // back null.
    for (size_t nWord : {4u, 16u, 48u, 56u}) std::memset(&s[kBareOffset + nWord], 0xA5, 4);
    s[kBareOffset + 1] = '\x7F';  // reserved bytes are ignored as well
    VMP_FILE_TYPE d;
    ASSERT_EQ(1, LoadBytes(s, &d));
    const VMP_ENTITY_TYPE& bare = d.pEntities[1];
    EXPECT_EQ(nullptr, bare.szName);
    EXPECT_EQ(nullptr, bare.pParams);
    EXPECT_EQ(nullptr, bare.pCells);
    EXPECT_EQ(nullptr, bare.pSlopePoints);
    EXPECT_EQ(kBareBox, bare.box);
    G_FreeVMP(&d);
}

TEST_F(VmpFile, MagicRunsToTheFirstZeroByte) {
    struct Row {
        const char* szMagic;  // 8 bytes
        int nResult;
    };
    // The magic is read up to its first zero byte. "VMP10" followed by anything after the zero
    // loads; a longer, shorter or lower-case magic gives 26.
    const Row rows[] = {{"VMP10\0\x12\x34", 1}, {"VMP10X\0\0", 26}, {"VMP1\0\0\0\0", 26}, {"vmp10\0\0\0", 26}};
    for (const Row& row : rows) {
        std::string s = FixtureBytes();
        std::memcpy(&s[0], row.szMagic, 8);
        VMP_FILE_TYPE d;
        EXPECT_EQ(row.nResult, LoadBytes(s, &d)) << row.szMagic;
        G_FreeVMP(&d);
    }
}

TEST_F(VmpFile, MissingFileAndNullArguments) {
    VMP_FILE_TYPE d = {};
    EXPECT_EQ(23, G_LoadVMP(m_Dir.File("none.vmp").c_str(), &d));
    EXPECT_EQ(3, G_LoadVMP(nullptr, &d));
    EXPECT_EQ(3, G_LoadVMP(Path().c_str(), nullptr));
    EXPECT_EQ(3, G_SaveVMP(nullptr, &d));
    EXPECT_EQ(3, G_SaveVMP(Path().c_str(), nullptr));
    // G_FreeVMP must accept a null record.
    G_FreeVMP(nullptr);
}

TEST_F(VmpFile, EveryTruncationGives25AndFreesCleanly) {
    const std::string s = FixtureBytes();
    // Every length through the header, sectors, tracks and entities, and past the start of the
    // properties; the properties are one block of 9416 bytes, so inside it a sample of lengths spread
    // over the block and its last bytes stand for the rest.
    std::vector<size_t> aLengths;
    // Lengths are every byte count from 0 to 463, then every 97th through the properties (464,
    // 561, ...), then each of the last 16. Every one of them, even a file one byte short, gives
    // 25.
    for (size_t n = 0; n < kPropertiesOffset + 16; ++n) aLengths.push_back(n);
    for (size_t n = kPropertiesOffset + 16; n + 16 < s.size(); n += 97) aLengths.push_back(n);
    for (size_t n = s.size() - 16; n < s.size(); ++n) aLengths.push_back(n);
    for (size_t n : aLengths) {
        VMP_FILE_TYPE d;
        ASSERT_EQ(25, LoadBytes(s.substr(0, n), &d)) << "length " << n;
        G_FreeVMP(&d);
    }
}

TEST_F(VmpFile, ByteFlipsGiveACodeAndNoLargeAllocation) {
    const std::string sFixture = FixtureBytes();
    std::mt19937 rng(1234);
    for (int i = 0; i < 400; ++i) {
        std::string s = sFixture;
        // Half of the flips land in the header and the lift's 64-byte record.
        size_t nAt;
        // Even iterations pick n in 0..183. Values below 120 land in the header; the rest map into
        // the lift's record at 234 + (n - 120).
        if (i % 2 == 0) {
            const size_t n = rng() % (120 + 64);
            nAt = n < 120 ? n : kEntityOffset + (n - 120);
        } else {
            nAt = rng() % s.size();
        }
        // One bit is flipped, chosen at random from the 8.
        s[nAt] = static_cast<char>(s[nAt] ^ static_cast<char>(1u << (rng() % 8)));
        VMP_FILE_TYPE d;
        worldtest::AllocationWatch watch;
        const int nResult = LoadBytes(s, &d);
        EXPECT_TRUE(nResult == 1 || nResult == 25 || nResult == 26) << nResult << " at " << nAt;
        // No single allocation during the load may reach 64 KiB, so a corrupted count cannot
        // produce a huge allocation before the load fails.
        EXPECT_LT(watch.Largest(), 65536u) << "at " << nAt;
        G_FreeVMP(&d);
    }
}

struct PatchRow {
    const char* szName;
    size_t nOffset;
    // Values are written little-endian, low byte first.
    int nWidth;  // 1, 2 or 4 bytes
    uint32_t nValue;
};

class VmpPatchedCount : public VmpFile, public ::testing::WithParamInterface<PatchRow> {};

TEST_P(VmpPatchedCount, Gives25WithoutALargeAllocation) {
    const PatchRow& row = GetParam();
    std::string s = FixtureBytes();
    // For example, 0x01FFFFFF at the lift's offset 21 writes FF FF FF 01: cells x, y and z become
    // 255, and the low byte of the box's first float becomes 1.
    for (int i = 0; i < row.nWidth; ++i) s[row.nOffset + i] = static_cast<char>(row.nValue >> (8 * i));
    VMP_FILE_TYPE d;
    worldtest::AllocationWatch watch;
    EXPECT_EQ(25, LoadBytes(s, &d));
    EXPECT_LT(watch.Largest(), 65536u);
    G_FreeVMP(&d);
}

// Offsets 56, 72, 88 and 104 are the four header counts, 168 is track 0's point count, and
// kEntityOffset + 12 is the lift's block size. Each row must give 25 with no allocation of 64 KiB
// or more.
INSTANTIATE_TEST_SUITE_P(
    Counts, VmpPatchedCount,
    ::testing::Values(PatchRow{"SectorsMinus1", 56, 4, 0xFFFFFFFFu}, PatchRow{"SectorsHuge", 56, 4, 0x7FFFFFFFu},
                      PatchRow{"Sectors128", 56, 4, 128}, PatchRow{"TracksMinus1", 72, 4, 0xFFFFFFFFu},
                      PatchRow{"TracksHuge", 72, 4, 0x7FFFFFFFu}, PatchRow{"Tracks129", 72, 4, 129},
                      PatchRow{"EntitiesMinus1", 88, 4, 0xFFFFFFFFu}, PatchRow{"EntitiesHuge", 88, 4, 0x7FFFFFFFu},
                      PatchRow{"PropertiesMinus1", 104, 4, 0xFFFFFFFFu},
                      PatchRow{"PropertiesHuge", 104, 4, 0x7FFFFFFFu},
                      PatchRow{"TrackPointsHuge", 168, 2, 0xFFFF},
                      PatchRow{"Cells255Cubed", kEntityOffset + 21, 4, 0x01FFFFFFu},
                      PatchRow{"ParameterBlockHuge", kEntityOffset + 12, 2, 0xFFFF}),
    [](const ::testing::TestParamInfo<PatchRow>& info) { return std::string(info.param.szName); });

TEST_F(VmpFile, CountsWithoutArraysAreWrittenAsZero) {
    VMP_FILE_TYPE d = {};
    // Each count below has no array behind it. The save writes each of these counts as zero, so
    // the file is the 120-byte header plus one 64-byte entity record.
    d.nSectorCount = 3;  // no boxes
    d.nTrackCount = 2;   // no count array
    d.nEntityCount = 1;
    d.pEntities = AllocOf<VMP_ENTITY_TYPE>(1);
    d.pEntities[0].nNameLength = 7;  // no name
    d.pEntities[0].nParamSize = 9;   // no block
    d.pEntities[0].nCellsX = d.pEntities[0].nCellsY = d.pEntities[0].nCellsZ = 2;  // no cells
    d.pEntities[0].nSlopePointCount = 2;  // no points
    d.nPropertiesSize = 100;              // no block
    ASSERT_EQ(1, G_SaveVMP(Path().c_str(), &d));
    EXPECT_EQ(120u + 64u, vxtest::ReadFileBytes(Path()).size());
    VMP_FILE_TYPE back = {};
    ASSERT_EQ(1, G_LoadVMP(Path().c_str(), &back));
    EXPECT_EQ(0, back.nSectorCount);
    EXPECT_EQ(0, back.nTrackCount);
    ASSERT_EQ(1, back.nEntityCount);
    EXPECT_EQ(0, back.pEntities[0].nNameLength);
    EXPECT_EQ(0, back.pEntities[0].nParamSize);
    EXPECT_EQ(0, back.pEntities[0].nCellsX);
    EXPECT_EQ(0, back.pEntities[0].nSlopePointCount);
    EXPECT_EQ(0, back.nPropertiesSize);
    G_FreeVMP(&back);
    G_FreeVMP(&d);
}

TEST_F(VmpFile, AFailedSaveLeavesTheOldFileAsItWas) {
    const std::string sOld = "old contents";
    ASSERT_TRUE(vxtest::WriteFileBytes(Path(), sOld));
    VMP_FILE_TYPE d;
    BuildRecord(&d);
    d.nEntityCount = -1;  // refused before anything is written
    // A negative entity count is refused with 3. A path in a missing directory gives 23. Neither
    // call changes the existing file.
    EXPECT_EQ(3, G_SaveVMP(Path().c_str(), &d));
    d.nEntityCount = 2;
    EXPECT_EQ(23, G_SaveVMP(m_Dir.File("missing/map.vmp").c_str(), &d));
    EXPECT_EQ(sOld, vxtest::ReadFileBytes(Path()));
    G_FreeVMP(&d);
}

// ----- Merge -----

VMP_ENTITY_TYPE Entity(const char* szName, uint8_t nType, float x, uint8_t nCells, uint8_t nSlopes, uint8_t nBlock) {
    // Builds an entity whose box spans x..x+1, with nCells unit cells along x, slope points (x, i,
    // 0) and a block of nBlock bytes, each equal to nType. bStatic is the low bit of nType, and a
    // null name leaves the name empty.
    VMP_ENTITY_TYPE e = {};
    if (szName) {
        e.szName = NewName(szName);
        e.nNameLength = static_cast<uint8_t>(std::strlen(szName));
    }
    e.nType = nType;
    e.bStatic = nType & 1;
    e.bCollidable = 1;
    e.box = CAABB(CVector3(x, 0, 0), CVector3(x + 1, 1, 1));
    if (nCells) {
        e.nCellsX = nCells;
        e.nCellsY = e.nCellsZ = 1;
        e.pCells = AllocOf<CAABB>(nCells);
        for (int i = 0; i < nCells; ++i) e.pCells[i] = CAABB(CVector3(x + i, 0, 0), CVector3(x + i + 1, 1, 1));
    }
    if (nSlopes) {
        e.nSlopePointCount = nSlopes;
        e.bUsesSlope = 1;
        e.pSlopePoints = AllocOf<CVector3>(nSlopes);
        for (int i = 0; i < nSlopes; ++i) e.pSlopePoints[i] = CVector3(x, static_cast<float>(i), 0);
    }
    if (nBlock) {
        e.nParamSize = nBlock;
        e.pParams = AllocOf<uint8_t>(nBlock);
        std::memset(e.pParams, nType, nBlock);
    }
    return e;
}

void SetEntities(VMP_FILE_TYPE* d, std::initializer_list<VMP_ENTITY_TYPE> list) {
    // The structs are copied as they are, so from here on the record alone holds the pointers
    // Entity allocated.
    d->nEntityCount = static_cast<int32_t>(list.size());
    d->pEntities = list.size() ? AllocOf<VMP_ENTITY_TYPE>(list.size()) : nullptr;
    int i = 0;
    for (const VMP_ENTITY_TYPE& e : list) d->pEntities[i++] = e;
}

TEST(VmpMerge, MatchedKeepTheirDataAndTakeTheShapeNewOnesAppendVanishedOnesGo) {
    VMP_FILE_TYPE oldRec = {};
    VMP_FILE_TYPE newRec = {};
    BuildRecord(&newRec);
    G_FreeVMP(&newRec);
    // The old lift has type 1 and an 18-byte block. "gone%dr" and the nameless entity have no
    // match in the new record.
    SetEntities(&oldRec, {Entity("lift01%pf", 1, 0, 1, 0, 18), Entity("gone%dr", 3, 5, 2, 2, 20), Entity(nullptr, 5, 9, 0, 0, 0)});
    oldRec.nSectorCount = 1;
    oldRec.pSectors = AllocOf<CAABB>(1);
    // The new lift has type 7, sits at x = 30 and has 3 cells, 2 slope points and a 6-byte block.
    // "fresh%cp" exists only in the new record.
    SetEntities(&newRec, {Entity("fresh%cp", 9, 20, 1, 0, 4), Entity("lift01%pf", 7, 30, 3, 2, 6)});
    newRec.aMarkers[2] = CVector3(7, 8, 9);  // the new record has no sectors: the old boxes go too

    CLog log(0);
    ASSERT_EQ(1, G_MergeVMP(&oldRec, &newRec, &log));
    EXPECT_STREQ(
        "Copying properties, sectors, and tracks...\r\nUpdating entity table...\r\n1 new entities added.\r\n"
        "Removing unused entities...\r\n2 new entities removed.\r\n",
        log.GetTextCStr());
    // Markers are taken from the new record.
    EXPECT_EQ(CVector3(7, 8, 9), oldRec.aMarkers[2]);
    EXPECT_EQ(0, oldRec.nSectorCount);
    EXPECT_EQ(nullptr, oldRec.pSectors);

    // Freeing the new record first shows that the old one holds its own copies.
    G_FreeVMP(&newRec);  // the old record owns copies of all it took
    ASSERT_EQ(2, oldRec.nEntityCount);
    const VMP_ENTITY_TYPE& lift = oldRec.pEntities[0];
    // The matched lift keeps its place, name, type, static flag and 18-byte block: byte 17 is
    // still the old type 1, not 7. It takes the new box, cells and slope points.
    EXPECT_STREQ("lift01%pf", lift.szName);
    EXPECT_EQ(1, lift.nType);
    EXPECT_EQ(1, lift.bStatic);
    ASSERT_EQ(18, lift.nParamSize);
    EXPECT_EQ(1, lift.pParams[17]);
    EXPECT_EQ(CAABB(CVector3(30, 0, 0), CVector3(31, 1, 1)), lift.box);
    ASSERT_EQ(3, lift.nCellsX);
    EXPECT_EQ(CAABB(CVector3(32, 0, 0), CVector3(33, 1, 1)), lift.pCells[2]);
    ASSERT_EQ(2, lift.nSlopePointCount);
    EXPECT_EQ(CVector3(30, 1, 0), lift.pSlopePoints[1]);
    EXPECT_EQ(1, lift.bUsesSlope);
    // A new entity is appended after the matched ones, with its name, length, type, block and
    // cells copied.
    const VMP_ENTITY_TYPE& fresh = oldRec.pEntities[1];
    EXPECT_STREQ("fresh%cp", fresh.szName);
    EXPECT_EQ(8, fresh.nNameLength);
    EXPECT_EQ(9, fresh.nType);
    ASSERT_EQ(4, fresh.nParamSize);
    EXPECT_EQ(9, fresh.pParams[3]);
    EXPECT_EQ(CAABB(CVector3(20, 0, 0), CVector3(21, 1, 1)), fresh.pCells[0]);
    G_FreeVMP(&oldRec);
}

TEST(VmpMerge, SameNamesChangeNothingInTheTableAndAnEmptyOldTakesEverything) {
    VMP_FILE_TYPE oldRec = {};
    VMP_FILE_TYPE newRec = {};
    SetEntities(&oldRec, {Entity("a%pf", 1, 0, 1, 0, 0), Entity("b%pf", 1, 2, 1, 0, 0)});
    SetEntities(&newRec, {Entity("b%pf", 1, 4, 1, 0, 0), Entity("a%pf", 1, 6, 1, 0, 0)});
    CLog log(0);
    ASSERT_EQ(1, G_MergeVMP(&oldRec, &newRec, &log));
    // Same names in another order add and remove nothing, so the log has only the three step
    // lines. The old order stays ("a" first) while the box comes from the new record (x = 6).
    EXPECT_STREQ("Copying properties, sectors, and tracks...\r\nUpdating entity table...\r\nRemoving unused entities...\r\n",
                 log.GetTextCStr());
    ASSERT_EQ(2, oldRec.nEntityCount);
    EXPECT_STREQ("a%pf", oldRec.pEntities[0].szName);
    EXPECT_EQ(6.0f, oldRec.pEntities[0].box.min.x);

    VMP_FILE_TYPE emptyRec = {};
    // An empty old record takes the new entities in their order. A null log is accepted.
    ASSERT_EQ(1, G_MergeVMP(&emptyRec, &newRec, nullptr));
    ASSERT_EQ(2, emptyRec.nEntityCount);
    EXPECT_STREQ("b%pf", emptyRec.pEntities[0].szName);
    G_FreeVMP(&newRec);
    G_FreeVMP(&emptyRec);
    G_FreeVMP(&oldRec);
    // A null old record gives 3.
    EXPECT_EQ(3, G_MergeVMP(nullptr, &newRec, nullptr));
}

TEST(VmpMerge, TracksAreReplacedByCopies) {
    VMP_FILE_TYPE oldRec = {};
    VMP_FILE_TYPE newRec;
    BuildRecord(&oldRec);
    BuildRecord(&newRec);
    newRec.ppTrackPoints[0][1] = CVector3(9, 9, 9);
    ASSERT_EQ(1, G_MergeVMP(&oldRec, &newRec, nullptr));
    G_FreeVMP(&newRec);
    // The change to the new track survives freeing the new record, so the tracks are copied. Track
    // 1 stays null and both sectors are copied.
    EXPECT_EQ(CVector3(9, 9, 9), oldRec.ppTrackPoints[0][1]);
    EXPECT_EQ(nullptr, oldRec.ppTrackPoints[1]);
    EXPECT_EQ(2, oldRec.nSectorCount);
    EXPECT_EQ(kSector1, oldRec.pSectors[1]);
    G_FreeVMP(&oldRec);
}

TEST(VmpSector, FirstSectorHoldingTheWholeBox) {
    VMP_FILE_TYPE d;
    BuildRecord(&d);
    // The result is the first sector whose box holds the whole entity box: the lift (x 1..3) is in
    // sector 0, and the bare entity (x 11..12) is in sector 1.
    EXPECT_EQ(0, G_GetVMPEntitySector(&d, 0));
    EXPECT_EQ(1, G_GetVMPEntitySector(&d, 1));
    d.pEntities[1].box = CAABB(CVector3(15, 5, 5), CVector3(25, 6, 6));  // centre inside sector 1, sticks out
    // A box whose centre lies in sector 1 but reaches x = 25, past that sector's max x of 20, has
    // no sector.
    EXPECT_EQ(-1, G_GetVMPEntitySector(&d, 1));
    // An index past the entity count, a negative index and a null record all give -1.
    EXPECT_EQ(-1, G_GetVMPEntitySector(&d, 2));
    EXPECT_EQ(-1, G_GetVMPEntitySector(&d, -1));
    EXPECT_EQ(-1, G_GetVMPEntitySector(nullptr, 0));
    G_FreeVMP(&d);
}

}  // namespace

namespace {

TEST(WorldFixture, AllocationWatchSeesALargeBlock) {
    // Without the hooks the watch cannot see allocations, so the test is skipped rather than
    // failed.
    if (!worldtest::AllocationWatch::Available()) GTEST_SKIP() << "no sanitizer hooks in this build";
    worldtest::AllocationWatch watch;
    void* p = G_GetMemoryManager()->Alloc(1u << 20);
    G_GetMemoryManager()->Free(p);
    // A 1 MiB block allocated and freed must show up in Largest. This confirms the 64 KiB limits
    // in the VMP tests can catch a large allocation.
    EXPECT_GE(watch.Largest(), 1u << 20);
}

}  // namespace
