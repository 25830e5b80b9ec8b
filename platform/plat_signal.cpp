// SIGTERM and SIGINT as WM_CLOSE (self-pipe: the handler writes one byte, the message loop's pump reads
// it and posts the message), and a watch on requests the pump never reads.
#include "platform/plat_signal.h"

#include "platform/plat_saves.h"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace {

int s_aPipe[2] = {-1, -1};
std::atomic<PLAT_HWND> s_hTarget{nullptr};
struct sigaction s_OldTerm;
struct sigaction s_OldInt;
bool s_bInstalled = false;
bool s_bPending = false;  // a request came while no window was named

// The watch: the handler counts the requests and wakes the watching thread; the pump counts what it read.
std::atomic<uint32_t> s_nRequests{0};
std::atomic<uint32_t> s_nTaken{0};
std::atomic<int> s_nLastSignal{SIGTERM};
std::atomic<bool> s_bArmed{false};
sem_t s_Wake;
bool s_bWatching = false;
clockid_t s_nMainClock = CLOCK_MONOTONIC;  // the CPU-time clock of the thread whose loop reads the requests
constexpr uint64_t kLookMs = 100;
// Less CPU time than this share of the waiting time (1/50) is a held thread: a wait wakes now and then
// for nothing, and a thread at work gets far more, also on a busy machine.
constexpr int64_t kHeldShare = 50;
// A thread inside a save waits on the disk, which answers (slowly, on a busy or failing disk): it is let
// finish while its saves go on (a save lasts up to its folder's sync); one whose saves made no step (a
// file begun, put in place or ended) for this long counts as held too, and its temporary files go.
constexpr uint64_t kSaveStallMs = 60000;

std::mutex s_LastWordLock;
PLAT_STOP_OVERDUE_CALLBACK s_pfnOverdue = nullptr;

void OnSignal(int nSignal) {
    const int nSaved = errno;
    s_nLastSignal.store(nSignal);
    s_nRequests.fetch_add(1);
    const char c = 1;
    if (s_aPipe[1] >= 0) {
        ssize_t n = write(s_aPipe[1], &c, 1);
        (void)n;
    }
    if (s_bWatching) sem_post(&s_Wake);
    errno = nSaved;
}

void OnReadable(int nFd, void*) {
    char aBuffer[64];
    while (read(nFd, aBuffer, sizeof(aBuffer)) > 0) {
    }
    // Counted after the reading: a request that came meanwhile is read now or with its byte later.
    s_nTaken.store(s_nRequests.load());
    if (PLAT_HWND hWnd = s_hTarget.load())
        G_PlatPostMessage(hWnd, WM_CLOSE, 0, 0);
    else
        s_bPending = true;
}

uint64_t P_NowMs() {
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u;
}

int64_t P_MainCpuNs() {
    timespec t = {};
    if (clock_gettime(s_nMainClock, &t) != 0) return 0;
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool P_Untaken() { return static_cast<int32_t>(s_nRequests.load() - s_nTaken.load()) > 0; }

// Ends the process for a stop request, unless the crash path has begun (it ends the process then). A save
// that began meanwhile gets until the deadline; what is left of saves under way goes with the process.
[[noreturn]] void P_EndForRequest(int nSignal, uint64_t nDeadlineMs) {
    if (G_PlatCrashPathBegun()) G_PlatWaitForTheEnd();
    while (G_PlatSavesUnderWay() > 0 && P_NowMs() < nDeadlineMs) usleep(static_cast<useconds_t>(kLookMs * 1000));
    if (G_PlatCrashPathBegun()) G_PlatWaitForTheEnd();
    G_PlatRemoveUnfinishedSaves();
    _exit(128 + nSignal);
}

// The last word's deadline runs on a thread of its own, started with the watch and parked until the last
// word begins: a thread started at that moment could hold the allocator's locks just when the last word
// copies the process to save the settings, and the copy would wait on them for ever.
sem_t s_DeadlineWake;
std::atomic<int> s_nDeadlineSignal{SIGTERM};

void* P_EndLastWordOverdue(void*) {
    while (sem_wait(&s_DeadlineWake) != 0) {
    }
    const int nSignal = s_nDeadlineSignal.load();
    usleep(static_cast<useconds_t>(PLAT_STOP_HELD_MS) * 1000);
    if (G_PlatCrashPathBegun()) G_PlatWaitForTheEnd();
    std::fprintf(stderr, "The program's last word before the stop request (signal %d) did not end in %u s; the program ends.\n",
                 nSignal, PLAT_STOP_HELD_MS / 1000);
    std::fflush(stderr);
    P_EndForRequest(nSignal, 0);
}

[[noreturn]] void P_EndHeld() {
    const int nSignal = s_nLastSignal.load();
    // The last word may be held as well (a lock the main thread holds, a file system that does not
    // answer): it gets as long as the held thread was given, then the program ends without it.
    s_nDeadlineSignal.store(nSignal);
    sem_post(&s_DeadlineWake);
    const uint64_t nDeadline = P_NowMs() + PLAT_STOP_HELD_MS;
    // Held until the process ends: the program's own shut-down, clearing the last word, waits here.
    s_LastWordLock.lock();
    if (s_pfnOverdue) s_pfnOverdue();
    if (G_PlatCrashPathBegun()) G_PlatWaitForTheEnd();
    std::fprintf(stderr,
                 "A stop request (signal %d) was not taken: the program's main thread has been held for %u s "
                 "outside its message loop; the program ends.\n",
                 nSignal, PLAT_STOP_HELD_MS / 1000);
    std::fflush(stderr);
    P_EndForRequest(nSignal, nDeadline);
}

// Once the crash path has begun, the watch stands down: that path alone ends the process.
bool P_Watching() { return s_bArmed.load() && P_Untaken() && !G_PlatCrashPathBegun(); }

void* P_Watch(void*) {
    for (;;) {
        if (sem_wait(&s_Wake) != 0) continue;
        uint64_t nFrom = P_NowMs();
        uint64_t nLastSaveStep = nFrom;
        int64_t nCpuFrom = P_MainCpuNs();
        uint32_t nSavesFrom = G_PlatSaveSteps();
        while (P_Watching()) {
            usleep(static_cast<useconds_t>(kLookMs * 1000));
            const uint64_t nNow = P_NowMs();
            if (nNow - nFrom < PLAT_STOP_HELD_MS) continue;
            const int64_t nCpu = P_MainCpuNs();
            const uint32_t nSaves = G_PlatSaveSteps();
            const int64_t nWaitedNs = static_cast<int64_t>(nNow - nFrom) * 1000000;
            // Saves that went on, or one under way that is not stalled: the thread waits on the disk, and a
            // save is let finish.
            if (nSaves != nSavesFrom) nLastSaveStep = nNow;
            const bool bSaving = nSaves != nSavesFrom || (G_PlatSavesUnderWay() > 0 && nNow - nLastSaveStep < kSaveStallMs);
            if (P_Watching() && !bSaving && (nCpu - nCpuFrom) * kHeldShare < nWaitedNs) P_EndHeld();
            nFrom = nNow;  // at work: it reaches its loop in time
            nCpuFrom = nCpu;
            nSavesFrom = nSaves;
        }
    }
    return nullptr;
}

// The watching thread, once; it takes no signals (they go to the threads of the program).
void P_StartWatch() {
    if (s_bWatching) return;
    if (pthread_getcpuclockid(pthread_self(), &s_nMainClock) != 0) return;
    if (sem_init(&s_Wake, 0, 0) != 0) return;
    if (sem_init(&s_DeadlineWake, 0, 0) != 0) {
        sem_destroy(&s_Wake);
        return;
    }
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    pthread_t deadline;
    pthread_t thread;
    const bool bDeadline = pthread_create(&deadline, nullptr, P_EndLastWordOverdue, nullptr) == 0;
    const bool bStarted = bDeadline && pthread_create(&thread, nullptr, P_Watch, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (!bStarted) {
        // A deadline thread without a watch stays parked for good.
        if (bDeadline) pthread_detach(deadline);
        sem_destroy(&s_Wake);
        return;
    }
    pthread_detach(deadline);
    pthread_detach(thread);
    s_bWatching = true;
}

void Uninstall() {
    if (!s_bInstalled) return;
    s_bArmed.store(false);
    sigaction(SIGTERM, &s_OldTerm, nullptr);
    sigaction(SIGINT, &s_OldInt, nullptr);
    G_PlatRemoveWatchedFd(s_aPipe[0]);
    close(s_aPipe[0]);
    close(s_aPipe[1]);
    s_aPipe[0] = s_aPipe[1] = -1;
    s_bInstalled = false;
    s_bPending = false;
}

}  // namespace

bool G_PlatCloseOnTermSignals(PLAT_HWND hWnd) {
    s_hTarget.store(hWnd);
    if (!hWnd) {
        Uninstall();
        return true;
    }
    if (!G_PlatCatchTermSignals()) return false;
    if (s_bPending) {
        s_bPending = false;
        G_PlatPostMessage(hWnd, WM_CLOSE, 0, 0);
    }
    return true;
}

bool G_PlatCatchTermSignals() {
    if (s_bInstalled) return true;
    if (pipe2(s_aPipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    if (!G_PlatAddWatchedFd(s_aPipe[0], OnReadable, nullptr)) {
        close(s_aPipe[0]);
        close(s_aPipe[1]);
        s_aPipe[0] = s_aPipe[1] = -1;
        return false;
    }
    P_StartWatch();
    s_nTaken.store(s_nRequests.load());
    s_bArmed.store(true);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &s_OldTerm);
    sigaction(SIGINT, &action, &s_OldInt);
    s_bInstalled = true;
    return true;
}

void G_PlatSetStopOverdueCallback(PLAT_STOP_OVERDUE_CALLBACK pfnCallback) {
    std::lock_guard<std::mutex> guard(s_LastWordLock);
    s_pfnOverdue = pfnCallback;
}
