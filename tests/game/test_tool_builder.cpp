// Map builder and updater: tagged ASE exports built into a scene and map data, saved and read back; the
// track slots, sector corners and slope limits; the playability test; the update that keeps edits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_log.h"
#include "core/vxc_memory.h"
#include "engine/scene/vx_v3d.h"
#include "game/tools/tool_builder.h"
#include "game/world/world_vmp.h"
#include "tools/ase/ase_writer.h"
#include "tests/common/test_util.h"

namespace {

namespace ase = vxase;
using ase::AseGeomObject;
using ase::AseScene;

// The system's form of a POSIX path (the file system is drive Z:).
std::string WinPath(const std::string& sPosix) {
    // Prefixing "Z:" and then turning every slash into a backslash: "/tmp/d/level.ase" becomes
    // "Z:\tmp\d\level.ase". The builder, the savers and the loaders below are always given paths
    // in this form.
    std::string s = "Z:" + sPosix;
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// The export's axes for an engine point: the converter maps an exported (x, y, z) to (x, z, -y).
ase::AseVec3 Ase(float x, float y, float z) { return {x, -z, y}; }

// A box object of half size h around the engine point (x, y, z).
AseGeomObject BoxAt(const std::string& sName, float x, float y, float z, float h) {
    AseGeomObject object;
    object.sName = sName;
    object.Mesh = ase::AseBoxMesh(h);
    // The box mesh is built around the origin, so adding the centre in export axes to each vertex
    // moves the box there. For the door at engine (0, 0, 5), Ase gives (0, -5, 0), which the
    // converter turns back into (0, 0, 5).
    const ase::AseVec3 c = Ase(x, y, z);
    for (ase::AseVec3& v : object.Mesh.aVertices)
        for (int k = 0; k < 3; ++k) v[k] += c[k];
    // Material 0 is the single "stone" material that WithMaterialAndLight puts into every scene.
    object.nMaterialRef = 0;
    return object;
}

// An object of bare vertices (no faces) at the engine points, as tracks and slopes are exported.
AseGeomObject PointsAt(const std::string& sName, const std::vector<CVector3>& aPoints) {
    AseGeomObject object;
    object.sName = sName;
    for (const CVector3& p : aPoints) object.Mesh.aVertices.push_back(Ase(p.x, p.y, p.z));
    // With no faces there is nothing to take normals from, and material -1 leaves the points
    // without a material.
    object.Mesh.bNormals = false;
    object.nMaterialRef = -1;
    return object;
}

// Every test scene gets one material and one light, so the playability test raises neither of its
// two warnings, which name a scene with no materials and one with no lights.
AseScene WithMaterialAndLight(std::vector<AseGeomObject> aObjects) {
    AseScene scene;
    ase::AseMaterial stone;
    stone.sName = "stone";
    scene.aMaterials = {stone};
    ase::AseLight sun;
    sun.sName = "sun";
    scene.aLights = {sun};
    scene.aObjects = std::move(aObjects);
    return scene;
}

// Three sectors along x (sector s around (100 s, 0, 0), half size 10), four tracks of which one lies outside
// every sector, a spawn point, a door with a custom box, a platform with a slope and a breakable touching
// the slope's span, a particle emitter, an untyped entity, a marker point and plain geometry.
AseScene FullExport() {
    // Its stored points (0, 0, 0) and (5, 0, 0) are expected back in slot 1 as (0, 3, 0) and (5,
    // 3, 0).
    AseGeomObject track1 = PointsAt("path%track01", {{0, 0, 0}, {5, 0, 0}});
    track1.Anim.aPos = {{0, Ase(0, 3, 0)}};  // at frame 0 it stands 3 higher than stored
    // There are eighteen objects in all, the count the built scene must hold. "%odd" has nothing
    // before its tag and stays geometry, "door01%aabb1" gives the door its box, "plat01%slope1"
    // gives the platform its slope, and "corner%tl" becomes marker 0.
    return WithMaterialAndLight({
        BoxAt("ground", 0, -20, 0, 50),
        BoxAt("%odd", 0, 0, 0, 1),
        BoxAt("room1%sector", 0, 0, 0, 10),
        BoxAt("room2%sector", 100, 0, 0, 10),
        BoxAt("room3%sector", 200, 0, 0, 10),
        PointsAt("path%track00", {{100, 0, 0}, {104, 0, 0}, {108, 1, 0}}),
        track1,
        PointsAt("path%track02", {{-500, 0, 0}, {-490, 0, 0}, {-480, 0, 0}}),
        PointsAt("path%track03", {{200, 0, 0}, {201, 0, 0}}),
        BoxAt("start%ps", 2, 0, 0, 1),
        BoxAt("door01%dr", 0, 0, 5, 1),
        BoxAt("door01%aabb1", 0, 0, 5, 2),
        BoxAt("plat01%pf", 100, -1, 0, 1),
        PointsAt("plat01%slope1", {{98, 0, 0}, {102, 2, 0}, {103, 2, 1}}),
        BoxAt("crate01%br", 104, 1, 0, 2),
        BoxAt("fx01%pt", 0, 5, 0, 0.5f),
        BoxAt("crate%zz", 3, 0, 3, 0.5f),
        BoxAt("corner%tl", 1, 2, 3, 0.5f),
    });
}

// Points pass through the export's four decimals and a frame-0 transform: a thousandth is exact enough.
void ExpectVec(const CVector3& v, float x, float y, float z, const std::string& sWhat = "") {
    EXPECT_NEAR(v.x, x, 1e-3f) << sWhat;
    EXPECT_NEAR(v.y, y, 1e-3f) << sWhat;
    EXPECT_NEAR(v.z, z, 1e-3f) << sWhat;
}

void ExpectBox(const CAABB& b, const CVector3& vMin, const CVector3& vMax, const std::string& sWhat = "") {
    // The label gains " min" or " max", so a failure names the corner as well as the box.
    ExpectVec(b.min, vMin.x, vMin.y, vMin.z, sWhat + " min");
    ExpectVec(b.max, vMax.x, vMax.y, vMax.z, sWhat + " max");
}

// True when every piece appears in the text, in this order.
::testing::AssertionResult InOrder(const std::string& sText, const std::vector<std::string>& aPieces) {
    // nAt is where the next search starts, and it moves past the end of each match. Pieces must
    // therefore appear in order without overlapping: in "abc" the pieces "ab" then "bc" fail,
    // because "bc" is searched for from index 2.
    size_t nAt = 0;
    for (const std::string& s : aPieces) {
        size_t n = sText.find(s, nAt);
        if (n == std::string::npos) return ::testing::AssertionFailure() << "missing or out of order: " << s;
        nAt = n + s.size();
    }
    return ::testing::AssertionSuccess();
}

class MapBuilder : public ::testing::Test {
protected:
    MapBuilder() {
        // Both records start zeroed because Build and the destructor pass them to G_FreeMapFiles
        // before anything may have filled them.
        memset(&m_Scene, 0, sizeof(m_Scene));
        memset(&m_Map, 0, sizeof(m_Map));
    }
    ~MapBuilder() override { G_FreeMapFiles(&m_Scene, &m_Map); }

    std::string File(const std::string& sName) const { return WinPath(m_Dir.File(sName)); }

    int Build(const AseScene& exported) {
        // The previous build's records are released first, so one test may build more than once.
        // The log is cleared so that Log() holds only this build's lines.
        G_FreeMapFiles(&m_Scene, &m_Map);
        m_Log.ClearText();
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("level.ase"), ase::WriteAse(exported)));
        // Returns the builder's own code. The tests below expect 1 for a built map, 0 when the
        // export cannot be read, and 3 when the path, scene or map is null.
        return G_BuildMapFromASE(File("level.ase").c_str(), &m_Scene, &m_Map, &m_Log);
    }

    // Writes the built records as level.v3d and level.vmp and reads them back into them.
    void SaveAndReload() {
        ASSERT_EQ(G_SaveMapFiles(File("level.v3d").c_str(), File("level.vmp").c_str(), &m_Scene, &m_Map), 1);
        // Freeing between the save and the loads means every later check reads what came back from
        // the files, not what the builder left in memory.
        G_FreeMapFiles(&m_Scene, &m_Map);
        ASSERT_EQ(G_V3DLoadScene(File("level.v3d").c_str(), &m_Scene), 1);
        ASSERT_EQ(G_LoadVMP(File("level.vmp").c_str(), &m_Map), 1);
    }

    const VMP_ENTITY_TYPE* Entity(const char* szName) const {
        // A linear search by exact name that skips entities with no name. It returns null when
        // nothing matches, so callers that dereference the result rely on the name being present.
        for (int i = 0; i < m_Map.nEntityCount; ++i)
            if (m_Map.pEntities[i].szName && strcmp(m_Map.pEntities[i].szName, szName) == 0) return &m_Map.pEntities[i];
        return nullptr;
    }

    std::vector<CVector3> Track(int nSlot) const {
        std::vector<CVector3> a;
        // The slot's count bounds the loop, so an empty slot yields an empty vector without
        // reading its point pointer.
        for (int i = 0; i < m_Map.pPointCounts[nSlot]; ++i) a.push_back(m_Map.ppTrackPoints[nSlot][i]);
        return a;
    }

    std::string Log() const { return m_Log.GetTextCStr(); }

    vxtest::TempDir m_Dir;
    CLog m_Log;
    VX_V3D_SCENE_TYPE m_Scene;
    VMP_FILE_TYPE m_Map;
};

TEST_F(MapBuilder, FullExportBuildsValidatesSavesAndReadsBack) {
    ASSERT_EQ(Build(FullExport()), 1);
    const std::string sLog = Log();
    // Only the head and the tail of the log are compared; the converter's lines between them are
    // not pinned down.
    const std::string sStart = "\r\n** Map build started **\r\n* Converting ASE to V3D...\r\n\r\n";
    const std::string sScan =
        "\r\n* Scanning scene for tracks, sectors, and entities...\r\n\r\n"
        "- Tracks found: 4\r\n- Slopes found: 1\r\n- Custom AABB's found: 1\r\n- Sectors found: 3\r\n"
        "- Entities found: 6\r\n"
        "\r\n* Converting 3D data, and generating default entity data...\r\n"
        "\r\n** Map build complete **\r\n\r\n";
    EXPECT_EQ(sLog.substr(0, sStart.size()), sStart);
    // Checking the length first keeps the subtraction below from wrapping around and substr from
    // being asked for a start past the end.
    ASSERT_GE(sLog.size(), sScan.size());
    EXPECT_EQ(sLog.substr(sLog.size() - sScan.size()), sScan);

    m_Log.ClearText();
    // The build's log is cleared first so the validator's single PASS line can be compared whole.
    EXPECT_TRUE(G_ValidateMap(&m_Scene, &m_Map, &m_Log));
    EXPECT_EQ(Log(), "PASS: The map contains the necessary data for playability.\r\n");
    SaveAndReload();

    // Sectors in scene order; markers at the centre of their object.
    ASSERT_EQ(m_Map.nSectorCount, 3);
    // Sector s spans 100 s ± 10 on x and ±10 on y and z. For example, sector 2 runs from (190,
    // -10, -10) to (210, 10, 10).
    for (int s = 0; s < 3; ++s)
        ExpectBox(m_Map.pSectors[s], {100.0f * s - 10, -10, -10}, {100.0f * s + 10, 10, 10}, "sector");
    ExpectVec(m_Map.aMarkers[0], 1, 2, 3, "marker 0");

    // Tracks: slot 1 + the sector holding the first stored point, slot 0 outside; points in world space.
    ASSERT_EQ(m_Map.nTrackCount, 4);
    // Tracing the slots: track02 at x = -500 lies in no sector and takes slot 0. track01 starts at
    // the origin in room1 (sector 0) and takes slot 1. track00 at x = 100 takes slot 2, and
    // track03 at x = 200 takes slot 3. Slot 1 carries the frame-0 lift of 3 on y.
    const std::vector<std::vector<CVector3>> aTracks = {
        {{-500, 0, 0}, {-490, 0, 0}, {-480, 0, 0}},
        {{0, 3, 0}, {5, 3, 0}},
        {{100, 0, 0}, {104, 0, 0}, {108, 1, 0}},
        {{200, 0, 0}, {201, 0, 0}},
    };
    for (int t = 0; t < 4; ++t) {
        std::vector<CVector3> a = Track(t);
        ASSERT_EQ(a.size(), aTracks[t].size()) << "slot " << t;
        for (size_t i = 0; i < a.size(); ++i)
            ExpectVec(a[i], aTracks[t][i].x, aTracks[t][i].y, aTracks[t][i].z, "slot " + std::to_string(t));
    }

    // Entities in scene order with their types.
    ASSERT_EQ(m_Map.nEntityCount, 6);
    // Every entity keeps its full name, tag included. The types are: spawn point 2, door 9,
    // platform 1, breakable 13, emitter 12, and 0 for the untyped "%zz".
    const char* aNames[] = {"start%ps", "door01%dr", "plat01%pf", "crate01%br", "fx01%pt", "crate%zz"};
    const uint8_t aTypes[] = {2, 9, 1, 13, 12, 0};
    for (int i = 0; i < 6; ++i) {
        const VMP_ENTITY_TYPE& e = m_Map.pEntities[i];
        ASSERT_NE(e.szName, nullptr);
        EXPECT_STREQ(e.szName, aNames[i]);
        EXPECT_EQ(e.nNameLength, strlen(aNames[i]));
        EXPECT_EQ(e.nType, aTypes[i]) << aNames[i];
        EXPECT_EQ(e.nSubType, 0);
        EXPECT_EQ(e.bStatic, 0);
        EXPECT_EQ(e.bTransparent, 0);
        EXPECT_EQ(e.nParamSize, 0);
        EXPECT_EQ(e.pParams, nullptr);
    }

    // No cell for the spawn point, the emitter and the untyped entity.
    for (const char* szName : {"start%ps", "fx01%pt", "crate%zz"}) {
        const VMP_ENTITY_TYPE* e = Entity(szName);
        EXPECT_EQ(e->bCollidable, 0) << szName;
        EXPECT_EQ(e->pCells, nullptr) << szName;
        EXPECT_EQ(e->nCellsX * e->nCellsY * e->nCellsZ, 0) << szName;
    }
    // With no companion box, the spawn point's box is its own mesh's box: half size 1 around (2,
    // 0, 0).
    ExpectBox(Entity("start%ps")->box, {1, -1, -1}, {3, 1, 1}, "spawn");

    // The door's box is its companion's; its one cell too.
    const VMP_ENTITY_TYPE* door = Entity("door01%dr");
    // The companion box, half size 2 around (0, 0, 5), is used instead of the door's own box of
    // half size 1.
    ExpectBox(door->box, {-2, -2, 3}, {2, 2, 7}, "door");
    ASSERT_EQ(door->nCellsX * door->nCellsY * door->nCellsZ, 1);
    ExpectBox(door->pCells[0], {-2, -2, 3}, {2, 2, 7}, "door cell");
    EXPECT_EQ(door->bCollidable, 1);
    EXPECT_EQ(door->bUsesSlope, 0);
    EXPECT_EQ(door->nLevelFlags, 0);

    // The platform: the slope's points as stored, uses-slope, one collidable cell of its own box.
    const VMP_ENTITY_TYPE* plat = Entity("plat01%pf");
    EXPECT_EQ(plat->bUsesSlope, 1);
    ASSERT_EQ(plat->nSlopePointCount, 3);
    ExpectVec(plat->pSlopePoints[0], 98, 0, 0);
    ExpectVec(plat->pSlopePoints[1], 102, 2, 0);
    ExpectVec(plat->pSlopePoints[2], 103, 2, 1);
    EXPECT_EQ(plat->bCollidable, 1);
    ASSERT_EQ(plat->nCellsX * plat->nCellsY * plat->nCellsZ, 1);
    // Half size 1 around (100, -1, 0) gives a cell from (99, -2, -1) to (101, 0, 1).
    ExpectBox(plat->pCells[0], {99, -2, -1}, {101, 0, 1}, "platform cell");
    EXPECT_EQ(plat->nLevelFlags, 0);

    // The breakable touches the span of the slope's first two points (x = 102): both levels.
    const VMP_ENTITY_TYPE* crate = Entity("crate01%br");
    // Half size 2 around x = 104 puts the crate's near face exactly at x = 102, where slope point
    // 1 lies. The value 3 has both low bits set.
    EXPECT_EQ(crate->nLevelFlags, 3);
    EXPECT_EQ(crate->bCollidable, 1);

    // Properties.
    ASSERT_EQ(m_Map.nPropertiesSize, 9412);
    const auto* pProps = reinterpret_cast<const VMP_PROPERTIES_TYPE*>(m_Map.pProperties);
    EXPECT_STREQ(pProps->szTitle, "Untitled Map");
    // The spawn point's name is copied in with its tag.
    EXPECT_STREQ(pProps->szSpawnPoint, "start%ps");
    EXPECT_STREQ(pProps->szMusic, "");
    EXPECT_EQ(pProps->nSpawnIndex, 0);
    // Every entry in the whole sector array holds the defaults, not only the three sectors in use.
    for (const VMP_SECTOR_PROPERTIES_TYPE& sector : pProps->aSectors) {
        EXPECT_FLOAT_EQ(sector.fGravity, 0.15f);
        EXPECT_EQ(sector.bRequiresLantern, 0);
        EXPECT_STREQ(sector.szMusic, "");
    }

    // The scene holds every object, plain geometry included.
    EXPECT_EQ(m_Scene.nObjectCount, 18);
}

TEST_F(MapBuilder, TagsAreMatchedWithAtLeastOneCharacterPerStar) {
    // Where the pattern has a star, at least one character is needed before "%" and after the tag
    // word, and the tag must end the name. As a result only "a%track1" becomes a track and only
    // "floor02%pf" becomes a typed entity.
    ASSERT_EQ(Build(WithMaterialAndLight({
                  PointsAt("path%track", {{0, 0, 0}, {1, 0, 0}}),    // no character after the tag: an entity
                  PointsAt("%track01", {{0, 0, 0}, {1, 0, 0}}),      // nothing before "%": geometry
                  BoxAt("floor01%pfx", 0, 0, 0, 1),                  // the tag must end the name: untyped
                  BoxAt("floor02%pf", 0, 0, 0, 1),
                  PointsAt("a%track1", {{0, 0, 0}, {1, 0, 0}}),
              })),
              1);
    EXPECT_EQ(m_Map.nTrackCount, 1);
    ASSERT_EQ(m_Map.nEntityCount, 3);
    EXPECT_STREQ(m_Map.pEntities[0].szName, "path%track");
    EXPECT_EQ(m_Map.pEntities[0].nType, 0);
    EXPECT_STREQ(m_Map.pEntities[1].szName, "floor01%pfx");
    EXPECT_EQ(m_Map.pEntities[1].nType, 0);
    // floor02%pf is the third entity and a platform. "%track01", with nothing before "%", is not
    // an entity at all.
    EXPECT_EQ(m_Map.pEntities[2].nType, 1);
}

TEST_F(MapBuilder, ThreeSectorsWithThreeTracksKeepSceneOrder) {
    // With as many tracks as sectors, the slots follow scene order rather than the sectors or the
    // digits in the names. The track at x = 200 fills slot 0, the one at x = -500 fills slot 1,
    // and the one-point track fills slot 2.
    ASSERT_EQ(Build(WithMaterialAndLight({
                  BoxAt("a%sector", 0, 0, 0, 10),
                  BoxAt("b%sector", 100, 0, 0, 10),
                  BoxAt("c%sector", 200, 0, 0, 10),
                  PointsAt("t%track2", {{200, 0, 0}, {201, 0, 0}}),
                  PointsAt("t%track0", {{-500, 0, 0}, {-499, 0, 0}, {-498, 0, 0}}),
                  PointsAt("t%track1", {{100, 0, 0}}),
              })),
              1);
    SaveAndReload();
    ASSERT_EQ(m_Map.nTrackCount, 3);
    EXPECT_EQ(m_Map.pPointCounts[0], 2);
    ExpectVec(m_Map.ppTrackPoints[0][0], 200, 0, 0);
    EXPECT_EQ(m_Map.pPointCounts[1], 3);
    ExpectVec(m_Map.ppTrackPoints[1][0], -500, 0, 0);
    EXPECT_EQ(m_Map.pPointCounts[2], 1);
}

TEST_F(MapBuilder, TrackSlotsLeftEmptyOrTakenTwiceSaveCleanly) {
    // Four tracks for three sectors: two fall into sector 0, none into sector 2.
    ASSERT_EQ(Build(WithMaterialAndLight({
                  BoxAt("a%sector", 0, 0, 0, 10),
                  BoxAt("b%sector", 100, 0, 0, 10),
                  BoxAt("c%sector", 200, 0, 0, 10),
                  PointsAt("t%track0", {{-500, 0, 0}, {-499, 0, 0}}),
                  PointsAt("t%track1", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}),
                  PointsAt("t%track2", {{100, 0, 0}, {101, 0, 0}}),
                  PointsAt("t%track3", {{-1, 0, 0}, {-2, 0, 0}}),
              })),
              1);
    // Slot 0 takes track0, which is outside every sector. track1 (first point x = 1) and track3
    // (first point x = -1) both fall in sector 0 and compete for slot 1. track2 takes slot 2.
    SaveAndReload();
    ASSERT_EQ(m_Map.nTrackCount, 4);
    ASSERT_EQ(m_Map.pPointCounts[1], 2);  // the later track replaced the earlier
    ExpectVec(m_Map.ppTrackPoints[1][0], -1, 0, 0);
    EXPECT_EQ(m_Map.pPointCounts[2], 2);
    // Sector 2 drew no track, so slot 3 is written and read back as zero points with a null
    // pointer.
    EXPECT_EQ(m_Map.pPointCounts[3], 0);
    EXPECT_EQ(m_Map.ppTrackPoints[3], nullptr);
}

TEST_F(MapBuilder, ATurnedSectorHasItsCornersOrderedPerAxis) {
    // Only this box's name and material are kept. Its mesh is replaced with a unit box whose
    // vertex signs pick the corners below.
    AseGeomObject sector = BoxAt("turned%sector", 15, 2.5f, 2.5f, 0);
    sector.Mesh = ase::AseBoxMesh(1);
    // Box from (10, 0, 0) to (20, 5, 5), turned half a round about the vertical axis.
    for (ase::AseVec3& v : sector.Mesh.aVertices) {
        // Each sign chooses a corner in engine axes. Export x picks 10 or 20, and export z (engine
        // y) picks 0 or 5. Export y (minus engine z) picks 5 when negative and 0 when positive, so
        // the box spans z 0 to 5.
        const ase::AseVec3 e = {v[0] < 0 ? 10.0f : 20.0f, v[2] < 0 ? 0.0f : 5.0f, v[1] < 0 ? 5.0f : 0.0f};
        v = Ase(e[0], e[1], e[2]);
    }
    // Export z is the engine's vertical axis. Half a turn about it sends (x, z) to (-x, -z), so x
    // 10..20 becomes -20..-10 and z 0..5 becomes -5..0. This swaps each axis' corners until the
    // builder orders them.
    sector.NodeTM.vRotAxis = {0, 0, 1};
    sector.Anim.aRot = {{0, {0, 0, 1}, 3.14159265f}};
    ASSERT_EQ(Build(WithMaterialAndLight({sector, BoxAt("plain%sector", 1, 2, 3, 1)})), 1);
    ASSERT_EQ(m_Map.nSectorCount, 2);
    ExpectBox(m_Map.pSectors[0], {-20, 0, -5}, {-10, 5, 0}, "turned");
    // The plain sector, half size 1 around (1, 2, 3), shows that an unturned box keeps its corners
    // as they are.
    ExpectBox(m_Map.pSectors[1], {0, 1, 2}, {2, 3, 4}, "plain");
}

TEST_F(MapBuilder, ASlopeKeepsAtMost255Points) {
    std::vector<CVector3> aPoints;
    // 300 points along x, at x = 0 to 299. Point 254 is at x = 254, the last one kept.
    for (int i = 0; i < 300; ++i) aPoints.push_back({static_cast<float>(i), 0, 0});
    ASSERT_EQ(Build(WithMaterialAndLight({BoxAt("ramp%pf", 0, 0, 0, 1), PointsAt("ramp%slope1", aPoints)})), 1);
    ASSERT_EQ(m_Map.nEntityCount, 1);
    EXPECT_EQ(m_Map.pEntities[0].nSlopePointCount, 255);
    ExpectVec(m_Map.pEntities[0].pSlopePoints[254], 254, 0, 0);
    EXPECT_NE(Log().find("- Slope \"ramp%slope1\" has 300 points; only the first 255 are kept.\r\n"),
              std::string::npos);
    // The cap of 255 also holds across a save and reload.
    SaveAndReload();
    EXPECT_EQ(m_Map.pEntities[0].nSlopePointCount, 255);
}

TEST_F(MapBuilder, WithoutSpawnPointTheNameStaysEmpty) {
    // One single-point track and nothing else: no entity (so no spawn point) and no sector. The
    // empty tables come back as zero counts with null pointers.
    ASSERT_EQ(Build(WithMaterialAndLight({PointsAt("t%track1", {{0, 0, 0}})})), 1);
    const auto* pProps = reinterpret_cast<const VMP_PROPERTIES_TYPE*>(m_Map.pProperties);
    EXPECT_STREQ(pProps->szSpawnPoint, "");
    EXPECT_EQ(m_Map.nEntityCount, 0);
    EXPECT_EQ(m_Map.pEntities, nullptr);
    EXPECT_EQ(m_Map.nSectorCount, 0);
    EXPECT_EQ(m_Map.pSectors, nullptr);
}

TEST_F(MapBuilder, TheLongestSpawnNameIsKeptWhole) {
    // 58 characters plus "%ps" make 61.
    const std::string sLong = std::string(58, 'x') + "%ps";  // the longest name the converter reads
    ASSERT_EQ(Build(WithMaterialAndLight({BoxAt(sLong, 0, 0, 0, 1)})), 1);
    const auto* pProps = reinterpret_cast<const VMP_PROPERTIES_TYPE*>(m_Map.pProperties);
    // Comparing the array with a std::string checks the whole text, so a name cut short by even
    // one character fails.
    EXPECT_EQ(pProps->szSpawnPoint, sLong);
}

TEST_F(MapBuilder, RefusalsAndConverterFailures) {
    // A null path, scene or map gives 3 before anything is logged, as the empty log checked below
    // shows.
    EXPECT_EQ(G_BuildMapFromASE(nullptr, &m_Scene, &m_Map, &m_Log), 3);
    EXPECT_EQ(G_BuildMapFromASE("Z:\\x.ase", nullptr, &m_Map, &m_Log), 3);
    EXPECT_EQ(G_BuildMapFromASE("Z:\\x.ase", &m_Scene, nullptr, &m_Log), 3);
    EXPECT_EQ(Log(), "");
    // An unreadable export gives 0. A null log is accepted, and the map is left without entities.
    EXPECT_EQ(G_BuildMapFromASE(File("missing.ase").c_str(), &m_Scene, &m_Map, nullptr), 0);
    EXPECT_EQ(m_Map.nEntityCount, 0);
    EXPECT_EQ(G_SaveMapFiles(nullptr, "Z:\\a.vmp", &m_Scene, &m_Map), 3);
    EXPECT_EQ(G_SaveMapFiles("Z:\\a.v3d", "Z:\\a.vmp", nullptr, &m_Map), 3);
    // Releasing null records is expected to simply return.
    G_FreeMapFiles(nullptr, nullptr);
}

// ---- The playability test, on records made by hand.

struct ValidateCase {
    const char* szName;
    // Turns the playable records into the case under test. The table's capture-free lambdas
    // convert to this plain function pointer.
    void (*pfnBreak)(VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE*);
    bool bPass;
    // The whole expected log, compared exactly, with warnings before the verdict.
    const char* szLog;
};

class ValidateMap : public ::testing::TestWithParam<ValidateCase> {
protected:
    ValidateMap() {
        memset(&m_Scene, 0, sizeof(m_Scene));
        memset(&m_Map, 0, sizeof(m_Map));
        // Counts of 1 make the scene look populated without any allocated data behind them.
        m_Scene.nObjectCount = m_Scene.nMeshCount = m_Scene.nStringCount = 1;
        m_Scene.nMaterialCount = m_Scene.nLightCount = 1;
        m_aPoints[0] = {0, 0, 0};
        m_aPoints[1] = {1, 0, 0};
        // One track of two points, the fewest that count as valid. It is held in member arrays, so
        // nothing has to be freed.
        m_pPointsArray[0] = m_aPoints;
        m_nCounts[0] = 2;
        m_Map.nTrackCount = 1;
        m_Map.pPointCounts = m_nCounts;
        m_Map.ppTrackPoints = m_pPointsArray;
        m_aEntities[0] = {};
        m_aEntities[1] = {};
        // The second entity has type 2, the spawn point's type in the built maps above; the first
        // entity is untyped.
        m_aEntities[1].nType = 2;
        m_Map.nEntityCount = 2;
        m_Map.pEntities = m_aEntities;
    }

    VX_V3D_SCENE_TYPE m_Scene;
    VMP_FILE_TYPE m_Map;
    CVector3 m_aPoints[2];
    CVector3* m_pPointsArray[1];
    uint16_t m_nCounts[1];
    VMP_ENTITY_TYPE m_aEntities[2];
};

const char* const kPass = "PASS: The map contains the necessary data for playability.\r\n";
const char* const kNoMaterials = "WARNING: The map's scene has no materials; was this intent?\r\n";
const char* const kNoLights = "WARNING: The map's scene has no lights; was this intent?\r\n";
const char* const kNoObjects = "FAIL: The map's scene doesn't have any actual objects to work with.\r\n";
const char* const kNoTracks =
    "FAIL: The map's data doesn't contain any valid tracks (object_%track). Tracks must contain at least two "
    "points.\r\n";
const char* const kNoEntities = "FAIL: The map's data doesn't contain any entities (object_%*).\r\n";
const char* const kNoSpawn = "FAIL: The map's data must contain at least one spawn point (object_%ps*).\r\n";
const char* const kTooManySectors = "FAIL: The map's data has more than 127 sectors.\r\n";

// Shared, zero-initialised boxes for the sector-limit cases. Only the count matters: 127 passes
// and 128 fails.
CAABB g_aSectors[128];

// Each row breaks one thing in the playable fixture. Missing materials or lights only warn. No
// objects, meshes or strings, no two-point track, no entity, no spawn point, or more than 127
// sectors each fail.
const ValidateCase kValidateCases[] = {
    {"Playable", [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE*) {}, true, kPass},
    {"NoObjects", [](VX_V3D_SCENE_TYPE* s, VMP_FILE_TYPE*) { s->nObjectCount = 0; }, false, kNoObjects},
    {"NoMeshes", [](VX_V3D_SCENE_TYPE* s, VMP_FILE_TYPE*) { s->nMeshCount = 0; }, false, kNoObjects},
    {"NoStrings", [](VX_V3D_SCENE_TYPE* s, VMP_FILE_TYPE*) { s->nStringCount = 0; }, false, kNoObjects},
    {"NoMaterials", [](VX_V3D_SCENE_TYPE* s, VMP_FILE_TYPE*) { s->nMaterialCount = 0; }, true,
     "WARNING: The map's scene has no materials; was this intent?\r\n"
     "PASS: The map contains the necessary data for playability.\r\n"},
    {"NoLightsNorMaterials",
     [](VX_V3D_SCENE_TYPE* s, VMP_FILE_TYPE* m) {
         // Both warnings are logged, materials before lights, and validation then goes on to
         // report the lack of tracks, which alone makes it fail.
         s->nLightCount = 0;
         s->nMaterialCount = 0;
         m->nTrackCount = 0;
     },
     false,
     "WARNING: The map's scene has no materials; was this intent?\r\n"
     "WARNING: The map's scene has no lights; was this intent?\r\n"
     "FAIL: The map's data doesn't contain any valid tracks (object_%track). Tracks must contain at least two "
     "points.\r\n"},
    {"NoTracks", [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE* m) { m->nTrackCount = 0; }, false, kNoTracks},
    {"TrackZeroWithOnePoint", [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE* m) { m->pPointCounts[0] = 1; }, false, kNoTracks},
    {"NoEntities", [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE* m) { m->nEntityCount = 0; }, false, kNoEntities},
    {"NoSpawnPoint", [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE* m) { m->pEntities[1].nType = 3; }, false, kNoSpawn},
    {"Sectors127",
     [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE* m) {
         m->nSectorCount = 127;
         m->pSectors = g_aSectors;
     },
     true, kPass},
    {"Sectors128",
     [](VX_V3D_SCENE_TYPE*, VMP_FILE_TYPE* m) {
         // One more than the limit: the only line logged is the sector failure.
         m->nSectorCount = 128;
         m->pSectors = g_aSectors;
     },
     false, kTooManySectors},
};

TEST_P(ValidateMap, LogsItsLinesOnlyWithALog) {
    const ValidateCase& c = GetParam();
    // gtest builds a fresh fixture for each case, so one row's change never carries into the next.
    c.pfnBreak(&m_Scene, &m_Map);
    CLog log;
    // To pass, the whole log must be exactly the row's text.
    EXPECT_EQ(G_ValidateMap(&m_Scene, &m_Map, &log), c.bPass);
    EXPECT_EQ(std::string(log.GetTextCStr()), c.szLog);
    // Without a log the verdict must be the same. This call runs on the same broken records.
    EXPECT_EQ(G_ValidateMap(&m_Scene, &m_Map, nullptr), c.bPass);
}

// Each case is named after its szName in the test output.
INSTANTIATE_TEST_SUITE_P(Cases, ValidateMap, ::testing::ValuesIn(kValidateCases),
                         [](const ::testing::TestParamInfo<ValidateCase>& info) { return info.param.szName; });

TEST(ValidateMapNull, NullRecordsFailSilently) {
    VX_V3D_SCENE_TYPE scene = {};
    VMP_FILE_TYPE map = {};
    CLog log;
    // A null scene or map fails before any line is logged.
    EXPECT_FALSE(G_ValidateMap(nullptr, &map, &log));
    EXPECT_FALSE(G_ValidateMap(&scene, nullptr, &log));
    EXPECT_STREQ(log.GetTextCStr(), "");
}

// ---- The updater.

class MapUpdater : public MapBuilder {
protected:
    // Builds the first export and saves it as level.v3d and level.vmp, with the door's and the platform's
    // records edited as the entity editor would.
    void BuildEditAndSave(const AseScene& exported) {
        ASSERT_EQ(Build(exported), 1);
        // Every entity is edited: static, subtype 10 + i, level flags 1, and four parameter bytes
        // "abc" followed by the digit of its index. Each kept entity's edits can thus be traced
        // back to its place in this build.
        for (int i = 0; i < m_Map.nEntityCount; ++i) {
            VMP_ENTITY_TYPE& e = m_Map.pEntities[i];
            e.bStatic = 1;
            e.nSubType = static_cast<uint8_t>(10 + i);
            e.nLevelFlags = 1;
            e.pParams = static_cast<uint8_t*>(G_GetMemoryManager()->Alloc(4));
            e.nParamSize = 4;
            memcpy(e.pParams, "abcd", 4);
            e.pParams[3] = static_cast<uint8_t>('0' + i);
        }
        auto* pProps = reinterpret_cast<VMP_PROPERTIES_TYPE*>(m_Map.pProperties);
        // The edited title shows whether the update keeps the properties from the saved map.
        strcpy(pProps->szTitle, "Edited Title");
        ASSERT_EQ(G_SaveMapFiles(File("level.v3d").c_str(), File("level.vmp").c_str(), &m_Scene, &m_Map), 1);
        // Freed after saving so the update below fills empty records.
        G_FreeMapFiles(&m_Scene, &m_Map);
    }

    int Update(const AseScene& exported) {
        m_Log.ClearText();
        // The new export replaces level.ase, which sits beside the saved level.v3d and level.vmp
        // that the update patches.
        EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("level.ase"), ase::WriteAse(exported)));
        return G_UpdateMapFromASE(File("level.ase").c_str(), &m_Scene, &m_Map, &m_Log);
    }
};

AseScene UpdatedExport() {
    // Starts from the full export and changes three things the update must handle.
    AseScene exported = FullExport();
    std::vector<AseGeomObject> aKept;
    for (AseGeomObject& o : exported.aObjects) {
        if (o.sName == "fx01%pt") continue;                   // dropped
        if (o.sName == "crate01%br") o.sName = "crate02%br";  // renamed
        if (o.sName == "door01%dr" || o.sName == "door01%aabb1")
            for (ase::AseVec3& v : o.Mesh.aVertices) v[0] += 50;  // moved along x
        aKept.push_back(o);
    }
    exported.aObjects = aKept;
    return exported;
}

TEST_F(MapUpdater, KeepsTheEditsOfMatchedEntities) {
    BuildEditAndSave(FullExport());
    ASSERT_EQ(Update(UpdatedExport()), 1);
    // The update first runs a whole build of the new export, then loads and patches the saved
    // scene and map.
    EXPECT_TRUE(InOrder(Log(), {"\r\n** Map update started **\r\n* Converting the updated ASE to V3D...\r\n\r\n",
                                "\r\n** Map build started **\r\n", "\r\n** Map build complete **\r\n\r\n",
                                "\r\n* Loading the original scene for patching...\r\n\r\n",
                                "\r\n* Loading the original map for patching...\r\n\r\n",
                                "\r\n* Updating the original scene...\r\n\r\n",
                                "\r\n* Updating the original map...\r\n\r\n",
                                "Copying properties, sectors, and tracks...\r\n", "Updating entity table...\r\n",
                                "1 new entities added.\r\n", "Removing unused entities...\r\n",
                                "2 new entities removed.\r\n", "\r\n** Map update complete **\r\n\r\n"}));
    // The log must end with the removal report: one entity added (crate02%br) and two removed
    // (crate01%br and fx01%pt).
    const std::string sLog = Log(), sEnd = "Removing unused entities...\r\n2 new entities removed.\r\n"
                                            "\r\n** Map update complete **\r\n\r\n";
    ASSERT_GE(sLog.size(), sEnd.size());
    EXPECT_EQ(sLog.substr(sLog.size() - sEnd.size()), sEnd);

    // The records hold the updated map; save them and read them back.
    SaveAndReload();
    // The first build's six entities, minus the two removed, plus the renamed one, make five.
    ASSERT_EQ(m_Map.nEntityCount, 5);
    const char* aKept[] = {"start%ps", "door01%dr", "plat01%pf", "crate%zz"};
    // crate%zz was sixth in the first build, so it must still carry subtype 15 and the parameters
    // "abc5".
    const int aIndex[] = {0, 1, 2, 5};  // their places in the first build
    for (int k = 0; k < 4; ++k) {
        const VMP_ENTITY_TYPE* e = Entity(aKept[k]);
        ASSERT_NE(e, nullptr) << aKept[k];
        EXPECT_EQ(e->bStatic, 1) << aKept[k];
        EXPECT_EQ(e->nSubType, 10 + aIndex[k]) << aKept[k];
        EXPECT_EQ(e->nLevelFlags, 1) << aKept[k];
        ASSERT_EQ(e->nParamSize, 4) << aKept[k];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e->pParams), 4),
                  std::string("abc") + static_cast<char>('0' + aIndex[k]));
    }
    // The moved door took its new box and cell.
    ExpectBox(Entity("door01%dr")->box, {48, -2, 3}, {52, 2, 7}, "moved door");
    ExpectBox(Entity("door01%dr")->pCells[0], {48, -2, 3}, {52, 2, 7}, "moved door cell");
    // The renamed one came back with default data; the dropped one is gone.
    const VMP_ENTITY_TYPE* pRenamed = Entity("crate02%br");
    ASSERT_NE(pRenamed, nullptr);
    EXPECT_EQ(pRenamed->nParamSize, 0);
    EXPECT_EQ(pRenamed->bStatic, 0);
    // The 3 is recomputed from the slope touch rather than the edited 1, because the renamed crate
    // matches no saved entity.
    EXPECT_EQ(pRenamed->nLevelFlags, 3);
    EXPECT_EQ(Entity("crate01%br"), nullptr);
    EXPECT_EQ(Entity("fx01%pt"), nullptr);
    // The properties are the edited ones.
    EXPECT_STREQ(reinterpret_cast<const VMP_PROPERTIES_TYPE*>(m_Map.pProperties)->szTitle, "Edited Title");
    // One object fewer than the first build's 18, because the emitter is also gone from the scene.
    EXPECT_EQ(m_Scene.nObjectCount, 17);
}

TEST_F(MapUpdater, FailuresGiveZeroAndLeaveTheRecordsEmpty) {
    // A zeroed scene for memcmp: a failed update must leave m_Scene entirely empty.
    const VX_V3D_SCENE_TYPE emptyScene = {};
    BuildEditAndSave(FullExport());

    // No map data beside the export.
    ASSERT_EQ(std::remove(m_Dir.File("level.vmp").c_str()), 0);
    // With level.vmp gone, loading the original map fails after the build and the scene load, and
    // nothing is patched.
    EXPECT_EQ(Update(UpdatedExport()), 0);
    EXPECT_EQ(memcmp(&m_Scene, &emptyScene, sizeof(m_Scene)), 0);
    EXPECT_EQ(m_Map.nEntityCount, 0);
    EXPECT_EQ(m_Map.pEntities, nullptr);
    EXPECT_EQ(m_Map.pProperties, nullptr);
    EXPECT_TRUE(InOrder(Log(), {"\r\n* Loading the original map for patching...\r\n\r\n"}));
    EXPECT_EQ(Log().find("* Updating the original scene"), std::string::npos);

    // No scene either.
    ASSERT_EQ(std::remove(m_Dir.File("level.v3d").c_str()), 0);
    // With both files gone, the result and the empty scene are the same.
    EXPECT_EQ(Update(UpdatedExport()), 0);
    EXPECT_EQ(memcmp(&m_Scene, &emptyScene, sizeof(m_Scene)), 0);

    // An export that does not convert.
    m_Log.ClearText();
    EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("level.ase"), "not an export"));
    // An export that does not convert fails at the first step.
    EXPECT_EQ(G_UpdateMapFromASE(File("level.ase").c_str(), &m_Scene, &m_Map, &m_Log), 0);
    EXPECT_EQ(m_Map.nEntityCount, 0);

    // A path that does not end in ".ase" has no files beside it.
    EXPECT_TRUE(vxtest::WriteFileBytes(m_Dir.File("level.txt"), ase::WriteAse(FullExport())));
    // Even with a complete export inside, this path gives 0.
    EXPECT_EQ(G_UpdateMapFromASE(File("level.txt").c_str(), &m_Scene, &m_Map, nullptr), 0);
    // A null path, scene or map gives 3, as it does for the builder.
    EXPECT_EQ(G_UpdateMapFromASE(nullptr, &m_Scene, &m_Map, nullptr), 3);
    EXPECT_EQ(G_UpdateMapFromASE(File("level.ase").c_str(), nullptr, &m_Map, nullptr), 3);
    EXPECT_EQ(G_UpdateMapFromASE(File("level.ase").c_str(), &m_Scene, nullptr, nullptr), 3);
}

}  // namespace
