// Drawing stand-ins: brushes and fonts as handles, the colours a control's parent gives it, and the style
// sheet that puts a window's font and colours on its GTK widgets.
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/plat_window_impl.h"

// One record serves as both brush and font, told apart by bFont: a brush uses only nColor, a font
// the height, weight, style flags and face. nMagic holds kGdiMagic while the object is registered
// and is zeroed when it is deleted.
struct PLAT_GDI_OBJECT {
    uint32_t nMagic;
    bool bFont;
    uint32_t nColor;
    int nHeight, nWeight;
    bool bItalic, bUnderline;
    std::string sFace;
};

// The parent receives this record's address as wParam of a WM_CTLCOLOR message and may fill it in;
// a colour left at PLAT_CLR_INVALID counts as not given.
struct PLAT_CTLCOLOR_TYPE {
    uint32_t nText = PLAT_CLR_INVALID;
    uint32_t nBack = PLAT_CLR_INVALID;
    int nMode = OPAQUE;
};

namespace {

constexpr uint32_t kGdiMagic = 0x47444930u;
// Every brush and font not yet deleted. Handles are looked up here before they are read, so a
// deleted or foreign pointer is refused.
std::unordered_set<PLAT_HGDIOBJ> s_GdiObjects;

// Colours keep red in the low byte, so 0x0000FF becomes "#ff0000".
std::string P_CssColor(uint32_t n) {
    char sz[16];
    snprintf(sz, sizeof(sz), "#%02x%02x%02x", n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF);
    return sz;
}

}  // namespace

// Membership is tested before the magic is read, so a pointer that is not in the set is never
// dereferenced.
bool P_PlatIsGdi(PLAT_HGDIOBJ h) { return h && s_GdiObjects.count(h) && h->nMagic == kGdiMagic; }

// The window's own style: background of a top-level window, font and colours of a control.
void P_PlatApplyCss(PLAT_HWND h) {
    GtkWidget* pStyled = h->pGtkWindow ? h->pGtkWindow : h->pInner;
    if (!pStyled) return;
    std::string sCss;
    if (h->pGtkWindow && h->nBackground != PLAT_NO_COLOR) sCss += "window { background-color: " + P_CssColor(h->nBackground) + "; }\n";
    std::string sRules;
    if (P_PlatIsGdi(h->hFont)) {
        const PLAT_GDI_OBJECT& f = *h->hFont;
        std::string sGeneric = (f.sFace.find("Courier") != std::string::npos || f.sFace.find("Terminal") != std::string::npos ||
                                f.sFace.find("Mono") != std::string::npos)
                                   ? "monospace"
                                   : "sans-serif";
        // A negative height is taken as pixels, so -16 gives 16px. A positive height is scaled by
        // four fifths with rounding, so 15 gives (60+2)/5 = 12px. A result of zero or less falls
        // back to 12px.
        int nPixels = f.nHeight < 0 ? -f.nHeight : (f.nHeight * 4 + 2) / 5;
        if (nPixels <= 0) nPixels = 12;
        char sz[256];
        snprintf(sz, sizeof(sz), "font-family: \"%s\", %s; font-size: %dpx; font-weight: %d; font-style: %s; text-decoration-line: %s; ",
                 f.sFace.c_str(), sGeneric.c_str(), nPixels, f.nWeight <= 0 ? 400 : f.nWeight > 900 ? 900 : f.nWeight,
                 f.bItalic ? "italic" : "normal", f.bUnderline ? "underline" : "none");
        sRules += sz;
    }
    if (h->nTextColor != PLAT_NO_COLOR) sRules += "color: " + P_CssColor(h->nTextColor) + "; ";
    std::string sBack;
    if (h->nBackColor != PLAT_NO_COLOR) sBack = "background-color: " + P_CssColor(h->nBackColor) + "; background-image: none; ";
    if (!sRules.empty() || !sBack.empty()) {
        if (GTK_IS_TEXT_VIEW(pStyled))
            sCss += "textview, textview text { " + sRules + sBack + "}\n";
        else
            sCss += "* { " + sRules + sBack + "}\n";
    }
    // A provider is made only once there is something to style. After that it is reloaded even
    // with empty CSS, so colours the parent cleared stop showing.
    if (sCss.empty() && !h->pCss) return;
    if (!h->pCss) {
        h->pCss = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(pStyled), GTK_STYLE_PROVIDER(h->pCss),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // A sunken static is a frame around its label: its background fills the whole box, as the
        // system's brush does, not only the lines of its text.
        if (h->nControl == PLAT_CONTROL_STATIC && h->pWidget && h->pWidget != pStyled && GTK_IS_FRAME(h->pWidget))
            gtk_style_context_add_provider(gtk_widget_get_style_context(h->pWidget), GTK_STYLE_PROVIDER(h->pCss),
                                           GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    gtk_css_provider_load_from_data(h->pCss, sCss.c_str(), -1, nullptr);
}

// Asks the parent for the control's colours.
void P_PlatAskColors(PLAT_HWND h) {
    // Only GTK child controls with a live parent are asked. Other control kinds return without a
    // message.
    if (!P_PlatIsLive(h) || h->nHost != PLAT_HOST_GTK_CHILD || !P_PlatIsLive(h->hParent)) return;
    // An edit that is read-only or disabled asks with WM_CTLCOLORSTATIC, as a static does.
    bool bEditable = h->nControl == PLAT_CONTROL_EDIT && !(h->nStyle & ES_READONLY) && !(h->nStyle & WS_DISABLED);
    uint32_t nMessage = 0;
    switch (h->nControl) {
        case PLAT_CONTROL_EDIT: nMessage = bEditable ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC; break;
        case PLAT_CONTROL_STATIC:
        case PLAT_CONTROL_CHECK:
        case PLAT_CONTROL_RADIO:
        case PLAT_CONTROL_GROUP: nMessage = WM_CTLCOLORSTATIC; break;
        default: return;
    }
    PLAT_CTLCOLOR_TYPE dc;
    PLAT_LRESULT nBrush = G_PlatSendMessage(h->hParent, nMessage, reinterpret_cast<PLAT_WPARAM>(&dc), reinterpret_cast<PLAT_LPARAM>(h));
    // The parent's handler may have destroyed the control, so nothing further is touched in that
    // case.
    if (!P_PlatIsLive(h)) return;
    PLAT_HGDIOBJ hBrush = reinterpret_cast<PLAT_HGDIOBJ>(nBrush);
    // A zero result means the parent gave no colours, and both reset to the defaults. Otherwise
    // the background is the returned brush's colour when it is a brush; failing that, it is the
    // record's background, and only in OPAQUE mode.
    if (!nBrush) {
        h->nTextColor = h->nBackColor = PLAT_NO_COLOR;
    } else {
        h->nTextColor = dc.nText != PLAT_CLR_INVALID ? dc.nText : PLAT_NO_COLOR;
        h->nBackColor = P_PlatIsGdi(hBrush) && !hBrush->bFont ? hBrush->nColor
                        : (dc.nMode == OPAQUE && dc.nBack != PLAT_CLR_INVALID) ? dc.nBack
                                                                                : PLAT_NO_COLOR;
    }
    P_PlatApplyCss(h);
}

void P_PlatAskColorsOfChildren(PLAT_HWND h) {
    // The children are copied first because a parent's handler may create or destroy controls
    // while the list is walked.
    std::vector<PLAT_HWND> aChildren = h->aChildren;
    for (PLAT_HWND c : aChildren) {
        P_PlatAskColors(c);
        if (P_PlatIsLive(c)) P_PlatAskColorsOfChildren(c);
    }
}

PLAT_HBRUSH G_PlatCreateSolidBrush(uint32_t nColor) {
    // Only the low 24 colour bits are kept.
    PLAT_HGDIOBJ h = new PLAT_GDI_OBJECT{kGdiMagic, false, nColor & 0xFFFFFF, 0, 0, false, false, ""};
    s_GdiObjects.insert(h);
    return h;
}

PLAT_HFONT G_PlatCreateFont(int nHeight, int nWeight, bool bItalic, bool bUnderline, const char* szFace) {
    PLAT_HGDIOBJ h = new PLAT_GDI_OBJECT{kGdiMagic, true, 0, nHeight, nWeight, bItalic, bUnderline, szFace ? szFace : ""};
    s_GdiObjects.insert(h);
    return h;
}

bool G_PlatDeleteObject(PLAT_HGDIOBJ hObject) {
    // Windows that still name the font drop the handle before it is freed. The magic is cleared so
    // any copy of the pointer that is left fails the check.
    if (!P_PlatIsGdi(hObject)) return false;
    // Windows still using the font keep their look; they no longer name it.
    for (PLAT_HWND h : P_PlatLiveWindows())
        if (h->hFont == hObject) h->hFont = nullptr;
    s_GdiObjects.erase(hObject);
    hObject->nMagic = 0;
    delete hObject;
    return true;
}

uint32_t G_PlatSetTextColor(PLAT_HDC hDC, uint32_t nColor) {
    if (!hDC) return PLAT_CLR_INVALID;
    uint32_t nOld = hDC->nText;
    hDC->nText = nColor & 0xFFFFFF;
    return nOld;
}

uint32_t G_PlatSetBkColor(PLAT_HDC hDC, uint32_t nColor) {
    if (!hDC) return PLAT_CLR_INVALID;
    uint32_t nOld = hDC->nBack;
    hDC->nBack = nColor & 0xFFFFFF;
    return nOld;
}

int G_PlatSetBkMode(PLAT_HDC hDC, int nMode) {
    // Any mode other than OPAQUE or TRANSPARENT is refused with 0, and the record is left
    // unchanged.
    if (!hDC || (nMode != OPAQUE && nMode != TRANSPARENT)) return 0;
    int nOld = hDC->nMode;
    hDC->nMode = nMode;
    return nOld;
}

bool G_PlatRedrawWindow(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd)) return false;
    // The window and then its whole subtree ask their parents again, and each step first checks
    // that the window still lives, since a parent's handler may destroy it.
    P_PlatAskColors(hWnd);
    if (P_PlatIsLive(hWnd)) P_PlatAskColorsOfChildren(hWnd);
    if (P_PlatIsLive(hWnd) && hWnd->pWidget) gtk_widget_queue_draw(hWnd->pWidget);
    return true;
}

bool G_PlatGetControlColors(PLAT_HWND hWnd, uint32_t* pText, uint32_t* pBack) {
    if (!P_PlatIsLive(hWnd)) return false;
    if (pText) *pText = hWnd->nTextColor;
    if (pBack) *pBack = hWnd->nBackColor;
    return true;
}
