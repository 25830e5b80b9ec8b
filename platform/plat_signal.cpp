// SIGTERM and SIGINT as WM_CLOSE (self-pipe: the handler writes one byte, the message loop's pump reads
// it and posts the message).
#include "platform/plat_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

int s_aPipe[2] = {-1, -1};
std::atomic<PLAT_HWND> s_hTarget{nullptr};
struct sigaction s_OldTerm;
struct sigaction s_OldInt;
bool s_bInstalled = false;
bool s_bPending = false;  // a request came while no window was named

void OnSignal(int) {
    const int nSaved = errno;
    const char c = 1;
    if (s_aPipe[1] >= 0) {
        ssize_t n = write(s_aPipe[1], &c, 1);
        (void)n;
    }
    errno = nSaved;
}

void OnReadable(int nFd, void*) {
    char aBuffer[64];
    while (read(nFd, aBuffer, sizeof(aBuffer)) > 0) {
    }
    if (PLAT_HWND hWnd = s_hTarget.load())
        G_PlatPostMessage(hWnd, WM_CLOSE, 0, 0);
    else
        s_bPending = true;
}

void Uninstall() {
    if (!s_bInstalled) return;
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
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &s_OldTerm);
    sigaction(SIGINT, &action, &s_OldInt);
    s_bInstalled = true;
    return true;
}
