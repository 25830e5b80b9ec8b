// The material editor on GTK under the virtual display: "mtledit" shows it on material 0, a click on a
// swatch reaches the colour dialog and repaints the swatch, the close button hides the dialog and
// "mapplay" destroys it.
#include <gtest/gtest.h>

#include "game/play/play_logic.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_material.h"
#include "tests/common/window_pump.h"
#include "tool_fixture.h"

namespace {

class MaterialEditorOnGtk : public tooltest::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        G_PlatSetMemoryHost(false);
        tooltest::MAP_SPEC layout;
        layout.materials.resize(2);
        layout.objectMaterials = {0, 1};
        BuildMap(layout);
        m_Saved.Save(Instance(), true);
    }
    void TearDown() override {
        tooltest::CloseGtkEditors();
        m_Saved.Restore();
        ToolFixture::TearDown();
    }
    tooltest::SHELL_STATE_TYPE m_Saved;
};

TEST_F(MaterialEditorOnGtk, ShowsPaintsClosesAndGoesWithMapPlay) {
    MtlEdit(nullptr);
    PLAT_HWND h = g_MaterialEditor.hWnd;
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(G_PlatIsMemoryWindow(h));
    EXPECT_TRUE(G_PlatIsWindowVisible(h));
    EXPECT_EQ(g_MaterialEditor.nCurrent, 0);
    EXPECT_EQ(G_PlatSendMessage(G_PlatGetDlgItem(h, IDC_MTL_LIST), CB_GETCURSEL, 0, 0), 0);

    PLAT_HWND hSwatch = G_PlatGetDlgItem(h, IDC_MTL_DIFFUSE);
    Answer(1, "", 0x00FF00);
    ASSERT_TRUE(G_PlatUserClick(hSwatch));
    ASSERT_EQ(tooltest::Boxes().size(), 1u);
    EXPECT_EQ(tooltest::Boxes()[0].nKind, PLAT_DIALOG_COLOR);
    uint32_t nText = 0, nBack = 0;
    ASSERT_TRUE(G_PlatGetControlColors(hSwatch, &nText, &nBack));
    EXPECT_EQ(nBack, 0x00FF00u);

    ASSERT_TRUE(G_PlatUserClose(h));
    EXPECT_TRUE(vxtest::PumpUntil([h] { return !G_PlatIsWindowVisible(h); }));
    EXPECT_TRUE(G_PlatIsWindow(h));

    g_pGameMap = nullptr;  // the map of the test is not the loader's to free
    g_bMapLoaded = 0;
    MapPlay("missing");
    EXPECT_EQ(g_MaterialEditor.hWnd, nullptr);
    EXPECT_FALSE(G_PlatIsWindow(h));
    G_FreeGameMap();  // what the failed load left
}

}  // namespace
