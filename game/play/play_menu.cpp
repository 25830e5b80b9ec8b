// The front end's menu logic: splash timing, page fades, Esc, the queued input of one frame and the pages
// of the main menu, the play menu, the credits, the story introduction and the password entry. The options
// pages' own handlers are in play_options.cpp.
#include <cstring>

#include "core/vxc_cfunc.h"
#include "core/vxc_timer.h"
#include "engine/input/vx_input.h"
#include "game/play/play_items.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_menu_internal.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"

namespace {

constexpr int kKeyEscape = 27;
// Fades move one kFadeStep per 25 ms, so a full fade of 1 to 0 or 0 to 1 takes 20 steps, about 500
// ms.
constexpr uint64_t kFadeStepMs = 25;
constexpr float kFadeStep = 0.05f;
// The splash stays at full opacity for 3000 ms after fading in, then waits 1000 ms at zero after
// fading out before the main page opens.
constexpr uint64_t kSplashHoldMs = 3000;
constexpr uint64_t kSplashPauseMs = 1000;
// Story clicks needed before the game starts: clicks 1 to 3 only sound, the fourth goes to page
// 11.
constexpr int kStoryPages = 4;
const char* const kEnterPassword = "Enter Password";
const char* const kInvalidPassword = "Invalid Password";

// A hit box on the virtual 1024 x 768 screen.
struct MENU_BOX_TYPE {
    float x, y, w, h;
};

// Boxes are x, y, width and height on the virtual 1024 x 768 screen, scaled to the display when
// tested; on a 2048 x 1536 display kMainPlay covers x 340 to 724 and y 1000 to 1192.
constexpr MENU_BOX_TYPE kMainPlay = {170, 500, 192, 96};
constexpr MENU_BOX_TYPE kMainOptions = {430, 500, 192, 96};
constexpr MENU_BOX_TYPE kMainQuit = {710, 500, 192, 96};
constexpr MENU_BOX_TYPE kMainRestart = {410, 612, 192.75f, 63};
constexpr MENU_BOX_TYPE kPlayContinue = {160, 500, 192, 96};
constexpr MENU_BOX_TYPE kPlayNewGame = {420, 500, 192, 96};
constexpr MENU_BOX_TYPE kPlayPassword = {700, 500, 192, 96};
constexpr MENU_BOX_TYPE kPlayNewGameAlone = {265, 500, 192, 96};
constexpr MENU_BOX_TYPE kPlayPasswordAlone = {565, 500, 192, 96};
constexpr MENU_BOX_TYPE kMenuBack = {450, 640, 128, 64};
constexpr MENU_BOX_TYPE kPasswordBack = {340, 620, 128, 64};
constexpr MENU_BOX_TYPE kPasswordPlay = {600, 620, 128, 64};

// All front-end state between frames. nTargetPage 0 means no page switch is pending, so a running
// fade is fading in; nPreviousPage keeps the page left at the last switch.
struct MENU_STATE_TYPE {
    bool bEscLatch;
    // Splash.
    bool bSplashFadingIn;
    float fSplashOpacity;
    uint64_t nSplashStepTime;
    uint64_t nSplashHoldStart;
    // Page fade.
    bool bFading;
    float fPageOpacity;
    uint32_t nTargetPage;
    uint32_t nPreviousPage;
    uint64_t nFadeStepTime;
    // Pointer.
    int32_t nPointerX;
    int32_t nPointerY;
    // Hover flags.
    bool abMain[4];     // Play, Options, Quit, Restart
    bool abTabs[4];     // controls, audio, video, back
    bool abPlay[4];     // Continue, New Game, Password, Back
    uint32_t nStoryClicks;
    char szStartMap[256];
    PASSWORD_PAGE_TYPE password;
};

// The one menu state shared by every function in this file; the other front-end files reach parts
// of it only through the accessors below.
MENU_STATE_TYPE s_Menu;

// Value-initialising zeroes every field, including the hover flags and the digits; the page starts
// fully visible, so no fade runs until a page change asks for one.
void ResetState() {
    s_Menu = MENU_STATE_TYPE{};
    s_Menu.fPageOpacity = 1.0f;
    s_Menu.bSplashFadingIn = true;
    s_Menu.password.szCaption = kEnterPassword;
}

// Runs ResetState during static initialisation. It must stay after s_Menu, because objects in one
// file are initialised in order of definition.
struct StateInit {
    StateInit() { ResetState(); }
} s_StateInit;

// Without a renderer, or with a zero size, P_MenuDisplaySize gives 1024 x 768, so both scales are
// 1 and boxes are tested in virtual units.
float ScaleX() {
    const POINT_TYPE size = P_MenuDisplaySize();
    return static_cast<float>(size.x) / 1024.0f;
}
float ScaleY() {
    const POINT_TYPE size = P_MenuDisplaySize();
    return static_cast<float>(size.y) / 768.0f;
}

// Edges count as inside. Points are in display pixels and the box is scaled into them, not the
// reverse.
bool Hit(const MENU_BOX_TYPE& box, float px, float py) {
    const float sx = ScaleX(), sy = ScaleY();
    return box.x * sx <= px && px <= (box.x + box.w) * sx && box.y * sy <= py && py <= (box.y + box.h) * sy;
}

// Params default to an empty string, not null. With no function manager, commands are silently
// skipped.
void RunCommand(const char* szName, const char* szParams = "") {
    if (g_pFuncManager) g_pFuncManager->Execute(szName, szParams);
}

void ClearHoverFlags() {
    for (int i = 0; i < 4; ++i) s_Menu.abMain[i] = s_Menu.abTabs[i] = s_Menu.abPlay[i] = false;
}

// Splash timing (fade in, hold, fade out, pause), then its click.
void ProcessSplash(bool bClick) {
    // bDue is true at most once per 25 ms; storing nNow restarts the interval. After
    // G_EnterFrontEnd the step time is 0, so the first frame is due at once.
    const uint64_t nNow = G_TimerGetMilliseconds();
    const bool bDue = nNow - s_Menu.nSplashStepTime >= kFadeStepMs;
    if (bDue) s_Menu.nSplashStepTime = nNow;
    if (s_Menu.bSplashFadingIn) {
        if (bDue) s_Menu.fSplashOpacity += kFadeStep;
        // Twenty steps of 0.05 reach full opacity; the tolerance keeps float rounding from adding a 21st.
        if (s_Menu.fSplashOpacity >= 1.0f - 1e-4f) {
            s_Menu.fSplashOpacity = 1.0f;
            // nSplashHoldStart 0 means the hold has not begun; it is set on the first frame at
            // full or zero opacity and reset when the fade-out begins.
            if (s_Menu.nSplashHoldStart == 0) s_Menu.nSplashHoldStart = nNow;
            if (nNow - s_Menu.nSplashHoldStart >= kSplashHoldMs) {
                s_Menu.bSplashFadingIn = false;
                s_Menu.nSplashHoldStart = 0;
            }
        }
    } else {
        if (bDue) s_Menu.fSplashOpacity -= kFadeStep;
        if (s_Menu.fSplashOpacity <= 1e-4f) {
            s_Menu.fSplashOpacity = 0.0f;
            if (s_Menu.nSplashHoldStart == 0) s_Menu.nSplashHoldStart = nNow;
            if (nNow - s_Menu.nSplashHoldStart >= kSplashPauseMs) {
                G_EnterMainMenu();
                return;
            }
        }
    }
    // A click at any stage skips the rest of the splash.
    if (bClick) G_EnterMainMenu();
}

// Steps the page fade; true when the page handlers may run.
bool ProcessPageFade() {
    // A switch first fades the old page out; at zero the page byte changes and nTargetPage goes to
    // 0. bFading stays true, so the following steps fade the new page in. A whole change is about
    // 40 steps, roughly one second.
    if (s_Menu.bFading) {
        const uint64_t nNow = G_TimerGetMilliseconds();
        if (nNow - s_Menu.nFadeStepTime >= kFadeStepMs) {
            s_Menu.nFadeStepTime = nNow;
            if (s_Menu.nTargetPage == 0) {
                s_Menu.fPageOpacity += kFadeStep;
                if (s_Menu.fPageOpacity >= 1.0f - 1e-4f) {
                    s_Menu.fPageOpacity = 1.0f;
                    s_Menu.bFading = false;
                }
            } else {
                s_Menu.fPageOpacity -= kFadeStep;
                if (s_Menu.fPageOpacity <= 1e-4f) {
                    s_Menu.fPageOpacity = 0.0f;
                    s_Menu.nPreviousPage = g_GameState;
                    g_GameState = static_cast<uint8_t>(s_Menu.nTargetPage);
                    s_Menu.nTargetPage = 0;
                }
            }
        }
    }
    // Handlers run only when no fade is active and the page is fully shown, so clicks during a
    // change are ignored.
    return !s_Menu.bFading && s_Menu.fPageOpacity >= 1.0f;
}

// Page 11: a fresh inventory and the start map. A map that cannot be loaded leaves the front end on this
// page; it goes once to the main page instead of retrying (and logging) every frame.
void StartNewGame() {
    // The inventory is reset before the map command so the map starts on the fresh record. If mode
    // and page are unchanged afterwards, the load failed.
    G_InitInventory(&g_Inventory);
    RunCommand("mapplay", s_Menu.szStartMap);
    if (g_ProgramMode == PROGRAM_MODE_FRONTEND && g_GameState == MENU_PAGE_NEW_GAME) G_GoToMenuPage(MENU_PAGE_MAIN);
}

// Pages 10 and 11 act on every handled frame without a click. The splash never reaches here
// because G_ProcessMenu handles it first.
void RunPageHandlers(float x, float y, bool bClick, int nButton) {
    switch (g_GameState) {
    case MENU_PAGE_MAIN:
        G_HoverMainPage(x, y);
        if (bClick) G_ClickMainPage(x, y, nButton);
        break;
    case MENU_PAGE_CONTROLS:
        G_ProcessControlsPage(x, y, bClick, nButton);
        break;
    case MENU_PAGE_AUDIO:
        G_ProcessAudioPage(x, y, bClick, nButton);
        break;
    case MENU_PAGE_VIDEO:
        G_ProcessVideoPage(x, y, bClick, nButton);
        break;
    case MENU_PAGE_CREDITS:
        if (bClick) G_ClickCreditsPage(x, y, nButton);
        break;
    case MENU_PAGE_PLAY:
        G_HoverPlayPage(x, y);
        if (bClick) G_ClickPlayPage(x, y, nButton);
        break;
    case MENU_PAGE_PASSWORD:
        G_HoverPasswordPage(x, y);
        if (bClick) G_ClickPasswordPage(x, y, nButton);
        break;
    case MENU_PAGE_BACK_TO_GAME:
        RunCommand("showgame");
        break;
    case MENU_PAGE_NEW_GAME:
        StartNewGame();
        break;
    case MENU_PAGE_STORY:
        if (bClick) G_CountStoryClick();
        break;
    default:
        break;
    }
}

}  // namespace

// ----- Shared with the other front-end files -----

POINT_TYPE P_MenuDisplaySize() {
    // A renderer reporting a zero or negative size is treated like no renderer.
    if (g_pRenderer) {
        const POINT_TYPE size = g_pRenderer->DispGetSize();
        if (size.x > 0 && size.y > 0) return size;
    }
    return POINT_TYPE{1024, 768};
}

// Lets the other front-end files test boxes in the same virtual coordinates and scaling.
bool P_MenuHitBox(float x, float y, float w, float h, float px, float py) { return Hit({x, y, w, h}, px, py); }

// The four options-tab hover flags, written by the options pages and cleared on every page change.
bool* P_MenuTabHover() { return s_Menu.abTabs; }

// ----- Menu logic -----

void G_ProcessMenu() {
    // Order per frame: Esc first, then the event queue (a remap capture ends the frame), then the
    // splash or the page fade and handlers.
    CInput* pInput = g_pInput;
    if (!pInput) return;

    // Esc; a quick tap that is up again by now counts as well.
    const bool bEsc = pInput->GetKeyboardState(kKeyEscape);
    // bEsc is the key's present state; bEscPressed also catches a tap already released since the
    // queue was last emptied.
    const bool bEscPressed = pInput->IsKeyDownOrPressed(kKeyEscape);
    // Quick taps that a slow frame reads together may go back to the game and open the menus again.
    if (G_IsGameMapLoaded() && g_GameState != MENU_PAGE_CREDITS && G_EscPressesCancel(s_Menu.bEscLatch))
        s_Menu.bEscLatch = false;
    else if (bEscPressed)
        s_Menu.bEscLatch = true;
    // On the credits page any Esc quits the program. The latch is dropped so it cannot act on a
    // later page.
    if (g_GameState == MENU_PAGE_CREDITS) {
        s_Menu.bEscLatch = false;
        if (bEscPressed) {
            RunCommand("quit");
            return;
        }
    } else if (s_Menu.bEscLatch) {
        // While Esc is held, the queue is emptied each frame and nothing else runs; the return to
        // the game waits for the release. Without a loaded map the latch is simply dropped, so Esc
        // does nothing in a front end with no game.
        if (G_IsGameMapLoaded()) {
            if (bEsc) {
                pInput->ClearEvents();
                return;
            }
            // The Esc that went back to the game is taken: its press, still queued after a quick tap, would
            // ask for the menus again.
            pInput->ClearEvents();
            RunCommand("showgame");
            s_Menu.bEscLatch = false;
            return;
        }
        s_Menu.bEscLatch = false;
    }

    // Queued events.
    pInput->Joypad_Poll();
    // While the controls page waits for a binding, the last key, mouse or joypad release of the
    // frame becomes the capture, because later events overwrite earlier ones.
    const bool bWaiting = G_GetControlsPage()->bWaiting != 0;
    bool bClick = false;
    int nButton = MENU_BUTTON_LEFT;
    int nCapturedKind = -1;
    int nCapturedCode = 0;
    const int nCount = pInput->GetEventsCount();
    for (int i = 0; i < nCount; ++i) {
        const VX_INPUT_EVENT_TYPE* pEvent = pInput->GetEvent(i);
        if (!pEvent) continue;
        switch (pEvent->nType) {
        case VX_INPUT_EVENT_MOUSEMOVE:
            s_Menu.nPointerX = pEvent->x;
            s_Menu.nPointerY = pEvent->y;
            break;
        case VX_INPUT_EVENT_KEYUP:
            if (bWaiting) {
                nCapturedKind = CONTROLS_REMAP_KEYBOARD;
                nCapturedCode = pEvent->nCode;
            }
            break;
        case VX_INPUT_EVENT_MOUSEUP:
            if (bWaiting) {
                nCapturedKind = CONTROLS_REMAP_MOUSE;
                nCapturedCode = pEvent->nCode;
            }
            // Only left and right releases click, and the last one decides the button. The click
            // is tested at the pointer after all of this frame's moves.
            if (pEvent->nCode == VX_MOUSE_LEFT || pEvent->nCode == VX_MOUSE_RIGHT) {
                bClick = true;
                nButton = pEvent->nCode;
            }
            break;
        case VX_INPUT_EVENT_JOYPADUP:
            if (bWaiting) {
                nCapturedKind = CONTROLS_REMAP_JOYPAD;
                nCapturedCode = pEvent->nCode;
            }
            break;
        default:
            break;
        }
    }
    // The queue is emptied every frame after reading, so events are never seen twice.
    pInput->ClearEvents();

    // Returning here keeps the mouse release that finished a remap from also clicking a button on
    // the page.
    if (nCapturedKind >= 0) {
        G_FinishControlsRemap(nCapturedKind, nCapturedCode);
        return;
    }

    const float x = static_cast<float>(s_Menu.nPointerX);
    const float y = static_cast<float>(s_Menu.nPointerY);
    if (g_GameState == MENU_PAGE_SPLASH) {
        ProcessSplash(bClick);
        return;
    }
    if (ProcessPageFade()) RunPageHandlers(x, y, bClick, nButton);
}

// The setup of pages 3, 4, 5 and 9 runs when the fade-out starts, while the old page is still
// shown. The fade always starts from full opacity, even if one was already running.
void G_GoToMenuPage(uint32_t nPage) {
    s_Menu.bFading = true;
    s_Menu.fPageOpacity = 1.0f;
    s_Menu.nTargetPage = nPage;
    s_Menu.nFadeStepTime = G_TimerGetMilliseconds();
    switch (nPage) {
    case MENU_PAGE_CONTROLS:
        G_SetupControlsPage();
        break;
    case MENU_PAGE_AUDIO:
        G_SetupAudioPage();
        break;
    case MENU_PAGE_VIDEO:
        G_SetupVideoPage();
        break;
    case MENU_PAGE_PASSWORD:
        G_SetupPasswordPage();
        break;
    default:
        break;
    }
    ClearHoverFlags();
}

// Restarts the splash from a fully hidden, fading-in state; the zero step time makes its first
// step due at once.
void G_EnterFrontEnd() {
    g_ProgramMode = PROGRAM_MODE_FRONTEND;
    g_GameState = MENU_PAGE_SPLASH;
    s_Menu.bSplashFadingIn = true;
    s_Menu.fSplashOpacity = 0.0f;
    s_Menu.nSplashStepTime = 0;
    s_Menu.nSplashHoldStart = 0;
}

// Switches at once with no fade and cancels any fade in progress; only the main-page hover flags
// are cleared.
void G_EnterMainMenu() {
    g_ProgramMode = PROGRAM_MODE_FRONTEND;
    g_GameState = MENU_PAGE_MAIN;
    s_Menu.bFading = false;
    s_Menu.fPageOpacity = 1.0f;
    for (bool& b : s_Menu.abMain) b = false;
}

void G_ResetMenuState() {
    ResetState();
    P_ResetOptionsPages();
    P_ResetMenuDrawing();
}

// Used when the menus open from the game, where the cleared events lost the pointer moves.
void G_TakeMenuPointer() {
    if (!g_pInput) return;
    const POINT_TYPE pos = g_pInput->GetMousePos();
    s_Menu.nPointerX = pos.x;
    s_Menu.nPointerY = pos.y;
}

// ----- Main page -----

void G_HoverMainPage(float x, float y) {
    // A hidden Restart (no map, or the demo's end reached) is inert: it neither lights up nor sounds.
    const bool abNew[4] = {Hit(kMainPlay, x, y), Hit(kMainOptions, x, y), Hit(kMainQuit, x, y),
                           Hit(kMainRestart, x, y) && G_IsRestartAvailable()};
    // The hover sound plays only when a button turns on. Moving from Play straight onto Options in
    // one frame still sounds, because Options turns on.
    bool bTurnedOn = false;
    for (int i = 0; i < 4; ++i) {
        if (abNew[i] && !s_Menu.abMain[i]) bTurnedOn = true;
        s_Menu.abMain[i] = abNew[i];
    }
    if (bTurnedOn) G_PlaySound(SOUND_HOT);
}

// Options opens the controls page; Quit opens the credits page, where any click or Esc quits.
// Restart returns to the game and then runs "kill".
void G_ClickMainPage(float x, float y, int /*nButton*/) {
    if (Hit(kMainPlay, x, y)) {
        G_PlaySound(SOUND_CLICK);
        G_GoToMenuPage(MENU_PAGE_PLAY);
    } else if (Hit(kMainOptions, x, y)) {
        G_PlaySound(SOUND_CLICK);
        G_GoToMenuPage(MENU_PAGE_CONTROLS);
    } else if (Hit(kMainQuit, x, y)) {
        G_PlaySound(SOUND_CLICK);
        G_GoToMenuPage(MENU_PAGE_CREDITS);
    } else if (Hit(kMainRestart, x, y) && G_IsRestartAvailable()) {
        G_PlaySound(SOUND_CLICK);
        RunCommand("showgame");
        RunCommand("kill");
    }
}

// ----- Play menu -----

void G_HoverPlayPage(float x, float y) {
    // With a map loaded, three buttons are shown. Without one, Continue is hidden and New Game and
    // Password use the two centred boxes.
    if (G_IsGameMapLoaded()) {
        s_Menu.abPlay[0] = Hit(kPlayContinue, x, y);
        s_Menu.abPlay[1] = Hit(kPlayNewGame, x, y);
        s_Menu.abPlay[2] = Hit(kPlayPassword, x, y);
    } else {
        s_Menu.abPlay[0] = false;
        s_Menu.abPlay[1] = Hit(kPlayNewGameAlone, x, y);
        s_Menu.abPlay[2] = Hit(kPlayPasswordAlone, x, y);
    }
    s_Menu.abPlay[3] = Hit(kMenuBack, x, y);
}

void G_ClickPlayPage(float x, float y, int /*nButton*/) {
    // Hover is recomputed first, so a click works even when no hover frame saw the pointer there.
    G_HoverPlayPage(x, y);
    if (s_Menu.abPlay[0]) {
        G_PlaySound(SOUND_CLICK);
        G_GoToMenuPage(MENU_PAGE_BACK_TO_GAME);
    } else if (s_Menu.abPlay[1]) {
        G_PlaySound(SOUND_CLICK);
        const char* szLevel = G_GetLevelName(0);
        // strncpy leaves no terminator when the name fills the buffer, hence the next line. A
        // missing level 0 leaves the start map empty.
        std::strncpy(s_Menu.szStartMap, szLevel ? szLevel : "", sizeof(s_Menu.szStartMap) - 1);
        s_Menu.szStartMap[sizeof(s_Menu.szStartMap) - 1] = '\0';
        s_Menu.nStoryClicks = 0;
        G_GoToMenuPage(MENU_PAGE_STORY);
    } else if (s_Menu.abPlay[2]) {
        G_PlaySound(SOUND_CLICK);
        G_GoToMenuPage(MENU_PAGE_PASSWORD);
    } else if (s_Menu.abPlay[3]) {
        G_PlaySound(SOUND_CLICK);
        G_GoToMenuPage(MENU_PAGE_MAIN);
    }
}

void G_ClickCreditsPage(float /*x*/, float /*y*/, int /*nButton*/) { RunCommand("quit"); }

// Only reached on page 13. After the fourth click the fade blocks handlers until page 11 is shown,
// so no extra click is counted.
void G_CountStoryClick() {
    ++s_Menu.nStoryClicks;
    if (s_Menu.nStoryClicks >= kStoryPages) {
        G_GoToMenuPage(MENU_PAGE_NEW_GAME);
        G_PlaySound(SOUND_GAMESTART);
    } else {
        G_PlaySound(SOUND_CLICK);
    }
}

// ----- Password page -----

void G_SetupPasswordPage() {
    // Every digit returns to 0 and the caption to "Enter Password" each time the page is opened.
    PASSWORD_PAGE_TYPE& page = s_Menu.password;
    for (uint8_t& d : page.anDigits) d = 0;
    page.szCaption = kEnterPassword;
    page.bInvalid = 0;
    page.bBackHover = 0;
    page.bPlayHover = 0;
}

void G_HoverPasswordPage(float x, float y) {
    s_Menu.password.bBackHover = Hit(kPasswordBack, x, y) ? 1 : 0;
    s_Menu.password.bPlayHover = Hit(kPasswordPlay, x, y) ? 1 : 0;
}

void G_ClickPasswordPage(float x, float y, int nButton) {
    PASSWORD_PAGE_TYPE& page = s_Menu.password;
    if (Hit(kPasswordBack, x, y)) {
        G_GoToMenuPage(MENU_PAGE_MAIN);
        G_PlaySound(SOUND_CLICK);
        return;
    }
    if (Hit(kPasswordPlay, x, y)) {
        // Digits 0 to 3 become characters '0' to '3'; digits 1, 0, 3, 2 start the text "1032". The
        // first playable level whose password matches exactly becomes the start map.
        char szTyped[PASSWORD_DIGIT_COUNT + 1];
        for (int i = 0; i < PASSWORD_DIGIT_COUNT; ++i) szTyped[i] = static_cast<char>('0' + page.anDigits[i]);
        szTyped[PASSWORD_DIGIT_COUNT] = '\0';
        for (int i = 0; i < G_GetLevelCount(); ++i) {
            const char* szName = G_GetLevelName(i);
            const char* szPassword = szName ? G_GetLevelPassword(szName) : nullptr;
            if (!szPassword || std::strcmp(szPassword, szTyped) != 0) continue;
            std::strncpy(s_Menu.szStartMap, szName, sizeof(s_Menu.szStartMap) - 1);
            s_Menu.szStartMap[sizeof(s_Menu.szStartMap) - 1] = '\0';
            G_GoToMenuPage(MENU_PAGE_NEW_GAME);
            page.bInvalid = 0;
            G_PlaySound(SOUND_GAMESTART);
            return;
        }
        // Any failed try shows "Invalid Password" and zeroes all digits.
        page.bInvalid = 1;
        page.szCaption = kInvalidPassword;
        for (uint8_t& d : page.anDigits) d = 0;
        G_PlaySound(SOUND_BADPASS);
        return;
    }
    for (int i = 0; i < PASSWORD_DIGIT_COUNT; ++i) {
        // Digit box i spans x 199 + 80i to 271 + 80i at y 464 to 536; box 2 is x 359 to 431. A
        // left click counts up 0, 1, 2, 3, 0; a right click counts down, from 0 to 3.
        if (!Hit({199.0f + 80.0f * static_cast<float>(i), 464, 72, 72}, x, y)) continue;
        uint8_t& d = page.anDigits[i];
        if (nButton == MENU_BUTTON_RIGHT)
            d = static_cast<uint8_t>(d == 0 ? 3 : d - 1);
        else
            d = static_cast<uint8_t>(d >= 3 ? 0 : d + 1);
        G_PlaySound(SOUND_CLICK);
        return;
    }
}

// ----- State for the drawing -----

void G_GetMainPageHover(bool* pPlay, bool* pOptions, bool* pQuit, bool* pRestart) {
    // Null pointers are skipped, so callers may ask for only some flags.
    if (pPlay) *pPlay = s_Menu.abMain[0];
    if (pOptions) *pOptions = s_Menu.abMain[1];
    if (pQuit) *pQuit = s_Menu.abMain[2];
    if (pRestart) *pRestart = s_Menu.abMain[3];
}

void G_GetPlayPageHover(bool* pContinue, bool* pNewGame, bool* pPassword, bool* pBack) {
    if (pContinue) *pContinue = s_Menu.abPlay[0];
    if (pNewGame) *pNewGame = s_Menu.abPlay[1];
    if (pPassword) *pPassword = s_Menu.abPlay[2];
    if (pBack) *pBack = s_Menu.abPlay[3];
}

void G_GetOptionsTabHover(bool* pControls, bool* pAudio, bool* pVideo, bool* pBack) {
    if (pControls) *pControls = s_Menu.abTabs[0];
    if (pAudio) *pAudio = s_Menu.abTabs[1];
    if (pVideo) *pVideo = s_Menu.abTabs[2];
    if (pBack) *pBack = s_Menu.abTabs[3];
}

PASSWORD_PAGE_TYPE* G_GetPasswordPage() { return &s_Menu.password; }
float G_GetSplashOpacity() { return s_Menu.fSplashOpacity; }
float G_GetMenuOpacity() { return s_Menu.fPageOpacity; }
bool G_IsMenuFading() { return s_Menu.bFading; }
uint32_t G_GetStoryClickCount() { return s_Menu.nStoryClicks; }
// Both the map object and the loaded flag must be set.
bool G_IsGameMapLoaded() { return g_pGameMap != nullptr && g_bMapLoaded != 0; }

// Restart is offered only with a loaded map whose pending exit is not "game_exit", which is set
// once the demo's end is reached.
bool G_IsRestartAvailable() {
    if (!G_IsGameMapLoaded()) return false;
    const char* szExit = G_GetPendingExitMap();
    return !szExit || std::strcmp(szExit, "game_exit") != 0;
}

// Filled by New Game (level 0) or by a matching password, and read by StartNewGame on page 11.
const char* G_GetStartMapName() { return s_Menu.szStartMap; }
