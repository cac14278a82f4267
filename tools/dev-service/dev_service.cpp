#include "dev_service.h"

#include "http_message.h"

#include "core/transport.h"

#include <QCoroTask>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace hc::dev {

namespace {

constexpr int kIdleLimitMs = 15000;

// One connection: reads one request, answers it from the backend and closes.
class Connection : public QObject {
public:
    Connection(QTcpSocket* socket, Transport& backend, DevService& service)
        : QObject(socket), m_socket(socket), m_backend(backend), m_service(service) {
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its request does not keep the socket open.
        QTimer::singleShot(kIdleLimitMs, socket, [socket] { socket->abort(); });
    }

private:
    void read() {
        if (m_answering)
            return;
        switch (m_reader.feed(m_socket->readAll())) {
        case HttpRequestReader::State::Incomplete:
            return;
        case HttpRequestReader::State::Malformed:
            finish(400, QByteArrayLiteral("{\"code\":400,\"message\":\"Bad Request\"}"));
            return;
        case HttpRequestReader::State::TooLarge:
            finish(413, QByteArrayLiteral("{\"code\":413,\"message\":\"Payload Too Large\"}"));
            return;
        case HttpRequestReader::State::Complete:
            m_answering = true;
            answer(m_reader.request());
            return;
        }
    }

    QCoro::Task<> answer(HttpRequestMessage message) {
        QPointer<Connection> self(this);
        HttpRequest request;
        request.method = message.method;
        request.url = QStringLiteral("http://127.0.0.1") + QString::fromUtf8(message.target);
        if (!message.body.isEmpty())
            request.body = message.body;
        const TransportOutcome outcome = co_await m_backend.send(std::move(request));
        if (!self)
            co_return;
        Q_EMIT m_service.requestServed(loggableLine(message.requestLine), outcome.reply.status);
        finish(outcome.reply.status, outcome.reply.body);
    }

    void finish(int status, const QByteArray& body) {
        m_socket->write(httpResponse(status, body));
        m_socket->disconnectFromHost();
    }

    QTcpSocket* m_socket;
    Transport& m_backend;
    DevService& m_service;
    HttpRequestReader m_reader;
    bool m_answering = false;
};

} // namespace

DevService::DevService(Transport& backend, QObject* parent) : QObject(parent), m_backend(backend) {
    connect(&m_server, &QTcpServer::newConnection, this, &DevService::accept);
}

bool DevService::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

void DevService::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection())
        new Connection(socket, m_backend, *this);
}

} // namespace hc::dev
