// The material editor on the memory host, over a map with materials and textures (a GL display under the
// virtual display loads the textures): the material list and shared objects, the checks with their
// property names, the control groups, swatches and texture pickers, writing into the model, and the
// material file that "mapsave" writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_log.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_texture.h"
#include "engine/scene/vx_vxm.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_loaders.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_material.h"
#include "tool_fixture.h"

namespace {

using tooltest::MAP_SPEC;

// Refusal text for a field that fails the store check, with the property's display name in quotes.
std::string FieldText(const std::string& sProperty) {
    return "Cannot apply value to property \"" + sProperty + "\". This edit must be fixed before changes can be applied.";
}

// Swatch colour with red in the low byte, as the 0x0000FF pick below shows; the 0.5 grey of
// material 1 shows as 127 in each channel.
constexpr uint32_t kGray127 = 127u | (127u << 8) | (127u << 16);

// Each test gets a real display window and renderer, its own texture folder, and a map whose
// material 1 carries rock.tga as its first map.
class MaterialEditor : public tooltest::ToolFixture {
protected:
    // Window procedure of the display class; every message goes to the default handler.
    static PLAT_LRESULT Proc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
        return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
    }

    // The previous renderer and texture folder pointer are saved here so that TearDown can put
    // them back.
    void SetUp() override {
        ToolFixture::SetUp();
        static const char* const kClass = "MaterialEditorDisplay";
        PLAT_WNDCLASS_TYPE cls = {0, Proc, kClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        // A 64×64 window that serves only as the GL display for the renderer.
        m_hDisplay = G_PlatCreateWindow(0, kClass, "Material test", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, 0, nullptr);
        ASSERT_NE(m_hDisplay, nullptr) << "a display window needs an X display";
        m_pOldRenderer = g_pRenderer;
        g_pRenderer = new CRenderer();
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        VX_VIDEO_MODE_TYPE mode = {64, 64, 32, 60, 0, 0};
        // DispCreate returns 1 once the GL display exists; per the header note, the textures below
        // load through it.
        ASSERT_EQ(g_pRenderer->DispCreate(m_hDisplay, m_hDisplay, &format, &mode, &m_RenderLog), 1);
        m_pszOldTextureDir = g_pszTextureDir;
        std::filesystem::create_directory(m_Dir.File("textures"));
        // The host path form uses backslashes, so expected paths later in this file are built from
        // this string with "\\".
        m_sTextureDir = G_PlatFromPosixPath(m_Dir.File("textures").c_str());
        // g_pszTextureDir points into m_sTextureDir's buffer, so the string must live until
        // TearDown restores the old pointer.
        g_pszTextureDir = m_sTextureDir.data();
        // The sample TGA sits beside the test executable, whose path /proc/self/exe gives on
        // Linux.
        m_sTga = vxtest::ReadFileBytes(std::filesystem::read_symlink("/proc/self/exe").parent_path().string() +
                                       "/textures/default.tga");
        ASSERT_FALSE(m_sTga.empty());
        // One image is written under four names: two in the map's "t" folder for the texture maps,
        // and two in the shared texture folder for blot and height.
        Tga("t/rock.tga");
        Tga("t/fresh.tga");
        Tga("textures/blot.tga");
        Tga("textures/height.tga");

        // Material 0 unused, 1 on "rock" and "tree" with rock.tga as its first map, 2 on the sector floor.
        m_Spec.materials.resize(3);
        // Material 1 gets a 0.5 grey so that its diffuse swatch has a known colour.
        m_Spec.materials[1].afColor[0] = m_Spec.materials[1].afColor[1] = m_Spec.materials[1].afColor[2] = 0.5f;
        m_Spec.objectMaterials = {1, 1, 2, -1, -1};
        BuildMap(m_Spec);
        // Loads rock.tga into the map's pool and keeps its index in m_nRock; tests compare layer
        // indices with it to detect reuse.
        ASSERT_EQ(LoadTexture("rock.tga", m_pMap->GetTexturePool(), &m_nRock), 1);
        ASSERT_GE(m_nRock, 0);
        Material(1)->layer0.nTexture = m_nRock;
    }
    // Editors go first, then the base fixture, then the map with its texture pool; all of this
    // happens before the test's renderer is deleted and the old one restored.
    void TearDown() override {
        G_DestroyEditors();
        ToolFixture::TearDown();
        m_pMap.reset();
        g_pszTextureDir = m_pszOldTextureDir;
        delete g_pRenderer;
        g_pRenderer = m_pOldRenderer;
        if (m_hDisplay) G_PlatDestroyWindow(m_hDisplay);
    }

    // Copies the sample image to a path relative to the test folder.
    void Tga(const std::string& sWhere) { ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File(sWhere), m_sTga)); }
    // Model material n; list entry n is the same material, shown as "Material #n+1".
    VX_MATERIAL_TYPE* Material(int n) { return m_pMap->GetModel()->GetMaterial(n); }
    // What "mtledit" does on a new dialog.
    void Open() {
        ASSERT_EQ(1, G_CreateMaterialEditor(G_PlatGetDesktopWindow(), Instance()));
        ASSERT_EQ(1, G_RefreshMaterialEditor());
        ASSERT_EQ(1, G_SelectEditorMaterial(0, false));
        ASSERT_EQ(1, G_ShowMaterialEditor());
    }
    // Opens and shows material n as the developer would pick it.
    void OpenOn(int n) {
        Open();
        ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), n));
        ASSERT_EQ(g_MaterialEditor.nCurrent, n);
    }
    // The editor's working record for material n. It holds edits until Apply, and Cancel or the
    // close box reload it from the model.
    const MATERIAL_EDIT_TYPE& Record(int n) { return g_MaterialEditor.pRecords[n]; }
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_MaterialEditor.hWnd, nId); }
    void Click(int nId) { ASSERT_TRUE(G_PlatUserClick(Item(nId))); }
    void Type(int nId, const std::string& s) { ASSERT_TRUE(G_PlatUserType(Item(nId), s.c_str())); }
    // A control counts as enabled when its style lacks WS_DISABLED.
    bool Enabled(int nId) { return !(G_PlatGetWindowLongPtr(Item(nId), GWL_STYLE) & WS_DISABLED); }
    bool IsChecked(int nId) { return Checked(Item(nId)); }
    // A swatch's colour is the control's background colour; the text colour is ignored.
    uint32_t SwatchColor(int nId) {
        uint32_t nText = 0, nBack = 0;
        G_PlatGetControlColors(Item(nId), &nText, &nBack);
        return nBack;
    }
    // Reads the shared-objects list box entry by entry into a 256-byte buffer per name.
    std::vector<std::string> SharedItems() {
        std::vector<std::string> v;
        PLAT_HWND h = Item(IDC_MTL_SHARED);
        const int n = static_cast<int>(G_PlatSendMessage(h, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char sz[256] = {};
            G_PlatSendMessage(h, LB_GETTEXT, static_cast<PLAT_WPARAM>(i), reinterpret_cast<PLAT_LPARAM>(sz));
            v.push_back(sz);
        }
        return v;
    }
    // Counts occupied pool slots, since Get can return null for a slot within the element count.
    int PoolCount() {
        int n = 0;
        for (int i = 0; i < m_pMap->GetTexturePool()->GetElementCount(); ++i) n += m_pMap->GetTexturePool()->Get(i) ? 1 : 0;
        return n;
    }
    // Returns empty text for an empty slot or a texture with no file name, so comparisons fail
    // instead of reading a null name.
    std::string PoolFile(int n) {
        const CTexture* p = m_pMap->GetTexturePool()->GetTexture(n);
        return p && p->GetFileName() ? p->GetFileName() : "";
    }

    MAP_SPEC m_Spec;
    PLAT_HWND m_hDisplay = nullptr;
    CLog m_RenderLog{65536};
    CRenderer* m_pOldRenderer = nullptr;
    char* m_pszOldTextureDir = nullptr;
    std::string m_sTextureDir;
    std::string m_sTga;
    int m_nRock = -1;
};

// ----- Refresh -----

TEST_F(MaterialEditor, ListsTheMaterialsWithTheObjectsThatUseThem) {
    // Covers name cutting: the 20-character name is listed by its first 15 characters, the empty
    // name as "[Unknown Object]", and "again%ps" is left out because it uses no material.
    m_Spec.objects = {"rock", "a_name_of_twenty_ch", "floor%sector1", "", "again%ps"};
    m_Spec.objects[1] += "x";  // 20 characters
    // Object 3, the empty name, also uses material 1, so material 1 lists three objects.
    m_Spec.objectMaterials = {1, 1, 2, 1, -1};
    BuildMap(m_Spec);
    Open();
    EXPECT_EQ(Text(g_MaterialEditor.hWnd), "Material Editor");
    // Entries are numbered from 1, and material 0, which no object uses, shows "[Unused]".
    EXPECT_EQ(Items(Item(IDC_MTL_LIST)),
              (std::vector<std::string>{"Material #1: [Unused]", "Material #2: rock, a_name_of_twent, [Unknown Object]",
                                        "Material #3: floor%sector1"}));
    EXPECT_EQ(Selection(Item(IDC_MTL_LIST)), 0);
    EXPECT_TRUE(SharedItems().empty());
    // The shared list follows the picked material; for material 0 it was empty.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 1));
    EXPECT_EQ(SharedItems(), (std::vector<std::string>{"rock", "a_name_of_twent", "[Unknown Object]"}));
    EXPECT_STREQ(G_GetMaterialEditorMapTitle(), "t");
    EXPECT_EQ(Items(Item(IDC_MTL_BLENDING)),
              (std::vector<std::string>{"Add", "Add Signed", "Decal", "Modulate", "Subtract"}));
    for (int nId : {IDC_MTL_FADE_WINDING, IDC_MTL_MAP1_T_WINDING, IDC_MTL_MAP2_T_WINDING, IDC_MTL_MAP1_R_WINDING,
                    IDC_MTL_MAP2_R_WINDING, IDC_MTL_MAP1_S_WINDING, IDC_MTL_MAP2_S_WINDING})
        EXPECT_EQ(Items(Item(nId)), (std::vector<std::string>{"Wrap", "Reverse"})) << nId;
}

// Forty objects use one material. The shared list stops after 31 names and adds "...", and the
// list entry is cut at 124 characters with "..." appended.
TEST_F(MaterialEditor, AMaterialOfFortyObjectsListsThirtyOneNames) {
    for (int i = 1; i <= 40; ++i) {
        m_Spec.objects.push_back("object" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        // Resizing keeps the five entries from SetUp and pads with -1; the new object is then put
        // on material 0.
        m_Spec.objectMaterials.resize(m_Spec.objects.size(), -1);
        m_Spec.objectMaterials.back() = 0;
    }
    BuildMap(m_Spec);
    Open();
    std::vector<std::string> expected;
    std::string sAll = "Material #1: ";
    for (int i = 1; i <= 31; ++i) {
        expected.push_back("object" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        sAll += (i > 1 ? ", " : "") + expected.back();
    }
    expected.push_back("...");
    EXPECT_EQ(SharedItems(), expected);
    const std::string sEntry = Items(Item(IDC_MTL_LIST))[0];
    // With the 13-character "Material #1: " prefix and 8-character names joined by ", ", the full
    // text would run 13 + 31×8 + 30×2 = 321 characters, well past the cut.
    EXPECT_EQ(sEntry, sAll.substr(0, 124) + "...");
}

// Every shown value comes from the model material, which is set before the editor opens.
TEST_F(MaterialEditor, ShowsTheMaterialValues) {
    VX_MATERIAL_TYPE* p = Material(1);
    p->lightMaterial.fShininess = 12.5f;
    // With 0x200 and 0x800 set, the fade box shows checked and its winding shows entry 1,
    // "Reverse".
    p->nFlags = 0x200 | 0x800;
    p->fFadeMin = 0.25f;
    p->nEnvMode = 0x2101;  // decal
    p->layer0.fBlur = -0.5f;
    // By the flag rows further down, 1|4 is translation on with Reverse and 8|16 is rotation on
    // with Wrap. There is no scale enable bit, hence the disabled scale increment.
    p->motion0.nFlags = 1 | 4 | 8 | 16;
    p->motion0.fOffsetStepU = 0.125f;
    Material(2)->nEnvMode = 0x1234;  // no list entry: shown as "Add"
    OpenOn(1);
    // Floats are shown with as many decimals as they need, but at least one: 12.5 stays "12.5" and
    // 1.0 shows as "1.0".
    EXPECT_EQ(Text(Item(IDC_MTL_SOFTNESS)), "12.5");
    EXPECT_TRUE(IsChecked(IDC_MTL_FADE));
    EXPECT_EQ(Selection(Item(IDC_MTL_FADE_WINDING)), 1);
    EXPECT_EQ(Text(Item(IDC_MTL_FADE_MIN)), "0.25");
    EXPECT_TRUE(Enabled(IDC_MTL_FADE_MIN));
    EXPECT_EQ(Selection(Item(IDC_MTL_BLENDING)), 2);
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_FILE)), "rock.tga");
    EXPECT_TRUE(IsChecked(IDC_MTL_MAP1_ENABLE));
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_BLUR)), "-0.5");
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_OPACITY)), "1.0");
    EXPECT_FALSE(Enabled(IDC_MTL_MAP1_OPACITY));
    EXPECT_TRUE(IsChecked(IDC_MTL_MAP1_TRANSLATE));
    EXPECT_EQ(Selection(Item(IDC_MTL_MAP1_T_WINDING)), 1);  // reverse
    EXPECT_EQ(Selection(Item(IDC_MTL_MAP1_R_WINDING)), 0);  // wrap
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_T_INC_U)), "0.125");
    EXPECT_TRUE(Enabled(IDC_MTL_MAP1_T_INC_U));
    EXPECT_FALSE(Enabled(IDC_MTL_MAP1_S_INC));  // scale not animated
    EXPECT_FALSE(IsChecked(IDC_MTL_MAP2_ENABLE));
    EXPECT_FALSE(Enabled(IDC_MTL_MAP2_BROWSE));
    EXPECT_FALSE(Enabled(IDC_MTL_HEIGHT_BROWSE));
    // The 0.5 grey of material 1 shows as 127 in each channel.
    EXPECT_EQ(SwatchColor(IDC_MTL_DIFFUSE), kGray127);
    // Material 2 has no fade flags, so the fade box is unchecked and its minimum field disabled.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 2));
    EXPECT_EQ(Selection(Item(IDC_MTL_BLENDING)), 0);
    EXPECT_FALSE(IsChecked(IDC_MTL_FADE));
    EXPECT_FALSE(Enabled(IDC_MTL_FADE_MIN));
}

// A map rebuilt without materials makes the material refresh fail with 34. The shared refresh then
// hides the shown editor and clears bVisible.
TEST_F(MaterialEditor, AModelWithoutMaterialsIsRefusedAndTheSharedRefreshHidesTheEditor) {
    Open();
    m_Spec.materials.clear();
    m_Spec.objectMaterials.clear();
    BuildMap(m_Spec);
    EXPECT_EQ(G_RefreshMaterialEditor(), 34);
    ASSERT_EQ(1, G_ShowMaterialEditor());
    G_RefreshEditors();
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MaterialEditor.hWnd));
    EXPECT_EQ(g_MaterialEditor.bVisible, 0);
}

// ----- Store -----

TEST_F(MaterialEditor, AWholeNumberIsRefusedAndTheListStaysOnTheMaterialShown) {
    // A whole number is refused like a malformed one, and the check runs on the list pick, before
    // the switch.
    OpenOn(1);
    Type(IDC_MTL_SOFTNESS, "8");
    Answer(IDOK);
    // The refusal raises a box answered by the queued IDOK, and TakeMessages returns its text.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 2));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{FieldText("Exp (Specular exponent)")});
    EXPECT_EQ(tooltest::Boxes().size(), 0u);
    EXPECT_EQ(Selection(Item(IDC_MTL_LIST)), 1);
    EXPECT_EQ(g_MaterialEditor.nCurrent, 1);
    // The refused text stays in the field so it can be corrected.
    EXPECT_EQ(Text(Item(IDC_MTL_SOFTNESS)), "8");
    // "8.0" passes, and the switch then stores it into material 1's record.
    Type(IDC_MTL_SOFTNESS, "8.0");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 2));
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(g_MaterialEditor.nCurrent, 2);
    EXPECT_FLOAT_EQ(Record(1).fSpecularExponent, 8.0f);
}

// One refused field: its control id, whether it is a combo list or an edit, and the property name
// the refusal must quote.
struct FieldRow {
    int nId;
    bool bList;  // a list left without a selection; else an edit with a bad number
    const char* szProperty;
};

// One row per checked control of the store, in its order.
const FieldRow kFieldRows[] = {
        {IDC_MTL_SOFTNESS, false, "Exp (Specular exponent)"},
        {IDC_MTL_FADE_WINDING, true, "Opacing winding mode"}, {IDC_MTL_OPACITY, false, "Opacity"},
        {IDC_MTL_FADE_MIN, false, "Opacity Minimum"}, {IDC_MTL_FADE_MAX, false, "Opacity Maximum"},
        {IDC_MTL_FADE_INC, false, "Opacity"}, {IDC_MTL_TERRAIN_OFFSET, false, "Terrain Y Minimum"},
        {IDC_MTL_TERRAIN_SCALE, false, "Terrain Y Minimum"}, {IDC_MTL_BLENDING, true, "Blending"},
        {IDC_MTL_MAP1_BLUR, false, "Map #1 - Blur"}, {IDC_MTL_MAP1_ROTATION, false, "Map #1 - Rotate"},
        {IDC_MTL_MAP1_OFFSET_U, false, "Map #1 - Offset (X)"},
        {IDC_MTL_MAP1_OFFSET_V, false, "Map #1 - Offset (Y)"},
        {IDC_MTL_MAP1_SCALE_U, false, "Map #1 - Scale (X)"},
        {IDC_MTL_MAP1_SCALE_V, false, "Map #1 - Scale (Y)"},
        {IDC_MTL_MAP1_T_WINDING, true, "Map #1 - Translation winding"},
        {IDC_MTL_MAP1_T_INC_U, false, "Map #1 - Translation increment (X)"},
        {IDC_MTL_MAP1_T_INC_V, false, "Map #1 - Translation increment (Y)"},
        {IDC_MTL_MAP1_T_MIN_U, false, "Map #1 - Translation minimum (X)"},
        {IDC_MTL_MAP1_T_MIN_V, false, "Map #1 - Translation minimum (Y)"},
        {IDC_MTL_MAP1_T_MAX_U, false, "Map #1 - Translation maximum (X)"},
        {IDC_MTL_MAP1_T_MAX_V, false, "Map #1 - Translation maximum (Y)"},
        {IDC_MTL_MAP1_R_WINDING, true, "Map #1 - Rotation winding"},
        {IDC_MTL_MAP1_R_INC, false, "Map #1 - Rotation increment"},
        {IDC_MTL_MAP1_R_MIN, false, "Map #1 - Rotation minimum"},
        {IDC_MTL_MAP1_R_MAX, false, "Map #1 - Rotation maximum"},
        {IDC_MTL_MAP1_S_WINDING, true, "Map #1 - Scale winding"},
        {IDC_MTL_MAP1_S_INC, false, "Map #1 - Scale increment"},
        {IDC_MTL_MAP1_S_MIN, false, "Map #1 - Scale minimum"},
        {IDC_MTL_MAP1_S_MAX, false, "Map #1 - Scale maximum"},
        {IDC_MTL_MAP2_BLUR, false, "Map #2 - Blur"}, {IDC_MTL_MAP2_ROTATION, false, "Map #2 - Rotate"},
        {IDC_MTL_MAP2_OFFSET_U, false, "Map #2 - Offset (X)"},
        {IDC_MTL_MAP2_OFFSET_V, false, "Map #2 - Offset (Y)"},
        {IDC_MTL_MAP2_SCALE_U, false, "Map #2 - Scale (X)"},
        {IDC_MTL_MAP2_SCALE_V, false, "Map #2 - Scale (Y)"},
        {IDC_MTL_MAP2_T_WINDING, true, "Map #2 - Translation winding"},
        {IDC_MTL_MAP2_T_INC_U, false, "Map #2 - Translation increment (X)"},
        {IDC_MTL_MAP2_T_INC_V, false, "Map #2 - Translation increment (Y)"},
        {IDC_MTL_MAP2_T_MIN_U, false, "Map #2 - Translation minimum (X)"},
        {IDC_MTL_MAP2_T_MIN_V, false, "Map #2 - Translation minimum (Y)"},
        {IDC_MTL_MAP2_T_MAX_U, false, "Map #2 - Translation maximum (X)"},
        {IDC_MTL_MAP2_T_MAX_V, false, "Map #2 - Translation maximum (Y)"},
        {IDC_MTL_MAP2_R_WINDING, true, "Map #2 - Rotation winding"},
        {IDC_MTL_MAP2_R_INC, false, "Map #2 - Rotation increment"},
        {IDC_MTL_MAP2_R_MIN, false, "Map #2 - Rotation minimum"},
        {IDC_MTL_MAP2_R_MAX, false, "Map #2 - Rotation maximum"},
        {IDC_MTL_MAP2_S_WINDING, true, "Map #2 - Scale winding"},
        {IDC_MTL_MAP2_S_INC, false, "Map #2 - Scale increment"},
        {IDC_MTL_MAP2_S_MIN, false, "Map #2 - Scale minimum"},
        {IDC_MTL_MAP2_S_MAX, false, "Map #2 - Scale maximum"}};

// Each pass breaks exactly one field and checks that Apply names that field's property and writes
// nothing.
TEST_F(MaterialEditor, ARefusedFieldNamesItsPropertyAndWritesNothing) {
    OpenOn(1);
    for (const FieldRow& row : kFieldRows) {
        // Reselecting material 1 reloads every field from its record, undoing the previous pass's
        // broken value.
        ASSERT_EQ(1, G_SelectEditorMaterial(1, false));  // every field shown valid again
        // A valid opacity is typed so that any write during a refused Apply would show up as
        // fOpacity leaving 1.0.
        Type(IDC_MTL_OPACITY, "0.5");
        // A combo is broken by clearing its selection with CB_SETCURSEL -1, and an edit by a text
        // with two decimal points.
        if (row.bList)
            G_PlatSendMessage(Item(row.nId), CB_SETCURSEL, static_cast<PLAT_WPARAM>(-1), 0);
        else
            G_PlatSetWindowText(Item(row.nId), "1.2.3");
        Answer(IDOK);
        Click(IDC_MTL_APPLY);
        EXPECT_EQ(TakeMessages(), std::vector<std::string>{FieldText(row.szProperty)}) << row.nId;
        EXPECT_FLOAT_EQ(Material(1)->fOpacity, 1.0f) << row.nId;
    }
}

// ----- Groups, swatches and pickers -----

TEST_F(MaterialEditor, TerrainStyleSwitchesTheSecondMapOnAndEmptiesTheTerrainNamesWhenOff) {
    // Turning terrain on switches the second map on and enables the height and blot pickers.
    // Turning it off empties the two terrain names but leaves the second map on.
    OpenOn(2);
    ASSERT_FALSE(Enabled(IDC_MTL_MAP2_BROWSE));
    ASSERT_FALSE(IsChecked(IDC_MTL_MAP2_ENABLE));
    Click(IDC_MTL_TERRAIN);
    EXPECT_TRUE(Enabled(IDC_MTL_HEIGHT_BROWSE));
    EXPECT_TRUE(Enabled(IDC_MTL_MAP2_BROWSE));
    EXPECT_TRUE(Enabled(IDC_MTL_BLOT_BROWSE));
    EXPECT_TRUE(IsChecked(IDC_MTL_MAP2_ENABLE));
    EXPECT_FALSE(Enabled(IDC_MTL_MAP2_T_WINDING));  // follows "Translate", unchecked
    // The names are set directly rather than through the pickers, so only their clearing is tested
    // here.
    G_PlatSetWindowText(Item(IDC_MTL_BLOT_FILE), "blot.tga");
    G_PlatSetWindowText(Item(IDC_MTL_HEIGHT_FILE), "height.tga");
    Click(IDC_MTL_TERRAIN);
    EXPECT_EQ(Text(Item(IDC_MTL_BLOT_FILE)), "");
    EXPECT_EQ(Text(Item(IDC_MTL_HEIGHT_FILE)), "");
    EXPECT_FALSE(Enabled(IDC_MTL_HEIGHT_BROWSE));
    EXPECT_TRUE(Enabled(IDC_MTL_MAP2_BROWSE));
    EXPECT_TRUE(IsChecked(IDC_MTL_MAP2_ENABLE));
}

// One texture map's controls: its enable box, its browse button, its three animation boxes and the
// winding list each box controls.
struct MapBoxes {
    int nEnable, nBrowse;
    int anBoxes[3];    // translate, rotate, scale
    int anFirsts[3];   // the winding list each of them drives
};

class MaterialMapGroups : public MaterialEditor, public ::testing::WithParamInterface<MapBoxes> {};

// Material 2 starts with its texture maps disabled, so every control of the group begins disabled.
TEST_P(MaterialMapGroups, EnableMapAndTheAnimationBoxesDriveTheirGroups) {
    OpenOn(2);
    const MapBoxes& m = GetParam();
    EXPECT_FALSE(Enabled(m.nBrowse));
    Click(m.nEnable);
    EXPECT_TRUE(Enabled(m.nBrowse));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Enabled(m.anBoxes[k]));
        EXPECT_FALSE(Enabled(m.anFirsts[k]));
        Click(m.anBoxes[k]);
        EXPECT_TRUE(Enabled(m.anFirsts[k]));
    }
    // Rotation is turned off again, so after the map is re-enabled its winding must stay disabled.
    Click(m.anBoxes[1]);
    EXPECT_FALSE(Enabled(m.anFirsts[1]));
    Click(m.nEnable);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(Enabled(m.anFirsts[k]));
    EXPECT_FALSE(Enabled(m.nBrowse));
    Click(m.nEnable);  // back on: each group after its box
    EXPECT_TRUE(Enabled(m.anFirsts[0]));
    EXPECT_FALSE(Enabled(m.anFirsts[1]));
    EXPECT_TRUE(Enabled(m.anFirsts[2]));
}

INSTANTIATE_TEST_SUITE_P(
    Maps, MaterialMapGroups,
    ::testing::Values(MapBoxes{IDC_MTL_MAP1_ENABLE,
                               IDC_MTL_MAP1_BROWSE,
                               {IDC_MTL_MAP1_TRANSLATE, IDC_MTL_MAP1_ROTATE, IDC_MTL_MAP1_SCALE},
                               {IDC_MTL_MAP1_T_WINDING, IDC_MTL_MAP1_R_WINDING, IDC_MTL_MAP1_S_WINDING}},
                      MapBoxes{IDC_MTL_MAP2_ENABLE,
                               IDC_MTL_MAP2_BROWSE,
                               {IDC_MTL_MAP2_TRANSLATE, IDC_MTL_MAP2_ROTATE, IDC_MTL_MAP2_SCALE},
                               {IDC_MTL_MAP2_T_WINDING, IDC_MTL_MAP2_R_WINDING, IDC_MTL_MAP2_S_WINDING}}));

// The colour dialog opens at the swatch's colour. An accepted pick sets the swatch and the record,
// and Apply copies the record to the model.
TEST_F(MaterialEditor, ASwatchOpensTheColourDialogAtItsColourAndTakesThePick) {
    OpenOn(1);
    // Queues an accepted colour dialog that returns 0x0000FF, which has red in the low byte.
    Answer(1, "", 0x0000FF);
    Click(IDC_MTL_DIFFUSE);
    ASSERT_EQ(tooltest::Boxes().size(), 1u);
    EXPECT_EQ(tooltest::Boxes()[0].nKind, PLAT_DIALOG_COLOR);
    EXPECT_EQ(tooltest::Boxes()[0].nColor, kGray127);
    // 0x0000FF becomes 1.0 red and 0.0 blue in the record's diffuse colour.
    EXPECT_EQ(SwatchColor(IDC_MTL_DIFFUSE), 0x0000FFu);
    EXPECT_FLOAT_EQ(Record(1).afDiffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(Record(1).afDiffuse[2], 0.0f);
    // A reply of 0 cancels the dialog, so the specular colour stays as the model had it.
    Answer(0);  // cancelled: nothing changes
    Click(IDC_MTL_SPECULAR);
    EXPECT_FLOAT_EQ(Record(1).afSpecular[0], Material(1)->lightMaterial.specular.r);
    Click(IDC_MTL_APPLY);
    EXPECT_FLOAT_EQ(Material(1)->lightMaterial.ambientDiffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(Material(1)->lightMaterial.ambientDiffuse.g, 0.0f);
}

// Only the name and extension are kept. The first map's dialog starts in the map's "t" folder, and
// the terrain pickers start in the shared texture folder.
TEST_F(MaterialEditor, APickedTextureShowsAsNameAndExtension) {
    OpenOn(1);
    Answer(1, "D:\\art\\stone\\rock.tga");
    Click(IDC_MTL_MAP1_BROWSE);
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_FILE)), "rock.tga");
    ASSERT_EQ(tooltest::Boxes().size(), 1u);
    const tooltest::BOX_TYPE& box = tooltest::Boxes()[0];
    EXPECT_EQ(box.nKind, PLAT_DIALOG_OPEN);
    EXPECT_EQ(box.sCaption, "Load Texture");
    EXPECT_EQ(box.sFilter, "Truevision Targa Files (*.tga)|*.tga|");
    EXPECT_EQ(box.sInitialDir, m_sMapDir + "\\t");
    tooltest::Boxes().clear();
    // Terrain must be on before the blot and height pickers are enabled.
    Click(IDC_MTL_TERRAIN);
    Answer(1, "D:\\shared\\blot.tga");
    Click(IDC_MTL_BLOT_BROWSE);
    Answer(1, "D:\\shared\\height.tga");
    Click(IDC_MTL_HEIGHT_BROWSE);
    EXPECT_EQ(Text(Item(IDC_MTL_BLOT_FILE)), "blot.tga");
    EXPECT_EQ(Text(Item(IDC_MTL_HEIGHT_FILE)), "height.tga");
    ASSERT_EQ(tooltest::Boxes().size(), 2u);
    EXPECT_EQ(tooltest::Boxes()[0].sInitialDir, m_sTextureDir);
    EXPECT_EQ(tooltest::Boxes()[1].sInitialDir, m_sTextureDir);
}

// A path that cannot be split and one whose name exceeds the record's length raise the same
// warning, and both keep the previous name.
TEST_F(MaterialEditor, APathThatCannotBeSplitOrIsTooLongLeavesTheNameAlone) {
    OpenOn(1);
    Answer(1, "rock");  // no folder, no extension
    Answer(IDOK);
    Click(IDC_MTL_MAP1_BROWSE);
    // 252 characters and ".tga": longer than the record's 255.
    Answer(1, "C:\\" + std::string(252, 'n') + ".tga");
    Answer(IDOK);
    Click(IDC_MTL_MAP1_BROWSE);
    std::vector<std::string> messages;
    // Only message boxes are collected, since the file dialogs are also recorded in Boxes.
    for (const tooltest::BOX_TYPE& b : tooltest::Boxes())
        if (b.nKind == PLAT_DIALOG_MESSAGE) {
            messages.push_back(b.sText);
            EXPECT_EQ(b.sCaption, "Material Error");
            EXPECT_EQ(b.nType, MB_OK | MB_ICONEXCLAMATION);
        }
    EXPECT_EQ(messages, std::vector<std::string>(2, "Error parsing selected file string."));
    tooltest::Boxes().clear();
    // The name from SetUp survives both failed picks.
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_FILE)), "rock.tga");
}

// ----- Write -----

TEST_F(MaterialEditor, ADisabledMapWritesNoTextureButKeepsItsName) {
    // Turning the first map off writes no texture (-1), but the name stays in both the record and
    // the field, so turning the map back on restores rock.tga's index.
    OpenOn(1);
    Click(IDC_MTL_MAP1_ENABLE);
    Click(IDC_MTL_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Material(1)->layer0.nTexture, -1);
    EXPECT_STREQ(Record(1).aLayers[MTL_LAYER_MAP1].szFileName, "rock.tga");
    EXPECT_EQ(Text(Item(IDC_MTL_MAP1_FILE)), "rock.tga");
    Click(IDC_MTL_MAP1_ENABLE);
    Click(IDC_MTL_APPLY);
    EXPECT_EQ(Material(1)->layer0.nTexture, m_nRock);
}

// The picked paths supply only the names. On Apply each name is looked up in its own folder,
// whatever folder the dialog returned: the map's "t" folder for the two texture maps, and the
// shared texture folder for blot and height.
TEST_F(MaterialEditor, APickedTextureLoadsOnApplyAndALoadedOneIsReused) {
    OpenOn(2);
    Click(IDC_MTL_MAP1_ENABLE);
    Answer(1, "D:\\elsewhere\\fresh.tga");
    Click(IDC_MTL_MAP1_BROWSE);
    Click(IDC_MTL_TERRAIN);
    Answer(1, "D:\\elsewhere\\rock.tga");
    Click(IDC_MTL_MAP2_BROWSE);
    Answer(1, "D:\\elsewhere\\blot.tga");
    Click(IDC_MTL_BLOT_BROWSE);
    Answer(1, "D:\\elsewhere\\missing.tga");
    Click(IDC_MTL_HEIGHT_BROWSE);
    // fresh.tga and blot.tga are new to the pool, while rock.tga is already there.
    const int nBefore = PoolCount();
    Click(IDC_MTL_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    const VX_MATERIAL_TYPE* p = Material(2);
    ASSERT_GE(p->layer0.nTexture, 0);
    EXPECT_EQ(PoolFile(p->layer0.nTexture), m_sMapDir + "\\t\\fresh.tga");
    // rock.tga is reused from the pool at m_nRock instead of being loaded again.
    EXPECT_EQ(p->layer1.nTexture, m_nRock);
    ASSERT_GE(p->layer2.nTexture, 0);
    EXPECT_EQ(PoolFile(p->layer2.nTexture), m_sTextureDir + "\\blot.tga");
    EXPECT_EQ(p->layer3.nTexture, -1);  // cannot be found: no texture, no message box
    EXPECT_EQ(p->bTerrain, 1);
    // Two textures are added to the pool: fresh.tga and blot.tga.
    EXPECT_EQ(PoolCount(), nBefore + 2);
    Click(IDC_MTL_APPLY);  // everything is in the pool now
    // The second Apply finds every name already in the pool and loads nothing.
    EXPECT_EQ(PoolCount(), nBefore + 2);
    EXPECT_EQ(Material(2)->layer0.nTexture, p->layer0.nTexture);
}

// The three terrain layers are written from the second map's blur and scale, each with full
// opacity, alongside the terrain offset and scale.
TEST_F(MaterialEditor, TheTerrainLayersTakeTheSecondMapsSettings) {
    OpenOn(2);
    Click(IDC_MTL_TERRAIN);
    G_PlatSetWindowText(Item(IDC_MTL_BLOT_FILE), "blot.tga");
    Type(IDC_MTL_MAP2_BLUR, "0.75");
    Type(IDC_MTL_MAP2_SCALE_V, "4.0");
    Type(IDC_MTL_TERRAIN_OFFSET, "-2.0");
    Type(IDC_MTL_TERRAIN_SCALE, "0.5");
    Click(IDC_MTL_APPLY);
    const VX_MATERIAL_TYPE* p = Material(2);
    for (const VX_TEXTURE_LAYER_TYPE* l : {&p->layer1, &p->layer2, &p->layer3}) {
        EXPECT_FLOAT_EQ(l->fBlur, 0.75f);
        EXPECT_FLOAT_EQ(l->fScaleV, 4.0f);
        EXPECT_FLOAT_EQ(l->fOpacity, 1.0f);
    }
    EXPECT_FLOAT_EQ(p->fTerrainOffset, -2.0f);
    EXPECT_FLOAT_EQ(p->fTerrainScale, 0.5f);
    EXPECT_GE(p->layer2.nTexture, 0);
}

// For each animation channel (translate, rotate, scale), the box state and winding list index,
// plus the flag word both maps must end with.
struct MotionRow {
    bool abBoxes[3];
    int anWindings[3];
    uint32_t nFlags;
};

class MaterialMotion : public MaterialEditor, public ::testing::WithParamInterface<MotionRow> {};

// The same boxes and windings go to both maps, so both motion words must match the row.
TEST_P(MaterialMotion, TheMotionFlagWordComesFromTheBoxesAndWindings) {
    OpenOn(1);
    // The second map is turned on so that its animation boxes are enabled for the checks below.
    Click(IDC_MTL_MAP2_ENABLE);
    const MotionRow& row = GetParam();
    const int aaBoxes[2][3] = {{IDC_MTL_MAP1_TRANSLATE, IDC_MTL_MAP1_ROTATE, IDC_MTL_MAP1_SCALE},
                               {IDC_MTL_MAP2_TRANSLATE, IDC_MTL_MAP2_ROTATE, IDC_MTL_MAP2_SCALE}};
    const int aaWindings[2][3] = {{IDC_MTL_MAP1_T_WINDING, IDC_MTL_MAP1_R_WINDING, IDC_MTL_MAP1_S_WINDING},
                                  {IDC_MTL_MAP2_T_WINDING, IDC_MTL_MAP2_R_WINDING, IDC_MTL_MAP2_S_WINDING}};
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(G_PlatUserCheck(Item(aaBoxes[k][c]), row.abBoxes[c]));
            // Windings are set by message even on channels whose box is off, and the rows show
            // that their bit is still written.
            G_PlatSendMessage(Item(aaWindings[k][c]), CB_SETCURSEL, static_cast<PLAT_WPARAM>(row.anWindings[c]), 0);
        }
    Type(IDC_MTL_MAP1_T_INC_U, "0.25");
    Type(IDC_MTL_MAP2_S_MAX, "3.0");
    Click(IDC_MTL_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Material(1)->motion0.nFlags, row.nFlags);
    EXPECT_EQ(Material(1)->motion1.nFlags, row.nFlags);
    EXPECT_FLOAT_EQ(Material(1)->motion0.fOffsetStepU, 0.25f);
    EXPECT_FLOAT_EQ(Material(1)->motion1.fScaleMax, 3.0f);
}

// Each channel has three bits, for enable, Wrap and Reverse: 1/2/4 for translation, 8/16/32 for
// rotation and 64/128/256 for scale. In row 3, translation on with Reverse gives 1|4, rotation off
// with Wrap gives 16, and scale on with Wrap gives 64|128.
INSTANTIATE_TEST_SUITE_P(Rows, MaterialMotion,
                         ::testing::Values(MotionRow{{true, true, true}, {0, 0, 0}, 1 | 2 | 8 | 16 | 64 | 128},
                                           MotionRow{{true, true, true}, {1, 1, 1}, 1 | 4 | 8 | 32 | 64 | 256},
                                           MotionRow{{true, false, true}, {1, 0, 0}, 1 | 4 | 16 | 64 | 128},
                                           MotionRow{{false, false, false}, {0, 0, 0}, 2 | 16 | 128}));

// A float of a material that the editor shows in a field, with a value that 3 decimals do not hold.
struct KeptFloatRow {
    // Used as the test name suffix.
    const char* szName;
    // Returns the address of one float in a material; the captureless lambdas below convert to
    // this pointer.
    float* (*pfnField)(VX_MATERIAL_TYPE*);
    float fValue;
};

class MaterialKeptFloat : public MaterialEditor, public ::testing::WithParamInterface<KeptFloatRow> {};

// Apply, then the editor shown again from the model and Apply once more, with no field touched: the value
// is the very same float (Opacity 0.7 came back 0.699, and lost a thousandth more on every round).
TEST_P(MaterialKeptFloat, ApplyWithoutAChangeKeepsTheFloat) {
    const KeptFloatRow& row = GetParam();
    *row.pfnField(Material(1)) = row.fValue;
    OpenOn(1);
    // The first Apply writes the values back from the shown texts.
    Click(IDC_MTL_APPLY);
    // Refresh and reselect load the fields from the model, so the second Apply works from texts
    // made from the first result.
    ASSERT_EQ(1, G_RefreshMaterialEditor());
    ASSERT_EQ(1, G_SelectEditorMaterial(1, false));
    Click(IDC_MTL_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    const float fNow = *row.pfnField(Material(1));
    // Compares bit patterns, since EXPECT_FLOAT_EQ would pass a float a few ULPs off.
    EXPECT_EQ(std::memcmp(&fNow, &row.fValue, sizeof(float)), 0) << fNow << " for " << row.fValue;
}

// The szName values become test names, which gtest allows only with letters, digits and
// underscores; hence the underscored names.
INSTANTIATE_TEST_SUITE_P(
    Rows, MaterialKeptFloat,
    ::testing::Values(
        KeptFloatRow{"opacity", [](VX_MATERIAL_TYPE* p) { return &p->fOpacity; }, 0.7f},
        KeptFloatRow{"softness", [](VX_MATERIAL_TYPE* p) { return &p->lightMaterial.fShininess; }, 12.34567f},
        KeptFloatRow{"fade_increment", [](VX_MATERIAL_TYPE* p) { return &p->fFadeStep; }, 0.01f},
        KeptFloatRow{"terrain_offset", [](VX_MATERIAL_TYPE* p) { return &p->fTerrainOffset; }, -1.3f},
        KeptFloatRow{"map_blur", [](VX_MATERIAL_TYPE* p) { return &p->layer0.fBlur; }, -0.22f},
        KeptFloatRow{"map_scale", [](VX_MATERIAL_TYPE* p) { return &p->layer0.fScaleV; }, 1.3f},
        KeptFloatRow{"translation_increment", [](VX_MATERIAL_TYPE* p) { return &p->motion0.fOffsetStepU; }, 0.29f},
        KeptFloatRow{"rotation_maximum", [](VX_MATERIAL_TYPE* p) { return &p->motion0.fRotationMax; }, 359.9f}),
    [](const ::testing::TestParamInfo<KeptFloatRow>& info) { return std::string(info.param.szName); });

// Bits the editor does not manage, 0x1 and 0x10000, must survive Apply; the fade box and its
// winding decide 0x200, 0x400 and 0x800.
TEST_F(MaterialEditor, ApplyKeepsTheOtherMaterialFlagsAndWritesTheFadeBits) {
    Material(1)->nFlags = 0x1 | 0x400 | 0x10000;
    OpenOn(1);
    Click(IDC_MTL_FADE);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_FADE_WINDING), 1));
    Type(IDC_MTL_FADE_MAX, "0.5");
    Type(IDC_MTL_FADE_MIN, "0.125");
    Click(IDC_MTL_APPLY);
    // Fade on with winding entry 1 sets 0x200 and 0x800 and clears 0x400.
    EXPECT_EQ(Material(1)->nFlags, 0x1u | 0x200u | 0x800u | 0x10000u);
    EXPECT_FLOAT_EQ(Material(1)->fFadeMax, 0.5f);
    EXPECT_FLOAT_EQ(Material(1)->fOpacity, 0.125f);  // the animation starts again at its minimum
    Click(IDC_MTL_FADE);
    Click(IDC_MTL_APPLY);
    // Fade off clears only 0x200; the winding bit 0x800 stays.
    EXPECT_EQ(Material(1)->nFlags, 0x1u | 0x800u | 0x10000u);
}

// Cancel reloads every record from the model, including ones edited earlier in the session, and
// writes nothing.
TEST_F(MaterialEditor, CancelAfterEditingTwoMaterialsRestoresBothFromTheModel) {
    OpenOn(1);
    Type(IDC_MTL_SOFTNESS, "50.0");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 2));
    Type(IDC_MTL_OPACITY, "0.5");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 0));
    // Both edits sit in the records because each list pick stored the shown fields.
    EXPECT_FLOAT_EQ(Record(1).fSpecularExponent, 50.0f);
    EXPECT_FLOAT_EQ(Record(2).fOpacity, 0.5f);
    Click(IDC_MTL_CANCEL);
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MaterialEditor.hWnd));
    EXPECT_FLOAT_EQ(Record(1).fSpecularExponent, 8.0f);
    EXPECT_FLOAT_EQ(Record(2).fOpacity, 1.0f);
    EXPECT_FLOAT_EQ(Material(1)->lightMaterial.fShininess, 8.0f);
    EXPECT_FLOAT_EQ(Material(2)->fOpacity, 1.0f);
}

// OK hides the dialog before applying, so a refused field leaves it hidden with its text kept.
TEST_F(MaterialEditor, OKHidesFirstAndARefusedFieldLeavesItHidden) {
    OpenOn(1);
    Type(IDC_MTL_OPACITY, "half");
    Answer(IDOK);
    Click(IDC_MTL_OK);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{FieldText("Opacity")});
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MaterialEditor.hWnd));
    EXPECT_EQ(Text(Item(IDC_MTL_OPACITY)), "half");  // the edit is still there for the next "mtledit"
    Type(IDC_MTL_OPACITY, "0.5");
    Click(IDC_MTL_OK);
    EXPECT_FLOAT_EQ(Material(1)->fOpacity, 0.5f);
}

// Size/move with false clears the active flag and with true sets it back; deactivation clears it.
TEST_F(MaterialEditor, MovingTheDialogClearsTheActiveFlagUntilTheMoveEnds) {
    Open();
    ASSERT_TRUE(G_PlatUserActivate(g_MaterialEditor.hWnd, true));
    EXPECT_TRUE(g_bMtlEditActive);
    ASSERT_TRUE(G_PlatUserSizeMove(g_MaterialEditor.hWnd, false));
    EXPECT_FALSE(g_bMtlEditActive);
    ASSERT_TRUE(G_PlatUserSizeMove(g_MaterialEditor.hWnd, true));
    EXPECT_TRUE(g_bMtlEditActive);
    ASSERT_TRUE(G_PlatUserActivate(g_MaterialEditor.hWnd, false));
    EXPECT_FALSE(g_bMtlEditActive);
}

// The close box hides the dialog and reloads the records from the model, dropping the edit that
// the pick stored.
TEST_F(MaterialEditor, TheCloseBoxDiscardsTheEdits) {
    OpenOn(1);
    Type(IDC_MTL_SOFTNESS, "50.0");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 2));
    ASSERT_TRUE(G_PlatUserClose(g_MaterialEditor.hWnd));
    EXPECT_FALSE(G_PlatIsWindowVisible(g_MaterialEditor.hWnd));
    EXPECT_FLOAT_EQ(Record(1).fSpecularExponent, 8.0f);
}

// Applied values go through "mapsave" into the .vxm file, which is then loaded and applied onto a
// freshly built map.
TEST_F(MaterialEditor, AppliedMaterialsReachTheMaterialFile) {
    OpenOn(1);
    Type(IDC_MTL_SOFTNESS, "33.0");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_BLENDING), 3));
    // Two-sided is flipped on from its initial off.
    Click(IDC_MTL_TWO_SIDED);
    Click(IDC_MTL_APPLY);
    SaveWithCommand();
    VX_VXM_FILE_TYPE vxm = {};
    ASSERT_EQ(1, G_LoadVXM(G_PlatFromPosixPath(MapFile(".vxm").c_str()).c_str(), &vxm));
    // The rebuild drops the applied edits from memory, and the ASSERT_NE below confirms this
    // before ApplyVXM.
    BuildMap(m_Spec);  // the same map, fresh from its scene
    ASSERT_NE(Material(1)->lightMaterial.fShininess, 33.0f);
    ASSERT_EQ(1, m_pMap->GetModel()->ApplyVXM(&vxm));
    G_FreeVXM(&vxm);
    EXPECT_FLOAT_EQ(Material(1)->lightMaterial.fShininess, 33.0f);
    // Blending entry 3, "Modulate" in the list order checked earlier, is stored as 0x2100.
    EXPECT_EQ(Material(1)->nEnvMode, 0x2100u);
    EXPECT_EQ(Material(1)->bTwoSided, 1);
    EXPECT_EQ(Material(1)->layer0.nTexture, -1);  // rock.tga is not in the fresh map's pool
}

// ----- The "mtledit" command -----

class MaterialCommand : public MaterialEditor {
protected:
    // The shell state is saved before each test and restored after, since the tests change edit
    // mode and the map title.
    void SetUp() override {
        MaterialEditor::SetUp();
        m_Saved.Save(Instance(), true);
    }
    void TearDown() override {
        m_Saved.Restore();
        MaterialEditor::TearDown();
    }
    // Runs "mtledit" with no arguments and returns only the text it appended to the log.
    std::string Run() {
        const size_t nBefore = m_Shell.LogText().size();
        MtlEdit(nullptr);
        return m_Shell.LogText().substr(nBefore);
    }
    tooltest::SHELL_STATE_TYPE m_Saved;
};

// mtledit needs edit mode and opens on material 0. For the same map it keeps the records and only
// moves back to material 0.
TEST_F(MaterialCommand, OpensOnMaterialZeroAndKeepsTheRecordsOfTheSameMap) {
    g_bEditMode = 0;
    EXPECT_EQ(Run(), "MtlEdit: You must be in edit mode to edit the materials. (mapedit)\r\n");
    g_bEditMode = 1;
    EXPECT_EQ(Run(), "");
    ASSERT_NE(g_MaterialEditor.hWnd, nullptr);
    EXPECT_TRUE(G_PlatIsWindowVisible(g_MaterialEditor.hWnd));
    EXPECT_EQ(g_MaterialEditor.nCurrent, 0);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 1));
    Type(IDC_MTL_SOFTNESS, "20.0");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_LIST), 2));
    ASSERT_EQ(1, G_HideMaterialEditor());
    // Same map, so the records are not rebuilt and the stored 20.0 survives.
    EXPECT_EQ(Run(), "");  // the same map: no refresh
    EXPECT_EQ(g_MaterialEditor.nCurrent, 0);
    EXPECT_FLOAT_EQ(Record(1).fSpecularExponent, 20.0f);
    m_Spec.materials.clear();
    m_Spec.objectMaterials.clear();
    BuildMap(m_Spec);
    std::strcpy(g_szMapTitle, "other");
    // A new title with a map of no materials forces a refresh, which fails and is reported instead
    // of opening.
    EXPECT_EQ(Run(), "MtlEdit: Error in refreshing material data; cannot edit materials.\r\n");
}

}  // namespace
