/*
 * Wraps C stdio streams in CFile objects and adds thin checked wrappers over the platform's
 * directory and file calls. Every open CFile sits in one process-wide doubly linked list guarded
 * by a mutex. Open and M_TakeFrom link a file in; Close, CloseChecked and M_TakeFrom unlink it;
 * G_CloseAllCFiles empties the list. M_CloseStream does the actual fclose and turns the current
 * name into the previous one for Reopen. Text-mode reads go byte by byte through M_GetChar, which
 * drops the carriage return of a CR LF pair, while writes pass bytes through fwrite unchanged.
 */
#include "core/vxc_file.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "core/vxc_memory.h"
#include "platform/plat_file.h"

// The open CFile objects of the process, so that G_CloseAllCFiles can reach them. Both members are
// constant-initialised and need no destruction, so files still open at exit can take themselves off.
struct P_CFileList {
    static inline constinit std::mutex s_mLock;
    static inline constinit CFile* s_pHead = nullptr;

    static std::mutex& Lock() { return s_mLock; }
    static CFile*& Head() { return s_pHead; }
    static int CloseAll() {
        std::lock_guard<std::mutex> guard(Lock());
        int nClosed = 0;
        CFile*& pHead = Head();
        while (CFile* pFile = pHead) {
            // Each file is unlinked before its stream closes, so the list never holds a closed
            // object.
            pHead = pFile->M_pNextOpen;
            if (pHead) pHead->M_pPrevOpen = nullptr;
            pFile->M_pPrevOpen = pFile->M_pNextOpen = nullptr;
            // M_CloseStream is called directly, not Close, because Close would take the
            // non-recursive mutex again through M_Unregister while it is held here.
            pFile->M_CloseStream();
            ++nClosed;
        }
        return nClosed;
    }
};

namespace {

char* P_CopyText(const char* szText) {
    size_t nLength = strlen(szText);
    // Keeps nLength + 1 within the 32-bit size that Alloc takes.
    if (nLength >= 0xFFFFFFF0u) return nullptr;
    auto* szCopy = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nLength + 1)));
    if (szCopy) memcpy(szCopy, szText, nLength + 1);
    return szCopy;
}

void P_FreeText(char*& szText) {
    if (szText) G_GetMemoryManager()->Free(szText);
    szText = nullptr;
}

// r, w or a, then at most one each of + and b or t.
bool P_IsStreamMode(const char* szMode) {
    // Examples: "rb+" and "a" pass; "r++", "rbt" and "x" fail.
    if (szMode[0] != 'r' && szMode[0] != 'w' && szMode[0] != 'a') return false;
    bool bPlus = false, bKind = false;
    const char* p = szMode + 1;
    for (; *p; ++p) {
        if (*p == '+' && !bPlus)
            bPlus = true;
        else if ((*p == 'b' || *p == 't') && !bKind)
            bKind = true;
        else
            return false;
    }
    // Checks that the mode and its terminator fit the 8-byte M_szMode that Open copies it into.
    return p - szMode < 8;
}

}  // namespace

CFile::CFile() { strcpy(M_szMode, "w+t"); }

// The source is non-const because its stream is taken and it is left closed, so one FILE never has
// two owners.
CFile::CFile(CFile& other) {
    strcpy(M_szMode, "w+t");
    M_TakeFrom(other);
}

CFile::CFile(CFile&& other) noexcept {
    strcpy(M_szMode, "w+t");
    M_TakeFrom(other);
}

CFile& CFile::operator=(CFile& other) {
    if (this != &other) {
        // Closing first unlinks and releases this object's own stream before it is replaced.
        Close();
        M_TakeFrom(other);
    }
    return *this;
}

CFile& CFile::operator=(CFile&& other) noexcept {
    if (this != &other) {
        Close();
        M_TakeFrom(other);
    }
    return *this;
}

CFile::~CFile() {
    Close();
    P_FreeText(M_szPrevName);
}

void CFile::M_TakeFrom(CFile& other) {
    // The source is unlinked before its fields move, and this object is linked afterwards, so the
    // list never points at an object that has given up its stream.
    bool bWasOpen = other.M_bOpen;
    if (bWasOpen) other.M_Unregister();
    // The names held here are freed; callers either close this object first or it is newly built.
    P_FreeText(M_szName);
    P_FreeText(M_szPrevName);
    M_pStream = other.M_pStream;
    M_szName = other.M_szName;
    M_szPrevName = other.M_szPrevName;
    memcpy(M_szMode, other.M_szMode, sizeof(M_szMode));
    M_bOpen = other.M_bOpen;
    M_bBlocksMatch = other.M_bBlocksMatch;
    M_bText = other.M_bText;
    M_nWriteError = other.M_nWriteError;
    other.M_pStream = nullptr;
    other.M_szName = nullptr;
    other.M_szPrevName = nullptr;
    other.M_bOpen = false;
    if (bWasOpen) M_Register();
}

void CFile::M_Register() {
    // Pushes at the head; the caller must not already hold the lock, since std::mutex is not
    // recursive.
    std::lock_guard<std::mutex> guard(P_CFileList::Lock());
    CFile*& pHead = P_CFileList::Head();
    M_pPrevOpen = nullptr;
    M_pNextOpen = pHead;
    if (pHead) pHead->M_pPrevOpen = this;
    pHead = this;
}

void CFile::M_Unregister() {
    std::lock_guard<std::mutex> guard(P_CFileList::Lock());
    if (M_pPrevOpen)
        M_pPrevOpen->M_pNextOpen = M_pNextOpen;
    else if (P_CFileList::Head() == this)
        P_CFileList::Head() = M_pNextOpen;
    if (M_pNextOpen) M_pNextOpen->M_pPrevOpen = M_pPrevOpen;
    M_pPrevOpen = M_pNextOpen = nullptr;
}

// Closes the stream; the name becomes the previous name. The caller has taken the object off the list.
// 0, or the errno of a close that failed (its last buffered bytes could not be written).
int CFile::M_CloseStream() {
    int nErr = 0;
    if (M_pStream) {
        errno = 0;
        // errno is zeroed first, so a failure that sets none is reported as EIO rather than a
        // stale value.
        if (fclose(M_pStream) != 0) nErr = errno ? errno : EIO;
    }
    M_pStream = nullptr;
    if (M_szName) {
        P_FreeText(M_szPrevName);
        M_szPrevName = M_szName;
        M_szName = nullptr;
    }
    M_bOpen = false;
    return nErr;
}

bool CFile::Open(const char* szName, const char* szMode) {
    if (!szName || !szMode || !P_IsStreamMode(szMode)) return false;
    // The name may be our own previous name (Reopen): copy it before closing frees anything.
    char* szCopy = P_CopyText(szName);
    if (!szCopy) return false;
    Close();
    FILE* pStream = G_PlatOpenFile(szCopy, szMode);
    if (!pStream) {
        P_FreeText(szCopy);
        return false;
    }
    M_pStream = pStream;
    M_szName = szCopy;
    strcpy(M_szMode, szMode);
    // Any mode without b reads as text, including one that names neither b nor t.
    M_bText = strchr(szMode, 'b') == nullptr;
    // A fresh stream starts with no recorded write failure, so CloseChecked judges only what was
    // written since this Open.
    M_nWriteError = 0;
    M_bOpen = true;
    M_Register();
    return true;
}

bool CFile::Reopen(const char* szMode) {
    // An open file keeps its current mode; szMode is ignored.
    if (M_bOpen) return true;
    if (!M_szPrevName || !szMode) return false;
    return Open(M_szPrevName, szMode);
}

void CFile::Close() {
    if (!M_bOpen) return;
    M_Unregister();
    M_CloseStream();
}

bool CFile::CloseChecked() {
    if (!M_bOpen) {
        errno = EBADF;
        return false;
    }
    int nErr = M_nWriteError;
    // A short Write's own errno comes before the stream's error flag; each later step fills nErr
    // only while it is still 0.
    if (!nErr && ferror(M_pStream)) nErr = EIO;
    // Only a stream that may have written has anything to push to the disk.
    const bool bWrites = M_szMode[0] != 'r' || strchr(M_szMode, '+') != nullptr;
    if (bWrites) {
        const int nSyncErr = G_PlatSyncStream(M_pStream);
        if (!nErr) nErr = nSyncErr;
    }
    M_Unregister();
    const int nCloseErr = M_CloseStream();
    if (!nErr) nErr = nCloseErr;
    // On failure errno carries the first reason recorded, e.g. ENOSPC from an earlier short Write
    // even when the close itself succeeded.
    if (nErr) errno = nErr;
    return nErr == 0;
}

bool CFile::IsEOF() const { return !M_bOpen || feof(M_pStream) != 0; }

bool CFile::Seek(int32_t nOffset, int32_t nOrigin) {
    if (!M_bOpen) return false;
    int nWhence;
    switch (nOrigin) {
        case 0: nWhence = SEEK_SET; break;
        case 1: nWhence = SEEK_CUR; break;
        case 2: nWhence = SEEK_END; break;
        default: return false;
    }
    // Example: Seek(-4, 2) moves to four bytes before the end.
    return fseeko(M_pStream, nOffset, nWhence) == 0;
}

uint64_t CFile::GetSeek() const {
    if (!M_bOpen) return 0;
    // A failing ftello's -1 comes back as the largest uint64_t value.
    return static_cast<uint64_t>(static_cast<int64_t>(ftello(M_pStream)));
}

// One byte, with a carriage return before a line feed dropped in text mode; EOF when none can be read.
int CFile::M_GetChar() {
    int c = getc(M_pStream);
    // Binary mode and any byte other than CR return at once; a CR needs one byte of look-ahead.
    if (!M_bText || c != '\r') return c;
    int cNext = getc(M_pStream);
    // A CR LF pair yields only the LF.
    if (cNext == '\n') return cNext;
    if (cNext == EOF) {
        // Leave the end-of-file indicator for the read that really finds the end.
        if (!ferror(M_pStream)) clearerr(M_pStream);
    } else
        ungetc(cNext, M_pStream);
    return c;
}

uint64_t CFile::Read(void* pBuffer, uint64_t nSize, uint64_t nCount) {
    if (nSize == 0 || nCount == 0) return 0;
    // nCount > UINT64_MAX / nSize rejects a total byte count that would overflow.
    if (!M_bOpen || !pBuffer || nCount > UINT64_MAX / nSize) {
        M_bBlocksMatch = false;
        return 0;
    }
    uint64_t nRead;
    if (!M_bText) {
        nRead = fread(pBuffer, static_cast<size_t>(nSize), static_cast<size_t>(nCount), M_pStream);
    } else {
        auto* p = static_cast<unsigned char*>(pBuffer);
        // Bytes are collected one at a time because dropped CRs make the counts in the file and in
        // the buffer differ.
        uint64_t nTotal = nSize * nCount, nBytes = 0;
        for (; nBytes < nTotal; ++nBytes) {
            int c = M_GetChar();
            if (c == EOF) break;
            p[nBytes] = static_cast<unsigned char>(c);
        }
        // Only whole elements count: nSize 4, nCount 3 and 10 bytes available give 2, and the last
        // 2 bytes are stored but not reported.
        nRead = nBytes / nSize;
    }
    M_bBlocksMatch = nRead == nCount;
    return nRead;
}

uint64_t CFile::ReadString(char* szBuffer, uint64_t nSize) { return Read(szBuffer, 1, nSize); }

uint64_t CFile::ReadStringLine(char* szBuffer, uint64_t nSize) {
    if (nSize == 0 || !szBuffer || !M_bOpen) return 0;
    // Starts true and is cleared only by end of file, even when part of a line was read before it.
    M_bBlocksMatch = true;
    uint64_t nLength = 0;
    // One byte is kept for the terminator: nSize 5 stores at most 4 characters, and the rest of a
    // longer line waits for the next call.
    while (nLength + 1 < nSize) {
        int c = M_GetChar();
        if (c == EOF) {
            M_bBlocksMatch = false;
            break;
        }
        // In binary mode a line ending CR LF keeps its CR, because M_GetChar returns the CR and
        // the LF then ends the loop.
        if (c == '\n') break;
        if (nLength > 0 && szBuffer[nLength - 1] == '\r') {
            // The byte after a carriage return starts the next line.
            if (fseeko(M_pStream, -1, SEEK_CUR) != 0) ungetc(c, M_pStream);
            break;
        }
        szBuffer[nLength++] = static_cast<char>(c);
    }
    szBuffer[nLength] = '\0';
    return nLength;
}

uint64_t CFile::Write(const void* pBuffer, uint64_t nSize, uint64_t nCount) {
    if (nSize == 0 || nCount == 0) return 0;
    if (!M_bOpen || !pBuffer || nCount > UINT64_MAX / nSize) {
        M_bBlocksMatch = false;
        if (M_bOpen && !M_nWriteError) M_nWriteError = EINVAL;  // those bytes are missing from the file too
        return 0;
    }
    // errno is cleared so the reason recorded for a short write comes from this fwrite.
    errno = 0;
    uint64_t nWritten = fwrite(pBuffer, static_cast<size_t>(nSize), static_cast<size_t>(nCount), M_pStream);
    M_bBlocksMatch = nWritten == nCount;
    // Only the first failure is kept; later ones never overwrite it.
    if (!M_bBlocksMatch && !M_nWriteError) M_nWriteError = errno ? errno : EIO;
    return nWritten;
}

uint64_t CFile::WriteString(const char* szText, int32_t nLength) {
    if (nLength <= 0) return 0;
    // These cases clear the blocks flag but, unlike Write's, record no write error.
    if (!szText || !M_bOpen) {
        M_bBlocksMatch = false;
        return 0;
    }
    return Write(szText, 1, static_cast<uint64_t>(nLength));
}

int G_CloseAllCFiles() { return P_CFileList::CloseAll(); }

// Directory and file functions.

namespace {

int P_CopyOut(const std::string& sText, char* szBuffer, uint32_t nSize) {
    // The terminator needs a byte too: a 10-character path needs nSize of at least 11; otherwise 0
    // comes back and the buffer is untouched.
    if (sText.size() >= nSize) return VXC_RESULT_FAILED;
    memcpy(szBuffer, sText.c_str(), sText.size() + 1);
    return VXC_RESULT_OK;
}

}  // namespace

int G_GetCWD(char* szBuffer, uint32_t nSize) {
    // Unlike the other path getters, bad arguments give 0 here, not 3.
    if (!szBuffer || nSize == 0) return VXC_RESULT_FAILED;
    std::string sPath;
    if (G_PlatGetCWD(&sPath) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    return P_CopyOut(sPath, szBuffer, nSize);
}

int G_GetModuleFile(char* szBuffer, uint32_t nSize) {
    if (!szBuffer || nSize == 0) return VXC_RESULT_BAD_PARAMS;
    std::string sPath;
    if (G_PlatGetModuleFile(&sPath) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    return P_CopyOut(sPath, szBuffer, nSize);
}

int G_GetAppDataDir(char* szBuffer, uint32_t nSize) {
    // The buffer must hold 260 bytes, even when the path is shorter.
    if (!szBuffer || nSize < 260) return VXC_RESULT_BAD_PARAMS;
    std::string sPath;
    if (G_PlatGetAppDataDir(&sPath) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    return P_CopyOut(sPath, szBuffer, nSize);
}

int G_MakeAppDataDir(const char* szFolder, const char* szSubFolder) {
    if (!szFolder || !szSubFolder) return VXC_RESULT_BAD_PARAMS;
    char szPath[1024];
    if (G_GetAppDataDir(szPath, sizeof(szPath)) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    std::string sPath = szPath;
    // Counts the path, two backslashes and both names; the result must stay below 260 characters.
    if (sPath.size() + 1 + strlen(szFolder) + 1 + strlen(szSubFolder) >= 260) return VXC_RESULT_FAILED;
    // A fresh account may not have the application-data folder yet.
    bool bExists = false;
    G_QueryFile(sPath.c_str(), &bExists, nullptr);
    // Only a missing folder is made, with its parents; a failed look-up counts as missing.
    if (!bExists && G_PlatMakeDirs(sPath.c_str()) != VXC_RESULT_OK) return VXC_RESULT_FAILED;
    for (const char* szPart : {szFolder, szSubFolder}) {
        sPath += '\\';
        sPath += szPart;
        // An existing level is skipped, and one that appears between the look-up and the create
        // still counts as made.
        if (G_QueryFile(sPath.c_str(), nullptr, nullptr) == VXC_RESULT_OK) continue;
        int nResult = G_CreateDir(sPath.c_str());
        if (nResult != VXC_RESULT_OK && nResult != VXC_RESULT_ALREADY_EXISTS) return VXC_RESULT_FAILED;
    }
    return VXC_RESULT_OK;
}

int G_CreateDir(const char* szPath) { return szPath ? G_PlatCreateDir(szPath) : VXC_RESULT_BAD_PARAMS; }

int G_RemoveDir(const char* szPath) { return szPath ? G_PlatRemoveDir(szPath) : VXC_RESULT_BAD_PARAMS; }

int G_DeleteFile(const char* szPath) { return szPath ? G_PlatDeleteFile(szPath) : VXC_RESULT_BAD_PARAMS; }

int G_GetFileAttributes(const char* szPath, uint32_t* pFlags) {
    if (!szPath || !pFlags) return VXC_RESULT_BAD_PARAMS;
    return G_PlatGetFileAttributes(szPath, pFlags);
}

int G_SetFileAttributes(const char* szPath, uint32_t nFlags) {
    if (!szPath || nFlags == 0) return VXC_RESULT_BAD_PARAMS;
    return G_PlatSetFileAttributes(szPath, nFlags);
}

int G_CopyFile(const char* szSource, const char* szDest, bool bFailIfExists) {
    if (!szSource || !szDest) return VXC_RESULT_BAD_PARAMS;
    return G_PlatCopyFile(szSource, szDest, bFailIfExists);
}

int G_MoveFile(const char* szSource, const char* szDest) {
    if (!szSource || !szDest) return VXC_RESULT_BAD_PARAMS;
    return G_PlatMoveFile(szSource, szDest);
}

int G_QueryFile(const char* szPath, bool* pExists, FILE_INFO_TYPE* pInfo) {
    // Cleared first so every failure, including a null path, leaves *pExists false.
    if (pExists) *pExists = false;
    if (!szPath) return VXC_RESULT_BAD_PARAMS;
    FILE_SEARCH_TYPE* pSearch = nullptr;
    int nResult = G_PlatFindFirst(szPath, &pSearch, pInfo);
    // The search handle is released at once, since only the first match is wanted.
    G_PlatFindClose(pSearch);
    // Any look-up failure is reported as 32, whatever the platform returned.
    if (nResult != VXC_RESULT_OK) return VXC_RESULT_BAD_FILE_NAME;
    if (pExists) *pExists = true;
    return VXC_RESULT_OK;
}

int G_FindFirstFile(const char* szPattern, FILE_SEARCH_HANDLE* pHandle, FILE_INFO_TYPE* pInfo) {
    if (!szPattern || !pHandle) return VXC_RESULT_BAD_PARAMS;
    return G_PlatFindFirst(szPattern, pHandle, pInfo);
}

int G_FindNextFile(FILE_SEARCH_HANDLE hSearch, FILE_INFO_TYPE* pInfo, bool* pDone) {
    if (!hSearch) return VXC_RESULT_BAD_PARAMS;
    return G_PlatFindNext(hSearch, pInfo, pDone);
}

int G_FindClose(FILE_SEARCH_HANDLE hSearch) {
    if (!hSearch) return VXC_RESULT_BAD_PARAMS;
    G_PlatFindClose(hSearch);
    return VXC_RESULT_OK;
}
