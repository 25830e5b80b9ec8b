// Moments of gardens_02 as a first-time player meets them, each played on its own from the place the
// level puts her there (the map loaded with "mapplay", the character moved to the Spawn Point a Teleport or
// a Door leads to, or on the way beyond the gate): the lift and its switch, the bounce pad beyond the
// cellar's teleport walked onto as well as run onto, the flight over the long pit, whose view must show more
// than sky while the camera keeps her centred, and that flight after a blow from its Bumble Bee.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/entities/ent_platform.h"
#include "game/entities/ent_switch_trigger.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

class PlaythroughGardens02Moments : public Playthrough {
protected:
    static float X() { return At().x; }
    static float Y() { return At().y; }

    // The map started afresh, the character at the named Spawn Point, settled on its ground.
    void StartAt(const char* szSpawn) {
        int32_t nIndex = -1;
        PlayMapAtSpawn("gardens_02", szSpawn, &nIndex);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Settle(szSpawn));
    }

    // The share (0 .. 1) of the view's pixels in the next frame that show something rather than the clear
    // colour of the sky: the whole view but the status panel (top right) and the bar along the foot of the
    // screen, which every frame draws, each its own size in pixels (so at this small window they cover
    // far more of it than at 1024 x 768).
    double DrawnShare() {
        m_bShare = true;
        Step();
        m_bShare = false;
        return m_fShare;
    }

    void SetUp() override {
        Playthrough::SetUp();
        BeforePresent = [this] {
            CaptureIfAsked();
            if (!m_bShare || !g_pRenderer || !g_pGameMap) return;
            std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
            g_pRenderer->ScreenRead(0, 0, kWidth, kHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, rgba.data());
            const float* pClear = g_pGameMap->GetBackgroundColor();
            // Rows count from the bottom. The bar is 39 pixels high; the panel reaches 140 in from the
            // right and 104 down from the top.
            constexpr int kBar = 40, kPanelLeft = kWidth - 140, kPanelFoot = kHeight - 108;
            size_t nDrawn = 0, nView = 0;
            for (int y = kBar; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    if (x >= kPanelLeft && y >= kPanelFoot) continue;
                    const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
                    bool bSky = true;
                    for (size_t k = 0; k < 3; ++k) bSky = bSky && std::abs(rgba[i + k] - static_cast<int>(std::lround(pClear[k] * 255.0f))) <= 2;
                    ++nView;
                    if (!bSky) ++nDrawn;
                }
            m_fShare = static_cast<double>(nDrawn) / static_cast<double>(nView);
        };
    }

    bool m_bShare = false;
    double m_fShare = 0.0;
};

// Beyond the gate, a first-time player walks on over the lift until the cliff face stops her. There the
// switch (a target) hangs within the Mace's reach, and nowhere else: from the meadow's end a swing does not
// reach it. Struck, it shows it (it drops down its own height) and the lift takes her up to the cliff's top,
// also after she stepped on the lift, off it and on again before the blow. The switch stood on the meadow
// before the lift: it gave no sign she saw, and struck after she had stepped on and off the lift, the lift
// left without her and waited at the top, out of reach.
TEST_F(PlaythroughGardens02Moments, TheLiftsSwitchIsStruckFromTheLiftWhichTakesHerUp) {
    for (const bool bOffAndOn : {false, true}) {
        SCOPED_TRACE(bOffAndOn ? "stepped off the lift and on again" : "straight on to the cliff face");
        int32_t nIndex = -1;
        PlayMapAtSpawn("gardens_02", "start%ps", &nIndex);
        if (HasFatalFailure()) return;
        PutAt(57.0f, 0.0f, 0.0f);  // through the gate
        if (HasFatalFailure()) return;
        auto* pSwitch = static_cast<CEntitySwitch*>(Named("switch01%sw"));
        auto* pLift = static_cast<CEntityPlatform*>(Named("lift01%pf"));
        ASSERT_TRUE(pSwitch && pLift);
        const CAABB lift = *pLift->GetCollisionMap()->GetBounds();
        ASSERT_TRUE(HoldUntil("to the meadow's end", {kVkRight}, [&lift] { return X() >= lift.min.x - 0.5f; }, 300));
        ASSERT_TRUE(Attack("a swing from the meadow"));
        Turns(65);  // a switch flips at most once a second
        EXPECT_FALSE(pSwitch->IsOn()) << "struck from the meadow at x " << X();
        // On until the cliff face stops her (her place stays the same for ten turns).
        auto toTheCliff = [this](const char* szStep) {
            float xWas = -1.0f;
            int nStill = 0;
            return HoldUntil(szStep, {kVkRight}, [&xWas, &nStill] {
                nStill = X() == xWas ? nStill + 1 : 0;
                xWas = X();
                return nStill >= 10;
            }, 600);
        };
        ASSERT_TRUE(toTheCliff("to the cliff face"));
        if (bOffAndOn) {
            ASSERT_TRUE(HoldUntil("back off the lift", {kVkLeft}, [&lift] { return X() < lift.min.x - 1.0f; }, 600));
            ASSERT_TRUE(toTheCliff("on again to the cliff face"));
        }
        EXPECT_EQ(0, pLift->GetFrame()) << "the lift left before the switch was struck";
        const int nObject = pSwitch->GetObjectIndex();
        const float yOff = g_pGameMap->GetModel()->GetObjectAABB(nObject, 0).min.y;
        ASSERT_TRUE(Attack("a swing at the cliff face"));
        ASSERT_TRUE(pSwitch->IsOn()) << "the swing at x " << X() << " did not reach the switch";
        EXPECT_LE(g_pGameMap->GetModel()->GetObjectAABB(nObject, pSwitch->GetFrame()).min.y, yOff - 0.9f)
            << "struck, the switch looks as it did";
        ASSERT_TRUE(Until("up with the lift", [] { return Y() > 6.9f; }, 300)) << "the lift went without her";
        ASSERT_TRUE(HoldUntil("onto the cliff's top", {kVkRight}, [&lift] { return OnGround() && X() > lift.max.x + 1.0f; }, 300));
        EXPECT_NEAR(7.0f, Y(), 0.05f);
    }
}

// Over the long pit a flight level with the shelf meets the Bumble Bee, whose blow drops her. Fly pressed
// again after every blow as the guide on the shelf says, quickly and with Right alone, or later and with Up
// until she is back at the shelf's height, takes her over the far side's edge (no higher than the shelf),
// and Fly there lands her on it. The far side stood a unit above the shelf with room to fly under it: after
// a blow and a quick Fly, Right alone ran her into its wall, or under it.
TEST_F(PlaythroughGardens02Moments, AfterTheBeesBlowFlyPressedAgainTakesHerOverTheFarSidesEdge) {
    struct Way {
        const char* szHow;
        int nTurns;  // from the blow to Fly pressed again
        bool bUp;    // Up held with Right until she is back at the shelf's height
    };
    for (const Way& w : {Way{"a third of a second, then Right alone", 20, false},
                         Way{"half a second, then Right alone", 30, false},
                         Way{"three quarters of a second, then Up and Right", 45, true}}) {
        SCOPED_TRACE(w.szHow);
        StartAt("check2%ps");
        if (HasFatalFailure()) return;
        G_GiveItem(&g_Inventory, ITEM_WINGS);
        const float yShelf = Y();
        const uint8_t nLives = g_Inventory.nLives;
        ASSERT_TRUE(HoldUntil("to the shelf's end", {kVkRight}, [] { return X() >= 199.0f; }, 900));
        Press(kVkFly);
        ASSERT_TRUE(Until("flying", [] { return g_Character.nAction == CHARACTER_FLY; }, 30));
        const int32_t nHealth = g_Inventory.nHealth;
        // Right held in flight, and Up (in the third way) while she is below the shelf's height; after
        // each blow the keys go up, and Fly is pressed again when the turns have passed.
        int nBlows = 0;
        bool bUp = false;
        KeyDown(kVkRight);
        for (int i = 0; i < 1500 && X() < 233.0f && g_GameState == GAME_STATE_PLAYING; ++i) {
            const uint8_t nAction = g_Character.nAction;
            if (nAction == CHARACTER_HURT || nAction == CHARACTER_FALL) {
                ++nBlows;
                KeyUp(kVkRight);
                if (bUp) KeyUp(kVkUp);
                bUp = false;
                Turns(w.nTurns - 1);
                Press(kVkFly);
                ASSERT_TRUE(Until("flying again", [] { return g_Character.nAction == CHARACTER_FLY; }, 30));
                KeyDown(kVkRight);
                continue;
            }
            const bool bLow = w.bUp && Y() < yShelf;
            if (bLow && !bUp) KeyDown(kVkUp);
            if (!bLow && bUp) KeyUp(kVkUp);
            bUp = bLow;
            Step();
        }
        KeyUp(kVkRight);
        if (bUp) KeyUp(kVkUp);
        Step();
        EXPECT_LT(g_Inventory.nHealth, nHealth) << "the Bumble Bee never struck her";
        EXPECT_GE(X(), 233.0f) << "stopped at x " << X() << ", y " << Y() << " after " << nBlows << " blows";
        Press(kVkFly);
        ASSERT_TRUE(Until("down on the far side", [] { return OnGround() || g_GameState != GAME_STATE_PLAYING; }, 600));
        EXPECT_GT(X(), 232.0f);
        EXPECT_NEAR(0.0f, Y(), 0.05f);
        EXPECT_EQ(nLives, g_Inventory.nLives);
    }
}

// Flying below the far side's grass, she is stopped by its wall; Fly pressed there drops her past the wall
// (the guide says to press it over the grass), and Fly pressed again as she falls, with Up and then Right
// held, takes her onto the grass. Pressed against the wall, she came down on its top a unit below the grass,
// where Right did nothing.
TEST_F(PlaythroughGardens02Moments, FlyPressedAgainstTheFarSidesWallNeverStandsHerBelowItsGrass) {
    for (const float yFlight : {-0.3f, -0.8f}) {
        SCOPED_TRACE(testing::Message() << "flying at y " << yFlight);
        StartAt("check2%ps");
        if (HasFatalFailure()) return;
        g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 3600 * 1000;  // the flyers over the pit
        G_GiveItem(&g_Inventory, ITEM_WINGS);
        Press(kVkFly);
        ASSERT_TRUE(Until("flying", [] { return g_Character.nAction == CHARACTER_FLY; }, 30));
        ASSERT_TRUE(HoldUntil("over the pit", {kVkRight}, [] { return X() >= 222.0f; }, 1500));
        ASSERT_TRUE(HoldUntil("down below the grass", {kVkDown}, [yFlight] { return Y() <= yFlight; }, 600));
        float xWas = -1.0f;
        int nStill = 0;
        ASSERT_TRUE(HoldUntil("against the wall", {kVkRight}, [&xWas, &nStill] {
            nStill = X() == xWas ? nStill + 1 : 0;
            xWas = X();
            return nStill >= 10;
        }, 900));
        ASSERT_EQ(CHARACTER_FLY, g_Character.nAction);
        ASSERT_LT(X(), 232.0f);
        Press(kVkFly);
        ASSERT_TRUE(Until("dropping", [] { return g_Character.nAction != CHARACTER_FLY; }, 30));
        Turns(30);
        EXPECT_FALSE(OnGround()) << "she stands at x " << X() << ", y " << Y();
        Press(kVkFly);
        ASSERT_TRUE(Until("flying again", [] { return g_Character.nAction == CHARACTER_FLY; }, 30));
        ASSERT_TRUE(HoldUntil("up above the grass", {kVkUp}, [] { return Y() > 0.5f; }, 600));
        ASSERT_TRUE(HoldUntil("over the grass", {kVkRight}, [] { return X() > 233.0f; }, 600));
        Press(kVkFly);
        ASSERT_TRUE(Until("down on the grass", [] { return OnGround() || g_GameState != GAME_STATE_PLAYING; }, 600));
        EXPECT_NEAR(0.0f, Y(), 0.05f);
    }
}

// Struck by the Bumble Bee in a flight level with the shelf, she has more than three seconds of fall before
// the bed of spikes at the pit's bottom ends it: time to take in the blow and press Fly. It was two.
TEST_F(PlaythroughGardens02Moments, TheBeesBlowLeavesHerMoreThanThreeSecondsToTakeWingAgain) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    G_GiveItem(&g_Inventory, ITEM_WINGS);
    ASSERT_TRUE(HoldUntil("to the shelf's end", {kVkRight}, [] { return X() >= 199.0f; }, 900));
    Press(kVkFly);
    ASSERT_TRUE(Until("flying", [] { return g_Character.nAction == CHARACTER_FLY; }, 30));
    const int32_t nHealth = g_Inventory.nHealth;
    ASSERT_TRUE(HoldUntil("into the bee", {kVkRight}, [nHealth] { return g_Inventory.nHealth < nHealth; }, 900));
    int nTurns = 0;
    ASSERT_TRUE(Until("the fall's end", [&nTurns] { return ++nTurns, g_Character.nAction == CHARACTER_DIE; }, 600));
    EXPECT_GT(nTurns * 17, 3000) << "a fall of " << nTurns << " turns of 17 ms";
}

// Out of the cellar's teleport, the bounce pad lies ahead of her on the way to the shelf. Walked onto or
// run onto with Right held, its throw lands her on the shelf, not in the ditch beside it; so it does when
// the throw takes her by surprise and she lets go of Right for a quarter of a second before she presses it
// again (a throw that only just reached the shelf's edge dropped a first-time player into the ditch).
TEST_F(PlaythroughGardens02Moments, TheBouncePadLandsHerOnTheShelfWalkedOrRunOnto) {
    struct Approach {
        const char* szHow;
        bool bRun;
        int nLetGo;  // turns without Right at the start of the throw
    };
    for (const Approach& a : {Approach{"walked onto", false, 0}, Approach{"walked onto, Right let go a moment", false, 15},
                              Approach{"run onto", true, 0}, Approach{"run onto, Right let go a moment", true, 15}}) {
        SCOPED_TRACE(a.szHow);
        StartAt("out%ps");
        if (HasFatalFailure()) return;
        if (a.bRun) KeyDown(kVkRun);
        const bool bThrown = HoldUntil("onto the pad", {kVkRight}, [] { return g_Character.nAction == CHARACTER_BOUNCE_JUMP; }, 1500);
        if (a.bRun) KeyUp(kVkRun);
        ASSERT_TRUE(bThrown);
        const float xFrom = X();
        Turns(a.nLetGo);
        ASSERT_TRUE(HoldUntil("the throw's landing", {kVkRight}, [] { return OnGround() || g_GameState != GAME_STATE_PLAYING; }, 900));
        std::fprintf(stderr, "%s: thrown from x %.2f, down at x %.2f y %.2f\n", a.szHow, xFrom, X(), Y());
        EXPECT_GT(Y(), 7.4f) << "thrown from x " << xFrom << ", she came down at x " << X() << ", y " << Y();
    }
}

// Over the long pit, flying at the height of its flyers and stars from the shelf's end to the far side:
// every view on the way shows something of the level besides her, not sky alone.
TEST_F(PlaythroughGardens02Moments, TheFlightOverThePitShowsMoreThanSky) {
    StartAt("check2%ps");
    if (HasFatalFailure()) return;
    // The flyers' blows would knock her out of the air: this looks at the view alone, so she is kept
    // unhurt (the blink after a hurt, which this is, only shows on her own body).
    g_Character.nInvulnerableEnd = G_TimerGetMilliseconds() + 3600 * 1000;
    G_GiveItem(&g_Inventory, ITEM_WINGS);
    Press(kVkFly);
    ASSERT_TRUE(Until("flying", [] { return g_Character.nAction == CHARACTER_FLY; }, 30));
    ASSERT_TRUE(HoldUntil("up to the flight's height", {kVkUp}, [] { return Y() > 7.5f; }, 300));
    ASSERT_TRUE(HoldUntil("to the shelf's end", {kVkRight}, [] { return X() >= 199.0f; }, 600));
    double fLeast = 1.0;
    float xLeast = 0.0f;
    KeyDown(kVkRight);
    while (X() < 232.0f && g_Character.nAction == CHARACTER_FLY) {
        Turns(6);
        if (std::getenv("PLAYTHROUGH_FRAMES") && X() > 214.0f && X() < 215.0f) SaveFrame("gardens_02_over_the_pit");
        const double f = DrawnShare();
        if (f < fLeast) fLeast = f, xLeast = X();
    }
    KeyUp(kVkRight);
    EXPECT_GE(X(), 232.0f) << "she left the flight at x " << X();
    std::fprintf(stderr, "least drawn share %.3f at x %.1f\n", fLeast, xLeast);
    EXPECT_GT(fLeast, 0.08) << "at x " << xLeast << " the view shows little but sky";
}

}  // namespace
