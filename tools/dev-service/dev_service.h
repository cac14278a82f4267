#pragma once

#include <QObject>
#include <QTcpServer>

namespace hc {

class Transport;

namespace dev {

// Serves the answers of a transport (the demo backend) over HTTP on 127.0.0.1 only. Each request
// line is logged without its headers, so no token ever reaches the log.
class DevService : public QObject {
    Q_OBJECT
public:
    explicit DevService(Transport& backend, QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

Q_SIGNALS:
    void requestServed(const QString& requestLine, int status);

private:
    void accept();

    Transport& m_backend;
    QTcpServer m_server;
};

} // namespace dev
} // namespace hc
