/*
 * Provides the shared test helpers: holders for a temporary folder, an environment variable, a
 * private Xvfb server and a file-size limit. It also has functions for whole-file reads and
 * writes, for picking toolkit complaints out of error output, and for reading a process's caught
 * signals from /proc. Each holder takes its resource in the constructor and gives it back in the
 * destructor, so the change lasts exactly as long as the object's scope.
 */
#include "tests/common/test_util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace vxtest {

TempDir::TempDir() {
    std::string sTemplate = (std::filesystem::temp_directory_path() / "vxtest-XXXXXX").string();
    // mkdtemp replaces the six X characters inside the buffer itself, hence the writable string,
    // and creates the folder with mode 0700.
    if (!mkdtemp(sTemplate.data())) throw std::runtime_error("mkdtemp failed");
    m_sPath = sTemplate;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps remove_all from throwing inside a destructor; a failed removal
    // is left as it is.
    std::filesystem::remove_all(m_sPath, ec);
}

bool WriteFileBytes(const std::string& sPath, const std::string& sBytes) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    // The stream's state after the write covers both a failed open and a short write.
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    // A stream that failed to open yields no characters, which is how an unreadable file becomes
    // an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ToolkitComplaints(const std::string& sErrors) {
    std::string sFound;
    for (size_t nStart = 0; nStart < sErrors.size();) {
        size_t nEnd = sErrors.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = sErrors.size();
        const std::string sLine = sErrors.substr(nStart, nEnd - nStart);
        // A last line without a newline is still taken, and nStart then passes the size and ends
        // the loop. Example: "a\nb" gives the lines "a" and "b".
        nStart = nEnd + 1;
        if (sLine.find("-WARNING **") != std::string::npos || sLine.find("-CRITICAL **") != std::string::npos ||
            sLine.find("could not be caught") != std::string::npos)
            sFound += sLine + "\n";
    }
    return sFound;
}

ScopedEnv::ScopedEnv(const char* szName, const std::string& sValue) : m_sName(szName) {
    // The old value is copied before setenv, which may replace the string getenv pointed to.
    const char* szOld = getenv(szName);
    m_bHadOld = szOld != nullptr;
    if (szOld) m_sOld = szOld;
    setenv(szName, sValue.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_bHadOld)
        setenv(m_sName.c_str(), m_sOld.c_str(), 1);
    else
        unsetenv(m_sName.c_str());
}

VirtualDisplay::VirtualDisplay(const std::string& sScreen, const std::vector<std::string>& aExtraArgs) {
    int aFds[2] = {-1, -1};
    // Without a pipe nothing is started, so the name stays empty.
    if (pipe(aFds) != 0) return;
    std::vector<std::string> aArgv = {"Xvfb", "-displayfd", std::to_string(aFds[1]), "-nolisten", "tcp",
                                      "-screen", "0", sScreen};
    aArgv.insert(aArgv.end(), aExtraArgs.begin(), aExtraArgs.end());
    std::vector<char*> aArgPtrs;
    for (std::string& s : aArgv) aArgPtrs.push_back(s.data());
    aArgPtrs.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end is closed in the child, while the write end stays open there because pipe gave
    // it no close-on-exec flag; its number is passed in -displayfd.
    posix_spawn_file_actions_addclose(&actions, aFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t nPid = 0;
    if (posix_spawnp(&nPid, "Xvfb", &actions, nullptr, aArgPtrs.data(), environ) == 0) m_nPid = nPid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so a server that dies before writing gives end of file and
    // ends the loop.
    close(aFds[1]);
    // The server writes its display number once it takes clients.
    std::string sNumber;
    pollfd p = {aFds[0], POLLIN, 0};
    // Each poll waits up to a minute for the next byte; a timeout, end of file or newline ends the
    // number. Example: the server writes "5\n", and the name becomes ":5".
    while (m_nPid && poll(&p, 1, 60000) > 0) {
        char c = 0;
        if (read(aFds[0], &c, 1) != 1 || c == '\n') break;
        sNumber += c;
    }
    close(aFds[0]);
    if (!sNumber.empty()) m_sName = ":" + sNumber;
}

VirtualDisplay::~VirtualDisplay() {
    if (!m_nPid) return;
    kill(m_nPid, SIGTERM);
    waitpid(m_nPid, nullptr, 0);
}

FileSizeLimit::FileSizeLimit(unsigned long long nBytes) {
    // Left at its default action, SIGXFSZ would end the process on the first write past the limit.
    // Ignored, that write fails with EFBIG instead.
    m_pfnOldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_nOldSoft = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(nBytes);  // the soft limit only, so it can be raised again
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit(RLIMIT_FSIZE) failed");
}

FileSizeLimit::~FileSizeLimit() {
    struct rlimit limit = {};
    getrlimit(RLIMIT_FSIZE, &limit);
    // The hard limit is read again and only the soft one is put back.
    limit.rlim_cur = static_cast<rlim_t>(m_nOldSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, m_pfnOldHandler);
}

bool CatchesStopRequest(int nPid) {
    std::ifstream status("/proc/" + std::to_string(nPid) + "/status");
    std::string sLine;
    while (std::getline(status, sLine))
        if (sLine.rfind("SigCgt:", 0) == 0) return (std::stoull(sLine.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

}  // namespace vxtest
