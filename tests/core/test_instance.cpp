#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/vxc_timer.h"
#include "core/vxc_window.h"
#include "platform/plat_instance.h"
#include "tests/common/window_pump.h"

extern char** environ;

namespace {

const char* const kChildVariable = "VX_TEST_INSTANCE_CHILD";
constexpr int kExitTrue = 10, kExitFalse = 11;

const char* const kClass = "OV_TestInstanceWnd";
PLAT_HWND g_hCounted = nullptr;
int g_nActivations = 0;
PLAT_HWND g_hLastActivated = nullptr;

// Counts the activations of the first instance's window only (other windows on the display come and go).
PLAT_LRESULT CountingProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_ACTIVATE && PLAT_LOWORD(w) != WA_INACTIVE) g_hLastActivated = h;
    if (h == g_hCounted && n == WM_ACTIVATE && PLAT_LOWORD(w) != WA_INACTIVE) ++g_nActivations;
    return G_PlatDefWindowProc(h, n, w, l);
}

// Starts this test program as a second instance asking for the title; its answer, or -1.
int RunSecondInstance(const std::string& sName, const std::string& sTitle) {
    char szSelf[PATH_MAX] = {};
    if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0) return -1;
    std::string sFilter = "--gtest_filter=InstanceChild.DISABLED_RegistersMutex";
    std::string sDisabled = "--gtest_also_run_disabled_tests";
    std::string sEnv = std::string(kChildVariable) + "=" + sName + "\n" + sTitle;
    std::vector<char*> aEnv;
    for (char** p = environ; *p; ++p) aEnv.push_back(*p);
    aEnv.push_back(sEnv.data());
    aEnv.push_back(nullptr);
    char* aArgs[] = {szSelf, sFilter.data(), sDisabled.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int nSpawn = posix_spawn(&pid, szSelf, &actions, nullptr, aArgs, aEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) return -1;
    // The first instance answers from its message loop, so it keeps pumping meanwhile.
    CTimer timer(20000);
    int nStatus = 0;
    while (waitpid(pid, &nStatus, WNOHANG) == 0) {
        if (timer.Expired()) {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            return -1;
        }
        G_WinSleep(20);
    }
    if (!WIFEXITED(nStatus)) return -1;
    int nCode = WEXITSTATUS(nStatus);
    return nCode == kExitTrue ? 1 : nCode == kExitFalse ? 0 : -1;
}

}  // namespace

// The second instance: disabled in ordinary runs, run only when the test above starts it.
TEST(InstanceChild, DISABLED_RegistersMutex) {
    const char* szArgs = getenv(kChildVariable);
    if (!szArgs) GTEST_SKIP() << "started only as a second instance";
    std::string s = szArgs;
    size_t nBreak = s.find('\n');
    std::string sName = s.substr(0, nBreak), sTitle = s.substr(nBreak + 1);
    _exit(G_RegisterMutex(sName.c_str(), kClass, sTitle.c_str()) ? kExitTrue : kExitFalse);
}

TEST(Instance, SecondInstanceIsRefusedAndRaisesTheFirstWindow) {
    PLAT_WNDCLASS_TYPE wc = {0, CountingProc, kClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
    G_PlatRegisterClass(&wc);
    const std::string sName = "SomnaraTestMutex" + std::to_string(getpid());
    ASSERT_TRUE(G_RegisterMutex(sName.c_str(), kClass, "Somnara (Test)"));
    PLAT_HWND hMain = G_PlatCreateWindow(0, kClass, "Somnara (Test)", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 200,
                                         100, nullptr, 0, nullptr);
    PLAT_HWND hOther = G_PlatCreateWindow(0, kClass, "Other", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 300, 10, 200, 100,
                                          nullptr, 0, nullptr);
    ASSERT_TRUE(hMain && hOther);
    G_ActivateWindow(hOther, true);
    // The other window's activation has been handled before the first's are counted.
    ASSERT_TRUE(vxtest::PumpUntil([&] { return g_hLastActivated == hOther; }));
    g_hCounted = hMain;
    g_nActivations = 0;

    EXPECT_EQ(RunSecondInstance(sName, "Somnara (Test)"), 0);
    EXPECT_EQ(G_PlatGetRaiseRequestCount(), 1);
    EXPECT_GE(g_nActivations, 1);
    g_hCounted = nullptr;

    // Another title is another program window: it may start.
    EXPECT_EQ(RunSecondInstance(sName, "Somnara (Other)"), 1);

    G_PlatDestroyWindow(hMain);
    G_PlatDestroyWindow(hOther);
    // The lock lives as long as the first instance, also without its window.
    EXPECT_EQ(RunSecondInstance(sName, "Somnara (Test)"), 0);
}
