/*
 * Tests the INI reader and writer on real files in the fixture's folder. The fixture's read helper
 * uses a buffer one byte longer than the given size, filled with '#', so every read also checks
 * that nothing lands past the size. The cases cover missing entries, the rules for names, spaces,
 * quotes and comments, short buffers and the returned length, NUL bytes inside values and argument
 * checks. They also cover in-place edits that keep a file's layout and line ends, Windows-form
 * paths, refused writes and a file that can be written but not read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

#include "core/vxc_ini.h"
#include "tests/common/test_util.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    // The helper expects 1 from every read, since a missing entry also succeeds with empty text.
    std::string Read(const std::string& sFile, const char* szSection, const char* szKey, int nSize = 256,
                     int* pLength = nullptr) {
        std::string sBuf(static_cast<size_t>(nSize) + 1, '#');
        EXPECT_EQ(G_INIRead(sFile.c_str(), szSection, szKey, sBuf.data(), nSize, pLength), 1);
        EXPECT_EQ(sBuf[static_cast<size_t>(nSize)], '#');  // nothing written past the size
        // Building the string through c_str stops at the reader's terminator.
        return std::string(sBuf.c_str());
    }

    vxtest::TempDir m_dir;
};

}  // namespace

// The length counts the terminator, so an empty result gives 1, and the buffer's old text is
// replaced by the empty string for a missing file, a missing section and a missing key alike.
TEST_F(IniTest, MissingFileSectionOrKeyGivesEmptyText) {
    const std::string sFile = m_dir.File("game.ini");
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, "[Video]\r\nwidth=640\r\n"));
    for (const auto& [sPath, szSection, szKey] :
         {std::tuple<std::string, const char*, const char*> {m_dir.File("none.ini"), "Video", "width"},
          {sFile, "Audio", "width"},
          {sFile, "Video", "height"}}) {
        char szBuf[16] = "junk";
        int nLength = -5;
        EXPECT_EQ(G_INIRead(sPath.c_str(), szSection, szKey, szBuf, sizeof(szBuf), &nLength), 1);
        EXPECT_STREQ(szBuf, "");
        EXPECT_EQ(nLength, 1);
    }
}

// One file holds every rule, CRLF lines first and LF lines after, so both line ends are read from
// the same file.
TEST_F(IniTest, ReadsValuesAsTheProfileRulesSay) {
    const std::string sFile = m_dir.File("rules.ini");
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile,
                                       "; leading comment\r\n"
                                       "top=outside any section\r\n"
                                       "[Video]\r\n"
                                       "  Width  =  640  \r\n"
                                       "quoted=\"  spaced  \"\r\n"
                                       "single='x'\r\n"
                                       "mixed=\"x'\r\n"
                                       "equation=a=b\r\n"
                                       "flag\r\n"
                                       ";width=1\r\n"
                                       "width=800\r\n"
                                       "\r\n"
                                       "[ audio ]\n"
                                       "volume=7\n"
                                       "[video]\n"
                                       "depth=32\n"));
    struct CASE {
        const char* szSection;
        const char* szKey;
        const char* szValue;
    };
    // A line with no '=' reads as empty, everything after the first '=' is value, a commented line
    // and a later duplicate are passed over, and a key is never found under another section.
    const CASE aCases[] = {
        {"Video", "width", "640"},          // names without regard to case, spaces trimmed, first key wins
        {"VIDEO", " WIDTH ", "640"},
        {"Video", "quoted", "  spaced  "},  // matching quotes are removed, what they hold stays
        {"Video", "single", "x"},
        {"Video", "mixed", "\"x'"},
        {"Video", "equation", "a=b"},
        {"Video", "flag", ""},
        {"Audio", "volume", "7"},           // LF lines and a padded section name
        {"video", "depth", ""},             // only the first section of a name is read
        {"Video", "top", ""},
        {"Video", "volume", ""},
    };
    for (const CASE& c : aCases) EXPECT_EQ(Read(sFile, c.szSection, c.szKey), c.szValue) << c.szSection << "/" << c.szKey;
}

// Size 4 holds three characters and the terminator; the length counts the terminator, so it is 4
// here, 1 for size 1 and 7 for the whole six-character value.
TEST_F(IniTest, ShortBufferAndLength) {
    const std::string sFile = m_dir.File("short.ini");
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, "[S]\nkey=abcdef\n"));
    int nLength = 0;
    EXPECT_EQ(Read(sFile, "S", "key", 4, &nLength), "abc");
    EXPECT_EQ(nLength, 4);
    EXPECT_EQ(Read(sFile, "S", "key", 1, &nLength), "");
    EXPECT_EQ(nLength, 1);
    EXPECT_EQ(Read(sFile, "S", "key", 100, &nLength), "abcdef");
    EXPECT_EQ(nLength, 7);
}

TEST_F(IniTest, NulInsideAValueEndsTheTextAndTheLength) {
    const std::string sFile = m_dir.File("nul.ini");
    // The explicit length of 17 keeps the NUL bytes, where a C string would end at the first one.
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, std::string("[S]\nK=a\0b\nQ=\"\0x\"\n", 17)));
    int nLength = 0;
    // The value stops at its NUL: "a", with length 2.
    EXPECT_EQ(Read(sFile, "S", "K", 16, &nLength), "a");
    EXPECT_EQ(nLength, 2);
    // In the quoted value the NUL comes first, so the text is empty with length 1.
    EXPECT_EQ(Read(sFile, "S", "Q", 16, &nLength), "");
    EXPECT_EQ(nLength, 1);
}

// Each null argument and a zero size give 3, and after the refused writes the file still reads as
// empty.
TEST_F(IniTest, ArgumentChecks) {
    const std::string sFile = m_dir.File("a.ini");
    char szBuf[8];
    EXPECT_EQ(G_INIRead(nullptr, "S", "k", szBuf, 8, nullptr), 3);
    EXPECT_EQ(G_INIRead(sFile.c_str(), nullptr, "k", szBuf, 8, nullptr), 3);
    EXPECT_EQ(G_INIRead(sFile.c_str(), "S", nullptr, szBuf, 8, nullptr), 3);
    EXPECT_EQ(G_INIRead(sFile.c_str(), "S", "k", nullptr, 8, nullptr), 3);
    EXPECT_EQ(G_INIRead(sFile.c_str(), "S", "k", szBuf, 0, nullptr), 3);
    EXPECT_EQ(G_INIWrite(nullptr, "S", "k", "v"), 3);
    EXPECT_EQ(G_INIWrite(sFile.c_str(), nullptr, "k", "v"), 3);
    EXPECT_EQ(G_INIWrite(sFile.c_str(), "S", nullptr, "v"), 3);
    EXPECT_EQ(G_INIWrite(sFile.c_str(), "S", "k", nullptr), 3);
    EXPECT_EQ(vxtest::ReadFileBytes(sFile), "");
}

// A new file gets CRLF lines; later writes find sections and keys without regard to case, keep the
// spelling first written, and add a new section at the end of the file.
TEST_F(IniTest, WriteCreatesAndEditsInPlace) {
    const std::string sFile = m_dir.File("edit.ini");
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "Video", "width", "640"), 1);
    EXPECT_EQ(vxtest::ReadFileBytes(sFile), "[Video]\r\nwidth=640\r\n");
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "video", "height", "480"), 1);
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "Audio", "volume", "7"), 1);
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "VIDEO", "WIDTH", "800"), 1);
    EXPECT_EQ(vxtest::ReadFileBytes(sFile), "[Video]\r\nwidth=800\r\nheight=480\r\n[Audio]\r\nvolume=7\r\n");
    EXPECT_EQ(Read(sFile, "Video", "width"), "800");
    EXPECT_EQ(Read(sFile, "audio", "volume"), "7");

    // A hand-written file keeps its comments, blank lines and LF line ends; new keys go after the
    // section's last entry.
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, "; settings\n[A]\nx = 1 ; note\n\n[B]\ny=2"));
    // z goes right after x, in front of the blank line, and the inline note on x's line stays.
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "A", "z", "3"), 1);
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "B", "y", "two"), 1);
    ASSERT_EQ(G_INIWrite(sFile.c_str(), "C", "w", ""), 1);
    // y was the last line and had no line end, so it gains "\n" in the file's LF style before the
    // new [C] section; an empty value is written as "w=".
    EXPECT_EQ(vxtest::ReadFileBytes(sFile), "; settings\n[A]\nx = 1 ; note\nz=3\n\n[B]\ny=two\n[C]\nw=\n");
}

// New lines end with the file's own line-feed style, whatever ends its last line; every key written reads
// back and the lines before stay as they were.
TEST_F(IniTest, WritesAfterEveryKindOfLastLineEnd) {
    struct CASE_TYPE {
        const char* szName;
        const char* szBefore;
        const char* szAfter;
    };
    // New lines follow the line ends found earlier in the file, and CRLF when there are none; a
    // last line ending in a lone CR gets one LF after it, and a last line with no end gets the
    // file's style.
    const CASE_TYPE aCases[] = {
        {"crlf", "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"},
        {"lf", "[A]\nx=1\n", "[A]\nx=1\ny=2\n[B]\nz=3\n"},
        {"lone cr", "[A]\r\nx=1\r", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"},
        {"lone cr, lf file", "[A]\nx=1\r", "[A]\nx=1\r\ny=2\n[B]\nz=3\n"},
        {"only a lone cr", "[A]\r", "[A]\r\ny=2\r\n[B]\r\nz=3\r\n"},
        {"no line end", "[A]\nx=1", "[A]\nx=1\ny=2\n[B]\nz=3\n"},
    };
    for (const CASE_TYPE& c : aCases) {
        SCOPED_TRACE(c.szName);
        const std::string sFile = m_dir.File("ends.ini");
        ASSERT_TRUE(vxtest::WriteFileBytes(sFile, c.szBefore));
        ASSERT_EQ(G_INIWrite(sFile.c_str(), "A", "y", "2"), 1);
        ASSERT_EQ(G_INIWrite(sFile.c_str(), "B", "z", "3"), 1);
        EXPECT_EQ(vxtest::ReadFileBytes(sFile), c.szAfter);
        EXPECT_EQ(Read(sFile, "A", "y"), "2");
        EXPECT_EQ(Read(sFile, "B", "z"), "3");
        // Where x=1 ended in a lone CR, reading "1" shows that the CR belongs to the line end and
        // not to the value.
        if (std::strstr(c.szBefore, "x=1")) {
            EXPECT_EQ(Read(sFile, "A", "x"), "1");
        }
    }
}

// The Windows-form path, with a lower-case name, reaches Mixed.INI, and the write goes to that
// same file instead of making a new one.
TEST_F(IniTest, WindowsFormPathsAndCase) {
    ASSERT_TRUE(vxtest::WriteFileBytes(m_dir.File("Mixed.INI"), "[S]\nk=v\n"));
    std::string sWinPath = "Z:" + m_dir.Path() + "\\mixed.ini";
    for (char& c : sWinPath) {
        if (c == '/') c = '\\';
    }
    EXPECT_EQ(Read(sWinPath, "S", "k"), "v");
    ASSERT_EQ(G_INIWrite(sWinPath.c_str(), "S", "k", "w"), 1);
    // Only the value changes; the file's LF line ends stay.
    EXPECT_EQ(vxtest::ReadFileBytes(m_dir.File("Mixed.INI")), "[S]\nk=w\n");
}

// Line ends in any part, '=' or ']' in a name, an empty or blank key and a key led by ';' are
// refused with 0, as is a path in a missing folder, and the file keeps its bytes.
TEST_F(IniTest, RefusedWritesChangeNothing) {
    const std::string sFile = m_dir.File("keep.ini");
    const std::string sBefore = "[S]\r\nk=v\r\n";
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, sBefore));
    struct CASE {
        const char* szSection;
        const char* szKey;
        const char* szValue;
    };
    const CASE aCases[] = {
        {"S", "k", "v\r\n[Evil]"}, {"S", "k\n", "v"}, {"S\n", "k", "v"}, {"S", "a=b", "v"},
        {"S]", "k", "v"},          {"S", "", "v"},    {"S", "  ", "v"},  {"S", ";k", "v"},
    };
    for (const CASE& c : aCases) EXPECT_EQ(G_INIWrite(sFile.c_str(), c.szSection, c.szKey, c.szValue), 0) << c.szKey;
    EXPECT_EQ(G_INIWrite(m_dir.File("no/such/folder.ini").c_str(), "S", "k", "v"), 0);
    EXPECT_EQ(vxtest::ReadFileBytes(sFile), sBefore);
}

// The file is made write-only: the write must fail because it cannot read the existing text, and
// must not replace that text with only the new key.
TEST_F(IniTest, UnreadableFileIsNotReplaced) {
    const std::string sFile = m_dir.File("locked.ini");
    ASSERT_TRUE(vxtest::WriteFileBytes(sFile, "[S]\nk=v\n"));
    // The folder is opened to all users so that the child, running as another user, can still
    // reach the file.
    ASSERT_EQ(chmod(m_dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(sFile.c_str(), 0222), 0);  // writable, not readable
    // The write runs in a child so that giving up root affects only that process; under root the
    // permission bits would not stop the read.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Exit code 2 marks a failed switch of user, so it is not counted as a pass.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // Exit 0 means the write returned 0, the refusal the test expects.
        _exit(G_INIWrite(sFile.c_str(), "S", "other", "x") == 0 ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    // The folder is set back to 0700 before the checks, which do not end the test early.
    chmod(m_dir.Path().c_str(), 0700);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_EQ(vxtest::ReadFileBytes(sFile), "[S]\nk=v\n");
}
