#include "app/session_trail.h"

#include "core/auth/auth_store.h"
#include "core/diagnostic_trail.h"

namespace hc {

SessionTrail::SessionTrail(AuthStore& auth, QObject* parent) : QObject(parent), m_auth(auth) {
    connect(&m_auth, &AuthStore::changed, this, &SessionTrail::onChanged);
    onChanged();
}

void SessionTrail::onChanged() {
    const std::optional<qint64> doctor =
        m_auth.isLoggedIn() ? std::optional<qint64>(m_auth.currentUser()->id) : std::nullopt;
    if (doctor == m_doctor)
        return;
    if (m_doctor)
        trail::signedOut();
    if (doctor)
        trail::signedIn(*doctor);
    m_doctor = doctor;
}

} // namespace hc
