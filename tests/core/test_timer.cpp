#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <regex>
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

TEST(TimeFormat, PatternsInTheCLocale) {
    // Even under a user locale the texts are the C locale's (English names, AM/PM).
    std::string sOld = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "");
    vxtest::ScopedEnv tz("TZ", "UTC");

    const std::string sDay = "(Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday)";
    const std::string sMonth = "(January|February|March|April|May|June|July|August|September|October|November|"
                               "December)";
    const std::string sClock = "(0[1-9]|1[0-2]):[0-5][0-9]:[0-6][0-9]";
    struct Case {
        TIMEFORMAT_ENUM nFormat;
        std::string sPattern;
    };
    const Case aCases[] = {
        {TIMEFORMAT_TIME, sClock + " (AM|PM)"},
        {TIMEFORMAT_DATE_TIME, sDay + " " + sMonth + " [0-3][0-9], [0-9]{4} at " + sClock + " (AM|PM)"},
        {TIMEFORMAT_CLOCK, sClock},
        {TIMEFORMAT_CLOCK2, sClock},
        {TIMEFORMAT_DATE, "[01][0-9]/[0-3][0-9]/[0-9]{2}"},
        {TIMEFORMAT_SECOND, "[0-6][0-9]"},
        {TIMEFORMAT_MINUTE, "[0-5][0-9]"},
        {TIMEFORMAT_HOUR12, "(0[1-9]|1[0-2])"},
        {TIMEFORMAT_HOUR24, "([01][0-9]|2[0-3])"},
        {TIMEFORMAT_AMPM, "(AM|PM)"},
        {TIMEFORMAT_WEEKDAY_SHORT, "(Sun|Mon|Tue|Wed|Thu|Fri|Sat)"},
        {TIMEFORMAT_WEEKDAY, sDay},
        {TIMEFORMAT_DAY, "[0-3][0-9]"},
        {TIMEFORMAT_MONTH_SHORT, "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"},
        {TIMEFORMAT_MONTH, sMonth},
        {TIMEFORMAT_MONTH_NUMBER, "(0[1-9]|1[0-2])"},
        {TIMEFORMAT_YEAR, "[0-9]{4}"},
        {TIMEFORMAT_TIMEZONE, "UTC"},
    };
    for (const Case& c : aCases) {
        char sz[128];
        int n = -1;
        ASSERT_EQ(G_TimeFormat(c.nFormat, sz, sizeof(sz), &n), 1);
        EXPECT_EQ(n, static_cast<int>(strlen(sz)));
        EXPECT_TRUE(std::regex_match(sz, std::regex(c.sPattern))) << c.nFormat << ": " << sz;
    }
    setlocale(LC_ALL, sOld.c_str());
}
