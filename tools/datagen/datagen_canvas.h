// Pictures painted by code: an RGBA canvas with soft-edged shapes, and text rasterised with FreeType.
//
// Canvas coordinates are pixels with y counted from the bottom row upward, as the engine's images and the
// texture coordinates (v bottom to top) count them; a pixel (x, y) covers [x, x + 1) x [y, y + 1).
#ifndef DATAGEN_CANVAS_H
#define DATAGEN_CANVAS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace datagen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba RgbaOf(uint32_t nRgb, uint8_t nAlpha = 255) {
    return Rgba{static_cast<uint8_t>(nRgb >> 16), static_cast<uint8_t>(nRgb >> 8), static_cast<uint8_t>(nRgb), nAlpha};
}

// Linear mix of two colours (t = 0 gives a, 1 gives b), alpha included.
Rgba Mix(Rgba a, Rgba b, float t);

// A small deterministic random source (xorshift), the same sequence on every run.
class Random {
public:
    explicit Random(uint32_t nSeed) : m_nState(nSeed ? nSeed : 0x9E3779B9u) {}
    uint32_t Next();
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float fLow, float fHigh) { return fLow + (fHigh - fLow) * Unit(); }

private:
    uint32_t m_nState;
};

class Canvas {
public:
    Canvas(int nWidth, int nHeight, Rgba fill = Rgba{});

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba c);
    // Paints c over the pixel with the given coverage (0-1), "over" compositing.
    void Blend(int x, int y, Rgba c, float fCoverage = 1.0f);

    // Every pixel of the rectangle [x0, x1) x [y0, y1) set from the function of its centre.
    void Shade(int x0, int y0, int x1, int y1, const std::function<Rgba(float x, float y)>& fn);
    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    // A rectangle with rounded corners of radius r, edges anti-aliased.
    void FillRoundRect(float x0, float y0, float x1, float y1, float r, Rgba c);
    // The outline of a rounded rectangle, w wide, inside its edge.
    void StrokeRoundRect(float x0, float y0, float x1, float y1, float r, float w, Rgba c);
    void FillCircle(float cx, float cy, float r, Rgba c);
    void Ring(float cx, float cy, float r, float w, Rgba c);
    // A convex polygon (points in order), edges anti-aliased by 4 x 4 subsamples.
    void FillPolygon(const std::vector<std::pair<float, float>>& points, Rgba c);
    // A four-pointed (or n-pointed) star centred at (cx, cy).
    void Star(float cx, float cy, float fOuter, float fInner, int nPoints, float fTurn, Rgba c);
    // A soft glow: alpha falls from c.a at the centre to 0 at radius r.
    void Glow(float cx, float cy, float r, Rgba c);

    // Writes the canvas with the engine's TGA writer, 32-bit (with alpha) or 24-bit; true on success.
    bool SaveTga(const std::string& sPath, bool bAlpha) const;

private:
    int m_nWidth, m_nHeight;
    std::vector<Rgba> m_Pixels;  // row 0 at the bottom
};

// Text rasterised from a TrueType font file.
class FontFace {
public:
    explicit FontFace(const std::string& sFile);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    bool Ok() const { return m_pFace != nullptr; }

    // One glyph's coverage bitmap at a pixel size: rows from the top, bitmap left and top relative to the
    // pen and baseline, and the advance in whole pixels. False when the font has no glyph for the code.
    struct Glyph {
        int nWidth = 0, nRows = 0, nLeft = 0, nTop = 0, nAdvance = 0;
        std::vector<uint8_t> aCoverage;
        bool bHasGlyph = false;
    };
    Glyph Render(uint32_t nCodePoint, int nPixelSize) const;
    // Ascender and descender (positive below) of the face at that size, in pixels.
    void Metrics(int nPixelSize, int* pAscent, int* pDescent) const;

    // Width of a line of ASCII text in pixels.
    int Measure(const std::string& sText, int nPixelSize) const;
    // Draws ASCII text with its baseline at y (canvas coordinates) starting at x.
    void Draw(Canvas& canvas, const std::string& sText, float x, float y, int nPixelSize, Rgba c) const;
    // The same, centred on cx.
    void DrawCentred(Canvas& canvas, const std::string& sText, float cx, float y, int nPixelSize, Rgba c) const;

private:
    void* m_pLibrary = nullptr;  // FT_Library
    void* m_pFace = nullptr;     // FT_Face
};

}  // namespace datagen

#endif
