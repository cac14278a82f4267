#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace hc::test {

// A forward proxy on 127.0.0.1 for proxy tests: "CONNECT host:port" opens a tunnel (HTTPS), a
// request for an absolute http:// address is passed on (plain HTTP). Every host name is taken to
// mean this machine, so a test can use names that no DNS knows.
class TestProxy : public QObject {
    Q_OBJECT
public:
    explicit TestProxy(QObject* parent = nullptr);
    ~TestProxy() override;

    bool listen();
    quint16 port() const;
    // http://127.0.0.1:port, the form the proxy variables take.
    QString address() const;
    // The first line of every request the proxy was asked to carry, e.g.
    // "CONNECT api.service.test:443 HTTP/1.1".
    const QList<QByteArray>& requestLines() const { return m_lines; }

private:
    void accept();
    void readHead(QTcpSocket* client, const std::shared_ptr<QByteArray>& buffer);
    void carry(QTcpSocket* client, quint16 port, QByteArray reply, QByteArray first);

    std::unique_ptr<QTcpServer> m_server;
    QList<QByteArray> m_lines;
};

} // namespace hc::test
