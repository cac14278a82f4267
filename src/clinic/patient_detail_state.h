#pragma once

#include "clinic/patient_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class PatientService;

// What the patient detail screen shows: the header record, the detail and the first page of the
// prescription history, the two loaded side by side.
class PatientDetailState : public QObject {
    Q_OBJECT
public:
    static constexpr int historyPageSize = 10;
    static constexpr auto detailFailedText = "获取患者详情失败";

    // Without a carried row the header is an empty record with the id.
    PatientDetailState(PatientService& service, qint64 id, std::optional<PatientListItem> carried,
                       QObject* parent = nullptr);

    const PatientListItem& header() const { return m_header; }
    const std::optional<PatientDetail>& detail() const { return m_detail; }
    bool detailLoading() const { return m_detailLoading; }
    const std::optional<QString>& detailError() const { return m_detailError; }
    const QList<PatientHistoryEntry>& history() const { return m_history; }
    bool historyLoading() const { return m_historyLoading; }
    // Opened without the list's row, the count is unknown: the loaded history counts instead,
    // so that the count never contradicts the list beside it.
    PatientOverview overview() const;

    // Both loads at once.
    void start();
    QCoro::Task<> loadDetail();
    QCoro::Task<> loadHistory();

Q_SIGNALS:
    void changed();

private:
    PatientService& m_service;
    PatientListItem m_header;
    bool m_carried;
    std::optional<PatientDetail> m_detail;
    bool m_detailLoading = false;
    std::optional<QString> m_detailError;
    QList<PatientHistoryEntry> m_history;
    bool m_historyLoading = false;
};

} // namespace hc
