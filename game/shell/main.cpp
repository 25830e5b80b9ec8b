// Program entry: the arguments joined by single spaces become the command-line text of the game's start-up.
// Started by its own crash path with the bug-report switch and a report file, the program shows the bug
// dialog for that report instead.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/shell/shell_crash.h"
#include "game/shell/shell_startup.h"

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], SHELL_BUG_REPORT_SWITCH) == 0) {
        if (argc == 3) return G_RunBugReport(argv[2]);
        fprintf(stderr, "Usage: %s %s <bug report file>\n", argv[0], SHELL_BUG_REPORT_SWITCH);
        return 0;
    }
    std::string sCmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) sCmdLine += ' ';
        sCmdLine += argv[i];
    }
    static int s_nInstance = 0;  // stands for the program's instance handle
    return WinMain(&s_nInstance, nullptr, sCmdLine.c_str(), 0);
}
