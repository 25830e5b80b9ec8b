// The renderer test display set up for the draw tests: an orthographic projection of one unit per pixel
// (origin bottom left), a draw context that uses the renderer, and reads of the back buffer and of the
// stencil buffer before anything is presented.
#ifndef TEST_DRAW_FIXTURE_H
#define TEST_DRAW_FIXTURE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_texture.h"
#include "tests/common/display_client.h"
#include "tests/common/test_util.h"
#include "tests/common/window_pump.h"
#include "tests/engine/test_render_fixture.h"

// OpenGL names the draw tests query besides the renderer tests' own.
namespace gl {
constexpr uint32_t ALPHA_TEST_FUNC = 0x0BC1;
constexpr uint32_t NORMAL_ARRAY = 0x8075;
constexpr uint32_t PROJECTION_STACK_DEPTH = 0x0BA4;
constexpr uint32_t POINT = 0x1B00;
constexpr uint32_t LINE = 0x1B01;
constexpr uint32_t FILL = 0x1B02;
constexpr uint32_t FLAT = 0x1D00;
constexpr uint32_t SMOOTH = 0x1D01;
constexpr uint32_t BACK = 0x0405;
constexpr uint32_t GREATER = 0x0204;
constexpr uint32_t GEQUAL = 0x0206;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
}  // namespace gl

using Rgba = std::array<int, 4>;

// Red, green and blue within a few steps of the expected 0-255 values (the stored alpha depends on the
// draw and is not compared).
inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int nTolerance = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > nTolerance)
            return ::testing::AssertionFailure() << "got (" << got[0] << ", " << got[1] << ", " << got[2] << ", "
                                                 << got[3] << "), want (" << want[0] << ", " << want[1] << ", "
                                                 << want[2] << ", " << want[3] << ")";
    return ::testing::AssertionSuccess();
}

class DrawTest : public RenderTest {
protected:
    static constexpr int W = 64;
    static constexpr int H = 64;

    void SetUp() override {
        if (!m_pRenderer) {
            // The shadow tests need a stencil buffer.
            PLAT_GL_FORMAT_TYPE request = {32, 8, 24, 8, true};
            G_PlatGLSetFormatRequest(&request);
            RenderTest::SetUp();
            if (HasFatalFailure()) return;
            // A title of this process alone, so that the window can be told from the windows of tests
            // that run beside this one on the same display.
            const std::string sTitle = "Draw test " + std::to_string(getpid());
            G_PlatSetWindowText(m_hWnd, sTitle.c_str());
            ASSERT_EQ(Create(W, H), VXC_RESULT_OK) << "no OpenGL display";
            // The window system resizes the window after the request: nothing is drawn and read back
            // before the server has the window at its new size, and the display's viewport is set again
            // then, so the drawing buffers have the size of the window the pixels are read from.
            vxtest::DisplayClient display;
            ASSERT_TRUE(vxtest::PumpUntil(
                [&] {
                    const std::array<int, 4> a = display.Geometry(sTitle);
                    return a[2] == W && a[3] == H;
                },
                60000))
                << "the window never had its size on the server";
            m_pRenderer->DispRestore();
        }
        Reset();
    }

    // The draw context on this renderer, the engine's default state, cleared buffers and a projection of
    // one unit per pixel.
    void Reset() {
        CRenderer& r = *m_pRenderer;
        G_SetDrawRenderer(m_pRenderer.get());
        G_SetDrawTexturePool(&m_Pool);
        G_SetDefaultDrawOps(&m_DefaultOptions);
        G_SetDefaultDrawMaterial(&m_DefaultMaterial);
        G_SetDrawTextureEnable(true);
        G_DefRendererParams();
        r.ColorMask(true, true, true, true);
        r.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        r.ClearStencil(0);
        r.ClearDepth(1.0);
        r.Clear(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL);
        // Redrawing at the same depth replaces what is there.
        r.DepthFunc(VX_DEPTH_FUNCTION_LEQUAL);
        r.ProjOrtho(0.0f, static_cast<float>(W), 0.0f, static_cast<float>(H), -10.0f, 10.0f);
        r.MatMode(VX_MATRIX_MODELVIEW);
        r.MatIdentity();
    }

    void TearDown() override {
        m_Pool.Destroy();
        G_SetDrawRenderer(nullptr);
        G_SetDrawTexturePool(nullptr);
        G_SetDefaultDrawOps(nullptr);
        G_SetDefaultDrawMaterial(nullptr);
        RenderTest::TearDown();
    }

    Rgba Pixel(int x, int y) {
        uint8_t a[4] = {};
        m_pRenderer->ScreenRead(x, y, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, a);
        return {a[0], a[1], a[2], a[3]};
    }
    int Stencil(int x, int y) {
        uint8_t n = 0;
        m_pRenderer->ScreenRead(x, y, 1, 1, VX_RASTER_FORMAT_STENCIL_INDEX, VX_RASTER_PIXEL_UNSIGNED_BYTE, &n);
        return n;
    }
    static int Int(uint32_t nName) {
        int32_t n = 0;
        P_GLGetIntegers(nName, &n, 1);
        return n;
    }
    static float Float(uint32_t nName) {
        float f = 0.0f;
        P_GLGetFloats(nName, &f, 1);
        return f;
    }

    // A texture of one colour in the draw pool; its slot index.
    int AddTexture(uint8_t r, uint8_t g, uint8_t b, int nAlpha = -1) {
        const bool bAlpha = nAlpha >= 0;
        const int nBytes = bAlpha ? 4 : 3;
        std::vector<uint8_t> a(4 * 4 * nBytes);
        for (size_t i = 0; i < a.size(); i += nBytes) {
            a[i] = r;
            a[i + 1] = g;
            a[i + 2] = b;
            if (bAlpha) a[i + 3] = static_cast<uint8_t>(nAlpha);
        }
        return AddImage(4, 4, bAlpha, a);
    }

    // A texture of the pixels (red, green, blue and, with bAlpha, alpha) in the draw pool; a one-row image
    // becomes a one-dimensional texture. Its slot index.
    int AddImage(int nWidth, int nHeight, bool bAlpha, const std::vector<uint8_t>& a) {
        const int nBytes = bAlpha ? 4 : 3;
        CImage img;
        EXPECT_EQ(img.Create(static_cast<uint16_t>(nWidth), static_cast<uint16_t>(nHeight), static_cast<uint8_t>(nBytes * 8),
                             bAlpha ? VX_IMAGE_FMT_RGBA : VX_IMAGE_FMT_RGB, a.data()),
                  1);
        CTexture* pTexture = m_Pool.GetNextTexture();
        EXPECT_NE(pTexture, nullptr);
        if (!pTexture) return -1;
        const int nIndex = m_Pool.GetPrevIndex();
        // Square textures without mipmaps, filtered nearest; a one-dimensional texture keeps its mipmaps,
        // as the renderer's filter setting reaches two-dimensional textures only.
        const bool b1D = nHeight == 1;
        pTexture->SetMipmapGen(b1D);
        EXPECT_EQ(pTexture->CreateFromImage(m_pRenderer.get(), &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_32, 0,
                                            bAlpha ? VX_TEXTURE_LOAD_SOURCE_ALPHA : VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        if (!b1D) m_pRenderer->TexFilter(VX_TEXTURE_FILTER_NEAREST);
        return nIndex;
    }

    // The software renderer draws on the calling thread: its worker threads, still parked when the test
    // program exits, make the leak checker's thread walk crash now and then.
    vxtest::ScopedEnv m_SingleThreadedGL{"LP_NUM_THREADS", "0"};
    CTexturePool m_Pool{16};
    VX_DRAW_OPTIONS_TYPE m_DefaultOptions = {{1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f, 0.0f, VX_DRAW_FLAG_SOLID, 0, 0, nullptr};
    VX_MATERIAL_TYPE m_DefaultMaterial = DefaultMaterial();

    static VX_MATERIAL_TYPE DefaultMaterial() {
        VX_MATERIAL_TYPE m = {};
        m.fOpacity = m.fFadeMin = m.fFadeMax = 1.0f;
        m.fTerrainScale = 1.0f;
        m.lightMaterial.ambientDiffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        m.lightMaterial.specular = {0.0f, 0.0f, 0.0f, 1.0f};
        for (VX_TEXTURE_LAYER_TYPE* p : {&m.layer0, &m.layer1, &m.layer2, &m.layer3}) {
            p->nTexture = -1;
            p->fScaleU = p->fScaleV = 1.0f;
        }
        m.nEnvMode = VX_TEXTURE_BLEND_MODE_ADD;
        return m;
    }
};

#endif
