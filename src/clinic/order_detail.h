#pragma once

#include "clinic/order_process.h"
#include "clinic/order_status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

class Clock;

// One herb line of an order.
struct OrderItem {
    qint64 id = 0;
    qint64 herbId = 0;
    QString medicineName;
    double dosage = 0; // per dose
    QString unit;
    double unitPrice = 0;
    double subtotal = 0;
    qint64 sortOrder = 0;
    std::optional<QString> note; // decoction note (先煎, 后下 …), trimmed and never blank

    static OrderItem fromJson(const QJsonValue& value);
};

// The whole order as the order detail endpoints send it.
struct OrderDetail {
    qint64 id = 0;
    QString orderNo;
    qint64 prescriptionId = 0;
    QString prescriptionNo;
    QString patientName;
    qint64 patientAge = 0;
    QString patientPhone;
    QString patientGender;
    QString symptoms;
    QString syndrome;
    QString doctorName;
    std::optional<QString> doctorSignatureImageUrl;
    qint64 pharmacyId = 0;
    QString pharmacyName;
    QString dosageForm;
    qint64 doses = 0;
    bool isDaijian = true;
    qint64 deliveryPackagingId = 0;
    qint64 deliveryPackagingVersion = 0;
    QString deliveryPackagingName;
    double deliveryPackagingFee = 0;
    std::optional<qint64> middlePatentId;
    std::optional<QString> middlePatentName;
    std::optional<qint64> middlePatentDays;
    std::optional<double> packageAmount; // millilitres per bag
    std::optional<double> packageWeight; // grams per portion
    std::optional<qint64> packageCount;
    std::optional<bool> needCarryBag;
    std::optional<QString> auxiliaryMaterials;
    std::optional<QString> packagingType;
    std::optional<qint64> soakWater;
    std::optional<qint64> soakTime;
    std::optional<qint64> firstDecocTime;
    std::optional<qint64> secondDecocTime;
    std::optional<QJsonObject> processingParams;
    std::optional<QString> decoctionMethod;
    std::optional<QString> usageFrequency;
    std::optional<QString> medicalAdvice;
    std::optional<QString> prescriptionNotes;
    std::optional<QString> remark;
    double totalAmount = 0;
    double medicineTotal = 0;
    double processingFee = 0;
    double shippingFee = 0;
    double finalAmount = 0;
    std::optional<double> priceMultiplier;
    QString recipientName;
    QString recipientPhone;
    QString recipientAddress;
    std::optional<QString> receiverProvince;
    std::optional<QString> receiverCity;
    std::optional<QString> receiverCounty;
    std::optional<QString> detailedAddress;
    int status = 1;
    QString statusText;
    std::optional<QString> currentProcessStatus;
    std::optional<QString> songlingStatus;
    std::optional<qint64> shippingStatus;
    std::optional<QDateTime> deliveredAt;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> refundDeadline;
    bool isCorporateOrder = false;
    std::optional<QString> paymentMethod;
    std::optional<QString> offlinePaymentStatus;
    std::optional<qint64> refundReviewStatus;
    std::optional<QString> refundReviewStatusText;
    std::optional<QString> refundReviewRemark;
    QList<OrderItem> items;
    QList<ProcessStep> processSteps;
    std::optional<LogisticsInfo> logistics;
    QDateTime createdAt;

    // An unreadable creation time becomes the clock's now.
    static OrderDetail fromJson(const QJsonValue& value, const Clock& clock);
};

// The carry-bag choice: the order's own members first, then those of its processing parameters,
// where a null member means "not said".
std::optional<bool> carryBagChoice(const QJsonObject& order,
                                   const std::optional<QJsonObject>& processingParams);

// What a strict fetch accepts: status 1–9, a positive id, a finite non-negative total, a
// prescription number and patient name that are not blank, and a list of items.
bool isValidOrder(const QJsonValue& data);

OrderStatusFacts statusFactsOf(const OrderDetail& order);

} // namespace hc
