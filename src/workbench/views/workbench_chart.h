#pragma once

#include "workbench/workbench_overview.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPieSeries;
class QStackedWidget;

namespace hc {

// The doctor's orders by state as a ring, so the share still waiting for payment or on its way
// shows at a glance.
class WorkbenchChart : public QWidget {
    Q_OBJECT
public:
    explicit WorkbenchChart(QWidget* parent = nullptr);

    void setLoading(bool loading);
    // Nothing to draw when every count is 0 or the figures are unknown.
    void setShares(const QList<WorkbenchShare>& shares);
    bool showsChart() const;

private:
    QStackedWidget* m_states;
    QWidget* m_loading;
    QLabel* m_empty;
    QWidget* m_chartView;
    QPieSeries* m_series;
};

} // namespace hc
