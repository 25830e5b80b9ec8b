// The real program under a window manager (openbox) that gives the focus on a click: with the console
// holding the focus, one quick click on the game's story page (pressed and let go 30 ms apart, the pointer
// still) both activates the game and turns the page, as a click on an inactive window does on Windows.
// Clicks and the focus change come through XTest and Xlib on a display of the test's own; the page is read
// from the screen.
#include <string>

#include "tests/real_input/real_game.h"

namespace {

using namespace realtest;

// The story pages take turns: the even ones have their text on the right, the odd ones on the left.
constexpr RECT_AREA kLeftText = {150, 160, 240, 130};
constexpr RECT_AREA kRightText = {430, 160, 240, 130};
constexpr RECT_AREA kFarRight = {700, 160, 220, 120};
constexpr int kQuickClickX = 512, kQuickClickY = 720;  // below "Click screen to continue", on no text

class ClickActivationUnderWm : public GameAndConsoleUnderWm {
protected:
    // 0: an even story page shows, 1: an odd one, -1: no story page.
    int StoryParity() const {
        const double fLeft = m_Screen.Share(m_Main, kLeftText, White, m_Console);
        const double fRight = m_Screen.Share(m_Main, kRightText, White, m_Console);
        const double fFar = m_Screen.Share(m_Main, kFarRight, White, m_Console);
        if (fRight > 0.02 && fLeft < 0.01) return 0;
        if (fLeft > 0.02 && fFar < 0.01) return 1;
        return -1;
    }
};

TEST_F(ClickActivationUnderWm, AQuickClickOnTheInactiveGameTurnsTheStoryPage) {
    Game game(m_Display.Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(FindWindows(game)) << "no main window or console\n" << game.Stderr();
    ASSERT_TRUE(Until([&] { return m_Screen.Share(m_Main, kWholePage, FrontEndPurple, m_Console) > 0.5; }, seconds(120)))
        << "the game stood still after its start";

    // Play and New Game with the game active, clicked until a story page shows; a click is given again only
    // long after the last one, so that none lands on the story page itself.
    Clock::time_point tLastClick = Clock::now() - seconds(60);
    ASSERT_TRUE(Until([&] { return StoryParity() >= 0; }, seconds(180), [&] {
        if (StoryParity() < 0 && Clock::now() - tLastClick > seconds(5)) {
            m_Screen.Click(m_Main, kPlayX, kPlayY);
            tLastClick = Clock::now();
        }
    }, 250)) << "no story page\n" << game.Log();
    Pause(2000);
    int nParity = StoryParity();
    ASSERT_GE(nParity, 0) << "the story page did not stay";

    const RECT_AREA area = m_Screen.Area(m_Main);
    const int x = area.x + kQuickClickX * area.w / 1024, y = area.y + kQuickClickY * area.h / 768;
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        // The console takes the focus, and the game has a while to learn it is inactive.
        m_Screen.Focus(m_Console);
        ASSERT_TRUE(Until([&] { return m_Screen.HasKeys(m_Console); }, seconds(60), {}, 100))
            << "the console did not take the focus from the game";
        m_Screen.Move(x, y);
        Pause(2000);
        // One quick click, nothing between press and release.
        m_Screen.Button(true);
        Pause(30);
        m_Screen.Button(false);
        m_Screen.Sync();
        const int nNext = 1 - nParity;
        EXPECT_TRUE(Until([&] { return StoryParity() == nNext; }, seconds(30), {}, 100))
            << "the click that activated the game did not turn the page";
        EXPECT_TRUE(Until([&] { return m_Screen.HasKeys(m_Main); }, seconds(30), {}, 100))
            << "the click did not activate the game";
        if (StoryParity() != nNext) break;
        Pause(1500);  // the page stands: the click was taken once
        ASSERT_EQ(StoryParity(), nNext);
        nParity = nNext;
    }
    game.Running();
}

}  // namespace
