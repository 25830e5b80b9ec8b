// The crash path after a fatal signal, and the program's bug-report mode that shows the dialog for it.
//
// After the signal the faulted process touches nothing that may be locked by the code it interrupted: the
// paths, the program's arguments and every buffer were made at start-up, the files are written with
// system calls, and the dialog comes from a fresh process (this program again, in its bug-report mode).
extern "C" {
#include <b64/cencode.h>
}

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/vxc_file.h"
#include "core/vxc_init.h"
#include "game/shell/shell_crash.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_startup.h"
#include "platform/plat_crash.h"
#include "platform/plat_file.h"

namespace {

constexpr size_t kPathSize = 4096;
// The dump writer gets this long; the whole path must end well within ten seconds.
constexpr uint32_t kDumpWaitMs = 5000;
// The base64 text of the largest dump that is attached (see G_ReadDumpAsBase64), with its terminator.
constexpr size_t kBase64Size = 531571 + 16;
constexpr size_t kErrorSize = 1024;

// Made by G_PrepareSignalCrashPath.
struct CRASH_PATHS_TYPE {
    char szFolders[kPathSize];  // the per-user folder's path
    char szDump[kPathSize];
    char szConsoleLog[kPathSize];
    char szReport[kPathSize];
    char szProgram[kPathSize];
    char szSwitch[16];
    char* aArgs[4];
};
CRASH_PATHS_TYPE s_Paths;
std::string s_sProgramOverride;
std::atomic<bool> s_bPrepared{false};

// The buffers, untouched until a crash.
char s_aReport[SHELL_REPORT_SIZE];
char s_aLog[SHELL_REPORT_SIZE];
char s_aDump[SHELL_DUMP_ATTACH_MAX];
char s_aBase64[kBase64Size];
char s_szError[kErrorSize];

bool CopyPath(char* szOut, const std::string& s) {
    if (s.empty() || s.size() >= kPathSize) return false;
    memcpy(szOut, s.c_str(), s.size() + 1);
    return true;
}

// Makes every missing folder of the path, one component at a time.
bool MakeFolders(const char* szPath) {
    char szPart[kPathSize] = {};
    size_t n = 0;
    for (const char* p = szPath; *p && n + 1 < sizeof(szPart); ++p) {
        if (*p == '/' && n > 0 && !G_PlatCrashMakeDir(szPart)) return false;
        szPart[n++] = *p;
        szPart[n] = '\0';
    }
    return G_PlatCrashMakeDir(szPart);
}

// The error text: the stored one of a fatal step, otherwise the text of an uncaught exception.
const char* ErrorText() {
    const char* szStored = G_GetGlobalExceptionCode() != 0 ? G_GetGlobalExceptionString() : nullptr;
    if (!szStored) return SHELL_CRASH_UNCAUGHT;
    const size_t n = G_PlatCrashCopyMemory(szStored, s_szError, kErrorSize - 1);
    s_szError[n] = '\0';
    return s_szError[0] ? s_szError : SHELL_CRASH_UNCAUGHT;
}

// The console's log text, copied without trusting its memory; null when there is none.
const char* LogText() {
    const CLog* pLog = G_ShellLog();
    if (!pLog) return nullptr;
    const int nLength = pLog->GetTextLength();
    if (nLength <= 0) return nullptr;
    const size_t nWant = static_cast<size_t>(nLength) < sizeof(s_aLog) ? static_cast<size_t>(nLength) : sizeof(s_aLog) - 1;
    const size_t n = G_PlatCrashCopyMemory(pLog->GetTextCStr(), s_aLog, nWant);
    s_aLog[n] = '\0';
    return n > 0 ? s_aLog : nullptr;
}

// "dump.dmp" as base64 text, as G_ReadDumpAsBase64 gives it; null when missing or too large.
const char* DumpBase64() {
    bool bLonger = false;
    const long nRead = G_PlatCrashReadFile(s_Paths.szDump, s_aDump, sizeof(s_aDump), &bLonger);
    if (nRead < 0 || bLonger) return nullptr;
    base64_encodestate state;
    base64_init_encodestate(&state);
    int nOut = base64_encode_block(s_aDump, static_cast<int>(nRead), s_aBase64, &state);
    nOut += base64_encode_blockend(s_aBase64 + nOut, &state);
    s_aBase64[nOut] = '\0';
    return s_aBase64;
}

}  // namespace

void G_SetBugReportProgram(const char* szPath) { s_sProgramOverride = szPath ? szPath : ""; }

void G_PrepareSignalCrashPath() {
    s_bPrepared.store(false);
    char szData[1024] = {};
    char szModule[1024] = {};
    if (G_GetAppDataDir(szData, sizeof(szData)) != VXC_RESULT_OK || G_GetModuleFile(szModule, sizeof(szModule)) != VXC_RESULT_OK)
        return;
    const std::string sFolder = G_PlatToPosixPath((std::string(szData) + "\\Tessivar\\somnara_demo").c_str());
    CRASH_PATHS_TYPE& p = s_Paths;
    if (!CopyPath(p.szFolders, sFolder) || !CopyPath(p.szDump, sFolder + "/dump.dmp") ||
        !CopyPath(p.szConsoleLog, sFolder + "/console.log") || !CopyPath(p.szReport, sFolder + "/" + SHELL_PENDING_REPORT) ||
        !CopyPath(p.szProgram, G_PlatToPosixPath(s_sProgramOverride.empty() ? szModule : s_sProgramOverride.c_str())))
        return;
    snprintf(p.szSwitch, sizeof(p.szSwitch), "%s", SHELL_BUG_REPORT_SWITCH);
    p.aArgs[0] = p.szProgram;
    p.aArgs[1] = p.szSwitch;
    p.aArgs[2] = p.szReport;
    p.aArgs[3] = nullptr;
    s_bPrepared.store(true);
}

int G_RunSignalCrashPath(PLAT_EXCEPTION_POINTERS_TYPE* pPointers) {
    if (!s_bPrepared.load()) return PLAT_EXCEPTION_CONTINUE_SEARCH;
    const CRASH_PATHS_TYPE& p = s_Paths;
    const bool bFolder = MakeFolders(p.szFolders);
    if (bFolder) G_PlatWriteMiniDump(pPointers, p.szDump, kDumpWaitMs);
    const char* szLog = LogText();
    // The log as the shut-down would have saved it.
    if (bFolder && g_bInitGeneral && szLog) G_PlatCrashSaveFile(p.szConsoleLog, szLog, strlen(szLog));
    const char* szError = ErrorText();
    const size_t nReport = G_ComposeBugReport(s_aReport, sizeof(s_aReport), szError, szLog, bFolder ? DumpBase64() : nullptr);
    const bool bStarted = bFolder && G_PlatCrashSaveFile(p.szReport, s_aReport, nReport) &&
                          G_PlatCrashStart(p.szProgram, p.aArgs);
    if (!bStarted) {
        // No dialog can come: the error goes where the person who started the program can see it.
        G_PlatCrashSay(szError);
        G_PlatCrashSay("\n");
    }
    G_PlatCrashEnd(0);
}

int G_RunBugReport(const char* szReportPath) {
    VXC_INIT_TYPE init = {};
    const bool bCore = !G_VXCIsInit() && G_VXCInit(&init);  // shut down again only when started here
    char* szReport = new (std::nothrow) char[SHELL_REPORT_SIZE];
    CFile file;
    if (!szReport || !szReportPath || !file.Open(szReportPath, "rb")) {
        fprintf(stderr, "Cannot read the bug report \"%s\".\n", szReportPath ? szReportPath : "");
        delete[] szReport;
        if (bCore) G_VXCShutdown();
        return 0;
    }
    const uint64_t nRead = file.Read(szReport, 1, SHELL_REPORT_SIZE - 1);
    file.Close();
    szReport[nRead] = '\0';
    // The error text stands between "Error: " and the system information.
    std::string sError = SHELL_CRASH_UNCAUGHT;
    const std::string sHead = std::string(SHELL_CRASH_VERSION) + "\r\n\r\nError: ";
    if (strncmp(szReport, sHead.c_str(), sHead.size()) == 0) {
        const char* szStart = szReport + sHead.size();
        if (const char* szEnd = strstr(szStart, "\r\n\r\nSystem Info:")) sError.assign(szStart, static_cast<size_t>(szEnd - szStart));
    }
    BUG_DIALOG_TYPE record = {szReport, sError.c_str(), SHELL_CRASH_VERSION};
    if (G_ShowBugDialog(&record) < 0) fprintf(stderr, "%s\n", sError.c_str());
    G_PlatDiscardFile(szReportPath);
    delete[] szReport;
    if (bCore) G_VXCShutdown();
    return 0;
}
