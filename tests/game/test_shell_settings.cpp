// Settings: the first-run layout of the store, loading with its messages, validation and the texture
// mappings.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_cvar.h"
#include "core/vxc_registry.h"
#include "engine/input/vx_input.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "platform/plat_registry.h"
#include "tests/game/game_fixture.h"

namespace {

uint32_t FloatBits(float f) {
    uint32_t n;
    memcpy(&n, &f, 4);
    return n;
}

struct STORED_TYPE {
    int nResult = 0;
    uint32_t nType = 0;
    uint32_t nSize = 0;
    std::vector<uint8_t> aBytes;
};

STORED_TYPE Read(const char* szKey, const char* szName) {
    STORED_TYPE v;
    v.aBytes.resize(512);
    v.nSize = 512;
    v.nResult = G_RegReadVal(HKEY_LOCAL_MACHINE, szKey, szName, &v.nType, v.aBytes.data(), &v.nSize);
    v.aBytes.resize(v.nResult == 1 ? v.nSize : 0);
    return v;
}

uint32_t Word(const STORED_TYPE& v) {
    uint32_t n = 0;
    if (v.aBytes.size() >= 4) memcpy(&n, v.aBytes.data(), 4);
    return n;
}

// Every variable's bytes (texts up to their maximum), for comparing two states.
std::vector<std::string> Snapshot() {
    std::vector<std::string> a;
    for (int i = 0; i < g_pVarManager->GetCVarCount(); ++i) {
        const CVAR_TYPE* p = g_pVarManager->GetCVar(i);
        char aBuf[300] = {};
        g_pVarManager->CopyVar(p->szName, aBuf, sizeof(aBuf));
        a.push_back(std::string(p->szName) + "=" + std::string(aBuf, p->nType == VALUE_TYPE_STRING ? strlen(aBuf) : 4));
    }
    return a;
}

class SettingsTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        G_PlatSetModuleFileOverride("Z:\\opt\\g\\x.x86_64");
        ASSERT_EQ(G_RegisterVariables(), 1);
    }
    void TearDown() override {
        if (g_pVarManager) {
            G_ResetUserSettings();
            G_ClearDevKeys(g_aKeyBindings);
        }
        GameFixture::TearDown();
    }
    // The first-run sequence after the program key was made.
    void FirstRun() {
        ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
        ASSERT_EQ(G_FindDirectories(), 1);
        ASSERT_EQ(G_SaveProgramDefaults(), 1);
        ASSERT_EQ(G_SaveUserDefaults(), 1);
    }
};

}  // namespace

TEST_F(SettingsTest, FirstRunWritesNineProgramAndThirtySevenUserValuesPlusBindings) {
    FirstRun();
    int nProgram = 0, nUser = 0;
    for (int i = 0; i < g_pVarManager->GetCVarCount(); ++i) {
        const CVAR_TYPE* p = g_pVarManager->GetCVar(i);
        const STORED_TYPE v = Read(p->bReadOnly ? SHELL_PROGRAM_KEY : SHELL_USER_KEY, p->szName);
        ASSERT_EQ(v.nResult, 1) << p->szName;
        (p->bReadOnly ? nProgram : nUser)++;
        if (p->bReadOnly && p->nType == VALUE_TYPE_STRING) {
            EXPECT_EQ(v.nType, REG_SZ) << p->szName;
            EXPECT_EQ(v.nSize, 260u) << p->szName;
        }
        if (p->nType == VALUE_TYPE_FLOAT) {
            EXPECT_EQ(v.nType, REG_BINARY) << p->szName;
        }
        if (p->nType == VALUE_TYPE_INT || p->nType == VALUE_TYPE_BOOL) {
            EXPECT_EQ(v.nType, REG_DWORD) << p->szName;
            EXPECT_EQ(v.nSize, 4u) << p->szName;
        }
    }
    EXPECT_EQ(nProgram, 9);
    EXPECT_EQ(nUser, 37);

    EXPECT_EQ(Word(Read(SHELL_PROGRAM_KEY, "audio_enable")), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Read(SHELL_PROGRAM_KEY, "texture_dir").aBytes.data())),
              "Z:\\opt\\g\\textures");
    const STORED_TYPE device = Read(SHELL_USER_KEY, "audio_device");
    EXPECT_EQ(device.nType, REG_SZ);
    EXPECT_EQ(device.nSize, 0u);
    EXPECT_EQ(Word(Read(SHELL_USER_KEY, "audio_musicvolume")), 0x3ECCCCCDu);
    EXPECT_EQ(Word(Read(SHELL_USER_KEY, "audio_fxvolume")), 0x3F4CCCCDu);
    EXPECT_EQ(Word(Read(SHELL_USER_KEY, "gravity")), 0x3E19999Au);
    EXPECT_EQ(Word(Read(SHELL_USER_KEY, "input_sensitivity")), 0x3D0EF998u);
    EXPECT_EQ(Word(Read(SHELL_USER_KEY, "desired_fps")), 75u);

    const STORED_TYPE keys = Read(SHELL_USER_KEY, "input_keys");
    ASSERT_EQ(keys.nType, REG_BINARY);
    ASSERT_EQ(keys.nSize, 128u);
    std::vector<int> aSlots(64);
    for (int i = 0; i < 64; ++i) aSlots[i] = keys.aBytes[i * 2] | (keys.aBytes[i * 2 + 1] << 8);
    const std::vector<int> aBound = {37, 39, 38, 40, 68, 70, 65, 71, 0, 0, 81, 87, 46, 219, 221};
    for (int i = 0; i < 64; ++i) EXPECT_EQ(aSlots[i], i < 15 ? aBound[i] : 0) << "slot " << i;
    EXPECT_EQ(LogText(), "");
}

TEST_F(SettingsTest, AnotherStartLoadsTheSameValues) {
    FirstRun();
    g_nVideoWidth = 1024;
    g_fCameraZoom = 7.5f;
    strcpy(g_szAudioDevice, "Some Device");
    g_aKeyBindings[3] = 99;
    ASSERT_EQ(G_SaveProgramSettings(), 1);
    ASSERT_EQ(G_SaveUserSettings(), 1);
    const std::vector<std::string> aSaved = Snapshot();
    const std::vector<uint16_t> aKeys(g_aKeyBindings, g_aKeyBindings + 64);

    G_ResetUserSettings();
    g_pszMapDir[0] = 'Q';
    ASSERT_NE(Snapshot(), aSaved);
    EXPECT_EQ(G_LoadProgramSettings(), 1);
    EXPECT_EQ(G_LoadUserSettings(), 1);
    EXPECT_EQ(Snapshot(), aSaved);
    EXPECT_EQ(std::vector<uint16_t>(g_aKeyBindings, g_aKeyBindings + 64), aKeys);
    EXPECT_EQ(LogText(), "");
    // The program values stay read-only for the console after a load.
    EXPECT_EQ(G_WriteString(g_pVarManager, "map_dir", "x", 1), 6);
}

namespace {

struct LOAD_ROW_TYPE {
    const char* szName;
    uint32_t nType;
    std::vector<uint8_t> aBytes;
    const char* szLog;
    const char* szVariable;  // the variable whose value is checked, or null
    uint32_t nExpected;
};

std::vector<uint8_t> DWord(uint32_t n) { return {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)}; }

}  // namespace

TEST_F(SettingsTest, LoadRowsLogTheirLineAndEndWithTheirValue) {
    const std::vector<LOAD_ROW_TYPE> aRows = {
        {"video_hz", REG_DWORD, DWord(50),
         "Load User Settings: Cannot apply value for \"video_hz\"; using default value.\r\n", "video_hz", 60},
        {"desired_fps", REG_DWORD, DWord(70000),
         "Load User Settings: Cannot apply value for \"desired_fps\"; using default value.\r\n", "desired_fps", 75},
        {"desired_fps", REG_DWORD, DWord(65535), "", "desired_fps", 65535},
        {"tex_depth", REG_DWORD, DWord(24), "", "tex_depth", 24},
        {"video_width", REG_SZ, {'1', '0', 0},
         "Load User Settings: Cannot apply value for \"video_width\"; using default value.\r\n", "video_width", 800},
        {"draw_axes", 7, DWord(1),
         "Load User Settings: Unknown data type encountered while loading \"draw_axes\"; using default value.\r\n",
         "draw_axes", 0},
        {"input_keys", REG_BINARY, std::vector<uint8_t>(126, 1),
         "Load User Data: Cannot read value for \"input_keys\"; using default value.\r\n", nullptr, 0},
        {"input_keys", REG_DWORD, DWord(1),
         "Load User Data: Cannot read value for \"input_keys\"; using default value.\r\n", nullptr, 0},
    };
    FirstRun();
    for (const LOAD_ROW_TYPE& row : aRows) {
        SCOPED_TRACE(row.szName);
        ASSERT_EQ(G_SaveUserDefaults(), 1);
        ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, row.szName, row.nType, row.aBytes.data(),
                                static_cast<uint32_t>(row.aBytes.size())),
                  1);
        g_aKeyBindings[0] = 1234;
        ClearLog();
        EXPECT_EQ(G_LoadUserSettings(), 1);
        EXPECT_EQ(LogText(), row.szLog);
        if (row.szVariable) {
            uint32_t nValue = 0;
            ASSERT_EQ(g_pVarManager->GetVar(row.szVariable, &nValue), 1);
            EXPECT_EQ(nValue, row.nExpected);
        } else {
            EXPECT_EQ(0, memcmp(g_aKeyBindings, g_aDefaultKeyBindings, sizeof(g_aKeyBindings)));
        }
        G_ResetUserSettings();
    }
}

TEST_F(SettingsTest, MissingValuesAndKeys) {
    FirstRun();
    // A user key without values: every variable reads its default, each with its line.
    ASSERT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, SHELL_USER_KEY), 1);
    EXPECT_EQ(G_LoadUserSettings(), 23);
    EXPECT_EQ(G_LoadUserData(), 23);
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_USER_KEY), 1);
    g_nVideoWidth = 1000;
    ClearLog();
    EXPECT_EQ(G_LoadUserSettings(), 1);
    const std::string sLog = LogText();
    EXPECT_NE(sLog.find("Load User Settings: Cannot read value for \"video_width\"; using default value.\r\n"),
              std::string::npos);
    EXPECT_NE(sLog.find("Load User Data: Cannot read value for \"input_keys\"; using default value.\r\n"),
              std::string::npos);
    EXPECT_EQ(g_nVideoWidth, 800);
    EXPECT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
    EXPECT_EQ(G_LoadProgramSettings(), 23);
}

TEST_F(SettingsTest, ValidationResetsTheTextureSettingsTogether) {
    FirstRun();
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, "tex_depth", REG_DWORD, DWord(24).data(), 4), 1);
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, "tex_quality", REG_DWORD, DWord(1).data(), 4), 1);
    ASSERT_EQ(G_LoadUserSettings(), 1);
    ASSERT_EQ(g_nTexDepth, 24);
    ClearLog();
    EXPECT_EQ(G_ValidateSettings(), 1);
    EXPECT_EQ(LogText(), "Validate Settings: Texture settings are not valid; using defaults.\r\n");
    EXPECT_EQ(g_nTexQuality, 2);
    EXPECT_EQ(g_nTexDepth, 32);
    EXPECT_EQ(g_nTexFilter, 1);
}

TEST_F(SettingsTest, ConsoleRangesAndReadOnlyScope) {
    EXPECT_EQ(G_WriteInt(g_pVarManager, "desired_fps", 70000), 7);
    EXPECT_EQ(g_nDesiredFPS, 75);
    EXPECT_EQ(G_WriteInt(g_pVarManager, "desired_fps", 65535), 1);
    EXPECT_EQ(g_nDesiredFPS, 65535);
    EXPECT_EQ(G_WriteInt(g_pVarManager, "audio_enable", 0), 6);
    EXPECT_EQ(G_WriteFloat(g_pVarManager, "input_sensitivity", 0.0000005f), 7);
    CVAR_TYPE var = {};
    ASSERT_EQ(g_pVarManager->GetCVar("input_sensitivity", &var), 1);
    EXPECT_EQ(FloatBits(var.fMin), 0x358637BDu);
    EXPECT_EQ(FloatBits(var.fMax), 0x3D0EF998u);
    // Resetting the program scope changes nothing.
    const std::string sBase = g_pszBaseDir;
    EXPECT_EQ(G_ResetProgramSettings(), 1);
    EXPECT_EQ(sBase, g_pszBaseDir);
}

TEST(SettingsMapping, TextureSettingsAsEngineValues) {
    struct Row {
        uint8_t nValue;
        int nDepth, nQuality, nFilter;
    };
    const Row aRows[] = {{0, 1, 2, 0x2702}, {1, 1, 1, 0x2703}, {2, 1, 0, 0x2702}, {16, 2, 1, 0x2702}, {32, 4, 1, 0x2702}};
    for (const Row& r : aRows) {
        g_nTexDepth = g_nTexQuality = g_nTexFilter = r.nValue;
        EXPECT_EQ(G_GetTextureLoadDepth(), r.nDepth) << int(r.nValue);
        EXPECT_EQ(G_GetTextureLoadQuality(), r.nQuality) << int(r.nValue);
        EXPECT_EQ(G_GetTextureFilter(), r.nFilter) << int(r.nValue);
    }
    g_nTexDepth = 32;
    g_nTexQuality = 2;
    g_nTexFilter = 1;
}

TEST(SettingsNoManager, EveryOperationNeedsTheVariableManager) {
    ASSERT_EQ(g_pVarManager, nullptr);
    EXPECT_EQ(G_RegisterVariables(), 0);
    EXPECT_EQ(G_SaveProgramSettings(), 0);
    EXPECT_EQ(G_LoadUserSettings(), 0);
    EXPECT_EQ(G_ResetUserSettings(), 0);
    EXPECT_EQ(G_ValidateSettings(), 0);
}

// A settings folder that may not be written at shut-down: one line with the reason, not one per value, and
// nothing tried. (Root is bound by file modes only after giving up its rights, in a child.)
TEST_F(SettingsTest, AReadOnlyStoreAtShutDownIsReportedOnceWithTheReason) {
    ASSERT_EQ(G_SaveSettingsAtShutdown(), 1);
    const std::string sStore = m_Dir.File("config") + "/vxc10";
    const std::string sBefore = vxtest::ReadFileBytes(sStore + "/HKEY_LOCAL_MACHINE.reg");
    ASSERT_FALSE(sBefore.empty());
    ASSERT_EQ(chmod(m_Dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(m_Dir.File("config").c_str(), 0755), 0);
    ASSERT_EQ(chmod(sStore.c_str(), 0555), 0);
    const std::string sLine =
        "Save Settings: Cannot write the settings (Permission denied: " + sStore + "); no value was saved.\r\n";
    ClearLog();
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        if (G_SaveSettingsAtShutdown() != 6) _exit(3);
        _exit(LogText() == sLine ? 0 : 4);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    chmod(sStore.c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "4: the log was not exactly " << sLine;
    EXPECT_EQ(vxtest::ReadFileBytes(sStore + "/HKEY_LOCAL_MACHINE.reg"), sBefore);
}

// A store that takes no save at shut-down (a full disk; here its temporary file's name is taken by a folder):
// the store says why once, not once for every value, and again only after a save worked in between.
TEST_F(SettingsTest, AStoreThatTakesNoSaveAtShutDownSaysWhyOnce) {
    FirstRun();
    const std::string sStore = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
    const std::string sBefore = vxtest::ReadFileBytes(sStore);
    const std::string sNotice =
        "Settings store: cannot save \"" + sStore + "\" (Is a directory); the change was not kept.\r\n";
    auto count = [](const std::string& s, const std::string& sPart) {
        int n = 0;
        for (size_t nPos = s.find(sPart); nPos != std::string::npos; nPos = s.find(sPart, nPos + 1)) ++n;
        return n;
    };
    G_RegSetNoticeLog(g_pConsole->GetLog());
    std::filesystem::create_directories(sStore + ".tmp");
    const uint16_t nWidthBefore = g_nVideoWidth;
    g_nVideoWidth = 800;
    ClearLog();
    EXPECT_EQ(G_SaveSettingsAtShutdown(), 1);
    EXPECT_EQ(LogText(), sNotice);
    EXPECT_EQ(vxtest::ReadFileBytes(sStore), sBefore);
    // The same failure in the savesettings of a running program is not told again ...
    ClearLog();
    G_SaveProgramSettings();
    G_SaveUserSettings();
    EXPECT_EQ(count(LogText(), "Settings store: cannot save"), 0) << LogText();
    // ... until a save has worked (values that changed are saved).
    std::filesystem::remove(sStore + ".tmp");
    ASSERT_EQ(G_SaveUserSettings(), 1);
    EXPECT_NE(vxtest::ReadFileBytes(sStore), sBefore);
    std::filesystem::create_directories(sStore + ".tmp");
    g_nVideoWidth = 640;
    ClearLog();
    EXPECT_EQ(G_SaveSettingsAtShutdown(), 1);
    EXPECT_EQ(LogText(), sNotice);
    g_nVideoWidth = nWidthBefore;
    G_RegSetNoticeLog(nullptr);
    std::filesystem::remove(sStore + ".tmp");
}

// A settings file cut short inside its last line (in the middle of the sensitivity's value or of the key
// bindings) is set aside whole at the next start, not read as a file with shorter values: the defaults are
// used, and the shut-down's save writes a new file beside the kept one.
TEST_F(SettingsTest, AFileCutInsideAValueIsKeptAsideNotReadShorter) {
    FirstRun();
    g_fInputSensitivity = 0.02f;
    g_aKeyBindings[3] = 99;
    ASSERT_EQ(G_SaveSettingsAtShutdown(), 1);
    const std::string sStore = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
    const std::string sWhole = vxtest::ReadFileBytes(sStore);
    const size_t nKeys = sWhole.find("\"input_keys\"=hex:");
    ASSERT_NE(nKeys, std::string::npos);
    struct Row {
        const char* szName;
        size_t nEnd;  // bytes kept
    };
    const Row aRows[] = {
        {"after the sensitivity's type", sWhole.find("\"input_sensitivity\"=hex:") + 24},
        {"after the first bindings", nKeys + 17 + 11},
        {"after a continued line's first byte", sWhole.find("\\\n  ", nKeys) + 6},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        ASSERT_LT(row.nEnd, sWhole.size());
        const std::string sCut = sWhole.substr(0, row.nEnd);
        ASSERT_NE(sCut.back(), '\n');
        ASSERT_TRUE(vxtest::WriteFileBytes(sStore, sCut));
        g_fInputSensitivity = 0.03f;
        g_aKeyBindings[3] = 98;
        testing::internal::CaptureStderr();
        G_LoadUserSettings();
        const std::string sSaid = testing::internal::GetCapturedStderr();
        EXPECT_NE(sSaid.find("cannot read \"" + sStore + "\""), std::string::npos) << sSaid;
        // Nothing of the cut file was taken.
        EXPECT_EQ(g_fInputSensitivity, 0.03f);
        EXPECT_EQ(g_aKeyBindings[3], 98);
        ASSERT_EQ(G_SaveSettingsAtShutdown(), 1);
        std::vector<std::string> aAside;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(sStore).parent_path()))
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) aAside.push_back(entry.path());
        ASSERT_EQ(aAside.size(), 1u);
        EXPECT_EQ(vxtest::ReadFileBytes(aAside[0]), sCut);
        std::filesystem::remove(aAside[0]);
        EXPECT_EQ(vxtest::ReadFileBytes(sStore).back(), '\n');
    }
}

// ----- Every setting and every binding kind back from the files at the next start -----

namespace {

// One setting with the ends of its range: texts run from empty to their longest, and booleans from 0 to 1.
struct RANGE_ROW_TYPE {
    const char* szName;
    uint8_t nType;  // VALUE_TYPE_*
    double fLow;
    double fHigh;
};

const RANGE_ROW_TYPE kRanges[] = {
    // Program scope.
    {"base_dir", VALUE_TYPE_STRING, 0, 259},
    {"texture_dir", VALUE_TYPE_STRING, 0, 259},
    {"profile_dir", VALUE_TYPE_STRING, 0, 259},
    {"map_dir", VALUE_TYPE_STRING, 0, 259},
    {"sound_dir", VALUE_TYPE_STRING, 0, 259},
    {"gui_dir", VALUE_TYPE_STRING, 0, 259},
    {"ls_dir", VALUE_TYPE_STRING, 0, 259},
    {"game_dir", VALUE_TYPE_STRING, 0, 259},
    {"audio_enable", VALUE_TYPE_BOOL, 0, 1},
    // User scope.
    {"draw_text", VALUE_TYPE_BOOL, 0, 1},
    {"draw_scene", VALUE_TYPE_BOOL, 0, 1},
    {"draw_ui", VALUE_TYPE_BOOL, 0, 1},
    {"draw_axes", VALUE_TYPE_BOOL, 0, 1},
    {"draw_char", VALUE_TYPE_BOOL, 0, 1},
    {"draw_shadows", VALUE_TYPE_BOOL, 0, 1},
    {"draw_track", VALUE_TYPE_BOOL, 0, 1},
    {"draw_boxes", VALUE_TYPE_BOOL, 0, 1},
    {"draw_cmap", VALUE_TYPE_BOOL, 0, 1},
    {"draw_normals", VALUE_TYPE_BOOL, 0, 1},
    {"draw_extras", VALUE_TYPE_BOOL, 0, 1},
    {"draw_textures", VALUE_TYPE_BOOL, 0, 1},
    {"desired_fps", VALUE_TYPE_INT, 1, 65535},
    {"optimize_drawlists", VALUE_TYPE_BOOL, 0, 1},
    {"transparency_lists", VALUE_TYPE_BOOL, 0, 1},
    {"frustum_culling", VALUE_TYPE_BOOL, 0, 1},
    {"vertex_buffers", VALUE_TYPE_BOOL, 0, 1},
    {"always_cull", VALUE_TYPE_BOOL, 0, 1},
    {"video_width", VALUE_TYPE_INT, 0, 1600},
    {"video_height", VALUE_TYPE_INT, 0, 1200},
    {"video_bpp", VALUE_TYPE_INT, 0, 32},
    {"video_hz", VALUE_TYPE_INT, 60, 100},
    {"video_sync", VALUE_TYPE_BOOL, 0, 1},
    {"video_fullscreen", VALUE_TYPE_BOOL, 0, 1},
    {"video_gamma", VALUE_TYPE_FLOAT, 0.0, 2.0},
    {"tex_quality", VALUE_TYPE_INT, 0, 2},
    {"tex_depth", VALUE_TYPE_INT, 0, 32},
    {"tex_filter", VALUE_TYPE_INT, 0, 1},
    {"audio_device", VALUE_TYPE_STRING, 0, 253},  // its maximum of 254 bytes holds the terminator
    {"audio_musicvolume", VALUE_TYPE_FLOAT, 0.0, 1.0},
    {"audio_fxvolume", VALUE_TYPE_FLOAT, 0.0, 1.0},
    {"audio_play", VALUE_TYPE_BOOL, 0, 1},
    {"input_deadzone", VALUE_TYPE_INT, 0, 10000},
    {"input_sensitivity", VALUE_TYPE_FLOAT, 0.000001, 0.034906},
    {"logic_speed", VALUE_TYPE_INT, 1, 65535},
    {"gravity", VALUE_TYPE_FLOAT, 0.0, 10.0},
    {"camera_zoom", VALUE_TYPE_FLOAT, 6.0, 12.0},
};

// The value a row stands at, as the text the console would show: a text of that many letters, or a number.
std::string RangeEnd(const RANGE_ROW_TYPE& row, bool bHigh) {
    const double f = bHigh ? row.fHigh : row.fLow;
    if (row.nType == VALUE_TYPE_STRING) {
        std::string s;
        for (int i = 0; i < static_cast<int>(f); ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }
    if (row.nType == VALUE_TYPE_FLOAT) return std::to_string(static_cast<float>(f));
    return std::to_string(static_cast<uint32_t>(f));
}

// Puts the value into the variable's own storage, as the menus and the console leave it.
void Store(const CVAR_TYPE* pVar, const RANGE_ROW_TYPE& row, bool bHigh) {
    const double f = bHigh ? row.fHigh : row.fLow;
    if (row.nType == VALUE_TYPE_STRING) {
        const std::string s = RangeEnd(row, bHigh);
        memcpy(pVar->pValue, s.c_str(), s.size() + 1);
    } else if (row.nType == VALUE_TYPE_FLOAT) {
        const float fValue = static_cast<float>(f);
        memcpy(pVar->pValue, &fValue, 4);
    } else {
        const uint32_t n = static_cast<uint32_t>(f);
        memcpy(pVar->pValue, &n, pVar->nSize);  // little-endian: the low bytes
    }
}

// The variable's value in the same form as RangeEnd.
std::string Stored(const CVAR_TYPE* pVar, uint8_t nType) {
    if (nType == VALUE_TYPE_STRING) return static_cast<const char*>(pVar->pValue);
    if (nType == VALUE_TYPE_FLOAT) {
        float f = 0;
        memcpy(&f, pVar->pValue, 4);
        return std::to_string(f);
    }
    uint32_t n = 0;
    memcpy(&n, pVar->pValue, pVar->nSize);
    return std::to_string(n);
}

// The registered variable of a row (a copy of its record: the storage is the variable's own).
CVAR_TYPE Var(const RANGE_ROW_TYPE& row) {
    CVAR_TYPE var = {};
    EXPECT_EQ(g_pVarManager->GetCVar(row.szName, &var), 1) << row.szName;
    return var;
}

}  // namespace

// Settings at both ends of their ranges and bindings of every kind (keys, mouse buttons and wheel, joypad
// axes, hats and buttons), saved by the game's own save, come back from the store's files at the next start
// (another settings folder holding a copy of them, so nothing is read from what this run kept in memory),
// without a line in the log.
TEST_F(SettingsTest, EverySettingAndBindingKindComesBackFromTheFilesAtTheNextStart) {
    ASSERT_EQ(g_pVarManager->GetCVarCount(), static_cast<int>(sizeof(kRanges) / sizeof(kRanges[0])));
    const INPUT_BINDING aBindings[] = {
        0x25,                                                // a key (left arrow)
        0xFF,                                                // the last key code
        VX_MOUSE_CODE_FLAG | VX_MOUSE_LEFT,                  // mouse buttons and the wheel
        VX_MOUSE_CODE_FLAG | VX_MOUSE_SCROLL_DOWN,
        VX_JOYPAD_CODE_FLAG | VX_JOYPAD_CODE_AXIS_PUSH,      // joypad: an axis pushed, a hat, a button
        VX_JOYPAD_CODE_FLAG | (VX_JOYPAD_CODE_POV_LEFT + 3),
        VX_JOYPAD_CODE_FLAG | (VX_JOYPAD_CODES - 1),
        0,                                                   // unbound
    };
    FirstRun();
    // The program scope's values as the start found them, put back at the end (the user scope is reset by
    // the fixture).
    std::vector<std::vector<uint8_t>> aProgram;
    for (const RANGE_ROW_TYPE& row : kRanges) {
        const CVAR_TYPE var = Var(row);
        if (!var.bReadOnly) continue;
        const auto* p = static_cast<const uint8_t*>(var.pValue);
        aProgram.emplace_back(p, p + (var.nType == VALUE_TYPE_STRING ? var.nMax : var.nSize));
    }
    for (const bool bHigh : {false, true}) {
        SCOPED_TRACE(bHigh ? "the high ends" : "the low ends");
        for (const RANGE_ROW_TYPE& row : kRanges) {
            const CVAR_TYPE var = Var(row);
            ASSERT_NE(var.pValue, nullptr) << row.szName;
            ASSERT_EQ(var.nType, row.nType) << row.szName;
            Store(&var, row, bHigh);
        }
        // Every slot of the table, each kind in turn, in both orders.
        for (int i = 0; i < SHELL_BINDING_COUNT; ++i) {
            const int n = sizeof(aBindings) / sizeof(aBindings[0]);
            g_aKeyBindings[i] = aBindings[bHigh ? i % n : (n - 1) - i % n];
        }
        const std::vector<INPUT_BINDING> aSaved(g_aKeyBindings, g_aKeyBindings + SHELL_BINDING_COUNT);
        ClearLog();
        ASSERT_EQ(G_SaveProgramSettings(), 1);
        ASSERT_EQ(G_SaveUserSettings(), 1);

        // The next start: the files only.
        const std::string sFile = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
        const std::string sBytes = vxtest::ReadFileBytes(sFile);
        ASSERT_FALSE(sBytes.empty()) << sFile;
        const std::string sNextHome = m_Dir.File(bHigh ? "next_high" : "next_low");
        const std::string sNextFile = sNextHome + sFile.substr(m_Dir.File("config").size());
        std::filesystem::create_directories(std::filesystem::path(sNextFile).parent_path());
        ASSERT_TRUE(vxtest::WriteFileBytes(sNextFile, sBytes));
        vxtest::ScopedEnv next("XDG_CONFIG_HOME", sNextHome);
        ASSERT_EQ(G_PlatRegStoreFile(HKEY_LOCAL_MACHINE), sNextFile);
        for (const RANGE_ROW_TYPE& row : kRanges) {
            const CVAR_TYPE var = Var(row);
            Store(&var, row, !bHigh);
        }
        std::fill(g_aKeyBindings, g_aKeyBindings + SHELL_BINDING_COUNT, INPUT_BINDING{1});

        EXPECT_EQ(G_LoadProgramSettings(), 1);
        EXPECT_EQ(G_LoadUserSettings(), 1);
        EXPECT_EQ(LogText(), "");
        for (const RANGE_ROW_TYPE& row : kRanges) {
            const CVAR_TYPE var = Var(row);
            EXPECT_EQ(Stored(&var, row.nType), RangeEnd(row, bHigh)) << row.szName;
        }
        EXPECT_EQ(std::vector<INPUT_BINDING>(g_aKeyBindings, g_aKeyBindings + SHELL_BINDING_COUNT), aSaved);
    }
    size_t nProgram = 0;
    for (const RANGE_ROW_TYPE& row : kRanges) {
        const CVAR_TYPE var = Var(row);
        if (!var.bReadOnly) continue;
        memcpy(var.pValue, aProgram[nProgram].data(), aProgram[nProgram].size());
        ++nProgram;
    }
}
