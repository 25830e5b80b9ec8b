/*
 * These tests cover the system-information functions: snapping a measured CPU speed, measuring and
 * caching that speed, and writing exception and error texts into bounded buffers. They also check
 * the 64-bit memory figures and the mapping from an OS version record to version and type codes
 * and their texts. The version tests build records with Record and pass them to G_DecideWinVersion
 * directly, so the expected codes do not depend on the machine running the tests. The zero-time
 * test calls G_StartTimingCPU, G_UpdateCPUTime and G_CalcCPUSpeed in that order, once per try.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/vxc_sysinfo.h"
#include "platform/plat_sysinfo.h"

TEST(SysInfoCPU, SpeedSnapping) {
    struct CASE {
        float fRaw;
        int nExpected;
    };
    // Each pair is a raw figure and the whole number G_SnapCPUSpeed must return: 59 and 61 both
    // expect 60, while 66 and 133.4 keep their own whole figure, and 0 stays 0.
    const CASE aCases[] = {
        {2000.3f, 2000},  // 120 steps: 120 x 4267 / 256 truncated
        {74.2f, 75},     {59.0f, 60},   {61.0f, 60},   {88.0f, 90},   {119.0f, 120},
        {181.5f, 180},   {66.0f, 66},   {100.0f, 100}, {133.4f, 133}, {1500.0f, 1500},
        {2400.0f, 2400}, {3333.3f, 3333}, {0.0f, 0},
    };
    for (const CASE& c : aCases) EXPECT_EQ(G_SnapCPUSpeed(c.fRaw), c.nExpected) << c.fRaw;
}

TEST(SysInfoCPU, MeasuredSpeedIsCachedAndPlausible) {
    // ASSERT ends the test here when CPUID is absent, so the speed checks below never run without
    // it.
    ASSERT_TRUE(G_PlatHasCPUID());
    const int nSpeed = G_GetCPUSpeed(20);
    EXPECT_GT(nSpeed, 100);
    EXPECT_LT(nSpeed, 10000);
    EXPECT_EQ(G_GetCPUSpeed(100000), nSpeed);  // cached: no second measurement
}

TEST(SysInfoCPU, ZeroElapsedTimeCountsAsOneMillisecond) {
    // Readings back to back: 0 ms (or, across a millisecond boundary, 1 ms) and a few hundred ticks give a
    // speed far below 1 MHz, which snaps to 0. A division by the 0 ms would not give 0. A reading that
    // the scheduler interrupted for longer is tried again.
    bool bZero = false;
    // Up to 20 tries, stopping at the first reading that gives 0.
    for (int nTry = 0; nTry < 20 && !bZero; ++nTry) {
        ASSERT_EQ(G_StartTimingCPU(), 0);
        G_UpdateCPUTime();
        bZero = G_CalcCPUSpeed() == 0;
    }
    EXPECT_TRUE(bZero);
}

TEST(SysInfoExceptionText, CodesAndShortBuffers) {
    struct CASE {
        uint32_t nCode;
        const char* szText;
    };
    const CASE aCases[] = {
        {0x80000002u, "Datatype misalignment."},   {0x80000003u, "Breakpoint."},
        {0x80000004u, "Single step."},             {0xC0000005u, "Access violation."},
        {0xC0000006u, "In-page error."},           {0xC000001Du, "Illegal instruction."},
        {0xC0000025u, "Noncontinuable exception."}, {0xC0000026u, "Invalid disposition."},
        {0xC000008Cu, "Array bounds exceeded."},   {0xC000008Du, "FP denormal operand."},
        {0xC000008Eu, "FP divide by zero."},       {0xC000008Fu, "FP inexact result."},
        {0xC0000090u, "FP invalid operation."},    {0xC0000091u, "FP overflow."},
        {0xC0000092u, "FP stack check."},          {0xC0000093u, "FP underflow."},
        {0xC0000094u, "Integer divide by zero."},  {0xC0000095u, "Integer overflow."},
        {0xC0000096u, "Private instruction."},     {0xC00000FDu, "Stack overflow."},
        {0xE06D7363u, "Unknown exception."},       {0u, "Unknown exception."},
    };
    // 64 bytes hold every text in the table with its terminator.
    char szBuffer[64];
    for (const CASE& c : aCases) {
        ASSERT_TRUE(G_WinExceptionFormat(c.nCode, szBuffer, sizeof(szBuffer)));
        EXPECT_STREQ(szBuffer, c.szText) << std::hex << c.nCode;
    }

    char szShort[12];
    std::memset(szShort, '#', sizeof(szShort));
    // A size of 10 leaves room for 9 characters and the terminator, so "Access violation." is cut
    // to "Access vi" and the call still succeeds.
    ASSERT_TRUE(G_WinExceptionFormat(0xC0000005u, szShort, 10));
    EXPECT_STREQ(szShort, "Access vi");
    EXPECT_EQ(szShort[10], '#');  // nothing written past the given size
    // A size of 1 leaves room only for the terminator: the result is an empty string, and the call
    // still reports success.
    ASSERT_TRUE(G_WinExceptionFormat(0xC0000005u, szShort, 1));
    EXPECT_STREQ(szShort, "");

    // A null buffer or a size of 0 gives nothing to write into, and the call fails.
    EXPECT_FALSE(G_WinExceptionFormat(0xC0000005u, nullptr, 10));
    EXPECT_FALSE(G_WinExceptionFormat(0xC0000005u, szShort, 0));
}

TEST(SysInfoErrorText, SystemTexts) {
    char szBuffer[128];
    ASSERT_TRUE(G_WinErrorFormat(2, szBuffer, sizeof(szBuffer)));
    EXPECT_STREQ(szBuffer, "No such file or directory");
    ASSERT_TRUE(G_WinErrorFormat(5, szBuffer, sizeof(szBuffer)));
    EXPECT_STREQ(szBuffer, "Permission denied");
    ASSERT_TRUE(G_WinErrorFormat(0, szBuffer, sizeof(szBuffer)));
    EXPECT_STREQ(szBuffer, "Success");
    // Only a non-empty text is required for these numbers, not any particular wording.
    for (uint32_t nError : {3u, 8u, 32u, 80u, 87u, 112u, 161u, 183u, 234u}) {
        EXPECT_TRUE(G_WinErrorFormat(nError, szBuffer, sizeof(szBuffer))) << nError;
        EXPECT_GT(std::strlen(szBuffer), 0u) << nError;
    }
}

TEST(SysInfoErrorText, NoTextOrNoRoom) {
    // The buffer is prefilled so the checks show that a failed call leaves it empty rather than
    // untouched.
    char szBuffer[8] = "junk";
    EXPECT_FALSE(G_WinErrorFormat(12345678u, szBuffer, sizeof(szBuffer)));
    EXPECT_STREQ(szBuffer, "");
    std::strcpy(szBuffer, "junk");
    EXPECT_FALSE(G_WinErrorFormat(2, szBuffer, sizeof(szBuffer)));  // the text needs more than 7 characters
    EXPECT_STREQ(szBuffer, "");
    // As with exception texts, a null buffer or a size of 0 fails.
    EXPECT_FALSE(G_WinErrorFormat(2, nullptr, 100));
    EXPECT_FALSE(G_WinErrorFormat(2, szBuffer, 0));
}

TEST(SysInfoMemory, FullSixtyFourBitFigures) {
    const uint64_t nTotal = G_GetTotalRAM();
    const uint64_t nAvail = G_GetAvailRAM();
    // 64ull << 20 is 64 MiB, a floor any real machine exceeds.
    EXPECT_GT(nTotal, 64ull << 20);
    EXPECT_GT(nAvail, 0u);
    EXPECT_LE(nAvail, nTotal);
    // The address space of a 64-bit process is far beyond the 2 GiB a capped figure would give.
    const uint64_t nTotalVirtual = G_GetTotalVirtualRAM();
    const uint64_t nAvailVirtual = G_GetAvailVirtualRAM();
    EXPECT_GT(nTotalVirtual, 0x7FFFFFFFull);
    EXPECT_GT(nAvailVirtual, 0u);
    EXPECT_LT(nAvailVirtual, nTotalVirtual);
}

TEST(SysInfoVersion, NotDeterminedOnThisSystem) {
    // No version or type is determined on this system: both codes are 0 and both texts are null.
    EXPECT_EQ(G_GetWinVer(), 0);
    EXPECT_EQ(G_GetWinType(), 0);
    EXPECT_EQ(G_GetWinVerString(), nullptr);
    EXPECT_EQ(G_GetWinTypeString(), nullptr);
}

namespace {

// The record starts zeroed, and strncpy copies at most size minus 1 bytes, so the service-pack
// text always keeps a terminating zero even when it is cut.
PLAT_OS_VERSION_TYPE Record(uint32_t nPlatform, uint32_t nMajor, uint32_t nMinor, const char* szServicePack = "",
                            uint8_t nProduct = 0, uint16_t nSuite = 0) {
    PLAT_OS_VERSION_TYPE rec {};
    rec.nPlatformId = nPlatform;
    rec.nMajor = nMajor;
    rec.nMinor = nMinor;
    std::strncpy(rec.szServicePack, szServicePack, sizeof(rec.szServicePack) - 1);
    rec.nProductType = nProduct;
    rec.nSuiteMask = nSuite;
    return rec;
}

}  // namespace

TEST(SysInfoVersion, VersionTable) {
    struct CASE {
        PLAT_OS_VERSION_TYPE rec;
        int nVer;
        const char* szText;
    };
    // Versions map to distinct powers of two up to 512. An NT 5.x minor not in the table gives
    // 0x7FFFFFFF with a generic text, while NT 6.0 or platform 1 major 5 gives 0 and no text.
    // Service packs " B" and " C" on 4.0 mean 95r2, and " A" on 4.10 means 98se.
    const CASE aCases[] = {
        {Record(0, 3, 1), 1, "Microsoft Windows 32-Bit"},
        {Record(1, 4, 0), 2, "Microsoft Windows 95"},
        {Record(1, 4, 0, " C"), 4, "Microsoft Windows 95r2"},
        {Record(1, 4, 0, " B"), 4, "Microsoft Windows 95r2"},
        {Record(1, 4, 10), 32, "Microsoft Windows 98"},
        {Record(1, 4, 10, " A"), 16, "Microsoft Windows 98se"},
        {Record(1, 4, 90), 64, "Microsoft Windows ME"},
        {Record(2, 4, 0), 8, "Microsoft Windows NT"},
        {Record(2, 5, 0), 128, "Microsoft Windows 2000"},
        {Record(2, 5, 1), 256, "Microsoft Windows XP"},
        {Record(2, 5, 2), 512, "Microsoft Windows Server 2003"},
        {Record(2, 5, 3), 0x7FFFFFFF, "Microsoft Windows"},
        {Record(2, 6, 0), 0, nullptr},
        {Record(1, 5, 0), 0, nullptr},
    };
    for (const CASE& c : aCases) {
        // The type pointer is null here, so only the returned version code is checked.
        const int nVer = G_DecideWinVersion(&c.rec, true, nullptr, nullptr);
        EXPECT_EQ(nVer, c.nVer) << c.rec.nPlatformId << " " << c.rec.nMajor << "." << c.rec.nMinor;
        const char* szText = G_GetWinVerText(nVer);
        // A null text is compared as "(null)", so std::string is never built from a null pointer.
        EXPECT_EQ(szText ? std::string(szText) : std::string("(null)"), c.szText ? c.szText : "(null)");
    }
}

TEST(SysInfoVersion, TypeTable) {
    struct CASE {
        PLAT_OS_VERSION_TYPE rec;
        int nType;
        const char* szText;
    };
    // Suite-mask bits refine the product type. On 5.2 with product 3, 0x80|0x2 gives Datacenter
    // (512) rather than Enterprise, and 0x400|0x10 gives Standard (64) rather than Web (128).
    const CASE aCases[] = {
        {Record(2, 4, 0, "", 1), 8, "Workstation 4.0"},
        {Record(2, 5, 1, "", 1), 1024, "Professional Edition"},
        {Record(2, 5, 1, "", 1, 0x200), 2048, "Home Edition"},
        {Record(2, 5, 2, "", 3, 0x80 | 0x2), 512, "Datacenter Edition"},
        {Record(2, 5, 2, "", 2, 0x2), 256, "Enterprise Edition"},
        {Record(2, 5, 2, "", 3, 0x400), 128, "Web Edition"},
        {Record(2, 5, 2, "", 3, 0x400 | 0x10), 64, "Standard Edition"},
        {Record(2, 5, 0, "", 3, 0x80), 32, "Datacenter Server"},
        {Record(2, 5, 0, "", 3, 0x2), 16, "Advanced Server"},
        {Record(2, 5, 0, "", 2), 1, "Server"},
        {Record(2, 4, 0, "", 3, 0x2), 4, "Enterprise Server 4.0"},
        {Record(2, 4, 0, "", 3), 2, "Server 4.0"},
        {Record(1, 4, 10, "", 1), 0, nullptr},  // the type is decided on the NT platform only
    };
    for (const CASE& c : aCases) {
        // nType starts at -1, so a type that is never written fails the check; the platform-1 case
        // expects 0, so the type is written there as well.
        int nType = -1;
        G_DecideWinVersion(&c.rec, true, nullptr, &nType);
        EXPECT_EQ(nType, c.nType) << c.rec.nMajor << "." << c.rec.nMinor << " product " << int(c.rec.nProductType);
        const char* szText = G_GetWinTypeText(nType);
        EXPECT_EQ(szText ? std::string(szText) : std::string("(null)"), c.szText ? c.szText : "(null)");
    }
    // Without the extended record the product-options text decides, without regard to case.
    const PLAT_OS_VERSION_TYPE rec = Record(2, 4, 0);
    const struct {
        const char* szOptions;
        int nType;
    } aOptions[] = {{"WINNT", 8}, {"lanmannt", 2}, {"ServerNT", 4}, {"other", 0}, {nullptr, 0}};
    for (const auto& o : aOptions) {
        int nType = -1;
        // The version stays 8 (NT) whatever the options text says. "WINNT" gives type 8,
        // "lanmannt" 2 and "ServerNT" 4, while any other text or null gives 0.
        EXPECT_EQ(G_DecideWinVersion(&rec, false, o.szOptions, &nType), 8);
        EXPECT_EQ(nType, o.nType) << (o.szOptions ? o.szOptions : "(null)");
    }
}
