#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

class Clock;

// The service's record of the signed-in doctor as a practitioner.
struct DoctorProfile {
    qint64 id = 0;
    QString username;
    QString doctorName;
    QString realName;
    qint64 gender = 0;
    QString genderText;
    QString phone;
    std::optional<QString> avatar;
    QString title;
    QString hospital;
    QString department;
    qint64 userType = 0;
    qint64 status = 0;
    QString statusText;
    bool isVerified = false;
    qint64 patientCount = 0;
    QString birthday;
    QString idCard;
    QString email;
    QString address;
    QString bio;
    double priceCoefficient = 0;
    std::optional<QDateTime> lastLoginAt;
    QDateTime createdAt;
    QDateTime updatedAt;

    static DoctorProfile fromJson(const QJsonValue& value, const Clock& clock);
};

} // namespace hc
