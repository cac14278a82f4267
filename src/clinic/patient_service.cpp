#include "clinic/patient_service.h"

#include "core/url.h"

namespace hc {

namespace {

QString patientPath(qint64 id) {
    return QStringLiteral("/patients/") + encodeSegment(QString::number(id));
}

Query pageQuery(int page, int pageSize) {
    return {{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("page_size"), QString::number(pageSize)}};
}

} // namespace

QCoro::Task<ServiceResult> PatientService::getPatientList(int page, int pageSize, QString keyword,
                                                          QString timeFilter) {
    Query query = pageQuery(page, pageSize);
    if (!keyword.isEmpty())
        query.append({QStringLiteral("keyword"), keyword});
    if (!timeFilter.isEmpty() && timeFilter != u"all")
        query.append({QStringLiteral("time_filter"), timeFilter});
    co_return co_await m_client.get(QStringLiteral("/patients"), query);
}

QCoro::Task<ServiceResult> PatientService::getPatientDetail(qint64 id) {
    co_return co_await m_client.get(patientPath(id));
}

QCoro::Task<ServiceResult> PatientService::getPatientStatistics() {
    co_return co_await m_client.get(QStringLiteral("/patients/statistics"));
}

QCoro::Task<ServiceResult> PatientService::getPatientPrescriptionHistory(qint64 id, int page,
                                                                         int pageSize) {
    co_return co_await m_client.get(patientPath(id) + QStringLiteral("/prescriptions"),
                                    pageQuery(page, pageSize));
}

} // namespace hc
