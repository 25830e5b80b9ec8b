// The interface sheets, the HUD skin, the particle sprites and the plain textures of the game data.
//
// Where a picture lies in a sheet is fixed by the code that samples it (texture coordinates with v from
// the bottom, or sheet pixels counted from the bottom); the art inside is ours: a night-sky palette of
// indigo, violet and gold.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/datagen_files.h"

namespace datagen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCursorMargin = 2;  // clear pixels around the cursor arrow

const Rgba kNight = RgbaOf(0x141838);
const Rgba kIndigo = RgbaOf(0x232a6b);
const Rgba kViolet = RgbaOf(0x4b2c7a);
const Rgba kGold = RgbaOf(0xe0b64e);
const Rgba kPaleGold = RgbaOf(0xfff0b0);
const Rgba kWhite = RgbaOf(0xffffff);
const Rgba kInk = RgbaOf(0x0a0b1c);

// A rectangle of a sheet given by texture coordinates, in pixels.
struct Box {
    float x0, y0, x1, y1;
};
Box FromUV(const Canvas& c, float u0, float u1, float v0, float v1) {
    return Box{u0 * c.Width(), v0 * c.Height(), u1 * c.Width(), v1 * c.Height()};
}
// A rectangle given as sheet pixels x, y (from the bottom), width and height.
Box FromPixels(float x, float y, float w, float h) { return Box{x, y, x + w, y + h}; }

// Text with a dark outline, fitted into the width.
void OutlinedText(const Context& ctx, Canvas& c, const std::string& s, float cx, float y, int nSize, float fMaxWidth,
                  Rgba fill, Rgba outline) {
    while (nSize > 6 && ctx.pFace->Measure(s, nSize) > fMaxWidth) --nSize;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) ctx.pFace->DrawCentred(c, s, cx + dx, y + dy, nSize, outline);
    ctx.pFace->DrawCentred(c, s, cx, y, nSize, fill);
}

// A menu button filling the box less a small margin: plain (indigo with a gold rim) or highlighted
// (brighter, with a glow and pale gold lettering).
void Button(const Context& ctx, Canvas& c, const Box& b, const std::string& sLabel, bool bHighlighted) {
    const float m = 3.0f;
    const float h = b.y1 - b.y0 - 2 * m;
    const float r = std::min(12.0f, h * 0.3f);
    if (bHighlighted) c.FillRoundRect(b.x0 + 1, b.y0 + 1, b.x1 - 1, b.y1 - 1, r + 2, RgbaOf(0xffe27a, 90));
    c.FillRoundRect(b.x0 + m, b.y0 + m, b.x1 - m, b.y1 - m, r, bHighlighted ? RgbaOf(0x4a45a8, 240) : RgbaOf(0x1f2357, 235));
    // A lighter upper half gives the button some relief.
    c.FillRoundRect(b.x0 + m + 3, (b.y0 + b.y1) * 0.5f, b.x1 - m - 3, b.y1 - m - 3, r * 0.7f,
                    bHighlighted ? RgbaOf(0x8c86e8, 70) : RgbaOf(0x5a5fb0, 50));
    c.StrokeRoundRect(b.x0 + m, b.y0 + m, b.x1 - m, b.y1 - m, r, 2.5f, bHighlighted ? kPaleGold : kGold);
    const int nSize = static_cast<int>(h * 0.42f);
    const float fBase = (b.y0 + b.y1) * 0.5f - nSize * 0.36f;
    OutlinedText(ctx, c, sLabel, (b.x0 + b.x1) * 0.5f, fBase, nSize, b.x1 - b.x0 - 4 * m - 8,
                 bHighlighted ? RgbaOf(0xfff4c0) : kWhite, kInk);
}

// A crescent moon: a disc with a second, offset disc of the background cut out of it.
void Crescent(Canvas& c, float cx, float cy, float r, Rgba moon) {
    Canvas shape(c.Width(), c.Height());
    shape.FillCircle(cx, cy, r, moon);
    for (int y = static_cast<int>(cy - r - 2); y <= static_cast<int>(cy + r + 2); ++y)
        for (int x = static_cast<int>(cx - r - 2); x <= static_cast<int>(cx + r + 2); ++x) {
            Rgba p = shape.At(x, y);
            if (!p.a) continue;
            const float d = std::hypot(x + 0.5f - (cx + r * 0.45f), y + 0.5f - (cy + r * 0.2f));
            const float fCut = std::clamp(d - r * 0.85f + 0.5f, 0.0f, 1.0f);
            c.Blend(x, y, p, fCut);
        }
}

bool Save(const Context& ctx, const Canvas& c, const std::string& sName, bool bAlpha) {
    return c.SaveTga(ctx.Path(sName), bAlpha) || Fail(sName);
}

// ----- texts.tga: the title and the buttons --------------------------------------------------------

bool WriteTexts(const Context& ctx) {
    Canvas c(512, 512);
    struct Pair {
        const char* szLabel;
        float u0, u1, v0, v1;      // plain picture
        float hu0, hu1, hv0, hv1;  // highlighted picture
    };
    const Pair aPairs[] = {
        {"Options", 0.0f, 0.25f, 0.875f, 1.0f, 0.0f, 0.25f, 0.75f, 0.875f},
        {"Play", 0.25f, 0.5f, 0.875f, 1.0f, 0.25f, 0.5f, 0.75f, 0.875f},
        {"Quit", 0.5f, 0.75f, 0.875f, 1.0f, 0.5f, 0.75f, 0.75f, 0.875f},
        {"Back", 0.75f, 1.0f, 0.875f, 1.0f, 0.75f, 1.0f, 0.75f, 0.875f},
        {"Audio", 0.0f, 0.25f, 0.625f, 0.75f, 0.0f, 0.25f, 0.5f, 0.625f},
        {"Controls", 0.25f, 0.5f, 0.625f, 0.75f, 0.25f, 0.5f, 0.5f, 0.625f},
        {"Video", 0.5f, 0.75f, 0.625f, 0.75f, 0.5f, 0.75f, 0.5f, 0.625f},
        {"Continue", 0.75f, 1.0f, 0.6375f, 0.75f, 0.75f, 1.0f, 0.5125f, 0.625f},
        {"New Game", 0.0f, 0.25f, 0.375f, 0.5f, 0.25f, 0.5f, 0.375f, 0.5f},
        {"Password", 0.5f, 0.75f, 0.375f, 0.5f, 0.75f, 1.0f, 0.375f, 0.5f},
        {"Restart", 0.0f, 0.2509f, 0.0f, 0.082f, 0.2509f, 0.5018f, 0.0f, 0.082f},
    };
    for (const Pair& p : aPairs) {
        Button(ctx, c, FromUV(c, p.u0, p.u1, p.v0, p.v1), p.szLabel, false);
        Button(ctx, c, FromUV(c, p.hu0, p.hu1, p.hv0, p.hv1), p.szLabel, true);
    }

    // The title: the game's name in gold over a soft violet cloud, with a crescent and a few stars.
    const Box t = FromUV(c, 0.0f, 0.916f, 0.088f, 0.375f);
    const float cx = (t.x0 + t.x1) * 0.5f, cy = (t.y0 + t.y1) * 0.5f;
    for (int i = 0; i < 5; ++i)
        c.Glow(t.x0 + (t.x1 - t.x0) * (0.15f + 0.175f * i), cy + (i % 2 ? 8.0f : -6.0f), 70.0f, RgbaOf(0x6a4bb0, 110));
    Crescent(c, t.x1 - 50, t.y1 - 38, 24, kPaleGold);
    Random random(7);
    for (int i = 0; i < 9; ++i)
        c.Star(random.Range(t.x0 + 12, t.x1 - 12), random.Range(t.y0 + 10, t.y1 - 10), random.Range(4, 8),
               1.6f, 4, 0.0f, kPaleGold);
    OutlinedText(ctx, c, "Somnara", cx, cy - 24, 84, t.x1 - t.x0 - 40, kGold, kInk);
    ctx.pFace->DrawCentred(c, "a dream of Ostrovel", cx, t.y0 + 10, 18, RgbaOf(0xd8d0ff));
    return Save(ctx, c, "gui/texts.tga", true);
}

// ----- border.tga: the frame over the whole screen, and the password digits -----------------------------

bool WriteBorder(const Context& ctx) {
    // 256 pixels square: the frame is soft and wide, so a quarter of the pixels of the screen serve.
    const int n = 256;
    const float k = n / 512.0f;
    Canvas c(n, n);
    // The frame: the upper three quarters of the sheet are stretched over the display; the middle stays clear.
    const Box f{0, n * 0.25f, static_cast<float>(n), static_cast<float>(n)};
    const float fBand = 26.0f * k;
    c.Shade(0, n / 4, n, n, [&](float x, float y) {
        const float d = std::min({x - f.x0, f.x1 - x, y - f.y0, f.y1 - y});
        if (d >= fBand) return Rgba{};
        const float t = d / fBand;
        return Mix(RgbaOf(0x0b0d24, 235), RgbaOf(0x1b1446, 0), t * t);
    });
    c.StrokeRoundRect(f.x0 + 5 * k, f.y0 + 5 * k, f.x1 - 5 * k, f.y1 - 5 * k, 10 * k, 1.5f, kGold);
    c.StrokeRoundRect(f.x0 + 10 * k, f.y0 + 10 * k, f.x1 - 10 * k, f.y1 - 10 * k, 8 * k, 1.0f, RgbaOf(0xa08ad8, 160));
    const float e = 9 * k;
    const float aCorners[4][2] = {{f.x0 + e, f.y0 + e}, {f.x1 - e, f.y0 + e}, {f.x0 + e, f.y1 - e}, {f.x1 - e, f.y1 - e}};
    for (const auto& p : aCorners) {
        c.Glow(p[0], p[1], 14 * k, RgbaOf(0xffe9a0, 160));
        c.Star(p[0], p[1], 11 * k, 3 * k, 4, kPi / 4, kPaleGold);
    }

    // Digits 0-3: a token each, u ranges as the password pictures sample them, v 0.0419-0.1943.
    const float aU[4][2] = {{0.0429f, 0.1953f}, {0.2949f, 0.4472f}, {0.5507f, 0.7031f}, {0.7958f, 0.9482f}};
    const Rgba aColours[4] = {RgbaOf(0x3b6fd6), RgbaOf(0x3aa65a), RgbaOf(0xc8443c), RgbaOf(0xd9a22e)};
    for (int d = 0; d < 4; ++d) {
        const Box b = FromUV(c, aU[d][0], aU[d][1], 0.0419f, 0.1943f);
        const float x = (b.x0 + b.x1) * 0.5f, y = (b.y0 + b.y1) * 0.5f, r = (b.x1 - b.x0) * 0.5f - 0.5f;
        c.FillCircle(x, y, r, kInk);
        c.FillCircle(x, y, r - 1.5f, aColours[d]);
        c.Glow(x - r * 0.3f, y + r * 0.3f, r * 0.7f, RgbaOf(0xffffff, 90));
        c.Ring(x, y, r - 0.5f, 1.5f, kGold);
        OutlinedText(ctx, c, std::string(1, static_cast<char>('0' + d)), x, y - r * 0.45f, static_cast<int>(r * 1.3f),
                     2 * r, kWhite, kInk);
    }
    return Save(ctx, c, "gui/border.tga", true);
}

// ----- scrolling.tga: a night sky that tiles in both directions --------------------------------------

bool WriteScrolling(const Context& ctx) {
    const int n = 256;
    Canvas c(n, n);
    const float w = 2.0f * kPi / n;
    c.Shade(0, 0, n, n, [&](float x, float y) {
        // Whole periods over the side keep the pattern seamless.
        float t = 0.5f + 0.22f * std::sin(w * (x + 2 * y)) + 0.16f * std::sin(w * (3 * x - y) + 1.3f) +
                  0.1f * std::sin(w * (5 * y) + 0.4f) + 0.06f * std::sin(w * (7 * x + 4 * y) + 2.0f);
        return Mix(kNight, kViolet, t * 0.8f);
    });
    Random random(1234);
    for (int i = 0; i < 70; ++i) {
        const float x = random.Range(0, n), y = random.Range(0, n), r = random.Range(0.6f, 1.6f);
        const Rgba star = Mix(kWhite, kPaleGold, random.Unit());
        // Drawn at the wrapped places too, so stars crossing an edge continue on the other side.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                c.FillCircle(x + dx * n, y + dy * n, r, star);
                if (r > 1.3f) c.Glow(x + dx * n, y + dy * n, r * 4, RgbaOf(0xc8c0ff, 70));
            }
    }
    return Save(ctx, c, "gui/scrolling.tga", true);
}

// ----- cursor.tga: an arrow with its tip at the upper left corner -----------------------------------
// The menu samples the picture trilinear with the texture's repeat wrap: a picture that touched its left or
// top edge would come back as a thin line along the right and bottom edge of the drawn square. So the arrow
// keeps a clear margin of kCursorMargin pixels on every side (its tip that far from the corner).

bool WriteCursor(const Context& ctx) {
    Canvas c(32, 32);
    const float m = kCursorMargin;
    // The arrow is concave: drawn as two convex pieces.
    const std::vector<std::pair<float, float>> head = {
        {1 + m, 31 - m}, {1 + m, 9 - m}, {6.5f + m, 14 - m}, {10 + m, 15.5f - m}, {17.5f + m, 15.5f - m}};
    const std::vector<std::pair<float, float>> tail = {
        {6.5f + m, 14 - m}, {10 + m, 5 - m}, {13.5f + m, 6.5f - m}, {10 + m, 15.5f - m}};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            auto shift = [&](std::vector<std::pair<float, float>> p) {
                for (auto& q : p) q = {q.first + dx, q.second + dy};
                return p;
            };
            c.FillPolygon(shift(head), kInk);
            c.FillPolygon(shift(tail), kInk);
        }
    c.FillPolygon(head, kPaleGold);
    c.FillPolygon(tail, kPaleGold);
    return Save(ctx, c, "gui/cursor.tga", true);
}

// ----- controls.tga: check boxes, selector bar, button bars, slider ----------------------------------

void Bar(Canvas& c, const Box& b, Rgba fill, Rgba rim) {
    const float r = (b.y1 - b.y0) * 0.45f;
    c.FillRoundRect(b.x0, b.y0, b.x1, b.y1, r, fill);
    c.FillRoundRect(b.x0 + 3, (b.y0 + b.y1) * 0.5f, b.x1 - 3, b.y1 - 2, r * 0.6f, RgbaOf(0xffffff, 40));
    c.StrokeRoundRect(b.x0, b.y0, b.x1, b.y1, r, 2.0f, rim);
}

bool WriteControls(const Context& ctx) {
    Canvas c(256, 256);
    // Check boxes: checked u 0.0078-0.2178, clear u 0.2265-0.4375, v 0.7822-0.9922.
    for (int i = 0; i < 2; ++i) {
        const Box b = i == 0 ? FromUV(c, 0.0078f, 0.2178f, 0.7822f, 0.9922f) : FromUV(c, 0.2265f, 0.4375f, 0.7822f, 0.9922f);
        c.FillRoundRect(b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2, 8, RgbaOf(0x1f2357, 240));
        c.StrokeRoundRect(b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y1 - 2, 8, 3, kGold);
        if (i == 0) {
            const float w = b.x1 - b.x0, h = b.y1 - b.y0;
            const std::vector<std::pair<float, float>> stroke1 = {{b.x0 + 0.18f * w, b.y0 + 0.52f * h},
                                                                  {b.x0 + 0.3f * w, b.y0 + 0.62f * h},
                                                                  {b.x0 + 0.45f * w, b.y0 + 0.42f * h},
                                                                  {b.x0 + 0.4f * w, b.y0 + 0.2f * h}};
            const std::vector<std::pair<float, float>> stroke2 = {{b.x0 + 0.4f * w, b.y0 + 0.2f * h},
                                                                  {b.x0 + 0.45f * w, b.y0 + 0.42f * h},
                                                                  {b.x0 + 0.85f * w, b.y0 + 0.85f * h},
                                                                  {b.x0 + 0.78f * w, b.y0 + 0.9f * h}};
            c.FillPolygon(stroke1, kPaleGold);
            c.FillPolygon(stroke2, kPaleGold);
        }
    }
    // Selector bar: u 0.0398-0.6874, v 0.4374-0.6093.
    Bar(c, FromUV(c, 0.0398f, 0.6874f, 0.4374f, 0.6093f), RgbaOf(0x161a40, 235), RgbaOf(0x8f86d8));
    // Button bars: u 0.0312-0.6874; plain v 0.0389-0.2186, highlighted v 0.2342-0.4139.
    Bar(c, FromUV(c, 0.0312f, 0.6874f, 0.0389f, 0.2186f), RgbaOf(0x1f2357, 240), kGold);
    Bar(c, FromUV(c, 0.0312f, 0.6874f, 0.2342f, 0.4139f), RgbaOf(0x4a45a8, 245), kPaleGold);
    // Slider track: v 0.6639-0.7733; knob u 0.4921-0.539, v 0.8047-0.9766.
    const Box track = FromUV(c, 0.0312f, 0.6874f, 0.6639f, 0.7733f);
    c.FillRoundRect(track.x0, track.y0 + 6, track.x1, track.y1 - 6, 6, RgbaOf(0x0b0d24, 240));
    c.StrokeRoundRect(track.x0, track.y0 + 6, track.x1, track.y1 - 6, 6, 1.5f, RgbaOf(0x8f86d8));
    const Box knob = FromUV(c, 0.4921f, 0.539f, 0.8047f, 0.9766f);
    c.FillRoundRect(knob.x0, knob.y0, knob.x1, knob.y1, 4, kGold);
    c.FillRoundRect(knob.x0 + 2, (knob.y0 + knob.y1) * 0.5f, knob.x1 - 2, knob.y1 - 2, 2, RgbaOf(0xffffff, 90));
    return Save(ctx, c, "gui/controls.tga", true);
}

// ----- company.tga: the splash picture ------------------------------------------------------------

bool WriteCompany(const Context& ctx) {
    const int n = 256;
    Canvas c(n, n);
    c.Shade(0, 0, n, n, [&](float x, float y) {
        const float d = std::hypot(x - n * 0.5f, y - n * 0.5f) / (n * 0.72f);
        return Mix(RgbaOf(0x2c2470), kNight, d);
    });
    c.Glow(n * 0.5f, n * 0.56f, 90, RgbaOf(0x8a78e0, 90));
    Crescent(c, n * 0.5f, n * 0.56f, 58, kPaleGold);
    Random random(99);
    for (int i = 0; i < 24; ++i) {
        const float x = random.Range(12, n - 12.0f), y = random.Range(12, n - 12.0f);
        if (std::hypot(x - n * 0.5f, y - n * 0.56f) < 70) continue;
        c.Star(x, y, random.Range(2, 6), 1.2f, 4, 0, Mix(kWhite, kPaleGold, random.Unit()));
    }
    // Three soft clouds along the bottom.
    for (int i = 0; i < 3; ++i) c.Glow(n * (0.25f + 0.25f * i), n * 0.16f, 60, RgbaOf(0x6d5fb5, 150));
    return Save(ctx, c, "gui/company.tga", true);
}

// ----- hud_skin.tga --------------------------------------------------------------------------------

void Panel(Canvas& c, const Box& b, float fRadius) {
    c.FillRoundRect(b.x0, b.y0, b.x1, b.y1, fRadius, RgbaOf(0x161a40, 225));
    c.StrokeRoundRect(b.x0, b.y0, b.x1, b.y1, fRadius, 2.0f, kGold);
}

void Heart(Canvas& c, float x, float y, float s, Rgba colour) {
    c.FillCircle(x - s * 0.25f, y + s * 0.12f, s * 0.27f, colour);
    c.FillCircle(x + s * 0.25f, y + s * 0.12f, s * 0.27f, colour);
    c.FillPolygon({{x - s * 0.5f, y + 0.08f * s}, {x, y - 0.45f * s}, {x + s * 0.5f, y + 0.08f * s}}, colour);
}

void Key(Canvas& c, float x, float y, float s, Rgba colour) {
    c.Ring(x - s * 0.25f, y, s * 0.22f, s * 0.09f, colour);
    c.FillRect(x - s * 0.05f, y - s * 0.05f, x + s * 0.45f, y + s * 0.05f, colour);
    c.FillRect(x + s * 0.3f, y - s * 0.2f, x + s * 0.38f, y, colour);
}

bool WriteHud(const Context& ctx) {
    Canvas c(512, 512);
    // Bottom bar (0, 473, 512, 39) with the troughs the health, weapon and sunstone pictures sit in.
    const Box bar = FromPixels(0, 473, 512, 39);
    Panel(c, Box{bar.x0 + 1, bar.y0 + 1, bar.x1 - 1, bar.y1 - 1}, 12);
    c.FillRoundRect(90, 512 - 30, 420, 512 - 18, 4, RgbaOf(0x05060f, 230));
    c.Ring(60.5f, 512 - 19.5f, 17, 2, RgbaOf(0x8f86d8));
    c.Ring(451, 512 - 19.5f, 17, 2, RgbaOf(0x8f86d8));
    Heart(c, 78, 512 - 24, 12, RgbaOf(0xd04050));

    // Health (128, 432, 324, 8): red to gold.
    c.Shade(128, 432, 452, 440, [](float x, float y) {
        const Rgba base = Mix(RgbaOf(0xc0283a), RgbaOf(0xf0c040), (x - 128) / 324.0f);
        return y > 437 ? Mix(base, RgbaOf(0xffffff), 0.35f) : base;
    });

    // Weapons (31 x 32 at y 420): mace, magic shot, cannon.
    const Box mace = FromPixels(10, 420, 31, 32);
    c.FillPolygon({{mace.x0 + 4, mace.y0 + 3}, {mace.x0 + 7, mace.y0 + 2}, {mace.x0 + 19, mace.y0 + 19}, {mace.x0 + 16, mace.y0 + 21}},
                  RgbaOf(0x8a5a30));
    c.FillCircle(mace.x0 + 21, mace.y0 + 22, 7, RgbaOf(0xa8b0c0));
    c.Star(mace.x0 + 21, mace.y0 + 22, 10, 5, 6, 0.2f, RgbaOf(0xd0d8e8));
    const Box shot = FromPixels(45, 420, 31, 32);
    for (int i = 0; i < 3; ++i) c.Ring(shot.x0 + 6 + 5 * i, shot.y0 + 6 + 5 * i, 3, 1.3f, RgbaOf(0xc0c8d8));
    c.Glow(shot.x0 + 21, shot.y0 + 22, 10, RgbaOf(0x80c0ff, 220));
    c.FillCircle(shot.x0 + 21, shot.y0 + 22, 5, RgbaOf(0xe0f0ff));
    const Box cannon = FromPixels(80, 420, 31, 32);
    c.FillPolygon({{cannon.x0 + 3, cannon.y0 + 10}, {cannon.x0 + 8, cannon.y0 + 5}, {cannon.x0 + 28, cannon.y0 + 25},
                   {cannon.x0 + 23, cannon.y0 + 30}},
                  RgbaOf(0x50586a));
    c.FillCircle(cannon.x0 + 10, cannon.y0 + 9, 6, RgbaOf(0x6a4a2a));
    c.Ring(cannon.x0 + 25.5f, cannon.y0 + 27.5f, 3.5f, 1.5f, RgbaOf(0xa0a8b8));

    // Sunstone pieces 1-4 (quarters of a sun disc) and the whole stone.
    for (int n = 0; n < 4; ++n) {
        const Box b = FromPixels(171.0f + 36 * n, 346, 32, 32);
        const float cx = (n == 0 || n == 3) ? b.x1 - 2 : b.x0 + 2, cy = (n < 2) ? b.y0 + 2 : b.y1 - 2;
        Canvas piece(512, 512);
        piece.FillCircle(cx, cy, 27, RgbaOf(0xf0a020));
        piece.FillCircle(cx, cy, 17, RgbaOf(0xffd860));
        for (int y = static_cast<int>(b.y0); y < static_cast<int>(b.y1); ++y)
            for (int x = static_cast<int>(b.x0); x < static_cast<int>(b.x1); ++x) {
                const Rgba p = piece.At(x, y);
                if (p.a) c.Blend(x, y, p);
            }
    }
    const Box sun = FromPixels(315, 346, 32, 32);
    c.Star(sun.x0 + 16, sun.y0 + 16, 15.5f, 9, 12, 0, RgbaOf(0xf0a020));
    c.FillCircle(sun.x0 + 16, sun.y0 + 16, 10, RgbaOf(0xffd860));

    // Counter panel (9, 309, 136, 102): lives, stars and keys, then four power-up slots.
    const Box counter = FromPixels(9, 309, 136, 102);
    Panel(c, Box{counter.x0 + 1, counter.y0 + 1, counter.x1 - 1, counter.y1 - 1}, 10);
    Heart(c, counter.x0 + 20, counter.y1 - 21, 14, RgbaOf(0xd04050));
    c.Star(counter.x0 + 20, counter.y1 - 41, 8, 3.5f, 5, kPi / 2, kGold);
    Key(c, counter.x0 + 22, counter.y1 - 61, 18, RgbaOf(0xd8d0a0));
    const float aSlots[4][2] = {{12, 15}, {38, 17}, {64, 26}, {98, 26}};
    for (const auto& s : aSlots)
        c.StrokeRoundRect(counter.x0 + s[0] - 2, counter.y1 - 99, counter.x0 + s[0] + s[1] + 2, counter.y1 - 73, 4, 1.0f,
                          RgbaOf(0x8f86d8, 150));

    // Power-ups: lantern, gauntlet, boots, wings.
    const Box lantern = FromPixels(154, 387, 15, 22);
    c.FillRect(lantern.x0 + 5, lantern.y1 - 4, lantern.x0 + 10, lantern.y1, RgbaOf(0x705030));
    c.FillRoundRect(lantern.x0 + 1, lantern.y0 + 2, lantern.x1 - 1, lantern.y1 - 4, 3, RgbaOf(0xa08040));
    c.FillRoundRect(lantern.x0 + 3, lantern.y0 + 4, lantern.x1 - 3, lantern.y1 - 6, 2, RgbaOf(0xffe080));
    const Box gauntlet = FromPixels(178, 387, 17, 20);
    c.FillRoundRect(gauntlet.x0 + 2, gauntlet.y0, gauntlet.x1 - 2, gauntlet.y0 + 9, 2, RgbaOf(0x8090a8));
    c.FillRoundRect(gauntlet.x0 + 1, gauntlet.y0 + 8, gauntlet.x1 - 1, gauntlet.y1, 4, RgbaOf(0xb0c0d8));
    const Box boots = FromPixels(203, 387, 26, 20);
    c.FillRoundRect(boots.x0 + 3, boots.y0 + 4, boots.x0 + 12, boots.y1, 2, RgbaOf(0x8a5a30));
    c.FillRoundRect(boots.x0 + 3, boots.y0, boots.x1 - 2, boots.y0 + 7, 3, RgbaOf(0x6a4020));
    c.Star(boots.x1 - 6, boots.y1 - 6, 5, 2, 4, 0, kPaleGold);
    const Box wings = FromPixels(235, 387, 26, 20);
    c.FillPolygon({{wings.x0 + 13, wings.y0 + 6}, {wings.x0 + 1, wings.y1 - 1}, {wings.x0 + 3, wings.y0 + 3}}, RgbaOf(0xe0e8ff));
    c.FillPolygon({{wings.x0 + 13, wings.y0 + 6}, {wings.x1 - 3, wings.y0 + 3}, {wings.x1 - 1, wings.y1 - 1}}, RgbaOf(0xe0e8ff));

    // Guide portrait (9, 203, 136, 102): the fairy in a glow.
    const Box portrait = FromPixels(9, 203, 136, 102);
    Panel(c, Box{portrait.x0 + 1, portrait.y0 + 1, portrait.x1 - 1, portrait.y1 - 1}, 10);
    const float px = (portrait.x0 + portrait.x1) * 0.5f, py = (portrait.y0 + portrait.y1) * 0.5f;
    c.Glow(px, py, 48, RgbaOf(0xa0e0ff, 180));
    c.FillPolygon({{px, py}, {px - 40, py + 30}, {px - 34, py - 8}}, RgbaOf(0xd8f0ff, 200));
    c.FillPolygon({{px, py}, {px + 34, py - 8}, {px + 40, py + 30}}, RgbaOf(0xd8f0ff, 200));
    c.FillCircle(px, py + 14, 12, RgbaOf(0xffe0c8));
    c.FillRoundRect(px - 8, py - 28, px + 8, py + 3, 6, RgbaOf(0x70c8a0));
    c.FillCircle(px - 4, py + 15, 1.6f, kInk);
    c.FillCircle(px + 4, py + 15, 1.6f, kInk);

    // Guide call (169, 266, 57, 39): a speech bubble with an exclamation mark.
    const Box call = FromPixels(169, 266, 57, 39);
    c.FillPolygon({{call.x0 + 12, call.y0 + 10}, {call.x0 + 6, call.y0 + 1}, {call.x0 + 22, call.y0 + 10}}, kPaleGold);
    c.FillRoundRect(call.x0 + 2, call.y0 + 8, call.x1 - 2, call.y1 - 2, 10, kPaleGold);
    c.FillRoundRect(call.x0 + 26.5f, call.y0 + 19, call.x0 + 30.5f, call.y1 - 6, 2, kInk);
    c.FillCircle(call.x0 + 28.5f, call.y0 + 14, 2.2f, kInk);

    // Story pictures: the village at night, the nightmares, the demon, the keeper of dreams.
    const Box aStory[4] = {FromPixels(143, 102, 128, 100), FromPixels(143, 9, 128, 93), FromPixels(277, 102, 128, 100),
                           FromPixels(277, 9, 128, 93)};
    const Rgba aSky[4] = {RgbaOf(0x1a2060), RgbaOf(0x2a1030), RgbaOf(0x300a10), RgbaOf(0x202a70)};
    for (int n = 0; n < 4; ++n) {
        const Box& b = aStory[n];
        c.Shade(static_cast<int>(b.x0), static_cast<int>(b.y0), static_cast<int>(b.x1), static_cast<int>(b.y1),
                [&](float, float y) { return Mix(RgbaOf(0x05060f), aSky[n], (y - b.y0) / (b.y1 - b.y0)); });
        c.StrokeRoundRect(b.x0, b.y0, b.x1, b.y1, 2, 1.5f, kGold);
    }
    {  // Village: houses with lit windows under a crescent.
        const Box& b = aStory[0];
        Crescent(c, b.x1 - 25, b.y1 - 25, 12, kPaleGold);
        for (int i = 0; i < 4; ++i) {
            const float x = b.x0 + 10 + 29 * i, h = 22.0f + 8 * (i % 2);
            c.FillRect(x, b.y0 + 2, x + 24, b.y0 + 2 + h, RgbaOf(0x2a2438));
            c.FillPolygon({{x - 3, b.y0 + 2 + h}, {x + 12, b.y0 + 14 + h}, {x + 27, b.y0 + 2 + h}}, RgbaOf(0x3a2a48));
            c.FillRect(x + 8, b.y0 + 10, x + 15, b.y0 + 17, RgbaOf(0xffd070));
        }
    }
    {  // Nightmares: dark swirls.
        const Box& b = aStory[1];
        const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
        for (int i = 0; i < 40; ++i) {
            const float a = i * 0.45f, r = 3.0f + i * 1.0f;
            c.FillCircle(cx + r * std::cos(a), cy + r * std::sin(a) * 0.8f, 2.0f + i * 0.08f, RgbaOf(0x8040a0, 200));
        }
    }
    {  // The demon: red eyes and horns in the dark.
        const Box& b = aStory[2];
        const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
        c.FillCircle(cx, cy, 30, RgbaOf(0x120408));
        c.FillPolygon({{cx - 24, cy + 14}, {cx - 34, cy + 44}, {cx - 12, cy + 24}}, RgbaOf(0x120408));
        c.FillPolygon({{cx + 24, cy + 14}, {cx + 12, cy + 24}, {cx + 34, cy + 44}}, RgbaOf(0x120408));
        c.Glow(cx - 11, cy + 4, 9, RgbaOf(0xff3020, 230));
        c.Glow(cx + 11, cy + 4, 9, RgbaOf(0xff3020, 230));
    }
    {  // The keeper of dreams: a figure on a moon.
        const Box& b = aStory[3];
        const float cx = (b.x0 + b.x1) * 0.5f, cy = (b.y0 + b.y1) * 0.5f;
        c.Glow(cx, cy, 44, RgbaOf(0xc0d0ff, 120));
        Crescent(c, cx, cy - 6, 26, kPaleGold);
        c.FillCircle(cx - 6, cy + 28, 5, RgbaOf(0xffe0c8));
        c.FillRoundRect(cx - 11, cy + 8, cx - 1, cy + 24, 4, RgbaOf(0x6a5ad0));
    }
    return Save(ctx, c, "gui/hud_skin.tga", true);
}

// ----- particle sprites ------------------------------------------------------------------------------

bool WriteParticles(const Context& ctx) {
    const int n = 64;
    const float m = n * 0.5f;
    Canvas twinkle(n, n, Rgba{255, 255, 255, 0});
    twinkle.Glow(m, m, 20, RgbaOf(0xffffff, 160));
    twinkle.Star(m, m, 30, 4, 4, 0, kWhite);
    twinkle.Star(m, m, 16, 3, 4, kPi / 4, kWhite);

    Canvas gradient(n, n);
    gradient.Shade(0, 0, n, n, [&](float x, float y) {
        const float t = std::max(0.0f, 1.0f - std::hypot(x - m, y - m) / m);
        return Rgba{255, 255, 255, static_cast<uint8_t>(std::lround(255 * t * t))};
    });

    Canvas bubble(n, n, Rgba{200, 230, 255, 0});
    bubble.FillCircle(m, m, 28, RgbaOf(0xb0d8ff, 40));
    bubble.Ring(m, m, 29, 3, RgbaOf(0xd8f0ff, 220));
    bubble.Glow(m - 10, m + 10, 9, RgbaOf(0xffffff, 240));

    Canvas fire(n, n, Rgba{255, 160, 40, 0});
    Random random(5);
    fire.Shade(0, 0, n, n, [&](float x, float y) {
        const float d = std::hypot(x - m, y - m) / m;
        const float a = std::atan2(y - m, x - m);
        const float edge = 0.8f + 0.12f * std::sin(5 * a) + 0.06f * std::sin(11 * a + 1.0f);
        const float t = std::max(0.0f, 1.0f - d / edge);
        const Rgba c = Mix(RgbaOf(0xd03010), RgbaOf(0xfff0a0), t * 1.4f);
        return Rgba{c.r, c.g, c.b, static_cast<uint8_t>(std::lround(255 * std::min(1.0f, t * 2.0f)))};
    });

    Canvas snow(n, n, Rgba{255, 255, 255, 0});
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3, ca = std::cos(a), sa = std::sin(a);
        auto arm = [&](float r0, float r1, float w) {
            snow.FillPolygon({{m + r0 * ca - w * sa, m + r0 * sa + w * ca},
                              {m + r1 * ca - w * sa, m + r1 * sa + w * ca},
                              {m + r1 * ca + w * sa, m + r1 * sa - w * ca},
                              {m + r0 * ca + w * sa, m + r0 * sa - w * ca}},
                             kWhite);
        };
        arm(0, 29, 1.6f);
        for (float r : {14.0f, 21.0f})
            for (float s : {-1.0f, 1.0f}) {
                const float b = a + s * 0.8f;
                const float x0 = m + r * ca, y0 = m + r * sa, l = 9.0f - (r - 14.0f) * 0.4f;
                snow.FillPolygon({{x0, y0}, {x0 + l * std::cos(b) - 1.2f * std::sin(b), y0 + l * std::sin(b) + 1.2f * std::cos(b)},
                                  {x0 + l * std::cos(b) + 1.2f * std::sin(b), y0 + l * std::sin(b) - 1.2f * std::cos(b)}},
                                 kWhite);
            }
    }
    snow.FillCircle(m, m, 4, kWhite);

    return Save(ctx, twinkle, "gui/twinkle.tga", true) && Save(ctx, gradient, "gui/gradient.tga", true) &&
           Save(ctx, bubble, "gui/airbubble.tga", true) && Save(ctx, fire, "gui/fireball.tga", true) &&
           Save(ctx, snow, "gui/snowflake.tga", true);
}

// ----- textures/ -----------------------------------------------------------------------------------------

bool WriteGameTextures(const Context& ctx) {
    // The default texture: a quiet two-tone check with a lighter rim, opaque.
    Canvas def(64, 64);
    def.Shade(0, 0, 64, 64, [](float x, float y) {
        const bool bOdd = (static_cast<int>(x) / 16 + static_cast<int>(y) / 16) % 2;
        Rgba c = bOdd ? RgbaOf(0x8a8fa8) : RgbaOf(0x6a6f88);
        if (x < 1 || y < 1 || x > 63 || y > 63) c = RgbaOf(0xb0b4c8);
        return c;
    });
    // The cannon shot: a white-hot core in a blue glow.
    Canvas shot(32, 32, Rgba{160, 200, 255, 0});
    shot.Glow(16, 16, 16, RgbaOf(0x60a0ff, 230));
    shot.Glow(16, 16, 9, RgbaOf(0xd0e8ff, 255));
    shot.FillCircle(16, 16, 4, kWhite);
    return Save(ctx, def, "textures/default.tga", false) && Save(ctx, shot, "textures/cannon_shot.tga", true);
}

}  // namespace

bool WritePictures(const Context& ctx) {
    return WriteTexts(ctx) && WriteBorder(ctx) && WriteScrolling(ctx) && WriteCursor(ctx) && WriteControls(ctx) &&
           WriteCompany(ctx) && WriteHud(ctx) && WriteParticles(ctx) && WriteGameTextures(ctx);
}

}  // namespace datagen
