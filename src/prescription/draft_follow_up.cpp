// The follow-up visit of the draft store: an earlier prescription fills the draft with exactly
// one price calculation, and the follow-up entry asks before replacing an unsent draft.
#include "prescription/draft_store.h"

#include "prescription/delivery_packaging_service.h"
#include "prescription/draft_navigator.h"
#include "prescription/draft_reorder.h"
#include "prescription/draft_rules.h"
#include "prescription/prescription_service.h"

#include <QPointer>

namespace hc {

QCoro::Task<Status> DraftStore::fillFromReorderData(ReorderData data) {
    const quint64 draft = m_draftGeneration;
    std::optional<MiddlePatent> patent;
    if (isPatentReorder(data)) {
        const qint64 id = data.middle_patent_id.value_or(0);
        if (id <= 0)
            co_return Status::fail(QStringLiteral("历史处方缺少中成药编号，无法复诊"));
        const auto loaded = co_await m_prescriptions.getMiddlePatent(id);
        if (!loaded)
            co_return Status::fail(loaded.failure().message);
        patent = loaded.value();
    }
    const DeliveryPackaging packaging = reorderPackaging(data);
    QList<DeliveryPackaging> offered;
    if (packaging.id > 0) {
        // Only a packaging the service may still offer is worth looking up.
        const auto loaded = co_await m_packagings.load();
        if (loaded)
            offered = loaded.value();
    }
    const bool needsChoice = packagingNeedsChoice(packaging, offered);
    if (draft != m_draftGeneration)
        co_return Status::fail(QStringLiteral("草稿已变更，请重新打开复诊"));
    {
        // Each operation below would price the draft on its own.
        const SuppressedRecalculation suppressed(*this);
        resetPrescription();
        applyReorderData(m_state, m_decoction, data);
        ++m_medicinesRevision;
        m_state.middlePatent = patent;
        notify(Aspect::All);
        if (patent) {
            replaceMedicines({});
            setDoses(data.middle_patent_days.value_or(0));
        }
        setDeliveryPackaging(packaging);
        m_state.packagingNeedsSelection = needsChoice;
        notify(Aspect::Packaging);
    }
    // Exactly one calculation for the whole fill; the form opens on a priced draft.
    if (hc::canCalculateFull(m_state))
        co_await runCalculation();
    else
        recalculate();
    co_return okStatus();
}

QCoro::Task<bool> DraftStore::startReorder(DraftNavigator& entry, ReorderData data) {
    // The screen behind the navigator may close while this waits; the store lives on.
    const QPointer<DraftNavigator> navigator(&entry);
    if (m_state.pharmacies.isEmpty())
        co_await loadPharmacies();
    if (m_state.dosageForms.isEmpty())
        co_await loadDosageForms();
    if (hasDraft()) {
        if (!navigator)
            co_return false;
        const bool replace = co_await navigator->askConfirm(
            {QStringLiteral("替换当前未提交的处方？"),
             QStringLiteral("继续将清空当前草稿并载入所选处方。"), QStringLiteral("替换草稿"),
             QStringLiteral("保留草稿")});
        if (!replace || !navigator)
            co_return false;
    }
    const Status filled = co_await fillFromReorderData(std::move(data));
    if (!navigator)
        co_return false;
    if (!filled) {
        navigator->notifyWarning(
            filled.error().isEmpty() ? QStringLiteral("复诊资料加载失败，请重试") : filled.error());
        co_return false;
    }
    navigator->navigateTo(QStringLiteral("prescription"));
    co_return true;
}

} // namespace hc
