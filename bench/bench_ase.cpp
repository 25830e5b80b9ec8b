// Model import: reading a large ASE export (40 objects, 300,000 faces, about 50 MB, written by the
// generator below), reading and converting it to a V3D file, and loading that V3D file beside a plain
// read of its bytes. For comparison, the same export imported by assimp's command-line tool ("assimp
// info", Debian package assimp-utils) when it is installed. Set VX_BENCH_KEEP=1 to keep the files (their
// folder is printed) for other importers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "engine/scene/vx_ase.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d.h"
#include "tools/ase/ase_writer.h"

extern "C" char** environ;

namespace {

constexpr int OBJECTS = 40;
constexpr int GRID_X = 50;  // quads across; two faces each
constexpr int GRID_Y = 75;  // 40 x 50 x 75 x 2 = 300,000 faces

// A wavy grid of quads: every object has its own vertices, texture vertices and two materials in use.
vxase::AseGeomObject GridObject(int nObject) {
    vxase::AseGeomObject object;
    object.sName = "Grid" + std::to_string(nObject);
    object.NodeTM.At(static_cast<float>(nObject % 8) * 120.0f, static_cast<float>(nObject / 8) * 120.0f, 0.0f);
    object.nMaterialRef = nObject % 2;
    object.Mesh.bNormals = false;  // the converter makes its own
    vxase::AseMesh& mesh = object.Mesh;
    for (int y = 0; y <= GRID_Y; ++y) {
        for (int x = 0; x <= GRID_X; ++x) {
            const float fX = static_cast<float>(x) * 2.0f + object.NodeTM.vPos[0];
            const float fY = static_cast<float>(y) * 1.5f + object.NodeTM.vPos[1];
            mesh.aVertices.push_back({fX, fY, 3.0f * std::sin(0.3f * static_cast<float>(x + nObject)) *
                                                   std::cos(0.2f * static_cast<float>(y))});
            mesh.aTVertices.push_back({static_cast<float>(x) / GRID_X, static_cast<float>(y) / GRID_Y, 0.0f});
        }
    }
    for (int y = 0; y < GRID_Y; ++y) {
        for (int x = 0; x < GRID_X; ++x) {
            const int a = y * (GRID_X + 1) + x, b = a + 1, c = a + GRID_X + 1, d = c + 1;
            vxase::AseFace f1(a, b, d), f2(a, d, c);
            f1.nMaterialId = f2.nMaterialId = (x + y) % 3;
            mesh.aFaces.push_back(f1);
            mesh.aFaces.push_back(f2);
            mesh.aTFaces.push_back({a, b, d});
            mesh.aTFaces.push_back({a, d, c});
        }
    }
    return object;
}

vxase::AseScene BigScene() {
    vxase::AseScene scene;
    scene.sFileName = "bench.max";
    for (int m = 0; m < 2; ++m) {
        vxase::AseMaterial material;
        material.sName = "Material" + std::to_string(m);
        vxase::AseMap map;
        map.sBitmap = "C:\\Art\\Bench" + std::to_string(m) + ".tga";
        material.aMaps = {map};
        scene.aMaterials.push_back(material);
    }
    for (int i = 0; i < OBJECTS; ++i) scene.aObjects.push_back(GridObject(i));
    return scene;
}

// Writes the export; 0 when it was written.
int WriteExport(const char* szPath) {
    const std::string sText = vxase::WriteAse(BigScene(), true);
    FILE* pFile = std::fopen(szPath, "wb");
    if (!pFile) return 1;
    bool bOK = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    bOK &= std::fclose(pFile) == 0;
    return bOK ? 0 : 1;
}

// Runs the program (looked up on PATH) with its output thrown away; false when it cannot be started or
// does not end with status 0. The child's peak resident memory in kilobytes goes to pPeakKB.
bool RunProgram(const std::vector<std::string>& aArgs, long* pPeakKB) {
    std::vector<char*> aArgv;
    for (const std::string& sArg : aArgs) aArgv.push_back(const_cast<char*>(sArg.c_str()));
    aArgv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t nChild = 0;
    const bool bStarted = posix_spawnp(&nChild, aArgv[0], &Actions, nullptr, aArgv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    if (!bStarted) return false;
    int nStatus = 0;
    rusage Usage{};
    if (wait4(nChild, &nStatus, 0, &Usage) != nChild) return false;
    *pPeakKB = std::max(*pPeakKB, Usage.ru_maxrss);
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

// The export and its conversion, made by processes of their own so that this one stays small.
struct FILES_TYPE {
    vxbench::CScratch scratch{"vx_bench_ase"};
    std::string sASE, sV3D;
    bool bOK = false;

    FILES_TYPE() {
        if (!scratch.Valid()) return;
        sASE = scratch.File("bench.ase");
        sV3D = scratch.File("bench.v3d");
        long nPeakKB = 0;
        bOK = RunProgram({"/proc/self/exe", "--write", sASE}, &nPeakKB) &&
              RunProgram({"/proc/self/exe", "--convert", sASE, sV3D}, &nPeakKB);
        std::error_code error;
        if (bOK)
            std::fprintf(stderr, "ASE export: %s (%ju bytes)\n", sASE.c_str(),
                         static_cast<uintmax_t>(std::filesystem::file_size(sASE, error)));
    }
};

const FILES_TYPE& Files() {
    static FILES_TYPE s_files;
    return s_files;
}

// A program run per iteration, with the largest peak memory of its runs as the counter "peak_MB".
void RunEach(benchmark::State& state, const std::vector<std::string>& aArgs, const char* szFailure) {
    long nPeakKB = 0;
    for (auto _ : state) {
        if (!RunProgram(aArgs, &nPeakKB)) {
            state.SkipWithError(szFailure);
            return;
        }
    }
    state.counters["peak_MB"] = static_cast<double>(nPeakKB) / 1024.0;
}

// Read and convert in a process of its own, as the reference below runs: time and peak memory compare.
// These two run first, while this program is small: a started program's peak memory counts the memory of
// the program that started it.
void BM_ASEReadConvertProcess(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the export could not be written");
    RunEach(state, {"/proc/self/exe", "--convert", Files().sASE, Files().sV3D}, "the export did not convert");
}
BENCHMARK(BM_ASEReadConvertProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: "assimp info" importing the same export.
void BM_AssimpInfo(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the export could not be written");
    RunEach(state, {"assimp", "info", Files().sASE}, "assimp is not installed or could not import the export");
}
BENCHMARK(BM_AssimpInfo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ASERead(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the export could not be written");
    for (auto _ : state) {
        VX_ASE_FILE_TYPE ase;
        memset(&ase, 0, sizeof(ase));
        if (G_LoadASE(Files().sASE.c_str(), &ase) != 1) state.SkipWithError("the export did not load");
        G_FreeASE(&ase);
    }
}
BENCHMARK(BM_ASERead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ASEReadConvert(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the export could not be written");
    for (auto _ : state) {
        if (G_ASEToV3D(Files().sASE.c_str(), Files().sV3D.c_str(), nullptr) != 1)
            state.SkipWithError("the export did not convert");
    }
}
BENCHMARK(BM_ASEReadConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_V3DLoad(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the export could not be written");
    for (auto _ : state) {
        VX_V3D_SCENE_TYPE scene;
        memset(&scene, 0, sizeof(scene));
        if (G_V3DLoadScene(Files().sV3D.c_str(), &scene) != 1) state.SkipWithError("the scene did not load");
        G_V3DFreeScene(&scene);
    }
}
BENCHMARK(BM_V3DLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor for the V3D load: the file's bytes read into a fresh buffer.
void BM_V3DPlainRead(benchmark::State& state) {
    if (!Files().bOK) return state.SkipWithError("the export could not be written");
    for (auto _ : state) {
        FILE* pFile = std::fopen(Files().sV3D.c_str(), "rb");
        if (!pFile) return state.SkipWithError("the scene file could not be opened");
        std::fseek(pFile, 0, SEEK_END);
        const long nSize = std::ftell(pFile);
        std::fseek(pFile, 0, SEEK_SET);
        std::unique_ptr<char[]> pBytes(new char[static_cast<size_t>(nSize)]);
        benchmark::DoNotOptimize(std::fread(pBytes.get(), 1, static_cast<size_t>(nSize), pFile));
        std::fclose(pFile);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_V3DPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// "bench_ase --write ASE" writes the export and "bench_ase --convert ASE V3D" converts it: the processes
// the benchmarks start.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return WriteExport(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--convert") == 0) return G_ASEToV3D(argv[2], argv[3], nullptr) == 1 ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
