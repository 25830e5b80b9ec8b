// The music file at a track's start: the check of its pages, and the stream's start (the look over the
// pages, then the decoder's open on the first stream's pages), for a generated music track of the data
// tree beside the program (the build makes it before this program) and for files made to stall whatever
// searches them: 66 kB with "OggS" and a page header every 7 bytes (pages of about 32 kB that fit in the
// file), and every 5 bytes (more false starts, shorter pages); the track's first pages, then 1 MB of false
// starts every 7 bytes, then its last page; chains of 2,000 and 6,500 short links (15 and 50 MB) made of
// the track's headers and first sound pages; the track multiplexed with a stream of 36,000 empty pages
// that end the file; and the track with 50 MB of empty pages of its own after its headers (a long track:
// the start reads no more of it than its limit).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "engine/audio/vx_oggstream.h"
#include "engine/audio/vx_openal.h"
#include "engine/audio/vx_playback.h"
#include "platform/plat_file.h"
#include "tests/common/ogg_pages.h"

namespace {

enum FILE_ENUM {
    FILE_GENERATED,
    FILE_EVERY_7,
    FILE_EVERY_5,
    FILE_CRAFTED_1MB,
    FILE_LINKS_15MB,
    FILE_LINKS_50MB,
    FILE_MULTIPLEXED,
    FILE_LONG_50MB,
    FILE_COUNT
};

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

std::string ReadFile(const std::string& sPath) {
    std::string s;
    if (FILE* pFile = std::fopen(sPath.c_str(), "rb")) {
        char a[65536];
        for (size_t n; (n = std::fread(a, 1, sizeof(a), pFile)) > 0;) s.append(a, n);
        std::fclose(pFile);
    }
    return s;
}

// The track's first pages (about a quarter of it), 1 MB of false starts, and its last page; empty when the
// track has too few pages.
std::string Crafted(const std::string& sTrack) {
    size_t nFirst = 0, nLast = 0;
    vxtest::OggFirstAndLastPages(sTrack, &nFirst, &nLast);
    if (nFirst == 0 || nLast <= nFirst) return std::string();
    return sTrack.substr(0, nFirst) + Repeated(std::string("OggS\0\xFF\xFF", 7), 1024 * 1024) + sTrack.substr(nLast);
}

// A short link of its own serial number: the track's header pages and as many sound pages as make it
// about nBytes, the last marked as the link's end.
std::string ShortLink(const std::vector<std::string>& aTrack, uint32_t nSerial, size_t nBytes) {
    std::string s;
    for (size_t i = 0; i < aTrack.size() && s.size() < nBytes; ++i) {
        const bool bLast = i + 1 == aTrack.size() || s.size() + aTrack[i].size() >= nBytes;
        int nFlags = aTrack[i][5] & 1;  // a packet continued from the page before
        if (i == 0) nFlags |= vxtest::kOggFirstPage;
        if (bLast) nFlags |= vxtest::kOggLastPage;
        s += vxtest::OggPageOf(aTrack[i], nSerial, nFlags);
    }
    return s;
}

// The links one after the other to about nSize bytes.
std::string Links(const std::string& sTrack, size_t nSize) {
    const std::vector<std::string> aTrack = vxtest::OggPages(sTrack);
    std::string s;
    s.reserve(nSize + 16384);
    for (uint32_t nSerial = 1000; s.size() < nSize; ++nSerial) s += ShortLink(aTrack, nSerial, 7600);
    return s;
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
        const std::string sTrackBytes = aPaths[FILE_GENERATED].empty() ? std::string() : ReadFile(sTrack);
        const struct {
            FILE_ENUM nFile;
            const char* szName;
            std::string sBytes;
        } aMade[] = {
            {FILE_EVERY_7, "every7.ogg", Repeated(std::string("OggS\0\xFF\xFF", 7), 66 * 1024)},
            {FILE_EVERY_5, "every5.ogg", Repeated(std::string("OggS\0", 5), 66 * 1024)},
            {FILE_CRAFTED_1MB, "crafted.ogg", sTrackBytes.empty() ? std::string() : Crafted(sTrackBytes)},
            {FILE_LINKS_15MB, "links15.ogg", sTrackBytes.empty() ? std::string() : Links(sTrackBytes, 15 << 20)},
            {FILE_LINKS_50MB, "links50.ogg", sTrackBytes.empty() ? std::string() : Links(sTrackBytes, 50 << 20)},
            {FILE_MULTIPLEXED, "multiplexed.ogg",
             sTrackBytes.empty() ? std::string() : vxtest::OggMultiplexed(sTrackBytes, 4242, 36000, nullptr)},
            {FILE_LONG_50MB, "long50.ogg",
             sTrackBytes.empty() ? std::string() : vxtest::OggWithEmptyPages(sTrackBytes, 2, (50 << 20) / 27)},
        };
        for (const auto& m : aMade) {
            if (!m.sBytes.empty() && WriteFile(scratch.File(m.szName), m.sBytes))
                aPaths[m.nFile] = G_PlatFromPosixPath(scratch.File(m.szName).c_str());
            aVerdicts[m.nFile] = m.nFile <= FILE_CRAFTED_1MB ? VX_OGG_FILE_DAMAGED : VX_OGG_FILE_WHOLE;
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
BENCHMARK_CAPTURE(BM_OggCheckFile, first_pages_1mb_false_starts_last_page, FILE_CRAFTED_1MB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggCheckFile, links_15mb, FILE_LINKS_15MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggCheckFile, links_50mb, FILE_LINKS_50MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggCheckFile, multiplexed_36000_empty_pages, FILE_MULTIPLEXED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggCheckFile, long_50mb, FILE_LONG_50MB)->Unit(benchmark::kMillisecond);

// OpenAL with no sound device (unless the environment says otherwise), for the life of the program; null
// when it cannot be had.
CPlayback* Playback() {
    static std::unique_ptr<CPlayback> s_pPlayback = [] {
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (G_LoadOpenAL32() != 1 || G_LoadALUT() != 1) return std::unique_ptr<CPlayback>();
        auto pPlayback = std::make_unique<CPlayback>();
        if (pPlayback->Init(nullptr) != 1) return std::unique_ptr<CPlayback>();
        return pPlayback;
    }();
    return s_pPlayback.get();
}

// A level start's music: the stream made as the game makes it and started (the file walked and the
// decoder opened on the calling thread, the play thread started); stopping it again is not timed.
// The counters: the file's size and the bytes the start read (the look and the decoder's open), in MB.
void BM_OggStreamStart(benchmark::State& state, FILE_ENUM nFile) {
    const std::string& sPath = Files().aPaths[nFile];
    if (sPath.empty()) return state.SkipWithError("the file is missing (no generated data tree beside the program?)");
    CPlayback* pPlayback = Playback();
    if (!pPlayback) return state.SkipWithError("OpenAL cannot be loaded");
    int64_t nStartBytes = 0;
    for (auto _ : state) {
        COggVorbisStream music;
        if (music.CreateStream(pPlayback, sPath.c_str(), 8, 65536, 500) != 1) return state.SkipWithError("no stream");
        if (music.GetStream()->StartStreaming() != 1) return state.SkipWithError("the stream did not start");
        nStartBytes = music.GetStartBytesRead();
        state.PauseTiming();
        music.GetStream()->StopStreaming();
        state.ResumeTiming();
    }
    state.counters["file_mb"] = static_cast<double>(std::filesystem::file_size(G_PlatToPosixPath(sPath.c_str()))) / (1 << 20);
    state.counters["start_read_mb"] = static_cast<double>(nStartBytes) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_OggStreamStart, generated_track, FILE_GENERATED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggStreamStart, first_pages_1mb_false_starts_last_page, FILE_CRAFTED_1MB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggStreamStart, links_15mb, FILE_LINKS_15MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggStreamStart, links_50mb, FILE_LINKS_50MB)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggStreamStart, multiplexed_36000_empty_pages, FILE_MULTIPLEXED)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OggStreamStart, long_50mb, FILE_LONG_50MB)->Unit(benchmark::kMillisecond);

}  // namespace
