// The HUD at 800 x 600 through the draw recorder: the bottom bar and health, the sunstone pieces, the
// counters and power-ups; the stock-item table and its draws.
#include <gtest/gtest.h>

#include "engine/render/vx_model.h"
#include "game/entities/ent_guide.h"
#include "game/play/play_hud.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_world.h"
#include "tests/game/test_play_hud_fixture.h"

namespace {

using hudtest::DRAWN_TYPE;
using hudtest::ExpectRect;
using hudtest::ExpectSheet;

class HudTest : public hudtest::ScreenFixture {};

// Health is expected to scale against a full bar of 324 pixels: 50 of 50 gives 324 and 25 of 50
// gives 162. Zero and negative health draw no bar at all, and the background bar is drawn first in
// every case.
TEST_F(HudTest, BottomBarAndHealthScaleWithTheHealth) {
    struct Case {
        int32_t nHealth;
        float fWidth;  // 0: no health picture
    } const aCases[] = {{50, 324}, {25, 162}, {0, 0}, {-5, 0}};
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nHealth);
        g_Inventory.nHealth = c.nHealth;
        g_Inventory.nMaxHealth = 50;
        Record();
        G_RenderHUD();
        StopRecording();
        const std::vector<DRAWN_TYPE> aQuads = Quads("hud_skin.tga");
        ASSERT_GE(aQuads.size(), 2u);
        ExpectRect(aQuads[0], 144, 561, 512, 39);
        // The bar takes the skin's bottom strip, from v 473/512 up to the top edge. It is drawn at
        // half opacity, whatever the health.
        ExpectSheet(aQuads[0], 0.0f, 1.0f, 473.0f / 512, 1.0f);
        EXPECT_EQ(aQuads[0].r.fOpacity, 0.5f);
        // The second skin quad counts as the health bar only when it sits at y 581. Otherwise it
        // is some other HUD quad, and the bar was left out.
        const bool bHealth = aQuads[1].r.afRect[1] == 581.0f;
        ASSERT_EQ(bHealth, c.fWidth > 0);
        if (bHealth) {
            ExpectRect(aQuads[1], 237, 581, c.fWidth, 8);
            // The picture is cut to the bar's width rather than squeezed. Its u range runs from
            // 128/512 to 128/512 plus fWidth/512, so at 162 pixels it ends near 0.566.
            ExpectSheet(aQuads[1], 128.0f / 512, (128.0f + c.fWidth) / 512, 432.0f / 512, 440.0f / 512);
            EXPECT_FLOAT_EQ(aQuads[1].r.fOpacity, 0.8f);
        }
    }
}

// Each owned sunstone piece is drawn as its own quad at (579, 565). Owning all four replaces them
// with a single whole-stone quad at the same spot.
TEST_F(HudTest, SunstonePiecesShareOneSpotAndAllFourShowTheWholeStone) {
    // Filters the current recording by the shared spot. It reads m_aDrawn directly, so it can be
    // called while the recorder is still attached.
    auto sunstones = [&] {
        std::vector<DRAWN_TYPE> a;
        for (const DRAWN_TYPE& d : Quads("hud_skin.tga"))
            if (d.r.afRect[0] == 579.0f && d.r.afRect[1] == 565.0f) a.push_back(d);
        return a;
    };
    g_Inventory.aOwned[ITEM_SUNSTONE1] = g_Inventory.aOwned[ITEM_SUNSTONE3] = 1;
    Record();
    G_RenderHUD();
    std::vector<DRAWN_TYPE> a = sunstones();
    ASSERT_EQ(a.size(), 2u);
    // Pieces 1 and 3 come in item order. Their 32-pixel cells lie 72/512 apart in u (171 and 243)
    // on the same row.
    ExpectSheet(a[0], 171.0f / 512, 203.0f / 512, 346.0f / 512, 378.0f / 512);
    ExpectSheet(a[1], 243.0f / 512, 275.0f / 512, 346.0f / 512, 378.0f / 512);

    g_Inventory.aOwned[ITEM_SUNSTONE2] = g_Inventory.aOwned[ITEM_SUNSTONE4] = 1;
    // Record() clears the earlier draws, so only this frame's sunstone quads are counted.
    Record();
    G_RenderHUD();
    a = sunstones();
    ASSERT_EQ(a.size(), 1u);
    // The whole stone has its own cell, a further 72 pixels along at u 315.
    ExpectSheet(a[0], 315.0f / 512, 347.0f / 512, 346.0f / 512, 378.0f / 512);
}

// Three counters are drawn in the order lives, stars and the current level's keys. Their rows sit
// 28, 48 and 68 pixels up from the bottom, that is at y 572, 552 and 532.
TEST_F(HudTest, CountersAreRightAlignedEighteenPixelsFromTheRightEdge) {
    g_Inventory.nLives = 12;
    g_Inventory.nTotalStars = 7;
    g_Inventory.nCurrentLevel = 1;
    // Keys are set on level 1, which is also the current level. This shows that the count comes
    // from the current level's entry and not from level 0.
    g_Inventory.aLevels[1].nKeys = 3;
    Record();
    G_RenderHUD();
    StopRecording();
    const std::vector<DRAWN_TYPE> aTexts = Texts();
    ASSERT_EQ(aTexts.size(), 3u);
    const char* const aszValues[3] = {"12", "7", "3"};
    const float afLines[3] = {28, 48, 68};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DRAWN_TYPE& t = aTexts[i];
        EXPECT_EQ(t.sText, aszValues[i]);
        EXPECT_EQ(t.r.pText, g_pTextSmall);
        // Right alignment is checked by adding the string's measured width to its x to reach 782.
        // The test therefore holds whatever the small font's glyph widths are.
        EXPECT_FLOAT_EQ(t.r.position.x + g_pTextSmall->MeasureTextLine(aszValues[i]), 800.0f - 18.0f);
        EXPECT_FLOAT_EQ(t.r.position.y, 600.0f - afLines[i]);
        EXPECT_FLOAT_EQ(t.r.fOpacity, 0.8f);
        EXPECT_EQ(t.r.textStyle.bShadow, 0);
        EXPECT_EQ(t.r.textStyle.fRowSpacing, 32.0f);
    }
}

// Power-ups sit in a row between y 75 and 77, placed from the right edge. The lantern is at 674
// (15 x 22) and the wings at 760 (26 x 20).
TEST_F(HudTest, OwnedPowerUpsAndTheWeaponAreDrawn) {
    g_Inventory.aOwned[ITEM_LANTERN] = g_Inventory.aOwned[ITEM_WINGS] = 1;
    Record();
    G_RenderHUD();
    StopRecording();
    std::vector<DRAWN_TYPE> aPowerUps;
    for (const DRAWN_TYPE& d : Quads("hud_skin.tga"))
        if (d.r.afRect[1] >= 75.0f && d.r.afRect[1] <= 77.0f) aPowerUps.push_back(d);
    ASSERT_EQ(aPowerUps.size(), 2u);
    ExpectRect(aPowerUps[0], 800 - 126, 75, 15, 22);
    ExpectRect(aPowerUps[1], 800 - 40, 77, 26, 20);
    // No weapon owned: no weapon picture at (L + 45, H - 35).
    for (const DRAWN_TYPE& d : Quads("hud_skin.tga")) EXPECT_FALSE(d.r.afRect[0] == 189.0f && d.r.afRect[1] == 565.0f);
}

// Without the skin texture, nothing at all is recorded, texts included. The pointer is restored
// before the check, so a failure does not leave later tests without it.
TEST_F(HudTest, WithoutTheSkinNothingIsDrawn) {
    CTexture* pSkin = g_pHudTexture;
    g_pHudTexture = nullptr;
    Record();
    G_RenderHUD();
    g_pHudTexture = pSkin;
    EXPECT_TRUE(m_aDrawn.empty());
}

// Item 19 has no stock object, so drawing it is refused with bad params. Valid items resolve to
// the model object of the same lower-case name, as star and key show.
TEST_F(HudTest, StockItemsDrawTheirObjectOrTheirParts) {
    ASSERT_NE(g_pStockItemsModel, nullptr);
    EXPECT_EQ(G_DrawItem(CVector3(0, 0, 0), 19, 0), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_GetItemObject(19), -1);
    EXPECT_EQ(G_GetItemObject(ITEM_STAR), g_pStockItemsModel->FindObjectByName("star"));
    Record();
    // One key draw gives a single object record. It carries the stock model, the key object, frame
    // 5 and the position unchanged.
    EXPECT_EQ(G_DrawItem(CVector3(1, 2, 3), ITEM_KEY, 5), VXC_RESULT_OK);
    StopRecording();
    ASSERT_EQ(m_aDrawn.size(), 1u);
    EXPECT_EQ(m_aDrawn[0].r.pModel, g_pStockItemsModel);
    EXPECT_EQ(m_aDrawn[0].r.nObject, g_pStockItemsModel->FindObjectByName("key"));
    EXPECT_EQ(m_aDrawn[0].r.nFrame, 5);
    EXPECT_EQ(m_aDrawn[0].r.position, CVector3(1, 2, 3));
    // The entities reach both through their services table.
    EXPECT_EQ(G_GetEntityServices()->pfnGetItemObject(ITEM_KEY), G_GetItemObject(ITEM_KEY));
}

// With the model cleared and the table reset, drawing returns 0 rather than an error code, and
// lookups give -1. Once the model is back, the next lookup fills the table by itself.
TEST_F(HudTest, BeforeTheStockModelIsLoadedTheTableWaits) {
    CModel* pModel = g_pStockItemsModel;
    g_pStockItemsModel = nullptr;
    G_ResetStockItemObjects();
    EXPECT_EQ(G_DrawItem(CVector3(0, 0, 0), ITEM_STAR, 0), 0);
    EXPECT_EQ(G_GetItemObject(ITEM_STAR), -1);
    EXPECT_FALSE(G_FindStockItemObjects());
    g_pStockItemsModel = pModel;
    EXPECT_EQ(G_GetItemObject(ITEM_STAR), pModel->FindObjectByName("star"));
}

// A 400 x 200 box with centring asked lands at (200, 200) on 800 x 600, with its size on the
// matrix diagonal. Opacity is written into the box model's material. The text is 16 pixels in and
// wraps within 368 pixels.
TEST_F(HudTest, TheBoxIsTheBoxModelTintedAndScaled) {
    Record();
    EXPECT_EQ(G_DrawBox(true, 0, 0, 400, 200, {0.0f, 0.0f, 0.0f}, "Hello", 0.75f), VXC_RESULT_OK);
    StopRecording();
    const std::vector<DRAWN_TYPE> aObjects = OfKind(VX_DRAW_RECORD_OBJECT);
    ASSERT_EQ(aObjects.size(), 1u);
    EXPECT_EQ(aObjects[0].r.pModel, g_pGuiBoxModel);
    EXPECT_EQ(aObjects[0].r.nObject, 0);
    EXPECT_EQ(aObjects[0].r.position, CVector3(200, 200, 0));  // centred on 800 x 600
    EXPECT_EQ(aObjects[0].r.matrix[0], 400.0f);
    EXPECT_EQ(aObjects[0].r.matrix[5], 200.0f);
    EXPECT_EQ(aObjects[0].r.pOptions->nFlags, 0x1408u);
    EXPECT_FLOAT_EQ(g_pGuiBoxModel->GetObjectMaterial(0)->fOpacity, 0.75f);
    const DRAWN_TYPE* pText = FindText("Hello");
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->r.position, CVector3(216, 368, 0));
    EXPECT_EQ(pText->r.textStyle.bounds.x, 368.0f);
    EXPECT_EQ(pText->r.textStyle.bWrap, 1);
}

// At half reveal the panel is half of 380 x 160, that is 190 x 80, and carries no text. Text
// appears only when the reveal reaches 1.0.
TEST_F(HudTest, TheGuidePanelGrowsWithItsRevealAndShowsTextOnlyWhenWhole) {
    for (float fReveal : {0.5f, 1.0f}) {
        SCOPED_TRACE(fReveal);
        Record();
        EXPECT_EQ(G_DrawGuideTextPanel("Hello there", fReveal), VXC_RESULT_OK);
        StopRecording();
        const std::vector<DRAWN_TYPE> aObjects = OfKind(VX_DRAW_RECORD_OBJECT);
        ASSERT_EQ(aObjects.size(), 1u);
        EXPECT_FLOAT_EQ(aObjects[0].r.matrix[0], 380.0f * fReveal);
        EXPECT_FLOAT_EQ(aObjects[0].r.matrix[5], 160.0f * fReveal);
        EXPECT_EQ(FindText("Hello there") != nullptr, fReveal == 1.0f);
    }
}

// In the talk state, page 1 is drawn; that is the part after the '|'. The portrait quad is drawn
// with it at x 1, width 136.
TEST_F(HudTest, ATalkingGuideShowsItsPageAndPortraitOtherwiseItsBlinkingCall) {
    CEntityGuide guide;
    ASSERT_EQ(guide.SetText("First page|Second page"), 1);
    const uint8_t nOldState = g_GameState;
    g_GameState = GAME_STATE_GUIDE_TALK;
    g_GuideTalk = {};
    g_GuideTalk.pGuide = &guide;
    g_GuideTalk.nPage = 1;
    g_GuideTalk.fOpacity = 1.0f;
    Record();
    G_RenderHUD();
    StopRecording();
    EXPECT_NE(FindText("Second page"), nullptr);
    bool bPortrait = false;
    for (const DRAWN_TYPE& d : Quads("hud_skin.tga")) bPortrait = bPortrait || (d.r.afRect[0] == 1.0f && d.r.afRect[2] == 136.0f);
    EXPECT_TRUE(bPortrait);

    // Playing: the call blinks while the guide is touched.
    g_GameState = GAME_STATE_PLAYING;
    // While playing with the guide in contact, the call quad (x 1, width 57) shows only on the
    // blink-on phase. Both phases are checked.
    for (bool bBlink : {false, true}) {
        g_GuideTalk.bContact = true;
        g_GuideTalk.bBlink = bBlink;
        Record();
        G_RenderHUD();
        StopRecording();
        bool bCall = false;
        for (const DRAWN_TYPE& d : Quads("hud_skin.tga")) bCall = bCall || (d.r.afRect[0] == 1.0f && d.r.afRect[2] == 57.0f);
        EXPECT_EQ(bCall, bBlink);
    }
    // The talk and game state are global, so they are restored for the tests that follow.
    g_GuideTalk = {};
    g_GameState = nOldState;
}

}  // namespace
