// The crash path: the dump the filter writes, the bug report and its base64 dump, the comments, and
// sending the report to "bug.log" and a fake submitter beside a stand-in program path.
extern "C" {
#include <b64/cdecode.h>
}
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <csignal>

#include "core/vxc_console.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_string.h"
#include "core/vxc_registry.h"
#include "game/shell/shell_crash.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "platform/plat_dialog.h"
#include "platform/plat_dump.h"
#include "platform/plat_image.h"
#include "platform/plat_saves.h"
#include "platform/plat_signal.h"
#include "tests/game/game_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its interface header is not installed).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*pfnMalloc)(const volatile void*, size_t),
                                                         void (*pfnFree)(const volatile void*));
#endif

namespace {

const std::string kReportHead =
    "1.00.1007 Demo - Win32/x86\r\n\r\nError: Boom.\r\n\r\nSystem Info:...\r\n\r\n\r\n#### LOG ####\r\n\r\n";
const std::string kUserPart = "#### USER ####\r\n\r\n$(USER_COMMENTS)\r\n\r\n#### DUMP ####\r\n\r\n";

std::string WindowsForm(std::string sPath) {
    for (char& c : sPath)
        if (c == '/') c = '\\';
    return "Z:" + sPath;
}

std::string Decode(const std::string& sText) {
    std::string sOut(sText.size(), '\0');
    base64_decodestate state;
    base64_init_decodestate(&state);
    const int n = base64_decode_block(sText.data(), static_cast<int>(sText.size()), sOut.data(), &state);
    sOut.resize(static_cast<size_t>(n));
    return sOut;
}

class CrashTest : public gametest::GameFixture {
protected:
    std::string UserFolder() const { return m_Dir.File("data") + "/Tessivar/somnara_demo"; }
    void PlantDump(size_t nBytes) {
        std::filesystem::create_directories(UserFolder());
        std::string s(nBytes, '\0');
        for (size_t i = 0; i < nBytes; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        ASSERT_TRUE(vxtest::WriteFileBytes(UserFolder() + "/dump.dmp", s));
        m_sDump = s;
    }
    std::string BuildReport(const char* szError) {
        char* sz = G_BuildBugReport(szError);
        std::string s = sz ? sz : "";
        G_FreeBugText(sz);
        return s;
    }
    std::string m_sDump;
};

// Waits up to 30 s for the child to end; when it does not, kills it. True when it ended by itself.
bool WaitOrKill(pid_t pid, int* pStatus) {
    pid_t nDone = 0;
    for (int i = 0; i < 600 && (nDone = waitpid(pid, pStatus, WNOHANG)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (nDone != 0) return true;
    kill(pid, SIGKILL);
    waitpid(pid, pStatus, 0);
    return false;
}

}  // namespace

// The dump part of the report by the size of "dump.dmp" (-1: none).
struct DUMP_ROW_TYPE {
    long nSize;
    bool bAttached;
};
class CrashDumpSize : public CrashTest, public ::testing::WithParamInterface<DUMP_ROW_TYPE> {};

TEST_P(CrashDumpSize, AttachesDumpsUpToTheLimitAsBase64Lines) {
    const DUMP_ROW_TYPE row = GetParam();
    if (row.nSize >= 0) PlantDump(static_cast<size_t>(row.nSize));
    ClearLog();
    g_pConsole->GetLog()->Print("log line one\r\n", true);
    const std::string sReport = BuildReport("Boom.");
    const std::string sHead = kReportHead + "log line one\r\n\r\n\r\n" + kUserPart;
    ASSERT_EQ(sReport.substr(0, sHead.size()), sHead);
    const std::string sDumpPart = sReport.substr(sHead.size());
    if (!row.bAttached) {
        EXPECT_EQ(sDumpPart, "[No dump attached]\r\n\r\n");
        return;
    }
    ASSERT_GE(sDumpPart.size(), 4u);
    ASSERT_EQ(sDumpPart.substr(sDumpPart.size() - 4), "\r\n\r\n");
    const std::string sBase64 = sDumpPart.substr(0, sDumpPart.size() - 4);
    EXPECT_EQ(sBase64.find('\r'), std::string::npos);
    // Lines of 72 characters ended by a line feed; the last one shorter or equal, also ended by one.
    ASSERT_FALSE(sBase64.empty());
    ASSERT_EQ(sBase64.back(), '\n');
    size_t nStart = 0;
    while (nStart < sBase64.size()) {
        const size_t nEnd = sBase64.find('\n', nStart);
        ASSERT_NE(nEnd, std::string::npos);
        if (nEnd + 1 < sBase64.size()) {
            EXPECT_EQ(nEnd - nStart, 72u) << "line at " << nStart;
        } else {
            EXPECT_LE(nEnd - nStart, 72u);
        }
        nStart = nEnd + 1;
    }
    EXPECT_EQ(Decode(sBase64), m_sDump);
    if (row.nSize == 393216) {
        EXPECT_EQ(sBase64.size(), 531570u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrashDumpSize,
                         ::testing::Values(DUMP_ROW_TYPE{-1, false}, DUMP_ROW_TYPE{0, true}, DUMP_ROW_TYPE{1, true},
                                           DUMP_ROW_TYPE{54, true}, DUMP_ROW_TYPE{55, true},
                                           DUMP_ROW_TYPE{393216, true}, DUMP_ROW_TYPE{393217, false}));

TEST_F(CrashTest, WithoutAConsoleOrLogTheReportSaysSo) {
    ClearLog();
    EXPECT_NE(BuildReport("Boom.").find("#### LOG ####\r\n\r\n[No log attached]\r\n\r\n#### USER"), std::string::npos);
    CConsole* pConsole = g_pConsole;
    g_pConsole->GetLog()->Print("text\r\n", true);
    g_pConsole = nullptr;
    const std::string sReport = BuildReport(nullptr);
    g_pConsole = pConsole;
    EXPECT_EQ(sReport.substr(0, 44), "1.00.1007 Demo - Win32/x86\r\n\r\nError: \r\n\r\nSys");
    EXPECT_NE(sReport.find("#### LOG ####\r\n\r\n[No log attached]\r\n\r\n#### USER"), std::string::npos);
}

TEST_F(CrashTest, CommentsReplaceTheMarkerOnlyWhenPresentAndSmallEnough) {
    struct Row {
        const char* szName;
        size_t nReportFill;  // characters of log text before the marker
        std::string sComments;
        bool bInserted;
    };
    const Row aRows[] = {
        {"two lines", 0, "line 1\r\nline 2", true},
        {"empty", 0, "", false},
        {"just below the limit", 1048574 - 200, std::string(100, 'c'), true},
        {"reaching the limit", 1048574 - 100, std::string(200, 'c'), false},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        std::vector<char> aReport(SHELL_REPORT_SIZE, '\0');
        const std::string sBefore = std::string(row.nReportFill, 'x') + "\r\n" + SHELL_COMMENTS_MARKER + "\r\nend";
        memcpy(aReport.data(), sBefore.c_str(), sBefore.size() + 1);
        EXPECT_EQ(G_InsertBugComments(aReport.data(), row.sComments.c_str()), row.bInserted);
        std::string sExpected = sBefore;
        if (row.bInserted) sExpected.replace(sExpected.find(SHELL_COMMENTS_MARKER), 16, row.sComments);
        EXPECT_TRUE(std::string(aReport.data()) == sExpected);
    }
}

TEST_F(CrashTest, TheAddressesAreSettingsWithHttpsDefaults) {
    EXPECT_EQ(G_GetBugReportUrl().rfind("https://", 0), 0u);
    EXPECT_NE(G_GetBugReportUrl().find("/som/crashpost.html"), std::string::npos);
    EXPECT_EQ(G_GetWebsiteUrl().rfind("https://", 0), 0u);
    EXPECT_EQ(G_GetWebsiteUrl().back(), '/');
    ASSERT_EQ(G_RegCreateKey(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY), 1);
    const char szForm[] = "http://127.0.0.1:8080/form.html";
    const char szSite[] = "http://127.0.0.1:8080/";
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, "bug_report_url", REG_SZ, szForm, sizeof(szForm)), 1);
    ASSERT_EQ(G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, "website_url", REG_SZ, szSite, sizeof(szSite)), 1);
    EXPECT_EQ(G_GetBugReportUrl(), szForm);
    EXPECT_EQ(G_GetWebsiteUrl(), szSite);
}

// The filter's dump step in a child that really faults under the guarded call.
TEST_F(CrashTest, TheFilterWritesTheDumpOfARealFault) {
    pid_t pid = fork();
    if (pid == 0) {
        if (!G_PlatInstallCrashHandler([](PLAT_EXCEPTION_POINTERS_TYPE* p) { return G_WriteCrashDump(p); })) _exit(3);
        PLAT_EXCEPTION_RECORD_TYPE record = {};
        const bool bReturned = G_PlatRunGuarded(
            [](void*) { *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x20)) = 1; }, nullptr, &record);
        _exit(bReturned ? 4 : 0);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    const std::string sDump = vxtest::ReadFileBytes(UserFolder() + "/dump.dmp");
    ASSERT_GT(sDump.size(), 32u);
    EXPECT_LE(sDump.size(), 393216u);
    EXPECT_EQ(sDump.substr(0, 4), "MDMP");
    // The report built afterwards carries it.
    const std::string sReport = BuildReport("x");
    const size_t nAt = sReport.find("#### DUMP ####\r\n\r\n");
    ASSERT_NE(nAt, std::string::npos);
    EXPECT_EQ(Decode(sReport.substr(nAt + 18)), sDump);
}

// Sending with a stand-in program path beside which a fake submitter records its arguments.
class CrashSendTest : public CrashTest {
protected:
    void SetUp() override {
        CrashTest::SetUp();
        // A data folder whose path holds a comma and a space.
        m_pData = std::make_unique<vxtest::ScopedEnv>("XDG_DATA_HOME", m_Dir.File("da, ta"));
        std::filesystem::create_directories(m_Dir.File("bin"));
        G_PlatSetModuleFileOverride(WindowsForm(m_Dir.File("bin/somnara_demo.x86_64")).c_str());
        m_sReport = kReportHead + "log\r\n\r\n" + kUserPart + "[No dump attached]\r\n\r\n";
        m_aReport.assign(SHELL_REPORT_SIZE, '\0');
        memcpy(m_aReport.data(), m_sReport.c_str(), m_sReport.size() + 1);
        m_Record = {m_aReport.data(), "Boom.", SHELL_CRASH_VERSION};
    }
    void TearDown() override {
        g_pBugDialogRecord = nullptr;
        m_pData.reset();
        CrashTest::TearDown();
    }
    void PlantSubmitter() {
        const std::string sScript = m_Dir.File("bin/crash_post.x86_64");
        ASSERT_TRUE(vxtest::WriteFileBytes(
            sScript, "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$(dirname \"$0\")/args.tmp\"\nprintf '%s' \"$1\" >> "
                     "\"$(dirname \"$0\")/args.tmp\"\nmv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n"
                     "sleep 5\ntouch \"$(dirname \"$0\")/done\"\n"));
        std::filesystem::permissions(sScript, std::filesystem::perms::owner_all);
    }
    std::string BugLogPath() const { return m_Dir.File("da, ta") + "/Tessivar/somnara_demo/bug.log"; }
    // Waits for the fake's record of its arguments (at most 20 s); empty when none came.
    std::string WaitForArgs() const {
        for (int i = 0; i < 400; ++i) {
            if (std::filesystem::exists(m_Dir.File("bin/args"))) return vxtest::ReadFileBytes(m_Dir.File("bin/args"));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    std::unique_ptr<vxtest::ScopedEnv> m_pData;
    std::string m_sReport;
    std::vector<char> m_aReport;
    BUG_DIALOG_TYPE m_Record = {};
};

TEST_F(CrashSendTest, WritesBugLogAndStartsTheSubmitterWithOneArgument) {
    PlantSubmitter();
    ASSERT_TRUE(G_InsertBugComments(m_aReport.data(), "line 1\r\nline 2"));
    g_pBugDialogRecord = &m_Record;
    G_SendBugReport(nullptr);
    std::string sExpected = m_sReport;
    sExpected.replace(sExpected.find(SHELL_COMMENTS_MARKER), 16, "line 1\r\nline 2");
    EXPECT_EQ(vxtest::ReadFileBytes(BugLogPath()), sExpected);
    const std::string sArgs = WaitForArgs();
    // Send returned while the submitter still runs: it is never waited for.
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("bin/done")));
    const std::string sWanted =
        "1\n" + G_GetBugReportUrl() + ",SOM Demo Binary,radaderidevaz," + WindowsForm(BugLogPath());
    EXPECT_EQ(sArgs, sWanted);
}

TEST_F(CrashSendTest, EmptyCommentsKeepTheMarker) {
    EXPECT_FALSE(G_InsertBugComments(m_aReport.data(), ""));
    g_pBugDialogRecord = &m_Record;
    G_SendBugReport(nullptr);
    EXPECT_EQ(vxtest::ReadFileBytes(BugLogPath()), m_sReport);
}

TEST_F(CrashSendTest, WithoutTheSubmitterOnlyBugLogIsWrittenAndWithoutARecordNothing) {
    G_SendBugReport(nullptr);
    EXPECT_FALSE(std::filesystem::exists(BugLogPath()));
    g_pBugDialogRecord = &m_Record;
    G_SendBugReport(nullptr);
    EXPECT_EQ(vxtest::ReadFileBytes(BugLogPath()), m_sReport);
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("bin/args")));
}

// ----- The bug dialog -----

namespace {

PLAT_HWND Item(PLAT_HWND hDlg, int nId) { return G_PlatGetDlgItem(hDlg, nId); }

std::string TextOf(PLAT_HWND hWnd) {
    char sz[4096] = {};
    G_PlatGetWindowText(hWnd, sz, static_cast<int>(sizeof(sz)));
    return sz;
}

int OuterHeight(PLAT_HWND hWnd) {
    PLAT_RECT_TYPE r = {};
    G_PlatGetWindowRect(hWnd, &r);
    return r.bottom - r.top;
}

// The middle of a control in its dialog's client coordinates, as a mouse message carries it.
PLAT_LPARAM MiddleOf(PLAT_HWND hDlg, int nId) {
    PLAT_RECT_TYPE r = {};
    G_PlatGetWindowRect(Item(hDlg, nId), &r);
    PLAT_POINT_TYPE p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    G_PlatScreenToClient(hDlg, &p);
    return PLAT_MAKELONG(p.x, p.y);
}

std::vector<std::string> s_aLinkBoxes;
void RecordBoxes(const PLAT_DIALOG_REQUEST_TYPE* pRequest, PLAT_DIALOG_ANSWER_TYPE* pAnswer) {
    s_aLinkBoxes.push_back(std::string(pRequest->szTitle ? pRequest->szTitle : "") + "|" + (pRequest->szText ? pRequest->szText : ""));
    pAnswer->nResult = IDOK;
}

// What the modal dialog's hook does: type comments (or not) and press a button.
std::string s_sHookComments;
int s_nHookButton = 0;
std::string s_sHookError;
void PressButton(PLAT_HWND hDlg) {
    s_sHookError = TextOf(Item(hDlg, 1218));
    if (!s_sHookComments.empty()) G_PlatSetWindowText(Item(hDlg, 1230), s_sHookComments.c_str());
    if (s_nHookButton == WM_CLOSE)
        G_PlatSendMessage(hDlg, WM_CLOSE, 0, 0);
    else
        G_PlatSendMessage(hDlg, WM_COMMAND, static_cast<PLAT_WPARAM>(s_nHookButton), 0);
}

}  // namespace

TEST_F(CrashSendTest, TheDialogShowsTheRecordAndExpandsAndCollapsesTheReport) {
    PLAT_HWND hDlg = G_PlatCreateDialog(G_GetBugDialogTemplate(), nullptr, BugDialogProc, reinterpret_cast<PLAT_LPARAM>(&m_Record));
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(g_pBugDialogRecord, &m_Record);
    EXPECT_EQ(TextOf(hDlg), "Ostrovel - Somnara - Win32 Exception");
    EXPECT_EQ(TextOf(Item(hDlg, 1217)), "1.00.1007 Demo - Win32/x86");
    EXPECT_EQ(TextOf(Item(hDlg, 1218)), "Boom.");
    EXPECT_EQ(TextOf(Item(hDlg, 1224)), m_sReport);
    int nWidth = 0, nHeight = 0;
    ASSERT_TRUE(G_PlatGetStaticImageSize(Item(hDlg, 1215), &nWidth, &nHeight));
    EXPECT_EQ(nWidth, 48);
    EXPECT_EQ(nHeight, 48);
    // Collapsed at start: the report and the comments are hidden, the links sit where the report caption was.
    for (int nId : {1224, 1225, 1227, 1230}) EXPECT_FALSE(G_PlatIsWindowVisible(Item(hDlg, nId))) << nId;
    PLAT_RECT_TYPE caption = {}, link = {};
    G_GetChildRect(Item(hDlg, 1225), &caption);
    G_GetChildRect(Item(hDlg, 1226), &link);
    EXPECT_EQ(link.top, caption.top);
    EXPECT_GT(g_nReportViewShift, 0);
    const int nCollapsed = OuterHeight(hDlg);
    G_PlatSendMessage(Item(hDlg, 1229), BM_SETCHECK, BST_CHECKED, 0);
    G_PlatSendMessage(hDlg, WM_COMMAND, 1229, 0);
    for (int nId : {1224, 1225, 1227, 1230}) EXPECT_TRUE(G_PlatIsWindowVisible(Item(hDlg, nId))) << nId;
    EXPECT_EQ(OuterHeight(hDlg), nCollapsed + g_nReportViewShift);
    G_GetChildRect(Item(hDlg, 1226), &link);
    EXPECT_EQ(link.top, caption.top + g_nReportViewShift);
    G_PlatSendMessage(Item(hDlg, 1229), BM_SETCHECK, 0, 0);
    G_PlatSendMessage(hDlg, WM_COMMAND, 1229, 0);
    EXPECT_EQ(OuterHeight(hDlg), nCollapsed);

    // Colours: blue links, white while the pointer is over one; white error text on dark blue.
    uint32_t nText = 0, nBack = 0;
    ASSERT_TRUE(G_PlatGetControlColors(Item(hDlg, 1226), &nText, &nBack));
    EXPECT_EQ(nText, 0xFF0000u);
    ASSERT_TRUE(G_PlatGetControlColors(Item(hDlg, 1218), &nText, &nBack));
    EXPECT_EQ(nText, 0xFFFFFFu);
    EXPECT_EQ(nBack, 0x400000u);
    G_PlatSendMessage(hDlg, WM_MOUSEMOVE, 0, MiddleOf(hDlg, 1226));
    ASSERT_TRUE(G_PlatGetControlColors(Item(hDlg, 1226), &nText, &nBack));
    EXPECT_EQ(nText, 0xFFFFFFu);
    ASSERT_TRUE(G_PlatGetControlColors(Item(hDlg, 1228), &nText, &nBack));
    EXPECT_EQ(nText, 0xFF0000u);
    G_PlatSendMessage(hDlg, WM_MOUSEMOVE, 0, MiddleOf(hDlg, 1218));
    ASSERT_TRUE(G_PlatGetControlColors(Item(hDlg, 1226), &nText, &nBack));
    EXPECT_EQ(nText, 0xFF0000u);

    // A release over a link shows its message; elsewhere nothing.
    s_aLinkBoxes.clear();
    G_PlatSetDialogHook(RecordBoxes);
    G_PlatSendMessage(hDlg, WM_LBUTTONUP, 0, MiddleOf(hDlg, 1218));
    G_PlatSendMessage(hDlg, WM_LBUTTONUP, 0, MiddleOf(hDlg, 1226));
    G_PlatSendMessage(hDlg, WM_LBUTTONUP, 0, MiddleOf(hDlg, 1228));
    G_PlatSetDialogHook(nullptr);
    ASSERT_EQ(s_aLinkBoxes.size(), 2u);
    EXPECT_EQ(s_aLinkBoxes[0].substr(0, 50), "Ostrovel|Bug reports are important because they pr");
    EXPECT_EQ(s_aLinkBoxes[1].substr(s_aLinkBoxes[1].size() - G_GetWebsiteUrl().size()), G_GetWebsiteUrl());
    G_PlatDestroyWindow(hDlg);
    g_pBugDialogRecord = nullptr;
}

TEST_F(CrashSendTest, ADialogWithoutARecordShowsItsPlaceholders) {
    PLAT_HWND hDlg = G_PlatCreateDialog(G_GetBugDialogTemplate(), nullptr, BugDialogProc, 0);
    ASSERT_NE(hDlg, nullptr);
    EXPECT_EQ(TextOf(Item(hDlg, 1217)), "1.00.1007 Demo - Win32/x86");
    EXPECT_EQ(TextOf(Item(hDlg, 1218)), "[No error generated]");
    EXPECT_EQ(TextOf(Item(hDlg, 1224)), "[No report generated]");
    G_PlatDestroyWindow(hDlg);
    g_pBugDialogRecord = nullptr;
}

// The modal dialog answered through its hook, by button.
TEST_F(CrashSendTest, SendWritesTheCommentsCancelAndCloseWriteNothing) {
    struct Row {
        int nButton;
        const char* szComments;
        bool bWritten;
    };
    const Row aRows[] = {{1222, "ignored", false}, {WM_CLOSE, "ignored", false}, {1221, "", true}, {1221, "line 1\r\nline 2", true}};
    G_SetBugDialogHook(PressButton);
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.nButton);
        std::filesystem::remove(BugLogPath());
        memcpy(m_aReport.data(), m_sReport.c_str(), m_sReport.size() + 1);
        s_nHookButton = row.nButton;
        s_sHookComments = row.szComments;
        EXPECT_EQ(G_ShowBugDialog(&m_Record), 0);
        EXPECT_EQ(s_sHookError, "Boom.");
        EXPECT_EQ(g_pBugDialogRecord, nullptr);
        if (!row.bWritten) {
            EXPECT_FALSE(std::filesystem::exists(BugLogPath()));
            continue;
        }
        std::string sExpected = m_sReport;
        if (row.szComments[0]) sExpected.replace(sExpected.find(SHELL_COMMENTS_MARKER), 16, row.szComments);
        EXPECT_EQ(vxtest::ReadFileBytes(BugLogPath()), sExpected);
    }
    G_SetBugDialogHook(nullptr);
}

// ----- After a fatal signal -----

namespace {

// What the fake program beside the stand-in program path records: its arguments, one a line, a copy of
// the report file it was given (taken before it could go) and a copy of the settings store as it found it.
const char* const kFakeProgram =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "cp \"$2\" \"$d/report.tmp\" 2>/dev/null\n"
    "printf '%s\\n' \"$@\" > \"$d/args.tmp\"\n"
    "cp \"$XDG_CONFIG_HOME/vxc10/HKEY_LOCAL_MACHINE.reg\" \"$d/store\" 2>/dev/null\n"
    "mv \"$d/report.tmp\" \"$d/report\" 2>/dev/null\n"
    "mv \"$d/args.tmp\" \"$d/args\"\n";

int s_nChildSignal = 0;

int RunCrashPath(PLAT_EXCEPTION_POINTERS_TYPE* pPointers) { return G_RunSignalCrashPath(pPointers); }

void RaiseChildSignal(void*) {
    if (s_nChildSignal == SIGSEGV) *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x30)) = 1;
    raise(s_nChildSignal);
}

// In a forked child: the crash path made ready as the program makes it, then the signal raised under the
// guard. Never comes back: the crash path ends the child (exit 3 or 4 tell the test that it did not).
[[noreturn]] void CrashChildWith(int nSignal) {
    s_nChildSignal = nSignal;
    G_SetGlobalExceptionCode(0);
    if (!G_PlatInstallCrashHandler(RunCrashPath)) _exit(3);
    G_PrepareSignalCrashPath();
    PLAT_EXCEPTION_RECORD_TYPE record = {};
    G_PlatRunGuarded(RaiseChildSignal, nullptr, &record);
    _exit(4);
}

}  // namespace

class SignalCrashTest : public CrashTest {
protected:
    void SetUp() override {
        CrashTest::SetUp();
        std::filesystem::create_directories(m_Dir.File("bin"));
        const std::string sProgram = m_Dir.File("bin/somnara_demo.x86_64");
        ASSERT_TRUE(vxtest::WriteFileBytes(sProgram, kFakeProgram));
        std::filesystem::permissions(sProgram, std::filesystem::perms::owner_all);
        G_SetBugReportProgram(sProgram.c_str());
    }
    void TearDown() override {
        G_SetBugReportProgram(nullptr);
        CrashTest::TearDown();
    }
    // Waits for a file the fake program writes last (at most 60 s); empty when it never came.
    std::string WaitForFile(const std::string& sPath) const {
        for (int i = 0; i < 1200; ++i) {
            if (std::filesystem::exists(sPath)) return vxtest::ReadFileBytes(sPath);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }
};

// Each fatal signal, faulting or sent, in a child that has started its general step: the dump, the log
// and the report are written, the program is started again in its bug-report mode, and the child ends
// with code 0 without shutting anything down.
class SignalCrashPath : public SignalCrashTest, public ::testing::WithParamInterface<int> {};

TEST_P(SignalCrashPath, WritesDumpLogAndReportStartsTheDialogProgramAndEnds) {
    const int nSignal = GetParam();
    ClearLog();
    g_pConsole->GetLog()->Print("line before the crash\r\n", true);
    const std::string sLogText = LogText();
    pid_t pid = fork();
    if (pid == 0) {
        g_bInitGeneral = true;
        CrashChildWith(nSignal);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);

    const std::string sArgs = WaitForFile(m_Dir.File("bin/args"));
    const std::string sPending = UserFolder() + "/" + SHELL_PENDING_REPORT;
    EXPECT_EQ(sArgs, std::string(SHELL_BUG_REPORT_SWITCH) + "\n" + sPending + "\n");
    const std::string sDump = vxtest::ReadFileBytes(UserFolder() + "/dump.dmp");
    ASSERT_GT(sDump.size(), 32u);
    EXPECT_EQ(sDump.substr(0, 4), "MDMP");
    const uint32_t nCode = G_PlatSignalToExceptionCode(nSignal, nSignal == SIGSEGV ? static_cast<int>(SEGV_MAPERR) : static_cast<int>(SI_TKILL));
    const std::string sCode(reinterpret_cast<const char*>(&nCode), 4);
    EXPECT_NE(sDump.find(sCode), std::string::npos);
    EXPECT_EQ(vxtest::ReadFileBytes(UserFolder() + "/console.log"), sLogText);
    // The report as the ordinary path builds it, with the dump just written.
    const std::string sReport = vxtest::ReadFileBytes(m_Dir.File("bin/report"));
    EXPECT_EQ(sReport, BuildReport(SHELL_CRASH_UNCAUGHT));
    EXPECT_NE(sReport.find("line before the crash"), std::string::npos);
    EXPECT_EQ(sReport.find("[No dump attached]"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/bug.log"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalCrashPath, ::testing::Values(SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL));

#if defined(__SANITIZE_ADDRESS__)
namespace {

// The thread whose allocations never come back once the crash path has begun (0: none).
std::atomic<long> s_nStuckThread{0};

// Every allocation of the process passes here once it is made: on the faulted thread after the fault it
// stays, as one waiting for the allocator's lock that the interrupted code holds would.
void StayAfterTheFault(const volatile void*, size_t) {
    if (!G_PlatCrashPathBegun() || syscall(SYS_gettid) != s_nStuckThread.load()) return;
    for (;;) pause();
}
void NoFreeHook(const volatile void*) {}

}  // namespace

// The fault may come while the interrupted code holds the allocator's lock (a sent signal while the
// software renderer compiles its shaders): the faulted thread allocates nothing from the fault to the
// process's end, so the crash path still writes everything, starts the dialog and ends the process.
TEST_F(SignalCrashTest, TheFaultedThreadAllocatesNothingToTheEnd) {
    ClearLog();
    pid_t pid = fork();
    if (pid == 0) {
        s_nStuckThread = static_cast<long>(syscall(SYS_gettid));
        if (!__sanitizer_install_malloc_and_free_hooks(StayAfterTheFault, NoFreeHook)) _exit(5);
        g_bInitGeneral = true;
        CrashChildWith(SIGSEGV);
    }
    int nStatus = 0;
    ASSERT_TRUE(WaitOrKill(pid, &nStatus)) << "the crash path never ended the process";
    ASSERT_TRUE(WIFEXITED(nStatus)) << "signal " << (WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_FALSE(WaitForFile(m_Dir.File("bin/args")).empty());
    EXPECT_EQ(vxtest::ReadFileBytes(UserFolder() + "/dump.dmp").substr(0, 4), "MDMP");
}
#endif

// Without a program to start, the error still reaches the person: on standard error.
TEST_F(SignalCrashTest, WithoutTheProgramTheErrorGoesToStandardError) {
    G_SetBugReportProgram(m_Dir.File("nowhere/somnara_demo.x86_64").c_str());
    const std::string sErr = m_Dir.File("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
        const int nFd = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(nFd, 2);
        s_nChildSignal = SIGABRT;
        G_SetGlobalExceptionCode(0);
        if (!G_PlatInstallCrashHandler(RunCrashPath)) _exit(3);
        G_PrepareSignalCrashPath();
        RaiseChildSignal(nullptr);
        _exit(4);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
    EXPECT_EQ(vxtest::ReadFileBytes(sErr), std::string(SHELL_CRASH_UNCAUGHT) + "\n");
    EXPECT_EQ(vxtest::ReadFileBytes(UserFolder() + "/dump.dmp").substr(0, 4), "MDMP");
}

namespace {
std::string s_sSeenReport;
void SendFromHook(PLAT_HWND hDlg) {
    s_sHookError = TextOf(Item(hDlg, 1218));
    s_sSeenReport = TextOf(Item(hDlg, 1224)).substr(0, 64);
    G_PlatSetWindowText(Item(hDlg, 1230), "my comment");
    G_PlatSendMessage(hDlg, WM_COMMAND, 1221, 0);
}
}  // namespace

// The bug-report mode: the dialog shows the report left behind, with its error; Send writes "bug.log" with
// the comments; the left report goes either way.
TEST_F(CrashTest, TheBugReportModeShowsTheLeftReportAndRemovesIt) {
    std::filesystem::create_directories(UserFolder());
    const std::string sPending = UserFolder() + "/" + SHELL_PENDING_REPORT;
    char aReport[4096];
    const size_t nReport = G_ComposeBugReport(aReport, sizeof(aReport), "Stored error, with text.", "log\r\n", nullptr);
    ASSERT_TRUE(vxtest::WriteFileBytes(sPending, std::string(aReport, nReport)));
    G_SetBugDialogHook(SendFromHook);
    EXPECT_EQ(G_RunBugReport(sPending.c_str()), 0);
    G_SetBugDialogHook(nullptr);
    EXPECT_EQ(s_sHookError, "Stored error, with text.");
    EXPECT_EQ(s_sSeenReport, std::string(aReport).substr(0, 64));
    std::string sExpected(aReport, nReport);
    sExpected.replace(sExpected.find(SHELL_COMMENTS_MARKER), 16, "my comment");
    EXPECT_EQ(vxtest::ReadFileBytes(UserFolder() + "/bug.log"), sExpected);
    EXPECT_FALSE(std::filesystem::exists(sPending));
    // A report that is not there: said on standard error, nothing shown.
    testing::internal::CaptureStderr();
    EXPECT_EQ(G_RunBugReport(sPending.c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot read the bug report"), std::string::npos);
}

// "bug.log" is replaced whole or not at all: when the new one cannot be written the old one stays, the
// failure is said on standard error, and the submitter is not started with the old report.
TEST_F(CrashSendTest, ABugLogThatCannotBeSavedKeepsThePreviousOne) {
    PlantSubmitter();
    std::filesystem::create_directories(std::filesystem::path(BugLogPath()).parent_path());
    ASSERT_TRUE(vxtest::WriteFileBytes(BugLogPath(), "previous report"));
    int aPipe[2];
    ASSERT_EQ(pipe(aPipe), 0);
    pid_t pid = fork();
    if (pid == 0) {
        struct rlimit limit = {16, 16};  // a disk with room for 16 bytes (standard error goes to a pipe)
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &limit);
        dup2(aPipe[1], 2);
        g_pBugDialogRecord = &m_Record;
        G_SendBugReport(nullptr);
        _exit(0);
    }
    close(aPipe[1]);
    std::string sErr;
    char aBuffer[256];
    for (ssize_t n; (n = read(aPipe[0], aBuffer, sizeof(aBuffer))) > 0;) sErr.append(aBuffer, static_cast<size_t>(n));
    close(aPipe[0]);
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_EQ(vxtest::ReadFileBytes(BugLogPath()), "previous report");
    EXPECT_NE(sErr.find("Cannot save \"" + BugLogPath() + "\" (File too large); the previous file is kept."), std::string::npos) << sErr;
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("bin/args")));
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BugLogPath()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// ----- Reports that must not be lost -----

// The bug-report mode shows only reports of this program and removes only the crash path's own report,
// once the dialog has been answered; a file of one's own is kept, whatever it holds.
TEST_F(CrashTest, TheBugReportModeRemovesOnlyTheCrashPathsOwnReport) {
    std::filesystem::create_directories(UserFolder());
    char aReport[4096];
    const std::string sReport(aReport, G_ComposeBugReport(aReport, sizeof(aReport), "Stored error.", "log\r\n", nullptr));
    const std::string sPending = UserFolder() + "/" + SHELL_PENDING_REPORT;
    struct Row {
        const char* szName;
        std::string sPath;     // the file
        std::string sGiven;    // the path given to the mode
        std::string sContent;
        bool bShown;
        bool bKept;
    };
    const Row aRows[] = {
        {"notes of one's own", m_Dir.File("notes.txt"), m_Dir.File("notes.txt"), "my notes\n", false, true},
        {"a report of one's own", m_Dir.File("my report.txt"), m_Dir.File("my report.txt"), sReport, true, true},
        {"a report in the per-user folder", UserFolder() + "/bug.log", UserFolder() + "/bug.log", sReport, true, true},
        {"the crash path's report", sPending, sPending, sReport, true, false},
        {"the crash path's report by another path", sPending,
         UserFolder() + "/../somnara_demo/./" + SHELL_PENDING_REPORT, sReport, true, false},
        {"the crash path's report in Windows form", sPending, WindowsForm(sPending), sReport, true, false},
    };
    G_SetBugDialogHook(PressButton);
    s_nHookButton = 1222;
    s_sHookComments.clear();
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        ASSERT_TRUE(vxtest::WriteFileBytes(row.sPath, row.sContent));
        s_sHookError.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(G_RunBugReport(row.sGiven.c_str()), 0);
        const std::string sErr = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s_sHookError, row.bShown ? "Stored error." : "");
        EXPECT_EQ(std::filesystem::exists(row.sPath), row.bKept);
        if (row.bKept) {
            EXPECT_EQ(vxtest::ReadFileBytes(row.sPath), row.sContent);
        }
        if (!row.bShown) {
            EXPECT_NE(sErr.find("is not a bug report of this program"), std::string::npos) << sErr;
        }
    }
    G_SetBugDialogHook(nullptr);
}

namespace {

// A Send that fails, seen from the dialog: what the message box said and the dialog's state after it.
struct FAILED_SEND_TYPE {
    bool bOpen = false;         // the dialog was still open after Send
    bool bSendEnabled = false;
    std::string sComments;      // the comment box after Send
    std::string sReport;        // the record's report after Send
};
FAILED_SEND_TYPE s_FailedSend;
BUG_DIALOG_TYPE* s_pSendRecord = nullptr;
void (*s_pfnBetweenSends)() = nullptr;  // mends the cause; null: Cancel after the first Send

void SendTwice(PLAT_HWND hDlg) {
    G_PlatSetWindowText(Item(hDlg, 1230), "my words");
    G_PlatSendMessage(hDlg, WM_COMMAND, 1221, 0);
    s_FailedSend.bOpen = G_PlatIsWindowVisible(hDlg) && g_pBugDialogRecord == s_pSendRecord;
    s_FailedSend.bSendEnabled = G_PlatIsWindowEnabled(Item(hDlg, 1221));
    s_FailedSend.sComments = TextOf(Item(hDlg, 1230));
    s_FailedSend.sReport = s_pSendRecord->szReport;
    if (!s_FailedSend.bOpen) return;
    if (s_pfnBetweenSends) {
        s_pfnBetweenSends();
        G_PlatSendMessage(hDlg, WM_COMMAND, 1221, 0);
    } else {
        G_PlatSendMessage(hDlg, WM_COMMAND, 1222, 0);
    }
}

std::string s_sSubmitterScript;
void PlantSubmitterScript() {
    std::filesystem::remove(s_sSubmitterScript);
    vxtest::WriteFileBytes(s_sSubmitterScript,
                           "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/args.tmp\"\nmv \"$(dirname \"$0\")/args.tmp\" "
                           "\"$(dirname \"$0\")/args\"\n");
    std::filesystem::permissions(s_sSubmitterScript, std::filesystem::perms::owner_all);
}

}  // namespace

// Send that cannot save the report or start the submitter keeps the dialog open with the report and the
// comments and says why in a message box; nothing counts as sent.
TEST_F(CrashSendTest, ASendThatFailsKeepsTheDialogAndSaysWhy) {
    const std::string sSubmitter = m_Dir.File("bin/crash_post.x86_64");
    struct Row {
        const char* szName;
        std::function<void()> fnBreak;
        std::string sReason;  // a part of the message
        bool bBugLog;         // "bug.log" was written
    };
    const Row aRows[] = {
        {"the data folder is a file", [&] { vxtest::WriteFileBytes(m_Dir.File("da, ta"), "x"); },
         "the program's data folder cannot be made (", false},
        {"bug.log cannot be replaced", [&] { std::filesystem::create_directories(BugLogPath()); },
         "The bug report cannot be saved as \"" + BugLogPath() + "\" (Is a directory), so it was not sent.", false},
        {"a submitter that cannot run", [&] { std::filesystem::create_directories(sSubmitter); },
         "the submitter \"" + sSubmitter + "\" cannot be started.", true},
    };
    s_pSendRecord = &m_Record;
    s_pfnBetweenSends = nullptr;
    G_SetBugDialogHook(SendTwice);
    G_PlatSetDialogHook(RecordBoxes);
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        std::filesystem::remove_all(m_Dir.File("da, ta"));
        std::filesystem::remove_all(m_Dir.File("bin/crash_post.x86_64"));
        row.fnBreak();
        s_aLinkBoxes.clear();
        s_FailedSend = {};
        testing::internal::CaptureStderr();
        EXPECT_EQ(G_ShowBugDialog(&m_Record), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(s_FailedSend.bOpen);
        EXPECT_TRUE(s_FailedSend.bSendEnabled);
        EXPECT_EQ(s_FailedSend.sComments, "my words");
        EXPECT_EQ(s_FailedSend.sReport, m_sReport);  // the comments go in again at the next Send
        ASSERT_EQ(s_aLinkBoxes.size(), 1u);
        EXPECT_NE(s_aLinkBoxes[0].find(row.sReason), std::string::npos) << s_aLinkBoxes[0];
        EXPECT_TRUE(G_BugDialogSendFailed());
        EXPECT_EQ(std::filesystem::is_regular_file(BugLogPath()), row.bBugLog);
    }
    G_PlatSetDialogHook(nullptr);
    G_SetBugDialogHook(nullptr);
}

// Once the cause is mended, Send in the same dialog sends the report with the comments in it once.
TEST_F(CrashSendTest, ASecondSendAfterAFailureSendsTheCommentsOnce) {
    s_sSubmitterScript = m_Dir.File("bin/crash_post.x86_64");
    std::filesystem::create_directories(s_sSubmitterScript);  // cannot be started
    s_pSendRecord = &m_Record;
    s_pfnBetweenSends = PlantSubmitterScript;
    G_SetBugDialogHook(SendTwice);
    G_PlatSetDialogHook(RecordBoxes);
    s_aLinkBoxes.clear();
    EXPECT_EQ(G_ShowBugDialog(&m_Record), 0);
    G_PlatSetDialogHook(nullptr);
    G_SetBugDialogHook(nullptr);
    s_pfnBetweenSends = nullptr;
    EXPECT_EQ(s_aLinkBoxes.size(), 1u);
    EXPECT_FALSE(G_BugDialogSendFailed());
    std::string sExpected = m_sReport;
    sExpected.replace(sExpected.find(SHELL_COMMENTS_MARKER), 16, "my words");
    EXPECT_EQ(vxtest::ReadFileBytes(BugLogPath()), sExpected);
    EXPECT_EQ(WaitForArgs(), G_GetBugReportUrl() + ",SOM Demo Binary,radaderidevaz," + WindowsForm(BugLogPath()));
}

// A failed Send in the bug-report mode keeps the crash path's report for another try.
TEST_F(CrashSendTest, TheCrashPathsReportStaysWhenItCouldNotBeSent) {
    const std::string sFolder = m_Dir.File("da, ta") + "/Tessivar/somnara_demo";
    std::filesystem::create_directories(sFolder);
    const std::string sPending = sFolder + "/" + SHELL_PENDING_REPORT;
    ASSERT_TRUE(vxtest::WriteFileBytes(sPending, m_sReport));
    std::filesystem::create_directories(m_Dir.File("bin/crash_post.x86_64"));  // cannot be started
    s_pSendRecord = nullptr;
    s_pfnBetweenSends = nullptr;
    G_SetBugDialogHook([](PLAT_HWND hDlg) {
        s_pSendRecord = g_pBugDialogRecord;
        SendTwice(hDlg);
    });
    G_PlatSetDialogHook(RecordBoxes);
    s_aLinkBoxes.clear();
    EXPECT_EQ(G_RunBugReport(sPending.c_str()), 0);
    G_PlatSetDialogHook(nullptr);
    G_SetBugDialogHook(nullptr);
    EXPECT_EQ(s_aLinkBoxes.size(), 1u);
    EXPECT_EQ(vxtest::ReadFileBytes(sPending), m_sReport);
}

// A stop request (SIGTERM) closes the dialog as its close box does, also after a start-up that failed
// before the main window was made; afterwards the signal takes its default action again.
TEST_F(CrashSendTest, AStopRequestClosesTheDialog) {
    pid_t pid = fork();
    if (pid == 0) {
        G_PlatCatchTermSignals();  // as the program does before its start-up
        G_SetBugDialogHook([](PLAT_HWND) { raise(SIGTERM); });
        const int nResult = G_ShowBugDialog(&m_Record);
        struct sigaction now = {};
        sigaction(SIGTERM, nullptr, &now);
        _exit(nResult == 0 && now.sa_handler == SIG_DFL && !std::filesystem::exists(BugLogPath()) ? 0 : 1);
    }
    int nStatus = 0;
    if (!WaitOrKill(pid, &nStatus)) FAIL() << "the dialog ignored the stop request";
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0);
}

// The log snapshot of the crash path reads every step from the console to the characters safely: a chain
// broken at any step (a pointer into memory that cannot be read) gives no text, or the part that can be
// read, and never a fault.
TEST_F(CrashTest, TheLogSnapshotSurvivesABrokenChain) {
    ClearLog();
    g_pConsole->GetLog()->Print("the log's text\r\n", true);
    const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Two pages: the first readable, the second not.
    char* pPages = static_cast<char*>(mmap(nullptr, 2 * nPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pPages, MAP_FAILED);
    ASSERT_EQ(mprotect(pPages + nPage, nPage, PROT_NONE), 0);
    char* pUnreadable = pPages + nPage;
    memcpy(pUnreadable - 5, "tail!", 5);

    // Byte copies of the chain's objects, in which one pointer is turned elsewhere.
    CLog* pLog = g_pConsole->GetLog();
    CString* pText = pLog->GetText();
    alignas(CConsole) unsigned char aConsole[sizeof(CConsole)];
    alignas(CLog) unsigned char aLog[sizeof(CLog)];
    alignas(CString) unsigned char aText[sizeof(CString)];
    auto Redirect = [](unsigned char* pBytes, size_t nSize, const void* pFrom, const void* pTo) {
        for (size_t i = 0; i + sizeof(void*) <= nSize; i += alignof(void*))
            if (memcmp(pBytes + i, &pFrom, sizeof(void*)) == 0) {
                memcpy(pBytes + i, &pTo, sizeof(void*));
                return true;
            }
        return false;
    };
    auto Chain = [&](const void* pLogAt, const void* pTextAt, const void* pCharsAt) {
        memcpy(aConsole, static_cast<const void*>(g_pConsole), sizeof(aConsole));
        memcpy(aLog, static_cast<const void*>(pLog), sizeof(aLog));
        memcpy(aText, static_cast<const void*>(pText), sizeof(aText));
        EXPECT_TRUE(Redirect(aConsole, sizeof(aConsole), pLog, pLogAt));
        EXPECT_TRUE(Redirect(aLog, sizeof(aLog), pText, pTextAt));
        EXPECT_TRUE(Redirect(aText, sizeof(aText), pText->CStr(), pCharsAt));
        return reinterpret_cast<const CConsole*>(aConsole);
    };
    struct Row {
        const char* szName;
        std::function<const CConsole*()> fnConsole;
        std::string sText;
    };
    const Row aRows[] = {
        {"whole", [&] { return g_pConsole; }, "the log's text\r\n"},
        {"copied chain", [&] { return Chain(aLog, aText, pText->CStr()); }, "the log's text\r\n"},
        {"no console", [] { return nullptr; }, ""},
        {"console unreadable", [&] { return reinterpret_cast<const CConsole*>(pUnreadable); }, ""},
        {"log unreadable", [&] { return Chain(pUnreadable, aText, pText->CStr()); }, ""},
        {"text unreadable", [&] { return Chain(aLog, pUnreadable, pText->CStr()); }, ""},
        {"characters unreadable", [&] { return Chain(aLog, aText, pUnreadable); }, ""},
        {"characters running into unreadable memory", [&] { return Chain(aLog, aText, pUnreadable - 5); }, "tail!"},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        char aOut[256];
        memset(aOut, 'x', sizeof(aOut));
        const size_t n = G_SnapshotConsoleLog(row.fnConsole(), aOut, sizeof(aOut));
        EXPECT_EQ(n, row.sText.size());
        EXPECT_EQ(std::string(aOut), row.sText);
    }
    char aSmall[5];
    EXPECT_EQ(G_SnapshotConsoleLog(g_pConsole, aSmall, sizeof(aSmall)), 4u);
    EXPECT_STREQ(aSmall, "the ");
    munmap(pPages, 2 * nPage);
}

namespace {
std::string s_sChildStderr;  // where the crashing child's standard error goes
}  // namespace

// A per-user folder that cannot take the report (missing, or full) still brings the dialog: the report goes
// to the started program in memory. A dump that cannot be written is not attached to this crash's report,
// the previous one goes aside (so "dump.dmp" is never older than the report), and standard error says so.
TEST_F(SignalCrashTest, AFolderThatCannotTakeTheReportHandsItOverInMemory) {
    struct Row {
        const char* szName;
        bool bFolderIsAFile;  // else the folder refuses new files (its temporary names are taken)
    };
    for (const Row& row : {Row{"missing folder", true}, Row{"full folder", false}}) {
        SCOPED_TRACE(row.szName);
        std::filesystem::remove_all(m_Dir.File("data"));
        std::filesystem::remove(m_Dir.File("bin/args"));
        std::filesystem::remove(m_Dir.File("bin/report"));
        if (row.bFolderIsAFile) {
            ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("data"), "a file"));
        } else {
            std::filesystem::create_directories(UserFolder());
            ASSERT_TRUE(vxtest::WriteFileBytes(UserFolder() + "/dump.dmp", "previous dump"));
        }
        ClearLog();
        g_pConsole->GetLog()->Print("line before the crash\r\n", true);
        char aExpected[4096];
        const std::string sExpected(aExpected, G_ComposeBugReport(aExpected, sizeof(aExpected), SHELL_CRASH_UNCAUGHT,
                                                                  "line before the crash\r\n", nullptr));
        const bool bFile = row.bFolderIsAFile;
        const std::string sFolder = UserFolder();
        s_sChildStderr = m_Dir.File("stderr.txt");
        pid_t pid = fork();
        if (pid == 0) {
            const int nFd = open(s_sChildStderr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(nFd, 2);
            if (!bFile) {
                // Every new file of the folder fails as on a full disk: its temporary names are taken.
                for (const char* szName : {"dump.dmp", "console.log", SHELL_PENDING_REPORT})
                    std::filesystem::create_directories(sFolder + "/" + szName + "." + std::to_string(getpid()) + "-0.tmp");
            }
            CrashChildWith(SIGSEGV);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        EXPECT_EQ(WaitForFile(m_Dir.File("bin/args")), std::string(SHELL_BUG_REPORT_SWITCH) + "\n/dev/fd/3\n");
        EXPECT_EQ(vxtest::ReadFileBytes(m_Dir.File("bin/report")), sExpected);
        const std::string sSaid = vxtest::ReadFileBytes(s_sChildStderr);
        if (!bFile) {
            EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/dump.dmp"));
            EXPECT_EQ(vxtest::ReadFileBytes(UserFolder() + "/" + SHELL_OLD_DUMP), "previous dump");
            EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/" + SHELL_PENDING_REPORT));
            EXPECT_NE(sSaid.find("Cannot write the crash dump \"" + UserFolder() + "/dump.dmp\""), std::string::npos) << sSaid;
        } else {
            EXPECT_NE(sSaid.find("The data folder \"" + UserFolder() + "\" cannot be made"), std::string::npos) << sSaid;
        }
    }
}

// The crashed session's settings are saved as every ending saves them, by a copy of the process that gets
// five seconds: a copy that cannot finish is ended, the previous settings stay, and the process still
// ends. A copy ended inside the store's save leaves no temporary file; one that another process's save
// (holding the store's lock) may still be writing stays.
TEST_F(SignalCrashTest, TheSessionsSettingsAreSavedWithABound) {
    const std::string sStore = m_Dir.File("config") + "/vxc10";
    const std::string sTemp = sStore + "/HKEY_LOCAL_MACHINE.reg.tmp";
    std::filesystem::create_directories(sStore);
    enum class WAY { FREE, LOCKED, STUCK_IN_THE_SAVE };
    struct Row {
        const char* szName;
        WAY eWay;
        float fVolume;
    };
    const Row aRows[] = {
        {"store free", WAY::FREE, 0.25f},
        // Another process holds the store's lock, with its save's temporary file.
        {"store locked", WAY::LOCKED, 0.5f},
        // The copy's temporary file takes no bytes (a pipe nobody reads in its place stands for a disk
        // that does not answer).
        {"stuck inside the save", WAY::STUCK_IN_THE_SAVE, 0.75f},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        std::filesystem::remove(m_Dir.File("bin/args"));
        const int nLock = open((sStore + "/HKEY_LOCAL_MACHINE.reg.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(nLock, 0);
        if (row.eWay == WAY::LOCKED) {
            ASSERT_EQ(flock(nLock, LOCK_EX), 0);
            ASSERT_TRUE(vxtest::WriteFileBytes(sTemp, "another save"));
        } else if (row.eWay == WAY::STUCK_IN_THE_SAVE) {
            ASSERT_EQ(mkfifo(sTemp.c_str(), 0600), 0);
        }
        const std::string sErr = m_Dir.File("stderr.txt");
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            const int nFd = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(nFd, 2);
            if (G_RegisterVariables() != 1) _exit(5);
            G_ResetUserSettings();
            g_fAudioMusicVolume = row.fVolume;
            g_bInitGeneral = true;
            CrashChildWith(SIGSEGV);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        const double fSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        close(nLock);
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        EXPECT_FALSE(WaitForFile(m_Dir.File("bin/args")).empty());  // the dialog came either way
        float fVolume = -1.0f;
        uint32_t nType = 0, nSize = sizeof(fVolume);
        const int nRead = G_RegReadVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, "audio_musicvolume", &nType, &fVolume, &nSize);
        const std::string sSaid = vxtest::ReadFileBytes(sErr);
        if (row.eWay == WAY::FREE) {
            EXPECT_EQ(nRead, 1);
            EXPECT_EQ(fVolume, row.fVolume);
            EXPECT_EQ(sSaid, "");
        } else {
            EXPECT_EQ(fVolume, 0.25f);  // the first round's value
            EXPECT_NE(sSaid.find("could not be saved in time; the previous ones are kept"), std::string::npos) << sSaid;
            EXPECT_LT(fSeconds, 30.0);
        }
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(sTemp)), row.eWay == WAY::LOCKED);
        std::filesystem::remove(sTemp);
    }
}

// The settings copy after a fault saves the session's settings, also when the fault hit inside a run of
// changes of the store (whose unsaved changes go, as a crash drops them); a fault inside the shut-down's own
// save (which owns the session's saves) saves nothing again, and standard error says the settings are lost.
// It never touches the console, which may be what the fault damaged. The settings are saved before the
// dialog's program starts: the store it finds is the saved one.
TEST_F(SignalCrashTest, TheSettingsCopySaysWhenItSavedNothingAndComesBeforeTheDialog) {
    const std::string sStore = m_Dir.File("config") + "/vxc10/HKEY_LOCAL_MACHINE.reg";
    // A page that cannot be read, standing for a console the fault damaged.
    const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* pUnreadable = mmap(nullptr, nPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pUnreadable, MAP_FAILED);
    struct Row {
        const char* szName;
        std::function<void()> fnBefore;  // in the child, just before the fault
        bool bSaved;
    };
    const Row aRows[] = {
        {"a whole console", [] {}, true},
        {"a damaged console", [&] { g_pConsole = static_cast<CConsole*>(pUnreadable); }, true},
        {"inside the shut-down's save",
         [] {
             G_PlatClaimExitSaves(PLAT_EXIT_SHUTDOWN, 0);
             G_RegBeginBatch(HKEY_LOCAL_MACHINE);
         },
         false},
        {"inside another run of changes",
         [] {
             G_RegBeginBatch(HKEY_LOCAL_MACHINE);
             G_RegWriteVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, "half_done", REG_SZ, "x", 2);
         },
         true},
    };
    float fVolume = 0.125f;
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        fVolume += 0.125f;
        std::filesystem::remove(m_Dir.File("bin/args"));
        std::filesystem::remove(m_Dir.File("bin/store"));
        const std::string sBefore = vxtest::ReadFileBytes(sStore);
        const std::string sErr = m_Dir.File("stderr.txt");
        pid_t pid = fork();
        if (pid == 0) {
            const int nFd = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(nFd, 2);
            if (G_RegisterVariables() != 1) _exit(5);
            G_ResetUserSettings();
            g_fAudioMusicVolume = fVolume;
            g_bInitGeneral = true;
            row.fnBefore();
            CrashChildWith(SIGSEGV);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        ASSERT_FALSE(WaitForFile(m_Dir.File("bin/args")).empty());
        const std::string sSaid = vxtest::ReadFileBytes(sErr);
        float fRead = -1.0f;
        uint32_t nType = 0, nSize = sizeof(fRead);
        G_RegReadVal(HKEY_LOCAL_MACHINE, SHELL_USER_KEY, "audio_musicvolume", &nType, &fRead, &nSize);
        if (row.bSaved) {
            EXPECT_EQ(fRead, fVolume);
            EXPECT_EQ(sSaid, "");
            EXPECT_EQ(vxtest::ReadFileBytes(m_Dir.File("bin/store")), vxtest::ReadFileBytes(sStore));
            EXPECT_EQ(vxtest::ReadFileBytes(sStore).find("half_done"), std::string::npos);
        } else {
            EXPECT_NE(fRead, fVolume);
            EXPECT_EQ(vxtest::ReadFileBytes(sStore), sBefore);
            EXPECT_NE(sSaid.find("The settings of this session could not be saved; the previous ones are kept."),
                      std::string::npos)
                << sSaid;
        }
    }
    munmap(pUnreadable, nPage);
}

// The dump step of exceptions and fatal start-up steps: a dump that cannot be written (or a data folder
// that cannot be made) is said on standard error, the report goes without a dump, and a dump of an earlier
// crash is set aside, never attached as this one's.
TEST_F(CrashTest, AFailedDumpIsSaidAndNoEarlierDumpIsAttached) {
    struct Row {
        const char* szName;
        bool bFolderIsAFile;  // else the dump's temporary name is taken, as on a full disk
        std::string sSaid;
    };
    const Row aRows[] = {
        {"the dump cannot be written", false, "Cannot write the crash dump \"" + UserFolder() + "/dump.dmp\""},
        {"the data folder cannot be made", true, "The program's data folder cannot be made"},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        std::filesystem::remove_all(m_Dir.File("data"));
        if (row.bFolderIsAFile) {
            ASSERT_TRUE(vxtest::WriteFileBytes(m_Dir.File("data"), "a file"));
        } else {
            PlantDump(100);
            std::filesystem::create_directories(UserFolder() + "/dump.dmp." + std::to_string(getpid()) + "-0.tmp");
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(G_WriteCrashDump(nullptr), 1);
        const std::string sSaid = testing::internal::GetCapturedStderr();
        EXPECT_NE(sSaid.find(row.sSaid), std::string::npos) << sSaid;
        const std::string sReport = BuildReport("Boom.");
        EXPECT_NE(sReport.find("#### DUMP ####\r\n\r\n[No dump attached]\r\n\r\n"), std::string::npos);
        if (!row.bFolderIsAFile) {
            EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/dump.dmp"));
            EXPECT_EQ(vxtest::ReadFileBytes(UserFolder() + "/" + SHELL_OLD_DUMP), m_sDump);
        }
    }
    // The next crash whose dump is written attaches it again.
    std::filesystem::remove_all(m_Dir.File("data"));
    EXPECT_EQ(G_WriteCrashDump(nullptr), 1);
    EXPECT_EQ(BuildReport("Boom.").find("[No dump attached]"), std::string::npos);
}

// Temporary files that killed crash paths and saves left in the per-user folder go at the next start, once
// their process is gone; those of running processes and every other file stay.
TEST_F(SignalCrashTest, TheNextStartRemovesTemporaryFilesOfDeadProcesses) {
    pid_t nDead = fork();
    if (nDead == 0) _exit(0);
    ASSERT_EQ(waitpid(nDead, nullptr, 0), nDead);
    const std::string sDead = std::to_string(nDead);
    const std::string sLive = std::to_string(getpid());
    std::filesystem::create_directories(UserFolder());
    struct Row {
        std::string sName;
        bool bGone;
    };
    const Row aRows[] = {
        {"dump.dmp." + sDead + "-0.tmp", true},
        {"bug.log.pending." + sDead + "-0.tmp", true},
        {"console.log." + sDead + "-0.tmp", true},
        {"bug.log." + sDead + "-0.tmp", true},
        {"dump.dmp." + sLive + "-0.tmp", false},
        {"console.log." + sLive + "-0.tmp", false},
        {"dump.dmp", false},
        {"bug.log.pending", false},
        {std::string(SHELL_OLD_DUMP), false},
        {"notes." + sDead + "-0.tmp", false},
    };
    for (const Row& row : aRows) ASSERT_TRUE(vxtest::WriteFileBytes(UserFolder() + "/" + row.sName, "x"));
    G_PrepareSignalCrashPath();
    for (const Row& row : aRows) EXPECT_EQ(std::filesystem::exists(UserFolder() + "/" + row.sName), !row.bGone) << row.sName;
}

// The bug-report mode given a link to the crash path's report removes the report's own name in the
// per-user folder, never the link the person gave, nor the file a hard link keeps.
TEST_F(CrashTest, TheBugReportModeThroughALinkKeepsTheGivenName) {
    std::filesystem::create_directories(UserFolder());
    char aReport[4096];
    const std::string sReport(aReport, G_ComposeBugReport(aReport, sizeof(aReport), "Stored error.", "log\r\n", nullptr));
    const std::string sPending = UserFolder() + "/" + SHELL_PENDING_REPORT;
    const std::string sLink = m_Dir.File("my link");
    struct Row {
        const char* szName;
        std::function<void()> fnLink;
        bool bLinkReadable;  // the given name still reads as the report afterwards
    };
    const Row aRows[] = {
        {"a symbolic link", [&] { std::filesystem::create_symlink(sPending, sLink); }, false},
        {"a hard link", [&] { std::filesystem::create_hard_link(sPending, sLink); }, true},
    };
    G_SetBugDialogHook(PressButton);
    s_nHookButton = 1222;
    s_sHookComments.clear();
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.szName);
        std::filesystem::remove(sLink);
        ASSERT_TRUE(vxtest::WriteFileBytes(sPending, sReport));
        row.fnLink();
        s_sHookError.clear();
        EXPECT_EQ(G_RunBugReport(sLink.c_str()), 0);
        EXPECT_EQ(s_sHookError, "Stored error.");
        EXPECT_FALSE(std::filesystem::exists(sPending));
        EXPECT_TRUE(std::filesystem::is_symlink(sLink) || std::filesystem::exists(sLink));
        if (row.bLinkReadable) {
            EXPECT_EQ(vxtest::ReadFileBytes(sLink), sReport);
        }
    }
    G_SetBugDialogHook(nullptr);
}

// The bug-report mode reads only a regular file: a pipe, a device or a folder is refused at once, without
// waiting for a writer or showing anything; a memory file handed over is read as any report.
TEST_F(CrashTest, TheBugReportModeRefusesWhatIsNoRegularFileWithoutWaiting) {
    const std::string sFifo = m_Dir.File("fifo");
    ASSERT_EQ(mkfifo(sFifo.c_str(), 0600), 0);
    std::filesystem::create_directories(m_Dir.File("folder"));
    for (const std::string& sPath : {sFifo, std::string("/dev/zero"), m_Dir.File("folder")}) {
        SCOPED_TRACE(sPath);
        const std::string sErr = m_Dir.File("stderr.txt");
        // In a child, so that a mode that waits can be ended; nothing may be shown there.
        pid_t pid = fork();
        if (pid == 0) {
            const int nFd = open(sErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(nFd, 2);
            G_SetBugDialogHook([](PLAT_HWND) { _exit(7); });
            G_RunBugReport(sPath.c_str());
            _exit(0);
        }
        int nStatus = 0;
        if (!WaitOrKill(pid, &nStatus)) {
            ADD_FAILURE() << "the bug-report mode waited";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        const std::string sSaid = vxtest::ReadFileBytes(sErr);
        EXPECT_NE(sSaid.find("\"" + sPath + "\" is not a regular file"), std::string::npos) << sSaid;
    }
    EXPECT_TRUE(std::filesystem::exists(sFifo));

    char aReport[4096];
    const size_t nReport = G_ComposeBugReport(aReport, sizeof(aReport), "Stored error.", "log\r\n", nullptr);
    const int nMemory = memfd_create("report", 0);
    ASSERT_GE(nMemory, 0);
    ASSERT_EQ(write(nMemory, aReport, nReport), static_cast<ssize_t>(nReport));
    G_SetBugDialogHook(PressButton);
    s_nHookButton = 1222;
    s_sHookComments.clear();
    s_sHookError.clear();
    EXPECT_EQ(G_RunBugReport(("/dev/fd/" + std::to_string(nMemory)).c_str()), 0);
    G_SetBugDialogHook(nullptr);
    close(nMemory);
    EXPECT_EQ(s_sHookError, "Stored error.");
}
