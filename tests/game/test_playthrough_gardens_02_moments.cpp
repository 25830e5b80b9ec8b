// Moments of gardens_02 as a first-time player meets them, each played on its own from the place the
// level puts her there (the map loaded with "mapplay", the character moved to the Spawn Point a Teleport or
// a Door leads to): the bounce pad beyond the cellar's teleport walked onto as well as run onto, and the
// flight over the long pit, whose view must show more than sky while the camera keeps her centred.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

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
