// Data directories from the program's path, their check, and the input actions' bindings.
#include <filesystem>
#include <string>

#include "core/vxc_registry.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "tests/game/game_fixture.h"

namespace {

// The value names in the order G_FindDirectories logs failed writes;
// WithoutTheProgramKeyEveryWriteIsLogged compares the log in exactly this order.
const char* const kNames[8] = {"base_dir", "texture_dir", "profile_dir", "map_dir",
                               "sound_dir", "gui_dir", "ls_dir", "game_dir"};

std::string Stored(const char* szName) {
    char aBuffer[300] = {};
    uint32_t nType = 0, nSize = sizeof(aBuffer);
    if (G_RegReadVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, szName, &nType, aBuffer, &nSize) != 1) return "<none>";
    return aBuffer;
}

class DirsTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(G_RegisterVariables(), 1);
    }
    // A program file inside a temporary folder holding the given sub-folders.
    std::string MakeInstall(std::initializer_list<const char*> folders) {
        // The folders are made on the POSIX path. The returned form is "Z:" plus that path with
        // each '/' turned into '\\', so for example /tmp/t/install becomes Z:\tmp\t\install. The
        // program file is placed inside it.
        const std::string sBase = m_Dir.File("install");
        std::filesystem::create_directories(sBase);
        for (const char* sz : folders) std::filesystem::create_directories(sBase + "/" + sz);
        std::string sWin = "Z:" + sBase;
        for (char& c : sWin) c = c == '/' ? '\\' : c;
        G_PlatSetModuleFileOverride((sWin + "\\somnara_demo.x86_64").c_str());
        return sWin;
    }
};

}  // namespace

TEST_F(DirsTest, FoldersFollowTheProgramFile) {
    struct Row {
        const char* szModule;
        const char* szBase;
        const char* szTextures;
        const char* szGame;
    };
    // A program directly under a drive gives the base "Z:\" and the sub-folders "Z:\\textures" and
    // "Z:\\game", with the separator doubled.
    const Row aRows[] = {
        {"Z:\\opt\\g\\x.x86_64", "Z:\\opt\\g", "Z:\\opt\\g\\textures", "Z:\\opt\\g\\game"},
        {"Z:\\x.x86_64", "Z:\\", "Z:\\\\textures", "Z:\\\\game"},
        {"C:\\a\\b\\somnara_demo.x86_64", "C:\\a\\b", "C:\\a\\b\\textures", "C:\\a\\b\\game"},
    };
    // The key is created first so the directory writes succeed and the log stays empty.
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
    for (const Row& r : aRows) {
        G_PlatSetModuleFileOverride(r.szModule);
        ASSERT_EQ(G_FindDirectories(), 1) << r.szModule;
        EXPECT_STREQ(g_pszBaseDir, r.szBase);
        EXPECT_STREQ(g_pszTextureDir, r.szTextures);
        EXPECT_STREQ(g_pszGameDir, r.szGame);
        EXPECT_EQ(Stored("texture_dir"), r.szTextures);
    }
    EXPECT_EQ(LogText(), "");
}

TEST_F(DirsTest, LongPathsAreCutTo259Characters) {
    // The base has 3 + 248 = 251 characters. Adding "\textures" makes 260, so the 259-character
    // cut drops the final 's'.
    const std::string sDeep = "Z:\\" + std::string(248, 'd') + "\\x.x86_64";
    G_PlatSetModuleFileOverride(sDeep.c_str());
    ASSERT_EQ(G_FindDirectories(), 1);
    EXPECT_EQ(std::string(g_pszBaseDir), "Z:\\" + std::string(248, 'd'));
    EXPECT_EQ(std::string(g_pszTextureDir).size(), 259u);
    EXPECT_EQ(std::string(g_pszTextureDir), ("Z:\\" + std::string(248, 'd') + "\\textures").substr(0, 259));
}

TEST_F(DirsTest, WithoutTheProgramKeyEveryWriteIsLogged) {
    G_PlatSetModuleFileOverride("Z:\\opt\\g\\x.x86_64");
    // Without the key, every one of the eight writes is logged, yet the call still returns 1 and
    // the directories are set.
    ASSERT_EQ(G_FindDirectories(), 1);
    std::string sExpected;
    for (const char* sz : kNames) sExpected += std::string("G_FindDirectories: Cannot write value for \"") + sz + "\"\r\n";
    EXPECT_EQ(LogText(), sExpected);
    EXPECT_STREQ(g_pszMapDir, "Z:\\opt\\g\\maps");
}

TEST_F(DirsTest, APathThatCannotBeSplitFails) {
    // A path without a folder separator cannot be split, so the call returns 0.
    G_PlatSetModuleFileOverride("no-folder");
    EXPECT_EQ(G_FindDirectories(), 0);
}

TEST_F(DirsTest, AMissingMapFolderFindsAllDirectoriesAgain) {
    const std::string sBase = MakeInstall({"textures", "profiles", "maps", "sounds"});
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
    ASSERT_EQ(G_FindDirectories(), 1);
    EXPECT_EQ(G_ValidateDirectories(), 1);
    EXPECT_EQ(LogText(), "");

    const std::string sMissing = sBase + "\\elsewhere";
    // A map_dir pointing at a folder that does not exist is stored and read back through
    // G_LoadProgramSettings. Validation then logs once, sets the map directory back to base\maps
    // and stores that value.
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, "map_dir", REG_SZ, sMissing.c_str(),
                            static_cast<uint32_t>(sMissing.size() + 1)),
              1);
    ASSERT_EQ(G_LoadProgramSettings(), 1);
    ASSERT_EQ(std::string(g_pszMapDir), sMissing);
    ClearLog();
    EXPECT_EQ(G_ValidateDirectories(), 1);
    EXPECT_EQ(LogText(), "Validate Directories: Invalid directory found: \"" + sMissing + "\", resetting directories...\r\n");
    EXPECT_EQ(std::string(g_pszMapDir), sBase + "\\maps");
    EXPECT_EQ(Stored("map_dir"), sBase + "\\maps");
}

TEST_F(DirsTest, AMissingGuiFolderIsNotNoticed) {
    // No gui folder is made, yet validation returns 1 and logs nothing.
    MakeInstall({"textures", "profiles", "maps", "sounds"});
    ASSERT_EQ(G_FindDirectories(), 1);
    ClearLog();
    EXPECT_EQ(G_ValidateDirectories(), 1);
    EXPECT_EQ(LogText(), "");
}

TEST_F(DirsTest, DeveloperKeysStayUnboundUntilBound) {
    const int aDefaults[15] = {37, 39, 38, 40, 68, 70, 65, 71, 0, 0, 81, 87, 46, 219, 221};
    // Only the first 15 default bindings are set, and the remaining 49 are 0.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(g_aDefaultKeyBindings[i], i < 15 ? aDefaults[i] : 0) << i;
    EXPECT_STREQ(g_aInputActionNames[10].szDisplayName, "Camera Zoom In");
    EXPECT_STREQ(g_aInputActionNames[24].szBindName, "giveall");

    INPUT_BINDING aTable[64];
    for (int i = 0; i < 64; ++i) aTable[i] = 7;
    G_SetDevKeys(aTable);
    for (int i = 0; i < 64; ++i) {
        // G_SetDevKeys sets slots 8 and 9 to 49 and 50, and slots 15 to 24 to 112 upward (slot 20
        // gets 117). Every other slot keeps 7, and G_ClearDevKeys zeroes only those same slots.
        const int nExpected = i == 8 ? 49 : i == 9 ? 50 : (i >= 15 && i <= 24) ? 112 + i - 15 : 7;
        EXPECT_EQ(aTable[i], nExpected) << i;
    }
    G_ClearDevKeys(aTable);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(aTable[i], (i == 8 || i == 9 || (i >= 15 && i <= 24)) ? 0 : 7) << i;
    // A null table is accepted by both calls.
    G_SetDevKeys(nullptr);
    G_ClearDevKeys(nullptr);
}
