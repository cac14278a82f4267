#include "core/host_policy.h"

namespace hc {

bool HostPolicy::allows(const QUrl& url) const {
    if (!url.isValid() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme == u"http")
        return host == u"localhost" || host == u"127.0.0.1";
    if (scheme != u"https" || host.isEmpty() || m_domain.isEmpty())
        return false;
    return host == m_domain || host.endsWith(u'.' + m_domain);
}

} // namespace hc
