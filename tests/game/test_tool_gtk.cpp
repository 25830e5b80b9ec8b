// The editors on GTK under the virtual display: made hidden and then shown, a real click on "&Apply"
// reaching its handler through the window system's queue, a selection made by code firing nothing, and
// the close button hiding the dialog.
#include <gtest/gtest.h>

#include <cstring>

#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_map_editor.h"
#include "tests/common/window_pump.h"
#include "tool_fixture.h"

namespace {

class EditorsOnGtk : public tooltest::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        G_PlatSetMemoryHost(false);
        tooltest::MAP_SPEC layout;
        layout.lights = {{0, false, {1, 1, 1, 1}, 1.0f}};
        BuildMap(layout);
    }
    void TearDown() override {
        tooltest::CloseGtkEditors();
        ToolFixture::TearDown();
    }
    // A press and release of the left button in the middle of a control.
    static void RealClick(PLAT_HWND h) {
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(G_PlatSendMouseInput(h, 1, false, 6, 6, 0));
        ASSERT_TRUE(G_PlatSendMouseInput(h, 1, true, 6, 6, 0));
    }
    static void CloseAndWait(PLAT_HWND h) {
        ASSERT_TRUE(G_PlatUserClose(h));
        EXPECT_TRUE(vxtest::PumpUntil([h] { return !G_PlatIsWindowVisible(h); }));
        EXPECT_TRUE(G_PlatIsWindow(h));
    }
};

TEST_F(EditorsOnGtk, MapPropertyEditor) {
    ASSERT_EQ(1, G_CreateMapPropertyEditor(G_PlatGetDesktopWindow(), Instance()));
    PLAT_HWND h = g_MapPropertyEditor.hWnd;
    EXPECT_FALSE(G_PlatIsMemoryWindow(h));
    EXPECT_FALSE(G_PlatIsWindowVisible(h));
    ASSERT_EQ(1, G_ShowMapPropertyEditor());
    EXPECT_TRUE(G_PlatIsWindowVisible(h));

    // Code moves the sector list: nothing is stored or shown for it.
    G_PlatSendMessage(G_PlatGetDlgItem(h, IDC_MAPPROP_SECTOR), CB_SETCURSEL, 1, 0);
    vxtest::PumpUntil([] { return false; }, 50);
    EXPECT_EQ(g_MapPropertyEditor.nSector, 0);

    G_PlatSetWindowText(G_PlatGetDlgItem(h, IDC_MAPPROP_TITLE), "Clicked");
    RealClick(G_PlatGetDlgItem(h, IDC_MAPPROP_APPLY));
    EXPECT_TRUE(vxtest::PumpUntil([this] { return std::strcmp(m_pMap->GetProperties()->szTitle, "Clicked") == 0; }));
    CloseAndWait(h);
}

TEST_F(EditorsOnGtk, AtmosphereEditor) {
    ASSERT_EQ(1, G_CreateAtmosphereEditor(G_PlatGetDesktopWindow(), Instance()));
    PLAT_HWND h = g_AtmosphereEditor.hWnd;
    EXPECT_FALSE(G_PlatIsWindowVisible(h));
    ASSERT_EQ(1, G_RefreshAtmosphereEditor());
    ASSERT_EQ(1, G_SelectAtmosphereLight(0, 0));
    ASSERT_EQ(1, G_FillAtmosphereColors());
    ASSERT_EQ(1, G_FillAtmosphereFog());
    ASSERT_EQ(1, G_ShowAtmosphereEditor());
    EXPECT_TRUE(G_PlatIsWindowVisible(h));

    // Code moves the shadow list: its own procedure hears nothing.
    G_PlatSendMessage(g_AtmosphereEditor.hShadowList, CB_SETCURSEL, 1, 0);
    vxtest::PumpUntil([] { return false; }, 50);
    EXPECT_EQ(g_AtmosphereEditor.nShadowSelection, 0);

    G_PlatSetWindowText(G_PlatGetDlgItem(h, IDC_ATMO_INTENSITY), "4.0");
    RealClick(G_PlatGetDlgItem(h, IDC_ATMO_APPLY));
    EXPECT_TRUE(vxtest::PumpUntil([this] { return m_pMap->GetLight(0)->GetIntensity() == 4.0f; }));
    CloseAndWait(h);
}

}  // namespace
