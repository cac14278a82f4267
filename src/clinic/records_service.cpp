#include "clinic/records_service.h"

#include "core/coerce.h"
#include "core/service_client.h"
#include "core/unanswered_call.h"
#include "core/url.h"

#include <QJsonArray>
#include <QJsonObject>

namespace hc {

namespace {

Query queryOf(const RecordsRequest& request) {
    Query query{{QStringLiteral("page"), QString::number(request.page)},
                {QStringLiteral("page_size"), QString::number(request.pageSize)}};
    const auto addFilled = [&](const QString& name, const std::optional<QString>& value) {
        if (value && !value->isEmpty())
            query.append({name, *value});
    };
    addFilled(QStringLiteral("status"), request.status);
    addFilled(QStringLiteral("keyword"), request.keyword);
    addFilled(QStringLiteral("start_date"), request.startDate);
    addFilled(QStringLiteral("end_date"), request.endDate);
    return query;
}

} // namespace

QString RecordsRequest::canonicalText() const {
    return formEncode(queryOf(*this));
}

QCoro::Task<std::optional<RecordsPage>> RecordsService::getRecordsList(RecordsRequest request) {
    const Result<std::optional<RecordsPage>> page = co_await getRecordsPage(std::move(request));
    co_return page ? page.value() : std::nullopt;
}

QCoro::Task<Result<std::optional<RecordsPage>>>
RecordsService::getRecordsPage(RecordsRequest request) {
    using Answer = Result<std::optional<RecordsPage>>;
    const ServiceResult result =
        co_await m_client.get(QStringLiteral("/records"), queryOf(request));
    if (gotNoAnswer(result))
        co_return Answer::fail(result.message);
    if (!result.success || !isPresent(result.data))
        co_return Answer::ok(std::nullopt);
    const QJsonObject data = asRecord(result.data);
    const QJsonValue items = data.value(u"items");
    RecordsPage page;
    for (const QJsonValue& item : asList(items.isArray() ? items : data.value(u"list")))
        page.list.append(RecordListItem::fromJson(item, m_clock));
    page.total = toInt(data.value(u"total"));
    page.page = isPresent(data.value(u"page")) ? data.value(u"page") : QJsonValue(1);
    page.pageSize = isPresent(data.value(u"page_size")) ? data.value(u"page_size") : QJsonValue(10);
    co_return Answer::ok(std::move(page));
}

QCoro::Task<std::optional<RecordsStatistics>> RecordsService::getStatistics() {
    const ServiceResult result = co_await m_client.get(QStringLiteral("/records/statistics"));
    if (!result.success || !isPresent(result.data))
        co_return std::nullopt;
    co_return RecordsStatistics::fromJson(result.data);
}

} // namespace hc
