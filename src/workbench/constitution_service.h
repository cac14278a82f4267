#pragma once

#include "core/result.h"
#include "workbench/constitution_records.h"

#include <QCoroTask>

namespace hc {

class ServiceClient;

struct ConstitutionStart {
    qint64 sessionId = 0;
    std::optional<ConstitutionQuestion> question; // nothing when the reply carries none
};

struct ConstitutionSessionPage {
    QList<ConstitutionSessionSummary> items;
    qint64 total = 0;
};

// The assessment's service calls. Questions and reports come from the service's language model,
// so those calls may take long.
class ConstitutionService {
public:
    static constexpr int questionTimeoutMs = 100000;
    static constexpr int analyzeTimeoutMs = 190000;
    static constexpr int historyPageSize = 20;

    explicit ConstitutionService(ServiceClient& client) : m_client(client) {}

    QCoro::Task<Result<ConstitutionStart>> createSession(QString initialSymptoms,
                                                         QString patientName);
    // The next question; nothing when the reply carries none.
    QCoro::Task<Result<std::optional<ConstitutionQuestion>>>
    submitAnswer(qint64 sessionId, ConstitutionAnswer answer);
    QCoro::Task<Result<ConstitutionReport>> analyze(qint64 sessionId);
    QCoro::Task<Result<ConstitutionSessionPage>> getSessions();
    QCoro::Task<Result<ConstitutionSessionDetail>> getSessionDetail(qint64 id);
    QCoro::Task<Status> deleteSession(qint64 id);

private:
    ServiceClient& m_client;
};

} // namespace hc
