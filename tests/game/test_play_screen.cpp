// The game screen at 800 x 600 through the draw recorder: no map, the transition's fade, culling, the
// state overlays.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/render/vx_text.h"
#include "game/play/play_character.h"
#include "game/play/play_frame.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_screen.h"
#include "game/play/play_world.h"
#include "game/world/world_map.h"
#include "tests/game/test_play_hud_fixture.h"

namespace {

using hudtest::DRAWN_TYPE;
using hudtest::ExpectRect;
using hudtest::ExpectSheet;

class ScreenTest : public hudtest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        G_ResetGameScreen();
        m_nOldMode = g_ProgramMode;
        m_nOldState = g_GameState;
        g_ProgramMode = PROGRAM_MODE_GAME;
        g_GameState = GAME_STATE_PLAYING;
        g_Character.nSector = -1;  // the demo's first level has no sectors
    }
    void TearDown() override {
        G_FreeGameMap();
        g_ScreenFade = 1.0f;
        g_ProgramMode = m_nOldMode;
        g_GameState = m_nOldState;
        ScreenFixture::TearDown();
    }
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
    EXPECT_EQ(aFades[0].r.fFade, 0.0f);
    EXPECT_FLOAT_EQ(aFades[0].r.color.r, 0.004f);
    EXPECT_FLOAT_EQ(aFades[0].r.color.g, 0.033f);
    EXPECT_FLOAT_EQ(aFades[0].r.color.b, 0.103f);
    EXPECT_EQ(g_ScreenFade, 0.0f);
    const DRAWN_TYPE* pText = FindText("No Map Loaded");
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->r.pText, g_pTextLarge);
    EXPECT_FLOAT_EQ(pText->r.textStyle.fScale, 2.0f * 600.0f / 768.0f);
    EXPECT_FLOAT_EQ(pText->r.position.y, 600.0f - 220.0f);  // 220 display pixels, not scaled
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
    g_bAlwaysCull = 0;
    CCamera* pCamera = g_pGameMap->GetMapCamera();
    CEntitySet* pSet = g_pGameMap->GetEntitySet();
    // An entity with a drawable object to look at.
    CEntity* pTarget = nullptr;
    CVector3 vCentre(0, 0, 0);
    for (int32_t i = 0; i < pSet->GetCount() && !pTarget; ++i) {
        CEntity* pEntity = pSet->GetEntity(i);
        if (!pEntity->GetModel() || pEntity->GetObjectIndex() < 0) continue;
        const CAABB& box = pEntity->GetModel()->GetObjectAABBRef(pEntity->GetObjectIndex(), -1);
        vCentre = (box.min + box.max) * 0.5f;
        pTarget = pEntity;
    }
    ASSERT_NE(pTarget, nullptr);
    auto visible = [&] {
        int n = 0;
        for (int32_t i = 0; i < pSet->GetCount(); ++i) n += pSet->GetEntity(i)->IsVisible() ? 1 : 0;
        return n;
    };
    pCamera->LookAt(vCentre + CVector3(0, 2, 12), vCentre);
    Draw();  // a culling with the entity in view
    ASSERT_TRUE(pTarget->IsVisible());
    // Within 50 ms the camera turns away from everything and stops there.
    Advance(10);
    pCamera->LookAt(vCentre + CVector3(0, 0, 5000), vCentre + CVector3(0, 0, 10000));
    Draw();
    EXPECT_TRUE(pTarget->IsVisible());  // too soon for another culling
    Advance(60);
    Draw();
    EXPECT_FALSE(pTarget->IsVisible());
    EXPECT_LT(visible(), pSet->GetCount());
    g_bAlwaysCull = bOldAlways;
}

TEST_F(ScreenTest, GameOverDrawsItsTwoRowsWithTheBulletOnTheChoice) {
    ASSERT_EQ(LoadGameMap("gardens_01"), 1) << LogText();
    g_GameState = GAME_STATE_DEATH;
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
        EXPECT_FLOAT_EQ(pContinue->r.position.x, 256.0f * 800.0f / 1024.0f);
        EXPECT_FLOAT_EQ(pContinue->r.position.y, 600.0f - 300.0f * 600.0f / 768.0f);
        EXPECT_FLOAT_EQ(pExit->r.position.y, 600.0f - 332.0f * 600.0f / 768.0f);
    }
    g_nDeathChoice = 0;
    g_DeathScreen = {};
}

}  // namespace
