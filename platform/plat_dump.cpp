// Fatal-signal handling and the minidump writer. The writer thread is started in advance and works from
// static buffers only (no allocation, no locks another thread could hold), so that a crash with a broken
// heap can still be described. The dump uses the minidump container: a header, a stream directory and
// the streams (system information, exception, thread list with the thread's context and stack memory,
// module list), little-endian, at most PLAT_MINIDUMP_MAX_SIZE bytes.
#include "platform/plat_dump.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/plat_crash.h"

namespace {

const int s_aSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

std::atomic<PLAT_CRASH_FILTER> s_pfnFilter{nullptr};
// The thread on the crash path (0: none), and whether that path already went back to the program.
std::atomic<pid_t> s_nCrashThread{0};
std::atomic<bool> s_bCrashReturned{false};
bool s_bInstalled = false;
alignas(16) char s_aAltStack[128 * 1024];

thread_local sigjmp_buf* t_pGuard = nullptr;
thread_local PLAT_EXCEPTION_RECORD_TYPE* t_pGuardRecord = nullptr;

// ----- Writer -----

struct DUMP_REQUEST {
    pid_t nThreadId;
    bool bException;
    PLAT_EXCEPTION_RECORD_TYPE record;
    ucontext_t context;
    char szPath[4096];
    char szTemp[4096 + 32];  // "<path>.<pid>-0.tmp": written first, then renamed over the path
};

pthread_mutex_t s_StartLock = PTHREAD_MUTEX_INITIALIZER;
// Read without the lock once set, so that a request from the signal handler never locks.
std::atomic<bool> s_bWriterStarted{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<PLAT_CRASH_FILTER>::is_always_lock_free &&
                  std::atomic<pid_t>::is_always_lock_free,
              "the signal handler reads these");
int s_aRequestPipe[2] = {-1, -1};
int s_aDonePipe[2] = {-1, -1};
DUMP_REQUEST s_Request;
uint8_t s_aDump[PLAT_MINIDUMP_MAX_SIZE];
char s_aMaps[512 * 1024];

constexpr uint32_t kStreamThreadList = 3;
constexpr uint32_t kStreamModuleList = 4;
constexpr uint32_t kStreamException = 6;
constexpr uint32_t kStreamSystemInfo = 7;
constexpr uint32_t kContextSize = 1232;       // the x86-64 thread context record
constexpr uint32_t kModuleSize = 108;
constexpr uint32_t kMaxModules = 256;
constexpr uint32_t kMaxStack = 64 * 1024;
constexpr uint32_t kMinStackRoom = 16 * 1024;

struct MAP_ENTRY {
    uint64_t nStart, nEnd;
    const char* szPath;
};
MAP_ENTRY s_aModules[kMaxModules];

void P_Put16(uint32_t nAt, uint16_t n) {
    s_aDump[nAt] = static_cast<uint8_t>(n);
    s_aDump[nAt + 1] = static_cast<uint8_t>(n >> 8);
}
void P_Put32(uint32_t nAt, uint32_t n) {
    for (int i = 0; i < 4; ++i) s_aDump[nAt + i] = static_cast<uint8_t>(n >> (8 * i));
}
void P_Put64(uint32_t nAt, uint64_t n) {
    for (int i = 0; i < 8; ++i) s_aDump[nAt + i] = static_cast<uint8_t>(n >> (8 * i));
}

uint64_t P_Hex(const char** pp) {
    uint64_t n = 0;
    const char* p = *pp;
    for (;; ++p) {
        char c = *p;
        if (c >= '0' && c <= '9')
            n = n * 16 + static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            n = n * 16 + static_cast<uint64_t>(c - 'a' + 10);
        else
            break;
    }
    *pp = p;
    return n;
}

// Reads /proc/self/maps whole into the static buffer; its length.
size_t P_ReadMaps() {
    int nFd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (nFd < 0) return 0;
    size_t nTotal = 0;
    while (nTotal + 1 < sizeof(s_aMaps)) {
        ssize_t n = read(nFd, s_aMaps + nTotal, sizeof(s_aMaps) - 1 - nTotal);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        nTotal += static_cast<size_t>(n);
    }
    close(nFd);
    s_aMaps[nTotal] = '\0';
    return nTotal;
}

// Splits the maps into modules (file-backed mappings grouped by path) and finds the stack's mapping (its
// start and end): the one holding the stack pointer or, when the stack ran out and the pointer stands
// below it, the one starting just above the pointer.
uint32_t P_ParseMaps(size_t nLength, uint64_t nStackPointer, uint64_t* pStackBegin, uint64_t* pStackEnd) {
    uint32_t nModules = 0;
    *pStackBegin = *pStackEnd = 0;
    bool bHolds = false;
    char* p = s_aMaps;
    char* pEnd = s_aMaps + nLength;
    while (p < pEnd && *p) {
        char* pLine = p;
        char* pEol = static_cast<char*>(memchr(p, '\n', static_cast<size_t>(pEnd - p)));
        if (!pEol) pEol = pEnd;
        *pEol = '\0';
        p = pEol + 1;
        const char* q = pLine;
        uint64_t nStart = P_Hex(&q);
        if (*q != '-') continue;
        ++q;
        uint64_t nStop = P_Hex(&q);
        if (nStackPointer >= nStart && nStackPointer < nStop) {
            *pStackBegin = nStart, *pStackEnd = nStop;
            bHolds = true;
        } else if (!bHolds && nStart > nStackPointer && nStart - nStackPointer <= kMaxStack &&
                   (!*pStackEnd || nStart < *pStackBegin)) {
            *pStackBegin = nStart, *pStackEnd = nStop;
        }
        // Fields: perms offset dev inode path.
        int nField = 0;
        while (*q && nField < 4) {
            while (*q == ' ') ++q;
            while (*q && *q != ' ') ++q;
            ++nField;
        }
        while (*q == ' ') ++q;
        if (*q != '/') continue;
        const char* szPath = q;
        bool bFound = false;
        for (uint32_t i = 0; i < nModules; ++i) {
            if (strcmp(s_aModules[i].szPath, szPath) == 0) {
                if (nStop > s_aModules[i].nEnd) s_aModules[i].nEnd = nStop;
                bFound = true;
                break;
            }
        }
        if (!bFound && nModules < kMaxModules) s_aModules[nModules++] = {nStart, nStop, szPath};
    }
    return nModules;
}

uint64_t P_StackPointer(const ucontext_t& uc) {
#if defined(__x86_64__)
    return static_cast<uint64_t>(uc.uc_mcontext.gregs[REG_RSP]);
#else
    (void)uc;
    return 0;
#endif
}

void P_WriteContext(uint32_t nAt, const ucontext_t& uc) {
    memset(s_aDump + nAt, 0, kContextSize);
#if defined(__x86_64__)
    const greg_t* g = uc.uc_mcontext.gregs;
    P_Put32(nAt + 0x30, 0x10000F);  // control, integer, segments and floating point of an x86-64 context
    uint64_t nSegs = static_cast<uint64_t>(g[REG_CSGSFS]);
    P_Put16(nAt + 0x38, static_cast<uint16_t>(nSegs & 0xFFFF));          // cs
    P_Put16(nAt + 0x3E, static_cast<uint16_t>((nSegs >> 32) & 0xFFFF));  // fs
    P_Put16(nAt + 0x40, static_cast<uint16_t>((nSegs >> 16) & 0xFFFF));  // gs
    P_Put32(nAt + 0x44, static_cast<uint32_t>(g[REG_EFL]));
    const int aOrder[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                          REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (int i = 0; i < 16; ++i) P_Put64(nAt + 0x78 + 8 * static_cast<uint32_t>(i), static_cast<uint64_t>(g[aOrder[i]]));
    P_Put64(nAt + 0xF8, static_cast<uint64_t>(g[REG_RIP]));
    if (uc.uc_mcontext.fpregs) {
        P_Put32(nAt + 0x34, uc.uc_mcontext.fpregs->mxcsr);
        memcpy(s_aDump + nAt + 0x100, uc.uc_mcontext.fpregs, 512);  // the FXSAVE area as the processor stores it
    }
#else
    (void)uc;
#endif
}

// UTF-16 text record: byte length, the characters, a terminator. Returns the bytes used.
uint32_t P_WriteString(uint32_t nAt, const char* sz, uint32_t nMaxChars) {
    uint32_t n = 0;
    while (sz[n] && n < nMaxChars) ++n;
    P_Put32(nAt, n * 2);
    for (uint32_t i = 0; i < n; ++i) P_Put16(nAt + 4 + 2 * i, static_cast<uint8_t>(sz[i]));
    P_Put16(nAt + 4 + 2 * n, 0);
    return 4 + 2 * n + 2;
}

uint32_t P_ParseVersion(const char** pp) {
    uint32_t n = 0;
    while (**pp >= '0' && **pp <= '9') n = n * 10 + static_cast<uint32_t>(*(*pp)++ - '0');
    if (**pp == '.') ++*pp;
    return n;
}

uint32_t P_WriteSystemInfo(uint32_t nAt) {
    memset(s_aDump + nAt, 0, 56);
    uint16_t nArch = 0xFFFF, nLevel = 0, nRevision = 0;
    uint32_t aVendor[3] = {0, 0, 0}, nVersion = 0, nFeatures = 0;
#if defined(__x86_64__)
    nArch = 9;  // AMD64
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) aVendor[0] = b, aVendor[1] = d, aVendor[2] = c;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        nVersion = a, nFeatures = d;
        nLevel = static_cast<uint16_t>((a >> 8) & 0xF);
        nRevision = static_cast<uint16_t>((((a >> 4) & 0xF) << 8) | (a & 0xF));
    }
#endif
    long nCpus = sysconf(_SC_NPROCESSORS_ONLN);
    P_Put16(nAt, nArch);
    P_Put16(nAt + 2, nLevel);
    P_Put16(nAt + 4, nRevision);
    s_aDump[nAt + 6] = static_cast<uint8_t>(nCpus < 1 ? 1 : nCpus > 255 ? 255 : nCpus);
    s_aDump[nAt + 7] = 1;  // workstation
    struct utsname names;
    char szText[512] = "";
    if (uname(&names) == 0) {
        const char* p = names.release;
        P_Put32(nAt + 8, P_ParseVersion(&p));
        P_Put32(nAt + 12, P_ParseVersion(&p));
        P_Put32(nAt + 16, P_ParseVersion(&p));
        size_t n = 0;
        const char* aParts[] = {names.sysname, " ", names.release, " ", names.version, " ", names.machine};
        for (const char* part : aParts)
            for (const char* s = part; *s && n + 1 < sizeof(szText); ++s) szText[n++] = *s;
        szText[n] = '\0';
    }
    P_Put32(nAt + 20, 0x8201);  // Linux
    P_Put32(nAt + 24, nAt + 56);
    for (int i = 0; i < 3; ++i) P_Put32(nAt + 32 + 4 * static_cast<uint32_t>(i), aVendor[i]);
    P_Put32(nAt + 44, nVersion);
    P_Put32(nAt + 48, nFeatures);
    return 56 + P_WriteString(nAt + 56, szText, 200);
}

// Reads memory of this process without touching it directly (a bad range gives fewer bytes, never a fault).
size_t P_ReadMemory(uint64_t nAddress, void* pOut, size_t nSize) {
    iovec local = {pOut, nSize};
    iovec remote = {reinterpret_cast<void*>(static_cast<uintptr_t>(nAddress)), nSize};
    long n = syscall(SYS_process_vm_readv, static_cast<long>(getpid()), &local, 1L, &remote, 1L, 0L);
    return n > 0 ? static_cast<size_t>(n) : 0;
}

// Builds the dump of the request in s_aDump; its size.
uint32_t P_BuildDump() {
    const DUMP_REQUEST& r = s_Request;
    uint32_t nStreams = r.bException ? 4 : 3;
    uint32_t nAt = 32 + 12 * nStreams;
    uint32_t nDir = 32;
    auto addStream = [&](uint32_t nType, uint32_t nSize, uint32_t nRva) {
        P_Put32(nDir, nType);
        P_Put32(nDir + 4, nSize);
        P_Put32(nDir + 8, nRva);
        nDir += 12;
    };

    uint32_t nSysInfo = nAt;
    nAt += P_WriteSystemInfo(nAt);
    addStream(kStreamSystemInfo, 56, nSysInfo);
    nAt = (nAt + 7) & ~7u;

    uint32_t nException = 0;
    if (r.bException) {
        nException = nAt;
        nAt += 168;
    }
    uint32_t nThreadList = nAt;
    nAt += 4 + 48;
    uint32_t nContext = nAt;
    nAt += kContextSize;
    P_WriteContext(nContext, r.context);

    if (r.bException) {
        memset(s_aDump + nException, 0, 168);
        P_Put32(nException, static_cast<uint32_t>(r.nThreadId));
        P_Put32(nException + 8, r.record.nCode);
        P_Put32(nException + 12, r.record.nFlags);
        P_Put64(nException + 24, r.record.nAddress);
        uint32_t nParams = r.record.nParameters > 15 ? 15 : r.record.nParameters;
        P_Put32(nException + 32, nParams);
        for (uint32_t i = 0; i < nParams; ++i) P_Put64(nException + 40 + 8 * i, r.record.aInformation[i]);
        P_Put32(nException + 160, kContextSize);
        P_Put32(nException + 164, nContext);
        addStream(kStreamException, 168, nException);
    }

    // Modules, as many as leave room for some stack.
    uint64_t nSp = P_StackPointer(r.context);
    uint64_t nStackBegin = 0, nStackEnd = 0;
    uint32_t nModules = P_ParseMaps(P_ReadMaps(), nSp, &nStackBegin, &nStackEnd);
    uint32_t nModuleList = nAt;
    uint32_t nUsed = 0, nNameBytes = 0;
    for (uint32_t i = 0; i < nModules; ++i) {
        uint32_t nName = 4 + 2 * static_cast<uint32_t>(strnlen(s_aModules[i].szPath, 1024)) + 2;
        if (nModuleList + 4 + kModuleSize * (i + 1) + nNameBytes + nName + kMinStackRoom > PLAT_MINIDUMP_MAX_SIZE) break;
        nNameBytes += nName;
        ++nUsed;
    }
    uint32_t nNames = nModuleList + 4 + kModuleSize * nUsed;
    P_Put32(nModuleList, nUsed);
    for (uint32_t i = 0; i < nUsed; ++i) {
        uint32_t nEntry = nModuleList + 4 + kModuleSize * i;
        memset(s_aDump + nEntry, 0, kModuleSize);
        P_Put64(nEntry, s_aModules[i].nStart);
        uint64_t nSize = s_aModules[i].nEnd - s_aModules[i].nStart;
        P_Put32(nEntry + 8, nSize > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(nSize));
        P_Put32(nEntry + 20, nNames);
        nNames += P_WriteString(nNames, s_aModules[i].szPath, 1024);
    }
    addStream(kStreamModuleList, 4 + kModuleSize * nUsed, nModuleList);
    nAt = (nNames + 15) & ~15u;

    // The thread with its stack from just below the stack pointer (the red zone) upwards; a stack that ran
    // out has nothing below its mapping.
    uint64_t nStackStart = (nSp - 128) & ~static_cast<uint64_t>(15);
    if (nStackStart < nStackBegin) nStackStart = nStackBegin;
    uint32_t nStackSize = 0;
    if (nSp && nStackEnd > nStackStart && nAt < PLAT_MINIDUMP_MAX_SIZE) {
        uint64_t nWant = nStackEnd - nStackStart;
        uint64_t nRoom = PLAT_MINIDUMP_MAX_SIZE - nAt;
        if (nWant > kMaxStack) nWant = kMaxStack;
        if (nWant > nRoom) nWant = nRoom;
        nStackSize = static_cast<uint32_t>(P_ReadMemory(nStackStart, s_aDump + nAt, static_cast<size_t>(nWant)));
    }
    P_Put32(nThreadList, 1);
    uint32_t nThread = nThreadList + 4;
    memset(s_aDump + nThread, 0, 48);
    P_Put32(nThread, static_cast<uint32_t>(r.nThreadId));
    P_Put64(nThread + 24, nStackSize ? nStackStart : 0);
    P_Put32(nThread + 32, nStackSize);
    P_Put32(nThread + 36, nStackSize ? nAt : 0);
    P_Put32(nThread + 40, kContextSize);
    P_Put32(nThread + 44, nContext);
    addStream(kStreamThreadList, 4 + 48, nThreadList);
    nAt += nStackSize;

    // Header.
    P_Put32(0, 0x504D444D);  // "MDMP"
    P_Put32(4, 0xA793);
    P_Put32(8, nStreams);
    P_Put32(12, 32);
    P_Put32(16, 0);
    P_Put32(20, static_cast<uint32_t>(time(nullptr)));
    P_Put64(24, 0);
    return nAt;
}

// The dump goes to a temporary file beside the path that is flushed and renamed over it, so a disk that
// fills up (or a writer that is cut short) keeps the previous dump whole.
int P_WriteDumpFile() {
    uint32_t nSize = P_BuildDump();
    int nFd = open(s_Request.szTemp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nFd < 0) return 24;
    uint32_t nDone = 0;
    while (nDone < nSize) {
        ssize_t n = write(nFd, s_aDump + nDone, nSize - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        nDone += static_cast<uint32_t>(n);
    }
    bool bWritten = nDone == nSize && fsync(nFd) == 0;
    bWritten = close(nFd) == 0 && bWritten;
    if (bWritten && rename(s_Request.szTemp, s_Request.szPath) == 0) return 1;
    unlink(s_Request.szTemp);
    return 24;
}

void* P_WriterMain(void*) {
    for (;;) {
        char c = 0;
        ssize_t n = read(s_aRequestPipe[0], &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return nullptr;
        char nResult = static_cast<char>(P_WriteDumpFile());
        while (write(s_aDonePipe[1], &nResult, 1) < 0 && errno == EINTR) {
        }
    }
}

void P_ClosePipe(int* aPipe) {
    for (int i = 0; i < 2; ++i) {
        if (aPipe[i] >= 0) close(aPipe[i]);
        aPipe[i] = -1;
    }
}

// A forked child has no writer thread (threads do not survive the fork), and the pipes it inherited lead
// to its parent's writer: it starts its own when it needs one.
void P_ForgetWriterInChild() {
    P_ClosePipe(s_aRequestPipe);
    P_ClosePipe(s_aDonePipe);
    s_bWriterStarted.store(false);
}

bool P_StartWriter() {
    if (s_bWriterStarted.load()) return true;
    pthread_mutex_lock(&s_StartLock);
    static bool s_bForkHook = false;
    if (!s_bForkHook) s_bForkHook = pthread_atfork(nullptr, nullptr, P_ForgetWriterInChild) == 0;
    bool bOk = s_bWriterStarted.load();
    if (!bOk && pipe2(s_aRequestPipe, O_CLOEXEC) == 0) {
        if (pipe2(s_aDonePipe, O_CLOEXEC) == 0) {
            // The writer takes no signals: they belong to the threads that fault.
            sigset_t all, old;
            sigfillset(&all);
            pthread_sigmask(SIG_SETMASK, &all, &old);
            pthread_t thread;
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            bOk = pthread_create(&thread, &attr, P_WriterMain, nullptr) == 0;
            pthread_attr_destroy(&attr);
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
        if (!bOk) {
            P_ClosePipe(s_aDonePipe);
            P_ClosePipe(s_aRequestPipe);
        }
    }
    s_bWriterStarted.store(bOk);
    pthread_mutex_unlock(&s_StartLock);
    return bOk;
}

// ----- Signal handler -----

void P_DefaultAction(int nSignal) {
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(nSignal, &sa, nullptr);
}

// Ends the process by the signal's default action. Never returns; not declared so, like G_PlatCrashEnd
// (plat_crash.h): the interrupted code may hold the allocator's lock.
void P_EndBySignal(int nSignal) {
    P_DefaultAction(nSignal);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(nSignal);
    G_PlatCrashEnd(128 + nSignal);  // a blocked or ignored signal: end anyway
}

// A signal another process sent (kill, sigqueue, tgkill: a supervisor, a script, a second "end"), as its
// code tells; not a fault the processor reported, nor a signal this process raised itself (an abort).
bool P_SentFromOutside(const siginfo_t* pInfo) {
    if (!pInfo || pInfo->si_code > 0) return false;
    const bool bHasSender = pInfo->si_code == SI_USER || pInfo->si_code == SI_QUEUE || pInfo->si_code == SI_TKILL;
    return !bHasSender || pInfo->si_pid != getpid();
}

void P_Handler(int nSignal, siginfo_t* pInfo, void* pContext) {
    const pid_t nThread = static_cast<pid_t>(syscall(SYS_gettid));
    pid_t nOwner = 0;
    if (!s_nCrashThread.compare_exchange_strong(nOwner, nThread)) {
        const bool bPathRuns = !s_bCrashReturned.load();
        // A signal sent from outside is no fault of the crash path: on the path's own thread it is let go
        // (the path goes on; the fatal signals are blocked there, so only one unblocked by hand gets here).
        if (bPathRuns && nOwner == nThread && P_SentFromOutside(pInfo)) return;
        // A fault in the crash path itself ends the process at once. A fault or a sent signal on another
        // thread while the crash path runs waits for that path to end the process, with a bound.
        if (bPathRuns && nOwner != nThread) {
            for (int i = 0; i < 600; ++i) {
                timespec tenth = {0, 100 * 1000 * 1000};
                nanosleep(&tenth, nullptr);
            }
        }
        P_EndBySignal(nSignal);
        return;  // not reached
    }
    static PLAT_EXCEPTION_RECORD_TYPE s_Record;
    memset(&s_Record, 0, sizeof(s_Record));
    s_Record.nCode = G_PlatSignalToExceptionCode(nSignal, pInfo ? pInfo->si_code : 0);
    uint64_t nFault = pInfo ? reinterpret_cast<uint64_t>(pInfo->si_addr) : 0;
    s_Record.nAddress = nFault;
#if defined(__x86_64__)
    const ucontext_t* pUc = static_cast<const ucontext_t*>(pContext);
    if (pUc) {
        s_Record.nAddress = static_cast<uint64_t>(pUc->uc_mcontext.gregs[REG_RIP]);
        if (nSignal == SIGSEGV) {
            uint64_t nSp = static_cast<uint64_t>(pUc->uc_mcontext.gregs[REG_RSP]);
            // A fault next to the stack pointer is the stack running out: the memory there is the stack's
            // own unless it has no room left. The faulting access may lie below the pointer (a push) or
            // just above it (a store into a frame the function has only reserved).
            uint64_t nDistance = nFault < nSp ? nSp - nFault : nFault - nSp;
            if (nDistance <= 64 * 1024) s_Record.nCode = 0xC00000FDu;
            uint64_t nError = static_cast<uint64_t>(pUc->uc_mcontext.gregs[REG_ERR]);
            s_Record.aInformation[0] = (nError & 0x10) ? 8 : (nError & 0x2) ? 1 : 0;
        }
    }
#endif
    if (s_Record.nCode == 0xC0000005u) {
        s_Record.nParameters = 2;
        s_Record.aInformation[1] = nFault;
    }
    PLAT_EXCEPTION_POINTERS_TYPE pointers = {&s_Record, pContext};
    PLAT_CRASH_FILTER pfnFilter = s_pfnFilter.load();
    int nAction = pfnFilter ? pfnFilter(&pointers) : PLAT_EXCEPTION_CONTINUE_SEARCH;
    if (nAction == PLAT_EXCEPTION_EXECUTE_HANDLER && t_pGuard) {
        if (t_pGuardRecord) *t_pGuardRecord = s_Record;
        s_bCrashReturned.store(true);
        siglongjmp(*t_pGuard, 1);
    }
    P_DefaultAction(nSignal);
    // A fault repeats when the handler returns; a signal that was sent is sent again.
    if (nSignal == SIGABRT || !pInfo || pInfo->si_code <= 0) raise(nSignal);
}

}  // namespace

uint32_t G_PlatSignalToExceptionCode(int nSignal, int nSignalCode) {
    switch (nSignal) {
        case SIGSEGV: return 0xC0000005u;
        case SIGBUS: return nSignalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
        case SIGFPE:
            switch (nSignalCode) {
                case FPE_INTDIV: return 0xC0000094u;
                case FPE_INTOVF: return 0xC0000095u;
                case FPE_FLTDIV: return 0xC000008Eu;
                case FPE_FLTOVF: return 0xC0000091u;
                case FPE_FLTUND: return 0xC0000093u;
                case FPE_FLTRES: return 0xC000008Fu;
                case FPE_FLTSUB: return 0xC000008Cu;
                default: return 0xC0000090u;
            }
        case SIGILL: return (nSignalCode == ILL_PRVOPC || nSignalCode == ILL_PRVREG) ? 0xC0000096u : 0xC000001Du;
        case SIGTRAP: return 0x80000003u;
        case SIGABRT: return 0xC0000025u;
        default: return 0xC0000025u;
    }
}

bool G_PlatInstallCrashHandler(PLAT_CRASH_FILTER pfnFilter) {
    s_pfnFilter.store(pfnFilter);
    if (!P_StartWriter()) return false;
    if (s_bInstalled) return true;
    stack_t st;
    memset(&st, 0, sizeof(st));
    st.ss_sp = s_aAltStack;
    st.ss_size = sizeof(s_aAltStack);
    if (sigaltstack(&st, nullptr) != 0) return false;
    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = P_Handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // While the handler runs, every fatal signal is blocked on its thread: a second one sent from outside
    // waits (on another thread it waits in the handler; the crash path ends the process first), and a
    // fault of the crash path itself, which cannot be blocked, ends the process at once with its default
    // action.
    sigemptyset(&sa.sa_mask);
    for (int nSignal : s_aSignals) sigaddset(&sa.sa_mask, nSignal);
    for (int nSignal : s_aSignals)
        if (sigaction(nSignal, &sa, nullptr) != 0) return false;
    s_bInstalled = true;
    return true;
}

namespace {

// A thread's own alternate signal stack, taken down before the memory goes when the thread ends.
struct THREAD_ALT_STACK_TYPE {
    std::vector<char> aStack;
    ~THREAD_ALT_STACK_TYPE() {
        if (aStack.empty()) return;
        stack_t st;
        memset(&st, 0, sizeof(st));
        st.ss_flags = SS_DISABLE;
        sigaltstack(&st, nullptr);
    }
};
thread_local THREAD_ALT_STACK_TYPE t_AltStack;

}  // namespace

bool G_PlatPrepareThread() {
    if (!t_AltStack.aStack.empty()) return true;
    t_AltStack.aStack.resize(128 * 1024);
    stack_t st;
    memset(&st, 0, sizeof(st));
    st.ss_sp = t_AltStack.aStack.data();
    st.ss_size = t_AltStack.aStack.size();
    if (sigaltstack(&st, nullptr) != 0) {
        t_AltStack.aStack.clear();
        return false;
    }
    return true;
}

void G_PlatRemoveCrashHandler() {
    for (int nSignal : s_aSignals) P_DefaultAction(nSignal);
    s_bInstalled = false;
    s_pfnFilter.store(nullptr);
}

bool G_PlatRunGuarded(void (*pfn)(void*), void* pData, PLAT_EXCEPTION_RECORD_TYPE* pRecord) {
    if (!pfn) return true;
    sigjmp_buf guard;
    sigjmp_buf* pOuter = t_pGuard;
    PLAT_EXCEPTION_RECORD_TYPE* pOuterRecord = t_pGuardRecord;
    if (sigsetjmp(guard, 1) != 0) {
        t_pGuard = pOuter;
        t_pGuardRecord = pOuterRecord;
        return false;
    }
    t_pGuard = &guard;
    t_pGuardRecord = pRecord;
    pfn(pData);
    t_pGuard = pOuter;
    t_pGuardRecord = pOuterRecord;
    return true;
}

int G_PlatWriteMiniDump(const PLAT_EXCEPTION_POINTERS_TYPE* pPointers, const char* szPath, uint32_t nWaitMs) {
    if (!szPath) return 3;
    if (!P_StartWriter()) return 0;
    DUMP_REQUEST& r = s_Request;
    r.nThreadId = static_cast<pid_t>(syscall(SYS_gettid));
    r.bException = pPointers && pPointers->pRecord;
    if (r.bException) r.record = *pPointers->pRecord;
    if (pPointers && pPointers->pContext)
        memcpy(&r.context, pPointers->pContext, sizeof(ucontext_t));
    else
        getcontext(&r.context);
    // The path in POSIX form: the drive goes, backslashes become slashes.
    const char* p = szPath;
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
    size_t n = 0;
    for (; *p && n + 1 < sizeof(r.szPath); ++p) r.szPath[n++] = *p == '\\' ? '/' : *p;
    r.szPath[n] = '\0';
    if (*p) return 24;  // longer than any path the file system takes
    r.szTemp[0] = '\0';
    G_PlatCrashAppend(r.szTemp, sizeof(r.szTemp), r.szPath);
    G_PlatCrashAppend(r.szTemp, sizeof(r.szTemp), ".");
    G_PlatCrashAppendNumber(r.szTemp, sizeof(r.szTemp), static_cast<unsigned long long>(getpid()));
    G_PlatCrashAppend(r.szTemp, sizeof(r.szTemp), "-0.tmp");

    char c = 0;
    // Drop an answer a previous, timed-out request left behind.
    pollfd stale = {s_aDonePipe[0], POLLIN, 0};
    while (poll(&stale, 1, 0) > 0 && (stale.revents & POLLIN)) {
        if (read(s_aDonePipe[0], &c, 1) <= 0) break;
    }
    c = 1;
    if (write(s_aRequestPipe[1], &c, 1) != 1) return 0;
    pollfd done = {s_aDonePipe[0], POLLIN, 0};
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        int64_t nElapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (nElapsed >= static_cast<int64_t>(nWaitMs)) return 24;
        int nReady = poll(&done, 1, static_cast<int>(nWaitMs - nElapsed));
        if (nReady < 0 && errno == EINTR) continue;
        if (nReady <= 0) return 24;
        char nResult = 0;
        if (read(s_aDonePipe[0], &nResult, 1) != 1) return 24;
        return nResult;
    }
}
