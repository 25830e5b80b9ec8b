// Icons and cursors of window classes: what the window system holds for a window of the class, a class
// going back to the window system's own images, and the images it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "platform/plat_window.h"
#include "tests/common/window_pump.h"

namespace {

const char* const kClass = "ImageTestClass";

PLAT_LRESULT Proc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) { return G_PlatDefWindowProc(h, n, w, l); }

// Builds a width x height RGBA buffer of zeros whose alpha byte is 0 on every third pixel (pixels
// 0, 3, 6, ...) and 255 on the rest; 16 x 16 gives 1024 bytes.
std::vector<uint8_t> Pixels(int nWidth, int nHeight) {
    std::vector<uint8_t> pixels(static_cast<size_t>(nWidth) * nHeight * 4, 0);
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 3] = (i / 4) % 3 == 0 ? 0 : 255;
    return pixels;
}

class ClassImages : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test registers the class anew, and TearDown unregisters it, so images set in one
        // test do not carry over to the next.
        PLAT_WNDCLASS_TYPE cls = {0, Proc, kClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        ASSERT_NE(G_PlatRegisterClass(&cls), 0);
    }
    void TearDown() override {
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
        G_PlatUnregisterClass(kClass);
    }
    PLAT_HWND Make() {
        // Only one test window exists at a time: the previous one is destroyed before the next is
        // made.
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
        m_hWnd = G_PlatCreateWindow(0, kClass, "Images", WS_VISIBLE | WS_CAPTION, 10, 10, 200, 120, nullptr, 0, nullptr);
        // The condition never holds, so the pump runs for its whole limit and the window system
        // has time to show the window.
        vxtest::PumpUntil([] { return false; }, 100);
        return m_hWnd;
    }
    PLAT_HWND m_hWnd = nullptr;
};

}  // namespace

TEST_F(ClassImages, AWindowOfTheClassCarriesThem) {
    const std::vector<uint8_t> small = Pixels(16, 16), large = Pixels(24, 20), cursor = Pixels(32, 32);
    const PLAT_IMAGE_TYPE aIcons[2] = {{16, 16, small.data()}, {24, 20, large.data()}};
    // The images are set on the class before the window exists; the window made afterwards is the
    // one checked.
    ASSERT_TRUE(G_PlatSetClassIcons(kClass, aIcons, 2));
    const PLAT_IMAGE_TYPE image = {32, 32, cursor.data()};
    ASSERT_TRUE(G_PlatSetClassCursor(kClass, &image, 5, 6));
    ASSERT_NE(Make(), nullptr);

    int aWidths[4] = {}, aHeights[4] = {};
    // Room for four sizes is given, but the count is the two icons set, in the order they were
    // passed.
    ASSERT_EQ(G_PlatGetWindowIconSizes(m_hWnd, aWidths, aHeights, 4), 2);
    EXPECT_EQ(std::vector<int>(aWidths, aWidths + 2), (std::vector<int>{16, 24}));
    EXPECT_EQ(std::vector<int>(aHeights, aHeights + 2), (std::vector<int>{16, 20}));
    int nWidth = 0, nHeight = 0, nHotX = 0, nHotY = 0;
    // The point (100, 60) lies inside the 200 x 120 window.
    ASSERT_TRUE(G_PlatGetCursorShownAt(m_hWnd, 100, 60, &nWidth, &nHeight, &nHotX, &nHotY));
    EXPECT_EQ(nWidth, 32);
    EXPECT_EQ(nHeight, 32);
    EXPECT_EQ(nHotX, 5);
    EXPECT_EQ(nHotY, 6);

    // Back to the window system's own: a new window has no icons and another cursor.
    ASSERT_TRUE(G_PlatSetClassIcons(kClass, nullptr, 0));
    ASSERT_TRUE(G_PlatSetClassCursor(kClass, nullptr, 0, 0));
    // The new window comes from the class after both resets; the first window is destroyed by
    // Make.
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(G_PlatGetWindowIconSizes(m_hWnd, nullptr, nullptr, 0), 0);
    ASSERT_TRUE(G_PlatGetCursorShownAt(m_hWnd, 100, 60, &nWidth, &nHeight, &nHotX, &nHotY));
    // Passes if any one of size or hot spot differs from the class cursor set earlier.
    EXPECT_FALSE(nWidth == 32 && nHeight == 32 && nHotX == 5 && nHotY == 6);
}

TEST_F(ClassImages, BadImagesAndUnknownClassesAreRefused) {
    // One 257 x 257 buffer holds enough pixels for every case below; the cases are zero width,
    // zero height, a width of 257 and no pixels.
    const std::vector<uint8_t> pixels = Pixels(257, 257);
    const PLAT_IMAGE_TYPE aBad[] = {{0, 16, pixels.data()}, {16, 0, pixels.data()}, {257, 16, pixels.data()},
                                    {16, 16, nullptr}};
    for (const PLAT_IMAGE_TYPE& image : aBad) {
        EXPECT_FALSE(G_PlatSetClassIcons(kClass, &image, 1)) << image.nWidth << " x " << image.nHeight;
        EXPECT_FALSE(G_PlatSetClassCursor(kClass, &image, 0, 0)) << image.nWidth << " x " << image.nHeight;
    }
    // The hot spot lies inside the cursor.
    const PLAT_IMAGE_TYPE good = {16, 16, pixels.data()};
    // For a 16 x 16 cursor only 0..15 is accepted on each axis, so 16 and -1 are refused while
    // (15, 15) is taken.
    const int aHot[][2] = {{16, 0}, {0, 16}, {-1, 0}, {0, -1}};
    for (const auto& hot : aHot) EXPECT_FALSE(G_PlatSetClassCursor(kClass, &good, hot[0], hot[1])) << hot[0] << "," << hot[1];
    EXPECT_TRUE(G_PlatSetClassCursor(kClass, &good, 15, 15));

    const PLAT_IMAGE_TYPE aNine[9] = {good, good, good, good, good, good, good, good, good};
    EXPECT_FALSE(G_PlatSetClassIcons(kClass, aNine, 9));
    EXPECT_FALSE(G_PlatSetClassIcons(kClass, nullptr, 1));
    EXPECT_FALSE(G_PlatSetClassIcons("NoSuchClass", &good, 1));
    EXPECT_FALSE(G_PlatSetClassCursor("NoSuchClass", &good, 0, 0));
    // Eight icons are accepted where nine were refused.
    EXPECT_TRUE(G_PlatSetClassIcons(kClass, aNine, 8));
}
