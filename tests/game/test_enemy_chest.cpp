// The Chest: hits without sound, opening with its drop and OnKill binds (never reported as a kill), the
// 50 ms blink, and closing again on respawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/enemy_fixture.h"
#include "tests/game/ent_services_fake.h"

namespace {

using enemytest::EnemySpec;
using enemytest::EnemyTest;
using enemytest::SpawnBlock;

// Trigger script binding OnKill of the spawn named enemy0%es to the event "opened", which runs
// testcmd chest; a g_commands list of exactly {"chest"} shows the binds ran once when the chest
// opened.
const char kOpenScript[] =
    "binds:\n"
    "enemy0%es OnKill opened\n"
    "events:\n"
    "event opened\n"
    "{\n"
    "testcmd chest\n"
    "}\n";

class EnemyChest : public EnemyTest {
protected:
    // Builds one Chest from a spawn block with a fixed Golden Star drop and a 100 ms respawn
    // delay, then steps once so the enemy is set up before it is returned. The respawn test relies
    // on that 100 ms delay.
    CEntityEnemySpawn* Build(const std::string& sText, bool bDrops, bool bRespawn = false) {
        SpawnBlock block;
        block.sText = sText;
        block.bDrops = bDrops ? 1 : 0;
        block.nFixed = 1;
        block.nItem = ENTITY_ITEM_GOLDEN_STAR;
        block.bRespawn = bRespawn ? 1 : 0;
        block.nRespawnDelay = 100;
        BuildEnemies({EnemySpec{ENEMY_KIND_CHEST, block}});
        Step();
        return Enemy();
    }
};

// With hp 0, the first hit opens the chest: OnHit returns 1 and the state becomes 5, with no sound
// played. Once open, the chest reports zero damage and refuses ENTITY_MSG_CAN_HURT.
TEST_F(EnemyChest, ZeroHitPointsOpenAtTheFirstHitWithItsDropAndBinds) {
    CEntityEnemySpawn* pChest = Build("hp 0\r\ny_offset 0.5\r\ndrop_y_offset 0.25", true);
    enttest::ScopedTriggers triggers(m_pMap.get(), kOpenScript);
    EXPECT_EQ(1, pChest->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    EXPECT_EQ(5u, pChest->GetState());
    EXPECT_TRUE(m_sounds.empty());
    CEntity* pItem = DroppedItem();
    ASSERT_NE(nullptr, pItem);
    // The object's top (1.0) raised by both offsets.
    EXPECT_NEAR(1.75f, pItem->GetCollisionMap()->GetBounds()->GetCenter().y, 1e-4f);
    EXPECT_EQ(std::vector<std::string>{"chest"}, enttest::g_commands);
    EXPECT_EQ(0, pChest->OnHit(ENTITY_MSG_GET_DAMAGE, 0, nullptr));
    EXPECT_EQ(0, pChest->OnHit(ENTITY_MSG_CAN_HURT, 0, nullptr));
}

// Without drops, opening leaves no item, but the OnKill bind still runs the script command.
TEST_F(EnemyChest, WithoutDropsNothingDropsButTheBindsRun) {
    CEntityEnemySpawn* pChest = Build("hp 1", false);
    enttest::ScopedTriggers triggers(m_pMap.get(), kOpenScript);
    EXPECT_EQ(1, pChest->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    EXPECT_EQ(nullptr, DroppedItem());
    EXPECT_EQ(std::vector<std::string>{"chest"}, enttest::g_commands);
}

// With hp 3, a hit of 1 leaves 2 and sets state 4. A second hit of 5 inside the window changes
// nothing, so the count stays at 2. The blink flag is still 0 at 25 ms and set at 50 ms. At 1000
// ms the chest is back to state 0.
TEST_F(EnemyChest, AHurtChestBlinksEveryFiftyMsAndIgnoresHitsForOneSecond) {
    CEntityEnemySpawn* pChest = Build("hp 3", false);
    EXPECT_EQ(1, pChest->OnHit(ENTITY_MSG_HIT, 1, nullptr));
    EXPECT_EQ(4u, pChest->GetState());
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_EQ(1, pChest->OnHit(ENTITY_MSG_HIT, 5, nullptr));
    EXPECT_EQ(2, Record()->nHitPoints);
    Advance(25);
    pChest->Update();
    EXPECT_EQ(0, Record()->bBlink);
    Advance(25);
    pChest->Update();
    EXPECT_EQ(1, Record()->bBlink);
    Advance(950);
    pChest->Update();
    EXPECT_EQ(0u, pChest->GetState());
}

// A hit of 2 on hp 2 opens the chest (state 5). At 101 ms, just past the 100 ms delay, Update
// closes it again (state 0) with both hit points restored.
TEST_F(EnemyChest, ARespawnClosesItWithFullHitPoints) {
    CEntityEnemySpawn* pChest = Build("hp 2", false, true);
    EXPECT_EQ(1, pChest->OnHit(ENTITY_MSG_HIT, 2, nullptr));
    EXPECT_EQ(5u, pChest->GetState());
    Advance(101);
    pChest->Update();
    EXPECT_EQ(0u, pChest->GetState());
    EXPECT_EQ(2, Record()->nHitPoints);
}

// The body box spans 2 in height: the bottom sits at 0.5 and the top at 2.5.
TEST_F(EnemyChest, ItsBoxSitsOnTheObjectRaisedByHalfItsHeightAndTheOffset) {
    CEntityEnemySpawn* pChest = Build("y_offset 0.5", false);
    const CAABB& body = *pChest->GetBodyCollisionMap()->GetBounds();
    EXPECT_FLOAT_EQ(0.5f, body.min.y);   // -1 + 1 + 0.5
    EXPECT_FLOAT_EQ(2.5f, body.max.y);
}

}  // namespace
