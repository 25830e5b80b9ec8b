/*
 * Draws generated pictures in software and writes them as TGA files. Canvas holds a row-major
 * vector of RGBA pixels. Each shape routine turns its geometry into a coverage value per pixel and
 * hands it to Blend, which composites source-over; Shade is the exception and overwrites pixels
 * directly. FontFace wraps a FreeType face: Render rasterises one glyph, and Measure and Draw walk
 * a string byte by byte, rendering each glyph afresh. SaveTga copies the pixels into a CImage,
 * writes it with G_SaveTGA and records the path only after the write succeeds.
 */
#include "tools/datagen/datagen_canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/render/vx_image.h"
#include "engine/render/vx_tga.h"
#include "tools/datagen/datagen_files.h"

namespace datagen {

namespace {

float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

// Rounds to the nearest byte after clamping, so 0.5 becomes 128 and any value outside 0..1 becomes
// 0 or 255.
uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(Clamp01(f) * 255.0f)); }

// Signed distance from (px, py) to a rounded rectangle (negative inside).
float RoundRectDistance(float px, float py, float x0, float y0, float x1, float y1, float r) {
    // The rectangle is shrunk by r, and r is subtracted from the distance afterwards, which rounds
    // the corners. For the box 0..10 with r=2 at (5,5): hx=hy=3, dx=dy=-3, so the result is -3-2 =
    // -5, five pixels inside the edge.
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f - r, hy = (y1 - y0) * 0.5f - r;
    const float dx = std::fabs(px - cx) - hx, dy = std::fabs(py - cy) - hy;
    const float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(dx, dy), 0.0f) - r;
}

}  // namespace

Rgba Mix(Rgba a, Rgba b, float t) {
    t = Clamp01(t);
    // Each channel is interpolated separately, alpha included, with t clamped to 0..1. For x=0,
    // y=255 and t=0.5, lround(127.5) gives 128.
    auto mix = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
    return Rgba{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// This is a 32-bit xorshift step with shifts 13, 17 and 5. A state of zero stays zero forever.
uint32_t Random::Next() {
    m_nState ^= m_nState << 13;
    m_nState ^= m_nState >> 17;
    m_nState ^= m_nState << 5;
    return m_nState;
}

Canvas::Canvas(int nWidth, int nHeight, Rgba fill)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_Pixels(static_cast<size_t>(nWidth) * nHeight, fill) {}

Rgba Canvas::At(int x, int y) const {
    // Reads outside the canvas return a default Rgba instead of touching memory. Set and Blend
    // ignore writes outside it in the same way.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return Rgba{};
    return m_Pixels[static_cast<size_t>(y) * m_nWidth + x];
}

void Canvas::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    m_Pixels[static_cast<size_t>(y) * m_nWidth + x] = c;
}

void Canvas::Blend(int x, int y, Rgba c, float fCoverage) {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    // The effective source alpha is the coverage times the colour's alpha. Zero coverage or a
    // transparent colour returns early, which also keeps fOut above zero for the division below.
    const float fSrc = Clamp01(fCoverage) * c.a / 255.0f;
    if (fSrc <= 0.0f) return;
    Rgba& d = m_Pixels[static_cast<size_t>(y) * m_nWidth + x];
    const float fDst = d.a / 255.0f;
    const float fOut = fSrc + fDst * (1.0f - fSrc);
    auto channel = [&](uint8_t s, uint8_t t) {
        // Source-over with straight (unpremultiplied) alpha: each channel is weighted by its alpha
        // share and divided by the output alpha. Over a transparent pixel (fDst=0) the result is
        // the source colour with alpha fSrc.
        return ToByte((s / 255.0f * fSrc + t / 255.0f * fDst * (1.0f - fSrc)) / fOut);
    };
    d = Rgba{channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b), ToByte(fOut)};
}

// The rectangle is clipped to the canvas and its right and bottom bounds are exclusive. fn
// receives pixel centres, and its result replaces the pixel without blending.
void Canvas::Shade(int x0, int y0, int x1, int y1, const std::function<Rgba(float, float)>& fn) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_nWidth);
    y1 = std::min(y1, m_nHeight);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) m_Pixels[static_cast<size_t>(y) * m_nWidth + x] = fn(x + 0.5f, y + 0.5f);
}

void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba c) {
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
        for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
            // Edge pixels are covered by the overlapping fraction. For x0=0.5, pixel 0 gets fx = 1
            // - 0.5 = 0.5, while interior pixels get 1.
            const float fx = std::min<float>(x + 1, x1) - std::max<float>(x, x0);
            const float fy = std::min<float>(y + 1, y1) - std::max<float>(y, y0);
            Blend(x, y, c, fx * fy);
        }
}

void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float r, Rgba c) {
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
        for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x)
            Blend(x, y, c, 0.5f - RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r));
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float r, float w, Rgba c) {
    for (int y = static_cast<int>(std::floor(y0)); y < static_cast<int>(std::ceil(y1)); ++y)
        for (int x = static_cast<int>(std::floor(x0)); x < static_cast<int>(std::ceil(x1)); ++x) {
            const float d = RoundRectDistance(x + 0.5f, y + 0.5f, x0, y0, x1, y1, r);
            // The smaller of the two terms gives a band of width w just inside the outline. The
            // outer term fades out past the edge and the inner term fades out past depth w.
            Blend(x, y, c, std::min(0.5f - d, d + w + 0.5f));
        }
}

void Canvas::FillCircle(float cx, float cy, float r, Rgba c) {
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
        for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x)
            Blend(x, y, c, r + 0.5f - std::hypot(x + 0.5f - cx, y + 0.5f - cy));
}

void Canvas::Ring(float cx, float cy, float r, float w, Rgba c) {
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
        for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Like the stroke, this is a band from radius r-w to r, with a one-pixel soft edge on
            // each side.
            Blend(x, y, c, std::min(r + 0.5f - d, d - (r - w) + 0.5f));
        }
}

void Canvas::FillPolygon(const std::vector<std::pair<float, float>>& points, Rgba c) {
    if (points.size() < 3) return;
    float fMinX = points[0].first, fMaxX = fMinX, fMinY = points[0].second, fMaxY = fMinY;
    for (const auto& p : points) {
        fMinX = std::min(fMinX, p.first);
        fMaxX = std::max(fMaxX, p.first);
        fMinY = std::min(fMinY, p.second);
        fMaxY = std::max(fMaxY, p.second);
    }
    // Even-odd test of a point against the polygon.
    auto inside = [&](float px, float py) {
        bool b = false;
        // Crossing test: an edge counts when it spans py and the point lies left of its crossing.
        // The division only runs for spanning edges, so it never divides by zero.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto& a = points[i];
            const auto& e = points[j];
            if ((a.second > py) != (e.second > py) &&
                px < (e.first - a.first) * (py - a.second) / (e.second - a.second) + a.first)
                b = !b;
        }
        return b;
    };
    for (int y = static_cast<int>(std::floor(fMinY)); y < static_cast<int>(std::ceil(fMaxY)); ++y)
        for (int x = static_cast<int>(std::floor(fMinX)); x < static_cast<int>(std::ceil(fMaxX)); ++x) {
            int n = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) n += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f);
            if (n) Blend(x, y, c, n / 16.0f);
        }
}

void Canvas::Star(float cx, float cy, float fOuter, float fInner, int nPoints, float fTurn, Rgba c) {
    // Drawn as one triangle fan piece per point, each convex.
    const float fStep = 3.14159265f / static_cast<float>(nPoints);
    for (int i = 0; i < 2 * nPoints; i += 2) {
        const float a = fTurn + i * fStep;
        std::vector<std::pair<float, float>> piece = {
            {cx, cy},
            {cx + fInner * std::cos(a - fStep), cy + fInner * std::sin(a - fStep)},
            {cx + fOuter * std::cos(a), cy + fOuter * std::sin(a)},
            {cx + fInner * std::cos(a + fStep), cy + fInner * std::sin(a + fStep)},
        };
        FillPolygon(piece, c);
    }
}

void Canvas::Glow(float cx, float cy, float r, Rgba c) {
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
        for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
            // Coverage falls off as the square of the remaining fraction of the radius. A pixel
            // halfway out gets 0.25, and pixels at or beyond r get nothing.
            const float t = 1.0f - std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
            if (t > 0.0f) Blend(x, y, c, t * t);
        }
}

bool Canvas::SaveTga(const std::string& sPath, bool bAlpha) const {
    // Pixels are packed in r, g, b(, a) byte order, with 24 or 32 bits per pixel. The width and
    // height are narrowed to 16 bits for CImage.
    const int nBytes = bAlpha ? 4 : 3;
    std::vector<uint8_t> bytes(static_cast<size_t>(m_nWidth) * m_nHeight * nBytes);
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
        bytes[i * nBytes + 0] = m_Pixels[i].r;
        bytes[i * nBytes + 1] = m_Pixels[i].g;
        bytes[i * nBytes + 2] = m_Pixels[i].b;
        if (bAlpha) bytes[i * nBytes + 3] = m_Pixels[i].a;
    }
    CImage image;
    if (image.Create(static_cast<uint16_t>(m_nWidth), static_cast<uint16_t>(m_nHeight),
                     static_cast<uint8_t>(nBytes * 8), bAlpha ? VX_IMAGE_FMT_RGBA : VX_IMAGE_FMT_RGB,
                     bytes.data()) != 1)
        return false;
    if (G_SaveTGA(SysPath(sPath).c_str(), &image) != 1) return false;
    RecordFile(sPath);
    return true;
}

// ---------------------------------------------------------------------------------------------------

FontFace::FontFace(const std::string& sFile) {
    // Each handle is stored only after its call succeeds. A failed init or load leaves the face
    // empty, and Render and Metrics then return empty results.
    FT_Library pLibrary = nullptr;
    if (FT_Init_FreeType(&pLibrary) != 0) return;
    m_pLibrary = pLibrary;
    FT_Face pFace = nullptr;
    if (FT_New_Face(pLibrary, sFile.c_str(), 0, &pFace) != 0) return;
    m_pFace = pFace;
}

FontFace::~FontFace() {
    if (m_pFace) FT_Done_Face(static_cast<FT_Face>(m_pFace));
    if (m_pLibrary) FT_Done_FreeType(static_cast<FT_Library>(m_pLibrary));
}

FontFace::Glyph FontFace::Render(uint32_t nCodePoint, int nPixelSize) const {
    Glyph glyph;
    FT_Face pFace = static_cast<FT_Face>(m_pFace);
    if (!pFace || FT_Set_Pixel_Sizes(pFace, 0, static_cast<FT_UInt>(nPixelSize)) != 0) return glyph;
    const FT_UInt nIndex = FT_Get_Char_Index(pFace, nCodePoint);
    // Index 0 means the face has no glyph for this code point, so the default Glyph is returned.
    if (nIndex == 0) return glyph;
    if (FT_Load_Glyph(pFace, nIndex, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(pFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    const FT_Bitmap& bitmap = pFace->glyph->bitmap;
    glyph.bHasGlyph = true;
    glyph.nWidth = static_cast<int>(bitmap.width);
    glyph.nRows = static_cast<int>(bitmap.rows);
    glyph.nLeft = pFace->glyph->bitmap_left;
    glyph.nTop = pFace->glyph->bitmap_top;
    // The advance is in 26.6 fixed point, and adding 32 before the shift rounds to the nearest
    // pixel. An advance of 600 gives 632 >> 6 = 9.
    glyph.nAdvance = static_cast<int>((pFace->glyph->advance.x + 32) >> 6);
    glyph.aCoverage.resize(static_cast<size_t>(glyph.nWidth) * glyph.nRows);
    for (int r = 0; r < glyph.nRows; ++r)
        for (int x = 0; x < glyph.nWidth; ++x)
            glyph.aCoverage[static_cast<size_t>(r) * glyph.nWidth + x] = bitmap.buffer[r * bitmap.pitch + x];
    return glyph;
}

void FontFace::Metrics(int nPixelSize, int* pAscent, int* pDescent) const {
    FT_Face pFace = static_cast<FT_Face>(m_pFace);
    *pAscent = *pDescent = 0;
    if (!pFace || FT_Set_Pixel_Sizes(pFace, 0, static_cast<FT_UInt>(nPixelSize)) != 0) return;
    *pAscent = static_cast<int>((pFace->size->metrics.ascender + 63) >> 6);
    *pDescent = static_cast<int>((-pFace->size->metrics.descender + 63) >> 6);
}

int FontFace::Measure(const std::string& sText, int nPixelSize) const {
    int n = 0;
    // Each byte is treated as a code point, without kerning. The width is the sum of the rounded
    // advances, matching where Draw moves its pen.
    for (unsigned char c : sText) n += Render(c, nPixelSize).nAdvance;
    return n;
}

void FontFace::Draw(Canvas& canvas, const std::string& sText, float x, float y, int nPixelSize, Rgba c) const {
    int nPen = static_cast<int>(std::lround(x));
    const int nBase = static_cast<int>(std::lround(y));
    for (unsigned char ch : sText) {
        const Glyph g = Render(ch, nPixelSize);
        for (int r = 0; r < g.nRows; ++r)
            for (int i = 0; i < g.nWidth; ++i) {
                const uint8_t n = g.aCoverage[static_cast<size_t>(r) * g.nWidth + i];
                // y is the baseline, and rows are placed with y growing upward. With nTop=10, row
                // 0 lands at baseline+9 and row 9 on the baseline itself.
                if (n) canvas.Blend(nPen + g.nLeft + i, nBase + g.nTop - 1 - r, c, n / 255.0f);
            }
        nPen += g.nAdvance;
    }
}

void FontFace::DrawCentred(Canvas& canvas, const std::string& sText, float cx, float y, int nPixelSize,
                           Rgba c) const {
    // The text is shifted left by half its measured width, so cx is the centre of the pen range.
    Draw(canvas, sText, cx - Measure(sText, nPixelSize) * 0.5f, y, nPixelSize, c);
}

}  // namespace datagen
