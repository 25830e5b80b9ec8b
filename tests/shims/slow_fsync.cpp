// A disk that takes its time: preloaded into a program a test starts (LD_PRELOAD), every fsync and
// fdatasync waits SLOW_FSYNC_MS milliseconds before it flushes. Only system calls: the program may call
// them from a signal handler (its crash path does).
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

long s_nDelayMs = -1;

void Wait() {
    if (s_nDelayMs < 0) {
        const char* sz = getenv("SLOW_FSYNC_MS");  // read once, before any signal handler can run it
        s_nDelayMs = sz ? atol(sz) : 0;
    }
    timespec left = {s_nDelayMs / 1000, (s_nDelayMs % 1000) * 1000000L};
    const int nSaved = errno;
    while (syscall(SYS_nanosleep, &left, &left) != 0 && errno == EINTR) {
    }
    errno = nSaved;
}

__attribute__((constructor)) void ReadDelay() {
    const char* sz = getenv("SLOW_FSYNC_MS");
    s_nDelayMs = sz ? atol(sz) : 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int nFd) {
    Wait();
    return static_cast<int>(syscall(SYS_fsync, nFd));
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int nFd) {
    Wait();
    return static_cast<int>(syscall(SYS_fdatasync, nFd));
}
