#pragma once

#include "core/request_layer.h"

#include <QJsonValue>
#include <QString>

#include <optional>

namespace hc {

struct ServiceResult {
    bool success = false;
    QJsonValue data;         // the reply's data member; success only
    QString message;         // on failure: the text to show the doctor
    std::optional<int> code; // absent after a transport failure
    QString text;            // the reply as received: what parsing loses (member order) is here

    static ServiceResult failure(QString message, std::optional<int> code = std::nullopt) {
        return {false, QJsonValue(), std::move(message), code, {}};
    }
};

// The envelope test: HTTP 2xx and the body's code absent, null, 200 or 0.
bool classifyReply(int status, const QJsonValue& body);
// Turns one raw outcome into the result every service wrapper reads.
ServiceResult toServiceResult(const RawOutcome& outcome);

// Authenticated service calls that always yield a ServiceResult and never fail.
class ServiceClient {
public:
    explicit ServiceClient(RequestLayer& requests) : m_requests(requests) {}

    QCoro::Task<ServiceResult> get(QString path, Query query = {}, int timeoutMs = 30000);
    QCoro::Task<ServiceResult> post(QString path, std::optional<QJsonValue> body = std::nullopt,
                                    Query query = {}, int timeoutMs = 30000);
    QCoro::Task<ServiceResult> put(QString path, std::optional<QJsonValue> body = std::nullopt,
                                   Query query = {});
    QCoro::Task<ServiceResult> del(QString path, Query query = {});

    RequestLayer& requests() { return m_requests; }

private:
    QCoro::Task<ServiceResult> call(QByteArray method, QString path, RequestOptions options);

    RequestLayer& m_requests;
};

} // namespace hc
