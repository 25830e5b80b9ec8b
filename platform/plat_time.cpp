#include "platform/plat_time.h"

#include <locale.h>
#include <time.h>

uint64_t G_PlatGetMonotonicMilliseconds() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

namespace {

// The C locale, made once; names of days and months and the AM/PM texts come from it.
locale_t CLocale() {
    static locale_t s_hLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_hLocale;
}

}  // namespace

int G_PlatFormatLocalTime(const char* szPattern, char* szBuffer, int nSize) {
    if (!szBuffer || nSize < 1) return 0;
    szBuffer[0] = '\0';
    if (!szPattern) return 0;
    time_t nNow = time(nullptr);
    struct tm tmLocal;
    tzset();  // follow a changed TZ, as the system's own local time does
    if (!localtime_r(&nNow, &tmLocal)) return 0;
    size_t nLen = 0;
    locale_t hLocale = CLocale();
    if (hLocale) nLen = strftime_l(szBuffer, static_cast<size_t>(nSize), szPattern, &tmLocal, hLocale);
    else nLen = strftime(szBuffer, static_cast<size_t>(nSize), szPattern, &tmLocal);
    if (nLen == 0) szBuffer[0] = '\0';
    return static_cast<int>(nLen);
}
