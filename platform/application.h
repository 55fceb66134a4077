#pragma once
// The program's application object. An exception that escapes an event
// handler does not end the program: the event dispatch catches it, shows its
// text in an error box and the event loop goes on with the next event. So a
// failed write of the settings file abandons only the event being handled.

#include <QApplication>
#include <exception>
#include <functional>

namespace plat {

class Application : public QApplication {
public:
    // How a caught error is shown: an error box by default; tests replace it.
    using ErrorReporter = std::function<void(const QString& text)>;

    Application(int& argc, char** argv);
    // Waits for the jobs still running on the worker threads: they may use
    // the application (image plugins, library paths), which is taken apart
    // right after this.
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    void setErrorReporter(ErrorReporter reporter);

    // Shows an error through the reporter of the running application, or on
    // standard error when there is none.
    static void reportError(const QString& text);

    // Runs `step` and reports an exception it throws instead of passing it
    // on, for work outside the event loop that may fail the same way (a
    // destructor that writes the settings). False when it threw.
    static bool guarded(const std::function<void()>& step);

private:
    static QString textOf(const std::exception_ptr& error);

    ErrorReporter reporter_;
};

} // namespace plat
