#include "prescription/delivery_packaging.h"

#include "core/coerce.h"

#include <cmath>

namespace hc {

namespace {

double finiteNumber(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : 0;
}

// Only a JSON number counts, as for the fee; one too large for an id counts as none.
qint64 wholeNumber(const QJsonValue& value) {
    return value.isDouble() ? wholePart(value.toDouble()).value_or(0) : 0;
}

} // namespace

DeliveryPackaging DeliveryPackaging::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    DeliveryPackaging packaging;
    packaging.id = wholeNumber(record.value(u"id"));
    const QJsonValue name = record.value(u"name");
    if (isPresent(name))
        packaging.name = toText(name);
    packaging.fee = finiteNumber(record.value(u"fee"));
    packaging.version = wholeNumber(record.value(u"version"));
    return packaging;
}

void DeliveryPackaging::writeTo(QJsonObject& body) const {
    body.insert(QStringLiteral("delivery_packaging_id"), static_cast<double>(id));
    body.insert(QStringLiteral("delivery_packaging_version"), static_cast<double>(version));
}

QString packagingFeeText(double fee) {
    if (fee == 0)
        return QStringLiteral("免费");
    return QStringLiteral("¥%1/单").arg(fee, 0, 'f', 2);
}

} // namespace hc
