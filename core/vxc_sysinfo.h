// System information: processor speed from the time-stamp counter, memory figures, the operating system's
// version and edition with their display texts, and texts for exception codes and system error numbers.
// Every result is kept in statics of the library; nothing here is locked.
#ifndef VXC_SYSINFO_H
#define VXC_SYSINFO_H

#include "core/vxc_api.h"

struct PLAT_OS_VERSION_TYPE;

// Exception codes with a text of their own (G_WinExceptionFormat).
enum VXC_EXCEPTION_CODE_ENUM : uint32_t {
    VXC_EXCEPTION_DATATYPE_MISALIGNMENT = 0x80000002u,
    VXC_EXCEPTION_BREAKPOINT = 0x80000003u,
    VXC_EXCEPTION_SINGLE_STEP = 0x80000004u,
    VXC_EXCEPTION_ACCESS_VIOLATION = 0xC0000005u,
    VXC_EXCEPTION_IN_PAGE_ERROR = 0xC0000006u,
    VXC_EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001Du,
    VXC_EXCEPTION_NONCONTINUABLE_EXCEPTION = 0xC0000025u,
    VXC_EXCEPTION_INVALID_DISPOSITION = 0xC0000026u,
    VXC_EXCEPTION_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu,
    VXC_EXCEPTION_FLT_DENORMAL_OPERAND = 0xC000008Du,
    VXC_EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008Eu,
    VXC_EXCEPTION_FLT_INEXACT_RESULT = 0xC000008Fu,
    VXC_EXCEPTION_FLT_INVALID_OPERATION = 0xC0000090u,
    VXC_EXCEPTION_FLT_OVERFLOW = 0xC0000091u,
    VXC_EXCEPTION_FLT_STACK_CHECK = 0xC0000092u,
    VXC_EXCEPTION_FLT_UNDERFLOW = 0xC0000093u,
    VXC_EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094u,
    VXC_EXCEPTION_INT_OVERFLOW = 0xC0000095u,
    VXC_EXCEPTION_PRIV_INSTRUCTION = 0xC0000096u,
    VXC_EXCEPTION_STACK_OVERFLOW = 0xC00000FDu,
};

// Copies the text of an exception code ("Access violation.", ..., "Unknown exception." for codes without a
// text of their own) into the buffer, cut to nSize - 1 characters and terminated. False only for a null
// buffer or a size below 1. Safe to call from a crash handler: no allocation, no locks.
VXC_API bool G_WinExceptionFormat(uint32_t nCode, char* szBuffer, int nSize);
// Copies the system's message text of a system error number (2 not found, 5 access denied, ...) into the
// buffer. True when the system has a text for the number and it fits; otherwise false and an empty buffer
// (when there is room for the terminator).
VXC_API bool G_WinErrorFormat(uint32_t nError, char* szBuffer, int nSize);

// Processor clock speed. G_StartTimingCPU notes the start time and counter (-1 when the processor has no
// identification instruction, 0 otherwise); G_UpdateCPUTime measures the elapsed time and counter ticks;
// G_CalcCPUSpeed turns them into MHz (an elapsed time of 0 counts as 1 ms) snapped by G_SnapCPUSpeed.
VXC_API int G_StartTimingCPU();
VXC_API void G_UpdateCPUTime();
VXC_API int G_CalcCPUSpeed();
// Snaps a measured speed in MHz: near 60, 75, 90, 120 or 180 to those, else to the nearest multiple of
// 16.67 MHz (n x 4267 / 256).
VXC_API int G_SnapCPUSpeed(float fRawMHz);
// Measures the speed over at least nMinMs milliseconds on the first call (busy, yielding) and returns the
// cached value afterwards; 0 without the identification instruction.
VXC_API int G_GetCPUSpeed(int nMinMs);

// Memory figures in bytes, full 64-bit values; 0 when the system cannot tell.
VXC_API uint64_t G_GetTotalRAM();
VXC_API uint64_t G_GetAvailRAM();
VXC_API uint64_t G_GetTotalVirtualRAM();
VXC_API uint64_t G_GetAvailVirtualRAM();

// Operating-system version and edition codes.
enum VXC_WINVER_ENUM : int32_t {
    VXC_WINVER_NONE = 0,  // not determined (every system without such a version record, Linux included)
    VXC_WINVER_32S = 1,
    VXC_WINVER_95 = 2,
    VXC_WINVER_95R2 = 4,
    VXC_WINVER_NT = 8,
    VXC_WINVER_98SE = 16,
    VXC_WINVER_98 = 32,
    VXC_WINVER_ME = 64,
    VXC_WINVER_2000 = 128,
    VXC_WINVER_XP = 256,
    VXC_WINVER_2003 = 512,
    VXC_WINVER_LATER = 0x7FFFFFFF,
};

enum VXC_WINTYPE_ENUM : int32_t {
    VXC_WINTYPE_NONE = 0,
    VXC_WINTYPE_SERVER = 1,
    VXC_WINTYPE_SERVER4 = 2,
    VXC_WINTYPE_ENTERPRISE_SERVER4 = 4,
    VXC_WINTYPE_WORKSTATION4 = 8,
    VXC_WINTYPE_ADVANCED_SERVER = 16,
    VXC_WINTYPE_DATACENTER_SERVER = 32,
    VXC_WINTYPE_STANDARD_EDITION = 64,
    VXC_WINTYPE_WEB_EDITION = 128,
    VXC_WINTYPE_ENTERPRISE_EDITION = 256,
    VXC_WINTYPE_DATACENTER_EDITION = 512,
    VXC_WINTYPE_PROFESSIONAL = 1024,
    VXC_WINTYPE_HOME = 2048,
};

// The version code, computed on first use and kept; 0 (not determined, recomputed at every call) when the
// system has no version record or an unknown one.
VXC_API int G_GetWinVer();
VXC_API int G_GetWinType();
// Display texts of the current codes; null when not determined.
VXC_API const char* G_GetWinVerString();
VXC_API const char* G_GetWinTypeString();
// Display texts of any code ("Microsoft Windows XP", "Professional Edition", ...); null for unknown codes.
VXC_API const char* G_GetWinVerText(int nCode);
VXC_API const char* G_GetWinTypeText(int nCode);
// Decides the version code from a version record, and for the NT platform the type code into *pType (may be
// null): from the record's product type and suite when bExtended is true, else from the product-options
// text szProductOptions ("WINNT", "LANMANNT", "SERVERNT", compared without regard to case; may be null).
VXC_API int G_DecideWinVersion(const PLAT_OS_VERSION_TYPE* pRecord, bool bExtended, const char* szProductOptions,
                               int* pType);

#endif
