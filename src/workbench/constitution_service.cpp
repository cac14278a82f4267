#include "workbench/constitution_service.h"

#include "core/coerce.h"
#include "core/service_client.h"
#include "core/url.h"

namespace hc {

namespace {

QString sessionPath(qint64 id, QStringView tail = {}) {
    return QStringLiteral("/constitution/sessions/") + encodeSegment(QString::number(id)) + tail;
}

// The data object of a result that counts; nothing otherwise.
std::optional<QJsonObject> dataOf(const ServiceResult& result) {
    if (!result.success || !result.data.isObject())
        return std::nullopt;
    return result.data.toObject();
}

QString failureText(const ServiceResult& result, const QString& fallback) {
    return !result.success && !result.message.isEmpty() ? result.message : fallback;
}

} // namespace

QCoro::Task<Result<ConstitutionStart>> ConstitutionService::createSession(QString initialSymptoms,
                                                                          QString patientName) {
    const QJsonObject body{{QStringLiteral("initial_symptoms"), initialSymptoms},
                           {QStringLiteral("patient_name"), patientName}};
    const ServiceResult result = co_await m_client.post(QStringLiteral("/constitution/sessions"),
                                                        body, {}, questionTimeoutMs);
    const std::optional<QJsonObject> data = dataOf(result);
    if (!data)
        co_return Result<ConstitutionStart>::fail(
            failureText(result, QStringLiteral("创建体检会话失败")));
    co_return Result<ConstitutionStart>::ok(
        {toInt(data->value(u"session_id")), ConstitutionQuestion::carriedBy(*data)});
}

QCoro::Task<Result<std::optional<ConstitutionQuestion>>>
ConstitutionService::submitAnswer(qint64 sessionId, ConstitutionAnswer answer) {
    using Next = Result<std::optional<ConstitutionQuestion>>;
    const ServiceResult result = co_await m_client.post(sessionPath(sessionId, u"/answer"),
                                                        answer.toJson(), {}, questionTimeoutMs);
    const std::optional<QJsonObject> data = dataOf(result);
    if (!data)
        co_return Next::fail(failureText(result, QStringLiteral("提交回答失败")));
    co_return Next::ok(ConstitutionQuestion::carriedBy(*data));
}

QCoro::Task<Result<ConstitutionReport>> ConstitutionService::analyze(qint64 sessionId) {
    const ServiceResult result = co_await m_client.post(sessionPath(sessionId, u"/analyze"),
                                                        std::nullopt, {}, analyzeTimeoutMs);
    const std::optional<QJsonObject> data = dataOf(result);
    if (!data)
        co_return Result<ConstitutionReport>::fail(
            failureText(result, QStringLiteral("体检分析失败")));
    co_return Result<ConstitutionReport>::ok(ConstitutionReport::fromJson(data->value(u"report")));
}

QCoro::Task<Result<ConstitutionSessionPage>> ConstitutionService::getSessions() {
    Query query;
    query.append({QStringLiteral("page"), 1});
    query.append({QStringLiteral("page_size"), historyPageSize});
    const ServiceResult result =
        co_await m_client.get(QStringLiteral("/constitution/sessions"), query);
    const std::optional<QJsonObject> data = dataOf(result);
    if (!data)
        co_return Result<ConstitutionSessionPage>::fail(
            failureText(result, QStringLiteral("获取体检历史失败")));
    ConstitutionSessionPage page;
    const QJsonValue items =
        data->value(u"items").isArray() ? data->value(u"items") : data->value(u"list");
    for (const QJsonValue& item : asList(items))
        page.items.append(ConstitutionSessionSummary::fromJson(item));
    page.total = toInt(data->value(u"total"), page.items.size());
    co_return Result<ConstitutionSessionPage>::ok(page);
}

QCoro::Task<Result<ConstitutionSessionDetail>> ConstitutionService::getSessionDetail(qint64 id) {
    const ServiceResult result = co_await m_client.get(sessionPath(id));
    const std::optional<QJsonObject> data = dataOf(result);
    if (!data)
        co_return Result<ConstitutionSessionDetail>::fail(
            failureText(result, QStringLiteral("获取体检详情失败")));
    co_return Result<ConstitutionSessionDetail>::ok(ConstitutionSessionDetail::fromJson(*data));
}

QCoro::Task<Status> ConstitutionService::deleteSession(qint64 id) {
    const ServiceResult result = co_await m_client.del(sessionPath(id));
    if (!result.success)
        co_return Status::fail(failureText(result, QStringLiteral("删除体检记录失败")));
    co_return okStatus();
}

} // namespace hc
