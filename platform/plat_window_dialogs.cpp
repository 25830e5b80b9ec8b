// Dialogs: the dialog class and the keys a modal dialog answers, dialogs made from tables of controls, the
// modal loop of G_PlatDialogBox, and the dialog base units.
#include <algorithm>

#include "platform/plat_dialog.h"
#include "platform/plat_window_impl.h"

// The dialog keys of a modal dialog, as the dialog-message handling of its loop gives them: Escape
// answers IDCANCEL, Enter the default button IDOK (a focused push button takes Enter itself, a multi-line
// edit keeps it). Modeless dialogs are not given that handling: there both keys stay plain keys of the
// focused control, unless the dialog asked for Escape to close it (G_PlatSetEscapeCloses). True when the
// key was taken.
bool P_PlatDialogKey(PLAT_HWND h, uint32_t nVk) {
    PLAT_HWND hTop = P_PlatTop(h);
    if (hTop && hTop->bEscapeCloses && !hTop->bModal && nVk == VK_ESCAPE) {
        G_PlatSendMessage(hTop, WM_CLOSE, 0, 0);
        return true;
    }
    if (!hTop || !hTop->pfnDlgProc || !hTop->bModal || hTop->bDialogEnded) return false;
    int nId = 0;
    if (nVk == VK_ESCAPE) {
        nId = IDCANCEL;
    } else if (nVk == VK_RETURN) {
        if (h->nControl == PLAT_CONTROL_BUTTON) return false;
        if (h->nControl == PLAT_CONTROL_EDIT && (h->nStyle & ES_MULTILINE)) return false;
        nId = IDOK;
    } else {
        return false;
    }
    PLAT_HWND hButton = G_PlatGetDlgItem(hTop, nId);
    G_PlatSendMessage(hTop, WM_COMMAND, static_cast<PLAT_WPARAM>(PLAT_MAKELONG(nId, BN_CLICKED)),
                      reinterpret_cast<PLAT_LPARAM>(hButton));
    return true;
}

PLAT_LRESULT P_PlatDialogClassProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (h->pfnDlgProc) {
        h->aDlgWords[0] = 0;
        intptr_t n = h->pfnDlgProc(h, nMessage, wParam, lParam);
        if (!P_PlatIsLive(h)) return n;
        // These messages take the procedure's own result; the others the one it left in DWLP_MSGRESULT.
        bool bDirect = nMessage == WM_INITDIALOG || (nMessage >= 0x0132 && nMessage <= 0x0138);
        if (n) return bDirect ? n : h->aDlgWords[0];
    }
    if (nMessage == WM_CLOSE) {
        G_PlatSendMessage(h, WM_COMMAND, 2, 0);  // IDCANCEL, as a dialog's close button gives
        return 0;
    }
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}

bool G_PlatCreateControls(PLAT_HWND hParent, const PLAT_CONTROL_TEMPLATE_TYPE* pControls, int nControls) {
    if (!P_PlatIsLive(hParent) || (nControls > 0 && !pControls)) return false;
    for (int i = 0; i < nControls; ++i) {
        const PLAT_CONTROL_TEMPLATE_TYPE& c = pControls[i];
        if (!G_PlatCreateWindow(c.nExStyle, c.szClass, c.szText, c.nStyle | WS_CHILD | WS_VISIBLE, c.x, c.y, c.cx, c.cy,
                                hParent, c.nId, nullptr))
            return false;
    }
    // Controls made later inside a panel of a shown dialog get their room as the dialog's own did.
    if (nControls > 0 && hParent->nHost == PLAT_HOST_GTK_CHILD) P_PlatFitControls(hParent);
    return true;
}

PLAT_HWND G_PlatCreateDialog(const PLAT_DIALOG_TEMPLATE_TYPE* pTemplate, PLAT_HWND hOwner, PLAT_DLGPROC pfnProc,
                             PLAT_LPARAM lParam) {
    if (!pTemplate || !pfnProc) return nullptr;
    uint32_t nStyle = (pTemplate->nStyle & ~(WS_VISIBLE | WS_CHILD)) | WS_CAPTION;
    PLAT_HWND h = G_PlatCreateWindow(0, PLAT_CLASS_DIALOG, pTemplate->szTitle, nStyle, pTemplate->x, pTemplate->y,
                                     pTemplate->cx, pTemplate->cy, hOwner == G_PlatGetDesktopWindow() ? nullptr : hOwner, 0,
                                     nullptr);
    if (!h) return nullptr;
    // Before the controls come: they are measured in the font they will show.
    if ((pTemplate->nStyle & DS_SHELLFONT) == DS_SHELLFONT) P_PlatSetShellFont(h);
    if (!G_PlatCreateControls(h, pTemplate->pControls, pTemplate->nControls)) {
        G_PlatDestroyWindow(h);
        return nullptr;
    }
    P_PlatFitControls(h);
    const bool bDefaultX = pTemplate->x == CW_USEDEFAULT, bDefaultY = pTemplate->y == CW_USEDEFAULT;
    // Centred in the work area with the frame it will have where no place is given; a place given is kept
    // within the work area (a dialog whose client area the screen cannot hold fills it from the top). The
    // title bar and the controls open on the screen, and the window manager finds no reason to move the
    // dialog elsewhere than the program asked.
    auto place = [&] {
        const PLAT_RECT_TYPE wa = P_PlatWorkArea(h);
        int vw = 0, vh = 0, fw = 0, fh = 0;
        P_PlatViewSize(h, &vw, &vh);
        P_PlatFrameExtent(h, &fw, &fh);
        const int nOuterW = vw + fw, nOuterH = vh + fh;
        auto within = [](bool bDefault, int nAt, int nLow, int nHigh, int nOuter) {
            return std::max(nLow, bDefault ? nLow + (nHigh - nLow - nOuter) / 2 : std::min(nAt, nHigh - nOuter));
        };
        const int x = within(bDefaultX, h->x, wa.left, wa.right, nOuterW);
        const int y = within(bDefaultY, h->y, wa.top, wa.bottom, nOuterH);
        if (x != h->x || y != h->y) G_PlatSetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    if (!h->bMemory) place();
    h->pfnDlgProc = pfnProc;
    PLAT_HWND hFirst = h->aChildren.empty() ? nullptr : h->aChildren.front();
    const int nPlacedX = h->x, nPlacedY = h->y, nPlacedW = h->cw, nPlacedH = h->ch;
    intptr_t nFocus = G_PlatSendMessage(h, WM_INITDIALOG, reinterpret_cast<PLAT_WPARAM>(hFirst), lParam);
    if (!P_PlatIsLive(h)) return nullptr;
    // A dialog its initialisation sized anew (and did not move) is placed with the size it opens with.
    if (!h->bMemory && h->x == nPlacedX && h->y == nPlacedY && (h->cw != nPlacedW || h->ch != nPlacedH)) place();
    P_PlatAskColorsOfChildren(h);
    if (!P_PlatIsLive(h)) return nullptr;
    if (pTemplate->nStyle & WS_VISIBLE) {
        G_PlatShowWindow(h, SW_SHOW);
        if (nFocus && hFirst && P_PlatIsLive(hFirst)) G_PlatSetFocus(hFirst);
    }
    return h;
}

intptr_t G_PlatDialogBox(const PLAT_DIALOG_TEMPLATE_TYPE* pTemplate, PLAT_HWND hOwner, PLAT_DLGPROC pfnProc,
                         PLAT_LPARAM lParam) {
    PLAT_DIALOG_TEMPLATE_TYPE t = pTemplate ? *pTemplate : PLAT_DIALOG_TEMPLATE_TYPE{};
    if (!pTemplate) return -1;
    t.nStyle |= WS_VISIBLE;
    PLAT_HWND hOwnerTop = P_PlatIsLive(hOwner) ? P_PlatTop(hOwner) : nullptr;
    PLAT_HWND h = G_PlatCreateDialog(&t, hOwnerTop, pfnProc, lParam);
    if (!h) return -1;
    if (h->pGtkWindow) gtk_window_set_modal(GTK_WINDOW(h->pGtkWindow), TRUE);
    bool bOwnerWasEnabled = hOwnerTop && hOwnerTop->bEnabled;
    if (bOwnerWasEnabled) G_PlatEnableWindow(hOwnerTop, false);
    h->bModal = true;
    bool bQuit = false;
    int nQuitCode = 0;
    while (P_PlatIsLive(h) && !h->bDialogEnded) {
        PLAT_MSG_TYPE msg;
        if (!G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // GTK's own events are handled while the loop waits: a click on one of the dialog's buttons
            // reaches the procedure directly, and it may end the dialog without any message being queued.
            if (P_PlatIsLive(h) && !h->bDialogEnded) G_PlatWaitMessage(100);
            continue;
        }
        if (msg.nMessage == WM_QUIT) {
            bQuit = true;
            nQuitCode = static_cast<int>(msg.wParam);
            break;
        }
        G_PlatTranslateMessage(&msg);
        G_PlatDispatchMessage(&msg);
    }
    intptr_t nResult = P_PlatIsLive(h) ? h->nDialogResult : 0;
    if (bOwnerWasEnabled && P_PlatIsLive(hOwnerTop)) G_PlatEnableWindow(hOwnerTop, true);
    if (P_PlatIsLive(h)) G_PlatDestroyWindow(h);
    if (bQuit) G_PlatPostQuitMessage(nQuitCode);
    return nResult;
}

bool G_PlatSetEscapeCloses(PLAT_HWND hDlg, bool bCloses) {
    if (!P_PlatIsLive(hDlg) || !hDlg->pfnDlgProc) return false;
    hDlg->bEscapeCloses = bCloses;
    return true;
}

bool G_PlatEndDialog(PLAT_HWND hDlg, intptr_t nResult) {
    if (!P_PlatIsLive(hDlg) || !hDlg->pfnDlgProc) return false;
    hDlg->bDialogEnded = true;
    hDlg->nDialogResult = nResult;
    P_PlatNativeShow(hDlg, false);
    P_PlatQueueWake();  // a modal loop waiting for messages looks at the dialog again
    return true;
}

namespace {

// Dialog units to pixels with the given base units (a quarter of the base width across, an eighth of the
// base height down), rounded half away from zero.
void MapRectByBaseUnits(PLAT_RECT_TYPE* pRect, void (*pfnBaseUnits)(int*, int*)) {
    if (!pRect) return;
    int nBaseX = 0, nBaseY = 0;
    pfnBaseUnits(&nBaseX, &nBaseY);
    auto mapX = [nBaseX](int n) { return (n * nBaseX + (n >= 0 ? 2 : -2)) / 4; };
    auto mapY = [nBaseY](int n) { return (n * nBaseY + (n >= 0 ? 4 : -4)) / 8; };
    pRect->left = mapX(pRect->left);
    pRect->right = mapX(pRect->right);
    pRect->top = mapY(pRect->top);
    pRect->bottom = mapY(pRect->bottom);
}

}  // namespace

void G_PlatMapDialogRect(PLAT_RECT_TYPE* pRect) { MapRectByBaseUnits(pRect, P_PlatDialogBaseUnits); }

void G_PlatMapShellDialogRect(PLAT_RECT_TYPE* pRect) { MapRectByBaseUnits(pRect, P_PlatShellBaseUnits); }

void G_PlatGetDialogBaseUnits(int* pBaseX, int* pBaseY) {
    int x = 0, y = 0;
    P_PlatDialogBaseUnits(&x, &y);
    if (pBaseX) *pBaseX = x;
    if (pBaseY) *pBaseY = y;
}

void G_PlatMessageBeep() {
    if (P_PlatEnsureGtk()) gdk_display_beep(gdk_display_get_default());
}
