// CText: screen-space text in a bitmap font. A font is a TGA sheet of 256 square glyph frames (frame n is
// character code n, counted row by row from the top) and a width file whose first 256 bytes are the
// advances of character codes 0 to 255 in pixels at scale 1. Text is laid out in a box from a pen
// position, rows running downward, with colour, opacity, scale, row height, optional wrapping and an
// optional drop shadow.
#ifndef VX_TEXT_H
#define VX_TEXT_H

#include <cstdint>

#include "engine/math/vx_vector.h"
#include "engine/render/vx_drawhelp.h"
#include "engine/render/vx_sprite.h"
#include "engine/vx_api.h"

class CRenderer;
class CTexturePool;

// What the layout of a text needs to know.
struct VX_TEXT_LAYOUT_TYPE {
    const uint8_t* pWidths;  // 256 advances in pixels at scale 1
    float fFrameSize;        // glyph side in pixels at scale 1
    float fScale;
    float fRowSpacing;       // row height in pixels; 0: frame size x scale
    CVector2 bounds;         // box width and height
    CVector2 offset;         // the shadow offset; it narrows the box for every glyph
    bool bWrap;
};

// Called for every glyph that the layout places, with its pen position; a result other than 1 stops the
// layout with that result.
typedef int (*VX_TEXT_GLYPH_FUNC)(void* pUser, uint8_t nChar, const CVector2& position);

// Lays the text out from the origin: rows run downward in steps of the row height; a line feed starts a
// new row and is never placed; a glyph is placed only when it ends left of the box's right edge and its
// row lies above the box's bottom; a row that reaches the right edge continues on the next row (wrapping)
// or is cut there up to its line feed. Returns 1, 3 for a null layout, widths or text or a bound that is
// not positive, or the first failing result of the callback.
VX_API int P_LayoutText(const VX_TEXT_LAYOUT_TYPE* pLayout, const CVector2& origin, const char* szText,
                        VX_TEXT_GLYPH_FUNC pfnGlyph, void* pUser);

class VX_API CText {
public:
    CText();
    // The copy gets a glyph sheet of its own assigned from the other's (the pool texture passes to the
    // copy), and all widths and settings.
    CText(CText& other);
    CText& operator=(CText& other);
    ~CText();

    // Loads the glyph sheet (driver's depth choice, full size, with alpha) and the width file: 1; 3 for a
    // null file name; 17 when the sheet's object cannot be had; 25 when the sheet does not hold exactly
    // 256 frames or the width file is shorter than 256 bytes; 23 when the width file cannot be opened;
    // the sheet loader's codes. Only success sets the font loaded.
    int LoadFont(const char* szSheetFile, const char* szWidthFile, uint16_t nFrameSize, CRenderer* pRenderer,
                 CTexturePool* pPool);
    // Frees the glyph sheet; the font is no longer loaded.
    void Destroy();

    // Draws the text from the origin (screen pixels, y growing upward; rows run downward): 3 when no font
    // is loaded, for a null text or a bound that is not positive; otherwise 1 or the first failing draw
    // result.
    int Draw2D(const CVector2& origin, const char* szText);
    // Width of the first line of the text (up to and including its line feed) at the text scale; 0 for a
    // null or empty text or without a font.
    float MeasureTextLine(const char* szText) const;

    void SetTextBounds(const CVector2& bounds) { M_Bounds = bounds; }
    CVector2 GetTextBounds() const { return M_Bounds; }
    void SetTextScale(float fScale) { M_fScale = fScale; }
    float GetTextScale() const { return M_fScale; }
    // Row height in pixels; 0 means frame size x text scale.
    void SetRowSpacing(float fSpacing) { M_fRowSpacing = fSpacing; }
    float GetRowSpacing() const { return M_fRowSpacing; }
    void SetTextWrap(bool bWrap) { M_bWrap = bWrap; }
    bool GetTextWrap() const { return M_bWrap; }
    void SetOpacity(float fOpacity) { M_Params.color.a = fOpacity; }
    float GetOpacity() const { return M_Params.color.a; }
    void SetColorBlend(bool bOn) { M_Params.bColorBlend = bOn; }
    bool GetColorBlend() const { return M_Params.bColorBlend != 0; }
    // Linear instead of nearest sampling.
    void SetFilter(bool bOn) { M_Params.bFilter = bOn; }
    bool GetFilter() const { return M_Params.bFilter != 0; }
    void SetShadow(bool bOn) { M_bShadow = bOn; }
    bool GetShadow() const { return M_bShadow; }
    void SetShadowInc(const CVector2& offset) { M_ShadowOffset = offset; }
    CVector2 GetShadowInc() const { return M_ShadowOffset; }
    void SetColor(float r, float g, float b, float a) { M_Params.color = {r, g, b, a}; }
    void SetColor(const VX_COLOR_RGBA_TYPE& color) { M_Params.color = color; }
    VX_COLOR_RGBA_TYPE GetColor() const { return M_Params.color; }
    // Only red, green and blue are used; the shadow takes the text's alpha.
    void SetShadowColor(float r, float g, float b, float a) { M_ShadowColor = {r, g, b, a}; }
    void SetShadowColor(const VX_COLOR_RGBA_TYPE& color) { M_ShadowColor = color; }
    VX_COLOR_RGBA_TYPE GetShadowColor() const { return M_ShadowColor; }
    CSprite* GetSprite() const { return M_pSprite; }
    const uint8_t* GetWidths() const { return M_aWidths; }
    bool IsFontLoaded() const { return M_bLoaded; }

private:
    static int M_DrawGlyph(void* pUser, uint8_t nChar, const CVector2& position);
    void M_FreeSprite();

    CSprite* M_pSprite = nullptr;
    uint8_t M_aWidths[256] = {};
    bool M_bLoaded = false;
    VX_DRAW_PARAMS_SPRITE2D_TYPE M_Params;
    CVector2 M_Bounds{10.0f, 10.0f};
    float M_fScale = 1.0f;
    float M_fRowSpacing = 1.0f;
    bool M_bWrap = true;
    bool M_bShadow = false;
    CVector2 M_ShadowOffset{0.01f, -0.01f};
    VX_COLOR_RGBA_TYPE M_ShadowColor{0.0f, 0.0f, 0.0f, 1.0f};
};

#endif
