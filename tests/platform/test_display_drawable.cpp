// The size of a display window's drawable is the one the window system has now: a window another program
// (a window manager framing it late, a user's tool) sized is read at its new size before any of the
// window system's reports of it was read, and every window that is no live display window has none.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <string>

#include "platform/plat_display.h"
#include "platform/plat_window.h"
#include "tests/common/display_client.h"
#include "tests/common/window_pump.h"

namespace {

constexpr const char* kDisplayClass = "DrawableTest";
constexpr const char* kGtkClass = "DrawableTestGtk";

PLAT_LRESULT Proc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}

class DisplayDrawable : public ::testing::Test {
protected:
    void SetUp() override {
        PLAT_WNDCLASS_TYPE display = {0, Proc, kDisplayClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        PLAT_WNDCLASS_TYPE gtk = {0, Proc, kGtkClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        ASSERT_TRUE(G_PlatRegisterClass(&display));
        ASSERT_TRUE(G_PlatRegisterClass(&gtk));
        m_hWnd = G_PlatCreateWindow(0, kDisplayClass, m_sTitle.c_str(), WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                    0, nullptr);
        ASSERT_NE(m_hWnd, nullptr) << "a display window needs an X display";
    }
    void TearDown() override {
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
        G_PlatUnregisterClass(kDisplayClass);
        G_PlatUnregisterClass(kGtkClass);
    }
    // Waits until the server has the window at that size.
    bool ServerHas(int nWidth, int nHeight) {
        return vxtest::PumpUntil(
            [&] {
                const std::array<int, 4> a = m_Display.Geometry(m_sTitle);
                return a[2] == nWidth && a[3] == nHeight;
            },
            60000);
    }

    const std::string m_sTitle = "Drawable test " + std::to_string(getpid());
    vxtest::DisplayClient m_Display;
    PLAT_HWND m_hWnd = nullptr;
};

}  // namespace

TEST_F(DisplayDrawable, ASizeGivenFromOutsideIsReadBeforeItsReportArrives) {
    ASSERT_TRUE(ServerHas(320, 240));
    int w = 0, h = 0;
    ASSERT_TRUE(G_PlatGLGetDrawableSize(m_hWnd, &w, &h));
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    // No pumping between the resize and the reading: the program has heard nothing of it yet.
    ASSERT_TRUE(m_Display.Resize(m_sTitle, 400, 300));
    ASSERT_TRUE(G_PlatGLGetDrawableSize(m_hWnd, &w, &h));
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    PLAT_RECT_TYPE client = {};
    ASSERT_TRUE(G_PlatGetClientRect(m_hWnd, &client));
    EXPECT_EQ(client.right - client.left, 320) << "the record is the program's older word";
}

TEST_F(DisplayDrawable, OnlyALiveDisplayWindowHasADrawable) {
    int w = -1, h = -1;
    EXPECT_FALSE(G_PlatGLGetDrawableSize(nullptr, &w, &h));
    EXPECT_FALSE(G_PlatGLGetDrawableSize(m_hWnd, nullptr, &h));
    EXPECT_FALSE(G_PlatGLGetDrawableSize(m_hWnd, &w, nullptr));
    G_PlatSetMemoryHost(true);
    PLAT_HWND hGtk = G_PlatCreateWindow(0, kGtkClass, "Not a display", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, 0,
                                        nullptr);
    G_PlatSetMemoryHost(false);
    ASSERT_NE(hGtk, nullptr);
    EXPECT_FALSE(G_PlatGLGetDrawableSize(hGtk, &w, &h));
    G_PlatDestroyWindow(hGtk);
    PLAT_HWND hGone = m_hWnd;
    G_PlatDestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    EXPECT_FALSE(G_PlatGLGetDrawableSize(hGone, &w, &h));
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}
