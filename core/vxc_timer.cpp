/*
 * Supplies one clock to the whole library and the CTimer stopwatch built on it. ReadClock gives
 * either the platform's millisecond count or the installed replacement's ticks; s_bHiRes, set by
 * G_TimerSetClock, says which, and every conversion branches on it. CTimer keeps a start reading
 * and a duration and computes elapsed and remaining time from fresh readings. G_TimeFormat picks a
 * strftime pattern by the enum value.
 */
#include "core/vxc_timer.h"

#include "platform/plat_time.h"

namespace {

// Set by G_TimerInit, which a CTimer constructor calls when it is still false.
bool s_bInit = false;
bool s_bHiRes = false;
uint64_t s_nFrequency = 0;         // ticks per second of the high-resolution counter
TIMER_CLOCK_FUNC s_pfnClock = nullptr;  // null: the platform's millisecond clock

uint64_t ReadClock() { return s_pfnClock ? s_pfnClock() : G_PlatGetMonotonicMilliseconds(); }

// Counter ticks to whole milliseconds, truncated, in exact integer steps (a double quotient can land a hair
// below a whole millisecond and lose it).
uint64_t TicksToMilliseconds(uint64_t nTicks) {
    // Splits whole seconds from the remainder so ticks × 1000 never forms for large counts.
    // Example: 10 ticks at 3 per second give 3 × 1000 + 1 × 1000 / 3 = 3333. Called only with
    // s_bHiRes set, so the frequency is non-zero.
    return nTicks / s_nFrequency * 1000u + nTicks % s_nFrequency * 1000u / s_nFrequency;
}

// Indexed directly by TIMEFORMAT_ENUM: the 18 entries follow its values 0 to 17.
const char* const s_aPatterns[] = {
    "%I:%M:%S %p", "%A %B %d, %Y at %I:%M:%S %p", "%I:%M:%S", "%I:%M:%S", "%x", "%S", "%M", "%I", "%H", "%p",
    "%a",          "%A",                          "%d",       "%b",       "%B", "%m", "%Y", "%Z",
};

}  // namespace

int G_TimerInit() {
    s_bInit = true;
    return s_bHiRes ? VXC_RESULT_OK : VXC_RESULT_NO_HIRES_TIMER;
}

void G_TimerShutdown() {
    // The millisecond clock needs no resolution request to be ended here; nothing else is held.
}

bool G_TimerIsInit() { return s_bInit; }
bool G_TimerIsHiRes() { return s_bHiRes; }

void G_TimerSetClock(TIMER_CLOCK_FUNC pfnClock, uint64_t nFrequency) {
    s_pfnClock = pfnClock;
    // A frequency without a function is dropped, so the platform clock is never read as a
    // high-resolution counter.
    s_nFrequency = pfnClock ? nFrequency : 0;
    s_bHiRes = s_nFrequency != 0;
}

uint64_t G_TimerGetTicks() { return ReadClock(); }

uint64_t G_TimerGetMilliseconds() {
    uint64_t nTicks = ReadClock();
    if (!s_bHiRes) return nTicks;
    return TicksToMilliseconds(nTicks);
}

uint64_t G_TimerGetSeconds() {
    uint64_t nTicks = ReadClock();
    return s_bHiRes ? nTicks / s_nFrequency : nTicks / 1000u;
}

CTimer::CTimer() : m_nStart(0), m_nDuration(0), m_bStarted(false) {
    if (!s_bInit) G_TimerInit();
}

CTimer::CTimer(uint64_t nDuration) : CTimer() { Reset(nDuration); }

void CTimer::Reset(uint64_t nDuration) {
    m_bStarted = true;
    m_nDuration = nDuration;
    m_nStart = ReadClock();
}

double CTimer::GetElapsedTimeF() const {
    if (!m_bStarted) return 0.0;
    uint64_t nNow = ReadClock();
    // A later reading below the start counts as no time passed instead of wrapping to a huge
    // unsigned value.
    uint64_t nDiff = nNow > m_nStart ? nNow - m_nStart : 0;  // a replaced clock may have been stepped back
    if (s_bHiRes) return static_cast<double>(nDiff) / static_cast<double>(s_nFrequency);
    return static_cast<double>(nDiff) * 0.001;
}

uint64_t CTimer::GetElapsedTime() const {
    if (!m_bStarted) return 0;
    uint64_t nNow = ReadClock();
    uint64_t nDiff = nNow > m_nStart ? nNow - m_nStart : 0;
    return s_bHiRes ? TicksToMilliseconds(nDiff) : nDiff;
}

uint64_t CTimer::GetRemainingTime() const {
    // Remaining time treats the duration as milliseconds on both clock paths.
    if (!m_bStarted || m_nDuration == 0) return 0;
    uint64_t nElapsed = GetElapsedTime();
    return nElapsed >= m_nDuration ? 0 : m_nDuration - nElapsed;
}

double CTimer::GetRemainingTimeF() const {
    if (!m_bStarted || m_nDuration == 0) return 0.0;
    double dRemaining = static_cast<double>(m_nDuration) * 0.001 - GetElapsedTimeF();
    return dRemaining > 0.0 ? dRemaining : 0.0;
}

bool CTimer::Expired() const {
    if (!m_bStarted || m_nDuration == 0) return true;
    return GetElapsedTime() >= m_nDuration;
}

int G_TimeFormat(TIMEFORMAT_ENUM nFormat, char* szBuffer, int nSize, int* pLength) {
    if (!szBuffer || nSize < 1) return VXC_RESULT_BAD_PARAMS;
    // The range check guards the array index below.
    if (nFormat < TIMEFORMAT_TIME || nFormat > TIMEFORMAT_TIMEZONE) return VXC_RESULT_FAILED;
    int nLen = G_PlatFormatLocalTime(s_aPatterns[nFormat], szBuffer, nSize);
    if (pLength) *pLength = nLen;
    return VXC_RESULT_OK;
}
