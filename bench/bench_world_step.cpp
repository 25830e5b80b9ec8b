// One logic frame of play: the control tick and the world step (entity updates, the character walking
// with its contacts and gravity, attacks, touch points, map animation and the camera) on a level of one
// sector with 64 Platforms, 16 Floats, 16 Breakables, 16 Gives and a spawn point. Each iteration steps a
// private clock by 17 ms so that both ticks run. Goal: well under 1 % of a 16.7 ms tick (about 170 us).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "game/entities/ent_set.h"
#include "game/play/play_character.h"
#include "game/play/play_logic.h"
#include "game/play/play_world.h"
#include "game/world/world_map.h"
#include "bench/bench_world_map.h"
#include "tests/engine/test_model_scene.h"

// The shell's globals that the game library refers to; the benchmarks run without a shell.
__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;

namespace {

using vxbench::AllocOf;

uint64_t s_nNow = 1000;
uint64_t BenchClock() { return s_nNow; }

struct KIND_TYPE {
    const char* szFormat;
    int nCount;
};
constexpr KIND_TYPE kKinds[] = {{"start%%ps", 1}, {"block%03d%%pf", 64}, {"bubbles%03d%%fl", 16},
                                {"crate%03d%%br", 16}, {"gem%03d%%gv", 16}};

class CStepMap {
public:
    CStepMap() {
        int nEntities = 0;
        for (const KIND_TYPE& k : kKinds) nEntities += k.nCount;
        VMP_FILE_TYPE d = vxbench::OneSectorMapData(100, nEntities);
        std::vector<modeltest::ObjectSpec> objects;
        std::vector<modeltest::MeshSpec> meshes;
        int i = 0;
        for (const KIND_TYPE& k : kKinds) {
            for (int n = 0; n < k.nCount; ++n, ++i) {
                const float x = 1.0f + static_cast<float>(i % 96);
                const float z = (i & 1) ? 0.6f : -1.6f;  // beside the track, half of them touching the body
                const float y = (i % 3 == 0) ? -1.0f : 0.0f;
                char szName[32];
                std::snprintf(szName, sizeof(szName), k.szFormat, n);
                modeltest::MeshSpec mesh;
                mesh.nKind = VX_V3D_MESH_VERTEX_LIST;
                mesh.vertices = {{x, y, z}, {x + 1, y + 1, z + 1}};
                mesh.indices = {0, 1};
                meshes.push_back(mesh);
                modeltest::ObjectSpec object;
                object.sName = szName;
                object.nMesh = i;
                objects.push_back(object);
                const CAABB box(CVector3(x, y, z), CVector3(x + 1, y + 1, z + 1));
                vxbench::SetPlacement(d.pEntities[i], szName, box);
            }
        }
        d.nPropertiesSize = VMP_PROPERTIES_SIZE;
        d.pProperties = AllocOf<uint8_t>(VMP_PROPERTIES_SIZE);
        modeltest::Scene scene({}, meshes, objects, 10);
        m_Map.M_CreateGeometry(&d);
        m_Map.M_CreateFromScene("/nonexistent-world-step-bench/", scene.Get(), &d, false);
        G_FreeVMP(&d);
        g_pGameMap = &m_Map;
        g_bMapLoaded = 1;
    }
    ~CStepMap() {
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
    }
    CGameMap& Map() { return m_Map; }

private:
    CGameMap m_Map;
};

void BM_ControlAndWorldStep(benchmark::State& state) {
    G_TimerSetClock(BenchClock, 0);
    CStepMap level;
    CGameMap& map = level.Map();
    map.GetEntitySet()->ResetAll();
    g_ProgramMode = PROGRAM_MODE_GAME;
    g_GameState = GAME_STATE_PLAYING;
    G_ResetGameplayTimers();
    TRACK_POSITION_TYPE* pPos = G_GetCharacterMovement();
    BODY_BOUNDS_TYPE* pBody = G_GetCharacterBounds();
    pBody->hitBox = CAABB(CVector3(-0.4f, 0, -0.4f), CVector3(0.4f, 1.8f, 0.4f));
    pBody->vFootOffset = CVector3(1, 0, 0);
    map.PlaceOnTrack(CVector3(2, 0, 0), 3.0f, pPos, 0);
    float fSpeed = 0.1f;
    for (auto _ : state) {
        map.GetEntitySet()->CullAll(nullptr, nullptr);
        const CVector3& p = pPos->current.vPosition;
        pBody->worldBox = CAABB(p + pBody->hitBox.min, p + pBody->hitBox.max);
        if (p.x > 95.0f) fSpeed = -0.1f;
        if (p.x < 5.0f) fSpeed = 0.1f;
        if (p.y < -5.0f) map.PlaceOnTrack(CVector3(p.x, 0, 0), 3.0f, pPos, 0);
        g_GameState = GAME_STATE_PLAYING;
        G_SetCharacterAction(CHARACTER_WALK, fSpeed, 0.0f);
        s_nNow += 17;
        G_ProcessCharacterControl();
        G_ProcessGameWorld();
        benchmark::ClobberMemory();
    }
    G_TimerSetClock(nullptr, 0);
}
BENCHMARK(BM_ControlAndWorldStep);

}  // namespace
