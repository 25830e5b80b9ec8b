// Loading and freeing the GUI, level-select and game data groups from the generated data tree beside the
// program (the build makes it before this program), through a renderer on a window of the display (run
// under a virtual display where there is none). The program starts as the game does: the core library,
// the console and managers, the shell's variables, the folders found from the program's own place (so the
// profiles come from the tree too). Audio stays off: the sound effects are not loaded. A load that fails
// ends the benchmark with the last lines of the console's log, which say which file and why.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "engine/render/vx_renderer.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"

namespace {

constexpr size_t kLogTail = 400;  // characters of the console's log shown with an error

PLAT_LRESULT Proc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

// The started program with a renderer on its window, for the life of the benchmark program.
struct Display {
    Display() {
        const char* sz = Start();
        sError = sz ? sz : "";
    }
    // Null when the data groups can be loaded, else what is missing.
    const char* Start() {
        VXC_INIT_TYPE init = {};
        if (!G_VXCInit(&init) || G_InitManagers() != 1) return "the core library did not start";
        bManagers = true;
        const std::string sRoot = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        if (!std::filesystem::exists(sRoot + "/gui/cursor.tga")) return "no generated data tree beside the program";
        G_PlatSetModuleFileOverride(G_PlatFromPosixPath((sRoot + "/somnara_demo.x86_64").c_str()).c_str());
        if (G_RegisterVariables() != 1 || G_FindDirectories() != 1)
            return "the shell's variables or folders did not start";
        g_bAudioEnable = 0;
        PLAT_WNDCLASS_TYPE cls = {0, Proc, "BenchDataDisplay", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        hWnd = G_PlatCreateWindow(0, "BenchDataDisplay", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, 0, nullptr);
        if (!hWnd) return "no window (no display?)";
        g_pRenderer = new CRenderer();
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        VX_VIDEO_MODE_TYPE mode = {320, 240, 32, 60, 0, 0};
        if (g_pRenderer->DispCreate(hWnd, hWnd, &format, &mode, g_pConsole->GetLog()) != 1)
            return "the renderer did not start";
        return nullptr;
    }
    ~Display() {
        G_FreeDataGroups(7);
        delete g_pRenderer;
        g_pRenderer = nullptr;
        if (hWnd) G_PlatDestroyWindow(hWnd);
        if (bManagers) G_ShutdownManagers();
        G_PlatSetModuleFileOverride(nullptr);
        G_VXCShutdown();
    }
    // The error of a load that failed: the last lines of the console's log.
    static std::string LoadError() {
        std::string sLog = g_pConsole && g_pConsole->GetLog() ? g_pConsole->GetLog()->GetTextCStr() : "";
        if (sLog.size() > kLogTail) sLog = sLog.substr(sLog.size() - kLogTail);
        return "the data groups did not load: ..." + sLog;
    }
    PLAT_HWND hWnd = nullptr;
    bool bManagers = false;
    std::string sError;
};

Display& TheDisplay() {
    static Display s_Display;
    return s_Display;
}

void BM_LoadDataGroups(benchmark::State& state) {
    if (!TheDisplay().sError.empty()) {
        state.SkipWithError(TheDisplay().sError.c_str());
        return;
    }
    for (auto _ : state) {
        if (G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT) != 1) {
            state.SkipWithError(Display::LoadError().c_str());
            break;
        }
        state.PauseTiming();
        G_FreeDataGroups(7);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDataGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeDataGroups(benchmark::State& state) {
    if (!TheDisplay().sError.empty()) {
        state.SkipWithError(TheDisplay().sError.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT) != 1) {
            state.SkipWithError(Display::LoadError().c_str());
            break;
        }
        state.ResumeTiming();
        G_FreeDataGroups(7);
    }
}
BENCHMARK(BM_FreeDataGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
