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

// PROGRAM_MODE_ENUM value (1 front end, 2 idle, 3 game).
extern uint8_t g_nProgramMode;
// GAME_STATE_ENUM in the game, MENU_PAGE_ENUM in the front end.
extern uint8_t g_nGameState;

// Empties the profile slots, enters the front end, loads the data groups (3) and makes the gameplay
// objects. 1; otherwise the failing step's code (after its log line). Any result but 1 is fatal.
int G_LogicInit();
// Frees the gameplay objects and the data groups (7).
void G_LogicShutdown();
// One logic frame. *pQuit becomes true (result 1) once a quit was posted; otherwise false and the logic of
// the current program mode runs (0 for an unknown mode).
int G_LogicProcess(bool* pQuit);
// Sets the quit request; the main loop ends after the current turn. It is never cleared.
void G_LogicPostQuit();
bool G_LogicIsQuitPosted();
// The map name of the level exit to perform at the next world step ("game_exit" at the end of the demo);
// empty when none was reached.
const char* G_GetPendingExitMap();

// ----- The logic's records that the character's control and placement use -----

class CCamera;
class CEntityCutscene;

// Text size of the exit names (255 characters and the terminator).
constexpr int LOGIC_MAP_NAME_SIZE = 256;
// Esc was seen down during a control tick of the game (set by the control, acted on by the world step).
extern bool g_EscRequest;
// The level exit to perform at the next world step, and its map name.
extern bool g_PendingExit;
extern char g_PendingExitMap[LOGIC_MAP_NAME_SIZE];
// The full-screen fade of the game screen: 1 clear, 0 fully covered.
extern float g_ScreenFade;
// The free-flight camera (null outside the gameplay's life).
extern CCamera* g_GameCamera;
// The control tick's timer (1/60 s ticks of the character control).
extern CTimer g_ControlTickTimer;
// Restarts the control-tick and world-tick timers (logic start, level start and restart).
void G_ResetGameplayTimers();
// The running cutscene entity (not owned), or null.
CEntityCutscene* G_GetRunningCutscene();

#endif
