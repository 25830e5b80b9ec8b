// Lines the shell writes into the console's log. Every helper does nothing while there is no console (before
// the managers are made and after they are freed).
#ifndef SHELL_LOG_H
#define SHELL_LOG_H

#include "core/vxc_console.h"
#include "core/vxc_log.h"
#include "game/shell/shell_subsystems.h"

// The console's log, or null.
inline CLog* G_ShellLog() { return g_pConsole ? g_pConsole->GetLog() : nullptr; }

// Prints a text as it stands (lines carry their own "\r\n"); bNotify hands the whole log to its callback.
inline void G_ShellSay(const char* szText, bool bNotify = true) {
    if (CLog* pLog = G_ShellLog()) pLog->Print(szText, bNotify);
}

// Prints with the core library's format tokens.
template <typename... Args>
void G_ShellSayF(const char* szFormat, const Args&... args) {
    if (CLog* pLog = G_ShellLog()) pLog->PrintF(szFormat, args...);
}

#endif
