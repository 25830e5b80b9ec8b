// The front end (program mode 1): the menu logic of one frame (splash timing, page fades, Esc, queued
// input, hover and click handlers of every page), the three options pages with their pending values, and
// the drawing of the splash and of every page with its widgets.
//
// Coordinates: hit boxes and page pictures are laid out on a virtual screen of 1024 x 768, y from the top,
// and scaled to the display by width / 1024 and height / 768; the options pages' content uses display
// pixels around the content origin L = (width - 420) / 2, T = (height - 236) x 0.3. Pointer positions are
// display pixels from the upper left corner.
//
// The menu state is a set of plain globals of this file family; the page byte itself is g_GameState while
// the program mode is 1 (MENU_PAGE_ENUM, play_logic.h). Main thread only.
#ifndef PLAY_MENU_H
#define PLAY_MENU_H

#include <cstdint>

// ----- Page records -----

constexpr int PASSWORD_DIGIT_COUNT = 8;

// The password page: the eight digits (0-3), the caption ("Enter Password" or "Invalid Password", static
// text), the invalid flag and the hover flags of its two buttons.
struct PASSWORD_PAGE_TYPE {
    uint8_t anDigits[PASSWORD_DIGIT_COUNT];
    const char* szCaption;
    uint8_t bInvalid;
    uint8_t bBackHover;
    uint8_t bPlayHover;
};

constexpr int CONTROLS_LABEL_COUNT = 64;   // one label per input action slot
constexpr int CONTROLS_LABEL_SIZE = 256;   // 255 characters and the terminator
constexpr int CONTROLS_ROW_COUNT = 13;     // rows the controls page shows and remaps

// The controls page: the binding names by input action (the page shows 13 of them), the "Enable Joypad"
// mark (changes nothing but itself), the remap wait and its row, the joypad caption and the Defaults hover.
struct CONTROLS_PAGE_TYPE {
    char aszLabels[CONTROLS_LABEL_COUNT][CONTROLS_LABEL_SIZE];
    uint8_t bJoypad;
    uint8_t bWaiting;
    int32_t nRemapRow;
    const char* szJoypadCaption;
    uint8_t bDefaultsHover;
};

// The audio page's pending values (written by Apply).
struct AUDIO_PAGE_TYPE {
    uint8_t bSound;
    const char* szDevice;
    float fMusicVolume;
    float fSoundVolume;
    uint8_t bApplyHover;
};

// The video page's pending values (written by Apply; the gamma slider writes video_gamma at once).
struct VIDEO_PAGE_TYPE {
    uint16_t nDesiredFrames;
    const char* szResolution;
    const char* szQuality;
    const char* szFilter;
    uint8_t bFullscreen;
    uint8_t bSync;
    uint8_t bShowFrames;
    uint8_t bApplyHover;
    // What the display did with the last Apply when it is not what the page asked for (a mode refused, a
    // window fitted to the screen), said on the page; empty otherwise.
    const char* szNotice;
};

// Mouse buttons of the click handlers.
constexpr int MENU_BUTTON_LEFT = 0;
constexpr int MENU_BUTTON_RIGHT = 2;

// ----- Menu logic -----

// The menu logic of one frame (the logic frame calls it in program mode 1). Nothing without the input system.
void G_ProcessMenu();
// Starts the fade to a page (and prepares the page's record: options pages, password page); clears the
// hover flags of the main page, the options tabs and the play menu.
void G_GoToMenuPage(uint32_t nPage);
// Program mode 1 at the splash page, fading in from opacity 0.
void G_EnterFrontEnd();
// Program mode 1 at the main page, no fade, page opacity 1.
void G_EnterMainMenu();
// Puts every menu state (fades, hover flags, page records, pointer, start map, background scroll) back to
// the program's start; the page and mode bytes are not touched.
void G_ResetMenuState();
// The menu's pointer becomes the input's pointer, which every posted move sets, also one that a frame
// dropped with the rest of the queue (Esc held in the game clears the events of each frame). The game
// calls it when Esc opens the menus.
void G_TakeMenuPointer();

// Page handlers: pointer position in display pixels; nButton 0 left, 2 right.
void G_HoverMainPage(float x, float y);
void G_ClickMainPage(float x, float y, int nButton);
void G_HoverPlayPage(float x, float y);
void G_ClickPlayPage(float x, float y, int nButton);
// Runs the console command "quit".
void G_ClickCreditsPage(float x, float y, int nButton);
// One story click: sound 0, or at the fourth page 11 and sound 2.
void G_CountStoryClick();
void G_SetupPasswordPage();
void G_HoverPasswordPage(float x, float y);
void G_ClickPasswordPage(float x, float y, int nButton);

// ----- Menu state for the drawing -----

// Each out-pointer may be null.
void G_GetMainPageHover(bool* pPlay, bool* pOptions, bool* pQuit, bool* pRestart);
void G_GetPlayPageHover(bool* pContinue, bool* pNewGame, bool* pPassword, bool* pBack);
void G_GetOptionsTabHover(bool* pControls, bool* pAudio, bool* pVideo, bool* pBack);
PASSWORD_PAGE_TYPE* G_GetPasswordPage();
CONTROLS_PAGE_TYPE* G_GetControlsPage();
AUDIO_PAGE_TYPE* G_GetAudioPage();
VIDEO_PAGE_TYPE* G_GetVideoPage();
float G_GetSplashOpacity();
// The page opacity of the page fade (1 when no fade runs).
float G_GetMenuOpacity();
bool G_IsMenuFading();
uint32_t G_GetStoryClickCount();
// A game map exists.
bool G_IsGameMapLoaded();
// The Restart button is shown and acts: a game map exists and the pending exit is not "game_exit".
bool G_IsRestartAvailable();
// The map page 11 starts (empty at the start).
const char* G_GetStartMapName();

// ----- Options pages -----

// Fill the page records from the settings (G_GoToMenuPage calls them for pages 3, 4 and 5).
void G_SetupControlsPage();
void G_SetupAudioPage();
void G_SetupVideoPage();
// One frame of the page: the hover handler, and with bClick the click handler.
void G_ProcessControlsPage(float x, float y, bool bClick, int nButton);
void G_ProcessAudioPage(float x, float y, bool bClick, int nButton);
void G_ProcessVideoPage(float x, float y, bool bClick, int nButton);
void G_HoverControlsPage(float x, float y);
void G_HoverAudioPage(float x, float y);
void G_HoverVideoPage(float x, float y);
void G_ClickControlsPage(float x, float y, int nButton);
void G_ClickAudioPage(float x, float y, int nButton);
void G_ClickVideoPage(float x, float y, int nButton);
// Kinds of a released code that finishes a remap.
enum CONTROLS_REMAP_KIND_ENUM : int {
    CONTROLS_REMAP_KEYBOARD = 0,
    CONTROLS_REMAP_MOUSE = 1,
    CONTROLS_REMAP_JOYPAD = 2,
};
// The input action shown in controls row 0-12; -1 for other rows.
int G_GetControlsRowAction(int nRow);
// Finishes a waiting remap with a released code of the kind (CONTROLS_REMAP_KIND_ENUM):
// binds the waiting row's action and names it. Does nothing while no remap waits.
void G_FinishControlsRemap(int nKind, int nCode);

// ----- Front-end drawing -----

// Page 1 draws the splash, every other page G_RenderMenuPage; returns 0.
int G_RenderFrontEnd();
// Both return 1.
int G_RenderSplash();
int G_RenderMenuPage();
// Widgets on "controls.tga" in display pixels (upper left corner, size), with an opacity. Each returns 1,
// or 0 when the widget sheet is not loaded.
int G_DrawCheckBox(float x, float y, float w, float h, bool bChecked, float fOpacity);
int G_DrawSelectorBar(float x, float y, float w, float h, float fOpacity);
int G_DrawButtonBar(float x, float y, float w, float h, bool bHighlighted, float fOpacity);
// fValue 0-1 places the knob.
int G_DrawSlider(float x, float y, float w, float h, float fValue, float fOpacity);
// The game's own pointer at the input system's pointer position; returns 1.
int G_DrawMouseCursor();

// Looks up the stock-item objects the menus draw and resets the menu items' draw options; returns 1.
int G_InitMenuItems();

#endif
