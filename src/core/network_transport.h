#pragma once

#include "core/host_policy.h"
#include "core/transport.h"

#include <QList>
#include <QSslCertificate>

class QNetworkAccessManager;

namespace hc {

// HTTP over one long-lived QNetworkAccessManager, limited by the HostPolicy. Redirects are
// followed only to HTTPS addresses the policy allows.
class NetworkTransport final : public Transport {
public:
    explicit NetworkTransport(HostPolicy policy);
    ~NetworkTransport() override;

    QCoro::Task<TransportOutcome> send(HttpRequest request) override;
    // Tests trust their own local certificate this way.
    void addTrustedCertificates(const QList<QSslCertificate>& certificates);

private:
    HostPolicy m_policy;
    QNetworkAccessManager& manager();

    QNetworkAccessManager* m_manager = nullptr;
    QList<QSslCertificate> m_extraTrusted;
};

} // namespace hc
