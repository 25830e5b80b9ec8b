// The gameplay harness (see game_harness.h).
#include "tests/game/game_harness.h"

#include <filesystem>

#include "core/vxc_cfunc.h"
#include "engine/input/vx_input.h"
#include "game/play/play_frame.h"
#include "game/play/play_logic.h"
#include "game/play/play_sound.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_dirs.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_subsystems.h"
#include "game/shell/shell_windows.h"
#include "platform/plat_file.h"
#include "platform/plat_message.h"
#include "platform/plat_window.h"

namespace gametest {

namespace {

// One spy slot per handler; the name string's c_str() is what is registered as the command's name,
// so it must stay unchanged while the command is registered.
struct SPY_SLOT_TYPE {
    std::string sName;
};
// Slot i is bound to SpyHandler<i>; an empty name marks a free slot.
SPY_SLOT_TYPE s_aSpies[HARNESS_SPY_SLOTS];
// All slots' calls in call order, kept until ClearSpyLines or tear-down.
std::vector<SPY_LINE_TYPE> s_SpyLines;

// A separate plain function per slot: the handler receives only the parameter text, so its
// template index is how it knows which command it stands in for; null parameters are recorded as
// "".
template <int N>
void SpyHandler(const char* szParams) {
    s_SpyLines.push_back({s_aSpies[N].sName, szParams ? szParams : ""});
}

template <int... N>
constexpr CFUNC_HANDLER_FUNC kSpyHandlers[] = {&SpyHandler<N>...};

// Expands 0 .. N-1 into the handler array, e.g. with 16 slots SpyHandler<0> through
// SpyHandler<15>, indexed by slot.
template <int... N>
constexpr const CFUNC_HANDLER_FUNC* SpyTable(std::integer_sequence<int, N...>) {
    return kSpyHandlers<N...>;
}

// pUser is the harness's m_Heard (given in SetUp); every request seen is appended to it.
void Listen(int32_t nSound, int nSource, bool bPlayed, void* pUser) {
    static_cast<std::vector<HEARD_SOUND_TYPE>*>(pUser)->push_back({nSound, nSource, bPlayed});
}

// The arrow block and its neighbours come from the keyboard as extended keys.
bool IsExtendedKey(int nVk) {
    switch (nVk) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_RCONTROL:
    case VK_RMENU:
        return true;
    default:
        return false;
    }
}

// Builds the key message's lParam: repeat count 1 in the low bits, the platform's scan code from
// bit 16, the extended flag for the keys above; a key up also sets bits 30 and 31, so its value is
// negative after the int32_t cast.
intptr_t KeyLParam(int nVk, bool bDown) {
    uint32_t l = 1u | (G_PlatMapVirtualKey(static_cast<uint32_t>(nVk), 0) << 16);
    if (IsExtendedKey(nVk)) l |= static_cast<uint32_t>(PLAT_KEY_EXTENDED);
    if (!bDown) l |= (1u << 30) | (1u << 31);
    return static_cast<intptr_t>(static_cast<int32_t>(l));
}

}  // namespace

// The module-file override comes first, before the variables, commands and directories are
// registered and found; the video settings are set after G_RegisterVariables, so they replace its
// defaults for this harness.
void GameHarness::SetUp() {
    GameFixture::SetUp();
    // The program's folder is the test program's, which holds the generated data tree.
    m_sInstall = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    G_PlatSetModuleFileOverride(G_PlatFromPosixPath((m_sInstall + "/somnara_demo.x86_64").c_str()).c_str());
    ASSERT_EQ(G_RegisterVariables(), 1);
    ASSERT_EQ(G_RegisterCommands(), 1);
    ASSERT_EQ(G_FindDirectories(), 1);
    g_bEditMode = 0;
    g_nSavedState = -1;
    g_bVideoFullscreen = 0;  // the harness's display: an 800 x 600 window
    g_nVideoWidth = 800;
    g_nVideoHeight = 600;

    ASSERT_TRUE(G_InitWindowClass(&g_WndClass, this));
    ASSERT_NE(G_CreateMainWindow(), nullptr);
    ASSERT_EQ(G_InitInput(g_hMainWnd), 1);
    G_UpdateMouseRange(nullptr);
    g_bInitLogic = true;  // the window procedure hands input to the input system

    g_bAudioEnable = 1;
    g_bAudioPlay = 1;
    g_nSoundSourceCount = SOUND_SOURCE_MAX;
    g_nSoundCount = SOUND_COUNT;
    G_ResetSoundRotation();
    // The listener and the present hook point into this harness; TearDown clears both before it
    // ends.
    G_SetSoundListener(Listen, &m_Heard);
    G_SetBeforePresentHook(PresentHook, this);
    ClearLog();
}

// Undoes set-up in reverse order; the start flags are set before each init call, so a subsystem
// whose init failed is still shut down.
void GameHarness::TearDown() {
    if (m_bLogic) G_LogicShutdown();
    if (m_bAudio) G_ShutdownAudio();
    G_SetBeforePresentHook(nullptr, nullptr);
    G_SetSoundListener(nullptr, nullptr);
    G_ResetSoundRotation();
    g_nSoundSourceCount = 0;
    g_nSoundCount = 0;
    if (m_bDisplay) G_ShutdownVideo();
    G_ShutdownInput();
    g_bInitLogic = false;
    g_bInCrash = true;  // no quit message left behind for the next test
    if (g_hMainWnd) G_PlatDestroyWindow(g_hMainWnd);
    G_PlatUnregisterClass(SHELL_MAIN_CLASS);
    g_bInCrash = false;
    PLAT_MSG_TYPE msg;
    // Drains the queue so no message left from this test reaches the next one's window.
    while (G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_bMainActive = g_bConsoleActive = true;
    G_FreeCommands();
    // The slot names are cleared only after G_FreeCommands, so the registered names outlive their
    // registrations.
    for (SPY_SLOT_TYPE& slot : s_aSpies) slot.sName.clear();
    s_SpyLines.clear();
    GameFixture::TearDown();
}

bool GameHarness::StartDisplay() {
    m_bDisplay = true;
    return G_InitVideo(g_hMainWnd) == 1;
}

bool GameHarness::StartAudio() {
    m_bAudio = true;
    return G_InitAudio() == 1;
}

// Returns 0 without starting the logic when the display or audio fails; m_bLogic is set only once
// both are up.
int GameHarness::StartLogic() {
    if (!m_bDisplay && !StartDisplay()) return 0;
    if (!m_bAudio && !StartAudio()) return 0;
    m_bLogic = true;
    return G_LogicInit();
}

// m_bQuit is reset each turn, so QuitSeen() reflects only the latest turn.
int GameHarness::Turn(uint64_t nMs) {
    Advance(nMs);
    m_bQuit = false;
    const int nResult = G_LogicProcess(&m_bQuit);
    if (!m_bQuit) {
        bool bSecond = false;
        G_RenderFrame(&bSecond);
    }
    return nResult;
}

void GameHarness::Turns(int nCount, uint64_t nMs) {
    for (int i = 0; i < nCount; ++i) Turn(nMs);
}

void GameHarness::SendToMainWindow(uint32_t nMessage, uintptr_t wParam, intptr_t lParam) {
    G_PlatSendMessage(g_hMainWnd, nMessage, static_cast<PLAT_WPARAM>(wParam), static_cast<PLAT_LPARAM>(lParam));
}

void GameHarness::KeyDown(int nVk) { SendToMainWindow(WM_KEYDOWN, static_cast<uintptr_t>(nVk), KeyLParam(nVk, true)); }

void GameHarness::KeyUp(int nVk) { SendToMainWindow(WM_KEYUP, static_cast<uintptr_t>(nVk), KeyLParam(nVk, false)); }

void GameHarness::PressKey(int nVk) {
    KeyDown(nVk);
    KeyUp(nVk);
}

void GameHarness::MoveMouse(int x, int y) { SendToMainWindow(WM_MOUSEMOVE, 0, PLAT_MAKELONG(x, y)); }

void GameHarness::MouseDown(int x, int y, int nButton) {
    // 2 is right, 1 middle, any other value left (e.g. 5 gives left); the down message carries
    // that button's MK_ flag, while MouseUp sends 0, as no button is held after release.
    const uint32_t nMessage = nButton == 2 ? WM_RBUTTONDOWN : nButton == 1 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    const uintptr_t nKeys = nButton == 2 ? MK_RBUTTON : nButton == 1 ? MK_MBUTTON : MK_LBUTTON;
    SendToMainWindow(nMessage, nKeys, PLAT_MAKELONG(x, y));
}

void GameHarness::MouseUp(int x, int y, int nButton) {
    const uint32_t nMessage = nButton == 2 ? WM_RBUTTONUP : nButton == 1 ? WM_MBUTTONUP : WM_LBUTTONUP;
    SendToMainWindow(nMessage, 0, PLAT_MAKELONG(x, y));
}

void GameHarness::Click(int x, int y, int nButton) {
    MouseDown(x, y, nButton);
    MouseUp(x, y, nButton);
}

std::vector<int32_t> GameHarness::HeardIds() const {
    std::vector<int32_t> ids;
    for (const HEARD_SOUND_TYPE& h : m_Heard) ids.push_back(h.nSound);
    return ids;
}

// The handler table is built once. A name already spied returns at once; otherwise the first free
// slot takes it, the real command is unregistered so the spy's registration succeeds, and the
// failure is reported only when all slots are taken.
void GameHarness::Spy(const char* szName) {
    static const CFUNC_HANDLER_FUNC* s_pHandlers = SpyTable(std::make_integer_sequence<int, HARNESS_SPY_SLOTS>());
    for (int i = 0; i < HARNESS_SPY_SLOTS; ++i) {
        if (s_aSpies[i].sName == szName) return;
        if (!s_aSpies[i].sName.empty()) continue;
        s_aSpies[i].sName = szName;
        g_pFuncManager->UnregisterFunc(szName);
        CFUNC_TYPE func = {s_pHandlers[i], s_aSpies[i].sName.c_str(), 0, nullptr, ""};
        ASSERT_EQ(g_pFuncManager->RegisterFunc(&func), 1) << szName;
        return;
    }
    ADD_FAILURE() << "no spy slot left for " << szName;
}

const std::vector<SPY_LINE_TYPE>& GameHarness::SpyLines() const { return s_SpyLines; }

void GameHarness::ClearSpyLines() { s_SpyLines.clear(); }

// Static trampoline: pUser is the harness given to G_SetBeforePresentHook in SetUp.
void GameHarness::PresentHook(void* pUser) {
    GameHarness* pThis = static_cast<GameHarness*>(pUser);
    ++pThis->m_nPresented;
    if (pThis->BeforePresent) pThis->BeforePresent();
}

}  // namespace gametest
