// Fatal signals sent to the running game at random moments: every round must end the game quickly with
// "dump.dmp", "console.log", the session's settings, the report and the bug dialog, whatever the signal
// interrupted (a draw call in the GL driver, the window system, the sound library), also when a second,
// different fatal signal follows while the crash path runs. A few rounds run in the suite; the long run
// (tools/crash_rounds.sh) runs the disabled test below with CRASH_ROUNDS rounds and prints the figures.
#include <gtest/gtest.h>
// After the test framework: Xlib defines short macro names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/crash_traces.h"
#include "tests/common/test_util.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kMainTitle = "Somnara (Demo)";
const char* const kDialogTitle = "Ostrovel - Somnara - Win32 Exception";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The game beside this program, or the one CRASH_ROUNDS_GAME names (the long run may take a release build).
std::string GameProgram() {
    if (const char* sz = getenv("CRASH_ROUNDS_GAME")) return sz;
    char szSelf[PATH_MAX] = {};
    if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0) return "";
    return (std::filesystem::path(szSelf).parent_path() / "somnara_demo.x86_64").string();
}

// The top-level windows of the display with their title and process.
struct TOP_WINDOW_TYPE {
    Window id;
    std::string sTitle;
    long nPid;
};

std::vector<TOP_WINDOW_TYPE> TopWindows(Display* pDisplay) {
    std::vector<TOP_WINDOW_TYPE> a;
    Window root = 0, parent = 0;
    Window* pChildren = nullptr;
    unsigned nChildren = 0;
    if (!XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &nChildren)) return a;
    const Atom atomPid = XInternAtom(pDisplay, "_NET_WM_PID", False);
    for (unsigned i = 0; i < nChildren; ++i) {
        TOP_WINDOW_TYPE w = {pChildren[i], "", 0};
        char* szName = nullptr;
        if (XFetchName(pDisplay, w.id, &szName) && szName) {
            w.sTitle = szName;
            XFree(szName);
        }
        Atom type = 0;
        int nFormat = 0;
        unsigned long nItems = 0, nAfter = 0;
        unsigned char* pData = nullptr;
        if (XGetWindowProperty(pDisplay, w.id, atomPid, 0, 1, False, XA_CARDINAL, &type, &nFormat, &nItems, &nAfter,
                               &pData) == Success &&
            pData) {
            if (nItems == 1 && nFormat == 32) w.nPid = static_cast<long>(*reinterpret_cast<unsigned long*>(pData));
            XFree(pData);
        }
        a.push_back(w);
    }
    if (pChildren) XFree(pChildren);
    return a;
}

std::string CmdLine(long nPid) {
    std::string s = vxtest::ReadFileBytes("/proc/" + std::to_string(nPid) + "/cmdline");
    for (char& c : s)
        if (c == '\0') c = ' ';
    return s;
}

// The window with the title whose process's command line holds the text (empty: any); 0 when none.
TOP_WINDOW_TYPE FindWindow(Display* pDisplay, const char* szTitle, long nPid, const std::string& sCmdPart) {
    for (const TOP_WINDOW_TYPE& w : TopWindows(pDisplay)) {
        if (w.sTitle != szTitle) continue;
        if (nPid && w.nPid != nPid) continue;
        if (!sCmdPart.empty() && (w.nPid <= 0 || CmdLine(w.nPid).find(sCmdPart) == std::string::npos)) continue;
        return w;
    }
    return {0, "", 0};
}

// Asks the window to close, as its close box would.
void CloseWindow(Display* pDisplay, Window id) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(pDisplay, id, False, NoEventMask, &event);
    XFlush(pDisplay);
}

uint32_t Get32(const std::string& s, size_t n) {
    uint32_t v = 0;
    if (n + 4 <= s.size()) memcpy(&v, s.data() + n, 4);
    return v;
}
uint64_t Get64(const std::string& s, size_t n) {
    uint64_t v = 0;
    if (n + 8 <= s.size()) memcpy(&v, s.data() + n, 8);
    return v;
}

// The file name of the module the dump's exception address lies in; outside every file mapping: the
// code the GL driver compiled for its shaders lives in anonymous memory.
std::string FaultModule(const std::string& sDump) {
    const uint32_t nStreams = Get32(sDump, 8), nDir = Get32(sDump, 12);
    uint64_t nAddress = 0;
    uint32_t nModules = 0;
    for (uint32_t i = 0; i < nStreams; ++i) {
        const uint32_t nType = Get32(sDump, nDir + 12 * i), nRva = Get32(sDump, nDir + 12 * i + 8);
        if (nType == 6) nAddress = Get64(sDump, nRva + 24);
        if (nType == 4) nModules = nRva;
    }
    const uint32_t nCount = Get32(sDump, nModules);
    for (uint32_t i = 0; i < nCount; ++i) {
        const size_t nEntry = nModules + 4 + 108 * static_cast<size_t>(i);
        const uint64_t nBase = Get64(sDump, nEntry);
        const uint32_t nSize = Get32(sDump, nEntry + 8);
        if (nAddress < nBase || nAddress >= nBase + nSize) continue;
        const uint32_t nName = Get32(sDump, nEntry + 20);
        const uint32_t nBytes = Get32(sDump, nName);
        std::string sName;
        for (uint32_t k = 0; k + 1 < nBytes && nName + 4 + k < sDump.size(); k += 2) sName += sDump[nName + 4 + k];
        return std::filesystem::path(sName).filename().string();
    }
    return "anonymous memory (compiled shader code)";
}

// Settings with their keys but no values: only a save of the session (the crash path's) writes the user
// values, so the store tells whether it came.
const char* const kKeysOnlyStore =
    "Settings Store Version 1.00\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessivar\\SOMDemo\\Program]\n\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tessivar\\SOMDemo\\User]\n";
const char* const kSessionValue = "\"audio_musicvolume\"=";

struct ROUND_TYPE {
    int nSignal = 0;
    int nDelayMs = 0;
    int nSecond = 0;  // a second signal sent nSecondMs after the first (0: none)
    int nSecondMs = 0;
    bool bStarted = false;     // the main window came up
    bool bEnded = false;       // the game ended after the signal
    int nExit = -1;
    double fEndSeconds = -1;   // signal to the end of the game
    double fDialogSeconds = -1;  // signal to the bug dialog on the display
    bool bDump = false, bLog = false, bReport = false;
    bool bSettings = false;      // the session's settings were saved
    bool bSettingsSaid = false;  // else the game said on standard error that they were lost
    bool bDialogClosed = false;  // the dialog process ended and took its report file with it
    std::string sModule;         // where the signal hit, from the dump
    std::string sWhy;            // the first thing that went wrong
};

// One round with its own folders. Generous limits: a round only fails on what it waits for not coming.
ROUND_TYPE RunRound(Display* pDisplay, int nSignal, int nDelayMs, int nSecond = 0, int nSecondMs = 0) {
    ROUND_TYPE r;
    r.nSignal = nSignal;
    r.nDelayMs = nDelayMs;
    r.nSecond = nSecond;
    r.nSecondMs = nSecondMs;
    vxtest::TempDir dir;
    for (const char* sz : {"config", "data", "runtime"}) std::filesystem::create_directories(dir.File(sz));
    const std::string sStore = dir.File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg";
    std::filesystem::create_directories(dir.File("config") + "/vxc10");
    if (!vxtest::WriteFileBytes(sStore, kKeysOnlyStore)) {
        r.sWhy = "the settings could not be planted";
        return r;
    }
    std::filesystem::permissions(dir.File("runtime"), std::filesystem::perms::owner_all);
    // The game gets this program's environment with its own folders, and the sanitizer setting the test
    // programs carry themselves (tests/common/keep_libraries.cpp) so that its leak check cannot trip.
    const vxtest::ScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
    const vxtest::ScopedEnv data("XDG_DATA_HOME", dir.File("data"));
    const vxtest::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.File("runtime"));
    const char* szAsan = getenv("ASAN_OPTIONS");
    const vxtest::ScopedEnv asan("ASAN_OPTIONS", std::string(szAsan ? szAsan : "") + (szAsan ? ":" : "") + "intercept_tls_get_addr=0");
    std::string sProgram = GameProgram();
    std::string sArg = "-na";
    char* aArgs[] = {sProgram.data(), sArg.data(), nullptr};
    // Its standard error tells settings it could not save; the rest is judged by files and windows.
    const vxtest::CrashTraces traces(dir.File("data"));
    const std::string sErr = dir.File("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, sProgram.c_str(), &actions, nullptr, aArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) {
        r.sWhy = "the game could not be started";
        return r;
    }
    const std::string sUser = dir.File("data") + "/Tessivar/somnara_demo/";
    const std::string sPending = sUser + "bug.log.pending";
    int nStatus = 0;
    auto finish = [&](const std::string& sWhy) {
        if (r.sWhy.empty()) r.sWhy = sWhy;
        if (!r.bEnded) {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
        }
        return r;
    };

    // The main window of this game, then a random while of play.
    const auto tStart = Clock::now();
    while (!FindWindow(pDisplay, kMainTitle, pid, "").id) {
        if (waitpid(pid, &nStatus, WNOHANG) == pid) {
            r.bEnded = true;
            const std::string sCrash = traces.Left();
            return finish("the game ended before its window came up" + (sCrash.empty() ? "" : "; " + sCrash));
        }
        if (Clock::now() - tStart > std::chrono::seconds(120)) return finish("no main window within 120 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.bStarted = true;
    // Focused, as the person playing would have it: an active game draws frame after frame (without a
    // window manager nobody else gives the focus).
    const TOP_WINDOW_TYPE main = FindWindow(pDisplay, kMainTitle, pid, "");
    XWindowAttributes attributes = {};
    while (!XGetWindowAttributes(pDisplay, main.id, &attributes) || attributes.map_state != IsViewable) {
        if (Clock::now() - tStart > std::chrono::seconds(120)) return finish("the main window was not shown within 120 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XSetInputFocus(pDisplay, main.id, RevertToParent, CurrentTime);
    XSync(pDisplay, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
    // The dump and report after the signal must be the signal's: a game that crashed by itself before
    // (it exits with 0 as a clean end does) fails the round with its own report.
    if (const std::string sCrash = traces.Left(); !sCrash.empty()) return finish("before the signal, " + sCrash);
    if (vxtest::ReadFileBytes(sStore).find(kSessionValue) != std::string::npos)
        return finish("the session's settings were saved before the signal");

    const auto tSignal = Clock::now();
    kill(pid, nSignal);
    if (nSecond) {
        std::this_thread::sleep_for(std::chrono::milliseconds(nSecondMs));
        kill(pid, nSecond);
    }
    while (waitpid(pid, &nStatus, WNOHANG) != pid) {
        if (Clock::now() - tSignal > std::chrono::seconds(60)) return finish("the game still ran 60 s after the signal");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.bEnded = true;
    r.fEndSeconds = Seconds(Clock::now() - tSignal);
    r.nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -WTERMSIG(nStatus);

    TOP_WINDOW_TYPE dialog = {0, "", 0};
    while (!(dialog = FindWindow(pDisplay, kDialogTitle, 0, sPending)).id) {
        if (Clock::now() - tSignal > std::chrono::seconds(60)) return finish("no bug dialog within 60 s");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    r.fDialogSeconds = Seconds(Clock::now() - tSignal);
    const std::string sDump = vxtest::ReadFileBytes(sUser + "dump.dmp");
    r.bDump = sDump.size() > 32 && sDump.compare(0, 4, "MDMP") == 0;
    r.sModule = r.bDump ? FaultModule(sDump) : "";
    r.bLog = vxtest::ReadFileBytes(sUser + "console.log").find("~ Program Initialization ~") != std::string::npos;
    // A copy of the process saves them; one that cannot (a lock the signal's moment left held) is ended,
    // and the game says so.
    r.bSettings = vxtest::ReadFileBytes(sStore).find(kSessionValue) != std::string::npos;
    r.bSettingsSaid = vxtest::ReadFileBytes(sErr).find("The settings of this session could not be saved") != std::string::npos;
    const std::string sReport = vxtest::ReadFileBytes(sPending);
    r.bReport = sReport.rfind("1.00.1007 Demo - Win32/x86\r\n\r\nError: An uncaught Win32 exception has occured.", 0) == 0 &&
                sReport.find("#### DUMP ####\r\n\r\n[No dump attached]") == std::string::npos;

    // Closed as by its close box: the dialog's process ends and takes the report file with it.
    CloseWindow(pDisplay, dialog.id);
    const auto tClose = Clock::now();
    while (kill(static_cast<pid_t>(dialog.nPid), 0) == 0 || std::filesystem::exists(sPending)) {
        if (Clock::now() - tClose > std::chrono::seconds(60)) {
            kill(static_cast<pid_t>(dialog.nPid), SIGKILL);
            return finish("the dialog did not close within 60 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.bDialogClosed = !std::filesystem::exists(sUser + "bug.log");
    if (!r.bDump) r.sWhy = "no dump";
    else if (!r.bLog) r.sWhy = "no console.log";
    else if (!r.bSettings && !r.bSettingsSaid) r.sWhy = "the session's settings were neither saved nor said lost";
    else if (!r.bReport) r.sWhy = "no report with the dump";
    else if (r.nExit != 0) r.sWhy = "exit code " + std::to_string(r.nExit);
    else if (!r.bDialogClosed) r.sWhy = "bug.log written without Send";
    return r;
}

const int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// One connection to the display for all the rounds of this program (the display server may start afresh
// once its last connection closes, and takes no new one meanwhile); null without a display.
Display* TheDisplay() {
    static Display* s_pDisplay = [] {
        Display* p = XOpenDisplay(nullptr);
        // Windows of other programs come and go while they are looked at: such errors are no failure here.
        if (p) XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return p;
    }();
    return s_pDisplay;
}

// What follows each fatal signal in the rounds.
enum class AFTER_ENUM {
    NOTHING,
    SECOND_FATAL,  // another fatal signal 20 to 50 ms later, in turn
    STOP_REQUEST,  // SIGTERM or Ctrl+C (SIGINT), in turn, 50 to 500 ms later
};

// Runs the rounds (signals in turn, random delays, each followed as eAfter says) and prints one line per
// round and a summary.
void RunRounds(int nRounds, int nMaxDelayMs, AFTER_ENUM eAfter) {
    const bool bSecond = eAfter != AFTER_ENUM::NOTHING;
    Display* pDisplay = TheDisplay();
    ASSERT_NE(pDisplay, nullptr) << "no display";
    const unsigned nSeed = std::random_device()();
    std::mt19937 random(nSeed);
    std::uniform_int_distribution<int> delay(0, nMaxDelayMs);
    std::uniform_int_distribution<int> secondDelay(eAfter == AFTER_ENUM::STOP_REQUEST ? 50 : 20,
                                                   eAfter == AFTER_ENUM::STOP_REQUEST ? 500 : 50);
    printf("seed %u\n", nSeed);
    int nGood = 0, nWithin10 = 0, nSettings = 0;
    double fMaxEnd = 0, fMaxDialog = 0;
    std::map<std::string, int> aModules;
    for (int i = 0; i < nRounds; ++i) {
        const int nSignal = kSignals[i % 5];
        // Every other signal once in five rounds each.
        int nSecond = eAfter == AFTER_ENUM::SECOND_FATAL ? kSignals[(i % 5 + 1 + (i / 5) % 4) % 5] : 0;
        if (eAfter == AFTER_ENUM::STOP_REQUEST) nSecond = i % 2 == 0 ? SIGTERM : SIGINT;
        const int nDelayMs = delay(random);
        const ROUND_TYPE r = RunRound(pDisplay, nSignal, nDelayMs, nSecond, bSecond ? secondDelay(random) : 0);
        char szSecond[64] = "";
        if (nSecond) snprintf(szSecond, sizeof(szSecond), ", %s %2d ms later", sigabbrev_np(nSecond), r.nSecondMs);
        printf("round %2d %-4s after %4d ms%s: game ended in %.2f s (code %d), dialog after %.2f s, hit in %s%s%s%s\n",
               i + 1, sigabbrev_np(nSignal), r.nDelayMs, szSecond, r.fEndSeconds, r.nExit, r.fDialogSeconds,
               r.sModule.c_str(), r.bSettingsSaid ? ", settings lost (said)" : "", r.sWhy.empty() ? "" : " - FAILED: ",
               r.sWhy.c_str());
        fflush(stdout);
        EXPECT_EQ(r.sWhy, "") << "round " << i + 1 << " signal " << nSignal;
        if (!r.sWhy.empty()) continue;
        ++nGood;
        if (r.fDialogSeconds <= 10.0) ++nWithin10;
        if (r.bSettings) ++nSettings;
        fMaxEnd = std::max(fMaxEnd, r.fEndSeconds);
        fMaxDialog = std::max(fMaxDialog, r.fDialogSeconds);
        ++aModules[r.sModule];
    }
    printf("%d of %d rounds whole; %d with the dialog within 10 s; %d with the settings saved (the others said they "
           "were lost); longest to the game's end %.2f s, to the dialog %.2f s\n",
           nGood, nRounds, nWithin10, nSettings, fMaxEnd, fMaxDialog);
    printf("where the signals hit:");
    for (const auto& m : aModules) printf(" %s %d;", m.first.c_str(), m.second);
    printf("\n");
}

}  // namespace

// One round of each signal in the suite.
TEST(CrashRounds, EachFatalSignalInPlayEndsWithDumpReportAndDialog) { RunRounds(5, 3000, AFTER_ENUM::NOTHING); }

// A second, different fatal signal sent 20 ms after the first (a supervisor, a script, a person pressing
// "end" again) while the crash path runs: the path still writes everything and brings the dialog.
TEST(CrashRounds, ASecondSignalDuringTheCrashPathCutsNothingShort) {
    Display* pDisplay = TheDisplay();
    ASSERT_NE(pDisplay, nullptr) << "no display";
    const int aPairs[][2] = {{SIGSEGV, SIGBUS}, {SIGABRT, SIGILL}};
    for (const auto& pair : aPairs) {
        const ROUND_TYPE r = RunRound(pDisplay, pair[0], 1000, pair[1], 20);
        EXPECT_EQ(r.sWhy, "") << sigabbrev_np(pair[0]) << " then " << sigabbrev_np(pair[1]) << " (game's end: "
                              << r.nExit << ")";
    }
}

// The long run: tools/crash_rounds.sh (CRASH_ROUNDS rounds, 50 when unset; with CRASH_ROUNDS_SECOND=1 each
// signal is followed by a second one, with CRASH_ROUNDS_STOP=1 by a stop request).
TEST(CrashRounds, DISABLED_Many) {
    const char* sz = getenv("CRASH_ROUNDS");
    const char* szSecond = getenv("CRASH_ROUNDS_SECOND");
    const char* szStop = getenv("CRASH_ROUNDS_STOP");
    const AFTER_ENUM eAfter = szStop && atoi(szStop) > 0       ? AFTER_ENUM::STOP_REQUEST
                              : szSecond && atoi(szSecond) > 0 ? AFTER_ENUM::SECOND_FATAL
                                                               : AFTER_ENUM::NOTHING;
    RunRounds(sz && atoi(sz) > 0 ? atoi(sz) : 50, 4000, eAfter);
}
