// Keyboard translation: SDL scan codes and evdev key codes (GTK's hardware key codes minus 8) to
// virtual-key codes with the PC scan code and the extended-key bit that key messages carry; the state of
// the keys, and the key messages made of them.
#include "platform/plat_window_impl.h"

namespace {

struct KEY_ENTRY {
    uint16_t nSdl;  // SDL_Scancode
    uint8_t nScan;  // PC scan code (set 1)
    bool bExt;      // extended-key bit
    uint8_t nVk;
};

const KEY_ENTRY s_aKeys[] = {
    {SDL_SCANCODE_A, 0x1E, false, 'A'}, {SDL_SCANCODE_B, 0x30, false, 'B'}, {SDL_SCANCODE_C, 0x2E, false, 'C'},
    {SDL_SCANCODE_D, 0x20, false, 'D'}, {SDL_SCANCODE_E, 0x12, false, 'E'}, {SDL_SCANCODE_F, 0x21, false, 'F'},
    {SDL_SCANCODE_G, 0x22, false, 'G'}, {SDL_SCANCODE_H, 0x23, false, 'H'}, {SDL_SCANCODE_I, 0x17, false, 'I'},
    {SDL_SCANCODE_J, 0x24, false, 'J'}, {SDL_SCANCODE_K, 0x25, false, 'K'}, {SDL_SCANCODE_L, 0x26, false, 'L'},
    {SDL_SCANCODE_M, 0x32, false, 'M'}, {SDL_SCANCODE_N, 0x31, false, 'N'}, {SDL_SCANCODE_O, 0x18, false, 'O'},
    {SDL_SCANCODE_P, 0x19, false, 'P'}, {SDL_SCANCODE_Q, 0x10, false, 'Q'}, {SDL_SCANCODE_R, 0x13, false, 'R'},
    {SDL_SCANCODE_S, 0x1F, false, 'S'}, {SDL_SCANCODE_T, 0x14, false, 'T'}, {SDL_SCANCODE_U, 0x16, false, 'U'},
    {SDL_SCANCODE_V, 0x2F, false, 'V'}, {SDL_SCANCODE_W, 0x11, false, 'W'}, {SDL_SCANCODE_X, 0x2D, false, 'X'},
    {SDL_SCANCODE_Y, 0x15, false, 'Y'}, {SDL_SCANCODE_Z, 0x2C, false, 'Z'},
    {SDL_SCANCODE_1, 0x02, false, '1'}, {SDL_SCANCODE_2, 0x03, false, '2'}, {SDL_SCANCODE_3, 0x04, false, '3'},
    {SDL_SCANCODE_4, 0x05, false, '4'}, {SDL_SCANCODE_5, 0x06, false, '5'}, {SDL_SCANCODE_6, 0x07, false, '6'},
    {SDL_SCANCODE_7, 0x08, false, '7'}, {SDL_SCANCODE_8, 0x09, false, '8'}, {SDL_SCANCODE_9, 0x0A, false, '9'},
    {SDL_SCANCODE_0, 0x0B, false, '0'},
    {SDL_SCANCODE_RETURN, 0x1C, false, VK_RETURN}, {SDL_SCANCODE_ESCAPE, 0x01, false, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, 0x0E, false, VK_BACK}, {SDL_SCANCODE_TAB, 0x0F, false, VK_TAB},
    {SDL_SCANCODE_SPACE, 0x39, false, VK_SPACE}, {SDL_SCANCODE_MINUS, 0x0C, false, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, 0x0D, false, VK_OEM_PLUS}, {SDL_SCANCODE_LEFTBRACKET, 0x1A, false, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false, VK_OEM_6}, {SDL_SCANCODE_BACKSLASH, 0x2B, false, VK_OEM_5},
    {SDL_SCANCODE_NONUSHASH, 0x2B, false, VK_OEM_5}, {SDL_SCANCODE_SEMICOLON, 0x27, false, VK_OEM_1},
    {SDL_SCANCODE_APOSTROPHE, 0x28, false, VK_OEM_7}, {SDL_SCANCODE_GRAVE, 0x29, false, VK_OEM_3},
    {SDL_SCANCODE_COMMA, 0x33, false, VK_OEM_COMMA}, {SDL_SCANCODE_PERIOD, 0x34, false, VK_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, 0x35, false, VK_OEM_2}, {SDL_SCANCODE_CAPSLOCK, 0x3A, false, VK_CAPITAL},
    {SDL_SCANCODE_F1, 0x3B, false, VK_F1}, {SDL_SCANCODE_F2, 0x3C, false, VK_F1 + 1},
    {SDL_SCANCODE_F3, 0x3D, false, VK_F1 + 2}, {SDL_SCANCODE_F4, 0x3E, false, VK_F1 + 3},
    {SDL_SCANCODE_F5, 0x3F, false, VK_F1 + 4}, {SDL_SCANCODE_F6, 0x40, false, VK_F1 + 5},
    {SDL_SCANCODE_F7, 0x41, false, VK_F1 + 6}, {SDL_SCANCODE_F8, 0x42, false, VK_F1 + 7},
    {SDL_SCANCODE_F9, 0x43, false, VK_F1 + 8}, {SDL_SCANCODE_F10, 0x44, false, VK_F10},
    {SDL_SCANCODE_F11, 0x57, false, VK_F1 + 10}, {SDL_SCANCODE_F12, 0x58, false, VK_F1 + 11},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, true, VK_SNAPSHOT}, {SDL_SCANCODE_SCROLLLOCK, 0x46, false, VK_SCROLL},
    {SDL_SCANCODE_PAUSE, 0x45, false, VK_PAUSE}, {SDL_SCANCODE_INSERT, 0x52, true, VK_INSERT},
    {SDL_SCANCODE_HOME, 0x47, true, VK_HOME}, {SDL_SCANCODE_PAGEUP, 0x49, true, VK_PRIOR},
    {SDL_SCANCODE_DELETE, 0x53, true, VK_DELETE}, {SDL_SCANCODE_END, 0x4F, true, VK_END},
    {SDL_SCANCODE_PAGEDOWN, 0x51, true, VK_NEXT}, {SDL_SCANCODE_RIGHT, 0x4D, true, VK_RIGHT},
    {SDL_SCANCODE_LEFT, 0x4B, true, VK_LEFT}, {SDL_SCANCODE_DOWN, 0x50, true, VK_DOWN},
    {SDL_SCANCODE_UP, 0x48, true, VK_UP}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, true, VK_NUMLOCK},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true, VK_DIVIDE}, {SDL_SCANCODE_KP_MULTIPLY, 0x37, false, VK_MULTIPLY},
    {SDL_SCANCODE_KP_MINUS, 0x4A, false, VK_SUBTRACT}, {SDL_SCANCODE_KP_PLUS, 0x4E, false, VK_ADD},
    {SDL_SCANCODE_KP_ENTER, 0x1C, true, VK_RETURN},
    // Numeric pad keys without Num Lock: the navigation codes without the extended bit.
    {SDL_SCANCODE_KP_1, 0x4F, false, VK_END}, {SDL_SCANCODE_KP_2, 0x50, false, VK_DOWN},
    {SDL_SCANCODE_KP_3, 0x51, false, VK_NEXT}, {SDL_SCANCODE_KP_4, 0x4B, false, VK_LEFT},
    {SDL_SCANCODE_KP_5, 0x4C, false, VK_CLEAR}, {SDL_SCANCODE_KP_6, 0x4D, false, VK_RIGHT},
    {SDL_SCANCODE_KP_7, 0x47, false, VK_HOME}, {SDL_SCANCODE_KP_8, 0x48, false, VK_UP},
    {SDL_SCANCODE_KP_9, 0x49, false, VK_PRIOR}, {SDL_SCANCODE_KP_0, 0x52, false, VK_INSERT},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false, VK_DELETE},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false, VK_OEM_102}, {SDL_SCANCODE_APPLICATION, 0x5D, true, VK_APPS},
    {SDL_SCANCODE_LCTRL, 0x1D, false, VK_CONTROL}, {SDL_SCANCODE_LSHIFT, 0x2A, false, VK_SHIFT},
    {SDL_SCANCODE_LALT, 0x38, false, VK_MENU}, {SDL_SCANCODE_LGUI, 0x5B, true, VK_LWIN},
    {SDL_SCANCODE_RCTRL, 0x1D, true, VK_CONTROL}, {SDL_SCANCODE_RSHIFT, 0x36, false, VK_SHIFT},
    {SDL_SCANCODE_RALT, 0x38, true, VK_MENU}, {SDL_SCANCODE_RGUI, 0x5C, true, VK_RWIN},
};

// evdev key codes of the keys with the extended bit (the others number as their scan codes).
const struct {
    uint8_t nEvdev, nScan;
} s_aExtendedEvdev[] = {
    {96, 0x1C}, {97, 0x1D}, {98, 0x35}, {99, 0x37}, {100, 0x38}, {102, 0x47}, {103, 0x48}, {104, 0x49}, {105, 0x4B},
    {106, 0x4D}, {107, 0x4F}, {108, 0x50}, {109, 0x51}, {110, 0x52}, {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};

// Numeric pad digits with Num Lock on, by the scan code of the pad key.
uint32_t P_NumPadDigit(uint32_t nScan) {
    switch (nScan) {
        case 0x52: return VK_NUMPAD0;
        case 0x4F: return VK_NUMPAD0 + 1;
        case 0x50: return VK_NUMPAD0 + 2;
        case 0x51: return VK_NUMPAD0 + 3;
        case 0x4B: return VK_NUMPAD0 + 4;
        case 0x4C: return VK_NUMPAD0 + 5;
        case 0x4D: return VK_NUMPAD0 + 6;
        case 0x47: return VK_NUMPAD0 + 7;
        case 0x48: return VK_NUMPAD0 + 8;
        case 0x49: return VK_NUMPAD0 + 9;
        case 0x53: return VK_DECIMAL;
        default: return 0;
    }
}

const KEY_ENTRY* P_FindScan(uint32_t nScan, bool bExt) {
    for (const KEY_ENTRY& k : s_aKeys)
        if (k.nScan == nScan && k.bExt == bExt) return &k;
    return nullptr;
}

}  // namespace

uint32_t P_PlatLayoutVk(uint32_t nVk, uint32_t nChar) {
    // Letters name the key by what the active layout types on it (the key labelled Z is 'Z' on a German
    // layout, where it sits in the US Y position); digit keys keep their digit, whatever they type.
    if (nChar >= 'a' && nChar <= 'z') return nChar - 'a' + 'A';
    if (nChar >= 'A' && nChar <= 'Z') return nChar;
    return nVk;
}

bool P_PlatKeyFromSdl(const SDL_Keysym& key, uint32_t* pVk, uint32_t* pScan, bool* pExt) {
    for (const KEY_ENTRY& k : s_aKeys) {
        if (k.nSdl != key.scancode) continue;
        *pVk = k.nScan >= 0x10 && k.nScan <= 0x35 && !k.bExt ? P_PlatLayoutVk(k.nVk, static_cast<uint32_t>(key.sym)) : k.nVk;
        *pScan = k.nScan;
        *pExt = k.bExt;
        if (!k.bExt && (key.mod & KMOD_NUM) && key.scancode >= SDL_SCANCODE_KP_1 &&
            key.scancode <= SDL_SCANCODE_KP_PERIOD) {
            if (uint32_t nDigit = P_NumPadDigit(k.nScan)) *pVk = nDigit;
        }
        return true;
    }
    if (key.scancode >= SDL_SCANCODE_F13 && key.scancode <= SDL_SCANCODE_F24) {
        *pVk = VK_F1 + 12 + (key.scancode - SDL_SCANCODE_F13);
        *pScan = 0;
        *pExt = false;
        return true;
    }
    return false;
}

bool P_PlatKeyFromEvdev(uint32_t nEvdev, bool bNumLock, uint32_t* pVk, uint32_t* pScan, bool* pExt) {
    uint32_t nScan = 0;
    bool bExt = false;
    if (nEvdev == 69) {  // Num Lock
        nScan = 0x45;
        bExt = true;
    } else if (nEvdev == 119) {  // Pause
        nScan = 0x45;
    } else if (nEvdev >= 1 && nEvdev <= 88) {
        nScan = nEvdev;  // evdev numbers these keys as the PC scan codes
    } else {
        for (const auto& e : s_aExtendedEvdev)
            if (e.nEvdev == nEvdev) {
                nScan = e.nScan;
                bExt = true;
            }
        if (!bExt) return false;
    }
    const KEY_ENTRY* pKey = P_FindScan(nScan, bExt);
    if (!pKey) return false;
    *pVk = pKey->nVk;
    *pScan = nScan;
    *pExt = bExt;
    if (!bExt && bNumLock && nScan >= 0x47 && nScan <= 0x53)
        if (uint32_t nDigit = P_NumPadDigit(nScan)) *pVk = nDigit;
    return true;
}

uint32_t P_PlatVkToScan(uint32_t nVk) {
    switch (nVk) {
        case VK_LSHIFT: return 0x2A;
        case VK_RSHIFT: return 0x36;
        case VK_LCONTROL:
        case VK_RCONTROL: return 0x1D;
        case VK_LMENU:
        case VK_RMENU: return 0x38;
        default: break;
    }
    for (const KEY_ENTRY& k : s_aKeys)
        if (k.nVk == nVk) return k.nScan;
    for (uint32_t nScan = 0x47; nScan <= 0x53; ++nScan)
        if (P_NumPadDigit(nScan) == nVk) return nScan;
    return 0;
}

uint32_t P_PlatScanToVk(uint32_t nScan) {
    const KEY_ENTRY* pKey = P_FindScan(nScan, false);
    return pKey ? pKey->nVk : 0;
}

uint32_t P_PlatScanToSdl(uint32_t nScan, bool bExt) {
    const KEY_ENTRY* pKey = P_FindScan(nScan, bExt);
    return pKey ? pKey->nSdl : 0;
}

uint32_t P_PlatScanToEvdev(uint32_t nScan, bool bExt) {
    if (nScan == 0x45) return bExt ? 69 : 119;
    if (!bExt) return nScan >= 1 && nScan <= 88 ? nScan : 0;
    for (const auto& e : s_aExtendedEvdev)
        if (e.nScan == nScan) return e.nEvdev;
    return 0;
}

namespace {

uint8_t s_aKeyDown[256] = {};

}  // namespace

uint8_t* P_PlatKeyStates() { return s_aKeyDown; }

// Records a key's state for G_PlatGetKeyState. Shift, Ctrl and Alt are kept under their left and right
// codes; the common code is down while either side is.
void P_PlatNoteKey(uint32_t nVk, uint32_t nScan, bool bExt, bool bDown) {
    s_aKeyDown[nVk & 0xFF] = bDown ? 1 : 0;
    uint32_t nLeft = 0;
    if (nVk == VK_SHIFT) nLeft = VK_LSHIFT, bExt = nScan == 0x36;
    if (nVk == VK_CONTROL) nLeft = VK_LCONTROL;
    if (nVk == VK_MENU) nLeft = VK_LMENU;
    if (!nLeft) return;
    s_aKeyDown[nLeft + (bExt ? 1 : 0)] = bDown ? 1 : 0;
    s_aKeyDown[nVk] = s_aKeyDown[nLeft] || s_aKeyDown[nLeft + 1];
}

// The key message and its lParam: repeat count 1, scan code, extended bit, Alt held (context, system
// keys only), the key's previous state and the transition. A system key is F10, or a key with Alt held
// (Alt itself included) unless Ctrl is held too or the Alt is the layout's AltGr: such combinations are
// plain keys (which the game can bind), as on Windows. bAltGr: the key is AltGr or AltGr is held.
uint32_t P_PlatKeyMessage(uint32_t nVk, uint32_t nScan, bool bExt, bool bAlt, bool bAltGr, bool bDown, bool bWasDown,
                      PLAT_LPARAM* pLParam) {
    const bool bCtrl = s_aKeyDown[VK_CONTROL] != 0;
    const bool bAltSys = (bAlt || nVk == VK_MENU) && !bCtrl && !bAltGr;
    const bool bSys = bAltSys || nVk == VK_F10;
    uint32_t l = 1u | (nScan << 16) | (bExt ? static_cast<uint32_t>(PLAT_KEY_EXTENDED) : 0u);
    if (bAltSys && bAlt) l |= 1u << 29;
    if (!bDown || bWasDown) l |= 1u << 30;
    if (!bDown) l |= 1u << 31;
    *pLParam = static_cast<PLAT_LPARAM>(static_cast<int32_t>(l));
    return bSys ? (bDown ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (bDown ? WM_KEYDOWN : WM_KEYUP);
}

int16_t G_PlatGetKeyState(int nVirtualKey) {
    if (nVirtualKey < 0 || nVirtualKey > 255) return 0;
    return s_aKeyDown[nVirtualKey] ? static_cast<int16_t>(-32768) : 0;
}

uint32_t G_PlatMapVirtualKey(uint32_t nCode, uint32_t nType) {
    if (nType == 0) return P_PlatVkToScan(nCode);
    if (nType == 1) return P_PlatScanToVk(nCode);
    return 0;
}
