#pragma once

#include "workbench/workbench_overview.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPieSeries;
class QPushButton;
class QStackedWidget;

namespace hc {

class StatePage;

// The doctor's orders by state as a ring, so the share still waiting for payment or on its way
// shows at a glance.
class WorkbenchChart : public QWidget {
    Q_OBJECT
public:
    explicit WorkbenchChart(QWidget* parent = nullptr);

    void setLoading(bool loading);
    // Nothing to draw when every count is 0 or the figures are unknown.
    void setShares(const QList<WorkbenchShare>& shares);
    // The figures could not be fetched: the reason and a retry, never "no prescriptions".
    void setFailed();
    bool showsChart() const;
    bool showsFailure() const;
    QPushButton* retryButton() const;

Q_SIGNALS:
    void retryRequested();

private:
    QStackedWidget* m_states;
    QWidget* m_loading;
    QLabel* m_empty;
    StatePage* m_failed;
    QWidget* m_chartView;
    QPieSeries* m_series;
};

} // namespace hc
