// Display names of keys, mouse codes and joypad codes (the controls page shows them).
#include "engine/input/vx_input.h"

// Class-wide constant point with both coordinates zero.
const POINT_TYPE CInput::m_pInit = {0, 0};

// Indexed directly by key code, sixteen entries per hex-labelled row. A null entry is a code with
// no name. If VX_INPUT_KEYS is larger than the 256 entries listed, the rest are null too. Names
// are not unique (Numpad Enter sits at both 0x0C and 0x6C), so a name cannot be mapped back to one
// code.
const char* const CInput::m_szKeyboard[VX_INPUT_KEYS] = {
    // 0x00
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Backspace", "Tab", nullptr, nullptr, "Numpad Enter", "Enter", nullptr, nullptr,
    // 0x10
    "Shift", "Ctrl", "Alt", "Pause", "Caps Lock", nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, "Esc", nullptr, nullptr, nullptr, nullptr,
    // 0x20
    "Space", "Page Up", "Page Down", "End", "Home", "Left", "Up", "Right",
    "Down", "Select", "Print", "Execute", "PrtScn", "Insert", "Delete", "Help",
    // 0x30
    "0", "1", "2", "3", "4", "5", "6", "7",
    "8", "9", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0x40
    nullptr, "A", "B", "C", "D", "E", "F", "G",
    "H", "I", "J", "K", "L", "M", "N", "O",
    // 0x50
    "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "Left Win", "Right Win", "App", nullptr, "Sleep",
    // 0x60
    "Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 4", "Numpad 5", "Numpad 6", "Numpad 7",
    "Numpad 8", "Numpad 9", "Numpad *", "Numpad +", "Numpad Enter", "Numpad -", "Numpad .", "Numpad /",
    // 0x70
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "F13", "F14", "F15", "F16",
    // 0x80
    "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0x90
    "Num Lock", "Scroll Lock", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xA0
    "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt", nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xB0
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, ";", "=", ",", "-", ".", "/",
    // 0xC0
    "~", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xD0
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, "[", "\\", "]", "'", nullptr,
    // 0xE0
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 0xF0
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Attn", "CrSel",
    "ExSel", "ErEOF", "Play", "Zoom", nullptr, "Pal", "Clear", nullptr,
};

// Indexed by a mouse code once its flag is stripped; index 7 is null, so that code has no name.
const char* const CInput::m_szMouse[VX_INPUT_MOUSE_CODES] = {
    "Left Click", "Middle Click", "Right Click", "X Click 1", "X Click 2", "Mouse Scroll Up", "Mouse Scroll Down",
    nullptr,
};

// Layout by index: 0-7 whole axes and sliders, 8-11 the POV hats, 12-27 the plus and minus halves
// of those eight axes, 28-43 each hat's left, up, right and down, and 44-75 the buttons. So code
// 44 reads Joy 1 and code 75 reads Joy 32.
const char* const CInput::m_szJoypad[VX_JOYPAD_CODES] = {
    "X Axis", "Y Axis", "Z Axis", "X Rotation", "Y Rotation", "Z Rotation", "Slider 1", "Slider 2",
    "POV1", "POV2", "POV3", "POV4",
    "X+ Axis", "X- Axis", "Y+ Axis", "Y- Axis", "Z+ Axis", "Z- Axis",
    "X Rotation+", "X Rotation-", "Y Rotation+", "Y Rotation-", "Z Rotation+", "Z Rotation-",
    "Slider 1+", "Slider 1-", "Slider 2+", "Slider 2-",
    "POV1 Left", "POV1 Up", "POV1 Right", "POV1 Down", "POV2 Left", "POV2 Up", "POV2 Right", "POV2 Down",
    "POV3 Left", "POV3 Up", "POV3 Right", "POV3 Down", "POV4 Left", "POV4 Up", "POV4 Right", "POV4 Down",
    "Joy 1", "Joy 2", "Joy 3", "Joy 4", "Joy 5", "Joy 6", "Joy 7", "Joy 8",
    "Joy 9", "Joy 10", "Joy 11", "Joy 12", "Joy 13", "Joy 14", "Joy 15", "Joy 16",
    "Joy 17", "Joy 18", "Joy 19", "Joy 20", "Joy 21", "Joy 22", "Joy 23", "Joy 24",
    "Joy 25", "Joy 26", "Joy 27", "Joy 28", "Joy 29", "Joy 30", "Joy 31", "Joy 32",
};

namespace {
// Returned for out-of-range codes, and by the keyboard and mouse lookups before initialisation.
const char* const kNone = "(None)";
}

const char* CInput::GetKeyboardString(int nKey) const {
    // An in-range code whose entry is null returns null rather than kNone, so callers must handle
    // both results.
    if (!M_bInit || nKey < 0 || nKey >= VX_INPUT_KEYS) return kNone;
    return m_szKeyboard[nKey];
}

const char* CInput::GetMouseString(int nCode) const {
    // Clearing the flag sends a code stored with VX_MOUSE_CODE_FLAG and the bare index to the same
    // entry; the flag combined with 2 gives Right Click.
    if (nCode & VX_MOUSE_CODE_FLAG) nCode &= ~VX_MOUSE_CODE_FLAG;
    if (!M_bInit || nCode < 0 || nCode >= VX_INPUT_MOUSE_CODES) return kNone;
    return m_szMouse[nCode];
}

const char* CInput::GetJoypadString(int nCode) const {
    if (nCode & VX_JOYPAD_CODE_FLAG) nCode &= ~VX_JOYPAD_CODE_FLAG;
    // Unlike the keyboard and mouse lookups, there is no M_bInit test, so names come back even
    // before initialisation.
    if (nCode < 0 || nCode >= VX_JOYPAD_CODES) return kNone;
    return m_szJoypad[nCode];
}

// Ignores M_bInit. It is true only for an in-range code with a non-null entry, which is exactly
// when GetKeyboardString can return a real name once initialised.
bool CInput::M_IsKeyNamed(int nKey) const { return nKey >= 0 && nKey < VX_INPUT_KEYS && m_szKeyboard[nKey]; }
