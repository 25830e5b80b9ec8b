// The music file check at a track's start: a generated music track of the data tree beside the program
// (the build makes it before this program), and files made to look like pages everywhere: 66 kB with
// "OggS" and a page header every 7 bytes (pages of about 32 kB, half of them fitting in the file), and
// every 5 bytes (more candidates, shorter pages).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_common.h"
#include "engine/audio/vx_oggstream.h"
#include "platform/plat_file.h"

namespace {

enum FILE_ENUM { FILE_GENERATED, FILE_EVERY_7, FILE_EVERY_5, FILE_COUNT };

// The pattern repeated to the size: a page header (version 0) at each start of the pattern.
std::string Repeated(const std::string& sPattern, size_t nSize) {
    std::string s;
    while (s.size() < nSize) s += sPattern;
    s.resize(nSize);
    return s;
}

bool WriteFile(const std::string& sPath, const std::string& sBytes) {
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (!pFile) return false;
    const bool bOK = std::fwrite(sBytes.data(), 1, sBytes.size(), pFile) == sBytes.size();
    return std::fclose(pFile) == 0 && bOK;
}

struct FILES_TYPE {
    vxbench::CScratch scratch{"vx_bench_ogg"};
    std::string aPaths[FILE_COUNT];  // in the program's path form; empty when the file is missing
    int aVerdicts[FILE_COUNT] = {};  // what the check must say of each

    FILES_TYPE() {
        const std::string sRoot = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
        const std::string sTrack = sRoot + "/sounds/music_gardens.ogg";
        if (std::filesystem::exists(sTrack)) aPaths[FILE_GENERATED] = G_PlatFromPosixPath(sTrack.c_str());
        aVerdicts[FILE_GENERATED] = VX_OGG_FILE_WHOLE;
        if (!scratch.Valid()) return;
        const struct {
            FILE_ENUM nFile;
            const char* szName;
            std::string sBytes;
        } aMade[] = {
            {FILE_EVERY_7, "every7.ogg", Repeated(std::string("OggS\0\xFF\xFF", 7), 66 * 1024)},
            {FILE_EVERY_5, "every5.ogg", Repeated(std::string("OggS\0", 5), 66 * 1024)},
        };
        for (const auto& m : aMade) {
            if (WriteFile(scratch.File(m.szName), m.sBytes))
                aPaths[m.nFile] = G_PlatFromPosixPath(scratch.File(m.szName).c_str());
            aVerdicts[m.nFile] = VX_OGG_FILE_CUT;
        }
    }
};

const FILES_TYPE& Files() {
    static FILES_TYPE s_files;
    return s_files;
}

void BM_OggCheckFile(benchmark::State& state, FILE_ENUM nFile) {
    const std::string& sPath = Files().aPaths[nFile];
    if (sPath.empty()) return state.SkipWithError("the file is missing (no generated data tree beside the program?)");
    for (auto _ : state) {
        const int nVerdict = G_OggCheckFile(sPath.c_str());
        if (nVerdict != Files().aVerdicts[nFile]) state.SkipWithError("the check gave another verdict");
        benchmark::DoNotOptimize(nVerdict);
    }
}
BENCHMARK_CAPTURE(BM_OggCheckFile, generated_track, FILE_GENERATED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggCheckFile, oggs_every_7_bytes, FILE_EVERY_7)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggCheckFile, oggs_every_5_bytes, FILE_EVERY_5)->Unit(benchmark::kMillisecond);

}  // namespace
