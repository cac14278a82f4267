#include "clinic/patient_detail_state.h"

#include "clinic/patient_service.h"
#include "core/coerce.h"

#include <QPointer>

namespace hc {

PatientDetailState::PatientDetailState(PatientService& service, qint64 id,
                                       std::optional<PatientListItem> carried, QObject* parent)
    : QObject(parent), m_service(service), m_carried(carried.has_value()) {
    if (carried)
        m_header = *carried;
    m_header.id = id;
}

PatientOverview PatientDetailState::overview() const {
    PatientOverview overview = patientOverview(m_header, m_detail);
    if (overview.prescriptionCount <= 0 && !m_historyLoading)
        overview.prescriptionCount = m_history.size();
    return overview;
}

void PatientDetailState::start() {
    loadDetail();
    loadHistory();
}

QCoro::Task<> PatientDetailState::loadDetail() {
    QPointer<PatientDetailState> self(this);
    m_detailLoading = true;
    m_detailError.reset();
    Q_EMIT changed();
    const ServiceResult result = co_await m_service.getPatientDetail(m_header.id);
    if (!self)
        co_return;
    if (result.success) {
        m_detail = PatientDetail::fromJson(result.data);
        if (!m_carried)
            fillHeader(m_header, *m_detail);
    } else {
        m_detailError =
            result.message.isEmpty() ? QString::fromUtf8(detailFailedText) : result.message;
    }
    m_detailLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> PatientDetailState::loadHistory() {
    QPointer<PatientDetailState> self(this);
    m_historyLoading = true;
    Q_EMIT changed();
    const ServiceResult result =
        co_await m_service.getPatientPrescriptionHistory(m_header.id, 1, historyPageSize);
    if (!self)
        co_return;
    m_history.clear();
    if (result.success && result.data.isArray()) {
        for (const QJsonValue& entry : asList(result.data)) {
            // Only the first page is ever shown.
            if (m_history.size() == historyPageSize)
                break;
            m_history.append(PatientHistoryEntry::fromJson(entry));
        }
    }
    m_historyLoading = false;
    Q_EMIT changed();
}

} // namespace hc
