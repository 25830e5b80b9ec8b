// The real program on a virtual display of its own: the game started with its own settings and data
// folders, and the display as another program sees it (windows found by title, their pixels read, keys and
// clicks fed through XTest). Where the game is is read from the screen (the front end's golden title and
// purple sky, the first level's sky, the end page's dark blue), waited for with generous limits; what the
// character does is read from the game's control trace, whatever the frame rate.
#ifndef REAL_GAME_H
#define REAL_GAME_H

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/crash_traces.h"
#include "tests/common/test_util.h"
#include "tests/common/window_manager.h"

extern char** environ;

namespace realtest {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

inline void Pause(int nMs) { std::this_thread::sleep_for(milliseconds(nMs)); }

// One line of the game's control trace (SOMNARA_TRACE in its environment): a control tick whose game state,
// character action (CHARACTER_*) or sign of vertical speed changed.
struct TRACE_LINE {
    unsigned long long nTick = 0;
    int nState = 0;
    int nAction = 0;
    int nMotion = 0;  // the sign of her vertical speed as the control sets it: 1 rising, -1 falling, 0 level
};

// The game program, started beside this test program with its own folders; stopped at the end if it is
// still running. With bTrace it writes its control trace on its standard error.
class Game {
public:
    Game(const std::string& sDisplay, const std::vector<std::string>& aArgs, bool bTrace = false) {
        for (const char* sz : {"config", "data", "runtime"}) std::filesystem::create_directories(m_Dir.File(sz));
        std::filesystem::permissions(m_Dir.File("runtime"), std::filesystem::perms::owner_all);
        std::vector<std::string> aEnv = {"XDG_CONFIG_HOME=" + m_Dir.File("config"), "XDG_DATA_HOME=" + m_Dir.File("data"),
                                         "XDG_RUNTIME_DIR=" + m_Dir.File("runtime"), "DISPLAY=" + sDisplay};
        // The leak check at exit of a sanitizer build needs the setting the test programs carry themselves.
        std::string sAsan = "ASAN_OPTIONS=intercept_tls_get_addr=0";
        for (char** pp = environ; *pp; ++pp) {
            const std::string s = *pp;
            if (s.rfind("XDG_", 0) == 0 || s.rfind("DISPLAY=", 0) == 0 || s.rfind("XAUTHORITY=", 0) == 0) continue;
            if (s.rfind("ASAN_OPTIONS=", 0) == 0) sAsan = s + ":intercept_tls_get_addr=0";
            else aEnv.push_back(s);
        }
        aEnv.push_back(sAsan);
        if (bTrace) aEnv.push_back("SOMNARA_TRACE=1");
        char szSelf[PATH_MAX] = {};
        if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0) return;
        std::string sProgram = (std::filesystem::path(szSelf).parent_path() / "somnara_demo.x86_64").string();
        std::vector<std::string> aArgv = {sProgram};
        aArgv.insert(aArgv.end(), aArgs.begin(), aArgs.end());
        std::vector<char*> aArgPtrs, aEnvPtrs;
        for (std::string& s : aArgv) aArgPtrs.push_back(s.data());
        for (std::string& s : aEnv) aEnvPtrs.push_back(s.data());
        aArgPtrs.push_back(nullptr);
        aEnvPtrs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_Dir.File("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_Pid, sProgram.c_str(), &actions, nullptr, aArgPtrs.data(), aEnvPtrs.data()) != 0) m_Pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Game() {
        if (m_Pid && !m_bEnded) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool Started() const { return m_Pid != 0; }
    bool Running() {
        if (!m_Pid || m_bEnded) return false;
        int nStatus = 0;
        if (waitpid(m_Pid, &nStatus, WNOHANG) != m_Pid) return true;
        m_bEnded = true;
        m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
        // A crash ends the game with code 0 too: its dump or report tells it from a clean end.
        const std::string sCrash = m_Traces.Left();
        EXPECT_EQ(sCrash, "") << Stderr();
        return false;
    }
    int ExitCode() const { return m_nExit; }
    pid_t Pid() const { return m_Pid; }
    // The settings store the game saved (empty before its first save), and its file.
    std::string Store() const { return vxtest::ReadFileBytes(StorePath()); }
    std::string StorePath() const { return m_Dir.File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg"; }
    std::string Log() const { return vxtest::ReadFileBytes(m_Dir.File("data") + "/Tessivar/somnara_demo/console.log"); }
    std::string Stderr() const { return vxtest::ReadFileBytes(m_Dir.File("stderr.txt")); }
    // The control trace written so far.
    std::vector<TRACE_LINE> Trace() const {
        std::vector<TRACE_LINE> aLines;
        const std::string sErr = Stderr();
        for (size_t nAt = sErr.find("trace: "); nAt != std::string::npos; nAt = sErr.find("trace: ", nAt + 1)) {
            TRACE_LINE t;
            char szMotion[16] = {};
            if (std::sscanf(sErr.c_str() + nAt, "trace: tick %llu state %d action %d %15s", &t.nTick, &t.nState, &t.nAction,
                            szMotion) != 4)
                continue;
            t.nMotion = std::string(szMotion) == "rising" ? 1 : (std::string(szMotion) == "falling" ? -1 : 0);
            aLines.push_back(t);
        }
        return aLines;
    }

private:
    vxtest::TempDir m_Dir;
    vxtest::CrashTraces m_Traces{m_Dir.File("data")};
    pid_t m_Pid = 0;
    bool m_bEnded = false;
    int m_nExit = -1;
};

struct RECT_AREA {
    int x = 0, y = 0, w = 0, h = 0;
};

// The display: finds top-level windows by title, reads their pixels, and feeds keys and clicks through
// XTest as a keyboard and a mouse would.
class ScreenView {
public:
    explicit ScreenView(const std::string& sName) : m_pDisplay(sName.empty() ? nullptr : XOpenDisplay(sName.c_str())) {
        // A window that went away between a look and a read is no reason to end the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~ScreenView() {
        if (m_pDisplay) XCloseDisplay(m_pDisplay);
    }
    ScreenView(const ScreenView&) = delete;
    ScreenView& operator=(const ScreenView&) = delete;

    bool Open() const {
        int nEvent = 0, nError = 0, nMajor = 0, nMinor = 0;
        return m_pDisplay && XTestQueryExtension(m_pDisplay, &nEvent, &nError, &nMajor, &nMinor);
    }
    // The first mapped top-level window with this title.
    Window Find(const char* szTitle) const {
        Window root = 0, parent = 0, *pChildren = nullptr;
        unsigned int nCount = 0;
        Window found = 0;
        if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &nCount)) return 0;
        for (unsigned int i = 0; i < nCount && !found; ++i) {
            XWindowAttributes a;
            char* szName = nullptr;
            if (XGetWindowAttributes(m_pDisplay, pChildren[i], &a) && a.map_state == IsViewable &&
                XFetchName(m_pDisplay, pChildren[i], &szName) && szName) {
                if (std::string(szName) == szTitle) found = pChildren[i];
            }
            if (szName) XFree(szName);
        }
        if (pChildren) XFree(pChildren);
        return found;
    }
    // The first viewable window with this title anywhere below the root window: under a window manager
    // the program's windows are children of the frames it makes.
    Window FindFramed(const char* szTitle) const { return FindFramedBelow(DefaultRootWindow(m_pDisplay), szTitle); }
    Window Root() const { return DefaultRootWindow(m_pDisplay); }
    // Where a window lies on the screen.
    RECT_AREA Area(Window w) const {
        RECT_AREA r;
        XWindowAttributes a;
        Window child = 0;
        if (!w || !XGetWindowAttributes(m_pDisplay, w, &a)) return r;
        XTranslateCoordinates(m_pDisplay, w, DefaultRootWindow(m_pDisplay), 0, 0, &r.x, &r.y, &child);
        r.w = a.width;
        r.h = a.height;
        return r;
    }
    // The share (0..1) of a part of the window, given in the game's 1024 x 768 page, whose pixels pass the
    // test; pixels covered by the other window are left out.
    double Share(Window w, RECT_AREA page, const std::function<bool(int, int, int)>& pass, Window other = 0) const {
        const RECT_AREA area = Area(w);
        if (area.w <= 0 || area.h <= 0) return 0.0;
        const RECT_AREA cover = other ? Area(other) : RECT_AREA();
        XImage* pImage = XGetImage(m_pDisplay, w, 0, 0, area.w, area.h, AllPlanes, ZPixmap);
        if (!pImage) return 0.0;
        const int x0 = page.x * area.w / 1024, x1 = (page.x + page.w) * area.w / 1024;
        const int y0 = page.y * area.h / 768, y1 = (page.y + page.h) * area.h / 768;
        int nPass = 0, nSeen = 0;
        for (int y = y0; y < y1; y += 3) {
            for (int x = x0; x < x1; x += 3) {
                const int sx = area.x + x, sy = area.y + y;
                if (other && sx >= cover.x && sx < cover.x + cover.w && sy >= cover.y && sy < cover.y + cover.h) continue;
                const unsigned long p = XGetPixel(pImage, x, y);
                ++nSeen;
                if (pass(static_cast<int>((p & pImage->red_mask) >> 16), static_cast<int>((p & pImage->green_mask) >> 8),
                         static_cast<int>(p & pImage->blue_mask)))
                    ++nPass;
            }
        }
        XDestroyImage(pImage);
        return nSeen ? static_cast<double>(nPass) / nSeen : 0.0;
    }
    // A left click at a point of the game's 1024 x 768 page.
    void Click(Window w, int x, int y) {
        const RECT_AREA area = Area(w);
        // Moved there from beside the point, so that every click comes with a move: a game that dropped the
        // move of an earlier click at the same point (a frame that cleared its events) learns where it is.
        XTestFakeMotionEvent(m_pDisplay, -1, area.x + x * area.w / 1024 + 4, area.y + y * area.h / 768 + 4, CurrentTime);
        XFlush(m_pDisplay);
        Pause(50);
        XTestFakeMotionEvent(m_pDisplay, -1, area.x + x * area.w / 1024, area.y + y * area.h / 768, CurrentTime);
        XFlush(m_pDisplay);
        Pause(100);
        XTestFakeButtonEvent(m_pDisplay, 1, True, CurrentTime);
        XFlush(m_pDisplay);
        Pause(100);
        XTestFakeButtonEvent(m_pDisplay, 1, False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // The pointer moved to a point of the screen, and the left button pressed or released where it is.
    void Move(int x, int y) {
        XTestFakeMotionEvent(m_pDisplay, -1, x, y, CurrentTime);
        XFlush(m_pDisplay);
    }
    void Button(bool bDown) {
        XTestFakeButtonEvent(m_pDisplay, 1, bDown ? True : False, CurrentTime);
        XFlush(m_pDisplay);
    }
    void Key(KeySym sym, bool bDown) {
        XTestFakeKeyEvent(m_pDisplay, XKeysymToKeycode(m_pDisplay, sym), bDown ? True : False, CurrentTime);
        XFlush(m_pDisplay);
    }
    // Waits until the server has taken every key and click sent so far.
    void Sync() { XSync(m_pDisplay, False); }
    void Tap(KeySym sym, int nHoldMs = 150) {
        Key(sym, true);
        Pause(nHoldMs);
        Key(sym, false);
        Pause(100);
    }
    // Types a console line (letters, digits, space and underscore) and Enter.
    void Type(const std::string& sText) {
        for (char c : sText) {
            if (c == '_') {
                Key(XK_Shift_L, true);
                Tap(XK_minus, 40);
                Key(XK_Shift_L, false);
            } else if (c == ' ') {
                Tap(XK_space, 40);
            } else {
                const char sz[2] = {c, '\0'};
                Tap(XStringToKeysym(sz), 40);
            }
        }
        Tap(XK_Return, 40);
    }
    // The window takes the keyboard, as a player's click on it would give it (no window manager does).
    void Focus(Window w) {
        XSetInputFocus(m_pDisplay, w, RevertToPointerRoot, CurrentTime);
        XFlush(m_pDisplay);
    }
    // Whether the keys go to this window: the input focus is on it or on a window inside it.
    bool HasKeys(Window w) const { return vxtest::FocusWithin(m_pDisplay, w); }
    // Another client's end of a window: destroyed (a window manager's force-close), or its client's
    // connection closed (xkill).
    void Destroy(Window w) {
        XDestroyWindow(m_pDisplay, w);
        XSync(m_pDisplay, False);
    }
    void KillClient(Window w) {
        XKillClient(m_pDisplay, w);
        XSync(m_pDisplay, False);
    }
    // Keeps the server's key repeat on, whatever an earlier test set.
    void KeyRepeatOn() {
        XAutoRepeatOn(m_pDisplay);
        XFlush(m_pDisplay);
    }

private:
    Window FindFramedBelow(Window nFrom, const char* szTitle) const {
        Window root = 0, parent = 0, *pChildren = nullptr;
        unsigned int nCount = 0;
        Window found = 0;
        if (!XQueryTree(m_pDisplay, nFrom, &root, &parent, &pChildren, &nCount)) return 0;
        for (unsigned int i = 0; i < nCount && !found; ++i) {
            XWindowAttributes a;
            char* szName = nullptr;
            if (!XGetWindowAttributes(m_pDisplay, pChildren[i], &a) || a.map_state != IsViewable) continue;
            if (XFetchName(m_pDisplay, pChildren[i], &szName) && szName && std::string(szName) == szTitle) found = pChildren[i];
            if (szName) XFree(szName);
            if (!found) found = FindFramedBelow(pChildren[i], szTitle);
        }
        if (pChildren) XFree(pChildren);
        return found;
    }

    Display* m_pDisplay;
};

// Polls until the condition holds or the limit passes; on every try runs the step first (a click that
// a page fade may have swallowed is simply given again).
inline bool Until(const std::function<bool()>& done, seconds limit, const std::function<void()>& step = {}, int nEveryMs = 1000) {
    const auto tEnd = Clock::now() + limit;
    while (Clock::now() < tEnd) {
        if (step) step();
        if (done()) return true;
        Pause(nEveryMs);
    }
    return done();
}

// A window manager on the display: openbox, there once it has announced itself.
class WindowManager {
public:
    explicit WindowManager(const std::string& sDisplay) {
        std::vector<std::string> aEnv = {"DISPLAY=" + sDisplay};
        for (char** pp = environ; *pp; ++pp)
            if (std::string(*pp).rfind("DISPLAY=", 0) != 0) aEnv.push_back(*pp);
        std::vector<char*> aEnvPtrs;
        for (std::string& e : aEnv) aEnvPtrs.push_back(e.data());
        aEnvPtrs.push_back(nullptr);
        std::string sName = "openbox";
        char* aArgv[] = {sName.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_Pid, "openbox", &actions, nullptr, aArgv, aEnvPtrs.data()) != 0) m_Pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        Display* pDisplay = m_Pid ? XOpenDisplay(sDisplay.c_str()) : nullptr;
        if (pDisplay) {
            m_bReady = Until([&] { return vxtest::HasWindowManager(pDisplay); }, seconds(60), {}, 50);
            XCloseDisplay(pDisplay);
        }
    }
    ~WindowManager() {
        if (!m_Pid) return;
        kill(m_Pid, SIGTERM);
        waitpid(m_Pid, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Ready() const { return m_bReady; }

private:
    pid_t m_Pid = 0;
    bool m_bReady = false;
};

constexpr RECT_AREA kWholePage = {0, 0, 1024, 768};
constexpr RECT_AREA kTitle = {250, 190, 530, 130};    // "Somnara" in gold on the main page
constexpr RECT_AREA kSky = {20, 20, 580, 230};         // the upper left of the first level's view
constexpr RECT_AREA kCreditsWord = {460, 385, 170, 50};  // "Credits" in white on the closing page
constexpr RECT_AREA kQuitButton = {700, 490, 210, 115};  // the main page's Quit button with its gold frame
constexpr int kPlayX = 300, kPlayY = 548;              // inside both Play (main page) and New Game (play menu)
constexpr int kQuitX = 806, kQuitY = 548;

inline bool Gold(int r, int g, int b) { return r > 170 && g > 130 && b < 110; }
inline bool Sky(int r, int g, int b) { return b > 170 && g > 110 && b > r + 40; }
// The end page's fade colour (0.004, 0.033, 0.103).
// The front end's purple sky (every page but the splash).
inline bool FrontEndPurple(int r, int g, int b) { return b > 60 && b > r + 20 && r > 25 && g < b; }
inline bool White(int r, int g, int b) { return r > 190 && g > 190 && b > 150; }
inline bool EndPageBlue(int r, int g, int b) { return std::abs(r - 1) <= 10 && std::abs(g - 8) <= 10 && std::abs(b - 26) <= 10; }

constexpr const char* kMainTitle = "Somnara (Demo)";

// The real program with its console under openbox on a 1024 x 768 display of its own.
class GameAndConsoleUnderWm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_Display.Name().empty()) << "the virtual display did not start";
        ASSERT_TRUE(m_Screen.Open()) << "no display with the XTest extension";
        ASSERT_TRUE(m_Wm.Ready()) << "openbox did not start";
    }
    // Finds the game's main window and its console once they are framed; true with both.
    bool FindWindows(Game& game) {
        Until([&] { return (m_Main = m_Screen.FindFramed(kMainTitle)) != 0 || !game.Running(); }, seconds(120), {}, 250);
        Until([&] { return (m_Console = m_Screen.FindFramed("Console")) != 0 || !game.Running(); }, seconds(60), {}, 250);
        return m_Main && m_Console;
    }
    vxtest::VirtualDisplay m_Display{"1024x768x24"};
    ScreenView m_Screen{m_Display.Name()};
    WindowManager m_Wm{m_Display.Name()};
    Window m_Main = 0;
    Window m_Console = 0;
};

}  // namespace realtest

#endif
