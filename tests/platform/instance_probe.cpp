// A stand-in for a running game in the single-instance tests: takes the guard,
// prints "held" (or "busy") and answers later starts until it is killed,
// printing "raised" and the launch token it got, if any, for each raise.
// Usage: instance_probe NAME SCOPE
#include "platform/instance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        return 2;
    }
    plat::SingleInstance guard(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    if (!guard.acquire()) {
        std::puts("busy");
        return 1;
    }
    guard.listen([](const QByteArray& token) {
        std::puts(token.isEmpty() ? "raised" : ("raised " + token).constData());
        std::fflush(stdout);
    });
    std::puts(guard.guarded() ? "held" : "unguarded");
    std::fflush(stdout);
    return app.exec();
}
