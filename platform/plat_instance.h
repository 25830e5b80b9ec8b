// Single instance: a per-user lock file under $XDG_RUNTIME_DIR and a Unix socket beside it, through which
// a second instance asks the first to bring its window of a class and title forward.
#ifndef PLAT_INSTANCE_H
#define PLAT_INSTANCE_H

#include "core/vxc_api.h"

// 1: this is the first instance (the lock is held for the life of the process and the socket answers
// requests during the message pump); 0: another instance holds the lock (it was asked to bring its window
// forward); -1: no lock could be made (the caller may go on).
VXC_API int G_PlatRegisterInstance(const char* szName, const char* szClass, const char* szTitle);

// The folder the lock and the socket live in (created when missing); empty when there is none.
VXC_API const char* G_PlatGetRuntimeDir();

// Number of requests to bring a window forward that this process has answered (for diagnostics).
VXC_API int G_PlatGetRaiseRequestCount();

#endif
