/*
 * Runs the built crash_post.x86_64 as a child process without a display and checks what it prints
 * to standard error and its exit code. RunProgram spawns it from the test binary's folder with
 * standard input from /dev/null and standard error on a pipe. It reads the pipe until end of file
 * or a four-minute deadline, then reaps the child. The cases cover the usage text, parse errors,
 * an unreadable file, a sent report, arguments split by a shell and a server answering 500; each
 * one expects exit code 0.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/child_process.h"
#include "tests/common/test_util.h"
#include "tests/crash_post/form_server.h"

namespace {

// bStarted stays false when the pipe or the spawn fails; nExitCode stays -1 then, and also when
// the child did not exit normally, for example after SIGKILL.
struct RUN_TYPE {
    bool bStarted = false;
    int nExitCode = -1;
    std::string sErr;
};

// Runs the submitter from the test's own folder without a display, so that its message box goes to
// standard error. The child is killed when it has not ended after a few minutes (a hang).
RUN_TYPE RunProgram(const std::vector<std::string>& args) {
    RUN_TYPE run;
    // /proc/self/exe names the running test binary; the program is expected beside it.
    const std::string sProgram =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "crash_post.x86_64").string();
    vxtest::ChildEnvironment env({"DISPLAY=", "WAYLAND_DISPLAY="}, {"no_proxy=*"});
    std::vector<std::string> argStrings = {sProgram};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of argStrings, so argStrings must stay alive until posix_spawn
    // returns; the list ends with a null pointer.
    for (std::string& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 action gives the child's standard
    // error a copy of the write end without that flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int nSpawn = posix_spawn(&pid, sProgram.c_str(), &actions, nullptr, argv.data(), env.Get());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end so that read returns 0 once the child's copy closes;
    // otherwise the loop would only end at the deadline.
    close(pipeFds[1]);
    if (nSpawn != 0) {
        close(pipeFds[0]);
        return run;
    }
    run.bStarted = true;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    char szBuffer[4096];
    for (;;) {
        pollfd fd = {pipeFds[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            break;
        }
        // A 100 ms poll lets the deadline be checked even while the child writes nothing.
        if (poll(&fd, 1, 100) <= 0) continue;
        const ssize_t n = read(pipeFds[0], szBuffer, sizeof(szBuffer));
        // 0 is end of file, reached when the child's standard error closes; a read error also ends
        // the loop.
        if (n <= 0) break;
        run.sErr.append(szBuffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int nStatus = 0;
    // After SIGKILL, WIFEXITED is false and the exit code becomes -1.
    waitpid(pid, &nStatus, 0);
    run.nExitCode = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

const char* const kUsage =
    "CrashPost - Usage\n"
    "crash_post.x86_64: [URL], [Name], [Email], [Message FileName]\n"
    "This executable fills in and submits an HTTP form.\n"
    "Valid input names on the form are: \"name\", \"email\". The text area is \"message\". The form's button "
    "is named \"submit\".\n";

}  // namespace

TEST(CrashPostProgram, CommandLineTextsWithoutDisplay) {
    vxtest::TempDir dir;
    struct CASE {
        std::vector<std::string> args;
        std::string sErr;
    };
    // Each case adds one field to the single comma-separated argument; the errors appear in the
    // order URL, name, email, file. The missing file adds a "cannot read" detail line before the
    // title and text.
    const CASE cases[] = {
        {{}, kUsage},
        {{""}, kUsage},
        {{"http://127.0.0.1:9/form"}, "CrashPost - Error\nUnable to parse URL.\n"},
        {{"http://127.0.0.1:9/form,Somnara"}, "CrashPost - Error\nUnable to parse name.\n"},
        {{"http://127.0.0.1:9/form,Somnara,crash@somnara.example"}, "CrashPost - Error\nUnable to parse email.\n"},
        {{"http://127.0.0.1:9/form,Somnara,crash@somnara.example," + dir.File("bug.log")},
         "crash_post: cannot read \"" + dir.File("bug.log") + "\"\nCrashPost - Error\nUnable to read message file.\n"},
    };
    for (const CASE& c : cases) {
        const RUN_TYPE run = RunProgram(c.args);
        ASSERT_TRUE(run.bStarted);
        // Errors also expect exit code 0; the result shows only in the text on standard error.
        EXPECT_EQ(run.nExitCode, 0) << run.sErr;
        EXPECT_EQ(run.sErr, c.sErr);
    }
}

TEST(CrashPostProgram, SendsAndReportsWithExitCodeZero) {
    vxtest::TempDir dir;
    ASSERT_TRUE(vxtest::WriteFileBytes(dir.File("bug.log"), "Report\r\n"));
    CFormServer server;
    ASSERT_TRUE(server.IsListening());
    server.AddPage("/form", "<form method=post action=/in><input name=name><input name=email>"
                            "<textarea name=message></textarea><input type=submit name=submit></form>");
    server.AddRoute({"/in", 200, "thanks", ""});
    server.AddRoute({"/broken", 500, "", ""});

    // In the expected body a space becomes '+', '@' becomes %40 and CR LF becomes %0D%0A; submit
    // is empty because the button has no value.
    RUN_TYPE run = RunProgram({server.Url("/form") + ",Ana Lind,ana@example.com," + dir.File("bug.log")});
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_EQ(run.sErr, "CrashPost - OK\nBug report sent.\n");
    std::vector<SERVED_REQUEST_TYPE> sent = server.RequestsTo("/in");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sBody, "name=Ana+Lind&email=ana%40example.com&message=Report%0D%0A&submit=");

    // Typed in a shell as the usage shows it: the arguments are joined with spaces again; the spaces stay in
    // the name and e-mail, the address and the file are found without them.
    run = RunProgram({server.Url("/form") + ",", "Ana", "Lind,", "ana@example.com,", dir.File("bug.log")});
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_EQ(run.sErr, "CrashPost - OK\nBug report sent.\n");
    sent = server.RequestsTo("/in");
    // RequestsTo lists every request to /in so far, so this run's request is the second.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].sBody, "name=+Ana+Lind&email=+ana%40example.com&message=Report%0D%0A&submit=");

    server.AddPage("/form2", "<form method=post action=/broken><input name=name><input name=email>"
                             "<textarea name=message></textarea><input type=submit name=submit></form>");
    // /form2 posts to /broken, which answers 500.
    run = RunProgram({server.Url("/form2") + ",n,e," + dir.File("bug.log")});
    EXPECT_EQ(run.nExitCode, 0);
    EXPECT_EQ(run.sErr,
              "crash_post: the server answered with status 500\nCrashPost - Error\nUnable to send bug report.\n");
}
