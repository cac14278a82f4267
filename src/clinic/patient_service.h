#pragma once

#include "core/service_client.h"

#include <QCoroTask>
#include <QString>

namespace hc {

// The patient register at the service; the client only reads it. Every call yields the service
// result as it came.
class PatientService {
public:
    explicit PatientService(ServiceClient& client) : m_client(client) {}

    // `keyword` is sent only when not empty, `timeFilter` only when neither empty nor "all".
    QCoro::Task<ServiceResult> getPatientList(int page = 1, int pageSize = 10, QString keyword = {},
                                              QString timeFilter = {});
    QCoro::Task<ServiceResult> getPatientDetail(qint64 id);
    QCoro::Task<ServiceResult> getPatientStatistics();
    QCoro::Task<ServiceResult> getPatientPrescriptionHistory(qint64 id, int page = 1,
                                                             int pageSize = 10);

private:
    ServiceClient& m_client;
};

} // namespace hc
