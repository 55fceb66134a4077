/*
 * Forks test steps and reduces each child's end to one number: its exit code, 128 plus the signal,
 * 254 when root could not be given up, or 255 when fork or the wait failed. Children from start
 * run on until kill.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_child {
namespace {

int waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return 255;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255;
}

constexpr uid_t nobody = 65534;

} // namespace

int run(const std::function<int()>& step) {
    const pid_t child = fork();
    if (child == 0) {
        // _exit skips exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or print twice.
        _exit(step());
    }
    return child < 0 ? 255 : waitFor(child);
}

uid_t unprivilegedUser() {
    return geteuid() == 0 ? nobody : geteuid();
}

gid_t unprivilegedGroup() {
    return geteuid() == 0 ? nobody : getegid();
}

bool becomeUnprivileged() {
    // setuid comes last, because changing the groups needs the root rights it gives up.
    return geteuid() != 0 ||
           (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0);
}

int runUnprivileged(const std::function<int()>& step) {
    return run([&] { return becomeUnprivileged() ? step() : 254; });
}

pid_t start(const std::function<void()>& step) {
    const pid_t child = fork();
    if (child == 0) {
        step();
        _exit(0);
    }
    return child;
}

void kill(pid_t child) {
    if (child <= 0) {
        return; // never a process group or every process
    }
    ::kill(child, SIGKILL);
    waitFor(child);
}

} // namespace testing_child
