#pragma once

#include "core/result.h"
#include "prescription/draft_snapshot.h"
#include "prescription/draft_state.h"
#include "prescription/outcome.h"
#include "prescription/prescription_requests.h"
#include "prescription/reorder_data.h"
#include "prescription/submit_result.h"

#include <QCoroTask>
#include <QFlags>
#include <QObject>

#include <functional>

namespace hc {

class AuthStore;
class Clock;
class DeliveryPackagingService;
class DraftNavigator;
class PrescriptionService;
class TemplateService;

// The one prescription the signed-in doctor is writing, in memory only. Every screen reads it
// through state() and changes it only through the operations below.
//
// Screens observe one signal, changed(aspects); the flags name the fields that moved:
//   Patient, Pharmacy (list, selection, needs-selection), Medicines (herb lines, pending herbs),
//   Search, DosageForm (forms, form, option, key, params, service mode), Doses, Address,
//   Packaging, Patent, Calculation (both results, isCalculating, calculationError), Texts
//   (advice, note), Signature, Templates, Progress (isLoading, initialized), Submission (the
//   mark of a submission whose outcome is not known).
// hasDraft() answers the exit confirmation; startReorder() is the follow-up entry.
//
// Every operation that affects the price starts a calculation; only the newest one's reply is
// applied. A pharmacy switch applies its re-matched herbs only while the herb list is the one it
// started from (an edit revision, not a value comparison). A reset or an account change drops
// every reply still under way.
class DraftStore : public QObject {
    Q_OBJECT
public:
    enum class Aspect {
        Patient = 0x1,
        Pharmacy = 0x2,
        Medicines = 0x4,
        Search = 0x8,
        DosageForm = 0x10,
        Doses = 0x20,
        Address = 0x40,
        Packaging = 0x80,
        Patent = 0x100,
        Calculation = 0x200,
        Texts = 0x400,
        Signature = 0x800,
        Templates = 0x1000,
        Progress = 0x2000,
        Submission = 0x4000,
        All = 0x7fff,
    };
    Q_DECLARE_FLAGS(Aspects, Aspect)
    Q_FLAG(Aspects)

    DraftStore(PrescriptionService& prescriptions, DeliveryPackagingService& packagings,
               TemplateService& templates, AuthStore& auth, const Clock& clock,
               QObject* parent = nullptr);
    ~DraftStore() override;

    const DraftState& state() const { return m_state; }
    bool hasDraft() const;
    bool canCalculateFull() const;
    bool canCalculateMedicines() const;

    QCoro::Task<> initialize();
    QCoro::Task<> loadPharmacies();
    QCoro::Task<> loadDosageForms();
    QCoro::Task<> loadDeliveryAddresses();
    QCoro::Task<> loadPrescriptionTemplates();
    QCoro::Task<> loadDoctorSignatureHistory();

    void setDeliveryPackaging(const DeliveryPackaging& packaging);
    void setPatientInfo(const PatientInfo& patient);
    // A new patient on the same prescription: signature, address, advice, note and herb notes go.
    void replacePatient(const PatientInfo& patient);
    // Fails with the re-matching message; pharmacy and herbs are then unchanged.
    QCoro::Task<Status> selectPharmacy(Pharmacy pharmacy);
    QCoro::Task<> searchMedicines(QString keyword);
    // Adds the dosage to the line of the same matched id, else adds a line.
    void addMedicine(MedicineItem item, bool recalculate = true);
    void replaceMedicines(const QList<MedicineItem>& items);
    void updateMedicineDosage(qsizetype index, double dosage);
    void removeMedicine(qsizetype index);
    void setPendingOcrMedicines(const QList<PendingMedicine>& pending);
    void selectProcessingOption(const QString& key);
    void setDoses(double doses);
    void selectDeliveryAddress(const DeliveryAddress& address);
    void clearDeliveryAddress();
    void setMedicalAdvice(const QString& text);
    void setPrescriptionNote(const QString& text);
    void setServiceMode(const QString& mode);
    // The doctor's form: the key and its parameters; the served form follows the key, and stays
    // unresolved (and the draft unsendable) when the service does not offer it.
    void setDosageFormWithParams(const QString& key, const QJsonObject& params);
    void updateProcessingParams(const QJsonObject& params);
    // The served form found again for the draft's key, with the form's first processing option.
    void resetDosageFormSelection();
    QCoro::Task<Status> applyPrescriptionTemplate(PrescriptionTemplate tpl);
    void recalculatePrescription();
    // Marks the draft and has it kept before sending; a created order resets the draft here,
    // whoever waits for the result. A draft whose earlier submission may have created an order is
    // sent again only with resendConfirmed, the doctor's explicit decision.
    //
    // With `confirmed`, the body the doctor was shown (submissionBody()), exactly that body is
    // sent, with the signature id; a draft that has changed since is refused, nothing sent.
    QCoro::Task<SubmitResult> submitPrescription(qint64 signatureId,
                                                 QString paymentMethod = QStringLiteral("wechat"),
                                                 bool resendConfirmed = false,
                                                 std::optional<Submission> confirmed = {});
    // The body a submission of the draft as it stands sends, still without its signature.
    Submission submissionBody(const QString& paymentMethod) const;
    void resetPrescription();
    // Fills the draft from an earlier prescription; with the whole order priceable it finishes
    // once the price is known.
    QCoro::Task<Status> fillFromReorderData(ReorderData data);
    // The follow-up entry: offers to replace an unsent draft, fills it and opens the form. The
    // navigator is only watched: when it goes away meanwhile, the entry ends with false.
    QCoro::Task<bool> startReorder(DraftNavigator& navigator, ReorderData data);

    // Everything that changes what this draft sends, as kept on disk.
    DraftSnapshot snapshot() const;
    // Fills the draft from a kept one with exactly one price calculation. What cannot be taken
    // over as it was is left for the doctor to choose again: a pharmacy no longer offered, a
    // packaging changed since. Refused, with the reason, while a list it needs cannot be loaded,
    // when its dosage form is no longer offered, and over a draft being written unless the
    // doctor chose to replace it.
    QCoro::Task<Status> restore(DraftSnapshot saved, bool replaceCurrent = false);

    void setSignaturePoints(const SignaturePoints& points);
    void selectStoredSignature(std::optional<qint64> id, std::optional<QString> imageUrl);
    void clearSignature();
    // Moves with every change of the signature, so an upload can tell it is still current.
    quint64 signatureRevision() const { return m_signatureRevision; }

    // Called once the draft carries its submission mark and before anything is sent: false when
    // the marked draft could not be kept, and then nothing is sent.
    void setMarkKeeper(std::function<bool()> keeper) { m_markKeeper = std::move(keeper); }

Q_SIGNALS:
    void changed(hc::DraftStore::Aspects aspects);

private:
    // While alive, operations that would recalculate do not; the owner starts the one calculation.
    class SuppressedRecalculation {
    public:
        explicit SuppressedRecalculation(DraftStore& store) : m_store(store) {
            ++m_store.m_recalculationSuppressed;
        }
        ~SuppressedRecalculation() { --m_store.m_recalculationSuppressed; }
        SuppressedRecalculation(const SuppressedRecalculation&) = delete;
        SuppressedRecalculation& operator=(const SuppressedRecalculation&) = delete;

    private:
        DraftStore& m_store;
    };

    void notify(Aspects aspects) { Q_EMIT changed(aspects); }
    void recalculate();
    QCoro::Task<> runCalculation();
    QCoro::Task<Outcome<PriceCalculation>> boundedCalculation(CalculationRequest request);
    void applyPricedLines(const PriceCalculation& calculation);
    void invalidateCalculation();
    void replaceLines(QList<MedicineItem> lines);
    // The served form follows the key (without one, the service's first form stands in outside
    // patent mode); the
    // option is the form's first unless it is kept and still offered.
    void settleDosageForm(bool firstOption);
    void clearSignatureState();
    void resetForAccountChange();
    void applySnapshot(const DraftSnapshot& saved, const QList<DeliveryPackaging>& offered);

    PrescriptionService& m_prescriptions;
    DeliveryPackagingService& m_packagings;
    TemplateService& m_templates;
    const Clock& m_clock;
    DraftState m_state;
    DecoctionParams m_decoction;
    quint64 m_calculationGeneration = 0;
    quint64 m_draftGeneration = 0;
    quint64 m_pharmacyGeneration = 0;
    quint64 m_searchGeneration = 0;
    quint64 m_accountGeneration = 0;
    quint64 m_medicinesRevision = 0; // moved by every edit of the herb list, not by prices
    quint64 m_signatureRevision = 0;
    int m_recalculationSuppressed = 0;
    bool m_submitting = false;
    bool m_addressLocked = false;
    std::function<bool()> m_markKeeper;
};

} // namespace hc

Q_DECLARE_OPERATORS_FOR_FLAGS(hc::DraftStore::Aspects)
