// The world step on the generated first level: its intro from the map's entry to play at the spawn point,
// and a death with lives left back to play at the respawn position.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/play/play_character.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_world.h"
#include "game/world/world_map.h"
#include "tests/game/display_fixture.h"

namespace {

class PlayWorldDemo : public gametest::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        G_ResetCharacter();
        G_InitInventory(&g_Inventory);
        g_LevelIntro = {};
        g_DeathScreen = {};
        g_ProgramMode = PROGRAM_MODE_GAME;
        ASSERT_EQ(1, LoadGameMap("gardens_01")) << LogText();
        g_GameState = GAME_STATE_LEVEL_INTRO;  // as "mapplay" leaves it
        G_ResetGameplayTimers();
    }
    void TearDown() override {
        G_FreeGameMap();
        G_ResetCharacter();
        DisplayFixture::TearDown();
    }
    void Frame(uint64_t nMs) {
        Advance(nMs);
        G_RunGameWorld();
    }
    // Frames of 17 ms until the state changes; the milliseconds that took.
    uint64_t Until(uint8_t nState, uint64_t nLimit) {
        uint64_t nSpent = 0;
        while (g_GameState != nState && nSpent < nLimit) {
            Frame(17);
            nSpent += 17;
        }
        return nSpent;
    }
};

TEST_F(PlayWorldDemo, TheIntroStartsPlayAtTheSpawnPointAfter3250Ms) {
    Frame(17);  // the intro's first tick starts its clock
    uint64_t nSpent = 0;
    while (g_LevelIntro.szText[0] == '\0' && nSpent < 1000) {
        Frame(17);
        nSpent += 17;
    }
    EXPECT_GE(nSpent, 500u);
    EXPECT_LT(nSpent, 517u);
    EXPECT_STREQ("Lives Remaining: 5", g_LevelIntro.szText);
    EXPECT_EQ(0.0f, g_ScreenFade);
    // Each of the five phases may end up to one tick late.
    nSpent += Until(GAME_STATE_PLAYING, 5000);
    EXPECT_GE(nSpent, 3250u);
    EXPECT_LE(nSpent, 3250u + 5 * 17);
    EXPECT_EQ(1.0f, g_ScreenFade);
    CEntity* pSpawn = g_pGameMap->GetEntitySet()->GetTypeEntity(ENTITY_TYPE_SPAWN_POINT,
                                                                 g_pGameMap->GetProperties()->nSpawnIndex);
    ASSERT_NE(nullptr, pSpawn);
    const CAABB box = g_pGameMap->GetModel()->GetObjectAABB(pSpawn->GetObjectIndex(), 0);
    EXPECT_NEAR(box.GetCenter().x, G_GetCharacterMovement()->current.vPosition.x, 0.5f);
}

TEST_F(PlayWorldDemo, ADeathWithLivesLeftPlaysOnAtTheRespawnPositionAfter4500Ms) {
    Until(GAME_STATE_PLAYING, 5000);
    ASSERT_EQ(GAME_STATE_PLAYING, g_GameState);
    const CVector3 vRespawn = g_Character.vRespawn;
    uint8_t bAlive = 1;
    G_DamageCharacter(g_Inventory.nHealth, &bAlive);
    ASSERT_FALSE(bAlive);
    g_Character.nActionTicks = 1000;  // the die animation has played
    const uint64_t nToDeath = Until(GAME_STATE_DEATH, 1000);
    ASSERT_EQ(GAME_STATE_DEATH, g_GameState) << nToDeath;
    const uint64_t nSpent = Until(GAME_STATE_PLAYING, 10000);
    EXPECT_GE(nSpent, 4500u);
    EXPECT_LE(nSpent, 4500u + 6 * 17);
    EXPECT_EQ(4, g_Inventory.nLives);
    EXPECT_NEAR(vRespawn.x, G_GetCharacterMovement()->current.vPosition.x, 0.01f);
    EXPECT_NEAR(vRespawn.z, G_GetCharacterMovement()->current.vPosition.z, 0.01f);
}

}  // namespace
