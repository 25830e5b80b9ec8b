// The real program on a virtual display of its own without a window manager, played with the window system's own input
// (XTest): the keys and clicks take the whole way a player's do (X server, SDL or GTK, the platform layer,
// the input system, the page). Where the game is is read from the screen: the front end's golden title, the
// first level's sky, the end page's dark blue. Every wait has a generous limit; the program is started with
// its own settings and data folders and must end by itself, through the menus or the console.
#include "tests/real_input/real_game.h"

namespace {

using namespace realtest;

class RealInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_Display.Name().empty()) << "the virtual display did not start";
        ASSERT_TRUE(m_Screen.Open()) << "no display with the XTest extension";
        m_Screen.KeyRepeatOn();
    }
    // The main window once it shows; a game that ends first fails the test.
    Window MainWindow(Game& game) {
        Window w = 0;
        Until([&] { return (w = m_Screen.Find("Somnara (Demo)")) != 0 || !game.Running(); }, seconds(120));
        EXPECT_NE(w, 0u) << game.Stderr();
        return w;
    }
    // A display of the test's own: no window manager, and no other test's windows, pointer moves or focus
    // changes (the suite runs its programs side by side on one shared display).
    vxtest::VirtualDisplay m_Display;
    ScreenView m_Screen{m_Display.Name()};
};

TEST_F(RealInput, SplashMenusStoryPlayEscMenuAndQuit) {
    Game game(m_Display.Name(), {"-na"});
    ASSERT_TRUE(game.Started());
    const Window w = MainWindow(game);
    ASSERT_NE(w, 0u);
    auto onMainPage = [&] { return m_Screen.Share(w, kTitle, Gold) > 0.06; };
    auto playing = [&] { return m_Screen.Share(w, kSky, Sky) > 0.6; };
    // The closing page: the title without the main page's buttons, and its "Credits" heading.
    auto onClosingPage = [&] {
        return onMainPage() && m_Screen.Share(w, kQuitButton, Gold) < 0.005 && m_Screen.Share(w, kCreditsWord, White) > 0.03;
    };

    // A click on the splash goes to the main page (which also comes by itself).
    ASSERT_TRUE(Until(onMainPage, seconds(120), [&] { m_Screen.Click(w, 512, 384); }, 2000)) << "no main page";
    // Play, New Game, then the four story pages, clicked until the first level is played.
    ASSERT_TRUE(Until(playing, seconds(240), [&] { m_Screen.Click(w, kPlayX, kPlayY); }, 2500)) << "the level did not start";

    // A few seconds of play with held movement keys: the keyboard repeats them.
    for (KeySym sym : {XK_Right, XK_Left, XK_d}) {
        m_Screen.Key(sym, true);
        Pause(1500);
        m_Screen.Key(sym, false);
        Pause(200);
    }
    // Esc leaves the level for the menus (a level intro still running ignores it: tapped until it counts).
    ASSERT_TRUE(Until(onMainPage, seconds(120), [&] { m_Screen.Tap(XK_Escape, 1000); }, 2500))
        << "Esc did not open the menus";
    // Quit shows the closing page; a click there ends the game. A slow frame may take long to show the page a
    // click asked for, and a second click that reaches the closing page ends the game before it is seen: Quit is
    // clicked again only when the main page has stood whole for a long while after the last click. A menu that
    // closed again under a slow frame is opened again.
    Clock::time_point tLastClick = Clock::now() - seconds(60);
    const bool bClosingPage = Until(onClosingPage, seconds(120), [&] {
        if (onClosingPage()) return;
        if (onMainPage() && m_Screen.Share(w, kQuitButton, Gold) > 0.015) {
            if (Clock::now() - tLastClick > seconds(20)) {
                m_Screen.Click(w, kQuitX, kQuitY);
                tLastClick = Clock::now();
            }
        } else if (playing()) {
            m_Screen.Tap(XK_Escape, 1000);
        }
    }, 1000);
    ASSERT_TRUE(bClosingPage) << "Quit did not show the closing page; the game " << (game.Running() ? "runs" : "ended")
                              << ", title " << m_Screen.Share(w, kTitle, Gold) << ", Quit button "
                              << m_Screen.Share(w, kQuitButton, Gold) << ", heading " << m_Screen.Share(w, kCreditsWord, White)
                              << "\n" << game.Log();
    ASSERT_TRUE(Until([&] { return !game.Running(); }, seconds(120), [&] { m_Screen.Click(w, 512, 384); }, 2500))
        << "the game did not end from its closing page";
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_NE(game.Log().find("Requested QUIT from game logic."), std::string::npos) << game.Log();
}

// The end page after a long hold of the movement keys a player runs into the last exit with.
TEST_F(RealInput, TheEndPageReachedFromTheConsoleLeavesWithEscAfterLongKeyHolds) {
    Game game(m_Display.Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    const Window w = MainWindow(game);
    ASSERT_NE(w, 0u);
    Window console = 0;
    ASSERT_TRUE(Until([&] { return (console = m_Screen.Find("Console")) != 0; }, seconds(60)));
    // The console may lie over the game: its part of the window is not read.
    auto onEndPage = [&] { return m_Screen.Share(w, kWholePage, EndPageBlue, console) > 0.6; };
    auto onFrontEnd = [&] { return m_Screen.Share(w, kWholePage, FrontEndPurple, console) > 0.5; };
    // The game runs on from its start: the splash comes and goes by itself.
    ASSERT_TRUE(Until(onFrontEnd, seconds(120))) << "the game stood still after its start";

    m_Screen.Focus(console);
    Pause(500);
    m_Screen.Type("mapplay som_ending");
    ASSERT_TRUE(Until(onEndPage, seconds(120))) << "no end page while the console has the keyboard";

    m_Screen.Focus(w);
    Pause(500);
    m_Screen.Key(XK_Right, true);
    m_Screen.Key(XK_d, true);
    Pause(4000);
    m_Screen.Key(XK_Right, false);
    m_Screen.Key(XK_d, false);
    Pause(300);
    // Held long enough for a slow frame to see it, and given again while the page stays.
    EXPECT_TRUE(Until(onFrontEnd, seconds(90), [&] { m_Screen.Tap(XK_Escape, 1000); }, 3000))
        << "the end page did not leave on Esc";

    m_Screen.Focus(console);
    Pause(500);
    m_Screen.Type("quit");
    ASSERT_TRUE(Until([&] { return !game.Running(); }, seconds(120))) << "the game did not end on the console's quit";
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    const std::string sLog = game.Log();
    const size_t nPlay = sLog.find("\\> mapplay som_ending"), nQuit = sLog.find("Requested QUIT from game logic.");
    EXPECT_TRUE(nPlay != std::string::npos && nQuit != std::string::npos && nPlay < nQuit) << sLog;
}

}  // namespace
