// The crash path after a fatal signal, and the program's bug-report mode that shows the dialog for it.
//
// After the signal the faulted process touches nothing that may be locked by the code it interrupted: the
// paths, the program's arguments and every buffer were made at start-up, the files are written with
// system calls, and the dialog comes from a fresh process (this program again, in its bug-report mode).
extern "C" {
#include <b64/cencode.h>
}

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_init.h"
#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "core/vxc_string.h"
#include "game/shell/shell_crash.h"
#include "game/shell/shell_log.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_startup.h"
#include "platform/plat_crash.h"
#include "platform/plat_file.h"
#include "platform/plat_registry.h"
#include "platform/plat_saves.h"

namespace {

constexpr size_t kPathSize = 4096;
// The dump writer gets this long, and so does the copy of the process that saves the settings: enough on
// a machine busy with other work.
constexpr uint32_t kDumpWaitMs = 5000;
constexpr uint32_t kSettingsWaitMs = 5000;
// Another way out of the program that is saving the session on another thread gets this long to end.
constexpr uint32_t kOtherSavesWaitMs = 5000;
// The base64 text of the largest dump that is attached (see G_ReadDumpAsBase64), with its terminator.
constexpr size_t kBase64Size = 531571 + 16;
constexpr size_t kErrorSize = 1024;
// Where a report handed over in memory is read by the started program.
const char* const kHandedReport = "/dev/fd/3";

// Made by G_PrepareSignalCrashPath.
struct CRASH_PATHS_TYPE {
    char szFolders[kPathSize];  // the per-user folder's path
    char szDump[kPathSize];
    char szOldDump[kPathSize];  // where a dump of an earlier crash goes when this crash's cannot be written
    char szConsoleLog[kPathSize];
    char szReport[kPathSize];
    char szProgram[kPathSize];
    // The settings store's temporary file and lock file (the store saves through "<file>.tmp" under the
    // lock of "<file>.lock"); empty when the store's place is unknown.
    char szSettingsTemp[kPathSize];
    char szSettingsLock[kPathSize];
    char szSwitch[16];
    char szHanded[32];
    char* aArgs[4];        // the report in the per-user folder
    char* aHandedArgs[4];  // the report in a memory file handed over as descriptor 3
};
CRASH_PATHS_TYPE s_Paths;
std::string s_sProgramOverride;
std::atomic<bool> s_bPrepared{false};
// The memory file a report goes to when the per-user folder cannot take it (-1: none could be made).
int s_nMemoryReport = -1;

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

// Bytes of an object copied without trusting its memory, read through the class's own accessors.
template <class T>
struct SAFE_COPY_TYPE {
    alignas(T) unsigned char aBytes[sizeof(T)];
    bool Read(const void* p) { return G_PlatCrashCopyMemory(p, aBytes, sizeof(aBytes)) == sizeof(aBytes); }
    T* Get() { return std::launder(reinterpret_cast<T*>(aBytes)); }
};

// The console's log text; null when there is none.
const char* LogText() {
    const size_t n = G_SnapshotConsoleLog(g_pConsole, s_aLog, sizeof(s_aLog));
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

// The copy of the faulted process that saves the settings: nothing of it reaches the faulted process, and
// its end (however it ends) changes nothing there. The store is written whole through a rename, so a copy
// that is killed leaves the previous file. It ends with 1 when the settings were not saved.
void SaveSettingsInCopy(void*) {
    // The console stays out of it: its lines would reach no one (the log file is the faulted process's, its
    // window is on the faulted process's connection), and a damaged console would fault the copy. The
    // store's notices (a save that fails) go to standard error instead.
    g_pConsole = nullptr;
    G_RegSetNoticeLog(nullptr);
    // The copy was made inside a run of changes, which nothing here ends: a save now would only join it and
    // save nothing. The run's unsaved changes go, as a crash drops them, and the settings are saved over the
    // stored file by a run of their own.
    const bool bRestarted = G_PlatRegRestartBatch(HKEY_LOCAL_MACHINE);
    bool bSaved = false;
    G_SaveSettingsAtShutdown(&bSaved);
    if (bRestarted) bSaved = G_RegEndBatch(HKEY_LOCAL_MACHINE) == VXC_RESULT_OK && bSaved;
    G_PlatCrashEnd(bSaved ? 0 : 1);
}

}  // namespace

bool G_SaveSettingsInCopy(uint32_t nWaitMs) {
    const int nSaved = G_PlatCrashRunBounded(SaveSettingsInCopy, nullptr, nWaitMs);
    // A copy killed (or faulted) inside the store's save leaves its temporary file; the store itself stays
    // whole. The file goes unless another process's save holds the store now.
    if (nSaved != PLAT_CRASH_RUN_DONE && s_Paths.szSettingsTemp[0])
        G_PlatCrashRemoveUnlocked(s_Paths.szSettingsTemp, s_Paths.szSettingsLock);
    if (nSaved == PLAT_CRASH_RUN_TIMEOUT)
        G_PlatCrashSay("The settings of this session could not be saved in time; the previous ones are kept.\n");
    else if (nSaved != PLAT_CRASH_RUN_DONE)
        G_PlatCrashSay("The settings of this session could not be saved; the previous ones are kept.\n");
    return nSaved == PLAT_CRASH_RUN_DONE;
}

size_t G_SnapshotConsoleLog(const CConsole* pConsole, char* szOut, size_t nSize) {
    if (!szOut || nSize == 0) return 0;
    szOut[0] = '\0';
    // Every step of console -> log -> text -> characters is read through a safe copy: with a damaged heap
    // any of them may point anywhere.
    SAFE_COPY_TYPE<CConsole> console;
    if (!pConsole || !console.Read(pConsole)) return 0;
    SAFE_COPY_TYPE<CLog> log;
    const CLog* pLog = console.Get()->GetLog();
    if (!pLog || !log.Read(pLog)) return 0;
    SAFE_COPY_TYPE<CString> text;
    const CString* pText = log.Get()->GetText();
    if (!pText || !text.Read(pText)) return 0;
    const int nLength = text.Get()->GetLength();
    if (nLength <= 0 || !text.Get()->IsInit()) return 0;
    const size_t nWant = static_cast<size_t>(nLength) < nSize ? static_cast<size_t>(nLength) : nSize - 1;
    const size_t n = G_PlatCrashCopyMemory(text.Get()->CStr(), szOut, nWant);
    szOut[n] = '\0';
    // A text with a terminator inside ends there, as the report's text would.
    return strnlen(szOut, n);
}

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
        !CopyPath(p.szOldDump, sFolder + "/" + SHELL_OLD_DUMP) ||
        !CopyPath(p.szConsoleLog, sFolder + "/console.log") || !CopyPath(p.szReport, sFolder + "/" + SHELL_PENDING_REPORT) ||
        !CopyPath(p.szProgram, G_PlatToPosixPath(s_sProgramOverride.empty() ? szModule : s_sProgramOverride.c_str())))
        return;
    const std::string sStore = G_PlatRegStoreFile(HKEY_LOCAL_MACHINE);
    if (sStore.empty() || !CopyPath(p.szSettingsTemp, sStore + ".tmp") || !CopyPath(p.szSettingsLock, sStore + ".lock"))
        p.szSettingsTemp[0] = p.szSettingsLock[0] = '\0';
    snprintf(p.szSwitch, sizeof(p.szSwitch), "%s", SHELL_BUG_REPORT_SWITCH);
    p.aArgs[0] = p.szProgram;
    p.aArgs[1] = p.szSwitch;
    p.aArgs[2] = p.szReport;
    p.aArgs[3] = nullptr;
    snprintf(p.szHanded, sizeof(p.szHanded), "%s", kHandedReport);
    p.aHandedArgs[0] = p.szProgram;
    p.aHandedArgs[1] = p.szSwitch;
    p.aHandedArgs[2] = p.szHanded;
    p.aHandedArgs[3] = nullptr;
    if (s_nMemoryReport < 0) s_nMemoryReport = G_PlatCrashMakeMemoryFile("somnara bug report");
    // What a crash path (or a save) that was killed half-way left behind: temporary files of processes that
    // are gone.
    for (const char* szFile : {p.szDump, p.szConsoleLog, p.szReport}) G_PlatRemoveStaleTempFiles(szFile);
    G_PlatRemoveStaleTempFiles((sFolder + "/bug.log").c_str());
    s_bPrepared.store(true);
}

int G_RunSignalCrashPath(PLAT_EXCEPTION_POINTERS_TYPE* pPointers) {
    if (!s_bPrepared.load()) return PLAT_EXCEPTION_CONTINUE_SEARCH;
    // From here on a stop request ends nothing: the watch stands down and every other way out waits.
    G_PlatBeginCrashPath();
    const CRASH_PATHS_TYPE& p = s_Paths;
    const bool bFolder = MakeFolders(p.szFolders);
    const bool bDump = bFolder && G_PlatWriteMiniDump(pPointers, p.szDump, kDumpWaitMs) == 1;
    if (!bFolder) {
        G_PlatCrashSay("The data folder \"");
        G_PlatCrashSay(p.szFolders);
        G_PlatCrashSay("\" cannot be made: this crash has no dump.\n");
    } else if (!bDump) {
        // A dump that could not be written (a full disk) leaves the previous one, which is no dump of this
        // crash: it goes aside, so that "dump.dmp" never belongs to an earlier crash than the report.
        G_PlatCrashSay("Cannot write the crash dump \"");
        G_PlatCrashSay(p.szDump);
        G_PlatCrashSay("\": the report goes without one.\n");
        rename(p.szDump, p.szOldDump);
    }
    // Saved before the dialog comes, as the shut-down would have saved them, unless another way out of the
    // program saved them already. One that saves on another thread now is waited for; one that the fault cut
    // short on this thread (a fault inside the shut-down's save) ends nothing: its settings are not saved
    // again (the previous ones stay), and the log is saved here.
    const bool bOwnSaves = g_bInitGeneral && G_PlatClaimExitSaves(PLAT_EXIT_CRASH, kOtherSavesWaitMs);
    const bool bSavedBefore = !bOwnSaves && G_PlatExitSavesDone();
    if (bOwnSaves)
        G_SaveSettingsInCopy(kSettingsWaitMs);
    else if (g_bInitGeneral && !bSavedBefore)
        G_PlatCrashSay("The settings of this session could not be saved; the previous ones are kept.\n");
    const char* szLog = LogText();
    // The log as the shut-down would have saved it.
    if (bFolder && g_bInitGeneral && !bSavedBefore && szLog) G_PlatCrashSaveFile(p.szConsoleLog, szLog, strlen(szLog));
    if (bOwnSaves) G_PlatEndExitSaves();
    const char* szError = ErrorText();
    const size_t nReport = G_ComposeBugReport(s_aReport, sizeof(s_aReport), szError, szLog, bDump ? DumpBase64() : nullptr);
    bool bStarted = false;
    if (bFolder && G_PlatCrashSaveFile(p.szReport, s_aReport, nReport)) {
        bStarted = G_PlatCrashStart(p.szProgram, p.aArgs);
    } else if (G_PlatCrashFillMemoryFile(s_nMemoryReport, s_aReport, nReport)) {
        // The per-user folder cannot take the report: the dialog gets it in memory.
        bStarted = G_PlatCrashStart(p.szProgram, p.aHandedArgs, s_nMemoryReport);
    }
    if (!bStarted) {
        // No dialog can come: the error goes where the person who started the program can see it.
        G_PlatCrashSay(szError);
        G_PlatCrashSay("\n");
    }
    // Saves the fault (or a waiting way out) cut short leave no temporary file behind.
    G_PlatRemoveUnfinishedSaves();
    G_PlatCrashEnd(0);
    return PLAT_EXCEPTION_EXECUTE_HANDLER;  // not reached: the process has ended
}

namespace {

// The crash path's own report in the per-user folder (POSIX path); empty when the folder is unknown.
std::string PendingReportPath() {
    char szData[1024] = {};
    if (G_GetAppDataDir(szData, sizeof(szData)) != VXC_RESULT_OK) return "";
    return G_PlatToPosixPath((std::string(szData) + "\\Tessivar\\somnara_demo\\" + SHELL_PENDING_REPORT).c_str());
}

}  // namespace

int G_RunBugReport(const char* szReportPath) {
    VXC_INIT_TYPE init = {};
    const bool bCore = !G_VXCIsInit() && G_VXCInit(&init);  // shut down again only when started here
    const std::string sPath = szReportPath ? G_PlatToPosixPath(szReportPath) : "";
    char* szReport = new (std::nothrow) char[SHELL_REPORT_SIZE];
    // Only a regular file is read (a memory file handed over is one): a pipe or a device would block or
    // never end.
    PLAT_FILE_ID_TYPE file;
    const long nRead = szReport && !sPath.empty() ? G_PlatReadRegularFile(szReportPath, szReport, SHELL_REPORT_SIZE - 1, &file)
                                                  : -1;
    if (nRead < 0) {
        if (nRead == -2)
            fprintf(stderr, "\"%s\" is not a regular file: nothing is shown and it is left as it is.\n", sPath.c_str());
        else
            fprintf(stderr, "Cannot read the bug report \"%s\".\n", sPath.c_str());
        delete[] szReport;
        if (bCore) G_VXCShutdown();
        return 0;
    }
    szReport[nRead] = '\0';
    // Only a report of this program is shown (and could be sent): anything else is refused and kept.
    const std::string sHead = std::string(SHELL_CRASH_VERSION) + "\r\n\r\nError: ";
    if (static_cast<size_t>(nRead) < sHead.size() || memcmp(szReport, sHead.c_str(), sHead.size()) != 0) {
        fprintf(stderr, "\"%s\" is not a bug report of this program: nothing is shown and the file is left as it is.\n",
                sPath.c_str());
        delete[] szReport;
        if (bCore) G_VXCShutdown();
        return 0;
    }
    // The error text stands between "Error: " and the system information.
    std::string sError = SHELL_CRASH_UNCAUGHT;
    const char* szStart = szReport + sHead.size();
    if (const char* szEnd = strstr(szStart, "\r\n\r\nSystem Info:")) sError.assign(szStart, static_cast<size_t>(szEnd - szStart));
    BUG_DIALOG_TYPE record = {szReport, sError.c_str(), SHELL_CRASH_VERSION};
    const bool bShown = G_ShowBugDialog(&record) >= 0;
    if (!bShown) fprintf(stderr, "%s\n", sError.c_str());
    // The crash path's report has served once the person answered the dialog; a report that could not be
    // sent stays for another try. When the file shown is that report, given by its name, through a link or
    // by another name of the same file, only its name in the per-user folder goes, never the name given.
    const std::string sPending = PendingReportPath();
    if (bShown && !G_BugDialogSendFailed() && !sPending.empty() && G_PlatIsNameOfFile(sPending.c_str(), file))
        unlink(sPending.c_str());
    delete[] szReport;
    if (bCore) G_VXCShutdown();
    return 0;
}
