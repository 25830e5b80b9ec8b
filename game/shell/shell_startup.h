// The program's life: start-up in a fixed order, the main loop that alternates a logic frame and a render
// frame with the window messages, the shut-down in reverse order, the first-run check, and the top-level
// handler that every fatal start-up failure, escaping exception and fatal signal ends in.
#ifndef SHELL_STARTUP_H
#define SHELL_STARTUP_H

// The program's instance handle (any non-null value on this platform).
extern void* g_hInstance;
// Start-up flags: set when their step completed, cleared by the matching shut-down step.
extern bool g_bInitGeneral;
extern bool g_bInitWindows;
extern bool g_bInitInput;
extern bool g_bInitVideo;
extern bool g_bInitAudio;
extern bool g_bInitLogic;
// Set by the top-level handler before it shuts down; the main window's destroy then posts no quit.
extern bool g_bInCrash;

// The exit code of a start that found no display to show its windows on (said on standard error and in
// the log); every other end of the program gives 0.
constexpr int SHELL_NO_DISPLAY_EXIT_CODE = 1;

// The whole life of the program; szCmdLine holds the arguments joined by single spaces. 0, or
// SHELL_NO_DISPLAY_EXIT_CODE.
int WinMain(void* hInstance, void* hPrevInstance, const char* szCmdLine, int nShowCmd);
// Runs the shut-down steps whose flags are set, in reverse start order; a second call does nothing.
void G_Shutdown();
// Detects the first run by the missing program key and prepares keys, defaults and the per-user folder.
void G_CheckFirstRun();
// The main loop (running while neither a quit message nor the logic's quit request came).
void G_MainLoop();

#endif
