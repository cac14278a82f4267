#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hc {

// One step of the decoction process.
struct ProcessStep {
    QString stepName;
    std::optional<QString> operatorName;
    std::optional<QString> notes;
    QStringList images;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> completedAt;
    bool isCompleted = false;

    static ProcessStep fromJson(const QJsonValue& value);
};

// Picture addresses from a list or from one text split at bars ("a.png[|]b.png|c.png").
QStringList processImages(const QJsonValue& value);

struct LogisticsTrack {
    QString time;
    QString status;
    QString description;
};

struct LogisticsInfo {
    QString courierCompany;
    QString trackingNumber;
    int status = 0;
    std::optional<QString> latestRemark;
    QList<LogisticsTrack> tracks;

    static LogisticsInfo fromJson(const QJsonValue& value);
};

} // namespace hc
