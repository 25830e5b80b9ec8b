// Bug-report submitter: posts the report written after a crash through the bug-report web form.
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "crash_post/cp_command_line.h"
#include "crash_post/cp_submit.h"

namespace {

// A message box without owner; without a display the same texts go to standard error.
void ShowOutcome(const CP_OUTCOME_TYPE& outcome) {
    std::string sText;
    for (const char c : outcome.sText)
        if (c != '\r') sText += c;
    if (!outcome.sDetail.empty()) fprintf(stderr, "crash_post: %s\n", outcome.sDetail.c_str());

    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        fprintf(stderr, "%s\n%s\n", outcome.sTitle.c_str(), sText.c_str());
        return;
    }
    GtkWidget* pDialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL,
                                                outcome.bInformation ? GTK_MESSAGE_INFO : GTK_MESSAGE_WARNING,
                                                GTK_BUTTONS_OK, "%s", sText.c_str());
    gtk_window_set_title(GTK_WINDOW(pDialog), outcome.sTitle.c_str());
    gtk_window_set_icon_name(GTK_WINDOW(pDialog), outcome.bInformation ? "dialog-information" : "dialog-warning");
    gtk_window_set_position(GTK_WINDOW(pDialog), GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(GTK_WINDOW(pDialog), TRUE);
    gtk_dialog_run(GTK_DIALOG(pDialog));
    gtk_widget_destroy(pDialog);
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

int main(int nArgs, char** pArgs) {
    signal(SIGPIPE, SIG_IGN);  // a closed connection is a transfer error, not the end of the program
    try {
        ShowOutcome(G_CrashPostRun(G_JoinArguments(nArgs, pArgs)));
    } catch (...) {
    }
    return 0;
}
