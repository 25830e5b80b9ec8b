// The real program on a virtual display of its own without a window manager, played with the window system's own input
// (XTest): the keys and clicks take the whole way a player's do (X server, SDL or GTK, the platform layer,
// the input system, the page). Where the game is is read from the screen: the front end's golden title, the
// first level's sky, the end page's dark blue. Every wait has a generous limit; the program is started with
// its own settings and data folders and must end by itself, through the menus or the console.
#include <algorithm>
#include <cmath>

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

// gardens_02 at its start, loaded for editing from the console (so that the console's "give" works). The
// character's height is read from the view: the camera follows her, so the higher she is the more of the
// twilight sky shows in the right part of the window, over the wall and the meadow.
constexpr RECT_AREA kSkyStrip = {620, 0, 360, 768};
constexpr RECT_AREA kLowerHalf = {0, 400, 1024, 368};
inline bool TwilightSky(int r, int g, int b) { return b > 90 && b > r + 25 && b > g + 35; }
inline bool Grass(int r, int g, int b) { return g > 30 && g > r + 10 && g > b + 10; }

// A display connection of a view's own, apart from the one that types and clicks.
class ViewConnection {
public:
    explicit ViewConnection(const std::string& sName) : m_pDisplay(XOpenDisplay(sName.c_str())) {}
    ~ViewConnection() {
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    ViewConnection(const ViewConnection&) = delete;
    ViewConnection& operator=(const ViewConnection&) = delete;

protected:
    Display* m_pDisplay;
};

// The share of twilight sky in a part of the game's window, through a display connection of its own that
// fetches only that part: quick enough to see every frame of a fast game. Pixels covered by the other
// window are left out.
class SkyView : public ViewConnection {
public:
    using ViewConnection::ViewConnection;

    double Share(Window w, RECT_AREA page, RECT_AREA cover) const {
        XWindowAttributes a;
        Window child = 0;
        int wx = 0, wy = 0;
        if (!m_pDisplay || !XGetWindowAttributes(m_pDisplay, w, &a)) return 0.0;
        XTranslateCoordinates(m_pDisplay, w, DefaultRootWindow(m_pDisplay), 0, 0, &wx, &wy, &child);
        const int x0 = page.x * a.width / 1024, x1 = (page.x + page.w) * a.width / 1024;
        const int y0 = page.y * a.height / 768, y1 = (page.y + page.h) * a.height / 768;
        XImage* pImage = XGetImage(m_pDisplay, w, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!pImage) return 0.0;
        int nPass = 0, nSeen = 0;
        for (int y = 0; y < y1 - y0; y += 2) {
            for (int x = 0; x < x1 - x0; x += 4) {
                const int sx = wx + x0 + x, sy = wy + y0 + y;
                if (sx >= cover.x && sx < cover.x + cover.w && sy >= cover.y && sy < cover.y + cover.h) continue;
                const unsigned long p = XGetPixel(pImage, x, y);
                const int r = static_cast<int>((p & pImage->red_mask) >> 16);
                const int g = static_cast<int>((p & pImage->green_mask) >> 8);
                ++nSeen;
                if (TwilightSky(r, g, static_cast<int>(p & pImage->blue_mask))) ++nPass;
            }
        }
        XDestroyImage(pImage);
        return nSeen ? static_cast<double>(nPass) / nSeen : 0.0;
    }
};

void RealInput::StartInGardensWithBoots(Game& game, Window& w, Window& console) {
    ASSERT_TRUE(game.Started());
    w = MainWindow(game);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(Until([&] { return (console = m_Screen.Find("Console")) != 0; }, seconds(60)));
    ASSERT_TRUE(Until([&] { return m_Screen.Share(w, kWholePage, FrontEndPurple, console) > 0.5; }, seconds(120)))
        << "the game stood still after its start";
    auto inLevel = [&] { return m_Screen.Share(w, kLowerHalf, Grass, console) > 0.3; };
    m_Screen.Focus(console);
    Pause(500);
    m_Screen.Type("mapedit gardens_02");
    ASSERT_TRUE(Until(inLevel, seconds(120))) << "gardens_02 did not start";
    m_Screen.Type("give boots");
    Pause(500);
    m_Screen.Focus(w);
}

// The character's height through the sky in view (SkyView over kSkyStrip, the console's part left out):
// Watch reads the view until the condition holds of it (false after the limit); fMax keeps the highest view
// since From set fBase.
struct SkyWatch {
    SkyWatch(const std::string& sDisplay, Window w, const RECT_AREA& consoleArea)
        : view(sDisplay), window(w), cover(consoleArea) {}
    double Now() const { return view.Share(window, kSkyStrip, cover); }
    bool Watch(const std::function<bool(double)>& done, seconds limit) {
        const auto tEnd = Clock::now() + limit;
        while (Clock::now() < tEnd) {
            const double f = Now();
            fMax = std::max(fMax, f);
            if (done(f)) return true;
            Pause(2);
        }
        return false;
    }
    void From(double f) { fBase = fMax = f; }
    std::function<bool(double)> ComingDown() const {
        return [this](double f) { return fMax > fBase + 0.02 && f < fMax - 0.02; };
    }
    std::function<bool(double)> Landed() const {
        return [this](double f) { return std::fabs(f - fRest) < 0.004; };
    }
    // A plain jump, Jump held through the rise and the fall, from fRest: how a rise of 2.5 shows (*pJump).
    void PlainJump(ScreenView& screen, double* pJump) {
        From(fRest);
        screen.Key(XK_f, true);
        ASSERT_TRUE(Watch(ComingDown(), seconds(60))) << "no jump";
        screen.Key(XK_f, false);
        ASSERT_TRUE(Watch(Landed(), seconds(60))) << "not down again";
        *pJump = fMax - fRest;
        ASSERT_GT(*pJump, 0.04) << "the jump does not show";
    }

    const SkyView view;
    const Window window;
    const RECT_AREA cover;
    double fRest = 0.0, fBase = 0.0, fMax = 0.0;
};

// With the Boots, Jump let go and tapped again between the same two frames of the game, while she rises
// from a jump (a slow frame that takes a quick tap whole: the game is held still while the keys go), then
// pressed and held as she falls: the Boots' jump takes her far higher than a plain jump.
TEST_F(RealInput, TheBootsJumpAfterJumpLetGoAndTappedWithinOneFrame) {
    Game game(m_Display.Name(), {"-na", "-console"});
    Window w = 0, console = 0;
    ASSERT_NO_FATAL_FAILURE(StartInGardensWithBoots(game, w, console));
    Pause(1000);

    SkyWatch sky(m_Display.Name(), w, m_Screen.Area(console));
    sky.fRest = sky.Now();
    ASSERT_GT(sky.fRest, 0.1) << "no sky in view";

    // A plain jump, Jump held through the rise and the fall: how a rise of 2.5 shows.
    double fJump = 0.0;
    ASSERT_NO_FATAL_FAILURE(sky.PlainJump(m_Screen, &fJump));
    Pause(1000);

    // The jump again; halfway up, the game holds still while Jump is let go and tapped.
    sky.From(sky.fRest);
    m_Screen.Key(XK_f, true);
    ASSERT_TRUE(sky.Watch([&](double f) { return f > sky.fRest + 0.5 * fJump; }, seconds(60))) << "no jump";
    kill(game.Pid(), SIGSTOP);
    m_Screen.Key(XK_f, false);
    m_Screen.Key(XK_f, true);
    m_Screen.Key(XK_f, false);
    m_Screen.Sync();
    Pause(100);
    kill(game.Pid(), SIGCONT);
    // Falling (the view goes down after its last rise): Jump pressed again and held until she comes down from
    // the top of what it gave.
    ASSERT_TRUE(sky.Watch([&](double f) { return f < sky.fMax - 0.002; }, seconds(60))) << "no fall";
    sky.From(sky.Now());
    m_Screen.Key(XK_f, true);
    sky.Watch(sky.ComingDown(), seconds(90));
    m_Screen.Key(XK_f, false);
    EXPECT_GT(sky.fMax - sky.fRest, 1.5 * fJump)
        << "a plain jump shows " << fJump << " more sky, this one " << sky.fMax - sky.fRest;

    ASSERT_NO_FATAL_FAILURE(QuitFromConsole(game, console));
    EXPECT_NE(game.Log().find("You received the item \"Boots\""), std::string::npos) << game.Log();
}

// Where the character's head is in the game's window: the top row of her pale yellow hat in the middle of
// the view (window pixels; -1 when it is not to be seen; the camera follows her up and down, so a jump does
// not show here, but ducking does), read through a display connection of its own that
// fetches only that part, quick enough to see every frame.
class HatView : public ViewConnection {
public:
    using ViewConnection::ViewConnection;

    int Top(Window w) const {
        XWindowAttributes a;
        if (!m_pDisplay || !XGetWindowAttributes(m_pDisplay, w, &a)) return -1;
        const int x0 = 384 * a.width / 1024, x1 = 640 * a.width / 1024, y1 = 700 * a.height / 768;
        XImage* pImage = XGetImage(m_pDisplay, w, x0, 0, x1 - x0, y1, AllPlanes, ZPixmap);
        if (!pImage) return -1;
        int nTop = -1;
        for (int y = 0; y < y1 && nTop < 0; ++y) {
            int nHat = 0;
            for (int x = 0; x < x1 - x0; ++x) {
                const unsigned long p = XGetPixel(pImage, x, y);
                const int r = static_cast<int>((p & pImage->red_mask) >> 16);
                const int g = static_cast<int>((p & pImage->green_mask) >> 8);
                const int bl = static_cast<int>(p & pImage->blue_mask);
                if (r > 180 && g > 170 && bl < 170 && r > bl + 50) ++nHat;
            }
            if (nHat >= 2) nTop = y;
        }
        XDestroyImage(pImage);
        return nTop;
    }
};

// The game stalls (its process held still) while D is held and the keyboard repeats it: the repeats and
// their characters fill the game's input queue long before it runs again, and what comes after them is
// refused by the queue. What the player did in the stall still counts once the game runs again: Jump pressed
// in it jumps; Jump let go and tapped in it, with the Boots, lets her jump again in the air; and Down let go
// in it is up (she stops ducking).
TEST_F(RealInput, KeysPressedAndLetGoWhileTheGameStallsWithAKeyRepeatingCount) {
    Game game(m_Display.Name(), {"-na", "-console"});
    Window w = 0, console = 0;
    ASSERT_NO_FATAL_FAILURE(StartInGardensWithBoots(game, w, console));
    Pause(1500);

    SkyWatch sky(m_Display.Name(), w, m_Screen.Area(console));
    const HatView hat(m_Display.Name());
    sky.fRest = sky.Now();
    ASSERT_GT(sky.fRest, 0.1) << "no sky in view";
    const int yStand = hat.Top(w);
    ASSERT_GT(yStand, 0) << "her hat is not in view";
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

    // A plain jump, Jump held through the rise and the fall: how a rise of 2.5 shows.
    double fJump = 0.0;
    ASSERT_NO_FATAL_FAILURE(sky.PlainJump(m_Screen, &fJump));
    Pause(1000);

    // Jump pressed in the stall and let go soon after it, before the keyboard repeats it.
    sky.From(sky.fRest);
    stall([&] { m_Screen.Key(XK_f, true); });
    Pause(300);
    m_Screen.Key(XK_f, false);
    sky.Watch([](double) { return false; }, seconds(3));
    EXPECT_GT(sky.fMax - sky.fRest, 0.25 * fJump) << "no jump from Jump pressed in the stall: a plain jump shows "
                                                  << fJump << " more sky, this one " << sky.fMax - sky.fRest;
    ASSERT_TRUE(sky.Watch(sky.Landed(), seconds(60))) << "not down again";
    Pause(1000);

    // Rising from a jump, Jump let go and tapped in the stall; pressed again and held as she falls: the
    // Boots' jump takes her far higher than a plain jump.
    sky.From(sky.fRest);
    m_Screen.Key(XK_f, true);
    ASSERT_TRUE(sky.Watch([&](double f) { return f > sky.fRest + 0.5 * fJump; }, seconds(60))) << "no jump";
    stall([&] {
        m_Screen.Key(XK_f, false);
        m_Screen.Key(XK_f, true);
        m_Screen.Key(XK_f, false);
    });
    ASSERT_TRUE(sky.Watch([&](double f) { return f < sky.fMax - 0.002; }, seconds(60))) << "no fall";
    sky.From(sky.Now());
    m_Screen.Key(XK_f, true);
    sky.Watch(sky.ComingDown(), seconds(90));
    m_Screen.Key(XK_f, false);
    EXPECT_GT(sky.fMax - sky.fRest, 1.5 * fJump)
        << "no Boots' jump after Jump was tapped in the stall: a plain jump shows " << fJump << " more sky, this one "
        << sky.fMax - sky.fRest;
    ASSERT_TRUE(sky.Watch(sky.Landed(), seconds(60))) << "not down again";
    Pause(1000);

    // Ducking; Down let go in the stall.
    m_Screen.Key(XK_Down, true);
    Pause(500);
    const int yDuck = hat.Top(w);
    ASSERT_GT(yDuck, yStand + 3) << "she does not duck";
    stall([&] { m_Screen.Key(XK_Down, false); });
    Pause(1000);
    int yLowest = -1;
    for (int i = 0; i < 500; ++i) {
        yLowest = std::max(yLowest, hat.Top(w));
        Pause(2);
    }
    EXPECT_LT(yLowest, (yStand + yDuck) / 2) << "she still ducks: Down stays down (her hat stands at " << yStand
                                             << ", ducking at " << yDuck << ", now at " << yLowest << ")";

    ASSERT_NO_FATAL_FAILURE(QuitFromConsole(game, console));
}

}  // namespace
