/*
 * Checks the command-line helpers by their results alone: joining argv into one line, splitting
 * that line into URL, name, e-mail and message file, the error text for each parse result, and the
 * case-insensitive wildcard matcher.
 */
#include <gtest/gtest.h>

#include <string>

#include "crash_post/cp_command_line.h"
#include "crash_post/cp_texts.h"
#include "crash_post/cp_wildcard.h"

// argv[0] is skipped and the rest are joined with single spaces; with only argv[0] the result is
// empty.
TEST(CrashPostCommandLine, JoinsArgumentsWithSpaces) {
    const char* const szNone[] = {"crash_post.x86_64"};
    EXPECT_EQ(G_JoinArguments(1, szNone), "");
    const char* const szOne[] = {"crash_post.x86_64", "http://a/,b,c,d"};
    EXPECT_EQ(G_JoinArguments(2, szOne), "http://a/,b,c,d");
    // A shell splits "Ana Lind," style input at spaces; joining restores ", " between fields, and
    // those spaces stay in the fields because the parser does not trim.
    const char* const szSplit[] = {"crash_post.x86_64", "http://a/,", "Ana", "Lind,", "x,", "/tmp/bug.log"};
    EXPECT_EQ(G_JoinArguments(6, szSplit), "http://a/, Ana Lind, x, /tmp/bug.log");
}

TEST(CrashPostCommandLine, SplitsFourFields) {
    // The two lengths sit on either side of the field length limit: 1023 characters are kept and
    // 1024 leave the field empty.
    const std::string s1023(1023, 'n');
    const std::string s1024(1024, 'n');
    struct CASE {
        std::string sLine;
        CP_PARSE_ENUM eResult;
        std::string sUrl, sName, sEmail, sFile;
    };
    const CASE cases[] = {
        {"", CP_PARSE_EMPTY, "", "", "", ""},
        {"http://a/form", CP_PARSE_NO_URL, "", "", "", ""},
        {"http://a/form,Somnara", CP_PARSE_NO_NAME, "", "", "", ""},
        {"http://a/form,Somnara,bugs@x", CP_PARSE_NO_EMAIL, "", "", "", ""},
        {"http://a/form,Somnara,bugs@x,/tmp/bug.log", CP_PARSE_OK, "http://a/form", "Somnara", "bugs@x", "/tmp/bug.log"},
        // The fourth field runs to the end and keeps its commas.
        {"u,n,e,/tmp/a,b,,c.log", CP_PARSE_OK, "u", "n", "e", "/tmp/a,b,,c.log"},
        // Empty fields stay empty and parsing goes on.
        {",,,", CP_PARSE_OK, "", "", "", ""},
        {"u,,e,f", CP_PARSE_OK, "u", "", "e", "f"},
        // 1023 characters are kept, 1024 leave the field empty.
        {"u," + s1023 + ",e,f", CP_PARSE_OK, "u", s1023, "e", "f"},
        {"u," + s1024 + ",e,f", CP_PARSE_OK, "u", "", "e", "f"},
        {"u,n,e," + s1024, CP_PARSE_OK, "u", "n", "e", ""},
        // No trimming: spaces belong to the fields.
        {" u , n ,e,f ", CP_PARSE_OK, " u ", " n ", "e", "f "},
    };
    for (const CASE& c : cases) {
        CP_COMMAND_LINE_TYPE line;
        // The message file is set to "stale" first, so the OK cases prove the parser overwrites
        // it, including with an empty string as in ",,," and the 1024-character case.
        line.sMessageFile = "stale";
        // Only the first 60 characters of the line go into a failure message, so the long cases do
        // not flood the output.
        EXPECT_EQ(G_ParseCommandLine(c.sLine, &line), c.eResult) << c.sLine.substr(0, 60);
        // Fields are checked only for successful parses; these tests set no rule for them after a
        // failure.
        if (c.eResult != CP_PARSE_OK) continue;
        EXPECT_EQ(line.sUrl, c.sUrl) << c.sLine.substr(0, 60);
        EXPECT_EQ(line.sName, c.sName) << c.sLine.substr(0, 60);
        EXPECT_EQ(line.sEmail, c.sEmail) << c.sLine.substr(0, 60);
        EXPECT_EQ(line.sMessageFile, c.sFile) << c.sLine.substr(0, 60);
    }
}

TEST(CrashPostCommandLine, ErrorTexts) {
    // Each failing result has its own text, an empty line yields the usage text, and success
    // yields no text at all.
    EXPECT_STREQ(G_ParseErrorText(CP_PARSE_NO_URL), "Unable to parse URL.");
    EXPECT_STREQ(G_ParseErrorText(CP_PARSE_NO_NAME), "Unable to parse name.");
    EXPECT_STREQ(G_ParseErrorText(CP_PARSE_NO_EMAIL), "Unable to parse email.");
    EXPECT_STREQ(G_ParseErrorText(CP_PARSE_EMPTY), CP_TEXT_USAGE);
    EXPECT_EQ(G_ParseErrorText(CP_PARSE_OK), nullptr);
}

// The cases show a prefix match: "name" matches "names" but not "user_name" or "nam"; "?" takes
// exactly one character, "*" any run including none, and an empty pattern matches every text.
TEST(CrashPostWildcard, MatchesCaseInsensitivelyWithPrefixes) {
    struct CASE {
        const char* szPattern;
        const char* szText;
        bool bMatch;
    };
    const CASE cases[] = {
        {"name", "name", true},      {"name", "NAME", true},       {"NaMe", "nAmE", true},
        {"name", "names", true},     {"name", "nam", false},       {"name", "user_name", false},
        {"name", "", false},         {"", "", true},               {"", "anything", true},
        {"n?me", "nime", true},      {"n?me", "nme", false},       {"*", "", true},
        {"*", "abc", true},          {"a*", "a", true},            {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},
        {"*mail", "e-mail", true},   {"*mail", "email_x", true},   {"*mail", "emial", false},
        {"a*b*c", "a_b_c", true},    {"a*b*c", "a_c_b", false},    {"mes*age", "message", true},
        {"a**", "a", true},          {"submit", "Submit", true},   {"submit", "submi", false},
    };
    // Both pattern and text are printed on failure, since the table does not name its cases.
    for (const CASE& c : cases)
        EXPECT_EQ(G_WildcardMatch(c.szPattern, c.szText), c.bMatch) << c.szPattern << " / " << c.szText;
}
