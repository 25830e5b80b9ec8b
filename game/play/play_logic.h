// The gameplay's entry from the main loop: start, one logic frame, the quit request and shut-down, and the
// two bytes that carry the whole top-level state of the game (program mode and game state).
#ifndef PLAY_LOGIC_H
#define PLAY_LOGIC_H

#include <cstdint>

#include "core/vxc_timer.h"

enum PROGRAM_MODE_ENUM : uint8_t {
    PROGRAM_MODE_FRONTEND = 1,
    PROGRAM_MODE_IDLE = 2,
    PROGRAM_MODE_GAME = 3,
};

// The game-state byte in program mode 3. Values 0, 1, 3 and 6 are not game states.
enum GAME_STATE_ENUM : uint8_t {
    GAME_STATE_PLAYING = 2,
    GAME_STATE_TRANSITION = 4,
    GAME_STATE_CUTSCENE = 5,
    GAME_STATE_DEATH = 7,
    GAME_STATE_LEVEL_INTRO = 8,
    GAME_STATE_GUIDE_TALK = 9,
    GAME_STATE_LEVEL_COMPLETE = 10,
    GAME_STATE_DEMO_COMPLETE = 11,
};

// The same byte in program mode 1: the front-end page.
enum MENU_PAGE_ENUM : uint8_t {
    MENU_PAGE_SPLASH = 1,
    MENU_PAGE_MAIN = 2,
    MENU_PAGE_CONTROLS = 3,
    MENU_PAGE_AUDIO = 4,
    MENU_PAGE_VIDEO = 5,
    MENU_PAGE_CREDITS = 7,
    MENU_PAGE_PLAY = 8,
    MENU_PAGE_PASSWORD = 9,
    MENU_PAGE_BACK_TO_GAME = 10,
    MENU_PAGE_NEW_GAME = 11,
    MENU_PAGE_STORY = 13,
};

// PROGRAM_MODE_ENUM value (1 front end, 2 idle, 3 game). Any other value: the logic frame does nothing.
extern uint8_t g_ProgramMode;
// GAME_STATE_ENUM in the game, MENU_PAGE_ENUM in the front end.
extern uint8_t g_GameState;

// Text size of the exit names (255 characters and the terminator).
constexpr int LOGIC_MAP_NAME_SIZE = 256;
// Total stars from which an exit to an ordinary map leads to the bonus level first.
constexpr uint32_t LOGIC_BONUS_STARS = 25;
constexpr const char* LOGIC_BONUS_MAP = "bonus_01";
constexpr const char* LOGIC_EXIT_GAME = "game_exit";
constexpr const char* LOGIC_EXIT_NEXT = "next_map";

// A quit was requested; never cleared.
extern bool g_QuitPosted;
// Esc was seen down during a control tick of the game (set by the control, acted on by the world step).
extern bool g_EscRequest;
// Esc was seen down while program mode 3 has no map.
extern bool g_MenuEscLatch;
// The level exit to perform at the next world step, and its map name.
extern bool g_PendingExit;
extern char g_PendingExitMap[LOGIC_MAP_NAME_SIZE];
// The real target of an exit while the bonus level is played.
extern char g_NextMap[LOGIC_MAP_NAME_SIZE];
// The full-screen fade of the game screen: 1 clear, 0 fully covered by the colour (red, green, blue).
extern float g_ScreenFade;
extern float g_ScreenFadeColor[3];

class CCamera;
class CEntityCutscene;

// The free-flight camera; made by G_InitGameplay, freed by G_ShutdownGameplay (null outside that span).
extern CCamera* g_GameCamera;

// Empties the profile slots, enters the front end, loads the data groups (3) and makes the gameplay
// objects, then plays the start-up jingle (sound 18). 1; otherwise the failing step's code after its log
// line ("Logic: Cannot load data." or "Logic: Cannot initialize gameplay."). Any result but 1 is fatal.
int G_LogicInit();
// Frees the gameplay objects and the data groups (7).
void G_LogicShutdown();
// One logic frame. Once a quit was posted: *pQuit true and 1, nothing else runs. Otherwise the handler of
// the program mode runs and its result (1) comes back; any other mode gives 0 and leaves *pQuit alone.
// pQuit may be null.
int G_LogicProcess(bool* pQuit);
// Sets the quit request; the main loop ends after the current turn. It is never cleared.
void G_LogicPostQuit();
bool G_LogicIsQuitPosted();
// The map name of the level exit to perform at the next world step ("game_exit" at the end of the demo);
// empty when none was reached.
const char* G_GetPendingExitMap();
// The level-intro and death-screen texts and their opacities (kept by the world step).
const char* G_GetIntroText();
float G_GetIntroTextAlpha();
const char* G_GetDeathText();
float G_GetDeathTextAlpha();
// The highlighted death-screen row: 0 ("Continue") for the choices 0 and 2, 1 ("Exit To Main Menu") for 1
// and 3, else -1.
int G_GetDeathChoice();

// The mode handlers: each writes false to *pQuit (when given) and returns 1. The game handler runs the
// character control and then the world step with a map loaded, else only the Esc watch of a map-less game.
int G_LogicProcessMenu(bool* pQuit);
int G_LogicProcessIdle(bool* pQuit);
int G_LogicProcessGame(bool* pQuit);

// Resets the control-tick and world-tick timers and makes the game camera. 1; 17 without memory.
int G_InitGameplay();
// Destroys and frees the game camera; harmless without one.
void G_ShutdownGameplay();
// Restarts the two tick timers (logic start, level start and restart).
void G_ResetGameplayTimers();
// The control-tick and world-tick timers (1/60 s ticks of the character control and the world step).
extern CTimer g_ControlTickTimer;
extern CTimer g_WorldTickTimer;

// ----- Rules the control tick and the world step run -----

// The control tick's Esc rule, its first step: with the Esc key down, or pressed since the input queue was
// last emptied (a quick tap, also one the full queue refused), and the game state none of 7, 8, 9, 10, the
// Esc request is set and true tells the tick to do nothing else. False without an input system.
bool G_WatchEscRequest();
// The presses of Esc from up since the input queue was last emptied, with a pending one (a request or a latch
// set by Esc held in an earlier frame) counted too, are an even number: quick taps that a slow frame reads
// together opened the menus and closed them again, or the reverse.
bool G_EscPressesCancel(bool bPending);
// The world step's Esc rule, run while the request is set: in states 7 to 10 it is dropped (false);
// otherwise, while Esc is still down, the input events are cleared and true tells the step to skip the
// rest; the first step that sees it up runs "showgui", clears the request and returns true. False when no
// request is set.
bool G_ProcessEscRequest();
// The Exit Point's naming rule: the pending exit becomes the target; when that is an ordinary map name
// (not "game_exit", not "next_map") and the total stars are 25 or more it becomes "bonus_01" and the target
// is kept in g_NextMap. Names are cut to 255 characters; a null target names nothing (empty). The pending
// flag itself is left to the level-complete input.
void G_SetExitTarget(const char* szTarget);
// The world step's pending-exit action: when an exit is pending it is cleared and acted on ("game_exit":
// state 11 and sound 17; "next_map": the total stars become 0 and "mapplay" loads g_NextMap; any other name:
// "mapplay" of it) and true tells the step to do nothing else this frame. False when none is pending.
bool G_ProcessPendingExit();

// ----- Queries of the game screen -----

// The character's sector index (-1 outside all sectors); -1 in game state 11.
int32_t G_GetCharacterSector();
CCamera* G_GetGameCamera();
// The running cutscene and the map camera it plays (not owned; set by the Cutscene contact, cleared
// when the map goes). Null clears both.
void G_SetRunningCutscene(CEntityCutscene* pCutscene, CCamera* pCamera);
// The running cutscene entity (the control dismisses its message), or null.
CEntityCutscene* G_GetRunningCutscene();
CCamera* G_GetCutsceneCamera();
// The running cutscene entity's current frame; -1 when none is set.
int G_GetCutsceneFrame();
// The cutscene's current message text; null when none is shown or no cutscene is set.
const char* G_GetCutsceneMessage();
// Both 0: nothing moves the ending text.
void G_GetEndingTextPlace(float* pX, float* pY);
const char* G_GetPendingExitMap();
// The level-intro and death-screen texts and their opacities (kept by the world step).
const char* G_GetIntroText();
float G_GetIntroTextAlpha();
const char* G_GetDeathText();
float G_GetDeathTextAlpha();
// The highlighted death-screen row: 0 ("Continue") for the choices 0 and 2, 1 ("Exit To Main Menu") for 1
// and 3, else -1.
int G_GetDeathChoice();
// Whether the renderer's current video mode has monitor sync; false without a renderer.
bool G_IsMonitorSyncOn();

#endif
