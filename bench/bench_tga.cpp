// Texture reading: TGA files of 1024 x 1024 pixels (32-bit, 24-bit and 32-bit run-length) read by the
// engine, and the same files read by stb_image in the same program for comparison.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "engine/render/vx_image.h"
#include "engine/render/vx_tga.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Each test file is SIDE x SIDE pixels, so a raw 32-bit file carries 1024 * 1024 * 4 = 4,194,304
// bytes after its header.
constexpr int SIDE = 1024;

// The values index FILES_TYPE::aPaths and are the benchmarks' argument; FILE_COUNT sizes that
// array.
enum FILE_ENUM { FILE_32, FILE_24, FILE_RLE, FILE_COUNT };

// A picture with smooth areas and noise, so that a run-length file mixes runs and raw packets.
uint8_t Channel(int x, int y, int c, uint32_t& nSeed) {
    // The seed advances once per channel, on flat blocks too, so the noise depends on the order in
    // which Pixels visits the channels.
    nSeed = nSeed * 1664525u + 1013904223u;
    // A 64 x 64 block is flat when its block column plus block row is a multiple of 3, e.g. block
    // (0, 0) or (1, 2); inside it each channel has one value, which the encoder turns into runs.
    if (((x / 64) + (y / 64)) % 3 == 0) return static_cast<uint8_t>((x / 64) * 16 + c * 40);  // flat blocks
    // Elsewhere the top 4 bits of the seed (0 to 15) add noise, and the sum is cut to a byte.
    return static_cast<uint8_t>((x + 2 * y + c * 85 + static_cast<int>(nSeed >> 28)) & 0xFF);
}

// The seed restarts at 7 on each call, so the same channel count always gives the same picture;
// channels are interleaved per pixel, rows from top to bottom.
std::vector<uint8_t> Pixels(int nBytesPerPixel) {
    std::vector<uint8_t> aPixels(static_cast<size_t>(SIDE) * SIDE * static_cast<size_t>(nBytesPerPixel));
    uint32_t nSeed = 7;
    size_t n = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x)
            for (int c = 0; c < nBytesPerPixel; ++c) aPixels[n++] = Channel(x, y, c, nSeed);
    return aPixels;
}

// Run-length packets of one row at a time: runs of 2 to 128 equal pixels, raw packets of up to 128.
std::vector<uint8_t> EncodeRLE(const std::vector<uint8_t>& aPixels, int nBpp) {
    std::vector<uint8_t> aOut;
    // Compares pixels a and b over their nBpp bytes.
    auto Same = [&](size_t a, size_t b) {
        return std::equal(aPixels.begin() + static_cast<long>(a * nBpp), aPixels.begin() + static_cast<long>((a + 1) * nBpp),
                          aPixels.begin() + static_cast<long>(b * nBpp));
    };
    // Each row is packed alone, so no packet crosses a row's end.
    for (size_t nRow = 0; nRow < SIDE; ++nRow) {
        const size_t nStart = nRow * SIDE, nEnd = nStart + SIDE;
        size_t i = nStart;
        while (i < nEnd) {
            size_t nRun = 1;
            while (i + nRun < nEnd && nRun < 128 && Same(i, i + nRun)) ++nRun;
            if (nRun >= 2) {
                // A run header has the high bit set and holds the count less one: 2 pixels give
                // 129, 128 give 255; one pixel follows it.
                aOut.push_back(static_cast<uint8_t>(127 + nRun));
                aOut.insert(aOut.end(), aPixels.begin() + static_cast<long>(i * nBpp), aPixels.begin() + static_cast<long>((i + 1) * nBpp));
                i += nRun;
                continue;
            }
            size_t nRaw = 1;
            while (i + nRaw < nEnd && nRaw < 128 && !(i + nRaw + 1 < nEnd && Same(i + nRaw, i + nRaw + 1))) ++nRaw;
            // A raw header has the high bit clear: one pixel gives 0, 128 give 127.
            aOut.push_back(static_cast<uint8_t>(nRaw - 1));
            aOut.insert(aOut.end(), aPixels.begin() + static_cast<long>(i * nBpp), aPixels.begin() + static_cast<long>((i + nRaw) * nBpp));
            i += nRaw;
        }
    }
    return aOut;
}

bool WriteTGA(const std::string& sPath, uint8_t nType, uint8_t nBits, const std::vector<uint8_t>& aData) {
    VX_TGA_HEADER_TYPE h{};
    h.nImageType = nType;
    h.nWidth = SIDE;
    h.nHeight = SIDE;
    h.nBitsPerPixel = nBits;
    // In TGA the descriptor's low bits give the alpha depth, here 8 bits for 32-bit files.
    h.nDescriptor = nBits == 32 ? 8 : 0;
    uint8_t aHeader[VX_TGA_HEADER_SIZE];
    G_StoreTGAHeader(&h, aHeader);
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (!pFile) return false;
    bool bOK = std::fwrite(aHeader, 1, sizeof(aHeader), pFile) == sizeof(aHeader);
    bOK &= std::fwrite(aData.data(), 1, aData.size(), pFile) == aData.size();
    // The file is closed before bOK is tested, so it is closed even after a short write.
    return std::fclose(pFile) == 0 && bOK;
}

struct FILES_TYPE {
    vxbench::CScratch scratch{"vx_bench_tga"};
    std::string aPaths[FILE_COUNT];
    bool bOK = false;

    FILES_TYPE() {
        if (!scratch.Valid()) return;
        aPaths[FILE_32] = scratch.File("rgba32.tga");
        aPaths[FILE_24] = scratch.File("rgb24.tga");
        aPaths[FILE_RLE] = scratch.File("rle32.tga");
        // The raw and run-length 32-bit files share one picture.
        const std::vector<uint8_t> a32 = Pixels(4);
        bOK = WriteTGA(aPaths[FILE_32], VX_TGA_TRUE_COLOR, 32, a32) &&
              WriteTGA(aPaths[FILE_24], VX_TGA_TRUE_COLOR, 24, Pixels(3)) &&
              WriteTGA(aPaths[FILE_RLE], VX_TGA_RLE_TRUE_COLOR, 32, EncodeRLE(a32, 4));
    }
};

const FILES_TYPE& Files() {
    // Built at the first call, by whichever benchmark runs first; both benchmarks read the same
    // files.
    static FILES_TYPE s_files;
    return s_files;
}

void BM_TGARead(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the files could not be written");
    const std::string& sPath = Files().aPaths[state.range(0)];
    for (auto _ : state) {
        // The image is made inside the loop, so each timed read includes making and freeing it.
        CImage image;
        if (G_LoadTGA(sPath.c_str(), &image) != 1) state.SkipWithError("the file did not load");
        benchmark::DoNotOptimize(image.GetPixels());
    }
}
BENCHMARK(BM_TGARead)->ArgName("file")->Arg(FILE_32)->Arg(FILE_24)->Arg(FILE_RLE)->Unit(benchmark::kMillisecond);

void BM_StbImageRead(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the files could not be written");
    const std::string& sPath = Files().aPaths[state.range(0)];
    for (auto _ : state) {
        int nWidth = 0, nHeight = 0, nChannels = 0;
        // Asking for 0 channels keeps the file's own count (4 or 3), with no conversion.
        stbi_uc* pPixels = stbi_load(sPath.c_str(), &nWidth, &nHeight, &nChannels, 0);
        if (!pPixels) state.SkipWithError("stb_image did not load the file");
        benchmark::DoNotOptimize(pPixels);
        stbi_image_free(pPixels);
    }
}
BENCHMARK(BM_StbImageRead)->ArgName("file")->Arg(FILE_32)->Arg(FILE_24)->Arg(FILE_RLE)->Unit(benchmark::kMillisecond);

}  // namespace
