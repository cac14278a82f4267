#include "support/test_proxy.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace hc::test {

namespace {

const QByteArray badGateway =
    "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Everything one side sends goes to the other; when one side ends, the other is ended after what
// is left has been passed on.
void pipe(QTcpSocket* from, QTcpSocket* to) {
    QPointer<QTcpSocket> target(to);
    QObject::connect(from, &QTcpSocket::readyRead, to, [from, target] {
        if (target)
            target->write(from->readAll());
    });
    QObject::connect(from, &QTcpSocket::disconnected, to, [from, target] {
        if (!target)
            return;
        target->write(from->readAll());
        target->disconnectFromHost();
    });
}

// The request head for the origin server: the path instead of the absolute address, and the
// connection closed after one exchange so that every request passes through here.
QByteArray originHead(const QList<QByteArray>& lines, const QByteArray& method, const QUrl& url) {
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray head = method + ' ' + target + " HTTP/1.1\r\n";
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray name = lines[i].left(lines[i].indexOf(':')).trimmed().toLower();
        if (name != "proxy-connection" && name != "connection" && !lines[i].trimmed().isEmpty())
            head += lines[i].trimmed() + "\r\n";
    }
    return head + "Connection: close\r\n\r\n";
}

} // namespace

TestProxy::TestProxy(QObject* parent) : QObject(parent), m_server(std::make_unique<QTcpServer>()) {
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestProxy::accept);
}

TestProxy::~TestProxy() = default;

bool TestProxy::listen() {
    return m_server->listen(QHostAddress::LocalHost);
}

quint16 TestProxy::port() const {
    return m_server->serverPort();
}

QString TestProxy::address() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestProxy::accept() {
    while (QTcpSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this,
                [this, client, buffer] { readHead(client, buffer); });
    }
}

void TestProxy::readHead(QTcpSocket* client, const std::shared_ptr<QByteArray>& buffer) {
    buffer->append(client->readAll());
    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    disconnect(client, &QTcpSocket::readyRead, this, nullptr);
    const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
    const QByteArray rest = buffer->mid(headEnd + 4);
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    const QByteArray method = start.value(0);
    const QByteArray target = start.value(1);
    m_lines.append(lines.value(0).trimmed());

    if (method == "CONNECT") {
        const quint16 port = target.mid(target.lastIndexOf(':') + 1).toUShort();
        carry(client, port, "HTTP/1.1 200 Connection established\r\n\r\n", rest);
        return;
    }
    const QUrl url(QString::fromLatin1(target));
    if (url.scheme() != u"http") {
        client->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        client->disconnectFromHost();
        return;
    }
    carry(client, static_cast<quint16>(url.port(80)), {}, originHead(lines, method, url) + rest);
}

// Connects to the port on this machine, answers the client with `reply` once connected, sends
// `first` on, then joins the two connections.
void TestProxy::carry(QTcpSocket* client, quint16 port, QByteArray reply, QByteArray first) {
    auto* upstream = new QTcpSocket(client);
    auto joined = std::make_shared<bool>(false);
    connect(upstream, &QTcpSocket::connected, client,
            [client, upstream, joined, reply = std::move(reply), first = std::move(first)] {
                *joined = true;
                if (!reply.isEmpty())
                    client->write(reply);
                if (!first.isEmpty())
                    upstream->write(first);
                pipe(client, upstream);
                pipe(upstream, client);
                if (client->bytesAvailable() > 0)
                    upstream->write(client->readAll());
            });
    connect(upstream, &QTcpSocket::errorOccurred, client, [client, joined] {
        if (*joined)
            return;
        client->write(badGateway);
        client->disconnectFromHost();
    });
    upstream->connectToHost(QHostAddress::LocalHost, port);
}

} // namespace hc::test
