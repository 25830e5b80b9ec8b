// The atmosphere editor on the memory host: lights, colours, fog and shadow controls refreshed from a map,
// the checks with their exact texts, Apply, OK and Cancel, and what reaches the atmosphere file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/vx_vlf.h"
#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_editors.h"
#include "tool_fixture.h"

namespace {

using tooltest::MAP_SPEC;

// Builds the exact text the editor reports for a refused field, so tests can compare it with what
// TakeMessages collects.
std::string FieldText(const char* szField) {
    return std::string("Cannot apply value to property \"") + szField +
           "\". This edit must be fixed before changes can be applied.";
}

// Each test gets a map with two lights: light 0 shows as directional and light 1 as positional, at
// intensities 1.0 and 0.5. Its fog holds distance values while the fog is still off.
class AtmosphereEditor : public tooltest::ToolFixture {
protected:
    // The map is built once here; a test that needs another spec changes m_Spec and calls BuildMap
    // again before Open.
    void SetUp() override {
        ToolFixture::SetUp();
        // Light 0's red and green channels (0.5, 0.25) give the ambient swatch 127 and 63, since
        // 127.5 and 63.75 are cut down. Its blue of 1.2 goes past 1.0 on purpose.
        m_Spec.lights = {{0, true, {0.5f, 0.25f, 1.2f, 1.0f}, 1.0f}, {1, false, {1, 1, 1, 1}, 0.5f}};
        BuildMap(m_Spec);
        // Only the mode, start and end are set here; the fog is not enabled, so the fog-type list
        // opens disabled.
        m_pMap->GetFog()->nMode = 0x2601;
        m_pMap->GetFog()->fStart = 5.0f;
        m_pMap->GetFog()->fEnd = 50.0f;
    }
    // The editors are destroyed before the tool fixture's own teardown runs, so they go first.
    void TearDown() override {
        G_DestroyEditors();
        ToolFixture::TearDown();
    }
    // What "atmosphereedit" does on a new dialog.
    void Open() {
        // Each step must return 1: create, refresh from the map, select light 0, fill the colour
        // swatches, fill the fog controls, then show. Later fills read what the refresh stored.
        ASSERT_EQ(1, G_CreateAtmosphereEditor(G_PlatGetDesktopWindow(), Instance()));
        ASSERT_EQ(1, G_RefreshAtmosphereEditor());
        ASSERT_EQ(1, G_SelectAtmosphereLight(0, 0));
        ASSERT_EQ(1, G_FillAtmosphereColors());
        ASSERT_EQ(1, G_FillAtmosphereFog());
        ASSERT_EQ(1, G_ShowAtmosphereEditor());
    }
    // Looks controls up by id in the one editor window that g_AtmosphereEditor holds, so it only
    // works after Open has created it.
    PLAT_HWND Item(int nId) { return G_PlatGetDlgItem(g_AtmosphereEditor.hWnd, nId); }
    void Click(int nId) { ASSERT_TRUE(G_PlatUserClick(Item(nId))); }
    void Type(int nId, const std::string& s) { ASSERT_TRUE(G_PlatUserType(Item(nId), s.c_str())); }
    // Reads the WS_DISABLED style bit only; a hidden control that is not disabled still counts as
    // enabled.
    bool Enabled(int nId) { return !(G_PlatGetWindowLongPtr(Item(nId), GWL_STYLE) & WS_DISABLED); }
    // Swatches show their colour as the control's background, so only nBack is returned and the
    // text colour is dropped.
    uint32_t SwatchColor(int nId) {
        uint32_t nText = 0, nBack = 0;
        G_PlatGetControlColors(Item(nId), &nText, &nBack);
        return nBack;
    }

    MAP_SPEC m_Spec;
};

TEST_F(AtmosphereEditor, ShowsLightsColoursFogAndShadowObjects) {
    // Mode 2 is what the "receives" radio stands for (ShadowControlsActOnTheSelectedObject sets it
    // by that button), so that radio must open checked.
    m_pMap->GetModel()->SetObjectShadowMode(0, 2);
    Open();
    EXPECT_EQ(Text(g_AtmosphereEditor.hWnd), "Atmosphere Editor");
    EXPECT_EQ(Text(Item(IDC_ATMO_LIGHT_GROUP)), "Scene Lights: 2");
    EXPECT_EQ(Items(Item(IDC_ATMO_LIGHT)), (std::vector<std::string>{"Light #1 - rock", "Light #2 - tree"}));
    EXPECT_EQ(Items(Item(IDC_ATMO_LIGHT_TYPE)), (std::vector<std::string>{"Positional", "Directional"}));
    EXPECT_EQ(Selection(Item(IDC_ATMO_LIGHT_TYPE)), 1);
    EXPECT_FALSE(Enabled(IDC_ATMO_SPOT_SIZE));  // directional
    // Light 0's intensity of 1.0 is shown with one decimal, as "1.0" and not "1".
    EXPECT_EQ(Text(Item(IDC_ATMO_INTENSITY)), "1.0");
    EXPECT_EQ(Text(Item(IDC_ATMO_ATTEN1)), "1.0");
    EXPECT_EQ(Text(Item(IDC_ATMO_ATTEN2)), "0.0");
    // The attenuation box is unticked for light 0, so its factor fields are shown but disabled.
    EXPECT_FALSE(Enabled(IDC_ATMO_ATTEN1));
    // 1.2 x 255 = 306, cut to 8 bits: 50.
    EXPECT_EQ(SwatchColor(IDC_ATMO_AMBIENT), 127u | (63u << 8) | (50u << 16));
    EXPECT_EQ(Items(Item(IDC_ATMO_FOG_TYPE)), (std::vector<std::string>{"Distance Fog", "Density Fog"}));
    EXPECT_EQ(Selection(Item(IDC_ATMO_FOG_TYPE)), 0);
    EXPECT_EQ(Text(Item(IDC_ATMO_FOG_START)), "5.0");
    EXPECT_EQ(Text(Item(IDC_ATMO_FOG_END)), "50.0");
    EXPECT_FALSE(Enabled(IDC_ATMO_FOG_TYPE));  // fog off
    EXPECT_TRUE(Enabled(IDC_ATMO_FOG_ON));
    // Sector, box, track and slope objects carry no shadow of their own.
    EXPECT_EQ(Items(Item(IDC_ATMO_SHADOW_LIST)), (std::vector<std::string>{"rock", "tree", "start%ps", "again%ps"}));
    // The list's third entry maps to object 3: an object without a shadow of its own is skipped,
    // so list index and object index part here.
    EXPECT_EQ(G_PlatSendMessage(Item(IDC_ATMO_SHADOW_LIST), CB_GETITEMDATA, 2, 0), 3);
    EXPECT_TRUE(Checked(Item(IDC_ATMO_SHADOW_RECEIVES)));
    EXPECT_EQ(Text(Item(IDC_ATMO_MOVE_X)), "0.0");
    // By the 0.0001 per step the FogDensity rows use for shadows, 7500 on the bar is a shadow
    // density of 0.75.
    EXPECT_EQ(G_PlatSendMessage(Item(IDC_ATMO_SHADOW_DENSITY), TBM_GETPOS, 0, 0), 7500);
}

TEST_F(AtmosphereEditor, WithoutLightsColoursAndFogStillApply) {
    // With no lights, the map is built again, so the fog mode the fixture set on the first map is
    // set once more below.
    m_Spec.lights.clear();
    BuildMap(m_Spec);
    m_pMap->GetFog()->nMode = 0x2601;
    Open();
    EXPECT_EQ(Text(Item(IDC_ATMO_LIGHT_GROUP)), "No Scene Lights");
    for (int nId : {IDC_ATMO_LIGHT, IDC_ATMO_LIGHT_TYPE, IDC_ATMO_AMBIENT, IDC_ATMO_INTENSITY, IDC_ATMO_ATTENUATION})
        EXPECT_FALSE(Enabled(nId)) << nId;
    // With no light to show, the ambient swatch falls back to the system's inactive border colour.
    EXPECT_EQ(SwatchColor(IDC_ATMO_AMBIENT), G_PlatGetSysColor(COLOR_INACTIVEBORDER));
    // The queued colour answer 0x0000FF keeps red in the low byte, so the background's red becomes
    // 1.0 after Apply.
    Answer(1, "", 0x0000FF);
    Click(IDC_ATMO_BACKGROUND);
    ASSERT_TRUE(G_PlatUserCheck(Item(IDC_ATMO_FOG_ON), true));
    EXPECT_TRUE(Enabled(IDC_ATMO_FOG_START));
    Type(IDC_ATMO_FOG_END, "80.0");
    Click(IDC_ATMO_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FLOAT_EQ(m_pMap->GetBackgroundColor()[0], 1.0f);
    EXPECT_FLOAT_EQ(m_pMap->GetBackgroundColor()[3], 1.0f);
    EXPECT_EQ(m_pMap->IsFogEnabled(), 1);
    EXPECT_FLOAT_EQ(m_pMap->GetFog()->fEnd, 80.0f);
    // Turning the fog on keeps the mode the map had; it is not reset to a default.
    EXPECT_EQ(m_pMap->GetFog()->nMode, 0x2601u);
}

TEST_F(AtmosphereEditor, WholeNumberIntensityIsRefusedAndNothingWritten) {
    Open();
    // 0xFF0000 puts the byte in the blue place, so the ambient's blue goes from 0.0 to 1.0 once an
    // Apply goes through.
    Answer(1, "", 0xFF0000);
    Click(IDC_ATMO_DEFAULT_LIGHT);
    // "2" has no decimal point, which the editor refuses for this field; "2.0" below is taken.
    Type(IDC_ATMO_INTENSITY, "2");
    // The next message box is answered with OK, so the refusal's box does not stop the test.
    Answer(IDOK);
    Click(IDC_ATMO_APPLY);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{FieldText("Light Intensity")});
    EXPECT_EQ(tooltest::Boxes().size(), 0u);
    EXPECT_FLOAT_EQ(m_pMap->GetLight(0)->GetIntensity(), 1.0f);
    // One refused field stops the whole Apply: the colour picked before it is not written either.
    EXPECT_FLOAT_EQ(m_pMap->GetAmbientColor()[2], 0.0f);
    Type(IDC_ATMO_INTENSITY, "2.0");
    Click(IDC_ATMO_APPLY);
    EXPECT_FLOAT_EQ(m_pMap->GetLight(0)->GetIntensity(), 2.0f);
    EXPECT_FLOAT_EQ(m_pMap->GetAmbientColor()[2], 1.0f);
}

TEST_F(AtmosphereEditor, DirectionalLightGetsFixedSpotValues) {
    Open();
    // Picking light 1 fills the type list from that light, so Positional (index 0) is selected and
    // the spot fields come on.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), 1));
    EXPECT_EQ(Selection(Item(IDC_ATMO_LIGHT_TYPE)), 0);
    EXPECT_TRUE(Enabled(IDC_ATMO_SPOT_SIZE));
    Type(IDC_ATMO_SPOT_SIZE, "12.5");
    Type(IDC_ATMO_SPOT_EXPONENT, "3.0");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT_TYPE), 1));
    EXPECT_FALSE(Enabled(IDC_ATMO_SPOT_SIZE));
    Click(IDC_ATMO_APPLY);
    const CLight* p = m_pMap->GetLight(1);
    // The list and the stored type run the other way: list index 1 (directional) is stored as type
    // 0, and index 0 as type 1.
    EXPECT_EQ(p->GetType(), 0);
    // A directional light is written with cutoff 45 and exponent 1, not with the 12.5 and 3.0
    // typed into its disabled fields.
    EXPECT_FLOAT_EQ(p->GetCutoff(), 45.0f);
    EXPECT_FLOAT_EQ(p->GetExponent(), 1.0f);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT_TYPE), 0));
    Click(IDC_ATMO_APPLY);
    EXPECT_EQ(m_pMap->GetLight(1)->GetType(), 1);
    EXPECT_FLOAT_EQ(m_pMap->GetLight(1)->GetCutoff(), 12.5f);  // the field kept what was typed
}

TEST_F(AtmosphereEditor, AttenuationFactorsAreReadWhenTicked) {
    Open();
    // Ticking the box enables all three factor fields; the factors are read only while it is
    // ticked.
    ASSERT_TRUE(G_PlatUserCheck(Item(IDC_ATMO_ATTENUATION), true));
    EXPECT_TRUE(Enabled(IDC_ATMO_ATTEN3));
    Type(IDC_ATMO_ATTEN2, "0.5");
    // A refused third factor names its field in the message, which the test checks word for word.
    Type(IDC_ATMO_ATTEN3, "x");
    Answer(IDOK);
    Click(IDC_ATMO_APPLY);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{FieldText("Attenuation #3 (Quadratic)")});
    Type(IDC_ATMO_ATTEN3, "0.25");
    Click(IDC_ATMO_APPLY);
    EXPECT_TRUE(m_pMap->GetLight(0)->HasAttenuation());
    // The second field gives the linear factor and the third the quadratic one.
    EXPECT_FLOAT_EQ(m_pMap->GetLight(0)->GetLinearFactor(), 0.5f);
    EXPECT_FLOAT_EQ(m_pMap->GetLight(0)->GetQuadraticFactor(), 0.25f);
}

// One bar position and the fog density Apply must write for it.
struct DensityRow {
    int nPosition;
    float fDensity;
};

class FogDensity : public AtmosphereEditor, public ::testing::WithParamInterface<DensityRow> {};

// Density fog turns the start and end fields off and the density bar on. The same position goes to
// the shadow bar, so both scales are checked against one row.
TEST_P(FogDensity, TrackBarGivesTheDensity) {
    Open();
    ASSERT_TRUE(G_PlatUserCheck(Item(IDC_ATMO_FOG_ON), true));
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_TYPE), 1));
    EXPECT_TRUE(Enabled(IDC_ATMO_FOG_DENSITY));
    EXPECT_FALSE(Enabled(IDC_ATMO_FOG_START));
    // Formula index 1 is the choice that makes Apply write mode 0x801 in this test.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_FORMULA), 1));
    ASSERT_TRUE(G_PlatUserTrack(Item(IDC_ATMO_FOG_DENSITY), GetParam().nPosition));
    ASSERT_TRUE(G_PlatUserTrack(Item(IDC_ATMO_SHADOW_DENSITY), GetParam().nPosition));
    Click(IDC_ATMO_APPLY);
    EXPECT_FLOAT_EQ(m_pMap->GetFog()->fDensity, GetParam().fDensity);
    EXPECT_EQ(m_pMap->GetFog()->nMode, 0x801u);
    // Density fog writes start 1 and end 1000, whatever the fixture's 5 and 50 were.
    EXPECT_FLOAT_EQ(m_pMap->GetFog()->fStart, 1.0f);
    EXPECT_FLOAT_EQ(m_pMap->GetFog()->fEnd, 1000.0f);
    // The shadow bar gives position x 0.0001 below 10000, and exactly 1.0 at 10000.
    EXPECT_FLOAT_EQ(m_pMap->GetShadowSettings()->fDensity,
                    GetParam().nPosition >= 10000 ? 1.0f : GetParam().nPosition * 0.0001f);
}

// The fog rows fit position x 0.000025 below 10000: 4000 gives 0.1 and 9999 gives 0.249975.
// Position 10000 gives 1.0, not 0.25.
INSTANTIATE_TEST_SUITE_P(Rows, FogDensity,
                         ::testing::Values(DensityRow{0, 0.0f}, DensityRow{4000, 0.1f}, DensityRow{9999, 0.249975f},
                                           DensityRow{10000, 1.0f}));

// A float the atmosphere editor shows (in a field or a track bar) and writes back on Apply, with a value
// the field's old 3 decimals or the track bar's steps do not hold. Light 1 is positional, light 0 directional.
struct KeptAtmosphereRow {
    // Used as the test's name suffix, so each row must have a different one.
    const char* szName;
    int nLight;       // the light shown while applying
    uint32_t nFogMode;  // the map's fog mode; the fog is on
    // Writes the row's value into the map before the editor is opened and refreshed.
    void (*pfnSet)(CGameMap*, float);
    // Reads the value back from the map after both Applies.
    float (*pfnGet)(CGameMap*);
    float fValue;
};

class AtmosphereKeptFloat : public AtmosphereEditor, public ::testing::WithParamInterface<KeptAtmosphereRow> {
protected:
    // What "atmosphereedit" does on the dialog it already has for this map, then the row's light.
    void ShowAgain() {
        // Unlike Open, no refresh is done, so the editor shows the values it stored on the first
        // Apply.
        ASSERT_EQ(1, G_SelectAtmosphereLight(0, 0));
        ASSERT_EQ(1, G_FillAtmosphereColors());
        ASSERT_EQ(1, G_FillAtmosphereFog());
        ASSERT_EQ(1, G_ShowAtmosphereEditor());
        // Light 0 is already selected by G_SelectAtmosphereLight, so only another light needs a
        // pick.
        if (GetParam().nLight != 0) {
            ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), GetParam().nLight));
        }
    }
};

// Apply, the editor shown again and Apply once more, touching nothing: the value is the very same float.
TEST_P(AtmosphereKeptFloat, ApplyWithoutAChangeKeepsTheFloat) {
    const KeptAtmosphereRow& row = GetParam();
    // The fog is turned on so its controls are live and read on Apply, for every row.
    m_pMap->SetFogEnabled(1);
    m_pMap->GetFog()->nMode = row.nFogMode;
    // Light 1 gets attenuation ticked, so its factor fields are read on Apply for every row shown
    // on it.
    m_pMap->GetLight(1)->SetAttenuation(true, 1.0f, 0.5f, 0.25f);
    // The value must be in the map before Open, whose refresh reads it.
    row.pfnSet(m_pMap.get(), row.fValue);
    Open();
    if (row.nLight != 0) {
        ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), row.nLight));
    }
    // Two Applies with a reshow between them: a value the editor rounds would drift on either
    // pass.
    Click(IDC_ATMO_APPLY);
    ShowAgain();
    Click(IDC_ATMO_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    const float fNow = row.pfnGet(m_pMap.get());
    // Bits are compared, not values within a tolerance, so even a one-ULP change that
    // EXPECT_FLOAT_EQ would let pass fails here.
    EXPECT_EQ(std::memcmp(&fNow, &row.fValue, sizeof(float)), 0) << fNow << " for " << row.fValue;
}

// Shortens the rows' setter and getter lambdas.
CLight* Light(CGameMap* p, int n) { return p->GetLight(n); }

// 12.34567 and 0.01234567 need more than 3 decimals, and 0.77777 needs finer steps than the bar's
// 0.0001. Each row must still come back bit for bit.
INSTANTIATE_TEST_SUITE_P(
    Rows, AtmosphereKeptFloat,
    ::testing::Values(
        KeptAtmosphereRow{"intensity", 0, 0x2601, [](CGameMap* p, float f) { Light(p, 0)->SetIntensity(f); },
                          [](CGameMap* p) { return Light(p, 0)->GetIntensity(); }, 0.7f},
        KeptAtmosphereRow{"spot_size", 1, 0x2601, [](CGameMap* p, float f) { Light(p, 1)->SetSpotParams(f, 2.0f); },
                          [](CGameMap* p) { return Light(p, 1)->GetCutoff(); }, 22.22f},
        KeptAtmosphereRow{"spot_softness", 1, 0x2601, [](CGameMap* p, float f) { Light(p, 1)->SetSpotParams(30.0f, f); },
                          [](CGameMap* p) { return Light(p, 1)->GetExponent(); }, 0.29f},
        KeptAtmosphereRow{"attenuation", 1, 0x2601,
                          [](CGameMap* p, float f) { Light(p, 1)->SetAttenuation(true, 1.0f, f, 0.25f); },
                          [](CGameMap* p) { return Light(p, 1)->GetLinearFactor(); }, 0.01f},
        // A directional light's spot fields are off: its values stay as they are.
        KeptAtmosphereRow{"directional_spot_size", 0, 0x2601, [](CGameMap* p, float f) { Light(p, 0)->SetSpotParams(f, 0.0f); },
                          [](CGameMap* p) { return Light(p, 0)->GetCutoff(); }, 180.0f},
        KeptAtmosphereRow{"directional_spot_softness", 0, 0x2601,
                          [](CGameMap* p, float f) { Light(p, 0)->SetSpotParams(180.0f, f); },
                          [](CGameMap* p) { return Light(p, 0)->GetExponent(); }, 0.0f},
        KeptAtmosphereRow{"fog_start", 0, 0x2601, [](CGameMap* p, float f) { p->GetFog()->fStart = f; },
                          [](CGameMap* p) { return p->GetFog()->fStart; }, 12.34567f},
        KeptAtmosphereRow{"fog_end", 0, 0x2601, [](CGameMap* p, float f) { p->GetFog()->fEnd = f; },
                          [](CGameMap* p) { return p->GetFog()->fEnd; }, 77.7f},
        // Each kind of fog keeps the values of the other kind's fields, which it does not show.
        KeptAtmosphereRow{"distance_fog_density", 0, 0x2601, [](CGameMap* p, float f) { p->GetFog()->fDensity = f; },
                          [](CGameMap* p) { return p->GetFog()->fDensity; }, 0.01f},
        KeptAtmosphereRow{"density_fog_start", 0, 0x800, [](CGameMap* p, float f) { p->GetFog()->fStart = f; },
                          [](CGameMap* p) { return p->GetFog()->fStart; }, 5.0f},
        KeptAtmosphereRow{"density_fog_density", 0, 0x801, [](CGameMap* p, float f) { p->GetFog()->fDensity = f; },
                          [](CGameMap* p) { return p->GetFog()->fDensity; }, 0.01234567f},
        KeptAtmosphereRow{"shadow_density", 0, 0x2601, [](CGameMap* p, float f) { p->GetShadowSettings()->fDensity = f; },
                          [](CGameMap* p) { return p->GetShadowSettings()->fDensity; }, 0.77777f},
        KeptAtmosphereRow{"move_shadow", 0, 0x2601,
                          [](CGameMap* p, float f) { p->GetModel()->SetObjectShadowAdjustment(0, CVector3(f, -f, 0.0f)); },
                          [](CGameMap* p) { return p->GetModel()->GetObjectShadowAdjustment(0)->x; }, -0.22f}),
    [](const ::testing::TestParamInfo<KeptAtmosphereRow>& info) { return std::string(info.param.szName); });

// Only the fog colour is changed: the distance fog's density and the directional light's spot values,
// which no field shows, come back as they were (they became 1.0 and 45/1).
TEST_F(AtmosphereEditor, AFogColourChangeLeavesTheValuesNobodyTouched) {
    // Distance fog is on, with a density that only density fog would show.
    m_pMap->SetFogEnabled(1);
    m_pMap->GetFog()->fDensity = 0.01f;
    m_pMap->GetLight(0)->SetSpotParams(180.0f, 0.0f);
    Open();
    // 0x00FF00 is green in both layouts, so the fog colour's green becomes 1.0.
    Answer(1, "", 0x00FF00);
    Click(IDC_ATMO_FOG_COLOR);
    Click(IDC_ATMO_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_FLOAT_EQ(m_pMap->GetFog()->color.g, 1.0f);
    EXPECT_EQ(m_pMap->GetFog()->nMode, 0x2601u);
    // Exact equality: the untouched density must not be rewritten at all, not even by a value read
    // back from the bar.
    EXPECT_EQ(m_pMap->GetFog()->fDensity, 0.01f);
    EXPECT_EQ(m_pMap->GetLight(0)->GetType(), 0);
    EXPECT_EQ(m_pMap->GetLight(0)->GetCutoff(), 180.0f);
    EXPECT_EQ(m_pMap->GetLight(0)->GetExponent(), 0.0f);
}

// How the editor comes back after OK.
enum ReopenWay { kShownAgain, kAfterCancel, kFromTheSavedFile };

// One way of bringing the editor back, named for the test's suffix.
struct DensityFogKeptRow {
    const char* szName;
    ReopenWay nWay;
};
// gtest prints the row by this name in failure messages instead of dumping its bytes.
void PrintTo(const DensityFogKeptRow& row, std::ostream* pOut) { *pOut << row.szName; }

class DensityFogKept : public AtmosphereEditor, public ::testing::WithParamInterface<DensityFogKeptRow> {
protected:
    // "atmosphereedit" on the dialog it has for this map: no refresh.
    void ShowAgain() {
        ASSERT_EQ(1, G_SelectAtmosphereLight(0, 0));
        ASSERT_EQ(1, G_FillAtmosphereColors());
        ASSERT_EQ(1, G_FillAtmosphereFog());
        ASSERT_EQ(1, G_ShowAtmosphereEditor());
    }
    // kShownAgain goes straight to ShowAgain. The other two ways first reset the editor from the
    // map, or from a fresh map built from the saved file.
    void Reopen(ReopenWay nWay) {
        if (nWay == kAfterCancel) {
            // The editor must be shown again before Cancel can be clicked, since OK had hidden it.
            ASSERT_EQ(1, G_ShowAtmosphereEditor());
            Click(IDC_ATMO_CANCEL);  // the editor is refreshed from the map
        } else if (nWay == kFromTheSavedFile) {
            // Saves through the program's save command, then loads the written atmosphere file
            // into back.
            SaveWithCommand();
            VX_VLF_FILE_TYPE back = {};
            ASSERT_EQ(1, G_LoadVLF(MapFile(".vlf").c_str(), &back));
            // The old map is moved into m_pOldMaps rather than destroyed, so it stays alive until
            // the fixture goes.
            m_pOldMaps.push_back(std::move(m_pMap));
            BuildMap(m_Spec);
            // The fresh map takes the loaded file, then the file's memory is freed and every
            // editor reads the new map.
            ASSERT_EQ(1, m_pMap->ApplyVLF(&back));
            G_FreeVLF(&back, true);
            G_RefreshEditors();
        }
        ShowAgain();
    }
    std::vector<std::unique_ptr<CGameMap>> m_pOldMaps;
};

// Density fog with the EXP2 formula and a moved density bar is applied; then distance fog is applied,
// and OK. The editor, back again, shows the density fog's formula and density, and density fog chosen
// again applies them as they were.
TEST_P(DensityFogKept, ItsFormulaAndDensityOutlastDistanceFog) {
    Open();
    ASSERT_TRUE(G_PlatUserCheck(Item(IDC_ATMO_FOG_ON), true));
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_TYPE), 1));
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_FORMULA), 1));
    // 2000 on the fog bar gives a density of 0.05 (2000 x 0.000025).
    ASSERT_TRUE(G_PlatUserTrack(Item(IDC_ATMO_FOG_DENSITY), 2000));
    Click(IDC_ATMO_APPLY);
    // Checked before switching, so a failure later is not blamed on a first Apply that never
    // happened.
    ASSERT_EQ(m_pMap->GetFog()->nMode, 0x801u);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_TYPE), 0));
    Type(IDC_ATMO_FOG_START, "3.0");
    // OK applies distance fog and closes the editor; the density fog's formula and bar must
    // survive that.
    Click(IDC_ATMO_OK);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(m_pMap->GetFog()->nMode, 0x2601u);
    EXPECT_FLOAT_EQ(m_pMap->GetFog()->fStart, 3.0f);

    Reopen(GetParam().nWay);
    EXPECT_EQ(Selection(Item(IDC_ATMO_FOG_TYPE)), 0);
    EXPECT_EQ(Text(Item(IDC_ATMO_FOG_START)), "3.0");
    EXPECT_EQ(Selection(Item(IDC_ATMO_FOG_FORMULA)), 1);
    // The bar still stands at 2000 although distance fog was the last kind applied.
    EXPECT_EQ(G_PlatSendMessage(Item(IDC_ATMO_FOG_DENSITY), TBM_GETPOS, 0, 0), 2000);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_TYPE), 1));
    Click(IDC_ATMO_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(m_pMap->GetFog()->nMode, 0x801u);
    // Exact equality: reapplied from the kept bar position, the density is the same float as
    // before.
    EXPECT_EQ(m_pMap->GetFog()->fDensity, 0.05f);
}

// One row for each way the editor can come back after OK.
INSTANTIATE_TEST_SUITE_P(Rows, DensityFogKept,
                         ::testing::Values(DensityFogKeptRow{"shown_again", kShownAgain},
                                           DensityFogKeptRow{"after_cancel", kAfterCancel},
                                           DensityFogKeptRow{"from_the_saved_file", kFromTheSavedFile}),
                         [](const ::testing::TestParamInfo<DensityFogKeptRow>& info) {
                             return std::string(info.param.szName);
                         });

TEST_F(AtmosphereEditor, SwitchingWithABadFieldKeepsTheLightShown) {
    Open();
    // A bad intensity blocks switching lights: the pick is refused and its message is shown once.
    Type(IDC_ATMO_INTENSITY, "bright");
    Answer(IDOK);
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), 1));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{FieldText("Light Intensity")});
    EXPECT_EQ(Selection(Item(IDC_ATMO_LIGHT)), 0);
    // The editor's own current-light index stays put too, not just the list's selection.
    EXPECT_EQ(g_AtmosphereEditor.nCurrentLight, 0);
    EXPECT_EQ(Text(Item(IDC_ATMO_INTENSITY)), "bright");
    // With a valid value, switching stores 0.75 in the editor's record for light 0 and shows light
    // 1's 0.5.
    Type(IDC_ATMO_INTENSITY, "0.75");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), 1));
    EXPECT_EQ(Text(Item(IDC_ATMO_INTENSITY)), "0.5");
    EXPECT_FLOAT_EQ(m_pMap->GetLight(0)->GetIntensity(), 1.0f);  // stored in the editor, not yet applied
    EXPECT_FLOAT_EQ(g_AtmosphereEditor.pLights[0].fIntensity, 0.75f);
}

TEST_F(AtmosphereEditor, ColourDialogStartsAtTheShownColourAndKeepsCustomColours) {
    Open();
    // A custom colour slot set beforehand must come through the colour dialog untouched.
    g_AtmosphereEditor.anCustomColors[3] = 0x123456;
    Answer(1, "", 0x00FF00);
    Click(IDC_ATMO_AMBIENT);
    ASSERT_EQ(tooltest::Boxes().size(), 1u);
    EXPECT_EQ(tooltest::Boxes()[0].nKind, PLAT_DIALOG_COLOR);
    // The dialog starts at the shown swatch colour, 127, 63 and 50 (the cut-down 0.5, 0.25 and 1.2
    // x 255).
    EXPECT_EQ(tooltest::Boxes()[0].nColor, 127u | (63u << 8) | (50u << 16));
    EXPECT_EQ(SwatchColor(IDC_ATMO_AMBIENT), 0x00FF00u);
    // Picking the ambient colour also sets the light's diffuse in the editor's record.
    EXPECT_FLOAT_EQ(g_AtmosphereEditor.pLights[0].afDiffuse[1], 1.0f);  // the diffuse follows the ambient
    EXPECT_EQ(g_AtmosphereEditor.anCustomColors[3], 0x123456u);
    // Answer 0 cancels the colour dialog, so the swatch keeps the green just picked.
    Answer(0);  // cancelled: nothing changes
    Click(IDC_ATMO_AMBIENT);
    EXPECT_EQ(SwatchColor(IDC_ATMO_AMBIENT), 0x00FF00u);
}

TEST_F(AtmosphereEditor, ShadowControlsActOnTheSelectedObject) {
    Open();
    // List index 1 is object 1 here, since nothing before "tree" is skipped.
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_SHADOW_LIST), 1));  // "tree", object 1
    EXPECT_EQ(g_AtmosphereEditor.nShadowObject, 1);
    // Shadow mode buttons write to the map's model at once, unlike the fields, which wait for
    // Apply.
    Click(IDC_ATMO_SHADOW_CASTS);
    EXPECT_EQ(m_pMap->GetModel()->GetObjectShadowMode(1), 1);  // at once, without Apply
    EXPECT_TRUE(Checked(Item(IDC_ATMO_SHADOW_CASTS)));
    EXPECT_FALSE(Checked(Item(IDC_ATMO_SHADOW_NONE)));
    Click(IDC_ATMO_SHADOW_RECEIVES);
    EXPECT_EQ(m_pMap->GetModel()->GetObjectShadowMode(1), 2);
    EXPECT_FALSE(Checked(Item(IDC_ATMO_SHADOW_CASTS)));
    // Align fills the move fields, here with a Y of 1.5, which OK then writes.
    Click(IDC_ATMO_ALIGN);
    EXPECT_EQ(Text(Item(IDC_ATMO_MOVE_Y)), "1.5");
    Type(IDC_ATMO_MOVE_X, "0.25");
    // A bad move value stops OK: the message names the axis and the editor stays open.
    Type(IDC_ATMO_MOVE_Z, "z");
    Answer(IDOK);
    Click(IDC_ATMO_OK);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{"Move shadow \"z\" value must in floating point format (0.0)"});
    EXPECT_TRUE(G_PlatIsWindowVisible(g_AtmosphereEditor.hWnd));
    Type(IDC_ATMO_MOVE_Z, "-1.0");
    Click(IDC_ATMO_OK);
    // A good OK writes the adjustment and hides the editor.
    EXPECT_FALSE(G_PlatIsWindowVisible(g_AtmosphereEditor.hWnd));
    const CVector3* p = m_pMap->GetModel()->GetObjectShadowAdjustment(1);
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->x, 0.25f);
    EXPECT_FLOAT_EQ(p->y, 1.5f);
    EXPECT_FLOAT_EQ(p->z, -1.0f);
}

TEST_F(AtmosphereEditor, CancelAndTheCloseBoxDiscardTheEdits) {
    Open();
    Type(IDC_ATMO_INTENSITY, "9.0");
    // The background picked here is dropped by Cancel, so the editor's copy goes back to the
    // map's.
    Answer(1, "", 0xFFFFFF);
    Click(IDC_ATMO_BACKGROUND);
    Click(IDC_ATMO_CANCEL);
    EXPECT_FALSE(G_PlatIsWindowVisible(g_AtmosphereEditor.hWnd));
    EXPECT_FLOAT_EQ(g_AtmosphereEditor.afBackground[0], m_pMap->GetBackgroundColor()[0]);
    // Selecting light 0 again refills the field from the editor's record, showing the typed 9.0
    // was never stored.
    G_SelectAtmosphereLight(0, 0);
    EXPECT_EQ(Text(Item(IDC_ATMO_INTENSITY)), "1.0");
    G_ShowAtmosphereEditor();
    Type(IDC_ATMO_INTENSITY, "9.0");
    // The close box acts like Cancel: the window is hidden but not destroyed, and nothing reaches
    // the map.
    ASSERT_TRUE(G_PlatUserClose(g_AtmosphereEditor.hWnd));
    EXPECT_TRUE(G_PlatIsWindow(g_AtmosphereEditor.hWnd));
    EXPECT_FALSE(G_PlatIsWindowVisible(g_AtmosphereEditor.hWnd));
    EXPECT_FLOAT_EQ(m_pMap->GetLight(0)->GetIntensity(), 1.0f);
}

TEST_F(AtmosphereEditor, AppliedAtmosphereReachesTheFileAndComesBack) {
    Open();
    // Typed for light 0, then stored in the editor's record when light 1 is picked, and applied
    // with the rest.
    Type(IDC_ATMO_INTENSITY, "1.5");
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), 1));
    Type(IDC_ATMO_SPOT_SIZE, "20.0");
    // 0x336699 keeps red in the low byte, so the specular's blue is 0x33 / 255.
    Answer(1, "", 0x336699);
    Click(IDC_ATMO_SPECULAR);
    ASSERT_TRUE(G_PlatUserCheck(Item(IDC_ATMO_FOG_ON), true));
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_FOG_TYPE), 1));
    // 2000 on the bar is written as a fog density of 0.05.
    ASSERT_TRUE(G_PlatUserTrack(Item(IDC_ATMO_FOG_DENSITY), 2000));
    Click(IDC_ATMO_APPLY);
    EXPECT_TRUE(TakeMessages().empty());
    SaveWithCommand();

    VX_VLF_FILE_TYPE back = {};
    ASSERT_EQ(1, G_LoadVLF(MapFile(".vlf").c_str(), &back));
    ASSERT_EQ(back.nLightCount, 2);
    EXPECT_FLOAT_EQ(back.pLights[0].fIntensity, 1.5f);
    EXPECT_FLOAT_EQ(back.pLights[1].fSpotCutoff, 20.0f);
    EXPECT_NEAR(back.pLights[1].fSpecular[2], 0x33 / 255.0f, 1e-6);
    EXPECT_EQ(back.bFogOn, 1);
    // Kind 1 is the density fog chosen in the type list.
    EXPECT_EQ(back.nFogKind, 1);
    EXPECT_FLOAT_EQ(back.fFogDensity, 0.05f);
    // A fresh map takes the file and the editor shows the same values again.
    CGameMap* pOld = m_pMap.release();
    BuildMap(m_Spec);
    ASSERT_EQ(1, m_pMap->ApplyVLF(&back));
    G_FreeVLF(&back, true);
    // The editors refresh from the fresh map, so the values shown come from the file and not from
    // the editor's old records.
    G_RefreshEditors();
    ASSERT_TRUE(G_PlatUserPick(Item(IDC_ATMO_LIGHT), 1));
    EXPECT_EQ(Text(Item(IDC_ATMO_SPOT_SIZE)), "20.0");
    EXPECT_EQ(G_PlatSendMessage(Item(IDC_ATMO_FOG_DENSITY), TBM_GETPOS, 0, 0), 2000);
    EXPECT_TRUE(Checked(Item(IDC_ATMO_FOG_ON)));
    delete pOld;
}

TEST_F(AtmosphereEditor, LightRecordsOutliveTheMap) {
    Open();
    // The map is gone and the globals no longer point at it, while the editor stays open on its
    // own records.
    g_bMapLoaded = 0;
    g_pGameMap = nullptr;
    m_pMap.reset();
    // The editor keeps its own light names and writes nowhere.
    EXPECT_EQ(Items(Item(IDC_ATMO_LIGHT)), (std::vector<std::string>{"Light #1 - rock", "Light #2 - tree"}));
    EXPECT_STREQ(g_AtmosphereEditor.pLights[1].szName, "tree");
    // With no map, the shadow button and Apply must write nothing and must not fail.
    Click(IDC_ATMO_SHADOW_CASTS);
    Click(IDC_ATMO_APPLY);
    // Saving the atmosphere with no map loaded returns 0.
    EXPECT_EQ(0, G_SaveAtmosphereToMap());
    // A refresh with no map hides the editor.
    G_RefreshEditors();
    EXPECT_FALSE(G_PlatIsWindowVisible(g_AtmosphereEditor.hWnd));
}

}  // namespace
