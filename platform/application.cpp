/*
 * Brings exceptions from event handlers and guarded steps to one place. textOf() turns the caught
 * exception into text, and reportError() hands it to the running application's reporter, a message
 * box unless it was replaced. The destructor calls endWorkers() in its body, so while the
 * QApplication base still exists.
 */
#include "platform/application.h"

#include "platform/workers.h"

#include <QMessageBox>
#include <cstdio>
#include <stdexcept>

namespace plat {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
    , reporter_([](const QString& text) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
    }) {}

Application::~Application() {
    endWorkers();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(textOf(std::current_exception()));
        // The event counts as handled: nothing else should act on it.
        return true;
    }
}

void Application::setErrorReporter(ErrorReporter reporter) {
    reporter_ = std::move(reporter);
}

void Application::reportError(const QString& text) {
    // Null without an application and also when the instance is of another class, such as a plain
    // QCoreApplication; both cases print instead.
    auto* app = dynamic_cast<Application*>(QCoreApplication::instance());
    if (app && app->reporter_) {
        app->reporter_(text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

bool Application::guarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (...) {
        reportError(textOf(std::current_exception()));
        return false;
    }
}

QString Application::textOf(const std::exception_ptr& error) {
    try {
        // Throwing it again lets the handlers below sort it by type; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

} // namespace plat
