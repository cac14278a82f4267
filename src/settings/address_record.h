#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace hc {

// A delivery address in the service's own member names, read leniently and sent back as is.
struct Address {
    qint64 id = 0;
    QString recipient_name;
    QString recipient_phone;
    QString province;
    QString city;
    QString district;
    QString detail_address;
    QString postal_code;
    QString address_name;
    int address_type = 1;
    bool is_default = false;
    // Members the workstation does not know, sent back unchanged.
    QJsonObject otherMembers;

    // Missing texts read empty, a missing type reads 1, the default flag only when exactly true.
    static Address fromJson(const QJsonValue& value);
    // A record not yet stored (id 0) goes without an id; unknown members go as received.
    QJsonObject toJson() const;

    // Province, city, county and detail joined without separators.
    QString fullAddress() const;
    // The doctor's own name for the address, else the name of its type.
    QString label() const;

    friend bool operator==(const Address&, const Address&) = default;
};

// 1 工作地址, 2 家庭地址, 3 邮寄地址; every other value 其他.
QString addressTypeName(int type);

} // namespace hc
