// A disk that takes its time: preloaded into a program a test starts (LD_PRELOAD), every fsync and
// fdatasync waits SLOW_FSYNC_MS milliseconds before it flushes; with SLOW_FSYNC_ONLY, only those of files
// whose path holds that text, and with SLOW_FSYNC_ONLY=/ only those of folders (a save's last flush, of the
// folder that got its file); with SLOW_FSYNC_FROM, only while that file exists (a disk that turns slow
// when a test or a person says so). Only system calls: the program may call them from a signal handler
// (its crash path does).
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

long s_nDelayMs = 0;
const char* s_szOnly = nullptr;
const char* s_szFrom = nullptr;

// True when the open file's path holds the text (a path that cannot be read does not).
bool PathHolds(int nFd, const char* szText) {
    char szLink[32] = "/proc/self/fd/";
    char* p = szLink + 14;
    char aDigits[12];
    int n = 0;
    unsigned u = static_cast<unsigned>(nFd);
    do {
        aDigits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u > 0);
    while (n > 0) *p++ = aDigits[--n];
    *p = '\0';
    char szPath[4096];
    const long nLength = syscall(SYS_readlink, szLink, szPath, sizeof(szPath) - 1);
    if (nLength <= 0) return false;
    szPath[nLength] = '\0';
    for (const char* q = szPath; *q; ++q) {
        size_t i = 0;
        while (szText[i] && q[i] == szText[i]) ++i;
        if (!szText[i]) return true;
    }
    return false;
}

bool IsFolder(int nFd) {
    struct stat st;
    return syscall(SYS_fstat, nFd, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Slow(int nFd) {
    struct stat st;
    if (s_szFrom && syscall(SYS_stat, s_szFrom, &st) != 0) return false;
    if (!s_szOnly) return true;
    if (s_szOnly[0] == '/' && !s_szOnly[1]) return IsFolder(nFd);
    return PathHolds(nFd, s_szOnly);
}

void Wait(int nFd) {
    if (s_nDelayMs <= 0 || !Slow(nFd)) return;
    timespec left = {s_nDelayMs / 1000, (s_nDelayMs % 1000) * 1000000L};
    const int nSaved = errno;
    while (syscall(SYS_nanosleep, &left, &left) != 0 && errno == EINTR) {
    }
    errno = nSaved;
}

// Read once, before any signal handler can come here.
__attribute__((constructor)) void ReadDelay() {
    const char* sz = getenv("SLOW_FSYNC_MS");
    s_nDelayMs = sz ? atol(sz) : 0;
    s_szOnly = getenv("SLOW_FSYNC_ONLY");
    if (s_szOnly && !*s_szOnly) s_szOnly = nullptr;
    s_szFrom = getenv("SLOW_FSYNC_FROM");
    if (s_szFrom && !*s_szFrom) s_szFrom = nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int fsync(int nFd) {
    Wait(nFd);
    return static_cast<int>(syscall(SYS_fsync, nFd));
}

extern "C" __attribute__((visibility("default"))) int fdatasync(int nFd) {
    Wait(nFd);
    return static_cast<int>(syscall(SYS_fdatasync, nFd));
}
