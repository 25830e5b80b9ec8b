// Textures and the texture pool, uploaded into a real OpenGL context (a display window under the test
// display) and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/vx_renderer.h"
#include "engine/render/vx_texture.h"
#include "engine/render/vx_tga.h"
#include "platform/plat_window.h"
#include "tests/common/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// OpenGL queries the tests read textures back with (taken by name: the engine library owns OpenGL).
constexpr uint32_t kTexture1D = 0x0DE0, kTexture2D = 0x0DE1, kTextureBinding2D = 0x8069,
                   kTextureBinding1D = 0x8068, kTextureWidth = 0x1000, kTextureHeight = 0x1001,
                   kTextureInternalFormat = 0x1003, kRGB = 0x1907, kRGBA = 0x1908, kLuminanceAlpha = 0x190A,
                   kLuminance = 0x1909, kUnsignedByte = 0x1401, kPackAlignment = 0x0D05, kMinFilter = 0x2801,
                   kMagFilter = 0x2800;
// Table of OpenGL entry points that the tests call directly to inspect textures. GlDisplay's
// constructor fills each field by name, and the tests reach them only through Gl().
struct GlQueries {
    void (*GetTexImage)(uint32_t target, int level, uint32_t format, uint32_t type, void* pixels);
    void (*GetTexLevelParameteriv)(uint32_t target, int level, uint32_t name, int* value);
    void (*GetTexParameteriv)(uint32_t target, uint32_t name, int* value);
    void (*GetIntegerv)(uint32_t name, int* value);
    void (*PixelStorei)(uint32_t name, int value);
    uint8_t (*IsTexture)(uint32_t name);
    void (*BindTexture)(uint32_t target, uint32_t name);
};

// F is deduced from the field, so the cast gives the looked-up address the field's own signature.
// That signature must match the named OpenGL function, because reinterpret_cast accepts any
// pointer type.
template <typename F>
void Load(F& f, const char* szName) {
    f = reinterpret_cast<F>(G_PlatGLGetProcAddress(szName));
}

// One display window and renderer for every test of the program.
class GlDisplay {
public:
    // The function-local static is built on the first call, in the first test's SetUp. The window,
    // the renderer and the lookups are then shared by every later test until the program exits.
    static GlDisplay& Get() {
        static GlDisplay s;
        return s;
    }
    // Gives null unless DispCreate returned 1. That also covers window creation failing, where
    // m_nResult stays 0. SetUp asserts on this, so tests stop before touching OpenGL without a
    // display.
    CRenderer* Renderer() { return m_nResult == 1 ? &m_Renderer : nullptr; }
    const GlQueries& Gl() const { return m_Gl; }

private:
    // The order matters: the class is registered before the window names it, and the format
    // request is set before the window is created. The entry points are looked up only after
    // DispCreate has run on the window.
    GlDisplay() {
        PLAT_WNDCLASS_TYPE wc = {0, G_PlatDefWindowProc, "TextureTestDisplay", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&wc);
        PLAT_GL_FORMAT_TYPE request = {32, 8, 24, 8, true};
        G_PlatGLSetFormatRequest(&request);
        m_hWnd = G_PlatCreateWindow(0, "TextureTestDisplay", "Textures", WS_OVERLAPPED, 0, 0, 64, 64, nullptr, 0,
                                    nullptr);
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        VX_VIDEO_MODE_TYPE mode = {64, 64, 32, 60, 0, 0};
        // DispCreate is only tried when a window exists. Passing the same handle twice, with null
        // as the last argument, is the whole renderer setup these tests need.
        if (m_hWnd) m_nResult = m_Renderer.DispCreate(m_hWnd, m_hWnd, &format, &mode, nullptr);
        Load(m_Gl.GetTexImage, "glGetTexImage");
        Load(m_Gl.GetTexLevelParameteriv, "glGetTexLevelParameteriv");
        Load(m_Gl.GetTexParameteriv, "glGetTexParameteriv");
        Load(m_Gl.GetIntegerv, "glGetIntegerv");
        Load(m_Gl.PixelStorei, "glPixelStorei");
        Load(m_Gl.IsTexture, "glIsTexture");
        Load(m_Gl.BindTexture, "glBindTexture");
    }

    PLAT_HWND m_hWnd = nullptr;
    CRenderer m_Renderer;
    // Keeps DispCreate's result; 1 is the only value Renderer() treats as success.
    int m_nResult = 0;
    GlQueries m_Gl{};
};

class TextureTest : public ::testing::Test {
protected:
    // The starting video-memory total is recorded per test. Assertions then compare differences
    // against it, and tests that free everything expect the total to return to exactly this value.
    void SetUp() override {
        m_pRenderer = GlDisplay::Get().Renderer();
        ASSERT_NE(m_pRenderer, nullptr) << "no OpenGL display";
        m_nVRAMAtStart = G_GetVRAMTotal();
    }
    // Every helper below goes through the shared display's table, so all tests use the same
    // context and entry points.
    const GlQueries& Gl() const { return GlDisplay::Get().Gl(); }

    // Level 0 of the texture, read back in the given pixel format.
    Bytes ReadBack(const CTexture& t, uint32_t nFormat, int nBytesPerPixel) {
        // Binding leaves the texture bound on its target after the helper returns. Later raw
        // OpenGL queries in the same test see that binding.
        const uint32_t nTarget = t.GetTarget();
        Gl().BindTexture(nTarget, t.GetHandle());
        int w = 0, h = 0;
        Gl().GetTexLevelParameteriv(nTarget, 0, kTextureWidth, &w);
        Gl().GetTexLevelParameteriv(nTarget, 0, kTextureHeight, &h);
        // The buffer is sized from the width and height OpenGL reports for level 0. For example,
        // 2x2 read as RGB with 3 bytes per pixel gives 12 bytes. nBytesPerPixel must match
        // nFormat, or GetTexImage writes beyond the vector.
        Bytes a(static_cast<size_t>(w) * h * nBytesPerPixel);
        // Pack alignment 1 stops OpenGL from padding each row to 4 bytes. A 2-pixel RGB row is 6
        // bytes and would otherwise be read back as 8, which would misalign the comparison with
        // the source bytes.
        Gl().PixelStorei(kPackAlignment, 1);
        Gl().GetTexImage(nTarget, 0, nFormat, kUnsignedByte, a.data());
        return a;
    }
    // Reads level-0 properties such as width or internal format, so the tests check what OpenGL
    // actually stored rather than what CTexture reports.
    int LevelParameter(const CTexture& t, uint32_t nName) {
        Gl().BindTexture(t.GetTarget(), t.GetHandle());
        int n = 0;
        Gl().GetTexLevelParameteriv(t.GetTarget(), 0, nName, &n);
        return n;
    }
    // Reads per-texture-object parameters such as the minification and magnification filters.
    int Parameter(const CTexture& t, uint32_t nName) {
        Gl().BindTexture(t.GetTarget(), t.GetHandle());
        int n = 0;
        Gl().GetTexParameteriv(t.GetTarget(), nName, &n);
        return n;
    }

    CRenderer* m_pRenderer = nullptr;
    uint32_t m_nVRAMAtStart = 0;
};

// EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function that
// returns a value. A failed Create is reported and the test goes on with whatever img holds.
CImage Image(uint16_t w, uint16_t h, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, const Bytes& a) {
    CImage img;
    EXPECT_EQ(img.Create(w, h, nDepth, eFormat, a.data()), 1);
    return img;
}

// A w x h image whose bytes count up from a start value.
CImage Counting(uint16_t w, uint16_t h, uint8_t nDepth, VX_IMAGE_FMT_ENUM eFormat, int nStart = 0) {
    // Byte count is w * h * (nDepth / 8). For example, 2x2 at 24 bits gives 12 bytes; a depth that
    // is not a multiple of 8 is truncated by the integer division.
    Bytes a(static_cast<size_t>(w) * h * (nDepth / 8));
    // The cast wraps values at 256. A start of 10 over 12 bytes gives 10 through 21, so every byte
    // is distinct and any reordering or skipping shows up in a read-back.
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(nStart + i);
    return Image(w, h, nDepth, eFormat, a);
}

}  // namespace

// A texture that was never created reports the defaults every other test starts from: owner, 2D
// target, mipmap generation on and priority 0.5. Calling Delete on it is accepted and leaves it
// not created.
TEST_F(TextureTest, DefaultTexture) {
    CTexture t;
    EXPECT_FALSE(t.IsCreated());
    EXPECT_TRUE(t.IsOwner());
    EXPECT_EQ(t.GetFileName(), nullptr);
    EXPECT_EQ(t.GetHandle(), 0u);
    EXPECT_EQ(t.GetTarget(), VX_TEXTURE_TARGET_2D);
    EXPECT_EQ(t.GetFormat(), 0u);
    EXPECT_EQ(t.GetSize(), 0);
    EXPECT_TRUE(t.GetMipmapGen());
    EXPECT_EQ(t.GetPriority(), 0.5f);
    EXPECT_FALSE(t.IsInVRAM());
    t.Delete();  // nothing to delete
    EXPECT_FALSE(t.IsCreated());
}

// Uploads a 2x2 RGB image and follows it through Delete. It checks the bytes in OpenGL, the
// mipmapping minification filter, the video-memory count, and that everything is undone
// afterwards.
TEST_F(TextureTest, ImageUploadsAndCountsVideoMemory) {
    const CImage img = Counting(2, 2, 24, VX_IMAGE_FMT_RGB, 10);
    // The pixels are copied before the upload, so the same copy can show both that OpenGL received
    // them and that CreateFromImage left the source image unchanged.
    const Bytes aBefore(img.GetPixels(), img.GetPixels() + img.GetBufferSize());
    CTexture t;
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, nullptr, "wall.tga", VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    EXPECT_TRUE(t.IsCreated());
    EXPECT_NE(t.GetHandle(), 0u);
    EXPECT_EQ(t.GetTarget(), VX_TEXTURE_TARGET_2D);
    EXPECT_EQ(t.GetFormat(), VX_TEXTURE_PIXEL_RGB);
    EXPECT_EQ(t.GetSize(), 2);
    EXPECT_STREQ(t.GetFileName(), "wall.tga");
    // The image is 2 * 2 * 3 = 12 bytes and the counter rises by 24.
    EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart, 24u);  // twice the 12 uploaded bytes
    EXPECT_EQ(ReadBack(t, kRGB, 3), aBefore);            // rows of 6 bytes arrive unpadded
    EXPECT_EQ(Parameter(t, kMinFilter), static_cast<int>(VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR));
    EXPECT_TRUE(t.IsInVRAM());
    EXPECT_EQ(Bytes(img.GetPixels(), img.GetPixels() + img.GetBufferSize()), aBefore);  // the caller's image stays

    // The handle is saved first because Delete resets it to 0, and the raw OpenGL check needs the
    // old name.
    const uint32_t nHandle = t.GetHandle();
    t.Delete();
    EXPECT_FALSE(t.IsCreated());
    EXPECT_EQ(t.GetHandle(), 0u);
    EXPECT_EQ(t.GetFileName(), nullptr);
    EXPECT_EQ(t.GetSize(), 0);
    EXPECT_EQ(t.GetFormat(), 0u);
    EXPECT_FALSE(t.IsInVRAM());
    EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
    EXPECT_FALSE(Gl().IsTexture(nHandle));
}

// Each row gives the image format and bits per pixel, the depth option, whether alpha is
// requested, and the expected result, OpenGL internal format and pixel format. Rows expecting 29
// give no texture and no memory. Across the rows, a 32-bit source becomes RGBA even without the
// alpha request, 16-bit depth without alpha gives RGB5, and the out-of-range depth value 3 behaves
// like the default.
TEST_F(TextureTest, FormatsFollowTheImageAndTheLoadOptions) {
    struct Case {
        VX_IMAGE_FMT_ENUM eFormat;
        uint8_t nBits;
        VX_TEXTURE_LOAD_DEPTH_ENUM eDepth;
        bool bAlpha;
        int nResult;
        uint32_t nInternal;
        VX_TEXTURE_PIXEL_ENUM ePixel;
    };
    // Short names for the three depth options, so each table row fits on one line.
    const auto D1 = VX_TEXTURE_LOAD_DEPTH_DEFAULT, D2 = VX_TEXTURE_LOAD_DEPTH_16, D4 = VX_TEXTURE_LOAD_DEPTH_32;
    const auto L = VX_TEXTURE_PIXEL_LUMINANCE, LA = VX_TEXTURE_PIXEL_LUMINANCE_ALPHA, C = VX_TEXTURE_PIXEL_RGB,
               CA = VX_TEXTURE_PIXEL_RGBA;
    const Case aCases[] = {
        {VX_IMAGE_FMT_GRAY, 8, D1, false, 1, VX_TEXTURE_INTERNAL_LUMINANCE, L},
        {VX_IMAGE_FMT_GRAY, 8, D4, false, 1, VX_TEXTURE_INTERNAL_LUMINANCE8, L},
        {VX_IMAGE_FMT_GRAY, 8, D1, true, 1, VX_TEXTURE_INTERNAL_LUMINANCE_ALPHA, LA},
        {VX_IMAGE_FMT_GRAY, 8, D2, true, 1, VX_TEXTURE_INTERNAL_LUMINANCE8_ALPHA8, LA},
        {VX_IMAGE_FMT_GRAY, 16, D1, false, 29, 0, L},
        {VX_IMAGE_FMT_RGB, 16, D2, false, 1, VX_TEXTURE_INTERNAL_RGB5, C},
        {VX_IMAGE_FMT_RGB, 24, D2, false, 1, VX_TEXTURE_INTERNAL_RGB5, C},
        {VX_IMAGE_FMT_RGB, 16, D2, true, 1, VX_TEXTURE_INTERNAL_RGBA, CA},
        {VX_IMAGE_FMT_RGB, 24, D2, true, 1, VX_TEXTURE_INTERNAL_RGBA, CA},
        {VX_IMAGE_FMT_RGB, 32, D2, false, 1, VX_TEXTURE_INTERNAL_RGBA, CA},
        {VX_IMAGE_FMT_RGB, 16, D4, false, 1, VX_TEXTURE_INTERNAL_RGB8, C},
        {VX_IMAGE_FMT_RGB, 24, D4, false, 1, VX_TEXTURE_INTERNAL_RGB8, C},
        {VX_IMAGE_FMT_RGB, 24, D4, true, 1, VX_TEXTURE_INTERNAL_RGBA8, CA},
        {VX_IMAGE_FMT_RGB, 32, D4, true, 1, VX_TEXTURE_INTERNAL_RGBA8, CA},
        {VX_IMAGE_FMT_RGB, 24, D1, false, 1, VX_TEXTURE_INTERNAL_RGB, C},
        {VX_IMAGE_FMT_RGB, 16, static_cast<VX_TEXTURE_LOAD_DEPTH_ENUM>(3), true, 1, VX_TEXTURE_INTERNAL_RGBA, CA},
        {VX_IMAGE_FMT_RGB, 32, D1, false, 1, VX_TEXTURE_INTERNAL_RGBA, CA},
        {VX_IMAGE_FMT_RGB, 8, D1, false, 29, 0, C},
        {VX_IMAGE_FMT_RGBA, 32, D4, false, 1, VX_TEXTURE_INTERNAL_RGBA8, CA},
        {VX_IMAGE_FMT_RGBA, 32, D2, true, 1, VX_TEXTURE_INTERNAL_RGBA, CA},
        {VX_IMAGE_FMT_RGBA, 24, D1, false, 29, 0, C},
        {VX_IMAGE_FMT_GRAY_ALPHA, 16, D1, false, 29, 0, C},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::to_string(c.eFormat) + "/" + std::to_string(c.nBits) + "/" + std::to_string(c.eDepth) +
                     "/" + std::to_string(c.bAlpha));
        // A fresh 4x4 image and texture for each case, so one row's texture never affects the next
        // row's video-memory check.
        const CImage img = Counting(4, 4, c.nBits, c.eFormat, 1);
        CTexture t;
        ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, nullptr, nullptr, c.eDepth, 0,
                                    c.bAlpha ? VX_TEXTURE_LOAD_SOURCE_ALPHA : VX_TEXTURE_LOAD_SOURCE_COLOR),
                  c.nResult);
        if (c.nResult != 1) {
            EXPECT_FALSE(t.IsCreated());
            EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
            continue;
        }
        EXPECT_EQ(t.GetFormat(), c.ePixel);
        EXPECT_EQ(LevelParameter(t, kTextureInternalFormat), static_cast<int>(c.nInternal));
        // The bytes per pixel come from the uploaded pixel format, not from the source bits. A
        // 16-bit RGB source with D4 becomes RGB at 3 bytes, so the counter rises by 2 * 16 * 3 =
        // 96.
        const int nBytes = c.ePixel == L ? 1 : c.ePixel == LA ? 2 : c.ePixel == C ? 3 : 4;
        EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart, 2u * 16u * nBytes);
        EXPECT_EQ(t.GetFileName(), nullptr);
    }
}

// Reuses one texture for three uploads. Each successful CreateFromImage replaces what the texture
// held before.
TEST_F(TextureTest, ConvertedPixels) {
    // Grey with the alpha wish: alpha equals grey.
    CTexture t;
    const CImage grey = Image(2, 2, 8, VX_IMAGE_FMT_GRAY, {10, 20, 30, 40});
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &grey, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_ALPHA),
              1);
    EXPECT_EQ(ReadBack(t, kLuminanceAlpha, 2), (Bytes{10, 10, 20, 20, 30, 30, 40, 40}));

    // Colour with the alpha wish: alpha equals red.
    const CImage rgb = Image(1, 1, 24, VX_IMAGE_FMT_RGB, {200, 100, 50});
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &rgb, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_32, 0,
                                VX_TEXTURE_LOAD_SOURCE_ALPHA),
              1);
    EXPECT_EQ(ReadBack(t, kRGBA, 4), (Bytes{200, 100, 50, 200}));

    // 16-bit colour arrives as 24-bit: 0xF800 is full red.
    const CImage rgb16 = Image(1, 1, 16, VX_IMAGE_FMT_RGB, {0x00, 0xF8});
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &rgb16, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_32, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    EXPECT_EQ(ReadBack(t, kRGB, 3), (Bytes{254, 0, 0}));
    // Only the last upload is still counted: 1 pixel of RGB, 3 bytes, doubled to 6. This shows the
    // earlier textures were released.
    EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart, 6u);
}

// Each row gives the image size, the quality, and the expected result, size and target. The rows
// show that non-square, non-power-of-two and 4096-wide images give 27. Quality 1 and 3 halve the
// size, and quality 2 quarters it down to a floor of 1. One-row images become 1D textures and keep
// their width, for example 64x1 at quality 2 stays 64.
TEST_F(TextureTest, SizesAndReduction) {
    struct Case {
        uint16_t w, h;
        VX_TEXTURE_LOAD_QUALITY nQuality;
        int nResult;
        int nSize;
        VX_TEXTURE_TARGET_ENUM eTarget;
    };
    const Case aCases[] = {
        {256, 128, 0, 27, 0, VX_TEXTURE_TARGET_2D}, {3, 3, 0, 27, 0, VX_TEXTURE_TARGET_2D},
        {4096, 4096, 0, 27, 0, VX_TEXTURE_TARGET_2D}, {64, 1, 2, 1, 64, VX_TEXTURE_TARGET_1D},
        {2, 2, 2, 1, 1, VX_TEXTURE_TARGET_2D},      {512, 512, 1, 1, 256, VX_TEXTURE_TARGET_2D},
        {512, 512, 3, 1, 256, VX_TEXTURE_TARGET_2D}, {512, 512, 2, 1, 128, VX_TEXTURE_TARGET_2D},
        {1, 1, 2, 1, 1, VX_TEXTURE_TARGET_1D},      {8, 8, 0, 1, 8, VX_TEXTURE_TARGET_2D},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " q" + std::to_string(c.nQuality));
        const CImage img = Counting(c.w, c.h, 8, VX_IMAGE_FMT_GRAY);
        CTexture t;
        // Mipmap generation is switched off for these uploads.
        t.SetMipmapGen(false);
        ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, c.nQuality,
                                    VX_TEXTURE_LOAD_SOURCE_COLOR),
                  c.nResult);
        if (c.nResult != 1) continue;
        EXPECT_EQ(t.GetSize(), c.nSize);
        EXPECT_EQ(t.GetTarget(), c.eTarget);
        EXPECT_EQ(LevelParameter(t, kTextureWidth), c.nSize);
        EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart,
                  2u * c.nSize * (c.eTarget == VX_TEXTURE_TARGET_1D ? 1 : c.nSize));
    }
    // The one-row texture holds the row.
    const CImage row = Counting(4, 1, 8, VX_IMAGE_FMT_GRAY, 7);
    CTexture t;
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &row, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 2,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    // Quality 2 leaves the one-row image at its full width, so all four bytes 7 through 10 arrive.
    EXPECT_EQ(ReadBack(t, kLuminance, 1), (Bytes{7, 8, 9, 10}));
    // A quarter-size texture takes every fourth pixel of every fourth row.
    const CImage big = Counting(4, 4, 8, VX_IMAGE_FMT_GRAY, 0);
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &big, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 1,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    // Quality 1 halves the 4x4 image to 2x2. Taking columns 0 and 2 of rows 0 and 2 from bytes 0
    // through 15 gives 0, 2, 8, 10.
    EXPECT_EQ(ReadBack(t, kLuminance, 1), (Bytes{0, 2, 8, 10}));
}

TEST_F(TextureTest, Rectangles) {
    // Bytes 0 through 7 lay out as two rows of four. The rectangle's first and third values select
    // columns with an exclusive end, as the read-back shows.
    const CImage img = Counting(4, 2, 8, VX_IMAGE_FMT_GRAY);  // stored rows 0..3 (bottom), 4..7 (top)
    CTexture t;
    RECT_TYPE right{2, 0, 4, 2};
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, &right, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    // Columns 2 and 3 of both rows give 2, 3 and 6, 7, a 2x2 square that passes the size rules.
    EXPECT_EQ(ReadBack(t, kLuminance, 1), (Bytes{2, 3, 6, 7}));
    // These rectangles have zero width, zero height, run past the width of 4, or select the whole
    // non-square 4x2 image. Each gives 27.
    for (RECT_TYPE r : {RECT_TYPE{2, 0, 2, 2}, RECT_TYPE{0, 1, 2, 1}, RECT_TYPE{3, 0, 5, 2}, RECT_TYPE{0, 0, 4, 2}}) {
        EXPECT_EQ(t.CreateFromImage(m_pRenderer, &img, &r, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                    VX_TEXTURE_LOAD_SOURCE_COLOR),
                  27);
        EXPECT_FALSE(t.IsCreated());  // the earlier texture went first
    }
    EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
}

// Unlike the rectangle failures, a null renderer, a null image or an empty image returns 3 before
// anything is released. The earlier texture keeps its handle, its name and its OpenGL object.
TEST_F(TextureTest, BadArgumentsLeaveTheTextureAlone) {
    const CImage img = Counting(2, 2, 8, VX_IMAGE_FMT_GRAY);
    CTexture t;
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, nullptr, "a.tga", VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    const uint32_t nHandle = t.GetHandle();
    const CImage empty;
    EXPECT_EQ(t.CreateFromImage(nullptr, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              3);
    EXPECT_EQ(t.CreateFromImage(m_pRenderer, nullptr, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              3);
    EXPECT_EQ(t.CreateFromImage(m_pRenderer, &empty, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              3);
    EXPECT_TRUE(t.IsCreated());
    EXPECT_EQ(t.GetHandle(), nHandle);
    EXPECT_STREQ(t.GetFileName(), "a.tga");
    EXPECT_TRUE(Gl().IsTexture(nHandle));
}

// With mipmap generation off, both filters are linear, and the priority set before creation is
// still there afterwards.
TEST_F(TextureTest, MipmapSwitchAndPriority) {
    const CImage img = Counting(8, 8, 24, VX_IMAGE_FMT_RGB);
    CTexture t;
    t.SetMipmapGen(false);
    t.SetPriority(0.25f);
    ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    EXPECT_EQ(Parameter(t, kMinFilter), static_cast<int>(VX_TEXTURE_FILTER_LINEAR));
    EXPECT_EQ(Parameter(t, kMagFilter), static_cast<int>(VX_TEXTURE_FILTER_LINEAR));
    t.Delete();
    // Delete clears the OpenGL object and the image data, but the mipmap switch and the priority
    // are settings that survive it.
    EXPECT_FALSE(t.GetMipmapGen());  // kept through Delete
    EXPECT_EQ(t.GetPriority(), 0.25f);
}

// A one-row texture (a terrain height map) gets filters it can be sampled with, mipmapped or not.
TEST_F(TextureTest, OneRowTextureFiltersFollowTheMipmapSwitch) {
    // A 16x1 image is turned into a 1D texture. Only the minification filter changes with the
    // mipmap switch; magnification stays linear either way.
    const CImage img = Counting(16, 1, 8, VX_IMAGE_FMT_GRAY);
    for (bool bMipmaps : {false, true}) {
        SCOPED_TRACE(bMipmaps);
        CTexture t;
        t.SetMipmapGen(bMipmaps);
        ASSERT_EQ(t.CreateFromImage(m_pRenderer, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                    VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        ASSERT_EQ(t.GetTarget(), VX_TEXTURE_TARGET_1D);
        EXPECT_EQ(Parameter(t, kMinFilter), static_cast<int>(bMipmaps ? VX_TEXTURE_FILTER_NEAREST_MIPMAP_LINEAR
                                                                       : VX_TEXTURE_FILTER_LINEAR));
        EXPECT_EQ(Parameter(t, kMagFilter), static_cast<int>(VX_TEXTURE_FILTER_LINEAR));
    }
}

// Copying moves ownership. The new object owns the OpenGL texture and gets its own copy of the
// file name, and the source keeps the handle but stops owning it.
TEST_F(TextureTest, CopiesTakeOverTheOpenGLTexture) {
    const CImage img = Counting(2, 2, 8, VX_IMAGE_FMT_GRAY);
    uint32_t nHandle = 0;
    {
        // Allocated on the heap so the source can be destroyed partway through the scope while the
        // copy still lives.
        CTexture* pSource = new CTexture;
        ASSERT_EQ(pSource->CreateFromImage(m_pRenderer, &img, nullptr, "copy.tga", VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                           VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        nHandle = pSource->GetHandle();
        CTexture copy(*pSource);
        EXPECT_TRUE(copy.IsOwner());
        EXPECT_FALSE(pSource->IsOwner());
        EXPECT_TRUE(copy.IsCreated());
        EXPECT_EQ(copy.GetHandle(), nHandle);
        EXPECT_STREQ(copy.GetFileName(), "copy.tga");
        EXPECT_NE(copy.GetFileName(), pSource->GetFileName());
        delete pSource;  // not the owner: the OpenGL texture stays
        EXPECT_TRUE(Gl().IsTexture(nHandle));
        // One 2x2 grey texture is still counted: 4 bytes, doubled to 8.
        EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart, 8u);

        // Assignment deletes what the target held, whatever its owner flag.
        CTexture other;
        ASSERT_EQ(other.CreateFromImage(m_pRenderer, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                        VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        const uint32_t nOther = other.GetHandle();
        // Assignment first deletes other's own texture, even though other owned it, then takes
        // over copy's handle and ownership. The count stays at 8.
        other = copy;
        EXPECT_FALSE(Gl().IsTexture(nOther));
        EXPECT_EQ(other.GetHandle(), nHandle);
        EXPECT_TRUE(other.IsOwner());
        EXPECT_FALSE(copy.IsOwner());
        EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart, 8u);
        // Self-assignment must not delete the texture it is about to take over; other stays
        // created.
        other = other;
        EXPECT_TRUE(other.IsCreated());
    }
    // The last owner deleted it.
    EXPECT_FALSE(Gl().IsTexture(nHandle));
    // Leaving the scope destroys copy, a non-owner, and other, the owner. Only the owner's
    // destruction frees the name and the counted memory.
    EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
}

// Loads textures from TGA files written by G_SaveTGA in a temporary directory. The stored file
// name is the full path given.
TEST_F(TextureTest, CreateFromFile) {
    vxtest::TempDir dir;
    const CImage img = Counting(2, 2, 32, VX_IMAGE_FMT_RGBA, 1);
    ASSERT_EQ(G_SaveTGA(dir.File("skin.tga").c_str(), &img), 1);
    CTexture t;
    ASSERT_EQ(t.CreateFromFile(m_pRenderer, dir.File("skin.tga").c_str(), VX_TEXTURE_LOAD_DEPTH_32, 0,
                               VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    EXPECT_STREQ(t.GetFileName(), dir.File("skin.tga").c_str());
    EXPECT_EQ(t.GetFormat(), VX_TEXTURE_PIXEL_RGBA);
    // With D4, a 2x2 RGBA file arrives byte for byte: 16 bytes counting up from 1.
    EXPECT_EQ(ReadBack(t, kRGBA, 4), Bytes(img.GetPixels(), img.GetPixels() + 16));
    // Quarter quality on the file: the whole picture, reduced.
    ASSERT_EQ(t.CreateFromFile(m_pRenderer, dir.File("skin.tga").c_str(), VX_TEXTURE_LOAD_DEPTH_32, 2,
                               VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    // Quality 2 quarters the 2x2 picture, and the result is clamped to size 1.
    EXPECT_EQ(t.GetSize(), 1);

    EXPECT_EQ(t.CreateFromFile(m_pRenderer, dir.File("missing.tga").c_str(), VX_TEXTURE_LOAD_DEPTH_32, 0,
                               VX_TEXTURE_LOAD_SOURCE_COLOR),
              23);
    // The failed load of a missing file still released the texture loaded before it, unlike the
    // null-argument calls below that return 3.
    EXPECT_FALSE(t.IsCreated());
    EXPECT_EQ(t.CreateFromFile(nullptr, dir.File("skin.tga").c_str(), VX_TEXTURE_LOAD_DEPTH_32, 0,
                               VX_TEXTURE_LOAD_SOURCE_COLOR),
              3);
    EXPECT_EQ(t.CreateFromFile(m_pRenderer, nullptr, VX_TEXTURE_LOAD_DEPTH_32, 0, VX_TEXTURE_LOAD_SOURCE_COLOR), 3);
    const CImage wide = Counting(4, 2, 8, VX_IMAGE_FMT_GRAY);
    ASSERT_EQ(G_SaveTGA(dir.File("wide.tga").c_str(), &wide), 1);
    // The 4x2 file loads but fails the size rules like a non-square image, giving 27.
    EXPECT_EQ(t.CreateFromFile(m_pRenderer, dir.File("wide.tga").c_str(), VX_TEXTURE_LOAD_DEPTH_32, 0,
                               VX_TEXTURE_LOAD_SOURCE_COLOR),
              27);
    EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
}

// ---- The pool

TEST_F(TextureTest, PoolHandsOutAndTakesBackSlots) {
    // Slots are handed out in index order, and GetNextTexture gives null once all three are taken.
    CTexturePool pool(3);
    EXPECT_EQ(pool.GetElementCount(), 3);
    CTexture* a = pool.GetNextTexture();
    CTexture* b = pool.GetNextTexture();
    CTexture* c = pool.GetNextTexture();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.GetNextTexture(), nullptr);
    EXPECT_FALSE(b->IsCreated());
    EXPECT_TRUE(b->GetMipmapGen());
    EXPECT_EQ(b->GetPriority(), 0.5f);

    const CImage img = Counting(2, 2, 8, VX_IMAGE_FMT_GRAY);
    ASSERT_EQ(b->CreateFromImage(m_pRenderer, &img, nullptr, "b.tga", VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                 VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    ASSERT_EQ(c->CreateFromImage(m_pRenderer, &img, nullptr, "c.tga", VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                 VX_TEXTURE_LOAD_SOURCE_COLOR),
              1);
    const uint32_t nB = b->GetHandle(), nC = c->GetHandle();
    EXPECT_EQ(pool.FindByHandle(nC), c);
    EXPECT_EQ(pool.FindIndexByHandle(nC), 2);
    // A texture that is not created has handle 0, so searching for handle 0 finds the lowest
    // unused slot.
    EXPECT_EQ(pool.FindByHandle(0), a);  // the first slot whose texture is not created
    // Adding 1000 to a live handle gives a name this pool holds nowhere, so both searches report
    // not found.
    EXPECT_EQ(pool.FindIndexByHandle(nC + 1000), -1);
    EXPECT_EQ(pool.FindByHandle(nC + 1000), nullptr);

    pool.Delete(1);
    EXPECT_FALSE(Gl().IsTexture(nB));
    EXPECT_EQ(pool.FindIndexByHandle(nB), -1);
    // Deleting slot 1 frees its OpenGL texture and leaves only slot 2's 4 bytes counted, doubled
    // to 8.
    EXPECT_EQ(G_GetVRAMTotal() - m_nVRAMAtStart, 8u);
    pool.Delete(7);  // out of range: nothing
    pool.Delete(1);  // free already: nothing
    CTexture* again = pool.GetNextTexture();
    // GetNextTexture hands out the lowest free slot, so the slot just freed comes back before any
    // unused higher index.
    EXPECT_EQ(again, pool.GetTexture(1));  // the freed slot comes back first
    EXPECT_FALSE(again->IsCreated());

    // Destroy deletes every created texture and drops the slots, leaving an element count of 0.
    pool.Destroy();
    EXPECT_FALSE(Gl().IsTexture(nC));
    EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
    EXPECT_EQ(pool.GetElementCount(), 0);
}

TEST_F(TextureTest, PoolReleasesItsTexturesWhenDestroyed) {
    uint32_t nHandle = 0;
    {
        CTexturePool pool;
        // The default constructor allocates 1024 slots.
        EXPECT_EQ(pool.GetElementCount(), 1024);
        CTexture* t = pool.GetNextTexture();
        const CImage img = Counting(4, 4, 24, VX_IMAGE_FMT_RGB);
        ASSERT_EQ(t->CreateFromImage(m_pRenderer, &img, nullptr, "name.tga", VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                     VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        nHandle = t->GetHandle();
        pool.Delete(0);
        EXPECT_FALSE(Gl().IsTexture(nHandle));

        CTexture* u = pool.GetNextTexture();
        ASSERT_EQ(u->CreateFromImage(m_pRenderer, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                     VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        // The handle of the texture still alive at the end of the scope, so the check below tests
        // the pool's destructor.
        nHandle = u->GetHandle();
    }
    EXPECT_FALSE(Gl().IsTexture(nHandle));
    EXPECT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
}

TEST_F(TextureTest, IsTextureLoadedMatchesPathsAndBareNames) {
    // Three of the four slots are filled: a bare name, a full path, and a texture with no file
    // name.
    CTexturePool pool(4);
    const CImage img = Counting(1, 1, 8, VX_IMAGE_FMT_GRAY);
    const char* aNames[] = {"wall.tga", "C:\\data\\textures\\floor.tga", nullptr};
    for (const char* szName : aNames) {
        CTexture* t = pool.GetNextTexture();
        ASSERT_EQ(t->CreateFromImage(m_pRenderer, &img, nullptr, szName, VX_TEXTURE_LOAD_DEPTH_DEFAULT, 0,
                                     VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
    }
    struct Case {
        const char* szName;
        bool bFound;
        int nIndex;
    };
    const Case aCases[] = {
        {"wall.tga", true, 0},
        {"C:\\data\\textures\\wall.tga", true, 0},  // a path's name and extension against a bare name
        {"Z:\\other\\wall.tga", true, 0},
        {"floor.tga", true, 1},                        // and the reverse
        {"C:\\data\\textures\\floor.tga", true, 1},
        {"D:\\data\\textures\\floor.tga", false, -1},  // two paths must be equal
        {"Wall.tga", false, -1},                       // case matters
        {"wall", false, -1},
        {"", false, -1},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.szName);
        int nIndex = 99;
        // Starting the index at 99 shows it is overwritten on every call. A miss sets it to -1,
        // and the null-index form must give the same answer.
        EXPECT_EQ(pool.IsTextureLoaded(c.szName, &nIndex), c.bFound);
        EXPECT_EQ(nIndex, c.nIndex);
        EXPECT_EQ(pool.IsTextureLoaded(c.szName, nullptr), c.bFound);
    }
    int nIndex = 99;
    // A null name returns false without touching the index, unlike an empty string, which writes
    // -1.
    EXPECT_FALSE(pool.IsTextureLoaded(nullptr, &nIndex));
    EXPECT_EQ(nIndex, 99);
    pool.Delete(0);
    // After the slot is deleted, its name no longer matches.
    EXPECT_FALSE(pool.IsTextureLoaded("wall.tga", nullptr));
}

// Damaged files end in a result code and leave no texture and no video memory behind.
TEST_F(TextureTest, DamagedFilesGiveResultCodes) {
    // Damaged copies of one valid TGA file must each end in a listed result code, leave no created
    // texture and leave the video-memory total where it started.
    vxtest::TempDir dir;
    const CImage img = Counting(4, 4, 32, VX_IMAGE_FMT_RGBA);
    ASSERT_EQ(G_SaveTGA(dir.File("good.tga").c_str(), &img), 1);
    const std::string sGood = vxtest::ReadFileBytes(dir.File("good.tga"));
    // The valid file is the 18-byte TGA header plus 4 * 4 * 4 = 64 pixel bytes, with nothing after
    // them.
    ASSERT_EQ(sGood.size(), 18u + 64u);
    uint32_t nState = 777;
    // A linear congruential step with a fixed seed, so the same damaged files come up on every
    // run. The low 8 bits of the state are dropped.
    auto Next = [&nState]() {
        nState = nState * 1664525u + 1013904223u;
        return nState >> 8;
    };
    std::vector<std::string> aDamaged;
    // Truncated copies cut every third byte, from 0 up to 81 bytes: 28 files, none of them
    // complete.
    for (size_t n = 0; n < sGood.size(); n += 3) aDamaged.push_back(sGood.substr(0, n));
    for (int i = 0; i < 150; ++i) {
        std::string s = sGood;
        const size_t nPos = Next() % 18;  // the header decides what the pixels become
        // XOR with a value from 1 to 255 is never 0, so the chosen header byte always changes.
        s[nPos] = static_cast<char>(s[nPos] ^ (1 + Next() % 255));
        aDamaged.push_back(s);
    }
    const std::string sPath = dir.File("bad.tga");
    for (const std::string& s : aDamaged) {
        ASSERT_TRUE(vxtest::WriteFileBytes(sPath, s));
        CTexture t;
        // Quality 1 and the alpha request make reduction and conversion run on whatever the
        // damaged header describes.
        const int nResult =
            t.CreateFromFile(m_pRenderer, sPath.c_str(), VX_TEXTURE_LOAD_DEPTH_DEFAULT, 1, VX_TEXTURE_LOAD_SOURCE_ALPHA);
        ASSERT_TRUE(nResult == 0 || nResult == 1 || nResult == 3 || nResult == 25 || nResult == 27 || nResult == 29)
            << nResult;
        // Only result 1 may leave a created texture. Every other listed code must leave none.
        EXPECT_EQ(t.IsCreated(), nResult == 1);
        t.Delete();
        // The explicit Delete plus this check makes sure no failed load left memory counted, file
        // after file.
        ASSERT_EQ(G_GetVRAMTotal(), m_nVRAMAtStart);
    }
}
