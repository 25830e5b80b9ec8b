// The two bitmap fonts: glyph sheets of 16 x 16 frames (glyph n at row n / 16, column n % 16 from the top
// left) and width files of 256 advances, rasterised from the TrueType face.
#include <algorithm>
#include <cstdio>
#include <string>

#include "tools/datagen/datagen.h"
#include "tools/datagen/datagen_files.h"

namespace datagen {

namespace {

// The Unicode code point of a code 0-255 of the sheet: Latin-1 for 0x20-0x7E and 0xA0-0xFF, the
// Windows-1252 code page for 0x80-0x9F; 0 for codes that have no glyph (controls, gaps of the page).
uint32_t CodePointOf(int n) {
    static const uint16_t aWindows1252[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (n >= 0x20 && n <= 0x7E) return static_cast<uint32_t>(n);
    if (n >= 0x80 && n <= 0x9F) return aWindows1252[n - 0x80];
    if (n >= 0xA0 && n <= 0xFF) return static_cast<uint32_t>(n);
    return 0;
}

bool WriteFont(const Context& ctx, const std::string& sName, int nFrame, int nPixelSize) {
    const int nSide = 16 * nFrame;
    Canvas sheet(nSide, nSide, Rgba{255, 255, 255, 0});
    std::string sWidths(256, '\0');
    int nAscent = 0, nDescent = 0;
    ctx.pFace->Metrics(nPixelSize, &nAscent, &nDescent);
    // The baseline sits so that ascender and descender both fit in the frame.
    const int nBaseline = std::min(nAscent, nFrame - nDescent);
    for (int n = 0; n < 256; ++n) {
        const uint32_t nCode = CodePointOf(n);
        if (!nCode) continue;
        const FontFace::Glyph g = ctx.pFace->Render(nCode, nPixelSize);
        if (!g.bHasGlyph) continue;
        sWidths[static_cast<size_t>(n)] = static_cast<char>(std::clamp(g.nAdvance, 1, nFrame));
        const int nFrameLeft = (n % 16) * nFrame;
        const int nFrameTop = nSide - (n / 16) * nFrame;  // exclusive upper edge, counted from the bottom
        const int nLeft = std::max(g.nLeft, 0);
        for (int r = 0; r < g.nRows; ++r)
            for (int i = 0; i < g.nWidth; ++i) {
                const int x = nLeft + i;
                const int yFromTop = nBaseline - g.nTop + r;
                if (x >= nFrame || yFromTop < 0 || yFromTop >= nFrame) continue;
                const uint8_t nCover = g.aCoverage[static_cast<size_t>(r) * g.nWidth + i];
                const int px = nFrameLeft + x, py = nFrameTop - 1 - yFromTop;
                if (nCover > sheet.At(px, py).a) sheet.Set(px, py, Rgba{255, 255, 255, nCover});
            }
    }
    if (!sheet.SaveTga(ctx.Path("gui/" + sName + ".tga"), true)) return Fail("gui/" + sName + ".tga");
    if (!WriteFile(ctx.Path("gui/" + sName + ".fnt"), sWidths)) return Fail("gui/" + sName + ".fnt");
    return true;
}

}  // namespace

bool WriteFonts(const Context& ctx) {
    return WriteFont(ctx, "tessivar_256", 16, 12) && WriteFont(ctx, "tessivar_512", 32, 24);
}

}  // namespace datagen
