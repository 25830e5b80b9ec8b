// A display window and renderer for the draw tests: an orthographic projection of one unit per pixel
// (origin bottom left), a draw context that uses the renderer, and reads of the back buffer and of the
// stencil buffer before anything is presented.
#ifndef TEST_DRAW_FIXTURE_H
#define TEST_DRAW_FIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/render/vx_draw.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_renderer_diag.h"
#include "engine/render/vx_texture.h"
#include "platform/plat_window.h"

// OpenGL names the tests query (their OpenGL values: the engine library owns OpenGL).
namespace gl {
constexpr uint32_t DEPTH_TEST = 0x0B71;
constexpr uint32_t DEPTH_WRITEMASK = 0x0B72;
constexpr uint32_t STENCIL_TEST = 0x0B90;
constexpr uint32_t ALPHA_TEST = 0x0BC0;
constexpr uint32_t ALPHA_TEST_FUNC = 0x0BC1;
constexpr uint32_t ALPHA_TEST_REF = 0x0BC2;
constexpr uint32_t BLEND = 0x0BE2;
constexpr uint32_t BLEND_DST = 0x0BE0;
constexpr uint32_t BLEND_SRC = 0x0BE1;
constexpr uint32_t LIGHTING = 0x0B50;
constexpr uint32_t CULL_FACE = 0x0B44;
constexpr uint32_t CULL_FACE_MODE = 0x0B45;
constexpr uint32_t POLYGON_MODE = 0x0B40;
constexpr uint32_t SHADE_MODEL = 0x0B54;
constexpr uint32_t POINT_SMOOTH = 0x0B10;
constexpr uint32_t POINT_SIZE = 0x0B11;
constexpr uint32_t LINE_WIDTH = 0x0B21;
constexpr uint32_t CURRENT_COLOR = 0x0B00;
constexpr uint32_t TEXTURE_1D = 0x0DE0;
constexpr uint32_t TEXTURE_2D = 0x0DE1;
constexpr uint32_t TEXTURE_GEN_S = 0x0C60;
constexpr uint32_t TEXTURE_ENV_MODE = 0x2200;
constexpr uint32_t ACTIVE_TEXTURE = 0x84E0;
constexpr uint32_t TEXTURE_BINDING_2D = 0x8069;
constexpr uint32_t VERTEX_ARRAY = 0x8074;
constexpr uint32_t NORMAL_ARRAY = 0x8075;
constexpr uint32_t COLOR_ARRAY = 0x8076;
constexpr uint32_t TEXTURE_COORD_ARRAY = 0x8078;
constexpr uint32_t COLOR_WRITEMASK = 0x0C23;
constexpr uint32_t STENCIL_FUNC = 0x0B92;
constexpr uint32_t STENCIL_REF = 0x0B97;
constexpr uint32_t STENCIL_PASS_DEPTH_PASS = 0x0B96;
constexpr uint32_t MODELVIEW_STACK_DEPTH = 0x0BA3;
constexpr uint32_t PROJECTION_STACK_DEPTH = 0x0BA4;
constexpr uint32_t FILL = 0x1B02;
constexpr uint32_t LINE = 0x1B01;
constexpr uint32_t POINT = 0x1B00;
constexpr uint32_t FLAT = 0x1D00;
constexpr uint32_t SMOOTH = 0x1D01;
constexpr uint32_t FRONT = 0x0404;
constexpr uint32_t BACK = 0x0405;
constexpr uint32_t GEQUAL = 0x0206;
constexpr uint32_t GREATER = 0x0204;
constexpr uint32_t EQUAL = 0x0202;
constexpr uint32_t ALWAYS = 0x0207;
constexpr uint32_t INCR = 0x1E02;
constexpr uint32_t REPLACE = 0x1E01;
constexpr uint32_t MODULATE = 0x2100;
constexpr uint32_t COMBINE = 0x8570;
constexpr uint32_t BLEND_MODE = 0x0BE2;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t ONE = 1;
}  // namespace gl

using Rgba = std::array<int, 4>;

// One display window and renderer for every draw test of the program.
class DrawDisplay {
public:
    static DrawDisplay& Get() {
        static DrawDisplay s;
        return s;
    }
    CRenderer* Renderer() { return m_nResult == 1 ? &m_Renderer : nullptr; }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 64;

private:
    DrawDisplay() {
        PLAT_WNDCLASS_TYPE wc = {0, G_PlatDefWindowProc, "DrawTestDisplay", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&wc);
        PLAT_GL_FORMAT_TYPE request = {32, 8, 24, 8, true};
        G_PlatGLSetFormatRequest(&request);
        m_hWnd = G_PlatCreateWindow(0, "DrawTestDisplay", "Draw", WS_OVERLAPPED, 0, 0, kWidth, kHeight, nullptr, 0,
                                    nullptr);
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        VX_VIDEO_MODE_TYPE mode = {kWidth, kHeight, 32, 60, 0, 0};
        if (m_hWnd) m_nResult = m_Renderer.DispCreate(m_hWnd, m_hWnd, &format, &mode, nullptr);
    }

    PLAT_HWND m_hWnd = nullptr;
    CRenderer m_Renderer;
    int m_nResult = 0;
};

class DrawTest : public ::testing::Test {
protected:
    static constexpr int W = DrawDisplay::kWidth;
    static constexpr int H = DrawDisplay::kHeight;

    void SetUp() override {
        m_pRenderer = DrawDisplay::Get().Renderer();
        ASSERT_NE(m_pRenderer, nullptr) << "no OpenGL display";
        CRenderer& r = *m_pRenderer;
        G_SetDrawRenderer(m_pRenderer);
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
    int AddTexture(uint8_t r, uint8_t g, uint8_t b, int nAlpha = -1, int nSide = 4) {
        const bool bAlpha = nAlpha >= 0;
        const int nBytes = bAlpha ? 4 : 3;
        std::vector<uint8_t> a(static_cast<size_t>(nSide) * nSide * nBytes);
        for (size_t i = 0; i < a.size(); i += nBytes) {
            a[i] = r;
            a[i + 1] = g;
            a[i + 2] = b;
            if (bAlpha) a[i + 3] = static_cast<uint8_t>(nAlpha);
        }
        CImage img;
        EXPECT_EQ(img.Create(static_cast<uint16_t>(nSide), static_cast<uint16_t>(nSide), static_cast<uint8_t>(nBytes * 8),
                             bAlpha ? VX_IMAGE_FMT_RGBA : VX_IMAGE_FMT_RGB, a.data()),
                  1);
        CTexture* pTexture = m_Pool.GetNextTexture();
        EXPECT_NE(pTexture, nullptr);
        if (!pTexture) return -1;
        const int nIndex = m_Pool.GetPrevIndex();
        pTexture->SetMipmapGen(false);
        EXPECT_EQ(pTexture->CreateFromImage(m_pRenderer, &img, nullptr, nullptr, VX_TEXTURE_LOAD_DEPTH_32, 0,
                                            bAlpha ? VX_TEXTURE_LOAD_SOURCE_ALPHA : VX_TEXTURE_LOAD_SOURCE_COLOR),
                  1);
        m_pRenderer->TexFilter(VX_TEXTURE_FILTER_NEAREST);
        return nIndex;
    }

    CRenderer* m_pRenderer = nullptr;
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
