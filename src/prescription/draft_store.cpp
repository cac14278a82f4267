#include "prescription/draft_store.h"

#include "core/auth/auth_store.h"
#include "core/clock.h"
#include "prescription/draft_rules.h"
#include "prescription/herb_matcher.h"
#include "prescription/prescription_service.h"
#include "prescription/template_herbs.h"
#include "prescription/template_service.h"

#include <QPointer>

#include <algorithm>

namespace hc {

namespace {

using Aspect = DraftStore::Aspect;

std::optional<Pharmacy> preferredPharmacy(const QList<Pharmacy>& pharmacies) {
    if (pharmacies.isEmpty())
        return std::nullopt;
    for (const Pharmacy& pharmacy : pharmacies)
        if (pharmacy.isDefault)
            return pharmacy;
    return pharmacies.first();
}

std::optional<DeliveryAddress> preferredAddress(const QList<DeliveryAddress>& addresses) {
    if (addresses.isEmpty())
        return std::nullopt;
    for (const DeliveryAddress& address : addresses)
        if (address.isDefault)
            return address;
    return addresses.first();
}

} // namespace

DraftStore::DraftStore(PrescriptionService& prescriptions, DeliveryPackagingService& packagings,
                       TemplateService& templates, AuthStore& auth, const Clock& clock,
                       QObject* parent)
    : QObject(parent), m_prescriptions(prescriptions), m_packagings(packagings),
      m_templates(templates), m_clock(clock) {
    auth.onAccountChange(this, [store = QPointer<DraftStore>(this)] {
        if (store)
            store->resetForAccountChange();
    });
}

DraftStore::~DraftStore() = default;

bool DraftStore::hasDraft() const {
    return hc::hasDraft(m_state);
}

bool DraftStore::canCalculateFull() const {
    return hc::canCalculateFull(m_state);
}

bool DraftStore::canCalculateMedicines() const {
    return hc::canCalculateMedicines(m_state);
}

// ---- loads ---------------------------------------------------------------------------------

QCoro::Task<> DraftStore::initialize() {
    const quint64 account = m_accountGeneration;
    m_state.isLoading = true;
    notify(Aspect::Progress);
    // All four run at once; each applies its own result.
    auto pharmacies = loadPharmacies();
    auto forms = loadDosageForms();
    auto addresses = loadDeliveryAddresses();
    auto templates = loadPrescriptionTemplates();
    co_await std::move(pharmacies);
    co_await std::move(forms);
    co_await std::move(addresses);
    co_await std::move(templates);
    if (account != m_accountGeneration)
        co_return; // another doctor's draft starts uninitialised
    m_state.isLoading = false;
    m_state.initialized = true;
    notify(Aspect::Progress);
}

QCoro::Task<> DraftStore::loadPharmacies() {
    const quint64 account = m_accountGeneration;
    QList<Pharmacy> pharmacies = co_await m_prescriptions.getPharmacies();
    if (account != m_accountGeneration)
        co_return;
    m_state.pharmacies = std::move(pharmacies);
    if (!m_state.selectedPharmacy && !m_state.pharmacyNeedsSelection)
        m_state.selectedPharmacy = preferredPharmacy(m_state.pharmacies);
    notify(Aspect::Pharmacy);
}

QCoro::Task<> DraftStore::loadDosageForms() {
    const quint64 account = m_accountGeneration;
    QList<DosageForm> forms = co_await m_prescriptions.getDosageForms();
    if (account != m_accountGeneration)
        co_return;
    m_state.dosageForms = std::move(forms);
    settleDosageForm(false);
    notify(Aspect::DosageForm);
}

QCoro::Task<> DraftStore::loadDeliveryAddresses() {
    const quint64 account = m_accountGeneration;
    QList<DeliveryAddress> addresses = co_await m_prescriptions.getDeliveryAddresses();
    if (account != m_accountGeneration)
        co_return;
    m_state.addresses = std::move(addresses);
    if (!m_addressLocked && !m_state.selectedAddress)
        m_state.selectedAddress = preferredAddress(m_state.addresses);
    notify(Aspect::Address);
}

QCoro::Task<> DraftStore::loadPrescriptionTemplates() {
    const quint64 account = m_accountGeneration;
    QList<PrescriptionTemplate> system = co_await m_templates.getSystemPrescriptionTemplates();
    QList<PrescriptionTemplate> personal = co_await m_templates.getPersonalPrescriptionTemplates();
    if (account != m_accountGeneration)
        co_return;
    m_state.prescriptionTemplates = system + personal;
    notify(Aspect::Templates);
}

QCoro::Task<> DraftStore::loadDoctorSignatureHistory() {
    if (m_state.isLoadingSignatures)
        co_return;
    const quint64 account = m_accountGeneration;
    m_state.isLoadingSignatures = true;
    notify(Aspect::Signature);
    QList<QJsonObject> history = co_await m_prescriptions.getDoctorSignatures();
    if (account != m_accountGeneration)
        co_return;
    m_state.signatureHistory = std::move(history);
    m_state.isLoadingSignatures = false;
    notify(Aspect::Signature);
}

// ---- edits ---------------------------------------------------------------------------------

void DraftStore::replaceLines(QList<MedicineItem> lines) {
    m_state.selectedMedicines = std::move(lines);
    ++m_medicinesRevision;
    notify(Aspect::Medicines);
}

void DraftStore::setDeliveryPackaging(const DeliveryPackaging& packaging) {
    m_state.packagingNeedsSelection = false;
    m_state.deliveryPackaging = packaging;
    notify(Aspect::Packaging);
    recalculate();
}

void DraftStore::setPatientInfo(const PatientInfo& patient) {
    m_state.patientInfo = patient;
    notify(Aspect::Patient);
    recalculate();
}

void DraftStore::replacePatient(const PatientInfo& patient) {
    ++m_draftGeneration;
    clearSignatureState();
    m_state.selectedAddress.reset();
    m_addressLocked = true;
    m_state.medicalAdvice.clear();
    m_state.prescriptionNote.clear();
    QList<MedicineItem> lines = m_state.selectedMedicines;
    for (MedicineItem& line : lines)
        line.note.reset();
    replaceLines(std::move(lines));
    invalidateCalculation();
    m_state.calculation.reset();
    m_state.isCalculating = false;
    notify(Aspect::Signature | Aspect::Address | Aspect::Texts | Aspect::Calculation);
    setPatientInfo(patient);
}

QCoro::Task<Status> DraftStore::selectPharmacy(Pharmacy pharmacy) {
    const quint64 generation = ++m_pharmacyGeneration;
    ++m_searchGeneration;
    m_state.isSearching = false;
    m_state.searchResults.clear();
    m_state.searchKeyword.clear();
    notify(Aspect::Search);
    if (m_state.selectedPharmacy && m_state.selectedPharmacy->id == pharmacy.id)
        co_return okStatus();

    const quint64 revision = m_medicinesRevision;
    const QList<MedicineItem> lines = m_state.selectedMedicines;
    QList<MedicineItem> rematched;
    if (!lines.isEmpty()) {
        auto result = co_await m_prescriptions.updateMedicinesPrices(lines, pharmacy.id);
        if (!result)
            co_return Status::fail(result.failure().message);
        rematched = std::move(result.value());
    }
    // Another switch, a reset or an edit of the herbs came first: this switch is void.
    if (generation != m_pharmacyGeneration || revision != m_medicinesRevision)
        co_return okStatus();
    m_state.pharmacyNeedsSelection = false;
    m_state.selectedPharmacy = pharmacy;
    notify(Aspect::Pharmacy);
    if (!lines.isEmpty())
        replaceLines(std::move(rematched));
    ++m_searchGeneration;
    m_state.searchResults.clear();
    m_state.isSearching = false;
    notify(Aspect::Search);
    recalculate();
    co_return okStatus();
}

QCoro::Task<> DraftStore::searchMedicines(QString keyword) {
    const quint64 generation = ++m_searchGeneration;
    if (keyword.trimmed().isEmpty()) {
        m_state.searchResults.clear();
        m_state.searchKeyword.clear();
        m_state.isSearching = false;
        notify(Aspect::Search);
        co_return;
    }
    if (!m_state.selectedPharmacy) {
        m_state.isSearching = false;
        notify(Aspect::Search);
        co_return;
    }
    m_state.isSearching = true;
    m_state.searchKeyword = keyword;
    notify(Aspect::Search);
    const auto hits =
        co_await m_prescriptions.searchMedicines(keyword, m_state.selectedPharmacy->id);
    if (generation != m_searchGeneration)
        co_return;
    m_state.searchResults = hits ? hits.value() : QList<MedicineItem>();
    m_state.isSearching = false;
    notify(Aspect::Search);
}

void DraftStore::addMedicine(MedicineItem item, bool recalculateAfter) {
    QList<MedicineItem> lines = m_state.selectedMedicines;
    // Only matched herbs share a line: two unmatched ones (id 0) stay apart.
    const auto same =
        item.id > 0 ? std::find_if(lines.begin(), lines.end(),
                                   [&](const MedicineItem& line) { return line.id == item.id; })
                    : lines.end();
    if (same != lines.end()) {
        same->dosage += item.dosage;
    } else {
        if (m_state.selectedPharmacy) {
            item.pharmacyId = m_state.selectedPharmacy->id;
            item.pharmacyName = m_state.selectedPharmacy->name;
        }
        lines.append(std::move(item));
    }
    replaceLines(std::move(lines));
    if (recalculateAfter)
        recalculate();
}

void DraftStore::replaceMedicines(const QList<MedicineItem>& items) {
    replaceLines({});
    for (const MedicineItem& item : items)
        addMedicine(item, false);
    recalculate();
}

void DraftStore::updateMedicineDosage(qsizetype index, double dosage) {
    if (index < 0 || index >= m_state.selectedMedicines.size())
        return;
    QList<MedicineItem> lines = m_state.selectedMedicines;
    lines[index].dosage = dosage;
    replaceLines(std::move(lines));
    recalculate();
}

void DraftStore::removeMedicine(qsizetype index) {
    if (index < 0 || index >= m_state.selectedMedicines.size())
        return;
    QList<MedicineItem> lines = m_state.selectedMedicines;
    lines.removeAt(index);
    replaceLines(std::move(lines));
    recalculate();
}

void DraftStore::setPendingOcrMedicines(const QList<PendingMedicine>& pending) {
    m_state.pendingOcrMedicines = pending;
    notify(Aspect::Medicines);
}

void DraftStore::settleDosageForm(bool firstOption) {
    DraftDosageForm& form = m_state.dosageForm;
    const QList<DosageForm>& offered = m_state.dosageForms;
    if (form.key) {
        // Never another form in place of the named one: unresolved until the doctor chooses.
        form.served = resolveDosageForm(*form.key, offered);
    } else if (m_state.middlePatent) {
        form.served.reset(); // a patent's order names no herbal form
    } else {
        const bool stillOffered =
            form.served && std::any_of(offered.cbegin(), offered.cend(), [&](const DosageForm& f) {
                return f.name == form.served->name;
            });
        if (!stillOffered)
            form.served = offered.isEmpty() ? std::nullopt : std::optional(offered.first());
    }
    const std::optional<QString>& option = m_state.selectedProcessingOption;
    const bool keepOption = !firstOption && form.served && option &&
                            form.served->processingOptionKeys.contains(*option);
    if (!keepOption)
        m_state.selectedProcessingOption =
            form.served ? firstProcessingOption(*form.served) : std::nullopt;
}

void DraftStore::selectProcessingOption(const QString& key) {
    m_state.selectedProcessingOption = key;
    notify(Aspect::DosageForm);
    recalculate();
}

void DraftStore::setDoses(double doses) {
    m_state.doses = doses;
    notify(Aspect::Doses);
    recalculate();
}

void DraftStore::selectDeliveryAddress(const DeliveryAddress& address) {
    m_state.selectedAddress = address;
    m_addressLocked = false;
    notify(Aspect::Address);
    recalculate();
}

void DraftStore::clearDeliveryAddress() {
    m_addressLocked = true;
    invalidateCalculation();
    m_state.selectedAddress.reset();
    m_state.calculation.reset();
    m_state.calculationError.reset();
    m_state.isCalculating = false;
    notify(Aspect::Address | Aspect::Calculation);
}

void DraftStore::setMedicalAdvice(const QString& text) {
    m_state.medicalAdvice = text;
    notify(Aspect::Texts);
}

void DraftStore::setPrescriptionNote(const QString& text) {
    m_state.prescriptionNote = text;
    notify(Aspect::Texts);
}

void DraftStore::setServiceMode(const QString& mode) {
    if (mode == m_state.serviceMode)
        return;
    m_state.serviceMode = mode;
    notify(Aspect::DosageForm);
    recalculate();
}

void DraftStore::setDosageFormWithParams(const QString& key, const QJsonObject& params) {
    m_state.dosageForm.key = key;
    m_state.processingParams = params;
    m_state.processingParams.insert(QStringLiteral("dosage_form"), key);
    settleDosageForm(true);
    notify(Aspect::DosageForm);
    recalculate();
}

void DraftStore::updateProcessingParams(const QJsonObject& params) {
    m_state.processingParams = params;
    if (m_state.dosageForm.key)
        m_state.processingParams.insert(QStringLiteral("dosage_form"), *m_state.dosageForm.key);
    notify(Aspect::DosageForm);
    recalculate();
}

void DraftStore::resetDosageFormSelection() {
    settleDosageForm(true);
    notify(Aspect::DosageForm);
    recalculate();
}

// ---- signature -----------------------------------------------------------------------------

void DraftStore::clearSignatureState() {
    ++m_signatureRevision;
    m_state.signaturePoints.clear();
    m_state.selectedSignatureId.reset();
    m_state.selectedSignatureImageUrl.reset();
}

void DraftStore::clearSignature() {
    clearSignatureState();
    notify(Aspect::Signature);
}

void DraftStore::setSignaturePoints(const SignaturePoints& points) {
    ++m_signatureRevision;
    m_state.signaturePoints = points;
    notify(Aspect::Signature);
}

void DraftStore::selectStoredSignature(std::optional<qint64> id, std::optional<QString> imageUrl) {
    ++m_signatureRevision;
    m_state.selectedSignatureId = id;
    m_state.selectedSignatureImageUrl = std::move(imageUrl);
    notify(Aspect::Signature);
}

// ---- templates, submission -----------------------------------------------------------------

QCoro::Task<Status> DraftStore::applyPrescriptionTemplate(PrescriptionTemplate tpl) {
    if (m_state.middlePatent)
        co_return Status::fail(QStringLiteral("当前为中成药复诊，如需使用草药模板请先重置处方"));
    if (!m_state.selectedPharmacy)
        co_return Status::fail(QStringLiteral("请先选择药房"));
    const quint64 generation = m_pharmacyGeneration;
    const auto matched = co_await matchTemplateHerbs(m_prescriptions, templateHerbs(tpl.items),
                                                     m_state.selectedPharmacy->id);
    if (!matched)
        co_return Status::fail(matched.failure().message);
    if (generation != m_pharmacyGeneration)
        co_return Status::fail(QStringLiteral("药房或处方已变更，请重新应用模板"));
    replaceLines(mergeMedicineItems(matched.value()));
    clearSignatureState();
    m_state.doses = 1;
    notify(Aspect::Signature | Aspect::Doses);
    // The template's own dosage form is not taken over.
    resetDosageFormSelection();
    co_return okStatus();
}

Submission DraftStore::submissionBody(const QString& paymentMethod) const {
    Submission body = buildSubmission(m_state, m_decoction, 0, paymentMethod);
    body.doctorSignatureId.reset();
    return body;
}

QCoro::Task<SubmitResult> DraftStore::submitPrescription(qint64 signatureId, QString paymentMethod,
                                                         bool resendConfirmed,
                                                         std::optional<Submission> confirmed) {
    if (m_submitting)
        co_return SubmitResult::failed(QStringLiteral("正在提交中，请勿重复点击"));
    if (const auto refusal = submissionRefusal(m_state, signatureId))
        co_return SubmitResult::failed(*refusal);
    if (m_state.submissionStartedAtMs && !resendConfirmed)
        co_return SubmitResult::failed(
            QStringLiteral("上次提交的结果尚未确认，请先到开方记录核对是否已生成订单"));
    Submission body = buildSubmission(m_state, m_decoction, signatureId, paymentMethod);
    if (confirmed) {
        confirmed->doctorSignatureId = signatureId;
        if (!(*confirmed == body))
            co_return SubmitResult::failed(
                QStringLiteral("处方内容在确认后有变动，请重新核对后提交"));
        body = std::move(*confirmed);
    }
    m_state.selectedMedicines = mergeMedicineItems(m_state.selectedMedicines);
    notify(Aspect::Medicines);
    m_submitting = true;
    const quint64 draft = m_draftGeneration;
    // The earliest attempt that may have created the order is the one the doctor is told about.
    const std::optional<qint64> earlierMark = m_state.submissionStartedAtMs;
    if (!earlierMark)
        m_state.submissionStartedAtMs = m_clock.nowMs();
    const std::optional<qint64> mark = m_state.submissionStartedAtMs;
    notify(Aspect::Submission);
    if (m_markKeeper && !m_markKeeper()) {
        // Unkept, the mark would be missing after a crash: an order that may exist would come
        // back as a plain unsent draft.
        m_submitting = false;
        m_state.submissionStartedAtMs = earlierMark;
        notify(Aspect::Submission);
        co_return SubmitResult::failed(
            QStringLiteral("处方草稿未能保存到本机，为避免重复开方，本次未提交，请稍后重试"));
    }
    const QPointer<DraftStore> self(this);
    SubmitResult result = co_await m_prescriptions.submitPrescription(std::move(body));
    if (!self)
        co_return result;
    m_submitting = false;
    if (draft != m_draftGeneration) {
        // The draft went away meanwhile. An order may still have been created: send the doctor
        // to the records instead of inviting a second submission.
        if (result.success || result.outcomeUnknown)
            co_return SubmitResult::unknown(QStringLiteral("提交结果尚未确认，请到订单记录查看"));
        // Refused: the moved draft carries no mark of this attempt (a reset one carries none).
        if (m_state.submissionStartedAtMs == mark && mark != earlierMark) {
            m_state.submissionStartedAtMs = earlierMark;
            notify(Aspect::Submission);
        }
        co_return SubmitResult::failed(QStringLiteral("草稿或账号已变更"));
    }
    if (result.success) {
        // Here and not on the screen: the order exists even when no screen is left to say so.
        resetPrescription();
    } else if (!result.outcomeUnknown) {
        // Refused: this attempt created nothing.
        m_state.submissionStartedAtMs = earlierMark;
        notify(Aspect::Submission);
    }
    co_return result;
}

// ---- reset, account change -----------------------------------------------------------------

void DraftStore::resetPrescription() {
    ++m_draftGeneration;
    if (!m_addressLocked)
        m_addressLocked = m_state.patientInfo.has_value();
    m_decoction = {};
    m_state.middlePatent.reset();
    m_state.pharmacyNeedsSelection = false;
    m_state.packagingNeedsSelection = false;
    clearSignatureState();
    ++m_searchGeneration;
    ++m_pharmacyGeneration;
    m_state.isSearching = false;
    m_state.deliveryPackaging = DeliveryPackaging::defaultPackaging();
    invalidateCalculation();
    m_state.patientInfo.reset();
    m_state.selectedMedicines.clear();
    ++m_medicinesRevision;
    m_state.pendingOcrMedicines.clear();
    m_state.searchResults.clear();
    m_state.searchKeyword.clear();
    m_state.calculation.reset();
    m_state.medicineCalculation.reset();
    m_state.calculationError.reset();
    m_state.isCalculating = false;
    m_state.medicalAdvice.clear();
    m_state.prescriptionNote.clear();
    m_state.doses = 1;
    m_state.selectedAddress.reset();
    m_state.dosageForm = {}; // the next draft starts on the service's first form
    m_state.processingParams = {};
    m_state.submissionStartedAtMs.reset();
    if (!m_state.pharmacies.isEmpty())
        m_state.selectedPharmacy = preferredPharmacy(m_state.pharmacies);
    settleDosageForm(true);
    notify(Aspect::All);
}

void DraftStore::resetForAccountChange() {
    ++m_accountGeneration;
    resetPrescription();
    m_addressLocked = false;
    m_state.pharmacies.clear();
    m_state.dosageForms.clear();
    m_state.addresses.clear();
    m_state.prescriptionTemplates.clear();
    m_state.signatureHistory.clear();
    m_state.isLoadingSignatures = false;
    m_state.isLoading = false;
    m_state.selectedPharmacy.reset();
    m_state.dosageForm = {};
    m_state.selectedProcessingOption.reset();
    m_state.serviceMode = QStringLiteral("raw");
    m_state.initialized = false;
    notify(Aspect::All);
}

} // namespace hc
