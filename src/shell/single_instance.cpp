#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace hc {

namespace {
constexpr int connectMs = 1000;
constexpr int maxMessage = 64 * 1024;
constexpr int handOverTries = 50; // 100 ms apart: the first start may not listen yet

// The user's own folder for short-lived files: the session's runtime folder, which Qt makes sure
// is owned by the user and closed to others; on Windows that location is the home folder, so the
// program's local data folder instead.
QString ownFolder() {
#ifdef Q_OS_WIN
    constexpr auto location = QStandardPaths::AppLocalDataLocation;
#else
    constexpr auto location = QStandardPaths::RuntimeLocation;
#endif
    QString dir = QStandardPaths::writableLocation(location);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    return dir;
}

QString lockPath(const QString& serverName) {
#ifdef Q_OS_WIN
    return ownFolder() + u'/' + serverName + u".lock";
#else
    return serverName + u".lock";
#endif
}

#ifdef Q_OS_WIN
// The process that serves the pipe this socket reached; 0 when it cannot be told.
ULONG pipeServerOf(const QLocalSocket& socket) {
    ULONG serverPid = 0;
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    return GetNamedPipeServerProcessId(pipe, &serverPid) ? serverPid : 0;
}
#endif

qint64 lockHolder(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    return lock.getLockInfo(&pid, &host, &application) ? pid : 0;
}

} // namespace

SingleInstance::SingleInstance(QString channel, QObject* parent)
    : QObject(parent), m_serverName(serverNameFor(channel)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::channelFor(const QString& appIdentifier) {
    QString user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USER");
    // The user name goes in hashed: it may hold characters a channel name cannot.
    const QByteArray hash =
        QCryptographicHash::hash(user.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return appIdentifier + u'-' + QString::fromLatin1(hash);
}

QString SingleInstance::serverNameFor(const QString& channel) {
#ifdef Q_OS_WIN
    return channel;
#else
    return ownFolder() + u'/' + channel;
#endif
}

bool SingleInstance::handOver(const QByteArray& message, qint64 holder) {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(connectMs))
        return false;
#ifdef Q_OS_WIN
    // A pipe name is open to anyone who creates it first: write only to the instance that holds
    // the lock. It may then bring its window to the front with the rights of this start.
    const ULONG server = pipeServerOf(socket);
    if (holder <= 0 || server != static_cast<ULONG>(holder))
        return false;
    AllowSetForegroundWindow(server);
#else
    Q_UNUSED(holder); // the socket lies in a folder only this user can write to
#endif
    socket.write(message);
    socket.flush();
    socket.waitForBytesWritten(connectMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim(const QStringList& arguments, const QString& workingDirectory) {
    const QByteArray message =
        QJsonDocument(QJsonObject{{QStringLiteral("args"), QJsonArray::fromStringList(arguments)},
                                  {QStringLiteral("cwd"), workingDirectory}})
            .toJson(QJsonDocument::Compact);
    // The lock first: the lock of a run that crashed is stale (its process is gone) and is taken
    // over; one held by a live process means that process is the running instance.
    auto lock = std::make_unique<QLockFile>(lockPath(m_serverName));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            // Another start holds the claim: it is the first, perhaps not listening yet.
            handOverPatiently(message, *lock);
            return false;
        }
        // The lock cannot be made at all: run without the guard rather than not at all.
        lock.reset();
    }
    m_lock = std::move(lock);
    m_server = new QLocalServer(this);
    // Only this user may reach the channel.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // Under the lock nobody else listens: what is there is a leftover of a crashed run.
        QLocalServer::removeServer(m_serverName);
        m_server->listen(m_serverName);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::handOverPatiently(const QByteArray& message, const QLockFile& lock) {
    for (int attempt = 0; attempt < handOverTries; ++attempt) {
        if (handOver(message, lockHolder(lock)))
            return true;
        QThread::msleep(100);
    }
    return false;
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // What was handed over is not used beyond waking this instance.
        connect(socket, &QLocalSocket::readyRead, socket, [socket] {
            if (socket->bytesAvailable() > maxMessage)
                socket->abort();
            else
                socket->readAll();
        });
        Q_EMIT secondStart();
    }
}

} // namespace hc
