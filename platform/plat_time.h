// Clock and local time of the platform.
#ifndef PLAT_TIME_H
#define PLAT_TIME_H

#include "core/vxc_api.h"

// Milliseconds of the system's monotonic clock (never goes back, unaffected by changes of the wall time).
VXC_API uint64_t G_PlatGetMonotonicMilliseconds();

// Formats the current local time with a strftime pattern in the C locale, whatever the process locale is.
// Returns the number of characters written; 0 with an empty text when the text does not fit (or nSize is
// below 1, when nothing is written).
VXC_API int G_PlatFormatLocalTime(const char* szPattern, char* szBuffer, int nSize);

#endif
