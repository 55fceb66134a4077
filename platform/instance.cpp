#include "platform/instance.h"

#include "platform/activation.h"
#include "platform/handover.h"
#include "platform/windowsystem.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// What a peer sends is read in bounded pieces and kept only up to the
// longest request; each request is answered as it arrives.
class SingleInstance::Peer : public QObject {
public:
    Peer(int fd, SingleInstance* guard)
        : QObject(guard)
        , fd_(fd)
        , guard_(guard)
        , readable_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
        connect(readable_, &QSocketNotifier::activated, this, [this] { read(); });
    }
    ~Peer() override { ::close(fd_); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

private:
    void read() {
        // Not again while a request is answered, which may handle events.
        readable_->setEnabled(false);
        char piece[4 * handover::maxRequestLine];
        const ssize_t n = ::recv(fd_, piece, sizeof piece, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            end();
            return;
        }
        if (n > 0) {
            pending_.append(piece, n);
        }
        for (qsizetype at = pending_.indexOf('\n'); at >= 0; at = pending_.indexOf('\n')) {
            const auto token = parseRaise(QByteArrayView(pending_).first(at));
            pending_.remove(0, at + 1);
            if (token && !send(guard_->answer(*token))) {
                end();
                return;
            }
        }
        if (size_t(pending_.size()) >= handover::maxRequestLine) {
            end();
            return;
        }
        readable_->setEnabled(true);
    }
    // A reply is a few bytes; a peer whose side is so full that they do not
    // fit reads none of them.
    bool send(const QByteArray& reply) const {
        return ::send(fd_, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT) ==
               ssize_t(reply.size());
    }
    void end() {
        readable_->setEnabled(false);
        deleteLater();
    }

    const int fd_;
    SingleInstance* const guard_;
    QSocketNotifier* const readable_;
    QByteArray pending_;
};

SingleInstance::SingleInstance(const QString& name, const QString& scope, QObject* parent)
    : QObject(parent)
    , base_(QFile::decodeName(
          handover::guardBase(name.toLocal8Bit().toStdString(), scope.toLocal8Bit().toStdString())
              .c_str())) {}

SingleInstance::~SingleInstance() {
    if (serverFd_ >= 0) {
        delete accepting_;
        ::close(serverFd_);
        ::unlink(QFile::encodeName(socketPath()).constData());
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
    return scopeOf(windowSystem() == WindowSystem::Wayland);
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

QString SingleInstance::lockPath() const {
    return QFile::decodeName(handover::lockPath(QFile::encodeName(base_).toStdString()).c_str());
}

QString SingleInstance::socketPath() const {
    return QFile::decodeName(handover::socketPath(QFile::encodeName(base_).toStdString()).c_str());
}

bool SingleInstance::listen(Raise raise) {
    if (!guarded()) {
        return false;
    }
    raise_ = std::move(raise);
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    if (!handover::socketAddress(std::string_view(path.constData(), size_t(path.size())),
                                 address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // We hold the lock, so a socket file left here belongs to a dead game.
    ::unlink(path.constData());
    // Only this user may connect; the folder lets nobody else in anyway.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    serverFd_ = fd;
    accepting_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(accepting_, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
    return true;
}

void SingleInstance::acceptPeers() {
    for (;;) {
        const int peer = ::accept4(serverFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer < 0) {
            return; // none waiting, or one that went before it was taken
        }
        new Peer(peer, this);
    }
}

QByteArray SingleInstance::answer(const QByteArray& token) {
    if (raise_) {
        raise_(token);
    }
    return QByteArray(handover::raisedReply.data(), qsizetype(handover::raisedReply.size())) + '\n';
}

std::optional<QByteArray> parseRaise(QByteArrayView line) {
    const QByteArrayView word(handover::raiseWord.data(), qsizetype(handover::raiseWord.size()));
    if (line == word) {
        return QByteArray();
    }
    if (line.startsWith(word) && line.size() > word.size() && line[word.size()] == ' ') {
        const QByteArrayView token = line.sliced(word.size() + 1);
        if (isLaunchToken(token)) {
            return token.toByteArray();
        }
    }
    return std::nullopt;
}

} // namespace plat
