#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hc {

// The state of a payment handed to the patient. Only `Paid` means the money arrived.
enum class DelegateStatus { Pending, Paid, Refunded, Expired, Cancelled };

// The service's answer to a delegated payment request.
struct DelegatePaymentInfo {
    QString token;
    QString sessionNo;
    QString prescriptionNo;
    QString payUrl; // always https, in normalised form
    QString qrCode; // a data address of a PNG picture when usable
    QDateTime expiresAt;
    double amount = 0;
    DelegateStatus status = DelegateStatus::Pending;
};

// The texts of the delegated payment's rejections, shown to the doctor unchanged.
namespace delegateTexts {
QString incomplete();    // a requirement of the answer failed
QString statusUnknown(); // the status is none of the known ones
QString createFailed();  // the service refused without a message
QString unconfirmed();   // a status answer that cannot be read
} // namespace delegateTexts

// Reads `data` of a create answer; the failure is the text to show.
Result<DelegatePaymentInfo> readDelegatePaymentInfo(const QJsonObject& data);
// The delegated status rule: `sync_pending` true means pending whatever `status` says.
Result<DelegateStatus> readDelegateStatus(const QJsonObject& data);

// The picture of a "data:image/png;base64," address whose bytes begin with the PNG signature.
std::optional<QByteArray> decodePngDataAddress(const QString& address);

// "patient-payment-{sessionNo}.png", the session number kept to Latin letters, digits, "_" and "-".
QString patientPaymentFileName(const QString& sessionNo);
// "有效期至 {month}/{day} {hour}:{minute}" in local time.
QString delegateExpiryText(const QDateTime& expiresAt);

// Why the doctor cannot hand a payment to the patient now: the right is not granted, or it could
// not be confirmed (nothing when the right is granted).
std::optional<QString> patientPaymentRefusal(std::optional<bool> authorized);

} // namespace hc
