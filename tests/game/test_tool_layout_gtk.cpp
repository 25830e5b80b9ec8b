// The four editor dialogs as GTK lays them out under the virtual display, at the default theme and font:
// where the window system put each shown control, read back, overlaps no other control (a group box or a
// panel only holds controls wholly inside it) and lies inside its dialog. Each dialog leaves a picture of
// itself in the build folder ("dialog_<name>.png"), the entity editor one per entity type. Drop-down lists
// of fixed entries show them whole, and Tab walks a dialog's fields in the order of its table.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/entities/ent_set.h"
#include "game/shell/shell_commands.h"
#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_map_editor.h"
#include "game/tools/tool_material.h"
#include "platform/plat_file.h"
#include "test_tool_entity_fixture.h"
#include "tests/game/gtk_widget_of.h"
#include "tests/common/window_pump.h"

namespace {

struct BOX {
    std::string sName;
    PLAT_HWND h;
    PLAT_HWND hParent;
    PLAT_RECT_TYPE r;
    bool bHolder;  // a group box or a panel: other controls may lie inside it
};

std::string Describe(PLAT_HWND h) {
    char szClass[64] = {}, szText[64] = {};
    G_PlatGetClassName(h, szClass, sizeof(szClass));
    G_PlatGetWindowText(h, szText, sizeof(szText));
    return std::string(szClass) + " " + std::to_string(G_PlatGetDlgCtrlID(h)) + " \"" + szText + "\"";
}

bool IsHolder(PLAT_HWND h) {
    if (G_PlatGetWindow(h, GW_CHILD)) return true;
    char szClass[64] = {};
    G_PlatGetClassName(h, szClass, sizeof(szClass));
    const uint32_t nStyle = static_cast<uint32_t>(G_PlatGetWindowLongPtr(h, GWL_STYLE));
    return std::string(szClass) == PLAT_CLASS_BUTTON && (nStyle & BS_TYPEMASK) == BS_GROUPBOX;
}

// The shown controls of a window and of the panels inside it; false while one of them has no place yet.
bool Collect(PLAT_HWND hParent, std::vector<BOX>* pBoxes) {
    for (PLAT_HWND h = G_PlatGetWindow(hParent, GW_CHILD); h; h = G_PlatGetWindow(h, GW_HWNDNEXT)) {
        if (!G_PlatIsWindowVisible(h)) continue;
        BOX b = {Describe(h), h, hParent, {}, IsHolder(h)};
        if (!G_PlatGetControlAllocation(h, &b.r)) return false;
        pBoxes->push_back(b);
        if (!Collect(h, pBoxes)) return false;
    }
    return true;
}

bool Inside(const PLAT_RECT_TYPE& a, const PLAT_RECT_TYPE& outer) {
    return a.left >= outer.left && a.top >= outer.top && a.right <= outer.right && a.bottom <= outer.bottom;
}

bool Overlap(const PLAT_RECT_TYPE& a, const PLAT_RECT_TYPE& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string RectText(const PLAT_RECT_TYPE& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

GtkComboBox* FindCombo(GtkWidget* pWidget) {
    if (GTK_IS_COMBO_BOX(pWidget)) return GTK_COMBO_BOX(pWidget);
    GtkComboBox* pFound = nullptr;
    if (GTK_IS_CONTAINER(pWidget)) {
        GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pWidget));
        for (GList* p = pChildren; p && !pFound; p = p->next) pFound = FindCombo(GTK_WIDGET(p->data));
        g_list_free(pChildren);
    }
    return pFound;
}

// The width GTK asks for a drop-down list whose entries are all shown whole (none cut short).
int UncutWidth(GtkComboBox* pCombo) {
    GList* pCells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(pCombo));
    std::vector<std::pair<GtkCellRenderer*, int>> aKept;
    for (GList* c = pCells; c; c = c->next) {
        if (!GTK_IS_CELL_RENDERER_TEXT(c->data)) continue;
        int nMode = 0;
        g_object_get(c->data, "ellipsize", &nMode, nullptr);
        aKept.emplace_back(GTK_CELL_RENDERER(c->data), nMode);
        g_object_set(c->data, "ellipsize", PANGO_ELLIPSIZE_NONE, nullptr);
    }
    g_list_free(pCells);
    int nMinimum = 0, nNatural = 0;
    gtk_widget_get_preferred_width(GTK_WIDGET(pCombo), &nMinimum, &nNatural);
    for (const auto& k : aKept) g_object_set(k.first, "ellipsize", k.second, nullptr);
    return nNatural;
}

// The texts shown in a control's widgets that do not fit them, each with what it lacks: a label's text cut
// short or running out of its box (a button's, a check box's and a group box's text are labels too), and a
// drop-down list narrower than its longest entry. The walk stops at the widgets of other controls (a
// panel's).
void CutTexts(GtkWidget* pWidget, PLAT_HWND h, std::vector<std::string>* pCut) {
    const void* pTag = g_object_get_data(G_OBJECT(pWidget), "plat-window");
    if (pTag && pTag != h) return;
    GtkAllocation a = {};
    gtk_widget_get_allocation(pWidget, &a);
    if (GTK_IS_LABEL(pWidget) && gtk_widget_get_visible(pWidget) && *gtk_label_get_text(GTK_LABEL(pWidget))) {
        PangoLayout* pLayout = gtk_label_get_layout(GTK_LABEL(pWidget));
        PangoRectangle text = {};
        pango_layout_get_pixel_extents(pLayout, nullptr, &text);
        const std::string sText = std::string("\"") + gtk_label_get_text(GTK_LABEL(pWidget)) + "\"";
        if (pango_layout_is_ellipsized(pLayout)) pCut->push_back(sText + " cut short");
        if (text.width > a.width || text.height > a.height)
            pCut->push_back(sText + " " + std::to_string(text.width) + " x " + std::to_string(text.height) + " in " +
                            std::to_string(a.width) + " x " + std::to_string(a.height));
    }
    if (GTK_IS_COMBO_BOX(pWidget) && !gtk_combo_box_get_has_entry(GTK_COMBO_BOX(pWidget))) {
        const int nNeeded = UncutWidth(GTK_COMBO_BOX(pWidget));
        if (nNeeded > a.width)
            pCut->push_back("entries " + std::to_string(nNeeded) + " wide in " + std::to_string(a.width));
    }
    if (!GTK_IS_CONTAINER(pWidget)) return;
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pWidget));
    for (GList* p = pChildren; p; p = p->next) CutTexts(GTK_WIDGET(p->data), h, pCut);
    g_list_free(pChildren);
}

// Tab pressed in a top-level window, delivered as the window system delivers a key.
void PressTab(GtkWidget* pTop) {
    GdkWindow* pGdk = gtk_widget_get_window(pTop);
    ASSERT_NE(pGdk, nullptr);
    GdkDisplay* pDisplay = gdk_window_get_display(pGdk);
    GdkKeymapKey* pKeys = nullptr;
    gint nKeys = 0;
    ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(pDisplay), GDK_KEY_Tab, &pKeys, &nKeys));
    const guint16 nCode = static_cast<guint16>(pKeys[0].keycode);
    g_free(pKeys);
    for (GdkEventType nType : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* ev = gdk_event_new(nType);
        ev->key.window = GDK_WINDOW(g_object_ref(pGdk));
        ev->key.send_event = TRUE;
        ev->key.time = GDK_CURRENT_TIME;
        ev->key.keyval = GDK_KEY_Tab;
        ev->key.hardware_keycode = nCode;
        ev->key.string = g_strdup("");
        gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(pDisplay)));
        gtk_main_do_event(ev);
        gdk_event_free(ev);
    }
}

std::string BuildFolder() {
    std::error_code e;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::string(".") : exe.parent_path().parent_path().string();
}

class EditorLayout : public tooltest::EntityEditorTest {
protected:
    void SetUp() override {
        G_PlatSetMemoryHost(false);
        EntityEditorTest::SetUp();
        G_PlatSetMemoryHost(false);
    }
    void TearDown() override {
        tooltest::CloseGtkEditors();
        EntityEditorTest::TearDown();
    }

    // Waits until the window system has placed the dialog at its size and every shown control, checks
    // the places and that every control's text fits it, and leaves the picture. The drop-down list
    // hUncut (one whose entries are the map's names) may cut its entries short.
    void Check(PLAT_HWND hDlg, const std::string& sName, PLAT_HWND hUncut = nullptr) {
        ASSERT_TRUE(G_PlatIsWindowVisible(hDlg));
        std::vector<BOX> aBoxes;
        PLAT_RECT_TYPE client = {}, want = {};
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] {
                aBoxes.clear();
                return G_PlatGetClientRect(hDlg, &want) && G_PlatGetControlAllocation(hDlg, &client) &&
                       client.right == want.right && client.bottom == want.bottom && Collect(hDlg, &aBoxes);
            },
            20000))
            << sName << ": the dialog (" << RectText(client) << " of " << RectText(want) << ") or one of its "
            << aBoxes.size() << " controls so far was never placed";
        vxtest::PumpUntil([] { return false; }, 100);  // let it paint once more before the picture
        aBoxes.clear();
        ASSERT_TRUE(Collect(hDlg, &aBoxes));
        ASSERT_FALSE(aBoxes.empty());
        const std::string sPicture = BuildFolder() + "/dialog_" + sName + ".png";
        EXPECT_TRUE(G_PlatSaveWindowImage(hDlg, G_PlatFromPosixPath(sPicture.c_str()).c_str()));

        for (const BOX& b : aBoxes) {
            EXPECT_TRUE(Inside(b.r, client)) << sName << ": " << b.sName << " at " << RectText(b.r) << " leaves the dialog "
                                             << RectText(client);
            for (const BOX& o : aBoxes) {
                if (o.h != b.hParent) continue;
                EXPECT_TRUE(Inside(b.r, o.r)) << sName << ": " << b.sName << " at " << RectText(b.r) << " leaves its panel "
                                              << o.sName << " at " << RectText(o.r);
            }
        }
        for (const BOX& b : aBoxes) {
            if (b.h == hUncut) continue;
            GtkWidget* pWidget = gametest::WidgetOf(b.h);
            ASSERT_NE(pWidget, nullptr) << b.sName;
            std::vector<std::string> aCut;
            CutTexts(pWidget, b.h, &aCut);
            for (const std::string& sCut : aCut) ADD_FAILURE() << sName << ": " << b.sName << " at " << RectText(b.r) << ": " << sCut;
        }
        for (size_t i = 0; i < aBoxes.size(); ++i) {
            for (size_t j = i + 1; j < aBoxes.size(); ++j) {
                const BOX& a = aBoxes[i];
                const BOX& b = aBoxes[j];
                if (!Overlap(a.r, b.r)) continue;
                if ((a.bHolder && Inside(b.r, a.r)) || (b.bHolder && Inside(a.r, b.r))) continue;
                ADD_FAILURE() << sName << ": " << a.sName << " at " << RectText(a.r) << " overlaps " << b.sName << " at "
                              << RectText(b.r);
            }
        }
    }
};

TEST_F(EditorLayout, MapPropertyEditor) {
    ASSERT_EQ(1, G_CreateMapPropertyEditor(G_PlatGetDesktopWindow(), Instance()));
    ASSERT_EQ(1, G_RefreshMapPropertyEditor());
    ASSERT_EQ(1, G_ShowMapPropertyEditor());
    Check(g_MapPropertyEditor.hWnd, "map_properties");
}

TEST_F(EditorLayout, AtmosphereEditor) {
    ASSERT_EQ(1, G_CreateAtmosphereEditor(G_PlatGetDesktopWindow(), Instance()));
    ASSERT_EQ(1, G_RefreshAtmosphereEditor());
    G_SelectAtmosphereLight(0, 0);
    G_FillAtmosphereColors();
    G_FillAtmosphereFog();
    ASSERT_EQ(1, G_ShowAtmosphereEditor());
    Check(g_AtmosphereEditor.hWnd, "atmosphere");
}

// Every object of the map on one material: its entry in the material list is as long as an entry gets,
// and the list stays as wide as it was made.
TEST_F(EditorLayout, MaterialEditor) {
    m_pMap->Destroy();
    tooltest::MAP_SPEC layout;
    layout.nSectors = 1;
    layout.objects = tooltest::EveryTypeObjects();
    layout.bEveryEntity = true;
    layout.materials = {modeltest::MaterialSpec()};
    layout.objectMaterials.assign(layout.objects.size(), 0);
    BuildMap(layout);
    ASSERT_EQ(1, G_CreateMaterialEditor(G_PlatGetDesktopWindow(), Instance()));
    ASSERT_EQ(1, G_RefreshMaterialEditor());
    G_SelectEditorMaterial(0, false);
    ASSERT_EQ(1, G_ShowMaterialEditor());
    char szEntry[256] = {};
    G_PlatSendMessage(g_MaterialEditor.hMaterialList, CB_GETLBTEXT, 0, reinterpret_cast<PLAT_LPARAM>(szEntry));
    ASSERT_GT(std::string(szEntry).size(), 120u) << szEntry;
    Check(g_MaterialEditor.hWnd, "material", g_MaterialEditor.hMaterialList);
}

// Drop-down lists of fixed entries are wide enough to show each of them whole (the formula list showed
// "E..." for "EXP1" and "EXP2").
TEST_F(EditorLayout, AtmosphereListsOfFixedEntriesShowThemWhole) {
    ASSERT_EQ(1, G_CreateAtmosphereEditor(G_PlatGetDesktopWindow(), Instance()));
    ASSERT_EQ(1, G_RefreshAtmosphereEditor());
    ASSERT_EQ(1, G_ShowAtmosphereEditor());
    Check(g_AtmosphereEditor.hWnd, "atmosphere_lists");
    for (int nId : {IDC_ATMO_LIGHT_TYPE, IDC_ATMO_FOG_TYPE, IDC_ATMO_FOG_FORMULA}) {
        SCOPED_TRACE(nId);
        GtkWidget* pWidget = gametest::WidgetOf(G_PlatGetDlgItem(g_AtmosphereEditor.hWnd, nId));
        ASSERT_NE(pWidget, nullptr);
        GtkComboBox* pCombo = FindCombo(pWidget);
        ASSERT_NE(pCombo, nullptr);
        GtkAllocation a = {};
        gtk_widget_get_allocation(GTK_WIDGET(pCombo), &a);
        EXPECT_GE(a.width, UncutWidth(pCombo));
    }
}

// With both texture maps on, Tab walks the material editor's general fields in their order: Softness,
// then Opacity (it went on to the maps' Blur and Rotation fields of the same height first), then Opacity
// Fade.
TEST_F(EditorLayout, TabInTheMaterialEditorGoesDownItsFields) {
    ASSERT_EQ(1, G_CreateMaterialEditor(G_PlatGetDesktopWindow(), Instance()));
    ASSERT_EQ(1, G_RefreshMaterialEditor());
    G_SelectEditorMaterial(0, false);
    ASSERT_EQ(1, G_ShowMaterialEditor());
    for (int nId : {IDC_MTL_MAP1_ENABLE, IDC_MTL_MAP2_ENABLE})
        ASSERT_TRUE(G_PlatUserCheck(G_PlatGetDlgItem(g_MaterialEditor.hWnd, nId), true));
    Check(g_MaterialEditor.hWnd, "material_tab", g_MaterialEditor.hMaterialList);
    GtkWidget* pSoftness = gametest::WidgetOf(G_PlatGetDlgItem(g_MaterialEditor.hWnd, IDC_MTL_SOFTNESS));
    ASSERT_NE(pSoftness, nullptr);
    GtkWidget* pTop = gtk_widget_get_toplevel(pSoftness);
    ASSERT_TRUE(GTK_IS_WINDOW(pTop));
    G_PlatSetFocus(G_PlatGetDlgItem(g_MaterialEditor.hWnd, IDC_MTL_SOFTNESS));
    auto focused = [pTop]() -> PLAT_HWND {
        GtkWidget* pFocus = gtk_window_get_focus(GTK_WINDOW(pTop));
        for (int nId : {IDC_MTL_SOFTNESS, IDC_MTL_OPACITY, IDC_MTL_FADE}) {
            PLAT_HWND h = G_PlatGetDlgItem(g_MaterialEditor.hWnd, nId);
            GtkWidget* pWidget = gametest::WidgetOf(h);
            if (pFocus && pWidget && (pFocus == pWidget || gtk_widget_is_ancestor(pFocus, pWidget))) return h;
        }
        return nullptr;
    };
    ASSERT_TRUE(vxtest::PumpUntil([&] { return focused() == G_PlatGetDlgItem(g_MaterialEditor.hWnd, IDC_MTL_SOFTNESS); }, 20000));
    for (int nId : {IDC_MTL_OPACITY, IDC_MTL_FADE}) {
        PressTab(pTop);  // handled at once
        EXPECT_EQ(focused(), G_PlatGetDlgItem(g_MaterialEditor.hWnd, nId)) << nId;
    }
}

TEST_F(EditorLayout, EntityEditorWithThePanelOfEachType) {
    Open();
    for (int nType = 0; nType < ENTITY_TYPE_COUNT; ++nType) {
        if (!Entity(nType)) continue;
        SCOPED_TRACE(nType);
        Select(nType);
        Check(g_EntityEditor.hWnd, "entity_" + std::to_string(nType));
    }
}

}  // namespace
