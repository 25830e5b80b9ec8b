// The gameplay harness: the program as the shell runs it, one turn at a time.
//
// Set up (GameHarness::SetUp): the core library and the console with its managers (GameFixture), the
// shell's 46 variables at their defaults (but an 800 x 600 window) and its 49 commands, the data
// directories of the generated data tree beside the test program (its folder stands for the program's
// folder, so a "consave" would write there), the main window with the input system fed by the main window procedure (so every key and
// click goes through CInput::PostEventFromWinProc exactly as in the program), the stepped core clock, and
// a sound listener with 4 sources and 25 effects counted (nothing audible: requests are recorded, not
// played, until StartAudio). Optional: the display (StartDisplay: the renderer under the virtual display,
// with the game's render state), audio (StartAudio: OpenAL Soft's silent output, which the runner
// selects) and the logic (StartLogic: display and audio first, then G_LogicInit, which loads the GUI,
// level-select and game data of the tree and with them the effects and their sources).
//
// Turn() steps the clock by 17 ms and runs G_LogicProcess, then G_RenderFrame, as one turn of the main
// loop: each turn then runs one control tick, one world tick and a due frame.
//
// Spy(name) puts a recorder in place of a registered command: its lines are kept (SpyLines) and the real
// handler does not run.
#ifndef GAME_HARNESS_H
#define GAME_HARNESS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/game_fixture.h"

namespace gametest {

// One request the effect player saw (see G_SetSoundListener).
struct HEARD_SOUND_TYPE {
    int32_t nSound;
    int nSource;
    bool bPlayed;
    bool operator==(const HEARD_SOUND_TYPE& o) const {
        return nSound == o.nSound && nSource == o.nSource && bPlayed == o.bPlayed;
    }
};

// A recorded command: its name and its parameter text ("" for none).
struct SPY_LINE_TYPE {
    std::string sName;
    std::string sParams;
    bool operator==(const SPY_LINE_TYPE& o) const { return sName == o.sName && sParams == o.sParams; }
};

constexpr uint64_t HARNESS_TURN_MS = 17;
constexpr int HARNESS_SPY_SLOTS = 16;

class GameHarness : public GameFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The renderer and its display on the main window (G_InitVideo with the video settings, 800 x 600
    // windowed unless the test set others), which also sets the render state. False on failure.
    bool StartDisplay();
    // G_InitAudio with audio_enable on; false on failure.
    bool StartAudio();
    // Display and audio when not started yet (0 when either fails), then G_LogicInit's result; the logic
    // is shut down at tear-down.
    int StartLogic();

    // One turn of the main loop after stepping the clock: logic frame, then render frame (unless the
    // logic reported a quit). The logic frame's result; the quit flag goes to QuitSeen().
    int Turn(uint64_t nMs = HARNESS_TURN_MS);
    void Turns(int nCount, uint64_t nMs = HARNESS_TURN_MS);
    bool QuitSeen() const { return m_bQuit; }
    // Frames presented since set-up (counted by the before-present hook, which then runs BeforePresent).
    int FramesPresented() const { return m_nPresented; }
    std::function<void()> BeforePresent;

    // Input through the main window procedure. Keys take virtual-key codes (the arrow block is sent as
    // extended keys, as the keyboard reports them); clicks and moves take client coordinates.
    void KeyDown(int nVk);
    void KeyUp(int nVk);
    void PressKey(int nVk);  // down and up
    void MoveMouse(int x, int y);
    void MouseDown(int x, int y, int nButton = 0);  // 0 left, 1 middle, 2 right
    void MouseUp(int x, int y, int nButton = 0);
    void Click(int x, int y, int nButton = 0);
    // Any message, as the window system would send it to the main window.
    void SendToMainWindow(uint32_t nMessage, uintptr_t wParam, intptr_t lParam);

    // The effect player's requests since set-up or ClearHeard.
    const std::vector<HEARD_SOUND_TYPE>& Heard() const { return m_Heard; }
    std::vector<int32_t> HeardIds() const;
    void ClearHeard() { m_Heard.clear(); }

    // Command spies.
    void Spy(const char* szName);
    const std::vector<SPY_LINE_TYPE>& SpyLines() const;
    void ClearSpyLines();

    // The program's folder (the data tree's root).
    const std::string& InstallDir() const { return m_sInstall; }

private:
    static void PresentHook(void* pUser);

    std::string m_sInstall;
    std::vector<HEARD_SOUND_TYPE> m_Heard;
    bool m_bQuit = false;
    bool m_bLogic = false;
    bool m_bDisplay = false;
    bool m_bAudio = false;
    int m_nPresented = 0;
};

}  // namespace gametest

#endif
