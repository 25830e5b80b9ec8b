/*
 * Tests the typed '%' formatter and checks that the buffer call G_StrFormat, CString::Format and
 * CLog::PrintF give the same text for each format. The cases cover the token names with their hex
 * and number prefixes, the scanner that reports each token's kind, position and length, and
 * cutting to a short buffer only between whole pieces. They also cover refusals of missing
 * buffers, the markers shown for a missing or mismatched argument, and the argument types the
 * variadic calls accept.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/vxc_format.h"
#include "core/vxc_log.h"
#include "core/vxc_string.h"

namespace {

// Formats through all three entry points and checks that each gives the expected text.
template <typename... Args>
void ExpectFormat(const char* szFormat, const std::string& sExpected, const Args&... args) {
    // The trace adds the format to every failure raised inside this helper, since the call sites
    // pass only the format and the expected text.
    SCOPED_TRACE(std::string("format \"") + szFormat + "\"");
    char szOut[512];
    // Starting from -1 shows that the call wrote the length, which counts the characters without
    // the terminator.
    int nLength = -1;
    // A format length of -1 reads the format up to its terminator.
    EXPECT_EQ(G_StrFormat(szFormat, -1, szOut, sizeof(szOut), &nLength, args...), 1);
    EXPECT_EQ(std::string(szOut), sExpected);
    EXPECT_EQ(nLength, static_cast<int>(sExpected.size()));

    CString str;
    EXPECT_EQ(str.Format(szFormat, -1, args...), 1);
    EXPECT_EQ(std::string(str.CStr()), sExpected);

    // A fresh log for each call means the text read back holds only this format's output.
    CLog log;
    log.PrintF(szFormat, args...);
    EXPECT_EQ(std::string(log.GetTextCStr()), sExpected);
}

}  // namespace

TEST(Format, SameTextFromEveryEntryPoint) {
    ExpectFormat("%s (Code: %n)", "disk full (Code: 7)", "disk full", 7);
    // Hexadecimal forms: no "0x" in the output, 0X upper-cases every token text.
    ExpectFormat("%0xn", "ff", 255);
    ExpectFormat("%0Xn", "FF", 255);
    ExpectFormat("%0Xs", "ABC", "abc");
    ExpectFormat("%0Xbt", "TRUE", true);
    // Hex of a negative value shows its 32-bit pattern, so -1 gives eight 'f' digits.
    ExpectFormat("%0xc", "ffffffff", -1);
    // A number in front of an integer token changes nothing: "%0n" prints -3 as plain decimal.
    ExpectFormat("[%0n]", "[-3]", -3);
    // Numbers: decimals of f, significant digits of d.
    ExpectFormat("%f", "2.5", 2.5f);
    ExpectFormat("%1f!", "2.2!", 2.25f);
    // A number of 0 acts as no number, three decimals, and trailing zeros are dropped, which is
    // why 2.5 stays "2.5".
    ExpectFormat("%5f|%0f|", "3.14159|3.141|", 3.14159f, 3.14159f);
    ExpectFormat("%f", "0.333", 1.0f / 3.0f);
    // For d the number counts significant digits: 123.4 with two gives "1.2e+002", with a
    // three-digit exponent, and 100.0 with the default count keeps its point as "100.".
    ExpectFormat("%2dmb", "1.2e+002mb", 123.4);
    ExpectFormat("%d", "100.", 100.0);
    ExpectFormat("%2d %5n.", "13 7.", 13.2, 7);
    // Percent signs: no escape; a '%' that starts no token stays.
    ExpectFormat("100%", "100%");
    ExpectFormat("100%%", "100%%");
    // Only the second '%' starts a token, so one '%' stays in front of the 5.
    ExpectFormat("%%n", "%5", 5);
    ExpectFormat("50% off", "50% off");
    // Each of these three stays as written and uses no argument, so the calls pass none.
    ExpectFormat("%123n", "%123n");
    ExpectFormat("x%5f", "x%5f");
    ExpectFormat("%05n", "%05n");
    // The longest name wins.
    ExpectFormat("%sn|%us|%sz", "-4|65535|z", -4, 65535, "z");
    // "us" is the longest name that matches, so 1 prints through %us and "es" stays as text.
    ExpectFormat("%uses", "1es", 1);
    // Every token kind.
    ExpectFormat("%y %uc", "44 255", 300, 255);
    ExpectFormat("%c %sc", "-1 -56", -1, 200);
    ExpectFormat("%ss %us", "4464 65535", 70000, 65535);
    ExpectFormat("%n %sn", "-42 42", -42, 42);
    // %un and %u show the value as unsigned 32-bit, so -1 gives 4294967295.
    ExpectFormat("%un %u %ul", "4294967295 7 3000000000", -1, 7u, 3000000000u);
    ExpectFormat("%l %sl", "-5 5", -5, 5);
    ExpectFormat("%n64 %sn64 %un64", "-9000000000 9000000000 18446744073709551615", int64_t{-9000000000},
                 int64_t{9000000000}, UINT64_MAX);
    // %b prints 1 or 0, %bt the words.
    ExpectFormat("%b %b %bt %bt", "1 0 true false", true, false, true, false);
    // A pointer prints as a decimal number unless the hex prefix is given: 0x1234 is 4660.
    ExpectFormat("%p %0xp", "4660 1234", reinterpret_cast<const void*>(0x1234),
                 reinterpret_cast<const void*>(0x1234));
    // A null string pointer prints as nothing.
    ExpectFormat("[%s][%sz]", "[][abc]", static_cast<const char*>(nullptr), "abc");
}

// The scanner reports the first token at or after the start index, giving 1, or gives 2 when none
// is left.
TEST(Format, NextTokenFillsTheRecord) {
    struct CASE_TYPE {
        const char* szText;
        int nStart;
        int nResult;
        STRFORMAT_TOKEN_TYPE expected;  // kind, hex, position, length, number
    };
    // The hex field is 1 for "0x" and 2 for "0X", and the length runs from the '%' through the
    // name, 8 for "%0X12n64".
    const CASE_TYPE aCases[] = {
        {"ab%5fcd", 0, 1, {STRFORMAT_F, 0, 2, 3, 5}},
        {"x %0X12n64 y", 0, 1, {STRFORMAT_N64, 2, 2, 8, 12}},
        {"%0xbt", 0, 1, {STRFORMAT_BT, 1, 0, 5, 0}},
        {"%n abc %sz", 1, 1, {STRFORMAT_SZ, 0, 7, 3, 0}},
        {"%n abc", 1, 2, {0, 0, 0, 0, 0}},  // nothing from the start on: a zeroed record
        {"%", 0, 2, {0, 0, 0, 0, 0}},
    };
    for (const CASE_TYPE& c : aCases) {
        // Every field starts at -1, so the checks show which fields the scanner wrote, including
        // the zeroing on result 2.
        STRFORMAT_TOKEN_TYPE token = {-1, -1, -1, -1, -1};
        EXPECT_EQ(G_StrFormat_NextToken(c.szText, static_cast<int>(strlen(c.szText)), c.nStart, &token), c.nResult)
            << c.szText;
        EXPECT_EQ(token.nKind, c.expected.nKind) << c.szText;
        EXPECT_EQ(token.nHex, c.expected.nHex) << c.szText;
        EXPECT_EQ(token.nPos, c.expected.nPos) << c.szText;
        EXPECT_EQ(token.nLength, c.expected.nLength) << c.szText;
        EXPECT_EQ(token.nNumber, c.expected.nNumber) << c.szText;
    }
    STRFORMAT_TOKEN_TYPE token;
    // A null text, a text length of 0 or a null record gives 3.
    EXPECT_EQ(G_StrFormat_NextToken(nullptr, 3, 0, &token), 3);
    EXPECT_EQ(G_StrFormat_NextToken("%n", 0, 0, &token), 3);
    EXPECT_EQ(G_StrFormat_NextToken("%n", 2, 0, nullptr), 3);
}

// The size counts the terminator, so each piece goes in only when it fits with it: "id=" needs 4
// bytes, "id=12345" 9 and the whole text 12.
TEST(Format, CutsOnlyBetweenWholePieces) {
    struct CASE_TYPE {
        int nSize;
        const char* szExpected;
    };
    // "id=" literal, token "12345", literal " ok": each piece goes in whole or not at all.
    const CASE_TYPE aCases[] = {
        {1, ""}, {3, ""}, {4, "id="}, {8, "id="}, {9, "id=12345"}, {11, "id=12345"}, {12, "id=12345 ok"},
    };
    for (const CASE_TYPE& c : aCases) {
        char szOut[32];
        // The 'Q' fill lets the check below see that the byte at index nSize was never touched.
        memset(szOut, 'Q', sizeof(szOut));
        int nLength = -1;
        EXPECT_EQ(G_StrFormat("id=%n ok", -1, szOut, c.nSize, &nLength, 12345), 1) << c.nSize;
        EXPECT_STREQ(szOut, c.szExpected) << c.nSize;
        EXPECT_EQ(nLength, static_cast<int>(strlen(c.szExpected))) << c.nSize;
        EXPECT_EQ(szOut[c.nSize], 'Q') << "wrote past the buffer at size " << c.nSize;
    }
    // A format given with a length stops there.
    char szOut[32];
    // A format length of 2 covers only "%n", so "|rest" is ignored.
    EXPECT_EQ(G_StrFormat("%n|rest", 2, szOut, sizeof(szOut), nullptr, 9), 1);
    EXPECT_STREQ(szOut, "9");
    EXPECT_EQ(G_StrFormat("%n!", 50, szOut, sizeof(szOut), nullptr, 9), 1);  // not past the terminator
    EXPECT_STREQ(szOut, "9!");
}

// Each refusal returns 0 and leaves the text already in the buffer unchanged.
TEST(Format, RefusesMissingBuffers) {
    char szOut[8] = "keep";
    EXPECT_EQ(G_StrFormat(nullptr, -1, szOut, sizeof(szOut), nullptr), 0);
    EXPECT_STREQ(szOut, "keep");
    EXPECT_EQ(G_StrFormat("x", -1, nullptr, 8, nullptr), 0);
    EXPECT_EQ(G_StrFormat("x", -1, szOut, 0, nullptr), 0);
    EXPECT_STREQ(szOut, "keep");
}

// The token after a mismatch still takes the next argument: in "[%f] %n" the int 1 is the mismatch
// and 8 goes to %n.
TEST(Format, MissingOrMismatchedArgumentShowsAMarker) {
    int nValue = 3;
    ExpectFormat("%n and %n", "5 and " VXC_FORMAT_MISSING_TEXT, 5);
    ExpectFormat("[%f] %n", "[" VXC_FORMAT_MISMATCH_TEXT "] 8", 1, 8);
    ExpectFormat("%n %s!", VXC_FORMAT_MISMATCH_TEXT " ok!", "text", "ok");
    // An int pointer is no string and a double is no 64-bit integer, so both tokens show the
    // mismatch marker.
    ExpectFormat("%s|%n64", VXC_FORMAT_MISMATCH_TEXT "|" VXC_FORMAT_MISMATCH_TEXT, &nValue, 2.0);
    ExpectFormat("%0Xn %0Xs", VXC_FORMAT_MISMATCH_TEXT " " VXC_FORMAT_MISSING_TEXT, 1.5f);
    // Arguments beyond the tokens are not used.
    ExpectFormat("%n", "1", 1, 2, "three");
}

// Char arrays, an enum with an 8-bit base, 64-bit and 8-bit integers and CString are all taken; %u
// of the 64-bit -1 shows 4294967295.
TEST(Format, TakesTheArgumentTypesCallersPass) {
    enum SMALL_ENUM : uint8_t { SMALL_SEVEN = 7 };
    char szName[16] = "name";
    const char* szNull = nullptr;
    ExpectFormat("%s %n %u %y", "name 7 4294967295 255", szName, SMALL_SEVEN, int64_t{-1}, uint8_t{255});
    // A null char pointer and nullptr itself both print as empty strings.
    ExpectFormat("%s%sz", "", szNull, nullptr);
    CString str("from a string");
    ExpectFormat("<%s>", "<from a string>", str);
    // A 32-bit unsigned value passed to %un64 stays 4294967295 and does not become all ones.
    ExpectFormat("%n64 %un64", "-1 4294967295", -1, 4294967295u);
}
