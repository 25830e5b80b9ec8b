// Helpers shared by the test suites.
#ifndef TEST_UTIL_H
#define TEST_UTIL_H

#include <string>
#include <vector>

namespace vxtest {

// A fresh folder under the system's temporary folder, removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_sPath; }
    // POSIX path of a name inside the folder.
    std::string File(const std::string& sName) const { return m_sPath + "/" + sName; }

private:
    std::string m_sPath;
};

// Writes bytes to a POSIX path; false on failure.
bool WriteFileBytes(const std::string& sPath, const std::string& sBytes);
// Reads a whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& sPath);

// The toolkit's warnings and criticals among the lines of an error output (and the line a toolkit's error
// that no trap caught leaves), one per line; empty when there are none.
std::string ToolkitComplaints(const std::string& sErrors);

// Sets an environment variable for the life of the object and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* szName, const std::string& sValue);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_sName;
    std::string m_sOld;
    bool m_bHadOld;
};

// A full disk for this process while the object lives: no regular file can grow past nBytes (a write that
// would gives EFBIG, SIGXFSZ is ignored), so a save whose last buffered bytes cross the limit fails at its
// close. Restores the old limit and signal action on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long nBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_nOldSoft = 0;
    void (*m_pfnOldHandler)(int) = nullptr;
};

// An X server of its own (Xvfb, without a window manager) for a test that must not touch the shared
// display or be touched by the programs on it; stopped on destruction. The name is empty when the server
// did not start.
class VirtualDisplay {
public:
    // aExtraArgs go to the server's command line (an -auth file, say).
    explicit VirtualDisplay(const std::string& sScreen = "1280x1024x24", const std::vector<std::string>& aExtraArgs = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":<number>", for DISPLAY.
    const std::string& Name() const { return m_sName; }

private:
    int m_nPid = 0;
    std::string m_sName;
};

// True once the process catches SIGTERM (bit 15 of "SigCgt" in /proc/<pid>/status). The program does so
// from the first line of its start-up on, and takes the request as the close box of its main window.
bool CatchesStopRequest(int nPid);

}  // namespace vxtest

#endif
