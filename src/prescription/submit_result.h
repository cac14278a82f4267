#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

// What a submission came to. outcomeUnknown means the prescription may exist at the service, so
// the doctor is sent to the order records instead of being invited to submit again.
struct SubmitResult {
    bool success = false;
    QString message;
    bool outcomeUnknown = false;
    qint64 orderId = 0;
    std::optional<qint64> prescriptionId;
    std::optional<double> totalAmount;
    std::optional<double> finalAmount;
    std::optional<double> priceMultiplier;
    QJsonValue calculation;
    bool paymentRequired = true;
    bool isCorporateOrder = false;

    static SubmitResult failed(QString message) {
        SubmitResult result;
        result.message = std::move(message);
        return result;
    }
    static SubmitResult unknown(QString message) {
        SubmitResult result = failed(std::move(message));
        result.outcomeUnknown = true;
        return result;
    }
};

} // namespace hc
