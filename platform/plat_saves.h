// Saves under way and the ways out of the program.
//
// A save under way is a temporary file of this process that has not yet replaced its file nor been
// discarded (G_PlatTempFileName to G_PlatReplaceFile or G_PlatDiscardFile, and the settings store's own),
// and one whose file was put in place while it waits for its folder to reach the disk. A thread inside
// one waits on the disk, not on something that never comes: the stop-request watch lets it finish, and a
// process that ends by another way first removes what such a save left.
//
// The ways out (the program's own shut-down, a lost display, the watch's last word for a main thread
// held outside its message loop, the crash path) save the session's settings and its log once between
// them: the first to come owns the saves, the others do not save again. Once the crash path has begun it
// alone ends the process: a way out that came before it and is done with its saves stays where it would
// have ended the process (G_PlatEndExitSaves, G_PlatStayForTheCrashPath). Everything here is safe in a
// signal handler (atomics and system calls only).
#ifndef PLAT_SAVES_H
#define PLAT_SAVES_H

#include <cstdint>

#include "core/vxc_api.h"

// ----- Saves under way -----

// A save begins writing the temporary file (a POSIX path), and ends (replaced, discarded or given up).
VXC_API void G_PlatSaveBegins(const char* szTempPath);
VXC_API void G_PlatSaveEnds(const char* szTempPath);
// The save's temporary file was renamed into place; the save goes on (its folder's sync) until it ends.
VXC_API void G_PlatSavePlaced(const char* szTempPath);
// How many saves are under way now: temporary files that were begun, not ended, and exist or were put in
// place.
VXC_API int G_PlatSavesUnderWay();
// Counts every beginning, placing and end: a change tells that saves went on meanwhile.
VXC_API uint32_t G_PlatSaveSteps();
// Removes the temporary files of the saves under way (the process ends without them); their count. A file
// already in place stays.
VXC_API int G_PlatRemoveUnfinishedSaves();

// ----- Ways out -----

enum PLAT_EXIT_WAY_ENUM {
    PLAT_EXIT_SHUTDOWN = 1,       // the program's own shut-down
    PLAT_EXIT_DISPLAY_LOST = 2,   // the display connection is gone
    PLAT_EXIT_STOP_OVERDUE = 3,   // a stop request the message loop never read (plat_signal.h)
    PLAT_EXIT_CRASH = 4,          // the crash path after a fatal signal
};

// Claims the session's saves for a way out. True for the first: it saves, then calls G_PlatEndExitSaves.
// A later one gets false once the first one's saves ended or nWaitMs passed; it does not wait when the
// saves are its own thread's (a way out that began inside them, as a fault in the shut-down's save). Once
// the crash path has begun, any other way out stays here until that path ends the process, and so does
// one that ends its saves then (G_PlatEndExitSaves on another thread than the crash path's).
VXC_API bool G_PlatClaimExitSaves(int nWay, uint32_t nWaitMs);
VXC_API void G_PlatEndExitSaves();
// Called by a way out just before it ends the process (returns from the program, _exit): when the crash
// path has begun on another thread, the caller stays here until that path ends the process. A run of the
// program (G_PlatOpenExitSaves) also makes the process's exit handlers call it.
VXC_API void G_PlatStayForTheCrashPath();
// The way out that owns the saves (0: none yet), and whether its saves ended.
VXC_API int G_PlatExitSavesOwner();
VXC_API bool G_PlatExitSavesDone();
// A run of the program begins (its entry function): no way out has come yet.
VXC_API void G_PlatOpenExitSaves();

// The crash path begins on the calling thread: SIGTERM and SIGINT are blocked on it, and the stop-request
// watch stands down for good (a stop request then ends nothing; the crash path ends the process).
VXC_API void G_PlatBeginCrashPath();
VXC_API bool G_PlatCrashPathBegun();
// Keeps the calling thread here until the process ends (a way out that came after the crash path).
[[noreturn]] VXC_API void G_PlatWaitForTheEnd();

#endif
