// Input of one window: keyboard, mouse and joypads. The window procedure hands every message to
// CInput::PostEventFromWinProc, which queues events and, in event mode, keeps key, button and position
// states; the game reads and empties the queue once per frame. Joypads feed the same queue and states.
// A full queue refuses further events, but their key, button and joypad states still change (the states
// always say what the devices hold), and the presses and releases it refused are kept in the order they
// came (of each key, button or joypad code its first one and its last one or two), until the queue is
// emptied (GetDroppedEvents).
#ifndef VX_INPUT_H
#define VX_INPUT_H

#include <cstdint>

#include "engine/render/vx_rect.h"
#include "engine/vx_api.h"
#include "platform/plat_joypad.h"
#include "platform/plat_message.h"

enum VX_INPUT_EVENT_ENUM : int32_t {
    VX_INPUT_EVENT_KEYDOWN = 1,
    VX_INPUT_EVENT_KEYUP = 2,
    VX_INPUT_EVENT_CHAR = 3,
    VX_INPUT_EVENT_MOUSEDOWN = 4,
    VX_INPUT_EVENT_MOUSEUP = 5,
    VX_INPUT_EVENT_MOUSEMOVE = 6,
    VX_INPUT_EVENT_DRAGSTART = 7,
    VX_INPUT_EVENT_DRAGEND = 8,
    VX_INPUT_EVENT_DRAGMOVE = 9,
    VX_INPUT_EVENT_DRAGCANCEL = 10,
    VX_INPUT_EVENT_MOUSEWHEEL = 11,
    VX_INPUT_EVENT_JOYPADDOWN = 12,
    VX_INPUT_EVENT_JOYPADUP = 13,
};

// One queued event.
struct VX_INPUT_EVENT_TYPE {
    int32_t nType;  // VX_INPUT_EVENT_ENUM
    int32_t nCode;
    int32_t x;
    int32_t y;
};

// Mouse codes 0..7.
enum VX_MOUSE_CODE_ENUM : int32_t {
    VX_MOUSE_LEFT = 0,
    VX_MOUSE_MIDDLE = 1,
    VX_MOUSE_RIGHT = 2,
    VX_MOUSE_X1 = 3,
    VX_MOUSE_X2 = 4,
    VX_MOUSE_SCROLL_UP = 5,
    VX_MOUSE_SCROLL_DOWN = 6,
};

// Joypad codes 0..75: the eight axis values (names only), the hats off centre, each axis value pushed
// either way, the hats' four directions, and the 32 buttons.
enum VX_JOYPAD_CODE_ENUM : int32_t {
    VX_JOYPAD_CODE_AXIS = 0,           // 0..7
    VX_JOYPAD_CODE_POV = 8,            // 8..11
    VX_JOYPAD_CODE_AXIS_PUSH = 12,     // 12 + 2k ("+"), 13 + 2k ("-")
    VX_JOYPAD_CODE_POV_LEFT = 28,      // 28 + 4n; Up, Right and Down follow
    VX_JOYPAD_CODE_BUTTON = 44,        // 44..75
    VX_JOYPAD_CODES = 76,
};

// Binding codes: 0..255 a virtual key; with this bit a mouse code; with that one a joypad code.
constexpr int32_t VX_MOUSE_CODE_FLAG = 0x4000;
constexpr int32_t VX_JOYPAD_CODE_FLAG = 0x2000;

constexpr int VX_INPUT_MAX_EVENTS = 32;
constexpr int VX_INPUT_KEYS = 256;
constexpr int VX_INPUT_MOUSE_CODES = 8;
constexpr int VX_INPUT_JOYPAD_STATES = 77;
// The refused events kept: at most three of every key, mouse button and joypad code.
constexpr int VX_INPUT_MAX_DROPPED_EVENTS = 3 * (VX_INPUT_KEYS + VX_INPUT_MOUSE_CODES + VX_INPUT_JOYPAD_STATES);

// What a joypad reads at rest, and how far each axis value must move from it to count as pushed.
struct VX_JOYPAD_CALIBRATION_TYPE {
    PLAT_JOYSTATE_TYPE Rest;
    int32_t aThreshold[PLAT_JOY_AXES];
};

struct VX_JOY_AXIS_TYPE {
    int32_t nMin;
    int32_t nMax;
    int32_t nThird;
};

// Modes of the joypad enumeration.
enum ENUMJOYPAD_MODE_ENUM : int32_t {
    ENUMJOYPAD_MODE_COUNT = 0,
    ENUMJOYPAD_MODE_CREATE = 1,
};

class VX_API CInput {
public:
    CInput();
    CInput(const CInput& other);
    CInput& operator=(const CInput& other);
    ~CInput();

    bool Init(PLAT_HWND hWnd);
    bool ReInit(PLAT_HWND hWnd);
    void Shutdown();
    bool IsInit() const { return M_bInit; }
    void Lock() { M_bLocked = true; }
    void Unlock() { M_bLocked = false; }
    bool IsLocked() const { return M_bLocked; }

    void SetEventMode(bool bOn) { M_bEventMode = bOn; }
    void SetFilterKeyRepeats(bool bOn) { M_bFilterKeyRepeats = bOn; }
    void SetFilterUnknownKeys(bool bOn) { M_bFilterUnknownKeys = bOn; }
    void SetFilterASCII(bool bOn) { M_bFilterASCII = bOn; }
    void SetMouseDragThreshold(int nPixels) { M_nDragThreshold = nPixels; }
    int GetMouseDragThreshold() const { return M_nDragThreshold; }
    void SetAutoMouseRange(bool bOn) { M_bAutoMouseRange = bOn; }
    void SetMouseRange(RECT_TYPE range, POINT_TYPE centre);

    // Events.
    bool PostEventFromWinProc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
    bool PostEvent(int nType, int nCode, POINT_TYPE pos);
    int GetEventsCount() const { return M_nEventCount; }
    int GetEventsAlloc() const { return M_nEventAlloc; }
    VX_INPUT_EVENT_TYPE* GetEvent(int nIndex);
    void ClearEvents();
    // The presses and releases (key, mouse button and joypad events) the full queue refused since it was
    // last emptied, as events after the queued ones, in the order they came across all codes; a mouse
    // button's with its position. Of a code's run of presses and releases, its first event and its last one
    // (an even run) or two (an odd run) are kept, each where it came. Fills at most nMax records and returns
    // their number.
    bool HasDroppedEvents() const { return M_nDropped > 0; }
    int GetDroppedEvents(VX_INPUT_EVENT_TYPE* pOut, int nMax) const;
    // The key is down, or a key down of it is queued or was refused since the queue was last emptied (a
    // quick tap that may be up again by now).
    bool IsKeyDownOrPressed(int nKey) const;
    // How often the key went down from up (its repeats not counted) since the queue was last emptied,
    // queued or refused: two quick taps within one slow frame are two.
    int GetKeyPressCount(int nKey) const;

    // States.
    void SetKeyboardState(int nKey, bool bDown);
    bool GetKeyboardState(int nKey) const;
    void SetMouseState(int nButton, bool bDown);
    bool GetMouseState(int nButton) const;
    void SetJoypadState(int nCode, bool bDown);
    bool SetMousePos(int x, int y);
    POINT_TYPE GetMousePos();
    POINT_TYPE GetMouseDiff();
    void ClearKeyboard();
    void ClearMouse();
    void ClearStates();

    // Names ("(None)" outside a table; null for codes of a table without a name).
    const char* GetKeyboardString(int nKey) const;
    const char* GetMouseString(int nCode) const;
    const char* GetJoypadString(int nCode) const;

    // Joypads.
    int Joypad_Poll();
    bool GetJoypadState(int nCode) const;
    int GetJoypadAxis(int n) const;
    void ClearJoypad();
    int Joypad_GetCount() const { return M_nJoypadCount; }
    int Joypad_GetActiveDevice() const { return M_nActiveDevice; }
    int Joypad_SetActiveDevice(int nIndex);
    const char* Joypad_GetID();
    PLAT_HJOYSYSTEM GetDirectInput() const { return M_hJoypadSystem; }
    PLAT_HJOYSYSTEM* GetDirectInputPtr() { return &M_hJoypadSystem; }
    PLAT_HJOYPAD GetDevice(int i) const;
    PLAT_HJOYPAD* GetDevicePtr(int i);

    static const POINT_TYPE m_pInit;
    static const char* const m_szKeyboard[VX_INPUT_KEYS];
    static const char* const m_szMouse[VX_INPUT_MOUSE_CODES];
    static const char* const m_szJoypad[VX_JOYPAD_CODES];

private:
    friend class CInputTestAccess;  // the tests reach the joypad set-up's own result

    int M_Joypad_Init();
    void M_Joypad_Shutdown();
    int Joypad_GetDeadzone() const { return M_nJoypadDeadZone; }
    VX_JOY_AXIS_TYPE Joypad_GetRange() const { return M_JoypadRange; }
    int Joypad_SetDeadzone(int nDeadZone);
    int Joypad_SetRange(int nThird, int nMin, int nMax);

    void M_CopySettings(const CInput& other);
    void M_ClearJoypadPart();
    void M_JoypadFail();
    bool M_IsKeyNamed(int nKey) const;
    void M_ReleaseJoypadCodes();
    void M_NoteDropped(int nType, int nCode, POINT_TYPE pos, bool bWasDown);
    void M_ForgetDropped(int nPressType, int nReleaseType);

    bool M_bInit;
    PLAT_HWND M_hWnd;
    bool M_bLocked;
    bool M_bEventMode;
    bool M_bFilterKeyRepeats;
    bool M_bFilterUnknownKeys;
    bool M_bFilterASCII;
    bool M_bAutoMouseRange;
    RECT_TYPE M_MouseRange;
    POINT_TYPE M_RangeCentre;
    POINT_TYPE M_LastDiffPos;
    bool M_bMouseReset;
    int M_nDragThreshold;
    uint8_t M_aKeyStates[VX_INPUT_KEYS];
    uint8_t M_aKeyPresses[VX_INPUT_KEYS];  // presses from up since the queue was emptied (at most 255)
    uint8_t M_aMouseStates[VX_INPUT_MOUSE_CODES];
    POINT_TYPE M_MousePos;
    VX_INPUT_EVENT_TYPE* M_pEvents;
    int M_nEventAlloc;
    int M_nEventCount;
    // Presses and releases the full queue refused, in the order they came; at most three of each code.
    int M_nDropped;
    VX_INPUT_EVENT_TYPE M_aDropped[VX_INPUT_MAX_DROPPED_EVENTS];

    // Joypad part.
    PLAT_HJOYSYSTEM M_hJoypadSystem;
    PLAT_HJOYPAD* M_pDevices;
    VX_JOYPAD_CALIBRATION_TYPE* M_pCalibration;
    PLAT_JOYSTATE_TYPE M_JoyState;
    bool M_bJoypadsReady;
    int M_nJoypadCount;
    int M_nActiveDevice;
    int M_nJoypadDeadZone;
    VX_JOY_AXIS_TYPE M_JoypadRange;
    uint8_t M_aJoypadPrevious[VX_INPUT_JOYPAD_STATES];
    uint8_t M_aJoypadCurrent[VX_INPUT_JOYPAD_STATES];
};

// The joypad enumeration reaches the input object through these (main thread only).
VX_API void G_EnumJoypad_SetAPI(CInput* pInput);
VX_API CInput* G_EnumJoypad_GetAPI();
VX_API void G_EnumJoypad_SetMode(int nMode);  // also resets the count to 0
VX_API int G_EnumJoypad_GetMode();
VX_API void G_EnumJoypad_SetCount(int nCount);
VX_API int G_EnumJoypad_GetCount();
VX_API int GC_EnumJoypads(const PLAT_JOYPAD_INSTANCE_TYPE* pInstance, void* pContext);

#endif
