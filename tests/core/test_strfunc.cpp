/*
 * Exercises the C string helpers: wildcard and exact comparison, in-place editing, search and
 * replace, classification, parsing text into numbers and bools, and formatting values back into
 * text. Most helpers return 1 on success and 3 when an argument is null or out of range. Many also
 * have an overload that writes its result through a pointer and returns that status instead of the
 * result. The replace test shows that a refused working copy is reported as 17, and the two
 * helpers at the top wrap the float and double formatters for the formatting tables.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "core/vxc_init.h"
#include "core/vxc_memory.h"
#include "core/vxc_strfunc.h"

namespace {

// Formats into a buffer large enough for every case below, records a failure if the status is not
// 1, and returns whatever text was written.
std::string FloatText(float f, int nDecimals) {
    char sz[256];
    EXPECT_EQ(G_FloatToStr(&f, sz, sizeof(sz), nDecimals), 1);
    return sz;
}

std::string DoubleText(double d, int nDigits) {
    char sz[256];
    EXPECT_EQ(G_DoubleToStr(&d, sz, sizeof(sz), nDigits), 1);
    return sz;
}

}  // namespace

// ---- Wildcards.

TEST(StrFunc, WildcardMatch) {
    struct Case {
        const char* szText;
        const char* szPattern;
        bool bMatch;
    };
    // Each case is checked twice: once through the overload that returns the match, and once
    // through the one that writes the match and returns a status.
    const Case aCases[] = {
        {"abcd", "abc*", true},
        {"abc", "abc*", false},  // a star stands for at least one character, also at the end
        {"C:\\dir\\file.txt", "*:\\*.*", true},
        {"C:\\dir\\file", "*:\\*.*", false},
        {"aaab", "*ab", false},  // no backtracking: the star stops at the first 'a'
        {"xab", "*ab", true},
        {"ABC", "abc", false},
        {"abc", "abc", true},
        {"abcd", "abc", false},
        {"ab", "abc", false},
        {"", "", true},
        {"", "*", false},
        {"a", "*", true},
        {"floor%pf01", "floor%pf*", true},
        {"floor%pf", "floor%pf*", false},
        {"ax*b", "a**b", true},  // a star after a star is looked for as a character
        {"axyb", "a**b", false},
    };
    for (const Case& c : aCases) {
        EXPECT_EQ(G_StrCmpWild(c.szText, c.szPattern), c.bMatch) << c.szText << " ~ " << c.szPattern;
        // Starting from the opposite value proves that the status overload really writes the flag.
        bool bMatch = !c.bMatch;
        EXPECT_EQ(G_StrCmpWild(c.szText, c.szPattern, &bMatch), 1);
        EXPECT_EQ(bMatch, c.bMatch) << c.szText << " ~ " << c.szPattern;
    }
    bool b = true;
    // A null text makes the status overload return 3.
    EXPECT_EQ(G_StrCmpWild(nullptr, "*", &b), 3);
    // The plain overload reports no match for a null pattern instead of a status.
    EXPECT_FALSE(G_StrCmpWild("a", nullptr));
}

TEST(StrFunc, CompareAndLength) {
    // Comparison is exact and case-sensitive, and a null operand is never equal.
    EXPECT_TRUE(G_StrCmp("abc", "abc"));
    EXPECT_FALSE(G_StrCmp("abc", "abC"));
    EXPECT_FALSE(G_StrCmp(nullptr, "abc"));
    bool b = false;
    EXPECT_EQ(G_StrCmp("x", "x", &b), 1);
    EXPECT_TRUE(b);
    EXPECT_EQ(G_StrCmp("x", nullptr, &b), 3);
    // Starting at -5 proves that StrLen writes the length of 5.
    int n = -5;
    EXPECT_EQ(G_StrLen("hello", &n), 1);
    EXPECT_EQ(n, 5);
    // With a pointer, a null text returns status 3. Without one, the plain overload returns a
    // length of 0.
    EXPECT_EQ(G_StrLen(nullptr, &n), 3);
    EXPECT_EQ(G_StrLen(nullptr), 0);
}

// ---- Copy, append, insert, advance, cut, print, case.

TEST(StrFunc, CopyTakesTheSourceFirstAndAlwaysTerminates) {
    char sz[16];
    memset(sz, 'z', sizeof(sz));
    // The source comes first and the destination second. At most the count of characters is
    // copied, then a terminator follows, so "abcdef" with 3 gives "abc" even in a buffer filled
    // with 'z'.
    EXPECT_EQ(G_StrCopy("abcdef", sz, 3), 1);
    EXPECT_STREQ(sz, "abc");
    // A count longer than the source stops at the source's terminator.
    EXPECT_EQ(G_StrCopy("ab", sz, 10), 1);
    EXPECT_STREQ(sz, "ab");
    // A zero or negative count leaves an empty string rather than being refused.
    EXPECT_EQ(G_StrCopy("abcdef", sz, 0), 1);
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(G_StrCopy("abcdef", sz, -4), 1);
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(G_StrCopy(nullptr, sz, 3), 3);
}

TEST(StrFunc, AppendInsertAdvance) {
    char sz[32] = "ab";
    EXPECT_EQ(G_StrCat(sz, "cd"), 1);
    EXPECT_STREQ(sz, "abcd");
    // StrCatNum appends only the first 2 characters of "efgh".
    EXPECT_EQ(G_StrCatNum(sz, "efgh", 2), 1);
    EXPECT_STREQ(sz, "abcdef");
    // A count of 0 is refused with 3, and the text stays as it was.
    EXPECT_EQ(G_StrCatNum(sz, "xyz", 0), 3);
    EXPECT_STREQ(sz, "abcdef");

    // Position 2 puts the text before index 2. Negative positions clamp to the start, and
    // positions past the end append.
    EXPECT_EQ(G_StrInsert(sz, "XY", 2), 1);
    EXPECT_STREQ(sz, "abXYcdef");
    EXPECT_EQ(G_StrInsert(sz, "<", -3), 1);
    EXPECT_STREQ(sz, "<abXYcdef");
    EXPECT_EQ(G_StrInsert(sz, ">", 99), 1);
    EXPECT_STREQ(sz, "<abXYcdef>");

    char szAdv[32] = "abcd";
    // StrAdvance opens a gap of 3 at index 1, fills it with '-' and shifts "bcd" to the right.
    EXPECT_EQ(G_StrAdvance(szAdv, 1, 3, '-'), 1);
    EXPECT_STREQ(szAdv, "a---bcd");
    // A zero count does nothing, and a position past the end leaves the text unchanged while still
    // returning 1.
    EXPECT_EQ(G_StrAdvance(szAdv, 0, 0, '-'), 1);
    EXPECT_EQ(G_StrAdvance(szAdv, 50, 2, '-'), 1);
    EXPECT_STREQ(szAdv, "a---bcd");
    EXPECT_EQ(G_StrAdvance(nullptr, 0, 2, '-'), 3);
}

TEST(StrFunc, CutPrintAndCase) {
    char sz[32] = "abcdef";
    int n = -1;
    // StrCut removes the first 2 characters and writes the new length, 4.
    EXPECT_EQ(G_StrCut(sz, 2, &n), 1);
    EXPECT_STREQ(sz, "cdef");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(G_StrCut(sz, 0, &n), 1);
    EXPECT_EQ(n, 4);
    // Cutting more than remains empties the text, and the length pointer may be null.
    EXPECT_EQ(G_StrCut(sz, 10, nullptr), 1);
    EXPECT_STREQ(sz, "");
    // A null text returns 3 and still writes a length of 0.
    EXPECT_EQ(G_StrCut(nullptr, 1, &n), 3);
    EXPECT_EQ(n, 0);

    // StrPrint replaces the text with the pattern repeated 3 times. A negative count empties the
    // text, and a zero count is refused with 3.
    EXPECT_EQ(G_StrPrint(sz, "ab", 3), 1);
    EXPECT_STREQ(sz, "ababab");
    EXPECT_EQ(G_StrPrint(sz, "ab", -1), 1);
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(G_StrPrint(sz, "ab", 0), 3);

    // Only ASCII letters change case; the byte \xC4 passes through both conversions unchanged.
    char szCase[] = "Hello, World 42 \xC4";
    EXPECT_EQ(G_StrUpper(szCase), 1);
    EXPECT_STREQ(szCase, "HELLO, WORLD 42 \xC4");
    EXPECT_EQ(G_StrLower(szCase), 1);
    EXPECT_STREQ(szCase, "hello, world 42 \xC4");
    EXPECT_EQ(G_StrLower(nullptr), 3);
}

TEST(StrFunc, Trim) {
    struct Case {
        const char* szIn;
        const char* szSet;
        const char* szOut;
    };
    // Characters from the set are removed at both ends only, so inner ones stay ("xxaxbxx" gives
    // "axb"). A text made only of set characters becomes empty.
    const Case aCases[] = {
        {"  ab \t", " \t", "ab"}, {"ab", " \t", "ab"}, {"   ", " ", ""}, {"", " ", ""},
        {"\"a b\"\r\n", " \t\r\n\"", "a b"}, {"xxaxbxx", "x", "axb"},
    };
    for (const Case& c : aCases) {
        char sz[32];
        strcpy(sz, c.szIn);
        int n = -1;
        EXPECT_EQ(G_StrTrim(sz, c.szSet, &n), 1);
        EXPECT_STREQ(sz, c.szOut);
        // The written length always matches the trimmed text.
        EXPECT_EQ(n, static_cast<int>(strlen(c.szOut)));
    }
    char sz[] = "  x";
    EXPECT_EQ(G_StrTrim(sz, " ", nullptr, -1, 1), 1);
    EXPECT_STREQ(sz, "x");
    // A null set is refused with 3.
    EXPECT_EQ(G_StrTrim(sz, nullptr, nullptr), 3);
}

// ---- Search and replace.

TEST(StrFunc, FindForwardAndBackward) {
    // Start 2 skips the match at 1 and finds the one at 3. From start 5 too little text remains
    // for a match.
    EXPECT_EQ(G_StrFind("banana", "an", 2), 3);
    EXPECT_EQ(G_StrFind("banana", "an", 5), -1);
    // A negative start clamps to 0, and an empty search text is found at the start itself.
    EXPECT_EQ(G_StrFind("banana", "an", -7), 1);
    EXPECT_EQ(G_StrFind("banana", "", 4), 4);
    // A start past the end (7 on 6 characters) finds nothing, and so does a search text longer
    // than the text.
    EXPECT_EQ(G_StrFind("banana", "a", 7), -1);
    EXPECT_EQ(G_StrFind("an", "banana", 0), -1);
    // The '-' at 0 begins a partial match that fails; the search goes on and finds "-na" at 9.
    EXPECT_EQ(G_StrFind("-console -na", "-na", 0), 9);

    // -1 searches from the end. The start is the last index a match may cover, so "ban" (indices 0
    // to 2) is missed from 1 but found from 2, and "a" from 4 finds index 3.
    EXPECT_EQ(G_StrFindRev("banana", "a", -1), 5);
    EXPECT_EQ(G_StrFindRev("banana", "a", 4), 3);
    // A start past the end clamps to the end, while other negative starts such as -2 find nothing.
    EXPECT_EQ(G_StrFindRev("banana", "a", 100), 5);
    EXPECT_EQ(G_StrFindRev("banana", "ban", 1), -1);
    EXPECT_EQ(G_StrFindRev("banana", "ban", 2), 0);
    EXPECT_EQ(G_StrFindRev("banana", "a", -2), -1);

    // The four-argument forms return a status, write the position, and write -1 when they refuse.
    int nPos = 0;
    EXPECT_EQ(G_StrFind("banana", "na", 0, &nPos), 1);
    EXPECT_EQ(nPos, 2);
    EXPECT_EQ(G_StrFind(nullptr, "na", 0, &nPos), 3);
    EXPECT_EQ(nPos, -1);
    nPos = 0;
    EXPECT_EQ(G_StrFindRev("banana", nullptr, 0, &nPos), 3);
    EXPECT_EQ(nPos, -1);
    EXPECT_EQ(G_StrFindRev("banana", "na", -1, &nPos), 1);
    EXPECT_EQ(nPos, 4);
}

TEST(StrFunc, Replace) {
    struct Case {
        const char* szIn;
        const char* szFind;
        const char* szRepl;
        int nStart;
        const char* szOut;
    };
    // Matches are replaced left to right without overlap, so "aaa" with "aa" becomes "ba". Matches
    // before nStart are kept: start 2 leaves the 'x' at index 1.
    const Case aCases[] = {
        {"aaa", "aa", "b", 0, "ba"},
        {"axbxc", "x", "yy", 0, "ayybyyc"},
        {"axbxc", "x", "", 0, "abc"},
        {"axbxc", "x", "-", 2, "axb-c"},
        {"axbxc", "x", "-", 9, "axbxc"},
        {"abc", "q", "-", 0, "abc"},
        {"report $(USER_COMMENTS) end", "$(USER_COMMENTS)", "hi", 0, "report hi end"},
    };
    for (const Case& c : aCases) {
        char sz[64];
        strcpy(sz, c.szIn);
        int n = -1;
        EXPECT_EQ(G_StrReplace(sz, c.szFind, c.szRepl, c.nStart, &n), 1) << c.szIn;
        EXPECT_STREQ(sz, c.szOut);
        // The written length matches the result after replacement.
        EXPECT_EQ(n, static_cast<int>(strlen(c.szOut)));
    }
    char sz[8] = "abc";
    // A null search text is refused with 3.
    EXPECT_EQ(G_StrReplace(sz, nullptr, "x", 0, nullptr), 3);
}

TEST(StrFunc, ReplaceWithoutMemoryLeavesTheTextAlone) {
    // A partition too small for the working copy makes the memory manager refuse it.
    G_VXCShutdown();
    PARTITION_TYPE part = {8, 1};
    VXC_INIT_TYPE init = {0, 1, &part};
    ASSERT_TRUE(G_VXCInit(&init));
    char sz[64] = "one two one two one";
    int n = -1;
    // Status 17 reports the refused memory, and the text is left exactly as it was.
    EXPECT_EQ(G_StrReplace(sz, "one", "three", 0, &n), 17);
    EXPECT_STREQ(sz, "one two one two one");
    G_VXCShutdown();
    // With the manager shut down again, the same replace succeeds: three matches of 3 characters
    // become 1 each, so 19 characters shrink to 13.
    EXPECT_EQ(G_StrReplace(sz, "one", "1", 0, &n), 1);
    EXPECT_STREQ(sz, "1 two 1 two 1");
    EXPECT_EQ(n, 13);
}

// ---- Classes and classification.

TEST(StrFunc, CharacterClasses) {
    // A class needs at least one character, so an empty text is neither alpha nor digit. A sign is
    // not a digit.
    EXPECT_TRUE(G_StrIsAlpha("abcXYZ"));
    EXPECT_FALSE(G_StrIsAlpha("abc1"));
    EXPECT_FALSE(G_StrIsAlpha(""));
    EXPECT_TRUE(G_StrIsDigit("0123"));
    EXPECT_FALSE(G_StrIsDigit("-1"));
    bool b = true;
    // With the status overload, an empty text returns 3 and writes false.
    EXPECT_EQ(G_StrIsDigit("", &b), 3);
    EXPECT_FALSE(b);
    EXPECT_EQ(G_StrIsAlpha(nullptr, &b), 3);
}

TEST(StrFunc, ValueTypeFullAndQuick) {
    struct Case {
        const char* szText;
        VALUE_TYPE_ENUM nFull;
        int nQuick;
    };
    // The full form writes the enum. The quick form returns 0 for integers, 1 for floats, 2 for
    // strings and bools, and 3 for empty text. A lone sign counts as an integer and a lone point
    // as a float. Junk after a number with a point still reads as a float, but after plain digits
    // ("12ab") it is a string. The bool words are case-sensitive and may carry a leading '-'.
    const Case aCases[] = {
        {"-12", VALUE_TYPE_INT, 0},       {"7", VALUE_TYPE_INT, 0},         {"3.5", VALUE_TYPE_FLOAT, 1},
        {"1.5x", VALUE_TYPE_FLOAT, 1},    {".", VALUE_TYPE_FLOAT, 1},       {"-", VALUE_TYPE_INT, 0},
        {"1.2.3", VALUE_TYPE_STRING, 2},  {"12ab", VALUE_TYPE_STRING, 2},   {"true", VALUE_TYPE_BOOL, 2},
        {"-true", VALUE_TYPE_BOOL, 2},    {"false", VALUE_TYPE_BOOL, 2},    {"True", VALUE_TYPE_STRING, 2},
        {"", VALUE_TYPE_NONE, 3},
    };
    for (const Case& c : aCases) {
        VALUE_TYPE_ENUM nType = VALUE_TYPE_STRING;
        EXPECT_EQ(G_StrValueType(c.szText, &nType), 1);
        EXPECT_EQ(nType, c.nFull) << c.szText;
        EXPECT_EQ(G_StrValueType(c.szText), c.nQuick) << c.szText;
    }
    VALUE_TYPE_ENUM nType = VALUE_TYPE_INT;
    // A null text writes VALUE_TYPE_NONE and returns 3, and the quick form returns 3 too.
    EXPECT_EQ(G_StrValueType(nullptr, &nType), 3);
    EXPECT_EQ(nType, VALUE_TYPE_NONE);
    EXPECT_EQ(G_StrValueType(nullptr), 3);
}

// ---- Text to value.

TEST(StrFunc, TextToIntegers) {
    int8_t sc = 0;
    EXPECT_EQ(G_StrToSChar("-1", &sc), 1);
    EXPECT_EQ(sc, 127);
    G_StrToSChar("200", &sc);
    EXPECT_EQ(sc, 72);
    uint8_t uc = 0;
    G_StrToUChar("-1", &uc);
    EXPECT_EQ(uc, 255);
    int16_t ss = 0;
    G_StrToSShort("-1", &ss);
    EXPECT_EQ(ss, 32767);
    uint16_t us = 0;
    G_StrToUShort("65537", &us);
    EXPECT_EQ(us, 1);

    struct Case {
        const char* szText;
        int32_t nSInt;
        int32_t nSLong;
        uint32_t nUInt;
    };
    // SInt wraps modulo 2^32 ("4294967296" gives 0, "99999999999" gives 1215752191), and SLong
    // clamps to the int32 range. The unsigned forms clamp values that are too large to 4294967295
    // yet wrap negatives: -17 becomes 4294967279. All of them skip leading blanks, take a sign,
    // stop at the first non-digit and give 0 when no digits come first.
    const Case aCases[] = {
        {"42", 42, 42, 42u},
        {"  \t-17xyz", -17, -17, 4294967279u},
        {"+5", 5, 5, 5u},
        {"abc", 0, 0, 0u},
        {"", 0, 0, 0u},
        {"-1", -1, -1, 4294967295u},
        {"4294967296", 0, 2147483647, 4294967295u},       // wraps / clamps
        {"-2147483649", 2147483647, -2147483647 - 1, 2147483647u},
        {"99999999999", 1215752191, 2147483647, 4294967295u},
    };
    for (const Case& c : aCases) {
        // Starting at 99 proves that each parser writes its result even when it finds no digits.
        int32_t nSInt = 99, nSLong = 99;
        uint32_t nUInt = 99, nULong = 99;
        EXPECT_EQ(G_StrToSInt(c.szText, &nSInt), 1);
        EXPECT_EQ(G_StrToSLong(c.szText, &nSLong), 1);
        EXPECT_EQ(G_StrToUInt(c.szText, &nUInt), 1);
        EXPECT_EQ(G_StrToULong(c.szText, &nULong), 1);
        EXPECT_EQ(nSInt, c.nSInt) << c.szText;
        EXPECT_EQ(nSLong, c.nSLong) << c.szText;
        EXPECT_EQ(nUInt, c.nUInt) << c.szText;
        EXPECT_EQ(nULong, c.nUInt) << c.szText;
    }

    // The int64 minimum parses exactly, and one past the maximum wraps to the minimum. UInt64
    // clamps too-large values to its maximum.
    int64_t n64 = 0;
    G_StrToSInt64("-9223372036854775808", &n64);
    EXPECT_EQ(n64, std::numeric_limits<int64_t>::min());
    G_StrToSInt64("9223372036854775808", &n64);  // wraps
    EXPECT_EQ(n64, std::numeric_limits<int64_t>::min());
    uint64_t u64 = 0;
    G_StrToUInt64("99999999999999999999999", &u64);
    EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
    G_StrToUInt64("18446744073709551615", &u64);
    EXPECT_EQ(u64, std::numeric_limits<uint64_t>::max());
    int32_t n32 = 0;
    // A null text or a null output pointer returns 3.
    EXPECT_EQ(G_StrToSInt(nullptr, &n32), 3);
    EXPECT_EQ(G_StrToSInt("1", nullptr), 3);
}

TEST(StrFunc, TextToFloatingValuesIsLocaleFree) {
    // A locale with a decimal comma must not change anything; not every machine has one.
    const char* szOld = setlocale(LC_NUMERIC, nullptr);
    // The old name is copied into a std::string because a later setlocale call may overwrite the
    // buffer it returned.
    std::string sOld = szOld ? szOld : "C";
    setlocale(LC_NUMERIC, "de_DE.UTF-8");

    struct Case {
        const char* szText;
        double dValue;
    };
    // Parsing ends at the first character that cannot continue a number. "1,5" stops at the comma
    // and gives 1, and "1e" without exponent digits keeps 1. Values too large become infinity, and
    // values too small become 0.
    const Case aCases[] = {
        {"1.5", 1.5},     {"  -2.25e2", -225.0}, {".5", 0.5},   {"5.", 5.0},      {"1e", 1.0},
        {"3.25xyz", 3.25}, {"abc", 0.0},         {"", 0.0},     {"-0.001", -0.001}, {"1,5", 1.0},
        {"+7E-1", 0.7},   {"1e400", std::numeric_limits<double>::infinity()}, {"1e-400", 0.0},
    };
    for (const Case& c : aCases) {
        double d = -99;
        EXPECT_EQ(G_StrToDouble(c.szText, &d), 1);
        EXPECT_EQ(d, c.dValue) << c.szText;
        float f = -99;
        EXPECT_EQ(G_StrToFloat(c.szText, &f), 1);
        // The float parse must equal the double value converted to float.
        EXPECT_EQ(f, static_cast<float>(c.dValue)) << c.szText;
    }
    float f = 0;
    // 1e39 lies beyond the float range and gives infinity.
    G_StrToFloat("1e39", &f);
    EXPECT_TRUE(std::isinf(f));
    G_StrToFloat("0.1", &f);
    EXPECT_EQ(f, 0.1f);
    // Restoring the saved name keeps the tests that follow in the original numeric locale.
    setlocale(LC_NUMERIC, sOld.c_str());
}

TEST(StrFunc, TextToBool) {
    struct Case {
        const char* szText;
        bool bValue;
    };
    // Only "1" and the exact lowercase "true" read as true; anything else, including a trailing
    // blank, is false.
    const Case aCases[] = {{"1", true}, {"true", true}, {"TRUE", false}, {"yes", false},
                           {"", false}, {"0", false},   {"false", false}, {"true ", false}};
    for (const Case& c : aCases) {
        // Starting from the opposite value proves that each conversion writes the flag.
        bool b = !c.bValue;
        EXPECT_EQ(G_StrToBool(c.szText, &b), 1);
        EXPECT_EQ(b, c.bValue) << c.szText;
    }
    bool b = false;
    EXPECT_EQ(G_StrToBool(nullptr, &b), 3);
}

// ---- Value to text.

TEST(StrFunc, IntegersToText) {
    char sz[80];
    int32_t n = -255;
    // SIntToStr needs at least 12 bytes. Base 16 prints the two's complement bits, so -255 gives
    // ffffff01, while base 10 keeps the sign.
    EXPECT_EQ(G_SIntToStr(&n, sz, 12, 16), 1);
    EXPECT_STREQ(sz, "ffffff01");
    EXPECT_EQ(G_SIntToStr(&n, sz, 12, 10), 1);
    EXPECT_STREQ(sz, "-255");
    EXPECT_EQ(G_SLongToStr(&n, sz, 12, 10), 1);
    EXPECT_STREQ(sz, "-255");
    int8_t sc = -1;
    // An int8 -1 printed in hex shows the 32-bit pattern ffffffff, while in base 10 it fits a
    // 4-byte buffer.
    EXPECT_EQ(G_SCharToStr(&sc, sz, 12, 16), 1);
    EXPECT_STREQ(sz, "ffffffff");
    EXPECT_EQ(G_SCharToStr(&sc, sz, 4, 10), 1);
    EXPECT_STREQ(sz, "-1");
    uint8_t uc = 255;
    EXPECT_EQ(G_UCharToStr(&uc, sz, 4, 10), 1);
    EXPECT_STREQ(sz, "255");
    int16_t ss = -32768;
    EXPECT_EQ(G_SShortToStr(&ss, sz, 7, 10), 1);
    EXPECT_STREQ(sz, "-32768");
    uint16_t us = 0xBEEF;
    EXPECT_EQ(G_UShortToStr(&us, sz, 7, 16), 1);
    EXPECT_STREQ(sz, "beef");
    uint32_t u = 4294967295u;
    EXPECT_EQ(G_UIntToStr(&u, sz, 12, 10), 1);
    EXPECT_STREQ(sz, "4294967295");
    // In base 2, 4294967295 is 32 ones, so this call passes a size of 80.
    EXPECT_EQ(G_ULongToStr(&u, sz, 80, 2), 1);
    EXPECT_EQ(std::string(sz), std::string(32, '1'));
    int64_t n64 = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(G_SInt64ToStr(&n64, sz, 32, 10), 1);
    EXPECT_STREQ(sz, "-9223372036854775808");
    n64 = -1;
    EXPECT_EQ(G_SInt64ToStr(&n64, sz, 32, 16), 1);
    EXPECT_STREQ(sz, "ffffffffffffffff");
    uint64_t u64 = 35;
    // Base 36 uses digits through 'z', so 35 is a single digit.
    EXPECT_EQ(G_UInt64ToStr(&u64, sz, 32, 36), 1);
    EXPECT_STREQ(sz, "z");
    int32_t nZero = 0;
    EXPECT_EQ(G_SIntToStr(&nZero, sz, 12, 10), 1);
    EXPECT_STREQ(sz, "0");
}

TEST(StrFunc, ValueToTextRefusesBadArguments) {
    char sz[64] = "untouched";
    int32_t n = 1;
    // A size below the minimum, a null pointer and a base outside 2 to 36 each return 3.
    EXPECT_EQ(G_SIntToStr(&n, sz, 11, 10), 3);  // below the minimum size
    EXPECT_EQ(G_SIntToStr(nullptr, sz, 12, 10), 3);
    EXPECT_EQ(G_SIntToStr(&n, nullptr, 12, 10), 3);
    EXPECT_EQ(G_SIntToStr(&n, sz, 12, 1), 3);
    EXPECT_EQ(G_SIntToStr(&n, sz, 12, 37), 3);
    uint32_t u = 0xFFFFFFFFu;
    EXPECT_EQ(G_UIntToStr(&u, sz, 12, 2), 3);  // 32 binary digits do not fit: nothing past the buffer
    EXPECT_STREQ(sz, "");
    float f = 1.0f;
    // 25 bytes is below what the float and double formatters accept.
    EXPECT_EQ(G_FloatToStr(&f, sz, 25, 3), 3);
    double d = 1.0;
    EXPECT_EQ(G_DoubleToStr(&d, sz, 25, 3), 3);
    bool b = true;
    // The word form needs 6 bytes even for "true", as "false" plus a terminator does, while the
    // digit form fits in 2.
    EXPECT_EQ(G_BoolToStr(&b, sz, 5, true), 3);
    EXPECT_EQ(G_BoolToStr(&b, sz, 2, false), 1);
    EXPECT_STREQ(sz, "1");
    EXPECT_EQ(G_BoolToStr(&b, sz, 6, true), 1);
    EXPECT_STREQ(sz, "true");
    b = false;
    EXPECT_EQ(G_BoolToStr(&b, sz, 6, true), 1);
    EXPECT_STREQ(sz, "false");
}

TEST(StrFunc, PointerToTextUsesTheWholeAddress) {
    char sz[64];
    // An address wider than 32 bits shows that every digit is kept, in hex and in decimal.
    const void* p = reinterpret_cast<const void*>(uintptr_t{0x7ffd12345678});
    EXPECT_EQ(G_PtrToStr(&p, sz, sizeof(sz), 16), 1);
    EXPECT_STREQ(sz, "7ffd12345678");
    EXPECT_EQ(G_PtrToStr(&p, sz, sizeof(sz), 10), 1);
    EXPECT_STREQ(sz, "140724908873336");
    p = nullptr;
    // A null pointer value formats as "0", and a null argument is refused with 3.
    EXPECT_EQ(G_PtrToStr(&p, sz, 12, 16), 1);
    EXPECT_STREQ(sz, "0");
    EXPECT_EQ(G_PtrToStr(nullptr, sz, 12, 16), 3);
}

TEST(StrFunc, FloatToTextTruncates) {
    struct Case {
        float fValue;
        int nDecimals;
        const char* szText;
    };
    // Digits are cut, not rounded: 0.7f is stored slightly below 0.7 and gives "0.699", and 2.25
    // with 1 decimal gives "2.2". Trailing zeros are dropped, but one stays after the point.
    // Negative zero prints "0.0", and 0 decimals leaves a bare point. Below one, the decimals
    // count from the first nonzero digit (0.001234 gives 0.00123). At most 15 significant digits
    // appear, the rest written as zeros, as the large value and 0.1f at 20 show.
    const Case aCases[] = {
        {3.14159f, 3, "3.141"},
        {0.7f, 3, "0.699"},
        {100.0f, 3, "100.0"},
        {-0.5f, 3, "-0.5"},
        {0.0f, 3, "0.0"},
        {-0.0f, 3, "0.0"},
        {0.001234f, 3, "0.00123"},
        {3.0f, 0, "3."},
        {2.5f, 3, "2.5"},
        {2.25f, 1, "2.2"},
        {1152921504606846976.0f, 3, "1152921504606850000"},
        {123456.0f, 15, "123456.0"},
        {0.1f, 20, "0.100000001490116"},
        {1e-20f, 255, "0.00000000000000000000999999968265523"},
    };
    for (const Case& c : aCases) EXPECT_EQ(FloatText(c.fValue, c.nDecimals), c.szText) << c.fValue;
    // Infinity prints "inf", and the float maximum shows 15 significant digits padded with zeros.
    EXPECT_EQ(FloatText(std::numeric_limits<float>::infinity(), 3), "inf");
    float fMax = std::numeric_limits<float>::max();
    EXPECT_EQ(FloatText(fMax, 3), "340282346638529000000000000000000000000");
}

TEST(StrFunc, DoubleToTextGeneralForm) {
    struct Case {
        double dValue;
        int nDigits;
        const char* szText;
    };
    // The general form rounds to nDigits significant digits. It stays in plain notation while the
    // decimal exponent is between -1 and nDigits-1, and otherwise writes a signed three-digit
    // exponent (0.05 gives "5.e-002", 123.4 at 2 gives "1.2e+002"). A point follows the last digit
    // when fewer than nDigits digits remain ("100." at 15) but not when all are used ("13" at 2,
    // "10" from 9.96). Both zeros print "0".
    const Case aCases[] = {
        {0.5, 15, "0.5"},
        {100.0, 15, "100."},
        {1e20, 15, "1.e+020"},
        {1.5e20, 15, "1.5e+020"},
        {0.05, 15, "5.e-002"},
        {13.2, 2, "13"},
        {123.4, 2, "1.2e+002"},
        {0.0, 15, "0"},
        {-0.0, 15, "0"},
        {-2.5, 15, "-2.5"},
        {9.96, 2, "10"},
        {0.0996, 2, "0.1"},
        {1.0 / 3.0, 15, "0.333333333333333"},
        {123456789012345.0, 15, "123456789012345"},
        {1234567890123456.0, 15, "1.23456789012346e+015"},
        {5e-300, 3, "5.e-300"},
    };
    for (const Case& c : aCases) EXPECT_EQ(DoubleText(c.dValue, c.nDigits), c.szText) << c.dValue;
}
