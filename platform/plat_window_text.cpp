// Texts of the system (code page 1252) to and from the UTF-8 of GTK and SDL.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/plat_window_impl.h"

namespace {

// Code page 1252 in 0x80..0x9F (the rest of its upper half is Latin-1); the five unassigned bytes stand
// for the control characters of their own value, as the system's conversions treat them.
const uint16_t s_a1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void P_AppendUtf8(std::string* p, uint32_t c) {
    if (c < 0x80) {
        *p += static_cast<char>(c);
    } else if (c < 0x800) {
        *p += static_cast<char>(0xC0 | (c >> 6));
        *p += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p += static_cast<char>(0xE0 | (c >> 12));
        *p += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The code page 1252 byte of a character; '?' when it has none.
char P_To1252(uint32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<char>(c);
    for (uint32_t i = 0; i < 32; ++i)
        if (s_a1252[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string P_PlatToUtf8(const char* szText) {
    std::string s;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(szText ? szText : ""); *p; ++p)
        P_AppendUtf8(&s, *p >= 0x80 && *p < 0xA0 ? s_a1252[*p - 0x80] : *p);
    return s;
}

std::string P_PlatFromUtf8(const char* szText) {
    std::string s;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(szText ? szText : "");
    while (*p) {
        uint32_t c = *p;
        int nMore = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && c < 0xC0) {
            s += '?';
            ++p;
            continue;
        }
        c &= nMore == 3 ? 0x07 : nMore == 2 ? 0x0F : nMore == 1 ? 0x1F : 0x7F;
        ++p;
        for (int i = 0; i < nMore && (*p & 0xC0) == 0x80; ++i, ++p) c = (c << 6) | (*p & 0x3F);
        s += P_To1252(c);
    }
    return s;
}

int G_PlatTextFromUtf8(const char* szUtf8, char* szBuffer, int nSize) {
    if (!szBuffer || nSize < 1) return 0;
    const std::string s = P_PlatFromUtf8(szUtf8);
    const size_t n = std::min(s.size(), static_cast<size_t>(nSize) - 1);
    memcpy(szBuffer, s.data(), n);
    szBuffer[n] = '\0';
    return static_cast<int>(n);
}
