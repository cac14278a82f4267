#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace hc::test {

// A real HTTP or HTTPS server on 127.0.0.1 for transport tests. Each request is answered by the
// handler; a response can be delayed, stalled, streamed in pieces or sent without a length.
class TestServer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Http, Https };
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray method;
        QByteArray target; // path and query
        Headers headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    struct Response {
        int status = 200;
        Headers headers;
        QByteArray body;
        int delayMs = 0;    // before the status line
        bool stall = false; // never answer
        bool omitContentLength = false;
        int chunkSize = 0;        // > 0: the body goes out in pieces of this size...
        int chunkIntervalMs = 0;  // ...this far apart
        int stallAfterBytes = -1; // >= 0: stop sending after this much of the body
    };

    explicit TestServer(Mode mode = Mode::Http, QObject* parent = nullptr);
    ~TestServer() override;

    bool listen();
    quint16 port() const;
    // http://127.0.0.1:port or https://localhost:port
    QString baseUrl() const;
    void setHandler(std::function<Response(const Request&)> handler);

    const QList<Request>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }

    static Response json(const QByteArray& body, int status = 200);
    static Response redirect(const QString& location, int status = 302);
    // The certificate the HTTPS server presents; clients trust it explicitly.
    static QList<QSslCertificate> certificate();

private:
    class Connection;
    void accept();
    void answer(QTcpSocket* socket, const Request& request);

    Mode m_mode;
    std::unique_ptr<QTcpServer> m_server;
    std::function<Response(const Request&)> m_handler;
    QList<Request> m_requests;
    int m_connections = 0;
};

} // namespace hc::test
