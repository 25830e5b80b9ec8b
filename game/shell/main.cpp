// Program entry: starts the libraries, runs the main window's turns and shuts down in reverse order.
#include <cstdio>

#include "core/vxc_init.h"
#include "engine/vx_init.h"
#include "platform/plat_glwindow.h"

int main() {
    VXC_INIT_TYPE init = {};
    if (!G_VXCInit(&init)) {
        fprintf(stderr, "Unable to start the core library.\n");
        return 1;
    }
    if (!G_VXInit()) {
        fprintf(stderr, "Unable to start the engine library.\n");
        G_VXCShutdown();
        return 1;
    }
    PLAT_GLWINDOW* pWindow = G_PlatCreateGLWindow("Somnara (Demo)", 800, 600);
    if (!pWindow) {
        fprintf(stderr, "Creating display... failed.\n");
    } else {
        while (G_PlatPumpGLWindow(pWindow)) G_PlatPresentGLWindow(pWindow, 0.10f, 0.12f, 0.25f);
        G_PlatDestroyGLWindow(pWindow);
    }
    G_VXShutdown();
    G_VXCShutdown();
    return pWindow ? 0 : 1;
}
