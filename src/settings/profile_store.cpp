#include "settings/profile_store.h"

#include "core/feedback.h"
#include "settings/price_multiplier_store.h"
#include "settings/profile_service.h"

#include <QPointer>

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

QCoro::Task<Status> ProfileStore::saveProfile(ProfileChanges changes, double multiplier,
                                              PriceMultiplierStore& multipliers,
                                              Feedback& feedback) {
    QPointer<Feedback> notices(&feedback);
    const int signIn = m_service.signInGeneration();
    const auto signInEnded = [this, signIn] {
        return m_service.signInGeneration() != signIn;
    };
    const Status saved = co_await m_service.updateProfile(std::move(changes));
    if (signInEnded())
        co_return Status::fail(QStringLiteral("登录状态已变更"));
    if (!saved) {
        if (notices)
            notices->error(QStringLiteral("保存失败: ") + saved.error());
        co_return saved;
    }
    co_await multipliers.save(multiplier); // its answer is not shown
    if (signInEnded())
        co_return Status::fail(QStringLiteral("登录状态已变更"));
    co_await fetchProfile();
    if (notices && !signInEnded())
        notices->success(QStringLiteral("个人信息保存成功"));
    co_return okStatus();
}

void ProfileStore::clear() {
    ++m_generation;
    m_profile.reset();
    m_error.reset();
    m_isLoading = false;
    Q_EMIT changed();
}

} // namespace hc
