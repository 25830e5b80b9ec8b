#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "core/vxc_dump.h"
#include "tests/common/test_util.h"

namespace {

// A small reader of the minidump container: header, stream directory and the streams the crash path writes.
class CDumpReader {
public:
    explicit CDumpReader(std::string sBytes) : m_s(std::move(sBytes)) {}

    uint32_t U32(size_t nAt) const {
        if (nAt + 4 > m_s.size()) return 0;
        uint32_t n = 0;
        for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<uint8_t>(m_s[nAt + i]);
        return n;
    }
    uint64_t U64(size_t nAt) const { return U32(nAt) | (static_cast<uint64_t>(U32(nAt + 4)) << 32); }
    size_t Size() const { return m_s.size(); }

    bool ReadDirectory() {
        if (m_s.size() < 32 || U32(0) != 0x504D444D || (U32(4) & 0xFFFF) != 0xA793) return false;
        uint32_t nStreams = U32(8), nDir = U32(12);
        if (nDir + 12ull * nStreams > m_s.size()) return false;
        for (uint32_t i = 0; i < nStreams; ++i) {
            uint32_t nType = U32(nDir + 12 * i), nSize = U32(nDir + 12 * i + 4), nRva = U32(nDir + 12 * i + 8);
            if (static_cast<uint64_t>(nRva) + nSize > m_s.size()) return false;
            m_Streams[nType] = {nRva, nSize};
        }
        return true;
    }
    bool Has(uint32_t nType) const { return m_Streams.count(nType) != 0; }
    uint32_t Rva(uint32_t nType) const { return m_Streams.at(nType).first; }

    // UTF-16 text record at an offset, as plain characters.
    std::string Text(uint32_t nAt) const {
        uint32_t nBytes = U32(nAt);
        std::string s;
        for (uint32_t i = 0; i < nBytes / 2 && nAt + 4 + 2 * i + 1 < m_s.size(); ++i) s += m_s[nAt + 4 + 2 * i];
        return s;
    }

private:
    std::string m_s;
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> m_Streams;
};

constexpr uint32_t kThreadList = 3, kModuleList = 4, kException = 6, kSystemInfo = 7;
constexpr uint64_t kFaultAddress = 0x10;

std::string g_sChildDumpPath;

int WriteDumpFilter(PLAT_EXCEPTION_POINTERS_TYPE* pPointers) {
    G_CreateDump(pPointers, g_sChildDumpPath.c_str());
    return PLAT_EXCEPTION_CONTINUE_SEARCH;
}

int RecoverFilter(PLAT_EXCEPTION_POINTERS_TYPE*) { return PLAT_EXCEPTION_EXECUTE_HANDLER; }

void Fault(void*) { *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(kFaultAddress)) = 1; }

volatile int g_nDepthLimit = 0;  // 0: no limit, the recursion runs the stack out

int Recurse(int nDepth) {
    volatile char aFrame[64];
    aFrame[0] = static_cast<char>(nDepth);
    if (g_nDepthLimit && nDepth >= g_nDepthLimit) return aFrame[0];
    return Recurse(nDepth + 1) + aFrame[0];
}

void Overflow(void*) { Recurse(0); }
void Abort(void*) { abort(); }

std::string SelfPath() {
    char sz[PATH_MAX] = {};
    ssize_t n = readlink("/proc/self/exe", sz, sizeof(sz) - 1);
    return n > 0 ? std::string(sz, static_cast<size_t>(n)) : std::string();
}

// Runs fn in a child process; its wait status.
template <class F>
int InChild(F fn) {
    pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return nStatus;
}

}  // namespace

TEST(Dump, FaultingChildLeavesReadableDump) {
    vxtest::TempDir dir;
    g_sChildDumpPath = "Z:" + dir.File("dump.dmp");
    for (char& c : g_sChildDumpPath)
        if (c == '/') c = '\\';
    int nStatus = InChild([] {
        if (!G_PlatInstallCrashHandler(WriteDumpFilter)) _exit(3);
        Fault(nullptr);
    });
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << nStatus;
    EXPECT_EQ(WTERMSIG(nStatus), SIGSEGV);

    CDumpReader dump(vxtest::ReadFileBytes(dir.File("dump.dmp")));
    ASSERT_GT(dump.Size(), 32u);
    EXPECT_LE(dump.Size(), PLAT_MINIDUMP_MAX_SIZE);
    ASSERT_TRUE(dump.ReadDirectory());
    ASSERT_TRUE(dump.Has(kSystemInfo) && dump.Has(kException) && dump.Has(kThreadList) && dump.Has(kModuleList));

    uint32_t nEx = dump.Rva(kException);
    EXPECT_EQ(dump.U32(nEx + 8), 0xC0000005u);
    ASSERT_EQ(dump.U32(nEx + 32), 2u);               // parameters: access kind, address
    EXPECT_EQ(dump.U64(nEx + 48), kFaultAddress);    // the faulting address
    uint64_t nRip = dump.U64(nEx + 24);
    EXPECT_NE(nRip, 0u);

    uint32_t nSys = dump.Rva(kSystemInfo);
    EXPECT_EQ(dump.U32(nSys) & 0xFFFF, 9u);  // x86-64
    EXPECT_GE((dump.U32(nSys + 4) >> 16) & 0xFF, 1u);  // processors

    uint32_t nThreads = dump.Rva(kThreadList);
    ASSERT_EQ(dump.U32(nThreads), 1u);
    uint32_t nThread = nThreads + 4;
    EXPECT_NE(dump.U32(nThread), 0u);  // thread id
    uint64_t nStackStart = dump.U64(nThread + 24);
    uint32_t nStackSize = dump.U32(nThread + 32);
    EXPECT_GT(nStackSize, 256u);
    uint32_t nStackRva = dump.U32(nThread + 36);
    EXPECT_LE(static_cast<uint64_t>(nStackRva) + nStackSize, dump.Size());
    uint32_t nContext = dump.U32(nThread + 44);
    EXPECT_EQ(dump.U32(nThread + 40), 1232u);
    ASSERT_LE(nContext + 1232ull, dump.Size());
    EXPECT_EQ(dump.U32(nEx + 164), nContext);  // the exception names the same context
    uint64_t nSp = dump.U64(nContext + 0x98);
    EXPECT_EQ(dump.U64(nContext + 0xF8), nRip);
    EXPECT_GE(nSp, nStackStart);
    EXPECT_LT(nSp, nStackStart + nStackSize);

    uint32_t nModules = dump.Rva(kModuleList);
    uint32_t nCount = dump.U32(nModules);
    ASSERT_GT(nCount, 0u);
    bool bProgram = false;
    uint64_t nBase = 0, nEnd = 0;
    for (uint32_t i = 0; i < nCount; ++i) {
        uint32_t nEntry = nModules + 4 + 108 * i;
        if (dump.Text(dump.U32(nEntry + 20)) == SelfPath()) {
            bProgram = true;
            nBase = dump.U64(nEntry);
            nEnd = nBase + dump.U32(nEntry + 8);
            EXPECT_NE(nBase, 0u);
        }
    }
    ASSERT_TRUE(bProgram) << SelfPath();
    EXPECT_GE(nRip, nBase);  // the fault lies in the test program's code
    EXPECT_LT(nRip, nEnd);
    // The stack memory is the thread's own: the faulting function's return address into the test program
    // lies on the stack just above the stack pointer.
    bool bReturnAddress = false;
    for (uint64_t nAt = nSp; nAt + 8 <= nStackStart + nStackSize && nAt < nSp + 256; nAt += 8) {
        uint64_t nValue = dump.U64(nStackRva + static_cast<uint32_t>(nAt - nStackStart));
        if (nValue >= nBase && nValue < nEnd) bReturnAddress = true;
    }
    EXPECT_TRUE(bReturnAddress);
}

TEST(Dump, CallOutsideACrashDescribesTheCallingThread) {
    vxtest::TempDir dir;
    std::string sPath = dir.File("now.dmp");
    ASSERT_EQ(G_CreateDump(nullptr, sPath.c_str()), 1);
    CDumpReader dump(vxtest::ReadFileBytes(sPath));
    ASSERT_TRUE(dump.ReadDirectory());
    EXPECT_FALSE(dump.Has(kException));
    ASSERT_TRUE(dump.Has(kThreadList));
    uint32_t nThread = dump.Rva(kThreadList) + 4;
    EXPECT_EQ(dump.U32(nThread), static_cast<uint32_t>(gettid()));
    EXPECT_GT(dump.U32(nThread + 32), 0u);
    EXPECT_LE(dump.Size(), PLAT_MINIDUMP_MAX_SIZE);
}

TEST(Dump, BadTargets) {
    vxtest::TempDir dir;
    EXPECT_EQ(G_CreateDump(nullptr, dir.File("missing/dump.dmp").c_str()), VXC_RESULT_SAVE_FAILED);
    EXPECT_EQ(G_CreateDump(nullptr, nullptr), VXC_RESULT_BAD_PARAMS);
    EXPECT_EQ(G_CreateDump(nullptr, dir.Path().c_str()), VXC_RESULT_SAVE_FAILED);  // a folder, not a file
}

// A dump that cannot be written whole (the disk fills up) leaves the previous dump as it was and no
// temporary file.
TEST(Dump, ADumpThatCannotBeWrittenKeepsThePreviousOne) {
    vxtest::TempDir dir;
    const std::string sPath = dir.File("dump.dmp");
    ASSERT_TRUE(vxtest::WriteFileBytes(sPath, "previous dump"));
    pid_t pid = fork();
    if (pid == 0) {
        struct rlimit limit = {4096, 4096};  // room for 4 KiB: less than any dump
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(G_CreateDump(nullptr, sPath.c_str()) == VXC_RESULT_SAVE_FAILED ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), "previous dump");
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string(), "dump.dmp");
}

TEST(Dump, GuardedFaultReturnsToTheCallerAndASecondFaultEnds) {
    int nStatus = InChild([] {
        if (!G_PlatInstallCrashHandler(RecoverFilter)) _exit(3);
        PLAT_EXCEPTION_RECORD_TYPE record = {};
        if (G_PlatRunGuarded(Fault, nullptr, &record)) _exit(4);
        if (record.nCode != 0xC0000005u || record.aInformation[1] != kFaultAddress || record.aInformation[0] != 1)
            _exit(5);
        // The crash path faults again: the process ends at once, whatever the filter says.
        G_PlatRunGuarded(Fault, nullptr, &record);
        _exit(6);
    });
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit code " << (WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1);
    EXPECT_EQ(WTERMSIG(nStatus), SIGSEGV);
}

TEST(Dump, SignalsMapToExceptionCodes) {
    struct CASE {
        int nSignal, nCode;
        uint32_t nException;
    };
    const CASE aCases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005u}, {SIGBUS, BUS_ADRALN, 0x80000002u}, {SIGBUS, BUS_ADRERR, 0xC0000006u},
        {SIGFPE, FPE_INTDIV, 0xC0000094u},   {SIGFPE, FPE_INTOVF, 0xC0000095u}, {SIGFPE, FPE_FLTDIV, 0xC000008Eu},
        {SIGFPE, FPE_FLTINV, 0xC0000090u},   {SIGILL, ILL_ILLOPC, 0xC000001Du}, {SIGILL, ILL_PRVOPC, 0xC0000096u},
    };
    for (const CASE& c : aCases)
        EXPECT_EQ(G_PlatSignalToExceptionCode(c.nSignal, c.nCode), c.nException) << c.nSignal << " " << c.nCode;
}

namespace {

// Runs pfn guarded in a child with a filter that hands the exception back; the code it was given, or 0.
uint32_t GuardedCodeInChild(void (*pfn)(void*)) {
    int aPipe[2];
    if (pipe(aPipe) != 0) return 0;
    int nStatus = InChild([&] {
        close(aPipe[0]);
        if (!G_PlatInstallCrashHandler(RecoverFilter)) _exit(3);
        PLAT_EXCEPTION_RECORD_TYPE record = {};
        if (G_PlatRunGuarded(pfn, nullptr, &record)) _exit(4);
        if (write(aPipe[1], &record.nCode, sizeof(record.nCode)) != sizeof(record.nCode)) _exit(5);
        _exit(0);
    });
    close(aPipe[1]);
    uint32_t nCode = 0;
    if (read(aPipe[0], &nCode, sizeof(nCode)) != sizeof(nCode)) nCode = 0;
    close(aPipe[0]);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? nCode : 0;
}

}  // namespace

TEST(Dump, FaultsOfTheRunningProgramAreTold) {
    // The stack running out is caught on the alternate stack and told apart from other access faults.
    EXPECT_EQ(GuardedCodeInChild(Overflow), 0xC00000FDu);
    EXPECT_EQ(GuardedCodeInChild(Abort), 0xC0000025u);
    EXPECT_EQ(GuardedCodeInChild(Fault), 0xC0000005u);
}

TEST(Dump, StackOverflowDumpHoldsTheStackThatRanOut) {
    vxtest::TempDir dir;
    g_sChildDumpPath = dir.File("overflow.dmp");
    int nStatus = InChild([] {
        if (!G_PlatInstallCrashHandler(WriteDumpFilter)) _exit(3);
        Overflow(nullptr);
    });
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << nStatus;
    CDumpReader dump(vxtest::ReadFileBytes(g_sChildDumpPath));
    ASSERT_TRUE(dump.ReadDirectory());
    ASSERT_TRUE(dump.Has(kException) && dump.Has(kThreadList));
    EXPECT_EQ(dump.U32(dump.Rva(kException) + 8), 0xC00000FDu);
    uint32_t nThread = dump.Rva(kThreadList) + 4;
    uint64_t nStackStart = dump.U64(nThread + 24);
    uint32_t nStackSize = dump.U32(nThread + 32);
    EXPECT_GT(nStackSize, 256u);
    // The stack pointer may stand below the last page the stack got; what is kept starts next to it.
    uint64_t nSp = dump.U64(dump.U32(nThread + 44) + 0x98);
    EXPECT_LE(nStackStart, nSp + 4096);
    EXPECT_GE(nStackStart + 128, nSp);
}

TEST(Dump, StackOverflowOnAnotherThreadLeavesItsDumpAndEndsTheProcess) {
    vxtest::TempDir dir;
    g_sChildDumpPath = dir.File("thread.dmp");
    const std::string sIdPath = dir.File("thread.id");
    int nStatus = InChild([&sIdPath] {
        if (!G_PlatInstallCrashHandler(WriteDumpFilter)) _exit(3);
        std::thread worker([&sIdPath] {
            if (!G_PlatPrepareThread()) _exit(4);
            const std::string sId = std::to_string(static_cast<long>(syscall(SYS_gettid)));
            if (FILE* f = fopen(sIdPath.c_str(), "w")) {
                fputs(sId.c_str(), f);
                fclose(f);
            }
            Overflow(nullptr);
        });
        worker.join();
        _exit(5);  // not reached: the fault ends the process
    });
    ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << nStatus;
    EXPECT_EQ(WTERMSIG(nStatus), SIGSEGV);
    CDumpReader dump(vxtest::ReadFileBytes(g_sChildDumpPath));
    ASSERT_TRUE(dump.ReadDirectory());
    ASSERT_TRUE(dump.Has(kException) && dump.Has(kThreadList));
    EXPECT_EQ(dump.U32(dump.Rva(kException) + 8), 0xC00000FDu);
    const std::string sId = vxtest::ReadFileBytes(sIdPath);
    ASSERT_FALSE(sId.empty());
    // The dump describes the thread that faulted, not the main thread.
    EXPECT_EQ(dump.U32(dump.Rva(kThreadList) + 4), static_cast<uint32_t>(std::stoul(sId)));
}

namespace {

int FaultingFilter(PLAT_EXCEPTION_POINTERS_TYPE*) {
    *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x40)) = 1;
    return PLAT_EXCEPTION_EXECUTE_HANDLER;
}

std::atomic<pid_t> s_nSecondThread{0};

// True once the thread sleeps in a system call (the handler's wait), looked up for at most 20 s.
bool WaitUntilAsleep(pid_t nThread) {
    const std::string sPath = "/proc/self/task/" + std::to_string(nThread) + "/syscall";
    for (int i = 0; i < 2000; ++i) {
        const std::string s = vxtest::ReadFileBytes(sPath);
        const long nCall = s.empty() ? -1 : std::strtol(s.c_str(), nullptr, 10);
        if (nCall == SYS_clock_nanosleep || nCall == SYS_nanosleep) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::atomic<bool> s_bSecondFaults{false};

// A thread of the program that faults once the crash path of the first fault tells it to.
void StartSecondThread() {
    std::thread([] {
        s_nSecondThread.store(static_cast<pid_t>(syscall(SYS_gettid)));
        while (!s_bSecondFaults.load()) std::this_thread::yield();
        *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x50)) = 1;
    }).detach();
    while (s_nSecondThread.load() == 0) std::this_thread::yield();
}

// The crash path of the first fault: the second thread faults meanwhile; once it waits, this path ends the
// process with its own code.
int SlowCrashPath(PLAT_EXCEPTION_POINTERS_TYPE*) {
    s_bSecondFaults.store(true);
    _exit(WaitUntilAsleep(s_nSecondThread.load()) ? 7 : 8);
}

int AbortingFilter(PLAT_EXCEPTION_POINTERS_TYPE*) { abort(); }

// The crash path tells the test that it runs (aRuns), waits for the test's go (aGo), then ends the process
// with its own code.
int s_aRuns[2] = {-1, -1};
int s_aGo[2] = {-1, -1};
int WaitingCrashPath(PLAT_EXCEPTION_POINTERS_TYPE*) {
    char c = 1;
    if (write(s_aRuns[1], &c, 1) != 1) _exit(8);
    while (read(s_aGo[0], &c, 1) < 0 && errno == EINTR) {
    }
    _exit(7);
}

}  // namespace

// A fault inside the crash path itself, or an abort there, ends the process at once, by its signal.
TEST(Dump, AFaultInsideTheCrashPathEndsAtOnce) {
    struct Row {
        const char* szName;
        PLAT_CRASH_FILTER pfnFilter;
        int nFirst;  // the signal that starts the crash path
        int nEnd;    // the signal that ends the process
    };
    const Row aRows[] = {
        {"a fault", FaultingFilter, SIGABRT, SIGSEGV},
        {"an abort", AbortingFilter, SIGSEGV, SIGABRT},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        const int nStatus = InChild([&] {
            if (!G_PlatInstallCrashHandler(row.pfnFilter)) _exit(3);
            raise(row.nFirst);
            _exit(4);
        });
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit code " << (WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1);
        EXPECT_EQ(WTERMSIG(nStatus), row.nEnd);
    }
}

// A fatal signal another process sends while the crash path runs (a supervisor, a script, a second "end")
// is no fault of the path: it does not cut the path short, whichever signal it is and however it is sent.
TEST(Dump, ASignalSentFromOutsideDoesNotCutTheCrashPathShort) {
    struct Row {
        const char* szHow;
        int nSignal;
        bool bOtherThread;  // the program has another thread, which may take the signal
    };
    const Row aRows[] = {{"kill", SIGBUS, false},     {"kill", SIGSEGV, false},    {"kill", SIGFPE, false},
                         {"kill", SIGILL, false},     {"sigqueue", SIGBUS, false}, {"tgkill", SIGSEGV, false},
                         {"kill", SIGBUS, true}};
    for (const Row& row : aRows) {
        SCOPED_TRACE(std::string(row.szHow) + " " + sigabbrev_np(row.nSignal) + (row.bOtherThread ? ", two threads" : ""));
        ASSERT_EQ(pipe(s_aRuns), 0);
        ASSERT_EQ(pipe(s_aGo), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            if (!G_PlatInstallCrashHandler(WaitingCrashPath)) _exit(3);
            if (row.bOtherThread) {
                std::thread([] {
                    for (;;) pause();
                }).detach();
            }
            raise(SIGABRT);
            _exit(4);
        }
        char c = 0;
        ASSERT_EQ(read(s_aRuns[0], &c, 1), 1);
        if (std::string(row.szHow) == "kill") {
            EXPECT_EQ(kill(pid, row.nSignal), 0);
        } else if (std::string(row.szHow) == "sigqueue") {
            EXPECT_EQ(sigqueue(pid, row.nSignal, sigval{}), 0);
        } else {
            EXPECT_EQ(syscall(SYS_tgkill, pid, pid, row.nSignal), 0);  // the crash path's own thread
        }
        // The signal is delivered (or left pending) by now; the path goes on only afterwards.
        EXPECT_EQ(write(s_aGo[1], &c, 1), 1);
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        for (int* aPipe : {s_aRuns, s_aGo}) {
            close(aPipe[0]);
            close(aPipe[1]);
        }
        ASSERT_TRUE(WIFEXITED(nStatus)) << "signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
        EXPECT_EQ(WEXITSTATUS(nStatus), 7);
    }
}

// A fault on another thread while the crash path runs does not cut that path short: the thread waits.
TEST(Dump, AFaultOnAnotherThreadWaitsForTheCrashPath) {
    const int nStatus = InChild([] {
        if (!G_PlatInstallCrashHandler(SlowCrashPath)) _exit(3);
        StartSecondThread();
        raise(SIGABRT);
        _exit(4);
    });
    ASSERT_TRUE(WIFEXITED(nStatus)) << "signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(nStatus), 7);
}
