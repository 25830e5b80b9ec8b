// File side of the platform layer: paths, opening files, directories, look-up and atomic saves.
//
// Paths. Inside the system, paths are Windows-form texts: backslash separators, a drive, an extension.
// The Linux file system is shown as drive Z: ("Z:\" is "/"; any drive letter is read as "/"). Every
// function here takes a Windows-form path, or a POSIX path (starting with "/"; the slash also separates
// components in a Windows-form path), converts it, and when the path does not exist looks each component
// up again ignoring ASCII letter case, as Windows would find it. Components that do not exist at all
// (a file about to be created) keep the case they were given. Paths handed back to the system (module
// file, working directory, application-data folder) are converted back to the Z: form.
//
// Atomic saves. A file that must not be lost is written to a temporary file beside it and then renamed
// over the old one, so a failed or interrupted save leaves the old file whole:
//
//     std::string sTemp = G_PlatTempFileName(szPath);     // Windows-form in, same form out
//     CFile file;
//     bool bOK = file.Open(sTemp.c_str(), "w+b");
//     ... write, checking DidBlocksMatch() ...
//     bOK = file.CloseChecked() && bOK;                    // the last buffered bytes may fail here
//     if (bOK) nResult = G_PlatReplaceFile(sTemp.c_str(), szPath);   // flushes, renames, 1 on success
//     else G_PlatDiscardFile(sTemp.c_str());
//
// or, for a whole buffer at once, G_PlatWriteFileAtomic(szPath, pData, nSize).
#ifndef PLAT_FILE_H
#define PLAT_FILE_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "core/vxc_api.h"
#include "core/vxc_file.h"

// Text conversion only (no look-up): "Z:\home\a" and "C:\home\a" give "/home/a"; "dir\a.txt" gives
// "dir/a.txt"; a POSIX path is returned unchanged.
VXC_API std::string G_PlatToPosixPath(const char* szPath);
// Back to the Windows form: "/home/a" gives "Z:\home\a", "/" gives "Z:\"; relative paths only get
// backslashes.
VXC_API std::string G_PlatFromPosixPath(const char* szPosixPath);
// The POSIX path of an existing file with its case as on disk; when a component cannot be found even
// ignoring case, it and the rest stay as given.
VXC_API std::string G_PlatResolvePath(const char* szPath);

// fopen with path conversion and case look-up. The mode is a standard stream mode; a 't' is dropped
// (text-mode reading is CFile's), the stream is not inherited by started programs. Directories are not
// opened (null, errno EISDIR). Paths holding a character Windows forbids in names (* ? " < > | or a
// control character) are not opened (null, errno EINVAL). For readers that use standard streams.
VXC_API FILE* G_PlatOpenFile(const char* szPath, const char* szMode);
// Pushes a stream's buffered bytes to its file and the file's data to the disk (fflush, then fsync); 0, or
// the errno of the first step that failed (ENOSPC, EFBIG, EIO ...). A stream on a device or pipe that
// cannot be synced counts as synced once flushed.
VXC_API int G_PlatSyncStream(FILE* pStream);

// True when the name matches the pattern with the Windows look-up rules: case-insensitive; '*' any run
// of characters; '?' one character, or none before a dot or the end; "*.*" every name; "*." names
// without an extension; a trailing ".*" also names without an extension.
VXC_API bool G_PlatMatchFilePattern(const char* szName, const char* szPattern);

// Result codes as in core/vxc_file.h.
VXC_API int G_PlatGetCWD(std::string* pPath);
VXC_API int G_PlatGetModuleFile(std::string* pPath);
// For tests: the path G_PlatGetModuleFile reports in place of the program's own (any text, given back as
// it stands); null or empty restores the real path.
VXC_API void G_PlatSetModuleFileOverride(const char* szPath);
VXC_API int G_PlatGetAppDataDir(std::string* pPath);
// Makes the directory and any missing parents (private to the user); 1 when it exists afterwards.
VXC_API int G_PlatMakeDirs(const char* szPath);
VXC_API int G_PlatCreateDir(const char* szPath);
VXC_API int G_PlatRemoveDir(const char* szPath);
VXC_API int G_PlatDeleteFile(const char* szPath);
VXC_API int G_PlatGetFileAttributes(const char* szPath, uint32_t* pFlags);
VXC_API int G_PlatSetFileAttributes(const char* szPath, uint32_t nFlags);
VXC_API int G_PlatCopyFile(const char* szSource, const char* szDest, bool bFailIfExists);
VXC_API int G_PlatMoveFile(const char* szSource, const char* szDest);
VXC_API int G_PlatFindFirst(const char* szPattern, FILE_SEARCH_TYPE** ppSearch, FILE_INFO_TYPE* pInfo);
VXC_API int G_PlatFindNext(FILE_SEARCH_TYPE* pSearch, FILE_INFO_TYPE* pInfo, bool* pDone);
VXC_API void G_PlatFindClose(FILE_SEARCH_TYPE* pSearch);

// Atomic saves (see above). The temporary name lies in the same folder as the path, in the path's form.
VXC_API std::string G_PlatTempFileName(const char* szPath);
// Flushes the temporary file to the disk, gives it the permissions of the file it replaces and renames it
// over szPath; 1 on success. On failure the temporary file is removed, the old file stays, and the result
// is 6 (access denied), 14 (folder missing) or 24 (save failed).
VXC_API int G_PlatReplaceFile(const char* szTempPath, const char* szPath);
// Removes a temporary file of an abandoned save; missing files are fine. errno is left as it was, so that the
// caller can still report why the save failed.
VXC_API void G_PlatDiscardFile(const char* szTempPath);
// Writes the bytes to a temporary file and replaces szPath with it; the results of G_PlatReplaceFile.
VXC_API int G_PlatWriteFileAtomic(const char* szPath, const void* pData, size_t nSize);
// Removes the temporary files "<name>.<pid>-<n>.tmp" of saves of this path (as G_PlatTempFileName names
// them) whose process no longer runs: what a save killed between its steps leaves; also the temporary
// files of such temporary files ("<name>.<pid>-<n>.tmp.<pid>-<m>.tmp", left by a save that wrote its
// temporary file through another atomic save) once none of their processes runs. Nothing else in the
// folder is touched. The count removed.
VXC_API int G_PlatRemoveStaleTempFiles(const char* szPath);
// G_PlatWriteFileAtomic for files the person expects to find (logs, reports): when the save fails, standard
// error gets "Cannot save "<path>" (<reason>); the previous file is kept.". Its results; errno holds the
// reason afterwards (0: a bad file name).
VXC_API int G_PlatSaveFileKeepingOld(const char* szPath, const void* pData, size_t nSize);

// The identity of a file: two names of one file (hard links) have the same.
struct PLAT_FILE_ID_TYPE {
    unsigned long long nDevice = 0;
    unsigned long long nInode = 0;
};
// Reads at most nMax bytes of the regular file szPath into pOut without waiting on anything: a pipe, a
// device or a folder is refused unread. The count read; -1 when it cannot be opened or read; -2 when it is
// no regular file. *pId (may be null) gets the file's identity.
VXC_API long G_PlatReadRegularFile(const char* szPath, char* pOut, size_t nMax, PLAT_FILE_ID_TYPE* pId);
// True when szPath itself (not through a symbolic link) names a regular file of that identity.
VXC_API bool G_PlatIsNameOfFile(const char* szPath, const PLAT_FILE_ID_TYPE& id);

#endif
