#include "prescription/record_reading.h"

#include "core/coerce.h"

namespace hc {

QJsonValue firstPresent(const QJsonObject& record, std::initializer_list<QStringView> keys) {
    for (QStringView key : keys) {
        const QJsonValue value = record.value(key);
        if (isPresent(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

} // namespace hc
