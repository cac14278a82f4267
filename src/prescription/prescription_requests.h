#pragma once

#include "prescription/delivery_packaging.h"
#include "prescription/medicine_item.h"
#include "prescription/patient_info.h"
#include "prescription/prescription_records.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

// What the draft asks the service to price.
struct CalculationRequest {
    qint64 pharmacyId = 0;
    QString dosageForm;
    int doses = 0;
    QList<MedicineItem> items;
    QString receiverAddress;
    QString serviceMode;
    std::optional<QJsonObject> processingParams;
    std::optional<DeliveryPackaging> deliveryPackaging;
    std::optional<qint64> middlePatentId;
    std::optional<QString> province;
    std::optional<QString> city;
    std::optional<QString> district;
    std::optional<QString> provinceCode;
    std::optional<QString> cityCode;
    std::optional<QString> districtCode;
};

// What the draft submits as an order.
struct Submission {
    QList<MedicineItem> medicines;
    PatientInfo patientInfo;
    DeliveryAddress deliveryAddress;
    qint64 pharmacyId = 0;
    std::optional<qint64> doctorSignatureId;
    std::optional<DeliveryPackaging> deliveryPackaging;
    std::optional<qint64> middlePatentId; // patent mode
    QString paymentMethod;
    QString dosageForm;
    int doses = 0;
    QJsonObject processingParams;
    QString medicalAdvice;
    QString decoctionMethod;
    QString usageFrequency;
    QString remark;
    std::optional<QString> department;
    std::optional<int> soakWater;
    std::optional<int> soakTime;
    std::optional<int> firstDecocTime;
    std::optional<int> secondDecocTime;

    friend bool operator==(const Submission&, const Submission&) = default;
};

} // namespace hc
