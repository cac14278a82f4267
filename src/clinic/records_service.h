#pragma once

#include "clinic/record_list_item.h"
#include "core/result.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace hc {

class Clock;
class ServiceClient;

// One request of the record list. Empty filters are left out.
struct RecordsRequest {
    int page = 1;
    int pageSize = 10;
    std::optional<QString> status;
    std::optional<QString> keyword;
    std::optional<QString> startDate;
    std::optional<QString> endDate;

    // The same text for the same page, size and filters.
    QString canonicalText() const;
};

struct RecordsPage {
    QList<RecordListItem> list;
    qint64 total = 0;
    QJsonValue page;     // as sent; 1 when absent
    QJsonValue pageSize; // as sent; 10 when absent
};

// The record list and its statistics.
class RecordsService {
public:
    RecordsService(ServiceClient& client, const Clock& clock) : m_client(client), m_clock(clock) {}

    // Nothing on any failure.
    QCoro::Task<std::optional<RecordsPage>> getRecordsList(RecordsRequest request);
    // The same, where a call that got no answer (no connection, time limit) fails with the
    // failure's own text, so the list can say what went wrong.
    QCoro::Task<Result<std::optional<RecordsPage>>> getRecordsPage(RecordsRequest request);
    QCoro::Task<std::optional<RecordsStatistics>> getStatistics();

private:
    ServiceClient& m_client;
    const Clock& m_clock;
};

} // namespace hc
