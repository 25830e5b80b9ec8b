/*
 * Converts between text and numbers and edits C strings in place, reporting through result codes;
 * many functions also have an overload that returns the value directly. Integer readers share
 * ScanInteger and then either wrap around or saturate. Floating readers scan the number themselves
 * and pass the span to std::from_chars. Writers build their text in a local buffer and hand it
 * over through Deliver, so a buffer that is too small ends up holding an empty string. Editing
 * functions work in the caller's buffer, where a negative length means the length is measured, and
 * the caller must provide room for any growth.
 */
#include "core/vxc_strfunc.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/vxc_memory.h"

namespace {

constexpr int RESULT_OK = VXC_RESULT_OK;
constexpr int RESULT_BAD_PARAMS = VXC_RESULT_BAD_PARAMS;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Any negative nLen means the text is measured with strlen.
int Measure(const char* szText, int nLen) { return nLen < 0 ? static_cast<int>(strlen(szText)) : nLen; }

// Leading white space, optional sign, then the decimal digits: the parts every integer reader shares.
struct DIGITS_TYPE {
    bool bNegative;
    const char* pDigits;  // first digit
    int nCount;           // number of digits
};

// Leading white space and the sign are skipped. nCount may be 0, and then pDigits points at the
// first non-digit.
DIGITS_TYPE ScanInteger(const char* szText) {
    DIGITS_TYPE d = {false, szText, 0};
    const char* p = szText;
    while (IsSpace(*p)) ++p;
    if (*p == '-' || *p == '+') {
        d.bNegative = (*p == '-');
        ++p;
    }
    d.pDigits = p;
    while (IsDigit(p[d.nCount])) ++d.nCount;
    return d;
}

// The integer with wrap-around arithmetic (no overflow check), as the classic text-to-int routines do.
uint64_t WrappingValue(const char* szText) {
    DIGITS_TYPE d = ScanInteger(szText);
    uint64_t nValue = 0;
    for (int i = 0; i < d.nCount; ++i) nValue = nValue * 10u + static_cast<uint64_t>(d.pDigits[i] - '0');
    return d.bNegative ? (0u - nValue) : nValue;
}

// The magnitude of the integer saturated at nLimit; bOverflow is set when it went beyond.
uint64_t SaturatedMagnitude(const DIGITS_TYPE& d, uint64_t nLimit, bool* pOverflow) {
    uint64_t nValue = 0;
    *pOverflow = false;
    for (int i = 0; i < d.nCount; ++i) {
        uint64_t nDigit = static_cast<uint64_t>(d.pDigits[i] - '0');
        // Checks before multiplying, so nValue * 10 + nDigit can never pass nLimit. With nLimit
        // 2147483647 and "2147483648", nValue 214748364 is not above (2147483647 - 8) / 10 =
        // 214748363 after integer division, so the check triggers and the result is nLimit.
        if (nValue > (nLimit - nDigit) / 10u) {
            *pOverflow = true;
            return nLimit;
        }
        nValue = nValue * 10u + nDigit;
    }
    return nValue;
}

// Unsigned reader in the manner of strtoul: clamps the magnitude, then a minus sign negates it.
uint64_t UnsignedValue(const char* szText, uint64_t nMax) {
    DIGITS_TYPE d = ScanInteger(szText);
    bool bOverflow = false;
    uint64_t nValue = SaturatedMagnitude(d, nMax, &bOverflow);
    // Overflow gives nMax even for negative text, so "-99999999999" read as 32 bits gives
    // 0xFFFFFFFF.
    if (bOverflow) return nMax;
    // Negation is done modulo nMax + 1; for example "-1" with nMax 0xFFFFFFFF gives 0xFFFFFFFF.
    if (d.bNegative) nValue = (0u - nValue) & nMax;
    return nValue;
}

// Double reader for decimal or exponent notation, locale-free: white space, sign, digits, point, digits,
// 'e' or 'E', signed exponent. A text without a number gives 0.
double ParseDouble(const char* szText) {
    const char* p = szText;
    while (IsSpace(*p)) ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+') {
        bNegative = (*p == '-');
        ++p;
    }
    // pStart comes after the sign, so from_chars reads only the magnitude, and the sign is applied
    // at the end.
    const char* pStart = p;
    int nIntDigits = 0, nFracDigits = 0, nLeadingZeros = 0;
    bool bNonZeroSeen = false;
    while (IsDigit(*p)) {
        if (*p != '0') bNonZeroSeen = true;
        // Counts integer digits from the first non-zero one, so "00123" counts 3. These counts
        // feed only the overflow and underflow decision below.
        if (bNonZeroSeen) ++nIntDigits;
        ++p;
    }
    bool bAnyDigit = p != pStart;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) {
            if (*p != '0') bNonZeroSeen = true;
            // Counts the zeros after the point only while no non-zero digit has been seen in
            // either part; "0.004" counts 2.
            if (!bNonZeroSeen) ++nLeadingZeros;
            ++nFracDigits;
            ++p;
        }
        bAnyDigit = bAnyDigit || nFracDigits > 0;
    }
    if (!bAnyDigit) return 0.0;
    long long nExponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool bExpNegative = false;
        if (*q == '-' || *q == '+') {
            bExpNegative = (*q == '-');
            ++q;
        }
        // An 'e' without digits is left unconsumed, so from_chars stops before it and "1.5e" reads
        // as 1.5.
        if (IsDigit(*q)) {
            while (IsDigit(*q)) {
                // Accumulation stops at 100000 to avoid overflow; any exponent that large is
                // already far outside the range of a double.
                if (nExponent < 100000) nExponent = nExponent * 10 + (*q - '0');
                ++q;
            }
            if (bExpNegative) nExponent = -nExponent;
            p = q;
        }
    }
    double dValue = 0.0;
    std::from_chars_result r = std::from_chars(pStart, p, dValue, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Decimal exponent of the leading digit decides between an overflow and an underflow.
        long long nScale = (nIntDigits > 0 ? nIntDigits - 1 : -(nLeadingZeros + 1)) + nExponent;
        dValue = nScale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
        dValue = 0.0;
    }
    return bNegative ? -dValue : dValue;
}

// Narrows a double to a float the way the processor does, without an out-of-range conversion.
float NarrowToFloat(double dValue) {
    const double dMax = static_cast<double>(std::numeric_limits<float>::max());
    // Values from FLT_MAX plus half a unit in the last place up round to infinity.
    const double dInfinityFrom = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::isnan(dValue)) return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(dValue) > dMax) {
        // Between FLT_MAX and the threshold the value rounds down to FLT_MAX, as round-to-nearest
        // would.
        float fMagnitude = std::fabs(dValue) >= dInfinityFrom ? std::numeric_limits<float>::infinity()
                                                               : std::numeric_limits<float>::max();
        return dValue < 0 ? -fMagnitude : fMagnitude;
    }
    return static_cast<float>(dValue);
}

// Copies a finished text into the caller's buffer when it fits; otherwise leaves an empty text and gives 3.
int Deliver(const char* szText, size_t nLen, char* szBuffer, int nSize) {
    // Needs room for the terminator: a text of 3 characters needs nSize of at least 4. Callers
    // check nSize >= 1 beforehand, so writing szBuffer[0] is in range.
    if (nLen + 1 > static_cast<size_t>(nSize)) {
        szBuffer[0] = '\0';
        return RESULT_BAD_PARAMS;
    }
    memcpy(szBuffer, szText, nLen);
    szBuffer[nLen] = '\0';
    return RESULT_OK;
}

// Unsigned magnitude in a radix, lower-case letters; returns the length written into szOut (room for 65).
size_t WriteUnsigned(uint64_t nValue, int nRadix, char* szOut) {
    char aDigits[65];
    size_t n = 0;
    // A do-while, so zero still writes "0". Digits come out least significant first and are
    // reversed into szOut; radix 2 of a 64-bit value writes 64 characters.
    do {
        unsigned nDigit = static_cast<unsigned>(nValue % static_cast<uint64_t>(nRadix));
        aDigits[n++] = static_cast<char>(nDigit < 10 ? '0' + nDigit : 'a' + (nDigit - 10));
        nValue /= static_cast<uint64_t>(nRadix);
    } while (nValue != 0);
    for (size_t i = 0; i < n; ++i) szOut[i] = aDigits[n - 1 - i];
    return n;
}

// Integer to text: radix 10 writes a minus sign; other radixes write the two's complement of 32 bits (of 64
// bits for the 64-bit types). Narrower signed values are widened with their sign first.
template <typename T>
int IntegerToStr(const T* pValue, char* szBuffer, int nSize, int nRadix, int nMinSize) {
    // nMinSize is the room radix 10 needs. Longer texts in other radixes, such as 33 characters
    // for a 32-bit value in radix 2 against a minimum of 12, are refused by Deliver with an empty
    // buffer.
    if (!pValue || !szBuffer || nSize < nMinSize || nRadix < 2 || nRadix > 36) return RESULT_BAD_PARAMS;
    char szText[80];
    size_t nLen = 0;
    uint64_t nMagnitude = static_cast<uint64_t>(*pValue);
    if constexpr (std::is_signed_v<T>) {
        const int64_t nValue = *pValue;
        if (nRadix == 10 && nValue < 0) {
            szText[nLen++] = '-';
            // Negating in uint64_t also handles the most negative int64_t, which gives
            // 9223372036854775808.
            nMagnitude = 0u - static_cast<uint64_t>(nValue);
        } else if (sizeof(T) < sizeof(int64_t)) {
            // Keeps the 32-bit two's complement of a widened narrow value: an int8_t of -1 in
            // radix 16 gives "ffffffff", not "ff".
            nMagnitude &= 0xFFFFFFFFu;
        }
    }
    nLen += WriteUnsigned(nMagnitude, nRadix, szText + nLen);
    return Deliver(szText, nLen, szBuffer, nSize);
}

// Shared frame of the text-to-value readers.
template <typename T, typename CONVERT>
int StoreValue(const char* szText, T* pValue, CONVERT convert) {
    if (!szText || !pValue) return RESULT_BAD_PARAMS;
    *pValue = convert(szText);
    return RESULT_OK;
}

// Text of infinities and NaN for the two floating conversions.
bool SpecialFloatText(double dValue, char* szText, size_t* pLen) {
    const char* szSpecial = nullptr;
    if (std::isnan(dValue)) szSpecial = "nan";
    else if (std::isinf(dValue)) szSpecial = dValue < 0 ? "-inf" : "inf";
    if (!szSpecial) return false;
    *pLen = strlen(szSpecial);
    memcpy(szText, szSpecial, *pLen);
    return true;
}

// Drops trailing zeros after a point; the point stays, and with bKeepOne so does the digit right after it.
size_t DropTrailingZeros(char* szText, size_t nBegin, size_t nEnd, bool bKeepOne) {
    // Only the span [nBegin, nEnd) is searched for the point; without a point nothing is dropped,
    // so "100" stays as it is.
    const char* pPoint = static_cast<const char*>(memchr(szText + nBegin, '.', nEnd - nBegin));
    if (!pPoint) return nEnd;
    size_t nPoint = static_cast<size_t>(pPoint - szText);
    // With bKeepOne, "2.000" becomes "2.0"; without it, "2.000" becomes "2.".
    size_t nKeep = bKeepOne ? nPoint + 2 : nPoint + 1;
    while (nEnd > nKeep && szText[nEnd - 1] == '0') --nEnd;
    return nEnd;
}

// Forward search with measured lengths; -1 when there is no occurrence.
int FindForward(const char* szText, const char* szFind, int nStart, int nLen, int nFindLen) {
    if (nStart < 0) nStart = 0;
    // An empty szFind matches at nStart whenever nStart <= nLen.
    if (nLen < nFindLen || nStart > nLen) return -1;
    for (int nPos = nStart; nPos <= nLen - nFindLen; ++nPos) {
        int k = 0;
        while (szFind[k] != '\0' && szText[nPos + k] == szFind[k]) ++k;
        if (szFind[k] == '\0') return nPos;
    }
    return -1;
}

// nStart is the last index at which a match may end; -1 or anything past nLen means the end of the
// text. For "abcabc" and "bc" with -1, the scan starts at 6 and returns 4.
int FindBackward(const char* szText, const char* szFind, int nStart, int nLen, int nFindLen) {
    if (nLen < nFindLen || nStart < -1) return -1;
    if (nStart == -1 || nStart > nLen) nStart = nLen;
    if (nFindLen == 0) return nStart;
    for (int nEnd = nStart; nEnd >= nFindLen - 1; --nEnd) {
        int k = 0;
        while (k < nFindLen && szText[nEnd - k] == szFind[nFindLen - 1 - k]) ++k;
        if (k == nFindLen) return nEnd - nFindLen + 1;
    }
    return -1;
}

// Only '*' is special. A star consumes at least one character and then stops at the first
// character equal to the one after the star; it does not try later positions. A trailing star
// matches any non-empty rest of the text.
bool WildMatch(const char* szText, const char* szPattern) {
    const char* t = szText;
    const char* p = szPattern;
    for (;;) {
        // Literal mode.
        if (*p == '*') {
            ++p;
            // Wild mode: the star takes at least the current character.
            for (;;) {
                if (*t == '\0') return false;
                ++t;
                // Reaching the end of both at once is a match; this is what lets a trailing star
                // succeed.
                if (*t == '\0' && *p == '\0') return true;
                if (*t == '\0') return false;
                if (*t == *p) break;
            }
            // The character after the star matched: step past both and go on literally.
            ++t;
            ++p;
            if (*t == '\0' && *p == '\0') return true;
            continue;
        }
        if (*p == '\0') return *t == '\0';
        if (*t != *p) return false;
        ++t;
        ++p;
        if (*t == '\0' && *p == '\0') return true;
    }
}

}  // namespace

// ---- Text to value.

int G_StrToSChar(const char* szText, int8_t* pValue) {
    // The result is masked to 7 bits after wrapping.
    return StoreValue(szText, pValue, [](const char* sz) { return static_cast<int8_t>(WrappingValue(sz) & 0x7Fu); });
}

int G_StrToUChar(const char* szText, uint8_t* pValue) {
    return StoreValue(szText, pValue, [](const char* sz) { return static_cast<uint8_t>(WrappingValue(sz) & 0xFFu); });
}

int G_StrToSShort(const char* szText, int16_t* pValue) {
    return StoreValue(szText, pValue,
                      [](const char* sz) { return static_cast<int16_t>(WrappingValue(sz) & 0x7FFFu); });
}

int G_StrToUShort(const char* szText, uint16_t* pValue) {
    return StoreValue(szText, pValue,
                      [](const char* sz) { return static_cast<uint16_t>(WrappingValue(sz) & 0xFFFFu); });
}

int G_StrToSInt(const char* szText, int32_t* pValue) {
    return StoreValue(szText, pValue,
                      [](const char* sz) { return static_cast<int32_t>(static_cast<uint32_t>(WrappingValue(sz))); });
}

int G_StrToSLong(const char* szText, int32_t* pValue) {
    return StoreValue(szText, pValue, [](const char* sz) {
        DIGITS_TYPE d = ScanInteger(sz);
        bool bOverflow = false;
        uint64_t nMagnitude = SaturatedMagnitude(d, d.bNegative ? 2147483648u : 2147483647u, &bOverflow);
        const int64_t nValue = static_cast<int64_t>(nMagnitude);
        // Magnitudes are saturated at 2147483648 for negatives and 2147483647 otherwise, so
        // "-99999999999" gives INT32_MIN and "99999999999" gives INT32_MAX.
        return static_cast<int32_t>(d.bNegative ? -nValue : nValue);
    });
}

int G_StrToUInt(const char* szText, uint32_t* pValue) {
    // Saturates at 0xFFFFFFFF; a minus sign wraps modulo 2^32, as strtoul does.
    return StoreValue(szText, pValue, [](const char* sz) { return static_cast<uint32_t>(UnsignedValue(sz, 0xFFFFFFFFu)); });
}

int G_StrToULong(const char* szText, uint32_t* pValue) { return G_StrToUInt(szText, pValue); }

int G_StrToSInt64(const char* szText, int64_t* pValue) {
    // Wraps around modulo 2^64 rather than saturating, unlike G_StrToUInt64.
    return StoreValue(szText, pValue, [](const char* sz) { return static_cast<int64_t>(WrappingValue(sz)); });
}

int G_StrToUInt64(const char* szText, uint64_t* pValue) {
    return StoreValue(szText, pValue,
                      [](const char* sz) { return UnsignedValue(sz, std::numeric_limits<uint64_t>::max()); });
}

int G_StrToFloat(const char* szText, float* pValue) {
    // Parsed as a double first, so "1e39" gives infinity and values just above FLT_MAX round to
    // FLT_MAX.
    return StoreValue(szText, pValue, [](const char* sz) { return NarrowToFloat(ParseDouble(sz)); });
}

int G_StrToDouble(const char* szText, double* pValue) { return StoreValue(szText, pValue, ParseDouble); }

int G_StrToBool(const char* szText, bool* pValue) {
    // Exact and case-sensitive: only "1" and "true" give true, and " true" or "TRUE" give false.
    return StoreValue(szText, pValue, [](const char* sz) { return strcmp(sz, "1") == 0 || strcmp(sz, "true") == 0; });
}

// ---- Value to text (minimum sizes cover radix 10).

int G_SCharToStr(const int8_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 4);
}
int G_UCharToStr(const uint8_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 4);
}
int G_SShortToStr(const int16_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 7);
}
int G_UShortToStr(const uint16_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 7);
}
int G_SIntToStr(const int32_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 12);
}
int G_UIntToStr(const uint32_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 12);
}
int G_ULongToStr(const uint32_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 12);
}
int G_SLongToStr(const int32_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 12);
}
int G_SInt64ToStr(const int64_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 32);
}
int G_UInt64ToStr(const uint64_t* pValue, char* szBuffer, int nSize, int nRadix) {
    return IntegerToStr(pValue, szBuffer, nSize, nRadix, 32);
}

int G_PtrToStr(const void* const* ppValue, char* szBuffer, int nSize, int nRadix) {
    if (!ppValue) return RESULT_BAD_PARAMS;
    // Widened to int64_t, so non-decimal radixes write all 64 bits of the address and radix 10
    // writes a signed number.
    const int64_t nAddress = static_cast<int64_t>(reinterpret_cast<uintptr_t>(*ppValue));
    return IntegerToStr(&nAddress, szBuffer, nSize, nRadix, 12);
}

int G_FloatToStr(const float* pValue, char* szBuffer, int nSize, int nDecimals) {
    if (!pValue || !szBuffer || nSize < 26) return RESULT_BAD_PARAMS;
    if (nDecimals < 0) nDecimals = 0;
    if (nDecimals > 255) nDecimals = 255;
    const double dValue = static_cast<double>(*pValue);
    char szText[400];
    size_t nLen = 0;
    // Both +0 and -0 compare equal to 0.0 and give "0.0".
    if (dValue == 0.0) return Deliver("0.0", 3, szBuffer, nSize);
    if (SpecialFloatText(dValue, szText, &nLen)) return Deliver(szText, nLen, szBuffer, nSize);

    // 15 significant digits, rounded, and the exponent e with value = 0.d1d2... * 10^e.
    char szSci[64];
    // Precision 14 yields 15 significant digits in the form d.dddddddddddddde±XX.
    std::to_chars_result r = std::to_chars(szSci, szSci + sizeof(szSci), std::fabs(dValue),
                                           std::chars_format::scientific, 14);
    *r.ptr = '\0';
    char aDigits[15];
    aDigits[0] = szSci[0];
    // Skips the point at szSci[1] to collect the 15 digits contiguously.
    memcpy(aDigits + 1, szSci + 2, 14);
    const char* pExp = strchr(szSci, 'e');
    int nExp10 = 0;
    // The '+' is skipped because from_chars does not accept a leading plus sign.
    std::from_chars(pExp + (pExp[1] == '+' ? 2 : 1), r.ptr, nExp10);
    // Moves the point before the first digit. For 123.456f, the scientific exponent 2 gives e = 3;
    // for 0.00123, -3 gives e = -2, written as "0." followed by two zeros and then the digits.
    const int e = nExp10 + 1;

    if (dValue < 0) szText[nLen++] = '-';
    if (e <= 0) {
        szText[nLen++] = '0';
        szText[nLen++] = '.';
        for (int i = 0; i < -e; ++i) szText[nLen++] = '0';
        int nTake = nDecimals < 15 ? nDecimals : 15;
        // Digits are truncated, not rounded, to nDecimals, and they count from the first
        // significant digit. For 0.00123 with 2 decimals the output is "0.0012".
        for (int i = 0; i < nTake; ++i) szText[nLen++] = aDigits[i];
    } else if (e <= 14) {
        for (int i = 0; i < e; ++i) szText[nLen++] = aDigits[i];
        szText[nLen++] = '.';
        // For 123.456f with 2 decimals this writes "123.45". Digits beyond the 15th are never
        // written, whatever nDecimals is.
        for (int i = e; i < 15 && i - e < nDecimals; ++i) szText[nLen++] = aDigits[i];
    } else {
        for (int i = 0; i < 15; ++i) szText[nLen++] = aDigits[i];
        // For e > 14, zeros fill out the integer part and no point is written, so 1e20 gives
        // "100000000000000000000".
        for (int i = 15; i < e; ++i) szText[nLen++] = '0';
    }
    // Keeps at least one digit after the point, so "123.000" becomes "123.0".
    nLen = DropTrailingZeros(szText, 0, nLen, true);
    return Deliver(szText, nLen, szBuffer, nSize);
}

int G_DoubleToStr(const double* pValue, char* szBuffer, int nSize, int nDigits) {
    if (!pValue || !szBuffer || nSize < 26) return RESULT_BAD_PARAMS;
    if (nDigits < 1) nDigits = 1;
    if (nDigits > 255) nDigits = 255;
    const double dValue = *pValue;
    char szText[700];
    size_t nLen = 0;
    // Both zeros give "0".
    if (dValue == 0.0) return Deliver("0", 1, szBuffer, nSize);
    if (SpecialFloatText(dValue, szText, &nLen)) return Deliver(szText, nLen, szBuffer, nSize);

    // The exponent after rounding to the significant digits.
    std::to_chars_result r =
        std::to_chars(szText, szText + sizeof(szText), dValue, std::chars_format::scientific, nDigits - 1);
    const char* pExp = static_cast<const char*>(memchr(szText, 'e', static_cast<size_t>(r.ptr - szText)));
    int x = 0;
    // x is the decimal exponent after rounding to nDigits significant digits, so 9.9999999 with 6
    // digits rounds to 1.00000e+01, giving x = 1.
    std::from_chars(pExp + (pExp[1] == '+' ? 2 : 1), r.ptr, x);

    // Fixed form is used for exponents from -1 to nDigits - 1. With nDigits 6, 2.0 is written in
    // fixed form with 5 decimals, "2.00000", and trimmed to "2."; 123456.7 uses 0 decimals, giving
    // "123457" with no point.
    if (x >= -1 && x <= nDigits - 1) {
        r = std::to_chars(szText, szText + sizeof(szText), dValue, std::chars_format::fixed, nDigits - x - 1);
        nLen = DropTrailingZeros(szText, 0, static_cast<size_t>(r.ptr - szText), false);
        return Deliver(szText, nLen, szBuffer, nSize);
    }
    // Exponent form: the mantissa with its point always written, then e, sign and three or more digits.
    size_t nMantissa = static_cast<size_t>(pExp - szText);
    // Forces a point into the mantissa, so 1e20 with 1 digit yields "1." before the exponent.
    if (!memchr(szText, '.', nMantissa)) szText[nMantissa++] = '.';
    nLen = DropTrailingZeros(szText, 0, nMantissa, false);
    szText[nLen++] = 'e';
    szText[nLen++] = x < 0 ? '-' : '+';
    int nAbs = x < 0 ? -x : x;
    char szExp[16];
    std::to_chars_result re = std::to_chars(szExp, szExp + sizeof(szExp), nAbs);
    size_t nExpLen = static_cast<size_t>(re.ptr - szExp);
    // Pads the exponent to at least three digits: 1.5e-7 with 6 digits becomes "1.5e-007".
    for (size_t i = nExpLen; i < 3; ++i) szText[nLen++] = '0';
    memcpy(szText + nLen, szExp, nExpLen);
    nLen += nExpLen;
    return Deliver(szText, nLen, szBuffer, nSize);
}

int G_BoolToStr(const bool* pValue, char* szBuffer, int nSize, bool bAsText) {
    if (!pValue || !szBuffer || nSize < (bAsText ? 6 : 2)) return RESULT_BAD_PARAMS;
    const char* szText = bAsText ? (*pValue ? "true" : "false") : (*pValue ? "1" : "0");
    return Deliver(szText, strlen(szText), szBuffer, nSize);
}

// ---- String functions.

int G_StrLen(const char* szText, int* pLength) {
    if (!szText || !pLength) return RESULT_BAD_PARAMS;
    *pLength = static_cast<int>(strlen(szText));
    return RESULT_OK;
}

// A null pointer gives 0 instead of an error.
int G_StrLen(const char* szText) { return szText ? static_cast<int>(strlen(szText)) : 0; }

int G_StrCmp(const char* szA, const char* szB, bool* pEqual) {
    if (!szA || !szB || !pEqual) return RESULT_BAD_PARAMS;
    *pEqual = strcmp(szA, szB) == 0;
    return RESULT_OK;
}

// False whenever either pointer is null, even when both are.
bool G_StrCmp(const char* szA, const char* szB) { return szA && szB && strcmp(szA, szB) == 0; }

int G_StrCmpWild(const char* szText, const char* szPattern, bool* pMatch) {
    if (!szText || !szPattern || !pMatch) return RESULT_BAD_PARAMS;
    *pMatch = WildMatch(szText, szPattern);
    return RESULT_OK;
}

bool G_StrCmpWild(const char* szText, const char* szPattern) {
    return szText && szPattern && WildMatch(szText, szPattern);
}

int G_StrCopy(const char* szSource, char* szDest, int nMax) {
    if (!szSource || !szDest) return RESULT_BAD_PARAMS;
    int n = 0;
    // Copies at most nMax characters and then writes the terminator at index n, so szDest needs
    // nMax + 1 bytes. A negative nMax copies nothing and writes an empty string.
    while (n < nMax && szSource[n] != '\0') {
        szDest[n] = szSource[n];
        ++n;
    }
    szDest[n] = '\0';
    return RESULT_OK;
}

int G_StrCat(char* szDest, const char* szSource) {
    if (!szDest || !szSource) return RESULT_BAD_PARAMS;
    // szDest must have room for both texts and the terminator; nothing is checked.
    memmove(szDest + strlen(szDest), szSource, strlen(szSource) + 1);
    return RESULT_OK;
}

int G_StrCatNum(char* szDest, const char* szSource, int nCount) {
    if (!szDest || !szSource || nCount < 1) return RESULT_BAD_PARAMS;
    char* pEnd = szDest + strlen(szDest);
    int n = 0;
    // Appends at most nCount characters and then a terminator, so room for nCount + 1 more bytes
    // is needed.
    while (n < nCount && szSource[n] != '\0') {
        pEnd[n] = szSource[n];
        ++n;
    }
    pEnd[n] = '\0';
    return RESULT_OK;
}

int G_StrInsert(char* szText, const char* szInsert, int nPos, int nTextLen, int nInsertLen) {
    if (!szText || !szInsert) return RESULT_BAD_PARAMS;
    nTextLen = Measure(szText, nTextLen);
    nInsertLen = Measure(szInsert, nInsertLen);
    if (nPos < 0) nPos = 0;
    // Out-of-range positions are clamped to the start or the end. The buffer needs nTextLen +
    // nInsertLen + 1 bytes.
    if (nPos > nTextLen) nPos = nTextLen;
    if (nInsertLen == 0) return RESULT_OK;
    // The tail, including its terminator, is moved first, so the insertion does not overwrite it.
    memmove(szText + nPos + nInsertLen, szText + nPos, static_cast<size_t>(nTextLen - nPos) + 1);
    memcpy(szText + nPos, szInsert, static_cast<size_t>(nInsertLen));
    return RESULT_OK;
}

int G_StrAdvance(char* szText, int nPos, int nCount, char cFill, int nTextLen) {
    if (!szText) return RESULT_BAD_PARAMS;
    nTextLen = Measure(szText, nTextLen);
    if (nPos < 0) nPos = 0;
    // Unlike G_StrInsert, a position past the end is not clamped: nothing is done and the result
    // is still RESULT_OK.
    if (nCount <= 0 || nPos > nTextLen) return RESULT_OK;
    memmove(szText + nPos + nCount, szText + nPos, static_cast<size_t>(nTextLen - nPos) + 1);
    memset(szText + nPos, cFill, static_cast<size_t>(nCount));
    return RESULT_OK;
}

int G_StrCut(char* szText, int nCount, int* pNewLength, int nTextLen) {
    if (!szText) {
        if (pNewLength) *pNewLength = 0;
        return RESULT_BAD_PARAMS;
    }
    nTextLen = Measure(szText, nTextLen);
    if (nCount > 0) {
        // Removes characters from the front; cutting as many as the text holds, or more, leaves it
        // empty.
        if (nCount >= nTextLen) {
            szText[0] = '\0';
            nTextLen = 0;
        } else {
            memmove(szText, szText + nCount, static_cast<size_t>(nTextLen - nCount) + 1);
            nTextLen -= nCount;
        }
    }
    if (pNewLength) *pNewLength = nTextLen;
    return RESULT_OK;
}

int G_StrTrim(char* szText, const char* szChars, int* pNewLength, int nTextLen, int nCharsLen) {
    if (!szText || !szChars) {
        if (pNewLength) *pNewLength = 0;
        return RESULT_BAD_PARAMS;
    }
    nTextLen = Measure(szText, nTextLen);
    nCharsLen = Measure(szChars, nCharsLen);
    // The set is searched with its measured length, so its characters are compared by value only.
    auto InSet = [&](char c) { return memchr(szChars, c, static_cast<size_t>(nCharsLen)) != nullptr; };
    int nLead = 0;
    while (nLead < nTextLen && InSet(szText[nLead])) ++nLead;
    int nEnd = nTextLen;
    while (nEnd > nLead && InSet(szText[nEnd - 1])) --nEnd;
    int nNewLen = nEnd - nLead;
    // Copies just the kept characters; the terminator is written separately below.
    if (nLead > 0) memmove(szText, szText + nLead, static_cast<size_t>(nNewLen));
    szText[nNewLen] = '\0';
    if (pNewLength) *pNewLength = nNewLen;
    return RESULT_OK;
}

int G_StrFind(const char* szText, const char* szFind, int nStart, int* pPos, int nTextLen, int nFindLen) {
    // *pPos is set to -1 before the checks, so it reads -1 on a parameter failure too.
    if (pPos) *pPos = -1;
    if (!szText || !szFind || !pPos) return RESULT_BAD_PARAMS;
    *pPos = FindForward(szText, szFind, nStart, Measure(szText, nTextLen), Measure(szFind, nFindLen));
    return RESULT_OK;
}

int G_StrFind(const char* szText, const char* szFind, int nStart, int nTextLen, int nFindLen) {
    if (!szText || !szFind) return -1;
    return FindForward(szText, szFind, nStart, Measure(szText, nTextLen), Measure(szFind, nFindLen));
}

int G_StrFindRev(const char* szText, const char* szFind, int nStart, int* pPos, int nTextLen, int nFindLen) {
    if (pPos) *pPos = -1;
    if (!szText || !szFind || !pPos) return RESULT_BAD_PARAMS;
    *pPos = FindBackward(szText, szFind, nStart, Measure(szText, nTextLen), Measure(szFind, nFindLen));
    return RESULT_OK;
}

int G_StrFindRev(const char* szText, const char* szFind, int nStart, int nTextLen, int nFindLen) {
    if (!szText || !szFind) return -1;
    return FindBackward(szText, szFind, nStart, Measure(szText, nTextLen), Measure(szFind, nFindLen));
}

int G_StrReplace(char* szText, const char* szFind, const char* szReplace, int nStart, int* pNewLength,
                 int nTextLen, int nFindLen, int nReplaceLen) {
    if (!szText || !szFind || !szReplace) return RESULT_BAD_PARAMS;
    nTextLen = Measure(szText, nTextLen);
    nFindLen = Measure(szFind, nFindLen);
    nReplaceLen = Measure(szReplace, nReplaceLen);
    if (nStart < 0) nStart = 0;
    // An empty find would occur everywhere: nothing to replace.
    int nPos = nFindLen > 0 ? FindForward(szText, szFind, nStart, nTextLen, nFindLen) : -1;
    if (nPos < 0) {
        if (pNewLength) *pNewLength = nTextLen;
        return RESULT_OK;
    }
    // A working copy is made so that matches are searched in the original text while the result is
    // rebuilt in place. Text inserted by a replacement is therefore never matched again. On
    // allocation failure the text is unchanged and *pNewLength is not set.
    char* szCopy = static_cast<char*>(G_GetMemoryManager()->Alloc(static_cast<uint32_t>(nTextLen) + 1));
    if (!szCopy) return VXC_RESULT_OUT_OF_MEMORY;
    memcpy(szCopy, szText, static_cast<size_t>(nTextLen));
    szCopy[nTextLen] = '\0';

    int nOut = nPos;
    // For "aXbXc" with X replaced by YY: "YY" is written at 1, "b" is copied from the copy, "YY"
    // is written again, and then "c", giving "aYYbYYc". The buffer must hold the longer result.
    while (nPos >= 0) {
        memcpy(szText + nOut, szReplace, static_cast<size_t>(nReplaceLen));
        nOut += nReplaceLen;
        int nFrom = nPos + nFindLen;
        nPos = FindForward(szCopy, szFind, nFrom, nTextLen, nFindLen);
        int nRunEnd = nPos >= 0 ? nPos : nTextLen;
        // memmove rather than memcpy, because a shrinking replacement can make the source and
        // destination regions overlap.
        memmove(szText + nOut, szCopy + nFrom, static_cast<size_t>(nRunEnd - nFrom));
        nOut += nRunEnd - nFrom;
    }
    szText[nOut] = '\0';
    G_GetMemoryManager()->Free(szCopy);
    if (pNewLength) *pNewLength = nOut;
    return RESULT_OK;
}

int G_StrPrint(char* szDest, const char* szText, int nCount) {
    if (!szDest || !szText || nCount == 0) return RESULT_BAD_PARAMS;
    size_t nLen = strlen(szText);
    size_t nOut = 0;
    // Writes szText nCount times; a negative nCount writes an empty string. szDest must hold
    // nCount copies plus a terminator.
    for (int i = 0; i < nCount; ++i) {
        memmove(szDest + nOut, szText, nLen);
        nOut += nLen;
    }
    szDest[nOut] = '\0';
    return RESULT_OK;
}

int G_StrLower(char* szText) {
    if (!szText) return RESULT_BAD_PARAMS;
    for (char* p = szText; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return RESULT_OK;
}

int G_StrUpper(char* szText) {
    if (!szText) return RESULT_BAD_PARAMS;
    for (char* p = szText; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return RESULT_OK;
}

namespace {
template <typename PRED>
int AllChars(const char* szText, bool* pResult, PRED pred) {
    if (pResult) *pResult = false;
    // An empty text is a parameter error and leaves the result false. Otherwise the loop stops at
    // the first character that fails, with RESULT_OK and a false result.
    if (!szText || !*szText || !pResult) return RESULT_BAD_PARAMS;
    for (const char* p = szText; *p; ++p)
        if (!pred(*p)) return RESULT_OK;
    *pResult = true;
    return RESULT_OK;
}
}  // namespace

int G_StrIsAlpha(const char* szText, bool* pResult) { return AllChars(szText, pResult, IsAlpha); }

bool G_StrIsAlpha(const char* szText) {
    bool bResult = false;
    AllChars(szText, &bResult, IsAlpha);
    return bResult;
}

int G_StrIsDigit(const char* szText, bool* pResult) { return AllChars(szText, pResult, IsDigit); }

bool G_StrIsDigit(const char* szText) {
    bool bResult = false;
    AllChars(szText, &bResult, IsDigit);
    return bResult;
}

int G_StrValueType(const char* szText, VALUE_TYPE_ENUM* pType) {
    if (pType) *pType = VALUE_TYPE_NONE;
    if (!szText || !pType) return RESULT_BAD_PARAMS;
    if (!*szText) return RESULT_OK;
    const char* p = szText;
    if (*p == '-') ++p;
    int nPoints = 0;
    // After an optional '-', a run of digits and points is skipped. The kind is then chosen by the
    // number of points and by what remains after the run.
    while (IsDigit(*p) || *p == '.') {
        if (*p == '.') ++nPoints;
        ++p;
    }
    if (*p == '\0' && nPoints == 0) *pType = VALUE_TYPE_INT;
    else if (nPoints == 1) *pType = VALUE_TYPE_FLOAT;
    else if (strcmp(p, "false") == 0 || strcmp(p, "true") == 0) *pType = VALUE_TYPE_BOOL;
    else *pType = VALUE_TYPE_STRING;
    return RESULT_OK;
}

int G_StrValueType(const char* szText) {
    if (!szText || !*szText) return 3;  // no value at all
    const char* p = szText;
    if (*p == '-') ++p;
    int nPoints = 0;
    while (IsDigit(*p) || *p == '.') {
        if (*p == '.') ++nPoints;
        ++p;
    }
    // Unlike the other overload, this one never reports a bool: "true" counts as a string.
    if (*p == '\0' && nPoints == 0) return VALUE_TYPE_INT;
    return nPoints == 1 ? VALUE_TYPE_FLOAT : VALUE_TYPE_STRING;
}
