// Crash dump, bug report and its sending.
#include "game/shell/shell_crash.h"

extern "C" {
#include <b64/cencode.h>
}

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/vxc_console.h"
#include "core/vxc_file.h"
#include "core/vxc_log.h"
#include "core/vxc_registry.h"
#include "game/shell/shell_settings.h"
#include "game/shell/shell_subsystems.h"
#include "platform/plat_crash.h"
#include "platform/plat_file.h"
#include "platform/plat_process.h"

#ifndef SHELL_WEB_HOST
#define SHELL_WEB_HOST "www.tessivar.invalid"
#endif

BUG_DIALOG_TYPE* g_pBugDialogRecord = nullptr;

namespace {

const char* const kAppFolder = "Tessivar";
const char* const kAppSubFolder = "somnara_demo";
const char* const kDumpFile = "dump.dmp";
// The last dump step failed: the report built next goes without a dump.
bool s_bDumpFailed = false;
const char* const kBugLog = "bug.log";
const char* const kSubmitter = "crash_post";
constexpr int kReadBlock = 1024;
constexpr uint64_t kBase64GroupsPerLine = 18;  // 72 characters

// The per-user folder, made when bMake and missing; empty when it cannot be found (or made).
std::string UserFolder(bool bMake) {
    char szPath[1024] = {};
    if (G_GetAppDataDir(szPath, sizeof(szPath)) != VXC_RESULT_OK) return "";
    std::string sFolder = std::string(szPath) + "\\" + kAppFolder + "\\" + kAppSubFolder;
    if (!bMake) return sFolder;
    bool bExists = false;
    // An existing folder is returned as it is; making is tried only when the query fails or finds
    // nothing.
    if (G_QueryFile(sFolder.c_str(), &bExists, nullptr) == VXC_RESULT_OK && bExists) return sFolder;
    if (G_MakeAppDataDir(kAppFolder, kAppSubFolder) != VXC_RESULT_OK) return "";
    // The folder is queried again after making it, so a make that reports success but leaves no
    // folder still gives empty.
    bExists = false;
    return G_QueryFile(sFolder.c_str(), &bExists, nullptr) == VXC_RESULT_OK && bExists ? sFolder : "";
}

std::string ReadSetting(const char* szName, const std::string& sDefault) {
    char szValue[1024] = {};
    uint32_t nType = 0;
    // The size passed is one byte short of the buffer, which leaves room for the terminator forced
    // below on a value stored without one.
    uint32_t nSize = sizeof(szValue) - 1;
    // A failed read, a value that is not a string, or an empty string all give the built-in
    // default.
    if (G_RegReadVal(HKEY_LOCAL_MACHINE, SHELL_PROGRAM_KEY, szName, &nType, szValue, &nSize) != VXC_RESULT_OK ||
        nType != REG_SZ)
        return sDefault;
    szValue[sizeof(szValue) - 1] = '\0';
    return szValue[0] ? std::string(szValue) : sDefault;
}

}  // namespace

std::string G_GetBugReportUrl() {
    return ReadSetting("bug_report_url", std::string("https://") + SHELL_WEB_HOST + "/som/crashpost.html");
}

std::string G_GetWebsiteUrl() { return ReadSetting("website_url", std::string("https://") + SHELL_WEB_HOST + "/"); }

// Sets the flag first, so that every early return leaves the next report without a dump; only a
// dump that was written clears it. Every path returns 1.
int G_WriteCrashDump(EXCEPTION_POINTERS_TYPE* pPointers) {
    s_bDumpFailed = true;
    const std::string sFolder = UserFolder(true);
    if (sFolder.empty()) {
        fprintf(stderr, "The program's data folder cannot be made: this crash has no dump.\n");
        return 1;
    }
    const std::string sDump = sFolder + "\\" + kDumpFile;
    // A result of 1 means the dump was written.
    if (G_CreateDump(pPointers, sDump.c_str()) == 1) {
        s_bDumpFailed = false;
        return 1;
    }
    // A dump that could not be written (a full disk) leaves the previous one, which is no dump of this
    // crash: it goes aside, so that "dump.dmp" never belongs to an earlier crash than the report.
    const std::string sShown = G_PlatToPosixPath(sDump.c_str());
    fprintf(stderr, "Cannot write the crash dump \"%s\": the report goes without one.\n", sShown.c_str());
    // The rename works on POSIX paths. A rename that fails, for example because no earlier dump
    // exists, is ignored.
    rename(sShown.c_str(), G_PlatToPosixPath((sFolder + "\\" + SHELL_OLD_DUMP).c_str()).c_str());
    return 1;
}

void G_FreeBugText(char* szText) { delete[] szText; }

char* G_ReadDumpAsBase64() {
    const std::string sFolder = UserFolder(false);
    if (sFolder.empty()) return nullptr;
    const std::string sPath = sFolder + "\\" + kDumpFile;
    bool bExists = false;
    FILE_INFO_TYPE info = {};
    if (G_QueryFile(sPath.c_str(), &bExists, &info) != VXC_RESULT_OK || !bExists) return nullptr;
    // Dumps above the limit are not attached at all; they are never cut short.
    if (info.nSize > SHELL_DUMP_ATTACH_MAX) return nullptr;
    // Worked example at the limit of 393216 bytes: 131072 groups give 524288 characters, plus
    // 393216/3/18 = 7281 line feeds, plus 2 bytes for the closing line feed and the terminator,
    // which totals 531571.
    const uint64_t nGroups = (info.nSize + 2) / 3;
    const uint64_t nCapacity = nGroups * 4 + info.nSize / 3 / kBase64GroupsPerLine + 2;
    char* szOut = new (std::nothrow) char[nCapacity];
    if (!szOut) return nullptr;
    CFile file;
    if (!file.Open(sPath.c_str(), "rb")) {
        delete[] szOut;
        return nullptr;
    }
    base64_encodestate state;
    base64_init_encodestate(&state);
    uint64_t nOut = 0;
    uint64_t nIn = 0;
    char aBlock[kReadBlock];
    // The file may have grown since it was measured: never read more than the buffer was sized for.
    while (nIn < info.nSize) {
        // Each read asks for at most the bytes still owed to the measured size, so the output
        // never outgrows nCapacity.
        const uint64_t nWant = info.nSize - nIn < kReadBlock ? info.nSize - nIn : kReadBlock;
        const uint64_t nRead = file.Read(aBlock, 1, nWant);
        // A read of zero bytes, at the end of the file or on an error, stops the loop. What was
        // encoded so far is then closed and returned.
        if (nRead == 0) break;
        nIn += nRead;
        // The encoder keeps the one or two bytes of an unfinished group in state between blocks,
        // so block boundaries need not fall on multiples of 3.
        nOut += static_cast<uint64_t>(base64_encode_block(aBlock, static_cast<int>(nRead), szOut + nOut, &state));
    }
    nOut += static_cast<uint64_t>(base64_encode_blockend(szOut + nOut, &state));
    szOut[nOut] = '\0';
    file.Close();
    return szOut;
}

size_t G_ComposeBugReport(char* szOut, size_t nSize, const char* szError, const char* szLog, const char* szBase64) {
    // Without a buffer nothing can be written, so the result is 0.
    if (!szOut || nSize == 0) return 0;
    szOut[0] = '\0';
    const char* const aParts[] = {SHELL_CRASH_VERSION,
                                  "\r\n\r\nError: ",
                                  szError ? szError : "",
                                  "\r\n\r\nSystem Info:",
                                  "...\r\n",
                                  "\r\n\r\n",
                                  "#### LOG ####\r\n\r\n",
                                  szLog && szLog[0] ? szLog : "[No log attached]",
                                  "\r\n\r\n",
                                  "#### USER ####\r\n\r\n",
                                  SHELL_COMMENTS_MARKER,
                                  "\r\n\r\n",
                                  "#### DUMP ####\r\n\r\n",
                                  szBase64 ? szBase64 : "[No dump attached]",
                                  "\r\n\r\n"};
    size_t nLength = 0;
    // Each part is appended after the previous ones. The length returned is the one the last
    // append reports.
    for (const char* szPart : aParts) nLength = G_PlatCrashAppend(szOut, nSize, szPart);
    return nLength;
}

char* G_BuildBugReport(const char* szError) {
    char* szReport = new (std::nothrow) char[SHELL_REPORT_SIZE];
    if (!szReport) return nullptr;
    // The log is attached only when both the console and its log exist; otherwise the report says
    // none is attached.
    const char* szLog = g_pConsole && g_pConsole->GetLog() ? g_pConsole->GetLog()->GetTextCStr() : nullptr;
    // The failure of the dump step is this report's: the next crash starts afresh.
    char* szDump = s_bDumpFailed ? nullptr : G_ReadDumpAsBase64();
    s_bDumpFailed = false;
    // The composed length is not needed here, because the report is terminated inside its
    // SHELL_REPORT_SIZE buffer.
    G_ComposeBugReport(szReport, SHELL_REPORT_SIZE, szError, szLog, szDump);
    // When the dump was skipped or unreadable, szDump is null, and delete[] of null does nothing.
    G_FreeBugText(szDump);
    return szReport;
}

bool G_InsertBugComments(char* szReport, const char* szComments) {
    if (!szReport || !szComments) return false;
    const size_t nComments = strlen(szComments);
    const size_t nReport = strlen(szReport);
    // Worked example: a report of 1048000 characters and comments of 574 reach 1048574, which is
    // not below the limit, so the report is refused and kept unchanged.
    if (nComments == 0 || nReport + nComments >= static_cast<size_t>(SHELL_REPORT_COMMENT_LIMIT)) return false;
    // Every marker is replaced; the result must still fit the buffer.
    const std::string sMarker = SHELL_COMMENTS_MARKER;
    std::string sText = szReport;
    bool bReplaced = false;
    for (size_t nPos = sText.find(sMarker); nPos != std::string::npos; nPos = sText.find(sMarker, nPos)) {
        sText.replace(nPos, sMarker.size(), szComments);
        // The search resumes after the inserted comments, so a marker inside the comments
        // themselves is not replaced again.
        nPos += nComments;
        bReplaced = true;
    }
    // A size below SHELL_REPORT_SIZE lets the text and its terminator fit the caller's buffer.
    if (!bReplaced || sText.size() >= static_cast<size_t>(SHELL_REPORT_SIZE)) return false;
    memcpy(szReport, sText.c_str(), sText.size() + 1);
    return true;
}

namespace {

// The reason is stored only when the caller asked for one. Returning false lets failures be
// written as return Fail(...).
bool Fail(std::string* pReason, const std::string& sReason) {
    if (pReason) *pReason = sReason;
    return false;
}

// errno 0 means no call set a cause, so a neutral text stands in.
std::string Reason(int nErr) { return nErr ? strerror(nErr) : "unknown reason"; }

}  // namespace

bool G_SendBugReport(PLAT_HWND, std::string* pReason) {
    if (pReason) pReason->clear();
    if (!g_pBugDialogRecord || !g_pBugDialogRecord->szReport) return Fail(pReason, "There is no bug report to send.");
    // errno is cleared so that the reason shown reflects only the failure of the folder step.
    errno = 0;
    const std::string sFolder = UserFolder(true);
    if (sFolder.empty())
        return Fail(pReason, "The bug report cannot be saved: the program's data folder cannot be made (" + Reason(errno) + ").");
    const std::string sLog = sFolder + "\\" + kBugLog;
    const std::string sShownLog = G_PlatToPosixPath(sLog.c_str());
    // Replaced whole or not at all: a report that cannot be saved is not sent (the submitter would read the
    // previous one).
    const char* szReport = g_pBugDialogRecord->szReport;
    errno = 0;
    // The write is atomic: the old "bug.log" stays whole if it fails.
    if (G_PlatWriteFileAtomic(sLog.c_str(), szReport, strlen(szReport)) != VXC_RESULT_OK) {
        const std::string sWhy = Reason(errno);
        fprintf(stderr, "Cannot save \"%s\" (%s); the previous file is kept.\n", sShownLog.c_str(), sWhy.c_str());
        return Fail(pReason, "The bug report cannot be saved as \"" + sShownLog + "\" (" + sWhy + "), so it was not sent.");
    }

    const std::string sNotSent = "The bug report was saved as \"" + sShownLog + "\" but not sent: ";
    char szModule[1024] = {};
    if (G_GetModuleFile(szModule, sizeof(szModule)) != VXC_RESULT_OK)
        return Fail(pReason, sNotSent + "the program's own file cannot be found.");
    const std::string sModule = szModule;
    const size_t nSlash = sModule.find_last_of('\\');
    if (nSlash == std::string::npos) return Fail(pReason, sNotSent + "the program's own file cannot be found.");
    // The submitter carries the program's own extension.
    const std::string sName = sModule.substr(nSlash + 1);
    const size_t nDot = sName.find_last_of('.');
    // Example: a program file "C:\Games\som.exe" gives "C:\Games\crash_post.exe", while a program
    // name without a dot gives plain "crash_post".
    const std::string sSubmitter =
        sModule.substr(0, nSlash + 1) + kSubmitter + (nDot == std::string::npos ? "" : sName.substr(nDot));
    const std::string sShownSubmitter = G_PlatToPosixPath(sSubmitter.c_str());
    // Without the submitter (an installation without it) the report stays in "bug.log" and nothing is
    // started; that is no failure of the send.
    bool bExists = false;
    // A failed query counts as a missing submitter and also returns true.
    if (G_QueryFile(sSubmitter.c_str(), &bExists, nullptr) != VXC_RESULT_OK || !bExists) return true;
    // All four values travel as one argument joined by commas, so none of them may contain a comma
    // without changing how it splits.
    const std::string sParams =
        G_GetBugReportUrl() + "," + SHELL_SUBMIT_NAME + "," + SHELL_SUBMIT_EMAIL + "," + sLog;
    if (!G_PlatStartDetached(sSubmitter.c_str(), sParams.c_str()))
        return Fail(pReason, sNotSent + "the submitter \"" + sShownSubmitter + "\" cannot be started.");
    return true;
}
