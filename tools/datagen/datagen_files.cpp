#include "tools/datagen/datagen_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace datagen {

const char* const g_aDataFolders[7] = {"game", "gui", "ls", "maps", "profiles", "sounds", "textures"};

std::string SysPath(const std::string& sPosix) {
    std::string s = "Z:" + sPosix;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

bool MakeFolders(const std::string& sPath) {
    std::error_code error;
    std::filesystem::create_directories(sPath, error);
    return std::filesystem::is_directory(sPath, error);
}

bool WriteFile(const std::string& sPath, const std::string& sBytes) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    return static_cast<bool>(out.flush());
}

uint32_t Crc32(const std::string& sBytes) {
    static uint32_t aTable[256];
    static bool bTable = false;
    if (!bTable) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            aTable[n] = c;
        }
        bTable = true;
    }
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : sBytes) c = aTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string BuildManifest(const std::string& sRoot) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const char* szFolder : g_aDataFolders) {
        std::error_code error;
        const fs::path folder = fs::path(sRoot) / szFolder;
        if (!fs::is_directory(folder, error)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder, error))
            if (entry.is_regular_file()) names.push_back(fs::relative(entry.path(), sRoot).generic_string());
    }
    std::sort(names.begin(), names.end());
    std::string sText;
    for (const std::string& sName : names) {
        std::ifstream in(fs::path(sRoot) / sName, std::ios::binary);
        const std::string sBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "\t%zu\t%08x\n", sBytes.size(), Crc32(sBytes));
        sText += sName + szLine;
    }
    return sText;
}

}  // namespace datagen
