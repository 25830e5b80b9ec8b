// Detached start of another program through posix_spawn.
#include "platform/plat_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>

#include "platform/plat_file.h"

// The starter's own environment is passed unchanged to the started program.
extern char** environ;

bool G_PlatStartDetached(const char* szProgram, const char* szArgument) {
    if (!szProgram || !szProgram[0]) return false;
    std::string sProgram = G_PlatResolvePath(szProgram);
    std::string sArgument = szArgument ? szArgument : "";
    // The program path goes in the first slot; with no argument the second slot is null and ends
    // the list there, so exactly zero or one argument follows. The strings are copied because
    // posix_spawn takes non-const pointers.
    char* aArgs[3] = {sProgram.data(), szArgument ? sArgument.data() : nullptr, nullptr};

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    bool bReady = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
                  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
                  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
    // A new session; signals the starter blocked or ignored are not passed on.
    sigset_t empty;
    sigemptyset(&empty);
    sigset_t all;
    sigfillset(&all);
    // The mask and the defaults set below take effect only because the matching flags are set as
    // well.
    bReady = bReady && posix_spawnattr_setsigmask(&attr, &empty) == 0 &&
             posix_spawnattr_setsigdefault(&attr, &all) == 0 &&
             posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t nPid = 0;
    // posix_spawn, unlike posix_spawnp, does not search PATH, so the resolved path must name the
    // file itself.
    const bool bStarted = bReady && posix_spawn(&nPid, sProgram.c_str(), &actions, &attr, aArgs, environ) == 0;
    // Both objects are released whether or not the start succeeded; the child's pid is dropped.
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return bStarted;
}
