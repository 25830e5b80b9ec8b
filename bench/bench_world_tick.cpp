// One world tick on a map of 8 sectors with 256 collidable Platforms (32 per sector) and a body walking
// its sector's track: the entity update, the move along the track, gravity and the contact scan; and
// building the per-sector draw lists of a scene of 2000 objects. A second tick adds 64 Floats and 64
// Breakables in view; a third 64 Enemy Spawns of a do-nothing kind and 32 Particle Emitters in view.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_memory.h"
#include "engine/render/vx_particles.h"
#include "game/entities/ent_base.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_services.h"
#include "game/entities/ent_set.h"
#include "game/world/world_map.h"
#include "bench/bench_world_map.h"
#include "tests/engine/test_model_scene.h"

// The shell's globals that the game library refers to; the benchmarks run without a shell.
__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;

namespace {

using vxbench::AllocOf;

constexpr int kSectors = 8;
constexpr float kSectorSize = 100.0f;

// Sector s spans x from 100 s to 100 s + 100; its track runs along x at z = 0. nPlatforms Platforms are
// spread over the sectors (boxes 1 x 1 x 1 beside and under the track); nObjects more plain objects.
class CBenchMap {
public:
    // nFloats Floats, nBreakables Breakables, nEnemies Enemy Spawns (kind 0) and nEmitters Particle
    // Emitters (the Stars function) follow the Platforms among the entities.
    CBenchMap(int nPlatforms, int nObjects, int nFloats = 0, int nBreakables = 0, int nEnemies = 0,
              int nEmitters = 0) {
        const int nBefore = nPlatforms + nFloats + nBreakables;
        const int nEntities = nBefore + nEnemies + nEmitters;
        VMP_FILE_TYPE d = {};
        d.nSectorCount = kSectors;
        d.pSectors = AllocOf<CAABB>(kSectors);
        d.nTrackCount = kSectors + 1;
        d.pPointCounts = AllocOf<uint16_t>(kSectors + 1);
        d.ppTrackPoints = AllocOf<CVector3*>(kSectors + 1);
        for (int s = 0; s < kSectors; ++s) {
            const float x0 = kSectorSize * s;
            d.pSectors[s] = CAABB(CVector3(x0, -50, -50), CVector3(x0 + kSectorSize, 50, 50));
            d.pPointCounts[s + 1] = 2;
            d.ppTrackPoints[s + 1] = AllocOf<CVector3>(2);
            d.ppTrackPoints[s + 1][0] = CVector3(x0 + 1, 0, 0);
            d.ppTrackPoints[s + 1][1] = CVector3(x0 + 99, 0, 0);
        }
        std::vector<modeltest::ObjectSpec> objects;
        std::vector<modeltest::MeshSpec> meshes;
        d.nEntityCount = nEntities;
        d.pEntities = nEntities ? AllocOf<VMP_ENTITY_TYPE>(static_cast<size_t>(nEntities)) : nullptr;
        for (int i = 0; i < nEntities + nObjects; ++i) {
            const int s = i % kSectors;
            const float x = kSectorSize * s + 2.0f + static_cast<float>((i / kSectors) % 90);
            const float z = (i & 1) ? 3.0f : -3.0f;
            const float y = (i % 3 == 0) ? -1.0f : 0.0f;
            char szName[32];
            const char* szFormat = i < nPlatforms                ? "block%03d%%pf"
                                   : i < nPlatforms + nFloats  ? "bubbles%03d%%fl"
                                   : i < nBefore               ? "crate%03d%%br"
                                   : i < nBefore + nEnemies    ? "enemy%03d%%es"
                                   : i < nEntities             ? "stars%03d%%pt"
                                                               : "object%04d";
            std::snprintf(szName, sizeof(szName), szFormat, i);
            modeltest::MeshSpec mesh;
            mesh.nKind = VX_V3D_MESH_VERTEX_LIST;
            mesh.vertices = {{x, y, z}, {x + 1, y + 1, z + 1}};
            mesh.indices = {0, 1};
            meshes.push_back(mesh);
            modeltest::ObjectSpec object;
            object.sName = szName;
            object.nMesh = i;
            objects.push_back(object);
            if (i >= nEntities) continue;
            VMP_ENTITY_TYPE& e = d.pEntities[i];
            vxbench::SetPlacement(e, szName, CAABB(CVector3(x, y, z), CVector3(x + 1, y + 1, z + 1)));
            if (e.nType == ENTITY_TYPE_ENEMY_SPAWN) {
                // Every field 0, no text: kind 0 without respawn or drops.
                e.nSubType = 0;
                e.nParamSize = ENEMY_SPAWN_PARAMS_HEADER;
                e.pParams = AllocOf<uint8_t>(ENEMY_SPAWN_PARAMS_HEADER);
            } else if (e.nType == ENTITY_TYPE_PARTICLE_EMITTER) {
                // Size 10, 64 particles, points, screen blending, the function's default script.
                char szScript[512] = {};
                G_ParticleGenerateDefScript(VX_PARTICLE_FUNC_STARS, szScript, sizeof(szScript));
                const size_t nScript = std::strlen(szScript);
                e.nSubType = VX_PARTICLE_FUNC_STARS;
                e.nParamSize = static_cast<uint16_t>(10 + nScript);
                e.pParams = AllocOf<uint8_t>(10 + nScript);
                std::memcpy(e.pParams + 10, szScript, nScript);
                const float fSize = 10.0f;
                const uint32_t nCount = 64;
                std::memcpy(e.pParams, &fSize, 4);
                std::memcpy(e.pParams + 4, &nCount, 4);
                e.pParams[8] = 255;
                e.pParams[9] = 4;
            }
        }
        d.nPropertiesSize = VMP_PROPERTIES_SIZE;
        d.pProperties = AllocOf<uint8_t>(VMP_PROPERTIES_SIZE);
        modeltest::Scene scene({}, meshes, objects, 10);
        m_Map.M_CreateGeometry(&d);
        m_Map.M_CreateFromScene("/nonexistent-world-bench/", scene.Get(), &d, false);
        G_FreeVMP(&d);
        m_Map.BuildDrawLists();
        g_pGameMap = &m_Map;
        g_bMapLoaded = 1;
    }
    ~CBenchMap() {
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
    }
    CGameMap& Map() { return m_Map; }

private:
    CGameMap m_Map;
};

uint32_t SolidContact(CEntity*, uint8_t, float*) { return CONTACT_SOLID; }

// A kind that does nothing: one routine of each slot's type, and a small kind record.
int NoOp(CEntityEnemySpawn*) { return 1; }
int NoOpInt(CEntityEnemySpawn*, int) { return 1; }
int NoOpCull(CEntityEnemySpawn*, const CFrustum*, const CFrustum*) { return 1; }
int NoOpMessage(CEntityEnemySpawn*, int, int, CVector3*) { return 1; }
int BindNoOpKind(CEntityEnemySpawn* pHost, int) {
    *pHost->GetFuncs() = ENEMY_FUNCS_TYPE{&NoOp, &NoOp, &NoOp, &NoOpInt, &NoOpCull, &NoOpMessage, &NoOpInt,
                                          &NoOp, &NoOp, &NoOpInt};
    pHost->SetKindData(G_GetMemoryManager()->Alloc(64));
    return pHost->GetKindData() ? 1 : 17;
}

// Binds every Enemy Spawn to the do-nothing kind while it lives.
class CNoOpKinds {
public:
    CNoOpKinds() {
        ENTITY_SERVICES_TYPE services{};
        services.pfnBindEnemyKind = &BindNoOpKind;
        G_SetEntityServices(&services);
    }
    ~CNoOpKinds() { G_SetEntityServices(nullptr); }
};

// With nFloats Floats and nBreakables Breakables in view (culled without frusta every tick); the
// Breakables are made whole and broken again in turn, one a tick, so that their dust keeps running.
void RunWorldTick(benchmark::State& state, int nFloats, int nBreakables, int nEnemies = 0, int nEmitters = 0) {
    CNoOpKinds kinds;
    CBenchMap bench(256, 0, nFloats, nBreakables, nEnemies, nEmitters);
    CGameMap& map = bench.Map();
    TRACK_POSITION_TYPE pos = {};
    map.PlaceOnTrack(CVector3(2, 0, 0), 3.0f, &pos, 3);
    BODY_BOUNDS_TYPE body = {};
    body.vFootOffset = CVector3(1, 0, 0);
    float fStep = 0.1f;
    uint32_t nGround = 0;
    CEntitySet* pSet = map.GetEntitySet();
    pSet->ResetAll();
    int32_t nHit = 0;
    CVector3 direction(1, 0, 0);
    for (auto _ : state) {
        CWorldBusyScope busy;
        if (nFloats + nBreakables + nEnemies + nEmitters > 0) {
            pSet->CullAll(nullptr, nullptr);
            CEntity* pCrate = pSet->GetTypeEntity(ENTITY_TYPE_BREAKABLE, nHit);
            if (pCrate) {
                pCrate->Reset();
                pCrate->OnHit(ENTITY_MSG_HIT, 1, &direction);
                if (++nHit >= nBreakables) nHit = 0;
            }
        }
        pSet->UpdateAll();
        const CVector3& p = pos.current.vPosition;
        body.worldBox = CAABB(CVector3(p.x - 0.4f, p.y, p.z - 0.4f), CVector3(p.x + 0.4f, p.y + 1.8f, p.z + 0.4f));
        map.MoveBodyOnTrack(&pos, fStep, 0.0f, &body, SolidContact);
        map.ApplyGravity(&pos, &body, SolidContact, &nGround);
        map.CollideEntities(&pos, &body, SolidContact);
        if (pos.current.vPosition.x > 398.0f || pos.current.vPosition.x < 302.0f) fStep = -fStep;
        if (pos.current.vPosition.y < -5.0f) pos.current.vPosition.y = 0.0f;
        benchmark::ClobberMemory();
    }
}
void BM_WorldTick(benchmark::State& state) { RunWorldTick(state, 0, 0); }
BENCHMARK(BM_WorldTick);

void BM_WorldTickWithFloatsAndBreakables(benchmark::State& state) { RunWorldTick(state, 64, 64); }
BENCHMARK(BM_WorldTickWithFloatsAndBreakables);

void BM_WorldTickWithEnemiesAndEmitters(benchmark::State& state) { RunWorldTick(state, 0, 0, 64, 32); }
BENCHMARK(BM_WorldTickWithEnemiesAndEmitters);

void BM_BuildDrawLists(benchmark::State& state) {
    CBenchMap bench(0, 2000);
    for (auto _ : state) benchmark::DoNotOptimize(bench.Map().BuildDrawLists());
}
BENCHMARK(BM_BuildDrawLists);

}  // namespace
