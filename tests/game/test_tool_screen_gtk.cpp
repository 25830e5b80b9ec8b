// The four editors on a 1024 x 768 screen under a window manager (openbox), as a developer meets them with
// the console commands: each opens wholly on the screen, title bar included, and asks its frame for a
// close box but no minimise or maximise box; Escape closes it as Cancel does; opened again, it comes
// back where its frame was; and when another program destroys its window (as `xdotool windowclose` or a
// window manager's force-close does), the editor ends as after a close and the editors and the map
// commands go on. What the window manager made of each window is read from the X server by a connection
// of the test's own.
//
// Each case runs in a run of this program of its own (the cases of EditorScreenChild, disabled in a normal
// run) on an X server of its own with openbox; a toolkit warning or critical in its error output (a call
// that reached a widget that is gone, among others) fails the case.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "game/play/play_logic.h"
#include "game/shell/shell_commands.h"
#include "game/shell/shell_data.h"
#include "game/shell/shell_startup.h"
#include "game/shell/shell_windows.h"
#include "game/tools/tool_atmosphere.h"
#include "game/tools/tool_editors.h"
#include "game/tools/tool_entity_editor.h"
#include "game/tools/tool_map_editor.h"
#include "game/tools/tool_material.h"
#include "core/vxc_timer.h"
#include "game/world/world_map.h"
#include "test_tool_entity_fixture.h"
#include "tests/game/gtk_widget_of.h"
#include "test_tool_screen_x11.h"
#include "tests/common/child_process.h"
#include "tests/common/test_util.h"
#include "tests/common/window_manager.h"
#include "tests/common/window_pump.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr uint32_t kScanEscape = 0x01;

struct EDITOR_ROW {
    const char* szTitle;
    void (*pfnCommand)(const char*);
    PLAT_HWND* phWnd;
    int nEdit;         // an edit of the dialog, to type Escape into
    int anButtons[3];  // Apply, OK, Cancel
};

const EDITOR_ROW kEditors[] = {
    {"Map Editor", MapPropEdit, &g_MapPropertyEditor.hWnd, IDC_MAPPROP_TITLE,
     {IDC_MAPPROP_APPLY, IDC_MAPPROP_OK, IDC_MAPPROP_CANCEL}},
    {"Atmosphere Editor", AtmosphereEdit, &g_AtmosphereEditor.hWnd, IDC_ATMO_INTENSITY,
     {IDC_ATMO_APPLY, IDC_ATMO_OK, IDC_ATMO_CANCEL}},
    {"Material Editor", MtlEdit, &g_MaterialEditor.hWnd, IDC_MTL_SOFTNESS, {IDC_MTL_APPLY, IDC_MTL_OK, IDC_MTL_CANCEL}},
    {"Entity Editor", EntityEdit, &g_EntityEditor.hWnd, IDC_ENTEDIT_DIV_X,
     {IDC_ENTEDIT_APPLY, IDC_ENTEDIT_OK, IDC_ENTEDIT_CANCEL}},
};

// The shown controls of a window and of the panels inside it, whose place in the top-level window lies
// beyond what the window shows (scrolled away, or cut at its edge); as "id at (l, t)-(r, b)".
void Unseen(PLAT_HWND hParent, GtkWidget* pTop, std::string* pUnseen) {
    const int nWidth = gtk_widget_get_allocated_width(pTop), nHeight = gtk_widget_get_allocated_height(pTop);
    for (PLAT_HWND h = G_PlatGetWindow(hParent, GW_CHILD); h; h = G_PlatGetWindow(h, GW_HWNDNEXT)) {
        if (!G_PlatIsWindowVisible(h)) continue;
        GtkWidget* pWidget = gametest::WidgetOf(h);
        int x = 0, y = 0;
        if (!pWidget || !gtk_widget_translate_coordinates(pWidget, pTop, 0, 0, &x, &y)) {
            *pUnseen += std::to_string(G_PlatGetDlgCtrlID(h)) + " (not placed); ";
            continue;
        }
        const int r = x + gtk_widget_get_allocated_width(pWidget), b = y + gtk_widget_get_allocated_height(pWidget);
        if (x < 0 || y < 0 || r > nWidth || b > nHeight)
            *pUnseen += std::to_string(G_PlatGetDlgCtrlID(h)) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                        ")-(" + std::to_string(r) + ", " + std::to_string(b) + "); ";
        Unseen(h, pTop, pUnseen);
    }
}

// ----- The cases, run by the parent in a run of their own -----

class EditorScreenChild : public tooltest::EntityEditorOnGtkTest {
protected:
    void SetUp() override {
        EntityEditorOnGtkTest::SetUp();
        ASSERT_TRUE(m_X.IsOpen());
    }

    // Runs the editor's command and waits until the window manager shows its frame where the platform
    // says the window is.
    vxtest::FRAME Open(const EDITOR_ROW& row) {
        row.pfnCommand(nullptr);
        vxtest::FRAME f;
        PLAT_RECT_TYPE r = {};
        const bool bShown = vxtest::PumpUntil(
            [&] {
                f = m_X.Frame(row.szTitle);
                return *row.phWnd && G_PlatIsWindowVisible(*row.phWnd) && f.bViewable && G_PlatGetWindowRect(*row.phWnd, &r) &&
                       r.left == f.x && r.top == f.y && r.right - r.left == f.w && r.bottom - r.top == f.h;
            },
            20000);
        EXPECT_TRUE(bShown) << row.szTitle << ": the window manager shows " << vxtest::FrameText(f) << ", the platform has ("
                            << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << "); the log:\n"
                            << m_Shell.LogText();
        return f;
    }

    void WaitHidden(const EDITOR_ROW& row) {
        EXPECT_TRUE(vxtest::PumpUntil(
            [&] { return *row.phWnd && !G_PlatIsWindowVisible(*row.phWnd) && !m_X.Frame(row.szTitle).bViewable; }, 20000))
            << row.szTitle << " stays on the screen";
    }

    vxtest::XServer m_X;
};

TEST_F(EditorScreenChild, DISABLED_OpenWhollyOnTheScreenCloseByEscapeAndComeBackToTheirPlace) {
    for (const EDITOR_ROW& row : kEditors) {
        SCOPED_TRACE(row.szTitle);
        const vxtest::FRAME f = Open(row);
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.w <= kScreenWidth && f.y + f.h <= kScreenHeight)
            << row.szTitle << " is " << vxtest::FrameText(f) << " on a " << kScreenWidth << " x " << kScreenHeight << " screen";
        // A dialog without minimise and maximise boxes asks its frame for neither; it can be moved and closed.
        long nFunctions = 0, nDecorations = 0;
        ASSERT_TRUE(m_X.FrameHints(row.szTitle, &nFunctions, &nDecorations)) << "no frame hints";
        EXPECT_EQ(nFunctions & (vxtest::MWM_FUNC_ALL | vxtest::MWM_FUNC_MINIMIZE | vxtest::MWM_FUNC_MAXIMIZE), 0) << nFunctions;
        EXPECT_EQ(nFunctions & (vxtest::MWM_FUNC_MOVE | vxtest::MWM_FUNC_CLOSE), vxtest::MWM_FUNC_MOVE | vxtest::MWM_FUNC_CLOSE)
            << nFunctions;
        EXPECT_EQ(nDecorations & (vxtest::MWM_DECOR_ALL | vxtest::MWM_DECOR_MINIMIZE | vxtest::MWM_DECOR_MAXIMIZE), 0)
            << nDecorations;

        // Escape in an edit closes it as Cancel does; opened again it is where it was.
        PLAT_HWND hEdit = G_PlatGetDlgItem(*row.phWnd, row.nEdit);
        ASSERT_NE(hEdit, nullptr);
        ASSERT_TRUE(G_PlatSendKeyInput(hEdit, kScanEscape, false, false, nullptr));
        ASSERT_TRUE(G_PlatSendKeyInput(hEdit, kScanEscape, false, true, nullptr));
        WaitHidden(row);
        vxtest::FRAME again = Open(row);
        EXPECT_EQ(vxtest::FrameText(again), vxtest::FrameText(f)) << "opened again after Escape";

        // Closed by the window manager's close button, twice: still the same place.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(m_X.CloseWindow(row.szTitle));
            WaitHidden(row);
            again = Open(row);
            EXPECT_EQ(vxtest::FrameText(again), vxtest::FrameText(f)) << "opened again after close " << i + 1;
        }
        EXPECT_TRUE(G_PlatIsWindow(*row.phWnd));
    }
}

// Each editor fits the screen as it opens: no scroll bars, its Apply, OK and Cancel buttons and every other
// control in view (the material editor opened with both scroll bars, its buttons far below the view and its
// second map cut at the right).
TEST_F(EditorScreenChild, DISABLED_FitTheScreenWithEveryControlInView) {
    for (const EDITOR_ROW& row : kEditors) {
        SCOPED_TRACE(row.szTitle);
        const vxtest::FRAME f = Open(row);
        EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.w <= kScreenWidth && f.y + f.h <= kScreenHeight)
            << row.szTitle << " is " << vxtest::FrameText(f) << " on a " << kScreenWidth << " x " << kScreenHeight << " screen";
        GtkWidget* pTop = gametest::WidgetOf(*row.phWnd);
        ASSERT_TRUE(pTop && GTK_IS_WINDOW(pTop));
        GtkWidget* pContent = gtk_bin_get_child(GTK_BIN(pTop));
        const bool bScrolled = pContent && GTK_IS_SCROLLED_WINDOW(pContent);
        EXPECT_FALSE(bScrolled) << "the controls lie in a scrolled view";
        // The client area the window shows holds the whole area of the controls.
        PLAT_RECT_TYPE client = {};
        ASSERT_TRUE(G_PlatGetControlAllocation(*row.phWnd, &client));
        EXPECT_LE(client.right, gtk_widget_get_allocated_width(pTop));
        EXPECT_LE(client.bottom, gtk_widget_get_allocated_height(pTop));
        for (int nId : row.anButtons) {
            PLAT_HWND hButton = G_PlatGetDlgItem(*row.phWnd, nId);
            ASSERT_NE(hButton, nullptr) << nId;
            EXPECT_TRUE(G_PlatIsWindowVisible(hButton)) << nId;
        }
        std::string sUnseen;
        Unseen(*row.phWnd, pTop, &sUnseen);
        EXPECT_EQ(sUnseen, "") << "controls out of view in a window of " << gtk_widget_get_allocated_width(pTop) << " x "
                               << gtk_widget_get_allocated_height(pTop);
    }
}

TEST_F(EditorScreenChild, DISABLED_DestroyedFromOutsideEndAsAClose) {
    for (const EDITOR_ROW& row : kEditors) {
        SCOPED_TRACE(row.szTitle);
        for (const EDITOR_ROW& other : kEditors) Open(other);
        const PLAT_HWND hGone = *row.phWnd;
        ASSERT_TRUE(m_X.DestroyWindow(row.szTitle));
        EXPECT_TRUE(vxtest::PumpUntil([&] { return *row.phWnd == nullptr && !G_PlatIsWindow(hGone); }, 20000))
            << "the editor never learnt that its window was destroyed";

        // The entity editor opened and cancelled, the destroyed editor opened again, then "mapplay".
        Open(kEditors[3]);
        ASSERT_TRUE(G_PlatUserClick(G_PlatGetDlgItem(g_EntityEditor.hWnd, IDC_ENTEDIT_CANCEL)));
        WaitHidden(kEditors[3]);
        const vxtest::FRAME f = Open(row);
        EXPECT_TRUE(f.bViewable);
        EXPECT_NE(*row.phWnd, nullptr);

        g_pGameMap = nullptr;  // the map of the test is not the loader's to free
        g_bMapLoaded = 0;
        MapPlay("missing");
        for (const EDITOR_ROW& other : kEditors) EXPECT_EQ(*other.phWnd, nullptr) << other.szTitle;
        G_FreeGameMap();  // what the failed load left
        g_pGameMap = m_pMap.get();
        g_bMapLoaded = 1;
        vxtest::PumpUntil([] { return false; }, 50);
    }
}

// ----- The parent: a display with openbox for each case -----

// Starts a program with the environment; its process id, or 0.
pid_t Start(const std::vector<std::string>& aArgs, char* const* pEnv) {
    std::vector<char*> aArgPtrs;
    std::vector<std::string> aCopy = aArgs;
    for (std::string& s : aCopy) aArgPtrs.push_back(s.data());
    aArgPtrs.push_back(nullptr);
    pid_t nPid = 0;
    return posix_spawnp(&nPid, aArgPtrs[0], nullptr, nullptr, aArgPtrs.data(), pEnv) == 0 ? nPid : 0;
}

class WindowManagerRun {
public:
    WindowManagerRun() : m_Display(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24") {}
    ~WindowManagerRun() {
        if (m_nWm > 0) {
            kill(m_nWm, SIGTERM);
            waitpid(m_nWm, nullptr, 0);
        }
    }
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;

    // Starts openbox on the display and waits until it manages the screen.
    bool StartWindowManager() {
        if (m_Display.Name().empty()) return false;
        vxtest::ChildEnvironment env({"DISPLAY="}, {"DISPLAY=" + m_Display.Name()});
        m_nWm = Start({"openbox", "--sm-disable"}, env.Get());
        if (m_nWm <= 0) return false;
        vxtest::XServer x(m_Display.Name().c_str());
        for (CTimer limit(30000); x.IsOpen() && !limit.Expired(); usleep(20000))
            if (x.HasWindowManager()) return true;
        return false;
    }

    // Runs one case of EditorScreenChild in a run of this program on the display; its exit status. What
    // the run wrote to its error output is kept in *pErrors (and shown).
    int RunCase(const std::string& sCase, std::string* pErrors) {
        char szSelf[4096] = {};
        if (readlink("/proc/self/exe", szSelf, sizeof(szSelf) - 1) <= 0) return -1;
        vxtest::ChildEnvironment env({"DISPLAY=", "NO_AT_BRIDGE="}, {"DISPLAY=" + m_Display.Name(), "NO_AT_BRIDGE=1"});
        const std::string sErrors = m_Dir.File("errors.txt");
        const std::string sReport = m_Dir.File("child.json");
        std::vector<std::string> aArgs = {szSelf, "--gtest_filter=EditorScreenChild.DISABLED_" + sCase,
                                          "--gtest_also_run_disabled_tests", "--gtest_output=json:" + sReport};
        std::vector<char*> aArgPtrs;
        for (std::string& s : aArgs) aArgPtrs.push_back(s.data());
        aArgPtrs.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, sErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t nPid = 0;
        const int nSpawn = posix_spawn(&nPid, szSelf, &actions, nullptr, aArgPtrs.data(), env.Get());
        posix_spawn_file_actions_destroy(&actions);
        if (nSpawn != 0) return -1;
        int nStatus = 0;
        const bool bEnded = waitpid(nPid, &nStatus, 0) == nPid;
        *pErrors = vxtest::ReadFileBytes(sErrors);
        fprintf(stderr, "%s", pErrors->c_str());
        if (!bEnded) return -1;
        if (!WIFEXITED(nStatus)) return 128 + WTERMSIG(nStatus);
        if (WEXITSTATUS(nStatus) == 0 && vxtest::ChildTestsRun(vxtest::ReadFileBytes(sReport)) < 1) {
            fprintf(stderr, "The run ran no test: no case is named \"%s\".\n", sCase.c_str());
            return vxtest::kNoChildTest;
        }
        return WEXITSTATUS(nStatus);
    }

    // How openbox ended, when it did (a run whose windows went unmanaged midway says why); empty while
    // it runs.
    std::string WindowManagerEnd() {
        int nStatus = 0;
        if (m_nWm <= 0 || waitpid(m_nWm, &nStatus, WNOHANG) != m_nWm) return "";
        m_nWm = 0;
        return WIFSIGNALED(nStatus) ? "openbox ended by signal " + std::to_string(WTERMSIG(nStatus))
                                    : "openbox ended with " + std::to_string(WEXITSTATUS(nStatus));
    }

private:
    vxtest::VirtualDisplay m_Display;
    vxtest::TempDir m_Dir;
    pid_t m_nWm = 0;
};

class EditorsUnderWindowManager : public ::testing::TestWithParam<const char*> {};

TEST_P(EditorsUnderWindowManager, OnA1024x768ScreenWithOpenbox) {
    WindowManagerRun run;
    ASSERT_TRUE(run.StartWindowManager()) << "Xvfb with openbox did not start (tools/setup.sh installs them)";
    std::string sErrors;
    EXPECT_EQ(run.RunCase(GetParam(), &sErrors), 0) << "see the run's output above";
    EXPECT_EQ(run.WindowManagerEnd(), "") << "the window manager went during the run";
    // No toolkit warning or critical (a call that reached a widget that is gone, among others), also
    // while a window is destroyed from outside.
    EXPECT_EQ(vxtest::ToolkitComplaints(sErrors), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorsUnderWindowManager,
                         ::testing::Values("OpenWhollyOnTheScreenCloseByEscapeAndComeBackToTheirPlace",
                                           "FitTheScreenWithEveryControlInView", "DestroyedFromOutsideEndAsAClose"));

}  // namespace
