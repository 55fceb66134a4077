#pragma once
// Ending with the session. Logging out (SIGTERM), closing the terminal
// (SIGHUP) and Ctrl+C (SIGINT) end the program the regular way: the handler
// only writes the signal's number into a pipe, and the event loop, woken by
// that pipe, calls `end`. From then on the three signals have their default
// action again, so a second one during the shutdown ends the process at once.
// A signal ignored when the program starts (nohup) stays ignored.

#include <QObject>

#include <array>
#include <csignal>
#include <functional>

class QSocketNotifier;

namespace plat {

class EndSignals : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> handled = {SIGTERM, SIGHUP, SIGINT};

    // Installs the handlers; `end` runs on this thread from the event loop,
    // once. Only one object may exist at a time.
    explicit EndSignals(std::function<void(int signal)> end, QObject* parent = nullptr);
    // Gives the signals their default action back.
    ~EndSignals() override;

    bool installed() const { return notifier_ != nullptr; }
    // The signal that asked for the end; 0 while none has.
    int received() const { return received_; }

private:
    void drain();
    static void restoreDefaults();

    std::function<void(int)> end_;
    QSocketNotifier* notifier_ = nullptr;
    int received_ = 0;
};

} // namespace plat
