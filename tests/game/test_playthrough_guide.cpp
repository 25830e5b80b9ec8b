// gardens_01's first Guide read with the default keys at 60 and at 17 frames a second: every tap of A while a
// page reads input turns exactly one page, whether its press and release fall into one frame or two; taps
// in the talk's opening are ignored; and a press that comes while the last page closes, held until the talk
// has ended, does not start the whole talk again, while a press after that does.
#include <string>

#include "game/entities/ent_guide.h"
#include "tests/game/playthrough_fixture.h"

namespace {

using namespace playtest;

class PlaythroughGuide : public Playthrough, public ::testing::WithParamInterface<uint64_t> {
protected:
    // One frame of the main loop at the frame rate of the case.
    void Frame() {
        Turn(GetParam());
        m_Ledger.Observe();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A tap of A: down and up in the same frame, or down in one frame and up in the next.
    void Tap(bool bOneFrame) {
        KeyDown(kVkAttack);
        if (!bOneFrame) Frame();
        KeyUp(kVkAttack);
        Frame();
    }
    static bool Reading() { return g_GameState == GAME_STATE_GUIDE_TALK && g_GuideTalk.nPhase == GUIDE_TALK_READING; }
    // Frames until the condition holds, at most nLimit.
    bool FramesUntil(const std::function<bool()>& condition, int nLimit) {
        for (int i = 0; i < nLimit && !condition(); ++i) Frame();
        return condition();
    }
};

TEST_P(PlaythroughGuide, EachTapTurnsOnePageAndAPressWhileTheLastPageClosesStartsNoNewTalk) {
    ASSERT_EQ(1, g_pFuncManager->Execute("mapplay", "gardens_01"));
    ASSERT_TRUE(Until("gardens_01", [this] { return InPlayOn("gardens_01"); }, 600));
    KeyDown(kVkRight);
    ASSERT_TRUE(FramesUntil([] { return g_GameState == GAME_STATE_GUIDE_TALK; }, 600));
    KeyUp(kVkRight);
    Frame();
    const int32_t nPages = g_GuideTalk.pGuide->GetPageCount();
    ASSERT_GE(nPages, 3);

    // The opening: taps while the panel opens and the first page holds are ignored.
    while (g_GameState == GAME_STATE_GUIDE_TALK && g_GuideTalk.nPhase != GUIDE_TALK_READING) {
        Tap(false);
        Frames(2);
    }
    ASSERT_TRUE(FramesUntil(Reading, 200));
    EXPECT_EQ(0, g_GuideTalk.nPage) << "a tap in the opening turned a page";

    // Reading: one page per tap, whichever frames its press and release fall into.
    for (int32_t nPage = 0; nPage + 1 < nPages; ++nPage) {
        SCOPED_TRACE(nPage);
        Frames(10);
        ASSERT_EQ(nPage, g_GuideTalk.nPage);
        Tap(nPage % 2 == 0);
        Frames(10);
        EXPECT_EQ(nPage + 1, g_GuideTalk.nPage);
    }
    // The last page's tap closes the talk; A pressed again while it closes and held until it has ended is
    // not a request to hear it again.
    Tap(false);
    ASSERT_EQ(-1, g_GuideTalk.nPage);
    ASSERT_EQ(GAME_STATE_GUIDE_TALK, g_GameState);
    KeyDown(kVkAttack);
    ASSERT_TRUE(FramesUntil([] { return g_GameState == GAME_STATE_PLAYING; }, 200));
    Frames(10);
    KeyUp(kVkAttack);
    Frames(30);
    EXPECT_EQ(GAME_STATE_PLAYING, static_cast<int>(g_GameState)) << "the talk started again at page " << g_GuideTalk.nPage;
    // She still touches the guide: a press after the talk has ended asks to hear it again.
    ASSERT_TRUE(g_GuideTalk.bContact);
    Tap(false);
    Frames(3);
    EXPECT_EQ(GAME_STATE_GUIDE_TALK, static_cast<int>(g_GameState));
}

std::string FrameRateName(const ::testing::TestParamInfo<uint64_t>& info) {
    return "FramesOf" + std::to_string(info.param) + "ms";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, PlaythroughGuide, ::testing::Values(uint64_t{17}, uint64_t{59}), FrameRateName);

}  // namespace
