/*
 * Answers the platform layer's machine queries on Linux. The processor flag test and the
 * time-stamp counter work only on x86, and the millisecond tick comes from the monotonic clock.
 * Memory figures are read from /proc, with sysinfo() as the fallback and the address-space limit
 * as a cap. System error numbers are turned into kernel error codes through a fixed table, then
 * into "C"-locale texts. The OS version query has no data to give here.
 */
#include "platform/plat_sysinfo.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <sched.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/sysinfo.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define PLAT_HAS_TSC 1
#else
#define PLAT_HAS_TSC 0
#endif

bool G_PlatHasCPUID() {
#if defined(__x86_64__)
    // Flip the identification bit (bit 21) of the flags register and see whether it sticks.
    uint64_t nBefore = 0, nAfter = 0;
    // The original flags are pushed back at the end, so only the result of the test is kept.
    __asm__ volatile(
        "pushfq\n\t"
        "popq %0\n\t"
        "movq %0, %1\n\t"
        "xorq $0x200000, %1\n\t"
        "pushq %1\n\t"
        "popfq\n\t"
        "pushfq\n\t"
        "popq %1\n\t"
        "pushq %0\n\t"
        "popfq\n\t"
        : "=&r"(nBefore), "=&r"(nAfter)
        :
        : "cc");
    return ((nBefore ^ nAfter) & 0x200000u) != 0;
#else
    return false;
#endif
}

uint64_t G_PlatReadCycleCounter() {
#if PLAT_HAS_TSC
    return __rdtsc();
#else
    return 0;
#endif
}

uint32_t G_PlatTickMs() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Cut to 32 bits, so it wraps; for example 5 s and 250,000,000 ns give 5250.
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void G_PlatYield() { sched_yield(); }

namespace {

// Reads "Name:   123 kB" from a /proc status-style file; the figure in bytes.
bool ReadKiBField(const char* szFile, const char* szName, uint64_t* pBytes) {
    FILE* pFile = std::fopen(szFile, "re");
    if (!pFile) return false;
    char szLine[256];
    const size_t nNameLen = std::strlen(szName);
    bool bFound = false;
    while (std::fgets(szLine, sizeof(szLine), pFile)) {
        // The name must be followed at once by ':', so a longer field name that starts with the
        // same letters does not match.
        if (std::strncmp(szLine, szName, nNameLen) != 0 || szLine[nNameLen] != ':') continue;
        unsigned long long nKiB = 0;
        if (std::sscanf(szLine + nNameLen + 1, "%llu", &nKiB) == 1) {
            *pBytes = static_cast<uint64_t>(nKiB) * 1024u;
            bFound = true;
        }
        // Only the first line with the name counts; if its figure cannot be parsed, the result is
        // false.
        break;
    }
    std::fclose(pFile);
    return bFound;
}

// Size of the user part of the address space when no limit is set.
uint64_t AddressSpaceSize() {
#if defined(__x86_64__)
    return uint64_t(1) << 47;
#elif defined(__aarch64__)
    return uint64_t(1) << 48;
#else
    return sizeof(void*) >= 8 ? (uint64_t(1) << 47) : (uint64_t(1) << 32);
#endif
}

}  // namespace

bool G_PlatGetMemoryStatus(PLAT_MEMORY_STATUS_TYPE* pStatus) {
    if (!pStatus) return false;
    *pStatus = {};
    struct sysinfo info {};
    const bool bSysinfo = sysinfo(&info) == 0;
    // Each figure falls back to sysinfo() on its own; false only when both sources fail for that
    // figure.
    if (!ReadKiBField("/proc/meminfo", "MemTotal", &pStatus->nTotalPhys)) {
        if (!bSysinfo) return false;
        pStatus->nTotalPhys = static_cast<uint64_t>(info.totalram) * info.mem_unit;
    }
    if (!ReadKiBField("/proc/meminfo", "MemAvailable", &pStatus->nAvailPhys)) {
        if (!bSysinfo) return false;
        // The fallback counts free plus buffer RAM, scaled by mem_unit.
        pStatus->nAvailPhys = (static_cast<uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
    }
    rlimit limit {};
    pStatus->nTotalVirtual = AddressSpaceSize();
    // A limit on the address space replaces the default size only when it is lower.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<uint64_t>(limit.rlim_cur) < pStatus->nTotalVirtual) {
        pStatus->nTotalVirtual = static_cast<uint64_t>(limit.rlim_cur);
    }
    uint64_t nUsed = 0;
    // If VmSize is missing, nUsed stays 0 and the whole address space counts as available.
    ReadKiBField("/proc/self/status", "VmSize", &nUsed);
    pStatus->nAvailVirtual = nUsed < pStatus->nTotalVirtual ? pStatus->nTotalVirtual - nUsed : 0;
    return true;
}

namespace {

// System error numbers of the platform layer and the kernel's error they correspond to.
struct ERROR_MAP_TYPE {
    uint32_t nError;
    int nErrno;
};

// Searched one entry at a time; a number that is not listed has no text.
const ERROR_MAP_TYPE g_aErrorMap[] = {
    {0, 0},            {1, ENOSYS},       {2, ENOENT},     {3, ENOENT},        {4, EMFILE},
    {5, EACCES},       {6, EBADF},        {8, ENOMEM},     {14, ENOMEM},       {15, ENODEV},
    {17, EXDEV},       {19, EROFS},       {32, EBUSY},     {39, ENOSPC},       {50, ENOTSUP},
    {80, EEXIST},      {87, EINVAL},      {109, EPIPE},    {112, ENOSPC},      {122, ENOBUFS},
    {123, EINVAL},     {145, ENOTEMPTY},  {161, EINVAL},   {183, EEXIST},      {206, ENAMETOOLONG},
    {234, EOVERFLOW},  {267, ENOTDIR},    {998, EFAULT},
};

}  // namespace

int G_PlatSystemErrorText(uint32_t nError, char* szBuffer, int nSize) {
    int nErrno = -1;
    for (const ERROR_MAP_TYPE& entry : g_aErrorMap) {
        if (entry.nError == nError) {
            nErrno = entry.nErrno;
            break;
        }
    }
    if (nErrno < 0) return -1;
    // The texts of the "C" locale, whatever the environment asks for.
    static locale_t s_hLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // If the locale could not be made, every number gets -1.
    const char* szText = s_hLocale ? strerror_l(nErrno, s_hLocale) : nullptr;
    if (!szText || !*szText) return -1;
    const int nLen = static_cast<int>(std::strlen(szText));
    if (szBuffer && nSize > 0) {
        // With nSize 10 and a 25-character text, 9 characters and a terminator are written, and 25
        // is returned.
        const int nCopy = nLen < nSize - 1 ? nLen : nSize - 1;
        std::memcpy(szBuffer, szText, static_cast<size_t>(nCopy));
        szBuffer[nCopy] = '\0';
    }
    return nLen;
}

bool G_PlatGetOSVersion(PLAT_OS_VERSION_TYPE* pVersion, bool /*bExtended*/) {
    if (pVersion) *pVersion = {};
    return false;
}
