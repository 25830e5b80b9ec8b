/*
 * Exercises CString, a growable text buffer with an optional length limit, through construction,
 * growth, value assignment, indexing, search, copying and editing. Smaller sizes grow through a
 * table of buffer sizes, while large texts get an exact buffer and then grow by half; no operation
 * shown ever shrinks the buffer. A positive maximum length makes every edit keep only the newest
 * characters, dropping them from the front. Methods report 1 on success, 3 for null or refused
 * arguments and 9 for an index outside the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/vxc_string.h"

namespace {

// Building the result from both CStr and GetLength makes each comparison also check that the
// stored length agrees with the text.
std::string Text(const CString& s) { return std::string(s.CStr(), static_cast<size_t>(s.GetLength())); }

}  // namespace

TEST(String, ConstructionSizesTheBuffer) {
    CString empty;
    EXPECT_TRUE(empty.IsInit());
    EXPECT_EQ(empty.GetLength(), 0);
    // The default buffer is 256 bytes, and a maximum length of -1 leaves the text unlimited.
    EXPECT_EQ(empty.GetAlloc(), 256);
    EXPECT_EQ(empty.GetMaxLength(), -1);
    EXPECT_STREQ(empty.CStr(), "");

    struct CASE_TYPE {
        const char* szText;
        int nSize;
        int nAlloc;
    };
    // The buffer is the larger of the text length and the size, plus one for the terminator:
    // "abcdef" with 2 gives 7, and "abc" with 10 gives 11. With no text and size 0, the default
    // 256 is used.
    const CASE_TYPE aCases[] = {
        {nullptr, 0, 256}, {"", 0, 256}, {"abc", 0, 4}, {"abc", 10, 11}, {"abcdef", 2, 7}, {nullptr, 5, 6},
    };
    for (const CASE_TYPE& c : aCases) {
        CString s(c.szText, c.nSize);
        EXPECT_EQ(s.GetAlloc(), c.nAlloc) << (c.szText ? c.szText : "(null)") << " " << c.nSize;
        EXPECT_STREQ(s.CStr(), c.szText ? c.szText : "");
    }

    // The copy is sized to its text: 4 bytes for "xyz".
    CString copied(CString("xyz"));
    EXPECT_EQ(copied.GetAlloc(), 4);
    EXPECT_EQ(Text(copied), "xyz");
}

TEST(String, GrowsThroughTheBlockTable) {
    CString s;
    // 255 characters plus the terminator fill 256 bytes exactly, and one more character jumps the
    // buffer to 512.
    s.Append(std::string(255, 'a').c_str());
    EXPECT_EQ(s.GetAlloc(), 256);
    s.Append("b");
    EXPECT_EQ(s.GetAlloc(), 512);
    EXPECT_EQ(s.GetLength(), 256);

    s.Assign(std::string(300, 'c').c_str());
    EXPECT_EQ(s.GetAlloc(), 512);
    // 5000 characters take the table size 8192, and assigning a shorter text afterwards keeps that
    // buffer.
    s.Assign(std::string(5000, 'd').c_str());
    EXPECT_EQ(s.GetAlloc(), 8192);
    // The buffer never shrinks.
    s.Assign("e");
    EXPECT_EQ(s.GetAlloc(), 8192);

    CString big;
    std::string sMega(1048576, 'm');
    ASSERT_EQ(big.Assign(sMega.c_str()), 1);
    // 1048576 characters get exactly length plus one, a size beyond the table.
    EXPECT_EQ(big.GetAlloc(), 1048577);
    EXPECT_EQ(big.GetLength(), 1048576);
    // Past the table, appends grow the buffer by half: 8 MB of 64-byte appends move the text a few
    // times, not once per append.
    const std::string sLine(64, 'l');
    int nMoves = 0;
    // nAlloc holds the size after the previous append, so each change of size counts as one move.
    // Growing by half from about 1 MB to 9 MB needs only a handful of moves.
    for (int i = 0, nAlloc = big.GetAlloc(); i < 8 * 16384; ++i) {
        ASSERT_EQ(big.Append(sLine.c_str()), 1);
        if (big.GetAlloc() != nAlloc) ++nMoves;
        nAlloc = big.GetAlloc();
    }
    EXPECT_EQ(big.GetLength(), 1048576 + 8 * 1048576);
    EXPECT_LE(nMoves, 8);
    EXPECT_EQ(big[1048576 + 8 * 1048576 - 1], 'l');

    // Resize to a smaller size keeps the buffer. A larger size is taken exactly, and the text is
    // kept.
    EXPECT_EQ(s.Resize(100), 1);
    EXPECT_EQ(s.GetAlloc(), 8192);
    EXPECT_EQ(s.Resize(9000), 1);
    EXPECT_EQ(s.GetAlloc(), 9000);
    EXPECT_STREQ(s.CStr(), "e");
}

TEST(String, LimitKeepsTheNewestCharacters) {
    CString s;
    // A limit of 5 keeps the last five characters of each result, so "abcdefgh" becomes "defgh".
    s.SetMaxLength(5);
    s.Append("abcdefgh");
    EXPECT_EQ(Text(s), "defgh");
    s.Append("ij");
    EXPECT_EQ(Text(s), "fghij");
    // Insert at 2 first makes "fgXYhij", then the front is cut to "XYhij". CopyFrom at 5 then
    // gives "XYhijklm", which is cut to "ijklm". The buffer stays at its default size throughout.
    s.Insert("XY", 2);
    EXPECT_EQ(Text(s), "XYhij");
    s.CopyFrom(5, "klm", 0, 3, false);
    EXPECT_EQ(Text(s), "ijklm");
    EXPECT_EQ(s.GetAlloc(), 256);
    // Lowering the limit cuts the existing text from the front at once, and a limit of 0 removes
    // the limit.
    s.SetMaxLength(2);
    EXPECT_EQ(Text(s), "lm");
    s.SetMaxLength(0);
    s.Append("nop");
    EXPECT_EQ(Text(s), "lmnop");
}

TEST(String, AssignmentAndAppendWriteValues) {
    CString s("x");
    // operator+ appends in place and returns the left string itself.
    CString& result = s + 5;
    EXPECT_EQ(&result, &s);
    EXPECT_EQ(Text(s), "x5");

    s = -12;
    EXPECT_EQ(Text(s), "-12");
    // Each integer width is written in decimal. Floats use the truncating 3-decimal form, doubles
    // the general form, and pointers hex digits without a prefix.
    s = 4000000000u;
    EXPECT_EQ(Text(s), "4000000000");
    s = int64_t{-9000000000};
    EXPECT_EQ(Text(s), "-9000000000");
    s = UINT64_MAX;
    EXPECT_EQ(Text(s), "18446744073709551615");
    s = 3.14159f;
    EXPECT_EQ(Text(s), "3.141");
    s = 100.0;
    EXPECT_EQ(Text(s), "100.");
    s = reinterpret_cast<const void*>(0xbeef);
    EXPECT_EQ(Text(s), "beef");

    s = "";
    s += 0.25f;
    s += ";";
    s += 0.25;
    s += ";";
    // A bool is appended as a digit by default. The static BooleanMode(true) switches to words
    // until it is set back, so it is reset right away.
    s += true;
    EXPECT_EQ(Text(s), "0.25;0.25;1");
    CString::BooleanMode(true);
    s += false;
    CString::BooleanMode(false);
    EXPECT_EQ(Text(s), "0.25;0.25;1false");

    CString other("!");
    // Each + appends to s, so the chain adds "!" twice.
    s + other + other;
    EXPECT_EQ(Text(s), "0.25;0.25;1false!!");
    s += s;  // appending itself
    EXPECT_EQ(Text(s), "0.25;0.25;1false!!0.25;0.25;1false!!");

    const char* szNull = nullptr;
    s = "kept";
    // Assigning a null pointer leaves the old text, and the named methods report that case with 3.
    s = szNull;
    EXPECT_EQ(Text(s), "kept");
    EXPECT_EQ(s.Assign(nullptr), 3);
    EXPECT_EQ(s.Append(nullptr), 3);
}

TEST(String, CopyConstructorDropsTheLimitAssignmentCopiesIt) {
    CString limited;
    limited.SetMaxLength(4);
    limited = "abcdef";
    EXPECT_EQ(Text(limited), "cdef");

    // The copy has no limit and grows to "cdefgh". The assigned string takes the limit of 4, so
    // appending "gh" leaves "efgh".
    CString copy(limited);
    EXPECT_EQ(copy.GetMaxLength(), -1);
    copy.Append("gh");
    EXPECT_EQ(Text(copy), "cdefgh");

    CString assigned;
    assigned = limited;
    EXPECT_EQ(assigned.GetMaxLength(), 4);
    assigned.Append("gh");
    EXPECT_EQ(Text(assigned), "efgh");
}

TEST(String, IndexAccess) {
    CString s("abc");
    // operator[] returns '\0' for any index outside 0 to length-1, negatives included.
    EXPECT_EQ(s[0], 'a');
    EXPECT_EQ(s[2], 'c');
    EXPECT_EQ(s[3], '\0');
    EXPECT_EQ(s[4], '\0');
    EXPECT_EQ(s[-1], '\0');

    char c = 'q';
    // The status form of GetIndex returns 9 outside the text, while the one-argument form returns
    // the character, or '\0' there. SetIndex refuses past the last character with 9 and leaves the
    // text unchanged.
    EXPECT_EQ(s.GetIndex(1, &c), 1);
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(s.GetIndex(3, &c), 9);
    EXPECT_EQ(s.GetIndex(-1), '\0');
    EXPECT_EQ(s.SetIndex(1, 'B'), 1);
    EXPECT_EQ(s.SetIndex(3, 'D'), 9);
    EXPECT_EQ(Text(s), "aBc");
}

TEST(String, CompareAndSearch) {
    CString s("banana");
    bool bResult = false;
    // Compare is exact and case-sensitive. A null text is never equal, and the status form returns
    // 3 for it.
    EXPECT_EQ(s.Compare("banana", &bResult), 1);
    EXPECT_TRUE(bResult);
    EXPECT_FALSE(s.Compare("Banana"));
    EXPECT_FALSE(s.Compare(nullptr));
    EXPECT_EQ(s.Compare(nullptr, &bResult), 3);
    EXPECT_TRUE(s == "banana");
    EXPECT_TRUE(s == CString("banana"));
    EXPECT_FALSE(s == static_cast<const char*>(nullptr));
    EXPECT_EQ(s.CompareWild("ban*", &bResult), 1);
    EXPECT_TRUE(bResult);
    EXPECT_EQ(s.CompareWild(nullptr, &bResult), 3);

    int nPos = 0;
    // Find takes its start before the output pointer, and FindRev takes it after: -1 searches from
    // the end, and 4 finds index 3.
    EXPECT_EQ(s.Find("an", 2, &nPos), 1);
    EXPECT_EQ(nPos, 3);
    s.Find("an", 5, &nPos);
    EXPECT_EQ(nPos, -1);
    EXPECT_EQ(s.FindRev("a", &nPos, -1), 1);
    EXPECT_EQ(nPos, 5);
    s.FindRev("a", &nPos, 4);
    EXPECT_EQ(nPos, 3);
    EXPECT_EQ(s.Find(nullptr, 0, &nPos), 3);

    // A length given beyond a text's terminator stops at the terminator.
    EXPECT_EQ(s.Find("na", 0, &nPos, 40), 1);
    EXPECT_EQ(nPos, 2);
    EXPECT_EQ(s.FindRev("an", &nPos, -1, 40), 1);
    EXPECT_EQ(nPos, 3);
    // A length of 2 searches only "ba", which is found at 0.
    EXPECT_EQ(s.FindRev("ban", &nPos, -1, 2), 1);  // a shorter length is kept
    EXPECT_EQ(nPos, 0);
}

TEST(String, CopyToAndCopyFrom) {
    CString s("abcdef");
    char szBuffer[16] = "zzzzzzzzzzzzzzz";
    // CopyTo writes count characters from start, then a terminator. A negative start clamps to 0,
    // and the count is clipped to the text.
    EXPECT_EQ(s.CopyTo(szBuffer, 2, 3), 1);
    EXPECT_STREQ(szBuffer, "cde");
    EXPECT_EQ(s.CopyTo(szBuffer, -4, 100), 1);
    EXPECT_STREQ(szBuffer, "abcdef");
    strcpy(szBuffer, "untouched");
    // A start past the end (7 on 6 characters) writes nothing, yet returns 1.
    EXPECT_EQ(s.CopyTo(szBuffer, 7, 1), 1);
    EXPECT_STREQ(szBuffer, "untouched");
    EXPECT_EQ(s.CopyTo(nullptr, 0, 1), 3);

    CString t("xy");
    // CopyFrom places count source characters, taken from the source start, at the position. The
    // count stops at the source terminator, so "abc" from index 2 adds only "c".
    EXPECT_EQ(t.CopyFrom(t.GetLength(), "abc", 2, 5, false), 1);
    EXPECT_EQ(Text(t), "xyc");
    t = "123456";
    // A count of -1 copies nothing. With false the following text is kept ("1ab456"); with true
    // the text ends after the copied part ("1XY").
    t.CopyFrom(1, "ab", 0, -1, false);
    EXPECT_EQ(Text(t), "123456");
    t.CopyFrom(1, "ab", 0, 2, false);
    EXPECT_EQ(Text(t), "1ab456");
    t.CopyFrom(1, "XY", 0, 2, true);
    EXPECT_EQ(Text(t), "1XY");
    // A position past the end appends.
    t.CopyFrom(99, "!", 0, 1, false);
    EXPECT_EQ(Text(t), "1XY!");
    t.CopyFrom(0, "abc", 4, 1, true);  // source start beyond the source: unchanged
    EXPECT_EQ(Text(t), "1XY!");
    EXPECT_EQ(t.CopyFrom(0, nullptr, 0, 1, true), 3);
}

TEST(String, EditingOperations) {
    CString s("abcdef");
    // Insert clamps positions to the text. Cut(n) drops the first n characters; 0 and negatives do
    // nothing, and a count too large empties the text.
    EXPECT_EQ(s.Insert("XY", 2), 1);
    EXPECT_EQ(Text(s), "abXYcdef");
    s.Insert("<", -5);
    s.Insert(">", 100);
    EXPECT_EQ(Text(s), "<abXYcdef>");
    s.Cut(3);
    EXPECT_EQ(Text(s), "XYcdef>");
    s.Cut(0);
    s.Cut(-2);
    EXPECT_EQ(Text(s), "XYcdef>");
    s.Cut(100);
    EXPECT_EQ(Text(s), "");

    s = "  ab \t";
    EXPECT_EQ(s.Trim(" \t"), 1);
    EXPECT_EQ(Text(s), "ab");
    EXPECT_EQ(s.Trim(nullptr), 3);
    s = "..ab- ";
    EXPECT_EQ(s.Trim(". ", 40), 1);  // the set ends at its terminator
    EXPECT_EQ(Text(s), "ab-");
    // Trim's second argument is the set length, so 1 limits the set to "-" and only '-' is
    // trimmed.
    EXPECT_EQ(s.Trim("-x", 1), 1);
    EXPECT_EQ(Text(s), "ab");

    s = "aaa";
    // Replace works left to right without overlap, and an empty search text changes nothing. 300
    // 'x' replaced by "12345" grow to 1500 characters, past the 512-byte buffer.
    EXPECT_EQ(s.Replace("aa", "b"), 1);
    EXPECT_EQ(Text(s), "ba");
    s = "axbxc";
    s.Replace("x", "yy");
    EXPECT_EQ(Text(s), "ayybyyc");
    s.Replace("", "q");
    EXPECT_EQ(Text(s), "ayybyyc");
    EXPECT_EQ(s.Replace(nullptr, "q"), 3);
    // Growth for many occurrences of a longer replacement.
    s.Assign(std::string(300, 'x').c_str());
    EXPECT_EQ(s.Replace("x", "12345"), 1);
    EXPECT_EQ(s.GetLength(), 1500);
    EXPECT_EQ(std::string(s.CStr()).substr(0, 10), "1234512345");

    // Print replaces the text with the pattern repeated. A count of 0 returns 3 but still empties
    // the text, and a negative count empties it too.
    EXPECT_EQ(s.Print("ab", 3), 1);
    EXPECT_EQ(Text(s), "ababab");
    EXPECT_EQ(s.Print("ab", 0), 3);
    EXPECT_EQ(Text(s), "");
    s.Print("ab", -1);
    EXPECT_EQ(Text(s), "");
    EXPECT_EQ(s.Print(nullptr, 2), 3);

    // An empty text is neither alpha nor digit, and mixed text is neither.
    s = "MiXed1";
    s.ToLower();
    EXPECT_EQ(Text(s), "mixed1");
    s.ToUpper();
    EXPECT_EQ(Text(s), "MIXED1");
    EXPECT_FALSE(s.IsAlpha());
    EXPECT_FALSE(s.IsDigit());
    s = "abc";
    EXPECT_TRUE(s.IsAlpha());
    s = "0123";
    EXPECT_TRUE(s.IsDigit());
    s = "";
    EXPECT_FALSE(s.IsAlpha());
    EXPECT_FALSE(s.IsDigit());
}

TEST(String, FormatAppends) {
    CString s("ab");
    // Format appends the formatted text, and here %n takes an integer argument. With a null
    // format, it returns 3 and appends nothing.
    EXPECT_EQ(s.Format(":%n", -1, 12), 1);
    EXPECT_EQ(Text(s), "ab:12");
    EXPECT_EQ(s.Format(nullptr, -1), 3);
    EXPECT_EQ(Text(s), "ab:12");

    // The limit cuts the old text first, then the new one.
    CString limited;
    limited.SetMaxLength(6);
    limited = "old";
    // "old" plus "new-42" is 9 characters, so a limit of 6 keeps "new-42". "[toolong]" alone is 9
    // characters and keeps "olong]".
    limited.Format("%s-%n", -1, "new", 42);
    EXPECT_EQ(Text(limited), "new-42");
    limited.Format("[%s]", -1, "toolong");
    EXPECT_EQ(Text(limited), "olong]");

    // Growing while formatting a long text, also one taken from the string itself.
    CString grow("x");
    std::string sLong(600, 'L');
    // An argument points into the string's own buffer, which must grow past 600 bytes; the result
    // shows that its old value "x" was used.
    grow.Format("%s|%s", -1, sLong.c_str(), grow.CStr());
    EXPECT_EQ(Text(grow), "x" + sLong + "|x");
    CString self("%n!");
    // The format text is the string's own buffer, so "%n!" plus "7!" gives "%n!7!".
    self.Format(self.CStr(), -1, 7);
    EXPECT_EQ(Text(self), "%n!7!");
}
