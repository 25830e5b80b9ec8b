// Single instance through a lock file and a Unix socket in the per-user runtime folder.
#include "platform/plat_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/plat_window.h"

namespace {

constexpr int kReplyWaitMs = 2000;
constexpr int kRequestWaitMs = 500;

std::string s_sRuntimeDir;
std::set<std::string> s_HeldKeys;
int s_nRaiseCount = 0;

// A file name for the three texts: a readable part and a hash of all three.
std::string P_KeyName(const char* szName, const char* szClass, const char* szTitle) {
    std::string sAll = std::string(szName ? szName : "") + '\n' + (szClass ? szClass : "") + '\n' + (szTitle ? szTitle : "");
    uint64_t nHash = 1469598103934665603ull;
    for (unsigned char c : sAll) {
        nHash ^= c;
        nHash *= 1099511628211ull;
    }
    std::string sReadable;
    for (const char* p = szName ? szName : ""; *p && sReadable.size() < 32; ++p) {
        char c = *p;
        bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        sReadable += bPlain ? c : '_';
    }
    char szHash[17];
    snprintf(szHash, sizeof(szHash), "%016llx", static_cast<unsigned long long>(nHash));
    return "vxc-" + sReadable + "-" + szHash;
}

bool P_ReadLine(int nFd, std::string* pLine, int nWaitMs) {
    pLine->clear();
    for (;;) {
        pollfd p = {nFd, POLLIN, 0};
        if (poll(&p, 1, nWaitMs) <= 0) return false;
        char c = 0;
        ssize_t n = read(nFd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        if (pLine->size() >= 4096) return false;
        *pLine += c;
    }
}

bool P_WriteAll(int nFd, const std::string& s) {
    size_t nDone = 0;
    while (nDone < s.size()) {
        ssize_t n = send(nFd, s.data() + nDone, s.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0) return false;
        nDone += static_cast<size_t>(n);
    }
    return true;
}

std::string P_OneLine(const char* sz) {
    std::string s = sz ? sz : "";
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

bool P_Raise(const std::string& sClass, const std::string& sTitle) {
    PLAT_HWND hWnd = G_PlatFindWindow(sClass.c_str(), sTitle.c_str());
    if (!hWnd) return false;
    G_PlatShowWindow(hWnd, SW_SHOWNORMAL);
    G_PlatSetFocus(hWnd);
    G_PlatSetForegroundWindow(hWnd);
    G_PlatSetActiveWindow(hWnd);
    return true;
}

// Answers the requests waiting on the listening socket (main thread, during the message pump).
void P_OnListen(int nListenFd, void*) {
    for (;;) {
        int nFd = accept4(nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (nFd < 0) return;
        std::string sVerb, sClass, sTitle;
        if (P_ReadLine(nFd, &sVerb, kRequestWaitMs) && sVerb == "RAISE" && P_ReadLine(nFd, &sClass, kRequestWaitMs) &&
            P_ReadLine(nFd, &sTitle, kRequestWaitMs)) {
            ++s_nRaiseCount;
            P_WriteAll(nFd, P_Raise(sClass, sTitle) ? "1\n" : "0\n");
        }
        close(nFd);
    }
}

bool P_SocketAddress(const std::string& sPath, sockaddr_un* pAddr) {
    memset(pAddr, 0, sizeof(*pAddr));
    pAddr->sun_family = AF_UNIX;
    if (sPath.size() >= sizeof(pAddr->sun_path)) return false;
    memcpy(pAddr->sun_path, sPath.c_str(), sPath.size() + 1);
    return true;
}

void P_Listen(const std::string& sPath) {
    sockaddr_un addr;
    if (!P_SocketAddress(sPath, &addr)) return;
    int nFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (nFd < 0) return;
    unlink(sPath.c_str());  // left by an instance that ended without removing it; we hold the lock now
    if (bind(nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(nFd, 8) != 0 ||
        !G_PlatAddWatchedFd(nFd, P_OnListen, nullptr)) {
        close(nFd);
        return;
    }
}

// Asks the instance behind the socket to bring the window forward; true when it says it did.
bool P_AskToRaise(const std::string& sPath, const char* szClass, const char* szTitle) {
    sockaddr_un addr;
    if (!P_SocketAddress(sPath, &addr)) return false;
    int nFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (nFd < 0) return false;
    bool bRaised = false;
    if (connect(nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        P_WriteAll(nFd, "RAISE\n" + P_OneLine(szClass) + "\n" + P_OneLine(szTitle) + "\n")) {
        std::string sReply;
        bRaised = P_ReadLine(nFd, &sReply, kReplyWaitMs) && sReply == "1";
    }
    close(nFd);
    return bRaised;
}

}  // namespace

const char* G_PlatGetRuntimeDir() {
    if (!s_sRuntimeDir.empty()) return s_sRuntimeDir.c_str();
    const char* szDir = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (szDir && szDir[0] == '/' && stat(szDir, &st) == 0 && S_ISDIR(st.st_mode)) {
        s_sRuntimeDir = szDir;
    } else {
        // No runtime folder: a private folder of the user's own under /tmp.
        std::string sDir = "/tmp/vxc-runtime-" + std::to_string(getuid());
        if (mkdir(sDir.c_str(), 0700) != 0 && errno != EEXIST) return "";
        if (lstat(sDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
        s_sRuntimeDir = sDir;
    }
    return s_sRuntimeDir.c_str();
}

int G_PlatRegisterInstance(const char* szName, const char* szClass, const char* szTitle) {
    std::string sDir = G_PlatGetRuntimeDir();
    if (sDir.empty()) return -1;
    std::string sKey = P_KeyName(szName, szClass, szTitle);
    if (s_HeldKeys.count(sKey)) return P_Raise(P_OneLine(szClass), P_OneLine(szTitle)) ? 0 : 1;
    std::string sLock = sDir + "/" + sKey + ".lock";
    std::string sSocket = sDir + "/" + sKey + ".sock";
    int nFd = open(sLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (nFd < 0) return -1;
    if (flock(nFd, LOCK_EX | LOCK_NB) != 0) {
        int nError = errno;
        close(nFd);
        if (nError != EWOULDBLOCK) return -1;
        // Another instance runs: ask it to come forward; it refuses our start either way.
        P_AskToRaise(sSocket, szClass, szTitle);
        return 0;
    }
    // The lock stays held (the descriptor stays open) for the life of the process.
    std::string sPid = std::to_string(getpid()) + "\n";
    if (ftruncate(nFd, 0) == 0 && write(nFd, sPid.c_str(), sPid.size()) < 0) {
        // The process id is only for people looking at the folder.
    }
    s_HeldKeys.insert(sKey);
    P_Listen(sSocket);
    return 1;
}

int G_PlatGetRaiseRequestCount() { return s_nRaiseCount; }
