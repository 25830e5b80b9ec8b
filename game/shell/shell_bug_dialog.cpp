// The bug dialog: the last window of a crashed program. It shows the error and the report, takes the
// user's comments and sends the report (G_SendBugReport) or drops it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/shell/shell_crash.h"
#include "platform/plat_dialog.h"
#include "platform/plat_image.h"
#include "platform/plat_message.h"
#include "platform/plat_signal.h"
#include "platform/plat_window.h"

// The vertical gap in pixels between the report caption and the first link. It is measured when
// the view collapses and reused when it expands again.
int g_nReportViewShift = 0;

namespace {

// Controls of the dialog.
enum BUG_CONTROL_ENUM : int {
    IDC_BUG_PICTURE = 1215,
    IDC_BUG_INTRO = 1216,
    IDC_BUG_VERSION = 1217,
    IDC_BUG_ERROR = 1218,
    IDC_BUG_ERROR_CAPTION = 1219,
    IDC_BUG_SEND = 1221,
    IDC_BUG_CANCEL = 1222,
    IDC_BUG_REPORT = 1224,
    IDC_BUG_REPORT_CAPTION = 1225,
    IDC_BUG_LINK_WHY = 1226,
    IDC_BUG_COMMENTS_CAPTION = 1227,
    IDC_BUG_LINK_PREVENT = 1228,
    IDC_BUG_SHOW_REPORT = 1229,
    IDC_BUG_COMMENTS = 1230,
};

const char* const kCaption = "Ostrovel - Somnara - Win32 Exception";
const char* const kLinkCaption = "Ostrovel";
const char* const kWhyText =
    "Bug reports are important because they provide the Tessivar Development Team with extended information on "
    "the error that occured. The Tessivar Development Team can then create patches to download which will prevent "
    "this error from happening again.";
const char* const kPreventText =
    "This problem can be prevented by sending the bug report to the Tessivar Development Team, and making sure you "
    "are running the latest version of Somnara. The latest patches are available at ";

// Red goes in the low byte, green in the next and blue in the third: Rgb(0, 0, 255) is 0xFF0000
// and Rgb(0, 0, 64) is 0x400000.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }
constexpr uint32_t kLinkColor = Rgb(0, 0, 255);
constexpr uint32_t kHoverColor = Rgb(255, 255, 255);
constexpr uint32_t kErrorBackColor = Rgb(0, 0, 64);

// The dialog in dialog units, as laid out for the 8-point dialog font.
struct BUG_CONTROL_ROW_TYPE {
    // One row for each control, with its rectangle in dialog units as x, y, width and height;
    // G_GetBugDialogTemplate turns it into pixels.
    const char* szClass;
    const char* szText;
    int nId;
    uint32_t nStyle;
    uint32_t nExStyle;
    int x, y, cx, cy;
};
const BUG_CONTROL_ROW_TYPE kControls[] = {
    {PLAT_CLASS_STATIC, "", IDC_BUG_PICTURE, SS_BITMAP, 0, 5, 5, 32, 30},
    {PLAT_CLASS_STATIC, "", IDC_BUG_VERSION, SS_LEFT, 0, 43, 5, 211, 12},
    {PLAT_CLASS_STATIC,
     "The application has suffered from a fatal error and is unable to recover. See the bug report below for more "
     "details.",
     IDC_BUG_INTRO, SS_LEFT, 0, 43, 21, 211, 19},
    {PLAT_CLASS_STATIC, "Error Information:", IDC_BUG_ERROR_CAPTION, SS_LEFT, 0, 6, 43, 211, 9},
    {PLAT_CLASS_STATIC, "", IDC_BUG_ERROR, SS_LEFT | SS_SUNKEN, 0, 6, 54, 246, 36},
    {PLAT_CLASS_STATIC, "The following information is included in the bug report:", IDC_BUG_REPORT_CAPTION, SS_LEFT, 0,
     6, 96, 211, 10},
    {PLAT_CLASS_EDIT, "", IDC_BUG_REPORT, ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
     WS_EX_CLIENTEDGE, 6, 106, 246, 52},
    {PLAT_CLASS_STATIC, "Add any comments you would like to help describe the error:", IDC_BUG_COMMENTS_CAPTION, SS_LEFT,
     0, 6, 168, 211, 10},
    {PLAT_CLASS_EDIT, "", IDC_BUG_COMMENTS, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL, WS_EX_CLIENTEDGE,
     6, 178, 246, 30},
    {PLAT_CLASS_STATIC, " Why are bugs reports important?", IDC_BUG_LINK_WHY, SS_LEFT, 0, 8, 214, 122, 8},
    {PLAT_CLASS_STATIC, " How can I prevent this problem?", IDC_BUG_LINK_PREVENT, SS_LEFT, 0, 8, 224, 122, 9},
    {PLAT_CLASS_BUTTON, "Show &Report,\r\nAdd Comments", IDC_BUG_SHOW_REPORT, BS_AUTOCHECKBOX | BS_MULTILINE, 0, 178,
     214, 74, 18},
    {PLAT_CLASS_BUTTON, "&Cancel", IDC_BUG_CANCEL, BS_PUSHBUTTON, 0, 131, 241, 60, 18},
    {PLAT_CLASS_BUTTON, "&Send Report", IDC_BUG_SEND, BS_DEFPUSHBUTTON, 0, 193, 241, 60, 18},
};
constexpr int kControlCount = static_cast<int>(sizeof(kControls) / sizeof(kControls[0]));
// The dialog's client area in dialog units.
constexpr int kDialogWidth = 259;
constexpr int kDialogHeight = 264;

// The picture beside the version: a warning sign, 48 x 48 pixels.
const char* const kPicture[48] = {
    "................................................",
    "................................................",
    "................................................",
    "................................................",
    ".......................kk.......................",
    ".......................kk.......................",
    "......................kkkk......................",
    "......................kyyk......................",
    ".....................kkyykk.....................",
    ".....................kyyyyk.....................",
    "....................kkyyyykk....................",
    "....................kyyyyyyk....................",
    "...................kkyyyyyykk...................",
    "...................kyyyyyyyyk...................",
    "..................kkyyyyyyyykk..................",
    "..................kyyyyyyyyyyk..................",
    ".................kkyyyyyyyyyykk.................",
    ".................kyyyyykkkkyyyyk................",
    "................kkyyyyykkkkyyyykk...............",
    "................kyyyyyykkkkyyyyyk...............",
    "...............kkyyyyyykkkkyyyyykk..............",
    "...............kyyyyyyykkkkyyyyyyk..............",
    "..............kkyyyyyyykkkkyyyyyykk.............",
    "..............kyyyyyyyykkkkyyyyyyyk.............",
    ".............kkyyyyyyyykkkkyyyyyyyykk...........",
    ".............kyyyyyyyyykkkkyyyyyyyyyk...........",
    "............kkyyyyyyyyykkkkyyyyyyyyykk..........",
    "............kyyyyyyyyyykkkkyyyyyyyyyyk..........",
    "...........kkyyyyyyyyyykkkkyyyyyyyyyykk.........",
    "...........kyyyyyyyyyyykkkkyyyyyyyyyyyk.........",
    "..........kkyyyyyyyyyyykkkkyyyyyyyyyyykk........",
    "..........kyyyyyyyyyyyykkkkyyyyyyyyyyyyk........",
    ".........kkyyyyyyyyyyyykkkkyyyyyyyyyyyykk.......",
    ".........kyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyk.......",
    "........kkyyyyyyyyyyyyyyyyyyyyyyyyyyyyyykk......",
    "........kyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyk......",
    ".......kkyyyyyyyyyyyyykkkkyyyyyyyyyyyyyyykk.....",
    ".......kyyyyyyyyyyyyyykkkkyyyyyyyyyyyyyyyyk.....",
    "......kkyyyyyyyyyyyyyykkkkyyyyyyyyyyyyyyyykk....",
    "......kyyyyyyyyyyyyyyykkkkyyyyyyyyyyyyyyyyyk....",
    ".....kkyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyykk...",
    ".....kyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyk...",
    "....kkyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyykk..",
    "....kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
    "...kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "................................................",
    "................................................",
    "................................................",
};

// The pixels of the picture, three bytes a pixel.
std::vector<uint8_t> PicturePixels() {
    // Rows are read top to bottom and characters left to right, and each row needs at least 48
    // characters. 'k' becomes 0,0,0, 'y' becomes 250,200,20, and anything else becomes
    // 212,208,200, for 6912 bytes in all.
    std::vector<uint8_t> aRgb;
    aRgb.reserve(48 * 48 * 3);
    for (const char* szRow : kPicture)
        for (int x = 0; x < 48; ++x) {
            const char c = szRow[x];
            const uint8_t aPixel[3] = {static_cast<uint8_t>(c == 'k' ? 0 : c == 'y' ? 250 : 212),
                                       static_cast<uint8_t>(c == 'k' ? 0 : c == 'y' ? 200 : 208),
                                       static_cast<uint8_t>(c == 'k' ? 0 : c == 'y' ? 20 : 200)};
            aRgb.insert(aRgb.end(), aPixel, aPixel + 3);
        }
    return aRgb;
}

// Drawing resources of the open dialog. The fonts live until the process ends, as the dialog is its last
// window; the brushes go when it closes.
struct BUG_DIALOG_STATE_TYPE {
    PLAT_HBRUSH hLinkBrush = nullptr;
    PLAT_HBRUSH hErrorBrush = nullptr;
    PLAT_HFONT hLinkFont = nullptr;
    PLAT_HFONT hHoverFont = nullptr;
    PLAT_HFONT hErrorFont = nullptr;
    // Index 0 is the why link and index 1 the prevent link, as in OnMouseMove and OnStaticColor.
    bool aHover[2] = {false, false};  // the two links
};
BUG_DIALOG_STATE_TYPE s_State;
BUG_DIALOG_HOOK s_pfnHook = nullptr;
bool s_bSendFailed = false;  // the last Send of the open (or last) dialog failed
bool s_bModal = false;       // G_ShowBugDialog is showing the dialog
// Posted to the dialog after its initialisation when a test hook answers it.
constexpr uint32_t WM_BUG_DIALOG_HOOK = WM_APP + 0x0B6;

void DeleteBrushes() {
    // Both handles are nulled after deletion, so a later call (WM_DESTROY after a close) deletes
    // nothing twice.
    if (s_State.hLinkBrush) G_PlatDeleteObject(s_State.hLinkBrush);
    if (s_State.hErrorBrush) G_PlatDeleteObject(s_State.hErrorBrush);
    s_State.hLinkBrush = s_State.hErrorBrush = nullptr;
}

void EndBugDialog(PLAT_HWND hDlg) {
    // Cancel, Close and a successful Send all end the dialog with 0, and the record is dropped
    // with the brushes.
    G_PlatEndDialog(hDlg, 0);
    DeleteBrushes();
    g_pBugDialogRecord = nullptr;
}

// True when the screen point lies in the control's screen rectangle, edges included.
bool PointInControl(PLAT_HWND hDlg, int nId, const PLAT_POINT_TYPE& point) {
    PLAT_RECT_TYPE rect = {};
    // A rectangle that cannot be read counts as outside.
    if (!G_PlatGetWindowRect(G_PlatGetDlgItem(hDlg, nId), &rect)) return false;
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// The pointer position of a mouse message, in screen coordinates.
PLAT_POINT_TYPE ScreenPoint(PLAT_HWND hDlg, PLAT_LPARAM lParam) {
    // Mouse message coordinates are relative to the dialog's client area; they are turned into
    // screen coordinates to compare with window rectangles.
    PLAT_POINT_TYPE point = {PLAT_GET_X(lParam), PLAT_GET_Y(lParam)};
    G_PlatClientToScreen(hDlg, &point);
    return point;
}

void OnInit(PLAT_HWND hDlg, BUG_DIALOG_TYPE* pRecord) {
    // The brushes are made again on each initialisation after the old ones are deleted; each font
    // is made only once and reused.
    DeleteBrushes();
    s_State.hLinkBrush = G_PlatCreateSolidBrush(G_PlatGetSysColor(COLOR_ACTIVEBORDER));
    s_State.hErrorBrush = G_PlatCreateSolidBrush(kErrorBackColor);
    if (!s_State.hLinkFont) s_State.hLinkFont = G_PlatCreateFont(14, 200, false, true, "Tahoma");
    if (!s_State.hHoverFont) s_State.hHoverFont = G_PlatCreateFont(14, 200, false, true, "Tahoma");
    if (!s_State.hErrorFont) s_State.hErrorFont = G_PlatCreateFont(14, 200, false, false, "Terminal");
    s_State.aHover[0] = s_State.aHover[1] = false;
    G_PlatSendMessage(G_PlatGetDlgItem(hDlg, IDC_BUG_LINK_WHY), WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(s_State.hLinkFont), 0);
    G_PlatSendMessage(G_PlatGetDlgItem(hDlg, IDC_BUG_LINK_PREVENT), WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(s_State.hLinkFont), 0);
    G_PlatSendMessage(G_PlatGetDlgItem(hDlg, IDC_BUG_ERROR), WM_SETFONT, reinterpret_cast<PLAT_WPARAM>(s_State.hErrorFont), 0);
    g_pBugDialogRecord = pRecord;
    // A missing record or a missing field falls back to a default text.
    const char* szVersion = pRecord && pRecord->szVersion ? pRecord->szVersion : SHELL_CRASH_VERSION;
    const char* szError = pRecord && pRecord->szError ? pRecord->szError : "[No error generated]";
    const char* szReport = pRecord && pRecord->szReport ? pRecord->szReport : "[No report generated]";
    G_PlatSetWindowText(G_PlatGetDlgItem(hDlg, IDC_BUG_VERSION), szVersion);
    G_PlatSetWindowText(G_PlatGetDlgItem(hDlg, IDC_BUG_ERROR), szError);
    G_PlatSetWindowText(G_PlatGetDlgItem(hDlg, IDC_BUG_REPORT), szReport);
    G_PlatMessageBeep();
    const std::vector<uint8_t> aPicture = PicturePixels();
    G_PlatSetStaticImage(G_PlatGetDlgItem(hDlg, IDC_BUG_PICTURE), 48, 48, aPicture.data());
    // The checkbox starts unchecked to match the collapsed view.
    G_PlatSendMessage(G_PlatGetDlgItem(hDlg, IDC_BUG_SHOW_REPORT), BM_SETCHECK, 0, 0);
    // It opens collapsed: sized to the controls above the report, never first at the expanded size.
    G_ToggleBugReportView(hDlg, false);
    G_PlatShowWindow(hDlg, SW_SHOW);
    // A stop request closes the dialog as its close box does. Whatever the program set up for its main
    // window is gone by now (a start-up step that failed before the window was made leaves no window to
    // name, and the request would be kept for it forever).
    if (s_bModal) G_PlatCloseOnTermSignals(hDlg);
    // The hook is posted rather than called, so it runs after initialisation returns and the
    // dialog is showing.
    if (s_pfnHook) G_PlatPostMessage(hDlg, WM_BUG_DIALOG_HOOK, 0, 0);
}

void OnSend(PLAT_HWND hDlg) {
    PLAT_HWND hComments = G_PlatGetDlgItem(hDlg, IDC_BUG_COMMENTS);
    const int nComments = G_PlatGetWindowTextLength(hComments);
    char* szReport = g_pBugDialogRecord ? g_pBugDialogRecord->szReport : nullptr;
    // The report as it was, for another try after a Send that failed (the comments may change meanwhile).
    const std::string sBefore = szReport ? szReport : "";
    // The comments go into the report only when both exist and their lengths together stay under
    // SHELL_REPORT_COMMENT_LIMIT; otherwise the report is sent as it was. The buffer has room for
    // the text and its terminator.
    if (szReport && nComments > 0 &&
        strlen(szReport) + static_cast<size_t>(nComments) < static_cast<size_t>(SHELL_REPORT_COMMENT_LIMIT)) {
        std::vector<char> aComments(static_cast<size_t>(nComments) + 2, '\0');
        G_PlatGetWindowText(hComments, aComments.data(), nComments + 1);
        G_InsertBugComments(szReport, aComments.data());
    }
    std::string sReason;
    if (!G_SendBugReport(hDlg, &sReason)) {
        // Nothing was sent: the dialog stays with the report and the comments, and says why.
        s_bSendFailed = true;
        // The restore copies the terminator too, so a later Send inserts the comments into the
        // report as it was, not a second time.
        if (szReport) memcpy(szReport, sBefore.c_str(), sBefore.size() + 1);
        G_PlatMessageBox(hDlg, sReason.c_str(), kLinkCaption, MB_OK | MB_ICONERROR);
        return;
    }
    s_bSendFailed = false;
    // After a successful Send, the Send button is disabled and the dialog ends.
    G_PlatEnableWindow(G_PlatGetDlgItem(hDlg, IDC_BUG_SEND), false);
    EndBugDialog(hDlg);
}

// A link's colours: white while the pointer is over it, else blue, on the link background.
intptr_t OnStaticColor(PLAT_HDC hDC, PLAT_HWND hControl) {
    // A returned brush paints the control's background, and 0 leaves the default drawing. The link
    // colour follows aHover, which OnMouseMove keeps up to date.
    const int nId = G_PlatGetDlgCtrlID(hControl);
    if ((nId == IDC_BUG_LINK_WHY || nId == IDC_BUG_LINK_PREVENT) && s_State.hLinkBrush) {
        const bool bHover = s_State.aHover[nId == IDC_BUG_LINK_WHY ? 0 : 1];
        G_PlatSetTextColor(hDC, bHover ? kHoverColor : kLinkColor);
        G_PlatSetBkMode(hDC, OPAQUE);
        G_PlatSetBkColor(hDC, G_PlatGetSysColor(COLOR_ACTIVEBORDER));
        return reinterpret_cast<intptr_t>(s_State.hLinkBrush);
    }
    if (nId == IDC_BUG_ERROR && s_State.hErrorBrush) {
        G_PlatSetTextColor(hDC, kHoverColor);
        G_PlatSetBkMode(hDC, OPAQUE);
        G_PlatSetBkColor(hDC, kErrorBackColor);
        return reinterpret_cast<intptr_t>(s_State.hErrorBrush);
    }
    return 0;
}

void OnMouseMove(PLAT_HWND hDlg, PLAT_LPARAM lParam) {
    // A font is set only when a link's hover state changes, with redraw on, so the link repaints
    // and picks up its new colour.
    const PLAT_POINT_TYPE point = ScreenPoint(hDlg, lParam);
    const int aLinks[2] = {IDC_BUG_LINK_WHY, IDC_BUG_LINK_PREVENT};
    for (int i = 0; i < 2; ++i) {
        const bool bOver = PointInControl(hDlg, aLinks[i], point);
        if (bOver == s_State.aHover[i]) continue;
        s_State.aHover[i] = bOver;
        G_PlatSendMessage(G_PlatGetDlgItem(hDlg, aLinks[i]), WM_SETFONT,
                          reinterpret_cast<PLAT_WPARAM>(bOver ? s_State.hHoverFont : s_State.hLinkFont), 1);
    }
}

}  // namespace

void G_SetBugDialogHook(BUG_DIALOG_HOOK pfnHook) { s_pfnHook = pfnHook; }

bool G_BugDialogSendFailed() { return s_bSendFailed; }

const PLAT_DIALOG_TEMPLATE_TYPE* G_GetBugDialogTemplate() {
    // The template is built on the first call and kept. Each row's rectangle is mapped to pixels:
    // the error box (6, 54, 246 × 36) starts as the rectangle 6, 54, 252, 90.
    static PLAT_CONTROL_TEMPLATE_TYPE s_aControls[kControlCount];
    static PLAT_DIALOG_TEMPLATE_TYPE s_Template;
    static bool s_bMade = false;
    if (!s_bMade) {
        for (int i = 0; i < kControlCount; ++i) {
            const BUG_CONTROL_ROW_TYPE& row = kControls[i];
            PLAT_RECT_TYPE rect = {row.x, row.y, row.x + row.cx, row.y + row.cy};
            G_PlatMapDialogRect(&rect);
            s_aControls[i] = {row.szClass, row.szText, row.nId, row.nStyle, row.nExStyle,
                              rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
        }
        PLAT_RECT_TYPE size = {0, 0, kDialogWidth, kDialogHeight};
        G_PlatMapDialogRect(&size);
        // The client size comes from the 259 × 264 dialog-unit rectangle after mapping.
        s_Template = {kCaption, WS_VISIBLE | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT, size.right, size.bottom,
                      s_aControls, kControlCount};
        s_bMade = true;
    }
    return &s_Template;
}

int G_ShowBugDialog(BUG_DIALOG_TYPE* pRecord) {
    // Whatever the shut-down left in the queue (a quit included) must not end the dialog.
    PLAT_MSG_TYPE msg;
    // Everything queued is drained and dropped before the dialog starts.
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    s_bSendFailed = false;
    // With s_bModal set, OnInit makes stop requests close the dialog.
    s_bModal = true;
    const intptr_t nResult = G_PlatDialogBox(G_GetBugDialogTemplate(), G_PlatGetDesktopWindow(), BugDialogProc,
                                             reinterpret_cast<PLAT_LPARAM>(pRecord));
    s_bModal = false;
    // The dialog was the last window: stop requests take their default actions again.
    G_PlatCloseOnTermSignals(nullptr);
    return static_cast<int>(nResult);
}

intptr_t BugDialogProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    switch (nMessage) {
        case WM_INITDIALOG: OnInit(hDlg, reinterpret_cast<BUG_DIALOG_TYPE*>(lParam)); return 1;
        case WM_CLOSE: EndBugDialog(hDlg); return 1;
        case WM_DESTROY:
            // A dialog taken down without Send, Cancel or Close still gives its brushes back.
            DeleteBrushes();
            g_pBugDialogRecord = nullptr;
            return 0;
        case WM_COMMAND:
            switch (PLAT_LOWORD(wParam)) {
                // IDCANCEL (Esc) acts like Cancel.
                case IDCANCEL:
                case IDC_BUG_CANCEL: EndBugDialog(hDlg); return 1;
                case IDC_BUG_SEND: OnSend(hDlg); return 1;
                case IDC_BUG_LINK_WHY: G_PlatMessageBox(hDlg, kWhyText, kLinkCaption, MB_OK | MB_ICONEXCLAMATION); return 1;
                case IDC_BUG_LINK_PREVENT: {
                    // The prevent text ends with the website address.
                    const std::string sText = std::string(kPreventText) + G_GetWebsiteUrl();
                    G_PlatMessageBox(hDlg, sText.c_str(), kLinkCaption, MB_OK | MB_ICONEXCLAMATION);
                    return 1;
                }
                case IDC_BUG_SHOW_REPORT: {
                    // The auto checkbox has already toggled when this arrives, so its current
                    // state is the view to show.
                    const bool bChecked =
                        G_PlatSendMessage(G_PlatGetDlgItem(hDlg, IDC_BUG_SHOW_REPORT), BM_GETCHECK, 0, 0) == BST_CHECKED;
                    G_ToggleBugReportView(hDlg, bChecked);
                    return 1;
                }
                default: return 0;
            }
        case WM_CTLCOLORSTATIC: return OnStaticColor(reinterpret_cast<PLAT_HDC>(wParam), reinterpret_cast<PLAT_HWND>(lParam));
        case WM_MOUSEMOVE: OnMouseMove(hDlg, lParam); return 1;
        // A button release inside a link's rectangle is sent as WM_COMMAND with that link's id and
        // handled like the cases above.
        case WM_LBUTTONUP: {
            const PLAT_POINT_TYPE point = ScreenPoint(hDlg, lParam);
            for (int nId : {IDC_BUG_LINK_WHY, IDC_BUG_LINK_PREVENT})
                if (PointInControl(hDlg, nId, point)) {
                    G_PlatSendMessage(hDlg, WM_COMMAND, static_cast<PLAT_WPARAM>(nId), 0);
                    return 1;
                }
            return 0;
        }
        case WM_BUG_DIALOG_HOOK:
            if (s_pfnHook) s_pfnHook(hDlg);
            return 1;
        default: return 0;
    }
}

void G_ToggleBugReportView(PLAT_HWND hDlg, bool bShow) {
    for (int nId : {IDC_BUG_REPORT_CAPTION, IDC_BUG_REPORT, IDC_BUG_COMMENTS_CAPTION, IDC_BUG_COMMENTS})
        G_PlatShowWindow(G_PlatGetDlgItem(hDlg, nId), bShow ? SW_SHOW : SW_HIDE);
    PLAT_RECT_TYPE caption = {}, link = {};
    G_GetChildRect(G_PlatGetDlgItem(hDlg, IDC_BUG_REPORT_CAPTION), &caption);
    G_GetChildRect(G_PlatGetDlgItem(hDlg, IDC_BUG_LINK_WHY), &link);
    // The gap is measured only when collapsing, from the current positions, so a collapse must
    // start from the expanded layout; expanding reuses it. When OnInit collapses the view, the gap
    // is 214 − 96 = 118 dialog units, in pixels.
    if (!bShow) g_nReportViewShift = link.top - caption.top;
    const int nOffset = bShow ? g_nReportViewShift : -g_nReportViewShift;
    // The comments caption and the comments move with the other controls even while hidden, so
    // they are back in place when shown.
    for (int nId : {IDC_BUG_LINK_WHY, IDC_BUG_LINK_PREVENT, IDC_BUG_SHOW_REPORT, IDC_BUG_COMMENTS_CAPTION, IDC_BUG_COMMENTS,
                    IDC_BUG_CANCEL, IDC_BUG_SEND}) {
        PLAT_HWND hControl = G_PlatGetDlgItem(hDlg, nId);
        PLAT_RECT_TYPE rect = {};
        G_GetChildRect(hControl, &rect);
        G_PlatSetWindowPos(hControl, nullptr, rect.left, rect.top + nOffset, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    PLAT_RECT_TYPE outer = {};
    if (!G_PlatGetWindowRect(hDlg, &outer)) return;
    // The dialog keeps its top where it is, unless it would then run off the bottom of the screen.
    const int nHeight = outer.bottom - outer.top + nOffset;
    const int y = std::max(0, std::min(outer.top, G_PlatGetSystemMetrics(SM_CYSCREEN) - nHeight));
    G_PlatSetWindowPos(hDlg, nullptr, outer.left, y, outer.right - outer.left, nHeight,
                       (y == outer.top ? SWP_NOMOVE : 0) | SWP_NOZORDER);
}

void G_GetChildRect(PLAT_HWND hChild, PLAT_RECT_TYPE* pRect) {
    // Only left and top are set here, as the child's corner in the parent's client coordinates;
    // right and bottom keep what G_PlatGetClientRect stored. A failed read leaves all zeros.
    if (!pRect) return;
    *pRect = {};
    if (!G_PlatGetClientRect(hChild, pRect)) return;
    PLAT_RECT_TYPE window = {};
    G_PlatGetWindowRect(hChild, &window);
    PLAT_POINT_TYPE corner = {window.left, window.top};
    G_PlatScreenToClient(G_PlatGetParent(hChild), &corner);
    pRect->left = corner.x;
    pRect->top = corner.y;
}
