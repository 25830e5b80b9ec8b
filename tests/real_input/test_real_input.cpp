// The real program on a virtual display of its own without a window manager, played with the window system's own input
// (XTest): the keys and clicks take the whole way a player's do (X server, SDL or GTK, the platform layer,
// the input system, the page). Where the game is is read from the screen: the front end's golden title, the
// first level's sky, the end page's dark blue; what the character does, from the game's control trace. Every
// wait has a generous limit and nothing is measured in wall time; the program is started with its own
// settings and data folders and must end by itself, through the menus or the console.
#include <functional>
#include <vector>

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
    // The game started with its console and gardens_02 loaded for editing from it, the Boots given, and the
    // keyboard given back to the game's window (w).
    void StartInGardensWithBoots(Game& game, Window& w, Window& console);
    // The console's quit ends the game, and well.
    void QuitFromConsole(Game& game, Window console) {
        m_Screen.Focus(console);
        Pause(500);
        m_Screen.Type("quit");
        ASSERT_TRUE(Until([&] { return !game.Running(); }, seconds(120))) << "the game did not end on the console's quit";
        EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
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

    ASSERT_NO_FATAL_FAILURE(QuitFromConsole(game, console));
    const std::string sLog = game.Log();
    const size_t nPlay = sLog.find("\\> mapplay som_ending"), nQuit = sLog.find("Requested QUIT from game logic.");
    EXPECT_TRUE(nPlay != std::string::npos && nQuit != std::string::npos && nPlay < nQuit) << sLog;
}

// The character's actions in the trace (the game's CHARACTER_*).
constexpr int kStand = 0, kJump = 3, kBootsJump = 4, kFall = 6, kDuck = 12;

// Waits for a trace line after the first nFrom that passes the test; false when none came within the limit.
bool TraceShows(const Game& game, size_t nFrom, const std::function<bool(const TRACE_LINE&)>& is, seconds limit) {
    return Until([&] {
        const std::vector<TRACE_LINE> aTrace = game.Trace();
        for (size_t i = nFrom; i < aTrace.size(); ++i)
            if (is(aTrace[i])) return true;
        return false;
    }, limit, {}, 20);
}

// She stands still: the trace's last line.
bool Standing(const Game& game) {
    const std::vector<TRACE_LINE> aTrace = game.Trace();
    return !aTrace.empty() && aTrace.back().nAction == kStand && aTrace.back().nMotion == 0;
}

void RealInput::StartInGardensWithBoots(Game& game, Window& w, Window& console) {
    ASSERT_TRUE(game.Started());
    w = MainWindow(game);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(Until([&] { return (console = m_Screen.Find("Console")) != 0; }, seconds(60)));
    ASSERT_TRUE(Until([&] { return m_Screen.Share(w, kWholePage, FrontEndPurple, console) > 0.5; }, seconds(120)))
        << "the game stood still after its start";
    m_Screen.Focus(console);
    Pause(500);
    m_Screen.Type("mapedit gardens_02");
    ASSERT_TRUE(Until([&] { return Standing(game); }, seconds(120))) << "gardens_02 did not start\n" << game.Stderr();
    // The game takes the console's line before any key that follows it: the window system keeps their order.
    m_Screen.Type("give boots");
    m_Screen.Focus(w);
    Pause(500);
}

// Jump held from a stand through the rise; as she falls from its top the game holds still (stall) while Jump
// is let go, tapped and pressed again: the Boots' jump comes. Each key is read at the game's own ticks, so
// the fall of a whole jump (some 13 ticks) leaves time enough to stall her in it at any frame rate.
void BootsJumpAfterATapInAStall(ScreenView& screen, const Game& game, const std::function<void(const std::function<void()>&)>& stall) {
    ASSERT_TRUE(Until([&] { return Standing(game); }, seconds(60))) << "she does not stand\n" << game.Stderr();
    const size_t nStart = game.Trace().size();
    screen.Key(XK_f, true);
    ASSERT_TRUE(TraceShows(game, nStart, [](const TRACE_LINE& t) { return t.nAction == kJump; }, seconds(60)))
        << "no jump\n" << game.Stderr();
    ASSERT_TRUE(TraceShows(game, nStart, [](const TRACE_LINE& t) { return t.nAction == kFall; }, seconds(60)))
        << "no fall\n" << game.Stderr();
    const size_t nStall = game.Trace().size();
    // Apart by some milliseconds: a release and a press of one key with the same time stamp are the
    // keyboard's repeat to the window system's clients.
    stall([&] {
        for (bool bDown : {false, true, false, true}) {
            screen.Key(XK_f, bDown);
            Pause(20);
        }
    });
    EXPECT_TRUE(TraceShows(game, nStall, [](const TRACE_LINE& t) { return t.nAction == kBootsJump; }, seconds(60)))
        << "no Boots' jump after Jump was let go, tapped and pressed in the stall\n" << game.Stderr();
    screen.Key(XK_f, false);
}

// With the Boots, Jump let go, tapped and pressed again between the same two frames of the game as she falls
// from a jump (a slow frame that takes the keys whole: the game is held still while they go): the Boots'
// jump comes.
TEST_F(RealInput, TheBootsJumpAfterJumpLetGoAndTappedWithinOneFrame) {
    Game game(m_Display.Name(), {"-na", "-console"}, true);
    Window w = 0, console = 0;
    ASSERT_NO_FATAL_FAILURE(StartInGardensWithBoots(game, w, console));
    ASSERT_NO_FATAL_FAILURE(BootsJumpAfterATapInAStall(m_Screen, game, [&](const std::function<void()>& inStall) {
        kill(game.Pid(), SIGSTOP);
        inStall();
        m_Screen.Sync();
        Pause(100);
        kill(game.Pid(), SIGCONT);
    }));
    ASSERT_NO_FATAL_FAILURE(QuitFromConsole(game, console));
    EXPECT_NE(game.Log().find("You received the item \"Boots\""), std::string::npos) << game.Log();
}

// The game stalls (its process held still) while D is held and the keyboard repeats it: the repeats and
// their characters fill the game's input queue long before it runs again, and what comes after them is
// refused by the queue. What the player did in the stall still counts once the game runs again: Jump pressed
// in it jumps; Jump let go, tapped and pressed in it as she falls, with the Boots, lets her jump again in the
// air; and Down let go in it is up (she stops ducking).
TEST_F(RealInput, KeysPressedAndLetGoWhileTheGameStallsWithAKeyRepeatingCount) {
    Game game(m_Display.Name(), {"-na", "-console"}, true);
    Window w = 0, console = 0;
    ASSERT_NO_FATAL_FAILURE(StartInGardensWithBoots(game, w, console));
    // The game held still for 1.5 s while D (Run, which alone does nothing) repeats: some 20 to 37 repeats,
    // each a key down and a character.
    auto stall = [&](const std::function<void()>& inStall) {
        kill(game.Pid(), SIGSTOP);
        m_Screen.Key(XK_d, true);
        Pause(1500);
        inStall();
        m_Screen.Key(XK_d, false);
        m_Screen.Sync();
        Pause(100);
        kill(game.Pid(), SIGCONT);
    };

    // Jump pressed in the stall and let go soon after it.
    ASSERT_TRUE(Until([&] { return Standing(game); }, seconds(60))) << game.Stderr();
    size_t nStall = game.Trace().size();
    stall([&] { m_Screen.Key(XK_f, true); });
    Pause(300);
    m_Screen.Key(XK_f, false);
    EXPECT_TRUE(TraceShows(game, nStall, [](const TRACE_LINE& t) { return t.nAction == kJump; }, seconds(60)))
        << "no jump from Jump pressed in the stall\n" << game.Stderr();

    // Falling from a jump, Jump let go, tapped and pressed in the stall.
    ASSERT_NO_FATAL_FAILURE(BootsJumpAfterATapInAStall(m_Screen, game, stall));

    // Ducking; Down let go in the stall: she stands up.
    ASSERT_TRUE(Until([&] { return Standing(game); }, seconds(60))) << game.Stderr();
    const size_t nDown = game.Trace().size();
    m_Screen.Key(XK_Down, true);
    ASSERT_TRUE(TraceShows(game, nDown, [](const TRACE_LINE& t) { return t.nAction == kDuck; }, seconds(60)))
        << "she does not duck\n" << game.Stderr();
    nStall = game.Trace().size();
    stall([&] { m_Screen.Key(XK_Down, false); });
    EXPECT_TRUE(TraceShows(game, nStall, [](const TRACE_LINE& t) { return t.nAction != kDuck; }, seconds(60)))
        << "she still ducks: Down stays down\n" << game.Stderr();

    ASSERT_NO_FATAL_FAILURE(QuitFromConsole(game, console));
    EXPECT_NE(game.Log().find("You received the item \"Boots\""), std::string::npos) << game.Log();
}

}  // namespace
