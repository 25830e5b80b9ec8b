// Icons and cursors of window classes: kept per class, put on every top-level window made of the class
// (GTK windows through their icon list and their GDK window's cursor; display windows through the X
// window's _NET_WM_ICON, which takes every size where SDL would take one, and SDL's cursor), and read back
// from the X server for checks. Also the system's icons of message boxes, drawn here.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <gdk/gdkx.h>
#include <cairo.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/plat_dialog.h"
#include "platform/plat_window_impl.h"

namespace {

// Copy refuses any icon or cursor wider or taller than this, so one image holds at most 256 × 256
// × 4 bytes.
constexpr int kMaxImageSide = 256;
// G_PlatSetClassIcons refuses a list longer than this.
constexpr int kMaxIcons = 8;

// Pixels are RGBA, four bytes each, in rows of exactly nWidth × 4 bytes with no padding; Pixbuf,
// SdlCursor and SetNetWmIcon all rely on that layout.
struct IMAGE {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint8_t> rgba;
};

// One record per class. bCursor false means no class cursor, and then SdlCursor and GdkCursorOf
// give null; the two native cursors are built from cursor on first use and cached until
// FreeCursors.
struct CLASS_IMAGES {
    std::vector<IMAGE> aIcons;
    bool bCursor = false;
    IMAGE cursor;
    int nHotX = 0;
    int nHotY = 0;
    SDL_Cursor* pSdlCursor = nullptr;  // made on first use; SDL frees it when its video goes
    GdkCursor* pGdkCursor = nullptr;
};

// Keyed by the class name in lower case (class names compare without regard to case).
std::map<std::string, CLASS_IMAGES> s_Images;

// A null name gives the empty key. Each byte goes through std::tolower, so "Main" and "MAIN" share
// one entry.
std::string Key(const char* szName) {
    std::string s = szName ? szName : "";
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Only looks up; unlike s_Images[...] in the setters, it never adds an entry.
CLASS_IMAGES* Find(const std::string& sClass) {
    auto it = s_Images.find(Key(sClass.c_str()));
    return it == s_Images.end() ? nullptr : &it->second;
}

// On any refusal pOut is left untouched. The copy takes width × height × 4 bytes from pPixels,
// computed in size_t; a 32 × 32 image copies 4096 bytes.
bool Copy(const PLAT_IMAGE_TYPE* pImage, IMAGE* pOut) {
    if (!pImage || !pImage->pPixels || pImage->nWidth < 1 || pImage->nHeight < 1 || pImage->nWidth > kMaxImageSide ||
        pImage->nHeight > kMaxImageSide)
        return false;
    pOut->nWidth = pImage->nWidth;
    pOut->nHeight = pImage->nHeight;
    pOut->rgba.assign(pImage->pPixels, pImage->pPixels + static_cast<size_t>(pImage->nWidth) * pImage->nHeight * 4);
    return true;
}

// The pixbuf's rowstride may be larger than nWidth × 4, so rows are copied one by one. The caller
// owns the returned reference.
GdkPixbuf* Pixbuf(const IMAGE& image) {
    GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.nWidth, image.nHeight);
    if (!p) return nullptr;
    const int nStride = gdk_pixbuf_get_rowstride(p);
    guchar* pDst = gdk_pixbuf_get_pixels(p);
    for (int y = 0; y < image.nHeight; ++y)
        std::memcpy(pDst + static_cast<size_t>(y) * nStride, image.rgba.data() + static_cast<size_t>(y) * image.nWidth * 4,
                    static_cast<size_t>(image.nWidth) * 4);
    return p;
}


// Realizes the widget first, because an unrealized widget has no GdkWindow. Gives false off X11.
bool GdkX11(GtkWidget* pWindow, Display** ppDisplay, Window* pWindowId) {
    if (!pWindow) return false;
    gtk_widget_realize(pWindow);
    GdkWindow* pGdk = gtk_widget_get_window(pWindow);
    if (!pGdk || !GDK_IS_X11_DISPLAY(gdk_window_get_display(pGdk))) return false;
    *ppDisplay = gdk_x11_display_get_xdisplay(gdk_window_get_display(pGdk));
    *pWindowId = gdk_x11_window_get_xid(pGdk);
    return true;
}

// Only top-level hosts have an X window here; a control gives false.
bool WindowX11(PLAT_HWND h, Display** ppDisplay, Window* pWindowId) {
    if (h->nHost == PLAT_HOST_SDL) return P_PlatXWindowOf(h->pSdl, ppDisplay, pWindowId);
    if (h->nHost == PLAT_HOST_GTK_TOP) return GdkX11(h->pGtkWindow, ppDisplay, pWindowId);
    return false;
}

// The icons as the X property: for each, width, height and the pixels as ARGB, one long each.
void SetNetWmIcon(Display* pDisplay, Window window, const std::vector<IMAGE>& aIcons) {
    // An empty list removes the property, so no icons from an earlier call stay on the window.
    const Atom atom = XInternAtom(pDisplay, "_NET_WM_ICON", False);
    if (aIcons.empty()) {
        XDeleteProperty(pDisplay, window, atom);
        XFlush(pDisplay);
        return;
    }
    // Xlib takes format-32 data as an array of long. One 16 × 16 icon gives 2 + 256 = 258 entries.
    std::vector<long> aData;
    for (const IMAGE& image : aIcons) {
        aData.push_back(image.nWidth);
        aData.push_back(image.nHeight);
        // RGBA bytes become one ARGB value: alpha in the top byte, then red, green, blue. For
        // example, bytes 0x10, 0x20, 0x30, 0xFF give 0xFF102030.
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
            const unsigned long n = (static_cast<unsigned long>(image.rgba[i + 3]) << 24) |
                                    (static_cast<unsigned long>(image.rgba[i]) << 16) |
                                    (static_cast<unsigned long>(image.rgba[i + 1]) << 8) | image.rgba[i + 2];
            aData.push_back(static_cast<long>(n));
        }
    }
    // The last argument counts longs, not bytes.
    XChangeProperty(pDisplay, window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(aData.data()), static_cast<int>(aData.size()));
    XFlush(pDisplay);
}

// The surface wraps the class's own pixel buffer and is freed once the cursor is made. A failed
// build is not cached, so the next call tries again.
SDL_Cursor* SdlCursor(CLASS_IMAGES& images) {
    if (!images.bCursor) return nullptr;
    if (images.pSdlCursor) return images.pSdlCursor;
    SDL_Surface* pSurface = SDL_CreateRGBSurfaceWithFormatFrom(images.cursor.rgba.data(), images.cursor.nWidth,
                                                               images.cursor.nHeight, 32, images.cursor.nWidth * 4,
                                                               SDL_PIXELFORMAT_RGBA32);
    if (!pSurface) return nullptr;
    images.pSdlCursor = SDL_CreateColorCursor(pSurface, images.nHotX, images.nHotY);
    SDL_FreeSurface(pSurface);
    return images.pSdlCursor;
}

// Same pattern as SdlCursor: the temporary pixbuf is released after the cursor is made, and only
// the cursor is kept.
GdkCursor* GdkCursorOf(CLASS_IMAGES& images) {
    if (!images.bCursor) return nullptr;
    if (images.pGdkCursor) return images.pGdkCursor;
    GdkPixbuf* pPixbuf = Pixbuf(images.cursor);
    if (!pPixbuf) return nullptr;
    images.pGdkCursor = gdk_cursor_new_from_pixbuf(gdk_display_get_default(), pPixbuf, images.nHotX, images.nHotY);
    g_object_unref(pPixbuf);
    return images.pGdkCursor;
}

// Runs at once or on the window's realize signal, when the GdkWindow exists. The liveness check
// covers a window that went before the signal came.
void OnGtkRealize(GtkWidget* pWidget, gpointer pData) {
    PLAT_HWND h = static_cast<PLAT_HWND>(pData);
    if (!P_PlatIsLive(h)) return;
    CLASS_IMAGES* pImages = Find(h->sClass);
    GdkWindow* pGdk = gtk_widget_get_window(pWidget);
    if (pImages && pGdk) gdk_window_set_cursor(pGdk, GdkCursorOf(*pImages));
}

// True when the pointer is over the top-level window (no other window on top of it at that point).
bool PointerOver(Display* pDisplay, Window window) {
    // XQueryPointer against the root reports in child the root's direct child under the pointer.
    // It returns false when the pointer is on another screen.
    Window root = 0, child = 0;
    int nRootX = 0, nRootY = 0, nX = 0, nY = 0;
    unsigned int nMask = 0;
    if (!XQueryPointer(pDisplay, DefaultRootWindow(pDisplay), &root, &child, &nRootX, &nRootY, &nX, &nY, &nMask))
        return false;
    return child == window;
}

// The SDL cursor is freed only while SDL video runs; otherwise the pointer is just dropped. Both
// pointers are cleared so that the next use rebuilds from the current image.
void FreeCursors(CLASS_IMAGES& images) {
    if (images.pSdlCursor && P_PlatSdlVideoOn()) SDL_FreeCursor(images.pSdlCursor);
    images.pSdlCursor = nullptr;
    if (images.pGdkCursor) g_object_unref(images.pGdkCursor);
    images.pGdkCursor = nullptr;
}

// The message box icons: 32 x 32, as the system's.
constexpr int kMessageIconSide = 32;

// Splits a 0xRRGGBB value into three channels from 0 to 1; for example 0xFF8000 gives 1, 0.502, 0.
void SetRgb(cairo_t* cr, uint32_t nRgb) {
    cairo_set_source_rgb(cr, ((nRgb >> 16) & 0xFF) / 255.0, ((nRgb >> 8) & 0xFF) / 255.0, (nRgb & 0xFF) / 255.0);
}

// A disc filling the icon, a darker rim around it.
void Disc(cairo_t* cr, uint32_t nFill, uint32_t nRim) {
    // Centre 16,16 and radius 14.5. With the 1.5-wide rim, the outer edge reaches 15.25, inside
    // the 32-pixel icon.
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
    SetRgb(cr, nFill);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.5);
    SetRgb(cr, nRim);
    cairo_stroke(cr);
}

// A bar of the given width with round ends, from (x, y0) down to (x, y1); a dot is a bar of no length.
void Bar(cairo_t* cr, double x, double y0, double y1, double fWidth) {
    // Round caps make a zero-length bar (y0 == y1) into a round dot of diameter fWidth.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, fWidth);
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x, y1);
    cairo_stroke(cr);
}

}  // namespace

// nIcon must equal one of the four values exactly; any other bits mixed in make the result null.
GdkPixbuf* P_PlatMessageIcon(uint32_t nIcon) {
    if (nIcon != MB_ICONERROR && nIcon != MB_ICONQUESTION && nIcon != MB_ICONWARNING && nIcon != MB_ICONINFORMATION)
        return nullptr;
    // A new image surface starts fully transparent, so only the drawn shapes show.
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kMessageIconSide, kMessageIconSide);
    cairo_t* cr = cairo_create(pSurface);
    switch (nIcon) {
        case MB_ICONERROR:
            // A red disc with a white cross.
            Disc(cr, 0xE02020, 0x901010);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 4);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // Two strokes from 10.5 to 21.5, symmetric about the centre at 16.
            cairo_move_to(cr, 10.5, 10.5), cairo_line_to(cr, 21.5, 21.5);
            cairo_move_to(cr, 21.5, 10.5), cairo_line_to(cr, 10.5, 21.5);
            cairo_stroke(cr);
            break;
        case MB_ICONQUESTION:
            // A blue disc with a white question mark.
            Disc(cr, 0x2060D0, 0x103880);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 3.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            // In cairo's y-down space, the arc runs from the left of its centre over the top to
            // the lower right (2.25π). The curve then brings it down to 16,19, and the dot sits at
            // 24.
            cairo_arc(cr, 16, 12, 5, M_PI, 2.25 * M_PI);
            cairo_curve_to(cr, 18.5, 16.5, 16, 16.5, 16, 19);
            cairo_stroke(cr);
            Bar(cr, 16, 24, 24, 4);
            break;
        case MB_ICONWARNING:
            // A yellow triangle with a black exclamation mark.
            cairo_move_to(cr, 16, 2);
            cairo_line_to(cr, 30.5, 29);
            cairo_line_to(cr, 1.5, 29);
            cairo_close_path(cr);
            SetRgb(cr, 0xF8D020);
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.5);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            SetRgb(cr, 0x806000);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            Bar(cr, 16, 11, 20, 3.5);
            Bar(cr, 16, 25, 25, 3.5);
            break;
        // Only MB_ICONINFORMATION reaches here, since the check at the top turned every other
        // value away.
        default:
            // A blue disc with a white "i".
            Disc(cr, 0x2060D0, 0x103880);
            cairo_set_source_rgb(cr, 1, 1, 1);
            Bar(cr, 16, 9, 9, 4);
            Bar(cr, 16, 14, 24, 4);
            break;
    }
    // The context is destroyed and the surface flushed before its pixels are read into the pixbuf.
    cairo_destroy(cr);
    cairo_surface_flush(pSurface);
    // The result is a new pixbuf owned by the caller; the surface is no longer needed after this.
    GdkPixbuf* pIcon = gdk_pixbuf_get_from_surface(pSurface, 0, 0, kMessageIconSide, kMessageIconSide);
    cairo_surface_destroy(pSurface);
    return pIcon;
}

// The class must exist and nCount must lie in 0..8; a count of 0 stores an empty list. Every icon
// is copied before anything is stored, so one bad icon leaves the class's previous icons as they
// were. No window is touched here.
bool G_PlatSetClassIcons(const char* szClassName, const PLAT_IMAGE_TYPE* pIcons, int nCount) {
    if (!P_PlatClassExists(szClassName) || nCount < 0 || nCount > kMaxIcons || (nCount > 0 && !pIcons)) return false;
    std::vector<IMAGE> aIcons(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        if (!Copy(&pIcons[i], &aIcons[static_cast<size_t>(i)])) return false;
    // operator[] adds the class's entry when it has none.
    s_Images[Key(szClassName)].aIcons = std::move(aIcons);
    return true;
}

// A null pCursor clears the class cursor. Otherwise the hot spot must lie inside the image: a 32 ×
// 32 cursor accepts 0..31 on each axis. A refused call changes nothing.
bool G_PlatSetClassCursor(const char* szClassName, const PLAT_IMAGE_TYPE* pCursor, int nHotX, int nHotY) {
    if (!P_PlatClassExists(szClassName)) return false;
    IMAGE cursor;
    if (pCursor && (!Copy(pCursor, &cursor) || nHotX < 0 || nHotY < 0 || nHotX >= cursor.nWidth || nHotY >= cursor.nHeight))
        return false;
    CLASS_IMAGES& images = s_Images[Key(szClassName)];
    // The cached native cursors were built from the old image, so they are dropped before it is
    // replaced.
    FreeCursors(images);
    images.bCursor = pCursor != nullptr;
    images.cursor = std::move(cursor);
    images.nHotX = nHotX;
    images.nHotY = nHotY;
    return true;
}

// A class with no entry gets nothing.
void P_PlatApplyClassImages(PLAT_HWND h) {
    CLASS_IMAGES* pImages = Find(h->sClass);
    if (!pImages) return;
    if (h->nHost == PLAT_HOST_SDL) {
        Display* pDisplay = nullptr;
        Window window = 0;
        if (!pImages->aIcons.empty()) {
            // SDL takes one picture; the X property below gives the window manager every size.
            const IMAGE& largest = pImages->aIcons.back();
            SDL_Surface* pSurface = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint8_t*>(largest.rgba.data()), largest.nWidth, largest.nHeight, 32, largest.nWidth * 4,
                SDL_PIXELFORMAT_RGBA32);
            if (pSurface) {
                SDL_SetWindowIcon(h->pSdl, pSurface);
                SDL_FreeSurface(pSurface);
            }
            // The X property is written only when the SDL window is on X11.
            if (P_PlatXWindowOf(h->pSdl, &pDisplay, &window)) SetNetWmIcon(pDisplay, window, pImages->aIcons);
        }
        // SDL keeps one cursor for the whole program, so this sets the cursor shown now.
        if (SDL_Cursor* pCursor = SdlCursor(*pImages)) SDL_SetCursor(pCursor);
        return;
    }
    // Controls and child windows get no icons or cursor.
    if (h->nHost != PLAT_HOST_GTK_TOP || !h->pGtkWindow) return;
    GList* pList = nullptr;
    for (const IMAGE& image : pImages->aIcons)
        if (GdkPixbuf* p = Pixbuf(image)) pList = g_list_append(pList, p);
    if (pList) {
        // GTK takes its own references to the pixbufs, so the list and this function's references
        // are released right after.
        gtk_window_set_icon_list(GTK_WINDOW(h->pGtkWindow), pList);
        g_list_free_full(pList, g_object_unref);
    }
    // The cursor goes on the GdkWindow, which exists only after realize. The signal carries h as
    // its data, so P_PlatDisconnectAll's match by data also removes it.
    if (pImages->bCursor) {
        if (gtk_widget_get_realized(h->pGtkWindow))
            OnGtkRealize(h->pGtkWindow, h);
        else
            g_signal_connect(h->pGtkWindow, "realize", G_CALLBACK(OnGtkRealize), h);
    }
}

// Only SDL windows need this; a GTK window's cursor sits on its GdkWindow, and GDK switches it as
// the pointer crosses.
void P_PlatShowClassCursor(PLAT_HWND h) {
    CLASS_IMAGES* pImages = Find(h->sClass);
    if (pImages && h->nHost == PLAT_HOST_SDL) {
        if (SDL_Cursor* pCursor = SdlCursor(*pImages)) SDL_SetCursor(pCursor);
    }
}

void P_PlatForgetClassImages(const char* szClassName) {
    auto it = s_Images.find(Key(szClassName));
    if (it == s_Images.end()) return;
    FreeCursors(it->second);
    s_Images.erase(it);
}

// Clears each pointer as well, so cursors are rebuilt from the stored images if SDL video starts
// again. GDK cursors stay cached.
void P_PlatDropSdlCursors() {
    for (auto& entry : s_Images) {
        if (entry.second.pSdlCursor) SDL_FreeCursor(entry.second.pSdlCursor);
        entry.second.pSdlCursor = nullptr;
    }
}

// Reads the icons back from the X server. Returns how many well-formed icons the property holds,
// even beyond nMax, but fills only the first nMax sizes. Returns -1 for a gone window, no X
// window, or a failed read.
int G_PlatGetWindowIconSizes(PLAT_HWND hWnd, int* pWidths, int* pHeights, int nMax) {
    if (!P_PlatIsLive(hWnd)) return -1;
    Display* pDisplay = nullptr;
    Window window = 0;
    if (!WindowX11(hWnd, &pDisplay, &window)) return -1;
    // GTK's queued requests are flushed and XSync waits for the server, so a property GTK just set
    // is seen.
    if (hWnd->nHost == PLAT_HOST_GTK_TOP) gdk_display_flush(gdk_display_get_default());
    XSync(pDisplay, False);
    Atom type = None;
    int nFormat = 0;
    unsigned long nItems = 0, nAfter = 0;
    unsigned char* pData = nullptr;
    const Atom atom = XInternAtom(pDisplay, "_NET_WM_ICON", False);
    // The length counts 32-bit units, up to 1 << 20.
    if (XGetWindowProperty(pDisplay, window, atom, 0, 1 << 20, False, XA_CARDINAL, &type, &nFormat, &nItems, &nAfter,
                           &pData) != Success)
        return -1;
    int nCount = 0;
    if (pData && type == XA_CARDINAL && nFormat == 32) {
        const long* p = reinterpret_cast<const long*>(pData);
        unsigned long i = 0;
        // Each icon is a width, a height and width × height pixels; the walk stops at the first
        // bad or truncated entry. For 258 items holding one 16 × 16 icon, i = 0 and 256 ≤ 256
        // counts one icon, then i = 258 ends the loop.
        while (i + 2 <= nItems) {
            const long w = p[i], hgt = p[i + 1];
            if (w <= 0 || hgt <= 0 || static_cast<unsigned long>(w * hgt) > nItems - i - 2) break;
            if (nCount < nMax) {
                if (pWidths) pWidths[nCount] = static_cast<int>(w);
                if (pHeights) pHeights[nCount] = static_cast<int>(hgt);
            }
            ++nCount;
            i += 2 + static_cast<unsigned long>(w * hgt);
        }
    }
    if (pData) XFree(pData);
    return nCount;
}

// Moves the real pointer to x, y in the window and reads the cursor the server shows there through
// XFixes. Returns false without XFixes, or when no try keeps the pointer over the window.
bool G_PlatGetCursorShownAt(PLAT_HWND hWnd, int x, int y, int* pWidth, int* pHeight, int* pHotX, int* pHotY) {
    if (!P_PlatIsLive(hWnd)) return false;
    Display* pDisplay = nullptr;
    Window window = 0;
    if (!WindowX11(hWnd, &pDisplay, &window)) return false;
    int nEvent = 0, nError = 0;
    if (!XFixesQueryExtension(pDisplay, &nEvent, &nError)) return false;
    // Other programs' windows may lie over this one (and move the pointer): the window is raised, and the
    // reading counts only while the pointer is over it, before and after; a few tries.
    for (int nTry = 0; nTry < 10; ++nTry) {
        if (hWnd->nHost == PLAT_HOST_GTK_TOP) gdk_display_flush(gdk_display_get_default());
        XRaiseWindow(pDisplay, window);
        XWarpPointer(pDisplay, None, window, 0, 0, 0, 0, x, y);
        XSync(pDisplay, False);
        // A window takes its class's cursor when the pointer enters it: a display window when SDL reports
        // the entry (done here at once), a GTK window when GDK handles the crossing event.
        if (hWnd->nHost == PLAT_HOST_SDL) {
            P_PlatShowClassCursor(hWnd);
        } else {
            // Runs GTK's loop for about 100 ms (20 rounds of 5 ms), so that GDK handles the
            // crossing and sets the cursor.
            for (int i = 0; i < 20; ++i) {
                gdk_display_sync(gdk_display_get_default());
                while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
                SDL_Delay(5);
            }
            gdk_display_flush(gdk_display_get_default());
        }
        XSync(pDisplay, False);
        // The pointer may have landed on another window lying over this one, so this try does not
        // count.
        if (!PointerOver(pDisplay, window)) continue;
        XFixesCursorImage* pImage = XFixesGetCursorImage(pDisplay);
        if (!pImage) return false;
        // Checked again after the read: the image counts only if the pointer stayed over the
        // window the whole time; otherwise the loop tries again.
        const bool bStill = PointerOver(pDisplay, window);
        if (bStill) {
            if (pWidth) *pWidth = pImage->width;
            if (pHeight) *pHeight = pImage->height;
            if (pHotX) *pHotX = pImage->xhot;
            if (pHotY) *pHotY = pImage->yhot;
        }
        XFree(pImage);
        if (bStill) return true;
    }
    return false;
}
