// Enemies in play: the real kinds on a small map, run by the world step with the character's own profile
// and contacts. Stomping a Mushroom, a Knight's side touch and its window, a respawn on the first tick after
// its delay, and a Chest that holds the character until it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/vxc_strfunc.h"
#include "engine/scene/vx_ase_convert.h"
#include "engine/scene/vx_v3d.h"
#include "game/enemies/enemy_kinds.h"
#include "game/enemies/enemy_records.h"
#include "game/enemies/enemy_table.h"
#include "game/entities/ent_enemy_spawn.h"
#include "game/entities/ent_services.h"
#include "game/play/play_profiles.h"
#include "game/shell/shell_data.h"
#include "tests/common/char_scene_writer.h"
#include "tests/common/test_util.h"
#include "tests/game/test_play_world_fixture.h"

namespace {

using worldstep::EntitySpec;
using worldstep::WorldStepTest;

// The floor under the track: a platform whose top is at y = 0.
const CAABB kFloor(CVector3(-30, -1, -1), CVector3(30, 0, 1));

// The Enemy Spawn block: no respawn unless asked, no drops, the parameter text.
std::vector<uint8_t> EnemyBlock(const std::string& sText, uint64_t nRespawnMs = 0) {
    std::vector<uint8_t> b;
    worldstep::PutF32(b, 10.0f);
    worldstep::PutU8(b, nRespawnMs ? 1 : 0);
    worldstep::PutI32(b, 0);
    worldstep::PutI32(b, static_cast<int32_t>(nRespawnMs & 0xFFFFFFFFu));
    worldstep::PutI32(b, static_cast<int32_t>(nRespawnMs >> 32));
    worldstep::PutU8(b, 0);
    worldstep::PutI32(b, 0);
    worldstep::PutI32(b, 0);
    const uint16_t nLength = static_cast<uint16_t>(sText.size() + 1);
    worldstep::PutU8(b, static_cast<uint8_t>(nLength));
    worldstep::PutU8(b, static_cast<uint8_t>(nLength >> 8));
    b.insert(b.end(), sText.begin(), sText.end());
    b.push_back(0);
    return b;
}

class EnemyInPlay : public WorldStepTest {
protected:
    void SetUp() override {
        WorldStepTest::SetUp();
        m_SavedServices = *G_GetEntityServices();
        G_InstallEnemyServices();
        m_pOldProfileDir = g_pszProfileDir;
        m_pOldPool = g_pGameTexturePool;
        std::string sDir = "Z:" + m_Dir.Path();
        std::replace(sDir.begin(), sDir.end(), '/', '\\');
        G_StrCopy(sDir.c_str(), m_szProfileDir, SHELL_DIR_SIZE - 1);
        g_pszProfileDir = m_szProfileDir;
        g_pGameTexturePool = &m_Pool;

        const std::string sFolder = m_Dir.File("character");
        std::filesystem::create_directories(sFolder);
        ASSERT_TRUE(vxtest::WriteFileBytes(sFolder + "/character.ase", vxtest::CharacterSceneAse()));
        ASSERT_EQ(1, G_ASEToV3D((sFolder + "/character.ase").c_str(), (sFolder + "/character.v3d").c_str(), nullptr));
        ASSERT_EQ(1, G_LoadCharacterProfile(&g_CharacterProfile));
    }

    void TearDown() override {
        WorldStepTest::TearDown();  // the map and its enemies go first
        for (auto& kind : g_EnemyProfiles)
            for (PROFILE_TYPE& slot : kind) G_FreeProfileSlot(&slot);
        G_FreeProfileSlot(&g_CharacterProfile);
        G_ResetCharacter();
        g_pszProfileDir = m_pOldProfileDir;
        g_pGameTexturePool = m_pOldPool;
        G_SetEntityServices(&m_SavedServices);
    }

    // Writes the level-1 model of the kind: one 2 x 2 x 2 box per named part, centred on the part's node.
    void WriteModel(uint8_t nKind, const std::vector<std::string>& parts) {
        modeltest::MeshSpec box;
        box.nKind = VX_V3D_MESH_VERTEX_LIST;
        box.vertices = {{-1, -1, -1}, {1, 1, 1}};
        box.indices = {0, 1};
        std::vector<modeltest::ObjectSpec> objects;
        for (const std::string& s : parts) {
            modeltest::ObjectSpec o;
            o.sName = s;
            o.nMesh = 1;
            o.posKeys.push_back(VX_VECTOR_KEY_TYPE{0, 0, 0, 0});
            objects.push_back(o);
        }
        modeltest::Scene boxes({}, {modeltest::QuadMesh(), box}, objects, 400);
        static const char* const s_aszFiles[ENEMY_KINDS] = {
            "maneater/maneater1", "flying_eye/flying_eye1", "mushroom/mushroom1", "chest/chest",
            "knight/knight1",     "snake/snake1",           "porcupine/porcupine1", "turtle/turtle1",
            "vineclimber/vineclimber1", "bumblebee/bumblebee1", "hand/hand1", "corpse/corpse1",
            "swampmonster/swampmonster1", "jelly/jelly1", "joker/joker1", "lion/lion1"};
        const std::string sFile = std::string(s_aszFiles[nKind]) + ".v3d";
        std::filesystem::create_directories(m_Dir.File(sFile.substr(0, sFile.find('/'))));
        std::string sWin = "Z:" + m_Dir.File(sFile);
        std::replace(sWin.begin(), sWin.end(), '/', '\\');
        ASSERT_EQ(1, G_V3DSaveScene(sWin.c_str(), boxes.Get()));
    }

    // The floor and one enemy of the kind whose scene object is centred at (x, 1, 0); the kind is bound
    // and spawned as the editor does it; then the character stands on the floor at x = 0.
    CEntityEnemySpawn* Build(uint8_t nKind, const std::vector<std::string>& parts, const std::string& sText, float x,
                             uint64_t nRespawnMs = 0) {
        WriteModel(nKind, parts);
        WorldStepTest::Build({{"floor%pf", kFloor, {}},
                              {"foe%es", CAABB(CVector3(x - 1, 0, -1), CVector3(x + 1, 2, 1)),
                               EnemyBlock(sText, nRespawnMs)}},
                             -20.0f);
        // Sector 0 pulls down by 0.1 a tick.
        m_pMap->Map().GetProperties()->aSectors[1].fGravity = 0.1f;
        CEntityEnemySpawn* pEnemy = m_pMap->First<CEntityEnemySpawn>(ENTITY_TYPE_ENEMY_SPAWN);
        pEnemy->SetSubType(nKind);
        EXPECT_EQ(1, pEnemy->M_Rebind());
        pEnemy->Reset();
        // A few animation steps away from the enemy: until its first step the enemy's collision map is its
        // body box at the model's origin; from then on it follows the drawn body.
        G_UpdateCharacterAnimation();
        Tick(4);
        Place(0.0f, 0.0f);
        G_UpdateCharacterAnimation();
        return pEnemy;
    }

    // One world tick: 17 ms, then the logic frame's world step.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Advance(17);
            G_RunGameWorld();
        }
    }
    // Ticks until the condition holds (at most nMax); the ticks taken, -1 when it never held.
    template <typename F>
    int TicksUntil(int nMax, F pfnDone) {
        for (int n = 1; n <= nMax; ++n) {
            Tick();
            if (pfnDone()) return n;
        }
        return -1;
    }
    static ENEMY_HEAD_TYPE* Head(CEntityEnemySpawn* p) { return G_GetEnemyData(p); }
    static float CharacterY() { return G_GetCharacterMovement()->current.vPosition.y; }

    ENTITY_SERVICES_TYPE m_SavedServices = {};
    vxtest::TempDir m_Dir;
    char m_szProfileDir[SHELL_DIR_SIZE] = {};
    char* m_pOldProfileDir = nullptr;
    CTexturePool* m_pOldPool = nullptr;
    CTexturePool m_Pool{64};
};

TEST_F(EnemyInPlay, StompingAMushroomKillsIt) {
    CEntityEnemySpawn* pEnemy = Build(ENEMY_KIND_MUSHROOM, {"mushtop", "mushstalk"}, "move_velocity\t0.0", 0.0f);
    ASSERT_EQ(1, pEnemy->CanBeStomped());
    const float fTop = pEnemy->GetCollisionMap()->GetBounds()->max.y;
    Place(0.0f, fTop + 0.05f);
    G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();

    ASSERT_GT(TicksUntil(60, [] { return g_LevelStats.nEnemiesDefeated > 0; }), 0);
    EXPECT_EQ(1u, g_LevelStats.nEnemiesDefeated);
    const std::vector<int32_t> heard = HeardIds();
    EXPECT_EQ(1, std::count(heard.begin(), heard.end(), SOUND_ENEMY_DEATH));
    EXPECT_EQ(CHARACTER_BOUNCE_JUMP, g_Character.nAction);
    EXPECT_EQ(50, g_Inventory.nHealth);
    EXPECT_EQ(0, Head(pEnemy)->nHitPoints);
}

TEST_F(EnemyInPlay, AKnightTouchedFromTheSideCostsFourAndOpensTheWindow) {
    CEntityEnemySpawn* pEnemy = Build(ENEMY_KIND_KNIGHT, {"knight_helmet", "knight_armor", "knight_sword"},
                                      "move_velocity\t0.0", 4.0f);
    ASSERT_EQ(2, Head(pEnemy)->nMaxHitPoints);
    const auto WalkRight = [] { G_SetCharacterAction(CHARACTER_WALK, CHARACTER_WALK_SPEED, 0.0f); };
    WalkRight();
    ASSERT_GT(TicksUntil(200, [] { return g_Inventory.nHealth < 50; }), 0);
    EXPECT_EQ(46, g_Inventory.nHealth);
    EXPECT_EQ(CHARACTER_HURT, g_Character.nAction);
    const uint64_t nHurt = G_TimerGetMilliseconds();

    // Walking on into the Knight within the window takes nothing more.
    while (G_TimerGetMilliseconds() + 17 < nHurt + 1000) {
        if (g_Character.nAction != CHARACTER_HURT) WalkRight();
        Tick();
        ASSERT_EQ(46, g_Inventory.nHealth) << G_TimerGetMilliseconds() - nHurt << " ms after the hurt";
    }
    WalkRight();
    EXPECT_GT(TicksUntil(200, [] { return g_Inventory.nHealth < 46; }), 0);
    EXPECT_EQ(42, g_Inventory.nHealth);
}

TEST_F(EnemyInPlay, ARespawnComesAtTheStartWithFullHitPointsOnTheFirstTickAfterItsDelay) {
    CEntityEnemySpawn* pEnemy =
        Build(ENEMY_KIND_KNIGHT, {"knight_helmet", "knight_armor", "knight_sword"}, "move_left_max\t3.0\r\nmove_right_max\t3.0\r\nmove_velocity\t0.05", 10.0f, 5000);
    const float fStart = 10.0f;  // the centre of its scene object
    Tick(40);
    ASSERT_GT(std::fabs(Head(pEnemy)->position.current.vPosition.x - fStart), 0.5f);

    ASSERT_EQ(0, pEnemy->OnHit(ENTITY_MSG_HIT, 100, nullptr));
    const uint64_t nKilled = G_TimerGetMilliseconds();
    while (G_TimerGetMilliseconds() + 17 <= nKilled + 5000) {
        Tick();
        ASSERT_NE(0u, pEnemy->GetState()) << G_TimerGetMilliseconds() - nKilled << " ms after the kill";
    }
    Tick();
    EXPECT_EQ(0u, pEnemy->GetState());
    EXPECT_EQ(2, Head(pEnemy)->nHitPoints);
    EXPECT_NEAR(fStart, Head(pEnemy)->position.current.vPosition.x, 1e-4f);
}

TEST_F(EnemyInPlay, AClosedChestHoldsTheCharacterAndAnOpenedOneLetsItThrough) {
    CEntityEnemySpawn* pEnemy = Build(ENEMY_KIND_CHEST, {"chest", "chestlock"}, "hp\t0", 0.0f);
    const float fTop = pEnemy->GetCollisionMap()->GetBounds()->max.y;
    Place(0.0f, fTop + 0.5f);
    G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();
    ASSERT_GT(TicksUntil(60, [] { return g_Character.nAction == CHARACTER_STAND; }), 0);
    EXPECT_NEAR(fTop, CharacterY(), 1e-4f);
    Tick(30);
    EXPECT_NEAR(fTop, CharacterY(), 1e-4f);
    EXPECT_EQ(50, g_Inventory.nHealth);

    // Opened (dying), it holds nobody: the character falls through to the floor.
    EXPECT_EQ(1, pEnemy->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    ASSERT_EQ(ENEMY_SPAWN_DYING_STATE, pEnemy->GetState());
    EXPECT_GT(TicksUntil(120, [] { return CharacterY() < 0.01f && g_Character.nAction == CHARACTER_STAND; }), 0);
    EXPECT_EQ(0u, g_LevelStats.nEnemiesDefeated);
}

}  // namespace

// A Turtle lives through the first stomp and is hurt for a second. She comes down on its shell again within
// that second: that lands her on top once more (not inside its body, to be hurt there once it recovers), and
// the landing after it finishes the Turtle. She stands still all the while and loses nothing.
TEST_F(EnemyInPlay, AStompedTurtleIsLandedOnUntilTheNextStompFinishesIt) {
    CEntityEnemySpawn* pEnemy = Build(ENEMY_KIND_TURTLE, {"turtle_shell"}, "move_velocity\t0.0", 0.0f);
    ASSERT_EQ(2, Head(pEnemy)->nMaxHitPoints);
    Place(0.0f, pEnemy->GetCollisionMap()->GetBounds()->max.y + 0.05f);
    G_SetCharacterAction(CHARACTER_FALL, 0.0f, 0.0f);
    G_UpdateCharacterAnimation();

    ASSERT_GT(TicksUntil(10, [&] { return Head(pEnemy)->nHitPoints == 1; }), 0);
    float fLowest = 1e9f;
    ASSERT_GT(TicksUntil(240, [&] {
                  fLowest = std::min(fLowest, CharacterY());
                  return g_LevelStats.nEnemiesDefeated > 0;
              }),
              0);
    EXPECT_GT(fLowest, 1.5f) << "she fell into the hurt Turtle's body";
    Tick(180);
    EXPECT_EQ(1u, g_LevelStats.nEnemiesDefeated);
    EXPECT_EQ(50, g_Inventory.nHealth);
}
