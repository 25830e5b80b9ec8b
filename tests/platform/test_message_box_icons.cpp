// Message boxes show the system's icon of their kind left of their text: the error (hand) icon red, the
// warning (exclamation) icon yellow, the information (asterisk) and question icons blue and unlike each
// other; a box of no kind shows none. Each box is read while it is open, as the toolkit shows it under the
// virtual display, and answered; each leaves a picture of itself in the build folder
// ("message_box_<kind>.png").
#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/plat_dialog.h"
#include "platform/plat_window.h"
#include "tests/common/gtk_find.h"

namespace {

enum HUE { HUE_NONE, HUE_RED, HUE_YELLOW, HUE_BLUE };

struct ICON_CASE {
    const char* szKind;
    uint32_t nType;
    HUE nHue;  // the colour most of the icon's coloured pixels have; HUE_NONE: no icon
};

const ICON_CASE kCases[] = {
    {"error", MB_ICONERROR, HUE_RED},
    {"hand", MB_ICONHAND, HUE_RED},
    {"warning", MB_ICONWARNING, HUE_YELLOW},
    {"exclamation", MB_ICONEXCLAMATION, HUE_YELLOW},
    {"information", MB_ICONINFORMATION, HUE_BLUE},
    {"asterisk", MB_ICONASTERISK, HUE_BLUE},
    {"question", MB_ICONQUESTION, HUE_BLUE},
    {"plain", 0, HUE_NONE},
};

// What was seen of the open box.
struct SEEN_TYPE {
    bool bOpen = false;   // the box was found shown
    bool bIcon = false;   // it shows a picture
    bool bLeftOfText = false;
    int nWidth = 0, nHeight = 0;
    int aHues[4] = {};  // the picture's pixels by hue
    std::vector<uint8_t> aPixels;
    std::string sTitle;
    int nTries = 0, nShownTicks = 0;
};

HUE HueOf(const guchar* p) {
    if (p[3] < 128) return HUE_NONE;
    const int r = p[0], g = p[1], b = p[2];
    if (r > 170 && g < 90 && b < 90) return HUE_RED;
    if (r > 190 && g > 150 && b < 100) return HUE_YELLOW;
    if (b > 150 && r < 110) return HUE_BLUE;
    return HUE_NONE;
}

// A widget of the type at or inside pWidget that is on the screen.
GtkWidget* FindOfType(GtkWidget* pWidget, GType nType) {
    return vxtest::FindWidget(pWidget, [nType](GtkWidget* w) { return G_TYPE_CHECK_INSTANCE_TYPE(w, nType) && gtk_widget_get_mapped(w); });
}

std::string BuildFolder() {
    std::error_code e;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::string(".") : exe.parent_path().parent_path().string();
}

// Reads the open message box titled as asked once it is shown, leaves its picture and answers it.
gboolean ReadBox(gpointer p) {
    SEEN_TYPE* pSeen = static_cast<SEEN_TYPE*>(p);
    GtkWidget* pBox = nullptr;
    GList* pWindows = gtk_window_list_toplevels();
    for (GList* w = pWindows; w; w = w->next)
        if (GTK_IS_MESSAGE_DIALOG(w->data) && pSeen->sTitle == gtk_window_get_title(GTK_WINDOW(w->data)))
            pBox = GTK_WIDGET(w->data);
    g_list_free(pWindows);
    if (!pBox || !gtk_widget_get_mapped(pBox)) return ++pSeen->nTries < 400 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    if (++pSeen->nShownTicks < 4) return G_SOURCE_CONTINUE;  // drawn once before its picture is taken
    pSeen->bOpen = true;
    GtkWidget* pImage = FindOfType(pBox, GTK_TYPE_IMAGE);
    GtkWidget* pText = FindOfType(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(pBox)), GTK_TYPE_LABEL);
    if (pImage && gtk_image_get_storage_type(GTK_IMAGE(pImage)) == GTK_IMAGE_PIXBUF) {
        GdkPixbuf* pIcon = gtk_image_get_pixbuf(GTK_IMAGE(pImage));
        pSeen->bIcon = true;
        pSeen->nWidth = gdk_pixbuf_get_width(pIcon);
        pSeen->nHeight = gdk_pixbuf_get_height(pIcon);
        const int nStride = gdk_pixbuf_get_rowstride(pIcon), nChannels = gdk_pixbuf_get_n_channels(pIcon);
        const guchar* pPixels = gdk_pixbuf_get_pixels(pIcon);
        for (int y = 0; y < pSeen->nHeight && nChannels == 4; ++y)
            for (int x = 0; x < pSeen->nWidth; ++x) {
                const guchar* px = pPixels + y * nStride + x * nChannels;
                ++pSeen->aHues[HueOf(px)];
                pSeen->aPixels.insert(pSeen->aPixels.end(), px, px + 4);
            }
        int nImageRight = 0, nTextLeft = 0, y = 0;
        if (pText && gtk_widget_translate_coordinates(pImage, pBox, gtk_widget_get_allocated_width(pImage), 0, &nImageRight, &y) &&
            gtk_widget_translate_coordinates(pText, pBox, 0, 0, &nTextLeft, &y))
            pSeen->bLeftOfText = nImageRight <= nTextLeft;
    }
    const int w = gtk_widget_get_allocated_width(pBox), h = gtk_widget_get_allocated_height(pBox);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(pSurface);
    gtk_widget_draw(pBox, cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(pSurface, (BuildFolder() + "/message_box_" + pSeen->sTitle + ".png").c_str());
    cairo_surface_destroy(pSurface);
    gtk_dialog_response(GTK_DIALOG(pBox), IDOK);
    return G_SOURCE_REMOVE;
}

// The box of the case, shown for real and read while open.
SEEN_TYPE Show(const ICON_CASE& c) {
    SEEN_TYPE seen;
    seen.sTitle = c.szKind;
    g_timeout_add(25, ReadBox, &seen);
    EXPECT_EQ(G_PlatMessageBox(nullptr, "Text of the box.", c.szKind, MB_OK | c.nType), IDOK);
    return seen;
}

}  // namespace

TEST(MessageBoxIcons, EachKindShowsTheSystemsIconLeftOfItsText) {
    std::vector<std::vector<uint8_t>> aBlueIcons;
    for (const ICON_CASE& c : kCases) {
        SCOPED_TRACE(c.szKind);
        const SEEN_TYPE seen = Show(c);
        ASSERT_TRUE(seen.bOpen) << "the box never showed";
        EXPECT_EQ(seen.bIcon, c.nHue != HUE_NONE);
        if (!seen.bIcon) continue;
        EXPECT_EQ(seen.nWidth, 32);
        EXPECT_EQ(seen.nHeight, 32);
        EXPECT_TRUE(seen.bLeftOfText);
        int nMost = HUE_RED;
        for (int n : {HUE_YELLOW, HUE_BLUE})
            if (seen.aHues[n] > seen.aHues[nMost]) nMost = n;
        EXPECT_EQ(nMost, c.nHue) << "red " << seen.aHues[HUE_RED] << ", yellow " << seen.aHues[HUE_YELLOW] << ", blue "
                                 << seen.aHues[HUE_BLUE];
        EXPECT_GT(seen.aHues[c.nHue], 200) << "too little of the icon's colour";
        if (c.nHue == HUE_BLUE) aBlueIcons.push_back(seen.aPixels);
    }
    // Information, asterisk (the same kind) and question: the question icon is another picture.
    ASSERT_EQ(aBlueIcons.size(), 3u);
    EXPECT_EQ(aBlueIcons[0], aBlueIcons[1]);
    EXPECT_NE(aBlueIcons[0], aBlueIcons[2]);
}
