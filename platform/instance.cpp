#include "platform/instance.h"

#include "platform/activation.h"
#include "platform/handover.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Whether the open file fd is still the one at path.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& scope, QObject* parent)
    : QObject(parent)
    , base_(QFile::decodeName(
          handover::guardBase(name.toLocal8Bit().toStdString(), scope.toLocal8Bit().toStdString())
              .c_str())) {}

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
    const std::optional<std::string> scope = handover::displayScopeAhead();
    return scope ? std::optional(QString::fromLocal8Bit(*scope)) : std::nullopt;
}

QString SingleInstance::scopeOf(bool onWayland) {
    return QString::fromLocal8Bit(handover::scopeOf(onWayland));
}

bool SingleInstance::isWaylandScope(const QString& scope) {
    return handover::isWaylandScope(scope.toStdString());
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
    const std::optional<std::string> reply = handover::request(
        QFile::encodeName(socketPath()).toStdString(), line.toStdString(), timeoutMs);
    return reply ? QString::fromLatin1(*reply) : QString();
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
    const std::string line = request.kind == InstanceRequest::Kind::state
                                 ? handover::stateLine()
                                 : handover::raiseLine(request.token.toStdString());
    return QByteArray::fromStdString(line);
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
