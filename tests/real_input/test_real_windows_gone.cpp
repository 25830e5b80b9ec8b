// The real program when its windows or its display go from outside: another client destroys the main
// window (as a window manager's force-close does) or closes the connection of a window's client (as xkill
// does), the X server ends, or a close comes while the start-up waits for the window manager's frames. Each
// run has its own display and its own settings and data folders; what is looked at is what a user keeps:
// the exit code, the settings store, console.log and standard error.
#include <fstream>
#include <optional>

#include "tests/common/window_manager.h"
#include "tests/real_input/real_game.h"

namespace {

using namespace realtest;

constexpr const char* kSessionValue = "\"desired_fps\"=dword:0000002d";  // 45, typed in the session

// The texts appear in this order.
bool InOrder(const std::string& sText, const std::vector<std::string>& aParts) {
    size_t nPos = 0;
    for (const std::string& s : aParts) {
        nPos = sText.find(s, nPos);
        if (nPos == std::string::npos) return false;
        nPos += s.size();
    }
    return true;
}

// Where the game is when its window or display goes.
enum class PLACE_ENUM { MENU, PLAY, EDITOR };

struct PLACE_ROW {
    const char* szName;
    PLACE_ENUM ePlace;
    bool bFullScreenUnderWm = false;  // the game in full screen under a window manager
};

void PrintTo(const PLACE_ROW& row, std::ostream* pOut) { *pOut << row.szName; }

class GoneFromOutside : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_Display->Name().empty()) << "the virtual display did not start";
        ASSERT_TRUE(m_Screen->Open()) << "no display with the XTest extension";
        m_Screen->KeyRepeatOn();
    }
    // Starts the game with its console, changes a setting in the session and brings the game to the place;
    // then the store the start-up wrote is removed, so that a store after the end is the one the end saved.
    // The main window, or 0 (the test has failed then).
    Window Reach(Game& game, PLACE_ENUM ePlace) {
        Window w = 0;
        Until([&] { return (w = m_Screen->FindFramed(kMainTitle)) != 0 || !game.Running(); }, seconds(120));
        Until([&] { return (m_Console = m_Screen->FindFramed("Console")) != 0 || !game.Running(); }, seconds(60));
        if (!w || !m_Console) {
            ADD_FAILURE() << "no main window or console\n" << game.Stderr();
            return 0;
        }
        double fShare = 0.0;
        auto onFrontEnd = [&] { return (fShare = m_Screen->Share(w, kWholePage, FrontEndPurple, m_Console)) > 0.5; };
        if (!Until(onFrontEnd, seconds(120))) {
            const RECT_AREA main = m_Screen->Area(w), console = m_Screen->Area(m_Console);
            ADD_FAILURE() << "the game stood still after its start: " << fShare << " of the main window ("
                          << main.x << ", " << main.y << ", " << main.w << " x " << main.h << ") the front end's, the console at ("
                          << console.x << ", " << console.y << ", " << console.w << " x " << console.h << "); "
                          << (game.Running() ? "running" : "ended") << "\n"
                          << game.Stderr() << "\n"
                          << game.Log();
            return 0;
        }
        // The setting, then a save of the store: once the store holds it, the console has run the line.
        std::filesystem::remove(game.StorePath());
        TypeInConsole("desired_fps 45");
        TypeInConsole("savesettings");
        if (!Until([&] { return game.Store().find(kSessionValue) != std::string::npos; }, seconds(60))) {
            ADD_FAILURE() << "the console did not take the lines";
            return 0;
        }
        if (ePlace == PLACE_ENUM::PLAY) {
            TypeInConsole("mapplay gardens_01");
            if (!Until([&] { return m_Screen->Share(w, kSky, Sky, m_Console) > 0.6; }, seconds(120))) {
                ADD_FAILURE() << "the level did not start";
                return 0;
            }
        } else if (ePlace == PLACE_ENUM::EDITOR) {
            TypeInConsole("mapedit gardens_01");
            TypeInConsole("mappropedit");
            if (!Until([&] { return (m_Editor = m_Screen->FindFramed("Map Editor")) != 0; }, seconds(120))) {
                ADD_FAILURE() << "no map editor";
                return 0;
            }
        }
        std::filesystem::remove(game.StorePath());
        return w;
    }
    // The game's display in full screen, as the console's "vidchange" gives it (mode 0: the virtual
    // screen's own); true once the main window covers the screen and the front end is drawn in it.
    bool GoFullScreen(Window w) {
        TypeInConsole("vidchange 0");
        RECT_AREA area;
        double fShare = 0.0;
        const bool bFull = Until(
            [&] {
                area = m_Screen->Area(w);
                const RECT_AREA screen = m_Screen->Area(m_Screen->Root());
                fShare = m_Screen->Share(w, kWholePage, FrontEndPurple, m_Console);
                return area.x == 0 && area.y == 0 && area.w == screen.w && area.h == screen.h && fShare > 0.5;
            },
            seconds(120));
        if (!bFull)
            ADD_FAILURE() << "the main window lies at (" << area.x << ", " << area.y << ") size " << area.w << " x "
                          << area.h << ", " << fShare << " of it the front end's";
        return bFull;
    }
    void TypeInConsole(const std::string& sLine) {
        m_Screen->Focus(m_Console);
        Pause(500);
        m_Screen->Type(sLine);
    }
    // The ` given in the main window until a console is there again (a key given before the game had the
    // focus is lost); true with a console in a game that runs.
    bool ConsoleBack(Game& game, Window w) {
        auto backquote = [&] {
            m_Screen->Focus(w);
            Pause(300);
            m_Screen->Tap(XK_grave);
        };
        return Until([&] { return (m_Console = m_Screen->FindFramed("Console")) != 0 || !game.Running(); }, seconds(60),
                     backquote, 1000) &&
               game.Running();
    }
    // Waits for the game's end (it must end by itself).
    void WaitForEnd(Game& game) {
        ASSERT_TRUE(Until([&] { return !game.Running(); }, seconds(120), {}, 200)) << "the game did not end\n" << game.Log();
    }
    std::optional<vxtest::VirtualDisplay> m_Display{std::in_place};
    std::optional<ScreenView> m_Screen{std::in_place, m_Display->Name()};
    Window m_Console = 0;
    Window m_Editor = 0;
};

const PLACE_ROW kPlaces[] = {{"Menu", PLACE_ENUM::MENU},
                             {"Play", PLACE_ENUM::PLAY},
                             {"Editor", PLACE_ENUM::EDITOR},
                             {"FullScreenUnderAWindowManager", PLACE_ENUM::MENU, true}};

class MainWindowDestroyed : public GoneFromOutside, public ::testing::WithParamInterface<PLACE_ROW> {};

// Destroyed by another client, the main window ends the game as its close box does: nothing more is drawn
// into it, and the ordinary shut-down saves the session's settings and the log and ends with 0. So also a
// full-screen game under a window manager, whose window the server no longer has when it is torn down.
TEST_P(MainWindowDestroyed, EndsTheGameAsItsCloseBoxDoes) {
    std::optional<WindowManager> wm;
    if (GetParam().bFullScreenUnderWm) {
        wm.emplace(m_Display->Name());
        ASSERT_TRUE(wm->Ready()) << "openbox did not start";
    }
    Game game(m_Display->Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    const Window w = Reach(game, GetParam().ePlace);
    ASSERT_NE(w, 0u);
    if (GetParam().bFullScreenUnderWm) {
        ASSERT_TRUE(GoFullScreen(w)) << "the game did not go full screen\n" << game.Stderr();
    }
    m_Screen->Destroy(w);
    WaitForEnd(game);
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_TRUE(InOrder(game.Log(), {"WM_QUIT Posted.", "Logic processing done.", "~ Program Shutdown ~"})) << game.Log();
    EXPECT_NE(game.Store().find(kSessionValue), std::string::npos) << game.Store();
}

INSTANTIATE_TEST_SUITE_P(Places, MainWindowDestroyed, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<PLACE_ROW>& info) { return std::string(info.param.szName); });

// How the display connection goes.
enum class LOSS_ENUM { KILL_MAIN, KILL_CONSOLE, KILL_EDITOR, SERVER_ENDS };

struct LOSS_ROW {
    const char* szName;
    LOSS_ENUM eLoss;
};

const LOSS_ROW kLosses[] = {{"MainWindowsClientKilled", LOSS_ENUM::KILL_MAIN},
                            {"ConsolesClientKilled", LOSS_ENUM::KILL_CONSOLE},
                            {"EditorsClientKilled", LOSS_ENUM::KILL_EDITOR},
                            {"ServerEnds", LOSS_ENUM::SERVER_ENDS}};

class DisplayLost : public GoneFromOutside, public ::testing::WithParamInterface<LOSS_ROW> {};

// A lost display connection ends the game at once, but with the session's settings and the log saved and
// a word on standard error.
TEST_P(DisplayLost, SavesTheSessionAndSaysSo) {
    const LOSS_ENUM eLoss = GetParam().eLoss;
    Game game(m_Display->Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    const Window w = Reach(game, eLoss == LOSS_ENUM::KILL_EDITOR ? PLACE_ENUM::EDITOR : PLACE_ENUM::MENU);
    ASSERT_NE(w, 0u);
    switch (eLoss) {
        case LOSS_ENUM::KILL_MAIN: m_Screen->KillClient(w); break;
        case LOSS_ENUM::KILL_CONSOLE: m_Screen->KillClient(m_Console); break;
        case LOSS_ENUM::KILL_EDITOR: m_Screen->KillClient(m_Editor); break;
        case LOSS_ENUM::SERVER_ENDS:
            m_Screen.reset();  // this connection would end the test program with the server
            m_Display.reset();
            break;
    }
    WaitForEnd(game);
    EXPECT_EQ(game.ExitCode(), 1) << game.Stderr();
    EXPECT_NE(game.Stderr().find("The connection to the display was lost"), std::string::npos) << game.Stderr();
    EXPECT_NE(game.Log().find("The connection to the display was lost: the settings were saved, and the program ends with this log."),
              std::string::npos)
        << game.Log();
    EXPECT_NE(game.Store().find(kSessionValue), std::string::npos) << game.Store();
}

INSTANTIATE_TEST_SUITE_P(Ways, DisplayLost, ::testing::ValuesIn(kLosses),
                         [](const ::testing::TestParamInfo<LOSS_ROW>& info) { return std::string(info.param.szName); });

// Destroyed by another program, the console comes back with the next ` in the game, made as "-console" made
// it, and runs lines again; the game runs on meanwhile, and its log tells what happened. The toolkit has
// nothing to complain of: the console's end is an ordinary one.
TEST_F(GoneFromOutside, ADestroyedConsoleComesBackWithTheBackquote) {
    Game game(m_Display->Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    const Window w = Reach(game, PLACE_ENUM::MENU);
    ASSERT_NE(w, 0u);
    m_Screen->Destroy(m_Console);
    ASSERT_TRUE(Until([&] { return m_Screen->FindFramed("Console") == 0; }, seconds(60), {}, 200)) << "the console stayed";
    ASSERT_TRUE(ConsoleBack(game, w)) << "no console came back\n" << game.Stderr();
    TypeInConsole("desired_fps 50");
    TypeInConsole("savesettings");
    EXPECT_TRUE(Until([&] { return game.Store().find("\"desired_fps\"=dword:00000032") != std::string::npos; }, seconds(60)))
        << "the new console did not run the lines";
    kill(game.Pid(), SIGTERM);
    WaitForEnd(game);
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_TRUE(InOrder(game.Log(), {"The console window was destroyed by another program: a new one was made.",
                                     "\\> desired_fps 50", "~ Program Shutdown ~"}))
        << game.Log();
    EXPECT_EQ(vxtest::ToolkitComplaints(game.Stderr()), "");
}

// Destroyed by another program right after a key press, a click or a move of the pointer in it, the console
// takes with it what the toolkit asks of the server about that input (the time of the last press, written
// on the window the moment the press comes), and the server answers those requests with an error about a
// window that no longer exists, a while later. Round after round the game runs on, the backquote gives a
// new console, and standard error says once that a request did nothing, and nothing more.
TEST_F(GoneFromOutside, AConsoleDestroyedRightAfterInputInItLeavesTheGameRunning) {
    Game game(m_Display->Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    const Window w = Reach(game, PLACE_ENUM::MENU);
    ASSERT_NE(w, 0u);
    const char* aInputs[] = {"a key press", "a click", "a move of the pointer"};
    for (int nRound = 0; nRound < 6; ++nRound) {
        const int nInput = nRound % 3;
        SCOPED_TRACE(std::string("round ") + std::to_string(nRound) + ", " + aInputs[nInput]);
        m_Screen->Focus(m_Console);
        ASSERT_TRUE(Until([&] { return m_Screen->HasKeys(m_Console); }, seconds(30), {}, 20));
        const RECT_AREA area = m_Screen->Area(m_Console);
        m_Screen->Move(area.x - 10, area.y + area.h / 2);  // from outside the console
        m_Screen->Sync();
        Pause(200);
        switch (nInput) {
            case 0:
                m_Screen->Key(XK_x, true);
                m_Screen->Key(XK_x, false);
                break;
            case 1:
                m_Screen->Move(area.x + area.w / 2, area.y + area.h - 10);  // on the input line
                m_Screen->Button(true);
                m_Screen->Button(false);
                break;
            default: m_Screen->Move(area.x + area.w / 2, area.y + area.h / 2); break;
        }
        m_Screen->Destroy(m_Console);
        ASSERT_TRUE(Until([&] { return m_Screen->FindFramed("Console") == 0 || !game.Running(); }, seconds(60), {}, 100));
        ASSERT_TRUE(ConsoleBack(game, w)) << "no console came back\n" << game.Stderr();
    }
    EXPECT_NE(game.Stderr().find("which no longer exists; it did nothing."), std::string::npos) << game.Stderr();
    EXPECT_EQ(vxtest::ToolkitComplaints(game.Stderr()), "");
}

// Under a window manager the start-up with a console waits for the windows' frames. A stop request that
// comes meanwhile (it becomes the main window's close) is left for the main loop: the start-up runs to its
// end with both windows, and the close then ends the program in order.
TEST_F(GoneFromOutside, ACloseWhileTheStartUpWaitsForFramesEndsTheProgramAfterIt) {
    WindowManager wm(m_Display->Name());
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";
    Game game(m_Display->Name(), {"-na", "-console"});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(Until([&] { return vxtest::CatchesStopRequest(game.Pid()) || !game.Running(); }, seconds(60), {}, 10));
    ASSERT_TRUE(game.Running()) << game.Stderr();
    kill(game.Pid(), SIGTERM);
    WaitForEnd(game);
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    EXPECT_TRUE(InOrder(game.Log(), {"General initializing done.", "~ Logic Processing ~", "WM_QUIT Posted.",
                                     "Logic processing done.", "~ Program Shutdown ~"}))
        << game.Log();
    EXPECT_FALSE(game.Store().empty());
}

}  // namespace
