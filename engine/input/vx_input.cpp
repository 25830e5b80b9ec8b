// Keyboard and mouse input of one window: events from window messages, the event queue and the states.
#include <cstdlib>
#include <cstring>

#include "core/vxc_memory.h"
#include "engine/input/vx_input.h"
#include "platform/plat_window.h"

namespace {

// The drag in progress; one left button, so one drag for every input object of the process.
struct DRAG_STATE_TYPE {
    bool bPending;  // left button down, no drag yet
    // Where the left button went down. The drag starts once the cursor moves more than
    // M_nDragThreshold from here on either axis.
    int32_t nDownX;
    int32_t nDownY;
    // Set when the threshold is crossed and the mouse is captured, and cleared by button up or
    // deactivation.
    bool bDragging;
};
DRAG_STATE_TYPE s_Drag = {false, 0, 0, false};

// Distance in pixels from the window's edges within which an automatic mouse range refuses a move.
// Example: with a range right of 800, any x of 795 or more falls inside it.
constexpr int kAutoRangeMargin = 5;

// Key code of a key message with the side and pad remaps.
int P_RemapKey(int nKey, PLAT_LPARAM lParam) {
    // The extended bit of lParam picks left or right Alt and Control. For navigation keys, a clear
    // bit marks the numeric keypad with NumLock off, and those keys are remapped to the keypad
    // digits they sit on.
    const bool bExt = (lParam & PLAT_KEY_EXTENDED) != 0;
    switch (nKey) {
        case VK_SHIFT: {
            // Shift carries no extended bit, so the scan code in bits 16..23 of lParam is compared
            // with the scan code of left Shift. When that scan code cannot be mapped, right Shift
            // is assumed.
            const uint32_t nLeftScan = G_PlatMapVirtualKey(VK_LSHIFT, 0);
            if (nLeftScan == 0) return VK_RSHIFT;
            return nLeftScan == ((static_cast<uint32_t>(lParam) >> 16) & 0xFF) ? VK_LSHIFT : VK_RSHIFT;
        }
        case VK_MENU: return bExt ? VK_RMENU : VK_LMENU;
        case VK_CONTROL: return bExt ? VK_RCONTROL : VK_LCONTROL;
        // The extended Enter, the keypad's, gets a code distinct from the main Enter.
        case VK_RETURN: return bExt ? 108 : VK_RETURN;
        // Clear is the keypad 5 key with NumLock off.
        case VK_CLEAR: return VK_NUMPAD0 + 5;
        default: break;
    }
    if (bExt) return nKey;
    switch (nKey) {
        // Example: a non-extended Page Up is keypad 9 and reports VK_NUMPAD0 + 9.
        case VK_PRIOR: return VK_NUMPAD0 + 9;
        case VK_NEXT: return VK_NUMPAD0 + 3;
        case VK_END: return VK_NUMPAD0 + 1;
        case VK_HOME: return VK_NUMPAD0 + 7;
        case VK_LEFT: return VK_NUMPAD0 + 4;
        case VK_UP: return VK_NUMPAD0 + 8;
        case VK_RIGHT: return VK_NUMPAD0 + 6;
        case VK_DOWN: return VK_NUMPAD0 + 2;
        case VK_INSERT: return VK_NUMPAD0;
        case VK_DELETE: return VK_DECIMAL;
        default: return nKey;
    }
}

POINT_TYPE P_MessagePoint(PLAT_LPARAM lParam) { return {PLAT_GET_X(lParam), PLAT_GET_Y(lParam)}; }

// Ends a drag that the window lost (deactivation): the capture goes, the game hears of it.
bool P_CancelDrag() {
    // Returns true only when a drag was actually running; a pending press just stops waiting.
    s_Drag.bPending = false;
    if (!s_Drag.bDragging) return false;
    G_PlatReleaseCapture();
    s_Drag.bDragging = false;
    return true;
}

// The device of a press or release type: 0 keyboard, 1 mouse, 2 joypad.
int P_DeviceOf(int nType) {
    return (nType == VX_INPUT_EVENT_MOUSEDOWN || nType == VX_INPUT_EVENT_MOUSEUP)       ? 1
           : (nType == VX_INPUT_EVENT_JOYPADDOWN || nType == VX_INPUT_EVENT_JOYPADUP) ? 2
                                                                                       : 0;
}

}  // namespace

// ----- Life cycle -----

CInput::CInput()
    : M_bInit(false),
      M_hWnd(nullptr),
      M_bLocked(false),
      M_bEventMode(true),
      M_bFilterKeyRepeats(false),
      M_bFilterUnknownKeys(false),
      M_bFilterASCII(false),
      M_bAutoMouseRange(false),
      M_MouseRange{0, 0, 0, 0},
      M_RangeCentre{0, 0},
      M_LastDiffPos{0, 0},
      M_bMouseReset(false),
      M_nDragThreshold(5),
      M_aKeyStates{},
      M_aKeyPresses{},
      M_aMouseStates{},
      M_MousePos{0, 0},
      M_pEvents(nullptr),
      M_nEventAlloc(0),
      M_nEventCount(0),
      M_nDropped(0),
      M_aDropped{},
      M_hJoypadSystem(nullptr),
      M_pDevices(nullptr),
      M_pCalibration(nullptr),
      M_JoyState{},
      M_bJoypadsReady(false),
      M_nJoypadCount(0),
      M_nActiveDevice(0),
      M_nJoypadDeadZone(5000),
      M_JoypadRange{-10000, 10000, 0},
      M_aJoypadPrevious{},
      M_aJoypadCurrent{} {}

// Starts from the defaults and copies the settings. If the other was initialised, it initialises
// on the same window with a new queue of its own; queued events, states and joypad data are not
// copied.
CInput::CInput(const CInput& other) : CInput() {
    M_CopySettings(other);
    if (other.M_bInit) Init(M_hWnd);
}

CInput& CInput::operator=(const CInput& other) {
    if (this == &other) return *this;
    // Shuts down first, so the old queue is freed before Init allocates a new one.
    if (M_bInit) Shutdown();
    M_CopySettings(other);
    if (other.M_bInit) Init(M_hWnd);
    return *this;
}

CInput::~CInput() {
    Shutdown();
    if (G_EnumJoypad_GetAPI() == this) G_EnumJoypad_SetAPI(nullptr);  // the enumeration must not reach a dead object
}

// Copies the window, filters, modes, ranges and thresholds. States, events, dropped events and
// joypad data start empty.
void CInput::M_CopySettings(const CInput& other) {
    M_hWnd = other.M_hWnd;
    M_bLocked = other.M_bLocked;
    M_bEventMode = other.M_bEventMode;
    M_bFilterKeyRepeats = other.M_bFilterKeyRepeats;
    M_bFilterUnknownKeys = other.M_bFilterUnknownKeys;
    M_bFilterASCII = other.M_bFilterASCII;
    M_bAutoMouseRange = other.M_bAutoMouseRange;
    M_MouseRange = other.M_MouseRange;
    M_RangeCentre = other.M_RangeCentre;
    M_LastDiffPos = other.M_LastDiffPos;
    M_bMouseReset = other.M_bMouseReset;
    M_nDragThreshold = other.M_nDragThreshold;
    M_nJoypadDeadZone = other.M_nJoypadDeadZone;
    M_JoypadRange = other.M_JoypadRange;
    memset(M_aKeyStates, 0, sizeof(M_aKeyStates));
    memset(M_aMouseStates, 0, sizeof(M_aMouseStates));
    M_MousePos = {0, 0};
    ClearEvents();
    M_ClearJoypadPart();
}

bool CInput::Init(PLAT_HWND hWnd) {
    // Fails when already initialised or without a window. The queue gets VX_INPUT_MAX_EVENTS
    // records, of which PostEvent fills one less.
    if (M_bInit || !hWnd) return false;
    M_pEvents = static_cast<VX_INPUT_EVENT_TYPE*>(
        G_GetMemoryManager()->AllocArray(sizeof(VX_INPUT_EVENT_TYPE), VX_INPUT_MAX_EVENTS));
    if (!M_pEvents) return false;
    M_nEventAlloc = VX_INPUT_MAX_EVENTS;
    ClearEvents();
    M_hWnd = hWnd;
    M_Joypad_Init();  // no joypad is no failure of the input
    M_bInit = true;
    return true;
}

bool CInput::ReInit(PLAT_HWND hWnd) {
    if (M_bInit) Shutdown();
    return Init(hWnd);
}

void CInput::Shutdown() {
    // Does nothing when not initialised. After it, GetEvent and PostEvent refuse until Init runs
    // again.
    if (!M_bInit) return;
    G_GetMemoryManager()->Free(M_pEvents);
    M_pEvents = nullptr;
    M_nEventAlloc = 0;
    ClearEvents();
    M_Joypad_Shutdown();
    M_bInit = false;
}

void CInput::SetMouseRange(RECT_TYPE range, POINT_TYPE centre) {
    M_MouseRange = range;
    M_RangeCentre = centre;
}

// ----- Events -----

VX_INPUT_EVENT_TYPE* CInput::GetEvent(int nIndex) {
    // Index 0 is the oldest event since the last ClearEvents; valid indices run from 0 to the
    // count minus 1.
    if (!M_bInit || !M_pEvents || nIndex < 0 || nIndex >= M_nEventCount) return nullptr;
    return &M_pEvents[nIndex];
}

void CInput::ClearEvents() {
    // Empties the queue, the dropped list and the press counts. The key, mouse and joypad states
    // are kept.
    M_nEventCount = 0;
    M_nDropped = 0;
    memset(M_aKeyPresses, 0, sizeof(M_aKeyPresses));
}

// A press or release the full queue refused. A key's or button's press while it was down already (the
// keyboard's repeat) and a release while it was up change nothing and are not kept; the joypad poll posts
// only changes. So the kept events of one code alternate, and a run of them says no more than its first
// event and its last one or two: a fourth one takes the place of the second and third (a key held before
// the stall and tapped in it twice keeps its release, a press and the last release). The list keeps the
// order the events came in across codes.
void CInput::M_NoteDropped(int nType, int nCode, POINT_TYPE pos, bool bWasDown) {
    switch (nType) {
        case VX_INPUT_EVENT_KEYDOWN:
        case VX_INPUT_EVENT_KEYUP:
            // Codes out of range are not recorded. Neither are key and mouse events that change no
            // state; joypad events are recorded whatever bWasDown says.
            if (nCode < 0 || nCode >= VX_INPUT_KEYS || (nType == VX_INPUT_EVENT_KEYDOWN) == bWasDown) return;
            break;
        case VX_INPUT_EVENT_MOUSEDOWN:
        case VX_INPUT_EVENT_MOUSEUP:
            if (nCode < 0 || nCode >= VX_INPUT_MOUSE_CODES || (nType == VX_INPUT_EVENT_MOUSEDOWN) == bWasDown) return;
            break;
        case VX_INPUT_EVENT_JOYPADDOWN:
        case VX_INPUT_EVENT_JOYPADUP:
            if (nCode < 0 || nCode >= VX_INPUT_JOYPAD_STATES) return;
            break;
        default: return;
    }
    const int nDevice = P_DeviceOf(nType);
    // Collects the positions of up to three earlier entries with the same code on the same device,
    // in list order.
    int aOfCode[3] = {};
    int nOfCode = 0;
    for (int i = 0; i < M_nDropped && nOfCode < 3; ++i)
        if (M_aDropped[i].nCode == nCode && P_DeviceOf(M_aDropped[i].nType) == nDevice) aOfCode[nOfCode++] = i;
    // Example: the list holds K up, K down, K up, and another K down arrives. The entries at
    // aOfCode[1] and aOfCode[2] are removed and the new one is appended, giving K up, K down.
    if (nOfCode == 3) {
        // Drops the second and third of the code's events.
        int nKept = 0;
        for (int i = 0; i < M_nDropped; ++i)
            if (i != aOfCode[1] && i != aOfCode[2]) M_aDropped[nKept++] = M_aDropped[i];
        M_nDropped = nKept;
    }
    // If the list is still full after this, the event is not recorded.
    if (M_nDropped < VX_INPUT_MAX_DROPPED_EVENTS) M_aDropped[M_nDropped++] = {nType, nCode, pos.x, pos.y};
}

// Forgets the refused presses and releases of one device (its states were cleared).
void CInput::M_ForgetDropped(int nPressType, int nReleaseType) {
    // Compacts in place and keeps the order of the remaining entries.
    int nKept = 0;
    for (int i = 0; i < M_nDropped; ++i)
        if (M_aDropped[i].nType != nPressType && M_aDropped[i].nType != nReleaseType) M_aDropped[nKept++] = M_aDropped[i];
    M_nDropped = nKept;
}

int CInput::GetDroppedEvents(VX_INPUT_EVENT_TYPE* pOut, int nMax) const {
    if (!pOut) return 0;
    // Copies the smaller of the dropped count and nMax, oldest first, and none for a negative
    // nMax. Example: 5 dropped with nMax 3 gives the first 3.
    const int n = M_nDropped < nMax ? M_nDropped : (nMax > 0 ? nMax : 0);
    for (int i = 0; i < n; ++i) pOut[i] = M_aDropped[i];
    return n;
}

// True if the key is down now, or a press of it is in the queue or the dropped list. A tap that
// went down and up between two reads is therefore still seen.
bool CInput::IsKeyDownOrPressed(int nKey) const {
    if (!M_bInit || nKey < 0 || nKey >= VX_INPUT_KEYS) return false;
    if (GetKeyboardState(nKey)) return true;
    for (int i = 0; i < M_nEventCount; ++i)
        if (M_pEvents[i].nType == VX_INPUT_EVENT_KEYDOWN && M_pEvents[i].nCode == nKey) return true;
    for (int i = 0; i < M_nDropped; ++i)
        if (M_aDropped[i].nType == VX_INPUT_EVENT_KEYDOWN && M_aDropped[i].nCode == nKey) return true;
    return false;
}

int CInput::GetKeyPressCount(int nKey) const {
    if (!M_bInit || nKey < 0 || nKey >= VX_INPUT_KEYS) return 0;
    // Counts up-to-down changes since the last ClearEvents, capped at 255. Repeats do not count,
    // because the key was already down.
    return M_aKeyPresses[nKey];
}

bool CInput::PostEvent(int nType, int nCode, POINT_TYPE pos) {
    // Refused while locked; WM_ACTIVATE locks the input on deactivation.
    if (!M_bInit || !M_pEvents || M_bLocked) return false;
    const bool bKey = nType == VX_INPUT_EVENT_KEYDOWN || nType == VX_INPUT_EVENT_KEYUP;
    // The repeat filter reads the state before it is updated, so a press while the key is held
    // never reaches the queue. In polled mode only SetKeyboardState writes that state.
    if (M_bFilterKeyRepeats && nType == VX_INPUT_EVENT_KEYDOWN && nCode >= 0 && nCode < VX_INPUT_KEYS &&
        M_aKeyStates[nCode])
        return false;
    if (M_bFilterUnknownKeys && bKey && !M_IsKeyNamed(nCode)) return false;
    // With the ASCII filter on, characters outside 32..126 are refused.
    if (M_bFilterASCII && nType == VX_INPUT_EVENT_CHAR && (nCode < 32 || nCode > 126)) return false;
    bool bWasDown = false;
    // In event mode the stored states follow the events, and the press count grows only on an
    // up-to-down change.
    if (M_bEventMode) {
        switch (nType) {
            case VX_INPUT_EVENT_KEYDOWN:
            case VX_INPUT_EVENT_KEYUP:
                if (nCode >= 0 && nCode < VX_INPUT_KEYS) {
                    bWasDown = M_aKeyStates[nCode] != 0;
                    M_aKeyStates[nCode] = nType == VX_INPUT_EVENT_KEYDOWN;
                    if (nType == VX_INPUT_EVENT_KEYDOWN && !bWasDown && M_aKeyPresses[nCode] < 255) ++M_aKeyPresses[nCode];
                }
                break;
            case VX_INPUT_EVENT_MOUSEDOWN:
            case VX_INPUT_EVENT_MOUSEUP:
                if (nCode >= 0 && nCode < VX_INPUT_MOUSE_CODES) {
                    bWasDown = M_aMouseStates[nCode] != 0;
                    M_aMouseStates[nCode] = nType == VX_INPUT_EVENT_MOUSEDOWN;
                }
                break;
            case VX_INPUT_EVENT_MOUSEMOVE: M_MousePos = pos; break;
            case VX_INPUT_EVENT_JOYPADDOWN:
            case VX_INPUT_EVENT_JOYPADUP:
                if (nCode >= 0 && nCode < VX_INPUT_JOYPAD_STATES)
                    M_aJoypadCurrent[nCode] = nType == VX_INPUT_EVENT_JOYPADDOWN;
                break;
            default: break;
        }
    } else {
        // The live states say nothing of what came before: a refused press is kept whatever it repeats.
        bWasDown = nType == VX_INPUT_EVENT_KEYUP || nType == VX_INPUT_EVENT_MOUSEUP;
    }
    // One record stays free: the queue holds one event less than its capacity. A refused event has changed
    // its state all the same, so that the states say what the devices hold; its press or release is kept.
    if (M_nEventCount >= M_nEventAlloc - 1) {
        // Example: with a capacity of 4 the queue takes three events, and the fourth is passed to
        // M_NoteDropped.
        M_NoteDropped(nType, nCode, pos, bWasDown);
        return false;
    }
    M_pEvents[M_nEventCount++] = {nType, nCode, pos.x, pos.y};
    return true;
}

bool CInput::PostEventFromWinProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (!M_bInit || !M_pEvents) return false;
    switch (nMessage) {
        case WM_KEYDOWN:
        case WM_KEYUP: {
            // Codes above 255 become 0. Print Screen is returned as not handled and is not posted.
            int nKey = wParam < 256 ? static_cast<int>(wParam) : 0;
            if (nKey == VK_SNAPSHOT) return false;
            nKey = P_RemapKey(nKey, lParam);
            PostEvent(nMessage == WM_KEYDOWN ? VX_INPUT_EVENT_KEYDOWN : VX_INPUT_EVENT_KEYUP, nKey, m_pInit);
            return true;
        }
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: {
            // Of the system keys only Alt and F10 are posted; the others are reported handled
            // without an event.
            const int nKey = wParam > 255 ? 0 : static_cast<int>(wParam & 0xFF);
            const int nType = nMessage == WM_SYSKEYDOWN ? VX_INPUT_EVENT_KEYDOWN : VX_INPUT_EVENT_KEYUP;
            if (nKey == VK_MENU) PostEvent(nType, (lParam & PLAT_KEY_EXTENDED) ? VK_RMENU : VK_LMENU, m_pInit);
            else if (nKey == VK_F10) PostEvent(nType, VK_F10, m_pInit);
            return true;
        }
        case WM_CHAR:
            PostEvent(VX_INPUT_EVENT_CHAR, static_cast<int>(wParam), m_pInit);
            return true;
        case WM_LBUTTONDOWN: {
            const POINT_TYPE pt = P_MessagePoint(lParam);
            // Records the press point for the threshold check, then posts the button down.
            s_Drag.bPending = true;
            s_Drag.nDownX = pt.x;
            s_Drag.nDownY = pt.y;
            PostEvent(VX_INPUT_EVENT_MOUSEDOWN, VX_MOUSE_LEFT, pt);
            return true;
        }
        case WM_MOUSEMOVE: {
            const POINT_TYPE pt = P_MessagePoint(lParam);
            // Example: threshold 5 and a press at (100,100). A move to (106,100) exceeds it,
            // captures the mouse and posts DRAGSTART at (100,100), the press point, not the
            // current one.
            if (s_Drag.bPending) {
                if (std::abs(pt.x - s_Drag.nDownX) > M_nDragThreshold ||
                    std::abs(pt.y - s_Drag.nDownY) > M_nDragThreshold) {
                    G_PlatSetCapture(hWnd);
                    s_Drag.bPending = false;
                    s_Drag.bDragging = true;
                    PostEvent(VX_INPUT_EVENT_DRAGSTART, 0, {s_Drag.nDownX, s_Drag.nDownY});
                }
            } else if (s_Drag.bDragging) {
                PostEvent(VX_INPUT_EVENT_DRAGMOVE, 0, pt);
            }
            // Within the edge margin the move is not posted, and the reset flag makes the next
            // GetMouseDiff return zero. Any drag event above has already been posted.
            if (M_bAutoMouseRange &&
                (pt.x <= kAutoRangeMargin || pt.x >= M_MouseRange.right - kAutoRangeMargin ||
                 pt.y <= kAutoRangeMargin || pt.y >= M_MouseRange.bottom - kAutoRangeMargin)) {
                M_bMouseReset = true;
                return true;
            }
            PostEvent(VX_INPUT_EVENT_MOUSEMOVE, 0, pt);
            return true;
        }
        case WM_LBUTTONUP: {
            POINT_TYPE pt = P_MessagePoint(lParam);
            // A release before the threshold just ends the pending press.
            if (s_Drag.bPending) {
                s_Drag.bPending = false;
                s_Drag.nDownX = s_Drag.nDownY = 0;
            } else if (s_Drag.bDragging) {
                G_PlatReleaseCapture();
                s_Drag.bDragging = false;
                // Under capture the release can lie outside the window. The point is clamped to
                // the client rectangle for DRAGEND, and the MOUSEUP below uses the clamped point
                // too.
                PLAT_RECT_TYPE client = {0, 0, 0, 0};
                G_PlatGetClientRect(hWnd, &client);
                pt.x = pt.x < 0 ? 0 : (pt.x > client.right ? client.right : pt.x);
                pt.y = pt.y < 0 ? 0 : (pt.y > client.bottom ? client.bottom : pt.y);
                PostEvent(VX_INPUT_EVENT_DRAGEND, 0, pt);
            }
            PostEvent(VX_INPUT_EVENT_MOUSEUP, VX_MOUSE_LEFT, pt);
            return true;
        }
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            PostEvent(nMessage == WM_RBUTTONDOWN ? VX_INPUT_EVENT_MOUSEDOWN : VX_INPUT_EVENT_MOUSEUP, VX_MOUSE_RIGHT,
                      P_MessagePoint(lParam));
            return true;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            PostEvent(nMessage == WM_MBUTTONDOWN ? VX_INPUT_EVENT_MOUSEDOWN : VX_INPUT_EVENT_MOUSEUP, VX_MOUSE_MIDDLE,
                      P_MessagePoint(lParam));
            return true;
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP: {
            // The high word of wParam names the X button; any other value is not handled.
            const uint32_t nButton = PLAT_HIWORD(wParam);
            if (nButton != XBUTTON1 && nButton != XBUTTON2) return false;
            PostEvent(nMessage == WM_XBUTTONDOWN ? VX_INPUT_EVENT_MOUSEDOWN : VX_INPUT_EVENT_MOUSEUP,
                      nButton == XBUTTON1 ? VX_MOUSE_X1 : VX_MOUSE_X2, P_MessagePoint(lParam));
            return true;
        }
        case WM_MOUSEWHEEL:
            // The wheel delta is the high word of wParam, read as signed.
            PostEvent(VX_INPUT_EVENT_MOUSEWHEEL, static_cast<int16_t>(PLAT_HIWORD(wParam)), P_MessagePoint(lParam));
            return true;
        case WM_ACTIVATE:
            // A drag lost to activation changes is cancelled and reported before any lock.
            if (P_CancelDrag()) PostEvent(VX_INPUT_EVENT_DRAGCANCEL, 0, m_pInit);
            switch (PLAT_LOWORD(wParam)) {
                case WA_INACTIVE: Lock(); return true;
                case WA_ACTIVE:
                case WA_CLICKACTIVE:
                    // On activation, events and states gathered while inactive are cleared, and
                    // the next mouse difference reads zero.
                    Unlock();
                    ClearEvents();
                    ClearStates();
                    M_bMouseReset = true;
                    return true;
                default: return false;
            }
        default: return false;
    }
}

// ----- States -----

void CInput::SetKeyboardState(int nKey, bool bDown) {
    // Ignored while locked. With the unknown-key filter on, keys without a name are not stored.
    if (!M_bInit || M_bLocked || nKey < 0 || nKey >= VX_INPUT_KEYS) return;
    if (M_bFilterUnknownKeys && !M_IsKeyNamed(nKey)) return;
    M_aKeyStates[nKey] = bDown;
}

bool CInput::GetKeyboardState(int nKey) const {
    if (!M_bInit || nKey < 0 || nKey >= VX_INPUT_KEYS) return false;
    if (M_bFilterUnknownKeys && !M_IsKeyNamed(nKey)) return false;
    // Event mode reads the stored state; otherwise the system's key state is polled, where the
    // high bit means down.
    if (M_bEventMode) return M_aKeyStates[nKey] != 0;
    return (G_PlatGetKeyState(nKey) & 0x8000) != 0;
}

void CInput::SetMouseState(int nButton, bool bDown) {
    if (!M_bInit || M_bLocked || nButton < 0 || nButton >= VX_INPUT_MOUSE_CODES) return;
    M_aMouseStates[nButton] = bDown;
}

bool CInput::GetMouseState(int nButton) const {
    if (!M_bInit || nButton < 0 || nButton >= VX_INPUT_MOUSE_CODES) return false;
    if (M_bEventMode) return M_aMouseStates[nButton] != 0;
    // In polled mode the button code indexes this table of virtual keys; entries of 0 always read
    // up.
    static const int aVirtualKeys[VX_INPUT_MOUSE_CODES] = {VK_LBUTTON, VK_MBUTTON, VK_RBUTTON, VK_XBUTTON1,
                                                           VK_XBUTTON2, 0, 0, 0};
    const int nVk = aVirtualKeys[nButton];
    return nVk && (G_PlatGetKeyState(nVk) & 0x8000) != 0;
}

void CInput::SetJoypadState(int nCode, bool bDown) {
    if (!M_bInit || M_bLocked || nCode < 0 || nCode >= VX_INPUT_JOYPAD_STATES) return;
    M_aJoypadCurrent[nCode] = bDown;
}

bool CInput::SetMousePos(int x, int y) {
    // The stored position changes only when the system moved the cursor.
    if (!M_bInit || !G_PlatSetCursorPos(x, y)) return false;
    M_MousePos = {x, y};
    return true;
}

POINT_TYPE CInput::GetMousePos() {
    // Polled mode refreshes from the system cursor and keeps the last position if that call fails.
    // Event mode returns the last posted MOUSEMOVE.
    if (!M_bEventMode) {
        PLAT_POINT_TYPE pt = {0, 0};
        if (G_PlatGetCursorPos(&pt)) M_MousePos = {pt.x, pt.y};
    }
    return M_MousePos;
}

POINT_TYPE CInput::GetMouseDiff() {
    // The new position is stored even when a pending reset makes the result zero, so the next call
    // measures from here. Example: last (100,100) and now (103,98) give (3,-2).
    const POINT_TYPE old = M_LastDiffPos;
    const POINT_TYPE now = GetMousePos();
    M_LastDiffPos = now;
    if (M_bMouseReset) {
        M_bMouseReset = false;
        return {0, 0};
    }
    // No special case for the range centre: nothing here moves the cursor there, so a position at the
    // centre is a real movement like any other.
    return {now.x - old.x, now.y - old.y};
}

void CInput::ClearKeyboard() {
    if (!M_bInit) return;
    memset(M_aKeyStates, 0, sizeof(M_aKeyStates));
    memset(M_aKeyPresses, 0, sizeof(M_aKeyPresses));
    // Dropped key events are forgotten too, so IsKeyDownOrPressed cannot report a press that the
    // cleared states no longer hold.
    M_ForgetDropped(VX_INPUT_EVENT_KEYDOWN, VX_INPUT_EVENT_KEYUP);
}

void CInput::ClearMouse() {
    if (!M_bInit) return;
    memset(M_aMouseStates, 0, sizeof(M_aMouseStates));
    M_ForgetDropped(VX_INPUT_EVENT_MOUSEDOWN, VX_INPUT_EVENT_MOUSEUP);
    // The position is reset along with the buttons, so in event mode it reads (0,0) until the next
    // MOUSEMOVE.
    M_MousePos = {0, 0};
}

void CInput::ClearStates() {
    if (!M_bInit) return;
    ClearKeyboard();
    ClearMouse();
    ClearJoypad();
}
