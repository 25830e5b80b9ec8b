// Dialog layout on GTK: the dialog base units of the toolkit's font, the fitting of a dialog's controls to
// the size their widgets need, and what tests read back of it (where the window system put each control,
// a picture of a window).
#include <cairo.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_window_impl.h"

namespace {

// The base units of the system's dialog font, used when no display is there to measure one.
constexpr int kFallbackBaseX = 6;
constexpr int kFallbackBaseY = 13;

// A closed combo box keeps at most this height of its table's (the rest is the dropped list).
constexpr int kComboLine = 26;
// Room a panel keeps beyond its lowest and rightmost control when it has to grow.
constexpr int kPanelMargin = 4;

// One axis of the fitting: a map of the table's coordinates to new ones that keeps their order, never
// shrinks a gap, and gives each span at least the length it needs.
class AXIS_MAP {
public:
    void AddEdge(int n) { m_Edges[n] = 0; }
    // Every edge must be added before the first Require.
    void Require(int nFrom, int nTo, int nLength) {
        const int nHave = Map(nTo) - Map(nFrom);
        if (nHave >= nLength) return;
        auto it = m_Edges.find(nTo);
        if (it != m_Edges.end()) it->second += nLength - nHave;  // the gap that ends at nTo grows
    }
    // The new coordinate of an edge: its old one plus the growth of every gap up to it.
    int Map(int n) const {
        int nGrowth = 0;
        for (const auto& e : m_Edges) {
            if (e.first > n) break;
            nGrowth += e.second;
        }
        return n + nGrowth;
    }

private:
    std::map<int, int> m_Edges;  // edge -> growth of the gap that ends there
};

struct FIT_ITEM {
    PLAT_HWND h;
    int x0, y0, x1, y1;  // the table's box (a combo box: its closed part)
    int nMinWidth;
};

bool P_Measurable(PLAT_HWND h) { return h->pWidget && !h->bMemory && gtk_widget_get_visible(h->pWidget); }

bool P_IsPlainLabel(PLAT_HWND h) { return h->nControl == PLAT_CONTROL_STATIC && GTK_IS_LABEL(h->pWidget); }

// A group box, or a panel holding controls: controls lie inside it by design.
bool P_IsHolder(PLAT_HWND h) { return h->nControl == PLAT_CONTROL_GROUP || !h->aChildren.empty(); }

bool P_Overlap(const FIT_ITEM& a, const FIT_ITEM& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

namespace {

// GtkFixed's own size requests, which the client container narrows.
void (*s_pfnFixedWidth)(GtkWidget*, gint*, gint*) = nullptr;
void (*s_pfnFixedHeight)(GtkWidget*, gint*, gint*) = nullptr;

void P_ClientFixedWidth(GtkWidget* pWidget, gint* pMinimum, gint* pNatural) {
    s_pfnFixedWidth(pWidget, pMinimum, pNatural);
    *pNatural = *pMinimum;
}

void P_ClientFixedHeight(GtkWidget* pWidget, gint* pMinimum, gint* pNatural) {
    s_pfnFixedHeight(pWidget, pMinimum, pNatural);
    *pNatural = *pMinimum;
}

void P_ClientFixedClassInit(gpointer pClass, gpointer) {
    GtkWidgetClass* pWidgetClass = GTK_WIDGET_CLASS(pClass);
    s_pfnFixedWidth = pWidgetClass->get_preferred_width;
    s_pfnFixedHeight = pWidgetClass->get_preferred_height;
    pWidgetClass->get_preferred_width = P_ClientFixedWidth;
    pWidgetClass->get_preferred_height = P_ClientFixedHeight;
}

}  // namespace

GtkWidget* P_PlatNewClientFixed() {
    // A window of fixed size is as large as its content's natural size: here that is the room the controls
    // take, not the length a label's text would have on one line.
    static GType s_nType = g_type_register_static_simple(GTK_TYPE_FIXED, "PlatClientFixed", sizeof(GtkFixedClass),
                                                         P_ClientFixedClassInit, sizeof(GtkFixed), nullptr,
                                                         static_cast<GTypeFlags>(0));
    return GTK_WIDGET(g_object_new(s_nType, nullptr));
}

// Times a window of fixed size asks again for its size when the window manager answers with another. A busy
// window manager may answer several times with the old size (the move, the frame's decorations) before it
// takes the new one: three were seen to run out under a full test run, leaving the console taller than asked.
constexpr int kSizeRepeats = 10;

void P_PlatResizeTop(PLAT_HWND h) {
    const int cw = std::max(1, h->cw), ch = std::max(1, h->ch);
    gtk_widget_set_size_request(h->pFixed, cw, ch);
    gtk_window_set_default_size(GTK_WINDOW(h->pGtkWindow), cw, ch);
    gtk_window_resize(GTK_WINDOW(h->pGtkWindow), cw, ch);
    h->nSizeRepeats = kSizeRepeats;
}

namespace {

// The system's dialog font is 8 points.
constexpr int kShellFontPoints = 8;
constexpr const char* kShellFontClass = "vx-shell-font";

// The base units of the toolkit's font (at nPoints when it is above 0), as the system measures its dialog
// font: the average width of the 52 letters, and the line height. False without a display.
bool P_MeasureBaseUnits(int nPoints, int* pBaseX, int* pBaseY) {
    if (!P_PlatEnsureGtk()) return false;
    GtkWidget* pLabel = gtk_label_new(nullptr);
    g_object_ref_sink(pLabel);
    PangoLayout* pLayout = gtk_widget_create_pango_layout(pLabel, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    if (nPoints > 0) {
        PangoFontDescription* pFont = pango_font_description_copy(pango_context_get_font_description(pango_layout_get_context(pLayout)));
        pango_font_description_set_size(pFont, nPoints * PANGO_SCALE);
        pango_layout_set_font_description(pLayout, pFont);
        pango_font_description_free(pFont);
    }
    int w = 0, h = 0;
    pango_layout_get_pixel_size(pLayout, &w, &h);
    g_object_unref(pLayout);
    g_object_unref(pLabel);
    if (w <= 0 || h <= 0) return false;
    *pBaseX = std::max(1, (w / 26 + 1) / 2);
    *pBaseY = h;
    return true;
}

// Controls of a DS_SHELLFONT dialog: its font at 8 points, and the toolkit's padding and minimum heights
// (made for its larger font and for touch) brought down to a few pixels around the text.
constexpr const char* kShellFontCss =
    "window.vx-shell-font { font-size: 8pt; }\n"
    "window.vx-shell-font entry { min-height: 0; padding: 1px 3px; }\n"
    "window.vx-shell-font button { min-height: 0; min-width: 0; padding: 1px 4px; }\n"
    "window.vx-shell-font combobox button { padding-top: 0; padding-bottom: 0; }\n"
    "window.vx-shell-font checkbutton, window.vx-shell-font radiobutton { min-height: 0; padding-top: 0; "
    "padding-bottom: 0; }\n"
    "window.vx-shell-font check, window.vx-shell-font radio { min-width: 12px; min-height: 12px; margin-top: 0; "
    "margin-bottom: 0; }\n"
    "window.vx-shell-font treeview { padding: 0; }\n";

}  // namespace

void P_PlatDialogBaseUnits(int* pBaseX, int* pBaseY) {
    static int s_nBaseX = 0, s_nBaseY = 0;
    if (s_nBaseX == 0) P_MeasureBaseUnits(0, &s_nBaseX, &s_nBaseY);
    *pBaseX = s_nBaseX > 0 ? s_nBaseX : kFallbackBaseX;
    *pBaseY = s_nBaseY > 0 ? s_nBaseY : kFallbackBaseY;
}

void P_PlatShellBaseUnits(int* pBaseX, int* pBaseY) {
    static int s_nBaseX = 0, s_nBaseY = 0;
    if (s_nBaseX == 0) P_MeasureBaseUnits(kShellFontPoints, &s_nBaseX, &s_nBaseY);
    *pBaseX = s_nBaseX > 0 ? s_nBaseX : kFallbackBaseX;
    *pBaseY = s_nBaseY > 0 ? s_nBaseY : kFallbackBaseY;
}

bool P_PlatHasShellFont(PLAT_HWND hTop) {
    return hTop && hTop->pGtkWindow &&
           gtk_style_context_has_class(gtk_widget_get_style_context(hTop->pGtkWindow), kShellFontClass);
}

void P_PlatSetShellFont(PLAT_HWND hTop) {
    if (!hTop || !hTop->pGtkWindow || !P_PlatEnsureGtk()) return;
    static bool s_bInstalled = false;
    if (!s_bInstalled) {
        GtkCssProvider* pCss = gtk_css_provider_new();
        gtk_css_provider_load_from_data(pCss, kShellFontCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(pCss),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(pCss);
        s_bInstalled = true;
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(hTop->pGtkWindow), kShellFontClass);
}

namespace {

// The frame a child container (a sunken panel) draws around the area of its controls, on each side.
int P_ContainerBorder(PLAT_HWND h) {
    constexpr int kAssumed = 2;
    if (!h->pFixed || h->pFixed == h->pWidget) return 0;
    const int nOuter = gtk_widget_get_allocated_width(h->pWidget), nInner = gtk_widget_get_allocated_width(h->pFixed);
    return nOuter > 1 && nInner > 1 && nOuter >= nInner ? (nOuter - nInner) / 2 : kAssumed;
}

bool P_IsContainer(PLAT_HWND h) { return h->nHost == PLAT_HOST_GTK_CHILD && h->pFixed && !h->aChildren.empty(); }

// Fits the controls of a window inside an area of nWidth x nHeight (the window's client area, or the inside
// of a panel) and gives the size the area needs now. A panel among them is fitted first, and needs what
// its own controls need.
void P_FitChildren(PLAT_HWND hParent, int nWidth, int nHeight, int* pNeedWidth, int* pNeedHeight, bool bPanel) {
    std::vector<FIT_ITEM> aItems;
    std::vector<std::pair<int, int>> aNeeds;  // a panel's needed size; 0, 0 for the others
    AXIS_MAP mx, my;
    mx.AddEdge(0), my.AddEdge(0);
    mx.AddEdge(nWidth), my.AddEdge(nHeight);
    for (PLAT_HWND c : hParent->aChildren) {
        if (!P_PlatIsLive(c) || !P_Measurable(c)) continue;
        int nHeightOf = c->ch;
        if (c->nControl == PLAT_CONTROL_COMBO) nHeightOf = c->nClosedHeight > 0 ? c->nClosedHeight : std::min(c->ch, kComboLine);
        FIT_ITEM it = {c, c->x, c->y, c->x + c->cw, c->y + nHeightOf, 0};
        int nNatural = 0;
        gtk_widget_get_preferred_width(c->pWidget, &it.nMinWidth, &nNatural);
        if (P_IsContainer(c)) {
            const int b = P_ContainerBorder(c);
            int w = 0, h = 0;
            P_FitChildren(c, std::max(0, c->cw - 2 * b), std::max(0, c->ch - 2 * b), &w, &h, true);
            it.nMinWidth = std::max(it.nMinWidth, w + 2 * b);
            aNeeds.push_back({w + 2 * b, h + 2 * b});
        } else {
            aNeeds.push_back({0, 0});
        }
        mx.AddEdge(it.x0), mx.AddEdge(it.x1);
        my.AddEdge(it.y0), my.AddEdge(it.y1);
        aItems.push_back(it);
    }
    *pNeedWidth = nWidth, *pNeedHeight = nHeight;
    if (aItems.empty()) return;

    // A plain label's box in a table often runs on under the control beside or below it (the system draws
    // only the text): it ends where that control begins. A label of one line keeps its text on one line.
    int nBaseX = 0, nLine = 0;
    PLAT_HWND hTop = hParent;
    while (hTop && hTop->nHost == PLAT_HOST_GTK_CHILD) hTop = hTop->hParent;
    if (P_PlatHasShellFont(hTop))
        P_PlatShellBaseUnits(&nBaseX, &nLine);
    else
        P_PlatDialogBaseUnits(&nBaseX, &nLine);
    for (size_t i = 0; i < aItems.size(); ++i) {
        FIT_ITEM& label = aItems[i];
        if (!P_IsPlainLabel(label.h)) continue;
        for (size_t j = 0; j < aItems.size(); ++j) {
            const FIT_ITEM& o = aItems[j];
            if (j == i || P_IsPlainLabel(o.h) || P_IsHolder(o.h) || !P_Overlap(label, o)) continue;
            if (o.x0 > label.x0)
                label.x1 = o.x0;
            else if (o.y0 > label.y0)
                label.y1 = o.y0;
        }
        if (label.y1 - label.y0 < 2 * nLine) {
            int nMin = 0, nNatural = 0;
            gtk_widget_get_preferred_width(label.h->pWidget, &nMin, &nNatural);
            label.nMinWidth = std::max(label.nMinWidth, nNatural);
        }
    }
    for (const FIT_ITEM& it : aItems) mx.AddEdge(it.x1), my.AddEdge(it.y1);

    // Widths first (a wrapping label's height depends on its width), each span in the order of its end,
    // so that a gap grown for one control is already there for the controls that end after it.
    std::vector<size_t> aOrder(aItems.size());
    for (size_t i = 0; i < aOrder.size(); ++i) aOrder[i] = i;
    std::sort(aOrder.begin(), aOrder.end(), [&](size_t a, size_t b) { return aItems[a].x1 < aItems[b].x1; });
    for (size_t i : aOrder) mx.Require(aItems[i].x0, aItems[i].x1, aItems[i].nMinWidth);
    std::sort(aOrder.begin(), aOrder.end(), [&](size_t a, size_t b) { return aItems[a].y1 < aItems[b].y1; });
    for (size_t i : aOrder) {
        const FIT_ITEM& it = aItems[i];
        int nMin = 0, nNatural = 0;
        gtk_widget_get_preferred_height_for_width(it.h->pWidget, mx.Map(it.x1) - mx.Map(it.x0), &nMin, &nNatural);
        my.Require(it.y0, it.y1, std::max(nMin, aNeeds[i].second));
    }

    for (const FIT_ITEM& it : aItems) {
        PLAT_HWND c = it.h;
        const int x = mx.Map(it.x0), y = my.Map(it.y0);
        const int cw = mx.Map(it.x1) - x;
        // A combo box keeps its dropped height; the rest take their new box.
        const int ch = c->nControl == PLAT_CONTROL_COMBO ? std::max(c->ch, my.Map(it.y1) - y) : my.Map(it.y1) - y;
        if (c->nControl == PLAT_CONTROL_COMBO) c->nClosedHeight = my.Map(it.y1) - y;
        if (x == c->x && y == c->y && cw == c->cw && ch == c->ch) continue;
        c->x = x, c->y = y, c->cw = cw, c->ch = ch;
        gtk_fixed_move(GTK_FIXED(hParent->pFixed), c->pWidget, x, y);
        if (GTK_IS_SEPARATOR(c->pWidget)) {
            // An etched line is drawn at the top (the left) of its box, as thick as it is, however far
            // the rows beside it moved its box's edges apart.
            const bool bHorizontal = gtk_orientable_get_orientation(GTK_ORIENTABLE(c->pWidget)) == GTK_ORIENTATION_HORIZONTAL;
            gtk_widget_set_size_request(c->pWidget, bHorizontal ? std::max(1, cw) : -1, bHorizontal ? -1 : std::max(1, ch));
            continue;
        }
        gtk_widget_set_size_request(c->pWidget, std::max(1, cw), c->nControl == PLAT_CONTROL_COMBO ? -1 : std::max(1, ch));
        if (c->nControl == PLAT_CONTROL_STATIC && c->pFixed && c->pInner && GTK_IS_LABEL(c->pInner))
            gtk_widget_set_size_request(c->pInner, std::max(1, cw - 4), -1);
    }
    if (!bPanel) {
        // A window keeps its margins around the controls.
        *pNeedWidth = mx.Map(nWidth), *pNeedHeight = my.Map(nHeight);
        return;
    }
    // A panel has room for the controls of any kind it shows: it grows only when these do not fit in it.
    int nRight = 0, nBottom = 0;
    for (const FIT_ITEM& it : aItems) {
        nRight = std::max(nRight, mx.Map(it.x1));
        nBottom = std::max(nBottom, my.Map(it.y1));
    }
    *pNeedWidth = std::max(nWidth, nRight + kPanelMargin);
    *pNeedHeight = std::max(nHeight, nBottom + kPanelMargin);
}

}  // namespace

void P_PlatFitControls(PLAT_HWND hWnd) {
    PLAT_HWND hTop = hWnd;
    while (hTop && hTop->nHost == PLAT_HOST_GTK_CHILD) hTop = hTop->hParent;
    if (!P_PlatIsLive(hTop) || hTop->bMemory || hTop->nHost != PLAT_HOST_GTK_TOP || !hTop->pFixed) return;
    int cw = 0, ch = 0;
    P_FitChildren(hTop, hTop->cw, hTop->ch, &cw, &ch, false);
    const bool bResized = cw != hTop->cw || ch != hTop->ch;
    if (bResized) {
        hTop->cw = cw, hTop->ch = ch;
        gtk_widget_set_size_request(hTop->pFixed, cw, ch);
    }
    P_PlatFitView(hTop, bResized);
}

PLAT_RECT_TYPE P_PlatWorkArea(PLAT_HWND h) {
    PLAT_RECT_TYPE r = {0, 0, G_PlatGetSystemMetrics(SM_CXSCREEN), G_PlatGetSystemMetrics(SM_CYSCREEN)};
    if (!P_PlatEnsureGtk()) return r;
    GdkDisplay* pDisplay = gdk_display_get_default();
    GdkMonitor* pMonitor = nullptr;
    GdkWindow* pGdk = h && h->pGtkWindow ? gtk_widget_get_window(h->pGtkWindow) : nullptr;
    if (pGdk) pMonitor = gdk_display_get_monitor_at_window(pDisplay, pGdk);
    if (!pMonitor) pMonitor = gdk_display_get_primary_monitor(pDisplay);
    if (!pMonitor) pMonitor = gdk_display_get_monitor(pDisplay, 0);
    if (!pMonitor) return r;
    GdkRectangle a;
    gdk_monitor_get_workarea(pMonitor, &a);
    if (a.width > 0 && a.height > 0) r = {a.x, a.y, a.x + a.width, a.y + a.height};
    return r;
}

void P_PlatViewSize(PLAT_HWND h, int* pWidth, int* pHeight) {
    *pWidth = h->pScroll ? h->vw : h->cw;
    *pHeight = h->pScroll ? h->vh : h->ch;
}

void P_PlatFrameExtent(PLAT_HWND h, int* pWidth, int* pHeight) {
    // Before the window is first shown the window manager has named no frame yet.
    const bool bFrameKnown = h->fl + h->fr + h->ft + h->fb > 0;
    const bool bDecorated = h->pGtkWindow && gtk_window_get_decorated(GTK_WINDOW(h->pGtkWindow));
    *pWidth = bFrameKnown ? h->fl + h->fr : (bDecorated ? PLAT_ASSUMED_FRAME_X : 0);
    *pHeight = bFrameKnown ? h->ft + h->fb : (bDecorated ? PLAT_ASSUMED_FRAME_Y : 0);
}

void P_PlatFitView(PLAT_HWND h, bool bResized) {
    if (!P_PlatIsLive(h) || h->bMemory || h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow || !h->pFixed) return;
    int nFrameX = 0, nFrameY = 0;
    P_PlatFrameExtent(h, &nFrameX, &nFrameY);
    const PLAT_RECT_TYPE wa = P_PlatWorkArea(h);
    const int nRoomW = std::max(64, wa.right - wa.left - nFrameX), nRoomH = std::max(64, wa.bottom - wa.top - nFrameY);
    if (h->cw <= nRoomW && h->ch <= nRoomH) {
        if (h->pScroll) {
            // The client area fits the screen again (a dialog made at its largest and then made smaller):
            // its container leaves the view and the window shows it whole, as one that always fitted.
            GtkWidget* pViewport = gtk_bin_get_child(GTK_BIN(h->pScroll));
            g_object_ref(h->pFixed);
            gtk_container_remove(GTK_CONTAINER(pViewport ? pViewport : h->pScroll), h->pFixed);
            gtk_widget_destroy(h->pScroll);
            h->pScroll = nullptr;
            h->vw = h->vh = 0;
            gtk_container_add(GTK_CONTAINER(h->pGtkWindow), h->pFixed);
            g_object_unref(h->pFixed);
            gtk_widget_set_size_request(h->pFixed, std::max(1, h->cw), std::max(1, h->ch));
        } else if (!bResized) {
            return;
        }
        P_PlatResizeTop(h);
        P_PlatMarkGeometry(h);
        return;
    }
    if (!h->pScroll) {
        // The controls' container moves into a scrolled view; the window keeps the view.
        h->pScroll = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(h->pScroll), FALSE);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(h->pScroll), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
        g_object_ref(h->pFixed);
        gtk_container_remove(GTK_CONTAINER(h->pGtkWindow), h->pFixed);
        gtk_container_add(GTK_CONTAINER(h->pScroll), h->pFixed);
        g_object_unref(h->pFixed);
        GtkWidget* pViewport = gtk_bin_get_child(GTK_BIN(h->pScroll));
        if (pViewport && GTK_IS_VIEWPORT(pViewport)) gtk_viewport_set_shadow_type(GTK_VIEWPORT(pViewport), GTK_SHADOW_NONE);
        gtk_container_add(GTK_CONTAINER(h->pGtkWindow), h->pScroll);
        gtk_widget_show(h->pScroll);
    }
    // A scroll bar takes room of its own beside the client area.
    int nBar = 0, nNatural = 0;
    GtkWidget* pBar = gtk_scrolled_window_get_vscrollbar(GTK_SCROLLED_WINDOW(h->pScroll));
    if (pBar) gtk_widget_get_preferred_width(pBar, &nBar, &nNatural);
    nBar = std::max(nBar, nNatural);
    bool bBarV = h->ch > nRoomH, bBarH = h->cw > nRoomW;
    if (!bBarH && bBarV && h->cw + nBar > nRoomW) bBarH = true;
    if (!bBarV && bBarH && h->ch + nBar > nRoomH) bBarV = true;
    h->vw = std::min(nRoomW, h->cw + (bBarV ? nBar : 0));
    h->vh = std::min(nRoomH, h->ch + (bBarH ? nBar : 0));
    gtk_widget_set_size_request(h->pScroll, h->vw, h->vh);
    // The size the window was made with would win over the view when it is first shown.
    gtk_window_set_default_size(GTK_WINDOW(h->pGtkWindow), h->vw, h->vh);
    gtk_window_resize(GTK_WINDOW(h->pGtkWindow), h->vw, h->vh);
    P_PlatMarkGeometry(h);
}

bool G_PlatGetControlAllocation(PLAT_HWND hWnd, PLAT_RECT_TYPE* pRect) {
    if (!pRect || !P_PlatIsLive(hWnd) || hWnd->bMemory || hWnd->nHost == PLAT_HOST_SDL) return false;
    if (hWnd->nHost == PLAT_HOST_GTK_TOP) {
        // A top-level window: its client area, the container of its controls.
        if (!hWnd->pFixed || !gtk_widget_get_mapped(hWnd->pFixed)) return false;
        *pRect = {0, 0, gtk_widget_get_allocated_width(hWnd->pFixed), gtk_widget_get_allocated_height(hWnd->pFixed)};
        return true;
    }
    if (!hWnd->pWidget || !gtk_widget_get_mapped(hWnd->pWidget)) return false;
    PLAT_HWND hTop = hWnd;
    while (hTop && hTop->nHost == PLAT_HOST_GTK_CHILD) hTop = hTop->hParent;
    if (!hTop || !hTop->pFixed) return false;
    GtkAllocation a;
    gtk_widget_get_allocation(hWnd->pWidget, &a);
    if (a.width <= 1 && a.height <= 1) return false;
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(hWnd->pWidget, hTop->pFixed, 0, 0, &x, &y)) return false;
    *pRect = {x, y, x + a.width, y + a.height};
    return true;
}

bool G_PlatSaveWindowImage(PLAT_HWND hWnd, const char* szPath) {
    if (!szPath || !P_PlatIsLive(hWnd) || hWnd->bMemory || hWnd->nHost != PLAT_HOST_GTK_TOP || !hWnd->pGtkWindow)
        return false;
    const int w = gtk_widget_get_allocated_width(hWnd->pGtkWindow), h = gtk_widget_get_allocated_height(hWnd->pGtkWindow);
    if (w <= 1 || h <= 1) return false;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(pSurface);
    gtk_widget_draw(hWnd->pGtkWindow, cr);
    cairo_destroy(cr);
    const bool bDone = cairo_surface_write_to_png(pSurface, G_PlatToPosixPath(szPath).c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pSurface);
    return bDone;
}
