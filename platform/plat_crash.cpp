// Crash-path helpers: system calls on prepared buffers only (see the header).
#include "platform/plat_crash.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

extern char** environ;

namespace {

// The temporary name is the path plus ".<pid>-0.tmp"; the 32 extra bytes hold that suffix, since a
// 64-bit pid has at most 20 digits.
constexpr size_t kPathMax = 4096;

// Loops until all n bytes are written, moving past partial writes and retrying on EINTR; an error
// or a write of zero bytes gives false.
bool P_WriteAllFd(int nFd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t nDone = write(nFd, p, n);
        if (nDone < 0 && errno == EINTR) continue;
        if (nDone <= 0) return false;
        p += nDone;
        n -= static_cast<size_t>(nDone);
    }
    return true;
}

// The reason of a system error, as a fixed text (no locale, no buffer).
const char* P_Reason(int nErr) {
    // strerrordesc_np gives the description without locale lookup or a caller buffer, and null for
    // an unknown number.
    const char* sz = strerrordesc_np(nErr);
    return sz ? sz : "unknown error";
}

}  // namespace

size_t G_PlatCrashAppend(char* szBuffer, size_t nSize, const char* szText) {
    if (!szBuffer || nSize == 0) return 0;
    // strnlen stops at nSize - 1, so an unterminated buffer counts as full; the loop keeps one
    // byte for the terminator. Example: nSize 8, "abc" plus "defgh" gives "abcdefg" and returns 7.
    size_t n = strnlen(szBuffer, nSize - 1);
    for (const char* p = szText; p && *p && n + 1 < nSize; ++p) szBuffer[n++] = *p;
    szBuffer[n] = '\0';
    return n;
}

size_t G_PlatCrashAppendNumber(char* szBuffer, size_t nSize, unsigned long long n) {
    // Digits are written right to left; 24 bytes hold the 20 digits of the largest 64-bit value.
    // The do-while makes 0 give "0"; 305 gives '5', '0', '3', read as "305".
    char aDigits[24];
    size_t nAt = sizeof(aDigits) - 1;
    aDigits[nAt] = '\0';
    do {
        aDigits[--nAt] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return G_PlatCrashAppend(szBuffer, nSize, aDigits + nAt);
}

void G_PlatCrashSay(const char* szText) {
    if (szText) P_WriteAllFd(STDERR_FILENO, szText, strlen(szText));
}

bool G_PlatCrashMakeDir(const char* szPath) {
    if (!szPath || !*szPath) return false;
    // An existing entry of that name is accepted here; the stat then rejects it when it is not a
    // folder.
    if (mkdir(szPath, 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    return stat(szPath, &st) == 0 && S_ISDIR(st.st_mode);
}

bool G_PlatCrashSaveFile(const char* szPath, const void* pData, size_t nSize) {
    // Null data is allowed only with size 0, which saves an empty file.
    if (!szPath || !*szPath || (!pData && nSize > 0)) return false;
    char szTemp[kPathMax + 32] = {};
    G_PlatCrashAppend(szTemp, sizeof(szTemp), szPath);
    G_PlatCrashAppend(szTemp, sizeof(szTemp), ".");
    G_PlatCrashAppendNumber(szTemp, sizeof(szTemp), static_cast<unsigned long long>(getpid()));
    G_PlatCrashAppend(szTemp, sizeof(szTemp), "-0.tmp");
    int nErr = 0;
    const int nFd = open(szTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (nFd < 0) {
        nErr = errno;
    } else {
        // fsync before the rename, so the new name never stands for unflushed data; EIO covers a
        // failed write that left errno at 0.
        if (!P_WriteAllFd(nFd, static_cast<const char*>(pData), nSize) || fsync(nFd) != 0) nErr = errno ? errno : EIO;
        struct stat st;
        // The existing file's permission bits go to the temporary file, so replacing it keeps its
        // mode; a new file keeps the 0600 of the open.
        if (nErr == 0 && stat(szPath, &st) == 0 && S_ISREG(st.st_mode)) fchmod(nFd, st.st_mode & 07777);
        if (close(nFd) != 0 && nErr == 0) nErr = errno;
        if (nErr == 0 && rename(szTemp, szPath) != 0) nErr = errno;
        // Any failure, including a failed close or rename, removes the temporary file.
        if (nErr != 0) unlink(szTemp);
    }
    if (nErr == 0) return true;
    G_PlatCrashSay("Cannot save \"");
    G_PlatCrashSay(szPath);
    G_PlatCrashSay("\" (");
    G_PlatCrashSay(P_Reason(nErr));
    G_PlatCrashSay("); the previous file is kept.\n");
    return false;
}

long G_PlatCrashReadFile(const char* szPath, void* pOut, size_t nMax, bool* pLonger) {
    if (pLonger) *pLonger = false;
    if (!szPath || (!pOut && nMax > 0)) return -1;
    const int nFd = open(szPath, O_RDONLY | O_CLOEXEC);
    if (nFd < 0) return -1;
    size_t nDone = 0;
    bool bFailed = false;
    while (nDone < nMax) {
        const ssize_t n = read(nFd, static_cast<char*>(pOut) + nDone, nMax - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) bFailed = true;
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    // One more byte is read only when the buffer was filled; a byte there means the file is
    // longer.
    if (!bFailed && nDone == nMax && pLonger) {
        char c = 0;
        ssize_t n;
        while ((n = read(nFd, &c, 1)) < 0 && errno == EINTR) {
        }
        *pLonger = n > 0;
    }
    close(nFd);
    return bFailed ? -1 : static_cast<long>(nDone);
}

size_t G_PlatCrashCopyMemory(const void* pFrom, void* pTo, size_t nSize) {
    if (!pFrom || !pTo || nSize == 0) return 0;
    iovec local = {pTo, nSize};
    iovec remote = {const_cast<void*>(pFrom), nSize};
    // The kernel copies from this process's own pid, so an unmapped range ends the copy or fails
    // it instead of raising SIGSEGV; a failure counts as 0 bytes.
    const long n = syscall(SYS_process_vm_readv, static_cast<long>(getpid()), &local, 1L, &remote, 1L, 0L);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

namespace {

struct START_TYPE {
    const char* szProgram;
    char* const* aArgs;
    int nHandFd;
    // The child writes this through the memory it shares with the caller, which reads it once
    // clone returns.
    volatile int nExecError;  // set by the child when the program could not be run
};

constexpr int kHandedFd = 3;

// The started child until it runs the program: it shares this process's memory and runs on a stack of its
// own, so it makes system calls only.
int P_StartChild(void* pData) {
    START_TYPE* pStart = static_cast<START_TYPE*>(pData);
    // The signal mask of the handler that got here would outlive the program's start.
    sigset_t empty;
    sigemptyset(&empty);
    syscall(SYS_rt_sigprocmask, SIG_SETMASK, &empty, nullptr, sizeof(long));
    // A session of its own detaches the program from this process's terminal and process group.
    syscall(SYS_setsid);
    // Input and output go to /dev/null; standard error stays, so the program's messages still
    // reach where this process's do.
    const long nNull = syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDWR, 0);
    if (nNull >= 0) {
        syscall(SYS_dup2, nNull, 0);
        syscall(SYS_dup2, nNull, 1);
        // Closed only above 2, so a /dev/null that landed on 0 to 2 is not closed again.
        if (nNull > 2) syscall(SYS_close, nNull);
    }
    unsigned int nFirstClosed = kHandedFd;
    if (pStart->nHandFd >= 0) {
        // dup2 onto itself would keep the close-on-exec flag.
        if (pStart->nHandFd == kHandedFd)
            syscall(SYS_fcntl, kHandedFd, F_SETFD, 0);
        else
            syscall(SYS_dup2, pStart->nHandFd, kHandedFd);
        nFirstClosed = kHandedFd + 1;
    }
    // Closes every descriptor from nFirstClosed up, so the program inherits only 0 to 2, plus 3
    // when one was handed.
    syscall(SYS_close_range, nFirstClosed, ~0U, 0U);
    // execve returns only on failure; the error is left for the caller before the child ends with
    // 127.
    const long nResult = syscall(SYS_execve, pStart->szProgram, pStart->aArgs, environ);
    pStart->nExecError = nResult < 0 ? errno : EINVAL;
    syscall(SYS_exit, 127);
    return 127;
}

// A static stack, so starting needs no allocation; clone takes its top end because the stack grows
// downwards.
alignas(64) char s_aStartStack[64 * 1024];

int64_t P_NowMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic milliseconds, so a change of the wall clock does not move the bound. Example: 12 s
    // and 345678901 ns give 12345.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool G_PlatCrashStart(const char* szProgram, char* const* aArgs, int nHandFd) {
    if (!szProgram || !*szProgram || !aArgs) return false;
    // As posix_spawn does it, without its allocations: the child borrows this memory until it runs the
    // program (the caller waits until then) and tells a failed start through the record.
    static START_TYPE s_Start;
    s_Start.szProgram = szProgram;
    s_Start.aArgs = aArgs;
    s_Start.nHandFd = nHandFd;
    s_Start.nExecError = 0;
    // CLONE_VFORK suspends the caller until the child runs the program or exits, so nExecError is
    // final when read below.
    const int nPid = clone(P_StartChild, s_aStartStack + sizeof(s_aStartStack), CLONE_VM | CLONE_VFORK | SIGCHLD, &s_Start);
    return nPid > 0 && s_Start.nExecError == 0;
}

int G_PlatCrashMakeMemoryFile(const char* szName) {
    // MFD_CLOEXEC keeps it from other programs; G_PlatCrashStart hands it on by placing it on
    // descriptor 3 without that flag.
    return static_cast<int>(syscall(SYS_memfd_create, szName ? szName : "crash", MFD_CLOEXEC));
}

bool G_PlatCrashFillMemoryFile(int nFd, const void* pData, size_t nSize) {
    if (nFd < 0 || (!pData && nSize > 0)) return false;
    // Truncating and rewinding make a second fill replace the earlier content instead of following
    // it.
    if (ftruncate(nFd, 0) != 0 || lseek(nFd, 0, SEEK_SET) != 0) return false;
    return P_WriteAllFd(nFd, static_cast<const char*>(pData), nSize);
}

bool G_PlatCrashRemoveUnlocked(const char* szPath, const char* szLockPath) {
    if (!szPath || !*szPath || !szLockPath || !*szLockPath) return false;
    const int nLock = open(szLockPath, O_RDONLY | O_CLOEXEC);
    if (nLock < 0) return false;
    bool bGone = false;
    // LOCK_NB fails at once while another process holds the lock, and the file is then kept; a
    // file already missing counts as removed.
    if (flock(nLock, LOCK_EX | LOCK_NB) == 0) {
        bGone = unlink(szPath) == 0 || errno == ENOENT;
        flock(nLock, LOCK_UN);
    }
    close(nLock);
    return bGone;
}

int G_PlatCrashRunBounded(void (*pfn)(void*), void* pData, uint32_t nWaitMs) {
    if (!pfn) return PLAT_CRASH_RUN_FAILED;
    const int64_t nStart = P_NowMs();
    // The bare system call: glibc's fork would run the fork handlers and take the allocator's locks.
    const long nPid = syscall(SYS_clone, static_cast<long>(SIGCHLD), 0L, 0L, 0L, 0L);
    if (nPid < 0) return PLAT_CRASH_RUN_FAILED;
    if (nPid == 0) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        // With the default actions a fault in pfn ends the copy instead of entering the crash
        // handler again; SIGALRM ends it too.
        for (int nSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM, SIGTERM, SIGPIPE})
            sigaction(nSignal, &action, nullptr);
        sigset_t empty;
        sigemptyset(&empty);
        syscall(SYS_rt_sigprocmask, SIG_SETMASK, &empty, nullptr, sizeof(long));
        // Its own bound, should the waiting process be gone before it.
        alarm(nWaitMs / 1000 + 2);
        pfn(pData);
        _exit(0);
    }
    for (;;) {
        int nStatus = 0;
        const long nDone = waitpid(static_cast<pid_t>(nPid), &nStatus, WNOHANG);
        // Only an exit with status 0 is done; an end by a signal (a fault or the alarm) is a
        // failure.
        if (nDone == nPid) return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? PLAT_CRASH_RUN_DONE : PLAT_CRASH_RUN_FAILED;
        if (nDone < 0 && errno != EINTR) return PLAT_CRASH_RUN_FAILED;
        if (P_NowMs() - nStart >= static_cast<int64_t>(nWaitMs)) {
            // After the kill the blocking wait reaps the copy, so no zombie stays behind.
            kill(static_cast<pid_t>(nPid), SIGKILL);
            while (waitpid(static_cast<pid_t>(nPid), &nStatus, 0) < 0 && errno == EINTR) {
            }
            return PLAT_CRASH_RUN_TIMEOUT;
        }
        const timespec step = {0, 10 * 1000 * 1000};
        // The copy is polled every 10 ms until it ends or the bound runs out.
        nanosleep(&step, nullptr);
    }
}

void G_PlatCrashEnd(int nCode) {
    // The bare system call: _exit too is a function that does not return (see the header).
    for (;;) syscall(SYS_exit_group, static_cast<long>(nCode));
}
