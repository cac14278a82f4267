#include "core/system_proxy.h"

#include <QHostAddress>
#include <QNetworkAccessManager>

namespace hc {

bool isLoopbackHost(const QString& host) {
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QList<QNetworkProxy> SystemProxyFactory::queryProxy(const QNetworkProxyQuery& query) {
    if (isLoopbackHost(query.peerHostName()))
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    return systemProxyForQuery(query);
}

void useSystemProxies(QNetworkAccessManager& manager) {
    manager.setProxyFactory(new SystemProxyFactory); // the manager owns it
}

} // namespace hc
