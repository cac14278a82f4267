#include "clinic/patient_list.h"

#include "clinic/patient_service.h"
#include "core/coerce.h"

#include <QPointer>

namespace hc {

PatientList::PatientList(PatientService& service, int searchDelay, QObject* parent)
    : QObject(parent), m_service(service) {
    m_searchTimer.setSingleShot(true);
    m_searchTimer.setInterval(searchDelay);
    connect(&m_searchTimer, &QTimer::timeout, this, &PatientList::refresh);
}

qint64 PatientList::totalFigure() const {
    return m_statistics ? m_statistics->total : m_items.size();
}

QCoro::Task<> PatientList::load(bool reset) {
    if (m_loading) {
        m_pendingReset = m_pendingReset || reset;
        co_return;
    }
    QPointer<PatientList> self(this);
    m_loading = true;
    m_failure.reset();
    if (reset) {
        // Typing takes effect here, never on a next page of the rows already shown.
        m_keyword = m_searchText;
        m_page = 1;
        m_items.clear();
        m_hasMore = true;
        ++m_resets;
    }
    Q_EMIT changed();

    const ServiceResult result =
        co_await m_service.getPatientList(m_page, pageSize, m_keyword, m_timeFilter);
    if (!self)
        co_return;
    m_loading = false;
    if (m_pendingReset) {
        // The rows belong to the search before the change.
        m_pendingReset = false;
        load(true);
        co_return;
    }
    if (result.success) {
        QList<PatientListItem> received;
        for (const QJsonValue& row : asList(asRecord(result.data).value(u"list")))
            received.append(PatientListItem::fromJson(row));
        m_hasMore = received.size() >= pageSize;
        if (reset)
            m_items = received;
        else
            m_items.append(received);
        ++m_page;
    } else {
        m_failure = result.message.isEmpty() ? QString::fromUtf8(listFailedText) : result.message;
    }
    Q_EMIT changed();
}

QCoro::Task<> PatientList::loadStatistics() {
    QPointer<PatientList> self(this);
    const quint64 generation = ++m_statisticsGeneration;
    const ServiceResult result = co_await m_service.getPatientStatistics();
    if (!self || generation != m_statisticsGeneration || !result.success)
        co_return;
    m_statistics = PatientStatistics::fromJson(result.data);
    Q_EMIT changed();
}

void PatientList::refresh() {
    load(true);
    loadStatistics();
}

void PatientList::setSearchText(const QString& text) {
    m_searchText = text;
    m_searchTimer.start();
}

void PatientList::setTimeFilter(const QString& key) {
    m_timeFilter = key;
    refresh();
}

void PatientList::scrolled(int offset, int visibleHeight, int contentHeight) {
    if (nearBottom(offset, visibleHeight, contentHeight) && m_hasMore && !m_loading && !m_failure)
        load(false);
}

void PatientList::startOver() {
    m_searchTimer.stop();
    m_searchText.clear();
    m_timeFilter = QStringLiteral("all");
    refresh();
}

bool PatientList::nearBottom(int offset, int visibleHeight, int contentHeight) {
    return offset + visibleHeight >= contentHeight - pagingMargin;
}

const QStringList& PatientList::timeFilters() {
    static const QStringList keys{QStringLiteral("all"), QStringLiteral("本周"),
                                  QStringLiteral("本月"), QStringLiteral("三个月内")};
    return keys;
}

} // namespace hc
