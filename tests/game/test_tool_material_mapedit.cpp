// The material editor over a map built on disk: an edit applied in the editor, saved with "mapsave" and
// loaded again with "mapedit" comes back in the model and in the refreshed editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/vx_model.h"
#include "game/shell/shell_commands.h"
#include "game/tools/tool_material.h"
#include "tests/game/map_writer.h"
#include "tests/game/mapedit_fixture.h"

namespace {

class MaterialMapEdit : public gametest::MapEditFixture {
protected:
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_MaterialEditor.hWnd, nId); }
};

TEST_F(MaterialMapEdit, AnAppliedEditIsSavedAndComesBackWithMapEdit) {
    maptest::WriteMap(m_Dir.File("maps/t"), "t", false);
    MapEdit("t");
    ASSERT_TRUE(g_bMapLoaded) << LogText();
    ASSERT_GT(g_pGameMap->GetModel()->GetMaterialCount(), 0);
    MtlEdit(nullptr);
    ASSERT_NE(g_MaterialEditor.hWnd, nullptr) << LogText();
    ASSERT_TRUE(G_PlatUserType(Item(IDC_MTL_SOFTNESS), "42.5"));
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_MTL_BLENDING), 4));
    ASSERT_TRUE(G_PlatUserClick(Item(IDC_MTL_APPLY)));
    EXPECT_FLOAT_EQ(g_pGameMap->GetModel()->GetMaterial(0)->lightMaterial.fShininess, 42.5f);
    ClearLog();
    MapSave(nullptr);
    EXPECT_EQ(LogText(), "MapSave: The current map has been saved.\r\n");
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("maps/t/t.vxm")));

    MapEdit("t");
    ASSERT_TRUE(g_bMapLoaded) << LogText();
    const VX_MATERIAL_TYPE* p = g_pGameMap->GetModel()->GetMaterial(0);
    EXPECT_FLOAT_EQ(p->lightMaterial.fShininess, 42.5f);
    EXPECT_EQ(p->nEnvMode, 0x84E7u);
    // The open editor was refreshed from the loaded map.
    char sz[64] = {};
    G_PlatGetWindowText(Item(IDC_MTL_SOFTNESS), sz, sizeof(sz));
    EXPECT_STREQ(sz, "42.5");
    EXPECT_EQ(G_PlatSendMessage(Item(IDC_MTL_BLENDING), CB_GETCURSEL, 0, 0), 4);
}

}  // namespace
