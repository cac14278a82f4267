#pragma once

#include "clinic/patient_records.h"
#include "clinic/record_list_item.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class PatientService;
class RecordsService;

struct WorkbenchFigure {
    QString label;
    QString value; // "--" when its source is unknown
};

// One part of the order-state picture.
struct WorkbenchShare {
    QString label;
    qint64 count = 0;
};

// The figures and the latest prescriptions of one opening of the workbench: three requests
// started together, retried only when the doctor asks; a failure leaves its part unknown or
// empty.
class WorkbenchOverview : public QObject {
    Q_OBJECT
public:
    static constexpr int recentCount = 6;

    WorkbenchOverview(RecordsService& records, PatientService& patients, QObject* parent = nullptr);

    bool loading() const { return m_pending > 0; }
    const std::optional<RecordsStatistics>& recordStatistics() const { return m_records; }
    const std::optional<PatientStatistics>& patientStatistics() const { return m_patients; }
    const QList<RecordListItem>& recent() const { return m_recent; }

    // "累计处方", "待支付", "已完成", "患者总数", "本月金额" in that order.
    QList<WorkbenchFigure> figures() const;
    // The orders by state; empty while the record statistics are unknown.
    QList<WorkbenchShare> shares() const;

    void start();
    // The doctor asks again for the record figures after they failed.
    void retryRecordStatistics();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> loadRecordStatistics();
    QCoro::Task<> loadPatientStatistics();
    QCoro::Task<> loadRecent();
    void finishOne();

    RecordsService& m_recordsService;
    PatientService& m_patientService;
    int m_pending = 0;
    std::optional<RecordsStatistics> m_records;
    std::optional<PatientStatistics> m_patients;
    QList<RecordListItem> m_recent;
};

} // namespace hc
