// The atmosphere editor over a map built on disk, through the commands a developer types: what is applied
// and saved with "mapsave" comes back after "mapedit" in a new editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/scene/vx_vlf.h"
#include "game/shell/shell_commands.h"
#include "game/tools/tool_atmosphere.h"
#include "tests/game/map_writer.h"
#include "tests/game/mapedit_fixture.h"

namespace {

class AtmosphereMapEdit : public gametest::MapEditFixture {
protected:
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_AtmosphereEditor.hWnd, nId); }
    void Type(int nId, const char* sz) { ASSERT_TRUE(G_PlatUserType(Item(nId), sz)) << nId; }
    void Click(int nId) { ASSERT_TRUE(G_PlatUserClick(Item(nId))) << nId; }
    std::string Text(int nId) {
        char sz[64] = {};
        G_PlatGetWindowText(Item(nId), sz, sizeof(sz));
        return sz;
    }
    int Selection(int nId) { return static_cast<int>(G_PlatSendMessage(Item(nId), CB_GETCURSEL, 0, 0)); }
    bool Enabled(int nId) { return !(G_PlatGetWindowLongPtr(Item(nId), GWL_STYLE) & WS_DISABLED); }

    // "mapedit t" in a program without editors (as after a restart), then "atmosphereedit".
    void OpenAfterRestart() {
        G_DestroyEditors();
        MapEdit("t");
        ASSERT_TRUE(g_bMapLoaded) << LogText();
        AtmosphereEdit(nullptr);
        ASSERT_NE(g_AtmosphereEditor.hWnd, nullptr) << LogText();
    }
    void Save() {
        ClearLog();
        MapSave(nullptr);
        ASSERT_EQ(LogText(), "MapSave: The current map has been saved.\r\n");
    }
};

// The light kinds in the order a designer switches them, each from the one before.
struct LightKindRow {
    const char* szKind;
    int nPick;               // item of the "Type:" list
    uint8_t nType;           // the map light's type byte
    uint8_t nFileKind;       // the light record's kind in the atmosphere file
    const char* szSpotSize;  // what the spot size field shows (a directional light's is fixed)
};

const LightKindRow kLightKinds[] = {{"Positional", 0, 1, 0, "20.0"},
                                    {"Directional", 1, 0, 1, "45.0"},
                                    {"Positional", 0, 1, 0, "20.0"}};

// A light kind chosen in the editor, applied with OK and saved with "mapsave" is, after a restart and
// "mapedit", the kind the light has, the atmosphere file holds and the editor shows; the spot and
// attenuation values come back with it, and the scene's own aim of the light is left as it was.
TEST_F(AtmosphereMapEdit, EveryLightKindLastsThroughASaveAndALoad) {
    maptest::WriteMap(m_Dir.File("maps/t"), "t", true);
    OpenAfterRestart();
    ASSERT_EQ(g_pGameMap->GetLightCount(), 1);
    ASSERT_FALSE(g_pGameMap->GetLight(0)->IsSpot());
    for (const LightKindRow& row : kLightKinds) {
        SCOPED_TRACE(row.szKind);
        ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT_TYPE), row.nPick));
        if (row.nType != 0) {
            Type(IDC_ATMO_SPOT_SIZE, "20.0");
            Type(IDC_ATMO_SPOT_EXPONENT, "3.0");
        }
        ASSERT_TRUE(G_PlatUserCheck(Item(IDC_ATMO_ATTENUATION), true));
        Type(IDC_ATMO_ATTEN2, "0.5");
        Click(IDC_ATMO_OK);
        EXPECT_EQ(g_pGameMap->GetLight(0)->GetType(), row.nType);
        Save();
        VX_VLF_FILE_TYPE saved = {};
        ASSERT_EQ(G_LoadVLF(G_PlatFromPosixPath(MapFile("t", ".vlf").c_str()).c_str(), &saved), 1);
        ASSERT_EQ(saved.nLightCount, 1);
        EXPECT_EQ(saved.pLights[0].bDirectional, row.nFileKind);
        G_FreeVLF(&saved, true);

        OpenAfterRestart();
        const CLight* pLight = g_pGameMap->GetLight(0);
        EXPECT_EQ(pLight->GetType(), row.nType);
        EXPECT_FALSE(pLight->IsSpot());
        EXPECT_EQ(Selection(IDC_ATMO_LIGHT_TYPE), row.nPick);
        EXPECT_EQ(Enabled(IDC_ATMO_SPOT_SIZE), row.nType != 0);
        EXPECT_EQ(Text(IDC_ATMO_SPOT_SIZE), row.szSpotSize);
        EXPECT_EQ(G_PlatSendMessage(Item(IDC_ATMO_ATTENUATION), BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(Text(IDC_ATMO_ATTEN2), "0.5");
    }
}

}  // namespace
