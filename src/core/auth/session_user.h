#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

class Clock;

// The signed-in user record, kept as JSON under user_info. Members keep the service's names.
struct SessionUser {
    qint64 id = 0;
    QString phone;
    QString name;
    QJsonValue avatar = QJsonValue::Null; // as received
    std::optional<QString> email;
    std::optional<QString> hospital_name;
    std::optional<QString> department;
    std::optional<QString> title;
    std::optional<QString> license_number;
    QJsonValue status = 1; // as received
    bool is_corporate_doctor = false;
    bool is_patient_payment_doctor = false;
    QString created_at;
    QString updated_at;

    QJsonObject toJson() const;
    // The picture's address when it is text.
    QString avatarText() const { return avatar.isString() ? avatar.toString() : QString(); }
};

// Builds the record from any service user object (and from the stored JSON read back).
SessionUser normalizeSessionUser(const QJsonValue& value, const Clock& clock);

} // namespace hc
