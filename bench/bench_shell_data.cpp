// Loading and freeing the GUI, level-select and game data groups from the generated data tree beside the
// program (build the somnara_data target first), through a renderer on a window of the display (run under
// a virtual display where there is none). Audio stays off: the sound effects are not loaded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_menu.h"
#include "game/play/play_profiles.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"

// The shell's globals the data groups read; the benchmark runs without the shell.
__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;
__attribute__((weak)) CRenderer* g_pRenderer = nullptr;
__attribute__((weak)) CPlayback* g_pPlayback = nullptr;

namespace {

PLAT_LRESULT Proc(PLAT_HWND hWnd, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam) {
    return G_PlatDefWindowProc(hWnd, nMessage, wParam, lParam);
}

// The renderer, window and directory texts for the life of the program.
struct Display {
    Display() {
        VXC_INIT_TYPE init = {};
        G_VXCInit(&init);
        PLAT_WNDCLASS_TYPE cls = {0, Proc, "BenchDataDisplay", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        hWnd = G_PlatCreateWindow(0, "BenchDataDisplay", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr, 0, nullptr);
        if (!hWnd) return;
        g_pRenderer = new CRenderer();
        VX_PIXEL_FORMAT_TYPE format = {32, 24, 8, 0, 0};
        VX_VIDEO_MODE_TYPE mode = {320, 240, 32, 60, 0, 0};
        if (g_pRenderer->DispCreate(hWnd, hWnd, &format, &mode, &log) != 1) return;
        const std::string sRoot = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        char** const aDirs[3] = {&g_pszGuiDir, &g_pszTextureDir, &g_pszSoundDir};
        const char* const aNames[3] = {"/gui", "/textures", "/sounds"};
        for (int i = 0; i < 3; ++i) {
            asDirs[i] = G_PlatFromPosixPath((sRoot + aNames[i]).c_str());
            *aDirs[i] = asDirs[i].data();
        }
        g_bAudioEnable = 0;
        bReady = std::filesystem::exists(sRoot + "/gui/cursor.tga");
    }
    ~Display() {
        G_FreeDataGroups(7);
        delete g_pRenderer;
        g_pRenderer = nullptr;
        if (hWnd) G_PlatDestroyWindow(hWnd);
        G_VXCShutdown();
    }
    PLAT_HWND hWnd = nullptr;
    CLog log{65536};
    std::string asDirs[3];
    bool bReady = false;
};

Display& TheDisplay() {
    static Display s_Display;
    return s_Display;
}

void BM_LoadDataGroups(benchmark::State& state) {
    if (!TheDisplay().bReady) {
        state.SkipWithError("no display or no generated data tree beside the program");
        return;
    }
    for (auto _ : state) {
        if (G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT) != 1) {
            state.SkipWithError("the data groups did not load");
            break;
        }
        state.PauseTiming();
        G_FreeDataGroups(7);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDataGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeDataGroups(benchmark::State& state) {
    if (!TheDisplay().bReady) {
        state.SkipWithError("no display or no generated data tree beside the program");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (G_LoadDataGroups(DATA_GROUP_GUI | DATA_GROUP_LEVEL_SELECT) != 1) {
            state.SkipWithError("the data groups did not load");
            break;
        }
        state.ResumeTiming();
        G_FreeDataGroups(7);
    }
}
BENCHMARK(BM_FreeDataGroups)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
