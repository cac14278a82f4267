#pragma once

#include <QNetworkProxyFactory>

class QNetworkAccessManager;

namespace hc {

// The system's proxy settings (on Linux the http_proxy, https_proxy and no_proxy variables or the
// desktop's settings, on Windows the system settings), except for this machine: the development
// service on 127.0.0.1 is always reached directly.
class SystemProxyFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override;
};

// localhost, 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString& host);

// Gives the manager the system's proxy settings, whatever the Qt build chose by default.
void useSystemProxies(QNetworkAccessManager& manager);

} // namespace hc
