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
struct ProfileChanges;

// The signed-in doctor's profile, filled when the home frame opens and emptied at sign-out.
class ProfileStore : public QObject {
    Q_OBJECT
public:
    explicit ProfileStore(ProfileService& service, QObject* parent = nullptr);

    const std::optional<DoctorProfile>& profile() const { return m_profile; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }

    // A failed fetch keeps the previous profile and holds the failure text in error().
    QCoro::Task<> fetchProfile();
    void clear();
    // The personal-information save: the profile, then the price multiplier, then a fresh
    // profile for the sidebar, then the notice. It finishes here, so leaving the screen while it
    // runs loses none of it; an ended sign-in stops it. A refused profile is reported.
    QCoro::Task<Status> saveProfile(ProfileChanges changes, double multiplier,
                                    PriceMultiplierStore& multipliers, Feedback& feedback);

Q_SIGNALS:
    void changed();

private:
    ProfileService& m_service;
    std::optional<DoctorProfile> m_profile;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    int m_generation = 0; // the newest fetch wins; clear() drops any fetch under way
};

} // namespace hc
