// The program's start-up and shut-down, run as a process under the virtual display, and its main loop
// and top-level handler run in-process against the fakes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/vxc_registry.h"
#include "platform/plat_registry.h"
#include "platform/plat_signal.h"
#include "core/vxc_window.h"
#include "engine/vx_init.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_crash.h"
#include "game/shell/shell_settings.h"
#include "game/play/play_frame.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_dialog.h"
#include "platform/plat_instance.h"
#include "platform/plat_message.h"
#include "platform/plat_file.h"
#include "platform/plat_saves.h"
#include "tests/common/child_process.h"
#include "tests/common/crash_traces.h"
#include "tests/game/game_fixture.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The game program beside this test program.
std::string GameProgram() {
    char szSelf[PATH_MAX] = {};
    if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0) return "";
    return (std::filesystem::path(szSelf).parent_path() / "somnara_demo.x86_64").string();
}

struct RUN_RESULT_TYPE {
    int nExit = -1;
    bool bExited = false;
    std::string sStderr;
    std::string sLog;
    std::string sCrash;  // what the crash path left, when it ran (see vxtest::CrashTraces)
};

// Generous limits for a slow machine under load; they only end a run that hangs.
constexpr auto kStartLimit = std::chrono::minutes(4);
constexpr auto kEndLimit = std::chrono::minutes(4);

// How a run ends. A stop request that comes before the main window exists waits for it
// (vxtest::CatchesStopRequest tells when the program takes one), so the start-up runs to its end, the main
// loop takes the close as its first message, and the program shuts down in order.
enum class STOP_ENUM {
    WHEN_READY,  // stopped by SIGTERM as soon as the program takes a stop request
    BY_ITSELF,   // left to end by itself (within the limits)
};

// Runs the program with its own settings and data folders and waits for its end.
class ProgramRun {
public:
    ProgramRun() {
        std::filesystem::create_directories(m_Dir.File("config"));
        std::filesystem::create_directories(m_Dir.File("data"));
        std::filesystem::create_directories(m_Dir.File("runtime"));
        std::filesystem::permissions(m_Dir.File("runtime"), std::filesystem::perms::owner_all);
    }
    // pDisplay, when given, is the display's whole environment in place of this program's (none at all when
    // empty): DISPLAY, XAUTHORITY, ...
    RUN_RESULT_TYPE Run(const std::vector<std::string>& aArgs, STOP_ENUM eStop = STOP_ENUM::WHEN_READY,
                        const std::vector<std::string>* pDisplay = nullptr) {
        std::vector<std::string> aAdd = {"XDG_CONFIG_HOME=" + (m_sConfig.empty() ? m_Dir.File("config") : m_sConfig),
                                         "XDG_DATA_HOME=" + m_Dir.File("data"), "XDG_RUNTIME_DIR=" + m_Dir.File("runtime")};
        if (pDisplay) aAdd.insert(aAdd.end(), pDisplay->begin(), pDisplay->end());
        vxtest::ChildEnvironment env = !pDisplay ? vxtest::ChildEnvironment({"XDG_"}, aAdd)
                                                 : vxtest::ChildEnvironment({"XDG_", "SDL_VIDEODRIVER=", "DISPLAY=",
                                                                             "WAYLAND_DISPLAY=", "XAUTHORITY="},
                                                                            aAdd);
        std::string sProgram = GameProgram();
        std::vector<std::string> aArgCopy = aArgs;
        std::vector<char*> aArgPtrs = {sProgram.data()};
        for (std::string& s : aArgCopy) aArgPtrs.push_back(s.data());
        aArgPtrs.push_back(nullptr);
        const std::string sErr = m_Dir.File("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        RUN_RESULT_TYPE result;
        const vxtest::CrashTraces traces(m_Dir.File("data"));
        const int nSpawn = posix_spawn(&pid, sProgram.c_str(), &actions, nullptr, aArgPtrs.data(), env.Get());
        posix_spawn_file_actions_destroy(&actions);
        if (nSpawn != 0) return result;

        auto tLimit = Clock::now() + kStartLimit;
        bool bSignalled = eStop == STOP_ENUM::BY_ITSELF;
        int nStatus = 0;
        for (;;) {
            if (waitpid(pid, &nStatus, WNOHANG) == pid) {
                result.bExited = true;
                break;
            }
            if (!bSignalled && vxtest::CatchesStopRequest(pid)) {
                kill(pid, SIGTERM);
                bSignalled = true;
                tLimit = Clock::now() + kEndLimit;
            }
            if (Clock::now() > tLimit) {
                ADD_FAILURE() << "the program did not " << (bSignalled ? "end" : "start") << " in time";
                kill(pid, SIGKILL);
                waitpid(pid, &nStatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (result.bExited && WIFEXITED(nStatus)) result.nExit = WEXITSTATUS(nStatus);
        result.sStderr = vxtest::ReadFileBytes(sErr);
        result.sLog = vxtest::ReadFileBytes(m_Dir.File("data") + "/Tessivar/somnara_demo/console.log");
        // A crashed program exits with 0 as well: only its dump or report tells.
        result.sCrash = traces.Left();
        if (!m_bCrashExpected) {
            EXPECT_EQ(result.sCrash, "") << result.sStderr;
        }
        return result;
    }
    std::string Store() const { return vxtest::ReadFileBytes(m_Dir.File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg"); }
    const vxtest::TempDir& Dir() const { return m_Dir; }
    // Settings in another folder.
    void SetConfig(const std::string& sPath) { m_sConfig = sPath; }
    // The runs end through the crash path on purpose (a fatal step): the test looks at sCrash itself.
    void ExpectCrash() { m_bCrashExpected = true; }

private:
    vxtest::TempDir m_Dir;
    std::string m_sConfig;
    bool m_bCrashExpected = false;
};

// The texts appear in this order.
void ExpectInOrder(const std::string& sLog, const std::vector<std::string>& aTexts) {
    size_t nPos = 0;
    for (const std::string& s : aTexts) {
        const size_t nFound = sLog.find(s, nPos);
        ASSERT_NE(nFound, std::string::npos) << "missing or out of order: " << s << "\n--- log:\n" << sLog;
        nPos = nFound + s.size();
    }
}

}  // namespace

TEST(ShellProgram, FirstAndSecondRunWithoutAudio) {
    ProgramRun run;
    RUN_RESULT_TYPE first = run.Run({"-na"});
    ASSERT_TRUE(first.bExited) << first.sStderr;
    EXPECT_EQ(first.nExit, 0) << first.sStderr;
    std::vector<std::string> aOrder;
    for (const char* sz : {"base_dir", "texture_dir", "profile_dir", "map_dir", "sound_dir", "gui_dir", "ls_dir", "game_dir"})
        aOrder.push_back(std::string("G_FindDirectories: Cannot write value for \"") + sz + "\"\r\n");
    for (const char* sz : {"Somnara (Demo) started on ", "Arguments: \"-na\"", "***This is the first program run***",
                           "Starting input initialization...", "Joypad count: 0", "Creating display...",
                           "Graphics adapter: ", "GL information", "- Extentions...",
                           // The switch could not be stored before the first run made the key, so the first
                           // run starts with the stored default: audio on.
                           "Loaded OpenAL32.DLL sucessfully.",
                           "General initializing done.", "~ Logic Processing ~", "WM_QUIT Posted.",
                           "Logic processing done.", "~ Program Shutdown ~"})
        aOrder.push_back(sz);
    ExpectInOrder(first.sLog, aOrder);
    EXPECT_EQ(first.sLog.find("Unable to start audio subsystem!"), std::string::npos);
    EXPECT_NE(run.Store().find("SOMDemo\\Program]"), std::string::npos);
    EXPECT_NE(run.Store().find("\"audio_enable\"=dword:00000001"), std::string::npos);
    // The directories the first check could not store are stored once the first run made the key.
    EXPECT_NE(run.Store().find("\"base_dir\"=text(260):"), std::string::npos) << run.Store();
    EXPECT_NE(run.Store().find("\"game_dir\"=text(260):"), std::string::npos) << run.Store();

    RUN_RESULT_TYPE second = run.Run({"-na"});
    EXPECT_EQ(second.nExit, 0) << second.sStderr;
    ExpectInOrder(second.sLog, {"***This is not the first program run***", "OpenAL32.DLL will not be loaded.",
                                "~ Program Shutdown ~"});
    EXPECT_EQ(second.sLog.find("Unable to start audio subsystem!"), std::string::npos);
    EXPECT_NE(run.Store().find("\"audio_enable\"=dword:00000000"), std::string::npos);
}

TEST(ShellProgram, WithAudioTheLibrariesAndDevicesAreLogged) {
    ProgramRun run;
    RUN_RESULT_TYPE result = run.Run({});
    EXPECT_EQ(result.nExit, 0) << result.sStderr;
    ExpectInOrder(result.sLog, {"Loaded OpenAL32.DLL sucessfully.", "Loaded ALUT.DLL sucessfully.", "Playback Devices: 1",
                                "0. OpenAL Soft"});
}

// Writes an X authority file with one cookie for any display: a server started with it refuses every client
// that does not bring the cookie.
void WriteCookieFile(const std::string& sPath) {
    auto counted = [](const std::string& s) { return std::string{static_cast<char>(s.size() >> 8), static_cast<char>(s.size() & 0xFF)} + s; };
    const std::string sWildFamily("\xFF\xFF", 2);
    ASSERT_TRUE(vxtest::WriteFileBytes(sPath, sWildFamily + counted("") + counted("") + counted("MIT-MAGIC-COOKIE-1") +
                                                  counted("0123456789abcdef")));
}

// A display name no X server serves here.
std::string UnservedDisplay() {
    for (int n = 250;; ++n) {
        const std::string sNumber = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + sNumber) && !std::filesystem::exists("/tmp/.X" + sNumber + "-lock"))
            return ":" + sNumber;
    }
}

// Without a display to show its windows on (none named, one no X server serves, one whose server refuses the
// connection) the program shows them nowhere else: with or without the console, the window it could not make
// and why are said on standard error and in its log, the start ends at once with exit code 1, and no dump is
// written (nothing crashed).
TEST(ShellProgram, WithoutADisplayItSaysWhyAndEnds) {
    vxtest::TempDir dir;
    WriteCookieFile(dir.File("cookie"));
    vxtest::VirtualDisplay refusing("640x480x24", {"-auth", dir.File("cookie")});
    ASSERT_FALSE(refusing.Name().empty()) << "the virtual display did not start";
    const std::string sUnserved = UnservedDisplay();
    struct Row {
        const char* szName;
        std::vector<std::string> aDisplay;
        std::string sWhy;
    };
    const Row aRows[] = {
        {"none named", {}, "no display is named (DISPLAY is not set)"},
        {"no server", {"DISPLAY=" + sUnserved},
         "the display \"" + sUnserved + "\" cannot be opened (no X server serves it, or it refused the connection)"},
        {"refused", {"DISPLAY=" + refusing.Name(), "XAUTHORITY=" + dir.File("no-cookie")},
         "the display \"" + refusing.Name() + "\" cannot be opened (no X server serves it, or it refused the connection)"},
    };
    for (const Row& row : aRows) {
        for (const bool bConsole : {false, true}) {
            SCOPED_TRACE(std::string(row.szName) + (bConsole ? ", with the console" : ""));
            ProgramRun run;
            const std::vector<std::string> aArgs = bConsole ? std::vector<std::string>{"-na", "-console"}
                                                            : std::vector<std::string>{"-na"};
            RUN_RESULT_TYPE result = run.Run(aArgs, STOP_ENUM::BY_ITSELF, &row.aDisplay);
            ASSERT_TRUE(result.bExited);
            EXPECT_EQ(result.nExit, SHELL_NO_DISPLAY_EXIT_CODE) << result.sStderr;
            const std::string sLine = std::string(bConsole ? "The program could not create the console window."
                                                           : "The program could not create the main application window.") +
                                      " No display can show it: " + row.sWhy + ".";
            EXPECT_NE(result.sStderr.find(sLine + "\n"), std::string::npos) << result.sStderr;
            ExpectInOrder(result.sLog, {"Arguments: \"" + aArgs[0] + (bConsole ? " -console" : "") + "\"", sLine + "\r\n"});
        }
    }
}

// In-process: the main loop and the top-level handler with the fakes.
class StartupTest : public gametest::GameFixture {
protected:
    // The game's control posts the quit request in its nth frame.
    void QuitInControlFrame(int n) {
        g_ProgramMode = PROGRAM_MODE_GAME;
        SetFakeMapLoaded(true);
        g_FakeGame.onControl = [n] {
            if (g_FakeGame.nControlFrames == n) G_LogicPostQuit();
        };
    }
    void TearDown() override {
        g_bMainActive = g_bConsoleActive = true;
        g_bBenchmarkRequest = false;
        GameFixture::TearDown();
    }
};

TEST_F(StartupTest, AQuitFromTheLogicEndsTheLoopWithoutWaiting) {
    QuitInControlFrame(2);
    G_MainLoop();
    EXPECT_EQ(g_FakeGame.nControlFrames, 2);  // the third turn's logic frame reports the quit
    EXPECT_EQ(LogText(), "Requested QUIT from game logic.\r\n");
}

// Without "-console" the console's flag stays set, so a main window that lost the activation keeps the
// turns running.
TEST_F(StartupTest, WithoutAConsoleAnInactiveMainWindowKeepsTheTurnsRunning) {
    g_bMainActive = false;
    QuitInControlFrame(3);
    G_MainLoop();
    EXPECT_EQ(g_FakeGame.nControlFrames, 3);
    EXPECT_EQ(LogText(), "Requested QUIT from game logic.\r\n");
}

namespace {
PLAT_LRESULT QuitOnUserProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    if (n == WM_USER) G_LogicPostQuit();
    return G_PlatDefWindowProc(h, n, w, l);
}
}  // namespace

// A quit the logic posts while a message is handled, with another message queued behind it, ends the loop in
// the message phase without a frame: the log says so as it does for a quit a frame sees.
TEST_F(StartupTest, AQuitPostedByAMessageIsLoggedAsTheFramesQuitIs) {
    g_bMainActive = false;
    g_bConsoleActive = false;
    const char* const szClass = "QuitOnUserTest";
    PLAT_WNDCLASS_TYPE wc = {0, QuitOnUserProc, szClass, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
    ASSERT_NE(G_PlatRegisterClass(&wc), 0);
    PLAT_HWND hWnd = G_PlatCreateWindow(0, szClass, "quit", 0, 0, 0, 50, 50, nullptr, 0, nullptr);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(G_PlatPostMessage(hWnd, WM_USER, 0, 0));
    ASSERT_TRUE(G_PlatPostMessage(hWnd, WM_USER + 1, 0, 0));
    G_MainLoop();
    EXPECT_EQ(g_FakeGame.nControlFrames + g_FakeGame.nWorldSteps, 0);
    EXPECT_EQ(LogText(), "Requested QUIT from game logic.\r\n");
    G_PlatDestroyWindow(hWnd);
    G_PlatUnregisterClass(szClass);
    PLAT_MSG_TYPE msg;
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST_F(StartupTest, ABenchmarkPrintsOnceAfterTheNextTurn) {
    QuitInControlFrame(2);
    g_bBenchmarkRequest = true;
    G_MainLoop();
    EXPECT_FALSE(g_bBenchmarkRequest);
    const std::string sLog = LogText();
    const size_t nBlock = sLog.find("\r\n** Benchmark Results **\r\n");
    ASSERT_NE(nBlock, std::string::npos);
    EXPECT_EQ(sLog.find("** Benchmark Results **", nBlock + 10), std::string::npos);
    int nLines = 0;
    for (size_t n = sLog.find("\r\n- ", nBlock); n != std::string::npos; n = sLog.find("\r\n- ", n + 1)) ++nLines;
    EXPECT_EQ(nLines, 16);
    EXPECT_NE(sLog.find("- Render All\t\t:"), std::string::npos);
}

TEST_F(StartupTest, BenchmarkIndexesOutsideTheTableChangeNothing) {
    CBenchmark bench;
    bench.StartTimer(16);
    bench.StopTimer(-1);
    bench.StopTimer(16);
    for (int i = 0; i < BENCHMARK_STEP_COUNT; ++i) EXPECT_EQ(bench.GetResult(i), 0.0);
    bench.StartTimer(3);
    Advance(250);
    bench.StopTimer(3);
    EXPECT_NEAR(bench.GetResult(3), 0.25, 1e-9);
}

TEST_F(StartupTest, WithNothingActiveTheLoopSleepsUntilAMessage) {
    g_bMainActive = false;
    g_bConsoleActive = false;
    rusage before = {}, after = {};
    getrusage(RUSAGE_THREAD, &before);
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        G_PlatPostMessage(nullptr, WM_QUIT, 0, 0);
    });
    G_MainLoop();
    poster.join();
    getrusage(RUSAGE_THREAD, &after);
    const double fCpuMs = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) * 1000.0 +
                          (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1000.0 +
                          (after.ru_stime.tv_sec - before.ru_stime.tv_sec) * 1000.0 +
                          (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1000.0;
    EXPECT_EQ(g_FakeGame.nControlFrames + g_FakeGame.nWorldSteps, 0);
    EXPECT_LT(fCpuMs, 50.0);
    EXPECT_EQ(LogText(), "WM_QUIT Posted.\r\n");
}

namespace {

std::vector<std::string> s_aBoxes;  // caption and text of every message box shown
void AnswerDialogs(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    s_aBoxes.push_back(std::string(pRequest->szTitle ? pRequest->szTitle : "") + "|" +
                       (pRequest->szText ? pRequest->szText : ""));
    pAnswer->nResult = IDOK;
}

// The bug dialog's error text, read by its hook, which then cancels it.
std::vector<std::string> s_aBugErrors;
void CancelBugDialog(PLAT_HWND hDlg) {
    char sz[1024] = {};
    G_PlatGetWindowText(G_PlatGetDlgItem(hDlg, 1218), sz, static_cast<int>(sizeof(sz)));
    s_aBugErrors.push_back(sz);
    G_PlatSendMessage(hDlg, WM_COMMAND, 1222, 0);
}

PLAT_LRESULT IdleProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) { return G_PlatDefWindowProc(h, n, w, l); }

}  // namespace

// The whole start-up in this process, each row with one fatal step forced to fail.
TEST(ShellFatalSteps, EachEndsInTheBugDialogAfterTheShutdown) {
    struct Row {
        const char* szName;
        const char* szText;
    };
    const Row aRows[] = {
        {"directories", "The program was unable to determine essential directory information."},
        {"window classes", "The program could not initialize its window classes."},
        {"console window", "The program could not create the console window."},
        {"main window", "The program could not create the main application window."},
        {"logic", "The program was unable to initialize its game and processing data."},
    };
    G_PlatSetDialogHook(AnswerDialogs);
    G_SetBugDialogHook(CancelBugDialog);
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        vxtest::TempDir dir;
        std::filesystem::create_directories(dir.File("runtime"));
        std::filesystem::permissions(dir.File("runtime"), std::filesystem::perms::owner_all);
        vxtest::ScopedEnv config("XDG_CONFIG_HOME", dir.File("config"));
        vxtest::ScopedEnv data("XDG_DATA_HOME", dir.File("data"));
        vxtest::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.File("runtime"));
        ResetGameFakes();
        s_aBoxes.clear();
        s_aBugErrors.clear();
        const std::string sRow = row.szName;
        if (sRow == "directories") G_PlatSetModuleFileOverride("no-folder");
        if (sRow == "logic") {
            // A program folder whose data folders exist but hold nothing: the GUI data cannot load.
            for (const char* sz : {"textures", "profiles", "maps", "sounds", "gui", "ls", "game"})
                std::filesystem::create_directories(dir.File("empty") + "/" + sz);
            G_PlatSetModuleFileOverride(G_PlatFromPosixPath((dir.File("empty") + "/somnara_demo.x86_64").c_str()).c_str());
        }
        const char* szClassTaken = sRow == "console window" ? SHELL_CONSOLE_CLASS
                                   : sRow == "main window"  ? SHELL_MAIN_CLASS
                                                            : nullptr;
        if (szClassTaken) {
            PLAT_WNDCLASS_TYPE wc = {0, IdleProc, szClassTaken, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
            ASSERT_NE(G_PlatRegisterClass(&wc), 0);
        }
        static int s_nInstance = 0;
        const char* szArgs = sRow == "console window" || sRow == "main window" ? "-na -console" : "-na";
        EXPECT_EQ(WinMain(sRow == "window classes" ? nullptr : &s_nInstance, nullptr, szArgs, 0), 0);
        // A failure before the windows step completed leaves the windows made so far.
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        G_FreeUIResources();
        if (szClassTaken) G_PlatUnregisterClass(szClassTaken);
        G_PlatUnregisterClass(SHELL_MAIN_CLASS);
        G_PlatUnregisterClass(SHELL_CONSOLE_CLASS);
        G_PlatSetModuleFileOverride(nullptr);
        EXPECT_TRUE(s_aBoxes.empty());
        ASSERT_EQ(s_aBugErrors.size(), 1u);
        EXPECT_EQ(s_aBugErrors[0], row.szText);
        // The step's dump was written before the shut-down; Cancel sent nothing.
        const std::string sUser = dir.File("data") + "/Tessivar/somnara_demo/";
        EXPECT_TRUE(std::filesystem::exists(sUser + "dump.dmp"));
        EXPECT_FALSE(std::filesystem::exists(sUser + "bug.log"));
        // The shut-down ran before the box: every start-up flag is clear and the managers are gone.
        EXPECT_FALSE(g_bInitGeneral || g_bInitWindows || g_bInitInput || g_bInitVideo || g_bInitLogic);
        EXPECT_TRUE(g_bInCrash);
        g_bInCrash = false;
        // A failure before the general step completed leaves the managers to the end of the process.
        if (g_pConsole) {
            G_ShutdownManagers();
            G_FreeCommands();
            G_VXShutdown();
            G_VXCShutdown();
        }
        if (sRow == "logic") {
            const std::string sLog = vxtest::ReadFileBytes(dir.File("data") + "/Tessivar/somnara_demo/console.log");
            EXPECT_NE(sLog.find("Starting logic initialization..."), std::string::npos);
            EXPECT_NE(sLog.find("Logic: Cannot load data.\r\n"), std::string::npos);
        }
    }
    G_PlatSetDialogHook(nullptr);
    G_SetBugDialogHook(nullptr);
    g_bMainActive = g_bConsoleActive = true;
}// A settings store that cannot be written: the program says so, runs, and still saves its log.
TEST(ShellProgram, AStoreThatCannotBeWrittenIsReportedAndTheProgramRuns) {
    ProgramRun run;
    ASSERT_TRUE(vxtest::WriteFileBytes(run.Dir().File("plain"), "not a folder"));
    run.SetConfig(run.Dir().File("plain") + "/config");
    RUN_RESULT_TYPE result = run.Run({"-na"});
    EXPECT_EQ(result.nExit, 0) << result.sStderr;
    ExpectInOrder(result.sLog, {"~ Program Initialization ~", "***This is the first program run***",
                                "Cannot create program registry entries; no configuration will be saved.",
                                "General initializing done.", "WM_QUIT Posted.", "~ Program Shutdown ~"});
}

// A store whose saves all fail (its temporary file's name is taken by a folder): the store's notice, from
// the first run's defaults, is in the saved log, and the program runs on.
TEST(ShellProgram, AStoreThatCannotBeSavedLeavesItsNoticeInTheLog) {
    ProgramRun run;
    const std::string sStore = run.Dir().File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg";
    std::filesystem::create_directories(sStore + ".tmp");
    run.SetConfig(run.Dir().File("config"));
    RUN_RESULT_TYPE result = run.Run({"-na"});
    EXPECT_EQ(result.nExit, 0) << result.sStderr;
    ExpectInOrder(result.sLog, {"***This is the first program run***",
                                "Settings store: cannot save \"" + sStore + "\" (Is a directory); the change was not kept.\r\n",
                                "General initializing done.", "WM_QUIT Posted.", "~ Program Shutdown ~"});
}

// A store that took the first run's settings and takes no save in the next run (the disk filled up in
// between; here the store's temporary name is taken by a folder): that run's first save, made before its
// log exists, fails, and so does the shut-down's. The store says the failure once, in the log and on
// standard error, where the person who started the program sees it.
TEST(ShellProgram, AStoreThatTakesNoSaveFromTheStartIsSaidOnStandardError) {
    ProgramRun run;
    RUN_RESULT_TYPE first = run.Run({"-na"});
    ASSERT_EQ(first.nExit, 0) << first.sStderr;
    const std::string sStore = run.Dir().File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg";
    std::filesystem::create_directories(sStore + ".tmp");
    RUN_RESULT_TYPE second = run.Run({"-na"});
    EXPECT_EQ(second.nExit, 0) << second.sStderr;
    const std::string sNotice = "Settings store: cannot save \"" + sStore + "\" (Is a directory); the change was not kept.";
    ExpectInOrder(second.sLog, {"***This is not the first program run***", "~ Program Shutdown ~"});
    EXPECT_NE(second.sLog.find(sNotice + "\r\n"), std::string::npos) << second.sLog;
    EXPECT_NE(second.sStderr.find(sNotice + "\n"), std::string::npos) << second.sStderr;
}

namespace {
PLAT_LRESULT HolderProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) { return G_PlatDefWindowProc(h, n, w, l); }
}  // namespace

// The test holds the instance with a window of the program's class and title; a second start only asks it
// to come forward and ends without a window.
TEST(ShellProgram, ASecondStartAsksTheFirstAndEnds) {
    ProgramRun run;
    vxtest::ScopedEnv runtime("XDG_RUNTIME_DIR", run.Dir().File("runtime"));
    PLAT_WNDCLASS_TYPE wc = {0, HolderProc, SHELL_MAIN_CLASS, PLAT_WINDOW_KIND_GTK, PLAT_NO_COLOR};
    ASSERT_NE(G_PlatRegisterClass(&wc), 0);
    PLAT_HWND hWnd = G_PlatCreateWindow(0, SHELL_MAIN_CLASS, SHELL_TITLE, WS_VISIBLE | WS_CAPTION, 0, 0, 200, 100,
                                        nullptr, 0, nullptr);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(G_RegisterMutex(SHELL_TITLE, SHELL_MAIN_CLASS, SHELL_TITLE));
    const int nBefore = G_PlatGetRaiseRequestCount();
    std::atomic<bool> bDone{false};
    RUN_RESULT_TYPE result;
    std::thread runner([&] {
        result = run.Run({"-na"}, STOP_ENUM::BY_ITSELF);
        bDone = true;
    });
    // Answer the raise request while the second start waits for it.
    while (!bDone) {
        PLAT_MSG_TYPE msg;
        while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) G_PlatDispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.join();
    EXPECT_TRUE(result.bExited);
    EXPECT_EQ(result.nExit, 0) << result.sStderr;
    EXPECT_EQ(G_PlatGetRaiseRequestCount() - nBefore, 1);
    EXPECT_EQ(result.sLog, "");  // it ended before the general step: no log written
    G_PlatDestroyWindow(hWnd);
    G_PlatUnregisterClass(SHELL_MAIN_CLASS);
}

// ----- A fault in the running program -----

namespace {

// The program the crash path starts for the bug dialog: a stand-in beside the data folder that keeps what it
// was given (its arguments and the report) for the parent.
const char* const kDialogStandIn =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "{ printf '%s\\n' \"$@\"; [ -f \"$d/data/Tessivar/somnara_demo/console.log\" ] && echo log; cat \"$2\"; } > \"$d/seen.tmp\"\n"
    "mv \"$d/seen.tmp\" \"$d/seen.txt\"\n";

void WriteToNull(void*) { *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x10)) = 1; }

// The game as a child test runs it, with the hook before each Present and the dialog's program when one is
// given; the program's exit code.
int RunGameWith(FRAME_HOOK_FUNC pfnHook, const std::string& sDialog = "") {
    if (!sDialog.empty()) G_SetBugReportProgram(sDialog.c_str());
    G_SetBeforePresentHook(pfnHook, nullptr);
    static int s_nInstance = 0;
    return WinMain(&s_nInstance, nullptr, "-na", 0);
}

// Ends a child test: 42 when the program returned 0, which its parent tells from an end by the crash path.
[[noreturn]] void EndChild(int nExit) {
    fflush(nullptr);
    _exit(nExit == 0 ? 42 : 1);
}

}  // namespace

// Run only by the test below, in a process of its own: the first frame writes through a null pointer.
TEST(ShellCrashChild, DISABLED_NullWriteInAFrame) {
    const char* szData = getenv("XDG_DATA_HOME");
    const std::string sStandIn = std::filesystem::path(szData ? szData : ".").parent_path() / "dialog.sh";
    EndChild(RunGameWith(WriteToNull, sStandIn));
}

TEST(ShellProgram, AFaultInTheMainLoopLeavesADumpAReportAndTheBugDialog) {
    vxtest::TempDir dir;
    for (const char* sz : {"config", "data", "runtime"}) std::filesystem::create_directories(dir.File(sz));
    std::filesystem::permissions(dir.File("runtime"), std::filesystem::perms::owner_all);
    std::vector<std::string> aEnv = {"XDG_CONFIG_HOME=" + dir.File("config"), "XDG_DATA_HOME=" + dir.File("data"),
                                     "XDG_RUNTIME_DIR=" + dir.File("runtime")};
    for (char** pp = environ; *pp; ++pp)
        if (std::string(*pp).rfind("XDG_", 0) != 0) aEnv.push_back(*pp);
    std::vector<char*> aEnvPtrs;
    for (std::string& s : aEnv) aEnvPtrs.push_back(s.data());
    aEnvPtrs.push_back(nullptr);
    char szSelf[PATH_MAX] = {};
    ASSERT_GT(readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1), 0);
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("dialog.sh"), kDialogStandIn));
    std::filesystem::permissions(dir.File("dialog.sh"), std::filesystem::perms::owner_all);
    std::string sFilter = "--gtest_filter=ShellCrashChild.DISABLED_NullWriteInAFrame";
    std::string sDisabled = "--gtest_also_run_disabled_tests";
    char* aArgs[] = {szSelf, sFilter.data(), sDisabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const vxtest::CrashTraces traces(dir.File("data"));
    ASSERT_EQ(posix_spawn(&pid, szSelf, &actions, nullptr, aArgs, aEnvPtrs.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    // The crash path ended the process with code 0 without going back to WinMain.
    ASSERT_TRUE(WIFEXITED(nStatus)) << nStatus;
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);

    const std::string sUser = dir.File("data") + "/Tessivar/somnara_demo/";
    const std::string sDump = vxtest::ReadFileBytes(sUser + "dump.dmp");
    ASSERT_GT(sDump.size(), 32u);
    EXPECT_LE(sDump.size(), 393216u);
    EXPECT_EQ(sDump.substr(0, 4), "MDMP");
    EXPECT_NE(sDump.find(std::string("\x05\x00\x00\xC0", 4)), std::string::npos);  // an access violation
    // The dialog's program was started with the report after the log was saved; the report holds the log
    // and the dump.
    std::string sSeen;
    for (int i = 0; i < 1200 && sSeen.empty(); ++i) {
        sSeen = vxtest::ReadFileBytes(dir.File("seen.txt"));
        if (sSeen.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string sHead = "-bugreport\n" + sUser + "bug.log.pending\nlog\n";
    ASSERT_EQ(sSeen.substr(0, sHead.size()), sHead);
    const std::string sReport = sSeen.substr(sHead.size());
    EXPECT_EQ(sReport.rfind("1.00.1007 Demo - Win32/x86\r\n\r\nError: An uncaught Win32 exception has occured.\r\n\r\n"
                            "System Info:...\r\n\r\n\r\n#### LOG ####\r\n\r\n",
                            0),
              0u);
    EXPECT_NE(sReport.find("Starting logic initialization..."), std::string::npos);
    EXPECT_NE(sReport.find("#### USER ####\r\n\r\n$(USER_COMMENTS)\r\n\r\n#### DUMP ####\r\n\r\n"), std::string::npos);
    EXPECT_EQ(sReport.find("[No dump attached]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(sUser + "bug.log"));  // nothing sent
    // The check the tests that start the game make tells this end from a clean one, with the report's error.
    const std::string sCrash = traces.Left();
    EXPECT_NE(sCrash.find("exception code 0xC0000005"), std::string::npos) << sCrash;
    EXPECT_NE(sCrash.find("Error: An uncaught Win32 exception has occured.\n"), std::string::npos) << sCrash;
    EXPECT_NE(sCrash.find("~ Logic Processing ~"), std::string::npos) << sCrash;
}

// ----- Stop requests while the program ends another way -----

namespace {

// A run of this test program as a child, in its own folders, that runs one of the DISABLED_ tests below;
// with a slow disk (every fsync waits nSlowFsyncMs first) when that is not 0.
class SelfRun {
public:
    SelfRun() {
        for (const char* sz : {"config", "data", "runtime"}) std::filesystem::create_directories(m_Dir.File(sz));
        std::filesystem::permissions(m_Dir.File("runtime"), std::filesystem::perms::owner_all);
    }
    const vxtest::TempDir& Dir() const { return m_Dir; }
    std::string User() const { return m_Dir.File("data") + "/Tessivar/somnara_demo/"; }
    std::string Store() const { return m_Dir.File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg"; }
    std::string Stderr() const { return vxtest::ReadFileBytes(m_Dir.File("stderr.txt")); }
    bool Start(const char* szChild, int nSlowFsyncMs, const std::vector<std::string>& aExtra = {},
               const char* szSlowOnly = nullptr) {
        char szSelf[PATH_MAX] = {};
        if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0) return false;
        std::vector<std::string> aAdd = {"XDG_CONFIG_HOME=" + m_Dir.File("config"), "XDG_DATA_HOME=" + m_Dir.File("data"),
                                         "XDG_RUNTIME_DIR=" + m_Dir.File("runtime")};
        if (nSlowFsyncMs > 0) {
            const std::string sShim = (std::filesystem::path(szSelf).parent_path() / "vx_slow_fsync.so").string();
            aAdd.push_back("LD_PRELOAD=" + sShim);
            aAdd.push_back("SLOW_FSYNC_MS=" + std::to_string(nSlowFsyncMs));
            if (szSlowOnly) aAdd.push_back(std::string("SLOW_FSYNC_ONLY=") + szSlowOnly);
            // The slow disk comes before the sanitizer's runtime in the list of libraries.
            aAdd.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
        }
        aAdd.insert(aAdd.end(), aExtra.begin(), aExtra.end());
        vxtest::ChildEnvironment env({"XDG_", "LD_PRELOAD="}, aAdd);
        std::string sFilter = std::string("--gtest_filter=") + szChild;
        std::string sDisabled = "--gtest_also_run_disabled_tests";
        char* aArgs[] = {szSelf, sFilter.data(), sDisabled.data(), nullptr};
        const std::string sErr = m_Dir.File("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        m_bEnded = false;
        const int nSpawn = posix_spawn(&m_nPid, szSelf, &actions, nullptr, aArgs, env.Get());
        posix_spawn_file_actions_destroy(&actions);
        return nSpawn == 0;
    }
    // Waits for the file (true) up to the limit; a file the child itself writes is not waited for after
    // the child's end (bByChild).
    bool WaitForFile(const std::string& sPath, std::chrono::seconds limit = std::chrono::seconds(240),
                     bool bByChild = true) {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            if (std::filesystem::exists(sPath)) return true;
            if (bByChild && Ended()) return std::filesystem::exists(sPath);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    void Signal(int nSignal) { kill(m_nPid, nSignal); }
    // The exit code, -signal for a child a signal ended; -1000 when it did not end within the limit.
    int WaitForEnd(std::chrono::seconds limit = std::chrono::seconds(120)) {
        const auto until = Clock::now() + limit;
        while (!Ended() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!Ended()) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, &m_nStatus, 0);
            return -1000;
        }
        return WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -WTERMSIG(m_nStatus);
    }
    ~SelfRun() {
        if (m_nPid > 0 && !m_bEnded) {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, &m_nStatus, 0);
        }
    }

private:
    bool Ended() {
        if (!m_bEnded && waitpid(m_nPid, &m_nStatus, WNOHANG) == m_nPid) m_bEnded = true;
        return m_bEnded;
    }
    vxtest::TempDir m_Dir;
    pid_t m_nPid = 0;
    int m_nStatus = 0;
    bool m_bEnded = false;
};

// The folder the child's folders are in (XDG_DATA_HOME's parent).
std::string ChildRoot() {
    const char* szData = getenv("XDG_DATA_HOME");
    return std::filesystem::path(szData ? szData : ".").parent_path().string();
}

// The first frame leaves a save half-way (a temporary file written, not yet in place), says it is about to
// fault, and writes through a null pointer.
void FaultInsideASave(void*) {
    const std::string sRoot = ChildRoot();
    const std::string sTemp = G_PlatTempFileName((sRoot + "/saved.map").c_str());
    vxtest::WriteFileBytes(sTemp, "half of a map");
    vxtest::WriteFileBytes(sRoot + "/faulting", "");
    *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x10)) = 1;
}

}  // namespace

// Run only by the test below, in a process of its own.
TEST(ShellCrashChild, DISABLED_FaultInsideASave) {
    EndChild(RunGameWith(FaultInsideASave, ChildRoot() + "/dialog.sh"));
}

// A stop request (SIGTERM, Ctrl+C) that comes while the crash path runs, with a report that takes the disk
// twice as long as a held main thread is given: the stop-request watch stands down (no last word, no end
// with 128 + the signal), and the crash path writes the dump, the log and the report, starts the dialog's
// program and ends the process itself. The save the fault cut short leaves no temporary file.
TEST(ShellProgram, AStopRequestDuringTheCrashPathEndsNothing) {
    for (const int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(nSignal));
        SelfRun run;
        ASSERT_TRUE(vxtest::WriteFileBytes(run.Dir().File("dialog.sh"), kDialogStandIn));
        std::filesystem::permissions(run.Dir().File("dialog.sh"), std::filesystem::perms::owner_all);
        ASSERT_TRUE(run.Start("ShellCrashChild.DISABLED_FaultInsideASave", 2 * PLAT_STOP_HELD_MS + 2000, {},
                              SHELL_PENDING_REPORT));
        ASSERT_TRUE(run.WaitForFile(run.Dir().File("faulting"))) << run.Stderr();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run.Signal(nSignal);
        EXPECT_EQ(run.WaitForEnd(), 0) << run.Stderr();
        // Written by the dialog's program, which outlives the child.
        ASSERT_TRUE(run.WaitForFile(run.Dir().File("seen.txt"), std::chrono::seconds(60), false)) << run.Stderr();
        const std::string sSeen = vxtest::ReadFileBytes(run.Dir().File("seen.txt"));
        EXPECT_EQ(sSeen.rfind("-bugreport\n" + run.User() + "bug.log.pending\nlog\n", 0), 0u) << sSeen;
        EXPECT_NE(sSeen.find("#### DUMP ####"), std::string::npos);
        EXPECT_EQ(sSeen.find("[No dump attached]"), std::string::npos);
        EXPECT_EQ(vxtest::ReadFileBytes(run.User() + "dump.dmp").substr(0, 4), "MDMP");
        EXPECT_EQ(run.Stderr().find("stop request"), std::string::npos) << run.Stderr();
        EXPECT_EQ(vxtest::ReadFileBytes(run.User() + "console.log").find("stop request"), std::string::npos);
        for (const auto& entry : std::filesystem::directory_iterator(run.Dir().Path()))
            EXPECT_EQ(entry.path().string().find("saved.map"), std::string::npos) << entry.path();
    }
}

namespace {

// The first frame keeps what standard error holds by then and closes the main window.
void KeepStandardErrorAndClose(void*) {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    vxtest::WriteFileBytes(ChildRoot() + "/stderr_at_first_frame", vxtest::ReadFileBytes("/proc/self/fd/2"));
    G_PlatPostMessage(g_hMainWnd, WM_CLOSE, 0, 0);
}

}  // namespace

// Run only by the tests below, in a process of its own; after the program's end it keeps which way out
// owns the session's saves and whether they are marked done.
TEST(ShellCrashChild, DISABLED_RunToTheFirstFrame) {
    const int nExit = RunGameWith(KeepStandardErrorAndClose);
    vxtest::WriteFileBytes(ChildRoot() + "/exit_saves", std::to_string(G_PlatExitSavesOwner()) +
                                                            (G_PlatExitSavesDone() ? " done" : " open"));
    EndChild(nExit);
}

// The shut-down owns the session's saves and marks them done: a fault or a lost display after them
// neither waits for them nor saves again.
TEST(ShellProgram, TheShutDownMarksItsSavesDone) {
    SelfRun run;
    ASSERT_TRUE(run.Start("ShellCrashChild.DISABLED_RunToTheFirstFrame", 0));
    EXPECT_EQ(run.WaitForEnd(), 42) << run.Stderr();
    EXPECT_EQ(vxtest::ReadFileBytes(run.Dir().File("exit_saves")), std::to_string(PLAT_EXIT_SHUTDOWN) + " done");
}

// A store that took the first run's settings and takes no save in the next run (its temporary name is
// taken by a folder): that run's first failure, met before the log exists, is on standard error while
// the game runs, not only once it has ended.
TEST(ShellProgram, AStoreFailureAtStartUpIsOnStandardErrorAtOnce) {
    SelfRun run;
    ASSERT_TRUE(run.Start("ShellCrashChild.DISABLED_RunToTheFirstFrame", 0));
    ASSERT_EQ(run.WaitForEnd(), 42) << run.Stderr();
    std::filesystem::create_directories(run.Store() + ".tmp");
    ASSERT_TRUE(run.Start("ShellCrashChild.DISABLED_RunToTheFirstFrame", 0));
    EXPECT_EQ(run.WaitForEnd(), 42) << run.Stderr();
    const std::string sNotice = "Settings store: cannot save \"" + run.Store() + "\" (Is a directory); the change was not kept.\n";
    EXPECT_NE(vxtest::ReadFileBytes(run.Dir().File("stderr_at_first_frame")).find(sNotice), std::string::npos)
        << run.Stderr();
}

namespace {

// The session's music volume (0.625), which only a save of the session writes.
const char* const kSessionValue = "\"audio_musicvolume\"=hex:00,00,20,3f";

// The first frame changes a setting, starts a thread that faults as soon as the shut-down owns the
// session's saves, and closes the main window.
void FaultWhileTheShutDownSaves(void*) {
    static bool s_bDone = false;
    if (s_bDone) return;
    s_bDone = true;
    g_fAudioMusicVolume = 0.625f;
    std::thread([] {
        while (G_PlatExitSavesOwner() != PLAT_EXIT_SHUTDOWN) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x10)) = 1;
    }).detach();
    G_PlatPostMessage(g_hMainWnd, WM_CLOSE, 0, 0);
}

}  // namespace

// Run only by the test below, in a process of its own.
TEST(ShellCrashChild, DISABLED_FaultWhileTheShutDownSaves) {
    EndChild(RunGameWith(FaultWhileTheShutDownSaves, ChildRoot() + "/dialog.sh"));
}

// A fault on another thread while the shut-down saves the session: the crash path waits for those saves,
// which are marked done (it neither says the settings were lost nor saves them again), and the shut-down,
// its saves done, goes no further: the program does not return while the crash path writes its report
// (slowed here), and the crash path ends the process with the dialog started.
TEST(ShellProgram, AFaultDuringTheShutDownsSavesIsLeftToTheCrashPath) {
    SelfRun run;
    ASSERT_TRUE(vxtest::WriteFileBytes(run.Dir().File("dialog.sh"), kDialogStandIn));
    std::filesystem::permissions(run.Dir().File("dialog.sh"), std::filesystem::perms::owner_all);
    ASSERT_TRUE(run.Start("ShellCrashChild.DISABLED_FaultWhileTheShutDownSaves", 3000, {}, SHELL_PENDING_REPORT));
    EXPECT_EQ(run.WaitForEnd(), 0) << run.Stderr();
    ASSERT_TRUE(run.WaitForFile(run.Dir().File("seen.txt"), std::chrono::seconds(60), false)) << run.Stderr();
    const std::string sSeen = vxtest::ReadFileBytes(run.Dir().File("seen.txt"));
    EXPECT_EQ(sSeen.rfind("-bugreport\n" + run.User() + "bug.log.pending\nlog\n", 0), 0u) << sSeen;
    EXPECT_EQ(vxtest::ReadFileBytes(run.User() + "dump.dmp").substr(0, 4), "MDMP");
    EXPECT_EQ(run.Stderr().find("could not be saved"), std::string::npos) << run.Stderr();
    EXPECT_NE(vxtest::ReadFileBytes(run.Store()).find(kSessionValue), std::string::npos);
    const std::string sLog = vxtest::ReadFileBytes(run.User() + "console.log");
    EXPECT_NE(sLog.find("~ Program Shutdown ~"), std::string::npos) << sLog;
}

namespace {

constexpr const char* kHeldVariable = "HELD_MAIN_THREAD";

// The first frame changes a setting, then holds the main thread where its message loop never comes (a
// wait that nothing answers), as the case says: inside a run of changes of the settings store, or with
// a store that takes no save (its temporary file's name is taken by a folder).
void HoldTheMainThread(void*) {
    const std::string sCase = getenv(kHeldVariable) ? getenv(kHeldVariable) : "";
    g_fAudioMusicVolume = 0.625f;
    if (sCase == "inside a run of changes") G_RegBeginBatch(HKEY_LOCAL_MACHINE);
    if (sCase == "a store that takes no save")
        std::filesystem::create_directories(G_PlatRegStoreFile(HKEY_LOCAL_MACHINE) + ".tmp");
    vxtest::WriteFileBytes(ChildRoot() + "/held", "");
    for (;;) pause();
}

}  // namespace

// Run only by the test below, in a process of its own.
TEST(ShellCrashChild, DISABLED_HeldMainThread) {
    EndChild(RunGameWith(HoldTheMainThread));
}

// A stop request to a game whose main thread is held outside its message loop: after the watch's wait the
// game's own last word saves the session's settings (also when the thread is held inside a run of changes
// of the store) and the log, which says how the settings went once that is known, and the game ends with
// 128 + SIGTERM.
TEST(ShellProgram, AHeldGameSavesItsSessionBeforeAStopRequestEndsIt) {
    struct Row {
        const char* szCase;
        bool bSaved;
    };
    const Row aRows[] = {{"held", true}, {"inside a run of changes", true}, {"a store that takes no save", false}};
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szCase);
        SelfRun run;
        ASSERT_TRUE(run.Start("ShellCrashChild.DISABLED_HeldMainThread", 0, {std::string(kHeldVariable) + "=" + row.szCase}));
        ASSERT_TRUE(run.WaitForFile(run.Dir().File("held"))) << run.Stderr();
        run.Signal(SIGTERM);
        EXPECT_EQ(run.WaitForEnd(), 128 + SIGTERM) << run.Stderr();
        const std::string sLog = vxtest::ReadFileBytes(run.User() + "console.log");
        const std::string sLine = std::string("\r\nA stop request was not taken: the settings ") +
                                  (row.bSaved ? "were saved" : "could not be saved") +
                                  ", and the program ends with this log.\r\n";
        ASSERT_GE(sLog.size(), sLine.size()) << run.Stderr();
        EXPECT_EQ(sLog.substr(sLog.size() - sLine.size()), sLine);
        EXPECT_NE(sLog.find("~ Logic Processing ~"), std::string::npos);
        EXPECT_EQ(vxtest::ReadFileBytes(run.Store()).find(kSessionValue) != std::string::npos, row.bSaved);
        const std::string sErr = run.Stderr();
        EXPECT_NE(sErr.find("A stop request (signal 15) was not taken"), std::string::npos) << sErr;
        if (!row.bSaved) {
            EXPECT_NE(sErr.find("Settings store: cannot save \"" + run.Store() + "\" (Is a directory); the change was not kept."),
                      std::string::npos)
                << sErr;
        }
    }
}
