// One world tick of the enemies: the Update of 64 walkers (Porcupines, Turtles, Snakes and Mushrooms
// patrolling one long track, the character in reach of some), and a level holding one of each of the
// Maneater, Flying Eye, Bumble Bee, Chest, Vine Climber, Lionhead and Swamp Monster. The clock moves
// 1/60 s per tick, so every second tick is an animation step.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "core/vxc_console.h"
#include "core/vxc_cvar.h"
#include "core/vxc_memory.h"
#include "core/vxc_timer.h"
#include "engine/render/vx_model.h"
#include "engine/render/vx_texture.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_set.h"
#include "game/play/play_character.h"
#include "game/play/play_profiles.h"
#include "game/play/play_touch.h"
#include "game/world/world_map.h"
#include "game/world/world_triggers.h"
#include "bench/bench_world_map.h"
#include "tests/engine/test_model_scene.h"

// The shell's globals that the game library refers to; the benchmarks run without a shell.
__attribute__((weak)) CConsole* g_pConsole = nullptr;
__attribute__((weak)) CFuncManager* g_pFuncManager = nullptr;
__attribute__((weak)) CVarManager* g_pVarManager = nullptr;
// The character as the enemies see it, while the gameplay's own is not in the game library.
namespace {
TRACK_POSITION_TYPE s_Movement = {};
BODY_BOUNDS_TYPE s_Bounds = {};
}  // namespace
__attribute__((weak)) TRACK_POSITION_TYPE* G_GetCharacterMovement() { return &s_Movement; }
__attribute__((weak)) BODY_BOUNDS_TYPE* G_GetCharacterBounds() { return &s_Bounds; }
__attribute__((weak)) void G_HurtCharacter(int) {}

namespace {

using vxbench::AllocOf;

uint64_t s_nNow = 1000;
uint64_t BenchClock() { return s_nNow; }

// Every part any kind looks up, each a quad at the origin, animated to frame 400.
const char* const kParts[] = {"upheadbase", "uphead1",  "uphead2",   "feeye",      "mushtop",    "mushstalk",
                              "chest",      "chestlock", "snake_body_head", "snake_tail", "por_tail01", "pork_ass",
                              "object",     "turtle_shell", "body",   "leg01",      "bee_body",   "torso",
                              "head"};

// One enemy model put straight into every level slot of the kinds, with the kinds' ranges.
class CBenchProfiles {
public:
    CBenchProfiles() : m_Pool(16) {
        std::vector<modeltest::ObjectSpec> objects;
        for (const char* sz : kParts) {
            modeltest::ObjectSpec o;
            o.sName = sz;
            o.posKeys.push_back(VX_VECTOR_KEY_TYPE{0, 0, 0, 0});
            objects.push_back(o);
        }
        modeltest::Scene scene({}, {modeltest::QuadMesh()}, objects, 400);
        for (uint8_t k = 0; k < ENEMY_KINDS; ++k) {
            PROFILE_TYPE& slot = g_EnemyProfiles[k][0];
            slot.pModel = new (G_GetMemoryManager()->Alloc(sizeof(CModel))) CModel();
            slot.pModel->CreateFromV3D(scene.Get(), &m_Pool, false);
            // The loader's ranges: load the slot of a missing file would fail, so copy them by hand.
            const int32_t n = G_GetEnemyRangeCount(k);
            auto* pRanges = AllocOf<PROFILE_ANIMATION_TYPE>(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) pRanges[i] = G_GetEnemyRanges(k)[i];
            slot.pData = pRanges;
        }
    }
    ~CBenchProfiles() {
        for (auto& kind : g_EnemyProfiles) {
            PROFILE_TYPE& slot = kind[0];
            if (slot.pModel) {
                slot.pModel->~CModel();
                G_GetMemoryManager()->Free(slot.pModel);
            }
            G_GetMemoryManager()->Free(slot.pData);
            slot = {};
        }
    }

private:
    CTexturePool m_Pool;
};

// A map of one sector whose track runs along x from 0 to 200, with the enemies of the kinds along it
// (2 units apart), each with the parameter text.
class CBenchEnemies {
public:
    CBenchEnemies(const std::vector<uint8_t>& kinds, const char* szText) {
        const int n = static_cast<int>(kinds.size());
        VMP_FILE_TYPE d = vxbench::OneSectorMapData(200, n);
        std::vector<modeltest::ObjectSpec> objects;
        const size_t nText = std::strlen(szText) + 1;
        for (int i = 0; i < n; ++i) {
            char szName[32];
            std::snprintf(szName, sizeof(szName), "enemy%03d%%es", i);
            modeltest::ObjectSpec o;
            o.sName = szName;
            o.posKeys.push_back(VX_VECTOR_KEY_TYPE{0, 2.0f + 2.0f * static_cast<float>(i), 0, 0});
            objects.push_back(o);
            VMP_ENTITY_TYPE& e = d.pEntities[i];
            vxbench::SetPlacement(e, szName, CAABB(CVector3(-1, -1, 0), CVector3(1, 1, 0)));
            e.nSubType = kinds[static_cast<size_t>(i)];
            e.nParamSize = static_cast<uint16_t>(28 + nText);
            e.pParams = AllocOf<uint8_t>(e.nParamSize);
            e.pParams[26] = static_cast<uint8_t>(nText);
            std::memcpy(e.pParams + 28, szText, nText);
        }
        modeltest::Scene scene({}, {modeltest::QuadMesh()}, objects, 400);
        m_Map.M_CreateGeometry(&d);
        m_Map.M_CreateFromScene("/nonexistent-enemy-bench/", scene.Get(), &d, false);
        G_FreeVMP(&d);
        g_pGameMap = &m_Map;
        g_bMapLoaded = 1;
        m_Map.PlaceOnTrack(CVector3(40, 0, 0), 0.0f, G_GetCharacterMovement(), 0);
        G_GetCharacterBounds()->worldBox = CAABB(CVector3(39.5f, -1, -0.5f), CVector3(40.5f, 1, 0.5f));
        m_Map.GetEntitySet()->ResetAll();
    }
    ~CBenchEnemies() {
        m_Map.Destroy();
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
    }
    CEntitySet* Set() { return m_Map.GetEntitySet(); }

private:
    CGameMap m_Map;
};

void RunEnemyTicks(benchmark::State& state, const std::vector<uint8_t>& kinds, const char* szText) {
    G_TimerSetClock(&BenchClock, 0);
    G_InstallEnemyServices();
    G_ClearTouchPoints();
    CBenchProfiles profiles;
    {
        CBenchEnemies enemies(kinds, szText);
        int nTick = 0;
        for (auto _ : state) {
            s_nNow += (++nTick % 3 == 0) ? 16 : 17;
            CWorldBusyScope busy;
            enemies.Set()->UpdateAll();
            benchmark::ClobberMemory();
        }
    }
    G_ClearTouchPoints();
    G_TimerSetClock(nullptr, 0);
}

void BM_SixtyFourWalkersTick(benchmark::State& state) {
    std::vector<uint8_t> kinds;
    const uint8_t aWalkers[] = {ENEMY_KIND_PORCUPINE, ENEMY_KIND_TURTLE, ENEMY_KIND_SNAKE, ENEMY_KIND_MUSHROOM};
    for (int i = 0; i < 64; ++i) kinds.push_back(aWalkers[i % 4]);
    RunEnemyTicks(state, kinds, "move_left_max 1.5\r\nmove_right_max 1.5\r\nmove_velocity 0.02");
}
BENCHMARK(BM_SixtyFourWalkersTick);

void BM_FlyersChestPlantsAndShootersTick(benchmark::State& state) {
    RunEnemyTicks(state,
                  {ENEMY_KIND_MANEATER, ENEMY_KIND_FLYING_EYE, ENEMY_KIND_BUMBLE_BEE, ENEMY_KIND_CHEST,
                   ENEMY_KIND_VINE_CLIMBER, ENEMY_KIND_LIONHEAD, ENEMY_KIND_SWAMP_MONSTER},
                  "move_arc true\r\nmove_arc_top 0.5\r\nmove_arc_bottom 0.5\r\nmove_velocity 0.02\r\n"
                  "move_left_max 1.0\r\nmove_right_max 1.0\r\nmove_top_max 1.0\r\nmove_bottom_max 1.0\r\n"
                  "y_highlow_frames 30\r\ny_highlow_val 1.0\r\ny_highlow_val_inc 0.01");
}
BENCHMARK(BM_FlyersChestPlantsAndShootersTick);

}  // namespace
