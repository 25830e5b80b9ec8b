// The atmosphere editor over a map built on disk, through the commands a developer types: what is applied
// and saved with "mapsave" comes back after "mapedit" in a new editor, and values from the map's files
// that the editor's track bars cannot show open it safely and stay as they are.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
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
    int TrackPos(int nId) { return static_cast<int>(G_PlatSendMessage(Item(nId), TBM_GETPOS, 0, 0)); }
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

// A fog density and a shadow density from the map's files, far beyond the track bars or no number at
// all, as each bar shows it: the editor opens, and Apply without a move keeps the very values.
struct OutOfRangeRow {
    const char* szName;
    float fValue;
    int nPos;  // both bars
};
void PrintTo(const OutOfRangeRow& row, std::ostream* pOut) { *pOut << row.szName; }

class OutOfRangeDensity : public AtmosphereMapEdit, public ::testing::WithParamInterface<OutOfRangeRow> {};

TEST_P(OutOfRangeDensity, OpensAtTheBarsEndAndIsKept) {
    const OutOfRangeRow& row = GetParam();
    maptest::WriteMap(m_Dir.File("maps/t"), "t", false);
    MapEdit("t");
    ASSERT_TRUE(g_bMapLoaded) << LogText();
    // The map's files with the value, written by the game itself.
    g_pGameMap->SetFogEnabled(1);
    g_pGameMap->GetFog()->nMode = 0x0800;
    g_pGameMap->GetFog()->fDensity = row.fValue;
    g_pGameMap->GetShadowSettings()->fDensity = row.fValue;
    Save();

    OpenAfterRestart();
    EXPECT_EQ(Selection(IDC_ATMO_FOG_TYPE), 1);
    EXPECT_EQ(TrackPos(IDC_ATMO_FOG_DENSITY), row.nPos);
    EXPECT_EQ(TrackPos(IDC_ATMO_SHADOW_DENSITY), row.nPos);
    Click(IDC_ATMO_APPLY);
    const float fFog = g_pGameMap->GetFog()->fDensity;
    const float fShadow = g_pGameMap->GetShadowSettings()->fDensity;
    EXPECT_EQ(std::memcmp(&fFog, &row.fValue, sizeof(float)), 0) << fFog;
    EXPECT_EQ(std::memcmp(&fShadow, &row.fValue, sizeof(float)), 0) << fShadow;
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Rows, OutOfRangeDensity,
    ::testing::Values(OutOfRangeRow{"just_beyond_the_fog_bars_int", 53688.0f, 10000},
                      OutOfRangeRow{"huge", 1.0e9f, 10000}, OutOfRangeRow{"huge_negative", -1.0e9f, 0},
                      OutOfRangeRow{"infinity", kInfinity, 10000}, OutOfRangeRow{"negative_infinity", -kInfinity, 0},
                      OutOfRangeRow{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 0},
                      OutOfRangeRow{"the_bars_end", 1.0f, 10000}, OutOfRangeRow{"negative", -0.5f, 0}),
    [](const ::testing::TestParamInfo<OutOfRangeRow>& info) { return std::string(info.param.szName); });

}  // namespace
