// The frame time of play: "gardens_01" at 800 x 600 with stencil shadows on, drawn by the frame driver
// (clear, game screen, present) on the main window, beside a bare clear and present of the same window;
// "gardens_02", whose boxes cast shadow volumes, as well. The program starts as the game does (variables,
// commands, folders of the generated data tree beside this program, main window, input, video, logic with
// its data), runs "mapplay" and steps the logic until the level's intro has given way to play. Audio stays
// off. Run it under a display with the software
// renderer (xvfb-run, LIBGL_ALWAYS_SOFTWARE=1); build the somnara_data target first.
//
// Each frame steps a private clock by 17 ms, so every frame is due for the frame driver and rebuilds the
// character's pose, as at 60 frames a second. Goal: a frame rate of at least a third of the bare rate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_init.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_draw_recorder.h"
#include "engine/render/vx_renderer.h"
#include "game/play/play_frame.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "game/world/world_map.h"
#include "platform/plat_file.h"
#include "platform/plat_window.h"

namespace {

constexpr uint64_t kTurnMs = 17;
constexpr int kMaxStartTurns = 3000;  // about 50 s of game time for the intro

uint64_t s_nNow = 1000;
uint64_t BenchClock() { return s_nNow; }

int s_nPresented = 0;
void CountPresent(void*) { ++s_nPresented; }

// The game from start-up to play on "gardens_01", for the life of the program.
struct Game {
    Game() {
        const char* sz = Start();
        szError = sz ? sz : "";
        bReady = !sz;
    }
    // Null when play has begun, else what failed.
    const char* Start() {
        G_TimerSetClock(BenchClock, 0);
        VXC_INIT_TYPE init = {};
        if (!G_VXCInit(&init) || G_InitManagers() != 1) return "the core library did not start";
        const std::string sRoot = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        if (!std::filesystem::exists(sRoot + "/maps")) return "no generated data tree beside the program";
        G_PlatSetModuleFileOverride(G_PlatFromPosixPath((sRoot + "/somnara_demo.x86_64").c_str()).c_str());
        if (G_RegisterVariables() != 1 || G_RegisterCommands() != 1 || G_FindDirectories() != 1)
            return "the shell's variables, commands or folders did not start";
        g_bVideoFullscreen = 0;
        g_nVideoWidth = 800;
        g_nVideoHeight = 600;
        g_bVideoSync = 0;
        g_bDrawShadows = 1;
        g_bAudioEnable = 0;
        if (!G_InitWindowClass(&g_WndClass, this) || !G_CreateMainWindow()) return "no main window (no display?)";
        if (G_InitInput(g_hMainWnd) != 1) return "the input did not start";
        bInput = true;
        bVideo = true;
        if (G_InitVideo(g_hMainWnd) != 1) return "the video did not start";
        if (G_InitAudio() != 1) return "the audio did not start";
        bLogic = true;
        if (G_LogicInit() != 1) return "the logic did not start (data missing?)";
        G_SetBeforePresentHook(CountPresent, nullptr);
        return nullptr;
    }
    // Loads a map for playing and steps the logic through its intro; false when play does not begin.
    bool Play(const char* szMap) {
        if (!bReady) return false;
        if (g_bMapLoaded && sMap == szMap && g_GameState == GAME_STATE_PLAYING) return true;
        sMap = szMap;
        g_pConsole->RunCommand(("mapplay " + sMap).c_str());
        for (int i = 0; i < kMaxStartTurns && g_GameState != GAME_STATE_PLAYING; ++i) Turn();
        return g_bMapLoaded && g_GameState == GAME_STATE_PLAYING;
    }
    ~Game() {
        G_SetBeforePresentHook(nullptr, nullptr);
        if (bLogic) G_LogicShutdown();
        G_ShutdownAudio();
        if (bVideo) G_ShutdownVideo();
        if (bInput) G_ShutdownInput();
        if (g_hMainWnd) G_PlatDestroyWindow(g_hMainWnd);
        G_PlatUnregisterClass(SHELL_MAIN_CLASS);
        G_FreeCommands();
        G_ShutdownManagers();
        G_PlatSetModuleFileOverride(nullptr);
        G_VXCShutdown();
        G_TimerSetClock(nullptr, 0);
    }
    static void Turn() {
        s_nNow += kTurnMs;
        bool bQuit = false;
        G_LogicProcess(&bQuit);
        G_RenderFrame(nullptr);
    }

    bool bInput = false, bVideo = false, bLogic = false, bReady = false;
    const char* szError = "";
    std::string sMap;
};

Game& TheGame() {
    static Game s_Game;
    return s_Game;
}

// What one frame draws, counted through the draw recorder (which draws nothing meanwhile).
struct FRAME_COUNTS_TYPE {
    int nObjects = 0;
    int nShadowObjects = 0;
    int nShadowPasses = 0;
};
void CountRecord(const VX_DRAW_RECORD_TYPE* pRecord, void* pUser) {
    FRAME_COUNTS_TYPE& c = *static_cast<FRAME_COUNTS_TYPE*>(pUser);
    if (pRecord->nKind == VX_DRAW_RECORD_OBJECT) ++c.nObjects;
    if (pRecord->nKind == VX_DRAW_RECORD_OBJECT_SHADOW) ++c.nShadowObjects;
    if (pRecord->nKind == VX_DRAW_RECORD_SHADOW_STENCILING) ++c.nShadowPasses;
}
FRAME_COUNTS_TYPE CountOneFrame() {
    FRAME_COUNTS_TYPE counts;
    s_nNow += kTurnMs;
    G_SetDrawRecorder(CountRecord, &counts);
    G_RenderFrame(nullptr);
    G_SetDrawRecorder(nullptr, nullptr);
    return counts;
}

void BM_BareClearAndPresent(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.bReady) {
        state.SkipWithError(game.szError);
        return;
    }
    const VX_BUFFER_BIT_ENUM nBits =
        static_cast<VX_BUFFER_BIT_ENUM>(VX_BUFFER_BIT_COLOR | VX_BUFFER_BIT_DEPTH | VX_BUFFER_BIT_STENCIL);
    for (auto _ : state) {
        g_pRenderer->Clear(nBits);
        g_pRenderer->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame of play on a demo level: 0 "gardens_01" (the measure), 1 "gardens_02" (whose materials make
// its boxes cast shadow volumes).
void BM_PlayFrame(benchmark::State& state) {
    Game& game = TheGame();
    if (!game.bReady) {
        state.SkipWithError(game.szError);
        return;
    }
    const char* const szMap = state.range(0) == 0 ? "gardens_01" : "gardens_02";
    state.SetLabel(szMap);
    if (!game.Play(szMap)) {
        state.SkipWithError("the level did not reach play");
        return;
    }
    const FRAME_COUNTS_TYPE counts = CountOneFrame();
    if (counts.nShadowPasses == 0) {
        state.SkipWithError("the frame casts no stencil shadows");
        return;
    }
    const int nBefore = s_nPresented;
    for (auto _ : state) {
        s_nNow += kTurnMs;
        G_RenderFrame(nullptr);
    }
    if (s_nPresented - nBefore != static_cast<int>(state.iterations()))
        state.SkipWithError("a frame was not due: the frame driver skipped it");
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = counts.nObjects;
    state.counters["shadow_objects"] = counts.nShadowObjects;
}
BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
