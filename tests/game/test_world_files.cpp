// The map's own files: the atmosphere file applied and written back, and the current map's three-file save
// (nothing loaded, a full save read back, a save that cannot put one file in place changing no file).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "engine/scene/vx_vlf.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "platform/plat_file.h"
#include "platform/plat_saves.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_model_scene.h"
#include "world_fixture.h"

namespace {

std::string ReadAll(const std::string& sPath) { return vxtest::ReadFileBytes(sPath); }

class MapFiles : public ::testing::Test {
protected:
    void SetUp() override {
        VMP_FILE_TYPE d = {};
        modeltest::MeshSpec m;
        m.nKind = VX_V3D_MESH_VERTEX_LIST;
        m.vertices = {{0, 0, 0}, {1, 1, 1}};
        m.indices = {0, 1};
        modeltest::ObjectSpec o;
        o.sName = "rock";
        o.nMesh = 0;
        modeltest::Scene scene({}, {m}, {o}, 2);
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        ASSERT_EQ(1, m_pMap->M_CreateFromScene((m_Dir.Path() + "/").c_str(), scene.Get(), &d, false));
        m_pOldMap = g_pGameMap;
        m_bOldLoaded = g_bMapLoaded;
        m_pszOldMapDir = g_pszMapDir;
        std::strcpy(m_szOldTitle, g_szMapTitle);
        m_sMapDir = G_PlatFromPosixPath(m_Dir.Path().c_str());  // the program's Windows form
        g_pszMapDir = m_sMapDir.data();
        std::strcpy(g_szMapTitle, "t");
        std::filesystem::create_directory(m_Dir.File("t"));
    }
    void TearDown() override {
        g_pGameMap = m_pOldMap;
        g_bMapLoaded = m_bOldLoaded;
        g_pszMapDir = m_pszOldMapDir;
        std::strcpy(g_szMapTitle, m_szOldTitle);
    }
    void MakeCurrent() {
        g_pGameMap = m_pMap.get();
        g_bMapLoaded = 1;
    }
    std::string MapFile(const char* szExt) { return m_Dir.File("t") + "/t" + szExt; }

    worldtest::ScopedShell m_Shell;
    vxtest::TempDir m_Dir;
    std::unique_ptr<CGameMap> m_pMap = std::make_unique<CGameMap>();
    std::string m_sMapDir;
    CGameMap* m_pOldMap = nullptr;
    uint8_t m_bOldLoaded = 0;
    char* m_pszOldMapDir = nullptr;
    char m_szOldTitle[MAP_TITLE_SIZE] = {};
};

struct FogRow {
    uint8_t nKind;
    uint8_t nExp2;
    uint32_t nMode;      // after applying over linear fog
    uint8_t nSavedKind;  // written back
    uint8_t nSavedExp2;
};

class FogModes : public MapFiles, public ::testing::WithParamInterface<FogRow> {};

TEST_P(FogModes, ApplyAndSaveBack) {
    const FogRow& row = GetParam();
    m_pMap->GetFog()->nMode = 0x2601;
    m_pMap->GetFog()->bFogCoord = 1;
    VX_VLF_FILE_TYPE rec = {};
    rec.fAmbient[0] = 0.25f;
    rec.fBackground[3] = 0.5f;
    rec.bFogOn = 1;
    rec.nFogKind = row.nKind;
    rec.nFogExp2 = row.nExp2;
    rec.fFogColor[1] = 0.125f;
    rec.fFogStart = 2;
    rec.fFogEnd = 40;
    rec.fFogDensity = 0.03f;
    ASSERT_EQ(1, m_pMap->ApplyVLF(&rec));
    EXPECT_EQ(row.nMode, m_pMap->GetFog()->nMode);
    EXPECT_EQ(0, m_pMap->GetFog()->bFogCoord);
    EXPECT_EQ(1, m_pMap->IsFogEnabled());
    EXPECT_FLOAT_EQ(0.25f, m_pMap->GetAmbientColor()[0]);
    EXPECT_FLOAT_EQ(0.5f, m_pMap->GetBackgroundColor()[3]);

    const std::string sPath = m_Dir.File("a.vlf");
    ASSERT_EQ(1, m_pMap->SaveVLF(sPath.c_str()));
    VX_VLF_FILE_TYPE back = {};
    ASSERT_EQ(1, G_LoadVLF(sPath.c_str(), &back));
    EXPECT_EQ(row.nSavedKind, back.nFogKind);
    EXPECT_EQ(row.nSavedExp2, back.nFogExp2);
    EXPECT_FLOAT_EQ(0.125f, back.fFogColor[1]);
    EXPECT_FLOAT_EQ(40.0f, back.fFogEnd);
    EXPECT_FLOAT_EQ(0.03f, back.fFogDensity);
    EXPECT_EQ(0, back.nLightCount);
    G_FreeVLF(&back, true);
}

INSTANTIATE_TEST_SUITE_P(Rows, FogModes,
                         // Under linear fog the formula byte is the density fog's formula to come back to.
                         ::testing::Values(FogRow{0, 1, 0x2601, 0, 1}, FogRow{1, 0, 0x0800, 1, 0},
                                           FogRow{1, 1, 0x0801, 1, 1},
                                           // A combination without a mode keeps the linear one.
                                           FogRow{2, 0, 0x2601, 0, 0}, FogRow{1, 2, 0x2601, 0, 0}));

TEST_F(MapFiles, AtmosphereNeedsLoadedContentAndARecord) {
    CGameMap empty;
    VX_VLF_FILE_TYPE rec = {};
    EXPECT_EQ(10, empty.ApplyVLF(&rec));
    EXPECT_EQ(3, empty.SaveVLF(m_Dir.File("x.vlf").c_str()));
    EXPECT_EQ(3, m_pMap->ApplyVLF(nullptr));
    EXPECT_EQ(3, m_pMap->SaveVLF(nullptr));
    EXPECT_EQ(10, empty.SaveVMP(m_Dir.File("x.vmp").c_str()));
    EXPECT_EQ(10, empty.SaveVXM(m_Dir.File("x.vxm").c_str()));
}

TEST_F(MapFiles, NoMapLoadedSavesNothing) {
    g_pGameMap = nullptr;
    g_bMapLoaded = 0;
    EXPECT_EQ(25, G_SaveGameMap());
    EXPECT_FALSE(std::filesystem::exists(MapFile(".vmp")));
    EXPECT_FALSE(std::filesystem::exists(MapFile(".vxm")));
    EXPECT_FALSE(std::filesystem::exists(MapFile(".vlf")));
}

TEST_F(MapFiles, SaveWritesAllThreeAndKeepsTheShadowDensity) {
    MakeCurrent();
    m_pMap->GetShadowSettings()->fDensity = 0.4f;
    ASSERT_EQ(1, G_SaveGameMap());
    VMP_FILE_TYPE d = {};
    ASSERT_EQ(1, G_LoadVMP(MapFile(".vmp").c_str(), &d));
    ASSERT_EQ(VMP_SAVED_PROPERTIES_SIZE, d.nPropertiesSize);
    float fDensity = 0;
    std::memcpy(&fDensity, d.pProperties + VMP_PROPERTIES_SIZE, 4);
    EXPECT_FLOAT_EQ(0.4f, fDensity);
    CGameMap reloaded;
    ASSERT_EQ(1, reloaded.M_CreateGeometry(&d));
    EXPECT_FLOAT_EQ(0.4f, reloaded.GetShadowSettings()->fDensity);
    G_FreeVMP(&d);
    EXPECT_TRUE(std::filesystem::exists(MapFile(".vxm")));
    EXPECT_TRUE(std::filesystem::exists(MapFile(".vlf")));
}

TEST_F(MapFiles, AFileThatCannotBeReplacedChangesNoFile) {
    MakeCurrent();
    ASSERT_EQ(1, G_SaveGameMap());
    const std::string sVmp = ReadAll(MapFile(".vmp"));
    const std::string sVxm = ReadAll(MapFile(".vxm"));
    ASSERT_EQ(0, std::remove(MapFile(".vlf").c_str()));
    std::filesystem::create_directory(MapFile(".vlf"));
    m_pMap->GetShadowSettings()->fDensity = 0.1f;
    m_pMap->GetProperties()->szMusic[0] = 'x';
    EXPECT_EQ(0, G_SaveGameMap());
    EXPECT_EQ(sVmp, ReadAll(MapFile(".vmp")));
    EXPECT_EQ(sVxm, ReadAll(MapFile(".vxm")));
    EXPECT_TRUE(std::filesystem::is_directory(MapFile(".vlf")));
    int nEntries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_Dir.File("t"))) {
        (void)e;
        ++nEntries;
    }
    EXPECT_EQ(3, nEntries);  // no temporary file left behind
}

// A save whose temporary file cannot be made (its folder is gone) ends its record of a save under way,
// the map's data file and a file written whole alike, and one without a name makes none: however many fail, none stays counted, and a save
// begun after them is still known by its file (removed when the process ends without it).
TEST_F(MapFiles, SavesThatCannotMakeTheirFilesLeaveNoSaveUnderWay) {
    MakeCurrent();
    std::filesystem::remove_all(m_Dir.File("t"));
    const int nBefore = G_PlatSavesUnderWay();
    VX_VLF_FILE_TYPE lights = {};
    const VMP_FILE_TYPE data = {};
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(0, G_SaveGameMap());  // stops at its first file, the data file
        EXPECT_EQ(VXC_RESULT_LOAD_FAILED, G_SaveVLF(MapFile(".vlf").c_str(), &lights));
        // Nor does a save with an empty name make a file anywhere.
        EXPECT_EQ(3, G_SaveVMP("", &data));
        EXPECT_EQ(VXC_RESULT_LOAD_FAILED, G_SaveVLF("", &lights));
    }
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore);
    const std::string sLater = G_PlatTempFileName(m_Dir.File("later.map").c_str());
    ASSERT_TRUE(vxtest::WriteFileBytes(sLater, "x"));
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore + 1);
    G_PlatRemoveUnfinishedSaves();
    EXPECT_FALSE(std::filesystem::exists(sLater));
    G_PlatDiscardFile(sLater.c_str());
}

}  // namespace

// ----- Music: the cases that end before a stream is made -----

namespace {

struct MusicRow {
    uint8_t bAudioPlay;
    const char* szMapMusic;
    const char* szSectorMusic;  // record of sector 0
    const char* szLine;         // %s stands for the sound folder
};

class MusicLines : public MapFiles, public ::testing::WithParamInterface<MusicRow> {};

TEST_P(MusicLines, LogTheirLine) {
    const MusicRow& row = GetParam();
    VMP_FILE_TYPE d = {};
    d.nSectorCount = 1;
    d.pSectors = static_cast<CAABB*>(G_GetMemoryManager()->AllocArray(sizeof(CAABB), 1));
    ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
    G_FreeVMP(&d);
    std::strcpy(m_pMap->GetProperties()->szMusic, row.szMapMusic);
    std::strcpy(m_pMap->GetProperties()->aSectors[1].szMusic, row.szSectorMusic);
    CPlayback playback;  // never asked for a stream in these cases
    CPlayback* pOldPlayback = g_pPlayback;
    const uint8_t bOldPlay = g_bAudioPlay;
    char* pszOldSoundDir = g_pszSoundDir;
    std::string sSoundDir = m_Dir.Path();
    g_pPlayback = &playback;
    g_bAudioPlay = row.bAudioPlay;
    g_pszSoundDir = sSoundDir.data();
    m_pMap->PlayMusic(0, false);
    g_pPlayback = pOldPlayback;
    g_bAudioPlay = bOldPlay;
    g_pszSoundDir = pszOldSoundDir;
    std::string sLine = row.szLine;
    const size_t n = sLine.find("%s");
    if (n != std::string::npos) sLine.replace(n, 2, sSoundDir);
    EXPECT_EQ(sLine, m_Shell.LogText());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MusicLines,
    ::testing::Values(MusicRow{0, "a.ogg", "", "User has audio disabled; no track will be loaded.\r\n"},
                      MusicRow{1, "", "", "WARNING: No music track defined - was this intent?\r\n"},
                      MusicRow{1, "a.ogg", "", "Cannot load music track \"%s\\a.ogg\" - you will only hear silence.\r\n"},
                      // The sector's own music wins over the map's.
                      MusicRow{1, "a.ogg", "b.ogg", "Cannot load music track \"%s\\b.ogg\" - you will only hear silence.\r\n"},
                      // A name that is not a plain file name is treated as a missing file.
                      MusicRow{1, "..", "", "Cannot load music track \"%s\\..\" - you will only hear silence.\r\n"},
                      MusicRow{1, "x\\..\\..\\a.ogg", "", "Cannot load music track \"%s\\x\\..\\..\\a.ogg\" - you will only hear silence.\r\n"}));

// What saves killed between their steps left ("<map>.<ext>.<pid>-<n>.tmp" of a process that is gone, and
// the temporary file such a temporary file was written through) goes
// at the next save and at the next load of that map; temporary files of running processes and every other
// name stay.
TEST_F(MapFiles, LeftoversOfEndedSavesGoAtTheNextSaveAndLoad) {
    const pid_t nGone = fork();
    if (nGone == 0) _exit(0);
    ASSERT_EQ(nGone, waitpid(nGone, nullptr, 0));
    const std::string sGone = std::to_string(nGone);
    const std::string sMine = std::to_string(getpid());
    const std::vector<std::string> aGone = {"t.vmp." + sGone + "-1.tmp", "t.vxm." + sGone + "-2.tmp", "t.vlf." + sGone + "-13.tmp",
                                            // the temporary file of a temporary file (a save through a save)
                                            "t.vmp." + sGone + "-1.tmp." + sGone + "-4.tmp"};
    const std::vector<std::string> aKept = {"t.vmp." + sMine + "-999999.tmp",  // a save of this running process
                                            "t.vmp.1-1.tmp",               // the first process runs
                                            "t.vmp." + sGone + "-1.tmp." + sMine + "-4.tmp",
                                            "t.vmp." + sGone + "-1.tmp." + sGone + "-.tmp",
                                            "t.vmp." + sGone + "-.tmp",   "t.vmp." + sGone + "-1.tmp.bak",
                                            "u.vmp." + sGone + "-1.tmp",  "t.vmp" + sGone + "-1.tmp",
                                            "t.v3d." + sGone + "-1.tmp"};
    auto plant = [&](const std::vector<std::string>& aNames) {
        for (const std::string& s : aNames) ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("t") + "/" + s, "x"));
    };
    auto names = [&] {
        std::vector<std::string> a;
        for (const auto& e : std::filesystem::directory_iterator(m_Dir.File("t")))
            if (e.path().filename().string().find(".tmp") != std::string::npos) a.push_back(e.path().filename());
        std::sort(a.begin(), a.end());
        return a;
    };
    std::vector<std::string> aWanted = aKept;
    std::sort(aWanted.begin(), aWanted.end());

    plant(aGone);
    plant(aKept);
    MakeCurrent();
    ASSERT_EQ(1, G_SaveGameMap());
    EXPECT_EQ(names(), aWanted);

    plant(aGone);
    G_RemoveMapSaveLeftovers((std::string(g_pszMapDir) + "\\t\\t").c_str());
    EXPECT_EQ(names(), aWanted);
}

}  // namespace
