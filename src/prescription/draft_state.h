#pragma once

#include "prescription/delivery_packaging.h"
#include "prescription/medicine_item.h"
#include "prescription/patient_info.h"
#include "prescription/prescription_records.h"
#include "prescription/template_records.h"

#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace hc {

// A handwritten signature: points as fractions of the pad's width and height; none marks the
// break between two strokes.
using SignaturePoints = QList<std::optional<QPointF>>;

// The decoction settings carried over from a follow-up visit; each a positive whole number.
struct DecoctionParams {
    std::optional<int> soakWater;
    std::optional<int> soakTime;
    std::optional<int> firstDecocTime;
    std::optional<int> secondDecocTime;
};

// The draft's dosage form as one value: the catalogue key the doctor chose and the service's form
// it resolves to. A key whose form is not offered (the list not loaded, the form renamed or
// withdrawn) stays named and unresolved; such a draft is not sent until the doctor chooses again.
// Without a key the service's first form stands in, and is what the screens name.
struct DraftDosageForm {
    std::optional<QString> key;
    std::optional<DosageForm> served;

    bool unresolved() const { return key.has_value() && !served.has_value(); }
};

// Everything of the one prescription the doctor is writing that the screens show.
struct DraftState {
    DeliveryPackaging deliveryPackaging;
    bool packagingNeedsSelection = false;     // a follow-up's packaging must be chosen again
    bool pharmacyNeedsSelection = false;      // a follow-up's pharmacy is not available
    std::optional<MiddlePatent> middlePatent; // set: patent mode, doses count days
    std::optional<PatientInfo> patientInfo;
    QList<Pharmacy> pharmacies;
    std::optional<Pharmacy> selectedPharmacy;
    QList<MedicineItem> searchResults;
    QList<MedicineItem> selectedMedicines; // the herb lines, in order
    QList<PendingMedicine> pendingOcrMedicines;
    QString searchKeyword;
    QList<DosageForm> dosageForms;
    DraftDosageForm dosageForm;
    std::optional<QString> selectedProcessingOption;
    double doses = 1;
    QList<DeliveryAddress> addresses;
    std::optional<DeliveryAddress> selectedAddress;
    std::optional<PriceCalculation> calculation;         // with address, form and packaging
    std::optional<PriceCalculation> medicineCalculation; // the medicines alone, or the whole
    QList<PrescriptionTemplate> prescriptionTemplates;   // system ones, then personal ones
    bool isLoading = false;
    bool isSearching = false;
    bool isCalculating = false;
    std::optional<QString> calculationError;
    QString medicalAdvice; // including the usage lines
    QString prescriptionNote;
    QString serviceMode = QStringLiteral("raw");
    QJsonObject processingParams;
    bool initialized = false;
    SignaturePoints signaturePoints;
    QList<QJsonObject> signatureHistory;
    bool isLoadingSignatures = false;
    std::optional<qint64> selectedSignatureId;
    std::optional<QString> selectedSignatureImageUrl;
    // When a submission of this draft started whose outcome is not known: an order may exist.
    std::optional<qint64> submissionStartedAtMs;
};

} // namespace hc
