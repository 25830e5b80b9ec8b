// Crash handling and minidumps. Fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are caught on an
// alternate stack and described as the exception records the rest of the system knows (codes such as
// 0xC0000005, access violation). A filter set by the program decides what happens: typically it writes a
// minidump, and either ends the process itself or lets control return to the guarded call as an exception
// would. A fault inside the filter ends the process at once; a fault on another thread while a filter runs
// waits (a minute at most) for that filter to end the process. A fatal signal another process sends while
// a filter runs is no fault of it: the fatal signals are blocked on the filter's thread, and one that
// reaches another thread waits there as a fault does. Minidumps are written by
// a writer thread started in advance while the thread that asked waits, with a bound.
#ifndef PLAT_DUMP_H
#define PLAT_DUMP_H

#include <cstdint>

#include "core/vxc_api.h"

// An exception as the crash path sees it.
struct PLAT_EXCEPTION_RECORD_TYPE {
    uint32_t nCode;        // e.g. 0xC0000005
    uint32_t nFlags;       // 1: not continuable
    uint64_t nAddress;     // instruction address
    uint32_t nParameters;  // used entries of aInformation
    uint64_t aInformation[15];  // access violation: [0] 0 read / 1 write / 8 execute, [1] the faulting address
};

struct PLAT_EXCEPTION_POINTERS_TYPE {
    PLAT_EXCEPTION_RECORD_TYPE* pRecord;
    void* pContext;  // the thread's machine context (ucontext_t) at the fault
};

// Filter results.
constexpr int PLAT_EXCEPTION_CONTINUE_SEARCH = 0;  // not handled: the process ends by the signal
constexpr int PLAT_EXCEPTION_EXECUTE_HANDLER = 1;  // return to the innermost guarded call

typedef int (*PLAT_CRASH_FILTER)(PLAT_EXCEPTION_POINTERS_TYPE* pPointers);

// Installs the handlers and starts the dump writer; false when the alternate stack, the handlers or the
// writer cannot be set up. Installing again replaces the filter.
VXC_API bool G_PlatInstallCrashHandler(PLAT_CRASH_FILTER pfnFilter);
// Gives the calling thread an alternate signal stack of its own (freed when the thread ends), so that a
// stack overflow on it still reaches the filter. Every thread the program starts calls it first; the main
// thread's comes with G_PlatInstallCrashHandler. A fault on another thread is not guarded: the filter runs
// (its dump describes that thread) and the process ends by the signal. False when no stack can be set.
VXC_API bool G_PlatPrepareThread();
// Puts the default signal actions back (the writer thread stays).
VXC_API void G_PlatRemoveCrashHandler();
// Runs pfn(pData). When a fatal signal hits this thread inside it and the filter returns
// PLAT_EXCEPTION_EXECUTE_HANDLER, returns false with the exception's record; true when pfn returned.
// A fatal signal after that return ends the process at once.
VXC_API bool G_PlatRunGuarded(void (*pfn)(void*), void* pData, PLAT_EXCEPTION_RECORD_TYPE* pRecord);

// Exception code of a signal and its si_code (SIGSEGV: 0xC0000005, integer division by zero: 0xC0000094, ...).
// The handler itself also tells a SIGSEGV within 64 KiB of the stack pointer as the stack running out
// (0xC00000FD).
VXC_API uint32_t G_PlatSignalToExceptionCode(int nSignal, int nSignalCode);

// Most bytes a minidump of ours takes.
constexpr uint32_t PLAT_MINIDUMP_MAX_SIZE = 393216;

// Writes a minidump of this process to the file (Windows-form or POSIX path): system information, the
// exception (when pointers are given), the thread that asked with its registers and stack memory, and the
// module list. The dump goes to "<path>.<pid>-0.tmp" first and is renamed over the file once it is whole
// on disk, so a failed write (a full disk) keeps the previous file. Waits at most nWaitMs for the writer.
// 1 written; 24 the file could not be made or written, or the writer did not finish in time; 0 the writer thread could not be started; 3 a null path.
VXC_API int G_PlatWriteMiniDump(const PLAT_EXCEPTION_POINTERS_TYPE* pPointers, const char* szPath, uint32_t nWaitMs);

#endif
