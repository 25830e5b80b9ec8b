/*
 * Tests the joypad side of CInput and the platform joypad layer beneath it, using virtual pads
 * that the platform lets a test attach, move and unplug. A fixture owns a hidden window, the
 * CInput under test and the list of attached virtual pads. Each test attaches pads, names the
 * input to the joypad enumeration and starts it on the window. It then changes the pads, polls,
 * and checks the queued events and the per-code pressed states. TearDown shuts the input down,
 * clears the enumeration's input, detaches every pad still listed and destroys the window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/input/vx_input.h"
#include "platform/plat_joypad.h"
#include "platform/plat_window.h"

// Reaches the joypad set-up's own result, which the input's start ignores.
class CInputTestAccess {
public:
    // Hands back M_Joypad_Init's own result code, so tests can tell the no-joypad, missing-window
    // and already-set-up cases apart.
    static int JoypadInit(CInput& input) { return input.M_Joypad_Init(); }
};

namespace {

// Default virtual pad; the cases below show axis a pressing 12+2a when pushed up and 13+2a when
// pushed down, and button b pressing 44+b.
constexpr int kAxes = 8, kButtons = 12, kHats = 2;

class JoypadTest : public ::testing::Test {
protected:
    // Init needs a window: JoypadInit on an input started without one gives VXC_RESULT_BAD_PARAMS.
    // So each test gets a small popup of a freshly registered class, and the ASSERT stops the test
    // if creation fails.
    void SetUp() override {
        PLAT_WNDCLASS_TYPE cls = {0, G_PlatDefWindowProc, "TestJoypadWnd", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        m_hWnd = G_PlatCreateWindow(0, "TestJoypadWnd", "Joypad", WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
    }
    // The input is shut down before the enumeration forgets it and before the pads still listed
    // are detached; the window goes last.
    void TearDown() override {
        m_Input.Shutdown();
        G_EnumJoypad_SetAPI(nullptr);
        for (int n : m_aVirtual) G_PlatJoypadDetachVirtual(n);
        G_PlatDestroyWindow(m_hWnd);
    }
    // Records each attached pad so TearDown can detach it; a negative number means the attach
    // failed and is passed back for the caller's ASSERT.
    int Attach(const char* szName, int nAxes = kAxes, int nButtons = kButtons, int nHats = kHats) {
        int n = G_PlatJoypadAttachVirtual(nAxes, nButtons, nHats, szName);
        if (n >= 0) m_aVirtual.push_back(n);
        return n;
    }
    // Also drops the pad from the list, so TearDown does not detach it a second time.
    void Detach(int n) {
        G_PlatJoypadDetachVirtual(n);
        m_aVirtual.erase(std::find(m_aVirtual.begin(), m_aVirtual.end(), n));
    }
    void Start() {
        // The enumeration must name this input before Init, because the joypad set-up enumerates
        // through it.
        G_EnumJoypad_SetAPI(&m_Input);
        ASSERT_TRUE(m_Input.Init(m_hWnd));
    }
    // One pad attached, the input started on it and polled once at rest; the pad's number, -1 on failure.
    int StartWithPad(int nAxes = kAxes, int nButtons = kButtons, int nHats = kHats) {
        const int v = Attach("Pad", nAxes, nButtons, nHats);
        G_EnumJoypad_SetAPI(&m_Input);
        // Returns -1 instead of asserting, so callers check with ASSERT_GE; any count other than
        // exactly one pad counts as failure.
        if (v < 0 || !m_Input.Init(m_hWnd) || m_Input.Joypad_GetCount() != 1) return -1;
        // Reads the pad once at rest before a test changes anything.
        Poll();
        return v;
    }
    // Polls and returns the joypad events it queued.
    std::vector<VX_INPUT_EVENT_TYPE> Poll(int nExpect = VXC_RESULT_OK) {
        // Earlier events are cleared first, so the vector holds only this poll's events; a wrong
        // result code is a non-fatal failure.
        m_Input.ClearEvents();
        EXPECT_EQ(m_Input.Joypad_Poll(), nExpect);
        std::vector<VX_INPUT_EVENT_TYPE> a;
        for (int i = 0; i < m_Input.GetEventsCount(); ++i) a.push_back(*m_Input.GetEvent(i));
        return a;
    }
    // The pressed codes among the given ones.
    std::set<int> Pressed(int nFirst, int nLast) {
        // Checks every code from nFirst to nLast inclusive; an empty set means nothing in the
        // range is held.
        std::set<int> s;
        for (int c = nFirst; c <= nLast; ++c)
            if (m_Input.GetJoypadState(c)) s.insert(c);
        return s;
    }

    PLAT_HWND m_hWnd = nullptr;
    CInput m_Input;
    std::vector<int> m_aVirtual;
};

TEST_F(JoypadTest, WithoutJoypadsTheInputStartsAndTheJoypadSetUpReportsNoJoypads) {
    // With no pads, Init still succeeds while every joypad call reports not initialized or reads
    // empty.
    Start();
    EXPECT_EQ(m_Input.Joypad_GetCount(), 0);
    EXPECT_EQ(m_Input.Joypad_Poll(), VXC_RESULT_NOT_INITIALIZED);
    EXPECT_EQ(m_Input.Joypad_SetActiveDevice(0), VXC_RESULT_NOT_INITIALIZED);
    EXPECT_EQ(m_Input.Joypad_GetID(), nullptr);
    EXPECT_FALSE(m_Input.GetJoypadState(44));
    EXPECT_EQ(m_Input.GetJoypadAxis(0), 0);
    EXPECT_EQ(m_Input.GetDevice(0), nullptr);
    EXPECT_EQ(m_Input.GetDevicePtr(0), nullptr);
    // Running the set-up again directly reports VX_RESULT_NO_JOYPADS and leaves the count at 0.
    EXPECT_EQ(CInputTestAccess::JoypadInit(m_Input), VX_RESULT_NO_JOYPADS);
    EXPECT_EQ(m_Input.Joypad_GetCount(), 0);
}

TEST_F(JoypadTest, SetUpNeedsAWindowAndRunsOnce) {
    ASSERT_GE(Attach("Pad"), 0);
    CInput idle;
    G_EnumJoypad_SetAPI(&idle);
    // idle was never started, so it has no window and is refused.
    EXPECT_EQ(CInputTestAccess::JoypadInit(idle), VXC_RESULT_BAD_PARAMS);
    Start();
    EXPECT_EQ(m_Input.Joypad_GetCount(), 1);
    // A second set-up on a started input is refused without touching the opened pad.
    EXPECT_EQ(CInputTestAccess::JoypadInit(m_Input), VXC_RESULT_ALREADY_INITIALIZED);
    EXPECT_NE(m_Input.GetDirectInput(), nullptr);
    EXPECT_EQ(*m_Input.GetDirectInputPtr(), m_Input.GetDirectInput());
    EXPECT_NE(m_Input.GetDevice(0), nullptr);
    EXPECT_EQ(m_Input.GetDevice(1), nullptr);  // the spare slot
    EXPECT_EQ(*m_Input.GetDevicePtr(0), m_Input.GetDevice(0));
}

TEST_F(JoypadTest, TheEnumerationWithoutAnInputObjectStops) {
    // Drives the enumeration callback by hand; with no input named it stops at once.
    G_EnumJoypad_SetAPI(nullptr);
    PLAT_JOYPAD_INSTANCE_TYPE inst = {};
    EXPECT_EQ(GC_EnumJoypads(&inst, nullptr), PLAT_JOY_ENUM_STOP);
    G_EnumJoypad_SetAPI(&m_Input);
    EXPECT_EQ(G_EnumJoypad_GetAPI(), &m_Input);
    G_EnumJoypad_SetCount(4);
    G_EnumJoypad_SetMode(ENUMJOYPAD_MODE_COUNT);
    // Switching to count mode leaves the count at 0 even though 4 was set just before; each
    // callback then adds one and asks for more.
    EXPECT_EQ(G_EnumJoypad_GetCount(), 0);
    EXPECT_EQ(GC_EnumJoypads(&inst, nullptr), PLAT_JOY_ENUM_CONTINUE);
    EXPECT_EQ(G_EnumJoypad_GetCount(), 1);
    // Creating needs the slots of a counted set-up.
    G_EnumJoypad_SetMode(ENUMJOYPAD_MODE_CREATE);
    EXPECT_EQ(G_EnumJoypad_GetMode(), ENUMJOYPAD_MODE_CREATE);
    EXPECT_EQ(GC_EnumJoypads(&inst, nullptr), PLAT_JOY_ENUM_STOP);
}

TEST_F(JoypadTest, AtRestAPollPostsNothingAndTheProductNameIsKnown) {
    const int v = Attach("Somnara Test Pad");
    ASSERT_GE(v, 0);
    Start();
    ASSERT_EQ(m_Input.Joypad_GetCount(), 1);
    EXPECT_EQ(m_Input.Joypad_GetActiveDevice(), 0);
    // The product name reported is the one the virtual pad was attached with.
    EXPECT_STREQ(m_Input.Joypad_GetID(), "Somnara Test Pad");
    EXPECT_TRUE(Poll().empty());
    EXPECT_TRUE(Poll().empty());
    // Codes 0..76 are the whole table SetJoypadState keeps, as the end of
    // ButtonsPressAndReleaseTheirCodes shows.
    EXPECT_TRUE(Pressed(0, 76).empty());
    // The axes read 0..65535 with the centre at 32768; the hats centred.
    EXPECT_EQ(m_Input.GetJoypadAxis(0), 32768);
    // Index 8 reads the first hat, in hundredths of a degree, with -1 for centred; 12 and -1 lie
    // outside and read 0.
    EXPECT_EQ(m_Input.GetJoypadAxis(8), -1);
    EXPECT_EQ(m_Input.GetJoypadAxis(12), 0);
    EXPECT_EQ(m_Input.GetJoypadAxis(-1), 0);
}

// nReading is the raw value plus 32768, so -32768..32767 maps to 0..65535.
struct AXIS_CASE {
    int nAxis;
    int16_t nValue;
    int nReading;
    int nCode;  // the code pressed, -1 none
};

TEST_F(JoypadTest, AxesPushedPastHalfTheirRestValuePressTheirCodes) {
    const int v = StartWithPad();
    ASSERT_GE(v, 0);
    // With rest at 32768, a reading 16384 away presses and 16383 away does not: 16384 gives 49152
    // and presses 12, while 16383 gives 49151 and presses nothing; downward, 16384 presses 13 and
    // 16385 does not.
    const AXIS_CASE aCases[] = {
        {0, 32767, 65535, 12},  {0, 16384, 49152, 12}, {0, 16383, 49151, -1}, {0, -16384, 16384, 13},
        {0, -16383, 16385, -1}, {1, -32768, 0, 15},    {2, 20000, 52768, 16}, {3, -30000, 2768, 19},
        {4, 30000, 62768, 20},  {5, -20000, 12768, 23}, {6, 17000, 49768, 24}, {7, -17000, 15768, 27},
    };
    for (const AXIS_CASE& c : aCases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.nAxis << " at " << c.nValue);
        ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, c.nAxis, c.nValue));
        auto aEvents = Poll();
        EXPECT_EQ(m_Input.GetJoypadAxis(c.nAxis), c.nReading);
        std::set<int> want;
        if (c.nCode >= 0) want.insert(c.nCode);
        EXPECT_EQ(Pressed(0, 43), want);
        if (c.nCode >= 0) {
            ASSERT_EQ(aEvents.size(), 1u);
            EXPECT_EQ(aEvents[0].nType, VX_INPUT_EVENT_JOYPADDOWN);
            EXPECT_EQ(aEvents[0].nCode, c.nCode);
        }
        // Back at 0 (reading 32768), a pressed code must be released by exactly one JOYPADUP, and
        // a case that never pressed posts nothing.
        ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, c.nAxis, 0));
        aEvents = Poll();
        EXPECT_TRUE(Pressed(0, 43).empty());
        if (c.nCode >= 0) {
            ASSERT_EQ(aEvents.size(), 1u);
            EXPECT_EQ(aEvents[0].nType, VX_INPUT_EVENT_JOYPADUP);
            EXPECT_EQ(aEvents[0].nCode, c.nCode);
        } else {
            EXPECT_TRUE(aEvents.empty());
        }
    }
}

TEST_F(JoypadTest, SlidersRestingAtZeroPressPlusOnAnyMovement) {
    // Axes 6 and 7 rest at reading 0 when the input starts, so half their rest is 0 and a reading
    // of 1 already presses axis 6's plus code, 24.
    const int v = Attach("Pad");
    ASSERT_GE(v, 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 6, -32768));  // slider 1 rests at 0
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 7, -32768));
    Start();
    ASSERT_EQ(m_Input.Joypad_GetCount(), 1);
    Poll();
    EXPECT_TRUE(Pressed(0, 43).empty());
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 6, -32767));
    Poll();
    EXPECT_EQ(m_Input.GetJoypadAxis(6), 1);
    EXPECT_EQ(Pressed(0, 43), std::set<int>{24});
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 6, -32768));
    // Axis 7 at the centre, reading 32768, lies above its rest of 0 and presses its plus code 26,
    // while axis 6 back at 0 releases 24.
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 7, 0));
    Poll();
    EXPECT_EQ(Pressed(0, 43), std::set<int>{26});
}

struct HAT_CASE {
    uint8_t nBits;
    int nPov;
    std::set<int> codes;  // of the first hat: 8 off centre, 28 left, 29 up, 30 right, 31 down
};

TEST_F(JoypadTest, HatsPressTheirDirectionsAndDiagonalsPressTwo) {
    const int v = StartWithPad();
    ASSERT_GE(v, 0);
    // Each diagonal holds both neighbouring directions, and 8 is held for any off-centre position;
    // angles step 4500 clockwise from up at 0.
    const HAT_CASE aCases[] = {
        {PLAT_JOY_HAT_CENTERED, -1, {}},
        {PLAT_JOY_HAT_UP, 0, {8, 29}},
        {PLAT_JOY_HAT_UP | PLAT_JOY_HAT_RIGHT, 4500, {8, 29, 30}},
        {PLAT_JOY_HAT_RIGHT, 9000, {8, 30}},
        {PLAT_JOY_HAT_RIGHT | PLAT_JOY_HAT_DOWN, 13500, {8, 30, 31}},
        {PLAT_JOY_HAT_DOWN, 18000, {8, 31}},
        {PLAT_JOY_HAT_DOWN | PLAT_JOY_HAT_LEFT, 22500, {8, 28, 31}},
        {PLAT_JOY_HAT_LEFT, 27000, {8, 28}},
        {PLAT_JOY_HAT_LEFT | PLAT_JOY_HAT_UP, 31500, {8, 28, 29}},
    };
    for (const HAT_CASE& c : aCases) {
        SCOPED_TRACE(c.nPov);
        ASSERT_TRUE(G_PlatJoypadSetVirtualHat(v, 0, c.nBits));
        Poll();
        EXPECT_EQ(m_Input.GetJoypadAxis(8), c.nPov);
        EXPECT_EQ(Pressed(0, 75), c.codes);
    }
    // The second hat has codes of its own.
    ASSERT_TRUE(G_PlatJoypadSetVirtualHat(v, 0, PLAT_JOY_HAT_CENTERED));
    // Centring the first hat while the second goes down makes one poll post both releases and
    // presses.
    ASSERT_TRUE(G_PlatJoypadSetVirtualHat(v, 1, PLAT_JOY_HAT_DOWN));
    auto aEvents = Poll();
    EXPECT_EQ(Pressed(0, 75), (std::set<int>{9, 35}));
    EXPECT_EQ(m_Input.GetJoypadAxis(9), 18000);
    // Index 9 is the second hat; index 10 is a hat this pad lacks.
    EXPECT_EQ(m_Input.GetJoypadAxis(10), -1);  // a hat the device lacks stays centred
    // Events in ascending code order: the first hat's releases and the second hat's presses.
    std::vector<std::pair<int, int>> got;
    for (const auto& e : aEvents) got.push_back({e.nType, e.nCode});
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{VX_INPUT_EVENT_JOYPADUP, 8},
                                                     {VX_INPUT_EVENT_JOYPADDOWN, 9},
                                                     {VX_INPUT_EVENT_JOYPADUP, 28},
                                                     {VX_INPUT_EVENT_JOYPADUP, 29},
                                                     {VX_INPUT_EVENT_JOYPADDOWN, 35}}));
}

TEST_F(JoypadTest, ButtonsPressAndReleaseTheirCodes) {
    // A pad with 2 axes, 32 buttons and no hats shows the button range from 44 (button 0) to 75
    // (button 31).
    const int v = StartWithPad(2, 32, 0);
    ASSERT_GE(v, 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 0, true));
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 31, true));
    auto a = Poll();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].nType, VX_INPUT_EVENT_JOYPADDOWN);
    EXPECT_EQ(a[0].nCode, 44);
    EXPECT_EQ(a[1].nCode, 75);
    EXPECT_TRUE(m_Input.GetJoypadState(44));
    // The code is asked for with VX_JOYPAD_CODE_FLAG set; button 0 is named from one.
    EXPECT_STREQ(m_Input.GetJoypadString(VX_JOYPAD_CODE_FLAG | a[0].nCode), "Joy 1");
    EXPECT_TRUE(Poll().empty());  // nothing changed

    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 0, false));
    a = Poll();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].nType, VX_INPUT_EVENT_JOYPADUP);
    EXPECT_EQ(a[0].nCode, 44);
    EXPECT_FALSE(m_Input.GetJoypadState(44));
    EXPECT_TRUE(m_Input.GetJoypadState(75));

    // Outside event mode the states follow the pad and nothing is queued.
    m_Input.SetEventMode(false);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 31, false));
    EXPECT_TRUE(Poll().empty());
    EXPECT_FALSE(m_Input.GetJoypadState(75));
    // The states are cleared with the others.
    m_Input.SetEventMode(true);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 3, true));
    Poll();
    EXPECT_TRUE(m_Input.GetJoypadState(47));
    // ClearStates drops the held joypad codes along with the other states.
    m_Input.ClearStates();
    EXPECT_FALSE(m_Input.GetJoypadState(47));
    // 76 is the last code the table stores; setting 77 has no effect and it reads false.
    m_Input.SetJoypadState(76, true);
    EXPECT_TRUE(m_Input.GetJoypadState(76));
    m_Input.SetJoypadState(77, true);
    EXPECT_FALSE(m_Input.GetJoypadState(77));
}

TEST_F(JoypadTest, TwoJoypadsOpenAndTheActiveOneIsRead) {
    const int v0 = Attach("First Pad");
    const int v1 = Attach("Second Pad");
    ASSERT_GE(v0, 0);
    ASSERT_GE(v1, 0);
    Start();
    ASSERT_EQ(m_Input.Joypad_GetCount(), 2);
    EXPECT_NE(m_Input.GetDevice(0), nullptr);
    EXPECT_NE(m_Input.GetDevice(1), nullptr);
    EXPECT_STREQ(m_Input.Joypad_GetID(), "First Pad");
    Poll();

    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v1, 1, true));
    // Button 1 on the inactive second pad changes nothing.
    EXPECT_TRUE(Poll().empty());  // the first pad is the active one
    EXPECT_EQ(m_Input.Joypad_SetActiveDevice(1), VXC_RESULT_OK);
    EXPECT_EQ(m_Input.Joypad_GetActiveDevice(), 1);
    EXPECT_STREQ(m_Input.Joypad_GetID(), "Second Pad");
    Poll();
    // After the switch, one poll reads pad 1 and reports its button 1 as code 45.
    EXPECT_TRUE(m_Input.GetJoypadState(45));

    // Indices outside 0..count-1 are refused and leave the active pad as it was.
    for (int n : {-1, 2, 3}) EXPECT_EQ(m_Input.Joypad_SetActiveDevice(n), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(m_Input.Joypad_GetActiveDevice(), 1);
    EXPECT_EQ(m_Input.Joypad_SetActiveDevice(0), VXC_RESULT_OK);
    Poll();
    // Pad 0 does not hold button 1, so switching back and polling releases 45.
    EXPECT_FALSE(m_Input.GetJoypadState(45));
    EXPECT_STREQ(m_Input.Joypad_GetID(), "First Pad");
}

TEST_F(JoypadTest, UnpluggingReleasesTheCodesAndPluggingInAgainResumes) {
    const int v = StartWithPad();
    ASSERT_GE(v, 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 2, true));
    Poll();
    ASSERT_TRUE(m_Input.GetJoypadState(46));

    // The poll fails plainly (0): the unplugged code 3002 is never returned.
    Detach(v);
    // After Detach the poll still posts the release of each code the pad held, here button 2's 46;
    // later polls fail with nothing to post.
    auto a = Poll(VXC_RESULT_FAILED);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].nType, VX_INPUT_EVENT_JOYPADUP);
    EXPECT_EQ(a[0].nCode, 46);
    EXPECT_FALSE(m_Input.GetJoypadState(46));
    EXPECT_TRUE(Poll(VXC_RESULT_FAILED).empty());

    const int w = Attach("Pad");
    ASSERT_GE(w, 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(w, 0, true));
    // A pad attached after the loss is read by the next poll without a new Init, and 46 stays
    // released.
    a = Poll();
    EXPECT_TRUE(m_Input.GetJoypadState(44));
    EXPECT_FALSE(m_Input.GetJoypadState(46));
}

TEST_F(JoypadTest, AControllerReplacedBetweenPollsReleasesWhatTheLostOneHeld) {
    const int v = StartWithPad();
    ASSERT_GE(v, 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 2, true));
    Poll();
    ASSERT_TRUE(m_Input.GetJoypadState(46));

    Detach(v);
    const int w = Attach("Pad");
    ASSERT_GE(w, 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(w, 0, true));
    // With the loss and the new pad in the same poll, the poll succeeds and the release of 46
    // comes before the press of 44.
    const auto a = Poll();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].nType, VX_INPUT_EVENT_JOYPADUP);
    EXPECT_EQ(a[0].nCode, 46);
    EXPECT_EQ(a[1].nType, VX_INPUT_EVENT_JOYPADDOWN);
    EXPECT_EQ(a[1].nCode, 44);
    EXPECT_FALSE(m_Input.GetJoypadState(46));
    EXPECT_TRUE(m_Input.GetJoypadState(44));
}

TEST_F(JoypadTest, ReInitSetsTheJoypadsUpAgain) {
    const int v = Attach("Pad");
    ASSERT_GE(v, 0);
    Start();
    ASSERT_EQ(m_Input.Joypad_GetCount(), 1);
    // ReInit sets the same pad up again and it stays readable; Shutdown then clears the count and
    // the DirectInput handle.
    ASSERT_TRUE(m_Input.ReInit(m_hWnd));
    EXPECT_EQ(m_Input.Joypad_GetCount(), 1);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 0, true));
    Poll();
    EXPECT_TRUE(m_Input.GetJoypadState(44));
    m_Input.Shutdown();
    EXPECT_EQ(m_Input.Joypad_GetCount(), 0);
    EXPECT_EQ(m_Input.GetDirectInput(), nullptr);
}

TEST_F(JoypadTest, ACopyLeavesTheJoypadsOfTheNamedInputAlone) {
    const int v = StartWithPad();
    ASSERT_GE(v, 0);
    const PLAT_HJOYPAD hDevice = m_Input.GetDevice(0);
    {
        CInput copy(m_Input);  // the enumeration still names the original
        EXPECT_TRUE(copy.IsInit());
        // The copy is started but opens no pads, and its set-up finds none; once it is gone, the
        // original still holds the same device and polls it.
        EXPECT_EQ(copy.Joypad_GetCount(), 0);
        EXPECT_EQ(CInputTestAccess::JoypadInit(copy), VX_RESULT_NO_JOYPADS);
    }
    EXPECT_EQ(G_EnumJoypad_GetAPI(), &m_Input);
    EXPECT_EQ(m_Input.GetDevice(0), hDevice);
    EXPECT_EQ(m_Input.GetDevice(1), nullptr);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v, 0, true));
    Poll();
    EXPECT_TRUE(m_Input.GetJoypadState(44));
    {
        CInput gone;
        G_EnumJoypad_SetAPI(&gone);
    }
    EXPECT_EQ(G_EnumJoypad_GetAPI(), nullptr);  // a destroyed input is no longer named
}

TEST_F(JoypadTest, ASetUpWithFewerJoypadsReadsTheFirstOne) {
    const int v0 = Attach("First Pad");
    const int v1 = Attach("Second Pad");
    ASSERT_GE(v0, 0);
    ASSERT_GE(v1, 0);
    Start();
    ASSERT_EQ(m_Input.Joypad_GetCount(), 2);
    // Pad 1 is made active, then removed before ReInit.
    ASSERT_EQ(m_Input.Joypad_SetActiveDevice(1), VXC_RESULT_OK);
    Detach(v1);
    ASSERT_TRUE(m_Input.ReInit(m_hWnd));
    ASSERT_EQ(m_Input.Joypad_GetCount(), 1);
    // With only one pad left, the active index is back at 0 and the first pad is read.
    EXPECT_EQ(m_Input.Joypad_GetActiveDevice(), 0);
    ASSERT_TRUE(G_PlatJoypadSetVirtualButton(v0, 0, true));
    Poll();
    EXPECT_TRUE(m_Input.GetJoypadState(44));
    EXPECT_STREQ(m_Input.Joypad_GetID(), "First Pad");
}

// ----- The platform's joypad interface -----

TEST_F(JoypadTest, DevicesMustBeAcquiredAndReportTheirUnplugging) {
    // Walks one device through the platform layer alone: create the system, enumerate, create the
    // device, set the cooperative level, acquire, poll and read, then unplug and release.
    const int v = Attach("Pad", 3, 4, 1);
    ASSERT_GE(v, 0);
    PLAT_HJOYSYSTEM hSystem = nullptr;
    ASSERT_EQ(G_PlatJoypadCreateSystem(&hSystem), PLAT_JOY_OK);
    std::vector<PLAT_JOYPAD_INSTANCE_TYPE> aFound;
    auto collect = [](const PLAT_JOYPAD_INSTANCE_TYPE* p, void* pCtx) {
        static_cast<std::vector<PLAT_JOYPAD_INSTANCE_TYPE>*>(pCtx)->push_back(*p);
        return PLAT_JOY_ENUM_CONTINUE;
    };
    ASSERT_EQ(G_PlatJoypadEnumDevices(hSystem, collect, &aFound), PLAT_JOY_OK);
    ASSERT_EQ(aFound.size(), 1u);
    PLAT_HJOYPAD hDevice = nullptr;
    ASSERT_EQ(G_PlatJoypadCreateDevice(hSystem, &aFound[0], &hDevice), PLAT_JOY_OK);

    PLAT_JOYSTATE_TYPE s = {};
    // Before Acquire, Poll and GetState both answer PLAT_JOY_NOTACQUIRED.
    EXPECT_EQ(G_PlatJoypadPoll(hDevice), PLAT_JOY_NOTACQUIRED);
    EXPECT_EQ(G_PlatJoypadGetState(hDevice, &s), PLAT_JOY_NOTACQUIRED);
    // Exclusive and non-exclusive together are refused, as is exclusive foreground without a
    // window.
    EXPECT_EQ(G_PlatJoypadSetCooperativeLevel(hDevice, m_hWnd, PLAT_JOY_EXCLUSIVE | PLAT_JOY_NONEXCLUSIVE),
              PLAT_JOY_INVALIDPARAM);
    EXPECT_EQ(G_PlatJoypadSetCooperativeLevel(hDevice, nullptr, PLAT_JOY_EXCLUSIVE | PLAT_JOY_FOREGROUND),
              PLAT_JOY_INVALIDPARAM);
    EXPECT_EQ(G_PlatJoypadSetCooperativeLevel(hDevice, m_hWnd, PLAT_JOY_EXCLUSIVE | PLAT_JOY_FOREGROUND), PLAT_JOY_OK);
    EXPECT_EQ(G_PlatJoypadAcquire(hDevice), PLAT_JOY_OK);
    // A second Acquire returns PLAT_JOY_NOEFFECT.
    EXPECT_EQ(G_PlatJoypadAcquire(hDevice), PLAT_JOY_NOEFFECT);
    PLAT_JOYPAD_CAPS_TYPE caps = {};
    ASSERT_EQ(G_PlatJoypadGetCapabilities(hDevice, &caps), PLAT_JOY_OK);
    EXPECT_EQ(caps.nAxes, 3u);
    EXPECT_EQ(caps.nButtons, 4u);
    EXPECT_EQ(caps.nPOVs, 1u);

    // Range and dead zone shape the axis values; axes the device lacks read 0.
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 0, 1000));
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 1, 32767));
    ASSERT_EQ(G_PlatJoypadPoll(hDevice), PLAT_JOY_OK);
    ASSERT_EQ(G_PlatJoypadGetState(hDevice, &s), PLAT_JOY_OK);
    // With the default 0..65535 range and no dead zone, 1000 reads 33768 and 32767 reads the top.
    // lRx is beyond the 3 axes and reads 0, and the second POV, which the pad lacks, reads
    // centred.
    EXPECT_EQ(s.lX, 33768);
    EXPECT_EQ(s.lY, 65535);
    EXPECT_EQ(s.lRx, 0);
    EXPECT_EQ(s.rgdwPOV[0], PLAT_JOY_POV_CENTERED);
    EXPECT_EQ(s.rgdwPOV[1], PLAT_JOY_POV_CENTERED);
    // The range needs min below max, and a dead zone above 10000 is refused.
    EXPECT_EQ(G_PlatJoypadSetRange(hDevice, 10, 10), PLAT_JOY_INVALIDPARAM);
    EXPECT_EQ(G_PlatJoypadSetRange(hDevice, -1000, 1000), PLAT_JOY_OK);
    EXPECT_EQ(G_PlatJoypadSetDeadZone(hDevice, 10001), PLAT_JOY_INVALIDPARAM);
    EXPECT_EQ(G_PlatJoypadSetDeadZone(hDevice, 500), PLAT_JOY_OK);  // 5 % of each half
    // Read again without a new Poll, the state already follows the new range and dead zone, so
    // 32767 now reads 1000.
    ASSERT_EQ(G_PlatJoypadGetState(hDevice, &s), PLAT_JOY_OK);
    EXPECT_EQ(s.lX, 0);     // 1000 of 32767 lies in the dead zone
    EXPECT_EQ(s.lY, 1000);
    ASSERT_TRUE(G_PlatJoypadSetVirtualAxis(v, 0, -32768));
    ASSERT_EQ(G_PlatJoypadPoll(hDevice), PLAT_JOY_OK);
    ASSERT_EQ(G_PlatJoypadGetState(hDevice, &s), PLAT_JOY_OK);
    // -32768 maps to the bottom of the range.
    EXPECT_EQ(s.lX, -1000);

    G_PlatJoypadDetachVirtual(v);
    // The pad is gone already, so the list TearDown detaches is emptied.
    m_aVirtual.clear();
    // The first poll after unplugging reports the loss and drops the acquisition, so the next poll
    // answers NOTACQUIRED.
    EXPECT_EQ(G_PlatJoypadPoll(hDevice), PLAT_JOY_INPUTLOST);
    EXPECT_EQ(G_PlatJoypadPoll(hDevice), PLAT_JOY_NOTACQUIRED);
    // Acquiring again, or creating a device from the old instance, reports PLAT_JOY_UNPLUGGED and
    // leaves the handle null.
    EXPECT_EQ(G_PlatJoypadAcquire(hDevice), PLAT_JOY_UNPLUGGED);
    PLAT_HJOYPAD hGone = nullptr;
    EXPECT_EQ(G_PlatJoypadCreateDevice(hSystem, &aFound[0], &hGone), PLAT_JOY_UNPLUGGED);
    EXPECT_EQ(hGone, nullptr);

    G_PlatJoypadRelease(hDevice);
    // Handles that have been released are refused with PLAT_JOY_INVALIDPARAM.
    EXPECT_EQ(G_PlatJoypadAcquire(hDevice), PLAT_JOY_INVALIDPARAM);
    G_PlatJoypadReleaseSystem(hSystem);
    EXPECT_EQ(G_PlatJoypadEnumDevices(hSystem, collect, &aFound), PLAT_JOY_INVALIDPARAM);
}

}  // namespace
