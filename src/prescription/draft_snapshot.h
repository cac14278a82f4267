#pragma once

#include "prescription/draft_state.h"

#include <QJsonObject>

#include <optional>

namespace hc {

// What of an unsent prescription is kept on disk to survive a crash: everything that changes what
// is sent, not what the service derives (prices are calculated again after a restore).
struct DraftSnapshot {
    std::optional<PatientInfo> patient;
    std::optional<Pharmacy> pharmacy;
    bool pharmacyNeedsSelection = false; // a follow-up's pharmacy is not available
    std::optional<MiddlePatent> patent;  // a follow-up's patent medicine
    QList<MedicineItem> lines;
    QList<PendingMedicine> pending;
    std::optional<DosageForm> dosageForm;
    std::optional<QString> processingOption;
    std::optional<QString> dosageFormKey;
    QJsonObject processingParams;
    QString serviceMode = QStringLiteral("raw");
    double doses = 1;
    std::optional<DeliveryAddress> address;
    bool addressLocked = false; // no address is picked for it by itself
    DeliveryPackaging packaging;
    bool packagingNeedsSelection = false;
    DecoctionParams decoction;
    QString medicalAdvice;
    QString prescriptionNote;
    SignaturePoints signaturePoints;
    std::optional<qint64> signatureId; // a stored signature chosen from the history
    std::optional<QString> signatureImageUrl;
    std::optional<qint64> submissionStartedAtMs; // an order may exist for it

    // The part the screens see; the store adds its own (DraftStore::snapshot()).
    static DraftSnapshot of(const DraftState& state);
    QJsonObject toJson() const;
    // Nothing when the record is not a snapshot this program writes.
    static std::optional<DraftSnapshot> fromJson(const QJsonObject& record);
};

} // namespace hc
