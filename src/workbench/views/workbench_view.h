#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace hc {

class ListStates;
class StatTiles;
class ViewRegistry;
class WorkbenchChart;
class WorkbenchOverview;
class WorkbenchRecentRow;
struct ViewContext;

// "工作台": the greeting, five figures, the order states as a picture, four shortcuts and the
// six latest prescriptions. Built afresh on each opening; nothing is retried while it stays.
class WorkbenchView : public QWidget {
    Q_OBJECT
public:
    explicit WorkbenchView(const ViewContext& context, QWidget* parent = nullptr);

    WorkbenchOverview& overview() const { return *m_overview; }
    QLabel* dateLine() const { return m_date; }
    QLabel* heading() const { return m_heading; }
    StatTiles* figures() const { return m_figures; }
    WorkbenchChart* chart() const { return m_chart; }
    QList<QPushButton*> shortcuts() const { return m_shortcuts; }
    ListStates* recentArea() const { return m_recentStates; }
    QList<WorkbenchRecentRow*> recentRows() const { return m_rows; }

private:
    QWidget* buildGreeting();
    QWidget* buildShortcuts();
    QWidget* buildChartCard();
    QWidget* buildRecent();
    void updateHeading();
    void render();
    void open(const QString& routeName);
    void openRecord(qint64 recordId);

    const ViewContext& m_context;
    WorkbenchOverview* m_overview;
    QString m_greeting;
    QLabel* m_date = nullptr;
    QLabel* m_heading = nullptr;
    StatTiles* m_figures = nullptr;
    WorkbenchChart* m_chart = nullptr;
    QList<QPushButton*> m_shortcuts;
    ListStates* m_recentStates = nullptr;
    QList<WorkbenchRecentRow*> m_rows;
};

void registerWorkbenchView(ViewRegistry& registry);

} // namespace hc
