// The log: appending 50,000 lines of 64 characters to a log without a length limit (linear growth), and
// to a log with the default limit, which keeps its newest characters.
#include <benchmark/benchmark.h>

#include <string>

#include "core/vxc_log.h"

namespace {

constexpr int LINES = 50000;

void AppendLines(CLog* pLog) {
    const std::string sLine = std::string(62, 'x') + "\r\n";
    for (int i = 0; i < LINES; ++i) pLog->Print(sLine.c_str(), false);
}

void BM_LogUnlimited(benchmark::State& state) {
    for (auto _ : state) {
        CLog log(0);
        AppendLines(&log);
        benchmark::DoNotOptimize(log.GetTextLength());
    }
}
BENCHMARK(BM_LogUnlimited)->Unit(benchmark::kMillisecond);

void BM_LogFormattedUnlimited(benchmark::State& state) {
    for (auto _ : state) {
        CLog log(0);
        for (int i = 0; i < LINES; ++i) log.PrintF("Line %d of the bench: %s\r\n", i, "some text to fill it up to 64");
        benchmark::DoNotOptimize(log.GetTextLength());
    }
}
BENCHMARK(BM_LogFormattedUnlimited)->Unit(benchmark::kMillisecond);

void BM_LogDefaultLimit(benchmark::State& state) {
    for (auto _ : state) {
        CLog log;
        AppendLines(&log);
        benchmark::DoNotOptimize(log.GetTextLength());
    }
}
BENCHMARK(BM_LogDefaultLimit)->Unit(benchmark::kMillisecond);

}  // namespace
