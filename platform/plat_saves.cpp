// Saves under way and the gate of the ways out (see the header): atomics and system calls only.
#include "platform/plat_saves.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// ----- Saves under way -----

constexpr int kFree = 0;
constexpr int kFilling = 1;
constexpr int kInUse = 2;
constexpr size_t kSlots = 32;
constexpr size_t kPathMax = 4096;

struct SAVE_SLOT_TYPE {
    std::atomic<int> nState{kFree};
    // Its file is in place (the temporary name is gone); the save still waits on the disk for its folder.
    std::atomic<bool> bPlaced{false};
    char szPath[kPathMax];
};
SAVE_SLOT_TYPE s_aSaves[kSlots];
// Saves that found no free slot: counted, but their files are not known.
std::atomic<int> s_nUntracked{0};
std::atomic<uint32_t> s_nSteps{0};

bool P_Exists(const char* szPath) {
    struct stat st;
    return stat(szPath, &st) == 0;
}

// ----- Ways out -----

std::atomic<int> s_nOwner{0};
std::atomic<long> s_nOwnerThread{0};
std::atomic<bool> s_bDone{false};
std::atomic<bool> s_bCrashPath{false};
std::atomic<long> s_nCrashThread{0};

long P_Thread() { return syscall(SYS_gettid); }

void P_Nap(long nMs) {
    timespec t = {nMs / 1000, (nMs % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

int64_t P_NowMs() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

void G_PlatSaveBegins(const char* szTempPath) {
    if (!szTempPath || !*szTempPath) return;
    s_nSteps.fetch_add(1);
    const size_t nLength = strnlen(szTempPath, kPathMax);
    for (SAVE_SLOT_TYPE& slot : s_aSaves) {
        int nFree = kFree;
        if (nLength >= kPathMax || !slot.nState.compare_exchange_strong(nFree, kFilling)) continue;
        memcpy(slot.szPath, szTempPath, nLength + 1);
        slot.bPlaced.store(false);
        slot.nState.store(kInUse);
        return;
    }
    s_nUntracked.fetch_add(1);
}

void G_PlatSaveEnds(const char* szTempPath) {
    if (!szTempPath || !*szTempPath) return;
    s_nSteps.fetch_add(1);
    for (SAVE_SLOT_TYPE& slot : s_aSaves) {
        if (slot.nState.load() != kInUse || strcmp(slot.szPath, szTempPath) != 0) continue;
        int nInUse = kInUse;
        if (slot.nState.compare_exchange_strong(nInUse, kFree)) return;
    }
    int n = s_nUntracked.load();
    while (n > 0 && !s_nUntracked.compare_exchange_weak(n, n - 1)) {
    }
}

void G_PlatSavePlaced(const char* szTempPath) {
    if (!szTempPath || !*szTempPath) return;
    s_nSteps.fetch_add(1);
    for (SAVE_SLOT_TYPE& slot : s_aSaves) {
        if (slot.nState.load() != kInUse || strcmp(slot.szPath, szTempPath) != 0) continue;
        slot.bPlaced.store(true);
        return;
    }
}

int G_PlatSavesUnderWay() {
    // A temporary name whose file was never made (its save failed to open it) is no save under way; one
    // whose file was put in place is, until its save ends.
    int n = s_nUntracked.load();
    for (SAVE_SLOT_TYPE& slot : s_aSaves)
        if (slot.nState.load() == kInUse && (slot.bPlaced.load() || P_Exists(slot.szPath))) ++n;
    return n;
}

uint32_t G_PlatSaveSteps() { return s_nSteps.load(); }

int G_PlatRemoveUnfinishedSaves() {
    int n = 0;
    for (SAVE_SLOT_TYPE& slot : s_aSaves)
        if (slot.nState.load() == kInUse && !slot.bPlaced.load() && unlink(slot.szPath) == 0) ++n;
    return n;
}

bool G_PlatClaimExitSaves(int nWay, uint32_t nWaitMs) {
    if (nWay != PLAT_EXIT_CRASH && s_bCrashPath.load()) G_PlatWaitForTheEnd();
    int nNone = 0;
    if (s_nOwner.compare_exchange_strong(nNone, nWay)) {
        s_nOwnerThread.store(P_Thread());
        return true;
    }
    const int64_t nFrom = P_NowMs();
    while (!s_bDone.load() && s_nOwnerThread.load() != P_Thread() && P_NowMs() - nFrom < static_cast<int64_t>(nWaitMs)) {
        if (nWay != PLAT_EXIT_CRASH && s_bCrashPath.load()) G_PlatWaitForTheEnd();
        P_Nap(10);
    }
    return false;
}

void G_PlatEndExitSaves() {
    s_bDone.store(true);
    G_PlatStayForTheCrashPath();
}

void G_PlatStayForTheCrashPath() {
    if (s_bCrashPath.load() && s_nCrashThread.load() != P_Thread()) G_PlatWaitForTheEnd();
}

int G_PlatExitSavesOwner() { return s_nOwner.load(); }

bool G_PlatExitSavesDone() { return s_bDone.load(); }

void G_PlatOpenExitSaves() {
    // A return from the program is a way out too: the C library's exit handlers come here first.
    static std::atomic<bool> s_bAtExit{false};
    if (!s_bAtExit.exchange(true)) atexit(G_PlatStayForTheCrashPath);
    s_bDone.store(false);
    s_nOwnerThread.store(0);
    s_nOwner.store(0);
}

void G_PlatBeginCrashPath() {
    // The bare system call: the signal mask of this thread alone, as in a signal handler.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    syscall(SYS_rt_sigprocmask, SIG_BLOCK, &stop, nullptr, sizeof(long));
    s_nCrashThread.store(P_Thread());
    s_bCrashPath.store(true);
}

bool G_PlatCrashPathBegun() { return s_bCrashPath.load(); }

void G_PlatWaitForTheEnd() {
    for (;;) P_Nap(1000);
}
