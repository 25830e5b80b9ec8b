// A stop request (SIGTERM) ends the program whatever its main thread does: the message loop reads it and
// the program closes in order; a main thread held where the loop never comes (a wait that nothing
// answers) is not waited for. Each case runs this program again as a child that catches the signals and
// then does what the case says; the test sends the request and looks at how the child ended.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat_file.h"
#include "platform/plat_message.h"
#include "platform/plat_signal.h"
#include "platform/plat_window.h"
#include "tests/common/child_process.h"
#include "tests/common/test_util.h"

extern char** environ;

namespace {

constexpr const char* kLastWordVariable = "STOP_REQUEST_LAST_WORD";
constexpr const char* kFolderVariable = "STOP_REQUEST_FOLDER";
constexpr const char* kClass = "StopRequestWnd";

// ----- In the child -----

void SayLastWord() {
    if (const char* szFile = std::getenv(kLastWordVariable)) vxtest::WriteFileBytes(szFile, "said");
}

// A last word that is held too, after it has begun (a lock the held main thread keeps).
void SayLastWordAndHang() {
    SayLastWord();
    for (;;) pause();
}

PLAT_LRESULT CloseEndsProc(PLAT_HWND h, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    if (nMessage == WM_CLOSE) _exit(0);  // the ordinary close, taken from the message loop
    return G_PlatDefWindowProc(h, nMessage, wParam, lParam);
}

// The child's window, which the request closes, and the signals caught; a child that cannot set them up
// ends at once (with a code no case expects).
void CatchForWindow(PLAT_STOP_OVERDUE_CALLBACK pfnLastWord = SayLastWord) {
    G_PlatSetMemoryHost(true);
    PLAT_WNDCLASS_TYPE wc = {0, CloseEndsProc, kClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
    PLAT_HWND h = G_PlatRegisterClass(&wc)
                      ? G_PlatCreateWindow(0, kClass, "w", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, 0, nullptr)
                      : nullptr;
    G_PlatSetStopOverdueCallback(pfnLastWord);
    if (!h || !G_PlatCloseOnTermSignals(h)) _exit(3);
}

void RunMessageLoop() {
    PLAT_MSG_TYPE msg = {};
    while (G_PlatGetMessage(&msg, nullptr, 0, 0) > 0) {
        G_PlatTranslateMessage(&msg);
        G_PlatDispatchMessage(&msg);
    }
}

// Held: the main thread waits for something that never comes, outside the message loop.
TEST(StopRequestChild, DISABLED_Held) {
    CatchForWindow();
    for (;;) pause();
}

// Held, and so is its last word.
TEST(StopRequestChild, DISABLED_HeldAndItsLastWordToo) {
    CatchForWindow(SayLastWordAndHang);
    for (;;) pause();
}

// In the message loop: the request closes the window.
TEST(StopRequestChild, DISABLED_Pumping) {
    CatchForWindow();
    RunMessageLoop();
}

// At work for longer than a held thread is given (a long load), then in the loop.
TEST(StopRequestChild, DISABLED_BusyThenPumping) {
    CatchForWindow();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * PLAT_STOP_HELD_MS);
    volatile uint64_t n = 0;
    while (std::chrono::steady_clock::now() < until) n = n * 31 + 7;
    RunMessageLoop();
}

// Saving two files as a map is saved (both written under temporary names, then each put in place) on a
// disk that takes seconds for each flush, then in the loop: the save is not cut short.
TEST(StopRequestChild, DISABLED_SavingThenPumping) {
    CatchForWindow();
    const std::string sFolder = std::getenv(kFolderVariable) ? std::getenv(kFolderVariable) : "";
    const std::string aFiles[2] = {sFolder + "/a.map", sFolder + "/b.map"};
    std::string aTemp[2];
    for (int i = 0; i < 2; ++i) {
        aTemp[i] = G_PlatTempFileName(aFiles[i].c_str());
        if (!vxtest::WriteFileBytes(aTemp[i], "new " + aFiles[i])) _exit(4);
    }
    for (int i = 0; i < 2; ++i)
        if (G_PlatReplaceFile(aTemp[i].c_str(), aFiles[i].c_str()) != 1) _exit(5);
    RunMessageLoop();
}

// Saving one file whole (as the log is saved), then in the loop: the save's last wait on the disk, the
// sync of its folder after the file is in place, is part of the save.
TEST(StopRequestChild, DISABLED_SavingAFileThenPumping) {
    CatchForWindow();
    const std::string sFile = std::string(std::getenv(kFolderVariable) ? std::getenv(kFolderVariable) : "") + "/a.map";
    const std::string sData = "new " + sFile;
    if (G_PlatWriteFileAtomic(sFile.c_str(), sData.data(), sData.size()) != 1) _exit(5);
    RunMessageLoop();
}

// ----- In the parent -----

struct CASE_ROW {
    const char* szChild;
    int nExitCode;
    bool bLastWord;
    int nSlowFsyncMs = 0;            // every fsync of the child waits this long first (a slow disk)
    const char* szSlowOnly = nullptr;  // only those the shim's SLOW_FSYNC_ONLY picks ("/": of folders)
    int nFiles = 0;                  // the files the child saves: a.map, then b.map
};

void PrintTo(const CASE_ROW& row, std::ostream* pOut) { *pOut << row.szChild; }

class StopRequest : public ::testing::TestWithParam<CASE_ROW> {};

// The child is started, given a request once it catches them, and must end by itself.
TEST_P(StopRequest, EndsTheProgram) {
    const CASE_ROW& row = GetParam();
    vxtest::TempDir dir;
    const std::string sLastWord = dir.File("last_word");
    char szSelf[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1), 0);
    std::vector<std::string> aAdd = {std::string(kLastWordVariable) + "=" + sLastWord,
                                     std::string(kFolderVariable) + "=" + dir.Path()};
    if (row.nSlowFsyncMs > 0) {
        aAdd.push_back("LD_PRELOAD=" + (std::filesystem::path(szSelf).parent_path() / "vx_slow_fsync.so").string());
        aAdd.push_back("SLOW_FSYNC_MS=" + std::to_string(row.nSlowFsyncMs));
        if (row.szSlowOnly) aAdd.push_back(std::string("SLOW_FSYNC_ONLY=") + row.szSlowOnly);
        aAdd.push_back("ASAN_OPTIONS=verify_asan_link_order=0");  // the slow disk is loaded first
    }
    vxtest::ChildEnvironment env({kLastWordVariable, kFolderVariable, "LD_PRELOAD=", "SLOW_FSYNC_"}, aAdd);
    std::string aArgs[3] = {szSelf, std::string("--gtest_filter=StopRequestChild.DISABLED_") + row.szChild,
                            "--gtest_also_run_disabled_tests"};
    char* aArgv[4] = {aArgs[0].data(), aArgs[1].data(), aArgs[2].data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, szSelf, nullptr, nullptr, aArgv, env.Get()), 0);
    int nStatus = 0;
    auto ended = [&] { return waitpid(pid, &nStatus, WNOHANG) == pid; };
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!vxtest::CatchesStopRequest(pid) && !ended() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(vxtest::CatchesStopRequest(pid)) << "the child never caught the signals";
    // The window is made before the signals are caught, so the request has its window.
    kill(pid, SIGTERM);
    bool bEnded = false;
    until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!(bEnded = ended()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!bEnded) {
        kill(pid, SIGKILL);
        waitpid(pid, &nStatus, 0);
        FAIL() << "the child did not end on the stop request";
    }
    ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(nStatus), row.nExitCode);
    EXPECT_EQ(vxtest::ReadFileBytes(sLastWord), row.bLastWord ? "said" : "");
    // A save asked for is whole, and no temporary file outlives its process.
    const char* const aNames[] = {"a.map", "b.map"};
    for (int i = 0; i < row.nFiles; ++i) EXPECT_EQ(vxtest::ReadFileBytes(dir.File(aNames[i])), "new " + dir.File(aNames[i]));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// Held: the program says its last word and ends with 128 + the signal's number, also when the last word
// never ends. In the loop, also after a long time at work or in a save on a slow disk: the ordinary close,
// and no last word. A folder's sync that outlasts two of the watch's looks (the file already in place,
// nothing else under way) is still the save's.
const CASE_ROW kCases[] = {{"Held", 128 + SIGTERM, true},
                           {"HeldAndItsLastWordToo", 128 + SIGTERM, true},
                           {"Pumping", 0, false},
                           {"BusyThenPumping", 0, false},
                           {"SavingThenPumping", 0, false, 2000, nullptr, 2},
                           {"SavingAFileThenPumping", 0, false, 2 * PLAT_STOP_HELD_MS + 1000, "/", 1}};

INSTANTIATE_TEST_SUITE_P(Cases, StopRequest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CASE_ROW>& info) { return std::string(info.param.szChild); });

}  // namespace
