// The GTK widget the platform made for a window or a control, found as the platform tags it: with the
// handle under "plat-window", in any top-level window.
#ifndef GTK_WIDGET_OF_H
#define GTK_WIDGET_OF_H

#include <gtk/gtk.h>

#include "platform/plat_window.h"
#include "tests/common/gtk_find.h"

namespace gametest {

// The widget at or inside pWidget tagged with the handle; null when none is.
inline GtkWidget* FindTagged(GtkWidget* pWidget, PLAT_HWND h) {
    return vxtest::FindWidget(pWidget, [h](GtkWidget* w) { return g_object_get_data(G_OBJECT(w), "plat-window") == h; });
}

// The widget tagged with the handle in any top-level window; null when none is.
inline GtkWidget* WidgetOf(PLAT_HWND h) {
    GtkWidget* pFound = nullptr;
    GList* pWindows = gtk_window_list_toplevels();
    for (GList* p = pWindows; p && !pFound; p = p->next) pFound = FindTagged(GTK_WIDGET(p->data), h);
    g_list_free(pWindows);
    return pFound;
}

}  // namespace gametest

#endif
