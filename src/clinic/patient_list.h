#pragma once

#include "clinic/patient_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

namespace hc {

class PatientService;

// The state of the patient list screen: the rows loaded page by page, search, time filter and
// statistics. Never two list requests at once: a reset asked for during a load is remembered
// (one at most) and runs when that load ends, whose rows are then dropped as belonging to the
// old search; a next page asked for meanwhile is dropped.
class PatientList : public QObject {
    Q_OBJECT
public:
    static constexpr int pageSize = 20;
    static constexpr int searchDelayMs = 500;
    static constexpr int pagingMargin = 200;
    static constexpr auto listFailedText = "获取患者列表失败";

    explicit PatientList(PatientService& service, int searchDelay = searchDelayMs,
                         QObject* parent = nullptr);

    const QList<PatientListItem>& items() const { return m_items; }
    bool hasMore() const { return m_hasMore; }
    bool loading() const { return m_loading; }
    // The reason shown in the failed state; nothing while not failed.
    const std::optional<QString>& failureText() const { return m_failure; }
    // The search the shown rows belong to; the next page is asked with it.
    const QString& keyword() const { return m_keyword; }
    // What the search field holds; it becomes the keyword when the rows start again.
    const QString& searchText() const { return m_searchText; }
    const QString& timeFilter() const { return m_timeFilter; }
    const std::optional<PatientStatistics>& statistics() const { return m_statistics; }
    // How many times the rows were emptied for a fresh start; a screen rebuilds when it moves.
    int resets() const { return m_resets; }
    // "总患者数": the statistics, or the rows loaded so far while none are known.
    qint64 totalFigure() const;
    qint64 newThisMonthFigure() const { return m_statistics ? m_statistics->newThisMonth : 0; }
    qint64 activeFigure() const { return m_statistics ? m_statistics->activePatients : 0; }

    QCoro::Task<> load(bool reset);
    QCoro::Task<> loadStatistics();
    // From page 1, and the statistics again.
    void refresh();
    // Each change of the search text, composition included; refreshes once the typing pauses.
    void setSearchText(const QString& text);
    void setTimeFilter(const QString& key);
    // The next page when the list body is scrolled near its end.
    void scrolled(int offset, int visibleHeight, int contentHeight);
    // Reached from elsewhere: search and filter cleared, from page 1.
    void startOver();

    static bool nearBottom(int offset, int visibleHeight, int contentHeight);
    // The keys of the chips, "all" first; each key but "all" is sent as it stands.
    static const QStringList& timeFilters();

Q_SIGNALS:
    void changed();

private:
    PatientService& m_service;
    QTimer m_searchTimer;
    QList<PatientListItem> m_items;
    int m_page = 1;
    bool m_hasMore = true;
    bool m_loading = false;
    bool m_pendingReset = false;
    int m_resets = 0;
    std::optional<QString> m_failure;
    QString m_searchText;
    QString m_keyword;
    QString m_timeFilter = QStringLiteral("all");
    std::optional<PatientStatistics> m_statistics;
    quint64 m_statisticsGeneration = 0;
};

} // namespace hc
