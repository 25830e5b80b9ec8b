/*
 * Answers questions about the machine and the system, and keeps every answer in the file-level
 * statics so later calls skip the platform. Processor speed is measured in three steps that must
 * run in order: G_StartTimingCPU notes a tick count and cycle counter, G_UpdateCPUTime takes the
 * differences, and G_CalcCPUSpeed turns them into MHz through G_SnapCPUSpeed. G_GetCPUSpeed drives
 * those steps in a loop. The version and edition come from G_GetWinVer, which reads the platform's
 * version record (and the settings when that record is the short kind) and hands it to
 * G_DecideWinVersion. The text lookups scan small code-to-text tables.
 */
#include "core/vxc_sysinfo.h"

#include <cmath>
#include <cstring>

#include "core/vxc_registry.h"
#include "core/vxc_strfunc.h"
#include "platform/plat_sysinfo.h"

namespace {

// CPU timing.
uint32_t g_nCPUStartMs = 0;
// Cycle counter reading taken together with g_nCPUStartMs; the elapsed pair below is what
// G_CalcCPUSpeed divides.
uint64_t g_nCPUStartTicks = 0;
int32_t g_nCPUElapsedMs = 0;
int64_t g_nCPUElapsedTicks = 0;
// Cached result of G_GetCPUSpeed; 0 means not measured yet, so a measured speed of 0 is measured
// again on the next call.
int g_nCPUSpeed = 0;

// Operating-system version.
int g_nWinVer = 0;
// Filled only together with g_nWinVer by G_GetWinVer; stays 0 outside the NT platform.
int g_nWinType = 0;

// One row of a lookup table: a code and its display text.
struct CODE_TEXT_TYPE {
    uint32_t nCode;
    const char* szText;
};

const CODE_TEXT_TYPE g_aExceptionTexts[] = {
    {VXC_EXCEPTION_DATATYPE_MISALIGNMENT, "Datatype misalignment."},
    {VXC_EXCEPTION_BREAKPOINT, "Breakpoint."},
    {VXC_EXCEPTION_SINGLE_STEP, "Single step."},
    {VXC_EXCEPTION_ACCESS_VIOLATION, "Access violation."},
    {VXC_EXCEPTION_IN_PAGE_ERROR, "In-page error."},
    {VXC_EXCEPTION_ILLEGAL_INSTRUCTION, "Illegal instruction."},
    {VXC_EXCEPTION_NONCONTINUABLE_EXCEPTION, "Noncontinuable exception."},
    {VXC_EXCEPTION_INVALID_DISPOSITION, "Invalid disposition."},
    {VXC_EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded."},
    {VXC_EXCEPTION_FLT_DENORMAL_OPERAND, "FP denormal operand."},
    {VXC_EXCEPTION_FLT_DIVIDE_BY_ZERO, "FP divide by zero."},
    {VXC_EXCEPTION_FLT_INEXACT_RESULT, "FP inexact result."},
    {VXC_EXCEPTION_FLT_INVALID_OPERATION, "FP invalid operation."},
    {VXC_EXCEPTION_FLT_OVERFLOW, "FP overflow."},
    {VXC_EXCEPTION_FLT_STACK_CHECK, "FP stack check."},
    {VXC_EXCEPTION_FLT_UNDERFLOW, "FP underflow."},
    {VXC_EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer divide by zero."},
    {VXC_EXCEPTION_INT_OVERFLOW, "Integer overflow."},
    {VXC_EXCEPTION_PRIV_INSTRUCTION, "Private instruction."},
    {VXC_EXCEPTION_STACK_OVERFLOW, "Stack overflow."},
};

const CODE_TEXT_TYPE g_aWinVerTexts[] = {
    {VXC_WINVER_32S, "Microsoft Windows 32-Bit"},
    {VXC_WINVER_95, "Microsoft Windows 95"},
    {VXC_WINVER_95R2, "Microsoft Windows 95r2"},
    {VXC_WINVER_98, "Microsoft Windows 98"},
    {VXC_WINVER_98SE, "Microsoft Windows 98se"},
    {VXC_WINVER_ME, "Microsoft Windows ME"},
    {VXC_WINVER_NT, "Microsoft Windows NT"},
    {VXC_WINVER_2000, "Microsoft Windows 2000"},
    {VXC_WINVER_XP, "Microsoft Windows XP"},
    {VXC_WINVER_2003, "Microsoft Windows Server 2003"},
    {VXC_WINVER_LATER, "Microsoft Windows"},
};

const CODE_TEXT_TYPE g_aWinTypeTexts[] = {
    {VXC_WINTYPE_WORKSTATION4, "Workstation 4.0"},
    {VXC_WINTYPE_PROFESSIONAL, "Professional Edition"},
    {VXC_WINTYPE_HOME, "Home Edition"},
    {VXC_WINTYPE_DATACENTER_EDITION, "Datacenter Edition"},
    {VXC_WINTYPE_ENTERPRISE_EDITION, "Enterprise Edition"},
    {VXC_WINTYPE_WEB_EDITION, "Web Edition"},
    {VXC_WINTYPE_STANDARD_EDITION, "Standard Edition"},
    {VXC_WINTYPE_DATACENTER_SERVER, "Datacenter Server"},
    {VXC_WINTYPE_ADVANCED_SERVER, "Advanced Server"},
    {VXC_WINTYPE_SERVER, "Server"},
    {VXC_WINTYPE_ENTERPRISE_SERVER4, "Enterprise Server 4.0"},
    {VXC_WINTYPE_SERVER4, "Server 4.0"},
};

// Linear scan of a fixed table by code; null when no row matches, which the callers pass on or
// replace.
template <size_t N>
const char* FindText(const CODE_TEXT_TYPE (&aTable)[N], uint32_t nCode) {
    for (const CODE_TEXT_TYPE& entry : aTable) {
        if (entry.nCode == nCode) return entry.szText;
    }
    return nullptr;
}

// ASCII-only comparison without regard to case: both characters are raised to upper case, and the
// strings are equal only when they also end together.
bool EqualNoCase(const char* szA, const char* szB) {
    for (; *szA && *szB; ++szA, ++szB) {
        char a = *szA, b = *szB;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return *szA == *szB;
}

// Suite bits and product types of the version record.
constexpr uint16_t SUITE_ENTERPRISE = 0x2;
constexpr uint16_t SUITE_DATACENTER = 0x80;
constexpr uint16_t SUITE_PERSONAL = 0x200;
constexpr uint16_t SUITE_BLADE = 0x400;
constexpr uint8_t PRODUCT_WORKSTATION = 1;
constexpr uint8_t PRODUCT_DOMAIN_CONTROLLER = 2;
constexpr uint8_t PRODUCT_SERVER = 3;

int TypeFromExtendedRecord(const PLAT_OS_VERSION_TYPE& rec) {
    const uint16_t nSuite = rec.nSuiteMask;
    if (rec.nProductType == PRODUCT_WORKSTATION) {
        if (rec.nMajor == 4) return VXC_WINTYPE_WORKSTATION4;
        return (nSuite & SUITE_PERSONAL) ? VXC_WINTYPE_HOME : VXC_WINTYPE_PROFESSIONAL;
    }
    // Only server and domain-controller products go on; their checks run from the most specific
    // suite bit down.
    if (rec.nProductType != PRODUCT_SERVER && rec.nProductType != PRODUCT_DOMAIN_CONTROLLER) return 0;
    if (rec.nMajor == 5 && rec.nMinor == 2) {
        if (nSuite & SUITE_DATACENTER) return VXC_WINTYPE_DATACENTER_EDITION;
        if (nSuite & SUITE_ENTERPRISE) return VXC_WINTYPE_ENTERPRISE_EDITION;
        // Exact equality, not a bit test: only a suite mask that is the blade bit alone counts as
        // the Web Edition.
        if (nSuite == SUITE_BLADE) return VXC_WINTYPE_WEB_EDITION;
        return VXC_WINTYPE_STANDARD_EDITION;
    }
    if (rec.nMajor == 5 && rec.nMinor == 0) {
        if (nSuite & SUITE_DATACENTER) return VXC_WINTYPE_DATACENTER_SERVER;
        if (nSuite & SUITE_ENTERPRISE) return VXC_WINTYPE_ADVANCED_SERVER;
        return VXC_WINTYPE_SERVER;
    }
    // Any other server version falls into the 4.0 server family.
    return (nSuite & SUITE_ENTERPRISE) ? VXC_WINTYPE_ENTERPRISE_SERVER4 : VXC_WINTYPE_SERVER4;
}

// Edition from the product-options text of the settings; null or an unknown text gives 0.
int TypeFromProductOptions(const char* szProductOptions) {
    if (!szProductOptions) return 0;
    if (EqualNoCase(szProductOptions, "WINNT")) return VXC_WINTYPE_WORKSTATION4;
    if (EqualNoCase(szProductOptions, "LANMANNT")) return VXC_WINTYPE_SERVER4;
    if (EqualNoCase(szProductOptions, "SERVERNT")) return VXC_WINTYPE_ENTERPRISE_SERVER4;
    return 0;
}

}  // namespace

// The copy is bounded by nSize - 1 so the terminator has room even when the text is cut.
bool G_WinExceptionFormat(uint32_t nCode, char* szBuffer, int nSize) {
    if (!szBuffer || nSize < 1) return false;
    const char* szText = FindText(g_aExceptionTexts, nCode);
    G_StrCopy(szText ? szText : "Unknown exception.", szBuffer, nSize - 1);
    return true;
}

bool G_WinErrorFormat(uint32_t nError, char* szBuffer, int nSize) {
    if (!szBuffer || nSize < 1) return false;
    // The platform writes the text itself; a length of 0 means no text, a length above nSize - 1
    // means it did not fit.
    const int nLen = G_PlatSystemErrorText(nError, szBuffer, nSize);
    if (nLen <= 0 || nLen > nSize - 1) {
        szBuffer[0] = '\0';
        return false;
    }
    return true;
}

int G_StartTimingCPU() {
    // Without the identification instruction there is no cycle counter to read, and the start
    // values stay untouched.
    if (!G_PlatHasCPUID()) return -1;
    // The process cannot raise itself to real-time priority here; the readings are taken back to back.
    g_nCPUStartMs = G_PlatTickMs();
    // Read right after the tick count so both start readings describe the same moment.
    g_nCPUStartTicks = G_PlatReadCycleCounter();
    return 0;
}

void G_UpdateCPUTime() {
    const uint32_t nNowMs = G_PlatTickMs();
    const uint64_t nNowTicks = G_PlatReadCycleCounter();
    // Unsigned differences stay right across one wrap of the 32-bit tick count.
    g_nCPUElapsedMs = static_cast<int32_t>(nNowMs - g_nCPUStartMs);
    g_nCPUElapsedTicks = static_cast<int64_t>(nNowTicks - g_nCPUStartTicks);
}

// Picks the nearer of two candidates: the closest of 60, 75, 90, 120 and 180, or the closest
// multiple of 16.666666. Example: 100.0 is 10 from 90, while 6 steps give 99.999996, so the result
// is 6 × 4267 >> 8 = 100. For 89.5, 5 steps give 83.33, farther than 90, so 90 stays.
int G_SnapCPUSpeed(float fRaw) {
    static const int s_aSpeeds[] = {75, 90, 120, 180};
    int nResult = 60;
    float fBest = std::fabs(fRaw - 60.0f);
    for (int nSpeed : s_aSpeeds) {
        const float fDist = std::fabs(fRaw - static_cast<float>(nSpeed));
        if (fDist < fBest) {
            fBest = fDist;
            nResult = nSpeed;
        }
    }
    const double dStep = 16.666666;
    // Rounds to the nearest step count: adding 0.5 before the cast truncates.
    const double dSteps = static_cast<double>(fRaw) / dStep + 0.5;
    // Far beyond any real clock the step count no longer fits the product; the table value stands then.
    if (!(dSteps >= 0.0 && dSteps < 2.0e9 / 4267.0)) return nResult;
    const int n = static_cast<int>(dSteps);
    // 4267 / 256 is about 16.668, so the product shifted right by 8 gives the step in whole MHz.
    if (std::fabs(n * dStep - static_cast<double>(fRaw)) < static_cast<double>(fBest)) nResult = (n * 4267) >> 8;
    return nResult;
}

int G_CalcCPUSpeed() {
    // Guards the division: no elapsed time is treated as 1 ms.
    const int32_t nMs = g_nCPUElapsedMs > 0 ? g_nCPUElapsedMs : 1;
    // Ticks per microsecond equal MHz. Example: 2,000,000,000 ticks over 1000 ms give 2e9 / 1e6 =
    // 2000.
    const float fRaw = static_cast<float>(static_cast<double>(g_nCPUElapsedTicks) / (nMs * 1000.0));
    return G_SnapCPUSpeed(fRaw);
}

int G_GetCPUSpeed(int nMinMs) {
    if (g_nCPUSpeed != 0) return g_nCPUSpeed;
    if (G_StartTimingCPU() != 0) return 0;
    // Runs at least once, so nMinMs of 0 or below still takes one reading; yielding lets other
    // threads run while the clock advances.
    do {
        G_UpdateCPUTime();
        G_PlatYield();
    } while (g_nCPUElapsedMs < nMinMs);
    g_nCPUSpeed = G_CalcCPUSpeed();
    return g_nCPUSpeed;
}

namespace {

// One figure of the kernel's memory status; 0 when the status cannot be had.
uint64_t MemoryFigure(uint64_t PLAT_MEMORY_STATUS_TYPE::*pField) {
    // The platform fills the whole status; the member pointer picks the figure asked for.
    PLAT_MEMORY_STATUS_TYPE status;
    return G_PlatGetMemoryStatus(&status) ? status.*pField : 0;
}

}  // namespace

uint64_t G_GetTotalRAM() { return MemoryFigure(&PLAT_MEMORY_STATUS_TYPE::nTotalPhys); }
uint64_t G_GetAvailRAM() { return MemoryFigure(&PLAT_MEMORY_STATUS_TYPE::nAvailPhys); }
uint64_t G_GetTotalVirtualRAM() { return MemoryFigure(&PLAT_MEMORY_STATUS_TYPE::nTotalVirtual); }
uint64_t G_GetAvailVirtualRAM() { return MemoryFigure(&PLAT_MEMORY_STATUS_TYPE::nAvailVirtual); }

const char* G_GetWinVerText(int nCode) { return FindText(g_aWinVerTexts, static_cast<uint32_t>(nCode)); }

const char* G_GetWinTypeText(int nCode) { return FindText(g_aWinTypeTexts, static_cast<uint32_t>(nCode)); }

int G_DecideWinVersion(const PLAT_OS_VERSION_TYPE* pRecord, bool bExtended, const char* szProductOptions,
                       int* pType) {
    // The type is cleared first so every early return leaves 0 in it.
    if (pType) *pType = 0;
    if (!pRecord) return 0;
    const PLAT_OS_VERSION_TYPE& rec = *pRecord;
    int nVer = 0;
    switch (rec.nPlatformId) {
    // Only platform ids 0, 1 and 2 give a version; any other id leaves both codes 0.
    case 0:
        nVer = VXC_WINVER_32S;
        break;
    case 1:
        if (rec.nMajor == 4 && rec.nMinor == 0) {
            // The second service-pack character is read only after the first is checked to be
            // non-empty, so a blank text never gets read past its terminator.
            nVer = (rec.szServicePack[0] && (rec.szServicePack[1] == 'C' || rec.szServicePack[1] == 'B'))
                       ? VXC_WINVER_95R2
                       : VXC_WINVER_95;
        } else if (rec.nMajor == 4 && rec.nMinor == 10) {
            nVer = (rec.szServicePack[0] && rec.szServicePack[1] == 'A') ? VXC_WINVER_98SE : VXC_WINVER_98;
        } else if (rec.nMajor == 4 && rec.nMinor == 90) {
            nVer = VXC_WINVER_ME;
        }
        break;
    case 2:
        // Versions are tried from old to new; only a minor number above 2 reaches the catch-all,
        // so other versions not listed stay 0.
        if (rec.nMajor < 5) {
            nVer = VXC_WINVER_NT;
        } else if (rec.nMajor == 5 && rec.nMinor == 0) {
            nVer = VXC_WINVER_2000;
        } else if (rec.nMajor == 5 && rec.nMinor == 1) {
            nVer = VXC_WINVER_XP;
        } else if (rec.nMajor == 5 && rec.nMinor == 2) {
            nVer = VXC_WINVER_2003;
        } else if (rec.nMinor > 2) {
            nVer = VXC_WINVER_LATER;
        }
        // The edition is worked out only on the NT platform, from whichever source the caller has.
        if (pType) *pType = bExtended ? TypeFromExtendedRecord(rec) : TypeFromProductOptions(szProductOptions);
        break;
    default:
        break;
    }
    return nVer;
}

int G_GetWinVer() {
    // Only a non-zero result is kept, so an undetermined system is asked again on every call.
    if (g_nWinVer != 0) return g_nWinVer;
    PLAT_OS_VERSION_TYPE rec {};
    bool bExtended = true;
    // The extended record is tried first; the short one is the fallback, and when both fail
    // nothing is cached.
    if (!G_PlatGetOSVersion(&rec, true)) {
        bExtended = false;
        if (!G_PlatGetOSVersion(&rec, false)) return 0;
    }
    // Without the extended record the NT edition comes from the product options in the settings.
    char szProductType[81] = {};
    // The buffer is zeroed and one byte longer than the size passed, so the text read always ends
    // in a terminator.
    if (rec.nPlatformId == 2 && !bExtended) {
        uint32_t nSize = 80;
        if (G_RegReadVal(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType",
                         nullptr, szProductType, &nSize) != VXC_RESULT_OK) {
            // A failed settings read leaves the version undetermined rather than guessing an
            // edition.
            return 0;
        }
    }
    int nType = 0;
    const int nVer = G_DecideWinVersion(&rec, bExtended, szProductType, &nType);
    g_nWinVer = nVer;
    g_nWinType = nType;
    return nVer;
}

int G_GetWinType() {
    // When the version is already kept G_GetWinVer returns at once, so a type of 0 stays 0 on
    // those systems.
    if (g_nWinType == 0) G_GetWinVer();
    return g_nWinType;
}

const char* G_GetWinVerString() {
    if (g_nWinVer == 0) G_GetWinVer();
    return G_GetWinVerText(g_nWinVer);
}

const char* G_GetWinTypeString() {
    if (g_nWinType == 0) G_GetWinVer();
    return G_GetWinTypeText(g_nWinType);
}
