#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "core/vxc_timer.h"
#include "core/vxc_window.h"
#include "engine/input/vx_input.h"
#include "platform/plat_window.h"
#include "tests/common/window_pump.h"

using vxtest::PumpUntil;

namespace {

// The window procedure hands every message to the input as the game's main window does. Activation
// messages from the window system are held back (other test programs share the display and take the
// focus at random); the tests send their own.
CInput* g_pInput = nullptr;
bool g_bForwardActivate = false;
std::vector<std::pair<uint32_t, bool>> g_aHandled;

PLAT_LRESULT InputWndProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (g_pInput && (n != WM_ACTIVATE || g_bForwardActivate)) {
        bool bHandled = g_pInput->PostEventFromWinProc(h, n, w, l);
        g_aHandled.push_back({n, bHandled});
        if (bHandled) return 0;
    }
    return G_PlatDefWindowProc(h, n, w, l);
}

const char* const kClass = "TestInputWnd";
constexpr int kWidth = 320, kHeight = 240;


class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        PLAT_WNDCLASS_TYPE cls = {0, InputWndProc, kClass, PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        // Other test programs share the display and move the real pointer about its top-left part; the
        // window keeps out of their way in the bottom-right corner.
        const int nLeft = std::max(0, G_PlatGetSystemMetrics(SM_CXSCREEN) - kWidth);
        const int nTop = std::max(0, G_PlatGetSystemMetrics(SM_CYSCREEN) - kHeight - 24);
        m_hWnd = G_PlatCreateWindow(0, kClass, "Input", WS_POPUP | WS_VISIBLE, nLeft, nTop, kWidth, kHeight, nullptr, 0,
                                    nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        G_ActivateWindow(m_hWnd, true);
        Pump(100);  // what the window system says about the new window is handled before the input starts
        ASSERT_TRUE(m_Input.Init(m_hWnd));
        g_pInput = &m_Input;
        g_bForwardActivate = false;
        g_aHandled.clear();
    }
    void TearDown() override {
        g_pInput = nullptr;
        G_PlatDestroyWindow(m_hWnd);
        Pump(20);
    }
    static void Pump(uint64_t nMs) {
        PumpUntil([] { return false; }, nMs);
    }
    // Handles messages until the input holds n events (of the type, when given) or the time is up.
    bool PumpUntilEvents(int n, int nType = 0) {
        return PumpUntil(
            [&] { return (nType ? static_cast<int>(Events({nType}).size()) : m_Input.GetEventsCount()) >= n; }, 3000);
    }
    // Empties the queue, sends input and returns the events of the type it brings.
    template <class F>
    std::vector<VX_INPUT_EVENT_TYPE> Await(F fSend, int nType) {
        m_Input.ClearEvents();
        EXPECT_TRUE(fSend());
        EXPECT_TRUE(PumpUntilEvents(1, nType));
        return Events({nType});
    }
    // The queued events of the given types, in order.
    std::vector<VX_INPUT_EVENT_TYPE> Events(std::initializer_list<int> aTypes = {}) {
        std::vector<VX_INPUT_EVENT_TYPE> a;
        for (int i = 0; i < m_Input.GetEventsCount(); ++i) {
            const VX_INPUT_EVENT_TYPE* p = m_Input.GetEvent(i);
            bool bWanted = aTypes.size() == 0;
            for (int t : aTypes) bWanted = bWanted || p->nType == t;
            if (bWanted) a.push_back(*p);
        }
        return a;
    }
    bool Key(uint32_t nScan, bool bExt, bool bUp) { return G_PlatSendKeyInput(m_hWnd, nScan, bExt, bUp, nullptr); }
    void Activate(uint32_t nState) {
        g_bForwardActivate = true;
        G_PlatSendMessage(m_hWnd, WM_ACTIVATE, nState, 0);
        g_bForwardActivate = false;
    }

    PLAT_HWND m_hWnd = nullptr;
    CInput m_Input;
};

void ExpectEvent(const VX_INPUT_EVENT_TYPE& e, int nType, int nCode, int x, int y) {
    EXPECT_EQ(e.nType, nType);
    EXPECT_EQ(e.nCode, nCode);
    EXPECT_EQ(e.x, x);
    EXPECT_EQ(e.y, y);
}

// The events as (type, code, x, y).
std::vector<std::tuple<int, int, int, int>> Seen(const VX_INPUT_EVENT_TYPE* pEvents, int nCount) {
    std::vector<std::tuple<int, int, int, int>> seen;
    for (int i = 0; i < nCount; ++i) seen.emplace_back(pEvents[i].nType, pEvents[i].nCode, pEvents[i].x, pEvents[i].y);
    return seen;
}

// ----- Keyboard -----

struct KEY_CASE {
    uint32_t nScan;
    bool bExt;
    int nCode;
    const char* szName;
};

TEST_F(InputTest, KeysOfTheWindowBecomeKeyEventsWithSideAndPadCodes) {
    const KEY_CASE aCases[] = {
        {0x1D, false, 162, "Left Ctrl"},    {0x1D, true, 163, "Right Ctrl"},   {0x2A, false, 160, "Left Shift"},
        {0x36, false, 161, "Right Shift"},  {0x48, false, 104, "Numpad 8"},   {0x48, true, 38, "Up"},
        {0x1C, true, 108, "Numpad Enter"},  {0x1C, false, 13, "Enter"},       {0x4C, false, 101, "Numpad 5"},
        {0x53, false, 110, "Numpad ."},     {0x53, true, 46, "Delete"},       {0x49, false, 105, "Numpad 9"},
        {0x47, true, 36, "Home"},           {0x1E, false, 'A', "A"},          {0x29, false, 192, "~"},
        {0x2B, false, 220, "\\"},           {0x01, false, 27, "Esc"},
    };
    for (const KEY_CASE& c : aCases) {
        SCOPED_TRACE(c.szName);
        auto aDown = Await([&] { return Key(c.nScan, c.bExt, false); }, VX_INPUT_EVENT_KEYDOWN);
        ASSERT_EQ(aDown.size(), 1u);
        ExpectEvent(aDown[0], VX_INPUT_EVENT_KEYDOWN, c.nCode, 0, 0);
        EXPECT_TRUE(m_Input.GetKeyboardState(c.nCode));
        EXPECT_STREQ(m_Input.GetKeyboardString(c.nCode), c.szName);
        Pump(20);  // a character the key types follows
        auto aUp = Await([&] { return Key(c.nScan, c.bExt, true); }, VX_INPUT_EVENT_KEYUP);
        ASSERT_EQ(aUp.size(), 1u);
        ExpectEvent(aUp[0], VX_INPUT_EVENT_KEYUP, c.nCode, 0, 0);
        EXPECT_FALSE(m_Input.GetKeyboardState(c.nCode));
    }
}

TEST_F(InputTest, PrintScreenIsNotHandledAndPostsNothing) {
    ASSERT_TRUE(Key(0x37, true, false));
    ASSERT_TRUE(Key(0x37, true, true));
    // Both key messages reached the window procedure (any character would have been posted before them).
    ASSERT_TRUE(PumpUntil([] {
        return std::any_of(g_aHandled.begin(), g_aHandled.end(), [](const auto& m) { return m.first == WM_KEYUP; });
    }));
    EXPECT_TRUE(Events({VX_INPUT_EVENT_KEYDOWN, VX_INPUT_EVENT_KEYUP, VX_INPUT_EVENT_CHAR}).empty());
    int nKeyMessages = 0;
    for (const auto& [nMessage, bHandled] : g_aHandled) {
        if (nMessage != WM_KEYDOWN && nMessage != WM_KEYUP) continue;
        ++nKeyMessages;
        EXPECT_FALSE(bHandled);
    }
    EXPECT_EQ(nKeyMessages, 2);
    EXPECT_FALSE(m_Input.PostEventFromWinProc(m_hWnd, WM_KEYDOWN, VK_SNAPSHOT, 0));
}

TEST_F(InputTest, AltWithALetterPostsOnlyTheAltEventsAndF10IsASystemKey) {
    // One key at a time: the window system reads Alt's modifier state when the next key is sent.
    const struct {
        uint32_t nScan;
        bool bExt, bUp;
    } aKeys[] = {{0x38, false, false}, {0x1E, false, false}, {0x1E, false, true}, {0x38, false, true},
                 {0x38, true, false},  {0x38, true, true},   {0x44, false, false}, {0x44, false, true}};
    for (const auto& k : aKeys) {
        ASSERT_TRUE(Key(k.nScan, k.bExt, k.bUp));
        Pump(60);
    }
    auto a = Events({VX_INPUT_EVENT_KEYDOWN, VX_INPUT_EVENT_KEYUP});
    ASSERT_EQ(a.size(), 6u);
    ExpectEvent(a[0], VX_INPUT_EVENT_KEYDOWN, 164, 0, 0);
    ExpectEvent(a[1], VX_INPUT_EVENT_KEYUP, 164, 0, 0);
    ExpectEvent(a[2], VX_INPUT_EVENT_KEYDOWN, 165, 0, 0);
    ExpectEvent(a[3], VX_INPUT_EVENT_KEYUP, 165, 0, 0);
    ExpectEvent(a[4], VX_INPUT_EVENT_KEYDOWN, 121, 0, 0);
    ExpectEvent(a[5], VX_INPUT_EVENT_KEYUP, 121, 0, 0);
    // A system key message with a parameter past the key range counts as key 0: handled, nothing posted.
    m_Input.ClearEvents();
    EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_SYSKEYDOWN, 0x112, 0));
    EXPECT_EQ(m_Input.GetEventsCount(), 0);
}

TEST_F(InputTest, TypedCharactersAreCharacterEventsAndTheAsciiFilterDropsControlCharacters) {
    ASSERT_TRUE(G_PlatSendKeyInput(m_hWnd, 0x1E, false, false, "a"));
    ASSERT_TRUE(G_PlatSendKeyInput(m_hWnd, 0x1E, false, true, nullptr));
    ASSERT_TRUE(Key(0x1C, false, false));  // Enter types a carriage return
    ASSERT_TRUE(Key(0x1C, false, true));
    ASSERT_TRUE(PumpUntilEvents(2, VX_INPUT_EVENT_CHAR));
    auto aChars = Events({VX_INPUT_EVENT_CHAR});
    ASSERT_EQ(aChars.size(), 2u);
    ExpectEvent(aChars[0], VX_INPUT_EVENT_CHAR, 'a', 0, 0);
    ExpectEvent(aChars[1], VX_INPUT_EVENT_CHAR, 13, 0, 0);

    m_Input.ClearEvents();
    m_Input.SetFilterASCII(true);
    for (int c : {31, 32, 126, 127, 200}) m_Input.PostEventFromWinProc(m_hWnd, WM_CHAR, static_cast<PLAT_WPARAM>(c), 0);
    aChars = Events({VX_INPUT_EVENT_CHAR});
    ASSERT_EQ(aChars.size(), 2u);
    EXPECT_EQ(aChars[0].nCode, 32);
    EXPECT_EQ(aChars[1].nCode, 126);
}

TEST_F(InputTest, KeyRepeatAndUnnamedKeyFilters) {
    m_Input.SetFilterKeyRepeats(true);
    EXPECT_TRUE(m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'W', CInput::m_pInit));
    EXPECT_FALSE(m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'W', CInput::m_pInit));
    EXPECT_TRUE(m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 'W', CInput::m_pInit));
    EXPECT_TRUE(m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'W', CInput::m_pInit));
    EXPECT_EQ(m_Input.GetEventsCount(), 3);

    // Code 7 has no name: with the filter on it is neither queued, nor set, nor reported.
    m_Input.SetKeyboardState(7, true);
    EXPECT_TRUE(m_Input.GetKeyboardState(7));
    m_Input.SetFilterUnknownKeys(true);
    EXPECT_FALSE(m_Input.GetKeyboardState(7));
    EXPECT_FALSE(m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 7, CInput::m_pInit));
    EXPECT_FALSE(m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 255, CInput::m_pInit));
    m_Input.SetKeyboardState(8, true);  // Backspace has a name
    EXPECT_TRUE(m_Input.GetKeyboardState(8));
    m_Input.SetFilterUnknownKeys(false);
    EXPECT_TRUE(m_Input.GetKeyboardState(7));  // the filtered key up changed nothing
}

TEST_F(InputTest, OutsideEventModeKeyAndCursorStatesAreTheLiveOnes) {
    m_Input.SetEventMode(false);
    ASSERT_TRUE(Key(0x1E, false, false));
    ASSERT_TRUE(PumpUntilEvents(1, VX_INPUT_EVENT_KEYDOWN));
    EXPECT_TRUE(m_Input.GetKeyboardState('A'));
    ASSERT_TRUE(Key(0x1E, false, true));
    ASSERT_TRUE(PumpUntilEvents(1, VX_INPUT_EVENT_KEYUP));
    EXPECT_FALSE(m_Input.GetKeyboardState('A'));
    ASSERT_TRUE(m_Input.SetMousePos(30, 40));
    PLAT_POINT_TYPE live = {};
    ASSERT_TRUE(G_PlatGetCursorPos(&live));
    POINT_TYPE pos = m_Input.GetMousePos();
    EXPECT_EQ(pos.x, live.x);
    EXPECT_EQ(pos.y, live.y);
    EXPECT_FALSE(m_Input.GetMouseState(VX_MOUSE_SCROLL_UP));
}

// ----- Mouse -----

TEST_F(InputTest, MouseMovesButtonsAndWheelOfTheWindow) {
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 0, false, 10, 20, 0));
    ASSERT_TRUE(PumpUntilEvents(1, VX_INPUT_EVENT_MOUSEMOVE));
    auto aMoves = Events({VX_INPUT_EVENT_MOUSEMOVE});
    ASSERT_FALSE(aMoves.empty());
    ExpectEvent(aMoves.back(), VX_INPUT_EVENT_MOUSEMOVE, 0, 10, 20);
    EXPECT_EQ(m_Input.GetMousePos().x, 10);
    EXPECT_EQ(m_Input.GetMousePos().y, 20);

    struct BUTTON_CASE {
        int nButton;  // the window system's: 2 middle, 3 right, 4 and 5 the X buttons
        int nCode;
        const char* szName;
    };
    const BUTTON_CASE aButtons[] = {
        {2, VX_MOUSE_MIDDLE, "Middle Click"}, {3, VX_MOUSE_RIGHT, "Right Click"},
        {4, VX_MOUSE_X1, "X Click 1"},        {5, VX_MOUSE_X2, "X Click 2"},
    };
    for (const BUTTON_CASE& c : aButtons) {
        SCOPED_TRACE(c.szName);
        auto aDown = Await([&] { return G_PlatSendMouseInput(m_hWnd, c.nButton, false, 12, 22, 0); },
                           VX_INPUT_EVENT_MOUSEDOWN);
        ASSERT_EQ(aDown.size(), 1u);
        ExpectEvent(aDown[0], VX_INPUT_EVENT_MOUSEDOWN, c.nCode, 12, 22);
        EXPECT_TRUE(m_Input.GetMouseState(c.nCode));
        EXPECT_STREQ(m_Input.GetMouseString(c.nCode | VX_MOUSE_CODE_FLAG), c.szName);
        auto aUp = Await([&] { return G_PlatSendMouseInput(m_hWnd, c.nButton, true, 13, 23, 0); },
                         VX_INPUT_EVENT_MOUSEUP);
        ASSERT_EQ(aUp.size(), 1u);
        ExpectEvent(aUp[0], VX_INPUT_EVENT_MOUSEUP, c.nCode, 13, 23);
        EXPECT_FALSE(m_Input.GetMouseState(c.nCode));
    }

    m_Input.ClearEvents();
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 0, false, 0, 0, 1));
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 0, false, 0, 0, -2));
    ASSERT_TRUE(PumpUntilEvents(2, VX_INPUT_EVENT_MOUSEWHEEL));
    auto aWheel = Events({VX_INPUT_EVENT_MOUSEWHEEL});
    ASSERT_EQ(aWheel.size(), 2u);
    EXPECT_EQ(aWheel[0].nCode, 120);
    EXPECT_EQ(aWheel[1].nCode, -240);
    // The wheel message carries a screen position.
    EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEWHEEL, static_cast<PLAT_WPARAM>(static_cast<uint32_t>(PLAT_MAKELONG(0, -120))),
                                             PLAT_MAKELONG(-5, 700)));
    ExpectEvent(*m_Input.GetEvent(2), VX_INPUT_EVENT_MOUSEWHEEL, -120, -5, 700);
    // An X button message that names neither X button is not handled.
    EXPECT_FALSE(m_Input.PostEventFromWinProc(m_hWnd, WM_XBUTTONDOWN, 3u << 16, 0));
}

TEST_F(InputTest, LeftButtonDragStartsPastTheThresholdAndEndsClampedToTheClientArea) {
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 1, false, 50, 50, 0));
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 0, false, 55, 45, 0));  // 5 pixels each way: no drag yet
    Pump(150);
    ASSERT_EQ(Events({VX_INPUT_EVENT_MOUSEDOWN}).size(), 1u);
    EXPECT_TRUE(Events({VX_INPUT_EVENT_DRAGSTART, VX_INPUT_EVENT_DRAGMOVE}).empty());

    // While the mouse is captured the window system also reports where the real pointer is (somewhere
    // else on the shared display); only the events at the positions sent here are looked at.
    auto fOurs = [](std::vector<VX_INPUT_EVENT_TYPE> a) {
        std::vector<VX_INPUT_EVENT_TYPE> aOurs;
        for (const auto& e : a)
            if ((e.x == 50 && e.y == 50) || (e.x == 56 && e.y == 50) || (e.x == 80 && e.y == 90) ||
                (e.x == kWidth && e.y == 0) || e.nType == VX_INPUT_EVENT_MOUSEUP)
                aOurs.push_back(e);
        return aOurs;
    };
    m_Input.ClearEvents();
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 0, false, 56, 50, 0));
    ASSERT_TRUE(G_PlatSendMouseInput(m_hWnd, 0, false, 80, 90, 0));
    ASSERT_TRUE(PumpUntilEvents(1, VX_INPUT_EVENT_DRAGMOVE));
    Pump(20);
    auto a = fOurs(Events({VX_INPUT_EVENT_DRAGSTART, VX_INPUT_EVENT_DRAGMOVE, VX_INPUT_EVENT_MOUSEMOVE}));
    ASSERT_EQ(a.size(), 4u);
    ExpectEvent(a[0], VX_INPUT_EVENT_DRAGSTART, 0, 50, 50);
    ExpectEvent(a[1], VX_INPUT_EVENT_MOUSEMOVE, 0, 56, 50);
    ExpectEvent(a[2], VX_INPUT_EVENT_DRAGMOVE, 0, 80, 90);
    ExpectEvent(a[3], VX_INPUT_EVENT_MOUSEMOVE, 0, 80, 90);

    // Released outside the window (the mouse is captured): the drag ends at the client area's edge.
    m_Input.ClearEvents();
    G_PlatPostMessage(m_hWnd, WM_LBUTTONUP, 0, PLAT_MAKELONG(kWidth + 40, -7));
    ASSERT_TRUE(PumpUntilEvents(1, VX_INPUT_EVENT_MOUSEUP));
    a = fOurs(Events({VX_INPUT_EVENT_DRAGEND, VX_INPUT_EVENT_MOUSEUP}));
    ASSERT_EQ(a.size(), 2u);
    ExpectEvent(a[0], VX_INPUT_EVENT_DRAGEND, 0, kWidth, 0);
    ExpectEvent(a[1], VX_INPUT_EVENT_MOUSEUP, VX_MOUSE_LEFT, kWidth, 0);

    // A click without movement is no drag; its release keeps its own position.
    m_Input.ClearEvents();
    m_Input.PostEventFromWinProc(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PLAT_MAKELONG(10, 10));
    m_Input.PostEventFromWinProc(m_hWnd, WM_LBUTTONUP, 0, PLAT_MAKELONG(kWidth + 40, 12));
    a = Events();
    ASSERT_EQ(a.size(), 2u);
    ExpectEvent(a[1], VX_INPUT_EVENT_MOUSEUP, VX_MOUSE_LEFT, kWidth + 40, 12);
}

TEST_F(InputTest, DeactivationCancelsADragAndLocksUntilReactivation) {
    m_Input.PostEventFromWinProc(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, PLAT_MAKELONG(10, 10));
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, PLAT_MAKELONG(30, 10));
    m_Input.ClearEvents();
    m_Input.SetKeyboardState('Q', true);

    Activate(WA_INACTIVE);
    EXPECT_TRUE(m_Input.IsLocked());
    ASSERT_EQ(m_Input.GetEventsCount(), 1);
    ExpectEvent(*m_Input.GetEvent(0), VX_INPUT_EVENT_DRAGCANCEL, 0, 0, 0);
    // Locked: nothing is queued and no state changes.
    EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_KEYDOWN, 'Z', 0));
    m_Input.SetKeyboardState('Y', true);
    m_Input.SetMouseState(VX_MOUSE_RIGHT, true);
    EXPECT_EQ(m_Input.GetEventsCount(), 1);
    EXPECT_FALSE(m_Input.GetKeyboardState('Z'));
    EXPECT_FALSE(m_Input.GetKeyboardState('Y'));
    EXPECT_FALSE(m_Input.GetMouseState(VX_MOUSE_RIGHT));
    EXPECT_TRUE(m_Input.GetKeyboardState('Q'));

    Activate(WA_CLICKACTIVE);
    EXPECT_FALSE(m_Input.IsLocked());
    EXPECT_EQ(m_Input.GetEventsCount(), 0);
    EXPECT_FALSE(m_Input.GetKeyboardState('Q'));
    // The release after the cancelled drag is a plain button up, and a move is no drag move.
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, PLAT_MAKELONG(60, 10));
    m_Input.PostEventFromWinProc(m_hWnd, WM_LBUTTONUP, 0, PLAT_MAKELONG(60, 10));
    auto a = Events();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].nType, VX_INPUT_EVENT_MOUSEMOVE);
    EXPECT_EQ(a[1].nType, VX_INPUT_EVENT_MOUSEUP);
    // Reactivation resets the mouse difference.
    POINT_TYPE diff = m_Input.GetMouseDiff();
    EXPECT_EQ(diff.x, 0);
    EXPECT_EQ(diff.y, 0);

    g_bForwardActivate = true;
    EXPECT_FALSE(m_Input.PostEventFromWinProc(m_hWnd, WM_ACTIVATE, 3, 0));
    EXPECT_FALSE(m_Input.PostEventFromWinProc(m_hWnd, WM_SIZE, 0, 0));
}

TEST_F(InputTest, AutoRangeEdgesResetTheMouseDifferenceInsteadOfMoving) {
    m_Input.SetMouseRange({0, 0, kWidth, kHeight}, {kWidth / 2, kHeight / 2});
    m_Input.SetAutoMouseRange(true);
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(100, 100));
    m_Input.GetMouseDiff();
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(104, 97));
    POINT_TYPE d = m_Input.GetMouseDiff();
    EXPECT_EQ(d.x, 4);
    EXPECT_EQ(d.y, -3);

    struct EDGE {
        int x, y;
    };
    for (EDGE e : {EDGE{5, 100}, EDGE{100, 5}, EDGE{kWidth - 5, 100}, EDGE{100, kHeight - 5}}) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
        m_Input.ClearEvents();
        EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(e.x, e.y)));
        EXPECT_EQ(m_Input.GetEventsCount(), 0);
        d = m_Input.GetMouseDiff();
        EXPECT_EQ(d.x, 0);
        EXPECT_EQ(d.y, 0);
    }
    // One pixel inside the margin moves again, measured from the last position seen.
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(6, 110));
    EXPECT_EQ(m_Input.GetEventsCount(), 1);
    d = m_Input.GetMouseDiff();
    EXPECT_EQ(d.x, 6 - 104);
    EXPECT_EQ(d.y, 110 - 97);
    // The centre is a position like any other.
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(kWidth / 2, kHeight / 2));
    d = m_Input.GetMouseDiff();
    EXPECT_EQ(d.x, kWidth / 2 - 6);
    EXPECT_EQ(d.y, kHeight / 2 - 110);
}

// ----- Queue and life cycle -----

// A full queue refuses every further event, but the key and button states still follow the devices, and
// the presses and releases it refused are told after the queued events until the queue is emptied.
TEST_F(InputTest, TheQueueHoldsThirtyOneEventsAndARefusedEventStillChangesItsState) {
    EXPECT_EQ(m_Input.GetEventsAlloc(), VX_INPUT_MAX_EVENTS);
    for (int i = 0; i < VX_INPUT_MAX_EVENTS - 1; ++i)
        ASSERT_TRUE(m_Input.PostEvent(VX_INPUT_EVENT_CHAR, 'a' + i % 26, CInput::m_pInit));
    EXPECT_EQ(m_Input.GetEventsCount(), 31);
    EXPECT_FALSE(m_Input.HasDroppedEvents());
    EXPECT_FALSE(m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'K', CInput::m_pInit));
    EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_KEYDOWN, 'J', 0));
    EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_RBUTTONDOWN, 0, PLAT_MAKELONG(3, 4)));
    EXPECT_TRUE(m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(30, 40)));
    EXPECT_EQ(m_Input.GetEventsCount(), 31);
    EXPECT_TRUE(m_Input.GetKeyboardState('K'));
    EXPECT_TRUE(m_Input.GetKeyboardState('J'));
    EXPECT_TRUE(m_Input.GetMouseState(VX_MOUSE_RIGHT));
    EXPECT_EQ(m_Input.GetMousePos().x, 30);
    EXPECT_NE(m_Input.GetEvent(30), nullptr);
    EXPECT_EQ(m_Input.GetEvent(31), nullptr);
    EXPECT_EQ(m_Input.GetEvent(-1), nullptr);
    // Let go again before anyone read the queue: no key stays down, and nothing of the taps is lost.
    EXPECT_FALSE(m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 'J', CInput::m_pInit));
    m_Input.PostEventFromWinProc(m_hWnd, WM_KEYDOWN, 'K', 0);  // the keyboard's repeat: no new press
    m_Input.PostEventFromWinProc(m_hWnd, WM_RBUTTONUP, 0, PLAT_MAKELONG(3, 4));
    EXPECT_FALSE(m_Input.GetKeyboardState('J'));
    EXPECT_TRUE(m_Input.GetKeyboardState('K'));
    EXPECT_FALSE(m_Input.GetMouseState(VX_MOUSE_RIGHT));
    ASSERT_TRUE(m_Input.HasDroppedEvents());
    VX_INPUT_EVENT_TYPE aDropped[VX_INPUT_MAX_DROPPED_EVENTS];
    // In the order they came, the mouse button's where it was.
    const std::vector<std::tuple<int, int, int, int>> aExpected = {{VX_INPUT_EVENT_KEYDOWN, 'K', 0, 0},
                                                                   {VX_INPUT_EVENT_KEYDOWN, 'J', 0, 0},
                                                                   {VX_INPUT_EVENT_MOUSEDOWN, VX_MOUSE_RIGHT, 3, 4},
                                                                   {VX_INPUT_EVENT_KEYUP, 'J', 0, 0},
                                                                   {VX_INPUT_EVENT_MOUSEUP, VX_MOUSE_RIGHT, 3, 4}};
    EXPECT_EQ(Seen(aDropped, m_Input.GetDroppedEvents(aDropped, VX_INPUT_MAX_DROPPED_EVENTS)), aExpected);

    m_Input.ClearEvents();
    EXPECT_EQ(m_Input.GetEventsCount(), 0);
    EXPECT_EQ(m_Input.GetEvent(0), nullptr);
    EXPECT_EQ(m_Input.GetDroppedEvents(aDropped, VX_INPUT_MAX_DROPPED_EVENTS), 0);
    EXPECT_TRUE(m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 'K', CInput::m_pInit));
    EXPECT_FALSE(m_Input.GetKeyboardState('K'));
}

// The presses of a key from up are counted, queued or refused, until the queue is emptied; its repeats are
// not presses.
TEST_F(InputTest, APressFromUpCountsUntilTheQueueIsEmptied) {
    const POINT_TYPE at = CInput::m_pInit;
    for (int nTap = 0; nTap < 2; ++nTap) {
        m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, VK_ESCAPE, at);
        m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, VK_ESCAPE, at);  // the keyboard's repeat
        m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, VK_ESCAPE, at);
    }
    EXPECT_EQ(m_Input.GetKeyPressCount(VK_ESCAPE), 2);
    while (m_Input.PostEvent(VX_INPUT_EVENT_CHAR, 'a', at)) {
    }
    m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, VK_ESCAPE, at);  // refused
    EXPECT_EQ(m_Input.GetKeyPressCount(VK_ESCAPE), 3);
    EXPECT_EQ(m_Input.GetKeyPressCount('A'), 0);
    EXPECT_EQ(m_Input.GetKeyPressCount(VX_INPUT_KEYS), 0);
    m_Input.ClearEvents();
    EXPECT_EQ(m_Input.GetKeyPressCount(VK_ESCAPE), 0);
}

// The refused events of all codes keep the order they came in: Down tapped, then Up, reads as Down then Up
// (by code, Up came first). Of a code's run, the first event and the last one or two are kept where they
// came: Q tapped twice is pressed at its first press and let go at its last release; D, held and let go and
// pressed again, is down at the end; F, held and then let go, tapped and let go, keeps all three (the tap
// after a release is a new press).
TEST_F(InputTest, RefusedEventsKeepTheOrderTheyCameInAcrossCodes) {
    constexpr int kUp = 0x26, kDown = 0x28;
    m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'D', CInput::m_pInit);
    m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'F', CInput::m_pInit);
    for (int i = 2; i < VX_INPUT_MAX_EVENTS - 1; ++i) m_Input.PostEvent(VX_INPUT_EVENT_CHAR, 'd', CInput::m_pInit);
    m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 'D', CInput::m_pInit);
    for (int nKey : {kDown, int{'Q'}, kUp, int{'Q'}}) {
        m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, nKey, CInput::m_pInit);
        m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, nKey, CInput::m_pInit);
    }
    m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'D', CInput::m_pInit);
    m_Input.PostEvent(VX_INPUT_EVENT_JOYPADDOWN, VX_JOYPAD_CODE_BUTTON + 2, CInput::m_pInit);
    m_Input.PostEventFromWinProc(m_hWnd, WM_MBUTTONDOWN, 0, PLAT_MAKELONG(7, 9));
    m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 'F', CInput::m_pInit);
    m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'F', CInput::m_pInit);
    m_Input.PostEvent(VX_INPUT_EVENT_KEYUP, 'F', CInput::m_pInit);
    EXPECT_TRUE(m_Input.GetKeyboardState('D'));
    EXPECT_FALSE(m_Input.GetKeyboardState('F'));
    VX_INPUT_EVENT_TYPE aDropped[VX_INPUT_MAX_DROPPED_EVENTS] = {};
    const std::vector<std::tuple<int, int, int, int>> aExpected = {
        {VX_INPUT_EVENT_KEYUP, 'D', 0, 0},
        {VX_INPUT_EVENT_KEYDOWN, kDown, 0, 0},
        {VX_INPUT_EVENT_KEYUP, kDown, 0, 0},
        {VX_INPUT_EVENT_KEYDOWN, 'Q', 0, 0},
        {VX_INPUT_EVENT_KEYDOWN, kUp, 0, 0},
        {VX_INPUT_EVENT_KEYUP, kUp, 0, 0},
        {VX_INPUT_EVENT_KEYUP, 'Q', 0, 0},
        {VX_INPUT_EVENT_KEYDOWN, 'D', 0, 0},
        {VX_INPUT_EVENT_JOYPADDOWN, VX_JOYPAD_CODE_BUTTON + 2, 0, 0},
        {VX_INPUT_EVENT_MOUSEDOWN, VX_MOUSE_MIDDLE, 7, 9},
        {VX_INPUT_EVENT_KEYUP, 'F', 0, 0},
        {VX_INPUT_EVENT_KEYDOWN, 'F', 0, 0},
        {VX_INPUT_EVENT_KEYUP, 'F', 0, 0}};
    EXPECT_EQ(Seen(aDropped, m_Input.GetDroppedEvents(aDropped, VX_INPUT_MAX_DROPPED_EVENTS)), aExpected);
    // Fewer records than were refused: the first ones.
    EXPECT_EQ(m_Input.GetDroppedEvents(aDropped, 2), 2);
    EXPECT_EQ(aDropped[1].nCode, kDown);
    // Window activation clears the states, and what was refused with them.
    m_Input.ClearStates();
    EXPECT_EQ(m_Input.GetDroppedEvents(aDropped, VX_INPUT_MAX_DROPPED_EVENTS), 0);
}

TEST_F(InputTest, StateSettersAndClearsKeepToTheirRanges) {
    for (int nKey : {-1, 256, 1000}) {
        m_Input.SetKeyboardState(nKey, true);
        EXPECT_FALSE(m_Input.GetKeyboardState(nKey));
    }
    for (int nButton : {-1, 8}) {
        m_Input.SetMouseState(nButton, true);
        EXPECT_FALSE(m_Input.GetMouseState(nButton));
    }
    m_Input.SetKeyboardState(255, true);
    m_Input.SetMouseState(7, true);
    m_Input.PostEventFromWinProc(m_hWnd, WM_MOUSEMOVE, 0, PLAT_MAKELONG(-20, -30));  // signed halves
    EXPECT_EQ(m_Input.GetMousePos().x, -20);
    EXPECT_EQ(m_Input.GetMousePos().y, -30);
    EXPECT_TRUE(m_Input.GetKeyboardState(255));
    EXPECT_TRUE(m_Input.GetMouseState(7));
    m_Input.ClearMouse();
    EXPECT_FALSE(m_Input.GetMouseState(7));
    EXPECT_EQ(m_Input.GetMousePos().x, 0);
    EXPECT_TRUE(m_Input.GetKeyboardState(255));
    m_Input.ClearKeyboard();
    EXPECT_FALSE(m_Input.GetKeyboardState(255));
    m_Input.SetMouseDragThreshold(12);
    EXPECT_EQ(m_Input.GetMouseDragThreshold(), 12);
}

TEST_F(InputTest, InitShutdownAndReInit) {
    EXPECT_FALSE(m_Input.Init(m_hWnd));  // already initialised
    m_Input.PostEvent(VX_INPUT_EVENT_CHAR, 'x', CInput::m_pInit);
    ASSERT_TRUE(m_Input.ReInit(m_hWnd));
    EXPECT_EQ(m_Input.GetEventsCount(), 0);
    EXPECT_EQ(m_Input.GetEventsAlloc(), VX_INPUT_MAX_EVENTS);

    m_Input.Shutdown();
    EXPECT_FALSE(m_Input.IsInit());
    EXPECT_EQ(m_Input.GetEventsAlloc(), 0);
    EXPECT_FALSE(m_Input.PostEvent(VX_INPUT_EVENT_CHAR, 'x', CInput::m_pInit));
    EXPECT_FALSE(m_Input.PostEventFromWinProc(m_hWnd, WM_KEYDOWN, 'A', 0));
    EXPECT_EQ(m_Input.GetEvent(0), nullptr);
    m_Input.SetKeyboardState('A', true);
    EXPECT_FALSE(m_Input.GetKeyboardState('A'));
    EXPECT_FALSE(m_Input.SetMousePos(1, 1));
    EXPECT_FALSE(m_Input.Init(nullptr));
    m_Input.Shutdown();  // twice is harmless
    EXPECT_TRUE(m_Input.ReInit(m_hWnd));
}

TEST_F(InputTest, CopiesTakeTheSettingsAndStartEmpty) {
    m_Input.SetFilterKeyRepeats(true);
    m_Input.SetMouseDragThreshold(9);
    m_Input.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'A', CInput::m_pInit);

    CInput copy(m_Input);
    EXPECT_TRUE(copy.IsInit());
    EXPECT_EQ(copy.GetEventsCount(), 0);
    EXPECT_EQ(copy.GetMouseDragThreshold(), 9);
    EXPECT_FALSE(copy.GetKeyboardState('A'));
    EXPECT_TRUE(copy.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'A', CInput::m_pInit));
    EXPECT_FALSE(copy.PostEvent(VX_INPUT_EVENT_KEYDOWN, 'A', CInput::m_pInit));  // the repeat filter came along
    EXPECT_EQ(m_Input.GetEventsCount(), 1);  // the source is untouched

    CInput idle;
    EXPECT_TRUE(idle.GetEventsAlloc() == 0 && !idle.IsInit());
    copy = idle;  // shuts the copy down; an idle source leaves it idle
    EXPECT_FALSE(copy.IsInit());
    EXPECT_EQ(copy.GetEventsCount(), 0);
    copy = m_Input;
    EXPECT_TRUE(copy.IsInit());
    EXPECT_EQ(copy.GetEventsCount(), 0);
    CInput& self = copy;
    copy = self;
    EXPECT_TRUE(copy.IsInit());
}

// ----- Names -----

struct NAME_CASE {
    int nCode;
    const char* szName;  // null: no name
};

TEST(InputNames, KeyboardMouseAndJoypadNames) {
    PLAT_WNDCLASS_TYPE cls = {0, G_PlatDefWindowProc, "TestInputNames", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
    G_PlatRegisterClass(&cls);
    PLAT_HWND h = G_PlatCreateWindow(0, "TestInputNames", "Names", WS_POPUP, 0, 0, 50, 50, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    CInput input;
    EXPECT_STREQ(input.GetKeyboardString('A'), "(None)");
    EXPECT_STREQ(input.GetMouseString(0), "(None)");
    EXPECT_STREQ(input.GetJoypadString(44), "Joy 1");  // joypad names need no start
    ASSERT_TRUE(input.Init(h));

    const NAME_CASE aKeys[] = {
        {0, nullptr},         {8, "Backspace"},   {12, "Numpad Enter"}, {108, "Numpad Enter"}, {19, "Pause"},
        {44, "PrtScn"},       {48, "0"},          {57, "9"},            {64, nullptr},         {90, "Z"},
        {94, nullptr},        {95, "Sleep"},      {111, "Numpad /"},    {112, "F1"},           {135, "F24"},
        {136, nullptr},       {145, "Scroll Lock"}, {165, "Right Alt"}, {186, ";"},            {192, "~"},
        {219, "["},           {220, "\\"},        {222, "'"},           {246, "Attn"},         {252, nullptr},
        {253, "Pal"},         {254, "Clear"},     {255, nullptr},       {256, "(None)"},       {300, "(None)"},
        {-1, "(None)"},
    };
    const NAME_CASE aMouse[] = {
        {0, "Left Click"},           {0x4002, "Right Click"}, {5, "Mouse Scroll Up"}, {6 | VX_MOUSE_CODE_FLAG, "Mouse Scroll Down"},
        {7, nullptr},                {8, "(None)"},           {-1, "(None)"},
    };
    const NAME_CASE aJoypad[] = {
        {0, "X Axis"},        {7, "Slider 2"},        {11, "POV4"},           {12, "X+ Axis"},
        {19, "X Rotation-"},  {27, "Slider 2-"},      {28, "POV1 Left"},      {33, "POV2 Up"},
        {43, "POV4 Down"},    {VX_JOYPAD_CODE_FLAG | 44, "Joy 1"}, {75, "Joy 32"}, {76, "(None)"},
        {-1, "(None)"},
    };
    using GETTER = const char* (CInput::*)(int) const;
    const struct {
        GETTER pfnName;
        const NAME_CASE* pCases;
        size_t nCases;
    } aTables[] = {{&CInput::GetKeyboardString, aKeys, std::size(aKeys)},
                   {&CInput::GetMouseString, aMouse, std::size(aMouse)},
                   {&CInput::GetJoypadString, aJoypad, std::size(aJoypad)}};
    for (const auto& t : aTables) {
        for (size_t i = 0; i < t.nCases; ++i) {
            SCOPED_TRACE(t.pCases[i].nCode);
            EXPECT_STREQ((input.*t.pfnName)(t.pCases[i].nCode), t.pCases[i].szName);  // both null for no name
        }
    }
    input.Shutdown();
    G_PlatDestroyWindow(h);
}

}  // namespace
