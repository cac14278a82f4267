#pragma once

#include "prescription/medicine_item.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Records of prescription authoring read from the service's replies.
namespace hc {

struct Pharmacy {
    qint64 id = 0;
    QString name;
    QString code;
    QString description;
    QString address;
    QString phone;
    QString pharmacyTypeName;
    double priceCoefficient = 1; // kept on the record; nothing in the client computes with it
    bool isDefault = false;
    bool authorized = true;

    static Pharmacy fromJson(const QJsonValue& value);
};

// A dosage form as the service offers it.
struct DosageForm {
    QString name;
    QString displayName;
    QString description;
    QJsonObject processingOptions;    // option key → {label, …}
    QStringList processingOptionKeys; // in the order the service sent them
    double baseProcessingFee = 0;

    // `optionOrder` is the service's order of the options; keys it lacks follow in sorted order.
    static DosageForm fromJson(const QJsonValue& value, const QStringList& optionOrder = {});
};

struct DeliveryAddress {
    qint64 id = 0;
    QString receiverName;
    QString phone;
    QString province;
    QString city;
    QString district;
    QString detailAddress;
    bool isDefault = false;

    static DeliveryAddress fromJson(const QJsonValue& value);
    QString fullAddressText() const;
    friend bool operator==(const DeliveryAddress&, const DeliveryAddress&) = default;
};

struct MiddlePatent {
    qint64 id = 0;
    QString name;
    int stepDays = 0; // days are chosen in steps of this size
    int maxDays = 0;
};

struct ClinicInfo {
    qint64 id = 0;
    qint64 userId = 0;
    QString clinicName;
    QString province;
    QString city;
    QString district;
    QString detailAddress;
    QString fullAddress;
    QString phone;

    static ClinicInfo fromJson(const QJsonValue& value);
};

struct ProcessingDetail {
    QString label;
    QString value;
};

// The service's price of a draft; all amounts in yuan.
struct PriceCalculation {
    double deliveryPackagingFee = 0;
    double medicineTotal = 0; // medicines, all doses
    double processingFee = 0; // includes the delivery packaging fee
    double packagingFee = 0;
    double shippingFee = 0;
    double totalAmount = 0; // amount to pay
    std::optional<double> finalAmount;
    std::optional<double> priceMultiplier; // display coefficient that applied
    QList<MedicineItem> items;
    std::optional<QString> notes;
    QList<ProcessingDetail> processingDetails;

    static PriceCalculation fromJson(const QJsonValue& value);
};

// A herb read from a photographed prescription or the assistant. Once it is left out of the
// prescription it is a PendingMedicine, whose reason says why.
struct RecognizedMedicine {
    QString name;
    double dosage = 0; // per dose, in unit
    QString unit = QStringLiteral("g");
    std::optional<QString> note;
    std::optional<QString> reason; // why it needs checking

    friend bool operator==(const RecognizedMedicine&, const RecognizedMedicine&) = default;
};
using PendingMedicine = RecognizedMedicine;

} // namespace hc
