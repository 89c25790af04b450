// Runs one command and reports its wall time and peak resident size, for bench/run.
//
//   plumvane_measure REPORT COMMAND [ARGUMENTS...]
//
// Writes "SECONDS PEAK_KIB STATUS START_NS CLOSE_MS" to the file REPORT once the command has
// ended: the wall time from just before the command starts to its end, the peak resident size
// of the command's process in KiB, its exit status (128 + the signal when a signal ended it),
// the CLOCK_MONOTONIC time in ns just before the command started, and the ms from the first
// SIGTERM or SIGINT passed on to the command's end (-1 without one). Those signals sent to this
// wrapper are passed on to the command, so the caller can end a game that runs until it is told
// to stop. The wrapper's own exit status is the command's.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

volatile sig_atomic_t child = 0;
// When the first signal was passed on; written only by the handler (clock_gettime is
// async-signal-safe).
timespec closeRequested{};
volatile sig_atomic_t closeRequestSeen = 0;

void PassOn(int signal) {
    if (child <= 0) return;
    if (!closeRequestSeen) {
        clock_gettime(CLOCK_MONOTONIC, &closeRequested);
        closeRequestSeen = 1;
    }
    kill(child, signal);
}

double Seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Seconds(now);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plumvane_measure REPORT COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = PassOn;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    const double start = Now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("plumvane_measure: fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::perror("plumvane_measure: cannot start the command");
        _exit(127);
    }
    child = pid;

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("plumvane_measure: wait");
            return 1;
        }
    }
    const double end = Now();
    const double seconds = end - start;
    const double closeMs = closeRequestSeen ? (end - Seconds(closeRequested)) * 1000 : -1;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    FILE* report = std::fopen(argv[1], "w");
    if (report == nullptr) {
        std::perror("plumvane_measure: cannot write the report");
        return 1;
    }
    std::fprintf(report, "%.6f %ld %d %.0f %.3f\n", seconds, usage.ru_maxrss, code, start * 1e9,
                 closeMs);
    std::fclose(report);
    return code;
}
