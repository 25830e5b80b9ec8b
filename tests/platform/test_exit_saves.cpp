// The ways out of the program share one gate for the session's saves, and saves under way are known by
// their temporary files (platform/plat_saves.h).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/plat_file.h"
#include "platform/plat_saves.h"
#include "platform/plat_window.h"
#include "tests/common/test_util.h"

namespace {

using Clock = std::chrono::steady_clock;

class ExitSaves : public ::testing::Test {
protected:
    void SetUp() override { G_PlatOpenExitSaves(); }
    void TearDown() override { G_PlatOpenExitSaves(); }
};

// The first way out owns the saves; one that comes on another thread while they run waits for their end
// and does not save again; one that came from inside them on the same thread (a fault in the shut-down's
// save) does not wait for saves that will never end.
TEST_F(ExitSaves, TheFirstWayOutSavesAndTheOthersWaitForItsEnd) {
    ASSERT_TRUE(G_PlatClaimExitSaves(PLAT_EXIT_SHUTDOWN, 0));
    EXPECT_EQ(G_PlatExitSavesOwner(), PLAT_EXIT_SHUTDOWN);
    const auto tFrom = Clock::now();
    EXPECT_FALSE(G_PlatClaimExitSaves(PLAT_EXIT_CRASH, 60000));  // the same thread: at once
    EXPECT_LT(Clock::now() - tFrom, std::chrono::seconds(30));
    std::atomic<bool> bAnswered{false};
    bool bClaimed = true;
    std::thread other([&] {
        bClaimed = G_PlatClaimExitSaves(PLAT_EXIT_STOP_OVERDUE, 60000);
        bAnswered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(bAnswered.load()) << "another thread did not wait for the saves under way";
    G_PlatEndExitSaves();
    other.join();
    EXPECT_FALSE(bClaimed);
    EXPECT_TRUE(G_PlatExitSavesDone());
    EXPECT_EQ(G_PlatExitSavesOwner(), PLAT_EXIT_SHUTDOWN);
    // A way out whose wait ends first goes on without saving.
    G_PlatOpenExitSaves();
    std::thread owner([] { G_PlatClaimExitSaves(PLAT_EXIT_DISPLAY_LOST, 0); });
    owner.join();
    EXPECT_FALSE(G_PlatClaimExitSaves(PLAT_EXIT_SHUTDOWN, 50));
    EXPECT_FALSE(G_PlatExitSavesDone());
}

// Once the crash path has begun, another way out (the shut-down, a lost display, the watch's last word)
// neither saves nor ends anything: it stays until the crash path ends the process. In a child, which ends
// as that path would.
TEST_F(ExitSaves, AfterTheCrashPathBeganNoOtherWayOutGoesOn) {
    const pid_t pid = fork();
    if (pid == 0) {
        G_PlatBeginCrashPath();
        std::atomic<int> nGoneOn{0};
        for (int nWay : {PLAT_EXIT_SHUTDOWN, PLAT_EXIT_DISPLAY_LOST, PLAT_EXIT_STOP_OVERDUE}) {
            std::thread([&nGoneOn, nWay] {
                G_PlatClaimExitSaves(nWay, 0);
                ++nGoneOn;
            }).detach();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool bCrashOwns = G_PlatClaimExitSaves(PLAT_EXIT_CRASH, 0);
        _exit(nGoneOn.load() == 0 && bCrashOwns ? 0 : 3);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "a way out went on after the crash path began";
}

// ----- Ways out that came before the crash path -----

// The crash path, begun on a thread of its own in a child: it waits for a way out that is saving (as the
// real one does), writes for a while and ends the process with 0.
void StartCrashPath() {
    std::thread([] {
        G_PlatBeginCrashPath();
        G_PlatClaimExitSaves(PLAT_EXIT_CRASH, 60000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        _exit(0);
    }).detach();
    while (!G_PlatCrashPathBegun()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// A lost display whose last word saved the session when the crash path began, and one found while the
// crash path runs, with no last word of its own.
void SaveWhileTheCrashPathBegins() {
    if (!G_PlatClaimExitSaves(PLAT_EXIT_DISPLAY_LOST, 0)) _exit(4);
    StartCrashPath();
    G_PlatEndExitSaves();
}

struct LOST_ROW {
    const char* szName;
    PLAT_DISPLAY_LOST_CALLBACK pfnLastWord;
};

void PrintTo(const LOST_ROW& row, std::ostream* pOut) { *pOut << row.szName; }

class DisplayLostDuringTheCrashPath : public ::testing::TestWithParam<LOST_ROW> {};

// The connection to the display is lost once the crash path has begun (a fault on another thread): the
// handler of the lost connection does not end the process, whether its last word saved the session
// before that path began or not; the crash path ends it. In a child that gets the window system's
// handler as the program does (a window of the toolkit's).
TEST_P(DisplayLostDuringTheCrashPath, LeavesTheEndToTheCrashPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        G_PlatOpenExitSaves();
        PLAT_WNDCLASS_TYPE wc = {0, G_PlatDefWindowProc, "LostDisplayWnd", PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
        if (!G_PlatRegisterClass(&wc) ||
            !G_PlatCreateWindow(0, "LostDisplayWnd", "w", WS_OVERLAPPED, 0, 0, 40, 30, nullptr, 0, nullptr))
            _exit(3);
        const XIOErrorHandler pfnLost = XSetIOErrorHandler(nullptr);
        XSetIOErrorHandler(pfnLost);
        G_PlatSetDisplayLostCallback(GetParam().pfnLastWord);
        if (!GetParam().pfnLastWord) StartCrashPath();
        pfnLost(nullptr);  // as Xlib calls it when the connection is gone
        _exit(5);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "not ended by the crash path";
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLostDuringTheCrashPath,
                         ::testing::Values(LOST_ROW{"NoLastWord", nullptr},
                                           LOST_ROW{"SavedBeforeTheCrashPath", SaveWhileTheCrashPathBegins}),
                         [](const ::testing::TestParamInfo<LOST_ROW>& info) { return std::string(info.param.szName); });

// A save is under way from its temporary name to its replace or discard, while its file exists; the
// temporary files of saves under way can be removed as the process ends without them.
TEST(SavesUnderWay, FromTheTemporaryFileToItsReplaceOrDiscard) {
    vxtest::TempDir dir;
    const int nBefore = G_PlatSavesUnderWay();
    const std::string sTemp = G_PlatTempFileName(dir.File("a.map").c_str());
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore);  // named, not made: nothing waits on a disk yet
    ASSERT_TRUE(vxtest::WriteFileBytes(sTemp, "a"));
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore + 1);
    const uint32_t nSteps = G_PlatSaveSteps();
    ASSERT_EQ(G_PlatReplaceFile(sTemp.c_str(), dir.File("a.map").c_str()), 1);
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore);
    EXPECT_NE(G_PlatSaveSteps(), nSteps);

    // Put in place, its folder not yet synced: still under way, and nothing of it is removed.
    const std::string sPlaced = G_PlatTempFileName(dir.File("d.map").c_str());
    ASSERT_TRUE(vxtest::WriteFileBytes(sPlaced, "d"));
    std::filesystem::rename(sPlaced, dir.File("d.map"));
    G_PlatSavePlaced(G_PlatResolvePath(sPlaced.c_str()).c_str());
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore + 1);
    EXPECT_EQ(G_PlatRemoveUnfinishedSaves(), 0);
    G_PlatSaveEnds(G_PlatResolvePath(sPlaced.c_str()).c_str());
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore);

    const std::string sDiscarded = G_PlatTempFileName(dir.File("b.map").c_str());
    ASSERT_TRUE(vxtest::WriteFileBytes(sDiscarded, "b"));
    G_PlatDiscardFile(sDiscarded.c_str());
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore);

    const std::string sCut = G_PlatTempFileName(dir.File("c.map").c_str());
    ASSERT_TRUE(vxtest::WriteFileBytes(sCut, "c"));
    EXPECT_EQ(G_PlatRemoveUnfinishedSaves(), 1);
    EXPECT_FALSE(std::filesystem::exists(sCut));
    EXPECT_EQ(G_PlatSavesUnderWay(), nBefore);
    G_PlatDiscardFile(sCut.c_str());
    EXPECT_EQ(vxtest::ReadFileBytes(dir.File("a.map")), "a");
}

}  // namespace
