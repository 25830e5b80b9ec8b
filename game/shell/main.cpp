// Program entry: the arguments joined by single spaces become the command-line text of the game's start-up.
#include <string>

#include "game/shell/shell_startup.h"

int main(int argc, char** argv) {
    std::string sCmdLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) sCmdLine += ' ';
        sCmdLine += argv[i];
    }
    static int s_nInstance = 0;  // stands for the program's instance handle
    return WinMain(&s_nInstance, nullptr, sCmdLine.c_str(), 0);
}
