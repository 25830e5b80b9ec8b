// State and placement of windows: shown, hidden, minimised and maximised; places and sizes given by code and
// the echoes of those changes; the frames window managers put around top-level windows and the style that
// decides them; a user's moving and sizing that settles; rectangles and points in screen and client terms.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

#include "platform/plat_window_impl.h"

namespace {

// How long the echo of a geometry change made by code is waited for at most (only a safety net: the echo
// itself ends the wait).
constexpr uint64_t kGeometryEchoLimitMs = 10000;
constexpr uint64_t kSizeMoveSettleMs = 300;

void P_NativePlace(PLAT_HWND h, bool bMove, bool bSize) {
    if (h->bMemory) return;
    switch (h->nHost) {
        case PLAT_HOST_SDL:
            if (bSize) SDL_SetWindowSize(h->pSdl, std::max(1, h->cw), std::max(1, h->ch));
            if (bMove) SDL_SetWindowPosition(h->pSdl, h->x + h->fl, h->y + h->ft);
            P_PlatMarkGeometry(h, bMove, bSize);
            if (bMove) {
                // SDL waits a moment for the window manager's answer to a move and keeps the place it saw
                // (a size it reports as an echo): another place than the one asked is that answer, and no
                // echo of it follows.
                int x = 0, y = 0;
                SDL_GetWindowPosition(h->pSdl, &x, &y);
                if (x != h->x + h->fl || y != h->y + h->ft) {
                    h->x = x - h->fl, h->y = y - h->ft;
                    h->bPlacePending = false;
                }
                P_PlatTellPointer(h);  // moved under a pointer that stood still
            }
            break;
        case PLAT_HOST_GTK_TOP:
            if (bSize) {
                // A dialog's client area is scrolled while the screen cannot hold it, and only then.
                if (h->pScroll || h->pfnDlgProc) {
                    gtk_widget_set_size_request(h->pFixed, std::max(1, h->cw), std::max(1, h->ch));
                    P_PlatFitView(h, true);
                } else {
                    P_PlatResizeTop(h);
                }
            }
            if (bMove) gtk_window_move(GTK_WINDOW(h->pGtkWindow), h->x, h->y);
            P_PlatMarkGeometry(h);
            break;
        default:
            if (bMove && h->hParent && h->hParent->pFixed) gtk_fixed_move(GTK_FIXED(h->hParent->pFixed), h->pWidget, h->x, h->y);
            if (bSize) gtk_widget_set_size_request(h->pWidget, std::max(1, h->cw), P_PlatWidgetHeight(h));
            break;
    }
}

// Puts a top-level window above the others without activating it (under a window manager, a request the
// window manager carries out).
void P_NativeRaise(PLAT_HWND h) {
    if (h->bMemory) return;
    if (h->nHost == PLAT_HOST_GTK_TOP) {
        if (GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow)) {
            gdk_window_raise(pGdk);
            gdk_display_flush(gdk_window_get_display(pGdk));
        }
    } else if (h->nHost == PLAT_HOST_SDL) {
        Display* pDisplay = nullptr;
        Window nWindow = 0;
        if (P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow)) {
            XRaiseWindow(pDisplay, nWindow);
            XFlush(pDisplay);
        }
    }
}

}  // namespace

void P_PlatClientOrigin(PLAT_HWND h, int* px, int* py) {
    if (h->nHost == PLAT_HOST_GTK_CHILD) {
        int px0 = 0, py0 = 0;
        P_PlatClientOrigin(h->hParent, &px0, &py0);
        *px = px0 + h->x;
        *py = py0 + h->y;
        return;
    }
    *px = h->x + h->fl;
    *py = h->y + h->ft;
    if (h->pScroll) {
        // A scrolled client area begins as far above and left of its view as the view is scrolled.
        GtkScrolledWindow* pScroll = GTK_SCROLLED_WINDOW(h->pScroll);
        *px -= static_cast<int>(gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(pScroll)));
        *py -= static_cast<int>(gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(pScroll)));
    }
}

namespace {

// The frame a window manager announces around a top-level X window, as its sides (left, right, top,
// bottom: _NET_FRAME_EXTENTS); false while it announces none. The window may be gone from the server
// already (destroyed from outside): a failed reading is no error of the program.
bool P_ReadFrameExtents(Display* pDisplay, Window nWindow, int* pSides) {
    const Atom nExtents = XInternAtom(pDisplay, "_NET_FRAME_EXTENTS", True);
    if (nExtents == None) return false;
    Atom nType = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const bool bRead = XGetWindowProperty(pDisplay, nWindow, nExtents, 0, 4, False, XA_CARDINAL, &nType, &nFormat, &nItems,
                                          &nAfter, &pData) == Success &&
                       pData && nFormat == 32 && nItems == 4;
    if (bRead)
        for (int i = 0; i < 4; ++i) pSides[i] = static_cast<int>(reinterpret_cast<const long*>(pData)[i]);
    if (pData) XFree(pData);
    return bRead;
}

// The frame announced around the window's own top level, SDL's or GTK's (see above).
bool P_AnnouncedFrame(PLAT_HWND h, int* pSides) {
    Display* pDisplay = nullptr;
    Window nWindow = 0;
    if (h->nHost == PLAT_HOST_SDL)
        return P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow) && P_ReadFrameExtents(pDisplay, nWindow, pSides);
    if (h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow) return false;
    GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
    if (!pGdk || !gtk_widget_get_mapped(h->pGtkWindow)) return false;
    GdkDisplay* pGdkDisplay = gdk_window_get_display(pGdk);
    if (!GDK_IS_X11_DISPLAY(pGdkDisplay)) return false;
    gdk_x11_display_error_trap_push(pGdkDisplay);
    const bool bRead = P_ReadFrameExtents(GDK_DISPLAY_XDISPLAY(pGdkDisplay), GDK_WINDOW_XID(pGdk), pSides);
    gdk_x11_display_error_trap_pop_ignored(pGdkDisplay);
    return bRead;
}

// The frame SDL knows around a display window (what it places the window by).
void P_SdlFrame(PLAT_HWND h, int* pSides) {
    int t = 0, l = 0, b = 0, r = 0;
    if (SDL_GetWindowBordersSize(h->pSdl, &t, &l, &b, &r) != 0) t = l = b = r = 0;
    pSides[0] = l, pSides[1] = r, pSides[2] = t, pSides[3] = b;
}

}  // namespace

void P_PlatRefreshFrame(PLAT_HWND h) {
    int aSides[4] = {0, 0, 0, 0};
    if (h->nHost == PLAT_HOST_SDL && h->pSdl) {
        // SDL places the window by the frame it knows: the record counts with the same one.
        P_SdlFrame(h, aSides);
        h->fl = aSides[0], h->fr = aSides[1], h->ft = aSides[2], h->fb = aSides[3];
    } else if (h->nHost == PLAT_HOST_GTK_TOP && h->pGtkWindow) {
        // The window manager names its frame's sides. The frame window's rectangle, the other way, is
        // the server's now, while the window's own size GDK knows may be an older one during a resize:
        // the difference would count a part of the resize as frame.
        if (P_AnnouncedFrame(h, aSides)) {
            h->fl = aSides[0], h->fr = aSides[1], h->ft = aSides[2], h->fb = aSides[3];
            return;
        }
        GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
        if (!pGdk || !gtk_widget_get_mapped(h->pGtkWindow)) return;
        GdkRectangle frame;
        int ox = 0, oy = 0;
        gdk_window_get_frame_extents(pGdk, &frame);
        gdk_window_get_origin(pGdk, &ox, &oy);
        int w = gdk_window_get_width(pGdk), hh = gdk_window_get_height(pGdk);
        h->fl = std::max(0, ox - frame.x);
        h->ft = std::max(0, oy - frame.y);
        h->fr = std::max(0, frame.x + frame.width - (ox + w));
        h->fb = std::max(0, frame.y + frame.height - (oy + hh));
    }
}

void P_PlatMarkGeometry(PLAT_HWND h, bool bPlace, bool bSize) {
    h->bPlacePending = h->bPlacePending || bPlace;
    h->bSizePending = h->bSizePending || bSize;
    // The report the answer must differ from: the last one seen, else the window as the server has it now
    // (a window on the screen before its first report).
    GdkWindow* pGdk = h->nHost == PLAT_HOST_GTK_TOP && h->pGtkWindow ? gtk_widget_get_window(h->pGtkWindow) : nullptr;
    if (h->nSeenX == INT_MIN && pGdk && gdk_window_is_viewable(pGdk)) {
        gdk_window_get_origin(pGdk, &h->nSeenX, &h->nSeenY);
        h->nSeenW = gdk_window_get_width(pGdk), h->nSeenH = gdk_window_get_height(pGdk);
    }
    const uint64_t nNow = P_PlatNow();
    h->nGeomPendingUntil = nNow + kGeometryEchoLimitMs;
    h->nGeomRepeatFrom = nNow + PLAT_ECHO_WINDOW_MS;
}

// Only the program sizes a window of fixed size: a size on the server other than the one it asked for
// answers an older request (the window manager took it before it learnt the new size limits, and may have
// kept the old size on the screen by moving it), or the request was lost. Size and place are asked again,
// a few times; true when asked.
bool P_PlatRepeatFixedSize(PLAT_HWND h) {
    if (h->nSizeRepeats <= 0 || h->nHost != PLAT_HOST_GTK_TOP || h->pScroll || !h->pGtkWindow ||
        gtk_window_get_resizable(GTK_WINDOW(h->pGtkWindow)))
        return false;
    const int nRepeats = h->nSizeRepeats - 1;
    P_PlatResizeTop(h);
    h->nSizeRepeats = nRepeats;
    gtk_window_move(GTK_WINDOW(h->pGtkWindow), h->x, h->y);
    P_PlatMarkGeometry(h);
    return true;
}

// Height of a control's widget. A combo box's height counts its dropped list, as the system's does; the
// closed widget keeps at most a line's height, or the height its dialog's fitting gave it.
int P_PlatWidgetHeight(PLAT_HWND h) {
    constexpr int kComboLine = 26;
    const int nClosed = h->nClosedHeight > 0 ? h->nClosedHeight : kComboLine;
    return std::max(1, h->nControl == PLAT_CONTROL_COMBO ? std::min(h->ch, nClosed) : h->ch);
}

// What the window manager's frame offers a top-level window, as its style says: a window without the
// minimise or maximise box (a dialog of fixed size, for one) offers neither, one without a system menu
// no close box. Told through the Motif hints, which the window's native window must exist to carry.
void P_PlatApplyFrameFunctions(PLAT_HWND h) {
    GdkWindow* pGdk = h->pGtkWindow ? gtk_widget_get_window(h->pGtkWindow) : nullptr;
    if (!pGdk) return;
    int nFunctions = GDK_FUNC_MOVE;
    if (h->nStyle & WS_THICKFRAME) nFunctions |= GDK_FUNC_RESIZE;
    if (h->nStyle & WS_MINIMIZEBOX) nFunctions |= GDK_FUNC_MINIMIZE;
    if (h->nStyle & WS_MAXIMIZEBOX) nFunctions |= GDK_FUNC_MAXIMIZE;
    if (h->nStyle & WS_SYSMENU) nFunctions |= GDK_FUNC_CLOSE;
    gdk_window_set_functions(pGdk, static_cast<GdkWMFunction>(nFunctions));
    if (!gtk_window_get_decorated(GTK_WINDOW(h->pGtkWindow))) return;  // GTK keeps it without decorations
    int nDecorations = GDK_DECOR_BORDER;
    if ((h->nStyle & WS_CAPTION) == WS_CAPTION) nDecorations |= GDK_DECOR_TITLE;
    if (h->nStyle & WS_SYSMENU) nDecorations |= GDK_DECOR_MENU;
    if (h->nStyle & WS_THICKFRAME) nDecorations |= GDK_DECOR_RESIZEH;
    if (h->nStyle & WS_MINIMIZEBOX) nDecorations |= GDK_DECOR_MINIMIZE;
    if (h->nStyle & WS_MAXIMIZEBOX) nDecorations |= GDK_DECOR_MAXIMIZE;
    gdk_window_set_decorations(pGdk, static_cast<GdkWMDecoration>(nDecorations));
}

void P_PlatApplyStyle(PLAT_HWND h) {
    bool bCaption = (h->nStyle & WS_CAPTION) == WS_CAPTION;
    bool bFrame = bCaption || (h->nStyle & (WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
    if (h->bMemory) return;
    if (h->nHost == PLAT_HOST_SDL) {
        SDL_SetWindowBordered(h->pSdl, bFrame ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(h->pSdl, (h->nStyle & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    } else if (h->nHost == PLAT_HOST_GTK_TOP) {
        gtk_window_set_decorated(GTK_WINDOW(h->pGtkWindow), bFrame);
        gtk_window_set_resizable(GTK_WINDOW(h->pGtkWindow), (h->nStyle & WS_THICKFRAME) != 0);
        gtk_window_set_keep_above(GTK_WINDOW(h->pGtkWindow), (h->nExStyle & WS_EX_TOPMOST) != 0);
        P_PlatApplyFrameFunctions(h);
    } else if (h->pWidget) {
        gtk_widget_set_sensitive(h->pWidget, !(h->nStyle & WS_DISABLED));
    }
    P_PlatRefreshFrame(h);
}

void P_PlatNativeShow(PLAT_HWND h, bool bShow) {
    h->bVisible = bShow;
    if (h->bMemory) {
        // Nothing to show.
    } else if (h->nHost == PLAT_HOST_SDL) {
        if (bShow)
            SDL_ShowWindow(h->pSdl);
        else
            SDL_HideWindow(h->pSdl);
    } else if (h->nHost == PLAT_HOST_GTK_TOP) {
        if (bShow) {
            gtk_widget_show(h->pGtkWindow);
            gtk_window_move(GTK_WINDOW(h->pGtkWindow), h->x, h->y);
            if (h->pScroll) {
                // A scrolled client area opens at its top-left corner, where the dialog begins.
                GtkScrolledWindow* pScroll = GTK_SCROLLED_WINDOW(h->pScroll);
                for (GtkAdjustment* a : {gtk_scrolled_window_get_hadjustment(pScroll), gtk_scrolled_window_get_vadjustment(pScroll)})
                    gtk_adjustment_set_value(a, gtk_adjustment_get_lower(a));
            }
        } else {
            gtk_widget_hide(h->pGtkWindow);
        }
    } else if (h->pWidget) {
        gtk_widget_set_visible(h->pWidget, bShow);
    }
    if (bShow)
        h->nStyle |= WS_VISIBLE;
    else
        h->nStyle &= ~WS_VISIBLE;
}

namespace {

// A move the window manager made settles where the server has the window. The manager need not report
// every move it makes: one that carries out an older request of the program's (a place asked for at
// showing, granted after the manager had first kept the window on the screen) may come without a report,
// and the record would keep the place of the last report. The server's place is the one granted.
void P_TakeServerPlace(PLAT_HWND h) {
    // A move of the program's own still on its way is answered by its report.
    if (h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow || h->bPlacePending || !gtk_widget_get_mapped(h->pGtkWindow)) return;
    GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
    if (!pGdk || !gdk_window_is_viewable(pGdk)) return;
    int ox = 0, oy = 0;
    gdk_window_get_origin(pGdk, &ox, &oy);
    P_PlatRefreshFrame(h);
    h->nSeenX = ox, h->nSeenY = oy;
    if (ox - h->fl == h->x && oy - h->ft == h->y) return;
    h->x = ox - h->fl, h->y = oy - h->ft;
    G_PlatSendMessage(h, WM_MOVE, 0, PLAT_MAKELONG(ox, oy));
}

}  // namespace

void P_PlatCheckSizeMoveEnd(uint64_t nNow) {
    std::vector<PLAT_HWND> aEnded;
    for (PLAT_HWND h : P_PlatTopLevels())
        if (h->bUserSizing && nNow >= h->nUserSizingLast + kSizeMoveSettleMs) aEnded.push_back(h);
    for (PLAT_HWND h : aEnded) {
        if (!P_PlatIsLive(h)) continue;
        h->bUserSizing = false;
        P_TakeServerPlace(h);
        if (P_PlatIsLive(h)) G_PlatSendMessage(h, WM_EXITSIZEMOVE, 0, 0);
    }
    // A window of fixed size that the server still shows at another size once the answer's time is over.
    for (PLAT_HWND h : P_PlatTopLevels()) {
        if (h->nSizeRepeats <= 0 || h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow ||
            nNow < h->nGeomRepeatFrom || !gtk_widget_get_mapped(h->pGtkWindow))
            continue;
        GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
        if (pGdk && (gdk_window_get_width(pGdk) != h->cw || gdk_window_get_height(pGdk) != h->ch)) P_PlatRepeatFixedSize(h);
    }
}

bool G_PlatShowWindow(PLAT_HWND h, int nCmd) {
    if (!P_PlatIsLive(h)) return false;
    bool bWasVisible = h->bVisible;
    switch (nCmd) {
        case SW_HIDE:
            P_PlatNativeShow(h, false);
            if (G_PlatGetActiveWindow() == h) P_PlatNativeActivate(h, false);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            P_PlatNativeShow(h, true);
            h->bIconic = true;
            h->nStyle |= WS_MINIMIZE;
            if (h->pSdl) SDL_MinimizeWindow(h->pSdl);
            if (h->pGtkWindow) gtk_window_iconify(GTK_WINDOW(h->pGtkWindow));
            break;
        case SW_SHOWMAXIMIZED:
            P_PlatNativeShow(h, true);
            P_PlatMarkGeometry(h);
            if (h->pSdl) SDL_MaximizeWindow(h->pSdl);
            if (h->pGtkWindow) gtk_window_maximize(GTK_WINDOW(h->pGtkWindow));
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOW:
        case SW_SHOWNA:
        case SW_SHOWNOACTIVATE:
        default:
            if (h->bIconic && (nCmd == SW_SHOWNORMAL || nCmd == SW_RESTORE || nCmd == SW_SHOWNOACTIVATE)) {
                h->bIconic = false;
                h->nStyle &= ~WS_MINIMIZE;
                if (h->pSdl) SDL_RestoreWindow(h->pSdl);
                if (h->pGtkWindow) gtk_window_deiconify(GTK_WINDOW(h->pGtkWindow));
            }
            P_PlatNativeShow(h, true);
            if (nCmd == SW_SHOWNORMAL || nCmd == SW_RESTORE || nCmd == SW_SHOW) {
                if (h->nHost != PLAT_HOST_GTK_CHILD && h->pGtkWindow) gtk_window_present(GTK_WINDOW(h->pGtkWindow));
            }
            break;
    }
    return bWasVisible;
}

bool G_PlatIsWindowVisible(PLAT_HWND h) {
    if (!P_PlatIsLive(h)) return false;
    for (PLAT_HWND p = h; p; p = p->nHost == PLAT_HOST_GTK_CHILD ? p->hParent : nullptr)
        if (!p->bVisible) return false;
    return true;
}

bool G_PlatIsIconic(PLAT_HWND h) { return P_PlatIsLive(h) && h->bIconic; }

bool G_PlatSetWindowPos(PLAT_HWND h, PLAT_HWND hAfter, int x, int y, int nWidth, int nHeight, uint32_t nFlags) {
    if (!P_PlatIsLive(h)) return false;
    // Without SWP_NOZORDER a null hAfter (HWND_TOP) puts the window above the others, not activating it:
    // the only place in the stacking order a window is given.
    if (!(nFlags & SWP_NOZORDER) && !hAfter) P_NativeRaise(h);
    if (nFlags & SWP_FRAMECHANGED) P_PlatApplyStyle(h);
    bool bMove = !(nFlags & SWP_NOMOVE) && (x != h->x || y != h->y);
    int cw = h->cw, ch = h->ch;
    if (!(nFlags & SWP_NOSIZE)) {
        // The size is the outer size that G_PlatGetWindowRect gives: the client area changes by as much as
        // that. A scrolled client area is larger than the view the outer size holds.
        int vw = 0, vh = 0;
        P_PlatViewSize(h, &vw, &vh);
        cw = std::max(0, h->cw + nWidth - (h->fl + vw + h->fr));
        ch = std::max(0, h->ch + nHeight - (h->ft + vh + h->fb));
    }
    bool bSize = cw != h->cw || ch != h->ch;
    if (bMove) h->x = x, h->y = y;
    if (bSize) h->cw = cw, h->ch = ch;
    if (bMove || bSize) P_NativePlace(h, bMove, bSize);
    if (nFlags & SWP_SHOWWINDOW) P_PlatNativeShow(h, true);
    if (nFlags & SWP_HIDEWINDOW) P_PlatNativeShow(h, false);
    if (bSize) G_PlatSendMessage(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
    if (bMove && P_PlatIsLive(h)) {
        int ox = 0, oy = 0;
        if (h->nHost == PLAT_HOST_GTK_CHILD)
            ox = h->x, oy = h->y;
        else
            P_PlatClientOrigin(h, &ox, &oy);
        G_PlatSendMessage(h, WM_MOVE, 0, PLAT_MAKELONG(ox, oy));
    }
    return true;
}

bool G_PlatMoveWindow(PLAT_HWND h, int x, int y, int nWidth, int nHeight, bool) {
    return G_PlatSetWindowPos(h, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool G_PlatGetWindowRect(PLAT_HWND h, PLAT_RECT_TYPE* pRect) {
    if (!pRect) return false;
    if (h == G_PlatGetDesktopWindow()) {
        *pRect = {0, 0, G_PlatGetSystemMetrics(SM_CXSCREEN), G_PlatGetSystemMetrics(SM_CYSCREEN)};
        return true;
    }
    if (!P_PlatIsLive(h)) return false;
    if (h->nHost == PLAT_HOST_GTK_CHILD) {
        int ox = 0, oy = 0;
        P_PlatClientOrigin(h, &ox, &oy);
        *pRect = {ox, oy, ox + h->cw, oy + h->ch};
    } else {
        P_PlatRefreshFrame(h);
        int vw = 0, vh = 0;
        P_PlatViewSize(h, &vw, &vh);
        *pRect = {h->x, h->y, h->x + h->fl + vw + h->fr, h->y + h->ft + vh + h->fb};
    }
    return true;
}

bool G_PlatGetClientRect(PLAT_HWND h, PLAT_RECT_TYPE* pRect) {
    if (!pRect) return false;
    if (h == G_PlatGetDesktopWindow()) return G_PlatGetWindowRect(h, pRect);
    if (!P_PlatIsLive(h)) return false;
    *pRect = {0, 0, h->cw, h->ch};
    return true;
}

bool G_PlatClientToScreen(PLAT_HWND h, PLAT_POINT_TYPE* pPoint) {
    if (!pPoint || !P_PlatIsLive(h)) return false;
    int ox = 0, oy = 0;
    P_PlatClientOrigin(h, &ox, &oy);
    pPoint->x += ox;
    pPoint->y += oy;
    return true;
}

bool G_PlatScreenToClient(PLAT_HWND h, PLAT_POINT_TYPE* pPoint) {
    if (!pPoint || !P_PlatIsLive(h)) return false;
    int ox = 0, oy = 0;
    P_PlatClientOrigin(h, &ox, &oy);
    pPoint->x -= ox;
    pPoint->y -= oy;
    return true;
}

bool G_PlatGetTitleBarInfo(PLAT_HWND h, bool* pVisible, PLAT_RECT_TYPE* pRect) {
    if (!P_PlatIsLive(h)) return false;
    P_PlatRefreshFrame(h);
    bool bVisible = h->nHost != PLAT_HOST_GTK_CHILD && (h->nStyle & WS_CAPTION) == WS_CAPTION;
    int nCaption = bVisible ? std::max(0, h->ft - h->fb) : 0;
    if (pVisible) *pVisible = bVisible;
    if (pRect) *pRect = {h->x + h->fl, h->y + h->fb, h->x + h->fl + h->cw, h->y + h->fb + nCaption};
    return true;
}

bool G_PlatIsFrameKnown(PLAT_HWND h) {
    if (!P_PlatIsLive(h)) return false;
    if (h->bMemory || h->nHost == PLAT_HOST_GTK_CHILD) return true;
    // The window manager announces the frame while it takes the window in, before it has placed and
    // shown it: the frame counts once the window is on the screen, where requests to place it are the
    // window manager's to carry out rather than to overrule with its own first placing.
    bool bShown = false;
    if (h->nHost == PLAT_HOST_SDL) {
        Display* pDisplay = nullptr;
        Window nWindow = 0;
        XWindowAttributes a;
        bShown = P_PlatXWindowOf(h->pSdl, &pDisplay, &nWindow) && XGetWindowAttributes(pDisplay, nWindow, &a) &&
                 a.map_state == IsViewable;
    } else if (h->pGtkWindow) {
        GdkWindow* pGdk = gtk_widget_get_window(h->pGtkWindow);
        bShown = pGdk && gdk_window_is_viewable(pGdk);
    }
    int aSides[4] = {0, 0, 0, 0};
    if (!bShown || !P_AnnouncedFrame(h, aSides)) return false;
    if (h->nHost != PLAT_HOST_SDL) return true;
    // SDL places the window by the frame it learns from its own reading of the events: known to SDL too.
    int aSdl[4] = {0, 0, 0, 0};
    P_SdlFrame(h, aSdl);
    return std::equal(aSides, aSides + 4, aSdl);
}

bool G_PlatGetWindowBorders(PLAT_HWND h, int* pBorderX, int* pBorderY) {
    if (!P_PlatIsLive(h)) return false;
    P_PlatRefreshFrame(h);
    if (pBorderX) *pBorderX = h->nHost == PLAT_HOST_GTK_CHILD ? 0 : h->fl;
    if (pBorderY) *pBorderY = h->nHost == PLAT_HOST_GTK_CHILD ? 0 : h->fb;
    return true;
}

int G_PlatGetSystemMetrics(int nIndex) {
    if (nIndex != SM_CXSCREEN && nIndex != SM_CYSCREEN) return 0;
    if (P_PlatEnsureSdlVideo()) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(0, &r) == 0) return nIndex == SM_CXSCREEN ? r.w : r.h;
    }
    if (P_PlatEnsureGtk()) {
        GdkMonitor* pMonitor = gdk_display_get_primary_monitor(gdk_display_get_default());
        if (!pMonitor) pMonitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
        if (pMonitor) {
            GdkRectangle r;
            gdk_monitor_get_geometry(pMonitor, &r);
            return nIndex == SM_CXSCREEN ? r.width : r.height;
        }
    }
    return 0;
}
