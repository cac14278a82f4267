#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace hc {

// Where the network may go: HTTPS to the allowed domains and their subdomains; plain HTTP only to
// this machine, and only where the build allows it (the development service).
class HostPolicy {
public:
    enum class Loopback { Refused, Allowed };
    explicit HostPolicy(QStringList domains, Loopback loopback = Loopback::Refused);
    bool allows(const QUrl& url) const;

private:
    QStringList m_domains;
    Loopback m_loopback;
};

struct BuildSettings;
// The policy a build's settings describe.
HostPolicy hostPolicyOf(const BuildSettings& settings);

} // namespace hc
