#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/vxc_window.h"
#include "platform/plat_dialog.h"
#include "platform/plat_window.h"
#include "tests/common/test_util.h"
#include "tests/common/window_pump.h"

namespace {

// What the hook was asked, and what it answers.
struct HOOK_STATE {
    int nCalls = 0;
    PLAT_DIALOG_REQUEST_TYPE last = {};
    std::string sFilter;  // the filter string as the dialog saw it, with its separators
    int nResult = 1;
    std::string sPath;
    uint32_t nColor = 0;
    uint32_t aCustom[16] = {};
};
HOOK_STATE g_Hook;

void TestHook(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    ++g_Hook.nCalls;
    g_Hook.last = *pRequest;
    g_Hook.sFilter.clear();
    if (pRequest->szFilter)
        for (const char* p = pRequest->szFilter; *p; p += strlen(p) + 1) g_Hook.sFilter += std::string(p) + "|";
    if (pRequest->pCustomColors) memcpy(g_Hook.aCustom, pRequest->pCustomColors, sizeof(g_Hook.aCustom));
    pAnswer->nResult = g_Hook.nResult;
    snprintf(pAnswer->szPath, sizeof(pAnswer->szPath), "%s", g_Hook.sPath.c_str());
    pAnswer->nColor = g_Hook.nColor;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hook = HOOK_STATE();
        G_PlatSetDialogHook(TestHook);
    }
    void TearDown() override { G_PlatSetDialogHook(nullptr); }
    // Any non-null handle will do as owner for the argument checks and the hook.
    PLAT_HWND Owner() { return G_PlatGetDesktopWindow(); }
    const char* kFilter = "Scenes (*.v3d)\0*.v3d;*.ase\0All files\0*.*\0\0";
};

TEST_F(DialogTest, ArgumentChecksComeBeforeAnythingIsShown) {
    char sz[300];
    struct CASE {
        bool bOwner, bTitle, bDir, bFilter, bBuffer;
        int nSize, nExpected;
    };
    const CASE aCases[] = {
        {false, true, true, true, true, 300, 3}, {true, false, true, true, true, 300, 3},
        {true, true, false, true, true, 300, 3}, {true, true, true, false, true, 259, 3},  // pointers first
        {true, true, true, true, false, 300, 8}, {true, true, true, true, true, 259, 8},
        {true, true, true, true, true, 0, 8},
    };
    for (const CASE& c : aCases) {
        PLAT_HWND hOwner = c.bOwner ? Owner() : nullptr;
        const char* szTitle = c.bTitle ? "Open" : nullptr;
        const char* szDir = c.bDir ? "Z:\\tmp" : nullptr;
        const char* szFilter = c.bFilter ? kFilter : nullptr;
        char* pBuffer = c.bBuffer ? sz : nullptr;
        EXPECT_EQ(OpenDialog(hOwner, szTitle, szDir, szFilter, pBuffer, c.nSize), c.nExpected);
        EXPECT_EQ(SaveDialog(hOwner, szTitle, szDir, szFilter, ".v3d", pBuffer, c.nSize), c.nExpected);
    }
    EXPECT_EQ(BrowseDialog(nullptr, "Folder", sz, 300), 3);
    EXPECT_EQ(BrowseDialog(Owner(), nullptr, sz, 259), 3);
    EXPECT_EQ(BrowseDialog(Owner(), "Folder", sz, 259), 8);
    EXPECT_EQ(BrowseDialog(Owner(), "Folder", nullptr, 300), 8);
    COLORREF_TYPE nColor = 0;
    EXPECT_EQ(ColorDialog(nullptr, 0, nullptr, &nColor), 3);
    EXPECT_EQ(ColorDialog(Owner(), 0, nullptr, nullptr), 3);
    EXPECT_EQ(g_Hook.nCalls, 0);
}

TEST_F(DialogTest, OpenDialogAnswered) {
    char sz[300];
    memset(sz, 'x', sizeof(sz));
    g_Hook.sPath = "Z:\\maps\\gardens_01\\gardens_01.v3d";
    ASSERT_EQ(OpenDialog(Owner(), "Open map", "Z:\\maps", kFilter, sz, sizeof(sz)), 1);
    EXPECT_STREQ(sz, "Z:\\maps\\gardens_01\\gardens_01.v3d");
    EXPECT_EQ(g_Hook.last.nKind, PLAT_DIALOG_OPEN);
    EXPECT_EQ(g_Hook.last.nFlags, 0x1804u);
    EXPECT_STREQ(g_Hook.last.szTitle, "Open map");
    EXPECT_STREQ(g_Hook.last.szInitialDir, "Z:\\maps");
    EXPECT_EQ(g_Hook.sFilter, "Scenes (*.v3d)|*.v3d;*.ase|All files|*.*|");

    // Cancelled: 0 and a cleared buffer.
    memset(sz, 'x', sizeof(sz));
    g_Hook.nResult = 0;
    EXPECT_EQ(OpenDialog(Owner(), "Open map", "Z:\\maps", kFilter, sz, sizeof(sz)), 0);
    for (char c : sz) ASSERT_EQ(c, '\0');

    // A chosen path longer than the dialog's room of 260 fails.
    g_Hook.nResult = 1;
    g_Hook.sPath = "Z:\\" + std::string(257, 'a');
    EXPECT_EQ(OpenDialog(Owner(), "Open map", "Z:\\maps", kFilter, sz, sizeof(sz)), 0);
    EXPECT_STREQ(sz, "");
    g_Hook.sPath = "Z:\\" + std::string(256, 'a');  // 259 characters: fits with its terminator
    EXPECT_EQ(OpenDialog(Owner(), "Open map", "Z:\\maps", kFilter, sz, sizeof(sz)), 1);
    EXPECT_EQ(strlen(sz), 259u);
}

TEST_F(DialogTest, SaveDialogAppendsAMissingExtensionOnly) {
    struct CASE {
        const char* szChosen;
        const char* szExtension;
        const char* szExpected;
    };
    const CASE aCases[] = {
        {"Z:\\maps\\level", ".vmp", "Z:\\maps\\level.vmp"},
        {"Z:\\maps\\level.vmp", ".vmp", "Z:\\maps\\level.vmp"},
        {"Z:\\maps\\LEVEL.VMP", ".vmp", "Z:\\maps\\LEVEL.VMP"},
        {"Z:\\maps\\level.txt", ".vmp", "Z:\\maps\\level.txt.vmp"},
        {"Z:\\maps\\level", nullptr, "Z:\\maps\\level"},
    };
    for (const CASE& c : aCases) {
        char sz[300];
        g_Hook.sPath = c.szChosen;
        ASSERT_EQ(SaveDialog(Owner(), "Save", "Z:\\maps", kFilter, c.szExtension, sz, sizeof(sz)), 1) << c.szChosen;
        EXPECT_STREQ(sz, c.szExpected);
        EXPECT_EQ(g_Hook.last.nFlags, 0x0806u);
        EXPECT_EQ(g_Hook.last.nKind, PLAT_DIALOG_SAVE);
    }
    // Never past the buffer: a name that fills it keeps its length.
    char sz[260];
    g_Hook.sPath = "Z:\\" + std::string(256, 'b');
    ASSERT_EQ(SaveDialog(Owner(), "Save", "Z:\\maps", kFilter, ".vmp", sz, sizeof(sz)), 1);
    EXPECT_EQ(strlen(sz), 259u);
}

TEST_F(DialogTest, BrowseAndColourDialogsAnswered) {
    char sz[260];
    g_Hook.sPath = "Z:\\home\\ana\\maps";
    ASSERT_EQ(BrowseDialog(Owner(), "Pick a folder", sz, sizeof(sz)), 1);
    EXPECT_STREQ(sz, "Z:\\home\\ana\\maps");
    EXPECT_EQ(g_Hook.last.nKind, PLAT_DIALOG_FOLDER);
    g_Hook.nResult = 0;
    EXPECT_EQ(BrowseDialog(Owner(), "Pick a folder", sz, sizeof(sz)), 0);
    // A choice without a file-system path, or with one too long for the room, is no folder.
    g_Hook.nResult = 1;
    for (const std::string& sPath : {std::string(), "Z:\\" + std::string(257, 'f')}) {
        g_Hook.sPath = sPath;
        EXPECT_EQ(BrowseDialog(Owner(), "Pick a folder", sz, sizeof(sz)), 0) << sPath.size();
    }

    COLORREF_TYPE aCustom[16];
    for (int i = 0; i < 16; ++i) aCustom[i] = 0x010101u * static_cast<uint32_t>(i);
    COLORREF_TYPE nColor = 7;
    g_Hook.nResult = 1;
    g_Hook.nColor = 0x00603010u;
    ASSERT_EQ(ColorDialog(Owner(), 0x00FF0000u, aCustom, &nColor), 1);
    EXPECT_EQ(nColor, 0x00603010u);
    EXPECT_EQ(g_Hook.last.nColor, 0x00FF0000u);
    EXPECT_EQ(g_Hook.last.pCustomColors, aCustom);
    EXPECT_EQ(g_Hook.aCustom[15], 0x0F0F0Fu);
    g_Hook.nResult = 0;
    nColor = 7;
    EXPECT_EQ(ColorDialog(Owner(), 0, aCustom, &nColor), 0);
    EXPECT_EQ(nColor, 7u);
}

TEST_F(DialogTest, MessageBoxAnswered) {
    g_Hook.nResult = IDNO;
    EXPECT_EQ(G_PlatMessageBox(nullptr, "Save the map?", "Ostrovel", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(g_Hook.last.nKind, PLAT_DIALOG_MESSAGE);
    EXPECT_STREQ(g_Hook.last.szText, "Save the map?");
    EXPECT_STREQ(g_Hook.last.szTitle, "Ostrovel");
    EXPECT_EQ(g_Hook.last.nFlags, MB_YESNO | MB_ICONQUESTION);
}

TEST(DialogFilter, WindowsFilterStringSplits) {
    PLAT_FILTER_ENTRY_TYPE a[4];
    ASSERT_EQ(G_PlatParseFilter("ASE exports\0*.ase\0All\0*.*\0\0", a, 4), 2);
    EXPECT_STREQ(a[0].szName, "ASE exports");
    EXPECT_STREQ(a[0].szPatterns, "*.ase");
    EXPECT_STREQ(a[1].szPatterns, "*.*");
    EXPECT_EQ(G_PlatParseFilter("Name without patterns\0\0", a, 4), 0);
    EXPECT_EQ(G_PlatParseFilter("A\0*.a\0B\0*.b\0\0", a, 1), 1);
    EXPECT_EQ(G_PlatParseFilter(nullptr, a, 4), 0);
}

}  // namespace

namespace {

struct SHOWN_CASE {
    const char* szName;
    int (*pfnRun)();
    int nExpected;
};

// Shows each dialog for real with a quit message waiting: the quit ends it as a cancel and stays for the
// outer loop.
template <size_t N>
void RunShown(const SHOWN_CASE (&aCases)[N]) {
    G_PlatSetDialogHook(nullptr);
    for (const SHOWN_CASE& c : aCases) {
        G_PlatPostQuitMessage(9);
        EXPECT_EQ(c.pfnRun(), c.nExpected) << c.szName;
        PLAT_MSG_TYPE msg;
        ASSERT_TRUE(G_PlatPeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) << c.szName;
        EXPECT_EQ(msg.nMessage, WM_QUIT) << c.szName;
        EXPECT_EQ(msg.wParam, 9u);
    }
}

TEST(DialogShown, QuitEndsARealMessageBoxOrColourDialogAndIsKept) {
    const SHOWN_CASE aCases[] = {
        {"message box", [] { return G_PlatMessageBox(nullptr, "Text", "Caption", MB_YESNOCANCEL | MB_ICONWARNING); }, IDCANCEL},
        {"message box without cancel", [] { return G_PlatMessageBox(nullptr, "Text", "Caption", MB_YESNO); }, IDNO},
        {"colour", [] {
             COLORREF_TYPE aCustom[16] = {}, nColor = 0;
             return ColorDialog(G_PlatGetDesktopWindow(), 0x123456, aCustom, &nColor);
         }, 0},
    };
    RunShown(aCases);
}

TEST(DialogShown, QuitEndsRealFileChoosersAndIsKept) {
    // The choosers' settings stay in memory, out of any settings store of the machine.
    vxtest::ScopedEnv settings("GSETTINGS_BACKEND", "memory");
    const SHOWN_CASE aCases[] = {
        {"open", [] {
             char sz[260];
             return OpenDialog(G_PlatGetDesktopWindow(), "Open", "Z:\\tmp", "All\0*.*\0\0", sz, sizeof(sz));
         }, 0},
        {"save", [] {
             char sz[260];
             return SaveDialog(G_PlatGetDesktopWindow(), "Save", "Z:\\tmp", "Maps\0*.vmp\0\0", ".vmp", sz, sizeof(sz));
         }, 0},
        {"folder", [] {
             char sz[260];
             return BrowseDialog(G_PlatGetDesktopWindow(), "Folder", sz, sizeof(sz));
         }, 0},
    };
    RunShown(aCases);
}

}  // namespace

// ----- Dialogs from tables answered by real input -----

namespace {

enum { ID_LINE = 101 };

const PLAT_CONTROL_TEMPLATE_TYPE kAskControls[] = {
    {PLAT_CLASS_EDIT, "", ID_LINE, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 10, 10, 180, 24},
    {PLAT_CLASS_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON, 0, 10, 50, 80, 28},
    {PLAT_CLASS_BUTTON, "Cancel", IDCANCEL, BS_PUSHBUTTON, 0, 110, 50, 80, 28},
};
const PLAT_DIALOG_TEMPLATE_TYPE kAsk = {"Ask", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 200, 90,
                                        kAskControls, 3};

constexpr uint32_t kActNow = WM_USER + 1;  // the dialog's loop runs: the input comes now
constexpr uint32_t kRescue = WM_USER + 2;  // a dialog that hangs is ended by the watchdog

// What the dialog is fed once its loop runs, and what its procedure and its edit saw.
struct ASK_STATE {
    std::vector<std::pair<uint32_t, bool>> aKeys;  // scan code and extended bit, pressed then released each
    bool bClickOk = false;
    std::vector<uint32_t> aDialogKeys;   // key messages the dialog procedure got
    std::vector<int> aCommands;          // WM_COMMAND ids the dialog procedure got
    std::vector<PLAT_WPARAM> aEditKeys;  // WM_KEYDOWN codes the edit's procedure got
    PLAT_WNDPROC pfnEdit = nullptr;
    bool bRescued = false;  // the watchdog's message ended the dialog
};
ASK_STATE g_Ask;
std::atomic<PLAT_HWND> g_hAsk{nullptr};  // the running dialog, for the watchdog's thread
std::atomic<int> g_nAskMessages{0};      // messages the dialog's procedures got: its loop makes progress

PLAT_LRESULT AskEditProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM l) {
    ++g_nAskMessages;
    if (n == WM_KEYDOWN) g_Ask.aEditKeys.push_back(w);
    return G_PlatCallWindowProc(g_Ask.pfnEdit, h, n, w, l);
}

void FeedInput(PLAT_HWND hDlg) {
    PLAT_HWND hLine = G_PlatGetDlgItem(hDlg, ID_LINE);
    G_PlatSetFocus(hLine);
    for (const auto& [nScan, bExt] : g_Ask.aKeys) {
        G_PlatSendKeyInput(hLine, nScan, bExt, false, nullptr);
        if (G_PlatIsWindow(hLine)) G_PlatSendKeyInput(hLine, nScan, bExt, true, nullptr);
    }
    if (g_Ask.bClickOk) {
        PLAT_HWND hOk = G_PlatGetDlgItem(hDlg, IDOK);
        G_PlatSendMouseInput(hOk, 1, false, 8, 8, 0);
        G_PlatSendMouseInput(hOk, 1, true, 8, 8, 0);
    }
}

intptr_t AskProc(PLAT_HWND h, uint32_t n, PLAT_WPARAM w, PLAT_LPARAM) {
    ++g_nAskMessages;
    switch (n) {
        case WM_INITDIALOG:
            g_hAsk = h;
            g_Ask.pfnEdit = reinterpret_cast<PLAT_WNDPROC>(G_PlatSetWindowLongPtr(
                G_PlatGetDlgItem(h, ID_LINE), GWLP_WNDPROC, reinterpret_cast<intptr_t>(AskEditProc)));
            G_PlatPostMessage(h, kActNow, 0, 0);
            return 1;
        case kActNow: FeedInput(h); return 1;
        case kRescue:
            g_Ask.bRescued = true;
            G_PlatEndDialog(h, -2);
            return 1;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR: g_Ask.aDialogKeys.push_back(n); return 0;
        case WM_COMMAND: {
            const int nId = PLAT_LOWORD(w);
            g_Ask.aCommands.push_back(nId);
            if (nId == IDOK || nId == IDCANCEL) G_PlatEndDialog(h, nId);
            return 1;
        }
        default: return 0;
    }
}

// Runs the dialog modally. The watchdog on another thread ends a dialog whose procedures got no message
// for a long time with -2 (so a hanging loop fails the test instead of stopping the program); a slow
// machine that only takes long to show the dialog is no hang. pRescued tells whether the watchdog's
// message ended it.
intptr_t RunAsk(bool* pRescued) {
    constexpr auto kQuietLimit = std::chrono::seconds(60);
    std::mutex mutex;
    std::condition_variable done;
    bool bDone = false;
    g_hAsk = nullptr;
    g_nAskMessages = 0;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (int nSeen = -1; nSeen != g_nAskMessages.load();) {
            nSeen = g_nAskMessages.load();
            if (done.wait_for(lock, kQuietLimit, [&] { return bDone; })) return;
        }
        G_PlatPostMessage(g_hAsk.load(), kRescue, 0, 0);
    });
    const intptr_t nResult = G_PlatDialogBox(&kAsk, nullptr, AskProc, 0);
    {
        std::lock_guard<std::mutex> lock(mutex);
        bDone = true;
    }
    done.notify_all();
    watchdog.join();
    *pRescued = g_Ask.bRescued;
    return nResult;
}

}  // namespace

TEST(DialogInput, ModalDialogEndedFromAClickedButtonReturns) {
    // The click reaches the button as the window system's event, while the dialog's loop waits; the
    // procedure ends the dialog from it. A second dialog in a row ends the same way.
    for (int nRun = 0; nRun < 2; ++nRun) {
        SCOPED_TRACE(nRun);
        g_Ask = ASK_STATE();
        g_Ask.bClickOk = true;
        bool bRescued = false;
        EXPECT_EQ(RunAsk(&bRescued), IDOK);
        EXPECT_FALSE(bRescued) << "the dialog's loop did not end when the procedure ended it";
    }
}

TEST(DialogInput, EnterAndEscapeAnswerAModalDialog) {
    const struct {
        const char* szKey;
        uint32_t nScan;
        intptr_t nResult;
    } aCases[] = {{"Enter", 0x1C, IDOK}, {"Escape", 0x01, IDCANCEL}};
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szKey);
        g_Ask = ASK_STATE();
        g_Ask.aKeys = {{c.nScan, false}};
        bool bRescued = false;
        EXPECT_EQ(RunAsk(&bRescued), c.nResult);
        EXPECT_FALSE(bRescued);
        EXPECT_TRUE(g_Ask.aDialogKeys.empty());
    }
}

TEST(DialogInput, ModelessDialogKeysStayPlainKeysOfTheFocusedControl) {
    // Modeless dialogs are not given the dialog-message handling: Enter, Escape and a key the edit does
    // not use reach the edit and answer nothing; the dialog procedure gets no copies of them.
    g_Ask = ASK_STATE();
    PLAT_HWND hDlg = G_PlatCreateDialog(&kAsk, nullptr, AskProc, 0);
    ASSERT_NE(hDlg, nullptr);
    PLAT_HWND hLine = G_PlatGetDlgItem(hDlg, ID_LINE);
    G_ActivateWindow(hDlg, true);
    G_PlatSetFocus(hLine);
    ASSERT_TRUE(vxtest::PumpUntil([&] { return G_PlatGetFocus() == hLine; }));
    g_Ask.aCommands.clear();
    for (const uint32_t nScan : {0x1Cu, 0x01u, 0x3Fu}) {  // Enter, Escape, F5
        ASSERT_TRUE(G_PlatSendKeyInput(hLine, nScan, false, false, nullptr));
        ASSERT_TRUE(G_PlatSendKeyInput(hLine, nScan, false, true, nullptr));
    }
    EXPECT_EQ(g_Ask.aEditKeys, (std::vector<PLAT_WPARAM>{VK_RETURN, VK_ESCAPE, VK_F1 + 4}));
    EXPECT_TRUE(g_Ask.aCommands.empty());
    EXPECT_TRUE(g_Ask.aDialogKeys.empty());
    EXPECT_TRUE(G_PlatIsWindowVisible(hDlg));
    G_PlatDestroyWindow(hDlg);
}
