// The real program in full screen with its console, under a window manager (openbox) on a 1024 x 768
// display of its own: the backquote key brings the console over the game, which stays drawn, and the
// backquote key in the console takes the user back to the full-screen game; the game's pointer is where the
// real pointer is when the user comes back. Keys, moves and clicks come through XTest; what the user sees is
// read from the screen (the page's coordinates are the screen's).
#include "tests/real_input/real_game.h"

namespace {

using namespace realtest;

constexpr int kOptionsX = 526, kOptionsY = 548;  // the main page's Options button

inline bool ConsoleBlue(int r, int g, int b) { return r < 40 && g < 40 && b > 70 && b < 130; }

class FullScreenWithConsole : public GameAndConsoleUnderWm {
protected:
    void SetUp() override {
        GameAndConsoleUnderWm::SetUp();
        m_Screen.KeyRepeatOn();
    }
    // Starts the game with its console and brings its display to full screen with the console's
    // "vidchange" (mode 0: the screen's own 1024 x 768); true once the game, which the change activates,
    // covers the screen, console included.
    bool StartFullScreen(Game& game) {
        if (!FindWindows(game)) {
            ADD_FAILURE() << "no main window or console\n" << game.Stderr();
            return false;
        }
        if (!Until([&] { return m_Screen.Share(m_Main, kWholePage, FrontEndPurple, m_Console) > 0.5; }, seconds(120))) {
            ADD_FAILURE() << "the game stood still after its start";
            return false;
        }
        m_Screen.Focus(m_Console);
        Pause(500);
        m_Screen.Type("vidchange 0");
        if (!Until([&] { return m_Screen.Area(m_Main).w == 1024 && m_Screen.Area(m_Main).y == 0; }, seconds(120))) {
            ADD_FAILURE() << "the game did not go full screen\n" << game.Stderr();
            return false;
        }
        // The display's change activates the game.
        if (!Until(GameInFront(), seconds(60))) {
            ADD_FAILURE() << "the full-screen game does not cover the screen";
            return false;
        }
        return true;
    }
    // Where the console lies on the screen.
    RECT_AREA ConsoleArea() const { return m_Screen.Area(m_Console); }
    // The full-screen game covers the screen, where the console lies too, and has the keys.
    std::function<bool()> GameInFront() const {
        return [this] {
            return m_Screen.Share(m_Screen.Root(), kWholePage, FrontEndPurple) > 0.5 &&
                   m_Screen.Share(m_Screen.Root(), ConsoleArea(), FrontEndPurple) > 0.3 && m_Screen.HasKeys(m_Main);
        };
    }
    // The console shows over the game, and the game around it stays drawn; the console has the keys.
    std::function<bool()> ConsoleOverGame() const {
        return [this] {
            return m_Screen.Share(m_Screen.Root(), ConsoleArea(), ConsoleBlue) > 0.5 &&
                   m_Screen.Share(m_Screen.Root(), kWholePage, FrontEndPurple, m_Console) > 0.5 &&
                   m_Screen.HasKeys(m_Console);
        };
    }
    // Which of the two has the keys, for a failure's message.
    std::string KeysAt() const {
        return m_Screen.HasKeys(m_Main) ? "the game has the keys" : m_Screen.HasKeys(m_Console) ? "the console has the keys" : "neither has the keys";
    }
};

TEST_F(FullScreenWithConsole, TheBackquoteShowsTheConsoleOverTheGameAndTakesTheUserBack) {
    Game game(m_Display.Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(StartFullScreen(game));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        m_Screen.Tap(XK_grave);
        EXPECT_TRUE(Until(ConsoleOverGame(), seconds(60))) << "the console did not come over the game, or the game went; " << KeysAt();
        m_Screen.Tap(XK_grave);
        EXPECT_TRUE(Until(GameInFront(), seconds(60))) << "the game did not come back over the console; " << KeysAt();
    }
}

// Over Options when the user goes to the console, the pointer is moved over Quit there; back in the game, a
// click without a move acts at Quit (the closing page), where the real pointer is.
TEST_F(FullScreenWithConsole, AClickAfterTheConsoleActsWhereThePointerIs) {
    Game game(m_Display.Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(StartFullScreen(game));
    m_Screen.Move(kOptionsX, kOptionsY);
    Pause(1000);
    m_Screen.Tap(XK_grave);
    ASSERT_TRUE(Until(ConsoleOverGame(), seconds(60))) << "the console did not come over the game; " << KeysAt();
    m_Screen.Move(kQuitX, kQuitY);
    Pause(1000);
    m_Screen.Tap(XK_grave);
    ASSERT_TRUE(Until(GameInFront(), seconds(60))) << "the game did not come back over the console; " << KeysAt();
    Pause(1000);
    m_Screen.Button(true);
    Pause(100);
    m_Screen.Button(false);
    auto onClosingPage = [&] {
        return m_Screen.Share(m_Main, kQuitButton, Gold) < 0.005 && m_Screen.Share(m_Main, kCreditsWord, White) > 0.03;
    };
    EXPECT_TRUE(Until(onClosingPage, seconds(60), {}, 200)) << "the click did not act at Quit";
}

}  // namespace
