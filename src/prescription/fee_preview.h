#pragma once

#include "prescription/prescription_records.h"
#include "prescription/prescription_requests.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace hc {

class DraftStore;
class PrescriptionService;

// The processing fee of the chosen dosage form as the detail editor shows it.
struct FeeBreakdown {
    double total = 0; // yuan
    QList<ProcessingDetail> rows;
};

// What the preview prices: the editor's copies, not the draft's.
struct FeeInputs {
    std::optional<QString> formKey;
    QJsonObject params;
    double doses = 0;
};

bool isWholeDoses(double doses);

// The estimate shown while the service prices the form and after it failed: the herb weight of
// all doses, the form's packaging rows and, where the form has them, the carry-bag rows; the
// total is the carry-bag fee.
FeeBreakdown localFeeEstimate(const QString& formKey, const QJsonObject& params, int doses,
                              double herbWeightPerDose);

// All rows when showAll; otherwise rows that name an amount or a cost are left out.
QList<ProcessingDetail> visibleFeeRows(const QList<ProcessingDetail>& rows, bool showAll);
// "基础制作费" is shown as "制作费".
QString feeRowLabel(const QString& label);

// The price request of a preview: the draft's pharmacy (1 without one) and herbs, a fixed
// address in Beijing, raw service, no packaging and no region.
CalculationRequest feePreviewRequest(const FeeInputs& inputs, const QList<MedicineItem>& herbs,
                                     std::optional<qint64> pharmacyId);

// Prices the editor's dosage form at the service, 300 ms after the last change. Only the newest
// preview's reply is shown; the local estimate stands in while waiting and after a failure.
class FeePreviewer : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultDelayMs = 300;

    FeePreviewer(DraftStore& store, PrescriptionService& service, QObject* parent = nullptr);

    void setDelay(int ms) { m_timer.setInterval(ms); }
    // Restarts the wait.
    void schedule(const FeeInputs& inputs);
    void runNow(const FeeInputs& inputs);
    void cancel() { m_timer.stop(); }
    bool isPending() const { return m_timer.isActive(); }

    const FeeBreakdown& breakdown() const { return m_breakdown; }
    bool isCalculating() const { return m_calculating; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> run(FeeInputs inputs);
    // The local estimate of the inputs, marked as being worked out; false when there is nothing
    // to ask the service.
    bool showEstimate(const FeeInputs& inputs);
    void show(FeeBreakdown breakdown, bool calculating);

    DraftStore& m_store;
    PrescriptionService& m_service;
    QTimer m_timer;
    FeeInputs m_pending;
    FeeBreakdown m_breakdown;
    bool m_calculating = false;
    quint64 m_generation = 0;
};

} // namespace hc
