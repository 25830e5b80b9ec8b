// The four editor dialogs as GTK lays them out under the virtual display, at the default theme and font:
// where the window system put each shown control, read back, overlaps no other control (a group box or a
// panel only holds controls wholly inside it) and lies inside its dialog. Each dialog leaves a picture of
// itself in the build folder ("dialog_<name>.png"), the entity editor one per entity type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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
    // the places and leaves the picture.
    void Check(PLAT_HWND hDlg, const std::string& sName) {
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
    Check(g_MaterialEditor.hWnd, "material");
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
