#pragma once

// A local HTTPS server that serves installers the way real servers misbehave: with or without a
// declared length, other statuses, redirects, and bodies that stall halfway.

#include "fixtures/test_tls.h"

#include <QHash>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

namespace hc::test {

class InstallerServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool declareLength = true;
        QByteArray location;    // for redirects
        qint64 stallAfter = -1; // send this many body bytes, then keep the connection silent

        static Route serve(QByteArray body, int status = 200) {
            Route route;
            route.status = status;
            route.body = std::move(body);
            return route;
        }
        static Route redirect(QByteArray location) {
            Route route = serve({}, 302);
            route.location = std::move(location);
            return route;
        }
    };

    InstallerServer() {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(certificate());
        tls.setPrivateKey(QSslKey(QByteArray(fixture::testKeyPem), QSsl::Ec));
        m_server.setSslConfiguration(tls);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server,
                         [this] { accept(); });
        m_server.listen(QHostAddress::LocalHost);
    }

    static QSslCertificate certificate() {
        return QSslCertificate(QByteArray(fixture::testCertificatePem));
    }

    void on(const QByteArray& path, Route route) { m_routes.insert(path, std::move(route)); }
    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    quint16 port() const { return m_server.serverPort(); }
    int hits(const QByteArray& path) const { return m_hits.value(path); }

private:
    void accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(&m_server);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { onRequest(socket); });
        }
    }

    void onRequest(QTcpSocket* socket) {
        QByteArray& pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.clear();
        const QByteArray path = requestLine.value(1);
        ++m_hits[path];
        const Route route = m_routes.value(path, Route::serve("not here", 404));
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
        if (route.declareLength)
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        if (!route.location.isEmpty())
            head += "Location: " + route.location + "\r\n";
        head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
        socket->write(head);
        if (route.stallAfter >= 0) {
            socket->write(route.body.left(route.stallAfter));
            return;
        }
        socket->write(route.body);
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QByteArray, int> m_hits;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

} // namespace hc::test
