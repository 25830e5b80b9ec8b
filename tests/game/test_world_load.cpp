// Loading the current map from its folder: a map written by the test loads with its fallback lines, spawn
// index and draw options; a second load frees the first; unusable titles, missing and damaged files end in
// a code; the edited map saves and reloads; every generated demo map loads with all its textures under the
// virtual display, and its music streams from the generated Ogg.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vlf.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/tools/tool_builder.h"
#include "game/world/world_map.h"
#include "game/world/world_vmp.h"
#include "tests/common/test_util.h"
#include "tests/game/display_fixture.h"
#include "tests/game/map_writer.h"

namespace {

namespace fs = std::filesystem;

const char* const kLoadLines[2] = {
    "LoadGameMap: Error loading map VXM file; using unmodified materials.\r\n",
    "LoadGameMap: Error loading map VLF file; using an unmodified atmosphere.\r\n"};
const char* const kDestroyLine = "LoadGameMap: Destroying previously used game map.\r\n";

class MapLoad : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_pszOldMapDir = g_pszMapDir;
        m_sMapDir = G_PlatFromPosixPath(m_Dir.Path().c_str());
        g_pszMapDir = m_sMapDir.data();
    }
    void TearDown() override {
        G_FreeGameMap();
        g_pszMapDir = m_pszOldMapDir;
        GameFixture::TearDown();
    }

    std::string Folder(const std::string& sTitle) { return m_Dir.File(sTitle); }
    std::string MapFile(const std::string& sTitle, const char* szExt) { return Folder(sTitle) + "/" + sTitle + szExt; }

    void WriteMap(const std::string& sTitle, bool bLight) { maptest::WriteMap(Folder(sTitle), sTitle, bLight); }

    char* m_pszOldMapDir = nullptr;
    std::string m_sMapDir;
};

TEST_F(MapLoad, AWrittenMapLoadsAndASecondLoadFreesTheFirst) {
    WriteMap("t", false);
    ASSERT_EQ(LoadGameMap("t"), 1) << LogText();
    EXPECT_EQ(LogText(), std::string(kLoadLines[0]) + kLoadLines[1]);
    ASSERT_TRUE(g_bMapLoaded);
    ASSERT_NE(g_pGameMap, nullptr);
    EXPECT_STREQ(g_szMapTitle, "t");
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
    EXPECT_EQ(g_pGameMap->GetDrawOptions()->nFlags, 0x1C08u | 0x18200u);
}

TEST_F(MapLoad, UnusableTitlesTouchNothing) {
    WriteMap("t", false);
    ASSERT_EQ(LoadGameMap("t"), 1);
    ClearLog();
    const std::string sLong(MAP_TITLE_SIZE, 'a');
    for (const char* sz : {static_cast<const char*>(nullptr), "", "..", "a\\b", "a/b", "Z:x", sLong.c_str()}) {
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
    EXPECT_EQ(LoadGameMap("t"), 23);
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_EQ(LogText(), kDestroyLine);
    // The object of the failed load is released by the next one, without the destroying line.
    ClearLog();
    EXPECT_EQ(LoadGameMap("t"), 23);
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_EQ(LogText(), "");
    EXPECT_EQ(LoadGameMap("nothere"), 23);
    EXPECT_STREQ(g_szMapTitle, "nothere");
}

TEST_F(MapLoad, DamagedMapDataOrTriggersEndInACodeOrALoadedMap) {
    WriteMap("t", false);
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
        const size_t nStep = d.sWhole.size() > 512 ? d.sWhole.size() / 97 : 1;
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
        ASSERT_TRUE(vxtest::WriteFileBytes(d.sFile, d.sWhole));
    }
    EXPECT_EQ(LoadGameMap("t"), 1);
}

TEST_F(MapLoad, EditedMapSavesAndReloads) {
    WriteMap("lit", true);
    // An atmosphere file whose one light is kind 1 (not a spot).
    VX_VLF_FILE_TYPE vlf = {};
    std::memcpy(vlf.szMagic, "VLF10", 6);
    VX_VLF_LIGHT_TYPE light = {};
    char szName[] = "sun";
    light.nNameLength = 3;
    light.szName = szName;
    light.bPointLight = 1;
    light.fIntensity = 0.5f;
    vlf.nLightCount = 1;
    vlf.pLights = &light;
    vlf.fAmbient[3] = 1.0f;
    ASSERT_EQ(G_SaveVLF(G_PlatFromPosixPath(MapFile("lit", ".vlf").c_str()).c_str(), &vlf), 1);

    ASSERT_EQ(LoadGameMap("lit"), 1);
    EXPECT_EQ(LogText(), kLoadLines[0]);
    ASSERT_NE(g_pGameMap->GetLight(0), nullptr);
    EXPECT_FALSE(g_pGameMap->GetLight(0)->IsSpot());
    EXPECT_EQ(g_pGameMap->GetShadowSettings()->fDensity, 0.75f);
    g_pGameMap->GetShadowSettings()->fDensity = 0.4f;
    ASSERT_EQ(G_SaveGameMap(), 1);

    ClearLog();
    ASSERT_EQ(LoadGameMap("lit"), 1);
    EXPECT_EQ(LogText(), kDestroyLine);  // all three files now exist
    EXPECT_EQ(g_pGameMap->GetShadowSettings()->fDensity, 0.4f);
    VX_VLF_FILE_TYPE back = {};
    ASSERT_EQ(G_LoadVLF(G_PlatFromPosixPath(MapFile("lit", ".vlf").c_str()).c_str(), &back), 1);
    ASSERT_EQ(back.nLightCount, 1);
    EXPECT_EQ(back.pLights[0].bPointLight, 1);
    EXPECT_EQ(back.pLights[0].fIntensity, 0.5f);
    G_FreeVLF(&back, true);
}

// ----- The generated demo maps, under the virtual display -----

class DemoMaps : public gametest::DisplayFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void TearDown() override {
        G_FreeGameMap();
        DisplayFixture::TearDown();
    }
};

TEST_P(DemoMaps, LoadWithEveryTexture) {
    ASSERT_EQ(LoadGameMap(GetParam()), 1) << LogText();
    EXPECT_EQ(LogText().find("Cannot"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Error loading texture"), std::string::npos) << LogText();
    EXPECT_GE(g_pGameMap->GetProperties()->nSpawnIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Generated, DemoMaps,
                         ::testing::Values("gardens_01", "gardens_02", "bonus_01", "som_ending", "eod_ending"));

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

}  // namespace
