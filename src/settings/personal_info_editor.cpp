#include "settings/personal_info_editor.h"

#include "core/feedback.h"
#include "settings/personal_info_form.h"
#include "settings/price_multiplier_store.h"
#include "settings/profile_service.h"
#include "settings/profile_store.h"

#include <QPointer>

namespace hc {

PersonalInfoEditor::PersonalInfoEditor(ProfileService& service, ProfileStore& profileStore,
                                       PriceMultiplierStore& multiplier, Feedback& feedback,
                                       QObject* parent)
    : QObject(parent), m_service(service), m_profileStore(profileStore),
      m_multiplierStore(multiplier), m_feedback(feedback) {}

QCoro::Task<> PersonalInfoEditor::load() {
    QPointer<PersonalInfoEditor> self(this);
    const int generation = ++m_generation;
    setLoading(true);
    QCoro::Task<double> multiplier = m_multiplierStore.load();
    const Result<DoctorProfile> profile = co_await m_service.getProfile();
    const double value = co_await std::move(multiplier);
    if (!self || generation != m_generation)
        co_return;
    m_multiplier = value;
    takeProfile(profile);
}

QCoro::Task<bool> PersonalInfoEditor::save(QString name, QString title, QString bio,
                                           double multiplier) {
    if (m_saving)
        co_return false;
    if (!m_profile) {
        m_feedback.error(QStringLiteral("用户信息未加载"));
        co_return false;
    }
    QPointer<PersonalInfoEditor> self(this);
    m_saving = true;
    Q_EMIT changed();
    // The store carries the save to its end, also when this screen is left meanwhile.
    const Status saved =
        co_await m_profileStore.saveProfile(personalInfo::changesFor(*m_profile, name, title, bio),
                                            multiplier, m_multiplierStore, m_feedback);
    if (!self)
        co_return saved.isOk();
    if (saved) {
        m_multiplier = multiplier;
        co_await reloadProfile();
        if (!self)
            co_return true;
    }
    m_saving = false;
    Q_EMIT changed();
    co_return saved.isOk();
}

QCoro::Task<> PersonalInfoEditor::reloadProfile() {
    QPointer<PersonalInfoEditor> self(this);
    const int generation = ++m_generation;
    setLoading(true);
    const Result<DoctorProfile> profile = co_await m_service.getProfile();
    if (!self || generation != m_generation)
        co_return;
    takeProfile(profile);
}

// A failed reading keeps the profile (and the doctor's input) as it was.
void PersonalInfoEditor::takeProfile(const Result<DoctorProfile>& profile) {
    if (profile.isOk()) {
        m_profile = profile.value();
        Q_EMIT profileLoaded();
    } else {
        m_feedback.error(QStringLiteral("加载用户信息失败: ") + profile.error());
    }
    setLoading(false);
}

void PersonalInfoEditor::setLoading(bool loading) {
    m_loading = loading;
    Q_EMIT changed();
}

} // namespace hc
