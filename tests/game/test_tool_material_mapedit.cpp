// The material editor over a map built on disk: an edit applied in the editor, saved with "mapsave" and
// loaded again with "mapedit" comes back in the model and in the refreshed editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/vx_model.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_material.h"
#include "game/world/world_map.h"
#include "platform/plat_dialog.h"
#include "platform/plat_file.h"
#include "tests/game/game_fixture.h"
#include "tests/game/map_writer.h"

namespace {

class MaterialMapEdit : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_pszOldMapDir = g_pszMapDir;
        std::filesystem::create_directories(m_Dir.File("maps"));
        m_sMapDir = G_PlatFromPosixPath(m_Dir.File("maps").c_str());
        g_pszMapDir = m_sMapDir.data();
        m_hOldMain = g_hMainWnd;
        m_hOldInstance = g_hInstance;
        m_bOldData = g_bGameDataLoaded;
        g_hMainWnd = G_PlatGetDesktopWindow();
        g_hInstance = &m_nInstance;
        g_bGameDataLoaded = 1;
        G_PlatSetMemoryHost(true);
    }
    void TearDown() override {
        G_DestroyEditors();
        G_PlatSetMemoryHost(false);
        G_FreeGameMap();
        g_pszMapDir = m_pszOldMapDir;
        g_hMainWnd = m_hOldMain;
        g_hInstance = m_hOldInstance;
        g_bGameDataLoaded = m_bOldData;
        g_bEditMode = 0;
        GameFixture::TearDown();
    }
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_MaterialEditor.hWnd, nId); }

    char* m_pszOldMapDir = nullptr;
    std::string m_sMapDir;
    PLAT_HWND m_hOldMain = nullptr;
    void* m_hOldInstance = nullptr;
    uint8_t m_bOldData = 0;
    int m_nInstance = 0;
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
