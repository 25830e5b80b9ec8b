// Helpers shared by the front end's files (menu logic, options pages, drawing), the HUD and the game
// screen; not for other subsystems.
#ifndef PLAY_MENU_INTERNAL_H
#define PLAY_MENU_INTERNAL_H

#include "engine/math/vx_vector.h"
#include "engine/render/vx_rect.h"

class CText;
class CTexture;

// The display's size in pixels; the virtual 1024 x 768 while there is no display.
POINT_TYPE P_MenuDisplaySize();
// True when the pointer (display pixels) lies in the virtual-screen box, both ends included.
bool P_MenuHitBox(float x, float y, float w, float h, float px, float py);
// The four options-tab hover flags (controls, audio, video, back), written by the options pages.
bool* P_MenuTabHover();
// Back to the program's start: the options page records and cursors, the background scroll.
void P_ResetOptionsPages();
void P_ResetMenuDrawing();

// Draws part of a sheet on a display rectangle (upper left corner x, y from the top): u from u0 (left) to
// u1, v from v0 (bottom edge) to v1 (top edge). The quad draw's result; 0 without a texture.
int P_DrawSheetPicture(CTexture* pTexture, float x, float y, float w, float h, float u0, float u1, float v0, float v1,
                       float fOpacity);
// A picture given in pixels of a 512 x 512 sheet (x from the left, y from the bottom, width, height).
int P_DrawSheetPixels(CTexture* pTexture, float x, float y, float w, float h, float fSheetX, float fSheetY,
                      float fSheetW, float fSheetH, float fOpacity);

// The settings of a text drawer that every text of the game's screens sets before drawing.
struct P_TEXT_STYLE_TYPE {
    bool bFilter;
    CVector2 bounds;
    float fRowSpacing;
    VX_COLOR_RGBA_TYPE color;
    bool bShadow;
    VX_COLOR_RGBA_TYPE shadowColor;
    CVector2 shadowOffset;
    bool bColorBlend;
    bool bWrap;
    float fScale;
    float fOpacity;
};
// Applies the style (nothing for a null drawer).
void P_SetTextStyle(CText* pText, const P_TEXT_STYLE_TYPE& style);
// Draws the text with its first line's lower left corner at x and y pixels from the display's top; 3
// without a loaded font (as CText::Draw2D).
int P_DrawTextAt(CText* pText, float x, float yFromTop, const char* szText);
// The same, centred horizontally on the display.
int P_DrawTextCentred(CText* pText, float yFromTop, const char* szText);

#endif
