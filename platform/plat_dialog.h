// Common dialogs over GTK (open and save file, folder, colour) and message boxes. Each runs modally with a
// message loop of its own; a test hook can answer any of them instead, so nothing is shown.
#ifndef PLAT_DIALOG_H
#define PLAT_DIALOG_H

#include "platform/plat_window.h"

enum PLAT_DIALOG_KIND_ENUM : int {
    PLAT_DIALOG_OPEN = 1,
    PLAT_DIALOG_SAVE = 2,
    PLAT_DIALOG_FOLDER = 3,
    PLAT_DIALOG_COLOR = 4,
    PLAT_DIALOG_MESSAGE = 5,
};

// What a dialog was asked to show. Paths and filters are Windows-form texts as the caller gave them.
struct PLAT_DIALOG_REQUEST_TYPE {
    int nKind;  // PLAT_DIALOG_KIND_ENUM
    PLAT_HWND hOwner;
    const char* szTitle;       // title, or the message box caption
    const char* szText;        // message box text
    const char* szInitialDir;  // open and save
    const char* szFilter;      // open and save: "Name\0*.ext;*.ex2\0...\0\0"
    uint32_t nFlags;           // open and save: the OFN_ flags; message box: the MB_ type
    uint32_t nColor;           // colour: the starting colour
    uint32_t* pCustomColors;   // colour: the caller's 16 custom colours
};

// The answer: nResult is 1 (chosen) or 0 (cancelled) for the common dialogs and the button id (IDOK ...)
// for message boxes; szPath holds the chosen path (Windows form) and nColor the chosen colour.
struct PLAT_DIALOG_ANSWER_TYPE {
    int nResult;
    char szPath[4096];
    uint32_t nColor;
};

// A hook that answers dialogs in place of the user; null shows the real dialogs again.
typedef void (*PLAT_DIALOG_HOOK)(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer);
VXC_API void G_PlatSetDialogHook(PLAT_DIALOG_HOOK pfnHook);

// Runs an open, save, folder or colour dialog; fills the answer. Returns the answer's result (0 also when
// no dialog can be shown, for example without a display).
VXC_API int G_PlatRunDialog(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer);

// Open and save dialog flags.
constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;

// Message box types and results.
constexpr uint32_t MB_OK = 0x00000000;
constexpr uint32_t MB_OKCANCEL = 0x00000001;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x00000002;
constexpr uint32_t MB_YESNOCANCEL = 0x00000003;
constexpr uint32_t MB_YESNO = 0x00000004;
constexpr uint32_t MB_RETRYCANCEL = 0x00000005;
constexpr uint32_t MB_ICONHAND = 0x00000010;
constexpr uint32_t MB_ICONERROR = 0x00000010;
constexpr uint32_t MB_ICONQUESTION = 0x00000020;
constexpr uint32_t MB_ICONEXCLAMATION = 0x00000030;
constexpr uint32_t MB_ICONWARNING = 0x00000030;
constexpr uint32_t MB_ICONASTERISK = 0x00000040;
constexpr uint32_t MB_ICONINFORMATION = 0x00000040;
constexpr uint32_t MB_TYPEMASK = 0x0000000F;
constexpr uint32_t MB_ICONMASK = 0x000000F0;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a message box with the type's icon and buttons; returns the id of the button pressed (closing
// the box gives IDCANCEL where there is a Cancel button, else the only or last button), 0 when no box can
// be shown.
VXC_API int G_PlatMessageBox(PLAT_HWND hOwner, const char* szText, const char* szCaption, uint32_t nType);

// One entry of a Windows filter string: its name and its patterns separated by ';'.
struct PLAT_FILTER_ENTRY_TYPE {
    const char* szName;
    const char* szPatterns;
};
// Splits a filter string ("Name\0*.a;*.b\0...\0\0") into at most nMax entries pointing into it; the count.
// A name without patterns ends the list.
VXC_API int G_PlatParseFilter(const char* szFilter, PLAT_FILTER_ENTRY_TYPE* pEntries, int nMax);

#endif
