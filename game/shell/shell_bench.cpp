// The frame benchmark.
#include "game/shell/shell_bench.h"

#include "core/vxc_format.h"
#include "core/vxc_log.h"

CBenchmark g_Benchmark;
bool g_bBenchmarkRequest = false;

namespace {

// The names are in STEP_ENUM order, and their tabs line up the printed values.
const char* const s_aStepNames[BENCHMARK_STEP_COUNT] = {
    "Process All\t\t",       "Process Input\t\t",       "Process Substates\t",  "Process Entities\t",
    "Process Character\t",   "Process Visuals\t",       "Render All\t\t",       "Clear Framebuffer\t",
    "Present Framebuffer\t", "Render Init\t\t",         "Render Axes\t\t",      "Render Character\t",
    "Render Map (Solid)\t",  "Render Map (Alpha)\t",    "Render Text\t\t",      "Render C-Map\t\t",
};

bool IsStep(int nStep) { return nStep >= 0 && nStep < BENCHMARK_STEP_COUNT; }

}  // namespace

CBenchmark::CBenchmark() : m_aResults{} {}

void CBenchmark::StartTimer(int nStep) {
    // Reset(0) restarts the stopwatch, so a result covers the latest start to the latest stop.
    if (IsStep(nStep)) m_aTimers[nStep].Reset(0);
}

void CBenchmark::StopTimer(int nStep) {
    if (IsStep(nStep)) m_aResults[nStep] = m_aTimers[nStep].GetElapsedTimeF();
}

double CBenchmark::GetResult(int nStep) const { return IsStep(nStep) ? m_aResults[nStep] : 0.0; }

void CBenchmark::PrintResults(CLog* pLog) const {
    if (!pLog) return;
    pLog->Print("\r\n** Benchmark Results **\r\n", false);
    for (int i = 0; i < BENCHMARK_STEP_COUNT; ++i) {
        char szLine[512];
        // Each line is cut to the 512-byte buffer; the log is notified once, after all 16 lines.
        G_StrFormat("- %s:%3f\r\n", -1, szLine, static_cast<int>(sizeof(szLine)), nullptr, s_aStepNames[i],
                    m_aResults[i]);
        pLog->Print(szLine, false);
    }
    pLog->Notify();
}
