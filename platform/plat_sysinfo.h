// Machine facts for the core library's system information: processor identification and cycle counter,
// a monotonic millisecond clock, memory figures and system error texts.
#ifndef PLAT_SYSINFO_H
#define PLAT_SYSINFO_H

#include "core/vxc_api.h"

// True when the processor has the identification instruction (the identification flag of the processor
// flags can be flipped). Always false on processors without a cycle counter we can read.
VXC_API bool G_PlatHasCPUID();
// The processor's time-stamp counter; 0 where there is none.
VXC_API uint64_t G_PlatReadCycleCounter();
// Milliseconds of a monotonic clock (wraps after 49 days like any 32-bit millisecond count).
VXC_API uint32_t G_PlatTickMs();
// Gives up the rest of the processor time slice.
VXC_API void G_PlatYield();

// Memory figures in bytes, as the kernel reports them. Each returns false when the figure is not available.
struct PLAT_MEMORY_STATUS_TYPE {
    uint64_t nTotalPhys;     // physical memory installed
    uint64_t nAvailPhys;     // physical memory available without swapping
    uint64_t nTotalVirtual;  // size of the process's address space
    uint64_t nAvailVirtual;  // part of the address space not yet mapped
};
VXC_API bool G_PlatGetMemoryStatus(PLAT_MEMORY_STATUS_TYPE* pStatus);

// The system's message text for a system error number (the numbering the settings store and file layer
// report: 2 not found, 5 access denied, ...). Writes the text cut to nSize - 1 characters; returns the full
// length of the text, or -1 when the system has no text for that number.
VXC_API int G_PlatSystemErrorText(uint32_t nError, char* szBuffer, int nSize);

// The operating system's version record in the shape the core library decides its version codes from.
struct PLAT_OS_VERSION_TYPE {
    uint32_t nMajor;
    uint32_t nMinor;
    uint32_t nBuild;
    uint32_t nPlatformId;       // 0 Win32s, 1 Windows 9x, 2 NT
    char szServicePack[128];
    // Extended fields, valid only when the extended form was read.
    uint16_t nServicePackMajor;
    uint16_t nServicePackMinor;
    uint16_t nSuiteMask;        // 0x2 enterprise, 0x80 datacenter, 0x200 personal, 0x400 blade
    uint8_t nProductType;       // 1 workstation, 2 domain controller, 3 server
};
// Reads the version record in the extended (true) or basic (false) form. There is no such record on Linux,
// so this always refuses (false).
VXC_API bool G_PlatGetOSVersion(PLAT_OS_VERSION_TYPE* pVersion, bool bExtended);

#endif
