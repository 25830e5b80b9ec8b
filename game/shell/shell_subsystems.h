// The program's central objects of the core and engine libraries (one each, made at start-up and freed at
// shut-down, null outside that span) and their start-up and shut-down steps, and the pause and resume of
// the map music around the main window's activation.
#ifndef SHELL_SUBSYSTEMS_H
#define SHELL_SUBSYSTEMS_H

#include "platform/plat_window.h"

class CConsole;
class CVarManager;
class CFuncManager;
class CInput;
class CRenderer;
class CPlayback;

constexpr int SHELL_MAX_VARIABLES = 512;
constexpr int SHELL_MAX_COMMANDS = 128;
constexpr int SHELL_LOG_MAX_LENGTH = 16384;

extern CConsole* g_pConsole;
extern CVarManager* g_pVarManager;  // room for 512 variables
extern CFuncManager* g_pFuncManager;  // room for 128 commands
extern CInput* g_pInput;
extern CRenderer* g_pRenderer;
extern CPlayback* g_pPlayback;  // null while audio is off or failed

// Makes and links the console and its two managers (log limit 16384 characters) and starts the timer
// service. 1, or 17 when an allocation fails.
int G_InitManagers();
// Destroys and frees the console, the variable manager and the command manager; stops the timer service.
void G_ShutdownManagers();

// Makes the input system on the main window and logs the joypads. 1; 3 for a null window; 17 without
// memory; 0 when it cannot be initialised (the object stays for G_ShutdownInput).
int G_InitInput(PLAT_HWND hWnd);
void G_ShutdownInput();
// Makes the renderer and its display from the video settings (checked first), logs the modes and the GL
// facts and sets the game's render defaults. 1; 17 without memory; the display's failing code; 0 when the
// render defaults cannot be set.
int G_InitVideo(PLAT_HWND hWnd);
void G_ShutdownVideo();
// Loads the audio libraries, lists the devices, opens audio_device and sets the listener. 1 (also with
// audio_enable off); 31 when a library is missing; 17 without memory; the device's failing code.
int G_InitAudio();
void G_ShutdownAudio();

// Pauses the loaded map's music when its play thread runs; returns 1.
int G_PauseMapMusic();
// Plays the loaded map's music again when its play thread runs and the game (program mode 3) is shown;
// returns 1.
int G_ResumeMapMusic();

#endif
