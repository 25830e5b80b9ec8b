// Map and editor commands against temporary map folders: building and updating with their checks and
// edit-file handling, playing, editing, resetting, closing, locking, erasing edits, and the converter
// command; unusable titles are refused with the missing-folder line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/vx_v3d.h"
#include "engine/scene/vx_vlf.h"
#include "engine/scene/vx_vxm.h"
#include "game/play/play_contacts.h"
#include "game/play/play_logic.h"
#include "game/play/play_world.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_settings.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_map_editor.h"
#include "game/world/world_map.h"
#include "game/world/world_vmp.h"
#include "tests/common/test_util.h"
#include "tests/game/map_folder_fixture.h"
#include "tests/game/map_writer.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the map commands. Each test starts with a saved state of 5, so a later check for -1
// shows that a command cleared it. The helpers build each map path twice: in host form, which the
// test uses to make files, and in the backslash form under m_sMapDir that the commands print in
// their messages.
class MapCommands : public gametest::MapFolderFixture {
protected:
    void SetUp() override {
        MapFolderFixture::SetUp();
        // Five is any value other than -1: the play, edit and reset commands are expected to leave
        // -1 here.
        g_nSavedState = 5;
    }
    void TearDown() override {
        // Puts the saved state back to -1 before the base fixture tears down, so no later test
        // inherits it.
        g_nSavedState = -1;
        MapFolderFixture::TearDown();
    }
    std::string Folder(const std::string& sTitle) { return m_Dir.File("maps/" + sTitle); }
    std::string File(const std::string& sTitle, const char* szExt) { return Folder(sTitle) + "/" + sTitle + szExt; }
    // The form the commands print: for example, WinFile("t", ".vxm") gives m_sMapDir + "\t\t.vxm",
    // while File gives ".../maps/t/t.vxm".
    std::string WinFolder(const std::string& sTitle) { return m_sMapDir + "\\" + sTitle; }
    std::string WinFile(const std::string& sTitle, const char* szExt) { return WinFolder(sTitle) + "\\" + sTitle + szExt; }
    // The bytes are placeholders. The tests that call this check whether the two edit files still
    // exist afterwards. A failed ASSERT here returns only from this helper, not from the test.
    void WriteEdits(const std::string& sTitle) {
        ASSERT_TRUE(vxtest::WriteFileBytes(File(sTitle, ".vxm"), "materials"));
        ASSERT_TRUE(vxtest::WriteFileBytes(File(sTitle, ".vlf"), "atmosphere"));
    }
    // A do_not_edit.lock file in the map folder is what the build, update and reset commands below
    // refuse with their "locked from editing" line.
    void Lock(const std::string& sTitle) {
        ASSERT_TRUE(vxtest::WriteFileBytes(Folder(sTitle) + "/do_not_edit.lock", "locked"));
    }
    bool Has(const std::string& sPath) { return fs::exists(sPath); }
    // An open editor (the map property editor, on the memory host) with no remembered map: the commands
    // destroy it with the others or refresh it from the map.
    void OpenEditor() {
        // The memory host is on only while the window is created, and is switched off again before
        // the command runs.
        G_PlatSetMemoryHost(true);
        ASSERT_EQ(1, G_CreateMapPropertyEditor(G_PlatGetDesktopWindow(), &m_nInstance));
        G_PlatSetMemoryHost(false);
        // Cleared so that EditorTitle reads "t" only after a command has refreshed the editor from
        // the loaded map.
        g_MapPropertyEditor.szMapTitle[0] = '\0';
    }
    bool EditorOpen() const { return g_MapPropertyEditor.hWnd != nullptr; }
    std::string EditorTitle() const { return G_GetMapPropertyEditorMapTitle(); }
    int m_nInstance = 0;

};

bool EndsWith(const std::string& s, const std::string& sEnd) {
    // The size test comes first so that s.size() - sEnd.size() cannot wrap around. For example, s
    // = "ab" with sEnd = "abc" gives false without calling compare.
    return s.size() >= sEnd.size() && s.compare(s.size() - sEnd.size(), sEnd.size(), sEnd) == 0;
}

// ----- mapbuild and mapupdate -----

TEST_F(MapCommands, BuildChecksInOrder) {
    // A null title and an all-blank title get the same first message.
    EXPECT_EQ(Run(MapBuild, nullptr), "MapBuild: Cannot build map because there was no file title given.\r\n");
    EXPECT_EQ(Run(MapBuild, "  "), "MapBuild: Cannot build map because there was no file title given.\r\n");
    // The checks run in this order: title, folder, ASCII export, lock. Each step below adds only
    // the next missing piece, so each message proves that the earlier checks passed.
    EXPECT_EQ(Run(MapBuild, "gone"), "MapBuild: Cannot build map because the directory \"" + WinFolder("gone") +
                                         "\" which is needed for level data does not exist.\r\n");
    fs::create_directories(Folder("empty"));
    EXPECT_EQ(Run(MapBuild, "empty"), "MapBuild: Cannot build map because the ASCII scene export does not exist \"" +
                                          WinFile("empty", ".ase") + "\"\r\n");
    maptest::WriteExport(Folder("t"), "t", maptest::SmallExport(false));
    WriteEdits("t");
    Lock("t");
    EXPECT_EQ(Run(MapBuild, "t"), "MapBuild: Cannot build map because it is currently locked from editing.\r\n");
    // The lock refusal comes before anything is built: the edit files stay and no .v3d appears.
    EXPECT_TRUE(Has(File("t", ".vxm")) && Has(File("t", ".vlf")));
    EXPECT_FALSE(Has(File("t", ".v3d")));
    EXPECT_EQ(Run(MapUpdate, nullptr), "MapUpdate: Cannot update map because there was no file title given.\r\n");
    // Update uses its own prefix, but the lock refusal still says "Cannot build map".
    EXPECT_EQ(Run(MapUpdate, "t"), "MapUpdate: Cannot build map because it is currently locked from editing.\r\n");
}

TEST_F(MapCommands, UnusableTitlesAreRefusedWithTheFolderLine) {
    // A real folder named inner exists, so "inner\.." starts with a folder that is really there.
    fs::create_directories(Folder("inner"));
    // An export is placed in the maps folder itself, under that folder's name. A title that leads
    // back into the maps folder would therefore find something to build, and the check at the end
    // shows that nothing was built.
    maptest::WriteExport(m_Dir.File("maps"), "maps", maptest::SmallExport(false));
    for (const char* sz : {"..", "inner\\..", "a\\b", "Z:x"}) {
        // The message repeats the title exactly as given after the map folder, without resolving
        // ".." or the drive prefix.
        const std::string sFolder = m_sMapDir + "\\" + sz;
        EXPECT_EQ(Run(MapBuild, sz), "MapBuild: Cannot build map because the directory \"" + sFolder +
                                         "\" which is needed for level data does not exist.\r\n");
        EXPECT_EQ(Run(MapUpdate, sz), "MapUpdate: Cannot update map because the directory \"" + sFolder +
                                          "\" which is needed for level data does not exist.\r\n");
        EXPECT_EQ(Run(MtlReset, sz), "MtlReset: Cannot reset materials because the directory \"" + sFolder +
                                         "\" which is needed for material data does not exist.\r\n");
        EXPECT_EQ(Run(AtmosphereReset, sz), "AtmosphereReset: Cannot reset atmosphere because the directory \"" +
                                                sFolder + "\" which is needed for atmosphere data does not exist.\r\n");
    }
    EXPECT_FALSE(Has(m_Dir.File("maps/maps.v3d")));
    // Play and edit report these titles with their load-failure line, not with the folder line.
    EXPECT_EQ(Run(MapPlay, ".."), "MapPlay: Cannot load map \"..\" for playing.\r\n");
    EXPECT_EQ(Run(MapEdit, "a\\b"), "MapEdit: Cannot load map \"a\\b\" for editing.\r\n");
}

// One mapbuild call. szParams is the full argument text. The flags say whether the "Deleting" line
// is expected and which edit file survives the build.
struct SwitchRow {
    const char* szParams;
    bool bDeletingLine;
    bool bKeepsMaterials;
    bool bKeepsAtmosphere;
};

class BuildSwitches : public MapCommands, public ::testing::WithParamInterface<SwitchRow> {};

// The test writes a buildable export plus both edit files, then checks that the log ends with the
// playability pass and the success line. The edit files are deleted unless a switch keeps them.
TEST_P(BuildSwitches, DeleteTheEditsAfterASuccessfulBuild) {
    const SwitchRow& row = GetParam();
    maptest::WriteExport(Folder("t"), "t", maptest::SmallExport(false));
    WriteEdits("t");
    const std::string sLog = Run(MapBuild, row.szParams);
    // The "Deleting" line appears only when at least one edit file is deleted, and it sits just
    // before the success line.
    const std::string sEnd = std::string(row.bDeletingLine ? "Deleting unwanted previous modifier files...\r\n" : "") +
                             "MapBuild: Successfully built map \"t\".\r\n";
    EXPECT_TRUE(EndsWith(sLog, "PASS: The map contains the necessary data for playability.\r\n\r\n" + sEnd)) << sLog;
    // "Deleting" occurs once, at the start of sEnd. For a 40-byte sEnd in a 900-byte log it is
    // found at 860. With no deleting line it is not found at all.
    EXPECT_EQ(sLog.find("Deleting"), row.bDeletingLine ? sLog.size() - sEnd.size() : std::string::npos);
    // The first and last "MapBuild: Verifying" match only when the verification line is logged
    // once.
    EXPECT_EQ(sLog.find("MapBuild: Verifying map contents...\r\n"), sLog.rfind("MapBuild: Verifying"));
    EXPECT_TRUE(Has(File("t", ".v3d")) && Has(File("t", ".vmp")));
    EXPECT_EQ(Has(File("t", ".vxm")), row.bKeepsMaterials);
    EXPECT_EQ(Has(File("t", ".vlf")), row.bKeepsAtmosphere);
}

// A bare title deletes both files. -M or -m keeps the materials, -L or -l keeps the atmosphere,
// and their order and extra spaces do not matter. An unknown switch such as -x changes nothing, so
// "t -L -x" still deletes the .vxm.
INSTANTIATE_TEST_SUITE_P(Rows, BuildSwitches,
                         ::testing::Values(SwitchRow{"t", true, false, false}, SwitchRow{"t -M -L", false, true, true},
                                           SwitchRow{"t -l  -m", false, true, true}, SwitchRow{"t -m", true, true, false},
                                           SwitchRow{"t -L -x", true, false, true}));

TEST_F(MapCommands, AFailedBuildKeepsTheEdits) {
    // Each row makes one build step fail after the edit files were written.
    struct Row {
        const char* szName;
        std::string sExport;  // empty: a map without spawn points
        bool bBlockSave;
        const char* szLastLine;
    };
    const std::vector<Row> aRows = {
        {"conversion", "<folder>", false,
         "MapBuild: An error occured when converting the 3D scene to the native map format.\r\n"},
        {"validation", "", false, "MapBuild: An error occured because the built map did not pass the validity test.\r\n"},
        {"save", vxase::WriteAse(maptest::SmallExport(false)), true,
         "MapBuild: An error occured when saving the generated V3D and VMP map files.\r\n"}};
    for (const Row& row : aRows) {
        // Each pass starts from an empty folder, so a folder left in place of .ase or .v3d by the
        // previous row cannot carry over.
        fs::remove_all(Folder("t"));
        // This export is the one kept by the row with an empty sExport, which the row comment
        // describes as a map without spawn points.
        maptest::WriteExport(Folder("t"), "t", maptest::SmallExport(false, false));
        if (row.sExport == "<folder>") {
            // An export that cannot be read: a folder of that name.
            fs::remove(File("t", ".ase"));
            fs::create_directories(File("t", ".ase"));
        } else if (!row.sExport.empty()) {
            ASSERT_TRUE(vxtest::WriteFileBytes(File("t", ".ase"), row.sExport));
        }
        // The export of this row is readable, so conversion and validation pass and only writing
        // the .v3d fails.
        if (row.bBlockSave) fs::create_directories(File("t", ".v3d"));  // a folder where the scene goes
        WriteEdits("t");
        const std::string sLog = Run(MapBuild, "t");
        EXPECT_TRUE(EndsWith(sLog, row.szLastLine)) << row.szName << ": " << sLog;
        // On any failure nothing is deleted: both edit files stay and no .vmp is written.
        EXPECT_EQ(sLog.find("Deleting"), std::string::npos) << row.szName;
        EXPECT_TRUE(Has(File("t", ".vxm")) && Has(File("t", ".vlf"))) << row.szName;
        EXPECT_FALSE(Has(File("t", ".vmp"))) << row.szName;
    }
}

TEST_F(MapCommands, UpdateKeepsTheEditsAndTheEntityData) {
    // WriteMap leaves a built map, so the update has existing entity data to keep.
    maptest::WriteMap(Folder("t"), "t", false);
    WriteEdits("t");
    // With -M the .vxm is kept. The test checks that the .vlf is kept as well.
    const std::string sLog = Run(MapUpdate, "t -M");
    EXPECT_TRUE(EndsWith(sLog, "\r\nMapUpdate: Successfully updated map \"t\".\r\n")) << sLog;
    EXPECT_NE(sLog.find("MapUpdate: Verifying map contents...\r\n"), std::string::npos);
    EXPECT_TRUE(Has(File("t", ".vxm")) && Has(File("t", ".vlf")));
    // The properties written by the first build (the second spawn point named) survive the update.
    ASSERT_EQ(LoadGameMap("t"), 1);
    EXPECT_EQ(g_pGameMap->GetProperties()->nSpawnIndex, 1);
}

// ----- playing, editing, resetting, closing -----

// What the character's contacts kept of the map she was in (here: standing on a top she rose through, the
// lift of a Float) is forgotten when a map loads for playing or for editing, and when a load fails.
TEST_F(MapCommands, AMapLoadForgetsWhatHerContactsKeptOfTheOldMap) {
    // Runs four times: the existing map and the missing title x, each through play and then
    // through edit. The flags are set again before every run, so each run must clear them itself.
    maptest::WriteMap(Folder("t"), "t", false);
    for (const char* szTitle : {"t", "x"}) {
        for (void (*pfnLoad)(const char*) : {MapPlay, MapEdit}) {
            g_bOnRisenTop = true;
            g_fRisenTop = 5.5f;
            g_bFloatTouched = true;
            g_fFloatLift = 0.05f;
            // With x the load fails, and the flags must be cleared on that path too.
            Run(pfnLoad, szTitle);
            EXPECT_FALSE(g_bOnRisenTop) << szTitle;
            EXPECT_FALSE(g_bFloatTouched) << szTitle;
            EXPECT_EQ(0.0f, g_fFloatLift) << szTitle;
        }
    }
}

TEST_F(MapCommands, PlayEntersTheLevelIntro) {
    maptest::WriteMap(Folder("t"), "t", false);
    // A map with this title leads to the demo-complete state instead of the level intro.
    maptest::WriteMap(Folder("som_ending"), "som_ending", false);
    g_bEditMode = 1;
    OpenEditor();
    // The intro fields are left half way through so that the checks below can see them reset.
    g_LevelIntro.nPhase = 3;  // an intro half way through
    g_LevelIntro.fTextAlpha = 1.0f;
    std::snprintf(g_LevelIntro.szText, sizeof(g_LevelIntro.szText), "%s", "Lives Remaining: 5");
    Run(MapPlay, "t");
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_GAME);
    EXPECT_EQ(g_GameState, GAME_STATE_LEVEL_INTRO);
    EXPECT_EQ(g_LevelIntro.nPhase, 0);  // the new map's intro starts from its beginning
    EXPECT_EQ(g_LevelIntro.fTextAlpha, 0.0f);
    EXPECT_STREQ(g_LevelIntro.szText, "");
    EXPECT_EQ(g_bEditMode, 0);
    EXPECT_EQ(g_nSavedState, -1);
    EXPECT_TRUE(g_bMapLoaded);
    // Playing destroys the open editor.
    EXPECT_FALSE(EditorOpen());
    Run(MapPlay, "som_ending");
    EXPECT_EQ(g_GameState, GAME_STATE_DEMO_COMPLETE);

    // A failed load: the editors are gone and so is the previous map; mode and state stay.
    g_nSavedState = 4;
    // Edit mode and saved state are set to other values here to show that a failed play leaves
    // them alone.
    g_bEditMode = 1;
    OpenEditor();
    EXPECT_EQ(Run(MapPlay, "x"), "LoadGameMap: Destroying previously used game map.\r\n"
                                 "MapPlay: Cannot load map \"x\" for playing.\r\n");
    EXPECT_FALSE(EditorOpen());
    EXPECT_EQ(g_GameState, GAME_STATE_DEMO_COMPLETE);
    EXPECT_EQ(g_nSavedState, 4);
    EXPECT_EQ(g_bEditMode, 1);
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_STREQ(g_szMapTitle, "x");
}

// Editing switches to the game in the playing state with edit mode on, starts the level (the fade
// goes to 1) and refreshes the open editor with the new title.
TEST_F(MapCommands, EditStartsTheLevelAndRefreshesTheEditors) {
    maptest::WriteMap(Folder("t"), "t", false);
    OpenEditor();
    g_ScreenFade = 0.25f;  // the level start sets it to 1
    Run(MapEdit, "t");
    EXPECT_EQ(g_ProgramMode, PROGRAM_MODE_GAME);
    EXPECT_EQ(g_GameState, GAME_STATE_PLAYING);
    EXPECT_EQ(g_bEditMode, 1);
    EXPECT_EQ(g_nSavedState, -1);
    EXPECT_EQ(g_ScreenFade, 1.0f);
    EXPECT_TRUE(EditorOpen());
    EXPECT_EQ(EditorTitle(), "t");
    // The values are set by hand before the failed edit, to show that the failure changes none of
    // them.
    g_bEditMode = 0;
    g_GameState = 9;
    g_ScreenFade = 0.25f;
    EXPECT_EQ(Run(MapEdit, "none"), "LoadGameMap: Destroying previously used game map.\r\n"
                                    "MapEdit: Cannot load map \"none\" for editing.\r\n");
    EXPECT_EQ(g_GameState, 9);
    EXPECT_EQ(g_bEditMode, 0);
    EXPECT_EQ(g_ScreenFade, 0.25f);  // no level start
}

TEST_F(MapCommands, ResetReloadsOnlyForAllInLowerOrUpperCase) {
    // Before any map is loaded, mapreset prints nothing at all.
    maptest::WriteMap(Folder("t"), "t", false);
    EXPECT_EQ(Run(MapReset, "all"), "");  // no map: nothing
    Run(MapEdit, "t");
    struct Row {
        const char* szParams;
        bool bEdit;
        bool bReload;
        uint8_t nState;
    };
    // Only "all" and "ALL" reload the map; "All" and no argument do not. A reload in play mode
    // ("ALL") ends in the level intro. Every other row ends in the playing state with the saved
    // state cleared, and the fade reaches 1 unless a play-mode reload went to the intro.
    for (const Row& row : {Row{"all", true, true, GAME_STATE_PLAYING}, Row{"ALL", false, true, GAME_STATE_LEVEL_INTRO},
                           Row{"All", true, false, GAME_STATE_PLAYING}, Row{nullptr, false, false, GAME_STATE_PLAYING}}) {
        g_bEditMode = row.bEdit ? 1 : 0;
        g_GameState = 9;
        g_nSavedState = 4;
        g_ScreenFade = 0.25f;  // the level start sets it to 1
        // Each row needs an open editor, because the refresh check reads its title.
        if (!EditorOpen()) OpenEditor();
        // Cleared on every pass, so the title check sees only this row's refresh, which happens
        // only in edit mode.
        g_MapPropertyEditor.szMapTitle[0] = '\0';
        const std::string sLog = Run(MapReset, row.szParams);
        const std::string sName = row.szParams ? row.szParams : "null";
        EXPECT_EQ(sLog.find("Destroying previously used game map") != std::string::npos, row.bReload) << sName;
        EXPECT_EQ(g_GameState, row.nState) << sName;
        EXPECT_EQ(g_nSavedState, -1) << sName;
        EXPECT_EQ(g_bEditMode, row.bEdit ? 1 : 0) << sName;
        // For example, row "ALL" is not in edit mode and reloads, so its fade stays at 0.25. Row
        // "All" does not reload, so the level start runs and sets the fade to 1.
        EXPECT_EQ(g_ScreenFade == 1.0f, row.bEdit || !row.bReload) << sName;  // the level start ran
        EXPECT_EQ(EditorTitle() == "t", row.bEdit) << sName;  // refreshed
        EXPECT_TRUE(g_bMapLoaded) << sName;
        EXPECT_STREQ(g_szMapTitle, "t") << sName;
    }
}

TEST_F(MapCommands, CloseFreesTheMapAndStaysInTheGame) {
    // With no map loaded, mapclose prints nothing and leaves the editor open.
    OpenEditor();
    EXPECT_EQ(Run(MapClose, nullptr), "");
    EXPECT_TRUE(EditorOpen());
    maptest::WriteMap(Folder("t"), "t", false);
    // After mapplay edit mode is 0, so the check below shows that close itself sets it to 1.
    Run(MapPlay, "t");
    OpenEditor();
    // Close moves the state from 9 to playing, frees the map and destroys the editor.
    g_GameState = 9;
    EXPECT_EQ(Run(MapClose, nullptr), "");
    EXPECT_FALSE(g_bMapLoaded);
    EXPECT_EQ(g_pGameMap, nullptr);
    EXPECT_EQ(g_GameState, GAME_STATE_PLAYING);
    EXPECT_EQ(g_bEditMode, 1);
    EXPECT_FALSE(EditorOpen());
}

// ----- saving, locking, erasing edits -----

TEST_F(MapCommands, SaveLockAndUnlock) {
    maptest::WriteMap(Folder("t"), "t", false);
    // The refusals come in this order: no map loaded, map not loaded for editing, map locked. Each
    // appears once its cause is the first one that still holds.
    EXPECT_EQ(Run(MapSave, nullptr), "MapSave: Cannot save map because there is no map loaded.\r\n");
    // Locking with no map loaded prints nothing.
    EXPECT_EQ(Run(MapLock, nullptr), "");
    // A successful play writes no "MapPlay" line.
    EXPECT_EQ(Run(MapPlay, "t").find("MapPlay"), std::string::npos);
    EXPECT_EQ(Run(MapSave, nullptr), "MapSave: Cannot save map because the current map is not loaded for editing.\r\n");
    Run(MapEdit, "t");
    EXPECT_EQ(Run(MapUnlock, nullptr), "MapUnlock: Map is already unlocked.\r\n");
    EXPECT_EQ(Run(MapLock, nullptr), "MapLock: The current map has been locked.\r\n");
    EXPECT_EQ(Run(MapLock, nullptr), "MapLock: Map is already locked.\r\n");
    EXPECT_EQ(Run(MapSave, nullptr), "MapSave: Cannot save map because it is currently locked from editing.\r\n");
    // The locked save wrote nothing, so the material file is still missing.
    EXPECT_FALSE(Has(File("t", ".vxm")));
    EXPECT_EQ(Run(MapUnlock, nullptr), "MapUnlock: The current map has been unlocked.\r\n");
    EXPECT_EQ(Run(MapSave, nullptr), "MapSave: The current map has been saved.\r\n");
    EXPECT_TRUE(Has(File("t", ".vxm")) && Has(File("t", ".vlf")));
    fs::remove(File("t", ".vlf"));
    // The save reports the blocked file in backslash form with the reason in parentheses, and
    // keeps the files already there.
    fs::create_directories(File("t", ".vlf"));  // a folder where the atmosphere file goes
    EXPECT_EQ(Run(MapSave, nullptr), "MapSave: An error occured while trying to save the current map.\r\n"
                                     "MapSave: Cannot write \"" + WinFile("t", ".vlf") +
                                         "\" (a folder has its name); the map files were kept.\r\n");
    // After mapclose the lock of the last title is still checked, and unlocking fails without a map.
    fs::remove_all(File("t", ".vlf"));
    Run(MapLock, nullptr);
    Run(MapClose, nullptr);
    EXPECT_EQ(Run(MapUnlock, nullptr), "MapUnlock: An error occured while unlocking the file.\r\n");
}

// A save that cannot be written names the file and the reason, and leaves the map's files as they were.
TEST_F(MapCommands, AFailedSaveNamesTheFileAndTheReason) {
    struct Row {
        const char* szCase;
        const char* szExt;  // the file the message names
        const char* szWhy;
    };
    // In the two cases that break the whole folder, the .vmp is named because it is the first file
    // the save writes; the rows of the next test list the save's order as .vmp, .vxm, .vlf.
    const Row aRows[] = {
        {"folder", ".vxm", "a folder has its name"},   // a folder where the material file goes
        {"gone", ".vmp", "No such file or directory"},  // the map's folder went away while it was edited
        {"file", ".vmp", "Not a directory"},            // a plain file took the map folder's place
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szCase);
        maptest::WriteMap(Folder("t"), "t", false);
        Run(MapEdit, "t");
        ASSERT_EQ(Run(MapSave, nullptr), "MapSave: The current map has been saved.\r\n");
        const std::string sCase = row.szCase;
        if (sCase == "folder") {
            fs::remove(File("t", ".vxm"));
            fs::create_directories(File("t", ".vxm"));
        } else {
            // The folder is moved rather than deleted, so the old .vmp can still be compared
            // afterwards.
            fs::rename(Folder("t"), Folder("t.away"));
            if (sCase == "file") {
                ASSERT_TRUE(vxtest::WriteFileBytes(Folder("t"), "not a folder"));
            }
        }
        // The bytes are read from the folder's current place, before the failed save, for the
        // comparison below.
        const std::string sVmp = vxtest::ReadFileBytes(sCase == "folder" ? File("t", ".vmp") : Folder("t.away") + "/t.vmp");
        EXPECT_EQ(Run(MapSave, nullptr), std::string("MapSave: An error occured while trying to save the current map.\r\n"
                                                     "MapSave: Cannot write \"") +
                                             WinFile("t", row.szExt) + "\" (" + row.szWhy +
                                             "); the map files were kept.\r\n");
        EXPECT_EQ(vxtest::ReadFileBytes(sCase == "folder" ? File("t", ".vmp") : Folder("t.away") + "/t.vmp"), sVmp);
        Run(MapClose, nullptr);
        // Both names are removed so the next row's WriteMap starts from nothing.
        fs::remove_all(Folder("t"));
        fs::remove_all(Folder("t.away"));
    }
}

// A save onto a full disk whose last bytes are refused when the file is closed (no file may grow past one
// byte below the new file's size, so everything but the final flush fits) fails with its usual line or
// result, keeps every old file byte for byte and leaves no temporary file.
TEST_F(MapCommands, ASaveWhoseLastBytesDoNotFitKeepsTheOldFiles) {
    maptest::WriteMap(Folder("t"), "t", false);
    ASSERT_EQ(Run(MapEdit, "t").find("MapEdit"), std::string::npos);
    ASSERT_EQ(Run(MapSave, nullptr), "MapSave: The current map has been saved.\r\n");
    // The console is saved into the map's folder, so that one folder holds every file of the table.
    std::string sBaseDir = WinFolder("t");
    char* pszOldBaseDir = g_pszBaseDir;
    // g_pszBaseDir borrows sBaseDir's buffer, so it is set back at the end while sBaseDir still
    // exists.
    g_pszBaseDir = sBaseDir.data();
    auto source = [&](const char* szExt) { return File("t", szExt); };
    auto copy = [&](const char* szExt) { return Folder("t") + "/copy" + szExt; };
    // A writer run on what its reader read from the map's file, saving a copy: its result and the reason it
    // left in errno.
    auto resave = [&](const char* szExt, auto zeroed, auto load, auto save, auto release) {
        return [=] {
            auto record = zeroed;
            EXPECT_EQ(load(source(szExt).c_str(), &record), 1);
            // errno is cleared just before the save, so the reported reason can only come from the
            // save.
            errno = 0;
            const int nResult = save(copy(szExt).c_str(), &record);
            // errno is read before release runs, so any errno that release sets cannot replace the
            // save's reason.
            const int nErr = errno;
            release(&record);
            return "result " + std::to_string(nResult) + " (" + std::strerror(nErr) + ")";
        };
    };
    struct Row {
        const char* szCase;
        std::vector<std::string> aFiles;  // what the save writes, in its order
        std::function<std::string()> save;
        std::string sReport;  // "%s" stands for the file that did not fit, in the system's form
    };
    const Row aRows[] = {
        {"vmp", {copy(".vmp")}, resave(".vmp", VMP_FILE_TYPE{}, G_LoadVMP, G_SaveVMP, G_FreeVMP),
         "result 25 (File too large)"},
        {"v3d", {copy(".v3d")}, resave(".v3d", VX_V3D_SCENE_TYPE{}, G_V3DLoadScene, G_V3DSaveScene, G_V3DFreeScene),
         "result 25 (File too large)"},
        {"vxm", {copy(".vxm")}, resave(".vxm", VX_VXM_FILE_TYPE{}, G_LoadVXM, G_SaveVXM, G_FreeVXM),
         "result 25 (File too large)"},
        {"vlf", {copy(".vlf")},
         resave(".vlf", VX_VLF_FILE_TYPE{}, G_LoadVLF, G_SaveVLF, [](VX_VLF_FILE_TYPE* p) { G_FreeVLF(p, true); }),
         "result 25 (File too large)"},
        {"consave", {Folder("t") + "/console.log"},
         [&] {
             ClearLog();
             const std::string sText = "a line of the console\r\n";
             g_pConsole->GetLog()->Print(sText.c_str(), false);
             ConSave("console.log");
             return LogText().substr(sText.size());
         },
         "ConSave: Cannot save the console as \"%s\" (File too large).\r\n"},
        // Last: it writes over the files the rows above read.
        {"mapsave", {source(".vmp"), source(".vxm"), source(".vlf")},
         [&] { return Run(MapSave, nullptr); },
         "MapSave: An error occured while trying to save the current map.\r\n"
         "MapSave: Cannot write \"%s\" (File too large); the map files were kept.\r\n"},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szCase);
        // A save with room gives each file its size; the old files then get other bytes of that size.
        row.save();
        std::vector<std::string> aOld;
        size_t nLargest = 0;
        for (size_t i = 0; i < row.aFiles.size(); ++i) {
            const size_t nSize = vxtest::ReadFileBytes(row.aFiles[i]).size();
            ASSERT_GT(nSize, 1u) << row.aFiles[i];
            // The largest file is kept, with the first one winning a tie. For example, with sizes
            // 120, 300 and 80, index 1 is chosen and the limit becomes 299.
            if (nSize > vxtest::ReadFileBytes(row.aFiles[nLargest]).size()) nLargest = i;
            // The old bytes are a different letter per file at the same size, so any rewrite, even
            // a partial one, shows up in the comparison.
            aOld.push_back(std::string(nSize, static_cast<char>('a' + i)));
        }
        // One byte below the largest file means only that file can fail, and only at its final
        // bytes. Every smaller file fits whole.
        const size_t nLimit = aOld[nLargest].size() - 1;
        for (size_t i = 0; i < row.aFiles.size(); ++i) ASSERT_TRUE(vxtest::WriteFileBytes(row.aFiles[i], aOld[i]));
        std::string sReport;
        {
            // The limit holds only inside this block, so reading the files back afterwards is not
            // affected.
            vxtest::FileSizeLimit limit(nLimit);
            sReport = row.save();
        }
        // The file expected in the message is the largest one, in the system's backslash form.
        const std::string sFailed = G_PlatFromPosixPath(row.aFiles[nLargest].c_str());
        std::string sWanted = row.sReport;
        if (const size_t nAt = sWanted.find("%s"); nAt != std::string::npos) sWanted.replace(nAt, 2, sFailed);
        EXPECT_EQ(sReport, sWanted);
        for (size_t i = 0; i < row.aFiles.size(); ++i)
            EXPECT_TRUE(vxtest::ReadFileBytes(row.aFiles[i]) == aOld[i]) << row.aFiles[i] << " was changed";
        // Any name still containing .tmp means a temporary file survived the failed write.
        for (const auto& entry : fs::directory_iterator(Folder("t")))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
    g_pszBaseDir = pszOldBaseDir;
}

// aszLines holds messages A to F in order: no title, missing folder, no edit file, locked, erase
// failed, success. "%s" marks where the folder or file path goes.
struct ResetRow {
    void (*pfn)(const char*);
    const char* szExt;
    const char* szPrefix;  // "MtlReset: " or "AtmosphereReset: "
    const char* aszLines[6];
};

class EditResets : public MapCommands, public ::testing::WithParamInterface<ResetRow> {};

TEST_P(EditResets, MessagesAToF) {
    const ResetRow& row = GetParam();
    const std::string sFile = File("t", row.szExt);
    // Line(i, path) returns message i with the first "%s" replaced by the given path. For messages
    // without "%s" the path is ignored.
    auto Line = [&](int i, const std::string& sPath = "") {
        std::string s = row.aszLines[i];
        const size_t n = s.find("%s");
        if (n != std::string::npos) s.replace(n, 2, sPath);
        return s;
    };
    EXPECT_EQ(Run(row.pfn, nullptr), Line(0));
    EXPECT_EQ(Run(row.pfn, "t"), Line(1, WinFolder("t")));
    fs::create_directories(Folder("t"));
    // The folder exists but the edit file does not: message C.
    EXPECT_EQ(Run(row.pfn, "t"), Line(2));
    // A folder of the edit file's name cannot be deleted as a file: message E.
    fs::create_directories(sFile + "/inner");
    EXPECT_EQ(Run(row.pfn, "t"), Line(4, WinFile("t", row.szExt)));
    fs::remove_all(sFile);
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, "edits"));
    Lock("t");
    // Words after the title are ignored. The lock is reported and the file stays.
    EXPECT_EQ(Run(row.pfn, "t extra"), Line(3));
    EXPECT_TRUE(Has(sFile));
    fs::remove(Folder("t") + "/do_not_edit.lock");
    // With the lock gone, the file is erased and the success message F is printed.
    EXPECT_EQ(Run(row.pfn, "t"), Line(5));
    EXPECT_FALSE(Has(sFile));
}

// The generator names each instance by its prefix, so the tests appear as MtlReset and
// AtmosphereReset.
INSTANTIATE_TEST_SUITE_P(
    Commands, EditResets,
    ::testing::Values(
        ResetRow{MtlReset, ".vxm", "MtlReset",
                 {"MtlReset: Cannot reset materials because there was no file title given.\r\n",
                  "MtlReset: Cannot reset materials because the directory \"%s\" which is needed for material data does not exist.\r\n",
                  "MtlReset: No binding material data exists; the materials are already the scene defaults. Reload the map if you wish to undo any changes (mapreset all).\r\n",
                  "MtlReset: Cannot reset materials because the map is currently locked from editing.\r\n",
                  "MtlReset: An error occured while erasing the material settings file. To reset materials, this file must be deleted manually: \"%s\"\r\n",
                  "MtlReset: The specified map's materials have been reset. If you are currently editing this map, it must be reloaded to view the changes (mapreset all).\r\n"}},
        ResetRow{AtmosphereReset, ".vlf", "AtmosphereReset",
                 {"AtmosphereReset: Cannot reset atmosphere because there was no file title given.\r\n",
                  "AtmosphereReset: Cannot reset atmosphere because the directory \"%s\" which is needed for atmosphere data does not exist.\r\n",
                  "AtmosphereReset: No binding atmosphere data exists; the lights/fog/colors are already the scene defaults. Reload the map if you wish to undo any changes (mapreset all).\r\n",
                  "AtmosphereReset: Cannot reset atmosphere because the map is currently locked from editing.\r\n",
                  "AtmosphereReset: An error occured while erasing the atmosphere settings file. To reset the atmosphere, this file must be deleted manually: \"%s\"\r\n",
                  "AtmosphereReset: The specified map's atmosphere has been reset. If you are currently editing this map, it must be reloaded to view the changes (mapreset all).\r\n"}}),
    [](const ::testing::TestParamInfo<ResetRow>& info) { return std::string(info.param.szPrefix); });

// ----- v3dbuild -----

TEST_F(MapCommands, V3DBuildConvertsAnExportBesideIt) {
    // The export is written outside the maps folder. V3DBuild takes a full path and writes the
    // .v3d next to the export.
    maptest::WriteExport(m_Dir.File("art"), "x", maptest::SmallExport(true));
    // The extension is made upper case, to show that the format is still recognised.
    fs::rename(m_Dir.File("art/x.ase"), m_Dir.File("art/x.ASE"));
    const std::string sExport = G_PlatFromPosixPath(m_Dir.File("art/x.ASE").c_str());
    const std::string sLog = Run(V3DBuild, sExport.c_str());
    // rfind from position 0 tests for a prefix: the log must start with the blank line and the
    // start banner.
    EXPECT_EQ(sLog.rfind("\r\n** ASE to V3D conversion started **\r\n", 0), 0u) << sLog;
    EXPECT_TRUE(EndsWith(sLog, "\r\n** ASE to V3D conversion finished **\r\nV3DBuild: Successfully built \"x.v3d\"\r\n")) << sLog;
    EXPECT_TRUE(Has(m_Dir.File("art/x.v3d")));

    // An extension the converter does not know gets the format line, and no .v3d is written.
    ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("art/y.obj"), "mesh"));
    EXPECT_EQ(Run(V3DBuild, G_PlatFromPosixPath(m_Dir.File("art/y.obj").c_str()).c_str()),
              "V3DBuild: The converter was unable to determine the given file format.\r\n");
    EXPECT_FALSE(Has(m_Dir.File("art/y.v3d")));
    EXPECT_EQ(Run(V3DBuild, G_PlatFromPosixPath(m_Dir.File("art/none.ase").c_str()).c_str()),
              "V3DBuild: Cannot build V3D file because the given filename does not exist.\r\n");
    EXPECT_EQ(Run(V3DBuild, nullptr), "V3DBuild: Cannot build V3D file because there was no filename given.\r\n");
    // A folder named bad.ase exists, so the name check passes, but the converter cannot read it
    // and ends the log with the build error.
    fs::create_directories(m_Dir.File("art/bad.ase"));  // cannot be read
    EXPECT_TRUE(EndsWith(Run(V3DBuild, G_PlatFromPosixPath(m_Dir.File("art/bad.ase").c_str()).c_str()),
                         "V3DBuild: An error occured while trying to build the V3D file.\r\n"));
}

}  // namespace
