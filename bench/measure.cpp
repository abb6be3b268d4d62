// fenrow-bench-measure: runs one command and prints its wall time, peak
// resident memory and CPU time (from the child's rusage), because
// /usr/bin/time is not part of a minimal system and counts CPU time in
// hundredths of a second only.
//
// Usage: fenrow-bench-measure COMMAND [ARGS...]
// Prints "wall_ms=<ms> maxrss_kib=<KiB> exit=<status> user_ms=<ms>
// sys_ms=<ms>" on standard error.

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: fenrow-bench-measure COMMAND [ARGS...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    rusage usage = {};
    if (wait4(child, &status, 0, &usage) < 0) {
        std::perror("wait4");
        return 2;
    }
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const auto ms = [](const timeval& time) { return static_cast<double>(time.tv_sec) * 1e3 + time.tv_usec / 1e3; };
    std::fprintf(stderr, "wall_ms=%.1f maxrss_kib=%ld exit=%d user_ms=%.3f sys_ms=%.3f\n", wallMs, usage.ru_maxrss,
                 exitStatus, ms(usage.ru_utime), ms(usage.ru_stime));
    return 0;
}
