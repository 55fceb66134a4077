#include "platform/instance.h"

#include "platform/activation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

const QString waylandScopePrefix = QStringLiteral("wl-");

// A real folder (no link) owned by this user that nobody else may enter.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

QString runtimeFolder() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (isPrivateFolder(xdg)) {
        return QString::fromLocal8Bit(xdg);
    }
    const QByteArray own =
        QFile::encodeName(QDir::tempPath() + QStringLiteral("/vorlo-%1").arg(::geteuid()));
    ::mkdir(own.constData(), 0700);
    return isPrivateFolder(own) ? QString::fromLocal8Bit(own) : QString();
}

// Whether the open file fd is still the one at path.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

QString fileSafe(const QString& s) {
    QString out = s;
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    out.replace(unsafe, QStringLiteral("_"));
    return out;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& scope, QObject* parent)
    : QObject(parent) {
    const QString folder = runtimeFolder();
    if (!folder.isEmpty()) {
        base_ = folder + QLatin1Char('/') + fileSafe(name) + QLatin1Char('-') + fileSafe(scope);
    }
}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) {
        server_->close(); // removes the socket file
    }
    if (lockFd_ >= 0) {
        // Removed while still locked, so a later start never takes a lock
        // on the old file (see acquire).
        ::unlink(QFile::encodeName(lockPath()).constData());
        ::close(lockFd_);
    }
}

QString SingleInstance::currentDisplayScope() {
    // A Wayland session may also offer an X server (XWayland); the guard
    // follows the display this process really draws on.
    return scopeOf(QGuiApplication::platformName().startsWith(QLatin1String("wayland")));
}

std::optional<QString> SingleInstance::displayScopeAhead() {
    const QString platforms = QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM"));
    if (!platforms.isEmpty()) {
        if (platforms.contains(QLatin1String("wayland"))) {
            return std::nullopt; // Qt falls back to the next one if it fails
        }
        return scopeOf(false);
    }
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
        qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland")) {
        return std::nullopt;
    }
    return scopeOf(false);
}

QString SingleInstance::scopeOf(bool onWayland) {
    if (onWayland) {
        const QString wayland = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
        return waylandScopePrefix + (wayland.isEmpty() ? QStringLiteral("wayland-0") : wayland);
    }
    QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (!display.isEmpty()) {
        // ":0" and ":0.0" are the same desktop.
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
        if (colon >= 0 && dot > colon) {
            display.truncate(dot);
        }
        return QStringLiteral("x11") + display;
    }
    const QString wayland = QString::fromLocal8Bit(qgetenv("WAYLAND_DISPLAY"));
    return wayland.isEmpty() ? QString() : waylandScopePrefix + wayland;
}

bool SingleInstance::isWaylandScope(const QString& scope) {
    return scope.startsWith(waylandScopePrefix);
}

bool SingleInstance::acquire() {
    if (base_.isEmpty()) {
        return true; // no private folder: run without a guard
    }
    const QByteArray path = QFile::encodeName(lockPath());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            return true;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        // The game that held the lock before removes the file as it ends; a
        // lock on a file no longer under that name guards nothing.
        if (stillNamed(fd, path)) {
            lockFd_ = fd;
            return true;
        }
        ::close(fd);
    }
    return true;
}

bool SingleInstance::listen(std::function<bool()> isIconic, Raise raise) {
    if (!guarded()) {
        return false;
    }
    isIconic_ = std::move(isIconic);
    raise_ = std::move(raise);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file left here belongs to a dead game.
    QLocalServer::removeServer(socketPath());
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    return server_->listen(socketPath());
}

void SingleInstance::answer() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        // What a peer sends is read in bounded pieces and kept only up to
        // the longest request.
        peer->setReadBufferSize(4 * maxRequestLine);
        auto pending = std::make_shared<QByteArray>();
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, pending] {
            *pending += peer->readAll();
            for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
                const auto request = parseRequest(QByteArrayView(*pending).first(end));
                pending->remove(0, end + 1);
                if (request) {
                    peer->write(reply(*request));
                    peer->flush();
                }
            }
            if (pending->size() >= maxRequestLine) {
                peer->abort();
            }
        });
    }
}

QByteArray SingleInstance::reply(const InstanceRequest& request) {
    if (request.kind == InstanceRequest::Kind::state) {
        return isIconic_ && isIconic_() ? "iconic\n" : "normal\n";
    }
    if (raise_) {
        raise_(request.token);
    }
    return "ok\n";
}

QString SingleInstance::request(const QByteArray& line, int timeoutMs) {
    if (base_.isEmpty()) {
        return {};
    }
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max(0, timeoutMs - int(clock.elapsed())); };
    QLocalSocket socket;
    socket.setReadBufferSize(64); // a reply is one short word
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(left())) {
        return {};
    }
    socket.write(line);
    if (!socket.waitForBytesWritten(left())) {
        return {};
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(left())) {
            return {};
        }
    }
    return QString::fromLatin1(socket.readLine().trimmed());
}

SingleInstance::Remote SingleInstance::askState(int timeoutMs) {
    const QString reply = request(requestLine({.kind = InstanceRequest::Kind::state}), timeoutMs);
    if (reply == QLatin1String("iconic")) {
        return Remote::iconic;
    }
    if (reply == QLatin1String("normal")) {
        return Remote::normal;
    }
    return Remote::none;
}

bool SingleInstance::askRaise(const QByteArray& token, int timeoutMs) {
    const InstanceRequest raise{.kind = InstanceRequest::Kind::raise,
                                .token = isLaunchToken(token) ? token : QByteArray()};
    return request(requestLine(raise), timeoutMs) == QLatin1String("ok");
}

QByteArray requestLine(const InstanceRequest& request) {
    if (request.kind == InstanceRequest::Kind::state) {
        return "state\n";
    }
    return request.token.isEmpty() ? QByteArray("raise\n") : "raise " + request.token + '\n';
}

std::optional<InstanceRequest> parseRequest(QByteArrayView line) {
    if (line == "state") {
        return InstanceRequest{.kind = InstanceRequest::Kind::state};
    }
    if (line == "raise") {
        return InstanceRequest{.kind = InstanceRequest::Kind::raise};
    }
    constexpr QByteArrayView raiseWith("raise ");
    if (line.startsWith(raiseWith) && isLaunchToken(line.sliced(raiseWith.size()))) {
        return InstanceRequest{.kind = InstanceRequest::Kind::raise,
                               .token = line.sliced(raiseWith.size()).toByteArray()};
    }
    return std::nullopt;
}

bool bringRunningGameForward(SingleInstance& guard, const std::function<void()>& click,
                             const QByteArray& token) {
    const SingleInstance::Remote state = guard.askState();
    if (state == SingleInstance::Remote::iconic && click) {
        click();
    }
    return state != SingleInstance::Remote::none && guard.askRaise(token);
}

} // namespace plat
