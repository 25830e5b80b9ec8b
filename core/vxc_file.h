// Files: the CFile stream wrapper, directory and file-property functions, and file look-up.
//
// Paths are Windows-form texts ("Z:\home\ana\maps\level.v3d"); the platform layer shows the Linux file
// system as drive Z: (any drive letter stands for the root "/"), converts every path at the system call,
// and finds a path whose letter case differs from the one on disk, as Windows would.
#ifndef VXC_FILE_H
#define VXC_FILE_H

#include <cstdio>

#include "core/vxc_api.h"

// Calendar time of a file, in universal time; all zero when the system time cannot be converted.
struct FILE_TIME_TYPE {
    uint16_t nYear;
    uint16_t nMonth;       // 1..12
    uint16_t nDayOfWeek;   // 0 = Sunday
    uint16_t nDay;         // 1..31
    uint16_t nHour;
    uint16_t nMinute;
    uint16_t nSecond;
    uint16_t nMilliseconds;
};

enum FILE_ATTRIB_ENUM : uint32_t {
    FILE_ATTRIB_ARCHIVE = 1,
    FILE_ATTRIB_COMPRESSED = 2,
    FILE_ATTRIB_DIRECTORY = 4,
    FILE_ATTRIB_ENCRYPTED = 8,
    FILE_ATTRIB_HIDDEN = 16,
    FILE_ATTRIB_NORMAL = 32,  // only ever alone
    FILE_ATTRIB_OFFLINE = 64,
    FILE_ATTRIB_READONLY = 128,
    FILE_ATTRIB_SYSTEM = 256,
    FILE_ATTRIB_TEMPORARY = 512,
};

// What the look-up functions report of one file or directory.
struct FILE_INFO_TYPE {
    FILE_TIME_TYPE tCreation;
    FILE_TIME_TYPE tLastAccess;
    FILE_TIME_TYPE tLastWrite;
    char szFileName[260];  // the name without its directory
    uint64_t nSize;        // bytes
    uint32_t nAttributes;  // FILE_ATTRIB_ENUM flags
};

// Four 32-bit fields; only ever copied.
struct FILE_PAIR_TYPE {
    uint32_t nFirst;
    uint32_t nSecond;
    uint32_t nThird;
    uint32_t nFourth;
};

// A running search of G_FindFirstFile; released with G_FindClose.
typedef struct FILE_SEARCH_TYPE* FILE_SEARCH_HANDLE;

// Buffered file stream that remembers whether its last transfer moved everything it was asked to.
//
// Modes are the standard stream modes: r, w or a, optionally +, and b (binary) or t (text, also when
// neither is given). Text mode reads a carriage return followed by a line feed as a line feed; positions
// (GetSeek, Seek) stay byte offsets in the file. Writing moves the bytes unchanged in both modes.
//
// The object keeps its own copy of the file name. Copying or assigning a CFile moves the open stream to
// the target; the source is left closed, so no stream is ever closed twice.
class VXC_API CFile {
public:
    CFile();
    CFile(CFile& other);
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile& other);
    CFile& operator=(CFile&& other) noexcept;
    ~CFile();

    // False for a null name or mode or a mode that is not a stream mode; closes an open file first.
    bool Open(const char* szName, const char* szMode);
    // True at once when open; otherwise opens the file closed last with a new mode.
    bool Reopen(const char* szMode);
    // Closes the stream; the name becomes the one Reopen uses. Says nothing of bytes still buffered that
    // could not be written: a save closes with CloseChecked.
    void Close();
    // Closes as Close does and tells whether everything written since Open reached the file: every Write
    // was whole, the stream's buffer was flushed, the file's data was synced to the disk (files open for
    // writing) and the stream closed cleanly. On false errno holds the first failure's reason (ENOSPC or
    // EFBIG for a full disk, EIO, EBADF when the file was not open). A save that renames a temporary file
    // over the real one renames only on true.
    bool CloseChecked();

    bool IsOpen() const { return M_bOpen; }
    bool DidBlocksMatch() const { return M_bBlocksMatch; }
    const char* GetFile() const { return M_bOpen ? M_szName : nullptr; }
    const char* GetMode() const { return M_szMode; }

    // The stream's end-of-file indicator; true when closed.
    bool IsEOF() const;
    // Origin 0 start, 1 current position, 2 end. False when closed or the stream did not move.
    bool Seek(int32_t nOffset, int32_t nOrigin);
    bool Rewind() { return Seek(0, 0); }
    // Byte position in the file; 0 when closed.
    uint64_t GetSeek() const;

    // Reads up to nCount elements of nSize bytes and returns how many were read; the blocks matched when
    // all came. A size or count of 0 reads nothing and leaves the flag alone; a closed file or a null
    // buffer reads nothing and clears it.
    uint64_t Read(void* pBuffer, uint64_t nSize, uint64_t nCount);
    // Reads nSize single bytes; adds no terminator.
    uint64_t ReadString(char* szBuffer, uint64_t nSize);
    // Reads one line (at most nSize - 1 characters) without its line feed and terminates it; returns its
    // length. A carriage return followed by anything but a line feed ends the line and stays in it.
    uint64_t ReadStringLine(char* szBuffer, uint64_t nSize);
    // Writes nCount elements of nSize bytes; the same rules as Read.
    uint64_t Write(const void* pBuffer, uint64_t nSize, uint64_t nCount);
    // Writes nLength bytes of the text; 0 for a length of 0 or less, a null text or a closed file.
    uint64_t WriteString(const char* szText, int32_t nLength);

private:
    friend struct P_CFileList;

    void M_TakeFrom(CFile& other);
    int M_CloseStream();
    int M_GetChar();
    void M_Register();
    void M_Unregister();

    FILE* M_pStream = nullptr;
    char* M_szName = nullptr;      // own copy while open
    char* M_szPrevName = nullptr;  // own copy of the name closed last
    char M_szMode[8] = {};
    bool M_bOpen = false;
    bool M_bBlocksMatch = false;
    bool M_bText = false;
    int M_nWriteError = 0;  // errno of the first Write that fell short since Open; 0 when none did
    CFile* M_pPrevOpen = nullptr;  // list of open files, for G_CloseAllCFiles
    CFile* M_pNextOpen = nullptr;
};

// Closes the streams of every open CFile of the process and marks those objects closed; returns how
// many were closed. The standard streams and streams opened otherwise are not touched.
VXC_API int G_CloseAllCFiles();

// Directory and file functions. Each returns a result code; a null pointer argument gives 3 unless noted.

// The working directory (e.g. "Z:\home\ana"); 0 when it does not fit, for a null buffer or a size of 0.
VXC_API int G_GetCWD(char* szBuffer, uint32_t nSize);
// The running program's full path (e.g. "Z:\opt\somnara\somnara_demo.x86_64"); 0 when it cannot be read
// or does not fit; 3 for a null buffer or a size of 0.
VXC_API int G_GetModuleFile(char* szBuffer, uint32_t nSize);
// The user's application-data folder: $XDG_DATA_HOME, by default ~/.local/share (e.g.
// "Z:\home\ana\.local\share"); 0 when it cannot be found or does not fit; 3 for a size below 260.
VXC_API int G_GetAppDataDir(char* szBuffer, uint32_t nSize);
// Makes the application-data folder's szFolder\szSubFolder (and the application-data folder itself when
// it is missing); 1 when it exists afterwards, 0 otherwise, also when the path would not fit 260
// characters.
VXC_API int G_MakeAppDataDir(const char* szFolder, const char* szSubFolder);

// 1; 14 path not found, 6 access denied, 33 already exists, 0 other.
VXC_API int G_CreateDir(const char* szPath);
// 1; 14 path not found, 6 access denied, 0 other (also for a directory that is not empty).
VXC_API int G_RemoveDir(const char* szPath);
// 1; 6 access denied (also for a directory), 32 invalid name, 0 other (also for a missing file).
VXC_API int G_DeleteFile(const char* szPath);
// 1 with the FILE_ATTRIB_ENUM flags; 6 access denied, 32 invalid name, 0 other.
VXC_API int G_GetFileAttributes(const char* szPath, uint32_t* pFlags);
// 1; 3 also for flags of 0; 6 access denied, 32 invalid name, 0 other. Only the read-only flag has an
// effect (on files); the other flags are accepted and kept nowhere.
VXC_API int G_SetFileAttributes(const char* szPath, uint32_t nFlags);
// 1; 6 access denied, 33 the destination exists (with bFailIfExists), 32 invalid name, 0 other. Copying a
// file onto itself fails with 0 and leaves it whole.
VXC_API int G_CopyFile(const char* szSource, const char* szDest, bool bFailIfExists);
// 1; 6 access denied, 33 the destination exists, 32 invalid name, 0 other. Never overwrites; a change of
// letter case of the same file is allowed.
VXC_API int G_MoveFile(const char* szSource, const char* szDest);

// Looks up a path or a pattern (wildcards * and ? in its last component, with the Windows rules): 1 with
// *pExists true and the first match; 32 with *pExists false when nothing matches. pExists and pInfo may
// be null.
VXC_API int G_QueryFile(const char* szPath, bool* pExists, FILE_INFO_TYPE* pInfo);
// Starts a search: 1 with the handle and the first match; 32 with a null handle when nothing matches; 3
// for a null pattern or handle pointer. Release the handle with G_FindClose.
VXC_API int G_FindFirstFile(const char* szPattern, FILE_SEARCH_HANDLE* pHandle, FILE_INFO_TYPE* pInfo);
// 1 and the next match with *pDone false; 0 with *pDone true when there are no more files; 3 for a null
// handle. pInfo and pDone may be null.
VXC_API int G_FindNextFile(FILE_SEARCH_HANDLE hSearch, FILE_INFO_TYPE* pInfo, bool* pDone);
// Ends a search and releases its handle; 1, or 3 for a null handle.
VXC_API int G_FindClose(FILE_SEARCH_HANDLE hSearch);

#endif
