// The console command set: registration, the general, settings, video, item and test commands, each
// checked against the whole log it writes.
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_cvar.h"
#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "engine/audio/vx_audiostream.h"
#include "engine/audio/vx_oggstream.h"
#include "engine/input/vx_input.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "platform/plat_display.h"
#include "platform/plat_message.h"
#include "platform/plat_registry.h"
#include "tests/game/game_fixture.h"
#include "tests/game/game_harness.h"
#include "tests/game/map_writer.h"

namespace {

// Each test gets an install folder of its own, the shell's commands and variables registered, and
// the program's folders found from that folder, so that file-writing commands land under m_sBase.
class CommandTest : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_sBase = m_Dir.File("install");
        std::filesystem::create_directories(m_sBase + "/logs");
        // The module path is handed over in Windows form: a base of "/tmp/x/install" becomes
        // "Z:\tmp\x\install", and the ConSave tests below expect the program folder found from it
        // to be m_sBase itself.
        std::string sWin = "Z:" + m_sBase;
        for (char& c : sWin) c = c == '/' ? '\\' : c;
        G_PlatSetModuleFileOverride((sWin + "\\somnara_demo.x86_64").c_str());
        ASSERT_EQ(G_RegisterCommands(), 1);
        ASSERT_EQ(G_RegisterVariables(), 1);
        ASSERT_EQ(G_FindDirectories(), 1);
        // Edit mode off and no saved state at the start of each test, since the developer and
        // ShowGui tests read both globals.
        g_bEditMode = 0;
        g_nSavedState = -1;
        // Registration's own output is cleared so that no test's expected log has to include it.
        ClearLog();
    }
    void TearDown() override {
        // The benchmark request and the developer key bindings are globals set by tests here, so
        // they are put back before the next test starts.
        G_FreeCommands();
        g_bBenchmarkRequest = false;
        G_ClearDevKeys(g_aKeyBindings);
        GameFixture::TearDown();
    }
    // Runs the command as a console line's handler would be run: the raw rest of the line, or null.
    std::string Run(const char* szName, const char* szParams = nullptr) {
        // The log is cleared first, so the returned text is this command's output alone; every
        // command run here must report 1 from Execute, even when what it writes is an error.
        ClearLog();
        EXPECT_EQ(g_pFuncManager->Execute(szName, szParams), 1) << szName;
        return LogText();
    }

    std::string m_sBase;
};

// The two refusals the developer commands print: no map loaded, or a map loaded outside edit mode.
const char* const kNotActive = "The game must be active for this command to take effect.\r\n";
const char* const kDevOnly = "This command is for development use only.\r\n";

}  // namespace

TEST_F(CommandTest, CmdListNamesAllCommandsInOrder) {
    // The registration order as cmdlist prints it; adding or removing a command means changing
    // this list, its size and the count checked at the end together.
    const char* const aNames[49] = {
        "version",  "help",      "exit",        "quit",        "cmdlist",        "varlist",    "printram",
        "printvram", "printmaps", "savesettings", "loadsettings", "benchmark",      "vidlist",    "vidchange",
        "vidreset", "clear",     "consave",     "v3dbuild",    "mapbuild",       "mapupdate",  "mapplay",
        "mapedit",  "mapsave",   "mapreset",    "mapclose",    "maplock",        "mapunlock",  "mtlreset",
        "atmospherereset", "lightreset", "fogreset", "mtledit", "atmosphereedit", "lightedit", "fogedit",
        "mappropedit", "entedit", "give",       "itemlist",    "god",            "nowalls",    "freefly",
        "kill",     "showgui",   "showgame",    "binddevkeys", "runframes",      "startplat",  "stopplat"};
    std::string sExpected = "----------------------------------------\r\nCommands\r\n"
                            "----------------------------------------\r\n";
    for (const char* sz : aNames) sExpected += std::string("- ") + sz + "\r\n";
    EXPECT_EQ(Run("cmdlist"), sExpected);
    // The manager holds exactly the listed commands, no more.
    EXPECT_EQ(g_pFuncManager->GetCFuncCount(), 49);
}

TEST_F(CommandTest, HelpLooksAtVariablesBeforeCommands) {
    EXPECT_EQ(Run("help"), "To see a list of commands type \"cmdlist\", for variables type \"varlist\"\r\n"
                           "Syntax: help [command]\r\n");
    // Spaces around the name are dropped, so " cmdlist " finds cmdlist; an empty parameter is
    // reported as an unknown command named "".
    EXPECT_EQ(Run("help", " cmdlist "), "Prints the command list.\r\n");
    EXPECT_EQ(Run("help", "nope"), "Unknown command: \"nope\"\r\n");
    EXPECT_EQ(Run("help", ""), "Unknown command: \"\"\r\n");
    // Tab and line end around a variable's name are dropped too, and a variable is answered with
    // its info rather than as an unknown command.
    const std::string sVar = Run("help", "\tdesired_fps\r\n");
    // The expected text comes from the variable manager printing into a log of its own, so this
    // test does not fix the variable's wording.
    CLog log;
    log.ReInit(0);
    g_pVarManager->PrintVarInfo(&log, "desired_fps");
    EXPECT_EQ(sVar, log.GetTextCStr());
}

TEST_F(CommandTest, VersionQuitBenchmarkAndBindings) {
    EXPECT_EQ(Run("version"), "1.00.1007 Demo - Win32/x86\r\n");
    EXPECT_EQ(Run("exit"), "Posting quit message through logic core...\r\n");
    EXPECT_TRUE(G_LogicIsQuitPosted());
    EXPECT_EQ(Run("benchmark"), "");
    EXPECT_TRUE(g_bBenchmarkRequest);
    EXPECT_EQ(Run("binddevkeys", "ignored words"), "");
    // Slots 8 and 9 get 49 and 50, and slots 15 to 24 get 112 upward, e.g. slot 20 gets 117; the
    // words after the command change nothing.
    EXPECT_EQ(g_aKeyBindings[8], 49);
    EXPECT_EQ(g_aKeyBindings[9], 50);
    for (int i = 15; i <= 24; ++i) EXPECT_EQ(g_aKeyBindings[i], 112 + i - 15);
    // This refusal ends without a line end.
    EXPECT_EQ(Run("printmaps"), "Can only display texture maps when a game map is running.");
}

TEST_F(CommandTest, PrintRamWithoutPartitions) {
    // With no partitions every total reads 0.0mb and the partition count reads 0.
    EXPECT_EQ(Run("printram"), "Total System Allocation: 0.0mb\r\n- Memory Allocation: 0.0mb\r\n"
                               "- Block Allocation: 0.0mb\r\n\r\nMemory Partitions (0)\r\n------------------\r\n");
}

TEST_F(CommandTest, SettingsCommandsReportBothScopes) {
    // The width an earlier test of the same process may have left behind is put back at the end.
    const uint16_t nWidthBefore = g_nVideoWidth;
    g_nVideoWidth = 800;
    // The program key has to exist for the program scope to save; the width is saved as 800,
    // changed to 1024, and reading 800 after the load shows it came back from the store.
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
    EXPECT_EQ(Run("savesettings"),
              "Save Settings: Program configuration saved.\r\nSave Settings: User configuration saved.\r\n");
    g_nVideoWidth = 1024;
    EXPECT_EQ(Run("loadsettings"),
              "Load Settings: Program configuration loaded.\r\nLoad Settings: User configuration loaded.\r\n");
    EXPECT_EQ(g_nVideoWidth, 800);
    // With the program key gone only the program scope fails to load; the user scope still reports
    // loaded.
    ASSERT_EQ(G_RegDeleteKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
    EXPECT_EQ(Run("loadsettings"),
              "Load Settings: Could not load program settings.\r\nLoad Settings: User configuration loaded.\r\n");
    g_nVideoWidth = nWidthBefore;
}

// The program key cannot be made (every save of the store fails: its temporary file's name is taken by a
// folder) while the user key is there and already holds what would be written: the program scope reports
// its failure, the user scope is saved, and the store says why.
TEST_F(CommandTest, SaveSettingsWhenTheProgramKeyCannotBeMade) {
    // The user key is made and saved first, so the user scope of savesettings finds what it would
    // write already there.
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_USER_KEY), 1);
    ASSERT_EQ(G_SaveUserSettings(), 1);
    const std::string sStore = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
    // A folder where the store's temporary file would go makes every save of that store fail.
    std::filesystem::create_directories(sStore + ".tmp");
    // The store's notices go into the console log only while this command runs, so its reason
    // shows in Run's text.
    G_RegSetNoticeLog(g_pConsole->GetLog());
    const std::string sLog = Run("savesettings");
    G_RegSetNoticeLog(nullptr);
    std::filesystem::remove(sStore + ".tmp");
    EXPECT_EQ(sLog, "Settings store: cannot save \"" + sStore + "\" (Is a directory); the change was not kept.\r\n"
                    "Save Settings: Could not save program settings.\r\nSave Settings: User configuration saved.\r\n");
    // The failed save leaves no program key behind.
    EXPECT_FALSE(G_RegQueryKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY));
}

namespace {
int s_nNotified = 0;
std::string s_sNotifiedText;
// Counts the log's change notices and keeps the last text, a null text kept as empty.
void CountNotify(const char* szText, int) {
    ++s_nNotified;
    s_sNotifiedText = szText ? szText : "";
}
}  // namespace

TEST_F(CommandTest, ClearEmptiesTheLogAndNotifiesOnce) {
    g_pConsole->GetLog()->Print("some text", false);
    s_nNotified = 0;
    // The callback is set after the earlier print, so only clear's notice is counted.
    g_pConsole->GetLog()->SetCallback(CountNotify);
    EXPECT_EQ(g_pFuncManager->Execute("clear", nullptr), 1);
    g_pConsole->GetLog()->SetCallback(nullptr);
    EXPECT_EQ(s_nNotified, 1);
    EXPECT_EQ(s_sNotifiedText, "");
    EXPECT_EQ(LogText(), "");
}

TEST_F(CommandTest, ConSaveWritesBelowTheProgramFolderOnly) {
    g_pConsole->GetLog()->Print("line\r\n", false);
    EXPECT_EQ(g_pFuncManager->Execute("consave", nullptr), 1);
    // The file holds the log as it was after ConSave printed its default-name notice, so that
    // notice line is part of what is saved.
    EXPECT_EQ(vxtest::ReadFileBytes(m_sBase + "/console.log"),
              "line\r\nConSave: No filename given, using default \"console.log\"\r\n");
    // A name inside a subfolder of the program folder is accepted.
    EXPECT_EQ(g_pFuncManager->Execute("consave", "logs\\a.txt"), 1);
    EXPECT_TRUE(std::filesystem::exists(m_sBase + "/logs/a.txt"));
    // Each form that could reach outside the program folder is refused: a parent step, a drive, a
    // leading backslash, a parent step past a subfolder, and a forward-slash parent step.
    for (const char* sz : {"..\\a.txt", "Z:\\tmp\\a.txt", "\\a.txt", "logs\\..\\..\\b.txt", "../c.txt"}) {
        EXPECT_EQ(Run("consave", sz), std::string("ConSave: Cannot save the console as \"") + sz +
                                          "\": the file must lie in the program's folder (no drive, no leading "
                                          "backslash, no \"..\").\r\n");
    }
    // Nothing reached the folder above the install folder.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("b.txt")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("c.txt")));
}

// A name in the program's folder that cannot be written is answered with the file and the reason; nothing
// is left behind.
TEST_F(CommandTest, ConSaveToANameThatCannotBeWrittenSaysWhy) {
    ASSERT_TRUE(vxtest::WriteFileBytes(m_sBase + "/plain.txt", "kept"));
    struct Row {
        const char* szName;
        const char* szWhy;
    };
    // Each row makes the write fail in a different way; the reasons are the system's error texts.
    const Row aRows[] = {
        {"nofolder\\a.txt", "No such file or directory"},  // a folder that is not there
        {"plain.txt\\a.txt", "Not a directory"},           // a file where a folder should be
        {"logs", "Is a directory"},                         // the name of a folder
    };
    // The report names the full Windows form of the path, built here as in SetUp and joined to the
    // row's name with a backslash.
    std::string sWin = "Z:" + m_sBase;
    for (char& c : sWin) c = c == '/' ? '\\' : c;
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(Run("consave", row.szName), "ConSave: Cannot save the console as \"" + sWin + "\\" + row.szName +
                                                  "\" (" + row.szWhy + ").\r\n");
    }
    // The failures changed no file, removed no folder and made none, and left no temporary file.
    EXPECT_EQ(vxtest::ReadFileBytes(m_sBase + "/plain.txt"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(m_sBase + "/logs"));
    EXPECT_FALSE(std::filesystem::exists(m_sBase + "/nofolder"));
    for (const auto& e : std::filesystem::directory_iterator(m_sBase))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A typed line whose text does not fit the console's parameter buffer is answered, not dropped.
TEST_F(CommandTest, TypedLinesTooLongToRunSayWhy) {
    const std::string sTitle(300, 't');
    for (const char* sz : {"mapplay", "mapbuild", "consave"}) {
        ClearLog();
        // A 300-character parameter is past the limit for all three commands; RunCommand's result
        // here is 8 for each.
        EXPECT_EQ(g_pConsole->RunCommand((std::string(sz) + " " + sTitle).c_str()), 8);
        // The log shows the typed line echoed after "\> " and then the refusal, naming the
        // 127-character limit.
        EXPECT_EQ(LogText(), "\\> " + std::string(sz) + " " + sTitle + "\r\nCannot run \"" + sz +
                                 "\": the text after it is longer than 127 characters.\r\n");
    }
}

TEST_F(CommandTest, DeveloperCommandsNeedAMapAndEditMode) {
    for (const char* sz : {"give", "god", "nowalls", "freefly"}) {
        EXPECT_EQ(Run(sz, "star"), kNotActive) << sz;
    }
    // give with no parameter or an empty one is refused for its parameters even with no map
    // loaded.
    EXPECT_EQ(Run("give"), "Give: Invalid parameters.\r\n");
    EXPECT_EQ(Run("give", ""), "Give: Invalid parameters.\r\n");
    EXPECT_EQ(Run("kill"), kNotActive);
    // A map counts as loaded now but edit mode is off, set so in SetUp.
    SetFakeMapLoaded(true);
    for (const char* sz : {"give", "god", "nowalls", "freefly"}) {
        EXPECT_EQ(Run(sz, "star"), kDevOnly) << sz;
    }
    G_InitInventory(&g_Inventory);
    G_ResetCharacter();
    // kill needs a map but not edit mode.
    EXPECT_EQ(Run("kill"), "This is going to hurt...\r\n");
    // The character dies: a life goes and the health reads 50.
    EXPECT_EQ(g_Inventory.nLives, INVENTORY_START_LIVES - 1);
    EXPECT_EQ(g_Inventory.nHealth, 50);
    EXPECT_EQ(g_Character.nAction, CHARACTER_DIE);
    // The character is reset again so that later tests do not start from a dead character.
    G_ResetCharacter();
}

TEST_F(CommandTest, GiveAndTogglesInEditMode) {
    SetFakeMapLoaded(true);
    g_bEditMode = 1;
    G_InitInventory(&g_Inventory);
    // The item name is matched in any case; ALL gives one of every item.
    EXPECT_EQ(Run("give", "ALL"), "You received all items.\r\n");
    for (uint8_t nOwned : g_Inventory.aOwned) EXPECT_EQ(nOwned, 1);
    // An unknown name is reported in lower case.
    EXPECT_EQ(Run("give", "XyZ"), "Give: Unknown item \"xyz\"\r\n");
    EXPECT_EQ(Run("give", "KEY"), "You received the item \"Key\"\r\n");
    // The key goes to the first level's key count.
    EXPECT_EQ(g_Inventory.aLevels[0].nKeys, 1);
    const std::string sLong(400, 'k');
    // A 400-character name is cut to 254 characters in the report.
    EXPECT_EQ(Run("give", sLong.c_str()), "Give: Unknown item \"" + std::string(254, 'k') + "\"\r\n");
    // Free flight starts from the map's camera.
    CCamera camera;
    // A local camera stands in as the game camera while free flight copies the map camera's
    // position into it; the old pointer is put back after.
    CCamera* pOldCamera = g_GameCamera;
    g_GameCamera = &camera;
    g_pGameMap->GetMapCamera()->SetPos(CVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Run("freefly"), "Freefly mode enabled.\r\n");
    EXPECT_EQ(camera.GetPos(), CVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Run("freefly"), "Freefly mode disabled.\r\n");
    g_GameCamera = pOldCamera;
    EXPECT_EQ(Run("god"), "Godmode enabled.\r\n");
    EXPECT_EQ(g_bGodMode, 1);
    EXPECT_EQ(Run("nowalls"), "Collision detection disabled.\r\n");
    EXPECT_EQ(Run("nowalls"), "Collision detection enabled.\r\n");
    const std::string sList = Run("itemlist");
    // The list starts with its header and the two star items, and the fourth sunstone piece is
    // somewhere in it.
    EXPECT_EQ(sList.rfind("Listing all available items and their \"give\" command names...\r\n"
                          " - Star (star)\r\n - Golden Star (goldenstar)\r\n", 0), 0u) << sList;
    EXPECT_NE(sList.find(" - Sunstone Piece #4 (sunstone4)\r\n"), std::string::npos) << sList;
}

TEST_F(CommandTest, ShowGuiAndShowGameKeepTheOtherModesState) {
    // Each row is the mode, state and saved state before the command, and what the three must read
    // after.
    struct Row {
        uint8_t nMode;
        uint8_t nState;
        int nSaved;
        const char* szCommand;
        uint8_t nModeAfter;
        uint8_t nStateAfter;
        int nSavedAfter;
    };
    // E.g. from mode 3, state 2 and saved 3, showgui gives mode 1, state 3 and saved 2: the two
    // states swap; with saved 9 or 1 state 2 stays and is saved; from mode 1, showgui changes
    // nothing, and from mode 3 neither does showgame.
    const Row aRows[] = {
        {3, 8, -1, "showgui", 1, 2, 8},   {3, 2, 3, "showgui", 1, 3, 2},   {3, 2, 5, "showgui", 1, 5, 2},
        {3, 2, 9, "showgui", 1, 2, 2},    {3, 2, 1, "showgui", 1, 2, 2},   {1, 9, 4, "showgui", 1, 9, 4},
        {1, 4, -1, "showgame", 3, 4, 4},  {1, 4, 8, "showgame", 3, 8, 4},  {1, 2, 200, "showgame", 3, 200, 2},
        {3, 2, 5, "showgame", 3, 2, 5},
    };
    for (const Row& r : aRows) {
        g_ProgramMode = r.nMode;
        g_GameState = r.nState;
        g_nSavedState = r.nSaved;
        EXPECT_EQ(Run(r.szCommand), "");
        // A failing row is named by its command and its saved state.
        EXPECT_EQ(g_ProgramMode, r.nModeAfter) << r.szCommand << " " << r.nSaved;
        EXPECT_EQ(g_GameState, r.nStateAfter) << r.szCommand << " " << r.nSaved;
        EXPECT_EQ(g_nSavedState, r.nSavedAfter) << r.szCommand << " " << r.nSaved;
    }
}

TEST_F(CommandTest, PlatformCommandsAreSilentWithoutAMatch) {
    const std::string sLong(129, 'p');
    for (const char* sz : {"runframes", "startplat", "stopplat"}) {
        // Without a map any words are answered with nothing.
        EXPECT_EQ(Run(sz), "");
        EXPECT_EQ(Run(sz, "a b c"), "");
    }
    SetFakeMapLoaded(true);
    for (const char* sz : {"runframes", "startplat", "stopplat"}) {
        // With a map, an empty parameter, blanks only, or a 129-character name that matches no
        // platform still print nothing.
        EXPECT_EQ(Run(sz, ""), "");
        EXPECT_EQ(Run(sz, "   "), "");
        EXPECT_EQ(Run(sz, sLong.c_str()), "");
    }
}

// The platform commands on a map's own platform ("lift01%pf" of the small test map).
class PlatformCommandTest : public CommandTest {
protected:
    // The map folder global points into m_sMapDir's buffer, so the string must outlive that
    // pointer; TearDown frees the map and puts the old pointer back before the string goes.
    void SetUp() override {
        CommandTest::SetUp();
        m_pszOldMapDir = g_pszMapDir;
        m_sMapDir = G_PlatFromPosixPath(m_Dir.File("maps").c_str());
        g_pszMapDir = m_sMapDir.data();
        maptest::WriteMap(m_Dir.File("maps/t"), "t", false);
        ASSERT_EQ(LoadGameMap("t"), 1) << LogText();
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        // The last platform entity in the set is kept; the small test map has to hold one.
        for (int i = 0; pSet && i < pSet->GetCount(); ++i) {
            if (pSet->GetEntity(i) && pSet->GetEntity(i)->GetType() == ENTITY_TYPE_PLATFORM)
                m_pLift = static_cast<CEntityPlatform*>(pSet->GetEntity(i));
        }
        ASSERT_NE(m_pLift, nullptr);
    }
    void TearDown() override {
        G_FreeGameMap();
        g_pszMapDir = m_pszOldMapDir;
        CommandTest::TearDown();
    }
    CEntityPlatform* m_pLift = nullptr;
    char* m_pszOldMapDir = nullptr;
    std::string m_sMapDir;
};

TEST_F(PlatformCommandTest, RunFramesAndStartPlatDriveTheNamedPlatform) {
    const int32_t nFrame = m_pLift->GetFrame();
    // Two words, another name, a name over 128 characters: nothing.
    for (const char* sz : {"lift01%pf 3", "lift01%pf 3 9 1", "lift02%pf 3 9", "LIFT01%PF 3 9"}) {
        EXPECT_EQ(Run("runframes", sz), "") << sz;
        EXPECT_EQ(m_pLift->GetFrame(), nFrame) << sz;
    }
    // Blanks and tabs between and around the words are allowed; the first number, 3, becomes the
    // platform's frame.
    EXPECT_EQ(Run("runframes", "  lift01%pf\t3  9 "), "");
    EXPECT_EQ(m_pLift->GetFrame(), 3);

    // Stopped first, so the later reads of 1 come from startplat alone.
    EXPECT_EQ(Run("stopplat", "lift01%pf"), "");
    EXPECT_EQ(m_pLift->IsProcessing(), 0);
    // A first word of 129 characters matches nothing, even with the platform's name after it.
    EXPECT_EQ(Run("startplat", (std::string(129, 'l') + " lift01%pf").c_str()), "");
    EXPECT_EQ(m_pLift->IsProcessing(), 0);
    // The first word is the platform's name; the word after it does not stop the start.
    EXPECT_EQ(Run("startplat", "lift01%pf b"), "");
    EXPECT_EQ(m_pLift->IsProcessing(), 1);
}

TEST_F(CommandTest, MapCommandsAreRegisteredAndQuietWithoutAMap) {
    // Only Execute's result is checked here: these commands are found and run without a map,
    // whatever they print.
    for (const char* sz : {"v3dbuild", "mapbuild", "mapupdate", "mapplay", "mapedit", "mapsave", "mtlreset",
                           "atmospherereset", "lightreset", "fogreset", "mapunlock"})
        Run(sz, "x");
    // These three print nothing at all without a map.
    for (const char* sz : {"mapclose", "mapreset", "maplock"}) EXPECT_EQ(Run(sz, "x"), "") << sz;
}

TEST_F(CommandTest, VideoCommandsWithoutARenderer) {
    // Without a renderer the list is only its header, and any index fails.
    EXPECT_EQ(Run("vidlist"), "Available video modes\r\n=====================\r\n");
    EXPECT_EQ(Run("vidchange"), "VidChange: Please enter a video mode index.\r\n");
    EXPECT_EQ(Run("vidchange", "0"), "VidChange: Failure changing modes.\r\n");
}

// Under the virtual display: a renderer whose mode list is three test modes.
class VideoCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The third argument points at the 1024 x 768 entry; the renderer is made after the test
        // modes are set, and TearDown removes them in the reverse order.
        const PLAT_DISPLAY_MODE_TYPE aModes[3] = {{640, 480, 32, 60}, {800, 600, 32, 75}, {1024, 768, 32, 60}};
        G_PlatDisplaySetTestModes(aModes, 3, &aModes[2]);
        g_pRenderer = new CRenderer();
    }
    void TearDown() override {
        delete g_pRenderer;
        g_pRenderer = nullptr;
        G_PlatDisplaySetTestModes(nullptr, 0, nullptr);
        CommandTest::TearDown();
    }
};

TEST_F(VideoCommandTest, VidListPrintsTheModes) {
    // The modes are printed in the order set, each with its index.
    EXPECT_EQ(Run("vidlist"), "Available video modes\r\n=====================\r\n[0] - 640 x 480 x 32 @ 60hz\r\n"
                              "[1] - 800 x 600 x 32 @ 75hz\r\n[2] - 1024 x 768 x 32 @ 60hz\r\n");
}

// The display is real here: what the commands ask for shows in the video settings the change writes.
class VideoDisplayCommandTest : public gametest::GameHarness {
protected:
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(StartDisplay());
    }
    // Runs a command as CommandTest::Run does.
    std::string Run(const char* szName, const char* szParams = nullptr) {
        ClearLog();
        EXPECT_EQ(g_pFuncManager->Execute(szName, szParams), 1) << szName;
        return LogText();
    }
};

TEST_F(VideoDisplayCommandTest, VidChangeParsesItsIndexAndSwitch) {
    const char* const kPlease = "VidChange: Please enter a video mode index.\r\n";
    const char* const kFailure = "VidChange: Failure changing modes.\r\n";
    const int nModes = g_pRenderer->DispGetModeCount();
    ASSERT_GT(nModes, 0);
    // Blank, non-numeric, fractional and signed text are each treated as no index given.
    for (const char* sz : {"", "   ", "abc", "1.5", "+1"}) EXPECT_EQ(Run("vidchange", sz), kPlease) << sz;
    // An index below zero or one past the last mode fails, and the failures leave the settings at
    // 800 wide and windowed.
    EXPECT_EQ(Run("vidchange", "-1"), kFailure);
    EXPECT_EQ(Run("vidchange", std::to_string(nModes).c_str()), kFailure);
    EXPECT_EQ(g_nVideoWidth, 800);
    EXPECT_EQ(g_bVideoFullscreen, 0);

    // The listed mode, windowed ("-win" or "-WIN"), with the sync setting.
    const VX_VIDEO_MODE_TYPE listed = *g_pRenderer->DispGetMode(0);
    g_bVideoSync = 0;
    const std::string sWindowed = "Video mode switched (" + std::to_string(listed.nWidth) + " x " +
                                  std::to_string(listed.nHeight) + " x " + std::to_string(listed.nBitsPerPixel) +
                                  " @ " + std::to_string(listed.nRefreshRate) + " : Windowed)\r\n";
    // "-WIN" is read as windowed as "-win" is, and the sync setting of 0 is carried into the
    // display's mode.
    EXPECT_EQ(Run("vidchange", "0 -WIN"), sWindowed);
    EXPECT_EQ(g_nVideoWidth, listed.nWidth);
    EXPECT_EQ(g_nVideoHeight, listed.nHeight);
    EXPECT_EQ(g_bVideoFullscreen, 0);
    EXPECT_EQ(g_bVideoSync, 0);
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bVSync, 0);

    // Any other switch ("-Win") asks for full screen; a mode the monitor does not list is refused and
    // leaves the settings.
    g_bVideoSync = 1;
    g_nVideoWidth = 1234;
    g_bVideoFullscreen = 1;
    // The refused mode is reported with the width asked for and the settings' other values, and
    // both the settings and the display stay as they were.
    EXPECT_EQ(Run("vidreset"), "Unable to switch video modes (1234 x " + std::to_string(listed.nHeight) + " x " +
                                   std::to_string(listed.nBitsPerPixel) + " @ " + std::to_string(g_nVideoHz) +
                                   " : Fullscreen)\r\n");
    EXPECT_EQ(g_nVideoWidth, 1234);
    EXPECT_EQ(g_pRenderer->DispGetVideoMode()->bFullscreen, 0);
    // "-Win" asks for full screen, the word after it is ignored, and the sync setting of 1 is
    // kept.
    const std::string sFull = Run("vidchange", "0 -Win extra");
    EXPECT_NE(sFull.find("Video mode switched ("), std::string::npos) << sFull;
    EXPECT_EQ(sFull.find("Abnormal"), std::string::npos) << sFull;
    EXPECT_NE(sFull.find(" : Fullscreen)"), std::string::npos) << sFull;
    EXPECT_EQ(g_bVideoFullscreen, 1);
    EXPECT_EQ(g_bVideoSync, 1);
}

// The range goes to the input system whether the change worked or not: a move in the middle of the client
// area is a move again (with the stale range it was taken for the edge, and the pointer re-centred).
TEST_F(VideoDisplayCommandTest, BothOutcomesHandTheMouseRangeOver) {
    // An 8 x 8 range centred on 4, 4 stands for the stale range; with it, a move to 100, 90 yields
    // no event.
    auto StaleRange = [] { g_pInput->SetMouseRange({0, 0, 8, 8}, {4, 4}); };
    auto MoveSeen = [this] {
        g_pInput->ClearEvents();
        MoveMouse(100, 90);
        return g_pInput->GetEvent(0) != nullptr;
    };
    StaleRange();
    ASSERT_FALSE(MoveSeen());
    const std::string sSwitched = Run("vidchange", "0 -win");
    ASSERT_NE(sSwitched.find("Video mode switched ("), std::string::npos) << sSwitched;
    EXPECT_TRUE(MoveSeen());

    StaleRange();
    // Width 1234 in full screen is not a mode the display has, so this vidreset is refused.
    g_nVideoWidth = 1234;  // no such full-screen mode
    g_bVideoFullscreen = 1;
    const std::string sRefused = Run("vidreset");
    ASSERT_NE(sRefused.find("Unable to switch video modes ("), std::string::npos) << sRefused;
    EXPECT_TRUE(MoveSeen());
}

// The loaded map's music, streaming through OpenAL Soft's silent output.
class MapMusicTest : public gametest::GameHarness {
protected:
    // Display, audio, map, music, then the stream's play: each step needs the one before it.
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_TRUE(StartDisplay());
        ASSERT_TRUE(StartAudio()) << LogText();
        ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
        g_pGameMap->PlayMusic(-1, false);
        m_pStream = g_pGameMap->GetMusicStream()->GetStream();
        ASSERT_TRUE(m_pStream && m_pStream->IsPlayThreadRunning()) << LogText();
        m_pStream->Play();
        ASSERT_TRUE(m_pStream->IsPlaying());
    }
    void TearDown() override {
        G_FreeGameMap();  // the stream goes before the audio
        g_ProgramMode = m_nOldMode;
        GameHarness::TearDown();
    }
    std::string Run(const char* szName) {
        ClearLog();
        EXPECT_EQ(g_pFuncManager->Execute(szName, nullptr), 1) << szName;
        return LogText();
    }
    CAudioStream* m_pStream = nullptr;
    // Read when the fixture is made, before SetUp, so TearDown can put the program mode back.
    uint8_t m_nOldMode = g_ProgramMode;
};

TEST_F(MapMusicTest, ShowGuiPausesAndShowGamePlays) {
    g_ProgramMode = PROGRAM_MODE_GAME;
    // Leaving the game for the GUI pauses the music, and going back plays it.
    EXPECT_EQ(Run("showgui"), "");
    EXPECT_FALSE(m_pStream->IsPlaying());
    EXPECT_EQ(Run("showgame"), "");
    EXPECT_TRUE(m_pStream->IsPlaying());
    // Already in the game: nothing to resume or pause.
    m_pStream->Pause();
    EXPECT_EQ(Run("showgame"), "");
    EXPECT_FALSE(m_pStream->IsPlaying());
}

TEST_F(MapMusicTest, DeactivationPausesAndActivationResumesOnlyInTheGame) {
    g_ProgramMode = PROGRAM_MODE_GAME;
    // In the game, losing activation pauses the music and regaining it resumes it.
    SendToMainWindow(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(m_pStream->IsPlaying());
    SendToMainWindow(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(m_pStream->IsPlaying());

    // Outside the game, activation does not resume what deactivation paused.
    g_ProgramMode = PROGRAM_MODE_FRONTEND;
    SendToMainWindow(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(m_pStream->IsPlaying());
    SendToMainWindow(WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_FALSE(m_pStream->IsPlaying());
}

TEST(CommandRegistration, AFullManagerFailsAfterItsRoom) {
    VXC_INIT_TYPE init = {};
    ASSERT_TRUE(G_VXCInit(&init));
    // Room for 40 commands, fewer than the 49 registered: registration stops with the manager
    // full, reports 0 and leaves the command text unset.
    g_pFuncManager = new CFuncManager(40);
    EXPECT_EQ(G_RegisterCommands(), 0);
    EXPECT_EQ(g_pFuncManager->GetCFuncCount(), 40);
    EXPECT_EQ(g_pCommandText, nullptr);
    delete g_pFuncManager;
    g_pFuncManager = nullptr;
    // With no manager at all registration also reports 0, and freeing after a partial registration
    // must still work.
    EXPECT_EQ(G_RegisterCommands(), 0);
    G_FreeCommands();
    G_VXCShutdown();
}

TEST_F(VideoCommandTest, ValidationResetsAModeTheMonitorRejects) {
    // 1280 x 1024 is not among the three test modes, so validation falls back to 800 x 600, logs
    // why, and still reports 1.
    g_nVideoWidth = 1280;
    g_nVideoHeight = 1024;
    g_bVideoFullscreen = 1;
    g_bVideoSync = 0;
    ClearLog();
    EXPECT_EQ(G_ValidateSettings(), 1);
    EXPECT_EQ(LogText(), "Validate Settings: Video mode is not valid; using default.\r\n");
    EXPECT_EQ(g_nVideoWidth, 800);
    EXPECT_EQ(g_nVideoHeight, 600);
    EXPECT_EQ(g_bVideoSync, 0);
    // Sync was left at 0 by validation and is set back to 1 for later tests.
    g_bVideoSync = 1;
}
