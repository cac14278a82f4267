#pragma once

#include "clinic/record_list_item.h"
#include "clinic/records_service.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace hc {

class AuthStore;

// What a load changes; every member may be left out. A filter given as an empty text clears it.
struct RecordsLoadOptions {
    std::optional<int> page = std::nullopt;
    std::optional<int> pageSize = std::nullopt;
    std::optional<QString> status = std::nullopt;
    std::optional<QString> keyword = std::nullopt;
    std::optional<QString> startDate = std::nullopt;
    std::optional<QString> endDate = std::nullopt;
    bool refresh = false; // back to page 1
};

// The `records` store: the page of the record list the doctor looks at, kept for the whole run.
// The same request is not sent twice while it is in flight, and a newer request voids the answer
// of an older one. Every change of account resets it.
class RecordsStore : public QObject {
    Q_OBJECT
public:
    static constexpr auto listFailedText = "获取记录列表失败";

    RecordsStore(RecordsService& service, AuthStore& auth, QObject* parent = nullptr);

    const QList<RecordListItem>& records() const { return m_records; }
    int currentPage() const { return m_currentPage; }
    int pageSize() const { return m_pageSize; }
    qint64 total() const { return m_total; }
    int totalPages() const;
    const std::optional<QString>& statusFilter() const { return m_status; }
    const std::optional<QString>& keyword() const { return m_keyword; }
    const std::optional<QString>& startDate() const { return m_startDate; }
    const std::optional<QString>& endDate() const { return m_endDate; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    // The figures above the list; nothing until loaded and after a failure.
    const std::optional<RecordsStatistics>& statistics() const { return m_statistics; }

    QCoro::Task<> loadRecords(RecordsLoadOptions options = {});
    // Ignored outside 1 … totalPages.
    QCoro::Task<> changePage(int page);
    QCoro::Task<> nextPage();
    QCoro::Task<> previousPage();
    void clearFilters();
    QCoro::Task<> refresh();
    // A failed load keeps nothing, so the screen shows placeholders.
    QCoro::Task<> loadStatistics();
    void reset();

Q_SIGNALS:
    void changed();

private:
    RecordsRequest currentRequest() const;

    RecordsService& m_service;
    QList<RecordListItem> m_records;
    int m_currentPage = 1;
    int m_pageSize = 10;
    qint64 m_total = 0;
    std::optional<QString> m_status;
    std::optional<QString> m_keyword;
    std::optional<QString> m_startDate;
    std::optional<QString> m_endDate;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_inFlight; // canonical text of the request under way
    quint64 m_generation = 0;
    std::optional<RecordsStatistics> m_statistics;
    quint64 m_statisticsGeneration = 0;
};

} // namespace hc
