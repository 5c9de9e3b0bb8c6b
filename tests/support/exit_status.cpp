// Runs a test program and tells its end in its output, where ctest looks: a gtest entry passes on
// gtest's closing line (see tests/CMakeLists.txt), and ctest, reading the output, no longer reads the
// status. A program that closed its run and then ended badly (a destructor, an exit handler, a
// sanitizer at exit) must still fail, so a status other than 0 is written out for the entry's fail
// expression, and an end by a signal is passed on as that signal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARG ...]\n", argv[0]);
        return 2;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        // ctest ends an entry past its time by killing this process alone: the test goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("waitpid");
            return 2;
        }
    }
    std::fflush(stdout);
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code != 0)
            std::printf("\nThe test program ended with status %d.\n", code);
        return code;
    }
    const int sig = WIFSIGNALED(status) ? WTERMSIG(status) : SIGABRT;
    std::printf("\nThe test program ended by signal %d.\n", sig);
    std::fflush(stdout);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return 128 + sig;
}
