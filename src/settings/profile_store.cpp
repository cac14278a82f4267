#include "settings/profile_store.h"

#include "settings/profile_service.h"

namespace hc {

ProfileStore::ProfileStore(ProfileService& service, QObject* parent)
    : QObject(parent), m_service(service) {}

QCoro::Task<> ProfileStore::fetchProfile() {
    const int generation = ++m_generation;
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();

    const Result<DoctorProfile> result = co_await m_service.getProfile();
    if (generation != m_generation)
        co_return;
    if (result)
        m_profile = result.value();
    else
        m_error = result.error();
    m_isLoading = false;
    Q_EMIT changed();
}

void ProfileStore::clear() {
    ++m_generation;
    m_profile.reset();
    m_error.reset();
    m_isLoading = false;
    Q_EMIT changed();
}

} // namespace hc
