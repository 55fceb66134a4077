#include "platform/endsignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

// The pipe's ends; the handler reaches them only through these.
int wakeRead = -1;
int wakeWrite = -1;
// Which of the handled signals got our handler (the others were ignored).
std::array<bool, EndSignals::handled.size()> ours{};

// Async-signal-safe: one write, errno kept for the interrupted code.
extern "C" void onEndSignal(int signal) {
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (::write(wakeWrite, &byte, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    errno = saved;
}

bool install(int signal) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction act {};
    act.sa_handler = onEndSignal;
    sigemptyset(&act.sa_mask);
    for (int s : EndSignals::handled) {
        sigaddset(&act.sa_mask, s);
    }
    // SA_RESETHAND: the same signal a second time, before the event loop has
    // seen the first, already ends the process.
    act.sa_flags = SA_RESTART | SA_RESETHAND;
    return ::sigaction(signal, &act, nullptr) == 0;
}

} // namespace

EndSignals::EndSignals(std::function<void(int)> end, QObject* parent)
    : QObject(parent)
    , end_(std::move(end)) {
    Q_ASSERT(wakeRead < 0);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return; // the signals keep their default action
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
    notifier_ = new QSocketNotifier(wakeRead, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::drain);
    for (std::size_t i = 0; i < handled.size(); ++i) {
        ours[i] = install(handled[i]);
    }
}

EndSignals::~EndSignals() {
    restoreDefaults();
    if (notifier_ != nullptr) {
        ::close(wakeRead);
        ::close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }
}

void EndSignals::restoreDefaults() {
    for (std::size_t i = 0; i < handled.size(); ++i) {
        if (ours[i]) {
            ::signal(handled[i], SIG_DFL);
            ours[i] = false;
        }
    }
}

void EndSignals::drain() {
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = ::read(wakeRead, bytes, sizeof bytes)) > 0) {
        if (received_ == 0) {
            received_ = bytes[0];
        }
    }
    if (received_ == 0 || notifier_->isEnabled() == false) {
        return;
    }
    // Once: the shutdown has begun, and a further signal ends at once.
    notifier_->setEnabled(false);
    restoreDefaults();
    if (end_) {
        end_(received_);
    }
}

} // namespace plat
