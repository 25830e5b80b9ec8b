// Linked into every test program (not into the shared helper library): before any test runs, the program
// points HOME and the XDG folders at a fresh temporary folder of its own, so that a test program run by
// hand, without the test script, never reads or writes the real home. Programs a test starts from this
// one (second instances, children) inherit the folders of their parent. The folder is removed when the
// program that made it ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr const char* kMarker = "VX_TEST_SCRATCH_HOME";

class ScratchHome {
public:
    ScratchHome() {
        if (getenv(kMarker)) return;  // inherited from the test program that started this one
        const char* szTemp = getenv("TMPDIR");
        std::string sTemplate = std::string(szTemp && szTemp[0] ? szTemp : "/tmp") + "/vxtest-home-XXXXXX";
        if (!mkdtemp(sTemplate.data())) return;
        m_sRoot = sTemplate;
        m_nOwner = getpid();
        const struct {
            const char* szName;
            const char* szFolder;
        } aFolders[] = {{"HOME", "home"},
                        {"XDG_CONFIG_HOME", "config"},
                        {"XDG_DATA_HOME", "data"},
                        {"XDG_CACHE_HOME", "cache"},
                        {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto& f : aFolders) {
            const std::string sPath = m_sRoot + "/" + f.szFolder;
            mkdir(sPath.c_str(), 0700);
            setenv(f.szName, sPath.c_str(), 1);
        }
        setenv(kMarker, m_sRoot.c_str(), 1);
    }
    ~ScratchHome() {
        // A forked child that leaves through exit() must not take its parent's folder with it.
        if (m_sRoot.empty() || getpid() != m_nOwner) return;
        std::error_code error;
        std::filesystem::remove_all(m_sRoot, error);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

private:
    std::string m_sRoot;
    pid_t m_nOwner = 0;
};

// Made before main, after the libraries' own initialisation (which reads none of these).
const ScratchHome s_ScratchHome;

}  // namespace
