#pragma once

#include "prescription/draft_state.h"

#include <QJsonObject>

#include <optional>

namespace hc {

// What of an unsent prescription is kept on disk to survive a crash: what the doctor entered,
// not what the service derives (prices are calculated again after a restore).
struct DraftSnapshot {
    std::optional<PatientInfo> patient;
    std::optional<Pharmacy> pharmacy;
    QList<MedicineItem> lines;
    QList<PendingMedicine> pending;
    std::optional<DosageForm> dosageForm;
    std::optional<QString> processingOption;
    std::optional<QString> dosageFormKey;
    QJsonObject processingParams;
    QString serviceMode = QStringLiteral("raw");
    double doses = 1;
    std::optional<DeliveryAddress> address;
    DeliveryPackaging packaging;
    QString medicalAdvice;
    QString prescriptionNote;
    SignaturePoints signaturePoints;

    static DraftSnapshot of(const DraftState& state);
    QJsonObject toJson() const;
    // Nothing when the record is not a snapshot this program writes.
    static std::optional<DraftSnapshot> fromJson(const QJsonObject& record);
};

} // namespace hc
