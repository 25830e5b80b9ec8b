// Text conversion and string functions on zero-terminated 8-bit texts.
//
// Lengths and positions are signed 32-bit character counts; wherever a function takes a length, -1 asks
// it to measure the text itself. Functions that return a result code give 1 on success and 3
// (VXC_RESULT_BAD_PARAMS) for a null pointer or a too-small buffer. Letters are ASCII only and no
// function looks at the locale.
#ifndef VXC_STRFUNC_H
#define VXC_STRFUNC_H

#include "core/vxc_api.h"

// Class of a text value; the same numbering types console variables and command parameters.
enum VALUE_TYPE_ENUM : int32_t {
    VALUE_TYPE_INT = 0,
    VALUE_TYPE_FLOAT = 1,
    VALUE_TYPE_STRING = 2,
    VALUE_TYPE_BOOL = 3,
    VALUE_TYPE_NONE = 4,
};

// ---- Text to value: (text, out value); 1, or 3 for a null pointer. A text without a number gives 0.

// Decimal integer (white space, sign, digits; wraps), low 7 bits: always 0..127 ("-1" gives 127).
VXC_API int G_StrToSChar(const char* szText, int8_t* pValue);
// The same integer, low 8 bits.
VXC_API int G_StrToUChar(const char* szText, uint8_t* pValue);
// The same integer, low 15 bits: always 0..32767.
VXC_API int G_StrToSShort(const char* szText, int16_t* pValue);
// The same integer, low 16 bits.
VXC_API int G_StrToUShort(const char* szText, uint16_t* pValue);
// The same integer, wrapping.
VXC_API int G_StrToSInt(const char* szText, int32_t* pValue);
// Decimal integer clamped to the signed 32-bit range.
VXC_API int G_StrToSLong(const char* szText, int32_t* pValue);
// Decimal integer clamped to the unsigned 32-bit range; a minus sign negates modulo 2^32 ("-1" gives 4294967295).
VXC_API int G_StrToUInt(const char* szText, uint32_t* pValue);
VXC_API int G_StrToULong(const char* szText, uint32_t* pValue);
// Decimal integer, wrapping.
VXC_API int G_StrToSInt64(const char* szText, int64_t* pValue);
// Decimal integer clamped to the unsigned 64-bit range (minus negates as for G_StrToUInt).
VXC_API int G_StrToUInt64(const char* szText, uint64_t* pValue);
// Decimal or exponent notation, read as a double (and narrowed for the float).
VXC_API int G_StrToFloat(const char* szText, float* pValue);
VXC_API int G_StrToDouble(const char* szText, double* pValue);
// True for "1" and exactly "true"; false for everything else.
VXC_API int G_StrToBool(const char* szText, bool* pValue);

// ---- Value to text: (pointer to the value, buffer, buffer size, radix or precision); 1, or 3 for a null
// pointer, a size below the function's minimum, a radix outside 2..36, or a text longer than the buffer
// holds (the buffer then holds an empty text). Radix 10 writes negative values with a minus sign; every
// other radix writes them as unsigned two's complement (32-bit, 64-bit for the 64-bit forms), lower case.

VXC_API int G_SCharToStr(const int8_t* pValue, char* szBuffer, int nSize, int nRadix);     // min size 4
VXC_API int G_UCharToStr(const uint8_t* pValue, char* szBuffer, int nSize, int nRadix);    // min size 4
VXC_API int G_SShortToStr(const int16_t* pValue, char* szBuffer, int nSize, int nRadix);   // min size 7
VXC_API int G_UShortToStr(const uint16_t* pValue, char* szBuffer, int nSize, int nRadix);  // min size 7
VXC_API int G_SIntToStr(const int32_t* pValue, char* szBuffer, int nSize, int nRadix);     // min size 12
VXC_API int G_UIntToStr(const uint32_t* pValue, char* szBuffer, int nSize, int nRadix);    // min size 12
VXC_API int G_ULongToStr(const uint32_t* pValue, char* szBuffer, int nSize, int nRadix);   // min size 12
VXC_API int G_SLongToStr(const int32_t* pValue, char* szBuffer, int nSize, int nRadix);    // min size 12
VXC_API int G_SInt64ToStr(const int64_t* pValue, char* szBuffer, int nSize, int nRadix);   // min size 32
VXC_API int G_UInt64ToStr(const uint64_t* pValue, char* szBuffer, int nSize, int nRadix);  // min size 32
// The whole 64-bit address, as a signed 64-bit number in the radix. Min size 12.
VXC_API int G_PtrToStr(const void* const* ppValue, char* szBuffer, int nSize, int nRadix);
// Fixed-point text of at most nDecimals decimals (0..255), truncated, not rounded; trailing zeros are
// dropped but one digit after the point stays ("100.0", "0.5"); zero gives "0.0". Min size 26.
VXC_API int G_FloatToStr(const float* pValue, char* szBuffer, int nSize, int nDecimals);
// Shortest general form with nDigits significant digits: fixed notation, or "d.ddde+XXX" for large and
// small exponents; trailing zeros dropped, the point kept ("100.", "5.e-002"); zero gives "0". Min size 26.
VXC_API int G_DoubleToStr(const double* pValue, char* szBuffer, int nSize, int nDigits);
// "true"/"false" when bAsText (min size 6), else "1"/"0" (min size 2).
VXC_API int G_BoolToStr(const bool* pValue, char* szBuffer, int nSize, bool bAsText);

// ---- String functions.

VXC_API int G_StrLen(const char* szText, int* pLength);
VXC_API int G_StrLen(const char* szText);  // 0 for null

// Exact, case-sensitive equality.
VXC_API int G_StrCmp(const char* szA, const char* szB, bool* pEqual);
VXC_API bool G_StrCmp(const char* szA, const char* szB);  // false when either is null

// Wildcard match: '*' stands for at least one character (also at the pattern's end) and stops at the
// first text character that equals the pattern character after it (no backtracking); case-sensitive.
VXC_API int G_StrCmpWild(const char* szText, const char* szPattern, bool* pMatch);
VXC_API bool G_StrCmpWild(const char* szText, const char* szPattern);

// Copies at most nMax characters of the SOURCE (first argument) and always terminates; the destination
// holds nMax + 1. A maximum of 0 or less writes an empty text.
VXC_API int G_StrCopy(const char* szSource, char* szDest, int nMax);
// Appends the whole source; no bound.
VXC_API int G_StrCat(char* szDest, const char* szSource);
// Appends at most nCount characters and terminates; 3 for a count below 1.
VXC_API int G_StrCatNum(char* szDest, const char* szSource, int nCount);
// Inserts at nPos (clamped to 0..length); the buffer holds both lengths plus 1.
VXC_API int G_StrInsert(char* szText, const char* szInsert, int nPos, int nTextLen = -1, int nInsertLen = -1);
// Moves the text from nPos up by nCount and fills the gap with cFill; a count of 0 or less, or a position
// beyond the length, changes nothing.
VXC_API int G_StrAdvance(char* szText, int nPos, int nCount, char cFill, int nTextLen = -1);
// Removes the first nCount characters; pNewLength may be null.
VXC_API int G_StrCut(char* szText, int nCount, int* pNewLength, int nTextLen = -1);
// Removes leading and trailing characters that are in the set; pNewLength may be null.
VXC_API int G_StrTrim(char* szText, const char* szChars, int* pNewLength, int nTextLen = -1, int nCharsLen = -1);
// First occurrence at or after nStart; -1 when none (an empty find is found at the start).
VXC_API int G_StrFind(const char* szText, const char* szFind, int nStart, int* pPos, int nTextLen = -1,
                      int nFindLen = -1);
VXC_API int G_StrFind(const char* szText, const char* szFind, int nStart, int nTextLen = -1, int nFindLen = -1);
// Last occurrence whose LAST character lies at or before nStart (-1 or beyond the length: the whole text).
VXC_API int G_StrFindRev(const char* szText, const char* szFind, int nStart, int* pPos, int nTextLen = -1,
                         int nFindLen = -1);
VXC_API int G_StrFindRev(const char* szText, const char* szFind, int nStart, int nTextLen = -1,
                         int nFindLen = -1);
// Replaces every occurrence from nStart in place (occurrences do not overlap); the caller's buffer must hold
// the result. 17 when the working copy cannot be allocated (the text is then unchanged).
VXC_API int G_StrReplace(char* szText, const char* szFind, const char* szReplace, int nStart, int* pNewLength,
                         int nTextLen = -1, int nFindLen = -1, int nReplaceLen = -1);
// The destination becomes the text repeated nCount times (empty for a negative count); 3 for a count of 0.
VXC_API int G_StrPrint(char* szDest, const char* szText, int nCount);
VXC_API int G_StrLower(char* szText);
VXC_API int G_StrUpper(char* szText);
// Every character an ASCII letter / a digit 0-9; a null or empty text gives false (and 3).
VXC_API int G_StrIsAlpha(const char* szText, bool* pResult);
VXC_API bool G_StrIsAlpha(const char* szText);
VXC_API int G_StrIsDigit(const char* szText, bool* pResult);
VXC_API bool G_StrIsDigit(const char* szText);
// Full classification: integer, float (exactly one point), bool ("true"/"false" after the number part),
// string, or none for an empty text; a null text gives VALUE_TYPE_NONE and 3.
VXC_API int G_StrValueType(const char* szText, VALUE_TYPE_ENUM* pType);
// Quick classification: 0 integer (digits only), 1 float (exactly one point), 2 string; 3 for a null or
// empty text. Callers test the result against 0 to accept whole numbers.
VXC_API int G_StrValueType(const char* szText);

#endif
