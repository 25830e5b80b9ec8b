// Shadows read as a player reads them: where something went away, no shadow stays on the ground that
// looks like its own. Played on the real gardens_02 and read back from the frame before it is presented,
// drawn once with shadows and once without.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/entities/ent_locked_area.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

class PlaythroughShadows : public Playthrough {
protected:
    void SetUp() override {
        Playthrough::SetUp();
        BeforePresent = [this] {
            CaptureIfAsked();
            if (!m_bRead || !g_pRenderer || !g_pGameMap) return;
            m_aFrame.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0);
            g_pRenderer->ScreenRead(0, 0, kWidth, kHeight, VX_RASTER_FORMAT_RGBA, VX_RASTER_PIXEL_UNSIGNED_BYTE, m_aFrame.data());
            // The play camera's matrices, to find a point of the level on the frame.
            g_pGameMap->GetMapCamera()->MatLoad(g_pRenderer);
            g_pRenderer->MatSave(VX_MATRIX_PROJECTION, m_Projection);
            g_pRenderer->MatGetModelview(m_Modelview);
        };
    }
    void TearDown() override {
        g_bDrawShadows = 1;
        Playthrough::TearDown();
    }

    // The next frame, drawn with or without shadows.
    std::vector<uint8_t> Frame(bool bShadows) {
        g_bDrawShadows = bShadows ? 1 : 0;
        m_bRead = true;
        Step();
        m_bRead = false;
        g_bDrawShadows = 1;
        return m_aFrame;
    }
    // The pixel (column, row from the bottom) where the last frame shows the point; false off the frame.
    bool OnFrame(const CVector3& v, int* px, int* py) const {
        float aEye[4], aClip[4];
        const float aPoint[4] = {v.x, v.y, v.z, 1.0f};
        for (int r = 0; r < 4; ++r) aEye[r] = 0.0f;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) aEye[r] += m_Modelview.m[4 * c + r] * aPoint[c];
        for (int r = 0; r < 4; ++r) aClip[r] = 0.0f;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) aClip[r] += m_Projection.m[4 * c + r] * aEye[c];
        if (aClip[3] <= 0.0f) return false;
        *px = static_cast<int>(std::floor((aClip[0] / aClip[3] * 0.5f + 0.5f) * kWidth));
        *py = static_cast<int>(std::floor((aClip[1] / aClip[3] * 0.5f + 0.5f) * kHeight));
        return *px >= 0 && *px < kWidth && *py >= 0 && *py < kHeight;
    }
    static int Brightness(const std::vector<uint8_t>& a, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return a[i] + a[i + 1] + a[i + 2];
    }

    // The grass points of the area (at y 0, on a half-unit grid) that the next frame shows darker with
    // shadows than without, and the darkest of them.
    struct DARKER_TYPE {
        int nSeen = 0, nDarker = 0, nDarkest = 0;
        float x = 0.0f, z = 0.0f;
    };
    DARKER_TYPE DarkerGrass(float x0, float x1, float z0, float z1) {
        const std::vector<uint8_t> shaded = Frame(true);
        const std::vector<uint8_t> plain = Frame(false);
        DARKER_TYPE d;
        for (float x = x0; x < x1; x += 0.5f)
            for (float z = z0; z < z1; z += 0.5f) {
                int px = 0, py = 0;
                if (!OnFrame(CVector3(x, 0.0f, z), &px, &py)) continue;
                ++d.nSeen;
                const int nLoss = Brightness(plain, px, py) - Brightness(shaded, px, py);
                if (nLoss > 24) ++d.nDarker;
                if (nLoss > d.nDarkest) d.nDarkest = nLoss, d.x = x, d.z = z;
            }
        std::fprintf(stderr, "%d points of the grass in view, %d darker with shadows (most at x %.2f z %.2f by %d)\n",
                     d.nSeen, d.nDarker, d.x, d.z, d.nDarkest);
        return d;
    }

    bool m_bRead = false;
    std::vector<uint8_t> m_aFrame;
    CMatrix m_Projection, m_Modelview;
};

// The key gate of gardens_02 (x 53 to 55) opened with the key: the meadow from its foot to the lift (x 53
// to 64) is as bright with shadows drawn as without. The cliff beyond the lift (x 69 to 112, 8 high) threw
// its shadow 16 to the left under a sun from the right, from the gate's left face to the meadow's end:
// hidden at first behind the gate, it stayed on the grass when the gate went, as the gate's own shadow.
TEST_F(PlaythroughShadows, NoShadowStaysWhereTheKeyGateStood) {
    int32_t nSpawn = -1;
    PlayMapAtSpawn("gardens_02", "start%ps", &nSpawn);
    if (HasFatalFailure()) return;
    auto* pGate = static_cast<CEntityLockedArea*>(Named("gate01%la"));
    ASSERT_NE(pGate, nullptr);
    // Past the meadow's enemies with the key, a few steps short of the gate.
    PutAt(48.0f, 0.0f, 0.0f);
    if (HasFatalFailure()) return;
    G_GiveItem(&g_Inventory, ITEM_KEY);
    ASSERT_TRUE(Settle("short of the gate"));
    ASSERT_TRUE(HoldUntil("into the gate's cutscene", {kVkRight}, [] { return g_GameState == GAME_STATE_CUTSCENE; }, 300));
    ASSERT_TRUE(WatchCutscene("the gate's cutscene"));
    ASSERT_TRUE(HoldUntil("into the gate", {kVkRight}, [pGate] { return !pGate->IsClosed(); }, 300));
    // On through where it stood, so that the camera has that ground around her (she casts no shadow).
    ASSERT_TRUE(MoveTo("through the gateway", 58.0f, false, 300));
    Turns(60);
    if (std::getenv("PLAYTHROUGH_FRAMES")) SaveFrame("gardens_02_gate_open");

    const DARKER_TYPE d = DarkerGrass(53.25f, 63.0f, -5.5f, 3.6f);
    ASSERT_GT(d.nSeen, 200) << "the ground where the gate stood is out of view";
    EXPECT_EQ(0, d.nDarker) << "a shadow stays where the gate stood: at x " << d.x << ", z " << d.z << " the grass is "
                            << d.nDarkest << " darker with shadows";
}

// In the hollow of gardens_02 a planter and a pedestal stand on the grass with their feet sunk into it: their
// shadows lie on the grass under and behind them (the sun stands on the camera's side), never on the grass in
// front of them, where a shadow laid at their sunk feet would show as a dark patch detached from its block.
TEST_F(PlaythroughShadows, NoShadowLiesOnTheGrassInFrontOfItsCaster) {
    int32_t nSpawn = -1;
    PlayMapAtSpawn("gardens_02", "start%ps", &nSpawn);
    if (HasFatalFailure()) return;
    PutAt(164.8f, 0.0f, 0.0f);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Settle("in the hollow, between the planter and the pedestal"));
    Turns(30);
    if (std::getenv("PLAYTHROUGH_FRAMES")) SaveFrame("gardens_02_hollow");
    const float aBoxes[][2] = {{159.6f, 163.0f}, {166.4f, 167.6f}};  // the planter's and the pedestal's x
    for (const auto& box : aBoxes) {
        const DARKER_TYPE d = DarkerGrass(box[0] + 0.25f, box[1], 1.75f, 5.5f);
        ASSERT_GT(d.nSeen, 10) << "the grass in front of x " << box[0] << " to " << box[1] << " is out of view";
        EXPECT_EQ(0, d.nDarker) << "a shadow lies in front of its caster: at x " << d.x << ", z " << d.z << " the grass is "
                                << d.nDarkest << " darker with shadows";
    }
}

}  // namespace
