// Start-up, main loop and shut-down of the program.
#include "game/shell/shell_startup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "core/vxc_strfunc.h"
#include "core/vxc_timer.h"
#include "core/vxc_window.h"
#include "engine/render/vx_tga.h"
#include "engine/vx_init.h"
#include "game/play/play_frame.h"
#include "game/play/play_logic.h"
#include "game/shell/shell_bench.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_crash.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_editors.h"
#include "platform/plat_dialog.h"
#include "platform/plat_dump.h"
#include "platform/plat_file.h"
#include "platform/plat_registry.h"
#include "platform/plat_saves.h"
#include "platform/plat_signal.h"
#include "game/shell/shell_log.h"

void* g_hInstance = nullptr;
bool g_bInitGeneral = false;
bool g_bInitWindows = false;
bool g_bInitInput = false;
bool g_bInitVideo = false;
bool g_bInitAudio = false;
bool g_bInitLogic = false;
bool g_bInCrash = false;

namespace {

const char* const kSeparator = "================================================================================";
const char* const kAppFolder = "Tessivar";
const char* const kAppSubFolder = "somnara_demo";

// What a fatal start-up step throws; its dump is already written.
struct FATAL_STEP_TYPE {
    int nCode;
};

// Process-wide codes of the fatal steps: 1 a failed step, 2 a second instance, 3 no display to show the
// windows on.
constexpr int kSecondInstance = 2;
constexpr int kNoDisplay = 3;

// A fatal start-up step: the process-wide code and text, the dump of the failing step (not for a second
// instance or a missing display: neither is a crash, and the dump would replace the one an earlier crash
// left for its report), then the exception the top-level scope catches.
[[noreturn]] void Fatal(const char* szText, int nCode = 1) {
    G_SetGlobalExceptionCode(nCode);
    G_SetGlobalExceptionString(szText);
    if (nCode != kSecondInstance && nCode != kNoDisplay) G_WriteCrashDump(nullptr);
    throw FATAL_STEP_TYPE{nCode};
}

// A window step that failed. Without a display to show it on, that is said with the reason, and the start
// ends as such (see HandleFatal); otherwise it is the step's fatal failure.
[[noreturn]] void FatalWindow(const char* szText) {
    char szWhy[400] = {};
    if (!G_PlatDescribeMissingDisplay(szWhy, static_cast<int>(sizeof(szWhy)))) Fatal(szText);
    const std::string sText = std::string(szText) + " No display can show it: " + szWhy + ".";
    Fatal(sText.c_str(), kNoDisplay);
}

// Store notices from before the console log exists, printed after the log header; standard error has them
// at once, as it has the later ones (G_RegSetNoticeLog): the store says a failure once, not again at
// every later save that fails the same way (the shut-down's among them).
std::string& EarlyNotices() {
    static std::string s_sNotices;
    return s_sNotices;
}
void KeepEarlyNotice(const char* szNotice) {
    if (!szNotice) return;
    fprintf(stderr, "%s\n", szNotice);
    EarlyNotices() += szNotice;
    if (EarlyNotices().empty() || EarlyNotices().back() != '\n') EarlyNotices() += "\r\n";
}

// A fatal signal, on whichever thread it hit: the interrupted code may hold the window system's, the GL
// driver's, the sound library's or the allocator's locks, so the process neither unwinds nor shuts down.
// The crash path writes the dump, the log and the report, starts the bug dialog in a fresh process and
// ends this one. Only when that path could not be prepared does the handler of the top-level scope run.
int CrashFilter(PLAT_EXCEPTION_POINTERS_TYPE* pPointers) {
    if (G_RunSignalCrashPath(pPointers) == PLAT_EXCEPTION_CONTINUE_SEARCH) G_WriteCrashDump(pPointers);
    return PLAT_EXCEPTION_EXECUTE_HANDLER;
}

// A way out of the program that finds another one saving the session (on another thread) waits this long
// for it; a way out after the crash path has begun waits for that path to end the process.
constexpr uint32_t kOtherSavesWaitMs = 5000;
// The copy of the process that saves the settings for the last word gets this share of the last word's time.
constexpr uint32_t kLastWordSettingsMs = PLAT_STOP_HELD_MS * 3 / 5;

// "console.log" in the per-user folder (made when missing); empty when there is none.
std::string ConsoleLogPath() {
    char szPath[1024] = {};
    if (G_GetAppDataDir(szPath, sizeof(szPath)) != VXC_RESULT_OK) return "";
    std::string sFolder = std::string(szPath) + "\\" + kAppFolder + "\\" + kAppSubFolder;
    bool bExists = false;
    bool bReady = G_QueryFile(sFolder.c_str(), &bExists, nullptr) == VXC_RESULT_OK ||
                  G_MakeAppDataDir(kAppFolder, kAppSubFolder) == VXC_RESULT_OK;
    return bReady ? sFolder + "\\console.log" : "";
}

// The session's settings and the console log, saved as the shut-down saves them, the settings first; the
// line is added to the log once the settings are saved, with how that went (the log's own save that
// fails says so on standard error). True when the settings were saved.
bool SaveSession(const char* szSettingsSaved = nullptr, const char* szSettingsNotSaved = nullptr) {
    bool bSettings = false;
    G_SaveSettingsAtShutdown(&bSettings);
    if (const char* szLine = bSettings ? szSettingsSaved : szSettingsNotSaved) G_ShellSay(szLine);
    const std::string sLog = ConsoleLogPath();
    if (!sLog.empty() && G_ShellLog()) G_ShellLog()->SaveText(sLog.c_str());
    return bSettings;
}

// The display connection is gone: no window can be reached any more, the console's pane included, so the
// log stops feeding it; the session is saved as at a shut-down (unless another way out saved it, or is
// saving it: that one is waited for), and the platform ends the process.
void OnDisplayLost() {
    if (!g_bInitGeneral) return;
    if (!G_PlatClaimExitSaves(PLAT_EXIT_DISPLAY_LOST, kOtherSavesWaitMs)) {
        // The platform ends the process on return: what the other way out has not finished goes with it.
        if (!G_PlatExitSavesDone()) G_PlatRemoveUnfinishedSaves();
        return;
    }
    if (G_ShellLog()) G_ShellLog()->SetCallback(nullptr);
    SaveSession("\r\nThe connection to the display was lost: the settings were saved, and the program ends with "
                "this log.\r\n",
                "\r\nThe connection to the display was lost: the settings could not be saved, and the program ends "
                "with this log.\r\n");
    G_PlatEndExitSaves();
}

// A stop request the main loop never read (the main thread held in a wait that nothing answers), on the
// watch's thread while the main thread may come back at any moment: nothing here touches what the main
// thread uses. The settings are saved by a copy of the process (G_SaveSettingsInCopy, which also saves
// them when the main thread is inside a run of changes of the store), and the log is a safe copy of the
// console's text with the last line added to the copy only.
void OnStopOverdue() {
    if (!g_bInitGeneral) return;
    if (!G_PlatClaimExitSaves(PLAT_EXIT_STOP_OVERDUE, kOtherSavesWaitMs)) return;
    const bool bSettings = G_SaveSettingsInCopy(kLastWordSettingsMs);
    std::vector<char> aText(SHELL_REPORT_SIZE);
    aText.resize(G_SnapshotConsoleLog(g_pConsole, aText.data(), aText.size()));
    const std::string sLine = bSettings ? "\r\nA stop request was not taken: the settings were saved, and the program "
                                          "ends with this log.\r\n"
                                        : "\r\nA stop request was not taken: the settings could not be saved, and the "
                                          "program ends with this log.\r\n";
    aText.insert(aText.end(), sLine.begin(), sLine.end());
    const std::string sLog = ConsoleLogPath();
    if (!sLog.empty()) G_PlatSaveFileKeepingOld(sLog.c_str(), aText.data(), aText.size());
    G_PlatEndExitSaves();
}

struct RUN_TYPE {
    const char* szCmdLine;
    bool bFailed;
};

// Start-up steps 1 to 30; everything here runs inside the top-level scope.
void StartAndRun(const char* szCmdLine) {
    bool bAudioOff = false;
    bool bConsole = false;
    if (szCmdLine) {
        bAudioOff = G_StrFind(szCmdLine, "-na", 0) >= 0 || G_StrFind(szCmdLine, "-NA", 0) >= 0;
        bConsole = G_StrFind(szCmdLine, "-console", 0) >= 0 || G_StrFind(szCmdLine, "-CONSOLE", 0) >= 0;
    }
    if (!G_RegisterMutex(SHELL_TITLE, SHELL_MAIN_CLASS, SHELL_TITLE))
        Fatal("The program wants to exit by route of an exception.", kSecondInstance);
    const uint32_t nAudio = bAudioOff ? 0 : 1;
    G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, "audio_enable", REG_DWORD, &nAudio, 4);

    VXC_INIT_TYPE init = {};
    if (!G_VXCInit(&init)) Fatal("The program could not initialize the required library (VXC).");
    if (!G_VXInit()) Fatal("The program could not initialize the required library (VX).");
    if (G_InitManagers() != VXC_RESULT_OK) Fatal("The program could not initialize its general subsystems.");
    if (G_FindDirectories() != VXC_RESULT_OK) Fatal("The program was unable to determine essential directory information.");
    if (G_RegisterCommands() != VXC_RESULT_OK) Fatal("The program could not initialize its internal command system.");
    if (G_RegisterVariables() != VXC_RESULT_OK) Fatal("The program could not initialize its internal variable system.");
    g_pConsole->GetLog()->SetCallback(G_ConsoleLogCallback);

    char szTime[128] = {};
    G_TimeFormat(TIMEFORMAT_DATE_TIME, szTime, static_cast<int>(sizeof(szTime)), nullptr);
    G_ShellSayF("%s started on %s\r\n", SHELL_TITLE, szTime);
    G_ShellSayF("Arguments: \"%s\"\r\n", szCmdLine ? szCmdLine : "");
    G_ShellSayF("\r\n\r\n~ Program Initialization ~\r\n%s\r\n", kSeparator);
    if (!EarlyNotices().empty()) {
        G_ShellSay(EarlyNotices().c_str());
        EarlyNotices().clear();
    }
    G_RegSetNoticeLog(g_pConsole->GetLog());
    G_TGASetNoticeLog(g_pConsole->GetLog());

    G_CheckFirstRun();
    if (G_LoadProgramSettings() != VXC_RESULT_OK) G_ResetProgramSettings();
    if (G_LoadUserSettings() != VXC_RESULT_OK) G_ResetUserSettings();
    if (G_ValidateDirectories() != VXC_RESULT_OK)
        Fatal("The program was unable to determine essential directory information.");
    g_bInitGeneral = true;

    if (!G_InitWindowClass(&g_WndClass, g_hInstance)) Fatal("The program could not initialize its window classes.");
    if (!G_CreateUIResources()) G_ShellSay("Could not create UI resources.\r\n");
    if (bConsole && !G_CreateConsoleWindow()) FatalWindow("The program could not create the console window.");
    if (!G_CreateMainWindow()) FatalWindow("The program could not create the main application window.");
    g_bInitWindows = true;
    g_bConsoleSwitch = bConsole;
    // A stop request (SIGTERM, Ctrl+C) closes the main window as its close box would.
    G_PlatCloseOnTermSignals(g_hMainWnd);

    G_ShellSay("\r\nStarting input initialization...\r\n");
    if (G_InitInput(g_hMainWnd) != VXC_RESULT_OK) Fatal("The program could not initialize its input system.");
    g_bInitInput = true;
    G_ShellSay("\r\nStarting video initialization...\r\n");
    if (G_InitVideo(g_hMainWnd) != VXC_RESULT_OK) Fatal("The program could not initialize its video display.");
    g_bInitVideo = true;
    G_PlaceConsoleWindow();
    G_ShellSay("\r\nStarting audio initialization...\r\n");
    if (G_InitAudio() != VXC_RESULT_OK) G_ShellSay("\r\nUnable to start audio subsystem!\r\n");
    g_bInitAudio = true;
    G_UpdateMouseRange(nullptr);
    G_ShellSay("\r\nStarting logic initialization...\r\n");
    if (G_LogicInit() != VXC_RESULT_OK) Fatal("The program was unable to initialize its game and processing data.");
    g_bInitLogic = true;
    G_ShellSayF("General initializing done.\r\n%s\r\n", kSeparator);
    G_ShellSayF("\r\n\r\n~ Logic Processing ~\r\n%s\r\n", kSeparator);

    G_MainLoop();

    G_ShellSayF("Logic processing done.\r\n%s\r\n", kSeparator);
}

void GuardedRun(void* pData) {
    RUN_TYPE* pRun = static_cast<RUN_TYPE*>(pData);
    try {
        StartAndRun(pRun->szCmdLine);
    } catch (const FATAL_STEP_TYPE&) {
        pRun->bFailed = true;
    } catch (...) {
        G_SetGlobalExceptionCode(0);
        G_WriteCrashDump(nullptr);
        pRun->bFailed = true;
    }
}

// The handler of the top-level scope; the program's exit code.
int HandleFatal() {
    g_bInCrash = true;
    const int nCode = G_GetGlobalExceptionCode();
    if (nCode == kSecondInstance) {
        G_Shutdown();
        return 0;
    }
    if (nCode == kNoDisplay) {
        // Nothing can be shown: the reason goes to the log, which the shut-down saves with the settings,
        // and to standard error.
        const std::string sText = G_GetGlobalExceptionString();
        G_ShellSayF("\r\n%s\r\n", sText.c_str());
        G_Shutdown();
        fprintf(stderr, "%s\n", sText.c_str());
        return SHELL_NO_DISPLAY_EXIT_CODE;
    }
    const char* szStored = G_GetGlobalExceptionString();
    const std::string sText = nCode == 0 || !szStored ? SHELL_CRASH_UNCAUGHT : szStored;
    // The report is built while the console still holds its log.
    char* szReport = G_BuildBugReport(sText.c_str());
    G_Shutdown();
    if (!szReport) {
        if (G_PlatMessageBox(nullptr, sText.c_str(), "Game Fatal Error", MB_OK | MB_ICONERROR) == 0)
            fprintf(stderr, "%s\n", sText.c_str());
        return 0;
    }
    BUG_DIALOG_TYPE record = {szReport, sText.c_str(), SHELL_CRASH_VERSION};
    // Without a display nothing can be shown: the error goes to standard error and nothing is sent.
    if (G_ShowBugDialog(&record) < 0) fprintf(stderr, "%s\n", sText.c_str());
    G_FreeBugText(szReport);
    return 0;
}

}  // namespace

void G_MainLoop() {
    bool bRunning = true;
    PLAT_MSG_TYPE msg = {};
    while (bRunning) {
        // Frame phase.
        for (;;) {
            const bool bActive = g_bMainActive || g_bConsoleActive || g_bAtmosphereEditActive || g_bEntityEditActive ||
                                 g_bMapPropEditActive || g_bMtlEditActive;
            const bool bBench = g_bBenchmarkRequest;
            if (bActive) {
                bool bQuit = false;
                G_LogicProcess(&bQuit);
                if (bQuit) {
                    G_ShellSay("Requested QUIT from game logic.\r\n");
                    bRunning = false;
                    break;
                }
                if (g_bBenchmarkRequest) g_Benchmark.StartTimer(CBenchmark::STEP_RENDER_ALL);
                bool bSecond = false;
                G_RenderFrame(&bSecond);
                if (g_bBenchmarkRequest) g_Benchmark.StopTimer(CBenchmark::STEP_RENDER_ALL);
            }
            if (bBench) {
                g_Benchmark.PrintResults(G_ShellLog());
                g_bBenchmarkRequest = false;
            }
            if (!bRunning || !bActive) break;
            if (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
        }
        // Message phase.
        for (;;) {
            if (G_LogicIsQuitPosted()) {
                // A quit the logic posted while a message was handled (a console line, a menu click) ends
                // the loop here without another frame: the log tells it as the frame phase does.
                if (bRunning) G_ShellSay("Requested QUIT from game logic.\r\n");
                bRunning = false;
                break;
            }
            if (G_PlatGetMessage(&msg, nullptr, 0, 0) == 0) {
                G_ShellSay("WM_QUIT Posted.\r\n");
                bRunning = false;
                break;
            }
            G_PlatTranslateMessage(&msg);
            G_PlatDispatchMessage(&msg);
            if (!bRunning || !G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) break;
        }
    }
}

void G_CheckFirstRun() {
    if (G_RegQueryKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY)) {
        G_ShellSay("***This is not the first program run***\r\n");
        return;
    }
    G_ShellSay("***This is the first program run***\r\n");
    // The key and every default are saved together at the end: a crash in between leaves no program key,
    // so the next start is a first run again.
    G_RegBeginBatch(HKEY_LOCAL_MACHINE);
    if (G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY) == VXC_RESULT_OK) {
        G_FindDirectories();
        G_SaveProgramDefaults();
        G_SaveUserDefaults();
    } else {
        G_ShellSay("Cannot create program registry entries; no configuration will be saved.\r\n");
    }
    G_RegEndBatch(HKEY_LOCAL_MACHINE);
    if (G_MakeAppDataDir(kAppFolder, kAppSubFolder) != VXC_RESULT_OK)
        G_ShellSay("Cannot create program application data directory.\r\n");
}

void G_Shutdown() {
    // The session is saved once, by the first way out: this shut-down, unless a lost display or the last
    // word for a stop request came first (one that is saving now is waited for, and ends the program).
    // Its saves are marked done: a fault or a lost display after them neither waits nor saves again, and
    // once a fault's crash path has begun the shut-down goes no further.
    G_PlatSetDisplayLostCallback(nullptr);
    G_PlatSetStopOverdueCallback(nullptr);
    if (g_bInitGeneral && G_PlatClaimExitSaves(PLAT_EXIT_SHUTDOWN, kOtherSavesWaitMs)) {
        SaveSession();
        G_PlatEndExitSaves();
    }
    if (g_bInitLogic) {
        G_LogicShutdown();
        g_bInitLogic = false;
    }
    if (g_bInitAudio) {
        G_ShutdownAudio();
        g_bInitAudio = false;
    }
    if (g_bInitVideo) {
        G_ShutdownVideo();
        g_bInitVideo = false;
    }
    if (g_bInitInput) {
        G_ShutdownInput();
        g_bInitInput = false;
    }
    if (g_bInitWindows) {
        g_bConsoleSwitch = false;
        G_PlatCloseOnTermSignals(nullptr);
        if (g_hConsoleWnd) G_PlatDestroyWindow(g_hConsoleWnd);
        if (g_hMainWnd) G_PlatDestroyWindow(g_hMainWnd);
        G_FreeUIResources();
        G_RegSetNoticeLog(nullptr);
        G_TGASetNoticeLog(nullptr);
        G_ShutdownManagers();
        g_bInitWindows = false;
    }
    if (g_bInitGeneral) {
        G_FreeCommands();
        G_VXShutdown();
        G_VXCShutdown();
        g_bInitGeneral = false;
    }
}

int WinMain(void* hInstance, void*, const char* szCmdLine, int) {
    G_PlatRegSetNoticeCallback(KeepEarlyNotice);
    g_hInstance = hInstance;
    G_PlatOpenExitSaves();
    G_PlatInstallCrashHandler(CrashFilter);
    G_PrepareSignalCrashPath();
    G_PlatCatchTermSignals();
    G_PlatSetDisplayLostCallback(OnDisplayLost);
    G_PlatSetStopOverdueCallback(OnStopOverdue);
    RUN_TYPE run = {szCmdLine, false};
    PLAT_EXCEPTION_RECORD_TYPE record = {};
    const bool bReturned = G_PlatRunGuarded(GuardedRun, &run, &record);
    int nExit = 0;
    if (!bReturned || run.bFailed) {
        nExit = HandleFatal();
    } else {
        G_ShellSayF("\r\n\r\n~ Program Shutdown ~\r\n\r\n");
        G_Shutdown();
    }
    G_PlatRemoveCrashHandler();
    G_PlatRegSetNoticeCallback(nullptr);
    // A fault on another thread while the program ended: its crash path alone ends the process.
    G_PlatStayForTheCrashPath();
    return nExit;
}
