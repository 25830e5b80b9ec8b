/*
 * Checks CFile, a file object opened from a Windows-style path and a stdio-style mode string,
 * against the bytes that actually end up on disk. Each test makes files in a TempDir, hands CFile
 * the WinPath form of their POSIX path, and reads results back with ReadFileBytes. The tests cover
 * binary and text transfers, line splitting, rejected arguments and closed-file behaviour, how
 * copying passes the open stream to the new object, G_CloseAllCFiles, and CloseChecked's error
 * reporting. After each transfer, DidBlocksMatch shows whether that Read or Write moved every
 * block it was asked for.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_file.h"
#include "tests/common/test_util.h"
#include "tests/core/test_file_util.h"

using vxtest::ReadFileBytes;
using vxtest::TempDir;
using vxtest::WinPath;
using vxtest::WriteFileBytes;

namespace {

// Reads lines until IsEOF is set. A zero length together with EOF means the final call found
// nothing, so it is dropped. A zero length before EOF is a real empty line and is kept, like the
// "" between two CRLFs. Lines longer than 1023 characters come back split, as the CutAtSize case
// below shows.
std::vector<std::string> ReadLines(CFile& file) {
    std::vector<std::string> aLines;
    char szLine[1024];
    while (!file.IsEOF()) {
        uint64_t nLength = file.ReadStringLine(szLine, sizeof(szLine));
        if (nLength == 0 && file.IsEOF()) break;
        aLines.emplace_back(szLine, nLength);
    }
    return aLines;
}

}  // namespace

TEST(CFileTest, BinaryRoundTripKeepsEveryByte) {
    TempDir dir;
    // Uses the explicit length because of the embedded NUL, which would otherwise end the string
    // after 7 bytes. CR, LF, CRLF, NUL and 0xff together show that binary mode alters none of
    // them.
    const std::string sBytes("a\r\nb\nc\r\0\xff", 9);
    std::string sPath = WinPath(dir.File("data.bin"));
    {
        CFile file;
        ASSERT_TRUE(file.Open(sPath.c_str(), "w+b"));
        EXPECT_EQ(file.Write(sBytes.data(), 1, sBytes.size()), sBytes.size());
        EXPECT_TRUE(file.DidBlocksMatch());
    }
    // Runs after the scope closes, so the first CFile's destructor has already closed the stream
    // and flushed its bytes.
    EXPECT_EQ(ReadFileBytes(dir.File("data.bin")), sBytes);

    CFile file;
    ASSERT_TRUE(file.Open(sPath.c_str(), "rb"));
    char aBuffer[16] = {};
    // Read counts whole blocks, not bytes: 3 blocks of 3 bytes cover the 9-byte file.
    EXPECT_EQ(file.Read(aBuffer, 3, 3), 3u);  // exactly 9 bytes
    EXPECT_TRUE(file.DidBlocksMatch());
    EXPECT_EQ(std::string(aBuffer, 9), sBytes);
    // GetSeek reports a byte offset, so it sits at the file size after the full read.
    EXPECT_EQ(file.GetSeek(), 9u);

    // At the end of the file the count falls short and the blocks no longer match.
    EXPECT_TRUE(file.Seek(-2, 2));
    // Origin 2 counts from the end, as SEEK_END does, which leaves 2 bytes. A 4-byte block cannot
    // be filled, so no whole block is returned and EOF gets set.
    EXPECT_EQ(file.Read(aBuffer, 4, 1), 0u);
    EXPECT_FALSE(file.DidBlocksMatch());
    EXPECT_TRUE(file.IsEOF());
    // Rewind clears the EOF state as well as moving back to the start.
    EXPECT_TRUE(file.Rewind());
    EXPECT_FALSE(file.IsEOF());
    // Asks for 5 blocks of 2 bytes from a 9-byte file. Four whole blocks take 8 bytes, and the
    // ninth byte is only part of a block, so the result is 4 and the flag stays false.
    EXPECT_EQ(file.Read(aBuffer, 2, 5), 4u);
    EXPECT_FALSE(file.DidBlocksMatch());
}

TEST(CFileTest, TextModeReadsCrLfAsLfAndWritesBytesUnchanged) {
    TempDir dir;
    const std::string sText = "first line\r\nsecond\r\n\r\nlast";
    std::string sCrLf = WinPath(dir.File("crlf.txt"));
    {
        CFile file;
        ASSERT_TRUE(file.Open(sCrLf.c_str(), "w+t"));
        // WriteString returns a byte count. In text mode the bytes land unchanged, with no CR
        // added and none removed, as the check below confirms.
        EXPECT_EQ(file.WriteString(sText.c_str(), static_cast<int32_t>(sText.size())), sText.size());
        EXPECT_TRUE(file.DidBlocksMatch());
    }
    EXPECT_EQ(ReadFileBytes(dir.File("crlf.txt")), sText);
    // The same four lines with bare LFs, to show that reading in text mode gives identical results
    // for both line endings.
    ASSERT_TRUE(WriteFileBytes(dir.File("lf.txt"), "first line\nsecond\n\nlast"));

    CFile crlf, lf;
    ASSERT_TRUE(crlf.Open(sCrLf.c_str(), "rt"));
    ASSERT_TRUE(lf.Open(WinPath(dir.File("lf.txt")).c_str(), "rt"));
    std::vector<std::string> aExpected = {"first line", "second", "", "last"};
    EXPECT_EQ(ReadLines(crlf), aExpected);
    EXPECT_EQ(ReadLines(lf), aExpected);
    EXPECT_FALSE(crlf.DidBlocksMatch());  // the last line ran into the end of the file

    // Positions stay byte offsets of the file, so a remembered position can be returned to.
    ASSERT_TRUE(crlf.Rewind());
    char szLine[64];
    crlf.ReadStringLine(szLine, sizeof(szLine));
    uint64_t nSecond = crlf.GetSeek();
    // 12 is "first line" (10 bytes) plus CR and LF. The position counts file bytes, not the 11
    // characters the caller received after CRLF was folded to LF.
    EXPECT_EQ(nSecond, 12u);
    crlf.ReadStringLine(szLine, sizeof(szLine));
    // Origin 0 counts from the start of the file, so the offset saved earlier leads straight back
    // to the second line.
    ASSERT_TRUE(crlf.Seek(static_cast<int32_t>(nSecond), 0));
    // The returned length excludes the line break.
    EXPECT_EQ(crlf.ReadStringLine(szLine, sizeof(szLine)), 6u);
    EXPECT_STREQ(szLine, "second");

    // A block read in text mode drops the carriage returns too.
    ASSERT_TRUE(crlf.Rewind());
    // Zero-filled with one spare byte, so the 12 characters read form a terminated string.
    char aBlock[13] = {};
    // The 12 characters delivered are "first line\n" (11) and "s". Reading them consumes 13 file
    // bytes because the CR was dropped, which is why GetSeek then reports 13.
    EXPECT_EQ(crlf.Read(aBlock, 1, 12), 12u);
    EXPECT_EQ(std::string(aBlock), "first line\ns");
    EXPECT_EQ(crlf.GetSeek(), 13u);
}

// One case holds the file's raw bytes, the open mode, the buffer size passed to ReadStringLine,
// and the lines expected in order.
struct LINE_CASE {
    const char* szName;
    std::string sBytes;
    const char* szMode;
    uint64_t nSize;
    std::vector<std::string> aLines;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const LINE_CASE& c, std::ostream* pOut) { *pOut << c.szName; }

class ReadStringLineTest : public ::testing::TestWithParam<LINE_CASE> {};

TEST_P(ReadStringLineTest, SplitsAsExpected) {
    const LINE_CASE& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("lines"), c.sBytes));
    CFile file;
    ASSERT_TRUE(file.Open(WinPath(dir.File("lines")).c_str(), c.szMode));
    // Pre-filled with 'X', so the terminator check below proves that ReadStringLine wrote the NUL
    // itself rather than finding one there.
    std::vector<char> aBuffer(c.nSize, 'X');
    for (const std::string& sLine : c.aLines) {
        uint64_t nLength = file.ReadStringLine(aBuffer.data(), c.nSize);
        EXPECT_EQ(std::string(aBuffer.data(), nLength), sLine);
        EXPECT_EQ(aBuffer[nLength], '\0');
    }
    // Once every line has been read, one more call returns 0 and counts as a transfer that fell
    // short.
    EXPECT_EQ(file.ReadStringLine(aBuffer.data(), c.nSize), 0u);
    EXPECT_FALSE(file.DidBlocksMatch());
}

// A size of 4 holds 3 characters plus the NUL, so "abcdef" comes out as "abc" and "def". In binary
// mode both CRLF and a lone CR end a line with the CR kept. In text mode only a CR directly before
// LF is folded away: lone CRs end lines and are kept, so "a\r\r\nb" gives "a\r" and "b".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStringLineTest,
    ::testing::Values(LINE_CASE{"CutAtSize", "abcdef", "rb", 4, {"abc", "def"}},
                      LINE_CASE{"BinaryCrLfKeepsCr", "\r\nx", "rb", 16, {"\r", "x"}},
                      LINE_CASE{"BinaryCrEndsLine", "\rx", "rb", 16, {"\r", "x"}},
                      LINE_CASE{"TextCrLf", "ab\r\ncd", "rt", 16, {"ab", "cd"}},
                      LINE_CASE{"TextLoneCrs", "\r\rx", "rt", 16, {"\r", "\r", "x"}},
                      LINE_CASE{"TextCrCrLf", "a\r\r\nb", "rt", 16, {"a\r", "b"}}),
    [](const ::testing::TestParamInfo<LINE_CASE>& info) { return std::string(info.param.szName); });

// A default-constructed CFile reports mode "w+t", a null name and EOF, and refuses both seeks and
// transfers.
TEST(CFileTest, ClosedFileAndBadArguments) {
    CFile file;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_STREQ(file.GetMode(), "w+t");
    EXPECT_EQ(file.GetFile(), nullptr);
    EXPECT_TRUE(file.IsEOF());
    EXPECT_FALSE(file.Seek(0, 0));
    EXPECT_EQ(file.GetSeek(), 0u);
    char aBuffer[4];
    EXPECT_EQ(file.ReadStringLine(aBuffer, sizeof(aBuffer)), 0u);
    EXPECT_EQ(file.WriteString("abc", 3), 0u);
    EXPECT_FALSE(file.Reopen("rb"));  // nothing was open before
    EXPECT_FALSE(file.Open(nullptr, "rb"));
    // A null mode is refused even when the path is well formed.
    EXPECT_FALSE(file.Open("Z:\\tmp\\x.txt", nullptr));

    TempDir dir;
    std::string sPath = WinPath(dir.File("f.txt"));
    // Rejected modes cover an unknown letter, two access letters, both b and t, a doubled plus, an
    // empty string and a doubled b.
    for (const char* szMode : {"x", "rw", "rbt", "r++", "", "wb+b"}) EXPECT_FALSE(file.Open(sPath.c_str(), szMode)) << szMode;
    EXPECT_FALSE(file.Open(sPath.c_str(), "rb"));                      // missing
    EXPECT_FALSE(file.Open(WinPath(dir.Path()).c_str(), "rb"));        // a folder
    EXPECT_FALSE(file.Open((WinPath(dir.Path()) + "\\a?.txt").c_str(), "w+b"));  // not a file name
    EXPECT_STREQ(file.GetMode(), "w+t");                               // failed opens keep the mode
}

// A null buffer or a closed file counts as a failed transfer and clears the flag. A zero block
// size, a zero count or a zero-length string returns 0 without touching the flag.
TEST(CFileTest, FailedTransfersClearTheMatchFlagButEmptyOnesDoNot) {
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(WinPath(dir.File("f.bin")).c_str(), "w+b"));
    ASSERT_EQ(file.Write("abcd", 1, 4), 4u);
    ASSERT_TRUE(file.DidBlocksMatch());
    EXPECT_EQ(file.Read(nullptr, 1, 4), 0u);  // null buffer
    EXPECT_FALSE(file.DidBlocksMatch());

    // Sets the flag true again first, so the zero-size calls below can be shown to leave it alone.
    ASSERT_EQ(file.Write("abcd", 1, 4), 4u);
    char aBuffer[4];
    EXPECT_EQ(file.Read(aBuffer, 0, 4), 0u);  // zero size: flag untouched
    EXPECT_EQ(file.Read(aBuffer, 4, 0), 0u);
    EXPECT_EQ(file.WriteString("abc", 0), 0u);
    EXPECT_TRUE(file.DidBlocksMatch());

    file.Close();
    EXPECT_EQ(file.Read(aBuffer, 1, 4), 0u);  // closed
    EXPECT_FALSE(file.DidBlocksMatch());
}

TEST(CFileTest, OpenClosesTheOldFileAndReopenUsesItsOwnCopyOfTheName) {
    TempDir dir;
    std::string sFirst = WinPath(dir.File("first.txt"));
    std::string sSecond = WinPath(dir.File("second.txt"));
    CFile file;
    {
        std::string sName = sFirst;
        ASSERT_TRUE(file.Open(sName.c_str(), "w+b"));
        EXPECT_STREQ(file.GetMode(), "w+b");
        file.WriteString("one", 3);
        sName.assign(sName.size(), '?');  // the caller's text changes; the file keeps its name
        EXPECT_EQ(std::string(file.GetFile()), sFirst);
    }
    // Opening while another file is open closes the first one, and the check below shows its
    // buffered bytes were flushed.
    ASSERT_TRUE(file.Open(sSecond.c_str(), "w+t"));
    EXPECT_EQ(ReadFileBytes(dir.File("first.txt")), "one");  // closed and flushed
    file.WriteString("two", 3);
    file.Close();
    // After Close, GetFile returns null, yet the Reopen below still finds the last name, so the
    // object keeps the name after closing.
    EXPECT_EQ(file.GetFile(), nullptr);

    ASSERT_TRUE(file.Reopen("rb"));
    EXPECT_EQ(std::string(file.GetFile()), sSecond);
    EXPECT_STREQ(file.GetMode(), "rb");
    char aBuffer[4] = {};
    EXPECT_EQ(file.ReadString(aBuffer, 3), 3u);
    EXPECT_STREQ(aBuffer, "two");
    // Reopen on an already open file reports success without needing a mode.
    EXPECT_TRUE(file.Reopen(nullptr));  // already open
}

// Copy construction and assignment hand the open stream to the target and leave the source closed,
// so only one object ever holds a given stream.
TEST(CFileTest, CopyingMovesTheStream) {
    TempDir dir;
    std::string sPath = WinPath(dir.File("moved.txt"));
    CFile first;
    ASSERT_TRUE(first.Open(sPath.c_str(), "w+b"));
    CFile second(first);
    EXPECT_FALSE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(std::string(second.GetFile()), sPath);
    EXPECT_EQ(second.WriteString("abc", 3), 3u);

    CFile third;
    ASSERT_TRUE(third.Open(WinPath(dir.File("other.txt")).c_str(), "w+b"));
    third.WriteString("xyz", 3);
    third = second;  // closes its own file first
    EXPECT_EQ(ReadFileBytes(dir.File("other.txt")), "xyz");
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(third.WriteString("def", 3), 3u);
    third.Close();
    // The writes through second and third reached the same file, one after the other.
    EXPECT_EQ(ReadFileBytes(dir.File("moved.txt")), "abcdef");
    // The file name moved with the stream, so third can reopen it after closing.
    EXPECT_TRUE(third.Reopen("rb"));
}

// G_CloseAllCFiles returns how many CFile streams it closed. Objects that are already closed and
// streams opened with plain fopen are not counted.
TEST(CFileTest, CloseAllClosesOnlyCFileStreams) {
    TempDir dir;
    CFile a, b, closed;
    ASSERT_TRUE(a.Open(WinPath(dir.File("a.txt")).c_str(), "w+t"));
    ASSERT_TRUE(b.Open(WinPath(dir.File("b.txt")).c_str(), "w+t"));
    a.WriteString("kept", 4);
    // Opened directly with fopen on the POSIX path, so CFile never sees this stream.
    FILE* pOther = fopen(dir.File("plain.txt").c_str(), "w");
    ASSERT_NE(pOther, nullptr);

    EXPECT_EQ(G_CloseAllCFiles(), 2);
    EXPECT_FALSE(a.IsOpen());
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "kept");
    EXPECT_GE(fputs("still open", pOther), 0);  // stdio's own stream was left alone
    EXPECT_EQ(fclose(pOther), 0);
    EXPECT_EQ(ReadFileBytes(dir.File("plain.txt")), "still open");
    EXPECT_TRUE(a.Reopen("rt"));  // the object still knows its file
    // Only a was reopened, so the count is 1, and a second call finds nothing left to close.
    EXPECT_EQ(G_CloseAllCFiles(), 1);
    EXPECT_EQ(G_CloseAllCFiles(), 0);
}

// CloseChecked tells whether everything written reached the file, whether a write already fell short or
// only the last buffered bytes failed at the close (a full disk: a file-size limit, or /dev/full).
namespace {

// Describes one scenario for CloseChecked: the file to open, the mode, an optional size limit, how
// many bytes to write, and the expected results.
struct CloseCheckRow {
    const char* szCase;
    const char* szPath;            // a name in the test's folder, or an absolute device path
    const char* szMode;
    unsigned long long nLimit;     // file-size limit while writing and closing; 0 for none
    size_t nBytes;                 // written in one Write
    bool bWriteWhole;              // what Write reported
    bool bClosed;                  // what CloseChecked reported
    int nErr;                      // errno after a false CloseChecked
    long long nOnDisk;             // bytes in the file afterwards; -1 not checked
};

// Prints a row by its case name in gtest output.
void PrintTo(const CloseCheckRow& row, std::ostream* pOut) { *pOut << row.szCase; }

class CloseCheckTest : public ::testing::TestWithParam<CloseCheckRow> {};

}  // namespace

TEST_P(CloseCheckTest, ReportsWhatReachedTheFile) {
    const CloseCheckRow& row = GetParam();
    TempDir dir;
    // A path starting with '/' is a device and is used as given. Any other name is placed in the
    // test's folder.
    const std::string sPosix = row.szPath[0] == '/' ? row.szPath : dir.File(row.szPath);
    // old.bin is always created with 3 bytes, so the read_only and appending rows find existing
    // content.
    ASSERT_TRUE(WriteFileBytes(dir.File("old.bin"), "old"));
    CFile file;
    ASSERT_TRUE(file.Open(WinPath(sPosix).c_str(), row.szMode));
    const std::string sBytes(row.nBytes, 'x');
    bool bClosed = false;
    int nErr = 0;
    {
        // The limit lasts only through the write and the close, and is lifted before the file is
        // read back.
        std::unique_ptr<vxtest::FileSizeLimit> pLimit;
        if (row.nLimit) pLimit = std::make_unique<vxtest::FileSizeLimit>(row.nLimit);
        // Rows with zero bytes skip Write and test only the close.
        if (row.nBytes) {
            EXPECT_EQ(file.Write(sBytes.data(), 1, sBytes.size()) == sBytes.size(), row.bWriteWhole);
            EXPECT_EQ(file.DidBlocksMatch(), row.bWriteWhole);
        }
        // Clearing errno first means a value left over from earlier calls cannot satisfy the
        // check.
        errno = 0;
        bClosed = file.CloseChecked();
        nErr = errno;
    }
    EXPECT_EQ(bClosed, row.bClosed);
    if (!row.bClosed) {
        EXPECT_EQ(nErr, row.nErr) << strerror(nErr);
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFile(), nullptr);
    if (row.nOnDisk >= 0) {
        EXPECT_EQ(static_cast<long long>(ReadFileBytes(sPosix).size()), row.nOnDisk);
    }
    // Closed either way: a second check has nothing open.
    errno = 0;
    EXPECT_FALSE(file.CloseChecked());
    // CloseChecked on a closed file reports false with EBADF.
    EXPECT_EQ(errno, EBADF);
}

// In the close-time rows, 1500 bytes stay buffered until the close, and the 1000-byte limit then
// lets only 1000 through with EFBIG. When appending, the 3 old bytes count toward that 1000. A
// 65536-byte write exceeds the buffer and hits the limit during Write. /dev/full fails with
// ENOSPC, and its size is not checked.
INSTANTIATE_TEST_SUITE_P(
    Rows, CloseCheckTest,
    ::testing::Values(
        CloseCheckRow{"room", "new.bin", "wb", 0, 3000, true, true, 0, 3000},
        CloseCheckRow{"text_mode", "new.txt", "w+t", 0, 10, true, true, 0, 10},
        CloseCheckRow{"nothing_written", "new.bin", "wb", 0, 0, true, true, 0, 0},
        CloseCheckRow{"read_only", "old.bin", "rb", 0, 0, true, true, 0, 3},
        // Everything fits the stream's buffer, so Write says whole; the disk refuses the last bytes at the close.
        CloseCheckRow{"last_bytes_at_close", "new.bin", "wb", 1000, 1500, true, false, EFBIG, 1000},
        CloseCheckRow{"last_bytes_at_close_appending", "old.bin", "ab", 1000, 1500, true, false, EFBIG, 1000},
        // More than a buffer: Write already falls short, and the close still says so.
        CloseCheckRow{"short_write", "new.bin", "wb", 1000, 1 << 16, false, false, EFBIG, 1000},
        CloseCheckRow{"device_full", "/dev/full", "wb", 0, 10, true, false, ENOSPC, -1}),
    [](const ::testing::TestParamInfo<CloseCheckRow>& info) { return std::string(info.param.szCase); });
