// The kept copy of the draft store: what a draft is on disk, and how a kept draft fills an empty
// one again, whole or in the state that makes the doctor choose again.
#include "prescription/draft_store.h"

#include "prescription/delivery_packaging_service.h"
#include "prescription/draft_reorder.h"
#include "prescription/draft_rules.h"

#include <QPointer>

#include <algorithm>

namespace hc {

namespace {

template <typename T, typename Same> std::optional<T> findIn(const QList<T>& list, Same same) {
    const auto found = std::find_if(list.cbegin(), list.cend(), same);
    return found == list.cend() ? std::nullopt : std::optional<T>(*found);
}

// Why a kept draft cannot come back whole now. The lists come back empty when they could not be
// loaded: taken for "nothing offered", the draft would lose its pharmacy and its form, and the
// stripped draft would be saved over the file that still has them.
std::optional<QString> restoreRefusal(const DraftState& state, const DraftSnapshot& saved) {
    if (saved.pharmacy && state.pharmacies.isEmpty())
        return QStringLiteral("药房列表未能加载");
    if (!saved.dosageForm)
        return std::nullopt;
    if (state.dosageForms.isEmpty())
        return QStringLiteral("剂型列表未能加载");
    // A form the service now names otherwise would be replaced by the first one offered.
    const bool offered =
        std::any_of(state.dosageForms.cbegin(), state.dosageForms.cend(),
                    [&](const DosageForm& form) { return form.name == saved.dosageForm->name; });
    if (!offered)
        return QStringLiteral("剂型“%1”已不在可选剂型中").arg(saved.dosageForm->name);
    return std::nullopt;
}

} // namespace

DraftSnapshot DraftStore::snapshot() const {
    DraftSnapshot kept = DraftSnapshot::of(m_state);
    kept.decoction = m_decoction;
    kept.addressLocked = m_addressLocked;
    return kept;
}

QCoro::Task<Status> DraftStore::restore(DraftSnapshot saved, bool replaceCurrent) {
    const QString changed = QStringLiteral("当前处方已有内容，未恢复上次的处方");
    // Never two prescriptions merged into one.
    if (hasDraft() && !replaceCurrent)
        co_return Status::fail(changed);
    const QPointer<DraftStore> self(this);
    const quint64 account = m_accountGeneration;
    const quint64 draft = m_draftGeneration;
    // What is offered now decides what can be taken over.
    if (m_state.pharmacies.isEmpty())
        co_await loadPharmacies();
    if (!self)
        co_return Status::fail(changed);
    if (m_state.dosageForms.isEmpty())
        co_await loadDosageForms();
    if (!self)
        co_return Status::fail(changed);
    QList<DeliveryPackaging> offered;
    if (!saved.packagingNeedsSelection && saved.packaging.id > 0) {
        const auto loaded = co_await m_packagings.load();
        if (!self)
            co_return Status::fail(changed);
        if (!loaded)
            co_return Status::fail(QStringLiteral("包装列表未能加载"));
        offered = loaded.value();
    }
    if (account != m_accountGeneration || draft != m_draftGeneration ||
        (hasDraft() && !replaceCurrent))
        co_return Status::fail(changed);
    if (const auto missing = restoreRefusal(m_state, saved))
        co_return Status::fail(*missing);
    {
        const SuppressedRecalculation suppressed(*this);
        resetPrescription();
        applySnapshot(saved, offered);
    }
    recalculate();
    co_return okStatus();
}

void DraftStore::applySnapshot(const DraftSnapshot& saved,
                               const QList<DeliveryPackaging>& offered) {
    m_state.patientInfo = saved.patient;
    m_state.middlePatent = saved.patent;
    m_state.selectedMedicines = saved.lines;
    ++m_medicinesRevision;
    m_state.pendingOcrMedicines = saved.pending;

    // The lines carry the medicine ids and prices of their pharmacy: without it they are matched
    // again when the doctor picks one.
    const std::optional<Pharmacy> pharmacy =
        saved.pharmacy ? findIn(m_state.pharmacies,
                                [&](const Pharmacy& p) { return p.id == saved.pharmacy->id; })
                       : std::nullopt;
    const bool linesNeedPharmacy = !saved.lines.isEmpty() || saved.patent.has_value();
    if (pharmacy && !saved.pharmacyNeedsSelection) {
        m_state.selectedPharmacy = pharmacy;
    } else if (saved.pharmacyNeedsSelection || (saved.pharmacy && linesNeedPharmacy)) {
        m_state.selectedPharmacy.reset();
        m_state.pharmacyNeedsSelection = true;
    }

    // A form the service no longer offers is chosen again; a named one is never replaced.
    m_state.dosageForm = {saved.dosageFormKey, std::nullopt};
    m_state.selectedProcessingOption.reset();
    if (saved.dosageFormKey || saved.dosageForm) {
        const std::optional<DosageForm> form =
            saved.dosageFormKey ? resolveDosageForm(*saved.dosageFormKey, m_state.dosageForms)
                                : findIn(m_state.dosageForms, [&](const DosageForm& f) {
                                      return f.name == saved.dosageForm->name;
                                  });
        if (form) {
            m_state.dosageForm.served = form;
            const bool optionOffered = saved.processingOption &&
                                       form->processingOptionKeys.contains(*saved.processingOption);
            m_state.selectedProcessingOption =
                optionOffered ? saved.processingOption : firstProcessingOption(*form);
        }
    }
    m_state.processingParams = saved.processingParams;
    m_state.serviceMode = saved.serviceMode;
    m_state.doses = saved.doses;
    m_decoction = saved.decoction;

    m_state.selectedAddress = saved.address;
    m_addressLocked = saved.addressLocked;
    m_state.deliveryPackaging = saved.packaging;
    m_state.packagingNeedsSelection =
        saved.packagingNeedsSelection || packagingNeedsChoice(saved.packaging, offered);

    m_state.medicalAdvice = saved.medicalAdvice;
    m_state.prescriptionNote = saved.prescriptionNote;
    ++m_signatureRevision;
    m_state.signaturePoints = saved.signaturePoints;
    m_state.selectedSignatureId = saved.signatureId;
    m_state.selectedSignatureImageUrl = saved.signatureImageUrl;
    m_state.submissionStartedAtMs = saved.submissionStartedAtMs;
    notify(Aspect::All);
}

} // namespace hc
