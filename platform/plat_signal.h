// Stop requests from outside (SIGTERM, SIGINT) as the window system's close request: the signal only
// wakes the message loop, which then posts WM_CLOSE to the chosen window on the main thread, so the
// program ends through its normal close path.
//
// A stop request ends the program also when the message loop never comes to read it: a main thread held
// in a wait that nothing answers (a window system that never sends the event waited for) takes no more
// CPU time, and once it has been so for PLAT_STOP_HELD_MS after a request the program says its last word
// (G_PlatSetStopOverdueCallback; it too gets PLAT_STOP_HELD_MS at most) and ends with the exit code 128 +
// the signal's number. A main thread that works on (a long load) is left to reach the loop, and so is one
// inside a save, up to the sync of the folder that got its file (plat_saves.h: it waits on the disk, which
// answers), while its saves go on: saves that made no step (a file begun, put in place or ended) for 60 s
// count as held, so one file whose writing or flush takes longer is cut. The temporary files of saves
// still under way when the program ends here are removed. Once the crash
// path has begun (G_PlatBeginCrashPath) the watch stands down: that path alone ends the process.
#ifndef PLAT_SIGNAL_H
#define PLAT_SIGNAL_H

#include "core/vxc_api.h"
#include "platform/plat_message.h"

constexpr unsigned PLAT_STOP_HELD_MS = 5000;

// Catches SIGTERM and SIGINT from now on; a request that comes before a window is named waits for it.
// False when the wake-up channel cannot be made.
VXC_API bool G_PlatCatchTermSignals();
// Names the window that receives WM_CLOSE for a stop request (catching the signals when that is not done
// yet; a waiting request is posted at once); null puts the default actions back.
VXC_API bool G_PlatCloseOnTermSignals(PLAT_HWND hWnd);

// What the program does before a stop request its message loop never read ends it: saving what it must,
// on another thread than the held main thread (which may come back meanwhile) and without any
// window-system call; it claims the session's saves (G_PlatClaimExitSaves) like any way out. Null: nothing. Setting
// it waits while that last word is being said (the program then ends there), so the program's own
// shut-down, which clears it before it saves, never saves at the same time.
typedef void (*PLAT_STOP_OVERDUE_CALLBACK)();
VXC_API void G_PlatSetStopOverdueCallback(PLAT_STOP_OVERDUE_CALLBACK pfnCallback);

#endif
