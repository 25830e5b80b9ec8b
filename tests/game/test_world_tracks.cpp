// Tracks: placing and moving positions, end clamps, direction codes, the turn table and the map geometry
// taken from map data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/vxc_memory.h"
#include "game/world/world_map.h"

namespace {

// Allocates n elements of T through the engine memory manager for the map data that Build frees.
template <typename T>
T* AllocOf(size_t n) {
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

// A map whose geometry has the given tracks (track 0 first); one sector per track after the first.
class TrackMap : public ::testing::Test {
protected:
    // Copies each track's points into new arrays, leaving an empty track with no point array. It
    // adds one sector per track after track 0, with sector s spanning x from 100·s to 100·s + 100.
    void Build(const std::vector<std::vector<CVector3>>& tracks) {
        VMP_FILE_TYPE d = {};
        d.nTrackCount = static_cast<int32_t>(tracks.size());
        d.pPointCounts = AllocOf<uint16_t>(tracks.size());
        d.ppTrackPoints = AllocOf<CVector3*>(tracks.size());
        for (size_t t = 0; t < tracks.size(); ++t) {
            d.pPointCounts[t] = static_cast<uint16_t>(tracks[t].size());
            if (tracks[t].empty()) continue;
            d.ppTrackPoints[t] = AllocOf<CVector3>(tracks[t].size());
            for (size_t p = 0; p < tracks[t].size(); ++p) d.ppTrackPoints[t][p] = tracks[t][p];
        }
        // Track argument n addresses track n + 1 and -1 addresses track 0, as the PlaceOnTrack
        // tests show. So the sector count is the track count minus one.
        d.nSectorCount = static_cast<int32_t>(tracks.size()) - 1;
        if (d.nSectorCount > 0) {
            d.pSectors = AllocOf<CAABB>(static_cast<size_t>(d.nSectorCount));
            for (int s = 0; s < d.nSectorCount; ++s)
                d.pSectors[s] = CAABB(CVector3(100.0f * s, -50, -50), CVector3(100.0f * s + 100, 50, 50));
        }
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        G_FreeVMP(&d);  // the map keeps copies
    }
    std::unique_ptr<CGameMap> m_pMap = std::make_unique<CGameMap>();
};

// Ten along +x, then ten along +z, with the corner at (10, 0, 10).
const std::vector<CVector3> kCorner = {CVector3(0, 0, 0), CVector3(10, 0, 0), CVector3(10, 0, 10)};

// From x = 8, a 5 step uses 2 to reach the corner and carries the remaining 3 along +z, to (10, 2,
// 3). The height 2 is never touched.
TEST_F(TrackMap, AdvanceCrossesASegmentEndAndKeepsTheHeight) {
    Build({kCorner});
    TRACK_POINT_TYPE tp = {0, 1, CVector3(8, 2, 0), CVector3(1, 0, 0)};
    ASSERT_EQ(1, m_pMap->M_AdvanceOnTrack(&tp, 5.0f, 0));
    EXPECT_EQ(1, tp.nStart);
    EXPECT_EQ(2, tp.nEnd);
    EXPECT_FLOAT_EQ(10.0f, tp.vPosition.x);
    EXPECT_FLOAT_EQ(2.0f, tp.vPosition.y);
    EXPECT_FLOAT_EQ(3.0f, tp.vPosition.z);
    EXPECT_EQ(CVector3(0, 0, 1), tp.vDirection);
}

// Going forward, the position clamps at the last point and keeps segment 1. Going back 100, it
// clamps at the first point and takes segment 0's direction.
TEST_F(TrackMap, AdvanceStopsOnBothEnds) {
    Build({kCorner});
    TRACK_POINT_TYPE tp = {1, 2, CVector3(10, 2, 8), CVector3(0, 0, 1)};
    m_pMap->M_AdvanceOnTrack(&tp, 50.0f, 0);
    EXPECT_EQ(CVector3(10, 2, 10), tp.vPosition);
    EXPECT_EQ(1, tp.nStart);
    m_pMap->M_AdvanceOnTrack(&tp, -100.0f, 0);
    EXPECT_EQ(CVector3(0, 2, 0), tp.vPosition);
    EXPECT_EQ(0, tp.nStart);
    EXPECT_EQ(CVector3(1, 0, 0), tp.vDirection);
}

// The first segment is only about 0.94 long (sqrt(0.64 + 0.25)).
TEST_F(TrackMap, ShortSegmentsNeverReportAPass) {
    Build({{CVector3(0, 0, 0), CVector3(0.8f, 0, 0.5f), CVector3(5, 0, 5)}});
    TRACK_POINT_TYPE tp;
    m_pMap->M_FindTrackPoint(&tp, CVector3(0, 0, 0), 0);
    ASSERT_EQ(0, tp.nStart);
    m_pMap->M_AdvanceOnTrack(&tp, 3.0f, 0);
    EXPECT_EQ(0, tp.nStart);  // moved on along the line beyond the segment's end
    EXPECT_GT(tp.vPosition.x, 0.8f);
}

// (10, 3, 4) is equally near both segments at the shared point, and segment 1 wins. The height is
// kept while the z offset is dropped.
TEST_F(TrackMap, FindPicksTheSegmentTowardsTheHigherIndexOnATie) {
    Build({{CVector3(0, 0, 0), CVector3(10, 0, 0), CVector3(20, 0, 0)}});
    TRACK_POINT_TYPE tp;
    m_pMap->M_FindTrackPoint(&tp, CVector3(10, 3, 4), 0);
    EXPECT_EQ(1, tp.nStart);
    EXPECT_EQ(CVector3(10, 3, 0), tp.vPosition);
    m_pMap->M_FindTrackPoint(&tp, CVector3(7, 1, -2), 0);
    EXPECT_EQ(0, tp.nStart);
    EXPECT_EQ(CVector3(7, 1, 0), tp.vPosition);
    m_pMap->M_FindTrackPoint(&tp, CVector3(25, 0, 0), 0);
    EXPECT_EQ(1, tp.nStart);
    EXPECT_EQ(CVector3(25, 0, 0), tp.vPosition);  // the projection is not clamped
}

// Argument 0 is the one-point track, 1 the empty track, and 2 would be a fourth track. -2 and a
// null position are refused, and pos keeps its zeroes.
TEST_F(TrackMap, PlaceNeedsATrackOfTwoPoints) {
    Build({kCorner, {CVector3(1, 1, 1)}, {}});
    TRACK_POSITION_TYPE pos = {};
    EXPECT_EQ(3, m_pMap->PlaceOnTrack(CVector3(0, 0, 0), 3.0f, &pos, 0));   // one point
    EXPECT_EQ(3, m_pMap->PlaceOnTrack(CVector3(0, 0, 0), 3.0f, &pos, 1));   // none
    EXPECT_EQ(3, m_pMap->PlaceOnTrack(CVector3(0, 0, 0), 3.0f, &pos, 2));   // beyond the tracks
    EXPECT_EQ(3, m_pMap->PlaceOnTrack(CVector3(0, 0, 0), 3.0f, &pos, -2));
    EXPECT_EQ(3, m_pMap->PlaceOnTrack(CVector3(0, 0, 0), 3.0f, nullptr, -1));
    EXPECT_EQ(0, pos.nTrack);
    // (8, 2, 1) projects to (8, 2, 0). Looking 3 ahead uses 2 to the corner and 1 along +z, to
    // (10, 2, 1). The offset (2, 0, 1) gives the heading atan2(1, 2).
    ASSERT_EQ(1, m_pMap->PlaceOnTrack(CVector3(8, 2, 1), 3.0f, &pos, -1));
    EXPECT_EQ(0, pos.nTrack);
    EXPECT_EQ(CVector3(8, 2, 0), pos.current.vPosition);
    EXPECT_EQ(CVector3(10, 2, 1), pos.ahead.vPosition);
    EXPECT_FLOAT_EQ(3.0f, pos.fLookAhead);
    EXPECT_NEAR(std::atan2(1.0f, 2.0f), pos.fHeading, 1e-5f);
}

TEST_F(TrackMap, MoveKeepsTheLookAheadAndStopsOnZero) {
    Build({kCorner});
    TRACK_POSITION_TYPE pos = {};
    ASSERT_EQ(1, m_pMap->PlaceOnTrack(CVector3(2, 0, 0), 3.0f, &pos, -1));
    TRACK_POSITION_TYPE before = pos;
    // A zero move leaves every byte of the position as it was.
    EXPECT_EQ(1, m_pMap->MoveOnTrack(&pos, 0.0f, 0.0f));
    EXPECT_EQ(0, std::memcmp(&before, &pos, sizeof(pos)));
    // Moving 1 with a 0.5 lift puts current at x = 3, and ahead 3 further at x = 6, on the same
    // segment.
    ASSERT_EQ(1, m_pMap->MoveOnTrack(&pos, 1.0f, 0.5f));
    EXPECT_EQ(CVector3(3, 0.5f, 0), pos.current.vPosition);
    EXPECT_EQ(CVector3(6, 0.5f, 0), pos.ahead.vPosition);
    EXPECT_EQ(CVector3(1, 0, 0), pos.vDirection);
    EXPECT_EQ(0.0f, pos.fHeading);  // same straight segment: no turn
    EXPECT_EQ(3, m_pMap->MoveOnTrack(nullptr, 1.0f, 0.0f));
}

TEST_F(TrackMap, APositionThatDoesNotFitTheMapGives3AndChangesNothing) {
    Build({kCorner, {CVector3(0, 0, 0)}});
    TRACK_POSITION_TYPE pos = {};
    ASSERT_EQ(1, m_pMap->PlaceOnTrack(CVector3(2, 0, 0), 3.0f, &pos, -1));
    // Each bad position must be refused by both MoveOnTrack and FollowWithCamera, with not a byte
    // changed.
    const auto expectUnchanged = [&](TRACK_POSITION_TYPE bad) {
        const TRACK_POSITION_TYPE copy = bad;
        EXPECT_EQ(3, m_pMap->MoveOnTrack(&bad, 1.0f, 1.0f));
        EXPECT_EQ(3, m_pMap->FollowWithCamera(&bad, 5.0f, 1.0f, 1));
        EXPECT_EQ(0, std::memcmp(&copy, &bad, sizeof(bad)));
    };
    TRACK_POSITION_TYPE bad = pos;
    bad.nTrack = 7;  // left from another map
    expectUnchanged(bad);
    bad = pos;
    bad.nTrack = 1;  // a track of one point
    expectUnchanged(bad);
    bad = pos;
    // Segment 2..3 lies past the last of kCorner's three points.
    bad.current.nStart = 2;
    bad.current.nEnd = 3;
    expectUnchanged(bad);
    bad = pos;
    bad.current.nStart = -1;
    bad.current.nEnd = 0;
    expectUnchanged(bad);
    bad = pos;
    bad.current.nStart = INT32_MAX;  // its end would lie past the int range
    bad.current.nEnd = INT32_MIN;
    expectUnchanged(bad);
}

// The axes give -z 1, +x 3, +z 5 and -x 7; the diagonals give 2, 4, 6 and 8. A zero vector gives
// 4. (0.9995, 0, 0.01) stays 3, so a slight z does not leave the x code.
TEST(TrackDirection, CompassCodes) {
    struct Row {
        CVector3 v;
        uint8_t nCode;
    };
    const Row rows[] = {{CVector3(0.7071f, 0, -0.7071f), 2}, {CVector3(-1, 0, 0), 7}, {CVector3(0, 0, 1), 5},
                        {CVector3(0, 0, 0), 4},           {CVector3(0, 0, -1), 1}, {CVector3(1, 0, 0), 3},
                        {CVector3(0.6f, 0, 0.8f), 4},     {CVector3(-0.6f, 0, 0.8f), 6},
                        {CVector3(-0.6f, 0, -0.8f), 8},   {CVector3(0.9995f, 0, 0.01f), 3}};
    for (const Row& row : rows)
        EXPECT_EQ(row.nCode, CGameMap::M_GetDirectionCode(row.v)) << row.v.x << " " << row.v.z;
}

// The turn table's rows 2, 4, 6 and 8 at their thresholds: a first segment of code c1, a second of the same
// code bending to either side of the threshold.
struct TurnRow {
    const char* szName;
    CVector3 vFirst;   // direction of the first segment
    CVector3 vSecond;  // direction of the second
    bool bNegative;    // heading negated by the turn flag
};

class TurnTable : public TrackMap, public ::testing::WithParamInterface<TurnRow> {};

// Each segment is 10 long. Placing 8 along the first with look-ahead 4 puts ahead 2 into the
// second. The 0.5 move recomputes the heading, and the check on ahead.nStart confirms ahead is on
// the second segment.
TEST_P(TurnTable, HeadingSign) {
    const TurnRow& row = GetParam();
    const CVector3 p0(0, 0, 0);
    const CVector3 p1 = p0 + row.vFirst * 10.0f;
    const CVector3 p2 = p1 + row.vSecond * 10.0f;
    Build({{p0, p1, p2}});
    TRACK_POSITION_TYPE pos = {};
    ASSERT_EQ(1, m_pMap->PlaceOnTrack(p0 + row.vFirst * 8.0f, 4.0f, &pos, -1));
    ASSERT_EQ(1, m_pMap->MoveOnTrack(&pos, 0.5f, 0.0f));
    ASSERT_EQ(1, pos.ahead.nStart);
    EXPECT_EQ(row.bNegative, std::signbit(pos.fHeading)) << pos.fHeading;
    EXPECT_GT(std::fabs(pos.fHeading), 0.0f);
}

// A horizontal unit vector from x and z.
CVector3 Unit(float x, float z) {
    CVector3 v(x, 0, z);
    v.Normalize();
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, TurnTable,
    ::testing::Values(
        // Code 2 (x > 0, z < 0): the same code turns when ahead.x >= 0.5 and >= the current x.
        TurnRow{"Code2AheadXJustAboveHalf", Unit(0.3f, -0.954f), Unit(0.501f, -0.8654f), true},
        TurnRow{"Code2AheadXJustBelowHalf", Unit(0.3f, -0.954f), Unit(0.499f, -0.8666f), false},
        // Code 4 (x > 0, z > 0): ahead.z >= 0.5 and >= the current z.
        TurnRow{"Code4AheadZJustAboveHalf", Unit(0.954f, 0.3f), Unit(0.8654f, 0.501f), true},
        TurnRow{"Code4AheadZJustBelowHalf", Unit(0.954f, 0.3f), Unit(0.8666f, 0.499f), false},
        // Code 6 (x < 0, z > 0): ahead.z <= 0.5 and <= the current z (at most, where the others say at least).
        TurnRow{"Code6AheadZJustBelowHalf", Unit(-0.6f, 0.8f), Unit(-0.8666f, 0.499f), true},
        TurnRow{"Code6AheadZJustAboveHalf", Unit(-0.6f, 0.8f), Unit(-0.8654f, 0.501f), false},
        // Code 8 (x < 0, z < 0): ahead.x >= -0.5 and >= the current x.
        TurnRow{"Code8AheadXJustAboveMinusHalf", Unit(-0.8f, -0.6f), Unit(-0.499f, -0.8666f), true},
        TurnRow{"Code8AheadXJustBelowMinusHalf", Unit(-0.8f, -0.6f), Unit(-0.501f, -0.8654f), false},
        // Other codes ahead.
        TurnRow{"Code1ToCode3", CVector3(0, 0, -1), CVector3(1, 0, 0), true},
        TurnRow{"Code1ToCode7", CVector3(0, 0, -1), CVector3(-1, 0, 0), false}),
    [](const ::testing::TestParamInfo<TurnRow>& info) { return std::string(info.param.szName); });

TEST_F(TrackMap, CameraLooksAtThePositionFromTheSide) {
    Build({kCorner});
    TRACK_POSITION_TYPE pos = {};
    // Look-ahead 0 puts ahead on the position itself.
    ASSERT_EQ(1, m_pMap->PlaceOnTrack(CVector3(2, 0, 0), 0.0f, &pos, -1));
    // The eye should be the position plus side × 5 plus up × 1: (2, 0, 0) + (0, 0, 5) + (0, 1, 0).
    ASSERT_EQ(1, m_pMap->FollowWithCamera(&pos, 5.0f, 1.0f, 1));
    const CVector3 eye = m_pMap->GetMapCamera()->GetPos();
    // Side = (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
    EXPECT_NEAR(2.0f, eye.x, 1e-5f);
    EXPECT_NEAR(1.0f, eye.y, 1e-5f);
    EXPECT_NEAR(5.0f, eye.z, 1e-5f);
    EXPECT_EQ(3, m_pMap->FollowWithCamera(nullptr, 5.0f, 1.0f, 1));
}

TEST_F(TrackMap, TrackPointLookups) {
    Build({kCorner, {}});
    // -1 addresses kCorner, whose index 2 is the corner's end; index 3 is past its three points.
    EXPECT_EQ(CVector3(10, 0, 10), *m_pMap->GetTrackPoint(-1, 2));
    EXPECT_EQ(nullptr, m_pMap->GetTrackPoint(-1, 3));
    EXPECT_EQ(nullptr, m_pMap->GetTrackPoint(0, 0));  // no points
    EXPECT_EQ(nullptr, m_pMap->GetTrackPoint(1, 0));  // no such track
    EXPECT_EQ(3, m_pMap->GetTrackPointCount(-1));
    EXPECT_EQ(0, m_pMap->GetTrackPointCount(5));
}

TEST_F(TrackMap, TheLastSectorOfTheIntRangeHasNoTrack) {
    Build({kCorner});
    TRACK_POSITION_TYPE pos = {};
    // The track for argument n is n + 1, which INT32_MAX cannot reach in int range; each lookup
    // must refuse it like a missing track.
    EXPECT_EQ(0, m_pMap->GetTrackPointCount(INT32_MAX));
    EXPECT_EQ(nullptr, m_pMap->GetTrackPoint(INT32_MAX, 0));
    EXPECT_EQ(3, m_pMap->PlaceOnTrack(CVector3(0, 0, 0), 3.0f, &pos, INT32_MAX));
    EXPECT_EQ(0, m_pMap->GetTrackPointCount(INT32_MIN));
}

// ----- The geometry part of building a map -----

TEST(MapGeometry, SectorsPropertiesAndGravityFixUp) {
    // Two adjacent sectors, marker 3, and properties 4 bytes longer than VMP_PROPERTIES_SIZE, with
    // the extra bytes holding the shadow density.
    VMP_FILE_TYPE d = {};
    d.nSectorCount = 2;
    d.pSectors = AllocOf<CAABB>(2);
    d.pSectors[0] = CAABB(CVector3(0, 0, 0), CVector3(10, 10, 10));
    d.pSectors[1] = CAABB(CVector3(10, 0, 0), CVector3(20, 10, 10));
    d.aMarkers[3] = CVector3(4, 5, 6);
    d.nPropertiesSize = VMP_PROPERTIES_SIZE + 4;
    d.pProperties = AllocOf<uint8_t>(static_cast<size_t>(d.nPropertiesSize));
    auto* pProps = reinterpret_cast<VMP_PROPERTIES_TYPE*>(d.pProperties);
    // The map is expected to hold only 63 of these characters, ending its title copy inside the
    // buffer.
    std::memset(pProps->szTitle, 'T', sizeof(pProps->szTitle));  // not terminated in the file
    // Record i is sector i - 1. After M_FixSectorGravity, values of magnitude up to 0.3 stay,
    // while -0.31, 0.31 and NaN each become 0.15 (even the negative one).
    const float afGravity[] = {-0.3f, 0.3f, -0.31f, 0.31f, std::nanf(""), 0.1f};
    for (int i = 0; i < 6; ++i) pProps->aSectors[i].fGravity = afGravity[i];
    const float fDensity = 0.25f;
    std::memcpy(d.pProperties + VMP_PROPERTIES_SIZE, &fDensity, 4);

    CGameMap map;
    ASSERT_EQ(1, map.M_CreateGeometry(&d));
    map.M_FixSectorGravity();
    EXPECT_EQ(2, map.GetSectorCount());
    EXPECT_EQ(nullptr, map.GetSectorBox(2));
    EXPECT_EQ(nullptr, map.GetSectorBox(-1));
    EXPECT_EQ(d.pSectors[1], *map.GetSectorBox(1));
    EXPECT_EQ(CVector3(4, 5, 6), *map.GetMarkerPoint(3));
    EXPECT_EQ(63u, std::strlen(map.GetTitle()));
    EXPECT_FLOAT_EQ(0.25f, map.GetShadowSettings()->fDensity);
    const float afExpected[] = {-0.3f, 0.3f, 0.15f, 0.15f, 0.15f, 0.1f, 0.0f};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(afExpected[i], map.GetSectorGravity(i - 1)) << "record " << i;
    // Sector lookup needs scene content, so even a point inside sector 1 finds none.
    EXPECT_EQ(-1, map.FindSector(CVector3(15, 5, 5)));  // no content yet
    G_FreeVMP(&d);
}

TEST(MapGeometry, ExactPropertiesSizeKeepsTheDefaultDensityAndBadCountsAreRefused) {
    // With properties exactly VMP_PROPERTIES_SIZE bytes, the density keeps its default of 0.75.
    VMP_FILE_TYPE d = {};
    d.nPropertiesSize = VMP_PROPERTIES_SIZE;
    d.pProperties = AllocOf<uint8_t>(VMP_PROPERTIES_SIZE);
    CGameMap map;
    ASSERT_EQ(1, map.M_CreateGeometry(&d));
    EXPECT_FLOAT_EQ(0.75f, map.GetShadowSettings()->fDensity);
    EXPECT_EQ(0, map.GetSectorCount());
    EXPECT_EQ(nullptr, map.GetSectorBox(0));
    // 200 bytes is shorter than the full properties, so record 6 (sector 5) is not reached. It
    // reads -1 until M_FixSectorGravity sets it to 0.15.
    d.nPropertiesSize = 200;  // the records it does not reach start at -1, which the fix-up replaces
    ASSERT_EQ(1, map.M_CreateGeometry(&d));
    EXPECT_EQ(-1.0f, map.GetSectorGravity(5));
    map.M_FixSectorGravity();
    EXPECT_EQ(0.15f, map.GetSectorGravity(5));
    d.nPropertiesSize = VMP_PROPERTIES_SIZE;
    // Too many sectors, too many tracks, or a negative track count are each refused with 25, and
    // null data with 3.
    d.nSectorCount = 128;
    EXPECT_EQ(25, map.M_CreateGeometry(&d));
    d.nSectorCount = 0;
    d.nTrackCount = 129;
    EXPECT_EQ(25, map.M_CreateGeometry(&d));
    d.nTrackCount = -1;
    EXPECT_EQ(25, map.M_CreateGeometry(&d));
    EXPECT_EQ(3, map.M_CreateGeometry(nullptr));
    // No track arrays were ever set here, so the count is put back to 0 to match before the data
    // is freed.
    d.nTrackCount = 0;
    G_FreeVMP(&d);
}

}  // namespace

namespace {

// The copy must keep the tracks (one empty), the sector and the settings after the source is
// destroyed. Its shadow draw options must point at its own shadow settings.
TEST_F(TrackMap, AssignmentCopiesTheGeometryAndPointsTheShadowOptionsAtItsOwnSettings) {
    Build({kCorner, {}});
    VX_DRAW_OPTIONS_TYPE options = {};
    m_pMap->SetDrawOptions(&options);
    auto pCopy = std::make_unique<CGameMap>();
    *pCopy = *m_pMap;
    // Destroying the source first means every check below reads only data the copy holds.
    m_pMap.reset();
    ASSERT_EQ(2, pCopy->GetTrackCount());
    EXPECT_EQ(CVector3(10, 0, 10), *pCopy->GetTrackPoint(-1, 2));
    EXPECT_EQ(nullptr, pCopy->GetTrackPoint(0, 0));
    ASSERT_NE(nullptr, pCopy->GetSectorBox(0));
    EXPECT_EQ(pCopy->GetShadowSettings(), pCopy->GetShadowDrawOptions()->pShadow);
    CGameMap fresh;
    *pCopy = fresh;  // back to empty
    EXPECT_EQ(0, pCopy->GetTrackCount());
    EXPECT_EQ(nullptr, pCopy->GetSectorBox(0));
}

}  // namespace
