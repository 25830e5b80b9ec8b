// Helpers the benchmark programs share: a scratch folder for the life of the program.
#ifndef BENCH_COMMON_H
#define BENCH_COMMON_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vxbench {

// A folder of its own under the system's temporary folder, removed at exit unless VX_BENCH_KEEP is set
// (the files can then be given to other programs for comparison).
class CScratch {
public:
    explicit CScratch(const char* szPrefix) {
        std::string sTemplate = (std::filesystem::temp_directory_path() / (std::string(szPrefix) + "_XXXXXX")).string();
        m_sDir = mkdtemp(sTemplate.data()) ? sTemplate : std::string();
    }
    ~CScratch() {
        std::error_code error;
        if (!m_sDir.empty() && !std::getenv("VX_BENCH_KEEP")) std::filesystem::remove_all(m_sDir, error);
    }
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;

    bool Valid() const { return !m_sDir.empty(); }
    std::string File(const std::string& sName) const { return m_sDir + "/" + sName; }

private:
    std::string m_sDir;
};

}  // namespace vxbench

#endif
