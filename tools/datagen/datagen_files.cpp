/*
 * Keeps a process-wide set of the files this run wrote, turns it into a manifest, and deletes the
 * files an earlier manifest lists. WriteFile writes a file and records it, and RecordFile and
 * ForgetFile adjust the set directly. BuildManifest reads each recorded file back to get its size
 * and CRC-32. RemoveEarlierTree must run before this run's writes, or it deletes files just made.
 */
#include "tools/datagen/datagen_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace datagen {

// RemoveEarlierTree deletes only manifest paths whose first component is one of these names.
const char* const g_aDataFolders[7] = {"game", "gui", "ls", "maps", "profiles", "sounds", "textures"};

namespace {

// The files this run wrote (absolute POSIX paths).
std::set<std::string>& Written() {
    // A function-local static is built on first use, so it is ready for any caller whatever the
    // order of static initialisation.
    static std::set<std::string> files;
    return files;
}

}  // namespace

void RecordFile(const std::string& sPath) { Written().insert(sPath); }
void ForgetFile(const std::string& sPath) { Written().erase(sPath); }

std::string SysPath(const std::string& sPosix) {
    std::string s = "Z:" + sPosix;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

bool MakeFolders(const std::string& sPath) {
    std::error_code error;
    std::filesystem::create_directories(sPath, error);
    // Checked with is_directory, because create_directories reports false when the folder already
    // exists.
    return std::filesystem::is_directory(sPath, error);
}

bool WriteFile(const std::string& sPath, const std::string& sBytes) {
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out.write(sBytes.data(), static_cast<std::streamsize>(sBytes.size()));
    // Flush fails if the open or the write failed, so only a fully written file is recorded.
    if (!out.flush()) return false;
    RecordFile(sPath);
    return true;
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
    // Starting from all ones and inverting at the end gives the standard CRC-32, so an empty input
    // yields 0.
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : sBytes) c = aTable[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string BuildManifest(const std::string& sRoot) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const std::string& sPath : Written()) names.push_back(fs::relative(sPath, sRoot).generic_string());
    std::sort(names.begin(), names.end());
    std::string sText;
    for (const std::string& sName : names) {
        std::ifstream in(fs::path(sRoot) / sName, std::ios::binary);
        // A file that cannot be opened reads as empty and is listed with size 0.
        const std::string sBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "\t%zu\t%08x\n", sBytes.size(), Crc32(sBytes));
        sText += sName + szLine;
    }
    return sText;
}

void RemoveEarlierTree(const std::string& sRoot) {
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(sRoot) / kManifestName);
    std::string sLine;
    while (std::getline(in, sLine)) {
        const std::string sName = sLine.substr(0, sLine.find('\t'));
        const fs::path path(sName);
        const std::string sFirst = path.begin() != path.end() ? path.begin()->string() : std::string();
        const bool bInFolder = std::find_if(std::begin(g_aDataFolders), std::end(g_aDataFolders),
                                            [&](const char* s) { return sFirst == s; }) != std::end(g_aDataFolders);
        bool bPlain = !sName.empty() && path.is_relative() && bInFolder;
        // Any ".." component disqualifies the path, so that removal cannot climb out of the root.
        for (const auto& part : path) bPlain = bPlain && part != "..";
        std::error_code error;
        // Errors are ignored, so a listed file that is already gone is simply skipped.
        if (bPlain) fs::remove(fs::path(sRoot) / path, error);
    }
}

}  // namespace datagen
