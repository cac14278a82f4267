#pragma once

#include "core/result.h"
#include "settings/doctor_profile.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace hc {

class Feedback;
class PriceMultiplierStore;
class ProfileService;
class ProfileStore;

// What the personal-information screen edits and how it saves: the profile store saves the
// profile, the price multiplier and refreshes the sidebar's profile; the screen then reads the
// profile afresh for its fields.
class PersonalInfoEditor : public QObject {
    Q_OBJECT
public:
    PersonalInfoEditor(ProfileService& service, ProfileStore& profileStore,
                       PriceMultiplierStore& multiplier, Feedback& feedback,
                       QObject* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    const std::optional<DoctorProfile>& profile() const { return m_profile; }
    double multiplier() const { return m_multiplier; }

    // Reads the profile and the price multiplier; a profile that cannot be read is reported.
    QCoro::Task<> load();
    // True when the profile was saved. One save at a time: a second one while it runs is refused.
    QCoro::Task<bool> save(QString name, QString title, QString bio, double multiplier);

Q_SIGNALS:
    void changed();
    // A fresh profile arrived: the screen fills its fields from it.
    void profileLoaded();

private:
    QCoro::Task<> reloadProfile();
    void takeProfile(const Result<DoctorProfile>& profile);
    void setLoading(bool loading);

    ProfileService& m_service;
    ProfileStore& m_profileStore;
    PriceMultiplierStore& m_multiplierStore;
    Feedback& m_feedback;
    std::optional<DoctorProfile> m_profile;
    double m_multiplier = 1.0;
    bool m_loading = false;
    bool m_saving = false;
    int m_generation = 0; // the newest reading wins
};

} // namespace hc
