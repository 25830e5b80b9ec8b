// Settings (registry) functions: each opens a key of the settings store per call, does one thing and
// closes it again, turning the store's system error numbers into result codes. Keys are named by a root
// (HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER) and a path of names separated by backslashes; names compare
// without regard to case. Values carry a type number (REG_SZ 1 text, REG_BINARY 3 bytes, REG_DWORD 4
// double word) and keep their exact bytes. Nothing is logged.
#ifndef VXC_REGISTRY_H
#define VXC_REGISTRY_H

#include "core/vxc_api.h"
#include "platform/plat_registry.h"

// Creates the key (and any missing keys above it), or opens it when it exists. One leading backslash of
// the path is skipped. 1; 3 for a null root or path; 6 no access; 13 a bad path; 0 otherwise.
VXC_API int G_RegCreateKey(HKEY hRoot, const char* szPath);
// Deletes the key with everything below it. 1; 3 for a null root or path; 0 when the key cannot be opened
// (also when it does not exist); 6 for a root itself (a root is never emptied); 6, 13 or 0 for a later
// failure, and 17 when memory runs out, either of which ends the deletion with what was deleted so far.
VXC_API int G_RegDeleteKey(HKEY hRoot, const char* szPath);
// False only when the key does not exist: a key that exists but cannot be opened counts as existing, and
// so does a null path (the root itself).
VXC_API bool G_RegQueryKey(HKEY hRoot, const char* szPath);
// Reads a value (null or empty name: the key's default value). *pType (may be null) receives the type;
// *pSize holds the buffer size on entry and the data size on return (a null buffer asks for the size).
// 1; 0 when the key cannot be opened for reading; 13 no such value; 8 the buffer is too small (*pSize then
// holds the size needed); 6 no access; 0 otherwise.
VXC_API int G_RegReadVal(HKEY hRoot, const char* szPath, const char* szName, uint32_t* pType, void* pData,
                         uint32_t* pSize);
// Writes a value of nSize bytes into an existing key: a missing key is not created and the write gives 0.
// 1; 0 when the key cannot be opened for writing; 6 no access; 0 otherwise (the store is then unchanged).
VXC_API int G_RegWriteVal(HKEY hRoot, const char* szPath, const char* szName, uint32_t nType, const void* pData,
                          uint32_t nSize);

// A run of writes saved once at its end (the store's file is then written once, not per write). Between the
// two calls the store is locked against other processes and a crash leaves it as it was before the run.
// Runs nest; every begin needs its end, whatever the begin gave. Begin: 1; 3 for a null root; 6 no
// access, 0 otherwise (the writes are then saved one by one). End: 1; 3 for a null root; 6 or 0 when the
// run's writes could not be saved (the store notice says why).
VXC_API int G_RegBeginBatch(HKEY hRoot);
VXC_API int G_RegEndBatch(HKEY hRoot);

// The store reports what it does on its own (a damaged store file kept aside and replaced by empty
// settings, a save that failed) on the standard error stream, and also into this log when one is given
// (null: the standard error stream only). The log must outlive its use here.
class CLog;
VXC_API void G_RegSetNoticeLog(CLog* pLog);

#endif
