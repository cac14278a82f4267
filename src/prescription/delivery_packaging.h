#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace hc {

// How the order is packed for delivery. The default is the free company packaging, id 0.
struct DeliveryPackaging {
    qint64 id = 0;
    QString name = QStringLiteral("公司包装");
    double fee = 0;
    qint64 version = 0;

    static DeliveryPackaging fromJson(const QJsonValue& value);
    static DeliveryPackaging defaultPackaging() { return {}; }
    friend bool operator==(const DeliveryPackaging&, const DeliveryPackaging&) = default;
    // The two fields a packaging is sent as.
    void writeTo(QJsonObject& body) const;
    // Two packagings are the same choice when id and version are equal.
    bool isSameChoice(const DeliveryPackaging& other) const {
        return id == other.id && version == other.version;
    }
};

// "免费" for 0, otherwise "¥{fee}/单" with two decimals.
QString packagingFeeText(double fee);

} // namespace hc
