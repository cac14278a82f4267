#pragma once

#include "core/result.h"
#include "settings/doctor_profile.h"

#include <QCoroTask>

#include <optional>

namespace hc {

class Clock;
class ServiceClient;

// The values a personal-information save may change; only those given are sent.
struct ProfileChanges {
    qint64 userId = 0;
    std::optional<QString> doctorName;
    std::optional<QString> title;
    std::optional<QString> department;
    std::optional<QString> avatar;
    std::optional<QString> bio;
};

class ProfileService {
public:
    ProfileService(ServiceClient& client, const Clock& clock);

    QCoro::Task<Result<DoctorProfile>> getProfile();
    QCoro::Task<Status> updateProfile(ProfileChanges changes);
    // Changes whenever a sign-in begins or ends; work spanning several calls compares it.
    int signInGeneration() const;

private:
    ServiceClient& m_client;
    const Clock& m_clock;
};

} // namespace hc
