// What a crash path may still do after a fatal signal. The interrupted code may hold any lock (the
// allocator's, the window system's, the GL driver's, the sound library's), so everything here works on
// buffers the caller prepared beforehand and uses system calls only: no allocation, no locks, no stdio.
// Paths are POSIX paths.
#ifndef PLAT_CRASH_H
#define PLAT_CRASH_H

#include <cstddef>
#include <cstdint>

#include "core/vxc_api.h"

// Appends the text to the buffer of nSize bytes (always terminated; what does not fit is cut). The length
// of the text now in the buffer.
VXC_API size_t G_PlatCrashAppend(char* szBuffer, size_t nSize, const char* szText);
// Appends the decimal digits of n.
VXC_API size_t G_PlatCrashAppendNumber(char* szBuffer, size_t nSize, unsigned long long n);
// Writes the text to standard error as it stands.
VXC_API void G_PlatCrashSay(const char* szText);
// Makes the folder when it is missing (its parent must exist); true when it exists afterwards.
VXC_API bool G_PlatCrashMakeDir(const char* szPath);
// Writes the bytes to "<path>.<pid>-0.tmp" beside the path, flushes it and renames it over the path, so
// the old file is replaced whole or not at all. On failure the temporary file goes, the old file stays,
// and standard error gets "Cannot save "<path>" (<reason>); the previous file is kept.". True when saved.
VXC_API bool G_PlatCrashSaveFile(const char* szPath, const void* pData, size_t nSize);
// Reads up to nMax bytes of the file into pOut; the count, or -1 when it cannot be opened or read. Sets
// *pLonger when the file holds more than nMax bytes.
VXC_API long G_PlatCrashReadFile(const char* szPath, void* pOut, size_t nMax, bool* pLonger);
// Copies memory of this process without touching it directly: a range that is not (or no longer)
// readable gives fewer bytes, never a fault. The bytes copied.
VXC_API size_t G_PlatCrashCopyMemory(const void* pFrom, void* pTo, size_t nSize);
// Starts the program with the arguments (aArgs[0] first, null-terminated) and this process's
// environment, in a session of its own, with standard input and output on /dev/null and only descriptors
// 0 to 2 open (and 3 when nHandFd is not -1: that descriptor, handed over as 3); never waits for it. True
// when the program was started.
VXC_API bool G_PlatCrashStart(const char* szProgram, char* const* aArgs, int nHandFd = -1);
// A file in memory (no file system, no disk space), closed on exec; -1 when none can be made. Made in
// advance, filled after the fault with G_PlatCrashFillMemoryFile and handed to a started program.
VXC_API int G_PlatCrashMakeMemoryFile(const char* szName);
// Replaces the memory file's content with the bytes. True when all were written.
VXC_API bool G_PlatCrashFillMemoryFile(int nFd, const void* pData, size_t nSize);

// Removes the file a save cut short left behind, unless a process holds the exclusive lock (flock) of the
// lock file, whose save may still be writing it. True when the file is gone afterwards.
VXC_API bool G_PlatCrashRemoveUnlocked(const char* szPath, const char* szLockPath);

// Results of G_PlatCrashRunBounded.
constexpr int PLAT_CRASH_RUN_DONE = 1;      // pfn returned
constexpr int PLAT_CRASH_RUN_FAILED = 0;    // the copy ended by a signal (a fault in pfn) or could not run
constexpr int PLAT_CRASH_RUN_TIMEOUT = -1;  // still running after nWaitMs: killed
// Runs pfn(pData) in a copy of this process (made by the clone system call alone: no fork handlers, no
// lock taken here, so it works whatever the faulted code held). The copy has only the calling thread,
// shares no memory writes with this process, takes the default action for every fatal signal and is
// killed when it has not ended within nWaitMs. The caller waits for it; everything pfn does is up to it
// (it may allocate and lock: a lock another thread held stays held, and the bound ends the wait).
VXC_API int G_PlatCrashRunBounded(void (*pfn)(void*), void* pData, uint32_t nWaitMs);

// Ends the process at once with the code: no exit handlers, no destructors, no flushing. It never
// returns, yet is not declared so: a build with the address sanitizer prepares the thread's stacks before
// every call to a function that does not return, and on a signal's stack that reads the thread's stack
// bounds through the C library, which allocates; the allocator's lock may be the one the fault left held.
VXC_API void G_PlatCrashEnd(int nCode);

#endif
