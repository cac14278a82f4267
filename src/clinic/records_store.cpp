#include "clinic/records_store.h"

#include "clinic/records_presentation.h"
#include "core/auth/auth_store.h"
#include "core/coerce.h"

#include <QPointer>

#include <limits>

namespace hc {

namespace {

// An empty text clears the filter; a missing option leaves it.
void applyFilter(std::optional<QString>& filter, const std::optional<QString>& given) {
    if (given)
        filter = given->isEmpty() ? std::nullopt : given;
}

int positiveOr(qint64 value, int fallback) {
    return value >= 1 && value <= std::numeric_limits<int>::max() ? static_cast<int>(value)
                                                                  : fallback;
}

} // namespace

RecordsStore::RecordsStore(RecordsService& service, AuthStore& auth, QObject* parent)
    : QObject(parent), m_service(service) {
    auth.onAccountChange(this, [store = QPointer<RecordsStore>(this)] {
        if (store)
            store->reset();
    });
}

int RecordsStore::totalPages() const {
    return pageCount(m_total, m_pageSize);
}

RecordsRequest RecordsStore::currentRequest() const {
    return {m_currentPage, m_pageSize, m_status, m_keyword, m_startDate, m_endDate};
}

QCoro::Task<> RecordsStore::loadRecords(RecordsLoadOptions options) {
    if (options.page)
        m_currentPage = *options.page;
    if (options.pageSize)
        m_pageSize = *options.pageSize;
    applyFilter(m_status, options.status);
    applyFilter(m_keyword, options.keyword);
    applyFilter(m_startDate, options.startDate);
    applyFilter(m_endDate, options.endDate);
    if (options.refresh)
        m_currentPage = 1;

    const RecordsRequest request = currentRequest();
    const QString text = request.canonicalText();
    if (m_inFlight == text)
        co_return;
    m_inFlight = text;
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();

    QPointer<RecordsStore> self(this);
    const Result<std::optional<RecordsPage>> page = co_await m_service.getRecordsPage(request);
    if (!self || generation != m_generation)
        co_return;
    if (!page) {
        m_error = QStringLiteral("加载失败: ") + page.error();
    } else if (const std::optional<RecordsPage>& answer = page.value()) {
        m_records = answer->list;
        m_total = answer->total;
        m_currentPage = positiveOr(toInt(answer->page, m_currentPage), m_currentPage);
        m_pageSize = positiveOr(toInt(answer->pageSize, m_pageSize), m_pageSize);
    } else {
        m_error = QString::fromUtf8(listFailedText);
    }
    m_inFlight.reset();
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> RecordsStore::changePage(int page) {
    if (page < 1 || page > totalPages())
        co_return;
    RecordsLoadOptions options;
    options.page = page;
    co_await loadRecords(options);
}

QCoro::Task<> RecordsStore::nextPage() {
    if (m_currentPage < totalPages())
        co_await changePage(m_currentPage + 1);
}

QCoro::Task<> RecordsStore::previousPage() {
    if (m_currentPage > 1)
        co_await changePage(m_currentPage - 1);
}

void RecordsStore::clearFilters() {
    m_status.reset();
    m_keyword.reset();
    m_startDate.reset();
    m_endDate.reset();
    Q_EMIT changed();
}

QCoro::Task<> RecordsStore::refresh() {
    RecordsLoadOptions options;
    options.refresh = true;
    co_await loadRecords(options);
}

QCoro::Task<> RecordsStore::loadStatistics() {
    const quint64 generation = ++m_statisticsGeneration;
    QPointer<RecordsStore> self(this);
    const std::optional<RecordsStatistics> statistics = co_await m_service.getStatistics();
    if (!self || generation != m_statisticsGeneration)
        co_return;
    m_statistics = statistics;
    Q_EMIT changed();
}

void RecordsStore::reset() {
    ++m_generation;
    ++m_statisticsGeneration;
    m_statistics.reset();
    m_inFlight.reset();
    m_loading = false;
    m_records.clear();
    m_total = 0;
    m_currentPage = 1;
    m_error.reset();
    m_status.reset();
    m_keyword.reset();
    m_startDate.reset();
    m_endDate.reset();
    Q_EMIT changed();
}

} // namespace hc
