// The price calculation of the draft store: started by every change that affects the price,
// bounded to 20 seconds, and applied only while it is the newest one.
#include "prescription/draft_store.h"

#include "core/async.h"
#include "prescription/draft_rules.h"
#include "prescription/prescription_service.h"

#include <QPointer>

namespace hc {

namespace {

constexpr int calculationLimitMs = 20000;

} // namespace

void DraftStore::recalculate() {
    if (m_recalculationSuppressed > 0)
        return;
    runCalculation(); // runs on by itself; a newer one supersedes it
}

void DraftStore::recalculatePrescription() {
    recalculate();
}

void DraftStore::invalidateCalculation() {
    ++m_calculationGeneration;
}

QCoro::Task<Outcome<PriceCalculation>> DraftStore::boundedCalculation(CalculationRequest request) {
    auto reply = co_await withTimeout(m_prescriptions.calculatePrescription(std::move(request)),
                                      calculationLimitMs);
    if (!reply)
        co_return Outcome<PriceCalculation>::fail(Failure::timeout());
    co_return std::move(*reply);
}

void DraftStore::applyPricedLines(const PriceCalculation& calculation) {
    // Prices and names from the service are no edit of the list: the revision stays.
    m_state.selectedMedicines = pricedLines(m_state.selectedMedicines, calculation.items);
}

QCoro::Task<> DraftStore::runCalculation() {
    // The reply may come after the store is gone (the program closing): then it touches nothing.
    const QPointer<DraftStore> self(this);
    const quint64 generation = ++m_calculationGeneration;
    m_state.selectedMedicines = mergeMedicineItems(m_state.selectedMedicines);
    const bool full = hc::canCalculateFull(m_state);
    const bool medicines = hc::canCalculateMedicines(m_state);
    m_state.calculation.reset();
    m_state.medicineCalculation.reset();
    m_state.calculationError.reset();
    m_state.isCalculating = full || medicines;
    notify(Aspect::Calculation | Aspect::Medicines);
    if (!full && !medicines)
        co_return;

    const CalculationRequest medicinesRequest = medicinesOnlyRequest(m_state);
    std::optional<Failure> failure;
    bool priceMedicines = !full;
    if (full) {
        const auto whole = co_await boundedCalculation(fullCalculationRequest(m_state));
        if (!self || generation != m_calculationGeneration)
            co_return;
        if (whole) {
            applyPricedLines(whole.value());
            m_state.calculation = whole.value();
            m_state.medicineCalculation = whole.value();
        } else if (!medicines) {
            failure = whole.failure();
        } else {
            // The first failure stays shown while the herbs alone are still priced.
            m_state.calculationError = calculationErrorText(whole.failure());
            priceMedicines = true;
            notify(Aspect::Calculation);
        }
    }
    if (priceMedicines) {
        const auto alone = co_await boundedCalculation(medicinesRequest);
        if (!self || generation != m_calculationGeneration)
            co_return;
        if (alone) {
            applyPricedLines(alone.value());
            m_state.medicineCalculation = alone.value();
        } else {
            failure = alone.failure();
        }
    }
    if (failure) {
        m_state.calculation.reset();
        m_state.calculationError = calculationErrorText(*failure);
    }
    m_state.isCalculating = false;
    notify(Aspect::Calculation | Aspect::Medicines);
}

} // namespace hc
