// The editor toolkit: what the four editor dialogs share to build their windows from tables, read and
// show their fields and report bad input. Everything runs on the main thread.
//
// Editor dialogs are modeless, created hidden, in the system's dialog font (DS_SHELLFONT: the toolkit's font
// at 8 points, with controls as tight around their text as the system's, so that a dialog gets about the
// size its table gives and the editors fit a 1024 x 768 screen); no control has the id 1 or 2, so Enter
// presses nothing, and Esc closes the dialog as its close button does (the editors' Cancel). Sizes in the
// tables are dialog units of that font, mapped to pixels through the platform's mapping; where a dialog
// appears on the screen is ours: centred, fully on the screen, its controls scrolled when the screen cannot
// hold them.
#ifndef TOOL_DIALOG_H
#define TOOL_DIALOG_H

#include <cstdint>

#include "platform/plat_window.h"

// One control of an editor dialog: class, caption, id, style (WS_CHILD and WS_VISIBLE are added), and
// place and size in dialog units.
struct EDITOR_CONTROL_TYPE {
    const char* szClass;
    const char* szText;
    int nId;
    uint32_t nStyle;
    int x, y, cx, cy;
};

// Creates a hidden modeless dialog of cx x cy dialog units over the parent with the controls of the table;
// WM_INITDIALOG reaches the procedure before the function returns. Null when it cannot be made.
PLAT_HWND G_CreateEditorDialog(const char* szTitle, int cx, int cy, const EDITOR_CONTROL_TYPE* pControls,
                               int nControls, PLAT_HWND hParent, PLAT_DLGPROC pfnProc);

// True when the edit's text (at most 63 characters are read) is a decimal number with exactly one point
// (the core library's value classification) and was converted into *pValue; false, with *pValue
// untouched, for a null argument or any other text (so "1" is refused and "1.0" accepted).
bool G_ReadEditFloat(PLAT_HWND hEdit, float* pValue);

// The text an editor field shows for a float: the shortest decimal text with one point that reads back
// (G_ReadEditFloat) as the very same float ("0.22", "1.0", "-12.5", "0.0001"), so that a field shown and
// applied unchanged changes nothing; not-a-number and the infinities as the core library writes them. The
// buffer takes at least 64 characters; false (and an empty text) for a null or smaller buffer.
bool G_EditorFloatText(float fValue, char* szBuffer, int nSize);
// Writes a float into a window's text as G_EditorFloatText gives it.
void G_SetWindowFloat(PLAT_HWND hWnd, float fValue);
void G_SetDlgItemFloat(PLAT_HWND hDlg, int nId, float fValue);
// Text of a dialog control (cut to the buffer); the length.
int G_GetDlgItemText(PLAT_HWND hDlg, int nId, char* szBuffer, int nSize);
void G_SetDlgItemText(PLAT_HWND hDlg, int nId, const char* szText);
bool G_IsDlgButtonChecked(PLAT_HWND hDlg, int nId);
void G_CheckDlgButton(PLAT_HWND hDlg, int nId, bool bChecked);
void G_EnableDlgItem(PLAT_HWND hDlg, int nId, bool bEnable);
// Combo box helpers (changes made by code notify nobody). Select returns the new selection or -1.
void G_ComboReset(PLAT_HWND hCombo);
int G_ComboAdd(PLAT_HWND hCombo, const char* szText, intptr_t nData = 0);
int G_ComboSelect(PLAT_HWND hCombo, int nIndex);
int G_ComboSelection(PLAT_HWND hCombo);
int G_ComboCount(PLAT_HWND hCombo);
intptr_t G_ComboData(PLAT_HWND hCombo, int nIndex);
// Gives a drop-down list its dropped height in pixels, keeping its width.
void G_SetDropHeight(PLAT_HWND hCombo, int nHeight);

// A colour channel as the editors show it: the float x 255, truncated, cut to its lowest 8 bits.
uint32_t G_EditorChannel(float f);
// RGB colour (r + g * 256 + b * 65536) of the first three floats.
uint32_t G_EditorColor(const float* pRGB);
// A picked RGB colour into floats (channel / 255) with alpha 1.0.
void G_EditorColorToFloats(uint32_t nColor, float* pRGBA);

// A message box over the dialog; the id of the button pressed.
int G_EditorMessage(PLAT_HWND hOwner, const char* szText, const char* szTitle, uint32_t nType);

#endif
