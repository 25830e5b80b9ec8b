// Model import: reading a large ASE export (40 objects, 300,000 faces, about 50 MB, written by the
// generator below), reading and converting it to a V3D file, and loading that V3D file beside a plain
// read of its bytes. Set VX_BENCH_KEEP=1 to keep the files (their folder is printed) for other importers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "engine/scene/vx_ase.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d.h"
#include "tools/ase/ase_writer.h"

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

struct FILES_TYPE {
    vxbench::CScratch scratch{"vx_bench_ase"};
    std::string sASE, sV3D;
    bool bOK = false;

    FILES_TYPE() {
        if (!scratch.Valid()) return;
        sASE = scratch.File("bench.ase");
        sV3D = scratch.File("bench.v3d");
        const std::string sText = vxase::WriteAse(BigScene(), true);
        FILE* pFile = std::fopen(sASE.c_str(), "wb");
        if (!pFile) return;
        bOK = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
        bOK &= std::fclose(pFile) == 0;
        bOK = bOK && G_ASEToV3D(sASE.c_str(), sV3D.c_str(), nullptr) == 1;
        std::fprintf(stderr, "ASE export: %s (%zu bytes)\n", sASE.c_str(), sText.size());
    }
};

const FILES_TYPE& Files() {
    static FILES_TYPE s_files;
    return s_files;
}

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
