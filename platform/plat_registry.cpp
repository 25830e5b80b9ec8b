#include "platform/plat_registry.h"
#include "platform/plat_saves.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const STORE_HEADER = "Settings Store Version 1.00";
const char* const STORE_FOLDER = "vxc10";
constexpr uint32_t ERROR_GENERAL = 31;
constexpr uint32_t ERROR_DISK_FULL = 112;
constexpr uint32_t ERROR_NAME_TOO_LONG = 206;

// ---------------------------------------------------------------------------------------------------------
// Names

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        const size_t n = a.size() < b.size() ? a.size() : b.size();
        for (size_t i = 0; i < n; ++i) {
            const unsigned char ca = static_cast<unsigned char>(FoldCase(a[i]));
            const unsigned char cb = static_cast<unsigned char>(FoldCase(b[i]));
            if (ca != cb) return ca < cb;
        }
        return a.size() < b.size();
    }
};

bool HasControlChar(const std::string& s) {
    for (char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

// Splits a key path into its names; false for a bad path.
bool SplitPath(const char* szPath, std::vector<std::string>* pNames) {
    pNames->clear();
    if (!szPath || !*szPath) return true;
    const std::string sPath(szPath);
    if (sPath[0] == '\\') return false;
    size_t nStart = 0;
    while (nStart < sPath.size()) {
        size_t nEnd = sPath.find('\\', nStart);
        if (nEnd == std::string::npos) nEnd = sPath.size();
        std::string sName = sPath.substr(nStart, nEnd - nStart);
        if (sName.empty() || sName.size() > PLAT_REG_MAX_KEY_NAME || HasControlChar(sName)) return false;
        pNames->push_back(std::move(sName));
        nStart = nEnd + 1;  // a single trailing backslash ends the loop here
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// The tree

struct VALUE_TYPE {
    std::string sName;
    uint32_t nType = 0;
    std::vector<uint8_t> data;
};

struct KEY_TYPE {
    std::vector<VALUE_TYPE> values;  // in the order they were first written
    std::map<std::string, size_t, NoCaseLess> valueIndex;  // name to place in values
    std::map<std::string, std::unique_ptr<KEY_TYPE>, NoCaseLess> subKeys;

    VALUE_TYPE* FindValue(const std::string& sName) {
        auto it = valueIndex.find(sName);
        return it == valueIndex.end() ? nullptr : &values[it->second];
    }
    // Appends a value whose name the key does not hold yet.
    VALUE_TYPE* AddValue(VALUE_TYPE&& value) {
        valueIndex.emplace(value.sName, values.size());
        values.push_back(std::move(value));
        return &values.back();
    }
    KEY_TYPE* Find(const std::vector<std::string>& names) {
        KEY_TYPE* pKey = this;
        for (const std::string& sName : names) {
            auto it = pKey->subKeys.find(sName);
            if (it == pKey->subKeys.end()) return nullptr;
            pKey = it->second.get();
        }
        return pKey;
    }
    KEY_TYPE* Create(const std::vector<std::string>& names, bool* pCreated) {
        KEY_TYPE* pKey = this;
        for (const std::string& sName : names) {
            std::unique_ptr<KEY_TYPE>& pSub = pKey->subKeys[sName];
            if (!pSub) {
                pSub = std::make_unique<KEY_TYPE>();
                if (pCreated) *pCreated = true;
            }
            pKey = pSub.get();
        }
        return pKey;
    }
};

// ---------------------------------------------------------------------------------------------------------
// Text form

const char* const HEX_DIGITS = "0123456789abcdef";

void AppendQuoted(std::string* pOut, const std::string& sText) {
    pOut->push_back('"');
    for (char c : sText) {
        if (c == '\\' || c == '"') pOut->push_back('\\');
        pOut->push_back(c);
    }
    pOut->push_back('"');
}

// Largest size a padded text line may give: a hand-edited size cannot make the store allocate more.
constexpr size_t MAX_PADDED_TEXT = 1u << 20;

// Length of the text when the bytes are a text the quoted form can show followed by a terminator and
// nothing but further zero bytes (a text written with its whole buffer); std::string::npos otherwise.
size_t QuotableTextLength(const std::vector<uint8_t>& data) {
    size_t nLength = 0;
    while (nLength < data.size() && data[nLength] != 0) {
        if (data[nLength] < 0x20 || data[nLength] == 0x7F) return std::string::npos;
        ++nLength;
    }
    if (nLength == data.size() || data.size() > MAX_PADDED_TEXT) return std::string::npos;
    for (size_t i = nLength + 1; i < data.size(); ++i) {
        if (data[i] != 0) return std::string::npos;
    }
    return nLength;
}

void AppendValue(std::string* pOut, const VALUE_TYPE& value) {
    const size_t nLineStart = pOut->size();
    if (value.sName.empty()) {
        pOut->push_back('@');
    } else {
        AppendQuoted(pOut, value.sName);
    }
    pOut->push_back('=');
    const size_t nTextLength = value.nType == REG_SZ ? QuotableTextLength(value.data) : std::string::npos;
    if (nTextLength != std::string::npos) {
        if (nTextLength + 1 < value.data.size()) *pOut += "text(" + std::to_string(value.data.size()) + "):";
        AppendQuoted(pOut, std::string(value.data.begin(), value.data.begin() + static_cast<std::ptrdiff_t>(nTextLength)));
    } else if (value.nType == REG_DWORD && value.data.size() == 4) {
        char szDword[16];
        const uint32_t n = static_cast<uint32_t>(value.data[0]) | (static_cast<uint32_t>(value.data[1]) << 8) |
                           (static_cast<uint32_t>(value.data[2]) << 16) | (static_cast<uint32_t>(value.data[3]) << 24);
        std::snprintf(szDword, sizeof(szDword), "dword:%08x", n);
        *pOut += szDword;
    } else {
        if (value.nType == REG_BINARY) {
            *pOut += "hex:";
        } else {
            char szPrefix[24];
            std::snprintf(szPrefix, sizeof(szPrefix), "hex(%x):", value.nType);
            *pOut += szPrefix;
        }
        size_t nLineLen = pOut->size() - nLineStart;
        for (size_t i = 0; i < value.data.size(); ++i) {
            pOut->push_back(HEX_DIGITS[value.data[i] >> 4]);
            pOut->push_back(HEX_DIGITS[value.data[i] & 15]);
            nLineLen += 2;
            if (i + 1 < value.data.size()) {
                pOut->push_back(',');
                ++nLineLen;
                if (nLineLen >= 76) {
                    *pOut += "\\\n  ";
                    nLineLen = 2;
                }
            }
        }
    }
    pOut->push_back('\n');
}

void AppendKey(std::string* pOut, const std::string& sPath, const KEY_TYPE& key, bool bIsRoot) {
    if (!bIsRoot || !key.values.empty()) {
        *pOut += "\n[" + sPath + "]\n";
        for (const VALUE_TYPE& value : key.values) AppendValue(pOut, value);
    }
    for (const auto& [sName, pSub] : key.subKeys) AppendKey(pOut, sPath + "\\" + sName, *pSub, false);
}

std::string Serialize(const char* szRootName, const KEY_TYPE& root) {
    std::string sOut = std::string(STORE_HEADER) + "\n";
    AppendKey(&sOut, szRootName, root, true);
    return sOut;
}

class CStoreParser {
public:
    CStoreParser(const std::string& sText, const char* szRootName) : m_sText(sText), m_sRootName(szRootName) {}

    // Fills the tree; false with a reason and a line number when the text is not a store file.
    bool Parse(KEY_TYPE* pRoot) {
        std::string sLine;
        if (!NextLine(&sLine)) return Fail("the file is empty");
        // The store ends every line, the last one too: a last line without its end is what is left of a
        // file cut short (inside a value, it would read as a shorter value).
        if (m_sText.back() != '\n') {
            m_nLine = static_cast<int>(std::count(m_sText.begin(), m_sText.end(), '\n')) + 1;
            return Fail("the last line has no line end: the file was cut short");
        }
        if (sLine.compare(0, 3, "\xEF\xBB\xBF") == 0) sLine.erase(0, 3);
        if (Trim(sLine) != STORE_HEADER) return Fail("the first line is not \"" + std::string(STORE_HEADER) + "\"");
        KEY_TYPE* pKey = nullptr;
        while (NextLine(&sLine)) {
            const std::string sTrimmed = Trim(sLine);
            if (sTrimmed.empty() || sTrimmed[0] == ';') continue;
            if (sTrimmed[0] == '[') {
                pKey = ParseSection(sTrimmed, pRoot);
                if (!pKey) return false;
            } else if (sTrimmed[0] == '"' || sTrimmed[0] == '@') {
                if (!pKey) return Fail("a value comes before the first key");
                if (!ParseValue(sTrimmed, pKey)) return false;
            } else {
                return Fail("the line is neither a key nor a value");
            }
        }
        return true;
    }

    const std::string& Error() const { return m_sError; }
    int ErrorLine() const { return m_nLine; }

private:
    static std::string Trim(const std::string& s) {
        size_t a = 0, b = s.size();
        while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
        while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
        return s.substr(a, b - a);
    }

    bool NextLine(std::string* pLine) {
        if (m_nPos >= m_sText.size()) return false;
        size_t nEnd = m_sText.find('\n', m_nPos);
        if (nEnd == std::string::npos) nEnd = m_sText.size();
        *pLine = m_sText.substr(m_nPos, nEnd - m_nPos);
        if (!pLine->empty() && pLine->back() == '\r') pLine->pop_back();
        m_nPos = nEnd + 1;
        ++m_nLine;
        return true;
    }

    bool Fail(const std::string& sReason) {
        m_sError = sReason;
        return false;
    }

    KEY_TYPE* ParseSection(const std::string& sLine, KEY_TYPE* pRoot) {
        if (sLine.size() < 2 || sLine.back() != ']') {
            Fail("a key line does not end with ']'");
            return nullptr;
        }
        const std::string sPath = sLine.substr(1, sLine.size() - 2);
        const size_t nSep = sPath.find('\\');
        const std::string sRoot = sPath.substr(0, nSep);
        if (!EqualNoCase(sRoot, m_sRootName)) {
            Fail("the key \"" + sPath + "\" is not under " + m_sRootName);
            return nullptr;
        }
        std::vector<std::string> names;
        if (nSep != std::string::npos &&
            (nSep + 1 == sPath.size() || sPath.back() == '\\' || !SplitPath(sPath.c_str() + nSep + 1, &names))) {
            Fail("the key \"" + sPath + "\" is not a valid path");
            return nullptr;
        }
        return pRoot->Create(names, nullptr);
    }

    // Reads a quoted text starting at sLine[*pPos] == '"'; leaves *pPos after the closing quote.
    bool ReadQuoted(const std::string& sLine, size_t* pPos, std::string* pText) {
        pText->clear();
        size_t i = *pPos + 1;
        while (i < sLine.size()) {
            const char c = sLine[i];
            if (c == '"') {
                *pPos = i + 1;
                return true;
            }
            if (c == '\\') {
                if (i + 1 >= sLine.size() || (sLine[i + 1] != '\\' && sLine[i + 1] != '"')) {
                    return Fail("a quoted text has a backslash that is not followed by \\ or \"");
                }
                ++i;
            }
            pText->push_back(sLine[i]);
            ++i;
        }
        return Fail("a quoted text is not closed");
    }

    // Reads a value's data that must be one quoted text and nothing after it.
    bool ReadWholeQuoted(const std::string& sData, std::string* pText) {
        size_t nEnd = 0;
        if (sData.empty() || sData[0] != '"') return Fail("a value's text is not quoted");
        if (!ReadQuoted(sData, &nEnd, pText)) return false;
        return nEnd == sData.size() || Fail("text follows a quoted value");
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool ParseHexBytes(std::string sList, std::vector<uint8_t>* pData) {
        // Lines ending in a backslash continue on the next line.
        while (!sList.empty() && sList.back() == '\\') {
            sList.pop_back();
            std::string sNext;
            if (!NextLine(&sNext)) return Fail("a continued hex list ends with the file");
            sList += Trim(sNext);
        }
        pData->clear();
        sList = Trim(sList);
        if (sList.empty()) return true;
        size_t nStart = 0;
        while (true) {
            size_t nEnd = sList.find(',', nStart);
            if (nEnd == std::string::npos) nEnd = sList.size();
            const std::string sByte = Trim(sList.substr(nStart, nEnd - nStart));
            if (sByte.size() != 2 || HexDigit(sByte[0]) < 0 || HexDigit(sByte[1]) < 0) {
                return Fail("\"" + sByte + "\" is not a hex byte");
            }
            pData->push_back(static_cast<uint8_t>(HexDigit(sByte[0]) * 16 + HexDigit(sByte[1])));
            if (nEnd == sList.size()) return true;
            nStart = nEnd + 1;
        }
    }

    bool ParseValue(const std::string& sLine, KEY_TYPE* pKey) {
        VALUE_TYPE value;
        size_t nPos = 0;
        if (sLine[0] == '@') {
            nPos = 1;
        } else if (!ReadQuoted(sLine, &nPos, &value.sName)) {
            return false;
        }
        while (nPos < sLine.size() && (sLine[nPos] == ' ' || sLine[nPos] == '\t')) ++nPos;
        if (nPos >= sLine.size() || sLine[nPos] != '=') return Fail("a value name is not followed by '='");
        ++nPos;
        while (nPos < sLine.size() && (sLine[nPos] == ' ' || sLine[nPos] == '\t')) ++nPos;
        const std::string sData = sLine.substr(nPos);
        if (!sData.empty() && sData[0] == '"') {
            std::string sText;
            if (!ReadWholeQuoted(sData, &sText)) return false;
            value.nType = REG_SZ;
            value.data.assign(sText.begin(), sText.end());
            value.data.push_back(0);
        } else if (sData.compare(0, 5, "text(") == 0) {
            // A text padded with zero bytes to the given size in bytes (decimal).
            const size_t nClose = sData.find("):");
            if (nClose == std::string::npos || nClose == 5 || nClose > 12) return Fail("a text(size) value is malformed");
            size_t nSize = 0;
            for (size_t i = 5; i < nClose; ++i) {
                if (sData[i] < '0' || sData[i] > '9') return Fail("a text(size) value is malformed");
                nSize = nSize * 10 + static_cast<size_t>(sData[i] - '0');
            }
            std::string sText;
            if (!ReadWholeQuoted(sData.substr(nClose + 2), &sText)) return false;
            if (nSize <= sText.size() || nSize > MAX_PADDED_TEXT) {
                return Fail("a text(size) value's size does not fit its text");
            }
            value.nType = REG_SZ;
            value.data.assign(sText.begin(), sText.end());
            value.data.resize(nSize, 0);
        } else if (sData.compare(0, 6, "dword:") == 0) {
            const std::string sDigits = sData.substr(6);
            if (sDigits.size() != 8) return Fail("a dword value does not have 8 hex digits");
            uint32_t n = 0;
            for (char c : sDigits) {
                const int d = HexDigit(c);
                if (d < 0) return Fail("a dword value does not have 8 hex digits");
                n = n * 16 + static_cast<uint32_t>(d);
            }
            value.nType = REG_DWORD;
            value.data = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                          static_cast<uint8_t>(n >> 24)};
        } else if (sData.compare(0, 4, "hex:") == 0) {
            value.nType = REG_BINARY;
            if (!ParseHexBytes(sData.substr(4), &value.data)) return false;
        } else if (sData.compare(0, 4, "hex(") == 0) {
            const size_t nClose = sData.find("):");
            if (nClose == std::string::npos || nClose == 4 || nClose > 12) return Fail("a hex(type) value is malformed");
            uint32_t nType = 0;
            for (size_t i = 4; i < nClose; ++i) {
                const int d = HexDigit(sData[i]);
                if (d < 0) return Fail("a hex(type) value is malformed");
                nType = nType * 16 + static_cast<uint32_t>(d);
            }
            value.nType = nType;
            if (!ParseHexBytes(sData.substr(nClose + 2), &value.data)) return false;
        } else {
            return Fail("a value's data is neither text, dword nor hex");
        }
        if (VALUE_TYPE* pOld = pKey->FindValue(value.sName)) {
            pOld->nType = value.nType;
            pOld->data = std::move(value.data);
        } else {
            pKey->AddValue(std::move(value));
        }
        return true;
    }

    const std::string& m_sText;
    std::string m_sRootName;
    std::string m_sError;
    size_t m_nPos = 0;
    int m_nLine = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Files

std::atomic<PLAT_REG_NOTICE_FUNC> g_pNoticeCallback {nullptr};

void Notice(const std::string& sText) {
    PLAT_REG_NOTICE_FUNC pCallback = g_pNoticeCallback.load();
    if (pCallback) {
        pCallback(sText.c_str());
    } else {
        std::fprintf(stderr, "%s\n", sText.c_str());
    }
}

uint32_t ErrorFromErrno(int nErrno) {
    switch (nErrno) {
    case 0: return PLAT_REG_OK;
    case ENOENT: return PLAT_REG_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return PLAT_REG_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_NAME_TOO_LONG;
    default: return ERROR_GENERAL;
    }
}

std::string ConfigHome() {
    const char* szConfig = std::getenv("XDG_CONFIG_HOME");
    if (szConfig && szConfig[0] == '/') return szConfig;
    const char* szHome = std::getenv("HOME");
    if (szHome && szHome[0] == '/') return std::string(szHome) + "/.config";
    passwd pw {};
    passwd* pResult = nullptr;
    char szBuf[4096];
    if (getpwuid_r(getuid(), &pw, szBuf, sizeof(szBuf), &pResult) == 0 && pResult && pw.pw_dir) {
        return std::string(pw.pw_dir) + "/.config";
    }
    return "/tmp";
}

// Creates the folders of a POSIX path that are missing; 0 or an errno.
int MakeDirs(const std::string& sDir) {
    struct stat st {};
    if (stat(sDir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const size_t nSlash = sDir.find_last_of('/');
    if (nSlash != std::string::npos && nSlash > 0) {
        const int nErr = MakeDirs(sDir.substr(0, nSlash));
        if (nErr != 0) return nErr;
    }
    if (mkdir(sDir.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

bool WriteAll(int fd, const std::string& sData) {
    size_t nDone = 0;
    while (nDone < sData.size()) {
        const ssize_t n = write(fd, sData.data() + nDone, sData.size() - nDone);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        nDone += static_cast<size_t>(n);
    }
    return true;
}

// Identity of the file a tree was read from.
struct FILE_ID_TYPE {
    bool bExists = false;
    dev_t nDev = 0;
    ino_t nIno = 0;
    off_t nSize = 0;
    timespec mtime {};
    timespec ctime {};

    static FILE_ID_TYPE From(const struct stat& st) {
        FILE_ID_TYPE id;
        id.bExists = true;
        id.nDev = st.st_dev;
        id.nIno = st.st_ino;
        id.nSize = st.st_size;
        id.mtime = st.st_mtim;
        id.ctime = st.st_ctim;
        return id;
    }
    bool operator==(const FILE_ID_TYPE& o) const {
        if (bExists != o.bExists) return false;
        if (!bExists) return true;
        return nDev == o.nDev && nIno == o.nIno && nSize == o.nSize && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// One root, with the tree last read or saved. The tree is used again while the file is the one it came
// from: same device, inode, size, change and modification times, and the same path. The file it came from
// is kept open, so its inode cannot be reused by another file. A file changed within the last few seconds
// could be changed again without its times moving (they tick coarsely); while that is so, its bytes are
// compared with the ones the tree came from before the tree is used.
struct ROOT_STATE_TYPE {
    explicit ROOT_STATE_TYPE(const char* szRootName) : szName(szRootName) {}
    ~ROOT_STATE_TYPE() { Forget(); }
    const char* szName;
    std::mutex mutex;
    // The damaged file last reported, so that a file that cannot be set aside is reported once.
    FILE_ID_TYPE lastDamaged;
    // The save failure last reported: saves that keep failing for the same reason (a full disk at the
    // shut-down's many writes) say it once, until a save works again.
    std::string sLastSaveFailure;

    KEY_TYPE tree;
    bool bCached = false;
    std::string sFile;   // path the tree came from
    FILE_ID_TYPE id;     // that file when it was read or written
    std::string sText;   // its bytes
    bool bRecent = false;
    int nPinFd = -1;
    // A run of changes saved once at its end (G_PlatRegBeginBatch): its nesting depth, the file lock it holds
    // from its beginning to its end (-1 when it could not lock: changes are then saved one by one), and
    // whether the tree holds changes not saved yet.
    int nBatchDepth = 0;
    int nBatchLockFd = -1;
    bool bBatchDirty = false;

    void Forget() {
        bCached = false;
        sText.clear();
        sText.shrink_to_fit();
        if (nPinFd >= 0) close(nPinFd);
        nPinFd = -1;
    }
    void Remember(const std::string& sPath, const FILE_ID_TYPE& fileId, std::string&& sBytes, int nFd) {
        Forget();
        bCached = true;
        sFile = sPath;
        id = fileId;
        sText = std::move(sBytes);
        bRecent = IsRecent(fileId);
        nPinFd = nFd;
    }
    // True when the file changed so lately that a further change might leave its times as they are.
    static bool IsRecent(const FILE_ID_TYPE& fileId) {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        const time_t nLatest = fileId.ctime.tv_sec > fileId.mtime.tv_sec ? fileId.ctime.tv_sec : fileId.mtime.tv_sec;
        return now.tv_sec - nLatest < 3;
    }
};

ROOT_STATE_TYPE g_CurrentUser("HKEY_CURRENT_USER");
ROOT_STATE_TYPE g_LocalMachine("HKEY_LOCAL_MACHINE");

ROOT_STATE_TYPE* RootOf(HKEY hRoot) {
    if (hRoot == HKEY_CURRENT_USER) return &g_CurrentUser;
    if (hRoot == HKEY_LOCAL_MACHINE) return &g_LocalMachine;
    return nullptr;
}

std::string StoreDir() { return ConfigHome() + "/" + STORE_FOLDER; }

// Moves a damaged file to a free name beside it ("<file>.damaged-<time>[-n]"); the name or "" on failure.
std::string SetAside(const std::string& sFile) {
    char szStamp[32];
    const time_t now = std::time(nullptr);
    tm tmNow {};
    gmtime_r(&now, &tmNow);
    std::strftime(szStamp, sizeof(szStamp), "%Y%m%d-%H%M%S", &tmNow);
    for (int n = 0; n < 1000; ++n) {
        std::string sAside = sFile + ".damaged-" + szStamp;
        if (n > 0) sAside += '-' + std::to_string(n);
        // link() never replaces an existing file, so an earlier damaged copy is never lost.
        if (link(sFile.c_str(), sAside.c_str()) == 0) {
            unlink(sFile.c_str());
            return sAside;
        }
        if (errno != EEXIST) break;
    }
    return std::string();
}

// An exclusive hold of a root's store for one operation: the in-process mutex and the file lock.
class CStoreAccess {
public:
    explicit CStoreAccess(ROOT_STATE_TYPE* pRoot) : m_pRoot(pRoot), m_lock(pRoot->mutex) {
        m_sDir = StoreDir();
        m_sFile = m_sDir + "/" + pRoot->szName + ".reg";
    }
    ~CStoreAccess() {
        if (m_nLockFd >= 0 && !m_bBatchLock) close(m_nLockFd);  // closing releases the file lock
    }
    CStoreAccess(const CStoreAccess&) = delete;
    CStoreAccess& operator=(const CStoreAccess&) = delete;

    // Takes the file lock (creating the folder when bCreate is set) and reads the tree. 0 or an error.
    uint32_t Open(bool bCreate) {
        if (m_nLockFd < 0 && m_pRoot->nBatchLockFd >= 0) {
            // Inside a run of changes: its lock is held already, and while it holds unsaved changes the tree
            // in memory is the store (no one else can have written the file meanwhile).
            m_nLockFd = m_pRoot->nBatchLockFd;
            m_bBatchLock = true;
            if (m_pRoot->bBatchDirty) return PLAT_REG_OK;
            return Load();
        }
        if (bCreate) {
            const int nErr = MakeDirs(m_sDir);
            if (nErr != 0) return ErrorFromErrno(nErr);
        }
        if (m_nLockFd < 0) {
            const std::string sLock = m_sFile + ".lock";
            m_nLockFd = open(sLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_nLockFd < 0 && !bCreate) m_nLockFd = open(sLock.c_str(), O_RDONLY | O_CLOEXEC);
            if (m_nLockFd < 0) {
                // Without a folder there is nothing to read; a folder we may not write is read unlocked.
                if (bCreate) return ErrorFromErrno(errno);
            } else {
                while (flock(m_nLockFd, LOCK_EX) != 0) {
                    if (errno != EINTR) return ErrorFromErrno(errno);
                }
            }
        }
        return Load();
    }

    bool Locked() const { return m_nLockFd >= 0; }
    KEY_TYPE& Tree() { return m_pRoot->tree; }
    const std::string& Dir() const { return m_sDir; }

    // Writes the tree whole through a temporary file; 0 or an error (the tree is then read again next time).
    // The new file is flushed to the disk before it replaces the old one, so a crash leaves one of the two
    // whole.
    uint32_t Save() {
        if (m_bBlocked) {
            m_pRoot->Forget();
            return PLAT_REG_ACCESS_DENIED;
        }
        if (m_bBatchLock) {
            // Saved when the run of changes ends.
            m_pRoot->bBatchDirty = true;
            return PLAT_REG_OK;
        }
        std::string sText = Serialize(m_pRoot->szName, m_pRoot->tree);
        const std::string sTemp = m_sFile + ".tmp";
        int nErr = 0;
        struct stat st {};
        // A save under way until the rename or the removal (see plat_saves.h).
        G_PlatSaveBegins(sTemp.c_str());
        const int fd = open(sTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            nErr = errno;
        } else {
            errno = 0;
            if (!WriteAll(fd, sText) || fsync(fd) != 0) nErr = errno ? errno : EIO;
            if (nErr == 0 && rename(sTemp.c_str(), m_sFile.c_str()) != 0) nErr = errno;
            // The times after the rename, as the next operation finds them.
            if (nErr == 0 && fstat(fd, &st) != 0) nErr = errno;
            if (nErr != 0) {
                close(fd);
                unlink(sTemp.c_str());
            }
        }
        G_PlatSaveEnds(sTemp.c_str());
        if (nErr != 0) {
            m_pRoot->Forget();
            const std::string sNotice = "Settings store: cannot save \"" + m_sFile + "\" (" + std::strerror(nErr) +
                                        "); the change was not kept.";
            if (sNotice != m_pRoot->sLastSaveFailure) Notice(sNotice);
            m_pRoot->sLastSaveFailure = sNotice;
            return ErrorFromErrno(nErr);
        }
        m_pRoot->sLastSaveFailure.clear();
        m_pRoot->Remember(m_sFile, FILE_ID_TYPE::From(st), std::move(sText), fd);
        return PLAT_REG_OK;
    }

    // Starts a run of changes (or a nested one): takes the file lock, making the folder when needed, and keeps
    // it until the run ends. 0, or the error that kept it from locking (the run then saves as it goes).
    uint32_t BeginBatch() {
        if (m_pRoot->nBatchDepth++ > 0) return PLAT_REG_OK;
        const uint32_t nErr = Open(true);
        if (nErr != PLAT_REG_OK) return nErr;
        if (!Locked()) return PLAT_REG_ACCESS_DENIED;
        m_pRoot->nBatchLockFd = m_nLockFd;
        m_pRoot->bBatchDirty = false;
        m_bBatchLock = true;
        return PLAT_REG_OK;
    }

    // Ends a run of changes; the outermost end saves what changed in it and gives up the lock. 0 or the
    // save's error.
    uint32_t EndBatch() {
        if (m_pRoot->nBatchDepth == 0 || --m_pRoot->nBatchDepth > 0) return PLAT_REG_OK;
        if (m_pRoot->nBatchLockFd < 0) return PLAT_REG_OK;
        // This access owns the lock from here on and releases it when it goes.
        m_nLockFd = m_pRoot->nBatchLockFd;
        m_pRoot->nBatchLockFd = -1;
        m_bBatchLock = false;
        if (!m_pRoot->bBatchDirty) return PLAT_REG_OK;
        m_pRoot->bBatchDirty = false;
        return Save();
    }

    // True when changes can be saved: the folder exists and may be written, or can be made.
    bool Writable() const {
        std::string sDir = m_sDir;
        while (!sDir.empty()) {
            struct stat st {};
            if (stat(sDir.c_str(), &st) == 0) return access(sDir.c_str(), W_OK) == 0;
            const size_t nSlash = sDir.find_last_of('/');
            sDir = nSlash == std::string::npos ? std::string() : sDir.substr(0, nSlash);
        }
        return false;
    }

private:
    // Reads all of the open file; 0 or an errno.
    static int ReadAll(int fd, std::string* pText) {
        char aBuf[65536];
        while (true) {
            const ssize_t n = read(fd, aBuf, sizeof(aBuf));
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            pText->append(aBuf, static_cast<size_t>(n));
        }
    }

    uint32_t Load() {
        m_bBlocked = false;
        ROOT_STATE_TYPE& root = *m_pRoot;
        const int fd = open(m_sFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int nErr = errno;
            root.Forget();
            root.tree = KEY_TYPE();
            return (nErr == ENOENT || nErr == ENOTDIR) ? PLAT_REG_OK : ErrorFromErrno(nErr);
        }
        struct stat st {};
        if (fstat(fd, &st) != 0) {
            const int nErr = errno;
            close(fd);
            root.Forget();
            root.tree = KEY_TYPE();
            return ErrorFromErrno(nErr ? nErr : EIO);
        }
        const FILE_ID_TYPE id = FILE_ID_TYPE::From(st);
        const bool bSameFile = root.bCached && root.sFile == m_sFile && root.id == id;
        if (bSameFile && !root.bRecent) {
            close(fd);
            return PLAT_REG_OK;
        }
        std::string sText;
        const int nReadErr = ReadAll(fd, &sText);
        if (nReadErr != 0) {
            close(fd);
            root.Forget();
            root.tree = KEY_TYPE();
            return ErrorFromErrno(nReadErr);
        }
        if (bSameFile && sText == root.sText) {
            // Unchanged: from now on its times alone tell.
            root.bRecent = ROOT_STATE_TYPE::IsRecent(id);
            close(fd);
            return PLAT_REG_OK;
        }

        root.Forget();
        root.tree = KEY_TYPE();
        CStoreParser parser(sText, root.szName);
        if (parser.Parse(&root.tree)) {
            root.Remember(m_sFile, id, std::move(sText), fd);
            return PLAT_REG_OK;
        }
        close(fd);
        root.tree = KEY_TYPE();
        const std::string sWhy = "line " + std::to_string(parser.ErrorLine()) + ": " + parser.Error();
        const std::string sAside = Locked() ? SetAside(m_sFile) : std::string();
        if (!sAside.empty()) {
            Notice("Settings store: cannot read \"" + m_sFile + "\" (" + sWhy + "); kept it as \"" + sAside +
                   "\" and started with empty settings.");
            return PLAT_REG_OK;
        }
        // It stays where it is: use empty settings and refuse every change, so it is never overwritten.
        m_bBlocked = true;
        if (!(root.lastDamaged == id)) {
            root.lastDamaged = id;
            Notice("Settings store: cannot read \"" + m_sFile + "\" (" + sWhy +
                   ") and cannot move it aside; using empty settings and saving nothing.");
        }
        return PLAT_REG_OK;
    }

    ROOT_STATE_TYPE* m_pRoot;
    std::lock_guard<std::mutex> m_lock;
    std::string m_sDir;
    std::string m_sFile;
    int m_nLockFd = -1;
    bool m_bBlocked = false;
    bool m_bBatchLock = false;  // the lock belongs to a run of changes, not to this access
};

// Runs an operation on a root's tree. The operation returns an error number and sets *pChanged when it
// changed the tree; a change is saved at once. Without a store folder the operation first runs on the
// empty tree, and only a change makes the folder.
template <typename OP>
uint32_t RunOnStore(HKEY hRoot, OP op) {
    ROOT_STATE_TYPE* pRoot = RootOf(hRoot);
    if (!pRoot) return PLAT_REG_BAD_HANDLE;
    CStoreAccess access(pRoot);
    uint32_t nErr = access.Open(false);
    if (nErr != PLAT_REG_OK) return nErr;
    // The operation works on the root's tree itself: a change that is not saved makes it read again.
    bool bChanged = false;
    nErr = op(access, &bChanged);
    if (nErr != PLAT_REG_OK || !bChanged) {
        if (bChanged) pRoot->Forget();
        return nErr;
    }
    if (!access.Locked()) {
        // Nothing was locked (no folder yet): make the folder, lock, read again and repeat the operation.
        pRoot->Forget();
        nErr = access.Open(true);
        if (nErr != PLAT_REG_OK) return nErr;
        bChanged = false;
        nErr = op(access, &bChanged);
        if (nErr != PLAT_REG_OK || !bChanged) {
            if (bChanged) pRoot->Forget();
            return nErr;
        }
    }
    return access.Save();
}

}  // namespace

uint32_t G_PlatRegCreateKey(HKEY hRoot, const char* szPath) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool* pChanged) {
        access.Tree().Create(names, pChanged);
        return PLAT_REG_OK;
    });
}

uint32_t G_PlatRegOpenKey(HKEY hRoot, const char* szPath, uint32_t nAccess) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool*) {
        if (!access.Tree().Find(names)) return PLAT_REG_NOT_FOUND;
        if ((nAccess & PLAT_REG_ACCESS_WRITE) && !access.Writable()) return PLAT_REG_ACCESS_DENIED;
        return PLAT_REG_OK;
    });
}

uint32_t G_PlatRegCountSubKeys(HKEY hRoot, const char* szPath, uint32_t* pCount) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool*) {
        const KEY_TYPE* pKey = access.Tree().Find(names);
        if (!pKey) return PLAT_REG_NOT_FOUND;
        if (!pCount) return PLAT_REG_BAD_ADDRESS;
        *pCount = static_cast<uint32_t>(pKey->subKeys.size());
        return PLAT_REG_OK;
    });
}

uint32_t G_PlatRegEnumSubKey(HKEY hRoot, const char* szPath, uint32_t nIndex, char* szName, uint32_t* pLength) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool*) {
        const KEY_TYPE* pKey = access.Tree().Find(names);
        if (!pKey) return PLAT_REG_NOT_FOUND;
        if (!szName || !pLength) return PLAT_REG_BAD_ADDRESS;
        if (nIndex >= pKey->subKeys.size()) return PLAT_REG_NO_MORE_ITEMS;
        auto it = pKey->subKeys.begin();
        std::advance(it, nIndex);
        const std::string& sName = it->first;
        if (sName.size() + 1 > *pLength) return PLAT_REG_MORE_DATA;
        std::memcpy(szName, sName.c_str(), sName.size() + 1);
        *pLength = static_cast<uint32_t>(sName.size());
        return PLAT_REG_OK;
    });
}

uint32_t G_PlatRegDeleteKey(HKEY hRoot, const char* szPath) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool* pChanged) {
        if (names.empty()) return PLAT_REG_ACCESS_DENIED;  // a root cannot be deleted
        const std::string sLast = names.back();
        names.pop_back();
        KEY_TYPE* pParent = access.Tree().Find(names);
        names.push_back(sLast);
        if (!pParent) return PLAT_REG_NOT_FOUND;
        auto it = pParent->subKeys.find(sLast);
        if (it == pParent->subKeys.end()) return PLAT_REG_NOT_FOUND;
        if (!it->second->subKeys.empty()) return PLAT_REG_ACCESS_DENIED;
        pParent->subKeys.erase(it);
        *pChanged = true;
        return PLAT_REG_OK;
    });
}

uint32_t G_PlatRegQueryValue(HKEY hRoot, const char* szPath, const char* szName, uint32_t* pType, uint8_t* pData,
                             uint32_t* pSize) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    if (pData && !pSize) return PLAT_REG_BAD_PARAMETER;
    const std::string sName = szName ? szName : "";
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool*) {
        KEY_TYPE* pKey = access.Tree().Find(names);
        if (!pKey) return PLAT_REG_NOT_FOUND;
        const VALUE_TYPE* pValue = pKey->FindValue(sName);
        if (!pValue) return PLAT_REG_NOT_FOUND;
        if (pType) *pType = pValue->nType;
        const uint32_t nSize = static_cast<uint32_t>(pValue->data.size());
        uint32_t nResult = PLAT_REG_OK;
        if (pData) {
            if (*pSize < nSize) {
                nResult = PLAT_REG_MORE_DATA;
            } else if (nSize > 0) {
                std::memcpy(pData, pValue->data.data(), nSize);
            }
        }
        if (pSize) *pSize = nSize;
        return nResult;
    });
}

uint32_t G_PlatRegSetValue(HKEY hRoot, const char* szPath, const char* szName, uint32_t nType, const uint8_t* pData,
                           uint32_t nSize) {
    std::vector<std::string> names;
    if (!SplitPath(szPath, &names)) return RootOf(hRoot) ? PLAT_REG_BAD_PATH : PLAT_REG_BAD_HANDLE;
    const std::string sName = szName ? szName : "";
    if (sName.size() > PLAT_REG_MAX_VALUE_NAME || HasControlChar(sName)) return PLAT_REG_BAD_PARAMETER;
    if (!pData && nSize > 0) return PLAT_REG_BAD_ADDRESS;
    return RunOnStore(hRoot, [&](CStoreAccess& access, bool* pChanged) {
        KEY_TYPE* pKey = access.Tree().Find(names);
        if (!pKey) return PLAT_REG_NOT_FOUND;
        VALUE_TYPE* pValue = pKey->FindValue(sName);
        // Writing what the store already holds changes nothing and needs no save.
        if (pValue && pValue->nType == nType && pValue->data.size() == nSize &&
            (nSize == 0 || std::memcmp(pValue->data.data(), pData, nSize) == 0)) {
            return PLAT_REG_OK;
        }
        if (!pValue) {
            VALUE_TYPE value;
            value.sName = sName;
            pValue = pKey->AddValue(std::move(value));
        }
        pValue->nType = nType;
        pValue->data.assign(pData, pData + nSize);
        *pChanged = true;
        return PLAT_REG_OK;
    });
}

uint32_t G_PlatRegBeginBatch(HKEY hRoot) {
    ROOT_STATE_TYPE* pRoot = RootOf(hRoot);
    if (!pRoot) return PLAT_REG_BAD_HANDLE;
    CStoreAccess access(pRoot);
    return access.BeginBatch();
}

uint32_t G_PlatRegEndBatch(HKEY hRoot) {
    ROOT_STATE_TYPE* pRoot = RootOf(hRoot);
    if (!pRoot) return PLAT_REG_BAD_HANDLE;
    CStoreAccess access(pRoot);
    return access.EndBatch();
}

bool G_PlatRegInBatch(HKEY hRoot) {
    ROOT_STATE_TYPE* pRoot = RootOf(hRoot);
    if (!pRoot) return false;
    std::lock_guard<std::mutex> lock(pRoot->mutex);
    return pRoot->nBatchDepth > 0;
}

bool G_PlatRegRestartBatch(HKEY hRoot) {
    ROOT_STATE_TYPE* pRoot = RootOf(hRoot);
    if (!pRoot) return false;
    std::lock_guard<std::mutex> lock(pRoot->mutex);
    if (pRoot->nBatchDepth == 0) return false;
    pRoot->nBatchDepth = 1;
    pRoot->bBatchDirty = false;
    pRoot->Forget();
    return true;
}

void G_PlatRegSetNoticeCallback(PLAT_REG_NOTICE_FUNC pCallback) { g_pNoticeCallback.store(pCallback); }

std::string G_PlatRegWhyNotWritable(HKEY hRoot) {
    if (!RootOf(hRoot)) return std::strerror(EINVAL);
    // The first folder of the store's path that exists decides, as for a save that makes the rest.
    std::string sDir = StoreDir();
    while (!sDir.empty()) {
        struct stat st {};
        if (stat(sDir.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return std::string(std::strerror(ENOTDIR)) + ": " + sDir;
            if (access(sDir.c_str(), W_OK) != 0) return std::string(std::strerror(errno)) + ": " + sDir;
            return std::string();
        }
        const size_t nSlash = sDir.find_last_of('/');
        sDir = nSlash == std::string::npos ? std::string() : sDir.substr(0, nSlash);
    }
    return std::string(std::strerror(ENOENT)) + ": " + StoreDir();
}

std::string G_PlatRegStoreFile(HKEY hRoot) {
    ROOT_STATE_TYPE* pRoot = RootOf(hRoot);
    if (!pRoot) return std::string();
    return StoreDir() + "/" + pRoot->szName + ".reg";
}
