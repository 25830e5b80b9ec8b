#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "core/vxc_timer.h"
#include "tests/common/test_util.h"

namespace {

uint64_t s_nNow = 0;
uint64_t SteppedClock() { return s_nNow; }

// Installs a clock the test steps by hand: a millisecond clock, or a counter of the given frequency.
class SteppedTime : public ::testing::TestWithParam<uint64_t> {
protected:
    void SetUp() override {
        s_nNow = 5000 * (GetParam() ? GetParam() / 1000 : 1);  // time does not start at zero
        G_TimerSetClock(SteppedClock, GetParam());
        G_TimerInit();
    }
    void TearDown() override { G_TimerSetClock(nullptr, 0); }
    // Moves the clock on by a number of milliseconds.
    void Step(uint64_t nMs) { s_nNow += GetParam() ? nMs * GetParam() / 1000 : nMs; }
};

}  // namespace

TEST_P(SteppedTime, NeverStartedTimerIsExpired) {
    CTimer t;
    Step(1000);
    EXPECT_TRUE(t.Expired());
    EXPECT_EQ(t.GetElapsedTime(), 0u);
    EXPECT_EQ(t.GetElapsedTimeF(), 0.0);
    EXPECT_EQ(t.GetRemainingTime(), 0u);
    EXPECT_EQ(t.GetRemainingTimeF(), 0.0);
}

TEST_P(SteppedTime, CountdownOf1500) {
    CTimer t;
    t.Reset(1500);
    EXPECT_FALSE(t.Expired());
    EXPECT_EQ(t.GetRemainingTime(), 1500u);
    Step(1000);
    EXPECT_FALSE(t.Expired());
    EXPECT_EQ(t.GetElapsedTime(), 1000u);
    EXPECT_EQ(t.GetRemainingTime(), 500u);
    EXPECT_NEAR(t.GetRemainingTimeF(), 0.5, 1e-9);
    Step(499);
    EXPECT_FALSE(t.Expired());
    Step(1);
    EXPECT_TRUE(t.Expired());
    EXPECT_EQ(t.GetRemainingTime(), 0u);
    EXPECT_EQ(t.GetRemainingTimeF(), 0.0);
    Step(10000);
    EXPECT_TRUE(t.Expired());
    EXPECT_EQ(t.GetElapsedTime(), 11500u);
    EXPECT_NEAR(t.GetElapsedTimeF(), 11.5, 1e-9);

    CTimer copy(t);
    t.Reset(200);  // restarts now
    EXPECT_EQ(t.GetElapsedTime(), 0u);
    EXPECT_EQ(copy.GetElapsedTime(), 11500u);
}

TEST_P(SteppedTime, ZeroDurationCountsButIsAlwaysExpired) {
    CTimer t(0);
    Step(250);
    EXPECT_TRUE(t.Expired());
    EXPECT_EQ(t.GetElapsedTime(), 250u);
    EXPECT_NEAR(t.GetElapsedTimeF(), 0.25, 1e-9);
    EXPECT_EQ(t.GetRemainingTime(), 0u);

    CTimer c(100);
    EXPECT_FALSE(c.Expired());
    Step(100);
    EXPECT_TRUE(c.Expired());
}

TEST_P(SteppedTime, ServiceReadsTheClock) {
    EXPECT_TRUE(G_TimerIsInit());
    EXPECT_EQ(G_TimerIsHiRes(), GetParam() != 0);
    EXPECT_EQ(G_TimerGetTicks(), s_nNow);
    EXPECT_EQ(G_TimerGetMilliseconds(), 5000u);
    EXPECT_EQ(G_TimerGetSeconds(), 5u);
    Step(1999);
    EXPECT_EQ(G_TimerGetMilliseconds(), 6999u);
    EXPECT_EQ(G_TimerGetSeconds(), 6u);
}

TEST_P(SteppedTime, ClockSteppedBackGivesNoHugeElapsedTime) {
    CTimer t(100);
    s_nNow -= 10;
    EXPECT_EQ(t.GetElapsedTime(), 0u);
    EXPECT_FALSE(t.Expired());
}

// 0: the millisecond clock; 10 MHz: a high-resolution counter.
INSTANTIATE_TEST_SUITE_P(Clocks, SteppedTime, ::testing::Values(uint64_t{0}, uint64_t{10000000}));

TEST(Timer, RealClockIsMonotonicMilliseconds) {
    G_TimerSetClock(nullptr, 0);
    EXPECT_EQ(G_TimerInit(), 12);  // only the millisecond clock
    EXPECT_TRUE(G_TimerIsInit());
    EXPECT_FALSE(G_TimerIsHiRes());
    uint64_t a = G_TimerGetMilliseconds();
    uint64_t b = G_TimerGetMilliseconds();
    EXPECT_LE(a, b);
    G_TimerShutdown();
    EXPECT_TRUE(G_TimerIsInit());  // the started flag stays
}

TEST(TimeFormat, ArgumentsAndFit) {
    char sz[128];
    int n = -1;
    EXPECT_EQ(G_TimeFormat(static_cast<TIMEFORMAT_ENUM>(18), sz, sizeof(sz), &n), 0);
    EXPECT_EQ(G_TimeFormat(static_cast<TIMEFORMAT_ENUM>(-1), sz, sizeof(sz), &n), 0);
    EXPECT_EQ(G_TimeFormat(TIMEFORMAT_TIME, nullptr, 10, &n), 3);
    EXPECT_EQ(G_TimeFormat(TIMEFORMAT_TIME, sz, 0, &n), 3);

    sz[0] = 'x';
    EXPECT_EQ(G_TimeFormat(TIMEFORMAT_TIME, sz, 1, &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(sz, "");
    memset(sz, 'x', sizeof(sz));
    EXPECT_EQ(G_TimeFormat(TIMEFORMAT_DATE_TIME, sz, 10, &n), 1);  // does not fit: empty, never garbage
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(G_TimeFormat(TIMEFORMAT_YEAR, sz, 5, nullptr), 1);
    EXPECT_EQ(strlen(sz), 4u);
}

namespace {

// The clock the C library's time() reads while a test fixes it (0: the real one). The library formats
// "now"; this program's own time() takes the place of the C library's for it, so a test can format a
// moment whose every field is known.
std::atomic<time_t> s_nFixedTime{0};

class FixedTime {
public:
    explicit FixedTime(time_t nTime) { s_nFixedTime.store(nTime); }
    ~FixedTime() { s_nFixedTime.store(0); }
    FixedTime(const FixedTime&) = delete;
    FixedTime& operator=(const FixedTime&) = delete;
};

}  // namespace

extern "C" time_t time(time_t* pTime) noexcept {
    time_t nTime = s_nFixedTime.load();
    if (nTime == 0) {
        timespec now = {};
        clock_gettime(CLOCK_REALTIME, &now);
        nTime = now.tv_sec;
    }
    if (pTime) *pTime = nTime;
    return nTime;
}

TEST(TimeFormat, PatternsInTheCLocale) {
    // Even under a user locale the texts are the C locale's (English names, AM/PM).
    std::string sOld = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "");
    // Saturday, 28 November 2026, 21:47:39 UTC: every field differs from the others.
    const FixedTime fixed(1795902459);
    struct Case {
        TIMEFORMAT_ENUM nFormat;
        const char* szUtc;
        const char* szEast;  // three hours east of UTC: past midnight, the next day
    };
    const Case aCases[] = {
        {TIMEFORMAT_TIME, "09:47:39 PM", "12:47:39 AM"},
        {TIMEFORMAT_DATE_TIME, "Saturday November 28, 2026 at 09:47:39 PM", "Sunday November 29, 2026 at 12:47:39 AM"},
        {TIMEFORMAT_CLOCK, "09:47:39", "12:47:39"},
        {TIMEFORMAT_CLOCK2, "09:47:39", "12:47:39"},
        {TIMEFORMAT_DATE, "11/28/26", "11/29/26"},
        {TIMEFORMAT_SECOND, "39", "39"},
        {TIMEFORMAT_MINUTE, "47", "47"},
        {TIMEFORMAT_HOUR12, "09", "12"},
        {TIMEFORMAT_HOUR24, "21", "00"},
        {TIMEFORMAT_AMPM, "PM", "AM"},
        {TIMEFORMAT_WEEKDAY_SHORT, "Sat", "Sun"},
        {TIMEFORMAT_WEEKDAY, "Saturday", "Sunday"},
        {TIMEFORMAT_DAY, "28", "29"},
        {TIMEFORMAT_MONTH_SHORT, "Nov", "Nov"},
        {TIMEFORMAT_MONTH, "November", "November"},
        {TIMEFORMAT_MONTH_NUMBER, "11", "11"},
        {TIMEFORMAT_YEAR, "2026", "2026"},
        {TIMEFORMAT_TIMEZONE, "UTC", "EAS"},
    };
    for (const bool bEast : {false, true}) {
        vxtest::ScopedEnv tz("TZ", bEast ? "EAS-3" : "UTC");
        for (const Case& c : aCases) {
            char sz[128];
            int n = -1;
            ASSERT_EQ(G_TimeFormat(c.nFormat, sz, sizeof(sz), &n), 1);
            EXPECT_EQ(n, static_cast<int>(strlen(sz)));
            EXPECT_STREQ(sz, bEast ? c.szEast : c.szUtc) << c.nFormat;
        }
    }
    setlocale(LC_ALL, sOld.c_str());
}
