/*
 * Shows RGB pictures in static picture controls by replacing their GTK image's pixbuf, and reads
 * back the size of what is shown. Both calls go through P_ImageOf, which accepts only a live
 * static control of the SS_BITMAP kind whose inner widget is a GtkImage.
 */
#include "platform/plat_image.h"

#include <cstring>

#include "platform/plat_window_impl.h"

namespace {

// The static picture control's image widget, or null.
GtkImage* P_ImageOf(PLAT_HWND hWnd) {
    if (!P_PlatIsLive(hWnd) || hWnd->nControl != PLAT_CONTROL_STATIC || (hWnd->nStyle & 0x1F) != SS_BITMAP) return nullptr;
    return hWnd->pInner && GTK_IS_IMAGE(hWnd->pInner) ? GTK_IMAGE(hWnd->pInner) : nullptr;
}

}  // namespace

bool G_PlatSetStaticImage(PLAT_HWND hWnd, int nWidth, int nHeight, const uint8_t* pRgb) {
    GtkImage* pImage = P_ImageOf(hWnd);
    if (!pImage || !pRgb || nWidth < 1 || nHeight < 1 || nWidth > 4096 || nHeight > 4096) return false;
    GdkPixbuf* pPixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, nWidth, nHeight);
    if (!pPixbuf) return false;
    // Pixbuf rows may be padded past nWidth*3 bytes, so each tightly packed source row is copied
    // to its own rowstride offset. For nWidth 5 that is 15 source bytes per row.
    const int nStride = gdk_pixbuf_get_rowstride(pPixbuf);
    guchar* pPixels = gdk_pixbuf_get_pixels(pPixbuf);
    for (int y = 0; y < nHeight; ++y)
        memcpy(pPixels + static_cast<size_t>(y) * nStride, pRgb + static_cast<size_t>(y) * nWidth * 3, static_cast<size_t>(nWidth) * 3);
    gtk_image_set_from_pixbuf(pImage, pPixbuf);
    g_object_unref(pPixbuf);
    return true;
}

bool G_PlatGetStaticImageSize(PLAT_HWND hWnd, int* pWidth, int* pHeight) {
    GtkImage* pImage = P_ImageOf(hWnd);
    if (!pImage) return false;
    // An image holding nothing, or anything but a pixbuf, reports 0 x 0 and the call still
    // succeeds.
    GdkPixbuf* pPixbuf = gtk_image_get_storage_type(pImage) == GTK_IMAGE_PIXBUF ? gtk_image_get_pixbuf(pImage) : nullptr;
    if (pWidth) *pWidth = pPixbuf ? gdk_pixbuf_get_width(pPixbuf) : 0;
    if (pHeight) *pHeight = pPixbuf ? gdk_pixbuf_get_height(pPixbuf) : 0;
    return true;
}
