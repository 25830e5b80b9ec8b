// World collision and tracks: a body tested against collision maps of 1, 4 x 4 x 4 and 32 x 32 x 32 cells
// (a body near the map and one far away), the nearest point of such a map, and a position moved along a
// 200-point track.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_memory.h"
#include "game/world/world_collision.h"
#include "game/world/world_map.h"

// The shell's globals that the game library refers to; the benchmarks run without a shell.
__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;

namespace {

constexpr float kMapSize = 8.0f;

CCollisionMap MakeMap(uint8_t nDivisions) {
    CCollisionMap map;
    const CAABB box(CVector3(0, 0, 0), CVector3(kMapSize, kMapSize, kMapSize));
    map.Create(&box, nDivisions, nDivisions, nDivisions, nullptr, 0);
    return map;
}

// A body half a unit into the map's low x face (near), or well away from it (far).
BODY_BOUNDS_TYPE MakeBody(bool bNear) {
    BODY_BOUNDS_TYPE body = {};
    const float x = bNear ? -0.5f : -50.0f;
    body.worldBox = CAABB(CVector3(x, 3.2f, 3.2f), CVector3(x + 1.0f, 5.2f, 4.2f));
    body.vFootOffset = CVector3(1, 0, 0);
    return body;
}

void BM_CollideCollisionMap(benchmark::State& state) {
    const CCollisionMap map = MakeMap(static_cast<uint8_t>(state.range(0)));
    const BODY_BOUNDS_TYPE body = MakeBody(state.range(1) != 0);
    float afDepths[4];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G_CollideCollisionMap(&body, &map, afDepths, 1, 1));
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(1) ? "near" : "far");
}
BENCHMARK(BM_CollideCollisionMap)->ArgsProduct({{1, 4, 32}, {1, 0}});

void BM_ClosestPoint(benchmark::State& state) {
    const CCollisionMap map = MakeMap(static_cast<uint8_t>(state.range(0)));
    const CVector3 p = state.range(1) ? CVector3(-0.5f, 4.1f, 4.1f) : CVector3(-50.0f, 4.1f, 4.1f);
    CAABB cell;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.ClosestPoint(p, &cell));
        benchmark::ClobberMemory();
    }
    state.SetLabel(state.range(1) ? "near" : "far");
}
BENCHMARK(BM_ClosestPoint)->ArgsProduct({{1, 4, 32}, {1, 0}});

// One map whose track 0 winds through 200 points.
class CTrackBench {
public:
    CTrackBench() {
        VMP_FILE_TYPE d = {};
        constexpr int kPoints = 200;
        d.nTrackCount = 1;
        d.pPointCounts = static_cast<uint16_t*>(G_GetMemoryManager()->AllocArray(sizeof(uint16_t), 1));
        d.ppTrackPoints = static_cast<CVector3**>(G_GetMemoryManager()->AllocArray(sizeof(CVector3*), 1));
        d.pPointCounts[0] = kPoints;
        d.ppTrackPoints[0] = static_cast<CVector3*>(G_GetMemoryManager()->AllocArray(sizeof(CVector3), kPoints));
        for (int i = 0; i < kPoints; ++i)
            d.ppTrackPoints[0][i] = CVector3(4.0f * i, 0.0f, 6.0f * std::sin(0.3f * static_cast<float>(i)));
        m_Map.M_CreateGeometry(&d);
        G_FreeVMP(&d);
    }
    CGameMap& Map() { return m_Map; }

private:
    CGameMap m_Map;
};

void BM_MoveOnTrack(benchmark::State& state) {
    static CTrackBench bench;
    TRACK_POSITION_TYPE pos = {};
    bench.Map().PlaceOnTrack(CVector3(0, 0, 0), 3.0f, &pos, -1);
    float fStep = 0.2f;
    for (auto _ : state) {
        bench.Map().MoveOnTrack(&pos, fStep, 0.0f);
        // Turn at either end of the track.
        if (pos.current.nEnd == 199 || (pos.current.nStart == 0 && fStep < 0)) fStep = -fStep;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MoveOnTrack);

// Placing is linear in the track's points.
void BM_PlaceOnTrack(benchmark::State& state) {
    static CTrackBench bench;
    TRACK_POSITION_TYPE pos = {};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.Map().PlaceOnTrack(CVector3(400, 0, 2), 3.0f, &pos, -1));
    }
}
BENCHMARK(BM_PlaceOnTrack);

}  // namespace
