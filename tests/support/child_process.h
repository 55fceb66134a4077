#pragma once
// Runs a step in a forked child, for what a test cannot do in its own
// process: lose root's right to write everywhere, hit a file size limit, or
// be killed in the middle of a write.

#include <functional>
#include <sys/types.h>

namespace testing_child {

// Forks, runs `step` in the child and returns its exit code (128 + signal
// when it died of a signal). `step` returns the child's exit code.
int run(const std::function<int()>& step);

// As run, but the child first gives up root (becomes "nobody"), so that file
// permissions hold for it as for a normal user.
int runUnprivileged(const std::function<int()>& step);

// In a child: gives up root (becomes "nobody"); false when that failed.
// Does nothing for a process that is not root.
bool becomeUnprivileged();
// The user the unprivileged steps run as: "nobody" under root, else the
// user running the tests. Files a test gives to it are theirs to write.
uid_t unprivilegedUser();
gid_t unprivilegedGroup();

// Starts `step` in a child and returns at once; the caller kills and reaps it.
pid_t start(const std::function<void()>& step);
// Sends SIGKILL and reaps the child.
void kill(pid_t child);

} // namespace testing_child
