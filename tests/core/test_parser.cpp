/*
 * Tests CParser, which takes a target string, skips leading separator characters, and splits the
 * rest at runs of separators into numbered tokens. Memory mode 1, the default, builds tokens on
 * demand into one shared CString. Mode 0 gives each token its own string. Separators and modes can
 * change only while no target is set. The tests pin each call's return codes for success, a bad
 * index, a null argument, a buffer that is too small, and an inactive parser.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vxc_parser.h"
#include "core/vxc_string.h"

namespace {

// All tokens of a text, asked for in the given order.
std::vector<std::string> Tokens(CParser& parser, const std::vector<int>& aOrder) {
    std::vector<std::string> aTokens;
    for (int i : aOrder) {
        // A missing token shows as "(null)", so a comparison reports it instead of building a
        // string from null.
        const char* sz = parser.GetTokenCStr(i);
        aTokens.push_back(sz ? sz : "(null)");
    }
    return aTokens;
}

std::string Rest(CParser& parser, int nIndex, int* pResult, int nSize = 128) {
    // The buffer is filled in advance so that a call writing nothing can be seen. nSize can report
    // less than the real 128 bytes to test the size check.
    char szBuffer[128] = "untouched";
    *pResult = parser.GetRestOfString(nIndex, szBuffer, nSize);
    return szBuffer;
}

}  // namespace

TEST(Parser, SplitsAtSeparatorRunsAndKeepsTheRestRaw) {
    for (int nMode : {1, 0}) {
        SCOPED_TRACE(nMode);
        CParser parser;
        parser.SetMemoryMode(nMode);
        const char* szLine = "  set  x  5 ";
        ASSERT_EQ(parser.SetTarget(szLine), 1);
        EXPECT_TRUE(parser.IsActive());
        // Leading separators are dropped from the stored target, while trailing ones stay.
        EXPECT_STREQ(parser.GetTarget(), "set  x  5 ");
        ASSERT_EQ(parser.GetTokenCount(), 3);
        EXPECT_EQ(Tokens(parser, {0, 1, 2}), (std::vector<std::string>{"set", "x", "5"}));

        struct CASE_TYPE {
            int nIndex;
            int nResult;
            const char* szRest;
        };
        const CASE_TYPE aCases[] = {
            {0, 1, "x  5 "}, {1, 1, "5 "}, {2, 1, ""}, {3, 1, ""}, {4, -1, "untouched"}, {-1, -1, "untouched"},
        };
        for (const CASE_TYPE& c : aCases) {
            int nResult = 0;
            EXPECT_EQ(Rest(parser, c.nIndex, &nResult), c.szRest) << c.nIndex;
            EXPECT_EQ(nResult, c.nResult) << c.nIndex;
        }
        // "x  5 " and its terminator need 6 bytes.
        int nResult = 0;
        EXPECT_EQ(Rest(parser, 0, &nResult, 5), "untouched");
        // With 5 bytes the call returns 8 and writes nothing. Even an empty rest needs room for
        // its terminator, so size 0 also returns 8, and a null buffer returns 3.
        EXPECT_EQ(nResult, 8);
        EXPECT_EQ(Rest(parser, 0, &nResult, 6), "x  5 ");
        EXPECT_EQ(Rest(parser, 2, &nResult, 0), "untouched");
        EXPECT_EQ(nResult, 8);
        EXPECT_EQ(parser.GetRestOfString(0, nullptr, 10), 3);
    }
}

TEST(Parser, EmptyAndSeparatorOnlyTextsGiveOneEmptyToken) {
    for (const char* szText : {"", " \t \r\n  "}) {
        CParser parser;
        // Both texts give a single empty token, and index 1 gives null.
        ASSERT_EQ(parser.SetTarget(szText), 1);
        EXPECT_EQ(parser.GetTokenCount(), 1);
        EXPECT_STREQ(parser.GetTokenCStr(0), "");
        EXPECT_EQ(parser.GetTokenLength(0), 0);
        EXPECT_EQ(parser.GetTokenCStr(1), nullptr);
        int nResult = 0;
        EXPECT_EQ(Rest(parser, 0, &nResult), "");
        EXPECT_EQ(nResult, 1);
    }
}

TEST(Parser, MemoryModesGiveTheSameTokensInAnyOrder) {
    const char* szLine = "*MESH_VERTEX    12\t-1.5  0.25 \"a name\"";
    CParser one;
    CParser all;
    all.SetMemoryMode(0);
    ASSERT_EQ(one.SetTarget(szLine), 1);
    ASSERT_EQ(all.SetTarget(szLine), 1);
    // Quotes do not group words, so "a name" splits into two tokens, making six in all.
    ASSERT_EQ(one.GetTokenCount(), 6);
    ASSERT_EQ(all.GetTokenCount(), 6);
    // Indices are asked for out of order and repeated, so mode 1 must rebuild the shared string on
    // each call and still match mode 0.
    const std::vector<int> aOrder = {2, 3, 0, 5, 4, 1, 1, 0};
    EXPECT_EQ(Tokens(one, aOrder), Tokens(all, aOrder));
    EXPECT_EQ(Tokens(all, {4, 5}), (std::vector<std::string>{"\"a", "name\""}));

    // In memory mode 1 every token is the same string, holding the last one asked for.
    CString* pFirst = one.GetToken(0);
    CString* pSecond = one.GetToken(1);
    EXPECT_EQ(pFirst, pSecond);
    // The last index asked for was 1, so the shared string holds "12".
    EXPECT_STREQ(pFirst->CStr(), "12");
    EXPECT_NE(all.GetToken(0), all.GetToken(1));

    // Lengths: clamped in memory mode 1, 0 out of range in memory mode 0.
    EXPECT_EQ(one.GetTokenLength(0), 12);
    EXPECT_EQ(one.GetTokenLength(-3), 12);
    EXPECT_EQ(one.GetTokenLength(99), 5);
    EXPECT_EQ(all.GetTokenLength(99), 0);
    EXPECT_EQ(all.GetTokenLength(2), 4);
    // GetToken does not clamp, even in mode 1.
    EXPECT_EQ(one.GetToken(6), nullptr);
    EXPECT_EQ(one.GetToken(-1), nullptr);
}

TEST(Parser, CopyToken) {
    CParser parser;
    parser.SetTarget("alpha beta");
    CString str("<");
    // CopyToken appends to what the CString already holds.
    EXPECT_EQ(parser.CopyToken(1, &str), 1);
    EXPECT_STREQ(str.CStr(), "<beta");
    EXPECT_EQ(parser.CopyToken(2, &str), -1);
    EXPECT_EQ(parser.CopyToken(0, static_cast<CString*>(nullptr)), 3);

    char szBuffer[8] = "keep";
    // "alpha" needs 6 bytes, so size 5 returns 8 and leaves the buffer as it was.
    EXPECT_EQ(parser.CopyToken(0, szBuffer, 5), 8);  // "alpha" needs 6 bytes
    EXPECT_STREQ(szBuffer, "keep");
    EXPECT_EQ(parser.CopyToken(0, szBuffer, 6), 1);
    EXPECT_STREQ(szBuffer, "alpha");
    EXPECT_EQ(parser.CopyToken(-1, szBuffer, 8), -1);
    EXPECT_EQ(parser.CopyToken(0, nullptr, 8), 3);

    parser.ClearTarget();
    EXPECT_FALSE(parser.IsActive());
    EXPECT_EQ(parser.GetTokenCount(), 0);
    EXPECT_EQ(parser.GetToken(0), nullptr);
    EXPECT_EQ(parser.GetTokenCStr(0), nullptr);
    EXPECT_EQ(parser.GetTokenLength(0), 0);
    // Once the target is cleared, every query returns 10. SetTarget(nullptr) returns 3 and leaves
    // the parser inactive.
    EXPECT_EQ(parser.CopyToken(0, &str), 10);
    EXPECT_EQ(parser.CopyToken(0, szBuffer, 8), 10);
    EXPECT_EQ(parser.GetRestOfString(0, szBuffer, 8), 10);
    EXPECT_EQ(parser.SetTarget(nullptr), 3);
    EXPECT_FALSE(parser.IsActive());
}

TEST(Parser, SeparatorsAndModesChangeOnlyWhileInactive) {
    CParser parser;
    EXPECT_STREQ(CParser::GetDefaultSpaces(), " \t\r\n");
    parser.SetSpaces(",", 1);
    parser.SetTarget("a b,,c d,");
    // The comma runs collapse and the trailing comma adds no token, so spaces stay inside the
    // tokens.
    EXPECT_EQ(Tokens(parser, {0, 1}), (std::vector<std::string>{"a b", "c d"}));
    EXPECT_EQ(parser.GetTokenCount(), 2);

    parser.UseDefaultSpaces();  // ignored while active
    // This mode change is also dropped, which is why the two tokens still share one string.
    parser.SetMemoryMode(0);
    EXPECT_EQ(parser.GetTokenCount(), 2);
    EXPECT_EQ(parser.GetToken(0), parser.GetToken(1));

    parser.ClearTarget();
    parser.UseDefaultSpaces();
    parser.SetTarget("a b,,c d,");
    // The default separators apply only after ClearTarget, and with them the commas become part of
    // the tokens.
    EXPECT_EQ(Tokens(parser, {0, 1, 2}), (std::vector<std::string>{"a", "b,,c", "d,"}));
    EXPECT_EQ(parser.GetToken(0), parser.GetToken(1));  // still memory mode 1

    parser.ClearTarget();
    parser.SetTokenMode(1);
    // With token mode 1, SetTarget succeeds but builds no tokens, and GetRestOfString returns 1
    // without writing.
    ASSERT_EQ(parser.SetTarget("a b"), 1);
    EXPECT_EQ(parser.GetTokenCount(), 0);
    EXPECT_EQ(parser.GetToken(0), nullptr);
    char szBuffer[8] = "keep";
    EXPECT_EQ(parser.GetRestOfString(0, szBuffer, 8), 1);
    EXPECT_STREQ(szBuffer, "keep");
}

TEST(Parser, CopiesHaveTheirOwnTokens) {
    const char* szLine = "one two three";
    for (int nMode : {1, 0}) {
        CParser parser;
        parser.SetMemoryMode(nMode);
        parser.SetTarget(szLine);
        parser.GetToken(1);
        CParser copy(parser);
        EXPECT_TRUE(copy.IsActive());
        EXPECT_EQ(copy.GetTokenCount(), 3);
        EXPECT_EQ(Tokens(copy, {2, 0, 1}), (std::vector<std::string>{"three", "one", "two"}));
        // In both modes the copy owns separate CString objects from the source.
        EXPECT_NE(copy.GetToken(0), parser.GetToken(0));

        CParser assigned;
        assigned.SetTarget("x");
        // Assignment replaces the "x" target with the source's target and tokens.
        assigned = parser;
        EXPECT_EQ(Tokens(assigned, {0, 2}), (std::vector<std::string>{"one", "three"}));
    }
}
