// The program's start-up and its idle turn, measured in this process on the generated data tree beside the
// program (build the somnara_data target first), under the display (run under a virtual display where there
// is none), with settings and per-user folders of its own.
//
// StartupToFirstFrame: the whole start-up with "-na", from the entry to the first frame's present (the
// program is then closed through its main window; the shut-down is not counted). Argument 1: every run is a
// first run (an empty settings store); 0: the store of an earlier run.
// IdleTurn: one turn of the main loop with nothing to do: the idle logic frame, a frame that is not due
// (the clock stands still) and a look at an empty message queue.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_common.h"
#include "core/vxc_init.h"
#include "core/vxc_timer.h"
#include "game/play/play_frame.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_file.h"
#include "platform/plat_message.h"
#include "platform/plat_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Settings, data and runtime folders of the benchmark's own.
struct Folders {
    Folders() : scratch("bench_startup") {
        for (const char* sz : {"config", "data", "runtime"}) std::filesystem::create_directories(scratch.File(sz));
        std::filesystem::permissions(scratch.File("runtime"), std::filesystem::perms::owner_all);
        setenv("XDG_CONFIG_HOME", scratch.File("config").c_str(), 1);
        setenv("XDG_DATA_HOME", scratch.File("data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", scratch.File("runtime").c_str(), 1);
        // The program's folder is this program's, which holds the data tree; the program file's name needs
        // the extension the program's own has.
        const std::string sFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        G_PlatSetModuleFileOverride(G_PlatFromPosixPath((sFolder + "/somnara_demo.x86_64").c_str()).c_str());
    }
    void ForgetSettings() {
        std::filesystem::remove_all(scratch.File("config"));
        std::filesystem::create_directories(scratch.File("config"));
    }
    vxbench::CScratch scratch;
};

Folders& TheFolders() {
    static Folders s_Folders;
    return s_Folders;
}

// One life of the program. Its window class stays registered after it (as a process's classes do until
// the process ends); the next run registers it again.
void RunProgram() {
    static int s_nInstance = 0;
    WinMain(&s_nInstance, nullptr, "-na", 0);
    G_PlatUnregisterClass(SHELL_MAIN_CLASS);
}

Clock::time_point s_tFirstFrame;
bool s_bFramed = false;

// At the first present: note the time and close the main window, as its close box would.
void OnPresent(void*) {
    if (s_bFramed) return;
    s_bFramed = true;
    s_tFirstFrame = Clock::now();
    if (g_hMainWnd) G_PlatPostMessage(g_hMainWnd, WM_CLOSE, 0, 0);
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    Folders& folders = TheFolders();
    const bool bFirstRun = state.range(0) != 0;
    G_SetBeforePresentHook(OnPresent, nullptr);
    if (!bFirstRun) RunProgram();  // the store the runs find
    for (auto _ : state) {
        if (bFirstRun) folders.ForgetSettings();
        s_bFramed = false;
        const Clock::time_point tStart = Clock::now();
        RunProgram();
        if (!s_bFramed) {
            state.SkipWithError("the program ended before its first frame");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(s_tFirstFrame - tStart).count());
    }
    G_SetBeforePresentHook(nullptr, nullptr);
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

uint64_t StandingClock() { return 1000; }

void BM_IdleTurn(benchmark::State& state) {
    TheFolders();
    VXC_INIT_TYPE init = {};
    const char* szFailed = nullptr;
    if (!G_VXCInit(&init) || G_InitManagers() != 1 || G_RegisterVariables() != 1 || G_RegisterCommands() != 1 ||
        G_FindDirectories() != 1)
        szFailed = "the managers, settings or directories could not be set up";
    g_bVideoFullscreen = 0;
    if (!szFailed && (!G_InitWindowClass(&g_WndClass, &init) || !G_CreateMainWindow()))
        szFailed = "the main window could not be made";
    if (!szFailed && G_InitInput(g_hMainWnd) != 1) szFailed = "the input could not be started";
    if (!szFailed && G_InitVideo(g_hMainWnd) != 1) szFailed = "the display could not be started";
    if (szFailed) {
        state.SkipWithError(szFailed);
        return;
    }
    G_TimerSetClock(StandingClock, 1000);
    const uint8_t nOldMode = g_ProgramMode;
    g_ProgramMode = PROGRAM_MODE_IDLE;
    bool bSecond = false;
    G_RenderFrame(&bSecond);  // the first frame is always drawn; from here on none is due
    PLAT_MSG_TYPE msg = {};
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) G_PlatDispatchMessage(&msg);
    for (auto _ : state) {
        const bool bActive = g_bMainActive || g_bConsoleActive;
        bool bQuit = false;
        if (bActive) {
            G_LogicProcess(&bQuit);
            G_RenderFrame(&bSecond);
        }
        benchmark::DoNotOptimize(G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
        benchmark::DoNotOptimize(bQuit);
    }
    g_ProgramMode = nOldMode;
    G_TimerSetClock(nullptr, 0);
    G_ShutdownVideo();
    G_ShutdownInput();
    g_bInCrash = true;  // destroying the window posts no quit
    G_PlatDestroyWindow(g_hMainWnd);
    g_bInCrash = false;
    G_PlatUnregisterClass(SHELL_MAIN_CLASS);
    G_FreeCommands();
    G_ShutdownManagers();
    G_VXCShutdown();
}
BENCHMARK(BM_IdleTurn);

}  // namespace
