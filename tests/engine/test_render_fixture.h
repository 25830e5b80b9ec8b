// A display window and a renderer for the renderer's tests, and the OpenGL names the tests read back.
#ifndef TEST_RENDER_FIXTURE_H
#define TEST_RENDER_FIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/vxc_log.h"
#include "engine/render/vx_renderer.h"
#include "engine/render/vx_renderer_diag.h"
#include "platform/plat_display.h"
#include "platform/plat_window.h"

// OpenGL names the tests query (their OpenGL values).
namespace gl {
constexpr uint32_t SCISSOR_TEST = 0x0C11;
constexpr uint32_t SCISSOR_BOX = 0x0C10;
constexpr uint32_t VIEWPORT = 0x0BA2;
constexpr uint32_t DEPTH_TEST = 0x0B71;
constexpr uint32_t STENCIL_TEST = 0x0B90;
constexpr uint32_t ALPHA_TEST = 0x0BC0;
constexpr uint32_t BLEND = 0x0BE2;
constexpr uint32_t COLOR_LOGIC_OP = 0x0BF2;
constexpr uint32_t LIGHTING = 0x0B50;
constexpr uint32_t FOG = 0x0B60;
constexpr uint32_t POLYGON_SMOOTH = 0x0B41;
constexpr uint32_t CULL_FACE = 0x0B44;
constexpr uint32_t POINT_SMOOTH = 0x0B10;
constexpr uint32_t TEXTURE_2D = 0x0DE1;
constexpr uint32_t VERTEX_ARRAY = 0x8074;
constexpr uint32_t TEXTURE_COORD_ARRAY = 0x8078;
constexpr uint32_t DEPTH_WRITEMASK = 0x0B72;
constexpr uint32_t CURRENT_COLOR = 0x0B00;
constexpr uint32_t SHADE_MODEL = 0x0B54;
constexpr uint32_t POINT_SIZE = 0x0B11;
constexpr uint32_t POINT_SIZE_RANGE = 0x0B12;
constexpr uint32_t LINE_WIDTH = 0x0B21;
constexpr uint32_t FRONT_FACE = 0x0B46;
constexpr uint32_t CULL_FACE_MODE = 0x0B45;
constexpr uint32_t POLYGON_MODE = 0x0B40;
constexpr uint32_t COLOR_CLEAR_VALUE = 0x0C22;
constexpr uint32_t STENCIL_CLEAR_VALUE = 0x0B91;
constexpr uint32_t FOG_HINT = 0x0C54;
constexpr uint32_t MATRIX_MODE = 0x0BA0;
constexpr uint32_t ACTIVE_TEXTURE = 0x84E0;
constexpr uint32_t TEXTURE_BINDING_2D = 0x8069;
constexpr uint32_t BLEND_SRC = 0x0BE1;
constexpr uint32_t BLEND_DST = 0x0BE0;
constexpr uint32_t BLEND_EQUATION = 0x8009;
constexpr uint32_t SPOT_CUTOFF = 0x1206;
constexpr uint32_t SPOT_EXPONENT = 0x1205;
constexpr uint32_t TEXTURE_MAG_FILTER = 0x2800;
constexpr uint32_t TEXTURE_MIN_FILTER = 0x2801;
constexpr uint32_t TEXTURE_WRAP_S = 0x2802;
constexpr uint32_t TEXTURE_WIDTH = 0x1000;
constexpr uint32_t TEXTURE_MAX_LEVEL = 0x813D;
constexpr uint32_t MODELVIEW_STACK_DEPTH = 0x0BA3;
// Not a query name: this is the value MATRIX_MODE reads back while the texture matrix is selected.
constexpr uint32_t GL_TEXTURE = 0x1702;
}  // namespace gl

// The extension string of a driver that has everything the renderer asks for.
inline constexpr const char* kAllExtensions =
    "GL_ARB_multitexture GL_ARB_point_parameters GL_ARB_texture_env_add GL_ARB_texture_env_combine "
    "GL_EXT_blend_color GL_EXT_blend_func_separate GL_EXT_blend_minmax GL_EXT_blend_subtract "
    "GL_EXT_draw_range_elements GL_EXT_fog_coord GL_EXT_rescale_normal GL_EXT_secondary_color "
    "GL_ARB_point_sprite GL_ARB_vertex_buffer_object GL_EXT_texture_lod_bias";

// Four integers of an OpenGL query (viewport, scissor box).
inline std::array<int32_t, 4> GLInts4(uint32_t nName) {
    // Zero-filled so that entries the query does not write read as 0 instead of leftover stack
    // values.
    std::array<int32_t, 4> a = {};
    P_GLGetIntegers(nName, a.data(), 4);
    return a;
}

// An extension string in which one extension's name no longer occurs.
inline std::string WithoutExtension(std::string s, const std::string& sName) {
    // Writing index 3 of each match keeps the string's length and breaks that match, so each new
    // search from the start finds the next one. For example, "GL_ARB_point_sprite" becomes
    // "GL_xRB_point_sprite". sName needs at least four characters for the write to land inside the
    // match. Any longer name that contains sName is altered too.
    for (size_t n = s.find(sName); n != std::string::npos; n = s.find(sName)) s[n + 3] = 'x';  // "GL_xRB_..."
    return s;
}

class RenderTest : public ::testing::Test {
protected:
    static constexpr const char* kClass = "VXRenderTestDisplay";

    static PLAT_LRESULT Proc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
        // No message is handled here; everything goes to the platform's default handling.
        return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
    }

    void SetUp() override {
        PLAT_WNDCLASS_TYPE cls = {0, Proc, kClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        m_hWnd = G_PlatCreateWindow(0, kClass, "Render test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, 0, nullptr);
        // A fatal failure here stops the test body from running. TearDown still runs, which is why
        // it checks m_hWnd before destroying the window.
        ASSERT_NE(m_hWnd, nullptr) << "a display window needs an X display";
    }

    void TearDown() override {
        // The renderer is released first, so its display is taken down while its window still
        // exists.
        m_pRenderer.reset();
        // Clears any display modes a test installed, so the next test sees the real display.
        G_PlatDisplaySetTestModes(nullptr, 0, nullptr);
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
    }

    // Makes the renderer (when there is none) and its display in a window of that client size.
    int Create(int nWidth = 320, int nHeight = 240, bool bFullscreen = false, bool bVSync = false) {
        // An existing renderer is reused, so a second Create in one test makes a new display on
        // the same renderer.
        if (!m_pRenderer) m_pRenderer = std::make_unique<CRenderer>();
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        // The two flags are narrowed to the mode's byte fields; true becomes 1.
        VX_VIDEO_MODE_TYPE mode = {nWidth, nHeight, 32, 60, static_cast<uint8_t>(bFullscreen), static_cast<uint8_t>(bVSync)};
        return m_pRenderer->DispCreate(m_hWnd, m_hWnd, &format, &mode, &m_Log);
    }

    // One pixel of the back buffer: r, g, b, a.
    void ReadPixel(int x, int y, uint8_t* pRgba) {
        // A 1x1 read in RGBA bytes, so pRgba must have room for four bytes.
        m_pRenderer->ScreenRead(x, y, 1, 1, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, pRgba);
    }

    std::string LogText() const { return m_Log.GetTextCStr() ? m_Log.GetTextCStr() : ""; }

    PLAT_HWND m_hWnd = nullptr;
    // Null until the first Create; TearDown releases it.
    std::unique_ptr<CRenderer> m_pRenderer;
    CLog m_Log{65536};
};

#endif
