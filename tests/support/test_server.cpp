#include "support/test_server.h"

#include <QFile>
#include <QPointer>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

namespace hc::test {

namespace {

QByteArray readFixture(const char* name) {
    QFile file(QStringLiteral(HC_TEST_FIXTURES_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

// Reads one request from a socket: head up to the blank line, then Content-Length bytes.
bool parseRequest(QByteArray& buffer, TestServer::Request& out) {
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    TestServer::Request request;
    request.method = start.value(0);
    request.target = start.value(1);
    qsizetype length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.emplaceBack(name, value);
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    if (buffer.size() < headEnd + 4 + length)
        return false;
    request.body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);
    out = request;
    return true;
}

void sendBody(QPointer<QTcpSocket> socket, QByteArray rest, int chunkSize, int intervalMs,
              qsizetype budget) {
    if (!socket)
        return;
    if (budget >= 0 && rest.size() > budget)
        rest.truncate(budget); // the rest never comes: a stalled body
    if (chunkSize <= 0 || rest.size() <= chunkSize) {
        socket->write(rest);
        if (budget < 0 || rest.size() < budget)
            socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(chunkSize));
    const qsizetype left = budget < 0 ? -1 : budget - chunkSize;
    QTimer::singleShot(intervalMs, socket,
                       [socket, rest = rest.mid(chunkSize), chunkSize, intervalMs, left] {
                           sendBody(socket, rest, chunkSize, intervalMs, left);
                       });
}

} // namespace

QByteArray TestServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

TestServer::TestServer(Mode mode, QObject* parent) : QObject(parent), m_mode(mode) {
    if (mode == Mode::Https) {
        auto server = std::make_unique<QSslServer>();
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(certificate().value(0));
        config.setPrivateKey(QSslKey(readFixture("localhost.key"), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(config);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestServer::accept);
    m_handler = [](const Request&) {
        return json(R"({"code":200,"message":"ok","data":null})");
    };
}

TestServer::~TestServer() = default;

bool TestServer::listen() {
    return m_server->listen(QHostAddress::LocalHost);
}

quint16 TestServer::port() const {
    return m_server->serverPort();
}

QString TestServer::baseUrl() const {
    return m_mode == Mode::Https ? QStringLiteral("https://localhost:%1").arg(port())
                                 : QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TestServer::setHandler(std::function<Response(const Request&)> handler) {
    m_handler = std::move(handler);
}

TestServer::Response TestServer::json(const QByteArray& body, int status) {
    Response response;
    response.status = status;
    response.body = body;
    response.headers.emplaceBack("Content-Type", "application/json");
    return response;
}

TestServer::Response TestServer::redirect(const QString& location, int status) {
    Response response;
    response.status = status;
    response.headers.emplaceBack("Location", location.toUtf8());
    return response;
}

QList<QSslCertificate> TestServer::certificate() {
    return QSslCertificate::fromData(readFixture("localhost.crt"), QSsl::Pem);
}

void TestServer::accept() {
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connections;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            Request request;
            if (parseRequest(*buffer, request))
                answer(socket, request);
        });
    }
}

void TestServer::answer(QTcpSocket* socket, const Request& request) {
    m_requests.append(request);
    const Response response = m_handler(request);
    if (response.stall)
        return;
    QPointer<QTcpSocket> guard(socket);
    const auto send = [guard, response] {
        if (!guard)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                          reasonOf(response.status) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : response.headers)
            head += name + ": " + value + "\r\n";
        if (!response.omitContentLength)
            head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        guard->write(head + "\r\n");
        sendBody(guard, response.body, response.chunkSize, response.chunkIntervalMs,
                 response.stallAfterBytes);
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, send);
    else
        send();
}

} // namespace hc::test
