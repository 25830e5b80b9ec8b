// Finding a GTK widget in a tree of them.
#ifndef VX_TESTS_GTK_FIND_H
#define VX_TESTS_GTK_FIND_H

#include <gtk/gtk.h>

namespace vxtest {

// The first widget at or inside pWidget (depth first, in each container's order of children) that bMatch
// takes; null when it takes none.
template <class MATCH>
GtkWidget* FindWidget(GtkWidget* pWidget, const MATCH& bMatch) {
    if (bMatch(pWidget)) return pWidget;
    GtkWidget* pFound = nullptr;
    if (GTK_IS_CONTAINER(pWidget)) {
        GList* pChildren = gtk_container_get_children(GTK_CONTAINER(pWidget));
        for (GList* p = pChildren; p && !pFound; p = p->next) pFound = FindWidget(GTK_WIDGET(p->data), bMatch);
        g_list_free(pChildren);
    }
    return pFound;
}

}  // namespace vxtest

#endif
