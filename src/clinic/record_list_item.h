#pragma once

#include "clinic/order_status.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

class Clock;

// One row of the record list.
struct RecordListItem {
    qint64 id = 0;
    QString prescriptionNo;
    QString patientName;
    QJsonValue patientGender; // as sent: "male", "女", "2", …; null when absent
    QJsonValue patientAge;    // as sent; null when absent
    std::optional<QString> syndrome;
    int status = 0;
    double totalAmount = 0; // yuan
    QDateTime createdAt;
    std::optional<QString> songlingStatus;
    std::optional<QString> currentProcessStatus;
    std::optional<qint64> shippingStatus;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> completedAt;

    // An unreadable creation time becomes the clock's now.
    static RecordListItem fromJson(const QJsonValue& value, const Clock& clock);
};

OrderStatusFacts statusFactsOf(const RecordListItem& record);

struct RecordsStatistics {
    qint64 total = 0;
    qint64 pending = 0;
    qint64 paid = 0;
    qint64 processing = 0;
    qint64 shipped = 0;
    qint64 completed = 0;
    qint64 cancelled = 0;
    double totalAmount = 0;
    double monthlyAmount = 0;

    static RecordsStatistics fromJson(const QJsonValue& value);
};

} // namespace hc
