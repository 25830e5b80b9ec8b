// Which window is active, under a real window manager (openbox) on a virtual display of its own: the focus
// that moves on while the window systems still report an activation made by code. Each test runs this
// program again on that display.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_window.h"
#include "tests/common/window_manager.h"
#include "tests/common/window_pump.h"

// Xlib's names (None, Status, ...) after every other header.
#include <X11/Xlib.h>

namespace {

// ----- The server as another program sees it -----

// The window the window manager calls active.
Window WmActiveWindow(Display* pDisplay) { return vxtest::RootWindowProperty(pDisplay, "_NET_ACTIVE_WINDOW"); }

// Waits for a condition of the server, without reading this program's own events; at most a minute.
template <class F>
bool WaitOnServer(F fDone) {
    for (int i = 0; i < 1200; ++i) {
        if (fDone()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fDone();
}

// ----- In the child: a display window and a GTK window -----

struct ACTIVATION {
    PLAT_HWND hWnd;
    uint32_t nState;
};
std::vector<ACTIVATION> g_aActivations;

PLAT_LRESULT LoggingProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_ACTIVATE) g_aActivations.push_back({h, static_cast<uint32_t>(PLAT_LOWORD(w))});
    return G_PlatDefWindowProc(h, n, w, l);
}

constexpr const char* kGtkClass = "ActivationGtkWnd";
constexpr const char* kDisplayClass = "ActivationDisplayWnd";
constexpr uint64_t kPumpMs = 60000;

class ActivationUnderWmChild : public ::testing::Test {
protected:
    void SetUp() override {
        m_pDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(m_pDisplay, nullptr);
        PLAT_WNDCLASS_TYPE gtk = {0, LoggingProc, kGtkClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        PLAT_WNDCLASS_TYPE display = {0, LoggingProc, kDisplayClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        ASSERT_NE(G_PlatRegisterClass(&gtk), 0);
        ASSERT_NE(G_PlatRegisterClass(&display), 0);
        const uint32_t nStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        m_hDisplay = G_PlatCreateWindow(0, kDisplayClass, "Display", nStyle, 20, 20, 400, 300, nullptr, 0, nullptr);
        m_hGtk = G_PlatCreateWindow(0, kGtkClass, "Panel", nStyle, 500, 400, 300, 200, nullptr, 0, nullptr);
        ASSERT_TRUE(m_hDisplay && m_hGtk);
        // Both are on the screen, framed by the window manager.
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] {
                m_nDisplayX = vxtest::FindWindowByTitle(m_pDisplay, DefaultRootWindow(m_pDisplay), "Display");
                m_nGtkX = vxtest::FindWindowByTitle(m_pDisplay, DefaultRootWindow(m_pDisplay), "Panel");
                return Viewable(m_nDisplayX) && Viewable(m_nGtkX);
            },
            kPumpMs));
    }
    void TearDown() override {
        if (m_hGtk) G_PlatDestroyWindow(m_hGtk);
        if (m_hDisplay) G_PlatDestroyWindow(m_hDisplay);
        G_PlatUnregisterClass(kGtkClass);
        G_PlatUnregisterClass(kDisplayClass);
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    bool Viewable(Window nWindow) {
        XWindowAttributes a;
        return nWindow && XGetWindowAttributes(m_pDisplay, nWindow, &a) && a.map_state == IsViewable;
    }
    // The server, the window manager and the platform all have the window active.
    bool ActiveEverywhere(PLAT_HWND h, Window nWindow) {
        return vxtest::FocusWithin(m_pDisplay, nWindow) && WmActiveWindow(m_pDisplay) == nWindow && G_PlatGetActiveWindow() == h;
    }
    bool Got(PLAT_HWND h, uint32_t nState) {
        for (const ACTIVATION& a : g_aActivations)
            if (a.hWnd == h && (a.nState == WA_INACTIVE) == (nState == WA_INACTIVE)) return true;
        return false;
    }
    Display* m_pDisplay = nullptr;
    PLAT_HWND m_hDisplay = nullptr;
    PLAT_HWND m_hGtk = nullptr;
    Window m_nDisplayX = 0;
    Window m_nGtkX = 0;
};

}  // namespace

// The program activates its display window and the user gives the focus to its GTK window at once (a
// click on the console just after a command brought the game to the front): the window systems report
// the display window's activation and the focus leaving it again in the same reading. The platform ends
// with the window that has the focus active, and the display window is told it is not.
TEST_F(ActivationUnderWmChild, DISABLED_TheFocusGivenAwayAmongTheEchoesOfAnActivationIsFollowed) {
    G_PlatSetActiveWindow(m_hGtk);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return ActiveEverywhere(m_hGtk, m_nGtkX); }, kPumpMs))
        << "the GTK window never became active to start with";
    // The display window's activation by code reaches the server and the window manager before this
    // program reads any event of it; then another program gives the focus to the GTK window.
    G_PlatSetActiveWindow(m_hDisplay);
    ASSERT_EQ(G_PlatGetActiveWindow(), m_hDisplay);
    ASSERT_TRUE(WaitOnServer([&] { return vxtest::FocusWithin(m_pDisplay, m_nDisplayX) && WmActiveWindow(m_pDisplay) == m_nDisplayX; }))
        << "the display window's activation never reached the server";
    g_aActivations.clear();
    XSetInputFocus(m_pDisplay, m_nGtkX, RevertToParent, CurrentTime);
    XSync(m_pDisplay, False);
    ASSERT_TRUE(WaitOnServer([&] { return vxtest::FocusWithin(m_pDisplay, m_nGtkX); }));
    EXPECT_TRUE(vxtest::PumpUntil([&] { return G_PlatGetActiveWindow() == m_hGtk && Got(m_hDisplay, WA_INACTIVE); }, kPumpMs))
        << "the platform has " << (G_PlatGetActiveWindow() == m_hDisplay ? "the display window"
                                   : G_PlatGetActiveWindow() == m_hGtk   ? "the GTK window"
                                                                         : "no window")
        << " active";
    EXPECT_TRUE(Got(m_hGtk, WA_ACTIVE));
    EXPECT_TRUE(vxtest::FocusWithin(m_pDisplay, m_nGtkX)) << "the focus moved on meanwhile";
}

TEST(ActivationUnderWm, TheFocusGivenAwayAmongTheEchoesOfAnActivationIsFollowed) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("ActivationUnderWmChild.DISABLED_TheFocusGivenAwayAmongTheEchoesOfAnActivationIsFollowed"), 0);
}

namespace {

// The outer rectangle (left, top, right, bottom) of a top-level window as the server has it, with the frame
// its window manager announces around it.
std::vector<int> ServerRect(Display* pDisplay, Window nWindow) {
    std::array<int, 4> r = {};
    if (!vxtest::FramedRect(pDisplay, nWindow, &r)) return {};
    return {r.begin(), r.end()};
}

std::vector<int> PlatformRect(PLAT_HWND h) {
    PLAT_RECT_TYPE r = {};
    if (!G_PlatGetWindowRect(h, &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
}

std::string Text(const std::vector<int>& r) {
    std::string s;
    for (int n : r) s += (s.empty() ? "" : ", ") + std::to_string(n);
    return "(" + s + ")";
}

std::vector<uint32_t> g_aPlaceMessages;  // WM_MOVE and WM_SIZE, in order

PLAT_LRESULT PlaceLoggingProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_MOVE || n == WM_SIZE) g_aPlaceMessages.push_back(n);
    return G_PlatDefWindowProc(h, n, w, l);
}

constexpr const char* kPlacedClass = "PlacedGtkWnd";

class GeometryUnderWmChild : public ::testing::Test {
protected:
    void SetUp() override {
        m_pDisplay = XOpenDisplay(nullptr);
        ASSERT_NE(m_pDisplay, nullptr);
        PLAT_WNDCLASS_TYPE wc = {0, PlaceLoggingProc, kPlacedClass, m_nKind, PLAT_NO_COLOR};
        ASSERT_NE(G_PlatRegisterClass(&wc), 0);
        m_hWnd = G_PlatCreateWindow(0, kPlacedClass, "Placed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 150, 300, 200,
                                    nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ASSERT_TRUE(vxtest::PumpUntil(
            [&] {
                m_nWindow = vxtest::FindWindowByTitle(m_pDisplay, DefaultRootWindow(m_pDisplay), "Placed");
                return !ServerRect(m_pDisplay, m_nWindow).empty() && ServerRect(m_pDisplay, m_nWindow) == PlatformRect(m_hWnd);
            },
            kPumpMs))
            << "the server has " << Text(ServerRect(m_pDisplay, m_nWindow)) << ", the platform " << Text(PlatformRect(m_hWnd));
    }
    void TearDown() override {
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
        G_PlatUnregisterClass(kPlacedClass);
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    // A move by code that the window manager does not carry out as asked (it keeps windows on the screen):
    // the first echo answers it, and the platform has the window where the server has it, at once; a move
    // from outside that follows is reported as one.
    void MoveTheWindowManagerAlters();
    uint32_t m_nKind = PLAT_WINDOW_KIND_GTK;
    Display* m_pDisplay = nullptr;
    PLAT_HWND m_hWnd = nullptr;
    Window m_nWindow = 0;
};

class DisplayGeometryUnderWmChild : public GeometryUnderWmChild {
protected:
    DisplayGeometryUnderWmChild() { m_nKind = PLAT_WINDOW_KIND_DISPLAY; }
};

}  // namespace

void GeometryUnderWmChild::MoveTheWindowManagerAlters() {
    G_PlatSetWindowPos(m_hWnd, nullptr, -2000, -2000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return ServerRect(m_pDisplay, m_nWindow) == PlatformRect(m_hWnd); }, kPumpMs))
        << "the server has " << Text(ServerRect(m_pDisplay, m_nWindow)) << ", the platform " << Text(PlatformRect(m_hWnd));
    g_aPlaceMessages.clear();
    XMoveWindow(m_pDisplay, m_nWindow, 420, 330);  // another program's move
    XSync(m_pDisplay, False);
    EXPECT_TRUE(vxtest::PumpUntil(
        [&] {
            const std::vector<int> server = ServerRect(m_pDisplay, m_nWindow);
            return !g_aPlaceMessages.empty() && server == PlatformRect(m_hWnd) && server[0] != -2000;
        },
        kPumpMs))
        << "the server has " << Text(ServerRect(m_pDisplay, m_nWindow)) << ", the platform " << Text(PlatformRect(m_hWnd));
}

TEST_F(GeometryUnderWmChild, DISABLED_AMoveTheWindowManagerAltersIsAnsweredByItsFirstEcho) { MoveTheWindowManagerAlters(); }
TEST_F(DisplayGeometryUnderWmChild, DISABLED_AMoveTheWindowManagerAltersIsAnsweredByItsFirstEcho) {
    MoveTheWindowManagerAlters();
}

TEST(GeometryUnderWm, AMoveTheWindowManagerAltersIsAnsweredByItsFirstEcho) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("GeometryUnderWmChild.DISABLED_AMoveTheWindowManagerAltersIsAnsweredByItsFirstEcho"), 0);
}

TEST(GeometryUnderWm, ADisplayWindowsMoveTheWindowManagerAltersIsAnsweredByItsFirstEcho) {
    EXPECT_EQ(
        vxtest::RunUnderWindowManager("DisplayGeometryUnderWmChild.DISABLED_AMoveTheWindowManagerAltersIsAnsweredByItsFirstEcho"),
        0);
}

namespace {

struct POINTER_MOVE {
    int x, y;
};
std::vector<POINTER_MOVE> g_aPointerMoves;  // WM_MOUSEMOVE's client positions, in order

PLAT_LRESULT PointerLoggingProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_MOUSEMOVE) g_aPointerMoves.push_back({static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)});
    return G_PlatDefWindowProc(h, n, w, l);
}

constexpr const char* kPointerClass = "PointerDisplayWnd";

bool LastMoveIs(int x, int y) { return !g_aPointerMoves.empty() && g_aPointerMoves.back().x == x && g_aPointerMoves.back().y == y; }

std::string LastMove() {
    return g_aPointerMoves.empty() ? std::string("none")
                                   : std::to_string(g_aPointerMoves.back().x) + ", " + std::to_string(g_aPointerMoves.back().y);
}

}  // namespace

// A display window that code moves under a pointer that stands still (the console's placing moves the
// game's window) has the pointer at another place of its client area, and no report of the pointer
// comes: it is told where the pointer is (a click there would act where the pointer was before).
TEST(DisplayPointerUnderWmChild, DISABLED_ADisplayWindowMovedUnderAStillPointerIsToldWhereItIs) {
    Display* pDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(pDisplay, nullptr);
    PLAT_WNDCLASS_TYPE wc = {0, PointerLoggingProc, kPointerClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
    ASSERT_NE(G_PlatRegisterClass(&wc), 0);
    PLAT_HWND h = G_PlatCreateWindow(0, kPointerClass, "Pointer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                     nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    Window nWindow = 0;
    auto placed = [&] {
        nWindow = vxtest::FindWindowByTitle(pDisplay, DefaultRootWindow(pDisplay), "Pointer");
        return !ServerRect(pDisplay, nWindow).empty() && ServerRect(pDisplay, nWindow) == PlatformRect(h);
    };
    ASSERT_TRUE(vxtest::PumpUntil(placed, kPumpMs));
    auto clientPoint = [&](int x, int y) {
        PLAT_POINT_TYPE p = {x, y};
        G_PlatScreenToClient(h, &p);
        return p;
    };
    XWarpPointer(pDisplay, None, DefaultRootWindow(pDisplay), 0, 0, 0, 0, 300, 250);
    XSync(pDisplay, False);
    PLAT_POINT_TYPE p = clientPoint(300, 250);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return LastMoveIs(p.x, p.y); }, kPumpMs)) << LastMove();
    g_aPointerMoves.clear();
    G_PlatSetWindowPos(h, nullptr, 160, 130, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(vxtest::PumpUntil(placed, kPumpMs)) << Text(ServerRect(pDisplay, nWindow)) << ", " << Text(PlatformRect(h));
    p = clientPoint(300, 250);
    EXPECT_TRUE(vxtest::PumpUntil([&] { return LastMoveIs(p.x, p.y); }, kPumpMs)) << LastMove();
    G_PlatDestroyWindow(h);
    G_PlatUnregisterClass(kPointerClass);
    XCloseDisplay(pDisplay);
}

TEST(GeometryUnderWm, ADisplayWindowMovedUnderAStillPointerIsToldWhereItIs) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("DisplayPointerUnderWmChild.DISABLED_ADisplayWindowMovedUnderAStillPointerIsToldWhereItIs"), 0);
}

// A parent whose child test name matches none (a child renamed, a typing error) fails rather than passing
// with nothing run.
TEST(WindowManagerRuns, AChildNameThatMatchesNoTestFailsTheParent) {
    EXPECT_EQ(vxtest::RunUnderWindowManager("ActivationUnderWmChild.DISABLED_NoTestOfThisName"), vxtest::kNoChildTest);
}
