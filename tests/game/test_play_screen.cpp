// The game screen at 800 x 600 through the draw recorder: no map, the transition's fade, culling, the
// lights of a dark sector, the state overlays (Game Over, the level-complete summary of the world step), the
// entity editor's selection box.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/render/vx_renderer_diag.h"
#include "engine/render/vx_text.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_profiles.h"
#include "game/play/play_screen.h"
#include "game/play/play_world.h"
#include "game/tools/tool_entity_editor.h"
#include "game/world/world_map.h"
#include "platform/plat_window.h"
#include "tests/game/test_play_hud_fixture.h"

namespace {

using hudtest::DRAWN_TYPE;
using hudtest::ExpectRect;
using hudtest::ExpectSheet;

// Draws the game screen in game mode and playing state. The earlier mode and state are kept and
// put back, and after each test the map is freed and the screen fade set to 1.
class ScreenTest : public hudtest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // Starts each test from a reset game screen.
        G_ResetGameScreen();
        m_nOldMode = g_ProgramMode;
        m_nOldState = g_GameState;
        g_ProgramMode = PROGRAM_MODE_GAME;
        g_GameState = GAME_STATE_PLAYING;
        g_Character.nSector = -1;  // the demo's first level has no sectors
    }
    void TearDown() override {
        G_FreeGameMap();
        // Drawing without a map sets g_ScreenFade to 0, and the transition test sets it too, so it
        // goes back to 1 for the next test.
        g_ScreenFade = 1.0f;
        g_ProgramMode = m_nOldMode;
        g_GameState = m_nOldState;
        ScreenFixture::TearDown();
    }
    // Records exactly one G_RenderGame call, which the tests then read through OfKind, Texts,
    // Quads and FindText.
    void Draw() {
        Record();
        G_RenderGame();
        StopRecording();
    }
    // The overlay texts (the large font; the HUD's counters use the small one).
    std::vector<DRAWN_TYPE> OverlayTexts() const {
        std::vector<DRAWN_TYPE> a;
        for (const DRAWN_TYPE& d : Texts())
            if (d.r.pText == g_pTextLarge) a.push_back(d);
        return a;
    }
    uint8_t m_nOldMode = 0, m_nOldState = 0;
};

TEST_F(ScreenTest, WithoutAMapTheScreenIsNightBlueWithNoMapLoaded) {
    Draw();
    const std::vector<DRAWN_TYPE> aFades = OfKind(VX_DRAW_RECORD_SCREEN_FADE);
    ASSERT_EQ(aFades.size(), 1u);
    // One fade record of value 0 in the night-blue colour; the draw also leaves g_ScreenFade at 0.
    EXPECT_EQ(aFades[0].r.fFade, 0.0f);
    EXPECT_FLOAT_EQ(aFades[0].r.color.r, 0.004f);
    EXPECT_FLOAT_EQ(aFades[0].r.color.g, 0.033f);
    EXPECT_FLOAT_EQ(aFades[0].r.color.b, 0.103f);
    EXPECT_EQ(g_ScreenFade, 0.0f);
    const DRAWN_TYPE* pText = FindText("No Map Loaded");
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->r.pText, g_pTextLarge);
    // The large font's scale of 2 is multiplied by 600 / 768, the screen's height over the virtual
    // 768, giving 1.5625.
    EXPECT_FLOAT_EQ(pText->r.textStyle.fScale, 2.0f * 600.0f / 768.0f);
    EXPECT_FLOAT_EQ(pText->r.position.y, 600.0f - 220.0f);  // 220 display pixels, not scaled
    // Centred across the 800-pixel width: (800 - measured width) / 2.
    EXPECT_FLOAT_EQ(pText->r.position.x, (800.0f - g_pTextLarge->MeasureTextLine("No Map Loaded")) / 2.0f);

    // Without the GUI data nothing is drawn over the clear colour.
    G_FreeDataGroups(DATA_GROUP_GUI);
    Draw();
    EXPECT_TRUE(m_aDrawn.empty());
}

TEST_F(ScreenTest, ATransitionAtFadeZeroSkipsTheWorldAndAtAHundredthDrawsIt) {
    ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
    g_GameState = GAME_STATE_TRANSITION;
    struct Case {
        float fFade;
        bool bWorld;
    } const aCases[] = {{0.0f, false}, {0.01f, true}};
    // A fade of 0 skips the world entirely, while even 0.01 draws its objects. In both cases the
    // fade record carries the value that was set.
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.fFade);
        g_ScreenFade = c.fFade;
        Draw();
        EXPECT_EQ(!OfKind(VX_DRAW_RECORD_OBJECT).empty(), c.bWorld);
        const std::vector<DRAWN_TYPE> aFades = OfKind(VX_DRAW_RECORD_SCREEN_FADE);
        ASSERT_EQ(aFades.size(), 1u);
        EXPECT_EQ(aFades[0].r.fFade, c.fFade);
    }
}

TEST_F(ScreenTest, TheCullingRunsAgainForACameraThatStoppedWithinFiftyMilliseconds) {
    ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
    const uint8_t bOldAlways = g_bAlwaysCull;
    // Turned off so that culling depends on the camera's timing rather than running on each frame.
    g_bAlwaysCull = 0;
    CCamera* pCamera = g_pGameMap->GetMapCamera();
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    // An entity with a drawable object to look at.
    CEntity* pTarget = nullptr;
    CVector3 vCentre(0, 0, 0);
    // Takes the first entity with a model and a valid object index, and aims at the centre of that
    // object's box.
    for (int32_t i = 0; i < pSet->GetCount() && !pTarget; ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity->GetModel() || pEntity->GetObjectIndex() < 0) continue;
        const CAABB& box = pEntity->GetModel()->GetObjectAABBRef(pEntity->GetObjectIndex(), -1);
        vCentre = (box.min + box.max) * 0.5f;
        pTarget = pEntity;
    }
    ASSERT_NE(pTarget, nullptr);
    // Counts the entities that the last culling marked visible.
    auto visible = [&] {
        int n = 0;
        for (int32_t i = 0; i < pSet->GetCount(); ++i) n += pSet->GetEntity(i)->IsVisible() ? 1 : 0;
        return n;
    };
    // The camera sits 12 units out and 2 up from the centre, looking straight at it.
    pCamera->LookAt(vCentre + CVector3(0, 2, 12), vCentre);
    Draw();  // a culling with the entity in view
    ASSERT_TRUE(pTarget->IsVisible());
    // Within 50 ms the camera turns away from everything and stops there.
    Advance(10);
    pCamera->LookAt(vCentre + CVector3(0, 0, 5000), vCentre + CVector3(0, 0, 10000));
    Draw();
    EXPECT_TRUE(pTarget->IsVisible());  // too soon for another culling
    // 60 ms more makes 70 ms since the first culling, past the 50 ms limit. This draw therefore
    // culls again, though the camera has not moved.
    Advance(60);
    Draw();
    EXPECT_FALSE(pTarget->IsVisible());
    // The turned camera sees fewer than all the entities.
    EXPECT_LT(visible(), pSet->GetCount());
    g_bAlwaysCull = bOldAlways;
}

// The level-complete overlay over the world step's own summary: rows as they are revealed, the next
// level's password as digit pictures, the bonus line, no password when the exit ends the game.
class LevelCompleteTest : public ScreenTest {
protected:
    // Loads the first map, sets the level-complete state and fills in the stats that the summary
    // shows.
    void SetUp() override {
        ScreenTest::SetUp();
        ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
        g_GameState = GAME_STATE_LEVEL_COMPLETE;
        g_LevelStats = {};
        g_LevelStats.nStartTime = 1000;
        g_LevelStats.nCompleteTime = 1000 + 179999;  // 2 whole minutes and 59.999 seconds
        g_LevelStats.nEnemiesDefeated = 4;
        g_LevelStats.nStarsCollected = 9;
    }
    void TearDown() override {
        g_LevelStats = {};
        // The exit names are shared character arrays; setting the first character to the
        // terminator clears them.
        g_PendingExitMap[0] = '\0';
        g_NextMap[0] = '\0';
        ScreenTest::TearDown();
    }
    void Exit(const char* szPending, const char* szNext) {
        // snprintf cuts a name to LOGIC_MAP_NAME_SIZE - 1 characters and always ends it with a
        // terminator.
        std::snprintf(g_PendingExitMap, LOGIC_MAP_NAME_SIZE, "%s", szPending);
        std::snprintf(g_NextMap, LOGIC_MAP_NAME_SIZE, "%s", szNext);
    }
    void RevealUpTo(int nLast) {
        // Sets flags 0 to nLast: -1 clears all six and 5 sets all six.
        for (int i = 0; i < 6; ++i) g_LevelStats.abReveal[i] = i <= nLast;
    }
    // A text's origin in the virtual 1024 x 768 screen (x from the left, y from the top).
    static void ExpectAt(const DRAWN_TYPE* pText, float x, float y) {
        ASSERT_NE(pText, nullptr);
        // Converts virtual to screen positions: x is multiplied by 800 / 1024, and y is flipped
        // because the record counts from the bottom. For example, y 320 gives 600 - 250 = 350.
        EXPECT_FLOAT_EQ(pText->r.position.x, x * 800.0f / 1024.0f);
        EXPECT_FLOAT_EQ(pText->r.position.y, 600.0f - y * 600.0f / 768.0f);
    }
};

TEST_F(LevelCompleteTest, RowsAppearOnlyWithTheirRevealFlags) {
    Exit("gardens_02", "");
    // Row by row: the texts each reveal flag adds.
    const std::vector<std::vector<const char*>> aRows = {
        {"Level Complete", g_pGameMap->GetTitle()},
        {"Time completed:", "2 minutes"},
        {"Enemies defeated:", "4 enemies"},
        {"Stars collected:", "9 stars"},
        {"Password:"},
        {"Press any key to continue..."}};
    // Seven passes, from nothing revealed (-1) up to all six rows.
    for (int nLast = -1; nLast < 6; ++nLast) {
        SCOPED_TRACE(nLast);
        RevealUpTo(nLast);
        Draw();
        const std::vector<DRAWN_TYPE> aFades = OfKind(VX_DRAW_RECORD_SCREEN_FADE);
        ASSERT_EQ(aFades.size(), 1u);
        // The summary darkens the world with a 0.25 fade in the same night blue.
        EXPECT_EQ(aFades[0].r.fFade, 0.25f);
        EXPECT_FLOAT_EQ(aFades[0].r.color.b, 0.103f);
        size_t nExpected = 0;
        for (int i = 0; i < 6; ++i) {
            for (const char* sz : aRows[static_cast<size_t>(i)]) {
                EXPECT_EQ(FindText(sz) != nullptr, i <= nLast) << sz;
                nExpected += i <= nLast ? 1 : 0;
            }
        }
        // The count must match exactly, so no large-font text is drawn beyond the revealed rows.
        EXPECT_EQ(OverlayTexts().size(), nExpected);
        // The password's eight digit pictures appear with row 4.
        EXPECT_EQ(Quads("border.tga").size(), nLast >= 4 ? 8u : 0u);
    }
    ExpectAt(FindText("Time completed:"), 200, 320);
    ExpectAt(FindText("2 minutes"), 700, 320);
    ExpectAt(FindText("Enemies defeated:"), 200, 360);
    ExpectAt(FindText("4 enemies"), 700, 360);
    ExpectAt(FindText("Stars collected:"), 200, 400);
    ExpectAt(FindText("9 stars"), 700, 400);
    ExpectAt(FindText("Password:"), 200, 440);
    ExpectAt(FindText("Press any key to continue..."), 200, 650);
    const DRAWN_TYPE* pTitle = FindText("Level Complete");
    ASSERT_NE(pTitle, nullptr);
    EXPECT_FLOAT_EQ(pTitle->r.textStyle.fScale, 2.0f * 600.0f / 768.0f);
    // Unlike the no-map text, the title's 220 is scaled: 600 - 171.875 = 428.125.
    EXPECT_FLOAT_EQ(pTitle->r.position.y, 600.0f - 220.0f * 600.0f / 768.0f);
}

TEST_F(LevelCompleteTest, TimeShowsWholeMinutesRoundedDown) {
    struct Case {
        uint64_t nMs;
        const char* szText;
    } const aCases[] = {{0, "0 minutes"}, {59999, "0 minutes"}, {60000, "1 minutes"}, {3600000 + 59999, "60 minutes"}};
    Exit("gardens_02", "");
    // Row 1 holds the time.
    RevealUpTo(1);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nMs);
        g_LevelStats.nCompleteTime = g_LevelStats.nStartTime + c.nMs;
        Draw();
        EXPECT_NE(FindText(c.szText), nullptr);
    }
}

// A plain exit shows the pending level's password. A bonus exit shows the next level's password
// with the bonus message. The game_exit case shows no password row.
TEST_F(LevelCompleteTest, ThePasswordIsTheNextLevelsInDigitPictures) {
    struct Case {
        const char* szPending;
        const char* szNext;
        const char* szPasswordOf;  // "" when no password row is shown
        const char* szContinue;
    } const aCases[] = {
        {"gardens_02", "", "gardens_02", "Press any key to continue..."},
        {"bonus_01", "gardens_02", "gardens_02", "You have acquired many lost stars,\npress any key for the bonus level!"},
        {"game_exit", "", "", "Press any key to continue..."},
    };
    // Row d holds the horizontal sheet span of digit d's picture; every digit uses the same
    // vertical span, checked below.
    const float afU[4][2] = {{0.0429f, 0.1953f}, {0.2949f, 0.4472f}, {0.5507f, 0.7031f}, {0.7958f, 0.9482f}};
    const float sx = 800.0f / 1024.0f, sy = 600.0f / 768.0f;
    RevealUpTo(5);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szPending);
        Exit(c.szPending, c.szNext);
        Draw();
        EXPECT_NE(FindText(c.szContinue), nullptr);
        // Ten overlay texts with the password row and nine without; the "Password:" label is the
        // difference.
        EXPECT_EQ(OverlayTexts().size(), c.szPasswordOf[0] ? 10u : 9u);
        const std::vector<DRAWN_TYPE> aDigits = Quads("border.tga");
        if (!c.szPasswordOf[0]) {
            EXPECT_EQ(FindText("Password:"), nullptr);
            EXPECT_TRUE(aDigits.empty());
            continue;
        }
        EXPECT_NE(FindText("Password:"), nullptr);
        const char* szPassword = G_GetLevelPassword(c.szPasswordOf);
        ASSERT_NE(szPassword, nullptr);
        ASSERT_EQ(aDigits.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            const int d = szPassword[i] - '0';
            // Only digits 0 to 3 have a picture.
            ASSERT_TRUE(d >= 0 && d <= 3);
            // Digit i sits at virtual x 700 + 36 i, y 410, 32 by 32, so each picture is 4 pixels
            // from the next. All four values are scaled to 800 x 600.
            ExpectRect(aDigits[static_cast<size_t>(i)], (700.0f + 36.0f * static_cast<float>(i)) * sx, 410.0f * sy,
                       32.0f * sx, 32.0f * sy);
            ExpectSheet(aDigits[static_cast<size_t>(i)], afU[d][0], afU[d][1], 0.0419f, 0.1943f);
            EXPECT_EQ(aDigits[static_cast<size_t>(i)].r.fOpacity, 1.0f);
        }
    }
}

// What the lighting was at each object drawn: the global ambient and which of the eight lights were on.
struct LIT_DRAW_TYPE {
    const CModel* pModel;
    float afAmbient[4];
    uint32_t nLightsOn;  // bit i: light i
};

void KeepLighting(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
    if (pRecord->nKind != VX_DRAW_RECORD_OBJECT) return;
    LIT_DRAW_TYPE d = {pRecord->pModel, {}, 0};
    // The state is read while the recorder runs inside the draw, so it is the lighting that this
    // object was drawn with.
    P_GLGetFloats(0x0B53 /* GL_LIGHT_MODEL_AMBIENT */, d.afAmbient, 4);
    for (uint32_t i = 0; i < 8; ++i)
        if (P_GLIsEnabled(VX_LIGHT_0 + i)) d.nLightsOn |= 1u << i;
    static_cast<std::vector<LIT_DRAW_TYPE>*>(pUser)->push_back(d);
}

// Places the character in the cellar of the second map with the camera looking down at it, so that
// the sector's lighting decides the frame.
class DarkSectorTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // gardens_02: its first sector, the cellar (x -10 to 90, z 35 to 65), holds the map's second light;
        // the other three are outside every sector.
        ASSERT_EQ(LoadGameMap("gardens_02"), 1) << LogText();
        // The character profile and draw options are loaded so that the character itself is drawn
        // and can be told apart by its model.
        ASSERT_EQ(G_LoadCharacterProfile(&g_CharacterProfile), 1) << LogText();
        ASSERT_EQ(G_InitCharacterDrawOptions(), 1);
        ASSERT_EQ(g_pGameMap->GetLightCount(), 4);
        ASSERT_EQ(g_pGameMap->GetProperties()->aSectors[1].bRequiresLantern, 1);
        // The point (30, 0, 50) lies inside the cellar's x and z ranges.
        G_GetCharacterMovement()->current.vPosition = CVector3(30.0f, 0.0f, 50.0f);
        g_Character.nSector = 0;
        g_pGameMap->GetMapCamera()->LookAt(CVector3(30.0f, 15.0f, 25.0f), CVector3(30.0f, 0.0f, 50.0f));
    }
    void TearDown() override {
        // Cleared here too, so that no recorder is left pointing at m_aLit.
        G_SetDrawRecorder(nullptr, nullptr);
        G_FreeProfileSlot(&g_CharacterProfile);
        G_ResetCharacter();
        ScreenTest::TearDown();
    }
    void DrawLit() {
        m_aLit.clear();
        // Set only around this one draw, so m_aLit holds just its objects.
        G_SetDrawRecorder(KeepLighting, &m_aLit);
        G_RenderGame();
        G_SetDrawRecorder(nullptr, nullptr);
    }
    std::vector<LIT_DRAW_TYPE> m_aLit;
};

TEST_F(DarkSectorTest, WithoutTheLanternOnlyTheCharacterIsLitBySectorLights) {
    const float* pMapAmbient = g_pGameMap->GetAmbientColor();
    const std::vector<float> aMapAmbient(pMapAmbient, pMapAmbient + 4);
    const std::vector<float> aDark = {0.0f, 0.0f, 0.25f, 1.0f};
    const CVector3 vSectorLight = g_pGameMap->GetLight(1)->GetPos();
    struct Case {
        bool bLantern;
        bool bDark;
    } const aCases[] = {{false, true}, {true, false}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.bLantern);
        // Owning the lantern decides whether the character's sector counts as dark.
        g_Inventory.aOwned[ITEM_LANTERN] = c.bLantern ? 1 : 0;
        EXPECT_EQ(G_IsCharacterSectorDark(), c.bDark);
        // A placeholder shadow light, so the check at the end shows that the draw moved it to the
        // sector light.
        g_pGameMap->SetShadowLightPosition(CVector3(-1.0f, -1.0f, -1.0f));
        DrawLit();
        int nScene = 0, nCharacter = 0;
        for (const LIT_DRAW_TYPE& d : m_aLit) {
            const bool bCharacter = d.pModel == g_CharacterProfile.pModel;
            const std::vector<float> aAmbient(d.afAmbient, d.afAmbient + 4);
            // The character is always lit by the map's ambient and its sector's one light. The
            // scene is lit the same way unless the sector is dark.
            if (bCharacter || !c.bDark) {
                // The map's ambient and the one light of the character's sector.
                EXPECT_EQ(aAmbient, aMapAmbient);
                EXPECT_EQ(d.nLightsOn, 1u);
            } else {
                // In the dark, the scene gets a faint blue ambient and no lights at all.
                EXPECT_EQ(aAmbient, aDark);
                EXPECT_EQ(d.nLightsOn, 0u);
            }
            (bCharacter ? nCharacter : nScene) += 1;
        }
        // Both kinds must have been drawn, or the checks above proved nothing.
        EXPECT_GT(nScene, 0);
        EXPECT_GT(nCharacter, 0);
        // Shadows are cast from the sector's light.
        EXPECT_EQ(g_pGameMap->GetShadowSettings()->vLight, vSectorLight);
    }
}

// The entity editor's selection in the developer overlays, read back from the frame (the world's own
// drawing off, so only the overlays reach the cleared buffer).
class SelectionBoxTest : public ScreenTest {
protected:
    // Reads the developer overlays from real pixels. Scene and character drawing are switched off,
    // so only the overlays reach the cleared frame.
    void SetUp() override {
        ScreenTest::SetUp();
        G_PlatSetMemoryHost(true);
        G_SetDrawRenderer(g_pRenderer);  // as the game's render state does
        ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
        m_bOldScene = g_bDrawScene;
        m_bOldChar = g_bDrawChar;
        g_bDrawScene = 0;
        g_bDrawChar = 0;
    }
    void TearDown() override {
        G_DestroyEntityEditor();
        g_bDrawScene = m_bOldScene;
        g_bDrawChar = m_bOldChar;
        G_PlatSetMemoryHost(false);
        G_SetDrawRenderer(nullptr);
        ScreenTest::TearDown();
    }
    // The cyan pixels of one frame.
    int CyanPixels() {
        // Cleared to black each time, so any cyan pixel comes from this frame's overlays.
        g_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        g_pRenderer->Clear(static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL));
        G_RenderGame();
        // Four bytes per pixel for the full 800 x 600 frame in RGBA.
        std::vector<uint8_t> a(800u * 600u * 4u);
        g_pRenderer->ScreenRead(0, 0, 800, 600, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, a.data());
        int n = 0;
        // A pixel counts as cyan when red is at most 64 and green and blue are at least 192.
        for (size_t i = 0; i < a.size(); i += 4) n += a[i] <= 64 && a[i + 1] >= 192 && a[i + 2] >= 192 ? 1 : 0;
        return n;
    }
    // The centre of an entity's scene object.
    CVector3 Centre(int32_t nIndex) {
        CEntity* pEntity = g_pGameMap->GetEntitySet()->GetEntity(nIndex);
        // The box of the entity's object in the map's own model.
        const CAABB& box = g_pGameMap->GetModel()->GetObjectAABBRef(pEntity->GetObjectIndex(), -1);
        return (box.min + box.max) * 0.5f;
    }
    // The first entity with a scene object whose centre lies more than fAway from the given entity's
    // (any when nFrom is -1).
    int32_t EntityWithObject(int32_t nFrom = -1, float fAway = 0.0f) {
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            if (pSet->GetEntity(i)->GetObjectIndex() < 0) continue;
            // When nFrom is -1, the first entity with an object wins. The given entity never
            // qualifies itself, since its distance is 0.
            if (nFrom < 0 || (Centre(i) - Centre(nFrom)).Magnitude() > fAway) return i;
        }
        return -1;
    }
    void LookAtEntity(int32_t nIndex) {
        const CVector3 vCentre = Centre(nIndex);
        // The camera sits 10 units out and 3 up from the centre, looking at it.
        g_pGameMap->GetMapCamera()->LookAt(vCentre + CVector3(0, 3, 10), vCentre);
    }
    uint8_t m_bOldScene = 1, m_bOldChar = 1;
};

TEST_F(SelectionBoxTest, TheShownEntitysBoxIsCyanWhileTheEditorIsVisible) {
    const int32_t nFirst = EntityWithObject();
    ASSERT_GE(nFirst, 0);
    LookAtEntity(nFirst);
    EXPECT_EQ(CyanPixels(), 0);  // no editor

    // The editor starts hidden; the box appears only once the editor is shown with an entity
    // selected.
    ASSERT_EQ(G_CreateEntityEditor(G_PlatGetDesktopWindow(), this), 1);
    EXPECT_EQ(CyanPixels(), 0);  // made, not shown
    ASSERT_EQ(G_ShowEntityEditor(), 1);
    G_SelectEditorEntity(nFirst);
    // Selecting an entity makes its scene object the editor's selected object.
    ASSERT_EQ(G_GetSelectedEntityObject(), g_pGameMap->GetEntitySet()->GetEntity(nFirst)->GetObjectIndex());
    EXPECT_GT(CyanPixels(), 0);

    // Another entity, far behind the camera's back: its box shows once the camera turns to it.
    const int32_t nSecond = EntityWithObject(nFirst, 40.0f);
    ASSERT_GE(nSecond, 0);
    G_SelectEditorEntity(nSecond);
    EXPECT_EQ(CyanPixels(), 0);  // the camera still looks at the first entity
    LookAtEntity(nSecond);
    EXPECT_GT(CyanPixels(), 0);

    // Hiding the editor removes the box from the frame.
    ASSERT_EQ(G_HideEntityEditor(), 1);
    EXPECT_EQ(CyanPixels(), 0);
}

TEST_F(ScreenTest, GameOverDrawsItsTwoRowsWithTheBulletOnTheChoice) {
    ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
    g_GameState = GAME_STATE_DEATH;
    // No lives are left, and the title is shown at full opacity.
    g_Inventory.nLives = 0;
    std::snprintf(g_DeathScreen.szText, sizeof(g_DeathScreen.szText), "%s", "Game Over");
    g_DeathScreen.fTextAlpha = 1.0f;
    const std::string sBullet(1, static_cast<char>(0x95));
    struct Case {
        int32_t nChoice;
        const char* szContinue;
        const char* szExit;
    } const aCases[] = {{0, "\x95 Continue", "Exit To Main Menu"},
                        {3, "Continue", "\x95 Exit To Main Menu"},
                        {-1, nullptr, nullptr}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nChoice);
        // Choice 0 marks Continue and 3 marks Exit To Main Menu, each with the 0x95 character and
        // a space in front. With -1, only the title is shown.
        g_nDeathChoice = c.nChoice;
        Draw();
        EXPECT_NE(FindText("Game Over"), nullptr);
        if (!c.szContinue) {
            EXPECT_EQ(OverlayTexts().size(), 1u);
            continue;
        }
        const DRAWN_TYPE* pContinue = FindText(c.szContinue);
        const DRAWN_TYPE* pExit = FindText(c.szExit);
        ASSERT_NE(pContinue, nullptr);
        ASSERT_NE(pExit, nullptr);
        // Continue starts at virtual (256, 300) and Exit 32 lower at 332, both scaled to 800 x
        // 600.
        EXPECT_FLOAT_EQ(pContinue->r.position.x, 256.0f * 800.0f / 1024.0f);
        EXPECT_FLOAT_EQ(pContinue->r.position.y, 600.0f - 300.0f * 600.0f / 768.0f);
        EXPECT_FLOAT_EQ(pExit->r.position.y, 600.0f - 332.0f * 600.0f / 768.0f);
    }
    // The death choice and screen are shared state, so they go back to their defaults.
    g_nDeathChoice = 0;
    g_DeathScreen = {};
}

}  // namespace
