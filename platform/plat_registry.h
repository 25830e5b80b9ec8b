// The settings store: a tree of keys under two roots, each key holding sub-keys and typed values, kept in
// one human-readable text file per root under $XDG_CONFIG_HOME/vxc10 ("HKEY_LOCAL_MACHINE.reg",
// "HKEY_CURRENT_USER.reg") in the style of a registry export:
//
//     Settings Store Version 1.00
//
//     [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Product]
//     "name"="text"
//     "count"=dword:00000001
//     "blob"=hex:01,02,03
//     "folder"=text(260):"C:\\Games\\"
//     "odd"=hex(1):41,0a,00
//
// Key paths use backslashes; key and value names compare without regard to case (ASCII) and keep the case
// they were created with. Values keep their type number and their exact bytes. A text value shows as
// "text" when its bytes are the text and one terminator, as text(size):"text" when zero bytes pad it to
// a size of more (a text written with its whole buffer), and as hex(1) otherwise.
//
// Every operation works under an exclusive lock on a lock file beside the file ("<file>.lock") and reads
// the file again only when it changed since it was last read or written (its inode, size and times; a file
// changed in the last seconds is compared byte for byte); values are found by name through an index.
// Every change (or run of changes, see G_PlatRegBeginBatch) writes the file whole through a temporary file that is flushed to disk and renamed over the
// old one, so a reader or a killed writer only ever sees the old or the new file. Writing a value the
// store already holds is no change and saves nothing. A file that cannot be parsed is renamed aside ("<file>.damaged-<time>[-n]"), reported
// through the notice callback, and the store starts empty; it is never overwritten.
//
// Operations return the system's error numbers: 0 success, 2 not found, 5 access denied, 6 bad root
// handle, 87 bad parameter, 161 bad path, 234 more data (the buffer is too small), 259 no more items,
// 998 bad buffer address; other numbers for other failures of the file system (112 disk full, 31 other).
#ifndef PLAT_REGISTRY_H
#define PLAT_REGISTRY_H

#include <string>

#include "core/vxc_api.h"

// Root key handles.
typedef struct PLAT_HKEY_TAG* HKEY;
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// Value types the system uses (any other number is stored as given).
constexpr uint32_t REG_SZ = 1;      // text
constexpr uint32_t REG_BINARY = 3;  // bytes
constexpr uint32_t REG_DWORD = 4;   // 32-bit double word, little-endian

// System error numbers of the store.
constexpr uint32_t PLAT_REG_OK = 0;
constexpr uint32_t PLAT_REG_NOT_FOUND = 2;
constexpr uint32_t PLAT_REG_ACCESS_DENIED = 5;
constexpr uint32_t PLAT_REG_BAD_HANDLE = 6;
constexpr uint32_t PLAT_REG_BAD_PARAMETER = 87;
constexpr uint32_t PLAT_REG_BAD_PATH = 161;
constexpr uint32_t PLAT_REG_MORE_DATA = 234;
constexpr uint32_t PLAT_REG_NO_MORE_ITEMS = 259;
constexpr uint32_t PLAT_REG_BAD_ADDRESS = 998;

// Longest key name (one path component) and value name, in characters.
constexpr uint32_t PLAT_REG_MAX_KEY_NAME = 255;
constexpr uint32_t PLAT_REG_MAX_VALUE_NAME = 16383;

// Access wanted when opening a key.
constexpr uint32_t PLAT_REG_ACCESS_NONE = 0;
constexpr uint32_t PLAT_REG_ACCESS_READ = 1;
constexpr uint32_t PLAT_REG_ACCESS_WRITE = 2;

// A path names a key below the root: components separated by single backslashes, an optional trailing
// backslash; an empty or null path names the root itself. A leading backslash, an empty component, a name
// longer than 255 characters or a control character in a name is a bad path (161).

// Creates the key and any missing keys above it (nothing when it exists).
VXC_API uint32_t G_PlatRegCreateKey(HKEY hRoot, const char* szPath);
// Checks that the key exists and may be opened with the access (2 when it does not exist, 5 when the
// store cannot be read, or for write access cannot be written).
VXC_API uint32_t G_PlatRegOpenKey(HKEY hRoot, const char* szPath, uint32_t nAccess);
// Number of direct sub-keys.
VXC_API uint32_t G_PlatRegCountSubKeys(HKEY hRoot, const char* szPath, uint32_t* pCount);
// Name of the sub-key at an index (in order of names without regard to case) into a buffer of *pLength
// characters; on return *pLength holds the name's length. 234 when the name and its terminator do not fit,
// 259 (no more items) for an index past the last.
VXC_API uint32_t G_PlatRegEnumSubKey(HKEY hRoot, const char* szPath, uint32_t nIndex, char* szName,
                                     uint32_t* pLength);
// Deletes a key that has no sub-keys (5 while it has some, and for the root itself).
VXC_API uint32_t G_PlatRegDeleteKey(HKEY hRoot, const char* szPath);
// Reads a value (a null or empty name is the key's default value). The type is written back when pType is
// given; *pSize holds the buffer size on entry and the data size on return. A null buffer asks for the
// type and size only. 234 when the buffer is too small (the buffer is left untouched), 2 when there is no
// such value.
VXC_API uint32_t G_PlatRegQueryValue(HKEY hRoot, const char* szPath, const char* szName, uint32_t* pType,
                                     uint8_t* pData, uint32_t* pSize);
// Writes a value into an existing key (2 when the key does not exist: it is not created).
VXC_API uint32_t G_PlatRegSetValue(HKEY hRoot, const char* szPath, const char* szName, uint32_t nType,
                                   const uint8_t* pData, uint32_t nSize);

// A run of changes saved once. From G_PlatRegBeginBatch to the matching G_PlatRegEndBatch this process holds
// the root's file lock (other processes wait for it) and every change to the root, from any thread of the
// process, is made in memory only; the end saves them together, as one atomic save. A crash in between
// leaves the file as it was before the run. Runs nest: the outermost end saves. Begin gives 0, or the error
// that kept it from locking the store (the changes are then saved one by one, as outside a run); call End
// in both cases. End gives 0 or the error of the save (reported as a notice too: the run's changes are then
// not kept). Keep a run short: every other process waits for its end.
VXC_API uint32_t G_PlatRegBeginBatch(HKEY hRoot);
VXC_API uint32_t G_PlatRegEndBatch(HKEY hRoot);
// True while a run of changes of this process is open on the root (its changes are not saved yet).
VXC_API bool G_PlatRegInBatch(HKEY hRoot);
// For a copy of the process whose thread that opened a run of changes is not in it (the copy saves the
// session while the process itself is held or has faulted inside the run): the run's unsaved changes are
// dropped, as a crash drops them, the tree is read again from the file under the run's lock, and one run
// stays open, which the caller ends with G_PlatRegEndBatch to save what it changed. False when no run was
// open (nothing changes).
VXC_API bool G_PlatRegRestartBatch(HKEY hRoot);

// Receives the store's notices (a damaged file set aside, a file that could not be saved). Without a
// callback the notices go to the standard error stream. Pass null to go back to that.
typedef void (*PLAT_REG_NOTICE_FUNC)(const char* szNotice);
VXC_API void G_PlatRegSetNoticeCallback(PLAT_REG_NOTICE_FUNC pCallback);

// Why changes to a root's store cannot be saved now: empty when they can (its folder exists and may be
// written, or can be made), otherwise the reason and the folder ("Permission denied: /home/a/.config/vxc10").
VXC_API std::string G_PlatRegWhyNotWritable(HKEY hRoot);

// POSIX path of a root's store file ("" for an unknown root), from the current environment.
VXC_API std::string G_PlatRegStoreFile(HKEY hRoot);

#endif
