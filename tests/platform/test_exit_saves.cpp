// The ways out of the program share one gate for the session's saves, and saves under way are known by
// their temporary files (platform/plat_saves.h).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/plat_file.h"
#include "platform/plat_saves.h"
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
