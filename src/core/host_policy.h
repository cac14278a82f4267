#pragma once

#include <QString>
#include <QUrl>

namespace hc {

// Where the network may go: HTTPS to the service's domain and its subdomains, plain HTTP only to
// this machine (the development service).
class HostPolicy {
public:
    explicit HostPolicy(QString serviceDomain) : m_domain(std::move(serviceDomain).toLower()) {}
    bool allows(const QUrl& url) const;

private:
    QString m_domain;
};

} // namespace hc
