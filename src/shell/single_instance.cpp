#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>

namespace hc {

namespace {
constexpr int connectMs = 1000;
constexpr int maxMessage = 64 * 1024;
} // namespace

SingleInstance::SingleInstance(QString channel, QObject* parent)
    : QObject(parent), m_channel(std::move(channel)) {}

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
    m_server = new QLocalServer(this);
    // Only this user may reach the channel.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_channel)) {
        // Someone else may have started listening in the meantime; only a channel that nobody
        // answers is a leftover of a crashed run.
        if (handOver(message))
            return false;
        QLocalServer::removeServer(m_channel);
        m_server->listen(m_channel);
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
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
