// The front end's test fixture: the game fixture (console, stepped clock) with a window whose input object
// is the program's (g_pInput), input posted to it as window messages, spy commands in place of the shell's
// "quit", "showgame", "kill", "mapplay" and "vidreset", and a listener on the played sounds.
#ifndef TEST_PLAY_MENU_FIXTURE_H
#define TEST_PLAY_MENU_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vxc_cfunc.h"
#include "engine/input/vx_input.h"
#include "game/play/play_logic.h"
#include "game/play/play_menu.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "game/world/world_map.h"
#include "platform/plat_message.h"
#include "platform/plat_window.h"
#include "tests/game/game_fixture.h"

namespace menutest {

// Command lines the spies saw ("mapplay gardens_01").
inline std::vector<std::string>& Commands() {
    static std::vector<std::string> s_a;
    return s_a;
}
// What the spy "mapplay" does: true enters the game as a loaded map would (mode 3, state 8).
inline bool& MapPlaySucceeds() {
    static bool s_b = true;
    return s_b;
}

inline void SpyQuit(const char* sz) { Commands().push_back(std::string("quit") + (sz && *sz ? " " : "") + (sz ? sz : "")); }
inline void SpyShowGame(const char*) {
    Commands().push_back("showgame");
    g_ProgramMode = PROGRAM_MODE_GAME;
}
inline void SpyShowGui(const char*) {
    Commands().push_back("showgui");
    g_ProgramMode = PROGRAM_MODE_FRONTEND;
    g_GameState = MENU_PAGE_MAIN;
}
inline void SpyKill(const char*) { Commands().push_back("kill"); }
inline void SpyVidReset(const char*) { Commands().push_back("vidreset"); }
inline void SpyMapPlay(const char* sz) {
    Commands().push_back(std::string("mapplay ") + (sz ? sz : ""));
    if (MapPlaySucceeds()) {
        g_ProgramMode = PROGRAM_MODE_GAME;
        g_GameState = GAME_STATE_LEVEL_INTRO;
    }
}

inline void Heard(int32_t nSound, int, bool, void* pUser) { static_cast<std::vector<int>*>(pUser)->push_back(nSound); }

inline PLAT_LRESULT MenuWndProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    return G_PlatDefWindowProc(h, n, w, l);
}

class MenuFixture : public gametest::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        PLAT_WNDCLASS_TYPE cls = {0, MenuWndProc, "TestMenuWnd", PLAT_WINDOW_KIND_DISPLAY, PLAT_NO_COLOR};
        G_PlatRegisterClass(&cls);
        m_hWnd = G_PlatCreateWindow(0, "TestMenuWnd", "Menu", WS_POPUP, 0, 0, 64, 64, nullptr, 0, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ASSERT_EQ(G_InitInput(m_hWnd), 1);
        g_pInput->SetAutoMouseRange(false);  // the pointer may go anywhere on the virtual screen
        static const CFUNC_TYPE aSpies[] = {
            {SpyQuit, "quit", 0, nullptr, ""},
            {SpyShowGame, "showgame", 0, nullptr, ""},
            {SpyKill, "kill", 0, nullptr, ""},
            {SpyVidReset, "vidreset", 0, nullptr, ""},
            {SpyMapPlay, "mapplay", 1, CFuncManager::GetDefaultParameters(), ""},
        };
        for (const CFUNC_TYPE& f : aSpies) ASSERT_EQ(g_pFuncManager->RegisterFunc(&f), 1);
        Commands().clear();
        MapPlaySucceeds() = true;
        m_bSavedAudioEnable = g_bAudioEnable;
        m_bSavedAudioPlay = g_bAudioPlay;
        g_bAudioEnable = g_bAudioPlay = 1;
        g_nSoundSourceCount = SOUND_SOURCE_MAX;
        g_nSoundCount = SOUND_COUNT;
        G_SetSoundListener(Heard, &m_aSounds);
        G_ResetMenuState();
        G_EnterMainMenu();
    }
    void TearDown() override {
        G_SetSoundListener(nullptr, nullptr);
        g_nSoundSourceCount = g_nSoundCount = 0;
        g_bAudioEnable = m_bSavedAudioEnable;
        g_bAudioPlay = m_bSavedAudioPlay;
        SetMapLoaded(false);
        G_ResetMenuState();
        g_ProgramMode = g_GameState = 0;
        G_ShutdownInput();
        if (m_hWnd) G_PlatDestroyWindow(m_hWnd);
        GameFixture::TearDown();
    }

    // A stand-in for a loaded game map (an empty map object marked loaded).
    void SetMapLoaded(bool bLoaded) {
        g_pGameMap = bLoaded ? &m_Map : nullptr;
        g_bMapLoaded = bLoaded ? 1 : 0;
    }

    void Post(uint32_t nMessage, PLAT_WPARAM w, PLAT_LPARAM l) {
        ASSERT_TRUE(g_pInput->PostEventFromWinProc(m_hWnd, nMessage, w, l));
    }
    static PLAT_LPARAM Point(int x, int y) { return static_cast<PLAT_LPARAM>((y << 16) | (x & 0xFFFF)); }
    // The pointer moves to (x, y) in display pixels.
    void Move(int x, int y) { Post(WM_MOUSEMOVE, 0, Point(x, y)); }
    // A click there: move, press, release (nButton 0 left, 2 right).
    void Click(int x, int y, int nButton = MENU_BUTTON_LEFT) {
        Move(x, y);
        const bool bRight = nButton == MENU_BUTTON_RIGHT;
        Post(bRight ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, 0, Point(x, y));
        Post(bRight ? WM_RBUTTONUP : WM_LBUTTONUP, 0, Point(x, y));
    }
    void Key(int nKey, bool bDown) { Post(bDown ? WM_KEYDOWN : WM_KEYUP, static_cast<PLAT_WPARAM>(nKey), 0); }

    // One menu frame after the clock moved on.
    void Frame(uint64_t nMs = 17) {
        Advance(nMs);
        G_ProcessMenu();
    }
    // Frames until the page fade is over (at most 200).
    void Settle() {
        for (int i = 0; i < 200 && (G_IsMenuFading() || G_GetMenuOpacity() < 1.0f); ++i) Frame();
    }
    // Goes to a page and lets its fade finish.
    void GoTo(uint32_t nPage) {
        G_GoToMenuPage(nPage);
        Settle();
        ASSERT_EQ(g_GameState, nPage);
    }

    PLAT_HWND m_hWnd = nullptr;
    std::vector<int> m_aSounds;
    CGameMap m_Map;

private:
    uint8_t m_bSavedAudioEnable = 0;
    uint8_t m_bSavedAudioPlay = 0;
};

}  // namespace menutest

#endif
