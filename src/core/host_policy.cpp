#include "core/host_policy.h"

#include "core/build_settings.h"

namespace hc {

HostPolicy::HostPolicy(QStringList domains, Loopback loopback)
    : m_domains(std::move(domains)), m_loopback(loopback) {
    for (QString& domain : m_domains)
        domain = domain.toLower();
}

bool HostPolicy::allows(const QUrl& url) const {
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme == u"http")
        return m_loopback == Loopback::Allowed && (host == u"localhost" || host == u"127.0.0.1");
    if (scheme != u"https" || host.isEmpty())
        return false;
    for (const QString& domain : m_domains) {
        if (!domain.isEmpty() && (host == domain || host.endsWith(u'.' + domain)))
            return true;
    }
    return false;
}

HostPolicy hostPolicyOf(const BuildSettings& settings) {
    return HostPolicy(settings.allowedDomains, settings.loopbackAllowed
                                                   ? HostPolicy::Loopback::Allowed
                                                   : HostPolicy::Loopback::Refused);
}

} // namespace hc
