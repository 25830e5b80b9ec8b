// The demo as a player meets it: the real start-up on the generated data in a small window, the
// stepped clock at 17 ms a turn and input sent to the main window. From the splash through the menus to
// New Game and through the first level with the default keys; a second script loses every life in the
// first level's pits and continues; a third starts the other maps.
//
// Every step waits for something the player could see (mode, state, page, action, position, inventory)
// within a turn limit. A step that times out prints where the game stands with the last log lines and
// saves the back buffer as "playthrough_failure.ppm" beside the test program.
#include "tests/game/playthrough_fixture.h"

#include "game/enemies/enemy_records.h"
#include "game/entities/ent_emitter_shooter.h"

namespace {

using namespace playtest;

class Playthrough : public playtest::Playthrough {
protected:
    // gardens_01's Door in the hedge as its Guide says: walked into (Right held) until the hedge stops her, the
    // arrow let go, then Up alone. Ends as the Door's transition starts.
    void ThroughTheFirstDoor() {
        ASSERT_TRUE(HoldUntil("to the door's guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
        ASSERT_TRUE(ReadGuide("the door's guide"));
        CEntity* pDoor = Named("check01%dr");
        ASSERT_NE(nullptr, pDoor);
        // Walks until she has stood still for 10 turns with Right held.
        KeyDown(kVkRight);
        float x = At().x;
        int nStill = 0;
        for (int i = 0; i < 600 && nStill < 10; ++i) {
            Step();
            nStill = At().x == x ? nStill + 1 : 0;
            x = At().x;
        }
        KeyUp(kVkRight);
        Step();
        ASSERT_EQ(10, nStill) << "she did not stop at the door";
        EXPECT_TRUE(G_GetCharacterBounds()->worldBox.CollideAABB(*pDoor->GetCollisionMap()->GetBounds(), nullptr))
            << "she stopped at x " << At().x << " out of the door's reach";
        ASSERT_TRUE(HoldUntil("through the door with Up alone", {kVkUp}, [] { return g_GameState == GAME_STATE_TRANSITION; }, 60))
            << "Up at x " << At().x;
    }
};

// gardens_01 as a first-time player plays it with the default keys: the Guide's talk, walking and running
// for stars, jumps up two steps, the Cutscene at the gate, the Checkpoint and the Mace; a fall into the
// first pit costs a life and restarts at the Checkpoint; the pit jumped, two crates broken, a Mushroom
// stomped, the second pit, the thorns jumped from beside them without a scratch, the second Guide's
// warning read out of the seeds' reach, the seeds ducked, a Turtle and a Mushroom stomped, out through the
// arch. The summary counts the enemies and gives the second level's password; Enter starts it.
TEST_F(Playthrough, Gardens01AsAFirstTimePlayerPlaysIt) {
    StartNewGame();
    EXPECT_FALSE(g_Inventory.aOwned[ITEM_MACE]);
    EXPECT_EQ(5, g_Inventory.nLives);
    ExpectAtTheSpawn();
    ClearHeard();

    // The Guide beside the start talks when touched; each page is read and turned with a key.
    ASSERT_TRUE(HoldUntil("to the guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
    SaveFrame("gardens_01_guide");
    ASSERT_TRUE(ReadGuide("the guide's pages"));
    // Walk for the first stars, run for the next.
    ASSERT_TRUE(MoveTo("walking", 12.0f, false, 900));
    ASSERT_TRUE(MoveTo("running", 21.5f, true, 600));
    EXPECT_GE(g_Inventory.nTotalStars, 5u);
    // Up the two steps, a star on the upper one, and down again.
    ASSERT_TRUE(MoveTo("to the first step", 23.2f, false, 300));
    ASSERT_TRUE(JumpWith("up the first step", {kVkRight}, 25, 300));
    ASSERT_TRUE(MoveTo("along the first step", 29.2f, false, 300));
    ASSERT_TRUE(JumpWith("up the second step", {kVkRight}, 25, 300));
    EXPECT_GT(At().y, 1.9f);
    SaveFrame("gardens_01_steps");
    ASSERT_TRUE(MoveTo("along the second step", 34.0f, false, 300));
    EXPECT_GE(g_Inventory.nTotalStars, 6u);
    // The gate: the Cutscene shows the way ahead.
    ASSERT_TRUE(HoldUntil("to the gate", {kVkRight}, [] { return g_GameState == GAME_STATE_CUTSCENE; }, 900));
    Turns(60);
    SaveFrame("gardens_01_cutscene");
    ASSERT_TRUE(WatchCutscene("the cutscene"));
    // The Guide before the hedge's Door says how it is entered; walked into until the hedge stops her, the
    // Door is entered from there with Up alone (its short fade), then the Checkpoint and the Mace.
    ThroughTheFirstDoor();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UntilPlaying("the door's fade"));
    CEntity* pRestart = Named("check%ps");
    ASSERT_NE(nullptr, pRestart);
    EXPECT_NEAR(CentreOf(pRestart).x, At().x, 0.5f);
    auto* pCheck = static_cast<CEntityCheckpoint*>(Named("check01%ch"));
    ASSERT_NE(nullptr, pCheck);
    ASSERT_TRUE(HoldUntil("to the checkpoint", {kVkRight}, [pCheck] { return pCheck->IsReached() != 0; }, 300));
    ASSERT_TRUE(HoldUntil("to the mace", {kVkRight}, [] { return g_Inventory.aOwned[ITEM_MACE] != 0; }, 900));

    // A walk into the first pit costs a life; play goes on at the Checkpoint.
    const uint8_t nLives = g_Inventory.nLives;
    ASSERT_TRUE(HoldUntil("into the pit", {kVkRight}, [] { return g_GameState == GAME_STATE_DEATH; }, 900));
    ASSERT_TRUE(UntilPlaying("back after the fall", 1200));
    EXPECT_EQ(nLives - 1, g_Inventory.nLives);
    EXPECT_NEAR(CentreOf(pRestart).x, At().x, 0.5f);
    // The first pit with a plain walking jump from its edge, as the guide teaches it.
    ASSERT_TRUE(MoveTo("to the first pit's edge", 51.5f, false, 300));
    ASSERT_TRUE(JumpWith("over the first pit", {kVkRight}, 30, 300));
    EXPECT_GT(At().x, 53.5f);
    EXPECT_EQ(nLives - 1, g_Inventory.nLives);

    // The crates stand in the way until the Mace breaks them; each hides something.
    for (const char* szCrate : {"crate01%br", "crate02%br"}) {
        auto* pCrate = static_cast<CEntityBreakable*>(Named(szCrate));
        ASSERT_NE(nullptr, pCrate) << szCrate;
        if (std::string(szCrate) == "crate01%br") SaveFrame("gardens_01_crates");
        ASSERT_TRUE(HoldUntil(szCrate, {kVkRight}, [pCrate] { return pCrate->GetCollisionMap()->GetBounds()->min.x - At().x < 0.45f; }, 600));
        for (int i = 0; i < 6 && pCrate->IsUnbroken(); ++i) ASSERT_TRUE(Attack(szCrate));
        EXPECT_FALSE(pCrate->IsUnbroken()) << szCrate;
    }
    // The Mushroom, stomped.
    ASSERT_TRUE(Stomp("the mushroom", "enemy01%es"));
    ASSERT_EQ(nLives - 1, g_Inventory.nLives);
    // The second pit: a running jump again, as early.
    ASSERT_TRUE(MoveTo("before the second pit", 66.0f, false, 600));
    const int32_t nBeforePit = g_Inventory.nHealth;
    ASSERT_TRUE(RunJump("over the second pit", 70.6f, 30, 300));
    EXPECT_GT(At().x, 74.0f);
    EXPECT_EQ(nBeforePit, g_Inventory.nHealth) << "the landing is clear of the thorns";
    ASSERT_EQ(nLives - 1, g_Inventory.nLives);
    // Over the thorns (a star above them): a jump from right beside the bush clears it.
    CEntity* pThorns = Named("thorn01%hu");
    ASSERT_NE(nullptr, pThorns);
    // Right beside the bush, whose leaves reach 0.3 past the box that hurts.
    const float xBush = pThorns->GetCollisionMap()->GetBounds()->min.x - 0.3f;
    ASSERT_TRUE(HoldUntil("beside the thorns", {kVkRight}, [xBush] { return G_GetCharacterBounds()->worldBox.max.x >= xBush - 0.02f; }, 300));
    const int32_t nBeforeThorns = g_Inventory.nHealth;
    ASSERT_TRUE(JumpWith("over the thorns", {kVkRight}, 25, 300));
    EXPECT_GT(G_GetCharacterBounds()->worldBox.min.x, pThorns->GetCollisionMap()->GetBounds()->max.x);
    EXPECT_EQ(nBeforeThorns, g_Inventory.nHealth);
    // The second Guide, with the stone head in view and out of the seeds' reach, tells how to pass it.
    ASSERT_TRUE(HoldUntil("to the second guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
    ASSERT_TRUE(ReadGuide("the second guide's pages"));
    // The seeds: wait outside the lane until one has fallen, step in, duck while the next flies over the
    // head, then run through before the one after it.
    auto* pSeeds = static_cast<CEntityShooter*>(Named("seeds01%sh"));
    ASSERT_NE(nullptr, pSeeds);
    auto seedFlying = [pSeeds] {
        const CParticleSystem& s = pSeeds->GetParticles();
        const VX_PARTICLE_TYPE* p = s.GetParticles();
        for (unsigned int i = 0; p && i < s.GetCount(); ++i)
            if (p[i].bAlive) return true;
        return false;
    };
    const int32_t nHealth = g_Inventory.nHealth;
    ASSERT_TRUE(MoveTo("to the seeds", 84.5f, false, 300));
    ASSERT_TRUE(Until("a seed flies", seedFlying, 300));
    ASSERT_TRUE(Until("the seed falls", [&] { return !seedFlying(); }, 300));
    ASSERT_TRUE(MoveTo("into the lane", 86.8f, false, 200));
    ASSERT_TRUE(DuckUntil("the next seed", seedFlying, 300));
    ASSERT_TRUE(DuckUntil("a seed over the head", [&] {
        const VX_PARTICLE_TYPE* p = pSeeds->GetParticles().GetParticles();
        if (p && p[0].bAlive && std::fabs(CentreOf(pSeeds).x + p[0].position.x - At().x) < 0.4f) SaveFrame("gardens_01_seeds");
        return !seedFlying();
    }, 300));
    ASSERT_TRUE(HoldUntil("through the lane", {kVkRun, kVkRight}, [] { return At().x >= 94.5f; }, 300));
    EXPECT_EQ(nHealth, g_Inventory.nHealth);
    // The Turtle and the second Mushroom, stomped.
    ASSERT_TRUE(Stomp("the turtle", "enemy02%es"));
    ASSERT_EQ(nLives - 1, g_Inventory.nLives);
    ASSERT_TRUE(Stomp("the second mushroom", "enemy03%es"));
    // Out through the arch.
    ASSERT_TRUE(MoveTo("before the arch", 112.0f, false, 600));
    SaveFrame("gardens_01_arch");
    ASSERT_TRUE(HoldUntil("to the exit", {kVkRight}, [] { return g_GameState == GAME_STATE_LEVEL_COMPLETE; }, 1500));

    // The summary: time, enemies defeated, stars, and the second level's password.
    uint32_t nEnemies = 0, nStars = 0;
    bool bBonus = true;
    char szPassword[LEVEL_PASSWORD_LENGTH + 1] = {};
    G_GetLevelSummary(nullptr, nullptr, nullptr, nullptr, &nEnemies, nullptr, &nStars, nullptr, szPassword, nullptr, &bBonus);
    EXPECT_EQ(3u, nEnemies);
    EXPECT_GE(nStars, 12u);
    EXPECT_FALSE(bBonus);
    EXPECT_STREQ(G_GetLevelPassword("gardens_02"), szPassword);

    // What the ledger saw.
    std::printf("%s", m_Ledger.Text().c_str());
    for (int nType : {ENTITY_TYPE_PLATFORM, ENTITY_TYPE_SPAWN_POINT, ENTITY_TYPE_EXIT_POINT, ENTITY_TYPE_CHECKPOINT,
                      ENTITY_TYPE_GIVE, ENTITY_TYPE_HURT, ENTITY_TYPE_BREAKABLE, ENTITY_TYPE_CUTSCENE,
                      ENTITY_TYPE_ENEMY_SPAWN, ENTITY_TYPE_GUIDE, ENTITY_TYPE_SHOOTER})
        EXPECT_TRUE(m_Ledger.typesMet.count(nType)) << "type met " << nType;
    for (int nType : {ENTITY_TYPE_SPAWN_POINT, ENTITY_TYPE_EXIT_POINT, ENTITY_TYPE_CHECKPOINT, ENTITY_TYPE_GIVE,
                      ENTITY_TYPE_HURT, ENTITY_TYPE_BREAKABLE, ENTITY_TYPE_CUTSCENE, ENTITY_TYPE_ENEMY_SPAWN,
                      ENTITY_TYPE_GUIDE})
        EXPECT_TRUE(m_Ledger.typesUsed.count(nType)) << "type used " << nType;
    EXPECT_EQ((std::set<int>{ENEMY_KIND_MUSHROOM, ENEMY_KIND_TURTLE}), m_Ledger.kindsMet);
    EXPECT_EQ((std::set<int>{ENEMY_KIND_MUSHROOM, ENEMY_KIND_TURTLE}), m_Ledger.kindsKilled);
    EXPECT_EQ(1, m_Ledger.nLivesLost);
    EXPECT_TRUE(m_Ledger.hurtsUnexplained.empty()) << m_Ledger.Text();
    EXPECT_GE(m_Ledger.pickups[ITEM_MACE], 1);
    const std::vector<int32_t> heard = HeardIds();
    for (int32_t nSound : {SOUND_GIVE_STAR, SOUND_ENEMY_DEATH, SOUND_GUIDE})
        EXPECT_NE(heard.end(), std::find(heard.begin(), heard.end(), nSound)) << "sound " << nSound;

    // A key after the summary has shown for a while starts the second level, with the Mace.
    Turns(5000 / 17 + 2);
    Press(kVkReturn);
    ASSERT_TRUE(Until("second level play", [this] { return InPlayOn("gardens_02"); }, 800));
    EXPECT_TRUE(g_Inventory.aOwned[ITEM_MACE]);
    ExpectAtTheSpawn();
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
    EXPECT_EQ(std::string::npos, LogText().find("Error loading map")) << LogText();
}

// Lives lost to the level's hazards until Game Over: every life to the first pit. "Continue"
// starts the level again with five lives and no stars.
TEST_F(Playthrough, LostToThePitsUntilGameOverThenContinueStartsTheLevelAgain) {
    StartNewGame();
    ASSERT_TRUE(HoldUntil("to the guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
    ASSERT_TRUE(ReadGuide("the guide's pages"));
    ASSERT_TRUE(MoveTo("to the steps", 21.5f, true, 900));
    ASSERT_TRUE(MoveTo("to the first step", 23.2f, false, 300));
    ASSERT_TRUE(JumpWith("up the first step", {kVkRight}, 25, 300));
    ASSERT_TRUE(MoveTo("along the first step", 29.2f, false, 300));
    ASSERT_TRUE(JumpWith("up the second step", {kVkRight}, 25, 300));
    ASSERT_TRUE(HoldUntil("to the gate", {kVkRight}, [] { return g_GameState == GAME_STATE_CUTSCENE; }, 900));
    ASSERT_TRUE(WatchCutscene("the cutscene"));
    ThroughTheFirstDoor();
    if (HasFatalFailure()) return;
    for (int nDeaths = 0; g_Inventory.nLives > 0 && nDeaths < 6; ++nDeaths) {
        ASSERT_TRUE(UntilPlaying("play before a fall", 1200));
        ASSERT_TRUE(HoldUntil("into the pit", {kVkRight}, [] { return g_GameState == GAME_STATE_DEATH; }, 900));
    }
    ASSERT_EQ(0, g_Inventory.nLives);
    EXPECT_EQ(5, m_Ledger.nLivesLost);
    // "Game Over" shown in full, "Continue" highlighted: Enter takes it.
    ASSERT_TRUE(Until("game over", [] {
        return g_GameState == GAME_STATE_DEATH && std::string(g_DeathScreen.szText) == "Game Over" &&
               g_DeathScreen.fTextAlpha >= 1.0f;
    }, 600));
    EXPECT_EQ(DEATH_CHOICE_CONTINUE, g_nDeathChoice);
    Press(kVkReturn);
    ASSERT_TRUE(Until("play after continue", [this] { return InPlayOn("gardens_01"); }, 800));
    EXPECT_EQ(5, g_Inventory.nLives);
    EXPECT_EQ(0u, g_Inventory.nTotalStars);
    ExpectAtTheSpawn();
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
}

// The other maps of the demo, started from the console (play reaches them from the second level's end):
// bonus_01 starts at its spawn and its route takes every star to the exit; the two endings show the demo's
// end. None of them logs a missing or unreadable file.
TEST_F(Playthrough, TheBonusLevelsRouteTakesEveryStarAndTheEndingsEndTheDemo) {
    ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "bonus_01"));
    ASSERT_TRUE(Until("bonus_01", [this] { return InPlayOn("bonus_01"); }, 600));
    ExpectAtTheSpawn();
    SaveFrame("bonus_01_start");
    PlayBonus01();
    for (const char* szMap : {"som_ending", "eod_ending"}) {
        ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", szMap)) << szMap;
        ASSERT_TRUE(Until(szMap, [szMap] { return MapIs(szMap) && g_GameState == GAME_STATE_DEMO_COMPLETE; }, 60));
        Turns(10);
        EXPECT_EQ(GAME_STATE_DEMO_COMPLETE, g_GameState) << szMap;
    }
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
    EXPECT_EQ(std::string::npos, LogText().find("Error loading map")) << LogText();
}

}  // namespace
