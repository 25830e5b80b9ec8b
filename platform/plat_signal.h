// Stop requests from outside (SIGTERM, SIGINT) as the window system's close request: the signal only
// wakes the message loop, which then posts WM_CLOSE to the chosen window on the main thread, so the
// program ends through its normal close path.
#ifndef PLAT_SIGNAL_H
#define PLAT_SIGNAL_H

#include "core/vxc_api.h"
#include "platform/plat_message.h"

// Catches SIGTERM and SIGINT from now on; a request that comes before a window is named waits for it.
// False when the wake-up channel cannot be made.
VXC_API bool G_PlatCatchTermSignals();
// Names the window that receives WM_CLOSE for a stop request (catching the signals when that is not done
// yet; a waiting request is posted at once); null puts the default actions back.
VXC_API bool G_PlatCloseOnTermSignals(PLAT_HWND hWnd);

#endif
