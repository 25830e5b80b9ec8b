// The map property editor on the memory host: the fields it shows, its checks with their exact texts, the
// sector list that snaps back, Apply into the map and onto disk, and the handling all editors share.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_startup.h"
#include "tests/game/game_fakes.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_map_editor.h"
#include "game/world/world_vmp.h"
#include "tool_fixture.h"

namespace {

using tooltest::MAP_SPEC;

// Expected texts of the two refusals the gravity check raises. They are compared exactly, so they
// must match the editor's wording character for character, and the parameter table pairs each one
// with the inputs that trigger it.
const char* const kRangeText = "Cannot save map because \"Gravity\" is has an invalid range.";
const char* const kFormatText = "Cannot save map because \"Gravity\" is not in valid floating-point format.";

// Builds the map from m_Spec before each test and destroys every editor afterwards, so a dialog
// left open by one test does not carry into the next. Tests that change m_Spec call BuildMap again
// themselves.
class MapPropEditor : public tooltest::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        BuildMap(m_Spec);
    }
    void TearDown() override {
        G_DestroyEditors();
        ToolFixture::TearDown();
    }
    // Creates the dialog on the desktop and shows it; both calls return 1 on success. The creation
    // test further down shows 3 for a null parent or instance, and 0 from Show when no dialog
    // exists.
    void Open() {
        ASSERT_EQ(1, G_CreateMapPropertyEditor(G_PlatGetDesktopWindow(), Instance()));
        ASSERT_EQ(1, G_ShowMapPropertyEditor());
    }
    // Looks up a control of the dialog by its resource id. The user helpers below act through the
    // host's user input calls, so each click, typed text or pick runs the editor's own handlers as
    // a user action would.
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_MapPropertyEditor.hWnd, nId); }
    // A failed ASSERT inside these void helpers ends only the helper, as gtest fatal assertions
    // do, and the calling test goes on.
    void Click(int nId) { ASSERT_TRUE(G_PlatUserClick(Item(nId))); }
    void Type(int nId, const std::string& s) { ASSERT_TRUE(G_PlatUserType(Item(nId), s.c_str())); }

    // Description of the map that BuildMap makes; tests adjust a field and build again.
    MAP_SPEC m_Spec;
};

// The test writes the property record first and only then opens the editor, which fills its fields
// from the record when it opens.
TEST_F(MapPropEditor, ShowsTheMapsProperties) {
    VMP_PROPERTIES_TYPE* p = m_pMap->GetProperties();
    std::strcpy(p->szTitle, "Garden");
    std::strcpy(p->szMusic, "garden.ogg");
    p->nSpawnIndex = 1;
    p->aSectors[2].fGravity = -0.125f;
    p->aSectors[2].bRequiresLantern = 1;
    std::strcpy(p->aSectors[2].szMusic, "cave.ogg");
    Open();
    EXPECT_TRUE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));
    EXPECT_EQ(Text(g_MapPropertyEditor.hWnd), "Map Editor");
    EXPECT_EQ(Text(Item(IDC_MAPPROP_TITLE)), "Garden");
    EXPECT_EQ(Text(Item(IDC_MAPPROP_MUSIC)), "garden.ogg");
    // The spawn list holds the map's spawn-point object names in order, and the stored nSpawnIndex
    // of 1 selects the second one.
    EXPECT_EQ(Items(Item(IDC_MAPPROP_SPAWN)), (std::vector<std::string>{"start%ps", "again%ps"}));
    EXPECT_EQ(Selection(Item(IDC_MAPPROP_SPAWN)), 1);
    // Entry 0 is the global sector and entry i is sector i, so list positions line up with
    // aSectors indices; the gravity shown at open is the global one.
    EXPECT_EQ(Items(Item(IDC_MAPPROP_SECTOR)), (std::vector<std::string>{"Global sector", "Sector Index: 1", "Sector Index: 2"}));
    EXPECT_EQ(Selection(Item(IDC_MAPPROP_SECTOR)), 0);
    // 0.15 is the gravity of a freshly built sector, and the refused Apply rows below expect the
    // record to keep this value.
    EXPECT_EQ(Text(Item(IDC_MAPPROP_GRAVITY)), "0.15");
    // Picking entry 2 loads sector 2's gravity, music and lantern flag into the shared fields;
    // -0.125 is shown in full rather than rounded to two places.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 2));
    EXPECT_EQ(Text(Item(IDC_MAPPROP_GRAVITY)), "-0.125");
    EXPECT_EQ(Text(Item(IDC_MAPPROP_SECTOR_MUSIC)), "cave.ogg");
    EXPECT_TRUE(Checked(Item(IDC_MAPPROP_LANTERN)));
    EXPECT_FALSE(Text(Item(IDC_MAPPROP_GRAVITY_RANGE)).empty());
    // The editor keeps the map name it was opened for, "t" from the fixture, separately from the
    // "Garden" property title set above.
    EXPECT_STREQ(G_GetMapPropertyEditorMapTitle(), "t");
}

// One Apply case: the text typed into the global gravity field, the value aSectors[0] must hold
// afterwards, and the exact refusal text expected.
struct GravityRow {
    const char* szText;
    float fStored;         // the record afterwards
    const char* szMessage;  // null: accepted
};

class GravityField : public MapPropEditor, public ::testing::WithParamInterface<GravityRow> {};

// Only the global sector is edited here, since the sector list stays at entry 0 after Open.
TEST_P(GravityField, ApplyChecksTheGravity) {
    const GravityRow& row = GetParam();
    Open();
    Type(IDC_MAPPROP_GRAVITY, row.szText);
    // The reply is queued before the click because the refusal box appears during Apply; accepted
    // rows raise no box and queue nothing.
    if (row.szMessage) Answer(IDOK);
    Click(IDC_MAPPROP_APPLY);
    EXPECT_FLOAT_EQ(m_pMap->GetProperties()->aSectors[0].fGravity, row.fStored);
    std::vector<std::string> expected;
    if (row.szMessage) expected.push_back(row.szMessage);
    EXPECT_EQ(TakeMessages(), expected);
}

// Accepted values reach ±0.3 inclusive, while 0.31 and -0.31 fail the range check. "abc" and the
// whole number "1" both fail the format check rather than the range one. Every refused row leaves
// the default 0.15.
INSTANTIATE_TEST_SUITE_P(Rows, GravityField,
                         ::testing::Values(GravityRow{"0.3", 0.3f, nullptr}, GravityRow{"-0.3", -0.3f, nullptr},
                                           GravityRow{"0.31", 0.15f, kRangeText}, GravityRow{"-0.31", 0.15f, kRangeText},
                                           GravityRow{"abc", 0.15f, kFormatText}, GravityRow{"1", 0.15f, kFormatText}));

// The parameter is a gravity whose text form may not hold the exact float. The test puts it in the
// global sector and its negation in sector 2.
class GravityKept : public MapPropEditor, public ::testing::WithParamInterface<float> {};

// Apply, OK, the editor opened again and Apply once more, touching nothing: the gravity is the very same
// float in every sector shown (0.22 came back 0.218 after two rounds).
TEST_P(GravityKept, ApplyWithoutAChangeKeepsTheGravity) {
    const float fGravity = GetParam();
    VMP_PROPERTIES_TYPE* p = m_pMap->GetProperties();
    p->aSectors[0].fGravity = fGravity;
    p->aSectors[2].fGravity = -fGravity;
    Open();
    // Picking sector 2 and then back stores the shown fields into the working copy and reloads
    // them, which adds a text round trip before Apply.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 2));
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 0));
    Click(IDC_MAPPROP_APPLY);
    Click(IDC_MAPPROP_OK);
    // The dialog is shown again and applied untouched a second time, so any loss in the text
    // conversion would build up over two rounds.
    ASSERT_EQ(1, G_ShowMapPropertyEditor());
    Click(IDC_MAPPROP_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    for (int nSector : {0, 2}) {
        const float fWant = nSector == 0 ? fGravity : -fGravity;
        const float fNow = p->aSectors[nSector].fGravity;
        // memcmp compares the bit patterns, because EXPECT_FLOAT_EQ accepts values within 4 ULPs
        // and would let a slightly drifted float pass.
        EXPECT_EQ(std::memcmp(&fNow, &fWant, sizeof(float)), 0) << nSector << ": " << fNow << " for " << fWant;
    }
}

// 0.3f is the range bound itself, so its float must still pass the range check after the round
// trip; 0.1234567f carries more digits than a short text form keeps.
INSTANTIATE_TEST_SUITE_P(Values, GravityKept, ::testing::Values(0.22f, 0.29f, 0.01f, 0.3f, 0.1234567f));

// A sector switch first checks the shown fields. A refused value blocks the switch, and the list
// returns to the sector being edited.
TEST_F(MapPropEditor, RefusedSectorSnapsTheListBack) {
    Open();
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 1));
    Type(IDC_MAPPROP_GRAVITY, "0.31");
    Answer(IDOK);
    // The pick raises the range box during the switch, and the reply queued just above answers it.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 2));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{kRangeText});
    // Both the list selection and nSector stay on 1, and the rejected text is left in the field to
    // be corrected.
    EXPECT_EQ(Selection(Item(IDC_MAPPROP_SECTOR)), 1);
    EXPECT_EQ(g_MapPropertyEditor.nSector, 1);
    EXPECT_EQ(Text(Item(IDC_MAPPROP_GRAVITY)), "0.31");
    // Fixed, the switch goes through, and the edit waits in the working copy for Apply.
    Type(IDC_MAPPROP_GRAVITY, "-0.2");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 2));
    EXPECT_EQ(Selection(Item(IDC_MAPPROP_SECTOR)), 2);
    // The accepted -0.2 is held only in the working copy; the map keeps 0.15 until Apply.
    EXPECT_FLOAT_EQ(m_pMap->GetProperties()->aSectors[1].fGravity, 0.15f);
    Click(IDC_MAPPROP_APPLY);
    EXPECT_FLOAT_EQ(m_pMap->GetProperties()->aSectors[1].fGravity, -0.2f);
}

// A title of 64 characters is refused and one of 63 accepted. The refusal leaves the map's empty
// title untouched.
TEST_F(MapPropEditor, TitleMustBeShorterThan64) {
    Open();
    Type(IDC_MAPPROP_TITLE, std::string(64, 'x'));
    Answer(IDOK);
    Click(IDC_MAPPROP_APPLY);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{
                                  "Cannot save map because \"Map title\" must have a string length of less than 64."});
    EXPECT_EQ(std::string(m_pMap->GetProperties()->szTitle), "");
    Type(IDC_MAPPROP_TITLE, std::string(63, 'x'));
    Click(IDC_MAPPROP_APPLY);
    EXPECT_EQ(std::string(m_pMap->GetProperties()->szTitle), std::string(63, 'x'));
}

// OK applies first and hides only when Apply succeeds. When a field is refused, the dialog stays
// visible and its box is answered.
TEST_F(MapPropEditor, OkHidesOnlyWhenApplied) {
    Open();
    Type(IDC_MAPPROP_GRAVITY, "abc");
    Answer(IDOK);
    Click(IDC_MAPPROP_OK);
    EXPECT_TRUE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));
    // Drops the recorded refusal so the later checks start from an empty message list.
    TakeMessages();
    Type(IDC_MAPPROP_GRAVITY, "0.1");
    Click(IDC_MAPPROP_OK);
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));
    EXPECT_FLOAT_EQ(m_pMap->GetProperties()->aSectors[0].fGravity, 0.1f);
    // Cancel and the close box hide without writing.
    G_ShowMapPropertyEditor();
    Type(IDC_MAPPROP_TITLE, "not kept");
    Click(IDC_MAPPROP_CANCEL);
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));
    G_ShowMapPropertyEditor();
    Type(IDC_MAPPROP_TITLE, "not kept");
    ASSERT_TRUE(G_PlatUserClose(g_MapPropertyEditor.hWnd));
    // The close box only hides the dialog: the window still exists, so a later show reuses it.
    EXPECT_TRUE(G_PlatIsWindow(g_MapPropertyEditor.hWnd));
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));
    EXPECT_EQ(std::string(m_pMap->GetProperties()->szTitle), "");
}

// The browse buttons open a file dialog and keep only the file name with its extension. Answer(1,
// path) queues an accepted dialog that returns that path.
TEST_F(MapPropEditor, MusicPickerShowsNameAndExtension) {
    Open();
    Answer(1, "C:\\music\\night song.ogg");
    // Sector music browse writes the sector music field, not the map music field.
    Click(IDC_MAPPROP_SECTOR_MUSIC_BROWSE);
    EXPECT_EQ(Text(Item(IDC_MAPPROP_SECTOR_MUSIC)), "night song.ogg");
    ASSERT_EQ(tooltest::Boxes().size(), 1u);
    EXPECT_EQ(tooltest::Boxes()[0].sCaption, "Load BG Music Track");
    EXPECT_EQ(tooltest::Boxes()[0].sFilter, "OGG/Vorbis Stream (*.ogg)|*.ogg|");
    tooltest::Boxes().clear();
    // A path with no folder separator cannot be split; the queued IDOK answers the warning box
    // that follows.
    Answer(1, "no folder");
    Answer(IDOK);
    Click(IDC_MAPPROP_MUSIC_BROWSE);
    ASSERT_EQ(tooltest::Boxes().size(), 2u);
    // Boxes records each box in order: after the clear above, the file dialog is at 0 and the
    // warning at 1.
    EXPECT_EQ(tooltest::Boxes()[1].sText, "Error parsing selected file string.");
    EXPECT_EQ(tooltest::Boxes()[1].sCaption, "Map Property Editor Error");
    EXPECT_EQ(tooltest::Boxes()[1].nType & MB_ICONMASK, MB_ICONWARNING);
    // The failed pick leaves the map music field as it was, empty.
    EXPECT_EQ(Text(Item(IDC_MAPPROP_MUSIC)), "");
}

// Every kind of property goes through Apply and the save command into the .vmp file, and is then
// read back from disk rather than from the map in memory.
TEST_F(MapPropEditor, AppliedPropertiesReachTheFileOnDisk) {
    Open();
    Type(IDC_MAPPROP_TITLE, "Night Garden");
    // Picking spawn entry 1 sets both the stored index and the stored name.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SPAWN), 1));
    Answer(1, "C:\\m\\main.ogg");
    Click(IDC_MAPPROP_MUSIC_BROWSE);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 2));
    Answer(1, "C:\\m\\deep.ogg");
    Click(IDC_MAPPROP_SECTOR_MUSIC_BROWSE);
    Type(IDC_MAPPROP_GRAVITY, "-0.25");
    // The lantern box is toggled while sector 2 is shown, so only sector 2's flag changes and
    // sector 1 stays 0.
    ASSERT_TRUE(G_PlatUserClick(Item(IDC_MAPPROP_LANTERN)));
    Click(IDC_MAPPROP_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    SaveWithCommand();

    VMP_FILE_TYPE d = {};
    ASSERT_EQ(1, G_LoadVMP(MapFile(".vmp").c_str(), &d));
    // The property block read from disk must be at least the record size before it is copied into
    // a full VMP_PROPERTIES_TYPE. G_FreeVMP releases the loaded buffers once the copy is taken.
    ASSERT_GE(d.nPropertiesSize, VMP_PROPERTIES_SIZE);
    VMP_PROPERTIES_TYPE back;
    std::memcpy(&back, d.pProperties, sizeof(back));
    G_FreeVMP(&d);
    EXPECT_STREQ(back.szTitle, "Night Garden");
    // The name comes from the spawn list entry, "again%ps", and is stored alongside the index.
    EXPECT_STREQ(back.szSpawnPoint, "again%ps");
    EXPECT_EQ(back.nSpawnIndex, 1);
    EXPECT_STREQ(back.szMusic, "main.ogg");
    EXPECT_STREQ(back.aSectors[2].szMusic, "deep.ogg");
    EXPECT_FLOAT_EQ(back.aSectors[2].fGravity, -0.25f);
    EXPECT_EQ(back.aSectors[2].bRequiresLantern, 1);
    EXPECT_EQ(back.aSectors[1].bRequiresLantern, 0);
}

// With only a "rock" object and no sectors, the spawn list is empty and the sector list holds just
// the global sector. Apply then stores -1 for the index and leaves the old name.
TEST_F(MapPropEditor, WithoutSpawnPointsTheIndexIsMinusOneAndTheNameStays) {
    m_Spec.objects = {"rock"};
    m_Spec.nSectors = 0;
    BuildMap(m_Spec);
    std::strcpy(m_pMap->GetProperties()->szSpawnPoint, "kept%ps");
    m_pMap->GetProperties()->nSpawnIndex = 0;
    Open();
    EXPECT_TRUE(Items(Item(IDC_MAPPROP_SPAWN)).empty());
    EXPECT_EQ(Items(Item(IDC_MAPPROP_SECTOR)), std::vector<std::string>{"Global sector"});
    Click(IDC_MAPPROP_APPLY);
    EXPECT_EQ(m_pMap->GetProperties()->nSpawnIndex, -1);
    EXPECT_STREQ(m_pMap->GetProperties()->szSpawnPoint, "kept%ps");
}

// At 127 sectors the list has 128 entries, the global one plus one per sector, and the last sector
// is still editable through aSectors[127].
TEST_F(MapPropEditor, SectorListStopsAt127Sectors) {
    m_Spec.nSectors = 127;
    BuildMap(m_Spec);
    Open();
    std::vector<std::string> items = Items(Item(IDC_MAPPROP_SECTOR));
    ASSERT_EQ(items.size(), 128u);
    EXPECT_EQ(items.back(), "Sector Index: 127");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 127));
    Type(IDC_MAPPROP_GRAVITY, "0.2");
    Click(IDC_MAPPROP_APPLY);
    EXPECT_FLOAT_EQ(m_pMap->GetProperties()->aSectors[127].fGravity, 0.2f);
}

// Once the map is unloaded under an open editor, Apply and sector picks do nothing, and the list
// stays at 0.
TEST_F(MapPropEditor, MapFreedUnderTheEditorLeavesItInert) {
    Open();
    Type(IDC_MAPPROP_TITLE, "late");
    // Clearing both globals makes the editor see no loaded map.
    g_bMapLoaded = 0;
    g_pGameMap = nullptr;
    Click(IDC_MAPPROP_APPLY);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MAPPROP_SECTOR), 1));
    EXPECT_EQ(Selection(Item(IDC_MAPPROP_SECTOR)), 0);
    // Returns 0 when nothing was written and 1 when the properties reached the map.
    EXPECT_EQ(0, G_ApplyMapPropertyEditor());
    // Another map at another address is not written either until a refresh.
    std::unique_ptr<CGameMap> pOld = std::move(m_pMap);
    BuildMap(m_Spec);
    EXPECT_EQ(0, G_ApplyMapPropertyEditor());
    EXPECT_STREQ(m_pMap->GetProperties()->szTitle, "");
    // Refresh binds the editor to the new map; only then does Apply write and return 1.
    G_RefreshEditors();
    Type(IDC_MAPPROP_TITLE, "now");
    EXPECT_EQ(1, G_ApplyMapPropertyEditor());
    EXPECT_STREQ(m_pMap->GetProperties()->szTitle, "now");
}

// ----- Handling all editors share -----

TEST_F(MapPropEditor, ActivationDrivesTheFlag) {
    // Activating a dialog sets its own active flag and clears the other editor's.
    // G_PlatUserSizeMove with false clears the flag, and with true sets it back.
    Open();
    ASSERT_EQ(1, G_CreateAtmosphereEditor(G_PlatGetDesktopWindow(), Instance()));
    ASSERT_EQ(1, G_RefreshAtmosphereEditor());
    ASSERT_EQ(1, G_ShowAtmosphereEditor());
    PLAT_HWND hMap = g_MapPropertyEditor.hWnd, hAtmo = g_AtmosphereEditor.hWnd;
    ASSERT_TRUE(G_PlatUserActivate(hMap, true));
    EXPECT_TRUE(g_bMapPropEditActive);
    EXPECT_FALSE(g_bAtmosphereEditActive);
    ASSERT_TRUE(G_PlatUserActivate(hAtmo, true));
    EXPECT_FALSE(g_bMapPropEditActive);
    EXPECT_TRUE(g_bAtmosphereEditActive);
    ASSERT_TRUE(G_PlatUserSizeMove(hAtmo, false));
    EXPECT_FALSE(g_bAtmosphereEditActive);
    ASSERT_TRUE(G_PlatUserSizeMove(hAtmo, true));
    EXPECT_TRUE(g_bAtmosphereEditActive);
    ASSERT_TRUE(G_PlatUserActivate(hAtmo, false));
    EXPECT_FALSE(g_bAtmosphereEditActive);
    ASSERT_TRUE(G_PlatUserActivate(hAtmo, true));
    // Destroying the editors while the atmosphere editor is active clears its flag along with both
    // handles.
    G_DestroyEditors();
    EXPECT_EQ(g_MapPropertyEditor.hWnd, nullptr);
    EXPECT_EQ(g_AtmosphereEditor.hWnd, nullptr);
    EXPECT_FALSE(G_PlatIsWindow(hMap));
    EXPECT_FALSE(G_PlatIsWindow(hAtmo));
    EXPECT_FALSE(g_bAtmosphereEditActive);
    G_DestroyEditors();  // nothing left: no-op
}

// Starting map play, even for a map that cannot be loaded, destroys both editors.
TEST_F(MapPropEditor, MapPlayDestroysBothEditors) {
    Open();
    ASSERT_EQ(1, G_CreateAtmosphereEditor(G_PlatGetDesktopWindow(), Instance()));
    g_pGameMap = nullptr;  // the map of the test is not the loader's to free
    g_bMapLoaded = 0;
    MapPlay("missing");
    EXPECT_EQ(g_MapPropertyEditor.hWnd, nullptr);
    EXPECT_EQ(g_AtmosphereEditor.hWnd, nullptr);
    G_FreeGameMap();  // what the failed load left
}

// With the main window and the console inactive, an active editor on its own must keep the main
// loop running frames.
TEST_F(MapPropEditor, TheMainLoopRunsFramesWhileAnEditorIsActive) {
    Open();
    g_FakeGame.nControlFrames = 0;
    // These globals are changed directly, so they are saved here and restored by hand at the end.
    const bool bMain = g_bMainActive, bConsole = g_bConsoleActive;
    g_bMainActive = g_bConsoleActive = false;
    ASSERT_TRUE(G_PlatUserActivate(g_MapPropertyEditor.hWnd, true));
    // The game's control posts the quit in its second frame; the third turn's logic frame reports it.
    const uint8_t nMode = g_ProgramMode;
    g_ProgramMode = PROGRAM_MODE_GAME;
    SetFakeMapLoaded(true);
    g_FakeGame.onControl = [] {
        if (g_FakeGame.nControlFrames == 2) G_LogicPostQuit();
    };
    // G_MainLoop returns only after the posted quit; if no control frames ran while only the
    // editor was active, the quit would never be posted.
    G_MainLoop();
    EXPECT_EQ(g_FakeGame.nControlFrames, 2);
    g_ProgramMode = nMode;
    g_bMainActive = bMain;
    g_bConsoleActive = bConsole;
    // Resetting g_FakeGame drops the onControl lambda, so later tests post no quit.
    g_FakeGame = FAKE_GAME_TYPE{};
}

// Refresh with no dialogs creates none. With the map marked unloaded, refresh hides the open
// editor, and the direct refresh reports 0.
TEST_F(MapPropEditor, RefreshWithoutEditorsDoesNothingAndAFailedRefreshHides) {
    G_RefreshEditors();
    EXPECT_EQ(g_MapPropertyEditor.hWnd, nullptr);
    EXPECT_EQ(g_AtmosphereEditor.hWnd, nullptr);
    Open();
    g_bMapLoaded = 0;
    G_RefreshEditors();
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));
    EXPECT_EQ(0, G_RefreshMapPropertyEditor());
}

// A null parent or instance gives 3 and leaves no dialog, so Show, Hide and Destroy return 0.
// Creating over an open dialog destroys the old window and makes a hidden new one.
TEST_F(MapPropEditor, CreateRefusesNullArgumentsAndReplacesAnOldDialog) {
    EXPECT_EQ(3, G_CreateMapPropertyEditor(nullptr, Instance()));
    EXPECT_EQ(3, G_CreateMapPropertyEditor(G_PlatGetDesktopWindow(), nullptr));
    EXPECT_EQ(0, G_ShowMapPropertyEditor());
    EXPECT_EQ(0, G_HideMapPropertyEditor());
    EXPECT_EQ(0, G_DestroyMapPropertyEditor());
    Open();
    PLAT_HWND hOld = g_MapPropertyEditor.hWnd;
    ASSERT_EQ(1, G_CreateMapPropertyEditor(G_PlatGetDesktopWindow(), Instance()));
    EXPECT_FALSE(G_PlatIsWindow(hOld));
    EXPECT_TRUE(G_PlatIsWindow(g_MapPropertyEditor.hWnd));
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd));  // made hidden
}

// ----- The editor commands -----

namespace editcmd {

// One shell state and the text each command is expected to print. An empty text means the command
// passed its checks and opened its editor.
struct StateRow {
    uint8_t nMode;
    uint8_t bData;
    uint8_t bEdit;
    const char* szMapProp;   // what "mappropedit" prints
    const char* szAtmosphere;
};

// Fixture for the console commands: the shell state that the rows change is saved in SetUp and put
// back in TearDown.
class EditorCommands : public MapPropEditor, public ::testing::WithParamInterface<StateRow> {
protected:
    void SetUp() override {
        MapPropEditor::SetUp();
        m_Saved.Save(Instance(), false);
    }
    void TearDown() override {
        m_Saved.Restore();
        MapPropEditor::TearDown();
    }
    // Runs a command with no arguments and returns only the text it appended to the shell log.
    std::string Run(void (*pfn)(const char*)) {
        const size_t nBefore = m_Shell.LogText().size();
        pfn(nullptr);
        return m_Shell.LogText().substr(nBefore);
    }
    tooltest::SHELL_STATE_TYPE m_Saved;
};

// The rows fail the mode, the loaded data and the edit mode one at a time; both commands check in
// the same order, each with its own wording.
TEST_P(EditorCommands, StateChecksComeFirst) {
    const StateRow& row = GetParam();
    g_ProgramMode = row.nMode;
    g_bGameDataLoaded = row.bData;
    g_bEditMode = row.bEdit;
    EXPECT_EQ(Run(MapPropEdit), row.szMapProp);
    EXPECT_EQ(Run(AtmosphereEdit), row.szAtmosphere);
    // Empty output means the command opened its editor, so both dialogs must be visible exactly in
    // that case.
    const bool bOpened = row.szMapProp[0] == '\0';
    EXPECT_EQ(G_PlatIsWindowVisible(g_MapPropertyEditor.hWnd), bOpened);
    EXPECT_EQ(G_PlatIsWindowVisible(g_AtmosphereEditor.hWnd), bOpened);
}

// Mode 1 with data and edit mode fails the mode check. In mode 3, missing data or missing edit
// mode fails in turn, and with all three set both editors open.
INSTANTIATE_TEST_SUITE_P(
    Rows, EditorCommands,
    ::testing::Values(
        StateRow{1, 1, 1, "MapPropEdit: You cannot edit the map properties unless the game map is being processed.\r\n",
                 "AtmosphereEdit: You cannot edit the atmosphere unless the game map is being processed.\r\n"},
        StateRow{3, 0, 1, "MapPropEdit: You cannot edit the map properties when there is no game map or game data loaded.\r\n",
                 "AtmosphereEdit: You cannot edit the atmosphere when there is no game map or game data loaded.\r\n"},
        StateRow{3, 1, 0, "MapPropEdit: You must be in edit mode to edit the map properties. (mapedit)\r\n",
                 "AtmosphereEdit: You must be in edit mode to edit the atmosphere. (mapedit)\r\n"},
        StateRow{3, 1, 1, "", ""}));

// A second MapPropEdit after the close box reuses the same window and shows it again.
TEST_F(EditorCommands, AnOpenEditorIsKeptAndRefreshedForAnotherMap) {
    g_ProgramMode = 3;
    g_bGameDataLoaded = 1;
    g_bEditMode = 1;
    EXPECT_EQ(Run(MapPropEdit), "");
    PLAT_HWND h = g_MapPropertyEditor.hWnd;
    ASSERT_TRUE(G_PlatUserClose(h));
    EXPECT_EQ(Run(MapPropEdit), "");
    EXPECT_EQ(g_MapPropertyEditor.hWnd, h);
    EXPECT_TRUE(G_PlatIsWindowVisible(h));
    EXPECT_EQ(Run(AtmosphereEdit), "");
    // Changing the map title makes the next AtmosphereEdit refresh the dialog for that map.
    std::strcpy(g_szMapTitle, "other");
    EXPECT_EQ(Run(AtmosphereEdit), "");
    EXPECT_STREQ(G_GetAtmosphereEditorMapTitle(), "other");
}

}  // namespace editcmd

}  // namespace
