/*
 * Maps a Windows-style file interface onto POSIX calls. Paths with drive letters and backslashes
 * are turned into POSIX paths, and each component is found on disk ignoring letter case, so names
 * given in any case reach the existing file. Each failing errno becomes a VXC result code, limited
 * to the codes that call may report. Wildcard look-ups read a whole folder at the start and hand
 * out the names in a fixed order. Saves follow one order: G_PlatTempFileName names a temporary
 * file, the caller writes it, and G_PlatReplaceFile or G_PlatDiscardFile ends it;
 * G_PlatSaveBegins/Placed/Ends mark each step.
 */
#include "platform/plat_file.h"
#include "platform/plat_saves.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Which result codes a function may report besides 1 and 0.
enum : unsigned {
    // Flags a caller combines to say which specific codes it may return; P_MapErrno turns any
    // errno outside the allowed set into VXC_RESULT_FAILED.
    P_ALLOW_PATH = 1,    // 14 path not found
    P_ALLOW_ACCESS = 2,  // 6 access denied
    P_ALLOW_NAME = 4,    // 32 invalid name
    P_ALLOW_EXISTS = 8,  // 33 already exists
};

// Groups errno values into the four specific results. A group is used only when its flag is
// allowed. For example, EEXIST with only P_ALLOW_PATH set gives VXC_RESULT_FAILED, not
// VXC_RESULT_ALREADY_EXISTS.
int P_MapErrno(int nErr, unsigned nAllowed) {
    switch (nErr) {
        case ENOENT:
        case ENOTDIR:
            return (nAllowed & P_ALLOW_PATH) ? VXC_RESULT_BAD_PATH : VXC_RESULT_FAILED;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
            return (nAllowed & P_ALLOW_ACCESS) ? VXC_RESULT_NO_ACCESS : VXC_RESULT_FAILED;
        case EEXIST:
            return (nAllowed & P_ALLOW_EXISTS) ? VXC_RESULT_ALREADY_EXISTS : VXC_RESULT_FAILED;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return (nAllowed & P_ALLOW_NAME) ? VXC_RESULT_BAD_FILE_NAME : VXC_RESULT_FAILED;
        default:
            return VXC_RESULT_FAILED;
    }
}

// The result for a path rejected by P_HasBadChars before any system call is made.
int P_BadName(unsigned nAllowed) { return (nAllowed & P_ALLOW_NAME) ? VXC_RESULT_BAD_FILE_NAME : VXC_RESULT_FAILED; }

bool P_IsSep(char c) { return c == '\\' || c == '/'; }

char P_Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only ASCII A-Z is folded, so bytes of UTF-8 names must match exactly. The loop stops at the
// first terminator, and the names are equal only when both end there.
bool P_EqualNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (P_Lower(*a) != P_Lower(*b)) return false;
    return *a == *b;
}

// Case-insensitive order, exact order between names that differ only in case.
bool P_LessNoCase(const std::string& a, const std::string& b) {
    // Example: "abc" sorts before "ABD" because 'c' < 'd' after folding. "AB" sorts before "ab"
    // because the exact comparison decides ('A' is 65, 'a' is 97). A shorter prefix sorts first.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char ca = P_Lower(a[i]), cb = P_Lower(b[i]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// Characters Windows never accepts in a path (the wildcards belong to look-up patterns only).
bool P_HasBadChars(const char* szPath, bool bAllowWild = false) {
    // Bytes below 32 include tab and newline. Bytes of 128 and up pass, so UTF-8 names are
    // accepted.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szPath); *p; ++p) {
        if (*p < 32 || *p == '"' || *p == '<' || *p == '>' || *p == '|') return true;
        if (!bAllowWild && (*p == '*' || *p == '?')) return true;
    }
    return false;
}

// "" and "a" give "a", "/" and "a" give "/a", "x" and "a" give "x/a". sName is appended as it is.
std::string P_Join(const std::string& sDir, const std::string& sName) {
    if (sDir.empty()) return sName;
    if (sDir.back() == '/') return sDir + sName;
    return sDir + "/" + sName;
}

// Last component of a POSIX path ("" for the root).
std::string P_BaseName(const std::string& sPath) {
    // Trailing slashes are trimmed while at least one character remains, so "a/b/" gives "b" and
    // "/" alone gives the empty name.
    size_t nEnd = sPath.size();
    while (nEnd > 1 && sPath[nEnd - 1] == '/') --nEnd;
    if (nEnd == 1 && sPath[0] == '/') return std::string();
    size_t nSlash = sPath.rfind('/', nEnd - 1);
    size_t nStart = (nSlash == std::string::npos) ? 0 : nSlash + 1;
    return sPath.substr(nStart, nEnd - nStart);
}

// Splits a POSIX path into its folder and last component ("a" gives "" and "a"; "/a" gives "/" and "a").
void P_SplitLast(const std::string& sPath, std::string* pDir, std::string* pName) {
    // Only the last slash splits the path. "a/b/" gives "a/b" and an empty name, which
    // G_PlatFindFirst reads as a folder named with a closing separator.
    size_t nSlash = sPath.rfind('/');
    if (nSlash == std::string::npos) {
        pDir->clear();
        *pName = sPath;
    } else {
        *pDir = (nSlash == 0) ? std::string("/") : sPath.substr(0, nSlash);
        *pName = sPath.substr(nSlash + 1);
    }
}

// The entry of the folder whose name equals sName ignoring case; the first in exact order when several do.
bool P_FindNoCase(const std::string& sDir, const std::string& sName, std::string* pFound) {
    // An empty folder stands for the current directory.
    DIR* pDir = opendir(sDir.empty() ? "." : sDir.c_str());
    if (!pDir) return false;
    bool bFound = false;
    while (dirent* pEntry = readdir(pDir)) {
        if (!P_EqualNoCase(pEntry->d_name, sName.c_str())) continue;
        // When several entries differ only in case, the smallest in byte order wins, so the choice
        // does not depend on the order readdir returns entries in.
        if (!bFound || std::string(pEntry->d_name) < *pFound) *pFound = pEntry->d_name;
        bFound = true;
    }
    closedir(pDir);
    return bFound;
}

// lstat, so a dangling link still counts as present and is not looked up again by case.
bool P_Exists(const std::string& sPath) {
    struct stat st;
    return lstat(sPath.c_str(), &st) == 0;
}

// Resolves the folder of a path and keeps its last component exactly as given.
std::string P_ResolveKeepName(const char* szPath) {
    // Used where the last component may not exist yet, or where its case must stay as given. The
    // folder part is resolved by case and the name is appended unchanged.
    std::string sDir, sName;
    P_SplitLast(G_PlatToPosixPath(szPath), &sDir, &sName);
    if (sDir.empty()) return sName;
    return P_Join(G_PlatResolvePath(sDir.c_str()), sName);
}

// The file facts the info and attribute calls need. tCreate holds the birth time where the file
// system has one, otherwise the last write time.
struct P_STAT {
    mode_t nMode = 0;
    dev_t nDev = 0;
    ino_t nIno = 0;
    uint64_t nSize = 0;
    timespec tAccess = {};
    timespec tWrite = {};
    timespec tCreate = {};
};

// Follows links; a dangling link reports itself.
bool P_Stat(const std::string& sPath, P_STAT* pStat) {
    // The first statx follows links. On ENOENT a second call without following reports the link
    // itself, so a dangling link is still listed.
    struct statx stx;
    int nFlags = AT_STATX_SYNC_AS_STAT;
    int nResult = statx(AT_FDCWD, sPath.c_str(), nFlags, STATX_BASIC_STATS | STATX_BTIME, &stx);
    if (nResult != 0 && errno == ENOENT)
        nResult = statx(AT_FDCWD, sPath.c_str(), nFlags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &stx);
    if (nResult == 0) {
        pStat->nMode = stx.stx_mode;
        pStat->nDev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
        pStat->nIno = stx.stx_ino;
        pStat->nSize = stx.stx_size;
        pStat->tAccess = {static_cast<time_t>(stx.stx_atime.tv_sec), static_cast<long>(stx.stx_atime.tv_nsec)};
        pStat->tWrite = {static_cast<time_t>(stx.stx_mtime.tv_sec), static_cast<long>(stx.stx_mtime.tv_nsec)};
        // File systems without a birth time: the last write is the best stand-in.
        if (stx.stx_mask & STATX_BTIME)
            pStat->tCreate = {static_cast<time_t>(stx.stx_btime.tv_sec), static_cast<long>(stx.stx_btime.tv_nsec)};
        else
            pStat->tCreate = pStat->tWrite;
        return true;
    }
    // Only when statx is unavailable or refused does the plain stat path run. It has no birth
    // time, so the creation time copies the last write time.
    if (errno != ENOSYS && errno != EPERM) return false;
    struct stat st;
    // Same order as above: follow the link first, then report the link itself.
    if (stat(sPath.c_str(), &st) != 0 && lstat(sPath.c_str(), &st) != 0) return false;
    pStat->nMode = st.st_mode;
    pStat->nDev = st.st_dev;
    pStat->nIno = st.st_ino;
    pStat->nSize = static_cast<uint64_t>(st.st_size);
    pStat->tAccess = st.st_atim;
    pStat->tWrite = st.st_mtim;
    pStat->tCreate = st.st_mtim;
    return true;
}

// Converts to UTC calendar fields. A year outside 1601..30827 leaves the record all zero. A leap
// second (tm_sec 60) is clamped to 59. Milliseconds come from nanoseconds, so 123456789 ns gives
// 123.
void P_ToFileTime(const timespec& tTime, FILE_TIME_TYPE* pOut) {
    *pOut = {};
    time_t nSeconds = tTime.tv_sec;
    struct tm tmUtc;
    if (!gmtime_r(&nSeconds, &tmUtc)) return;
    int nYear = tmUtc.tm_year + 1900;
    if (nYear < 1601 || nYear > 30827) return;  // outside what the system's calendar record holds
    pOut->nYear = static_cast<uint16_t>(nYear);
    pOut->nMonth = static_cast<uint16_t>(tmUtc.tm_mon + 1);
    pOut->nDayOfWeek = static_cast<uint16_t>(tmUtc.tm_wday);
    pOut->nDay = static_cast<uint16_t>(tmUtc.tm_mday);
    pOut->nHour = static_cast<uint16_t>(tmUtc.tm_hour);
    pOut->nMinute = static_cast<uint16_t>(tmUtc.tm_min);
    pOut->nSecond = static_cast<uint16_t>(std::min(tmUtc.tm_sec, 59));
    pOut->nMilliseconds = static_cast<uint16_t>(tTime.tv_nsec / 1000000);
}

// Folders get DIRECTORY. Regular files get READONLY when the owner write bit is clear; group and
// other bits are ignored. Any other kind gets SYSTEM. Dot names get HIDDEN, except "." (too short)
// and "..". With no flag set the result is NORMAL, so a writable ".bashrc" gives HIDDEN only.
uint32_t P_Attributes(const std::string& sName, mode_t nMode) {
    uint32_t nFlags = 0;
    if (S_ISDIR(nMode))
        nFlags |= FILE_ATTRIB_DIRECTORY;
    else if (S_ISREG(nMode)) {
        if (!(nMode & S_IWUSR)) nFlags |= FILE_ATTRIB_READONLY;
    } else
        nFlags |= FILE_ATTRIB_SYSTEM;  // devices, pipes, sockets
    if (sName.size() > 1 && sName[0] == '.' && sName != "..") nFlags |= FILE_ATTRIB_HIDDEN;
    return nFlags ? nFlags : static_cast<uint32_t>(FILE_ATTRIB_NORMAL);
}

// The record is zeroed first, so a name cut to fit the buffer still ends with a terminator.
// Folders report size 0.
void P_FillInfo(const std::string& sName, const P_STAT& st, FILE_INFO_TYPE* pInfo) {
    *pInfo = {};
    P_ToFileTime(st.tCreate, &pInfo->tCreation);
    P_ToFileTime(st.tAccess, &pInfo->tLastAccess);
    P_ToFileTime(st.tWrite, &pInfo->tLastWrite);
    size_t nLength = std::min(sName.size(), sizeof(pInfo->szFileName) - 1);
    memcpy(pInfo->szFileName, sName.data(), nLength);
    pInfo->nSize = S_ISDIR(st.nMode) ? 0 : st.nSize;
    pInfo->nAttributes = P_Attributes(sName, st.nMode);
}

// Renames without replacing an existing target; 0 or the error number.
int P_RenameNoReplace(const std::string& sFrom, const std::string& sTo) {
    // RENAME_NOREPLACE checks and renames in one step, and fails with EEXIST when the target is
    // present.
    if (renameat2(AT_FDCWD, sFrom.c_str(), AT_FDCWD, sTo.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int nErr = errno;
    // EINVAL or ENOSYS is taken to mean the flag is unsupported; any other error is final.
    if (nErr != EINVAL && nErr != ENOSYS) return nErr;
    // File systems without the no-replace rename: a hard link refuses an existing target for files.
    struct stat st;
    if (lstat(sFrom.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link() fails with EEXIST when the target exists, so the check and the creation happen in
        // one step. Unlinking the source then completes the move.
        if (link(sFrom.c_str(), sTo.c_str()) != 0) return errno;
        unlink(sFrom.c_str());
        return 0;
    }
    // Folders cannot be hard-linked: an existence check comes first, then a plain rename.
    if (lstat(sTo.c_str(), &st) == 0) return EEXIST;
    return rename(sFrom.c_str(), sTo.c_str()) == 0 ? 0 : errno;
}

// Retries short writes and EINTR. Any other error returns false with errno left set. A size of 0
// returns true without writing.
bool P_WriteAll(int nFd, const char* pData, size_t nSize) {
    while (nSize > 0) {
        ssize_t nDone = write(nFd, pData, nSize);
        if (nDone < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        pData += nDone;
        nSize -= static_cast<size_t>(nDone);
    }
    return true;
}

// Shared by every thread of the process and pre-incremented, so the first temporary name ends in
// "-1.tmp".
std::atomic<unsigned> g_nTempCounter{0};

// The pid plus the counter keeps names distinct across processes and threads. For example,
// "save.dat" in process 4242, first call, gives "save.dat.4242-1.tmp", the form P_TempNameOwners
// parses.
std::string P_TempName(const std::string& sPath) {
    return sPath + "." + std::to_string(getpid()) + "-" + std::to_string(++g_nTempCounter) + ".tmp";
}

// Syncing the folder makes a rename done in it durable. If the folder cannot be opened, the
// function returns without a sync.
void P_SyncFolderOf(const std::string& sPath) {
    std::string sDir, sName;
    P_SplitLast(sPath, &sDir, &sName);
    int nFd = open(sDir.empty() ? "." : sDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0) return;
    fsync(nFd);
    close(nFd);
}

// Copies the open source into a new temporary file beside sDest and moves it into place.
int P_CopyInto(int nSource, const struct stat& stSource, const std::string& sDest, bool bFailIfExists) {
    // The temporary file sits beside the destination, so the final rename stays on one file
    // system.
    std::string sTemp = P_TempName(sDest);
    // O_EXCL with 0600 always creates a fresh file private to the owner. The source's mode is
    // applied only once the copy is complete.
    int nOut = open(sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nOut < 0) return P_MapErrno(errno, P_ALLOW_ACCESS);
    // Every path out of here after this call ends with G_PlatSaveEnds for the same name.
    G_PlatSaveBegins(sTemp.c_str());
    std::vector<char> aBuffer(1 << 16);
    bool bOK = true;
    for (;;) {
        ssize_t nRead = read(nSource, aBuffer.data(), aBuffer.size());
        if (nRead < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the source; a negative read other than EINTR is a failure.
        if (nRead <= 0) {
            bOK = nRead == 0;
            break;
        }
        if (!P_WriteAll(nOut, aBuffer.data(), static_cast<size_t>(nRead))) {
            bOK = false;
            break;
        }
    }
    if (bOK) {
        // The permission bits and the access and write times are copied only for a complete copy.
        fchmod(nOut, stSource.st_mode & 07777);
        timespec aTimes[2] = {stSource.st_atim, stSource.st_mtim};
        futimens(nOut, aTimes);
    }
    // close can report write errors that were deferred, so its failure also discards the copy.
    if (close(nOut) != 0) bOK = false;
    if (!bOK) {
        unlink(sTemp.c_str());
        G_PlatSaveEnds(sTemp.c_str());
        return VXC_RESULT_FAILED;
    }
    int nErr = 0;
    // With bFailIfExists a destination created meanwhile is not replaced. Otherwise rename
    // replaces it in one step.
    if (bFailIfExists)
        nErr = P_RenameNoReplace(sTemp, sDest);
    else if (rename(sTemp.c_str(), sDest.c_str()) != 0)
        nErr = errno;
    // The temporary file is removed before the save is ended, so nothing is left beside the
    // destination.
    if (nErr != 0) unlink(sTemp.c_str());
    G_PlatSaveEnds(sTemp.c_str());
    if (nErr != 0) return P_MapErrno(nErr, P_ALLOW_ACCESS | P_ALLOW_EXISTS | P_ALLOW_NAME);
    return VXC_RESULT_OK;
}

// Look-up patterns in the Windows form: wildcards turned into their DOS meanings.
enum P_PATTERN_ENUM : char { P_LITERAL, P_STAR, P_DOS_STAR, P_DOS_QM, P_DOS_DOT };

// One pattern character and the meaning it takes from its neighbours.
struct P_TOKEN {
    P_PATTERN_ENUM nKind;
    char cChar;
};

// Tokenises the pattern once, then matches by recursion over (token, character) positions, with
// each pair's result memoised. This bounds the work to about tokens × name length even for
// patterns full of stars.
class P_Matcher {
public:
    P_Matcher(const char* szName, const char* szPattern) : M_sName(szName) {
        size_t nLength = strlen(szPattern);
        for (size_t i = 0; i < nLength; ++i) {
            // A '?' is always DOS_QM. A '.' followed by '?', '*' or the end is DOS_DOT. A '*'
            // followed by '.' is DOS_STAR. For example, "*.txt" gives DOS_STAR, then literals '.',
            // 't', 'x', 't'; "*.*" gives DOS_STAR, DOS_DOT, STAR.
            char c = szPattern[i], cNext = (i + 1 < nLength) ? szPattern[i + 1] : '\0';
            if (c == '?')
                M_aTokens.push_back({P_DOS_QM, c});
            else if (c == '.' && (cNext == '?' || cNext == '*' || cNext == '\0'))
                M_aTokens.push_back({P_DOS_DOT, c});
            else if (c == '*' && cNext == '.')
                M_aTokens.push_back({P_DOS_STAR, c});
            else if (c == '*')
                M_aTokens.push_back({P_STAR, c});
            else
                M_aTokens.push_back({P_LITERAL, c});
        }
        // One cell per (token, position) pair, both including their end positions; zero means not
        // yet computed.
        M_aMemo.assign((M_aTokens.size() + 1) * (M_sName.size() + 1), 0);
    }

    // Each matcher serves one name; G_PlatFindFirst builds a new one for every entry.
    bool Match() { return M_Match(0, 0); }

private:
    bool M_Match(size_t nToken, size_t nChar) {
        // Row nToken, column nChar, in a table with name length + 1 columns.
        char& cMemo = M_aMemo[nToken * (M_sName.size() + 1) + nChar];
        if (cMemo) return cMemo == 1;
        bool bMatch = M_Step(nToken, nChar);
        cMemo = bMatch ? 1 : 2;
        return bMatch;
    }

    bool M_Step(size_t nToken, size_t nChar) {
        size_t nLength = M_sName.size();
        // With the tokens used up, the match succeeds only at the end of the name.
        if (nToken == M_aTokens.size()) return nChar == nLength;
        const P_TOKEN& tok = M_aTokens[nToken];
        switch (tok.nKind) {
            case P_LITERAL:
                // Compares with ASCII case folding, like the rest of the name handling.
                return nChar < nLength && P_Lower(M_sName[nChar]) == P_Lower(tok.cChar) &&
                       M_Match(nToken + 1, nChar + 1);
            case P_STAR:
                // Tries every length from zero upward, including the rest of the whole name.
                for (size_t k = nChar; k <= nLength; ++k)
                    if (M_Match(nToken + 1, k)) return true;
                return false;
            case P_DOS_STAR: {
                // Any run of characters that stops at the last dot of the name, when it has one.
                size_t nDot = M_sName.rfind('.');
                // Example: "a.b.txt" against "*.txt". The last dot is at 3, so DOS_STAR covers at
                // most "a.b" and the literal '.' takes index 3. With "*." the name "readme" has no
                // dot, so DOS_STAR takes all of it and the DOS_DOT matches nothing at the end.
                size_t nLimit = (nDot != std::string::npos && nDot >= nChar) ? nDot : nLength;
                for (size_t k = nChar; k <= nLimit; ++k)
                    if (M_Match(nToken + 1, k)) return true;
                return false;
            }
            case P_DOS_QM:
                // One character, or none at a dot or the end of the name.
                if (nChar < nLength && M_sName[nChar] != '.') return M_Match(nToken + 1, nChar + 1);
                return M_Match(nToken + 1, nChar);
            case P_DOS_DOT:
                // A dot, or nothing at the end of the name.
                if (nChar < nLength && M_sName[nChar] == '.') return M_Match(nToken + 1, nChar + 1);
                // A DOS_DOT at the end of the name matches nothing. This is why "*.*" also matches
                // "readme", which has no dot.
                return nChar == nLength && M_Match(nToken + 1, nChar);
        }
        return false;
    }

    std::string M_sName;
    std::vector<P_TOKEN> M_aTokens;
    // Filled lazily by M_Match; a cell stays 0 until its pair is first reached.
    std::vector<char> M_aMemo;  // 0 unknown, 1 match, 2 no match
};

}  // namespace

// A running look-up: the matching names of one folder, read at the start and handed out in order.
struct FILE_SEARCH_TYPE {
    // The resolved POSIX folder (empty means the current directory), the names already sorted, and
    // the index of the next name to report.
    std::string sDir;
    std::vector<std::string> aNames;
    size_t nNext = 0;
};

// "C:\\Games\\x" gives "/Games/x": any drive letter maps to the root and is dropped. "C:" gives
// "/" and "C:foo" gives "/foo". Relative paths only swap separators, paths that begin with '/'
// return unchanged, and null or empty gives "".
std::string G_PlatToPosixPath(const char* szPath) {
    if (!szPath || !*szPath) return std::string();
    if (szPath[0] == '/') return szPath;
    std::string sOut;
    const char* p = szPath;
    char c0 = szPath[0];
    if (((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z')) && szPath[1] == ':') {
        sOut = "/";
        p += 2;
        while (P_IsSep(*p)) ++p;
    }
    for (; *p; ++p) sOut += (*p == '\\') ? '/' : *p;
    return sOut;
}

std::string G_PlatFromPosixPath(const char* szPosixPath) {
    if (!szPosixPath || !*szPosixPath) return std::string();
    std::string sOut;
    const char* p = szPosixPath;
    if (*p == '/') {
        sOut = "Z:\\";
        while (*p == '/') ++p;
    }
    for (; *p; ++p) {
        if (*p == '/') {
            if (!sOut.empty() && sOut.back() == '\\') continue;  // a doubled slash
            sOut += '\\';
        } else
            sOut += *p;
    }
    return sOut;
}

// A path that exists exactly as converted returns at once. Otherwise components are checked from
// the left: an existing one is kept, and a missing one is looked up by case in the folder built so
// far. The first one with no match, or a "." or "..", stops the lookup, and the rest is appended
// as given. For example, "/Data/SAVES/x.sav" with "/data/saves" on disk gives "/data/saves/x.sav".
std::string G_PlatResolvePath(const char* szPath) {
    std::string sPath = G_PlatToPosixPath(szPath);
    if (sPath.empty() || P_Exists(sPath)) return sPath;

    std::vector<std::string> aParts;
    size_t nPos = 0;
    while (nPos < sPath.size()) {
        size_t nSlash = sPath.find('/', nPos);
        if (nSlash == std::string::npos) nSlash = sPath.size();
        // Empty components from doubled slashes are dropped here.
        if (nSlash > nPos) aParts.push_back(sPath.substr(nPos, nSlash - nPos));
        nPos = nSlash + 1;
    }
    std::string sOut = (sPath[0] == '/') ? "/" : "";
    size_t k = 0;
    for (; k < aParts.size(); ++k) {
        std::string sCandidate = P_Join(sOut, aParts[k]);
        if (P_Exists(sCandidate)) {
            sOut = sCandidate;
            continue;
        }
        std::string sFound;
        if (aParts[k] == "." || aParts[k] == ".." || !P_FindNoCase(sOut, aParts[k], &sFound)) break;
        sOut = P_Join(sOut, sFound);
    }
    for (; k < aParts.size(); ++k) sOut = P_Join(sOut, aParts[k]);
    // A trailing separator on the input is kept, because callers read it as naming a folder.
    if (sPath.back() == '/' && sOut.back() != '/') sOut += '/';
    return sOut;
}

// 't' has no meaning for POSIX streams and is dropped. 'e' is the glibc mode letter for O_CLOEXEC.
// Invalid input sets errno to EINVAL and returns null.
FILE* G_PlatOpenFile(const char* szPath, const char* szMode) {
    if (!szPath || !*szPath || !szMode || P_HasBadChars(szPath)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string sMode;
    for (const char* p = szMode; *p; ++p)
        if (*p != 't') sMode += *p;
    sMode += 'e';  // not inherited by started programs
    FILE* pFile = fopen(G_PlatResolvePath(szPath).c_str(), sMode.c_str());
    if (!pFile) return nullptr;
    struct stat st;
    // fopen can succeed on a folder for reading, so the fstat check turns that into EISDIR.
    if (fstat(fileno(pFile), &st) == 0 && S_ISDIR(st.st_mode)) {
        fclose(pFile);
        errno = EISDIR;
        return nullptr;
    }
    return pFile;
}

// Returns 0 or an errno value. errno is cleared first so that a failed flush that sets none still
// reports EIO.
int G_PlatSyncStream(FILE* pStream) {
    if (!pStream) return EBADF;
    errno = 0;
    if (fflush(pStream) != 0) return errno ? errno : EIO;
    const int nFd = fileno(pStream);
    if (nFd < 0) return EBADF;
    while (fsync(nFd) != 0) {
        if (errno == EINTR) continue;
        // fsync fails with these for handles that cannot be synced; that is treated as success.
        if (errno == EINVAL || errno == EROFS) return 0;  // a device or pipe: nothing to sync
        return errno;
    }
    return 0;
}

// Null arguments never match.
bool G_PlatMatchFilePattern(const char* szName, const char* szPattern) {
    if (!szName || !szPattern) return false;
    return P_Matcher(szName, szPattern).Match();
}

int G_PlatGetCWD(std::string* pPath) {
    std::vector<char> aBuffer(4096);
    // The buffer doubles for as long as getcwd reports ERANGE; any other failure gives
    // VXC_RESULT_FAILED. The path returned is in Windows form.
    while (!getcwd(aBuffer.data(), aBuffer.size())) {
        if (errno != ERANGE) return VXC_RESULT_FAILED;
        aBuffer.resize(aBuffer.size() * 2);
    }
    *pPath = G_PlatFromPosixPath(aBuffer.data());
    return VXC_RESULT_OK;
}

namespace {
// The test override of the program path; empty when none is set.
std::string& ModuleFileOverride() {
    // A function-local static is constructed on first use, so the override is ready even when set
    // during another file's static initialisation.
    static std::string s_sOverride;
    return s_sOverride;
}
}  // namespace

// A null path clears the override.
void G_PlatSetModuleFileOverride(const char* szPath) { ModuleFileOverride() = szPath ? szPath : ""; }

// An override is returned exactly as set, with no conversion.
int G_PlatGetModuleFile(std::string* pPath) {
    if (!ModuleFileOverride().empty()) {
        *pPath = ModuleFileOverride();
        return VXC_RESULT_OK;
    }
    std::vector<char> aBuffer(4096);
    for (;;) {
        ssize_t nLength = readlink("/proc/self/exe", aBuffer.data(), aBuffer.size());
        if (nLength < 0) return VXC_RESULT_FAILED;
        // readlink truncates without a terminator. A result that fills the whole buffer may be cut
        // short, so the buffer doubles and the read is repeated.
        if (static_cast<size_t>(nLength) < aBuffer.size()) {
            *pPath = G_PlatFromPosixPath(std::string(aBuffer.data(), static_cast<size_t>(nLength)).c_str());
            return VXC_RESULT_OK;
        }
        aBuffer.resize(aBuffer.size() * 2);
    }
}

int G_PlatGetAppDataDir(std::string* pPath) {
    std::string sDir;
    const char* szData = getenv("XDG_DATA_HOME");
    if (szData && szData[0] == '/') {
        sDir = szData;
    } else {
        const char* szHome = getenv("HOME");
        std::string sHome = (szHome && szHome[0] == '/') ? szHome : "";
        if (sHome.empty()) {
            struct passwd pw, *pResult = nullptr;
            std::vector<char> aBuffer(16384);
            if (getpwuid_r(getuid(), &pw, aBuffer.data(), aBuffer.size(), &pResult) != 0 || !pResult ||
                !pw.pw_dir || pw.pw_dir[0] != '/')
                return VXC_RESULT_FAILED;
            sHome = pw.pw_dir;
        }
        sDir = P_Join(sHome, ".local/share");
    }
    while (sDir.size() > 1 && sDir.back() == '/') sDir.pop_back();
    *pPath = G_PlatFromPosixPath(sDir.c_str());
    return VXC_RESULT_OK;
}

// Every prefix is created with mode 0700, and EEXIST at a level is passed over, so existing parts
// cost nothing. The final stat catches a non-folder with the same name, since mkdir's EEXIST would
// hide it. For example, "C:\\a\\b" creates "/a" and then "/a/b". Null or empty gives
// VXC_RESULT_BAD_PARAMS.
int G_PlatMakeDirs(const char* szPath) {
    if (!szPath || !*szPath) return VXC_RESULT_BAD_PARAMS;
    if (P_HasBadChars(szPath)) return VXC_RESULT_FAILED;
    std::string sPath = G_PlatResolvePath(szPath);
    std::string sSoFar = (sPath[0] == '/') ? "/" : "";
    size_t nPos = 0;
    while (nPos < sPath.size()) {
        size_t nSlash = sPath.find('/', nPos);
        if (nSlash == std::string::npos) nSlash = sPath.size();
        if (nSlash > nPos) {
            sSoFar = P_Join(sSoFar, sPath.substr(nPos, nSlash - nPos));
            if (mkdir(sSoFar.c_str(), 0700) != 0 && errno != EEXIST)
                return P_MapErrno(errno, P_ALLOW_PATH | P_ALLOW_ACCESS);
        }
        nPos = nSlash + 1;
    }
    struct stat st;
    if (stat(sPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return VXC_RESULT_FAILED;
    return VXC_RESULT_OK;
}

// Creates one level only. The mode 0777 is reduced by the umask, and an existing entry gives
// VXC_RESULT_ALREADY_EXISTS.
int G_PlatCreateDir(const char* szPath) {
    if (P_HasBadChars(szPath)) return VXC_RESULT_FAILED;
    if (mkdir(G_PlatResolvePath(szPath).c_str(), 0777) != 0)
        return P_MapErrno(errno, P_ALLOW_PATH | P_ALLOW_ACCESS | P_ALLOW_EXISTS);
    return VXC_RESULT_OK;
}

// rmdir removes only empty folders; ENOTEMPTY is not in P_MapErrno's groups and gives
// VXC_RESULT_FAILED.
int G_PlatRemoveDir(const char* szPath) {
    if (P_HasBadChars(szPath)) return VXC_RESULT_FAILED;
    if (rmdir(G_PlatResolvePath(szPath).c_str()) != 0) return P_MapErrno(errno, P_ALLOW_PATH | P_ALLOW_ACCESS);
    return VXC_RESULT_OK;
}

// P_ALLOW_PATH is not allowed here, so a missing file gives VXC_RESULT_FAILED. lstat means a link
// is deleted itself and its target stays.
int G_PlatDeleteFile(const char* szPath) {
    const unsigned nAllowed = P_ALLOW_ACCESS | P_ALLOW_NAME;
    if (P_HasBadChars(szPath)) return P_BadName(nAllowed);
    std::string sPath = G_PlatResolvePath(szPath);
    struct stat st;
    if (lstat(sPath.c_str(), &st) != 0) return P_MapErrno(errno, nAllowed);
    // A folder, and a read-only file, cannot be deleted as files.
    if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) return VXC_RESULT_NO_ACCESS;
    if (unlink(sPath.c_str()) != 0) return P_MapErrno(errno, nAllowed);
    return VXC_RESULT_OK;
}

// P_Stat follows links. The hidden flag is judged from the resolved name's last component, in the
// case found on disk.
int G_PlatGetFileAttributes(const char* szPath, uint32_t* pFlags) {
    const unsigned nAllowed = P_ALLOW_ACCESS | P_ALLOW_NAME;
    if (P_HasBadChars(szPath)) return P_BadName(nAllowed);
    std::string sPath = G_PlatResolvePath(szPath);
    P_STAT st;
    if (!P_Stat(sPath, &st)) return P_MapErrno(errno, nAllowed);
    *pFlags = P_Attributes(P_BaseName(sPath), st.nMode);
    return VXC_RESULT_OK;
}

// Only READONLY acts. Setting it clears every write bit; clearing it restores only the owner's.
// Entries other than regular files, folders included, return OK unchanged, and chmod runs only
// when the bits change.
int G_PlatSetFileAttributes(const char* szPath, uint32_t nFlags) {
    const unsigned nAllowed = P_ALLOW_ACCESS | P_ALLOW_NAME;
    if (P_HasBadChars(szPath)) return P_BadName(nAllowed);
    std::string sPath = G_PlatResolvePath(szPath);
    struct stat st;
    if (stat(sPath.c_str(), &st) != 0) return P_MapErrno(errno, nAllowed);
    // Read-only is the one flag the mode bits carry; folders ignore it, as on Windows.
    if (!S_ISREG(st.st_mode)) return VXC_RESULT_OK;
    mode_t nMode = (nFlags & FILE_ATTRIB_READONLY) ? (st.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH))
                                                    : (st.st_mode | S_IWUSR);
    if ((nMode & 07777) != (st.st_mode & 07777) && chmod(sPath.c_str(), nMode & 07777) != 0)
        return P_MapErrno(errno, nAllowed);
    return VXC_RESULT_OK;
}

// Checks come before any copying. A source that is not a regular file gives NO_ACCESS. A
// destination that is the same file (same device and inode) gives FAILED. An existing destination
// gives ALREADY_EXISTS when bFailIfExists is set, and NO_ACCESS when it is a folder or read-only.
// The no-replace rename in P_CopyInto still catches a destination created after these checks.
int G_PlatCopyFile(const char* szSource, const char* szDest, bool bFailIfExists) {
    const unsigned nAllowed = P_ALLOW_ACCESS | P_ALLOW_NAME | P_ALLOW_EXISTS;
    if (P_HasBadChars(szSource) || P_HasBadChars(szDest)) return P_BadName(nAllowed);
    std::string sSource = G_PlatResolvePath(szSource);
    std::string sDest = G_PlatResolvePath(szDest);
    int nIn = open(sSource.c_str(), O_RDONLY | O_CLOEXEC);
    if (nIn < 0) return P_MapErrno(errno, nAllowed);
    struct stat stSource, stDest;
    int nResult = VXC_RESULT_OK;
    if (fstat(nIn, &stSource) != 0)
        nResult = VXC_RESULT_FAILED;
    else if (!S_ISREG(stSource.st_mode))
        nResult = VXC_RESULT_NO_ACCESS;
    else if (stat(sDest.c_str(), &stDest) == 0) {
        if (stDest.st_dev == stSource.st_dev && stDest.st_ino == stSource.st_ino)
            nResult = VXC_RESULT_FAILED;  // onto itself: leave it whole
        else if (bFailIfExists)
            nResult = VXC_RESULT_ALREADY_EXISTS;
        else if (S_ISDIR(stDest.st_mode) || !(stDest.st_mode & S_IWUSR))
            nResult = VXC_RESULT_NO_ACCESS;
    }
    if (nResult == VXC_RESULT_OK) nResult = P_CopyInto(nIn, stSource, sDest, bFailIfExists);
    close(nIn);
    return nResult;
}

// Never replaces another file: a different existing destination gives VXC_RESULT_ALREADY_EXISTS.
int G_PlatMoveFile(const char* szSource, const char* szDest) {
    const unsigned nAllowed = P_ALLOW_ACCESS | P_ALLOW_NAME | P_ALLOW_EXISTS;
    if (P_HasBadChars(szSource) || P_HasBadChars(szDest)) return P_BadName(nAllowed);
    std::string sSource = G_PlatResolvePath(szSource);
    struct stat stSource, stDest;
    if (lstat(sSource.c_str(), &stSource) != 0) return P_MapErrno(errno, nAllowed);
    std::string sDest = G_PlatResolvePath(szDest);
    if (lstat(sDest.c_str(), &stDest) == 0) {
        if (stDest.st_dev != stSource.st_dev || stDest.st_ino != stSource.st_ino) return VXC_RESULT_ALREADY_EXISTS;
        // The same file under another letter case: a rename to the name as given.
        std::string sLiteral = P_ResolveKeepName(szDest);
        if (sLiteral == sSource) return VXC_RESULT_OK;
        if (rename(sSource.c_str(), sLiteral.c_str()) != 0) return P_MapErrno(errno, nAllowed);
        return VXC_RESULT_OK;
    }
    int nErr = P_RenameNoReplace(sSource, sDest);
    // EXDEV means another file system. Regular files are copied with no-replace and the source is
    // unlinked; if that unlink fails the copy is removed, so only the source remains. Any other
    // kind gives the mapped EXDEV, which is VXC_RESULT_FAILED.
    if (nErr == EXDEV && S_ISREG(stSource.st_mode)) {
        // Another file system: files are copied and the source removed.
        int nIn = open(sSource.c_str(), O_RDONLY | O_CLOEXEC);
        if (nIn < 0) return P_MapErrno(errno, nAllowed);
        int nResult = P_CopyInto(nIn, stSource, sDest, true);
        close(nIn);
        if (nResult != VXC_RESULT_OK) return nResult;
        if (unlink(sSource.c_str()) != 0) {
            nErr = errno;
            unlink(sDest.c_str());
            return P_MapErrno(nErr, nAllowed);
        }
        return VXC_RESULT_OK;
    }
    if (nErr != 0) return P_MapErrno(nErr, nAllowed);
    return VXC_RESULT_OK;
}

namespace {

// Fills the record from the next name of the search that can still be read; false when none is left.
bool P_NextInfo(FILE_SEARCH_TYPE* pSearch, FILE_INFO_TYPE* pInfo) {
    // Names that can no longer be read are skipped. A null pInfo only advances the search.
    while (pSearch->nNext < pSearch->aNames.size()) {
        const std::string& sName = pSearch->aNames[pSearch->nNext++];
        P_STAT st;
        if (!P_Stat(pSearch->sDir.empty() ? sName : P_Join(pSearch->sDir, sName), &st)) continue;  // gone meanwhile
        if (pInfo) P_FillInfo(sName, st, pInfo);
        return true;
    }
    return false;
}

}  // namespace

// Wildcards are allowed in the last component only. A pattern without them names a single path,
// and a closing separator requires a folder. A wildcard pattern reads the whole folder now. An
// empty result gives VXC_RESULT_BAD_FILE_NAME and leaves *ppSearch null. Otherwise the caller owns
// the search and must pass it to G_PlatFindClose.
int G_PlatFindFirst(const char* szPattern, FILE_SEARCH_TYPE** ppSearch, FILE_INFO_TYPE* pInfo) {
    *ppSearch = nullptr;
    if (!szPattern || !*szPattern || P_HasBadChars(szPattern, true)) return VXC_RESULT_BAD_FILE_NAME;
    std::string sPath = G_PlatToPosixPath(szPattern);
    std::string sDir, sName;
    P_SplitLast(sPath, &sDir, &sName);
    if (sDir.find_first_of("*?") != std::string::npos) return VXC_RESULT_BAD_FILE_NAME;

    auto* pSearch = new FILE_SEARCH_TYPE;
    if (sName.empty() || sName.find_first_of("*?") == std::string::npos) {
        // One path: a folder named with a closing separator, or a file or folder by its name.
        std::string sResolved = G_PlatResolvePath(sName.empty() ? (sDir.empty() ? "/" : sDir.c_str()) : sPath.c_str());
        P_STAT st;
        if (P_Stat(sResolved, &st) && (!sName.empty() || S_ISDIR(st.nMode))) {
            // Splitting the resolved path gives the name in the case found on disk. The root
            // splits into "/" and an empty name, hence the ".".
            P_SplitLast(sResolved, &pSearch->sDir, &sName);
            pSearch->aNames.push_back(sName.empty() ? std::string(1, '.') : sName);  // the root names itself "."
        }
    } else {
        // A relative pattern such as "*.txt" searches the current directory.
        pSearch->sDir = G_PlatResolvePath(sDir.empty() ? "." : sDir.c_str());
        if (DIR* pDir = opendir(pSearch->sDir.c_str())) {
            bool bRoot = pSearch->sDir == "/";
            while (dirent* pEntry = readdir(pDir)) {
                bool bDots = !strcmp(pEntry->d_name, ".") || !strcmp(pEntry->d_name, "..");
                if (bDots && bRoot) continue;  // the root has no dot entries on Windows either
                if (P_Matcher(pEntry->d_name, sName.c_str()).Match()) pSearch->aNames.push_back(pEntry->d_name);
            }
            closedir(pDir);
        }
        // Matches are ordered with "." and ".." first, then case-insensitively; the order of
        // readdir plays no part.
        std::sort(pSearch->aNames.begin(), pSearch->aNames.end(), [](const std::string& a, const std::string& b) {
            bool bDotA = a == "." || a == "..", bDotB = b == "." || b == "..";
            if (bDotA != bDotB) return bDotA;
            return P_LessNoCase(a, b);
        });
    }
    FILE_INFO_TYPE info;
    if (!P_NextInfo(pSearch, &info)) {
        delete pSearch;
        return VXC_RESULT_BAD_FILE_NAME;
    }
    if (pInfo) *pInfo = info;
    *ppSearch = pSearch;
    return VXC_RESULT_OK;
}

// When the names are used up, it returns VXC_RESULT_FAILED and sets *pDone to true; a null search
// gives VXC_RESULT_BAD_PARAMS.
int G_PlatFindNext(FILE_SEARCH_TYPE* pSearch, FILE_INFO_TYPE* pInfo, bool* pDone) {
    if (!pSearch) return VXC_RESULT_BAD_PARAMS;
    if (!P_NextInfo(pSearch, pInfo)) {
        if (pDone) *pDone = true;
        return VXC_RESULT_FAILED;
    }
    if (pDone) *pDone = false;
    return VXC_RESULT_OK;
}

// Deleting a null pointer does nothing, so closing a failed search is harmless.
void G_PlatFindClose(FILE_SEARCH_TYPE* pSearch) { delete pSearch; }

std::string G_PlatTempFileName(const char* szPath) {
    // A save under way from here to its replace or discard (see plat_saves.h).
    std::string sTemp = P_TempName(szPath ? szPath : "");
    G_PlatSaveBegins(P_ResolveKeepName(sTemp.c_str()).c_str());
    return sTemp;
}

void G_PlatDiscardFile(const char* szTempPath) {
    // Removes the temporary file and ends its save without changing errno, so the caller's error
    // survives.
    const int nErr = errno;  // the reason the save was abandoned stays for its caller
    if (szTempPath && *szTempPath) {
        const std::string sTemp = G_PlatResolvePath(szTempPath);
        unlink(sTemp.c_str());
        G_PlatSaveEnds(sTemp.c_str());
    }
    errno = nErr;
}

// Data is synced before the rename, so the name never points at an incomplete file. An existing
// target's permission bits pass to the replacement, and a folder target is refused. Every failure
// removes the temporary file, ends the save and keeps errno. Early null or empty arguments return
// VXC_RESULT_BAD_PARAMS before any of that.
int G_PlatReplaceFile(const char* szTempPath, const char* szPath) {
    if (!szTempPath || !*szTempPath || !szPath || !*szPath) return VXC_RESULT_BAD_PARAMS;
    std::string sTemp = G_PlatResolvePath(szTempPath);
    std::string sPath = G_PlatResolvePath(szPath);
    // Maps the error to NO_ACCESS, BAD_PATH or SAVE_FAILED after cleaning up.
    auto fail = [&](int nErr) {
        unlink(sTemp.c_str());
        G_PlatSaveEnds(sTemp.c_str());
        errno = nErr;  // the reason stays for the caller
        switch (nErr) {
            case EACCES:
            case EPERM:
            case EROFS:
            case EISDIR:
                return static_cast<int>(VXC_RESULT_NO_ACCESS);
            case ENOENT:
            case ENOTDIR:
                return static_cast<int>(VXC_RESULT_BAD_PATH);
            default:
                return static_cast<int>(VXC_RESULT_SAVE_FAILED);
        }
    };
    // A bad target name still discards the temporary file, reported as EINVAL.
    if (P_HasBadChars(szPath)) return fail(EINVAL);
    // Opened read-write to get a handle for fsync and fchmod.
    int nFd = open(sTemp.c_str(), O_RDWR | O_CLOEXEC);
    if (nFd < 0) return fail(errno);
    if (fsync(nFd) != 0) {
        int nErr = errno;
        close(nFd);
        return fail(nErr);
    }
    struct stat st;
    if (stat(sPath.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            close(nFd);
            return fail(EISDIR);
        }
        fchmod(nFd, st.st_mode & 07777);
    }
    if (close(nFd) != 0) return fail(errno);
    if (rename(sTemp.c_str(), sPath.c_str()) != 0) return fail(errno);
    // The folder's sync is the save's last wait on the disk: the save ends after it.
    G_PlatSavePlaced(sTemp.c_str());
    P_SyncFolderOf(sPath);
    G_PlatSaveEnds(sTemp.c_str());
    return VXC_RESULT_OK;
}

// A null pData with nSize 0 writes an empty file. The file is created with 0666, reduced by the
// umask. After a complete write, G_PlatReplaceFile moves it into place and ends the save.
int G_PlatWriteFileAtomic(const char* szPath, const void* pData, size_t nSize) {
    if (!szPath || !*szPath || (!pData && nSize > 0)) return VXC_RESULT_BAD_PARAMS;
    if (P_HasBadChars(szPath)) return VXC_RESULT_SAVE_FAILED;
    // This yields the same resolved string that G_PlatTempFileName registered, so the
    // G_PlatSaveEnds calls here end that same save.
    std::string sTemp = P_ResolveKeepName(G_PlatTempFileName(szPath).c_str());
    int nFd = open(sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // The file was never created, so only the save is ended.
    if (nFd < 0) {
        int nErr = errno;
        G_PlatSaveEnds(sTemp.c_str());
        if (nErr == EACCES || nErr == EPERM || nErr == EROFS) return VXC_RESULT_NO_ACCESS;
        if (nErr == ENOENT || nErr == ENOTDIR) return VXC_RESULT_BAD_PATH;
        return VXC_RESULT_SAVE_FAILED;
    }
    bool bOK = P_WriteAll(nFd, static_cast<const char*>(pData), nSize);
    int nErr = bOK ? 0 : errno;
    if (close(nFd) != 0 && bOK) {
        bOK = false;
        nErr = errno;
    }
    if (!bOK) {
        unlink(sTemp.c_str());
        G_PlatSaveEnds(sTemp.c_str());
        errno = nErr;
        return VXC_RESULT_SAVE_FAILED;
    }
    return G_PlatReplaceFile(sTemp.c_str(), szPath);
}

namespace {

// The process ids of a temporary name "<name>.<pid>-<n>.tmp" of the given name, and of the temporary name of
// such a name ("<name>.<pid>-<n>.tmp.<pid>-<m>.tmp": a save that wrote its file through another atomic
// save); empty when it is not one.
std::vector<long> P_TempNameOwners(const char* szEntry, const std::string& sName) {
    // Examples with the name "save.dat": "save.dat.4242-1.tmp" gives [4242];
    // "save.dat.4242-1.tmp.4243-2.tmp" gives [4242, 4243]; "save.dat" itself and "save.dat.bak"
    // give []. The pid has at most 10 digits, since an 11th is not followed by '-'.
    std::vector<long> aOwners;
    if (std::strncmp(szEntry, sName.c_str(), sName.size()) != 0) return aOwners;
    const char* p = szEntry + sName.size();
    while (*p) {
        if (*p != '.') return {};
        ++p;
        long nPid = 0;
        const char* pDigits = p;
        for (; *p >= '0' && *p <= '9' && p - pDigits < 10; ++p) nPid = nPid * 10 + (*p - '0');
        if (p == pDigits || *p != '-') return {};
        const char* pCount = ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (p == pCount || std::strncmp(p, ".tmp", 4) != 0) return {};
        p += 4;
        aOwners.push_back(nPid);
    }
    return aOwners;
}

}  // namespace

// Scans the folder of szPath and removes a temporary file only when every owner pid is positive,
// is not this process, and is reported absent (ESRCH) by kill(pid, 0). EPERM means the process
// exists, so the file stays. A pid in use again by another process keeps the file. Returns the
// count removed, and 0 when nothing can be read.
int G_PlatRemoveStaleTempFiles(const char* szPath) {
    if (!szPath || !*szPath) return 0;
    std::string sDir, sName;
    P_SplitLast(P_ResolveKeepName(szPath), &sDir, &sName);
    if (sName.empty()) return 0;
    DIR* pDir = opendir(sDir.empty() ? "." : sDir.c_str());
    if (!pDir) return 0;
    int nRemoved = 0;
    while (dirent* pEntry = readdir(pDir)) {
        const std::vector<long> aOwners = P_TempNameOwners(pEntry->d_name, sName);
        // Only a save whose process is gone has left it; a running one may still rename it into place.
        bool bStale = !aOwners.empty();
        for (const long nPid : aOwners) {
            if (nPid <= 0 || nPid == static_cast<long>(getpid()) || kill(static_cast<pid_t>(nPid), 0) == 0 ||
                errno != ESRCH)
                bStale = false;
        }
        if (bStale && unlinkat(dirfd(pDir), pEntry->d_name, 0) == 0) ++nRemoved;
    }
    closedir(pDir);
    return nRemoved;
}

int G_PlatSaveFileKeepingOld(const char* szPath, const void* pData, size_t nSize) {
    // errno is cleared so that a failure that sets none, such as a rejected name, prints "bad file
    // name".
    errno = 0;
    const int nResult = G_PlatWriteFileAtomic(szPath, pData, nSize);
    if (nResult == VXC_RESULT_OK) return nResult;
    const int nErr = errno;
    std::fprintf(stderr, "Cannot save \"%s\" (%s); the previous file is kept.\n",
                 szPath ? G_PlatToPosixPath(szPath).c_str() : "", nErr ? std::strerror(nErr) : "bad file name");
    // fprintf may change errno, so the write's error is put back.
    errno = nErr;  // for the caller's own message
    return nResult;
}

// O_NONBLOCK keeps the open from waiting on a FIFO. Returns the bytes read, at most nMax, so a
// file of nMax or more bytes gives exactly nMax. -1 means open, stat or read failed, and -2 means
// not a regular file. pId is filled only for regular files.
long G_PlatReadRegularFile(const char* szPath, char* pOut, size_t nMax, PLAT_FILE_ID_TYPE* pId) {
    if (!szPath || !pOut) return -1;
    const int nFd = open(G_PlatResolvePath(szPath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd < 0) return -1;
    struct stat file = {};
    long nResult = -1;
    if (fstat(nFd, &file) == 0) nResult = S_ISREG(file.st_mode) ? 0 : -2;
    if (nResult == 0 && pId) *pId = {static_cast<unsigned long long>(file.st_dev), static_cast<unsigned long long>(file.st_ino)};
    size_t nDone = 0;
    while (nResult == 0 && nDone < nMax) {
        const ssize_t n = read(nFd, pOut + nDone, nMax - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) nResult = -1;
        if (n <= 0) break;
        nDone += static_cast<size_t>(n);
    }
    close(nFd);
    return nResult == 0 ? static_cast<long>(nDone) : nResult;
}

// The path is converted but not resolved by case, and lstat does not follow links. It is true only
// when the name as given is a regular file with the device and inode that G_PlatReadRegularFile
// recorded.
bool G_PlatIsNameOfFile(const char* szPath, const PLAT_FILE_ID_TYPE& id) {
    struct stat file = {};
    return szPath && lstat(G_PlatToPosixPath(szPath).c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
           static_cast<unsigned long long>(file.st_dev) == id.nDevice &&
           static_cast<unsigned long long>(file.st_ino) == id.nInode;
}
