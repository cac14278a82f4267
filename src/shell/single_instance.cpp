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
constexpr int lockWaitMs = 3000;
constexpr int handOverTries = 50; // 100 ms apart: the first start may not listen yet

// The user's own folder for short-lived files: the session's runtime folder where there is one;
// on Windows that location is the home folder, so the program's local data folder instead.
QString lockPath(const QString& channel) {
#ifdef Q_OS_WIN
    constexpr auto location = QStandardPaths::AppLocalDataLocation;
#else
    constexpr auto location = QStandardPaths::RuntimeLocation;
#endif
    QString dir = QStandardPaths::writableLocation(location);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        dir = QDir::tempPath();
    return dir + u'/' + channel + u".lock";
}

#ifdef Q_OS_WIN
// The running instance may bring its window to the front only with the foreground rights of
// this start, which the user just gave it.
void allowForegroundFor(const QLocalSocket& socket) {
    ULONG serverPid = 0;
    const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    if (GetNamedPipeServerProcessId(pipe, &serverPid) && serverPid != 0)
        AllowSetForegroundWindow(serverPid);
}
#endif

} // namespace

SingleInstance::SingleInstance(QString channel, QObject* parent)
    : QObject(parent), m_channel(std::move(channel)) {}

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

bool SingleInstance::handOver(const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(m_channel);
    if (!socket.waitForConnected(connectMs))
        return false;
#ifdef Q_OS_WIN
    allowForegroundFor(socket);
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
    if (handOver(message))
        return false;
    // The lock of a run that crashed is stale (its process is gone) and is taken over.
    auto lock = std::make_unique<QLockFile>(lockPath(m_channel));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(lockWaitMs)) {
        // Another start holds the claim: it is the first, perhaps not listening yet.
        handOverPatiently(message);
        return false;
    }
    m_lock = std::move(lock);
    m_server = new QLocalServer(this);
    // Only this user may reach the channel.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_channel)) {
        // Under the lock nobody else listens: what is there is a leftover of a crashed run.
        QLocalServer::removeServer(m_channel);
        m_server->listen(m_channel);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::handOverPatiently(const QByteArray& message) {
    for (int attempt = 0; attempt < handOverTries; ++attempt) {
        if (handOver(message))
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
