#include "clinic/order_process.h"

#include "clinic/order_reading.h"
#include "core/coerce.h"
#include "prescription/record_reading.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hc {

QStringList processImages(const QJsonValue& value) {
    QStringList pieces;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            pieces.append(toText(element));
    } else if (isPresent(value)) {
        QString text = toText(value);
        text.replace(QStringLiteral("[|]"), QStringLiteral("|"));
        pieces = text.split(u'|');
    }
    QStringList images;
    for (const QString& piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            images.append(trimmed);
    }
    return images;
}

ProcessStep ProcessStep::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    ProcessStep step;
    step.stepName =
        toText(firstPresent(r, {u"step_name", u"display_step_name", u"process_status"}));
    step.operatorName = toTextOrNull(r.value(u"operator_name"));
    step.notes = toTextOrNull(r.value(u"notes"));
    step.images = processImages(firstPresent(r, {u"images", u"image_urls", u"image_base64_data"}));
    step.createdAt = serviceTime(firstPresent(r, {u"created_at", u"operate_start_time"}));
    step.completedAt = serviceTime(firstPresent(r, {u"completed_at", u"operate_end_time"}));
    const auto completed = explicitChoice(r.value(u"is_completed"));
    step.isCompleted = completed.value_or(toText(r.value(u"status")) == u"completed" ||
                                          step.completedAt.has_value());
    return step;
}

LogisticsInfo LogisticsInfo::fromJson(const QJsonValue& value) {
    const QJsonObject r = asRecord(value);
    LogisticsInfo info;
    info.courierCompany = toText(r.value(u"courier_company"));
    info.trackingNumber = toText(r.value(u"tracking_number"));
    info.status = static_cast<int>(toInt(r.value(u"status")));
    const QJsonValue latest = r.value(u"latest_route");
    if (latest.isObject())
        info.latestRemark = toTextOrNull(latest.toObject().value(u"remark"));
    for (const QJsonValue& entry : asList(r.value(u"tracks"))) {
        const QJsonObject track = asRecord(entry);
        info.tracks.append({toText(track.value(u"time")), toText(track.value(u"status")),
                            toText(track.value(u"description"))});
    }
    return info;
}

} // namespace hc
