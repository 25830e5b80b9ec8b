#include "tests/common/test_util.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vxtest {

TempDir::TempDir() {
    std::string sTemplate = (std::filesystem::temp_directory_path() / "vxtest-XXXXXX").string();
    if (!mkdtemp(sTemplate.data())) throw std::runtime_error("mkdtemp failed");
    m_sPath = sTemplate;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_sPath, ec);
}

bool WriteFileBytes(const std::string& sPath, const std::string& sBytes) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& sPath) {
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ScopedEnv::ScopedEnv(const char* szName, const std::string& sValue) : m_sName(szName) {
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

}  // namespace vxtest
