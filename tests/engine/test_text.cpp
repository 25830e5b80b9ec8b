// Bitmap-font text: line layout, line widths, font files good and damaged, and drawing into a real
// OpenGL display read back from the back buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_text.h"
#include "engine/render/vx_tga.h"
#include "tests/common/test_util.h"
#include "tests/engine/test_render_fixture.h"

namespace {

// One character and where the layout put it.
struct Placed {
    char c;
    float x, y;
};

// Matches the layout callback; returning 1 lets the layout go on, while another value stops it and
// is passed back, as the failing-draw test shows.
int Record(void* pUser, uint8_t nChar, const CVector2& position) {
    static_cast<std::vector<Placed>*>(pUser)->push_back({static_cast<char>(nChar), position.x, position.y});
    return 1;
}

// Every character 8 pixels wide except the line feed (0), 'w' (12) and code 200 (20).
struct Widths {
    // Width of each character code in pixels, before scaling.
    uint8_t a[256];
    Widths() {
        for (uint8_t& w : a) w = 8;
        a['\n'] = 0;
        a['w'] = 12;
        a[200] = 20;
    }
};

// Runs the layout and turns each placement into "c(x,y)" with coordinates cut to int, so a whole
// table case is one string compare.
std::string Layout(const VX_TEXT_LAYOUT_TYPE& layout, const CVector2& origin, const char* szText) {
    std::vector<Placed> placed;
    EXPECT_EQ(P_LayoutText(&layout, origin, szText, Record, &placed), 1);
    std::string s;
    for (const Placed& p : placed) {
        s += p.c;
        s += "(" + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)) + ")";
    }
    return s;
}

}  // namespace

// ----- Layout -----

TEST(TextLayout, Table) {
    // Static so the table is built once for the whole test.
    static const Widths widths;
    struct Case {
        const char* szWhat;
        const char* szText;
        float fScale;
        float fRowSpacing;
        CVector2 bounds;
        CVector2 offset;
        bool bWrap;
        const char* szPlaced;
    };
    const CVector2 none(0.0f, 0.0f);
    const CVector2 box(64.0f, 64.0f);
    // Rows move down by frame height times scale when row spacing is 0 (-16, or -32 at scale 2),
    // but by the row spacing itself otherwise (-1 for spacing 1). In the 24-wide box b at 8
    // reaches 24 with its 16-pixel frame and fits; c at 16 would reach 32, so it is dropped and d
    // starts the next row. With a height of 32 only the first row is placed.
    const Case cases[] = {
        {"one row", "abw", 1, 0, box, none, true, "a(0,0)b(8,0)w(16,0)"},
        {"line feeds start rows of frame height", "ab\ncd", 1, 0, box, none, true, "a(0,0)b(8,0)c(0,-16)d(8,-16)"},
        {"row spacing 1", "a\nb", 1, 1, box, none, true, "a(0,0)b(0,-1)"},
        {"scale 2 doubles advance and row", "ab\nc", 2, 0, {64, 96}, none, true, "a(0,0)b(16,0)c(0,-32)"},
        {"code above 127 has its own width", "\xc8" "a", 1, 0, box, none, true, "\xc8(0,0)a(20,0)"},
        {"the glyph crossing the edge is on no row", "abcd", 1, 0, {24, 64}, none, true, "a(0,0)b(8,0)d(0,-16)"},
        {"without wrapping the row is cut", "abcd\nef", 1, 0, {24, 64}, none, false, "a(0,0)b(8,0)e(0,-16)f(8,-16)"},
        {"cut without line feed ends the text", "abcdef", 1, 0, {24, 64}, none, false, "a(0,0)b(8,0)"},
        {"rows stop at the bottom", "a\nb\nc", 1, 0, {64, 32}, none, true, "a(0,0)"},
        {"wrapped rows stop at the bottom", "abcdefgh", 1, 0, {24, 32}, none, true, "a(0,0)b(8,0)"},
        {"the shadow offset narrows the box", "ab", 1, 0, {16, 64}, {0.01f, -0.01f}, true, "a(0,0)"},
        {"empty text", "", 1, 0, box, none, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Fields in order: width table, frame size 16, scale, row spacing, bounds, shadow offset,
        // wrap.
        const VX_TEXT_LAYOUT_TYPE layout = {widths.a, 16.0f, c.fScale, c.fRowSpacing, c.bounds, c.offset, c.bWrap};
        EXPECT_EQ(Layout(layout, CVector2(0, 0), c.szText), c.szPlaced);
    }
    const VX_TEXT_LAYOUT_TYPE layout = {widths.a, 16.0f, 1.0f, 0.0f, box, none, true};
    // The origin shifts every placement; the second row is 16 below, at 200 - 16 = 184.
    EXPECT_EQ(Layout(layout, CVector2(100, 200), "a\nb"), "a(100,200)b(100,184)");
}

TEST(TextLayout, BadInputAndFailingDraws) {
    static const Widths widths;
    VX_TEXT_LAYOUT_TYPE layout = {widths.a, 16.0f, 1.0f, 0.0f, {0.0f, 10.0f}, {0.0f, 0.0f}, true};
    std::vector<Placed> placed;
    // Zero width, negative height, null text and null layout each return 3 without calling the
    // callback.
    EXPECT_EQ(P_LayoutText(&layout, CVector2(0, 0), "a", Record, &placed), 3);
    layout.bounds = CVector2(10.0f, -1.0f);
    EXPECT_EQ(P_LayoutText(&layout, CVector2(0, 0), "a", Record, &placed), 3);
    layout.bounds = CVector2(64.0f, 64.0f);
    EXPECT_EQ(P_LayoutText(&layout, CVector2(0, 0), nullptr, Record, &placed), 3);
    EXPECT_EQ(P_LayoutText(nullptr, CVector2(0, 0), "a", Record, &placed), 3);
    EXPECT_TRUE(placed.empty());

    int nCalls = 0;
    // Returns 21 on its second call; the layout stops there and hands back 21, so c and d are
    // never placed.
    auto fail = [](void* pUser, uint8_t, const CVector2&) {
        return ++*static_cast<int*>(pUser) == 2 ? 21 : 1;
    };
    EXPECT_EQ(P_LayoutText(&layout, CVector2(0, 0), "abcd", fail, &nCalls), 21);
    EXPECT_EQ(nCalls, 2);
}

TEST(TextBasics, NewTextHasNoFont) {
    CText text;
    EXPECT_FALSE(text.IsFontLoaded());
    EXPECT_EQ(text.GetSprite(), nullptr);
    EXPECT_EQ(text.GetTextBounds().x, 10.0f);
    EXPECT_EQ(text.GetTextScale(), 1.0f);
    EXPECT_EQ(text.GetRowSpacing(), 1.0f);
    EXPECT_TRUE(text.GetTextWrap());
    EXPECT_FALSE(text.GetShadow());
    EXPECT_EQ(text.GetShadowInc().x, 0.01f);
    EXPECT_EQ(text.GetShadowInc().y, -0.01f);
    EXPECT_EQ(text.GetColor().g, 1.0f);
    EXPECT_EQ(text.GetShadowColor().a, 1.0f);
    // Without a font, drawing returns 3 and measuring gives 0.
    EXPECT_EQ(text.Draw2D(CVector2(0, 0), "a"), 3);
    EXPECT_EQ(text.MeasureTextLine("abc"), 0.0f);
    // A null sheet or width path returns 3.
    EXPECT_EQ(text.LoadFont(nullptr, "w", 16, nullptr, nullptr), 3);
    EXPECT_EQ(text.LoadFont("s", nullptr, 16, nullptr, nullptr), 3);
    text.SetOpacity(0.5f);
    // Opacity is kept as the alpha of the text colour.
    EXPECT_EQ(text.GetColor().a, 0.5f);
}

// ----- Fonts under a display -----

namespace {

// A font sheet of w x h pixels: every glyph a white square with full alpha.
CImage WhiteSheet(uint16_t w, uint16_t h) {
    // All bytes 0xFF: every glyph opaque white.
    const std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4, 0xFF);
    CImage image;
    EXPECT_EQ(image.Create(w, h, 32, VX_IMAGE_FMT_RGBA, bytes.data()), 1);
    return image;
}

// A font sheet of 16 x 16 glyphs of 16 pixels, glyph n in column n % 16 and row n / 16 counted from the
// picture's top, whose glyphs differ: every glyph is clear but 'a' (a full square) and 'b' (its upper
// half only), so a read back shows which glyph a character drew and which way up.
CImage MarkedSheet() {
    constexpr int kSize = 256;
    std::vector<uint8_t> bytes(static_cast<size_t>(kSize) * kSize * 4, 0);
    auto fill = [&](int nGlyph, int nRows) {
        // Top-left pixel of the glyph; e.g. 'a' (code 97) is column 1, row 6, so x0 = 16, y0 = 96.
        const int x0 = (nGlyph % 16) * 16, y0 = (nGlyph / 16) * 16;
        for (int y = y0; y < y0 + nRows; ++y) {
            const size_t nStored = static_cast<size_t>(kSize - 1 - y);  // pictures are stored bottom row first
            for (int x = x0; x < x0 + 16; ++x)
                for (int i = 0; i < 4; ++i) bytes[(nStored * kSize + static_cast<size_t>(x)) * 4 + i] = 0xFF;
        }
    };
    fill('a', 16);
    // Only the first 8 rows from the glyph's top are filled, so 'b' shows its upper half when
    // drawn upright.
    fill('b', 8);
    CImage image;
    EXPECT_EQ(image.Create(kSize, kSize, 32, VX_IMAGE_FMT_RGBA, bytes.data()), 1);
    return image;
}

class TextTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_EQ(Create(), 1);
        G_SetDrawRenderer(m_pRenderer.get());
        m_sSheet = m_Dir.File("font.tga");
        const CImage sheet = WhiteSheet(256, 256);
        ASSERT_EQ(G_SaveTGA(m_sSheet.c_str(), &sheet), 1);
        // 300 bytes of width 8: a width file longer than 256 bytes loads, while the 255-byte one
        // in DamagedFontFiles fails.
        std::string widths(300, '\x08');
        widths['a'] = 8;
        widths['b'] = 9;
        widths['\n'] = 0;
        widths[200] = 17;
        widths[255] = 5;  // the 256th byte
        m_sWidths = m_Dir.File("font.dat");
        ASSERT_TRUE(vxtest::WriteFileBytes(m_sWidths, widths));
    }
    void TearDown() override {
        G_SetDrawRenderer(nullptr);
        m_Pool.Destroy();
        RenderTest::TearDown();
    }
    // Loads the sheet with 16-pixel frames and the width file written in SetUp.
    int Load(CText& text) { return text.LoadFont(m_sSheet.c_str(), m_sWidths.c_str(), 16, m_pRenderer.get(), &m_Pool); }
    void ClearScreen() {
        m_pRenderer->ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        m_pRenderer->Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH);
    }

    vxtest::TempDir m_Dir;
    CTexturePool m_Pool{8};
    std::string m_sSheet;
    std::string m_sWidths;
};

}  // namespace

TEST_F(TextTest, LoadFontAndMeasure) {
    CText text;
    ASSERT_EQ(Load(text), 1);
    EXPECT_TRUE(text.IsFontLoaded());
    ASSERT_NE(text.GetSprite(), nullptr);
    // 256 / 16 = 16 columns and rows, one frame for each character code.
    EXPECT_EQ(text.GetSprite()->GetFrameCount(), 256u);
    EXPECT_FALSE(text.GetSprite()->IsBillboarding());
    EXPECT_EQ(text.GetWidths()[255], 5);
    EXPECT_EQ(text.GetWidths()[200], 17);

    text.SetTextScale(2.0f);
    // Only the first line counts: ('a' 8 + 'b' 9) * scale 2 = 34; code 200 alone is 17 * 2 = 34.
    EXPECT_EQ(text.MeasureTextLine("ab\ncd"), 34.0f);
    EXPECT_EQ(text.MeasureTextLine("\xc8"), 34.0f);
    EXPECT_EQ(text.MeasureTextLine(""), 0.0f);
    EXPECT_EQ(text.MeasureTextLine(nullptr), 0.0f);
    text.SetTextScale(1.0f);
    EXPECT_EQ(text.MeasureTextLine("aaa"), 24.0f);

    // Loading again reuses the sheet's object and its pool slot.
    CSprite* pSprite = text.GetSprite();
    ASSERT_EQ(Load(text), 1);
    EXPECT_EQ(text.GetSprite(), pSprite);
    text.Destroy();
    EXPECT_FALSE(text.IsFontLoaded());
    EXPECT_EQ(text.GetSprite(), nullptr);
}

TEST_F(TextTest, DamagedFontFiles) {
    const std::string sShortWidths = m_Dir.File("short.dat");
    ASSERT_TRUE(vxtest::WriteFileBytes(sShortWidths, std::string(255, '\x08')));
    const std::string sEmptyWidths = m_Dir.File("empty.dat");
    ASSERT_TRUE(vxtest::WriteFileBytes(sEmptyWidths, ""));
    const std::string sBadSheet = m_Dir.File("bad.tga");
    ASSERT_TRUE(vxtest::WriteFileBytes(sBadSheet, std::string("\0\1\1\0", 4)));
    const std::string sMissing = m_Dir.File("missing");
    // Sheets that are textures but not 256 frames of 16 pixels, and one that is no texture (not square).
    const CImage large = WhiteSheet(512, 512), wide = WhiteSheet(512, 256);
    const std::string sLarge = m_Dir.File("large.tga"), sWide = m_Dir.File("wide.tga");
    ASSERT_EQ(G_SaveTGA(sLarge.c_str(), &large), 1);
    ASSERT_EQ(G_SaveTGA(sWide.c_str(), &wide), 1);

    struct Case {
        const char* szWhat;
        std::string sSheet;
        std::string sWidths;
        uint16_t nSize;
        int nResult;
    };
    // A 32-pixel frame gives 8 x 8 = 64 frames and a 512 sheet 32 x 32 = 1024, so both fail with
    // 25 like the short and empty width files; the non-square sheet and size 24 give 27; absent
    // files give 23.
    const Case cases[] = {
        {"255-byte width file", m_sSheet, sShortWidths, 16, 25},
        {"empty width file", m_sSheet, sEmptyWidths, 16, 25},
        {"missing width file", m_sSheet, sMissing, 16, 23},
        {"64 frames", m_sSheet, m_sWidths, 32, 25},
        {"1024 frames (512 x 512 sheet)", sLarge, m_sWidths, 16, 25},
        {"512 x 256 sheet", sWide, m_sWidths, 16, 27},
        {"damaged sheet", sBadSheet, m_sWidths, 16, 25},
        {"missing sheet", sMissing, m_sWidths, 16, 23},
        {"frame size 24", m_sSheet, m_sWidths, 24, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CText text;
        EXPECT_EQ(text.LoadFont(c.sSheet.c_str(), c.sWidths.c_str(), c.nSize, m_pRenderer.get(), &m_Pool), c.nResult);
        EXPECT_FALSE(text.IsFontLoaded());
        // After any failure drawing is refused with 3.
        EXPECT_EQ(text.Draw2D(CVector2(0, 0), "a"), 3);
    }

    // A failed reload keeps the font loaded.
    CText text;
    ASSERT_EQ(Load(text), 1);
    // A failed reload leaves the earlier font in place.
    EXPECT_EQ(text.LoadFont(m_sSheet.c_str(), sShortWidths.c_str(), 16, m_pRenderer.get(), &m_Pool), 25);
    EXPECT_TRUE(text.IsFontLoaded());
}

TEST_F(TextTest, DrawsGlyphsAndShadows) {
    CText text;
    ASSERT_EQ(Load(text), 1);
    text.SetTextBounds(CVector2(200, 200));
    text.SetColorBlend(true);
    text.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    // Row spacing 0 steps rows by the 16-pixel frame height, as in the layout table.
    text.SetRowSpacing(0.0f);

    ClearScreen();
    // The white glyphs take the red text colour because colour blending is on.
    ASSERT_EQ(text.Draw2D(CVector2(20, 100), "ab\na"), 1);
    uint8_t rgba[4];
    // Glyph 'a' covers 20..36 x 100..116; 'b' starts 8 pixels on; the second row 16 pixels lower.
    ReadPixel(22, 102, rgba);
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
    // 'b' starts at 28 after 'a''s width of 8, covering 28..44.
    ReadPixel(40, 102, rgba);
    EXPECT_EQ(rgba[0], 255);
    // The second row spans 84..100.
    ReadPixel(22, 90, rgba);
    EXPECT_EQ(rgba[0], 255);
    ReadPixel(50, 90, rgba);  // nothing after the second row's 'a'
    EXPECT_EQ(rgba[0], 0);
    ReadPixel(22, 120, rgba);  // above the first row
    EXPECT_EQ(rgba[0], 0);

    // Shadow in blue at the text's opacity, drawn before each glyph and offset by (6, -6).
    text.SetShadow(true);
    // The shadow of 'a' covers 26..42 x 94..110, so (40, 96) is shadow only and (22, 112) glyph
    // only; both at half opacity over black read about 128.
    text.SetShadowInc(CVector2(6, -6));
    text.SetShadowColor(0.0f, 0.0f, 1.0f, 1.0f);
    text.SetOpacity(0.5f);
    ClearScreen();
    ASSERT_EQ(text.Draw2D(CVector2(20, 100), "a"), 1);
    ReadPixel(40, 96, rgba);  // shadow only
    EXPECT_EQ(rgba[0], 0);
    EXPECT_NEAR(rgba[2], 128, 3);
    ReadPixel(22, 112, rgba);  // glyph only
    EXPECT_NEAR(rgba[0], 128, 3);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(text.GetColor().r, 1.0f);  // the text colour is restored after each shadow
    EXPECT_EQ(text.GetColor().a, 0.5f);

    // Zero width and null text are refused with 3.
    text.SetTextBounds(CVector2(0, 10));
    EXPECT_EQ(text.Draw2D(CVector2(20, 100), "a"), 3);
    EXPECT_EQ(text.Draw2D(CVector2(20, 100), nullptr), 3);
}

TEST_F(TextTest, RecorderSeesTheTextWithItsStyleInsteadOfGlyphs) {
    CText text;
    ASSERT_EQ(Load(text), 1);
    text.SetTextBounds(CVector2(300, 200));
    text.SetTextScale(2.0f);
    text.SetRowSpacing(24.0f);
    text.SetTextWrap(false);
    text.SetColor(1.0f, 0.5f, 0.0f, 0.75f);
    text.SetShadow(true);
    text.SetShadowInc(CVector2(4, -4));
    text.SetShadowColor(0.0f, 0.0f, 0.5f, 1.0f);
    text.SetColorBlend(true);
    text.SetFilter(true);
    // The text is copied into a std::string during the callback, so the checks below do not rely
    // on the record's pointer later.
    std::vector<VX_DRAW_RECORD_TYPE> records;
    std::vector<std::string> texts;
    struct Sink {
        std::vector<VX_DRAW_RECORD_TYPE>* pRecords;
        std::vector<std::string>* pTexts;
    } sink = {&records, &texts};
    // While a recorder is set, a draw is handed to it as one record instead of reaching the
    // screen.
    G_SetDrawRecorder(
        [](const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
            Sink* p = static_cast<Sink*>(pUser);
            p->pRecords->push_back(*pRecord);
            p->pTexts->push_back(pRecord->szText ? pRecord->szText : "");
        },
        &sink);
    ClearScreen();
    EXPECT_EQ(text.Draw2D(CVector2(20, 100), "ab"), 1);
    text.SetTextBounds(CVector2(0, 10));
    EXPECT_EQ(text.Draw2D(CVector2(20, 100), "a"), 3);  // refused as without the recorder, not recorded
    // Cleared so later draws go to the screen again.
    G_SetDrawRecorder(nullptr, nullptr);

    // The whole string is one record, not one per glyph, and the refused draw added none.
    ASSERT_EQ(records.size(), 1u);
    const VX_DRAW_RECORD_TYPE& r = records[0];
    EXPECT_EQ(r.nKind, VX_DRAW_RECORD_TEXT);
    EXPECT_EQ(r.pText, &text);
    EXPECT_EQ(texts[0], "ab");
    EXPECT_EQ(r.position, CVector3(20, 100, 0));
    // The recorded opacity is the alpha of the text colour, 0.75.
    EXPECT_EQ(r.fOpacity, 0.75f);
    EXPECT_EQ(r.textStyle.fFrameSize, 16.0f);
    EXPECT_EQ(r.textStyle.fScale, 2.0f);
    EXPECT_EQ(r.textStyle.fRowSpacing, 24.0f);
    EXPECT_EQ(r.textStyle.bounds.x, 300.0f);
    EXPECT_EQ(r.textStyle.shadowOffset.y, -4.0f);
    EXPECT_EQ(r.textStyle.color.g, 0.5f);
    EXPECT_EQ(r.textStyle.shadowColor.b, 0.5f);
    // Flags are recorded as integers, 0 for off and 1 for on.
    EXPECT_EQ(r.textStyle.bWrap, 0);
    EXPECT_EQ(r.textStyle.bFilter, 1);
    EXPECT_EQ(r.textStyle.bColorBlend, 1);
    EXPECT_EQ(r.textStyle.bShadow, 1);
    // Nothing reached the screen.
    uint8_t rgba[4];
    ReadPixel(22, 102, rgba);
    EXPECT_EQ(rgba[0], 0);
}

TEST_F(TextTest, EachCharacterDrawsItsOwnGlyph) {
    const CImage sheet = MarkedSheet();
    // Overwrites the sheet SetUp wrote before loading, so this font uses the marked glyphs.
    ASSERT_EQ(G_SaveTGA(m_sSheet.c_str(), &sheet), 1);
    CText text;
    ASSERT_EQ(Load(text), 1);
    text.SetTextBounds(CVector2(200, 200));
    text.SetColorBlend(true);
    text.SetColor(1.0f, 0.0f, 0.0f, 1.0f);
    ClearScreen();
    // 'a' covers x 20..36, 'b' 28..44, the clear 'c' 37..53: x 42 shows 'b', x 50 'c' alone.
    ASSERT_EQ(text.Draw2D(CVector2(20, 100), "abc"), 1);
    // The lower half of 'b' reads clear and the upper half red, so the glyph is drawn upright as
    // well as being the right one.
    struct {
        int x, y;
        uint8_t nRed;
        const char* szWhat;
    } const aPoints[] = {
        {22, 102, 255, "lower part of 'a'"},
        {22, 114, 255, "upper part of 'a'"},
        {42, 112, 255, "upper half of 'b'"},
        {42, 102, 0, "lower half of 'b' is clear"},
        {50, 108, 0, "'c' is clear"},
    };
    uint8_t rgba[4];
    for (const auto& p : aPoints) {
        ReadPixel(p.x, p.y, rgba);
        EXPECT_EQ(rgba[0], p.nRed) << p.szWhat;
    }
}

TEST_F(TextTest, CopyGetsItsOwnSheet) {
    CText text;
    ASSERT_EQ(Load(text), 1);
    text.SetTextScale(3.0f);
    // The copy gets its own sprite object but keeps the scale and width table.
    CText copy(text);
    ASSERT_TRUE(copy.IsFontLoaded());
    ASSERT_NE(copy.GetSprite(), nullptr);
    EXPECT_NE(copy.GetSprite(), text.GetSprite());
    EXPECT_EQ(copy.GetTextScale(), 3.0f);
    EXPECT_EQ(copy.GetWidths()[255], 5);
    // The copy still draws after the original is destroyed, so it does not depend on the
    // original's sheet.
    text.Destroy();
    copy.SetTextBounds(CVector2(100, 100));
    EXPECT_EQ(copy.Draw2D(CVector2(0, 50), "ab"), 1);
    copy.Destroy();
    int nActive = 0;
    // Once both are destroyed every pool slot is free again.
    for (int i = 0; i < m_Pool.GetElementCount(); ++i) nActive += m_Pool.GetTexture(i) ? 1 : 0;
    EXPECT_EQ(nActive, 0);
}
