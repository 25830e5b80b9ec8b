// gardens_02 as a player meets it: from the password page, with the default keys only, through every
// stretch of the level (the guide, the stomped and the jumped enemies, the key and the gate's cutscene, the
// switch and the lift, the knight, the Lantern and the Door into the dark cellar, the climb, the float, the
// trigger's bridge and the teleport, the bounce pad, the Boots jump, the Wings over the pit, the far side's
// shooting enemies, the fire and the crate) to its exit; with 25 stars and more the exit leads to bonus_01,
// whose exit goes on to the ending and the end of the demo. At the end the ledger of what happened in play
// shows every entity type seen doing what it exists for, every enemy kind seen moving or attacking (the
// Maneater biting at her from its raised bed), and no health lost to anything unseen. A second test plays
// to the cellar's Door with the Lantern jumped over and shows the cellar dark without it.
#include <cmath>
#include <functional>

#include "game/entities/ent_breakable.h"
#include "game/entities/ent_checkpoint_door.h"
#include "game/entities/ent_give.h"
#include "game/entities/ent_platform.h"
#include "game/entities/ent_switch_trigger.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

class Gardens02 : public Playthrough {
protected:
    static float X() { return G_GetCharacterMovement()->current.vPosition.x; }
    static float Y() { return G_GetCharacterMovement()->current.vPosition.y; }
    static uint8_t Action() { return g_Character.nAction; }
    static bool Playing() { return g_GameState == GAME_STATE_PLAYING; }
    static bool Grounded() {
        const uint8_t n = Action();
        return Playing() && (n == CHARACTER_STAND || n == CHARACTER_WALK || n == CHARACTER_RUN || n == CHARACTER_DUCK);
    }
    // The entity whose scene object has the name.
    static CEntity* Named(const char* szName) {
        CEntitySet* pSet = g_pGameMap->GetEntitySet();
        for (int32_t i = 0; i < pSet->GetCount(); ++i) {
            CEntity* p = pSet->GetEntity(i);
            const char* sz = g_pGameMap->GetModel()->GetObjectName(p->GetObjectIndex());
            if (sz && std::string(sz) == szName) return p;
        }
        return nullptr;
    }
    static ENEMY_HEAD_TYPE* Head(const char* szName) {
        CEntity* p = Named(szName);
        return p ? G_GetEnemyData(static_cast<CEntityEnemySpawn*>(p)) : nullptr;
    }
    static float EnemyX(const char* szName) { return Head(szName)->position.current.vPosition.x; }
    static bool Dead(const char* szName) { return Head(szName)->nHitPoints <= 0; }
    // Where a shooting enemy's shot is (the touch point that follows it); false while none is in the world.
    static bool ShotAt(const char* szName, CVector3* pAt) {
        const auto* pShooter = static_cast<const SHOOTER_DATA_TYPE*>(Head(szName));
        const TOUCH_POINT_TYPE* pTouch = G_GetTouchPoint(pShooter->touch.nId);
        if (!pShooter->bShotActive || !pTouch || pTouch->nId == TOUCH_POINT_FREE || pTouch->vPosition.y < -900.0f)
            return false;
        *pAt = pTouch->vPosition;
        return true;
    }
    // Turns until the enemy's shot is seen flying: out in the world, and somewhere else than a turn before.
    bool UntilShotFlies(const char* szStep, const char* szEnemy, int nLimit) {
        bool bWasOut = false;
        CVector3 vWas;
        return Until(szStep, [szEnemy, &bWasOut, &vWas] {
            CVector3 vAt;
            const bool bOut = ShotAt(szEnemy, &vAt);
            const bool bFlew = bOut && bWasOut && (vAt.x != vWas.x || vAt.y != vWas.y || vAt.z != vWas.z);
            bWasOut = bOut;
            vWas = vAt;
            return bFlew;
        }, nLimit);
    }

    // Runs (or walks) towards x until within the distance of it.
    bool GoTo(const char* szStep, float x, bool bRun = true, float fNear = 0.3f) {
        const int nVk = x > X() ? kVkRight : kVkLeft;
        auto there = [x, nVk, fNear] { return nVk == kVkRight ? X() >= x - fNear : X() <= x + fNear; };
        return bRun ? HoldUntil(szStep, {kVkRun, nVk}, there, 3000) : HoldUntil(szStep, {nVk}, there, 3000);
    }
    // Holds exactly these keys from now on (the others go up).
    void Keys(std::initializer_list<int> keys) {
        const std::vector<int> want(keys);
        for (int nVk : m_aHeld)
            if (std::find(want.begin(), want.end(), nVk) == want.end()) KeyUp(nVk);
        for (int nVk : want)
            if (std::find(m_aHeld.begin(), m_aHeld.end(), nVk) == m_aHeld.end()) KeyDown(nVk);
        m_aHeld = want;
    }
    // Swings the Mace at the enemy until it dies: closes in to within reach, faces it and presses Attack
    // for a turn whenever a swing may start. In flight (bFlying) it also levels the character with the
    // enemy (its body at the height of the swing) and waits for it within fReach; a hurt knocks the
    // character out of the air, so it flies again at once.
    bool MaceDown(const char* szEnemy, float fReach = 0.8f, bool bFlying = false, int nLimit = 3000) {
        return MaceUntil(szEnemy, [szEnemy] { return Dead(szEnemy); }, fReach, bFlying, nLimit);
    }
    // One blow of the Mace that the enemy feels: its hit points go down.
    bool MaceOnce(const char* szEnemy, float fReach) {
        const int32_t nFull = Head(szEnemy)->nHitPoints;
        return MaceUntil(szEnemy, [szEnemy, nFull] { return Head(szEnemy)->nHitPoints < nFull; }, fReach, false, 3000);
    }
    bool MaceUntil(const char* szEnemy, const std::function<bool()>& done, float fReach, bool bFlying, int nLimit) {
        bool bDone = false;
        for (int i = 0; i < nLimit && !bDone; ++i) {
            bDone = done();
            if (!bDone && bFlying && Action() == CHARACTER_FALL) {
                Keys({});
                Press(kVkFly);
                Until("flying again", [] { return Action() != CHARACTER_FALL; }, 5);
                continue;
            }
            const float d = EnemyX(szEnemy) - X();
            const float dy = bFlying ? Head(szEnemy)->position.current.vPosition.y - 1.85f - Y() : 0.0f;
            const int nVk = d > 0 ? kVkRight : kVkLeft;
            const int nUpDown = dy > 0.1f ? kVkUp : dy < -0.1f ? kVkDown : 0;
            const bool bAttacking = g_Character.nAttackKind != 0 || std::find(m_aHeld.begin(), m_aHeld.end(), kVkAttack) != m_aHeld.end();
            const bool bReady = bFlying ? Action() == CHARACTER_FLY : Action() == CHARACTER_STAND;
            if (bDone || (bFlying && Action() != CHARACTER_FLY)) Keys({});
            else if ((std::fabs(d) > fReach || (d > 0) != g_Character.bFacingRight) && !bAttacking) nUpDown ? Keys({nVk, nUpDown}) : Keys({nVk});
            else if (nUpDown) Keys({nUpDown});
            else if (bReady && !bAttacking) Keys({kVkAttack});
            else Keys({});
            Step();
        }
        Keys({});
        if (!bDone) Report(szEnemy);
        return bDone;
    }
    // Runs at the enemy and jumps over it from a running jump's reach; again after a hurt.
    bool JumpOver(const char* szEnemy, int nLimit = 3000) {
        KeyDown(kVkRun);
        KeyDown(kVkRight);
        bool bDone = false;
        for (int i = 0; i < nLimit && !bDone; ++i) {
            bDone = Grounded() && X() > EnemyX(szEnemy) + 1.5f;
            if (Grounded() && EnemyX(szEnemy) - X() < 3.0f && EnemyX(szEnemy) > X()) {
                KeyDown(kVkJump);
                Until("jump over", [] { return !Grounded(); }, 20);
                Until("landing", [] { return Grounded() || !Playing(); }, 300);
                KeyUp(kVkJump);
            }
            Step();
        }
        KeyUp(kVkRight);
        KeyUp(kVkRun);
        Step();
        if (!bDone) Report(szEnemy);
        return bDone;
    }
    // Jumps on the enemy until it dies: from a jump's length away, a jump with the direction held.
    bool StompDown(const char* szEnemy, int nLimit = 3000) {
        for (int i = 0; i < nLimit; i += 20) {
            if (Dead(szEnemy)) return true;
            const float d = EnemyX(szEnemy) - X();
            const int nVk = d > 0 ? kVkRight : kVkLeft;
            if (std::fabs(d) > 2.0f) {
                HoldFor({nVk}, 10);
                continue;
            }
            KeyDown(nVk);
            KeyDown(kVkJump);
            Until("stomp jump", [] { return Action() != CHARACTER_STAND && Action() != CHARACTER_WALK; }, 20);
            Until("stomp landing", [] { return Grounded() || !Playing(); }, 200);
            KeyUp(kVkJump);
            KeyUp(nVk);
            Turns(5);
        }
        Report(szEnemy);
        return false;
    }

    std::vector<int> m_aHeld;

    // A plain jump (Jump held for 25 turns, no second press) with the keys held, until the character is
    // back on the ground; the highest the feet rose above where they started.
    float PlainJumpRise(const char* szStep, std::initializer_list<int> keys) {
        const float y0 = Y();
        float fTop = y0;
        for (int nVk : keys) KeyDown(nVk);
        KeyDown(kVkJump);
        bool bDone = Until(szStep, [] { return !Grounded(); }, 20);
        for (int i = 0; i < 25; ++i) {
            Step();
            fTop = std::max(fTop, Y());
        }
        KeyUp(kVkJump);
        bDone = bDone && Until(szStep, [&fTop] {
            fTop = std::max(fTop, Y());
            return Grounded() || !Playing();
        }, 300);
        for (int nVk : keys) KeyUp(nVk);
        Step();
        EXPECT_TRUE(bDone) << szStep;
        return fTop - y0;
    }

    // With PLAYTHROUGH_FRAMES set, the next frame is kept as "playthrough_gardens_02_<name>.ppm" (to look
    // at the level as a player sees it).
    void Snap(const char* szName) {
        if (std::getenv("PLAYTHROUGH_FRAMES")) SaveFrame((std::string("gardens_02_") + szName).c_str());
    }

    void Where(const char* szWhat) {
        if (!std::getenv("PLAYTHROUGH_TRACE")) return;
        std::fprintf(stderr, "%-24s x %7.2f y %6.2f action %d state %d health %d lives %d stars %u\n", szWhat, X(), Y(),
                     Action(), g_GameState, g_Inventory.nHealth, g_Inventory.nLives, g_Inventory.nTotalStars);
    }

    // From the spawn to beyond the Knight on the cliff top: the guide, the stomped and the jumped enemies,
    // the key and the gate's cutscene, the switch and the lift, the Knight struck down.
    void PlayToBeyondTheKnight() {
        // The guide talks at once: page through.
        ASSERT_TRUE(HoldUntil("guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 300));
        Where("guide");
        ASSERT_TRUE(ReadGuide("the guide's pages"));
        Where("after guide");
        Snap("after_guide");
        // Stomping costs no health, also on the Turtle that lives through its first stomp.
        const int32_t nHealthBeforeStomps = g_Inventory.nHealth;
        ASSERT_TRUE(StompDown("mushroom%es"));
        Where("mushroom");
        Snap("mushroom");
        ASSERT_TRUE(StompDown("turtle%es"));
        Where("turtle");
        EXPECT_EQ(nHealthBeforeStomps, g_Inventory.nHealth) << m_Ledger.Text();
        ASSERT_TRUE(GoTo("star03", 26.8f, false));
        HoldFor({kVkRight, kVkJump}, 40);
        Where("star03");
        // The Mace strikes the Snake from where it stops to bite.
        ASSERT_TRUE(MaceDown("snake%es", 1.3f));
        Where("snake");
        ASSERT_TRUE(JumpOver("porcupine%es"));
        Where("porcupine");
        ASSERT_TRUE(HoldUntil("cutscene", {kVkRight}, [] { return g_GameState == GAME_STATE_CUTSCENE; }, 3000));
        Where("cutscene");
        ASSERT_TRUE(WatchCutscene("the gate's cutscene"));
        Where("after cutscene");
        ASSERT_TRUE(GoTo("through the gate", 57.0f));
        Where("gate");
        // On over the lift to the cliff face, where the switch's target hangs: one swing there turns it on,
        // and the lift takes her up.
        ASSERT_TRUE(GoTo("at the cliff face on the lift", 68.6f, false, 0.05f));
        ASSERT_TRUE(Attack("a swing at the switch"));
        Where("switch");
        Snap("switch");
        ASSERT_TRUE(static_cast<CEntitySwitch*>(Named("switch01%sw"))->IsOn());
        ASSERT_TRUE(Until("lift up", [] { return Y() > 6.9f; }, 600));
        Where("lift up");
        Snap("lift_up");
        ASSERT_TRUE(GoTo("cliff", 72.0f, false));
        Where("cliff");
        ASSERT_TRUE(MaceDown("knight%es"));
        Where("knight");
        Snap("knight");
    }

    // From the splash through the password page to play on the map of the password.
    void StartWithPassword(const char* szMap) {
        ToPlayPage();
        if (HasFatalFailure()) return;
        VClick(661, 548);
        ASSERT_TRUE(Until("password page", [this] { return OnPage(MENU_PAGE_PASSWORD); }, 300));
        const std::string sPassword = G_GetLevelPassword(szMap);
        for (size_t i = 0; i < sPassword.size(); ++i)
            for (int n = 0; n < sPassword[i] - '0'; ++n) {
                VClick(235 + 80 * static_cast<int>(i), 500);
                Turns(3);
            }
        VClick(664, 652);
        ASSERT_TRUE(Until("level intro", [szMap] { return g_ProgramMode == PROGRAM_MODE_GAME && MapIs(szMap); }, 300));
        ASSERT_TRUE(Until("level play", [this, szMap] { return InPlayOn(szMap); }, 600));
    }
};

TEST_F(Gardens02, PlayedFromThePasswordThroughTheBonusLevelToTheEndOfTheDemo) {
    StartWithPassword("gardens_02");
    Where("start");
    PlayToBeyondTheKnight();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(GoTo("door", 102.0f, false, 0.1f));
    ASSERT_TRUE(HoldUntil("through the door", {kVkUp}, [] { return g_Character.nSector == 0 && Playing(); }, 600));
    Where("cellar");
    Snap("cellar");
    ExpectDrawn(false, "the cellar with the Lantern");
    ASSERT_TRUE(JumpOver("hand%es"));
    Where("hand");
    ASSERT_TRUE(GoTo("ladder", 22.5f, false, 0.05f));
    ASSERT_TRUE(HoldUntil("climb", {kVkUp}, [] { return Action() == CHARACTER_CLIMB; }, 200));
    ASSERT_TRUE(HoldUntil("climb up", {kVkUp}, [] { return Y() > 8.1f; }, 600));
    Where("climbed");
    Snap("climbed");
    ASSERT_TRUE(HoldUntil("off the ladder", {kVkRight}, [] { return Grounded() && X() > 24.5f; }, 600));
    Where("upper floor");
    ASSERT_TRUE(MaceDown("vineclimber%es"));
    Where("vine climber");
    ASSERT_TRUE(HoldUntil("float", {kVkRight}, [] { return Action() == CHARACTER_RIDE; }, 3000));
    ASSERT_TRUE(Until("float up", [] { return Y() > 14.9f; }, 600));
    Where("floated");
    Snap("floated");
    ASSERT_TRUE(HoldUntil("off the float", {kVkRight}, [] { return Grounded() && X() > 49.0f; }, 600));
    Where("second floor");
    ASSERT_TRUE(JumpOver("jelly%es"));
    Where("jelly");
    auto* pBridge = static_cast<CEntityPlatform*>(Named("bridge01%pf"));
    ASSERT_TRUE(Until("bridge out", [pBridge] { return pBridge->GetFrame() == 100; }, 600));
    ASSERT_TRUE(HoldUntil("teleport", {kVkRight}, [] { return g_Character.nSector == -1 && Playing(); }, 3000));
    Where("out again");
    Snap("out_again");
    ASSERT_TRUE(HoldUntil("bounce", {kVkRight}, [] { return Action() == CHARACTER_BOUNCE_JUMP; }, 3000));
    ASSERT_TRUE(HoldUntil("ledge", {kVkRight}, [] { return Grounded(); }, 600));
    Where("ledge");
    Snap("ledge");
    EXPECT_GT(Y(), 7.4f) << "the bounce lands on the shelf";
    ASSERT_TRUE(StompDown("corpse%es"));
    Where("corpse");
    // Down in the hollow, a plain jump back at the shelf from under its end does not reach it.
    // Walking off the shelf's end, she lands on the hollow's ground short of the Maneater's planter.
    const int32_t nBeforeTheDrop = g_Inventory.nHealth;
    ASSERT_TRUE(HoldUntil("down in the hollow", {kVkRight}, [] { return Grounded() && Y() < 4.0f; }, 1500));
    EXPECT_LT(Y(), 0.1f) << "on the ground, not on the planter";
    EXPECT_EQ(nBeforeTheDrop, g_Inventory.nHealth);
    ASSERT_TRUE(GoTo("under the shelf's end", 153.6f, false, 0.05f));
    EXPECT_LT(PlainJumpRise("a plain jump at the shelf", {kVkLeft}), 3.0f);
    EXPECT_LT(Y(), 0.1f) << "back on the hollow's ground";
    // Below the Maneater's raised bed her head is lower than its base: standing at the bed's foot, she sees
    // it bite at her.
    ASSERT_TRUE(GoTo("at the planter's bed", 158.6f, false, 0.05f));
    auto* pManeater = static_cast<CEntityEnemySpawn*>(Named("maneater%es"));
    ASSERT_TRUE(Until("the Maneater bites", [pManeater] { return pManeater->GetState() >= 1 && pManeater->GetState() <= 3; }, 600));
    Where("maneater's bite");
    Snap("maneater_bite");
    // Up on the bed short of the plant (Right only until she is over the bed), and the Mace strikes it there.
    ASSERT_TRUE(HoldUntil("over the planter's bed", {kVkRight, kVkJump}, [] { return X() > 160.0f; }, 200));
    ASSERT_TRUE(Until("on the planter's bed", [] { return Grounded(); }, 300));
    EXPECT_GT(Y(), 1.9f) << "up on the bed";
    Snap("planters_bed");
    ASSERT_TRUE(MaceDown("maneater%es", 0.76f));
    Where("maneater");
    ASSERT_TRUE(HoldUntil("down from the planter's bed", {kVkRight}, [] { return Grounded() && Y() < 0.1f; }, 600));
    ASSERT_TRUE(MaceDown("chest%es", 1.0f));
    Where("chest");
    Snap("chest");
    ASSERT_TRUE(JumpWith("over the pedestal", {kVkRight}, 30, 300));
    // Before the slatted shelf, a guide tells how it is climbed.
    ASSERT_TRUE(HoldUntil("the shelf's guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
    ASSERT_TRUE(ReadGuide("the shelf's guide's pages"));
    // A plain jump at the Boots' shelf, from its foot, does not reach it either.
    ASSERT_TRUE(GoTo("at the second shelf", 175.2f, false, 0.05f));
    EXPECT_LT(PlainJumpRise("a plain jump at the second shelf", {kVkRight}), 3.0f);
    EXPECT_LT(Y(), 0.1f) << "back on the hollow's ground";
    // From beneath the shelf: the Boots jump rises through it and lands on its top.
    ASSERT_TRUE(GoTo("beneath the second shelf", 177.5f, false, 0.05f));
    ASSERT_TRUE(HoldUntil("jump", {kVkRight, kVkJump}, [] { return Action() == CHARACTER_FALL; }, 200));
    // Jump pressed again as the character falls: the Boots' jump, held until it lands on the shelf.
    KeyDown(kVkRight);
    KeyDown(kVkJump);
    ASSERT_TRUE(Until("boots jump", [] { return Action() == CHARACTER_BOUNCE_JUMP; }, 100));
    const bool bLanded = Until("on the ledge", [] { return Grounded(); }, 300);
    KeyUp(kVkJump);
    KeyUp(kVkRight);
    Step();
    ASSERT_TRUE(bLanded);
    EXPECT_GT(Y(), 5.4f) << "the Boots jump lands on the second shelf";
    Where("boots ledge");
    Snap("boots_ledge");
    // Beyond the Wings, a guide tells how flying goes.
    ASSERT_TRUE(HoldUntil("the Wings' guide", {kVkRight}, [] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
    ASSERT_TRUE(ReadGuide("the Wings' guide's pages"));
    EXPECT_TRUE(g_Inventory.aOwned[ITEM_WINGS]);
    // The hedge's Door (Up) moves the place a lost life starts again to beyond the hedge.
    ASSERT_TRUE(GoTo("to the hedge", 182.9f, false, 0.05f));
    ASSERT_TRUE(HoldUntil("through the hedge's door", {kVkUp}, [] { return g_GameState == GAME_STATE_TRANSITION; }, 300));
    ASSERT_TRUE(UntilPlaying("the door's fade"));
    EXPECT_NEAR(185.3f, X(), 0.5f) << "the Door puts her beyond the hedge";
    ASSERT_TRUE(GoTo("pit edge", 199.0f));
    Press(kVkFly);
    ASSERT_TRUE(Until("flying", [] { return Action() == CHARACTER_FLY; }, 30));
    Where("flying");
    // A blow taken in flight ends the flight: hovering level with the Bumble Bee in its way, she is struck,
    // reels and falls; Fly takes her up again.
    const int32_t nBeforeTheBee = g_Inventory.nHealth;
    const float yBee = Head("bumblebee%es")->position.current.vPosition.y;
    auto struck = [nBeforeTheBee] { return g_Inventory.nHealth < nBeforeTheBee; };
    ASSERT_TRUE(HoldUntil("level with the bee", {kVkUp}, [yBee, &struck] { return Y() >= yBee - 1.0f || struck(); }, 300));
    ASSERT_TRUE(HoldUntil("into the bee's way", {kVkRight}, [&struck] { return X() >= 207.0f || struck(); }, 600));
    ASSERT_TRUE(Until("struck by the bee", struck, 600));
    EXPECT_EQ(CHARACTER_HURT, Action()) << "the blow takes her out of flight";
    ASSERT_TRUE(Until("reeling", [] { return Action() != CHARACTER_HURT; }, 300));
    EXPECT_EQ(CHARACTER_FALL, Action()) << "after the blow she falls";
    Press(kVkFly);
    ASSERT_TRUE(Until("flying again", [] { return Action() == CHARACTER_FLY; }, 30));
    ASSERT_TRUE(MaceDown("bumblebee%es", 2.0f, true));
    Where("bee");
    Snap("bee");
    ASSERT_TRUE(MaceDown("flyingeye%es", 2.0f, true));
    Where("eye");
    ASSERT_TRUE(HoldUntil("up", {kVkUp}, [] { return Y() > 7.0f; }, 300));
    ASSERT_TRUE(HoldUntil("far side", {kVkRight}, [] { return X() > 234.0f; }, 1000));
    Press(kVkFly);
    ASSERT_TRUE(Until("landed", [] { return Grounded(); }, 300));
    Where("far side");
    Snap("far_side");
    // The Lionhead patrols, bobs and spits once a round: she sees a shot fly before she goes on. Its head is
    // its body: walked into, it hurts her; the Mace reaches it; then she jumps over it.
    ASSERT_TRUE(UntilShotFlies("the lionhead shoots", "lionhead%es", 600)) << m_Ledger.Text();
    ASSERT_TRUE(HoldUntil("the Lionhead's touch", {kVkRight}, [this] {
        return m_Ledger.kindsTouchedHer.count(ENEMY_KIND_LIONHEAD) || X() > EnemyX("lionhead%es") + 1.0f; }, 1500));
    ASSERT_TRUE(m_Ledger.kindsTouchedHer.count(ENEMY_KIND_LIONHEAD))
        << "she walked through the Lionhead\n" << m_Ledger.Text();
    ASSERT_TRUE(MaceOnce("lionhead%es", 1.0f));
    Snap("lionhead");
    ASSERT_TRUE(JumpOver("lionhead%es"));
    Where("lionhead");
    // The Swamp Monster stands and shoots once a round: she waits before it for a shot, then jumps over it.
    ASSERT_TRUE(GoTo("before the swamp monster", EnemyX("swampmonster%es") - 5.0f, false));
    ASSERT_TRUE(Until("the swamp monster shoots", [this] { return m_Ledger.kindsMet.count(ENEMY_KIND_SWAMP_MONSTER) > 0; }, 600));
    ASSERT_TRUE(JumpOver("swampmonster%es"));
    Where("swamp monster");
    ASSERT_TRUE(JumpOver("joker%es"));
    Where("joker");
    Snap("joker");
    ASSERT_TRUE(GoTo("fire", 288.5f, true, 0.05f));
    ASSERT_TRUE(HoldUntil("over the fire", {kVkRun, kVkRight, kVkJump}, [] { return Grounded() && X() > 292.5f; }, 300));
    Where("fire");
    ASSERT_TRUE(GoTo("shooter", 294.5f, false, 0.05f));
    const int32_t nHealth = g_Inventory.nHealth;
    ASSERT_TRUE(Until("a drip from the shooter", [nHealth] { return g_Inventory.nHealth < nHealth; }, 600));
    ASSERT_TRUE(GoTo("crate", 296.4f, false, 0.05f));
    for (int i = 0; i < 10 && static_cast<CEntityBreakable*>(Named("crate01%br"))->IsUnbroken(); ++i) {
        HoldFor({kVkAttack}, 2);
        Turns(40);
    }
    Where("crate");
    Snap("crate");
    ASSERT_TRUE(HoldUntil("exit", {kVkRun, kVkRight}, [] { return g_GameState == GAME_STATE_LEVEL_COMPLETE; }, 3000));
    Where("exit");

    // The summary: enemies defeated, stars; then the bonus level, its stars and its exit.
    uint32_t nDefeated = 0, nStars = 0;
    bool bBonus = false;
    G_GetLevelSummary(nullptr, nullptr, nullptr, nullptr, &nDefeated, nullptr, &nStars, nullptr, nullptr, nullptr,
                      &bBonus);
    EXPECT_GT(nDefeated, 0u);
    EXPECT_GE(g_Inventory.nTotalStars, 25u);
    EXPECT_TRUE(bBonus);
    Turns(5000 / 17 + 2);
    Press(kVkReturn);
    ASSERT_TRUE(Until("bonus level", [this] { return InPlayOn("bonus_01"); }, 800));
    ExpectAtTheSpawn();
    PlayBonus01();
    if (HasFatalFailure()) return;
    Turns(5000 / 17 + 2);
    Press(kVkReturn);
    ASSERT_TRUE(Until("the ending", [] { return MapIs("som_ending") && g_GameState == GAME_STATE_DEMO_COMPLETE; }, 800));

    // The ledger: every entity type met and used, every enemy kind met, eight kinds killed and more.
    const PlayLedger& l = m_Ledger;
    for (int nType = 1; nType <= ENTITY_TYPE_COUNT; ++nType) {
        EXPECT_TRUE(l.typesMet.count(nType) || l.typesUsed.count(nType)) << "type " << nType << "\n" << l.Text();
        EXPECT_TRUE(l.typesUsed.count(nType)) << "type " << nType << "\n" << l.Text();
    }
    for (int nKind = 0; nKind < ENEMY_KIND_COUNT; ++nKind) EXPECT_TRUE(l.kindsMet.count(nKind)) << "kind " << nKind << "\n" << l.Text();
    EXPECT_TRUE(l.kindsKilled.count(ENEMY_KIND_MANEATER)) << l.Text();
    EXPECT_GE(l.kindsKilled.size(), 8u) << l.Text();
    // The Boots jump rises beyond the highest plain jump (the Bounce's rise is part of its use above).
    ASSERT_FALSE(l.bootsRises.empty()) << l.Text();
    EXPECT_GT(*std::max_element(l.bootsRises.begin(), l.bootsRises.end()), PlayLedger::kRunningJumpTop) << l.Text();
    for (int nType : {ENTITY_TYPE_HURT, ENTITY_TYPE_SHOOTER}) EXPECT_GT(l.hurtsBy.count(nType), 0u) << "hurts by " << nType << "\n" << l.Text();
    EXPECT_TRUE(l.hurtsUnexplained.empty()) << l.Text();
    EXPECT_GE(l.pickups.count(ITEM_LANTERN) + l.pickups.count(ITEM_BOOTS) + l.pickups.count(ITEM_WINGS), 3u) << l.Text();
    std::fprintf(stderr, "%s", l.Text().c_str());
    EXPECT_EQ(std::string::npos, LogText().find("Cannot load")) << LogText();
}

// The cellar needs the Lantern: taken in by its Door in play with the Lantern jumped over, the level
// around the character is drawn unlit while the character keeps its light, and the picture is darker than
// the same view once the Lantern is owned, when the level is lit again.
TEST_F(Gardens02, TheCellarIsDrawnDarkWithoutTheLanternAndLitWithIt) {
    ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "gardens_02"));
    ASSERT_TRUE(Until("gardens_02", [this] { return InPlayOn("gardens_02"); }, 600));
    PlayToBeyondTheKnight();
    if (HasFatalFailure()) return;
    CEntity* pLantern = Named("lantern01%gv");
    ASSERT_NE(nullptr, pLantern);
    ASSERT_TRUE(RunJump("over the Lantern", CentreOf(pLantern).x - 3.0f, 35, 300));
    ASSERT_GT(X(), CentreOf(pLantern).x + 0.5f);
    ASSERT_FALSE(g_Inventory.aOwned[ITEM_LANTERN]);
    ASSERT_TRUE(GoTo("door", 102.0f, false, 0.1f));
    ASSERT_TRUE(HoldUntil("through the door", {kVkUp}, [] { return g_Character.nSector == 0 && Playing(); }, 600));
    ASSERT_FALSE(g_Inventory.aOwned[ITEM_LANTERN]);
    Turns(60);  // the camera follows
    ASSERT_TRUE(g_pGameMap->GetProperties()->aSectors[g_Character.nSector + 1].bRequiresLantern);
    ExpectDrawn(true, "without the Lantern");
    const double fDark = FrameBrightness();
    G_GiveItem(&g_Inventory, ITEM_LANTERN);
    ExpectDrawn(false, "with the Lantern");
    const double fLit = FrameBrightness();
    EXPECT_GT(fLit, fDark * 1.3) << "brightness without the Lantern " << fDark << ", with it " << fLit;
}

}  // namespace
