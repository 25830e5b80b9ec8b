// Starting other programs. A started program runs on its own: it gets one argument, no shell reads the
// command line, its standard streams are /dev/null, it leads a session of its own (so it outlives the
// starter's terminal and process group), and the starter never waits for it.
#ifndef PLAT_PROCESS_H
#define PLAT_PROCESS_H

#include "core/vxc_api.h"

// Starts the program file (Windows-form or POSIX path) with exactly one argument (null: none).
// True when the program was started; false for a null path or a file that cannot be started.
VXC_API bool G_PlatStartDetached(const char* szProgram, const char* szArgument);

#endif
