/*
 * Tests CLog, a text log that keeps at most a set number of characters by dropping the oldest
 * ones, and passes its whole text to one optional callback. Print(text) appends and then notifies,
 * Print(text, false) appends quietly, and PrintF appends formatted text and always notifies.
 * SetText, ClearText and SetMaxTextLength never notify. The file also checks CException's printed
 * message, and that SaveText writes the exact bytes and keeps an older file intact when a write
 * cannot finish. Every notification is recorded in g_aHeard, which the fixture clears before each
 * test.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_string.h"
#include "tests/common/test_util.h"

namespace {

// Every text the listener was handed, in order.
std::vector<std::string> g_aHeard;

// Copies exactly nLength characters, so each recorded entry has the length the log reported, not
// whatever length a terminator search would find.
void Listen(const char* szText, int nLength) { g_aHeard.emplace_back(szText, static_cast<size_t>(nLength)); }

class LogTest : public ::testing::Test {
protected:
    // g_aHeard is global and shared by every test, so it is emptied here to let each test count
    // its notifications from zero.
    void SetUp() override { g_aHeard.clear(); }
};

}  // namespace

TEST_F(LogTest, LimitKeepsTheNewestCharacters) {
    CLog log(10);
    log.SetCallback(Listen);
    // With a limit of 10, "0123456789" plus "AB" makes 12 characters, so the two oldest are
    // dropped, leaving "23456789AB". The second Print notifies with that cut text.
    log.Print("0123456789");
    log.Print("AB");
    EXPECT_STREQ(log.GetTextCStr(), "23456789AB");
    EXPECT_EQ(log.GetTextLength(), 10);
    ASSERT_EQ(g_aHeard.size(), 2u);
    EXPECT_EQ(g_aHeard[1], "23456789AB");

    // PrintF may cut the front between its pieces; the newest characters stay.
    log.PrintF("%s-%n", "abcdefgh", 12345);
    // "abcdefgh-12345" is 14 characters, and only its last 10 are kept. In this PrintF, %n prints
    // its integer argument, as the expected texts show.
    EXPECT_STREQ(log.GetTextCStr(), "efgh-12345");
    // The expected texts show %0Xs appending its argument in upper case. "WXYZ0123456789" keeps
    // its last 10 characters, and "ABCDEFGHIJKL" keeps "CDEFGHIJKL".
    log.PrintF("%0Xs", "wxyz0123456789");
    EXPECT_STREQ(log.GetTextCStr(), "0123456789");
    log.PrintF("%0Xs", "abcdefghijkl");
    EXPECT_STREQ(log.GetTextCStr(), "CDEFGHIJKL");

    // A smaller limit cuts at once and tells nobody.
    const size_t nHeard = g_aHeard.size();
    // Lowering the limit from 10 to 3 keeps only the newest three characters, "JKL".
    log.SetMaxTextLength(3);
    EXPECT_STREQ(log.GetTextCStr(), "JKL");
    EXPECT_EQ(log.GetMaxTextLength(), 3);
    EXPECT_EQ(g_aHeard.size(), nHeard);

    // A limit of 0 means no limit, so all 70000 characters stay. A default-built log uses a limit
    // of 65536.
    CLog unlimited(0);
    unlimited.Print(std::string(70000, 'u').c_str(), false);
    EXPECT_EQ(unlimited.GetTextLength(), 70000);
    CLog byDefault;
    EXPECT_EQ(byDefault.GetMaxTextLength(), 65536);
}

TEST_F(LogTest, CallbackFiresOnNotifyingPrintsAndPrintF) {
    CLog log;
    // Calling Notify with no callback set must do nothing and must not fail.
    log.Notify();  // no listener: nothing happens
    log.SetCallback(Listen);
    EXPECT_EQ(log.GetCallback(), &Listen);

    log.Print("quiet ", false);
    EXPECT_TRUE(g_aHeard.empty());
    log.Print("loud ");
    ASSERT_EQ(g_aHeard.size(), 1u);
    EXPECT_EQ(g_aHeard[0], "quiet loud ");

    // Even when the formatted result is empty, PrintF notifies, passing along the unchanged text.
    log.PrintF("");  // an empty result still notifies
    EXPECT_EQ(g_aHeard.size(), 2u);
    log.PrintF("%n", 5);
    ASSERT_EQ(g_aHeard.size(), 3u);
    EXPECT_EQ(g_aHeard[2], "quiet loud 5");

    // A null format appends nothing and sends no notification. A null Print with notify set to
    // true still notifies, which the count of 4 below confirms.
    log.PrintF(nullptr);  // nothing at all
    log.Print(nullptr, false);
    EXPECT_EQ(g_aHeard.size(), 3u);
    log.Print(nullptr, true);  // nothing appended, but asked to notify
    EXPECT_EQ(g_aHeard.size(), 4u);

    log.SetText("replaced");
    log.ClearText();
    log.SetText("again");
    // SetText(nullptr) leaves "again" in place. None of these four calls notifies.
    log.SetText(nullptr);
    EXPECT_EQ(g_aHeard.size(), 4u);
    EXPECT_STREQ(log.GetTextCStr(), "again");
    log.Notify();
    EXPECT_EQ(g_aHeard.back(), "again");

    // Once the callback is removed, a notifying Print reaches nobody, so the count stays at 5.
    log.SetCallback(nullptr);
    log.Print("x");
    EXPECT_EQ(g_aHeard.size(), 5u);
}

TEST_F(LogTest, PrintFTakesItsOwnTextAsArgument) {
    CLog log;
    log.Print("%n", false);
    // The format string is the log's own text, "%n". It must be read before anything is appended,
    // which gives "%n9".
    log.PrintF(log.GetTextCStr(), 9);
    EXPECT_STREQ(log.GetTextCStr(), "%n9");
    std::string sLong(400, 'q');
    log.SetText(sLong.c_str());
    // The 400 characters are both the log's text and the argument. The result is 801 characters,
    // well under the default limit.
    log.PrintF("|%s", log.GetTextCStr());
    EXPECT_EQ(std::string(log.GetTextCStr()), sLong + "|" + sLong);
}

TEST_F(LogTest, CopiesKeepTextLimitAndCallback) {
    CLog log(6);
    log.SetCallback(Listen);
    log.Print("abc", false);

    // The copy gets its own buffer, limit and callback. Adding "defgh" to "abc" in the copy gives
    // 8 characters, cut to the last 6, while the source still holds "abc".
    CLog copy(log);
    EXPECT_STREQ(copy.GetTextCStr(), "abc");
    EXPECT_EQ(copy.GetMaxTextLength(), 6);
    EXPECT_EQ(copy.GetCallback(), &Listen);
    copy.Print("defgh", false);
    EXPECT_STREQ(copy.GetTextCStr(), "cdefgh");
    EXPECT_STREQ(log.GetTextCStr(), "abc");

    CLog assigned(100);
    assigned = copy;
    EXPECT_EQ(assigned.GetMaxTextLength(), 6);
    EXPECT_STREQ(assigned.GetTextCStr(), "cdefgh");
    EXPECT_EQ(assigned.GetCallback(), &Listen);

    EXPECT_TRUE(assigned.IsInit());
    // ReInit on a log that is already set up returns true and keeps the limit of 6.
    EXPECT_TRUE(assigned.ReInit(50));  // already has its strings: unchanged
    EXPECT_EQ(assigned.GetMaxTextLength(), 6);
}

TEST_F(LogTest, ExceptionPrintsTextAndCode) {
    CLog log;
    CException().Print(&log);
    EXPECT_STREQ(log.GetTextCStr(), "The program has encountered an unknown exception. (Code: 1)");
    log.ClearText();
    CException("Creating display...", -7).Print(&log);
    EXPECT_STREQ(log.GetTextCStr(), "Creating display... (Code: -7)");
    // Printing to a null log must not fail.
    CException().Print(nullptr);
}

TEST_F(LogTest, SaveTextWritesExactlyTheLogBytes) {
    vxtest::TempDir dir;
    CLog log;
    // The bytes are written as they are: "\r\n" and a bare "\n" both survive, with no line-ending
    // conversion.
    log.Print("~ Program Initialization ~\r\n", false);
    log.PrintF("line %n\r\nbare\nend", 2);
    const std::string sPath = dir.File("console.log");
    ASSERT_EQ(log.SaveText(sPath.c_str()), 1);
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), "~ Program Initialization ~\r\nline 2\r\nbare\nend");

    // Saving again empties the file first; an empty log gives an empty file.
    log.ClearText();
    ASSERT_EQ(log.SaveText(sPath.c_str()), 1);
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), "");

    // SaveText returns 0 when the directory does not exist and when the path is null.
    EXPECT_EQ(log.SaveText(dir.File("missing/dir/console.log").c_str()), 0);
    EXPECT_EQ(log.SaveText(nullptr), 0);
}

// A log that cannot be saved whole (a full disk, here a file-size limit of 4096 bytes) leaves the previous
// file as it was, no temporary file beside it, and says so on standard error.
TEST_F(LogTest, SaveTextThatCannotCompleteKeepsThePreviousFile) {
    vxtest::TempDir dir;
    const std::string sPath = dir.File("console.log");
    ASSERT_TRUE(vxtest::WriteFileBytes(sPath, "the previous run's log"));
    const std::string sErr = dir.File("stderr.txt");
    // The limit and the signal setting are changed only in a forked child, so the test process
    // itself keeps writing normally.
    const pid_t pid = fork();
    if (pid == 0) {
        const int nFd = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(nFd, 2);
        // With SIGXFSZ ignored, a write past the limit fails with an error ("File too large")
        // instead of killing the child.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        CLog log(0);
        // 10000 characters are more than the 4096-byte file-size limit, so the save cannot finish.
        log.Print(std::string(10000, 'x').c_str(), false);
        // The exit code tells the parent whether SaveText returned 0.
        _exit(log.SaveText(sPath.c_str()) == 0 ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(vxtest::ReadFileBytes(sPath), "the previous run's log");
    EXPECT_EQ(vxtest::ReadFileBytes(sErr), "Cannot save \"" + sPath + "\" (File too large); the previous file is kept.\n");
    std::vector<std::string> aNames;
    // Only the old log and the redirected error file may remain in the directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) aNames.push_back(entry.path().filename());
    std::sort(aNames.begin(), aNames.end());
    EXPECT_EQ(aNames, (std::vector<std::string>{"console.log", "stderr.txt"}));
}
