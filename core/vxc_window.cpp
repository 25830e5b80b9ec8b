/*
 * Wraps the platform's dialogs, window placement and message queue in calls that check their
 * arguments and return library result codes or booleans. The file dialogs share P_FileDialog,
 * which copies at most kDialogPathRoom - 1 characters of the chosen path into the caller's buffer;
 * SaveDialog may then append an extension. The sizing calls add title-bar height and twice the
 * border widths to a client size to get the outer size. The waits pump messages until a condition
 * or a timeout from the library timer, sleeping in slices of at most kWaitSliceMs.
 */
#include "core/vxc_window.h"

#include <algorithm>
#include <cstring>

#include "core/vxc_strfunc.h"
#include "core/vxc_timer.h"
#include "platform/plat_dialog.h"
#include "platform/plat_instance.h"

namespace {

// Room the file dialogs write into, terminator included, whatever the caller's buffer size.
constexpr int kDialogPathRoom = 260;
// The waits look at the queue again at least this often (they sleep in between instead of spinning).
constexpr uint64_t kWaitSliceMs = 10;

// Every text argument and the owner must be given, and the buffer must hold kDialogPathRoom bytes
// even for short paths.
int P_FileDialog(int nKind, PLAT_HWND hOwner, const char* szTitle, const char* szInitialDir, const char* szFilter,
                 char* szBuffer, int nSize) {
    if (!hOwner || !szTitle || !szInitialDir || !szFilter) return VXC_RESULT_BAD_PARAMS;
    if (!szBuffer || nSize < kDialogPathRoom) return VXC_RESULT_BAD_BUFFER;
    // The whole buffer is zeroed, so on failure the caller finds an empty text.
    memset(szBuffer, 0, static_cast<size_t>(nSize));
    PLAT_DIALOG_REQUEST_TYPE request = {};
    request.nKind = nKind;
    request.hOwner = hOwner;
    request.szTitle = szTitle;
    request.szInitialDir = szInitialDir;
    request.szFilter = szFilter;
    // Opening needs an existing file; saving asks before overwriting.
    request.nFlags = nKind == PLAT_DIALOG_OPEN ? (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)
                                               : (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    PLAT_DIALOG_ANSWER_TYPE answer = {};
    int nResult = G_PlatRunDialog(&request, &answer) == 1 ? VXC_RESULT_OK : VXC_RESULT_FAILED;
    // A path that does not fit the dialog's room is a failed dialog, as the system's would be.
    if (nResult == VXC_RESULT_OK && G_StrLen(answer.szPath) >= kDialogPathRoom) nResult = VXC_RESULT_FAILED;
    // Copies at most 259 characters, which the length check above already ensures.
    if (nResult == VXC_RESULT_OK) G_StrCopy(answer.szPath, szBuffer, kDialogPathRoom - 1);
    return nResult;
}

// ASCII-only test without regard to case on whether szText ends in szEnd; an end longer than the
// text never matches.
bool P_EndsWithNoCase(const char* szText, const char* szEnd) {
    size_t nText = strlen(szText), nEnd = strlen(szEnd);
    if (nEnd > nText) return false;
    for (size_t i = 0; i < nEnd; ++i) {
        char a = szText[nText - nEnd + i], b = szEnd[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Outer size for a client size: title bar and borders of the window's frame added.
bool P_OuterFromClient(PLAT_HWND hWnd, int* pWidth, int* pHeight) {
    bool bVisible = false;
    PLAT_RECT_TYPE title = {};
    if (!G_PlatGetTitleBarInfo(hWnd, &bVisible, &title)) return false;
    // Without a visible title bar the sizes are left as given and the call still succeeds.
    if (!bVisible) return true;
    if (title.bottom > title.top) *pHeight += title.bottom - title.top;
    int nBorderX = 0, nBorderY = 0;
    if (!G_PlatGetWindowBorders(hWnd, &nBorderX, &nBorderY)) return false;
    *pWidth += 2 * nBorderX;
    *pHeight += 2 * nBorderY;
    return true;
}

// Applies a new style and then places the window; the order matters because the border sizes read
// for bByClient belong to the style now set.
bool P_Update(PLAT_HWND hWnd, uint32_t nStyle, int x, int y, int nWidth, int nHeight, bool bResize, bool bCentre,
              bool bMove, bool bByClient) {
    if (!hWnd) return false;
    G_PlatSetWindowLongPtr(hWnd, GWL_STYLE, static_cast<intptr_t>(nStyle));
    // SWP_FRAMECHANGED makes the new style's frame take effect and shows the window before it is
    // sized.
    G_PlatSetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    uint32_t nFlags = SWP_NOZORDER;
    if (!bResize) nFlags |= SWP_NOSIZE;
    if (!bMove) nFlags |= SWP_NOMOVE;
    // With bByClient the sizes are turned into outer sizes before centring, so centring uses the
    // real outer size.
    if (bByClient && !P_OuterFromClient(hWnd, &nWidth, &nHeight)) return false;
    if (bCentre) {
        // Centring replaces x and y, but the flags may still keep the old position when bMove is
        // false.
        x = (G_PlatGetSystemMetrics(SM_CXSCREEN) - nWidth) / 2;
        y = (G_PlatGetSystemMetrics(SM_CYSCREEN) - nHeight) / 2;
    }
    G_PlatSetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, nFlags);
    return true;
}

}  // namespace

int OpenDialog(PLAT_HWND hOwner, const char* szTitle, const char* szInitialDir, const char* szFilter, char* szBuffer,
               int nSize) {
    return P_FileDialog(PLAT_DIALOG_OPEN, hOwner, szTitle, szInitialDir, szFilter, szBuffer, nSize);
}

int SaveDialog(PLAT_HWND hOwner, const char* szTitle, const char* szInitialDir, const char* szFilter,
               const char* szExtension, char* szBuffer, int nSize) {
    int nResult = P_FileDialog(PLAT_DIALOG_SAVE, hOwner, szTitle, szInitialDir, szFilter, szBuffer, nSize);
    // The extension is added only when the path does not already end in it. Example: "C:\a\report"
    // (11) plus ".txt" (4) is 15 < nSize, so it fits with its terminator.
    if (nResult == VXC_RESULT_OK && szExtension && szExtension[0] && !P_EndsWithNoCase(szBuffer, szExtension)) {
        int nLength = G_StrLen(szBuffer), nExtension = G_StrLen(szExtension);
        if (nLength + nExtension < nSize) G_StrCat(szBuffer, szExtension);
    }
    return nResult;
}

int BrowseDialog(PLAT_HWND hOwner, const char* szTitle, char* szBuffer, int nSize) {
    if (!hOwner || !szTitle) return VXC_RESULT_BAD_PARAMS;
    // Unlike the file dialogs the buffer is not cleared here, so on failure it keeps what it held.
    if (!szBuffer || nSize < kDialogPathRoom) return VXC_RESULT_BAD_BUFFER;
    PLAT_DIALOG_REQUEST_TYPE request = {};
    request.nKind = PLAT_DIALOG_FOLDER;
    request.hOwner = hOwner;
    request.szTitle = szTitle;
    PLAT_DIALOG_ANSWER_TYPE answer = {};
    int nResult = VXC_RESULT_FAILED;
    // An empty folder path counts as failure.
    if (G_PlatRunDialog(&request, &answer) == 1 && answer.szPath[0] && G_StrLen(answer.szPath) < kDialogPathRoom) {
        G_StrCopy(answer.szPath, szBuffer, kDialogPathRoom - 1);
        nResult = VXC_RESULT_OK;
    }
    return nResult;
}

int ColorDialog(PLAT_HWND hOwner, COLORREF_TYPE nInitial, COLORREF_TYPE* pCustomColors, COLORREF_TYPE* pColor) {
    if (!hOwner || !pColor) return VXC_RESULT_BAD_PARAMS;
    PLAT_DIALOG_REQUEST_TYPE request = {};
    request.nKind = PLAT_DIALOG_COLOR;
    request.hOwner = hOwner;
    request.nColor = nInitial;
    request.pCustomColors = pCustomColors;
    PLAT_DIALOG_ANSWER_TYPE answer = {};
    int nResult = VXC_RESULT_FAILED;
    if (G_PlatRunDialog(&request, &answer) == 1) {
        *pColor = answer.nColor & 0xFFFFFF;
        nResult = VXC_RESULT_OK;
    }
    return nResult;
}

bool G_RegisterMutex(const char* szName, const char* szClass, const char* szTitle) {
    // A lock that cannot be made at all lets the program start.
    return G_PlatRegisterInstance(szName, szClass, szTitle) != 0;
}

bool G_CenterWindow(PLAT_HWND hWnd) {
    PLAT_RECT_TYPE r;
    if (!hWnd || !G_PlatGetWindowRect(hWnd, &r)) return false;
    // Centres on the screen by the window's outer size, keeping that size.
    int x = (G_PlatGetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    int y = (G_PlatGetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    return G_PlatSetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
}

bool G_GetWindowBorderSizes(PLAT_HWND hWnd, int* pWidth, int* pHeight) {
    bool bVisible = false;
    PLAT_RECT_TYPE title = {};
    int nBorderX = 0, nBorderY = 0;
    if (!G_PlatGetTitleBarInfo(hWnd, &bVisible, &title) || !G_PlatGetWindowBorders(hWnd, &nBorderX, &nBorderY)) return false;
    if (pWidth) *pWidth = 2 * nBorderX;
    // The reported height includes the title bar even when the platform reports it as hidden.
    if (pHeight) *pHeight = (title.bottom - title.top) + 2 * nBorderY;
    return true;
}

bool G_CenterWindowToCursor(PLAT_HWND hWnd) {
    PLAT_RECT_TYPE r;
    PLAT_POINT_TYPE cursor;
    if (!G_PlatGetWindowRect(hWnd, &r) || !G_PlatGetCursorPos(&cursor)) return false;
    int nWidth = r.right - r.left, nHeight = r.bottom - r.top;
    // Puts the window's centre on the cursor; integer division rounds toward zero. Example: cursor
    // x 100 and width 400 give -100.
    int x = (2 * cursor.x - nWidth) / 2;
    int y = (2 * cursor.y - nHeight) / 2;
    // Clamped to the top-left corner first, then to the far screen edge, so a window larger than
    // the screen ends at a negative position.
    x = std::max(x, 0);
    y = std::max(y, 0);
    x = std::min(x, G_PlatGetSystemMetrics(SM_CXSCREEN) - nWidth);
    y = std::min(y, G_PlatGetSystemMetrics(SM_CYSCREEN) - nHeight);
    return G_PlatSetWindowPos(hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

bool G_WindowSizeByClient(PLAT_HWND hWnd, int x, int y, int nClientWidth, int nClientHeight, bool bMove) {
    if (!hWnd) return false;
    bool bVisible = false;
    PLAT_RECT_TYPE title = {};
    if (!G_PlatGetTitleBarInfo(hWnd, &bVisible, &title)) return false;
    // The title-bar height is added whatever its visibility, unlike in P_OuterFromClient.
    int nHeight = nClientHeight + (title.bottom - title.top);
    int nBorderX = 0, nBorderY = 0;
    if (!G_PlatGetWindowBorders(hWnd, &nBorderX, &nBorderY)) return false;
    int nWidth = nClientWidth + 2 * nBorderX;
    nHeight += 2 * nBorderY;
    // The result of the placement is not checked; true means only that the sizes could be read.
    G_PlatSetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | (bMove ? 0 : SWP_NOMOVE));
    return true;
}

void G_ActivateWindow(PLAT_HWND hWnd, bool bShow) {
    if (!G_PlatIsWindow(hWnd)) return;
    // Showing comes first so the later calls act on a visible window; foreground, active and focus
    // are then set in that order.
    if (bShow) G_PlatShowWindow(hWnd, SW_SHOWNORMAL);
    G_PlatSetForegroundWindow(hWnd);
    G_PlatSetActiveWindow(hWnd);
    G_PlatSetFocus(hWnd);
}

bool G_UpdateWindow(PLAT_HWND hWnd, uint32_t nStyle, int x, int y, int nWidth, int nHeight, bool bResize, bool bCentre,
                    bool bMove) {
    return P_Update(hWnd, nStyle, x, y, nWidth, nHeight, bResize, bCentre, bMove, false);
}

bool G_UpdateWindowByClient(PLAT_HWND hWnd, uint32_t nStyle, int x, int y, int nClientWidth, int nClientHeight,
                            bool bResize, bool bCentre, bool bMove) {
    return P_Update(hWnd, nStyle, x, y, nClientWidth, nClientHeight, bResize, bCentre, bMove, true);
}

// Removes and dispatches messages for hWnd until one with nMessage has been dispatched or the
// timeout passes; a timeout of 0 returns at once.
void G_WaitMsg(PLAT_HWND hWnd, uint32_t nMessage, uint64_t nTimeoutMs) {
    uint64_t nStart = G_TimerGetMilliseconds();
    for (;;) {
        uint64_t nElapsed = G_TimerGetMilliseconds() - nStart;
        if (nElapsed >= nTimeoutMs) return;
        PLAT_MSG_TYPE msg;
        if (G_PlatPeekMessage(&msg, hWnd, 0, 0, PM_REMOVE)) {
            G_PlatTranslateMessage(&msg);
            G_PlatDispatchMessage(&msg);
            // The matching message is dispatched before the wait ends, so its handler has already
            // run.
            if (msg.hWnd == hWnd && msg.nMessage == nMessage) return;
        } else {
            // Sleeps until a message arrives but no longer than the time left or the slice, so the
            // timeout is checked again soon.
            G_PlatWaitMessage(std::min(nTimeoutMs - nElapsed, kWaitSliceMs));
        }
    }
}

// Pumps every message of the thread for the given time; a duration of 0 is already expired and
// returns at once.
void G_WinSleep(uint64_t nDurationMs) {
    CTimer timer(nDurationMs);
    bool bQuit = false;
    int nQuitCode = 0;
    while (!timer.Expired()) {
        PLAT_MSG_TYPE msg;
        if (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A quit request is held back rather than dispatched, so the sleep runs its full time;
            // only the last code is kept.
            if (msg.nMessage == WM_QUIT) {
                bQuit = true;
                nQuitCode = static_cast<int>(msg.wParam);
                continue;
            }
            G_PlatTranslateMessage(&msg);
            G_PlatDispatchMessage(&msg);
        } else {
            G_PlatWaitMessage(std::min(timer.GetRemainingTime(), kWaitSliceMs));
        }
    }
    // The quit is kept for the program's own loop.
    if (bQuit) G_PlatPostQuitMessage(nQuitCode);
}
