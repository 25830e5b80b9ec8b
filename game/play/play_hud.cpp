// The heads-up display, the text box and guide panel, the stock-item table and its drawing, and the
// picture and text helpers every screen of the game shares.
#include "game/play/play_hud.h"

#include <cstdio>
#include <cstring>

#include "core/vxc_api.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_text.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_guide.h"
#include "game/entities/ent_services.h"
#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_menu_internal.h"
#include "game/play/play_world.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

namespace {

// Draws the heads-up display and the 2D pieces the screens share. Sheet pictures go through
// P_DrawSheetPixels, which turns pixel rectangles of the 512-pixel sheet into texture coordinates
// for P_DrawSheetPicture. The text helpers take y from the display's top and flip it for Draw2D.
// Boxes and the guide panel come from DrawPanel, which tints the box model's first object and
// draws it in a temporary top-left projection. s_Stock maps item ids and part names to object
// indices of the stock-items model and is refilled whenever that model pointer changes.
// G_InitMenuItems fills it and registers G_DrawItem and G_GetItemObject with the entity services.
constexpr float kSheet = 512.0f;
constexpr float kHudOpacity = 0.8f;
constexpr int kPartCount = 9;
// The enum below indexes this list, so the two must stay in the same order.
const char* const kPartNames[kPartCount] = {"mshandle", "mslink",  "msspike", "prcork",  "prglass",
                                            "prpotion", "ppcork", "ppglass", "pppotion"};
enum { kPartHandle, kPartLink, kPartSpike, kPartRedCork, kPartRedGlass, kPartRedPotion, kPartPurpleCork,
       kPartPurpleGlass, kPartPurplePotion };

// The stock-item object table.
struct STOCK_ITEMS_TYPE {
    int32_t anItems[ENTITY_ITEM_COUNT];
    int32_t anParts[kPartCount];
    // This is compared with the current stock-items model pointer, so a different model causes a
    // refill.
    const CModel* pModel;  // the model the table was filled from
    bool bFound;
};
STOCK_ITEMS_TYPE s_Stock = {};

// Boxes and panels draw with these: solid, material colour, opacity (0x1408).
VX_DRAW_OPTIONS_TYPE s_GuiOptions = {};

// Every option field is cleared before the flags are set, so no earlier change survives.
void ResetGuiOptions() {
    s_GuiOptions = VX_DRAW_OPTIONS_TYPE{};
    s_GuiOptions.nFlags = VX_DRAW_FLAG_SOLID | VX_DRAW_FLAG_MATERIAL_COLOR | VX_DRAW_FLAG_OPACITY;
}

// Runs ResetGuiOptions during static initialisation, so panels have their flags even before
// G_InitMenuItems runs.
struct GuiOptionsInit {
    GuiOptionsInit() { ResetGuiOptions(); }
} s_GuiOptionsInit;

// Draws the box model's object 0 tinted and scaled to a display rectangle (top-left pixel projection).
int DrawPanel(float x, float y, float w, float h, const VX_COLOR_RGB_TYPE& color, float fOpacity) {
    CRenderer* pRenderer = g_pRenderer;
    if (!pRenderer) return VXC_RESULT_NO_SUBSYSTEM;
    CModel* pBox = g_pGuiBoxModel;
    if (!pBox) return VXC_RESULT_OK;
    // The tint and opacity are written into the model's own material and stay there until the next
    // panel call.
    if (VX_MATERIAL_TYPE* pMaterial = pBox->GetObjectMaterial(0)) {
        pMaterial->lightMaterial.ambientDiffuse.r = color.r;
        pMaterial->lightMaterial.ambientDiffuse.g = color.g;
        pMaterial->lightMaterial.ambientDiffuse.b = color.b;
        pMaterial->fOpacity = fOpacity;
    }
    const POINT_TYPE size = P_MenuDisplaySize();
    pRenderer->MatMode(VX_MATRIX_PROJECTION);
    pRenderer->MatPush();
    pRenderer->MatIdentity();
    // The top is at 0 and the bottom at the display height, so y grows downward and a rectangle is
    // placed by its top-left pixel.
    pRenderer->ProjOrtho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
    pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    pRenderer->MatPush();
    pRenderer->MatIdentity();
    CMatrix scale;
    scale.Identity();
    scale.Scale(w, h, 1.0f);
    pBox->DrawObject(CVector3(x, y, 0.0f), 0, -1, &s_GuiOptions, &scale);
    // Both matrices pushed above are popped, leaving modelview as the current mode.
    pRenderer->MatMode(VX_MATRIX_PROJECTION);
    pRenderer->MatPop();
    pRenderer->MatMode(VX_MATRIX_MODELVIEW);
    pRenderer->MatPop();
    return VXC_RESULT_OK;
}

void DrawNumber(CText* pText, float fRight, float fLineFromTop, uint32_t nValue) {
    // 16 bytes hold any 32-bit unsigned number (at most 10 digits) plus the terminator.
    char sz[16];
    std::snprintf(sz, sizeof(sz), "%u", nValue);
    // Right-aligns the number: the text starts its measured width to the left of fRight.
    P_DrawTextAt(pText, fRight - pText->MeasureTextLine(sz), fLineFromTop, sz);
}

// The talking guide's current page; null past its last page.
const char* GuidePageText() { return g_GuideTalk.pGuide ? g_GuideTalk.pGuide->GetPage(g_GuideTalk.nPage) : nullptr; }

}  // namespace

// ----- Shared picture and text helpers -----

int P_DrawSheetPicture(CTexture* pTexture, float x, float y, float w, float h, float u0, float u1, float v0, float v1,
                       float fOpacity) {
    // Returns 0 without a texture, whereas the text helpers return a bad-parameters result.
    if (!pTexture) return 0;
    const VX_UV_TYPE aCoords[4] = {{u0, v1}, {u0, v0}, {u1, v1}, {u1, v0}};
    return G_DrawTexturedQuad2D(x, y, w, h, pTexture, aCoords, fOpacity);
}

int P_DrawSheetPixels(CTexture* pTexture, float x, float y, float w, float h, float fSheetX, float fSheetY,
                      float fSheetW, float fSheetH, float fOpacity) {
    // Sheet pixels become 0-1 coordinates. The bar at sheet (0, 473), 512 x 39, gives u from 0 to
    // 1 and v from 473/512 ≈ 0.924 to 1.
    return P_DrawSheetPicture(pTexture, x, y, w, h, fSheetX / kSheet, (fSheetX + fSheetW) / kSheet, fSheetY / kSheet,
                              (fSheetY + fSheetH) / kSheet, fOpacity);
}

void P_SetTextStyle(CText* pText, const P_TEXT_STYLE_TYPE& style) {
    if (!pText) return;
    pText->SetFilter(style.bFilter);
    pText->SetTextBounds(style.bounds);
    pText->SetRowSpacing(style.fRowSpacing);
    pText->SetColor(style.color);
    pText->SetShadow(style.bShadow);
    pText->SetShadowColor(style.shadowColor);
    pText->SetShadowInc(style.shadowOffset);
    pText->SetColorBlend(style.bColorBlend);
    pText->SetTextWrap(style.bWrap);
    pText->SetTextScale(style.fScale);
    pText->SetOpacity(style.fOpacity);
}

int P_DrawTextAt(CText* pText, float x, float yFromTop, const char* szText) {
    if (!pText) return VXC_RESULT_BAD_PARAMS;
    const POINT_TYPE size = P_MenuDisplaySize();
    // Draw2D counts y from the bottom, so on a display 600 pixels high, 28 from the top becomes
    // 572.
    return pText->Draw2D(CVector2(x, static_cast<float>(size.y) - yFromTop), szText);
}

int P_DrawTextCentred(CText* pText, float yFromTop, const char* szText) {
    if (!pText) return VXC_RESULT_BAD_PARAMS;
    const POINT_TYPE size = P_MenuDisplaySize();
    // x centres the measured line: on an 800-pixel display a 200-pixel line starts at 300.
    return P_DrawTextAt(pText, (static_cast<float>(size.x) - pText->MeasureTextLine(szText)) / 2.0f, yFromTop, szText);
}

// ----- HUD -----

void G_RenderHUD() {
    CTexture* pSkin = g_pHudTexture;
    if (!pSkin) return;
    const POINT_TYPE size = P_MenuDisplaySize();
    const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
    // Left edge of the 512-pixel bottom bar, centred on the display: 800 wide gives 144.
    const float L = (W - 512.0f) / 2.0f;

    // Bottom bar with the health picture.
    P_DrawSheetPixels(pSkin, L, H - 39.0f, 512, 39, 0, 473, 512, 39, 0.5f);
    // Negative health draws as an empty bar.
    const int32_t nHealth = g_Inventory.nHealth < 0 ? 0 : g_Inventory.nHealth;
    const float f = G_PercentF(0.0f, static_cast<float>(g_Inventory.nMaxHealth), static_cast<float>(nHealth));
    // The bar's width and its sheet width both scale by f, so the picture is cropped rather than
    // stretched: half health draws 162 of 324 pixels.
    if (f > 0.0f) P_DrawSheetPixels(pSkin, L + 93.0f, H - 19.0f, 324.0f * f, 8, 128, 432, 324.0f * f, 8, kHudOpacity);

    // Weapon.
    if (G_HasWeapon()) {
        float fSheetX = -1.0f;
        switch (g_Character.nWeapon) {
        case ITEM_MACE: fSheetX = 10.0f; break;
        case ITEM_MAGIC_SHOT: fSheetX = 45.0f; break;
        case ITEM_CANNON: fSheetX = 80.0f; break;
        default: break;
        }
        // Any weapon other than the three listed keeps -1 and draws nothing.
        if (fSheetX >= 0.0f) P_DrawSheetPixels(pSkin, L + 45.0f, H - 35.0f, 31, 32, fSheetX, 420, 31, 32, kHudOpacity);
    }

    // Sunstone: the owned pieces on one spot, or the whole stone.
    bool bAll = true;
    for (int n = 0; n < 4; ++n) bAll = bAll && g_Inventory.aOwned[ITEM_SUNSTONE1 + n];
    if (bAll) {
        P_DrawSheetPixels(pSkin, L + 435.0f, H - 35.0f, 32, 32, 315, 346, 32, 32, kHudOpacity);
    } else {
        // Every owned piece is drawn on the same spot, so the pieces overlap into one partial
        // stone. Piece n takes sheet x 171 + 36n, so n of 2 gives 243.
        for (int n = 0; n < 4; ++n)
            if (g_Inventory.aOwned[ITEM_SUNSTONE1 + n])
                P_DrawSheetPixels(pSkin, L + 435.0f, H - 35.0f, 32, 32, 171.0f + 36.0f * static_cast<float>(n), 346,
                                  32, 32, kHudOpacity);
    }

    // Counter panel and its three numbers, right-aligned 18 pixels from the display's right edge.
    P_DrawSheetPixels(pSkin, W - 138.0f, 2, 136, 102, 9, 309, 136, 102, kHudOpacity);
    if (CText* pText = g_pTextSmall; pText && pText->IsFontLoaded()) {
        P_SetTextStyle(pText, {true, CVector2(136, 102), 32.0f, {1, 1, 1, 1}, false, {0, 0, 0, 1}, CVector2(0, 0), true,
                               false, 1.0f, kHudOpacity});
        // An out-of-range level index reads the keys of level 0.
        const uint8_t nLevel = g_Inventory.nCurrentLevel < INVENTORY_LEVEL_COUNT ? g_Inventory.nCurrentLevel : 0;
        // The rows sit 28, 48 and 68 pixels from the top and show lives, total stars and the
        // current level's keys.
        DrawNumber(pText, W - 18.0f, 28.0f, g_Inventory.nLives);
        DrawNumber(pText, W - 18.0f, 48.0f, g_Inventory.nTotalStars);
        DrawNumber(pText, W - 18.0f, 68.0f, g_Inventory.aLevels[nLevel].nKeys);
    }

    // Owned power-ups.
    struct POWER_UP_TYPE {
        uint8_t nItem;
        // dx is measured leftward from the display's right edge; sx is the sheet x, and every
        // picture sits on sheet row 387.
        float dx, y, w, h, sx;
    } const aPowerUps[] = {{ITEM_LANTERN, 126, 75, 15, 22, 154},
                           {ITEM_GAUNTLET, 100, 76, 17, 20, 178},
                           {ITEM_BOOTS, 74, 76, 26, 20, 203},
                           {ITEM_WINGS, 40, 77, 26, 20, 235}};
    for (const POWER_UP_TYPE& p : aPowerUps)
        if (g_Inventory.aOwned[p.nItem])
            P_DrawSheetPixels(pSkin, W - p.dx, p.y, p.w, p.h, p.sx, 387, p.w, p.h, kHudOpacity);

    // The guide: its text panel and portrait while it talks, else its blinking call.
    if (g_GameState == GAME_STATE_GUIDE_TALK) {
        if (g_GuideTalk.pGuide) {
            G_DrawGuideTextPanel(GuidePageText(), g_GuideTalk.fOpacity);
            P_DrawSheetPixels(pSkin, 1, 2, 136, 102, 9, 203, 136, 102, 1.0f);
        }
    } else if (g_GuideTalk.bContact && g_GuideTalk.bBlink) {
        P_DrawSheetPixels(pSkin, 1, 2, 57, 39, 169, 266, 57, 39, 1.0f);
    }
}

int G_DrawBox(bool bCentred, float x, float y, float w, float h, const VX_COLOR_RGB_TYPE& color, const char* szText,
              float fOpacity) {
    if (!g_pRenderer) return VXC_RESULT_NO_SUBSYSTEM;
    const POINT_TYPE size = P_MenuDisplaySize();
    if (bCentred) {
        // Centring replaces the given x and y.
        x = (static_cast<float>(size.x) - w) / 2.0f;
        y = (static_cast<float>(size.y) - h) / 2.0f;
    }
    DrawPanel(x, y, w, h, color, fOpacity);
    CText* pText = g_pTextSmall;
    if (szText && pText && pText->IsFontLoaded()) {
        // Colour, shadow, row height and opacity stay as the last drawing left them.
        pText->SetTextWrap(true);
        pText->SetFilter(true);
        pText->SetTextScale(1.0f);
        pText->SetTextBounds(CVector2(w - 32.0f, h - 16.0f));
        pText->Draw2D(CVector2(x + 16.0f, y + h - 32.0f), szText);
    }
    return VXC_RESULT_OK;
}

int G_DrawGuideTextPanel(const char* szText, float fReveal) {
    if (!g_pRenderer) return VXC_RESULT_NO_SUBSYSTEM;
    const POINT_TYPE size = P_MenuDisplaySize();
    // The panel grows from the centre with the reveal: 0.5 gives 190 x 80.
    const float w = 380.0f * fReveal, h = 160.0f * fReveal;
    const float x = (static_cast<float>(size.x) - w) / 2.0f, y = (static_cast<float>(size.y) - h) / 2.0f;
    DrawPanel(x, y, w, h, {0.0f, 0.0f, 0.0f}, 0.9f);
    CText* pText = g_pTextLarge;
    // The text waits for a reveal of exactly 1, so a panel that is still growing shows no text.
    if (fReveal == 1.0f && szText && pText && pText->IsFontLoaded()) {
        P_SetTextStyle(pText, {true, CVector2(w - 32.0f, h - 16.0f), 24.0f, {1, 1, 1, 1}, false, {0, 0, 0, 1},
                               CVector2(1, -2), false, true, 0.75f, 1.0f});
        P_DrawTextAt(pText, x + 16.0f, y + 32.0f, szText);
    }
    return VXC_RESULT_OK;
}

// ----- Stock items -----

bool G_FindStockItemObjects() {
    CModel* pModel = g_pStockItemsModel;
    // The table is already filled for this same model, so nothing is looked up again.
    if (s_Stock.bFound && s_Stock.pModel == pModel) return true;
    // Without a model the table is left as it is, and the next call tries again.
    if (!pModel) return false;
    for (uint8_t i = 0; i < ENTITY_ITEM_COUNT; ++i) {
        const char* szName = G_GetItemName(i, false);
        // An item without a name gets -1, so G_DrawItem builds it from parts.
        s_Stock.anItems[i] = szName ? pModel->FindObjectByName(szName) : -1;
    }
    for (int i = 0; i < kPartCount; ++i) s_Stock.anParts[i] = pModel->FindObjectByName(kPartNames[i]);
    s_Stock.pModel = pModel;
    s_Stock.bFound = true;
    return true;
}

// Value-initialising clears bFound and the model pointer, so the next lookup refills the table.
void G_ResetStockItemObjects() { s_Stock = STOCK_ITEMS_TYPE{}; }

int G_DrawItem(const CVector3& position, uint8_t nItem, int32_t nFrame) {
    if (nItem >= ENTITY_ITEM_COUNT) return VXC_RESULT_BAD_PARAMS;
    if (!G_FindStockItemObjects()) return 0;
    CModel* pModel = g_pStockItemsModel;
    if (!pModel) return 0;
    // Uses the map's draw options when a map is loaded, otherwise none.
    VX_DRAW_OPTIONS_TYPE* pOptions = g_pGameMap ? g_pGameMap->GetDrawOptions() : nullptr;
    auto draw = [&](int32_t nObject) { return pModel->DrawObject(position, nObject, nFrame, pOptions, nullptr); };
    // An item with its own object draws that object; any other item is assembled below.
    if (s_Stock.anItems[nItem] >= 0) return draw(s_Stock.anItems[nItem]);
    int nResult = 0;
    // The magic shot is handle, link and spike, and each potion is cork, glass and potion. Any
    // other item without its own object draws the handle part. The result is that of the last part
    // drawn.
    switch (nItem) {
    case ITEM_MAGIC_SHOT:
        draw(s_Stock.anParts[kPartHandle]);
        draw(s_Stock.anParts[kPartLink]);
        nResult = draw(s_Stock.anParts[kPartSpike]);
        break;
    case ITEM_RED_POTION:
        draw(s_Stock.anParts[kPartRedCork]);
        draw(s_Stock.anParts[kPartRedGlass]);
        nResult = draw(s_Stock.anParts[kPartRedPotion]);
        break;
    case ITEM_PURPLE_POTION:
        draw(s_Stock.anParts[kPartPurpleCork]);
        draw(s_Stock.anParts[kPartPurpleGlass]);
        nResult = draw(s_Stock.anParts[kPartPurplePotion]);
        break;
    default:
        nResult = draw(s_Stock.anParts[kPartHandle]);
        break;
    }
    return nResult;
}

int32_t G_GetItemObject(uint8_t nItem) {
    if (nItem >= ENTITY_ITEM_COUNT || !G_FindStockItemObjects()) return -1;
    return s_Stock.anItems[nItem];
}

int G_InitMenuItems() {
    // The result is ignored: while the model is missing, the next item draw or lookup fills the
    // table.
    G_FindStockItemObjects();
    ResetGuiOptions();
    // The entities draw pick-ups through the services table: hand them the two stock-item entries.
    ENTITY_SERVICES_TYPE services = *G_GetEntityServices();
    services.pfnDrawItem = G_DrawItem;
    services.pfnGetItemObject = G_GetItemObject;
    G_SetEntityServices(&services);
    return VXC_RESULT_OK;
}
