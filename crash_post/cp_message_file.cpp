/*
 * Locates and reads the report file. Several spellings of the path are tried until one opens: as
 * given, POSIX form and trimmed. The text then has CR LF reduced to LF, is capped at
 * CP_MESSAGE_MAX_LENGTH and is cut at the first NUL byte.
 */
#include "crash_post/cp_message_file.h"

#include <cstdio>
#include <memory>

std::string G_PosixMessagePath(const std::string& sPath) {
    const bool bDrive = sPath.size() >= 3 &&
                        ((sPath[0] >= 'A' && sPath[0] <= 'Z') || (sPath[0] >= 'a' && sPath[0] <= 'z')) &&
                        sPath[1] == ':' && (sPath[2] == '\\' || sPath[2] == '/');
    if (!bDrive) return sPath;
    // Only the drive letter and colon are dropped and backslashes become slashes: "C:\a\b.txt"
    // becomes "/a/b.txt".
    std::string sPosix = sPath.substr(2);
    for (char& c : sPosix)
        if (c == '\\') c = '/';
    return sPosix;
}

namespace {

struct FileCloser {
    void operator()(FILE* pFile) const { fclose(pFile); }
};

// The path as given, then without surrounding spaces (as typed after the commas of the usage), each also in
// its POSIX form.
FILE* OpenReport(const std::string& sPath) {
    // Only spaces are trimmed, not tabs. A path of spaces only gives an empty sTrimmed, which the
    // loop below skips.
    const size_t nFirst = sPath.find_first_not_of(' ');
    const std::string sTrimmed =
        nFirst == std::string::npos ? std::string() : sPath.substr(nFirst, sPath.find_last_not_of(' ') - nFirst + 1);
    // Spellings that come out equal are simply tried again; the first one that opens wins.
    for (const std::string& sTry : {sPath, G_PosixMessagePath(sPath), sTrimmed, G_PosixMessagePath(sTrimmed)}) {
        if (sTry.empty()) continue;
        if (FILE* pFile = fopen(sTry.c_str(), "rb")) return pFile;
    }
    return nullptr;
}

}  // namespace

bool G_ReadMessageFile(const std::string& sPath, std::string* pText) {
    pText->clear();
    std::unique_ptr<FILE, FileCloser> pFile(OpenReport(sPath));
    if (!pFile) return false;

    // Text mode: a CR directly followed by LF is dropped; a CR anywhere else stays.
    char szBlock[CP_MESSAGE_BLOCK_SIZE];
    bool bPendingCr = false;
    while (pText->size() < CP_MESSAGE_MAX_LENGTH) {
        const size_t nRead = fread(szBlock, 1, sizeof(szBlock), pFile.get());
        for (size_t i = 0; i < nRead && pText->size() < CP_MESSAGE_MAX_LENGTH; ++i) {
            const char c = szBlock[i];
            // A CR is held back until the next byte is known, even across block boundaries. It is
            // written only when that byte is not LF, and the limit is checked again after writing
            // it.
            if (bPendingCr) {
                bPendingCr = false;
                if (c != '\n') {
                    pText->push_back('\r');
                    if (pText->size() >= CP_MESSAGE_MAX_LENGTH) break;
                }
            }
            if (c == '\r')
                bPendingCr = true;
            else
                pText->push_back(c);
        }
        // A short read means end of file or an error; ferror below tells the two apart.
        if (nRead < sizeof(szBlock)) break;
    }
    // This keeps a CR that was the very last byte of the file.
    if (bPendingCr && pText->size() < CP_MESSAGE_MAX_LENGTH) pText->push_back('\r');
    if (ferror(pFile.get())) {
        pText->clear();
        return false;
    }
    const size_t nNul = pText->find('\0');
    if (nNul != std::string::npos) pText->resize(nNul);
    return true;
}
