// The heads-up display of play (health bar, weapon, sunstone pieces, counters, power-ups, the guide's call
// indicator and text panel), the text box that the game screen and the menu pages draw, and the stock-item
// models that pick-ups show.
//
// The HUD is laid out in display pixels (not scaled with the display) from the "hud_skin.tga" sheet of the
// game data; the box and the guide panel are the "gui_box.v3d" model's object 0, tinted and scaled.
// Nothing here logs: a missing skin, model or font draws nothing. Main thread only.
#ifndef PLAY_HUD_H
#define PLAY_HUD_H

#include <cstdint>

#include "engine/math/vx_vector.h"

// Draws the HUD; nothing while the skin texture is not loaded.
void G_RenderHUD();
// A box of the colour and opacity at (x, y) of size w x h in display pixels (centred on the display with
// bCentred), with an optional text in the small font. 31 without a renderer, else 1.
int G_DrawBox(bool bCentred, float x, float y, float w, float h, const VX_COLOR_RGB_TYPE& color, const char* szText,
              float fOpacity);
// The guide's text panel, 380 x 160 times the reveal (0-1), centred; the text only at a reveal of exactly
// 1 and when not null. 31 without a renderer, else 1.
int G_DrawGuideTextPanel(const char* szText, float fReveal);

// Fills the stock-item object table once per stock-items model (a model loaded anew fills it again): true
// when it is filled, false while the stock-items model is not loaded (the next use tries again).
bool G_FindStockItemObjects();
// Forgets the table (the stock-items model was freed); the next use fills it again.
void G_ResetStockItemObjects();
// Draws the stock model of one item (ids 0-18) with the map's draw options: 3 for an id above 18, 0 when
// the table cannot be filled, else the result of the last object draw.
int G_DrawItem(const CVector3& position, uint8_t nItem, int32_t nFrame);
// The stock-items object index of an item id 0-18; -1 for other ids, an item without its own object, or
// when the table cannot be filled.
int32_t G_GetItemObject(uint8_t nItem);

#endif
