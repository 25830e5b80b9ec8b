// The frame benchmark: one stopwatch per named step of a turn of the main loop. The console command
// "benchmark" sets g_bBenchmarkRequest; the steps time themselves while it is set, and after that turn the
// main loop prints the 16 results and clears the request.
#ifndef SHELL_BENCH_H
#define SHELL_BENCH_H

#include "core/vxc_timer.h"

class CLog;

constexpr int BENCHMARK_STEP_COUNT = 16;

class CBenchmark {
public:
    // Step indexes (names as printed carry their own tabs).
    enum STEP_ENUM : int {
        STEP_PROCESS_ALL = 0,
        STEP_PROCESS_INPUT,
        STEP_PROCESS_SUBSTATES,
        STEP_PROCESS_ENTITIES,
        STEP_PROCESS_CHARACTER,
        STEP_PROCESS_VISUALS,
        STEP_RENDER_ALL,
        STEP_CLEAR_FRAMEBUFFER,
        STEP_PRESENT_FRAMEBUFFER,
        STEP_RENDER_INIT,
        STEP_RENDER_AXES,
        STEP_RENDER_CHARACTER,
        STEP_RENDER_MAP_SOLID,
        STEP_RENDER_MAP_ALPHA,
        STEP_RENDER_TEXT,
        STEP_RENDER_CMAP,
    };

    CBenchmark();
    ~CBenchmark() = default;

    // Restarts the step's stopwatch; an index outside 0..15 is ignored.
    void StartTimer(int nStep);
    // Keeps the step's elapsed seconds as its result; an index outside 0..15 is ignored.
    void StopTimer(int nStep);
    // "** Benchmark Results **" and one "- <name>:<seconds>" line per step, then one notification; null
    // does nothing.
    void PrintResults(CLog* pLog) const;
    // The step's result in seconds (0 for an index outside 0..15).
    double GetResult(int nStep) const;

private:
    CTimer m_aTimers[BENCHMARK_STEP_COUNT];
    double m_aResults[BENCHMARK_STEP_COUNT];
};

extern CBenchmark g_Benchmark;
// Set by the "benchmark" command; the main loop clears it after the timed turn.
extern bool g_bBenchmarkRequest;

#endif
