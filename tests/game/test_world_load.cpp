// Loading the current map from its folder: a map written by the test loads with its fallback lines, spawn
// index and draw options; a second load frees the first; unusable titles, missing and damaged files end in
// a code; the edited map saves and reloads; every generated demo map loads with all its textures under the
// virtual display, and its music streams from the generated Ogg.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "engine/render/vx_draw.h"
#include "engine/render/vx_renderer.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vlf.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/tools/tool_builder.h"
#include "game/world/world_map.h"
#include "game/world/world_vmp.h"
#include "tests/common/ogg_pages.h"
#include "tests/common/test_util.h"
#include "tests/game/display_fixture.h"
#include "tests/game/map_writer.h"

namespace {

namespace fs = std::filesystem;

// Logged in this order when the VXM and then the VLF file cannot be loaded: a folder holding only
// the data file logs both, and one that also has a VLF logs only the first, as the edited-map test
// shows.
const char* const kLoadLines[2] = {
    "LoadGameMap: Error loading map VXM file; using unmodified materials.\r\n",
    "LoadGameMap: Error loading map VLF file; using an unmodified atmosphere.\r\n"};
// Logged first only when a load replaces a map that had loaded; after a failed load the next load
// frees the leftover object without this line.
const char* const kDestroyLine = "LoadGameMap: Destroying previously used game map.\r\n";

// Each test points g_pszMapDir at its own temporary folder in the program's Windows path form, and
// TearDown puts the previous pointer back.
class MapLoad : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_pszOldMapDir = g_pszMapDir;
        m_sMapDir = G_PlatFromPosixPath(m_Dir.Path().c_str());
        // The global points into m_sMapDir's buffer, so the member must stay unchanged until
        // TearDown has restored the old pointer.
        g_pszMapDir = m_sMapDir.data();
    }
    void TearDown() override {
        // Freed before the folder pointer is restored and the base fixture ends, so no loaded map
        // carries over into the next test.
        G_FreeGameMap();
        g_pszMapDir = m_pszOldMapDir;
        GameFixture::TearDown();
    }

    std::string Folder(const std::string& sTitle) { return m_Dir.File(sTitle); }
    // For example, MapFile("t", ".vmp") gives "<temp>/t/t.vmp", the layout LoadGameMap looks in.
    std::string MapFile(const std::string& sTitle, const char* szExt) { return Folder(sTitle) + "/" + sTitle + szExt; }

    void WriteMap(const std::string& sTitle, bool bLight) { maptest::WriteMap(Folder(sTitle), sTitle, bLight); }

    char* m_pszOldMapDir = nullptr;
    std::string m_sMapDir;
};

// The first load logs both fallback lines; loading the same title again puts the destroying line
// in front of them.
TEST_F(MapLoad, AWrittenMapLoadsAndASecondLoadFreesTheFirst) {
    WriteMap("t", false);
    ASSERT_EQ(LoadGameMap("t"), 1) << LogText();
    EXPECT_EQ(LogText(), std::string(kLoadLines[0]) + kLoadLines[1]);
    ASSERT_TRUE(g_bMapLoaded);
    ASSERT_NE(g_pGameMap, nullptr);
    EXPECT_STREQ(g_szMapTitle, "t");
    // The spawn index, flags and counts are those of the map that maptest::WriteMap writes without
    // a light.
    EXPECT_EQ(g_pGameMap->GetProperties()->nSpawnIndex, 1);
    EXPECT_EQ(g_pGameMap->GetDrawOptions()->nFlags, 0x1C08u);
    EXPECT_EQ(g_pGameMap->GetDrawOptions()->nFlags2, 3u);
    EXPECT_EQ(g_pGameMap->GetDrawListCount(), 1);
    EXPECT_EQ(g_pGameMap->GetEntitySet()->GetTypeCount(2), 2);

    ClearLog();
    ASSERT_EQ(LoadGameMap("t"), 1);
    EXPECT_EQ(LogText(), std::string(kDestroyLine) + kLoadLines[0] + kLoadLines[1]);
}

TEST_F(MapLoad, OneSceneLightAddsTheLightingFlags) {
    WriteMap("lit", true);
    ASSERT_EQ(LoadGameMap("lit"), 1);
    EXPECT_EQ(g_pGameMap->GetLightCount(), 1);
    // The single light ORs 0x18200 onto the unlit 0x1C08, giving 0x19E08.
    EXPECT_EQ(g_pGameMap->GetDrawOptions()->nFlags, 0x1C08u | 0x18200u);
}

TEST_F(MapLoad, UnusableTitlesTouchNothing) {
    WriteMap("t", false);
    ASSERT_EQ(LoadGameMap("t"), 1);
    ClearLog();
    // MAP_TITLE_SIZE characters plus their terminator are one byte more than a title buffer of
    // that size holds.
    const std::string sLong(MAP_TITLE_SIZE, 'a');
    for (const char* sz : {static_cast<const char*>(nullptr), "", "..", "a\\b", "a/b", "Z:x", sLong.c_str()}) {
        // Each of these returns 3 before anything is logged or freed, so the map loaded above
        // stays current and keeps its title.
        EXPECT_EQ(LoadGameMap(sz), 3) << (sz ? sz : "null");
    }
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(g_bMapLoaded);
    EXPECT_STREQ(g_szMapTitle, "t");
}

TEST_F(MapLoad, MissingFilesFailWithTheirCodeTwiceInARow) {
    WriteMap("t", false);
    ASSERT_EQ(LoadGameMap("t"), 1);
    fs::remove(MapFile("t", ".vmp"));
    ClearLog();
    // A missing data file gives 23, and the map loaded before is destroyed anyway, so nothing
    // counts as loaded.
    EXPECT_EQ(LoadGameMap("t"), 23);
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_EQ(LogText(), kDestroyLine);
    // The object of the failed load is released by the next one, without the destroying line.
    ClearLog();
    EXPECT_EQ(LoadGameMap("t"), 23);
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(LoadGameMap("nothere"), 23);
    // The failed load still records the title it was given.
    EXPECT_STREQ(g_szMapTitle, "nothere");
}

// Loads cut-short and one-byte-flipped copies of the data file and of triggers.txt; any result is
// allowed as long as only a result of 1 leaves a map marked loaded.
TEST_F(MapLoad, DamagedMapDataOrTriggersEndInACodeOrALoadedMap) {
    WriteMap("t", false);
    // Binds and an event that name objects, so the damaged trigger copies reach parsing of both
    // sections.
    const std::string sTriggers =
        "binds:\r\nsecond%ps OnPickup go\r\nlift01%pf OnDestroy go\r\nevents:\r\nevent go\r\n{\r\nstartplat lift01%pf\r\n}\r\n";
    ASSERT_TRUE(vxtest::WriteFileBytes(Folder("t") + "/triggers.txt", sTriggers));
    ASSERT_EQ(LoadGameMap("t"), 1);
    const std::string sMap = vxtest::ReadFileBytes(MapFile("t", ".vmp"));
    struct Damage {
        std::string sFile;
        std::string sWhole;
    };
    for (const Damage& d : {Damage{MapFile("t", ".vmp"), sMap}, Damage{Folder("t") + "/triggers.txt", sTriggers}}) {
        std::vector<std::string> aVersions;
        // Files over 512 bytes are sampled about 97 times rather than at every byte: a 9,700-byte
        // file gets a step of 100, 97 prefixes and 97 flips, so 194 loads.
        const size_t nStep = d.sWhole.size() > 512 ? d.sWhole.size() / 97 : 1;
        // n stays below the size, so every prefix is short and the flipped index is always in
        // range.
        for (size_t n = 0; n < d.sWhole.size(); n += nStep) {
            aVersions.push_back(d.sWhole.substr(0, n));
            std::string sFlipped = d.sWhole;
            sFlipped[n] = static_cast<char>(sFlipped[n] ^ 0xFF);
            aVersions.push_back(sFlipped);
        }
        for (const std::string& sVersion : aVersions) {
            ASSERT_TRUE(vxtest::WriteFileBytes(d.sFile, sVersion));
            const int nResult = LoadGameMap("t");
            EXPECT_EQ(nResult == 1, g_bMapLoaded != 0) << d.sFile << " size " << sVersion.size();
        }
        // The whole file is put back before the next file is damaged, so each load fails for one
        // file only and the final load must succeed.
        ASSERT_TRUE(vxtest::WriteFileBytes(d.sFile, d.sWhole));
    }
    EXPECT_EQ(LoadGameMap("t"), 1);
}

TEST_F(MapLoad, EditedMapSavesAndReloads) {
    WriteMap("lit", true);
    // An atmosphere file whose one light is kind 1 (directional).
    VX_VLF_FILE_TYPE vlf = {};
    // Six bytes copy the five-letter magic with its terminator.
    std::memcpy(vlf.szMagic, "VLF10", 6);
    VX_VLF_LIGHT_TYPE light = {};
    char szName[] = "sun";
    light.nNameLength = 3;
    light.szName = szName;
    light.bDirectional = 1;
    light.fIntensity = 0.5f;
    vlf.nLightCount = 1;
    vlf.pLights = &light;
    vlf.fAmbient[3] = 1.0f;
    // Written through the program's path form, as the map code reads it, so the load finds this
    // VLF and logs only the VXM fallback.
    ASSERT_EQ(G_SaveVLF(G_PlatFromPosixPath(MapFile("lit", ".vlf").c_str()).c_str(), &vlf), 1);

    ASSERT_EQ(LoadGameMap("lit"), 1);
    EXPECT_EQ(LogText(), kLoadLines[0]);
    ASSERT_NE(g_pGameMap->GetLight(0), nullptr);
    EXPECT_EQ(g_pGameMap->GetLight(0)->GetType(), 0);
    EXPECT_FALSE(g_pGameMap->GetLight(0)->IsSpot());
    // 0.75 is what the lit map loads with; 0.4 is then saved and must come back after the reload.
    EXPECT_EQ(g_pGameMap->GetShadowSettings()->fDensity, 0.75f);
    g_pGameMap->GetShadowSettings()->fDensity = 0.4f;
    ASSERT_EQ(G_SaveGameMap(), 1);

    ClearLog();
    ASSERT_EQ(LoadGameMap("lit"), 1);
    // The save wrote the VXM and VLF as well, so neither fallback line appears again.
    EXPECT_EQ(LogText(), kDestroyLine);  // all three files now exist
    EXPECT_EQ(g_pGameMap->GetShadowSettings()->fDensity, 0.4f);
    VX_VLF_FILE_TYPE back = {};
    ASSERT_EQ(G_LoadVLF(G_PlatFromPosixPath(MapFile("lit", ".vlf").c_str()).c_str(), &back), 1);
    ASSERT_EQ(back.nLightCount, 1);
    EXPECT_EQ(back.pLights[0].bDirectional, 1);
    EXPECT_EQ(back.pLights[0].fIntensity, 0.5f);
    G_FreeVLF(&back, true);
}

// ----- The generated demo maps, under the virtual display -----

class DemoMaps : public gametest::DisplayFixture, public ::testing::WithParamInterface<const char*> {
protected:
    // The map is freed before the display fixture tears down.
    void TearDown() override {
        G_FreeGameMap();
        DisplayFixture::TearDown();
    }
};

// A demo map passes when it loads, no line contains "Cannot" or a texture error, and it has a
// spawn index of zero or more.
TEST_P(DemoMaps, LoadWithEveryTexture) {
    ASSERT_EQ(LoadGameMap(GetParam()), 1) << LogText();
    EXPECT_EQ(LogText().find("Cannot"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Error loading texture"), std::string::npos) << LogText();
    EXPECT_GE(g_pGameMap->GetProperties()->nSpawnIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Generated, DemoMaps,
                         ::testing::Values("gardens_01", "gardens_02", "bonus_01", "som_ending", "eod_ending"));

// Loads the audio libraries under their default names, installs a fresh global playback and turns
// audio on; TearDown frees the map first so its music stream is gone before the playback is
// destroyed and deleted.
class MapMusic : public gametest::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        G_SetAudioLibraryNames(nullptr, nullptr);
        ASSERT_EQ(G_LoadOpenAL32(), 1);
        ASSERT_EQ(G_LoadALUT(), 1);
        g_pPlayback = new CPlayback();
        ASSERT_EQ(g_pPlayback->Init(nullptr), 1);
        m_bOldPlay = g_bAudioPlay;
        g_bAudioPlay = 1;
    }
    void TearDown() override {
        G_FreeGameMap();
        g_pPlayback->Destroy();
        delete g_pPlayback;
        g_pPlayback = nullptr;
        g_bAudioPlay = m_bOldPlay;
        DisplayFixture::TearDown();
    }
    uint8_t m_bOldPlay = 1;
};

// The log opens with the stream line, then the channel, rate and bitrate lines that sscanf reads
// back; asking again unforced logs nothing, while forcing starts the track over with the same
// head.
TEST_F(MapMusic, StreamsTheGeneratedOggAndKeepsItUnlessForced) {
    ASSERT_EQ(LoadGameMap("gardens_01"), 1);
    const std::string sMusic = g_pGameMap->GetProperties()->szMusic;
    ASSERT_FALSE(sMusic.empty());
    ClearLog();
    g_pGameMap->PlayMusic(-1, false);
    const std::string sPath = std::string(g_pszSoundDir) + "\\" + sMusic;
    const std::string sHead = "Playing \"" + sPath + "\" stream...\r\n - ";
    ASSERT_EQ(LogText().rfind(sHead, 0), 0u) << LogText();
    int nChannels = 0, nRate = 0, nKbps = -1;
    ASSERT_EQ(std::sscanf(LogText().c_str() + sHead.size(), "%d channels\r\n - %dhz\r\n - %dkbps", &nChannels, &nRate, &nKbps), 3)
        << LogText();
    EXPECT_GE(nChannels, 1);
    EXPECT_GT(nRate, 0);
    EXPECT_TRUE(g_pGameMap->GetMusicStream()->GetStream()->IsPlayThreadRunning());

    ClearLog();
    g_pGameMap->PlayMusic(-1, false);
    EXPECT_EQ(LogText(), "");
    g_pGameMap->PlayMusic(-1, true);
    EXPECT_EQ(LogText().rfind(sHead, 0), 0u) << LogText();
}

// A track that exists but cannot be decoded (random bytes, an empty or a cut file) is refused, not reported
// playing, and the log says why; a file cut inside its audio plays up to the cut, and the log says it is cut;
// one whose pages stop following one another plays up to there, and the log says where.
TEST_F(MapMusic, AnUndecodableOrCutTrackIsToldWithItsReason) {
    ASSERT_EQ(LoadGameMap("gardens_01"), 1);
    const std::string sMusic = g_pGameMap->GetProperties()->szMusic;
    ASSERT_FALSE(sMusic.empty());
    // The test's own sounds folder, which g_pszSoundDir is set to below, so each row can overwrite
    // the track there.
    const std::string sSounds = gametest::LinkedCopy(gametest::DataTree() + "/sounds", m_Dir.File("sounds"),
                                                     {sMusic.c_str()});
    SetDir(&g_pszSoundDir, sSounds);
    const std::string sPath = std::string(g_pszSoundDir) + "\\" + sMusic;
    const std::string sGood = vxtest::ReadFileBytes(gametest::DataTree() + "/sounds/" + sMusic);
    // A track over 20,000 bytes keeps the 40-byte cut inside the headers and the half cut inside
    // the audio.
    ASSERT_GT(sGood.size(), 20000u);
    std::string sRandom(4096, '\0');
    // Fixed bytes derived from each index, so the row gives the same input on every run.
    for (size_t i = 0; i < sRandom.size(); ++i) sRandom[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string sRefused = "Unable to start music track \"" + sPath + "\" - you will only hear silence.\r\n - Reason: ";
    // The track's first pages (up to about a quarter of it) and its last page, split by the pages' lengths.
    size_t nFirst = 0, nLast = 0;
    // nFirst ends the first pages and nLast starts the last page; the damage rows splice garbage
    // between them.
    vxtest::OggFirstAndLastPages(sGood, &nFirst, &nLast);
    ASSERT_GT(nFirst, 0u);
    ASSERT_GT(nLast, nFirst);
    // False page starts every few bytes, as a file made to stall whatever searches it would hold.
    std::string sFalseStarts;
    while (sFalseStarts.size() < 256 * 1024) sFalseStarts += std::string("OggS\0\xFF\xFF", 7);
    struct Row {
        const char* szCase;
        std::string sBytes;
        std::string sLog;  // the whole log, or for a track that plays, its last line
        bool bPlays;
    };
    // The row whose first pages survive names nFirst in its log; the one starting with garbage is
    // refused as damaged near its start.
    const Row aRows[] = {
        {"random bytes", sRandom, sRefused + "the file is not an Ogg stream.\r\n", false},
        {"empty", "", sRefused + "the file is empty.\r\n", false},
        {"headers cut", sGood.substr(0, 40), sRefused + "the file is cut short or damaged.\r\n", false},
        {"audio cut", sGood.substr(0, sGood.size() / 2),
         "Music track \"" + sPath + "\" is cut short (its last page is missing or incomplete); it plays up to the cut.\r\n",
         true},
        {"false starts after the first pages", sGood.substr(0, nFirst) + sFalseStarts + sGood.substr(nLast),
         "Music track \"" + sPath + "\" is damaged after its first " + std::to_string(nFirst) +
             " bytes (no whole page follows there); it plays up to the damage.\r\n",
         true},
        {"false starts from the start", sFalseStarts + sGood.substr(nLast), sRefused + "the file is damaged near its start.\r\n",
         false},
        {"whole", sGood, "kbps\r\n", true},
    };
    // Each row rewrites the track and forces playback, so the outcome comes from that row's bytes
    // and not from a stream already playing.
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szCase);
        ASSERT_TRUE(vxtest::WriteFileBytes(sSounds + "/" + sMusic, row.sBytes));
        ClearLog();
        g_pGameMap->PlayMusic(-1, true);
        const std::string sLog = LogText();
        // A refused track must match the whole log, have no play thread and leave an empty
        // streaming file name.
        if (!row.bPlays) {
            EXPECT_EQ(sLog, row.sLog);
            EXPECT_FALSE(g_pGameMap->GetMusicStream()->GetStream()->IsPlayThreadRunning());
            EXPECT_STREQ(g_pGameMap->GetMusicStream()->GetStreamingFile(), "");
        } else {
            EXPECT_EQ(sLog.rfind("Playing \"" + sPath + "\" stream...\r\n", 0), 0u) << sLog;
            // The size comparison comes first so compare is never given a start position past the
            // end of the log.
            EXPECT_TRUE(sLog.size() >= row.sLog.size() && sLog.compare(sLog.size() - row.sLog.size(), row.sLog.size(), row.sLog) == 0)
                << sLog;
        }
    }
}

// One frame of a loaded map drawn through the renderer: a plain object shows, a tagged one does not.
class MapSmokeRender : public gametest::DisplayFixture {
protected:
    // The draw defaults point at locals of the test body, so they are cleared before those locals
    // could be used again, and the map is freed before the display goes.
    void TearDown() override {
        G_FreeGameMap();
        G_SetDefaultDrawOps(nullptr);
        G_SetDefaultDrawMaterial(nullptr);
        G_SetDrawRenderer(nullptr);
        DisplayFixture::TearDown();
    }
    // Red, green and blue of a back-buffer pixel.
    std::array<int, 3> Pixel(int x, int y) {
        uint8_t a[4] = {};
        // One pixel read as four unsigned bytes; alpha is dropped.
        g_pRenderer->ScreenRead(x, y, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, a);
        return {a[0], a[1], a[2]};
    }
};

// A red box at x = -5 and a green box whose name carries "%tl" at x = +5 are built from an ASE
// export into v3d and vmp files, loaded as a map, and drawn for one frame.
TEST_F(MapSmokeRender, PlainObjectsShowTaggedOnesDoNot) {
    vxase::AseScene scene = maptest::SmallExport(false);
    scene.aMaterials[0].vDiffuse = {1, 0, 0};
    scene.aMaterials[0].vAmbient = {1, 0, 0};
    vxase::AseMaterial green;
    green.sName = "green";
    green.vDiffuse = {0, 1, 0};
    green.vAmbient = {0, 1, 0};
    scene.aMaterials.push_back(green);
    vxase::AseGeomObject marker = maptest::BoxAt("corner%tl", 5, 0, 0, 2);
    marker.nMaterialRef = 1;
    scene.aObjects = {maptest::BoxAt("rock", -5, 0, 0, 2), marker, maptest::BoxAt("start%ps", 0, -20, 0, 0.5f),
                      maptest::PointsAt("path%track00", {{0, -20, 0}, {1, -20, 0}})};
    const std::string sFolder = m_Dir.File("maps/smoke");
    maptest::WriteExport(sFolder, "smoke", scene);
    const std::string sBase = G_PlatFromPosixPath((sFolder + "/smoke").c_str());
    VX_V3D_SCENE_TYPE v3d = {};
    VMP_FILE_TYPE vmp = {};
    ASSERT_EQ(G_BuildMapFromASE((sBase + ".ase").c_str(), &v3d, &vmp, nullptr), 1);
    ASSERT_EQ(G_SaveMapFiles((sBase + ".v3d").c_str(), (sBase + ".vmp").c_str(), &v3d, &vmp), 1);
    G_FreeMapFiles(&v3d, &vmp);
    SetDir(&g_pszMapDir, m_Dir.File("maps"));
    ASSERT_EQ(LoadGameMap("smoke"), 1) << LogText();

    // A copy of the map's draw options, so the renderer's default points at this test's own value.
    VX_DRAW_OPTIONS_TYPE options = *g_pGameMap->GetDrawOptions();
    VX_MATERIAL_TYPE material = {};
    material.fOpacity = 1.0f;
    G_SetDrawRenderer(g_pRenderer);
    G_SetDefaultDrawOps(&options);
    G_SetDefaultDrawMaterial(&material);
    G_DefRendererParams();
    g_pRenderer->ProjOrtho(-10, 10, -7.5f, 7.5f, -100, 100);
    g_pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    g_pRenderer->MatIdentity();
    g_pRenderer->ClearColor(0, 0, 0, 1);
    g_pRenderer->Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL);
    ASSERT_EQ(g_pGameMap->Render(-1, nullptr, false, false, false), 1);

    const std::array<int, 3> rock = Pixel(80, 120);    // x = -5
    const std::array<int, 3> marked = Pixel(240, 120);  // x = +5
    EXPECT_GT(rock[0], 100) << rock[0] << "," << rock[1] << "," << rock[2];
    EXPECT_LT(rock[1], 50);
    // The tagged box draws nothing, so its spot keeps the black clear color.
    EXPECT_EQ(marked, (std::array<int, 3>{0, 0, 0}));
}

}  // namespace
