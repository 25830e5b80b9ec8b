// Damage, lives and placement on a test map: two sectors side by side, each with a track, three spawn
// points, a Give in each sector (one of them static) and a Checkpoint beside the first and the last spawn
// point, the map properties naming spawn 7.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/vxc_memory.h"
#include "engine/render/vx_texture.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_give.h"
#include "game/play/play_logic.h"
#include "game/play/play_touch.h"
#include "game/play/play_world.h"
#include "game/world/world_map.h"
#include "tests/engine/test_model_scene.h"
#include "tests/game/test_play_char_fixture.h"

namespace {

using chartest::CharacterTest;

template <typename T>
T* AllocOf(size_t n) {
    return static_cast<T*>(G_GetMemoryManager()->AllocArray(sizeof(T), static_cast<uint32_t>(n)));
}

struct Object {
    const char* szName;
    CVector3 centre;  // the quad spans centre +- 1 in x and y
    uint8_t nType;
    uint8_t bStatic;
};

// Sector 0: x -50 .. 14 with its track (0,0,0) -> (14,0,0); sector 1: x 15 .. 50 with (15,0,0) -> (40,0,0).
const std::vector<Object> kObjects = {
    {"spawn_a%ps", CVector3(2, 1, 0), ENTITY_TYPE_SPAWN_POINT, 0},
    {"spawn_b%ps", CVector3(8, 3, 0), ENTITY_TYPE_SPAWN_POINT, 0},
    {"spawn_c%ps", CVector3(30, 1, 0), ENTITY_TYPE_SPAWN_POINT, 0},
    {"star_a%gv", CVector3(5, 1, 0), ENTITY_TYPE_GIVE, 0},
    {"star_b%gv", CVector3(6, 1, 0), ENTITY_TYPE_GIVE, 1},
    {"star_c%gv", CVector3(20, 1, 0), ENTITY_TYPE_GIVE, 0},
    {"flag_a%ch", CVector3(3.5f, 1, 0), ENTITY_TYPE_CHECKPOINT, 0},
    {"flag_c%ch", CVector3(31.5f, 1, 0), ENTITY_TYPE_CHECKPOINT, 0},
};

// The Checkpoints' frames: before 0 to 3 looping, after 10 to 12 held.
std::vector<uint8_t> CheckpointLoops() {
    std::vector<uint8_t> b(CHECKPOINT_PARAMS_SIZE, 0);
    auto put = [&b](size_t nAt, int32_t n) {
        for (int k = 0; k < 4; ++k) b[nAt + k] = static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * k));
    };
    put(4, 3);
    b[8] = 1;
    put(9, 10);
    put(13, 12);
    return b;
}

class CharacterPlacement : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        ASSERT_EQ(1, LoadCharacter());
        G_InitCharacterDrawOptions();
    }
    void TearDown() override {
        g_pGameMap = nullptr;
        g_bMapLoaded = 0;
        m_pMap.reset();
        g_bGodMode = 0;
        g_GameState = 0;
        g_szMapTitle[0] = '\0';
        CharacterTest::TearDown();
    }

    void Build(const char* szTitle, int32_t nSpawnIndex) {
        VMP_FILE_TYPE d = {};
        d.nSectorCount = 2;
        d.pSectors = AllocOf<CAABB>(2);
        d.pSectors[0] = CAABB(CVector3(-50, -50, -50), CVector3(14, 50, 50));
        d.pSectors[1] = CAABB(CVector3(15, -50, -50), CVector3(50, 50, 50));
        d.nTrackCount = 3;
        d.pPointCounts = AllocOf<uint16_t>(3);
        d.ppTrackPoints = AllocOf<CVector3*>(3);
        const CVector3 aTracks[2][2] = {{CVector3(0, 0, 0), CVector3(14, 0, 0)}, {CVector3(15, 0, 0), CVector3(40, 0, 0)}};
        for (int t = 1; t <= 2; ++t) {
            d.pPointCounts[t] = 2;
            d.ppTrackPoints[t] = AllocOf<CVector3>(2);
            d.ppTrackPoints[t][0] = aTracks[t - 1][0];
            d.ppTrackPoints[t][1] = aTracks[t - 1][1];
        }
        d.nEntityCount = static_cast<int32_t>(kObjects.size());
        d.pEntities = AllocOf<VMP_ENTITY_TYPE>(kObjects.size());
        std::vector<modeltest::ObjectSpec> objects(1);
        objects[0].sName = "scenery";
        for (size_t i = 0; i < kObjects.size(); ++i) {
            const Object& o = kObjects[i];
            VMP_ENTITY_TYPE& e = d.pEntities[i];
            const size_t nLength = std::strlen(o.szName);
            e.szName = AllocOf<char>(nLength + 1);
            std::memcpy(e.szName, o.szName, nLength);
            e.nNameLength = static_cast<uint8_t>(nLength);
            e.nType = o.nType;
            e.bStatic = o.bStatic;
            e.box = CAABB(o.centre - CVector3(1, 1, 0), o.centre + CVector3(1, 1, 0));
            if (o.nType == ENTITY_TYPE_GIVE) {
                e.nParamSize = 1;
                e.pParams = AllocOf<uint8_t>(1);
                e.pParams[0] = ITEM_STAR;
            }
            if (o.nType == ENTITY_TYPE_CHECKPOINT) {
                const std::vector<uint8_t> loops = CheckpointLoops();
                e.nParamSize = static_cast<uint16_t>(loops.size());
                e.pParams = AllocOf<uint8_t>(loops.size());
                std::memcpy(e.pParams, loops.data(), loops.size());
                e.bCollidable = 1;
                e.nCellsX = e.nCellsY = e.nCellsZ = 1;
            }
            objects.emplace_back();
            objects.back().sName = o.szName;
            objects.back().posKeys = {VX_VECTOR_KEY_TYPE{0, o.centre.x, o.centre.y, o.centre.z}};
        }
        d.nPropertiesSize = VMP_PROPERTIES_SIZE;
        d.pProperties = AllocOf<uint8_t>(VMP_PROPERTIES_SIZE);
        auto* pProperties = reinterpret_cast<VMP_PROPERTIES_TYPE*>(d.pProperties);
        std::snprintf(pProperties->szTitle, sizeof(pProperties->szTitle), "%s", szTitle);
        modeltest::Scene scene({}, {modeltest::QuadMesh()}, objects, 0);

        m_pMap = std::make_unique<CGameMap>();
        ASSERT_EQ(1, m_pMap->M_CreateGeometry(&d));
        ASSERT_EQ(1, m_pMap->M_CreateFromScene((m_Dir.Path() + "/").c_str(), scene.Get(), &d, false));
        G_FreeVMP(&d);
        m_pMap->GetProperties()->nSpawnIndex = nSpawnIndex;
        g_pGameMap = m_pMap.get();
        g_bMapLoaded = 1;
    }

    CEntityGive* Give(int i) {
        return static_cast<CEntityGive*>(m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_GIVE, i));
    }
    CEntityCheckpoint* Flag(int i) {
        return static_cast<CEntityCheckpoint*>(m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_CHECKPOINT, i));
    }
    static void LoseALife() {
        uint8_t bAlive = 1;
        G_DamageCharacter(g_Inventory.nHealth, &bAlive);
        ASSERT_EQ(0, bAlive);
    }
    const CVector3& Where() { return G_GetCharacterMovement()->current.vPosition; }

    std::unique_ptr<CGameMap> m_pMap;
};

TEST_F(CharacterPlacement, DamageEqualToTheHealthKillsAndASecondHurtWithinASecondDoesNothing) {
    g_Inventory.aOwned[ITEM_GAUNTLET] = 1;
    uint8_t bAlive = 1;
    EXPECT_EQ(1, G_DamageCharacter(g_Inventory.nHealth, &bAlive));
    EXPECT_EQ(0, bAlive);
    EXPECT_EQ(50, g_Inventory.nHealth);
    EXPECT_EQ(INVENTORY_START_LIVES - 1, g_Inventory.nLives);
    EXPECT_EQ(0, g_Inventory.aOwned[ITEM_GAUNTLET]);
    EXPECT_EQ(CHARACTER_DIE, g_Character.nAction);
    EXPECT_EQ(CHAR_ANIM_DIE, g_CharacterAnimation.nAnimation);
    EXPECT_FALSE(G_IsCharacterVulnerable());

    G_ResetCharacter();
    G_HurtCharacter(10);
    EXPECT_EQ(40, g_Inventory.nHealth);
    EXPECT_EQ(CHARACTER_HURT, g_Character.nAction);
    EXPECT_EQ(CHAR_ANIM_HURT, g_CharacterAnimation.nAnimation);
    Advance(999);
    G_HurtCharacter(10);
    EXPECT_EQ(40, g_Inventory.nHealth);
    Advance(1);
    G_HurtCharacter(10);
    EXPECT_EQ(30, g_Inventory.nHealth);

    // God mode: no health taken, the hurt reaction still runs.
    g_bGodMode = 1;
    Advance(1000);
    G_SetCharacterAction(CHARACTER_STAND, 0.0f, 0.0f);
    G_HurtCharacter(100);
    EXPECT_EQ(30, g_Inventory.nHealth);
    EXPECT_EQ(CHARACTER_HURT, g_Character.nAction);

    // No hurt while a transition is under way.
    g_bGodMode = 0;
    Advance(1000);
    g_GameState = GAME_STATE_TRANSITION;
    G_HurtCharacter(10);
    EXPECT_EQ(30, g_Inventory.nHealth);
}

// Damage at the ends of the int range: the largest kills from any health, the lowest heals no further than
// the int range (the health never wraps round).
TEST_F(CharacterPlacement, DamageAtTheEndsOfTheIntRangeKeepsTheHealthInRange) {
    uint8_t bAlive = 1;
    g_Inventory.nHealth = -5;
    G_DamageCharacter(INT32_MAX, &bAlive);
    EXPECT_EQ(0, bAlive);
    EXPECT_EQ(CHARACTER_HEALTH_AFTER_DEATH, g_Inventory.nHealth);
    G_ResetCharacter();
    G_DamageCharacter(INT32_MIN, &bAlive);
    EXPECT_EQ(1, bAlive);
    EXPECT_EQ(INT32_MAX, g_Inventory.nHealth);
}

TEST_F(CharacterPlacement, LevelStartPlacesTheCharacterAtTheSpawnOnItsSectorsTrack) {
    Build("test_map", 7);  // spawn 7 of 3: spawn 0
    g_Inventory.nHealth = 3;
    g_LevelStats.nEnemiesDefeated = 4;
    const TOUCH_POINT_TYPE touch = G_AddTouchPoint([](uintptr_t, uintptr_t) {}, 1, 2);
    ASSERT_EQ(0, touch.nId);

    ASSERT_EQ(1, G_StartLevel());
    EXPECT_NEAR(2.0f, Where().x, 1e-4);
    EXPECT_NEAR(0.0f, Where().y, 1e-4);  // the spawn box's bottom
    EXPECT_NEAR(0.0f, G_GetCharacterMovement()->ahead.vPosition.y, 1e-4);
    EXPECT_EQ(1, G_GetCharacterMovement()->nTrack);
    EXPECT_EQ(0, g_Character.nSector);
    EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);
    EXPECT_TRUE(g_Character.bFacingRight);
    EXPECT_EQ(g_Inventory.nMaxHealth, g_Inventory.nHealth);
    EXPECT_EQ(0u, g_LevelStats.nEnemiesDefeated);
    EXPECT_EQ(TOUCH_POINT_FREE, G_GetTouchPoint(0)->nId);
    EXPECT_FLOAT_EQ(1.0f, g_ScreenFade);
    EXPECT_TRUE(G_IsCharacterVulnerable());
    // The world box stands on the track at the spawn.
    EXPECT_NEAR(0.0f, G_GetCharacterBounds()->worldBox.min.y, 1e-4);

    m_pMap->GetProperties()->nSpawnIndex = 2;
    ASSERT_EQ(1, G_StartLevel());
    EXPECT_NEAR(30.0f, Where().x, 1e-4);
    EXPECT_EQ(1, g_Character.nSector);
    EXPECT_EQ(2, G_GetCharacterMovement()->nTrack);
}

TEST_F(CharacterPlacement, TheLevelsItemRules) {
    // The rules follow the map's name, whatever title its properties show the player.
    struct Row {
        const char* szTitle;  // the map's name
        const char* szShown;  // the title of its properties
        std::vector<uint8_t> owned;  // after the start, of items 6 .. 18
    };
    const Row rows[] = {
        {"gardens_01", "Gardens by Day", {}},
        {"gardens_02", "Gardens by Night", {ITEM_MACE}},
        {"swamp_01", "gardens_01", {ITEM_MACE, ITEM_MAGIC_SHOT, ITEM_CANNON, ITEM_SUNSTONE1, ITEM_SUNSTONE2,
                                    ITEM_SUNSTONE3, ITEM_SUNSTONE4}},
    };
    for (const Row& row : rows) {
        Build(row.szShown, 0);
        std::snprintf(g_szMapTitle, sizeof(g_szMapTitle), "%s", row.szTitle);
        G_GiveAllItems(&g_Inventory);
        g_Character.nWeapon = ITEM_CANNON;
        ASSERT_EQ(1, G_StartLevel()) << row.szTitle;
        for (uint8_t nItem = ITEM_BOOTS; nItem <= ITEM_SUNSTONE4; ++nItem) {
            bool bExpected = nItem == ITEM_LIGHT_TUNIC || nItem == ITEM_HEAVY_TUNIC;
            for (uint8_t n : row.owned) bExpected = bExpected || n == nItem;
            EXPECT_EQ(bExpected ? 1 : 0, g_Inventory.aOwned[nItem]) << row.szTitle << " item " << int(nItem);
        }
        // A weapon taken away is no longer the current one.
        EXPECT_EQ(g_Inventory.aOwned[ITEM_CANNON] ? ITEM_CANNON : ITEM_MACE, g_Character.nWeapon) << row.szTitle;
        G_InitInventory(&g_Inventory);
    }
    // A new game: the Mace is the weapon again, not given.
    g_Character.nWeapon = ITEM_CANNON;
    G_InitInventory(&g_Inventory);
    EXPECT_EQ(ITEM_MACE, g_Character.nWeapon);
    EXPECT_EQ(0, g_Inventory.aOwned[ITEM_MACE]);
}

TEST_F(CharacterPlacement, ASpawnWithoutAUsableObjectIsRefused) {
    Build("test_map", 1);
    CEntity* pSpawn = m_pMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT, 1);
    const int32_t nObjects = m_pMap->GetModel()->GetObjectCount();
    for (int32_t nObject : {nObjects, -1}) {
        pSpawn->SetObjectIndex(nObject);
        ASSERT_EQ(1, G_MoveCharacterToSpawn(0));
        const CVector3 before = Where();
        EXPECT_EQ(0, G_StartLevel()) << nObject;
        EXPECT_EQ(0, G_MoveCharacterToSpawn(1)) << nObject;
        EXPECT_EQ(before, Where());
    }
    EXPECT_EQ(3, G_MoveCharacterToSpawn(3));
    EXPECT_EQ(3, G_MoveCharacterToSpawn(-1));
    g_pGameMap = nullptr;
    EXPECT_EQ(0, G_StartLevel());
    EXPECT_EQ(0, G_RestartLevel());
}

TEST_F(CharacterPlacement, RestartKeepsItemsAndStatisticsAndResetsTheEntities) {
    Build("test_map", 0);
    ASSERT_EQ(1, G_StartLevel());
    g_Inventory.aOwned[ITEM_KEY] = 1;
    g_LevelStats.nStarsCollected = 3;
    Give(0)->OnTouch(0);
    ASSERT_EQ(1, Give(0)->IsTaken());
    G_GetCharacterMovement()->current.vPosition = CVector3(9, 4, 0);
    uint8_t bAlive = 1;
    G_DamageCharacter(100, &bAlive);
    ASSERT_EQ(0, bAlive);

    ASSERT_EQ(1, G_RestartLevel());
    EXPECT_NEAR(2.0f, Where().x, 1e-4);
    EXPECT_NEAR(0.0f, Where().y, 1e-4);
    EXPECT_EQ(CHARACTER_STAND, g_Character.nAction);
    EXPECT_EQ(g_Inventory.nMaxHealth, g_Inventory.nHealth);
    EXPECT_EQ(1, g_Inventory.aOwned[ITEM_KEY]);
    EXPECT_EQ(3u, g_LevelStats.nStarsCollected);
    EXPECT_EQ(0, Give(0)->IsTaken());
}

TEST_F(CharacterPlacement, AMoveToASpawnResetsTheNonStaticEntitiesOfTheSectorItLeaves) {
    Build("test_map", 0);
    ASSERT_EQ(1, G_StartLevel());
    for (int i = 0; i < 3; ++i) Give(i)->OnTouch(0);

    ASSERT_EQ(1, G_MoveCharacterToSpawn(2));
    EXPECT_NEAR(30.0f, Where().x, 1e-4);
    EXPECT_EQ(1, g_Character.nSector);
    EXPECT_EQ(0, Give(0)->IsTaken());  // sector 0, not static: reset
    EXPECT_EQ(1, Give(1)->IsTaken());  // static
    EXPECT_EQ(1, Give(2)->IsTaken());  // another sector

    ASSERT_EQ(1, G_MoveCharacterToSpawn(1));
    EXPECT_NEAR(8.0f, Where().x, 1e-4);
    EXPECT_NEAR(2.0f, Where().y, 1e-4);
    EXPECT_EQ(0, Give(2)->IsTaken());
}

// Her body box comes along to the Spawn Point (in her sector and into the other one), as the first move
// there tests it before the next tick fits it to her.
TEST_F(CharacterPlacement, AMoveToASpawnTakesHerBodyBoxAlong) {
    Build("test_map", 0);
    ASSERT_EQ(1, G_StartLevel());
    const CAABB box = G_GetCharacterBounds()->worldBox;
    const CVector3 vFrom = Where();
    ASSERT_NEAR(0.0f, box.min.y - vFrom.y, 1e-4);
    for (int32_t nSpawn : {1, 2, 0}) {
        ASSERT_EQ(1, G_MoveCharacterToSpawn(nSpawn));
        const CVector3 vMoved = Where() - vFrom;
        const CAABB& now = G_GetCharacterBounds()->worldBox;
        EXPECT_NEAR(box.min.x + vMoved.x, now.min.x, 1e-4) << nSpawn;
        EXPECT_NEAR(box.max.x + vMoved.x, now.max.x, 1e-4) << nSpawn;
        EXPECT_NEAR(box.min.y + vMoved.y, now.min.y, 1e-4) << nSpawn;
        EXPECT_NEAR(box.max.y + vMoved.y, now.max.y, 1e-4) << nSpawn;
        EXPECT_NEAR(box.min.z + vMoved.z, now.min.z, 1e-4) << nSpawn;
    }
}

// After a lost life the flag she hoisted beside the Spawn Point she starts again at stands hoisted (as it
// was); a flag she hoisted further on, where a restart does not take her, is lowered. Once a Door has taken
// her to the far Spawn Point, the far flag is the one that stays.
TEST_F(CharacterPlacement, ARestartKeepsTheFlagSheStartsAgainAtHoisted) {
    Build("test_map", 0);
    ASSERT_EQ(1, G_StartLevel());
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(0, Flag(i)->IsReached());
        Flag(i)->OnTouch(0);
    }
    LoseALife();
    ASSERT_EQ(1, G_RestartLevel());
    EXPECT_EQ(1, Flag(0)->IsReached());
    EXPECT_EQ(10, Flag(0)->GetFrame()) << "still hoisted, not hoisted again";
    EXPECT_EQ(0, Flag(1)->IsReached());
    EXPECT_EQ(0, Flag(1)->GetFrame());

    ASSERT_EQ(1, G_MoveCharacterToSpawn(2));
    Flag(1)->OnTouch(0);
    LoseALife();
    ASSERT_EQ(1, G_RestartLevel());
    EXPECT_NEAR(30.0f, Where().x, 1e-4);
    EXPECT_EQ(1, Flag(1)->IsReached());
    EXPECT_EQ(0, Flag(0)->IsReached());

    // A level start lowers every flag.
    ASSERT_EQ(1, G_StartLevel());
    EXPECT_EQ(0, Flag(1)->IsReached());
}

}  // namespace
