// GTK top-level windows and controls: their making, the signals of top-level windows (closing, destruction
// from outside, activation, moves and sizes, minimising) and the end of every signal of a window that goes.
#include <gdk/gdkx.h>

#include <algorithm>

#include "platform/plat_window_impl.h"

namespace {

gboolean P_OnDelete(GtkWidget*, GdkEvent*, gpointer p) {
    if (PLAT_HWND h = P_PlatFromSignalData(p)) G_PlatSendMessage(h, WM_CLOSE, 0, 0);
    return TRUE;  // destruction is the window procedure's decision
}

// The GTK window goes while the record still names it: the window system destroyed it (another program,
// a window manager's force-close), and the widget is destroyed after it (P_OnXEvent). The window ends as
// though the program had destroyed it, while the widgets still exist; no later call reaches them.
void P_OnNativeDestroy(GtkWidget*, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h || h->bDestroying) return;
    h->bNativeGone = true;
    G_PlatDestroyWindow(h);
}

void P_OnActiveChanged(GObject* pObject, GParamSpec*, gpointer p) {
    if (PLAT_HWND h = P_PlatFromSignalData(p)) P_PlatNativeActivate(h, gtk_window_is_active(GTK_WINDOW(pObject)));
}

gboolean P_OnConfigure(GtkWidget* pWidget, GdkEventConfigure* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h) return FALSE;
    // A hidden window keeps the place it had on the screen. The window manager lets go of it with the
    // client area where its frame was (the frame's reference point), which is no place of the window.
    if (!gtk_widget_get_mapped(pWidget)) return FALSE;
    const int aFrame[4] = {h->fl, h->fr, h->ft, h->fb};
    P_PlatRefreshFrame(h);
    // A window manager that came after the window (or a new one) frames it anew: the frame keeps the
    // window's outer place, so the client area moves on the screen by the change, as by a user's move.
    const bool bReframed = h->bFrameRead && (aFrame[0] != h->fl || aFrame[1] != h->fr || aFrame[2] != h->ft || aFrame[3] != h->fb);
    h->bFrameRead = true;
    uint64_t nNow = P_PlatNow();
    // Echoes of a change made by code. GTK asks the window system for a new place and a new size apart,
    // so the reports may show one before the other: the first report after the change whose place (or
    // size) differs from the last one seen answers that part of the change, with what the window manager
    // granted (what was asked, or another: it keeps windows on the screen and to their size limits, and
    // then no report of the asked one ever comes); a report still showing the last one has that part on
    // its way. An answer is the program's own geometry, no user's size or move.
    const bool bPlaceChanged = ev->x != h->nSeenX || ev->y != h->nSeenY;
    const bool bSizeChanged = ev->width != h->nSeenW || ev->height != h->nSeenH;
    h->nSeenX = ev->x, h->nSeenY = ev->y, h->nSeenW = ev->width, h->nSeenH = ev->height;
    if (nNow >= h->nGeomPendingUntil) h->bPlacePending = h->bSizePending = false;  // no answer came in time
    const bool bPlaceAnswer = h->bPlacePending && bPlaceChanged;
    const bool bSizeAnswer = h->bSizePending && bSizeChanged;
    if (bPlaceAnswer) h->bPlacePending = false;
    if (bSizeAnswer) h->bSizePending = false;
    int x = ev->x - h->fl, y = ev->y - h->ft;
    // A scrolled view keeps its client area: only the view changes with the window.
    if (h->pScroll && !h->bSizePending) h->vw = ev->width, h->vh = ev->height;
    bool bSize = !h->bSizePending && !h->pScroll && (ev->width != h->cw || ev->height != h->ch);
    if (bSize && P_PlatRepeatFixedSize(h)) return FALSE;
    bool bMove = !h->bPlacePending && (x != h->x || y != h->y);
    if (!bSize && !bMove && !bReframed) return FALSE;
    if ((bSize && !bSizeAnswer) || (bMove && !bPlaceAnswer) || bReframed) {
        if (!h->bUserSizing) {
            h->bUserSizing = true;
            G_PlatSendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
        }
        h->nUserSizingLast = nNow;
    }
    if (bMove) h->x = x, h->y = y;
    if (bSize) {
        h->cw = ev->width, h->ch = ev->height;
        if (h->pFixed) gtk_widget_set_size_request(h->pFixed, h->cw, h->ch);
        G_PlatSendMessage(h, WM_SIZE, SIZE_RESTORED, PLAT_MAKELONG(h->cw, h->ch));
    }
    if ((bMove || bReframed) && P_PlatIsLive(h)) G_PlatSendMessage(h, WM_MOVE, 0, PLAT_MAKELONG(h->x + h->fl, h->y + h->ft));
    return FALSE;
}

gboolean P_OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer p) {
    PLAT_HWND h = P_PlatFromSignalData(p);
    if (!h || !(ev->changed_mask & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    bool bIconic = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    if (bIconic == h->bIconic) return FALSE;
    h->bIconic = bIconic;
    if (bIconic)
        h->nStyle |= WS_MINIMIZE;
    else
        h->nStyle &= ~WS_MINIMIZE;
    G_PlatSendMessage(h, WM_SIZE, bIconic ? SIZE_MINIMIZED : SIZE_RESTORED, bIconic ? 0 : PLAT_MAKELONG(h->cw, h->ch));
    return FALSE;
}

void P_OnRealizeTop(GtkWidget*, gpointer p) {
    PLAT_HWND h = static_cast<PLAT_HWND>(p);
    if (P_PlatIsLive(h)) P_PlatApplyFrameFunctions(h);
}

void P_ConnectWidgetEvents(PLAT_HWND h) {
    GtkWidget* pKeys = h->pInner ? h->pInner : h->pWidget;
    if (h->nControl == PLAT_CONTROL_COMBO && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
        pKeys = gtk_bin_get_child(GTK_BIN(h->pInner));
    if (pKeys) {
        g_signal_connect(pKeys, "key-press-event", G_CALLBACK(P_PlatOnGtkKey), h);
        g_signal_connect(pKeys, "key-release-event", G_CALLBACK(P_PlatOnGtkKey), h);
        g_signal_connect(pKeys, "focus-in-event", G_CALLBACK(P_PlatOnGtkFocusIn), h);
    }
}

// Tab walks a window's controls in the order they were made, as on Windows, where the tables that make
// dialogs list their fields in reading order, group by group; GTK's own order goes by position, row by row
// across the whole window, so in a dialog of columns it jumped from one column into the next. Set anew
// whenever a control comes in (a control that left drops out of the chain by itself).
void P_FocusInCreationOrder(GtkWidget* pFixed) {
    GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pFixed));
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_container_set_focus_chain(GTK_CONTAINER(pFixed), pChildren);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_list_free(pChildren);
}

// The server's notice that one of our top-level windows is destroyed, read before the toolkit reads it.
// Left to the toolkit, a notice of a window it did not destroy itself takes the window away under its
// widget, which warns, and the widget's destruction that follows trips over its own references to the
// window with criticals. The widget is destroyed first, as the program would destroy it, and the notice is
// dropped: the toolkit's destruction of the gone window does nothing (its error is answered, see
// plat_x_errors.cpp), and what follows is an ordinary destruction.
GdkFilterReturn P_OnXEvent(GdkXEvent* pXEvent, GdkEvent*, gpointer) {
    const XEvent* pEvent = static_cast<const XEvent*>(pXEvent);
    if (pEvent->type != DestroyNotify) return GDK_FILTER_CONTINUE;
    for (PLAT_HWND h : P_PlatTopLevels()) {
        GdkWindow* pGdk = h->nHost == PLAT_HOST_GTK_TOP && h->pGtkWindow ? gtk_widget_get_window(h->pGtkWindow) : nullptr;
        if (pGdk && GDK_IS_X11_WINDOW(pGdk) && GDK_WINDOW_XID(pGdk) == pEvent->xdestroywindow.window) {
            gtk_widget_destroy(h->pGtkWindow);
            return GDK_FILTER_REMOVE;
        }
    }
    return GDK_FILTER_CONTINUE;
}

}  // namespace

void P_PlatWatchOutsideDestruction() {
    if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) gdk_window_add_filter(nullptr, P_OnXEvent, nullptr);
}

PLAT_HWND P_PlatFromSignalData(gpointer p) {
    PLAT_HWND h = static_cast<PLAT_HWND>(p);
    return P_PlatIsLive(h) ? h : nullptr;
}

void P_PlatMakeGtkTop(PLAT_HWND h, PLAT_HWND hParent, int x, int y) {
    h->nHost = PLAT_HOST_GTK_TOP;
    h->pGtkWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    h->pFixed = P_PlatNewClientFixed();
    h->pWidget = h->pGtkWindow;
    gtk_container_add(GTK_CONTAINER(h->pGtkWindow), h->pFixed);
    gtk_widget_show(h->pFixed);
    gtk_window_set_title(GTK_WINDOW(h->pGtkWindow), P_PlatToUtf8(h->sTitle.c_str()).c_str());
    gtk_window_set_gravity(GTK_WINDOW(h->pGtkWindow), GDK_GRAVITY_NORTH_WEST);
    gtk_widget_set_size_request(h->pFixed, std::max(1, h->cw), std::max(1, h->ch));
    gtk_window_set_default_size(GTK_WINDOW(h->pGtkWindow), std::max(1, h->cw), std::max(1, h->ch));
    gtk_window_move(GTK_WINDOW(h->pGtkWindow), x, y);
    if (hParent) {
        PLAT_HWND hOwner = P_PlatTop(hParent);
        if (hOwner && hOwner->pGtkWindow) gtk_window_set_transient_for(GTK_WINDOW(h->pGtkWindow), GTK_WINDOW(hOwner->pGtkWindow));
    }
    gtk_widget_add_events(h->pGtkWindow, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_object_set_data(G_OBJECT(h->pGtkWindow), "plat-window", h);
    g_signal_connect(h->pGtkWindow, "delete-event", G_CALLBACK(P_OnDelete), h);
    g_signal_connect(h->pGtkWindow, "destroy", G_CALLBACK(P_OnNativeDestroy), h);
    g_signal_connect(h->pGtkWindow, "notify::is-active", G_CALLBACK(P_OnActiveChanged), h);
    g_signal_connect(h->pGtkWindow, "configure-event", G_CALLBACK(P_OnConfigure), h);
    g_signal_connect(h->pGtkWindow, "window-state-event", G_CALLBACK(P_OnWindowState), h);
    g_signal_connect_after(h->pGtkWindow, "realize", G_CALLBACK(P_OnRealizeTop), h);
    g_signal_connect_after(h->pGtkWindow, "key-press-event", G_CALLBACK(P_PlatOnGtkKey), h);
    g_signal_connect_after(h->pGtkWindow, "key-release-event", G_CALLBACK(P_PlatOnGtkKey), h);
    g_signal_connect(h->pGtkWindow, "motion-notify-event", G_CALLBACK(P_PlatOnGtkMotion), h);
    g_signal_connect(h->pGtkWindow, "button-press-event", G_CALLBACK(P_PlatOnGtkButton), h);
    g_signal_connect(h->pGtkWindow, "button-release-event", G_CALLBACK(P_PlatOnGtkButton), h);
    P_PlatMarkGeometry(h);
}

bool P_PlatMakeGtkControl(PLAT_HWND h, PLAT_HWND hParent, const char* szTitle, int x, int y) {
    h->pWidget = P_PlatMakeControl(h, hParent, szTitle);
    if (h->nControl == PLAT_CONTROL_NONE && !h->pFixed) return false;
    gtk_fixed_put(GTK_FIXED(hParent->pFixed), h->pWidget, x, y);
    gtk_widget_set_size_request(h->pWidget, std::max(1, h->cw), P_PlatWidgetHeight(h));
    if (h->pInner && h->pInner != h->pWidget) gtk_widget_show(h->pInner);
    g_object_set_data(G_OBJECT(h->pWidget), "plat-window", h);
    P_ConnectWidgetEvents(h);
    P_FocusInCreationOrder(hParent->pFixed);
    return true;
}

void P_PlatDisconnectAll(PLAT_HWND h) {
    GtkWidget* aWidgets[] = {h->pGtkWindow, h->pWidget, h->pInner};
    for (GtkWidget* w : aWidgets)
        if (w && G_IS_OBJECT(w)) g_signal_handlers_disconnect_matched(w, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
    if (h->pInner && GTK_IS_TEXT_VIEW(h->pInner))
        g_signal_handlers_disconnect_matched(gtk_text_view_get_buffer(GTK_TEXT_VIEW(h->pInner)), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
    if (h->pInner && GTK_IS_TREE_VIEW(h->pInner))
        g_signal_handlers_disconnect_matched(gtk_tree_view_get_selection(GTK_TREE_VIEW(h->pInner)), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
    if (h->nControl == PLAT_CONTROL_COMBO && h->pInner && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(h->pInner)))
        g_signal_handlers_disconnect_matched(gtk_bin_get_child(GTK_BIN(h->pInner)), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, h);
}
