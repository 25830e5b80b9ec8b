/*
 * Tests reading a crash report's text file and turning Windows-form paths into POSIX ones.
 * G_ReadMessageFile is expected to turn CR LF into LF, stop at a NUL byte, keep at most 1047552
 * characters and return false on a missing file, an empty path or a folder. G_PosixMessagePath is
 * expected to drop a drive letter and turn backslashes into slashes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crash_post/cp_message_file.h"
#include "tests/common/test_util.h"

TEST(CrashPostMessageFile, ReadsInTextMode) {
    vxtest::TempDir dir;
    struct CASE {
        std::string sBytes;
        std::string sText;
    };
    // Every case rewrites the same file, and the output starts as "stale" so that a read which
    // leaves the old text behind fails. A lone CR is kept, "\r\r\n" keeps its first CR and turns
    // the pair into one LF, and bytes after a NUL are dropped.
    const CASE cases[] = {
        {"", ""},
        {"Version 1.00\r\nError\r\n", "Version 1.00\nError\n"},
        {"unix\nlines\n", "unix\nlines\n"},
        {"lone\rcr\r", "lone\rcr\r"},
        {"double\r\r\nbreak", "double\r\nbreak"},
        {std::string("cut\0here", 8), "cut"},
    };
    for (const CASE& c : cases) {
        ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("bug.log"), c.sBytes));
        std::string sText = "stale";
        EXPECT_TRUE(G_ReadMessageFile(dir.File("bug.log"), &sText));
        EXPECT_EQ(sText, c.sText);
    }
}

TEST(CrashPostMessageFile, CutsLongReports) {
    vxtest::TempDir dir;
    // 2 << 20 is 2097152 bytes with an LF every 1000 bytes; the expected 1047552 is 1048576 -
    // 1024, and LF-only text loses nothing in conversion, so it must equal the first 1047552 input
    // bytes.
    std::string sBytes(2u << 20, 'x');
    for (size_t i = 1000; i < sBytes.size(); i += 1000) sBytes[i] = '\n';
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("big.log"), sBytes));
    std::string sText;
    ASSERT_TRUE(G_ReadMessageFile(dir.File("big.log"), &sText));
    EXPECT_EQ(sText.size(), 1047552u);
    EXPECT_EQ(sText, sBytes.substr(0, 1047552));

    // The limit counts characters after CR LF became LF; a CR LF split by the block edge stays one break.
    std::string sCrLf;
    while (sCrLf.size() < (2u << 20)) sCrLf += std::string(1023, 'y') + "\r\n";
    // Each line is 1023 'y' plus CR LF, which is 1024 characters after conversion; so indexes
    // 1020-1022 are 'y', 1023 is the LF and 1024-1027 are 'y', giving "yyy\nyyyy".
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("crlf.log"), sCrLf));
    ASSERT_TRUE(G_ReadMessageFile(dir.File("crlf.log"), &sText));
    ASSERT_EQ(sText.size(), 1047552u);
    EXPECT_EQ(sText.find('\r'), std::string::npos);
    EXPECT_EQ(sText.substr(1020, 8), "yyy\nyyyy");
}

TEST(CrashPostMessageFile, MissingOrUnreadableFiles) {
    vxtest::TempDir dir;
    std::string sText;
    EXPECT_FALSE(G_ReadMessageFile(dir.File("missing.log"), &sText));
    EXPECT_FALSE(G_ReadMessageFile("", &sText));
    EXPECT_FALSE(G_ReadMessageFile(dir.Path(), &sText));  // a folder
    // The output started empty, so this checks that none of the three failed reads wrote any text.
    EXPECT_TRUE(sText.empty());
}

TEST(CrashPostMessageFile, WindowsFormPaths) {
    // Only a drive letter followed by a separator is stripped; "Z:bug.log" has no separator and is
    // returned unchanged.
    EXPECT_EQ(G_PosixMessagePath("Z:\\home\\ana\\bug.log"), "/home/ana/bug.log");
    EXPECT_EQ(G_PosixMessagePath("c:/tmp/bug.log"), "/tmp/bug.log");
    EXPECT_EQ(G_PosixMessagePath("/tmp/bug.log"), "/tmp/bug.log");
    EXPECT_EQ(G_PosixMessagePath("Z:bug.log"), "Z:bug.log");

    // The game hands over its own form of the per-user folder's path.
    vxtest::TempDir dir;
    std::filesystem::create_directory(dir.File("a,b"));
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("a,b") + "/bug.log", "report\r\n"));
    // The folder name holds a comma, the field separator of the command line, and the path is
    // given with a Z: drive and backslashes.
    std::string sWindows = "Z:" + dir.File("a,b") + "/bug.log";
    for (char& c : sWindows)
        if (c == '/') c = '\\';
    std::string sText;
    ASSERT_TRUE(G_ReadMessageFile(sWindows, &sText));
    EXPECT_EQ(sText, "report\n");
}
