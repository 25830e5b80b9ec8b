// The library's clock: the timer service, the CTimer stopwatch and countdown, and local time texts.
//
// Every timer reads one monotonic clock. By default that is the platform's millisecond clock (the
// low-resolution path: ticks are milliseconds). A replacement clock can be installed for tests; given a
// frequency it stands for a high-resolution counter of that many ticks per second.
#ifndef VXC_TIMER_H
#define VXC_TIMER_H

#include "core/vxc_api.h"

// Pattern selector of G_TimeFormat (strftime directives, always in the C locale).
enum TIMEFORMAT_ENUM : int32_t {
    TIMEFORMAT_TIME = 0,            // "%I:%M:%S %p"
    TIMEFORMAT_DATE_TIME = 1,       // "%A %B %d, %Y at %I:%M:%S %p"
    TIMEFORMAT_CLOCK = 2,           // "%I:%M:%S"
    TIMEFORMAT_CLOCK2 = 3,          // "%I:%M:%S"
    TIMEFORMAT_DATE = 4,            // "%x"
    TIMEFORMAT_SECOND = 5,          // "%S"
    TIMEFORMAT_MINUTE = 6,          // "%M"
    TIMEFORMAT_HOUR12 = 7,          // "%I"
    TIMEFORMAT_HOUR24 = 8,          // "%H"
    TIMEFORMAT_AMPM = 9,            // "%p"
    TIMEFORMAT_WEEKDAY_SHORT = 10,  // "%a"
    TIMEFORMAT_WEEKDAY = 11,        // "%A"
    TIMEFORMAT_DAY = 12,            // "%d"
    TIMEFORMAT_MONTH_SHORT = 13,    // "%b"
    TIMEFORMAT_MONTH = 14,          // "%B"
    TIMEFORMAT_MONTH_NUMBER = 15,   // "%m"
    TIMEFORMAT_YEAR = 16,           // "%Y"
    TIMEFORMAT_TIMEZONE = 17,       // "%Z"
};

// Starts the service: 1 with a high-resolution counter, 12 when only the millisecond clock exists.
VXC_API int G_TimerInit();
// Ends the service's use of the clock; the started flag stays set.
VXC_API void G_TimerShutdown();
VXC_API bool G_TimerIsInit();
VXC_API bool G_TimerIsHiRes();
// The counter, or the millisecond clock.
VXC_API uint64_t G_TimerGetTicks();
// Counter / frequency * 1000 (truncated), or the millisecond clock.
VXC_API uint64_t G_TimerGetMilliseconds();
// Whole seconds.
VXC_API uint64_t G_TimerGetSeconds();

// A replacement clock, for tests that step time. nFrequency 0: the function gives milliseconds; otherwise it
// gives ticks of a high-resolution counter with that many ticks per second. A null function puts the
// platform's monotonic millisecond clock back.
typedef uint64_t (*TIMER_CLOCK_FUNC)();
VXC_API void G_TimerSetClock(TIMER_CLOCK_FUNC pfnClock, uint64_t nFrequency);

// Millisecond stopwatch and countdown. A timer made without a duration is not started: elapsed 0, expired.
class VXC_API CTimer {
public:
    CTimer();
    explicit CTimer(uint64_t nDuration);

    // Starts (again) now with a countdown of nDuration milliseconds; 0 means none (always expired).
    void Reset(uint64_t nDuration = 0);
    // Milliseconds since Reset (truncated); 0 when never started.
    uint64_t GetElapsedTime() const;
    // Seconds since Reset; 0.0 when never started.
    double GetElapsedTimeF() const;
    // Duration minus elapsed; 0 when never started, without a duration, or once it has passed.
    uint64_t GetRemainingTime() const;
    double GetRemainingTimeF() const;
    // True when never started, without a duration, or once the elapsed time has reached the duration.
    bool Expired() const;

private:
    uint64_t m_nStart;
    uint64_t m_nDuration;
    bool m_bStarted;
};

// Formats the current local time with the pattern of nFormat; stores the length written (0 when the text
// does not fit: the buffer then holds an empty text). 1; 3 for a null buffer or a size below 1; 0 for an
// unknown pattern.
VXC_API int G_TimeFormat(TIMEFORMAT_ENUM nFormat, char* szBuffer, int nSize, int* pLength);

#endif
