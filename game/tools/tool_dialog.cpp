// The editor toolkit: dialogs from tables, field reading and showing, message boxes.
#include "game/tools/tool_dialog.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/vxc_strfunc.h"
#include "platform/plat_dialog.h"

namespace {

// 63 characters of edit text are read; the 64-character buffer adds the terminator. The same count
// also bounds the precision loop in G_EditorFloatText.
constexpr int kReadFloatChars = 63;
constexpr int kFloatTextSize = kReadFloatChars + 1;

// Fixed-point text of a finite float into sz (kFloatTextSize): the shortest that reads back as the float
// when nPrecision < 0, else that many decimals; trailing zeros dropped with one decimal kept. False when
// it does not fit.
bool P_FixedText(float f, int nPrecision, char* sz) {
    // to_chars may write at most 61 characters, so appending ".0" and the terminator always fits
    // in kFloatTextSize.
    char* const pEnd = sz + kFloatTextSize - 3;  // room for ".0" and the terminator
    const std::to_chars_result r = nPrecision < 0 ? std::to_chars(sz, pEnd, f, std::chars_format::fixed)
                                                  : std::to_chars(sz, pEnd, f, std::chars_format::fixed, nPrecision);
    // Text longer than 61 characters, for example a large value with many requested decimals,
    // makes to_chars report an error, and nothing in sz is usable.
    if (r.ec != std::errc()) return false;
    char* p = r.ptr;
    *p = '\0';
    char* pPoint = std::strchr(sz, '.');
    // With no point the shortest form was an integer, for example 12.0f gives "12", which becomes
    // "12.0". Every precision passed here is at least 1, so a point is always present in that
    // case.
    if (!pPoint) {
        *p++ = '.';
        *p++ = '0';
        *p = '\0';
        return true;
    }
    while (p > pPoint + 2 && p[-1] == '0') *--p = '\0';
    return true;
}

bool P_ReadsBackAs(const char* sz, float f) {
    float fRead = 0.0f;
    return G_StrValueType(sz) == 1 && G_StrToFloat(sz, &fRead) == 1 && std::memcmp(&fRead, &f, sizeof(f)) == 0;
}

// Maps the rectangle's corners rather than its size, so callers take the width and height as right
// minus left and bottom minus top after mapping.
PLAT_RECT_TYPE P_ToPixels(int x, int y, int cx, int cy) {
    PLAT_RECT_TYPE r = {x, y, x + cx, y + cy};
    G_PlatMapShellDialogRect(&r);
    return r;
}

}  // namespace

PLAT_HWND G_CreateEditorDialog(const char* szTitle, int cx, int cy, const EDITOR_CONTROL_TYPE* pControls,
                               int nControls, PLAT_HWND hParent, PLAT_DLGPROC pfnProc) {
    // Returns null for an empty or null table, or when no procedure is given.
    if (!pControls || nControls <= 0 || !pfnProc) return nullptr;
    std::vector<PLAT_CONTROL_TEMPLATE_TYPE> aControls;
    // The template points into this vector, so it must stay alive until G_PlatCreateDialog
    // returns.
    aControls.reserve(static_cast<size_t>(nControls));
    for (int i = 0; i < nControls; ++i) {
        const EDITOR_CONTROL_TYPE& c = pControls[i];
        PLAT_RECT_TYPE r = P_ToPixels(c.x, c.y, c.cx, c.cy);
        aControls.push_back({c.szClass, c.szText, c.nId, c.nStyle, 0, r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    // Mapped from the origin, so size.right and size.bottom are the pixel width and height.
    PLAT_RECT_TYPE size = P_ToPixels(0, 0, cx, cy);
    PLAT_DIALOG_TEMPLATE_TYPE t = {szTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SHELLFONT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   size.right, size.bottom, aControls.data(), nControls};
    PLAT_HWND h = G_PlatCreateDialog(&t, hParent, pfnProc, 0);
    if (h) G_PlatSetEscapeCloses(h, true);
    return h;
}

// Refuses a null argument or a destroyed window; the buffer size cuts longer text to 63
// characters.
bool G_ReadEditFloat(PLAT_HWND hEdit, float* pValue) {
    if (!hEdit || !pValue || !G_PlatIsWindow(hEdit)) return false;
    char sz[kReadFloatChars + 1] = {};
    G_PlatGetWindowText(hEdit, sz, sizeof(sz));
    if (G_StrValueType(sz) != 1) return false;
    float f = 0.0f;
    if (G_StrToFloat(sz, &f) != 1) return false;
    *pValue = f;
    return true;
}

// A buffer smaller than 64 gets an empty text when it has any room at all, and the function
// returns false.
bool G_EditorFloatText(float fValue, char* szBuffer, int nSize) {
    if (!szBuffer || nSize < kFloatTextSize) {
        if (szBuffer && nSize > 0) szBuffer[0] = '\0';
        return false;
    }
    if (!std::isfinite(fValue)) return G_FloatToStr(&fValue, szBuffer, nSize, 3) == 1;
    // The shortest text reads back through the core's own reader (a double narrowed to a float); should
    // that ever round differently, more decimals are taken until it does not.
    if (P_FixedText(fValue, -1, szBuffer) && P_ReadsBackAs(szBuffer, fValue)) return true;
    // Tries 1 to 62 decimals and keeps the first text that reads back; trimming can make early
    // precisions repeat the same text. If none reads back, the core writer is used.
    for (int nPrecision = 1; nPrecision < kReadFloatChars; ++nPrecision)
        if (P_FixedText(fValue, nPrecision, szBuffer) && P_ReadsBackAs(szBuffer, fValue)) return true;
    return G_FloatToStr(&fValue, szBuffer, nSize, 3) == 1;
}

// The buffer is exactly kFloatTextSize, so the size check in G_EditorFloatText passes; the result
// is not checked.
void G_SetWindowFloat(PLAT_HWND hWnd, float fValue) {
    char sz[kFloatTextSize] = {};
    G_EditorFloatText(fValue, sz, sizeof(sz));
    G_PlatSetWindowText(hWnd, sz);
}

void G_SetDlgItemFloat(PLAT_HWND hDlg, int nId, float fValue) { G_SetWindowFloat(G_PlatGetDlgItem(hDlg, nId), fValue); }

int G_GetDlgItemText(PLAT_HWND hDlg, int nId, char* szBuffer, int nSize) {
    return G_PlatGetWindowText(G_PlatGetDlgItem(hDlg, nId), szBuffer, nSize);
}

void G_SetDlgItemText(PLAT_HWND hDlg, int nId, const char* szText) { G_PlatSetWindowText(G_PlatGetDlgItem(hDlg, nId), szText); }

bool G_IsDlgButtonChecked(PLAT_HWND hDlg, int nId) {
    return G_PlatSendMessage(G_PlatGetDlgItem(hDlg, nId), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void G_CheckDlgButton(PLAT_HWND hDlg, int nId, bool bChecked) {
    G_PlatSendMessage(G_PlatGetDlgItem(hDlg, nId), BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void G_EnableDlgItem(PLAT_HWND hDlg, int nId, bool bEnable) {
    if (PLAT_HWND h = G_PlatGetDlgItem(hDlg, nId)) G_PlatEnableWindow(h, bEnable);
}

void G_ComboReset(PLAT_HWND hCombo) { G_PlatSendMessage(hCombo, CB_RESETCONTENT, 0, 0); }

// Null text is added as an empty item. Item data is set only when the add succeeded (a
// non-negative index) and the data is nonzero.
int G_ComboAdd(PLAT_HWND hCombo, const char* szText, intptr_t nData) {
    int n = static_cast<int>(G_PlatSendMessage(hCombo, CB_ADDSTRING, 0, reinterpret_cast<PLAT_LPARAM>(szText ? szText : "")));
    if (n >= 0 && nData) G_PlatSendMessage(hCombo, CB_SETITEMDATA, static_cast<PLAT_WPARAM>(n), nData);
    return n;
}

int G_ComboSelect(PLAT_HWND hCombo, int nIndex) {
    return static_cast<int>(G_PlatSendMessage(hCombo, CB_SETCURSEL, static_cast<PLAT_WPARAM>(nIndex), 0));
}

int G_ComboSelection(PLAT_HWND hCombo) {
    // A null combo gives -1 without sending any message.
    return hCombo ? static_cast<int>(G_PlatSendMessage(hCombo, CB_GETCURSEL, 0, 0)) : -1;
}

int G_ComboCount(PLAT_HWND hCombo) { return static_cast<int>(G_PlatSendMessage(hCombo, CB_GETCOUNT, 0, 0)); }

intptr_t G_ComboData(PLAT_HWND hCombo, int nIndex) {
    return G_PlatSendMessage(hCombo, CB_GETITEMDATA, static_cast<PLAT_WPARAM>(nIndex), 0);
}

// The height is given as the window height while the current width is kept; if the rectangle
// cannot be read, nothing changes.
void G_SetDropHeight(PLAT_HWND hCombo, int nHeight) {
    PLAT_RECT_TYPE r = {};
    if (!G_PlatGetWindowRect(hCombo, &r)) return;
    G_PlatSetWindowPos(hCombo, nullptr, 0, 0, r.right - r.left, nHeight, SWP_NOMOVE | SWP_NOZORDER);
}

// 0.5 gives 127.5, truncated to 127; 2.0 gives 510, and 510 & 0xFF = 254; -0.1 gives -25, whose
// low byte is 231.
uint32_t G_EditorChannel(float f) {
    const float fScaled = f * 255.0f;
    // The comparison is false for NaN, so NaN and infinities give 0, as does any value too large
    // for the int64 conversion.
    if (!(std::fabs(fScaled) < 1.0e15f)) return 0;  // not a number, or beyond any channel
    return static_cast<uint32_t>(static_cast<int64_t>(fScaled)) & 0xFFu;
}

// For example, {1, 0.5, 0} gives 255 | 127 << 8 = 0x7FFF.
uint32_t G_EditorColor(const float* pRGB) {
    if (!pRGB) return 0;
    return G_EditorChannel(pRGB[0]) | (G_EditorChannel(pRGB[1]) << 8) | (G_EditorChannel(pRGB[2]) << 16);
}

// This reverses G_EditorColor only up to the truncation: 127 gives 0.498, not 0.5.
void G_EditorColorToFloats(uint32_t nColor, float* pRGBA) {
    if (!pRGBA) return;
    pRGBA[0] = static_cast<float>(nColor & 0xFF) / 255.0f;
    pRGBA[1] = static_cast<float>((nColor >> 8) & 0xFF) / 255.0f;
    pRGBA[2] = static_cast<float>((nColor >> 16) & 0xFF) / 255.0f;
    pRGBA[3] = 1.0f;
}

int G_EditorMessage(PLAT_HWND hOwner, const char* szText, const char* szTitle, uint32_t nType) {
    return G_PlatMessageBox(hOwner, szText, szTitle, nType);
}
