#include "settings/address_record.h"

#include "core/coerce.h"

namespace hc {

QString addressTypeName(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("工作地址");
    case 2:
        return QStringLiteral("家庭地址");
    case 3:
        return QStringLiteral("邮寄地址");
    default:
        return QStringLiteral("其他");
    }
}

namespace {

const QStringList& knownMembers() {
    static const QStringList names{QStringLiteral("id"),
                                   QStringLiteral("recipient_name"),
                                   QStringLiteral("recipient_phone"),
                                   QStringLiteral("province"),
                                   QStringLiteral("city"),
                                   QStringLiteral("district"),
                                   QStringLiteral("detail_address"),
                                   QStringLiteral("postal_code"),
                                   QStringLiteral("address_name"),
                                   QStringLiteral("address_type"),
                                   QStringLiteral("is_default")};
    return names;
}

} // namespace

Address Address::fromJson(const QJsonValue& value) {
    const QJsonObject record = asRecord(value);
    Address address;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (!knownMembers().contains(it.key()))
            address.otherMembers.insert(it.key(), it.value());
    }
    address.id = toInt(record.value(u"id"));
    address.recipient_name = toText(record.value(u"recipient_name"));
    address.recipient_phone = toText(record.value(u"recipient_phone"));
    address.province = toText(record.value(u"province"));
    address.city = toText(record.value(u"city"));
    address.district = toText(record.value(u"district"));
    address.detail_address = toText(record.value(u"detail_address"));
    address.postal_code = toText(record.value(u"postal_code"));
    address.address_name = toText(record.value(u"address_name"));
    const QJsonValue type = record.value(u"address_type");
    address.address_type = isPresent(type) ? static_cast<int>(toInt(type, 0)) : 1;
    address.is_default = record.value(u"is_default") == QJsonValue(true);
    return address;
}

QJsonObject Address::toJson() const {
    QJsonObject record = otherMembers;
    record.insert(QStringLiteral("recipient_name"), recipient_name);
    record.insert(QStringLiteral("recipient_phone"), recipient_phone);
    record.insert(QStringLiteral("province"), province);
    record.insert(QStringLiteral("city"), city);
    record.insert(QStringLiteral("district"), district);
    record.insert(QStringLiteral("detail_address"), detail_address);
    record.insert(QStringLiteral("postal_code"), postal_code);
    record.insert(QStringLiteral("address_name"), address_name);
    record.insert(QStringLiteral("address_type"), address_type);
    record.insert(QStringLiteral("is_default"), is_default);
    if (id != 0)
        record.insert(QStringLiteral("id"), static_cast<double>(id));
    return record;
}

QString Address::fullAddress() const {
    return province + city + district + detail_address;
}

QString Address::label() const {
    if (!address_name.isEmpty())
        return address_name;
    return addressTypeName(address_type);
}

} // namespace hc
