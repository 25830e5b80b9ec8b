// The data directories below the program's folder and the 25 input actions with their default keys.
//
// The eight directory texts are the program-scope console variables (shell_settings.h): base_dir is the
// program file's drive and folder without a trailing backslash (a program at a drive's root gives the
// drive with its backslash), the others base_dir plus "\textures", "\profiles", "\maps", "\sounds",
// "\gui", "\ls" and "\game", each cut to 259 characters.
#ifndef SHELL_DIRS_H
#define SHELL_DIRS_H

#include "game/shell/shell_settings.h"

enum INPUT_ACTION_ENUM : int32_t {
    INPUT_ACTION_LEFT = 0,
    INPUT_ACTION_RIGHT,
    INPUT_ACTION_UP,
    INPUT_ACTION_DOWN,
    INPUT_ACTION_RUN,
    INPUT_ACTION_JUMP,
    INPUT_ACTION_ATTACK,
    INPUT_ACTION_FLY,
    INPUT_ACTION_CAMERA_UP,
    INPUT_ACTION_CAMERA_DOWN,
    INPUT_ACTION_ZOOM_IN,
    INPUT_ACTION_ZOOM_OUT,
    INPUT_ACTION_CAMERA_DEFAULT,
    INPUT_ACTION_PREV_WEAPON,
    INPUT_ACTION_NEXT_WEAPON,
    INPUT_ACTION_TOGGLE_SCENE,
    INPUT_ACTION_TOGGLE_CHAR,
    INPUT_ACTION_TOGGLE_CMAP,
    INPUT_ACTION_TOGGLE_AXES,
    INPUT_ACTION_TOGGLE_TRACK,
    INPUT_ACTION_TOGGLE_TEXT,
    INPUT_ACTION_TOGGLE_GOD,
    INPUT_ACTION_TOGGLE_NOWALLS,
    INPUT_ACTION_TOGGLE_FREEFLY,
    INPUT_ACTION_GIVE_ALL,
    INPUT_ACTION_COUNT
};

// The two names of an action.
struct INPUT_ACTION_NAME_TYPE {
    const char* szDisplayName;  // e.g. "Camera Zoom In"
    const char* szBindName;     // e.g. "zoomin"
};

extern INPUT_ACTION_NAME_TYPE g_aInputActionNames[INPUT_ACTION_COUNT];

// Sets the eight directory texts from the program file's path and writes them (type 1, length plus 1)
// under the program key; each failed write is logged. 1; 0 when the path cannot be read or split.
int G_FindDirectories();
// 1 when base, texture, profile, map and sound folders exist; at the first that does not, logs it and
// returns G_FindDirectories' result.
int G_ValidateDirectories();
// Fills the action names and the default bindings (developer keys unbound); returns 1.
int G_InitInputActions();
// Binds the developer keys (camera up '1', camera down '2', the toggles F1 to F10) in a 64-slot table; null
// does nothing.
void G_SetDevKeys(INPUT_BINDING* pTable);
// Unbinds the developer keys; null does nothing.
void G_ClearDevKeys(INPUT_BINDING* pTable);

#endif
