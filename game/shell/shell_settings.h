// The game's settings: its 46 console variables, registered with the variable manager and kept in the
// settings store between runs, the key bindings ("input_keys"), the check of the video and texture
// settings and the texture settings as engine values.
//
// Scope follows the read-only flag: the nine read-only variables (the eight directories and audio_enable)
// are program settings under SHELL_PROGRAM_KEY, all others user settings under SHELL_USER_KEY (root
// HKEY_LOCAL_MACHINE). Texts are stored as type 1, floats as the 4 raw bytes (type 3), integers and
// booleans zero-extended as double words (type 4); "input_keys" is 128 bytes (type 3). Every message goes
// into the console's log. Main thread only.
#ifndef SHELL_SETTINGS_H
#define SHELL_SETTINGS_H

#include <cstdint>

constexpr const char* SHELL_PROGRAM_KEY = "SOFTWARE\\Tessivar\\SOMDemo\\Program";
constexpr const char* SHELL_USER_KEY = "SOFTWARE\\Tessivar\\SOMDemo\\User";
constexpr int SHELL_VARIABLE_COUNT = 46;
constexpr int SHELL_DIR_SIZE = 260;          // bytes of a directory text (259 characters and the terminator)
constexpr int SHELL_AUDIO_DEVICE_SIZE = 256;  // bytes of the audio_device text (254 characters stored)
constexpr int SHELL_BINDING_COUNT = 64;       // slots of a key-binding table (128 bytes)

// One key-binding code (a virtual-key code; 0x4000 marks mouse buttons, 0x2000 joypad buttons).
typedef uint16_t INPUT_BINDING;

// The directory texts (260 bytes each), set by G_RegisterVariables.
extern char* g_pszBaseDir;
extern char* g_pszTextureDir;
extern char* g_pszProfileDir;
extern char* g_pszMapDir;
extern char* g_pszSoundDir;
extern char* g_pszGuiDir;
extern char* g_pszLsDir;
extern char* g_pszGameDir;

// The other variables' storage, by name.
extern uint8_t g_bAudioEnable;         // audio_enable
extern uint8_t g_bDrawText;            // draw_text
extern uint8_t g_bDrawScene;           // draw_scene
extern uint8_t g_bDrawUI;              // draw_ui
extern uint8_t g_bDrawAxes;            // draw_axes
extern uint8_t g_bDrawChar;            // draw_char
extern uint8_t g_bDrawShadows;         // draw_shadows
extern uint8_t g_bDrawTrack;           // draw_track
extern uint8_t g_bDrawBoxes;           // draw_boxes
extern uint8_t g_bDrawCMap;            // draw_cmap
extern uint8_t g_bDrawNormals;         // draw_normals
extern uint8_t g_bDrawExtras;          // draw_extras
extern uint8_t g_bDrawTextures;        // draw_textures
extern uint16_t g_nDesiredFPS;         // desired_fps
extern uint8_t g_bOptimizeDrawLists;   // optimize_drawlists
extern uint8_t g_bTransparencyLists;   // transparency_lists
extern uint8_t g_bFrustumCulling;      // frustum_culling
extern uint8_t g_bVertexBuffers;       // vertex_buffers
extern uint8_t g_bAlwaysCull;          // always_cull
extern uint16_t g_nVideoWidth;         // video_width
extern uint16_t g_nVideoHeight;        // video_height
extern uint8_t g_nVideoBPP;            // video_bpp
extern uint8_t g_nVideoHz;             // video_hz
extern uint8_t g_bVideoSync;           // video_sync
extern uint8_t g_bVideoFullscreen;     // video_fullscreen
extern float g_fVideoGamma;            // video_gamma
extern uint8_t g_nTexQuality;          // tex_quality
extern uint8_t g_nTexDepth;            // tex_depth
extern uint8_t g_nTexFilter;           // tex_filter
extern char g_szAudioDevice[SHELL_AUDIO_DEVICE_SIZE];  // audio_device
extern float g_fAudioMusicVolume;      // audio_musicvolume
extern float g_fAudioFXVolume;         // audio_fxvolume
extern uint8_t g_bAudioPlay;           // audio_play
extern uint16_t g_nInputDeadzone;      // input_deadzone
extern float g_fInputSensitivity;      // input_sensitivity
extern uint16_t g_nLogicSpeed;         // logic_speed
extern float g_fGravity;               // gravity
extern float g_fCameraZoom;            // camera_zoom

// The current and the default key bindings; slot i belongs to input action i (INPUT_ACTION_ENUM, shell_dirs.h).
extern INPUT_BINDING g_aKeyBindings[SHELL_BINDING_COUNT];
extern INPUT_BINDING g_aDefaultKeyBindings[SHELL_BINDING_COUNT];

// Registers the 46 variables in table order and then the input actions. 1; 0 without a variable manager
// or at the first registration that fails.
int G_RegisterVariables();

// Program scope. Save: 1, the failing code of creating the key, 0 without a variable manager. Load: 1, 23
// without the key, 0 without a variable manager. Reset: 1 (read-only variables keep their values).
int G_SaveProgramSettings();
int G_SaveProgramDefaults();
int G_LoadProgramSettings();
int G_ResetProgramSettings();

// User scope, with the bindings. G_SaveUserDefaults returns the default bindings' write result.
int G_SaveUserSettings();
int G_SaveUserDefaults();
int G_LoadUserSettings();
int G_ResetUserSettings();

// The shut-down's save of both scopes. A store that cannot be written is reported once, with the reason
// ("Save Settings: Cannot write the settings (<reason>: <folder>); no value was saved.", in the log and on
// standard error), and nothing is tried: 6. Otherwise the program scope, then the user scope, stored in one
// save of the store (a save that fails, as on a full disk, is told once by the store's notice, which goes
// to standard error as well): 1. *pSaved, when given, tells whether the store took the save.
int G_SaveSettingsAtShutdown(bool* pSaved = nullptr);

// "input_keys" alone. Save: the write result or the failing code of creating the user key. Load: 1, or 23
// without the user key (a bad value gives the defaults). Reset: 1.
int G_SaveUserData();
int G_SaveUserDefaultData();
int G_LoadUserData();
int G_ResetUserData();

// Resets a video mode the monitor rejects (not video_sync) and invalid texture settings. 1; 0 without a
// variable manager.
int G_ValidateSettings();

// tex_depth 16 gives 2, 32 gives 4, else 1 (the engine's texture-load depth request).
int G_GetTextureLoadDepth();
// tex_quality 0 gives 2, 1 gives 1, 2 gives 0, else 1 (the engine's size reduction).
int G_GetTextureLoadQuality();
// tex_filter 1 gives GL_LINEAR_MIPMAP_LINEAR (0x2703), else GL_NEAREST_MIPMAP_LINEAR (0x2702).
int G_GetTextureFilter();

#endif
