// Bitmap-font text: glyph sheet, width file, layout and drawing.
#include "engine/render/vx_text.h"

#include <new>

#include "core/vxc_file.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_draw_recorder.h"

namespace {

// A font sheet must cut into exactly this many frames, and the width file must hold this many
// bytes, one per byte value.
constexpr uint32_t P_GLYPH_COUNT = 256;
constexpr uint8_t P_LINE_FEED = 10;

}  // namespace

int P_LayoutText(const VX_TEXT_LAYOUT_TYPE* pLayout, const CVector2& origin, const char* szText,
                 VX_TEXT_GLYPH_FUNC pfnGlyph, void* pUser) {
    // pWidths is indexed by any byte of the text, so it needs 256 entries.
    if (!pLayout || !pLayout->pWidths || !szText) return VXC_RESULT_BAD_PARAMS;
    const CVector2 bounds = pLayout->bounds;
    if (bounds.x <= 0.0f || bounds.y <= 0.0f) return VXC_RESULT_BAD_PARAMS;
    const float fScale = pLayout->fScale;
    // A zero row spacing falls back to the scaled frame height; for example, frame 16 at scale 2
    // puts rows 32 apart.
    const float fRow = pLayout->fRowSpacing != 0.0f ? pLayout->fRowSpacing : pLayout->fFrameSize * fScale;
    const CVector2 offset = pLayout->offset;
    float x = 0.0f;
    // Rows go downward: y starts at 0 and becomes negative, and layout stops once y reaches
    // -bounds.y.
    float y = 0.0f;
    // The text is read as unsigned bytes, so characters above 127 still index the width table.
    const auto* p = reinterpret_cast<const uint8_t*>(szText);
    while (*p) {
        const uint8_t c = *p++;
        float w = pLayout->pWidths[c];
        if (fScale != 1.0f) w *= fScale;
        // For example, with bounds 100 x 40, row 16 and zero offset, a glyph of width 12 at x 90
        // is skipped, and so is any glyph on the row at y -32, because -48 > -40 is false.
        const bool bDrawable = x + w + offset.x < bounds.x && y - fRow - offset.y > -bounds.y;
        if (c == P_LINE_FEED) {
            x = 0.0f;
            y -= fRow;
            if (y <= -bounds.y) break;
            continue;
        }
        if (bDrawable && pfnGlyph) {
            // The callback's first failure stops layout and is returned.
            const int nResult = pfnGlyph(pUser, c, CVector2(origin.x + x, origin.y + y));
            if (nResult != VXC_RESULT_OK) return nResult;
        }
        // Skipped glyphs still advance x, so the wrap or cut below happens when the row fills.
        x += w;
        if (x >= bounds.x) {
            x = 0.0f;
            y -= fRow;
            if (pLayout->bWrap) {
                if (y <= -bounds.y) break;
            } else {
                // The rest of the row is cut; its line feed is consumed without another row change.
                while (*p && *p != P_LINE_FEED) ++p;
                if (*p) ++p;
            }
        }
    }
    // Running out of room ends the text with success.
    return VXC_RESULT_OK;
}

// ----- CText -----

CText::CText() {
    M_Params.color = {1.0f, 1.0f, 1.0f, 1.0f};
    M_Params.size = CVector2(1.0f, 1.0f);
    M_Params.pMatrix = nullptr;
    M_Params.bColorBlend = 0;
    M_Params.bFilter = 0;
}

CText::CText(CText& other) : CText() { *this = other; }

// The source is non-const because copying its sprite hands the texture to this copy.
CText& CText::operator=(CText& other) {
    if (this == &other) return *this;
    Destroy();
    if (other.M_pSprite) {
        // The sprite is constructed in place in manager memory; M_FreeSprite runs its destructor
        // before freeing.
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CSprite));
        if (pBlock) {
            M_pSprite = new (pBlock) CSprite();
            *M_pSprite = *other.M_pSprite;
        }
    }
    for (uint32_t i = 0; i < P_GLYPH_COUNT; ++i) M_aWidths[i] = other.M_aWidths[i];
    // The copy counts as loaded only if its sprite could be made; the widths and style are copied
    // either way.
    M_bLoaded = other.M_bLoaded && M_pSprite != nullptr;
    M_Params = other.M_Params;
    M_Bounds = other.M_Bounds;
    M_fScale = other.M_fScale;
    M_fRowSpacing = other.M_fRowSpacing;
    M_bWrap = other.M_bWrap;
    M_bShadow = other.M_bShadow;
    M_ShadowOffset = other.M_ShadowOffset;
    M_ShadowColor = other.M_ShadowColor;
    return *this;
}

CText::~CText() { Destroy(); }

void CText::M_FreeSprite() {
    if (!M_pSprite) return;
    // The explicit destructor matches the placement new and releases the sprite's texture and
    // frames.
    M_pSprite->~CSprite();
    G_GetMemoryManager()->Free(M_pSprite);
    M_pSprite = nullptr;
}

void CText::Destroy() {
    M_FreeSprite();
    M_bLoaded = false;
}

int CText::LoadFont(const char* szSheetFile, const char* szWidthFile, uint16_t nFrameSize, CRenderer* pRenderer,
                    CTexturePool* pPool) {
    if (!szSheetFile || !szWidthFile) return VXC_RESULT_BAD_PARAMS;
    // A sprite from an earlier load is reused, and LoadSheet destroys its previous contents.
    if (!M_pSprite) {
        void* pBlock = G_GetMemoryManager()->Alloc(sizeof(CSprite));
        if (!pBlock) return VXC_RESULT_OUT_OF_MEMORY;
        M_pSprite = new (pBlock) CSprite();
    }
    int nResult = M_pSprite->LoadSheet(szSheetFile, pRenderer, pPool, nFrameSize, VX_TEXTURE_LOAD_DEPTH_DEFAULT,
                                       VX_TEXTURE_LOAD_QUALITY_FULL, VX_TEXTURE_LOAD_SOURCE_ALPHA);
    if (nResult != VXC_RESULT_OK) return nResult;
    // For example, a 256 x 256 picture with size 16 gives 256 frames; any other count leaves the
    // text not loaded.
    if (M_pSprite->GetFrameCount() != P_GLYPH_COUNT) return VXC_RESULT_BAD_DATA;
    M_pSprite->SetBillboard(false);
    M_pSprite->SetBillboardCamera(nullptr);

    CFile file;
    if (!file.Open(szWidthFile, "rb")) return VXC_RESULT_LOAD_FAILED;
    // The width file's bytes are read straight into the table, one per glyph; a short file fails.
    const uint64_t nRead = file.Read(M_aWidths, 1, P_GLYPH_COUNT);
    file.Close();
    if (nRead != P_GLYPH_COUNT) return VXC_RESULT_BAD_DATA;
    M_bLoaded = true;
    return VXC_RESULT_OK;
}

float CText::MeasureTextLine(const char* szText) const {
    if (!szText || !*szText || !M_bLoaded) return 0.0f;
    float fWidth = 0.0f;
    for (const auto* p = reinterpret_cast<const uint8_t*>(szText); *p; ++p) {
        // The line feed's own width is added before the loop stops.
        fWidth += M_aWidths[*p];
        if (*p == P_LINE_FEED) break;
    }
    return fWidth * M_fScale;
}

namespace {

// This carries the draw state through P_LayoutText's pUser to M_DrawGlyph.
struct P_TEXT_DRAW_TYPE {
    CSprite* pSprite;
    VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams;
    float fGlyphSize;
    bool bShadow;
    CVector2 shadowOffset;
    VX_COLOR_RGBA_TYPE shadowColor;
};

}  // namespace

int CText::M_DrawGlyph(void* pUser, uint8_t nChar, const CVector2& position) {
    auto* pDraw = static_cast<P_TEXT_DRAW_TYPE*>(pUser);
    VX_DRAW_PARAMS_SPRITE2D_TYPE* pParams = pDraw->pParams;
    if (pDraw->bShadow) {
        const VX_COLOR_RGBA_TYPE textColor = pParams->color;
        // The shadow keeps the text's alpha, so it fades with the text.
        pParams->color = {pDraw->shadowColor.r, pDraw->shadowColor.g, pDraw->shadowColor.b, textColor.a};
        pParams->size = CVector2(pDraw->fGlyphSize, pDraw->fGlyphSize);
        const int nResult = pDraw->pSprite->DrawSheetFrame(
            CVector2(position.x + pDraw->shadowOffset.x, position.y + pDraw->shadowOffset.y), nChar);
        // The text colour is restored before the error check, so the shared record stays correct
        // on failure.
        pParams->color = textColor;
        if (nResult != VXC_RESULT_OK) return nResult;
    }
    // The glyph size is the frame size times the scale; for example, 16 x 1.5 gives 24.
    pParams->size = CVector2(pDraw->fGlyphSize, pDraw->fGlyphSize);
    return pDraw->pSprite->DrawSheetFrame(position, nChar);
}

int CText::Draw2D(const CVector2& origin, const char* szText) {
    if (!M_bLoaded || !M_pSprite || !szText || M_Bounds.x <= 0.0f || M_Bounds.y <= 0.0f) {
        return VXC_RESULT_BAD_PARAMS;
    }
    const float fFrameSize = M_pSprite->GetSize();
    // With a draw recorder set, the text and its full style are recorded instead of drawn, and
    // success is returned.
    if (G_IsDrawRecorderSet()) {
        VX_DRAW_RECORD_TYPE record = P_MakeDrawRecord(VX_DRAW_RECORD_TEXT);
        record.pText = this;
        record.szText = szText;
        record.position = CVector3(origin.x, origin.y, 0.0f);
        record.fOpacity = M_Params.color.a;
        VX_DRAW_TEXT_STYLE_TYPE& style = record.textStyle;
        style.fFrameSize = fFrameSize;
        style.fScale = M_fScale;
        style.fRowSpacing = M_fRowSpacing;
        style.bounds = M_Bounds;
        style.shadowOffset = M_ShadowOffset;
        style.color = M_Params.color;
        style.shadowColor = M_ShadowColor;
        style.bWrap = M_bWrap ? 1 : 0;
        style.bFilter = M_Params.bFilter ? 1 : 0;
        style.bColorBlend = M_Params.bColorBlend ? 1 : 0;
        style.bShadow = M_bShadow ? 1 : 0;
        P_RecordDraw(record);
        return VXC_RESULT_OK;
    }
    VX_TEXT_LAYOUT_TYPE layout = {M_aWidths, fFrameSize, M_fScale, M_fRowSpacing, M_Bounds, M_ShadowOffset, M_bWrap};
    P_TEXT_DRAW_TYPE draw = {M_pSprite, &M_Params, fFrameSize * M_fScale, M_bShadow, M_ShadowOffset, M_ShadowColor};
    const int nStart = M_pSprite->StartSheetDraw(&M_Params);
    if (nStart != VXC_RESULT_OK) return nStart;
    const int nResult = P_LayoutText(&layout, origin, szText, M_DrawGlyph, &draw);
    // The list is ended whatever the layout returned.
    M_pSprite->EndSheetDraw();
    return nResult;
}
