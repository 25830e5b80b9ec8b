// The crash path: the minidump written by the exception filter, the plain-text bug report (version, error,
// console log, a place for the user's comments, the minidump in base64), and sending it - "bug.log" in the
// per-user folder and the submitter program started beside the game, never waited for.
//
// Files: "dump.dmp" and "bug.log" in <application data>\Tessivar\somnara_demo. Report and base64 buffers
// are plain heap buffers (they outlive the core library's shut-down): free them with G_FreeBugText.
#ifndef SHELL_CRASH_H
#define SHELL_CRASH_H

#include <cstdint>
#include <string>

#include "core/vxc_dump.h"
#include "core/vxc_window.h"

class CConsole;

constexpr const char* SHELL_CRASH_VERSION = "1.00.1007 Demo - Win32/x86";
// Bytes of the report buffer (1 MB plus the terminator).
constexpr int SHELL_REPORT_SIZE = 1048577;
// Comments are inserted only while the report stays below this many characters.
constexpr int SHELL_REPORT_COMMENT_LIMIT = 1048574;
// Largest dump that is attached to a report.
constexpr uint64_t SHELL_DUMP_ATTACH_MAX = 393216;
constexpr const char* SHELL_COMMENTS_MARKER = "$(USER_COMMENTS)";
// The submitter's fixed name and e-mail values.
constexpr const char* SHELL_SUBMIT_NAME = "SOM Demo Binary";
constexpr const char* SHELL_SUBMIT_EMAIL = "radaderidevaz";
// The error text of a crash without a text of its own (a fatal signal, an exception of unknown kind).
constexpr const char* SHELL_CRASH_UNCAUGHT = "An uncaught Win32 exception has occured.";
// The program's bug-report mode: "<program> -bugreport <report file>" shows the bug dialog for that report.
constexpr const char* SHELL_BUG_REPORT_SWITCH = "-bugreport";
// The report a crashed run leaves for the bug dialog, in the per-user folder.
constexpr const char* SHELL_PENDING_REPORT = "bug.log.pending";
// Where the dump of an earlier crash goes, in the per-user folder, when a crash's own dump cannot be written.
constexpr const char* SHELL_OLD_DUMP = "dump.dmp.old";

// What the bug dialog shows; the report is writable (the comments go into it). Not owned.
struct BUG_DIALOG_TYPE {
    char* szReport;
    const char* szError;
    const char* szVersion;
};
// The record of the open bug dialog (null while none is open).
extern BUG_DIALOG_TYPE* g_pBugDialogRecord;

// The exception filter's dump step: writes "dump.dmp" (pointers may be null: the calling thread as it
// stands). No dump when the folder cannot be found or made; when the dump cannot be written, a "dump.dmp"
// of an earlier crash is renamed SHELL_OLD_DUMP. Either failure is said on standard error, and the next
// report goes without a dump. Always 1 (run the handler).
int G_WriteCrashDump(EXCEPTION_POINTERS_TYPE* pPointers);
// A new report buffer with the whole report for the error text (null: empty), or null without memory. The
// dump is attached unless the G_WriteCrashDump before it failed.
char* G_BuildBugReport(const char* szError);
// Writes the report's parts into the buffer of nSize bytes (cut to fit): the version, the error (null:
// empty), the log (null or empty: "[No log attached]"), the comments' marker and the dump's base64 text
// (null: "[No dump attached]"). Allocates nothing, so the crash path after a fatal signal uses it too.
// The report's length.
size_t G_ComposeBugReport(char* szOut, size_t nSize, const char* szError, const char* szLog, const char* szBase64);
// A new buffer with the base64 text of "dump.dmp" (72 characters a line, each line ended by a line feed),
// or null: no folder, no file, a file above SHELL_DUMP_ATTACH_MAX bytes, no memory, or a read failure.
char* G_ReadDumpAsBase64();
// Frees a buffer of G_BuildBugReport or G_ReadDumpAsBase64 (null is fine).
void G_FreeBugText(char* szText);
// Puts the comments in place of the marker when there are any and the report stays below
// SHELL_REPORT_COMMENT_LIMIT characters; the report buffer holds SHELL_REPORT_SIZE bytes. True when
// inserted; otherwise the report keeps the marker.
bool G_InsertBugComments(char* szReport, const char* szComments);
// Writes the open record's report to "bug.log" (whole or not at all) and, when the submitter's file exists
// beside the program ("crash_post" plus the program's own extension), starts it with one argument: form
// address, name, e-mail and the path of "bug.log", joined by commas. True when "bug.log" was saved and the
// submitter started or not there; false without g_pBugDialogRecord, when "bug.log" cannot be saved
// (standard error says so too), or when the submitter cannot be started, with the reason for the person
// in *pReason.
bool G_SendBugReport(PLAT_HWND hDialog, std::string* pReason = nullptr);
// The form address and the maker's web-site address: the program settings "bug_report_url" and
// "website_url", or their built-in defaults.
std::string G_GetBugReportUrl();
std::string G_GetWebsiteUrl();

// The bug dialog. G_ShowBugDialog shows it modally over the desktop and returns its result (0 after Send,
// Cancel or Close; -1 when it cannot be shown, for example without a display). A Send that fails keeps the
// dialog open with a message box giving the reason, and the report and the comments as they were. While
// it is open a stop request (SIGTERM, SIGINT) closes it as its close box does; afterwards those signals
// take their default actions.
int G_ShowBugDialog(BUG_DIALOG_TYPE* pRecord);
// True when the last dialog shown ended after a Send that failed, with no good Send after it.
bool G_BugDialogSendFailed();
intptr_t BugDialogProc(PLAT_HWND hDlg, uint32_t nMessage, PLAT_WPARAM wParam, PLAT_LPARAM lParam);
// Shows (expands) or hides (collapses) the report and the comments; the controls below move by
// g_nReportViewShift and the dialog's height changes by as much.
void G_ToggleBugReportView(PLAT_HWND hDlg, bool bShow);
// The child's top-left corner in its parent's client coordinates, with its client width and height in
// right and bottom.
void G_GetChildRect(PLAT_HWND hChild, PLAT_RECT_TYPE* pRect);
// How far the controls below the report moved when it was last collapsed.
extern int g_nReportViewShift;
// The dialog's layout in pixels (for tests that make it modeless).
const PLAT_DIALOG_TEMPLATE_TYPE* G_GetBugDialogTemplate();
// A test's hand on the modal dialog: called once the dialog has been initialised, with its window; it
// presses the controls as a user would. Null: the user answers.
typedef void (*BUG_DIALOG_HOOK)(PLAT_HWND hDlg);
void G_SetBugDialogHook(BUG_DIALOG_HOOK pfnHook);


// ----- After a fatal signal -----
// The faulted process may hold any lock (window system, GL driver, sound library, allocator), so from the
// signal on it calls none of them: it writes "dump.dmp", "console.log" and the report with system calls
// from buffers made in advance, starts the program again in its bug-report mode for the dialog, and ends.

// Copies the console's log text into the buffer (cut to fit, always terminated) reading every step from
// the console to the characters without trusting its memory: a pointer to memory that is not readable
// gives no text, never a fault. The length copied; 0 without a console or text. Allocates nothing.
size_t G_SnapshotConsoleLog(const CConsole* pConsole, char* szOut, size_t nSize);

// Makes, while the program is whole, what that path needs: the per-user folder's paths, the program to
// start and the buffers. Called at start-up (again whenever the folders or the program path change); it
// also removes the temporary files that crash paths and saves of "dump.dmp", "console.log", "bug.log" and
// SHELL_PENDING_REPORT left when they were killed (those of processes that no longer run).
void G_PrepareSignalCrashPath();
// The crash path of a fatal signal, on the thread it hit. It begins by standing the stop-request watch
// down and blocking SIGTERM and SIGINT on its thread (G_PlatBeginCrashPath): from then on it alone ends
// the process. Then the dump (through a temporary file; a dump that
// could not be written is not attached, and a previous one is renamed SHELL_OLD_DUMP; standard error says
// so, and says when the per-user folder cannot be made); after the general start-up step, when no other
// way out of the program saved the session before (G_PlatClaimExitSaves; one that is saving on another
// thread is waited for, 5 s at most), the settings, saved by a copy of the process (G_SaveSettingsInCopy;
// standard error says when they were not saved), and "console.log"; the report (as G_BuildBugReport builds it) saved as
// SHELL_PENDING_REPORT; the program started with SHELL_BUG_REPORT_SWITCH and the report's path. When the
// per-user folder cannot take the report it goes to a memory file handed to the program as descriptor 3
// ("/dev/fd/3"). When no program can be started the error goes to standard error. Then the process ends
// with code 0. Nothing is shut down. Returns (PLAT_EXCEPTION_CONTINUE_SEARCH) only when nothing was
// prepared.
int G_RunSignalCrashPath(PLAT_EXCEPTION_POINTERS_TYPE* pPointers);
// Saves the session's settings as the shut-down does, by a copy of this process (G_PlatCrashRunBounded)
// given nWaitMs: nothing the copy does reaches this process, whatever its other threads do meanwhile. A copy
// made inside a run of changes of the store drops that run's unsaved changes (as a crash would) and saves
// the settings over the stored file. True when saved; otherwise the previous settings stay, a temporary
// file the copy left goes, and standard error says so. Makes no allocation in this process.
bool G_SaveSettingsInCopy(uint32_t nWaitMs);
// The program that path starts (Windows-form or POSIX path); null: this program's own file. For tests.
void G_SetBugReportProgram(const char* szPath);
// The bug-report mode: shows the bug dialog for the report file (its error text taken from the report),
// which sends it as after any crash. Anything but a regular file (a pipe, a device, a folder) and a file
// that is not a report of this program are refused on standard error, without waiting, and left alone.
// When the file is the crash path's own report (SHELL_PENDING_REPORT in the per-user folder), by that name
// or through a link, that name alone is removed afterwards, and only when the dialog was shown and did not
// end after a failed Send; the name given and any other report are kept. Without a display the error goes
// to standard error. Always 0.
int G_RunBugReport(const char* szReportPath);

#endif
