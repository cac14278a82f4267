#include "workbench/views/workbench_chart.h"

#include "ui/list_states.h"
#include "ui/state_page.h"
#include "ui/theme.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtNumeric>

#include <limits>

namespace hc {

namespace {

// One colour per state, in the order of the shares.
const QList<QColor>& shareColours() {
    static const QList<QColor> colours{theme::warning,       theme::info,    theme::primary,
                                       theme::textSecondary, theme::success, theme::borderStrong};
    return colours;
}

} // namespace

WorkbenchChart::WorkbenchChart(QWidget* parent)
    : QWidget(parent), m_states(new QStackedWidget(this)), m_series(new QPieSeries) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_states);

    m_loading = centredSpinner(m_states);

    m_empty = new QLabel(QStringLiteral("暂无处方数据"), m_states);
    m_empty->setObjectName(QStringLiteral("chartEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);

    m_failed = new StatePage(QStringLiteral("error"), theme::danger,
                             QStringLiteral("处方统计加载失败"), QStringLiteral("重试"), m_states);
    connect(m_failed->button(), &QPushButton::clicked, this, &WorkbenchChart::retryRequested);

    m_series->setHoleSize(0.58);
    m_series->setPieSize(0.86);
    auto* chart = new QChart;
    chart->addSeries(m_series);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    QLegend* legend = chart->legend();
    legend->setAlignment(Qt::AlignRight);
    legend->setLabelColor(theme::textSecondary);
    QFont legendFont = font();
    legendFont.setPixelSize(13);
    legend->setFont(legendFont);
    legend->setMarkerShape(QLegend::MarkerShapeCircle);
    auto* view = new QChartView(chart, m_states);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setMinimumHeight(200);
    m_chartView = view;

    m_states->addWidget(m_loading);
    m_states->addWidget(m_empty);
    m_states->addWidget(m_failed);
    m_states->addWidget(m_chartView);
}

void WorkbenchChart::setLoading(bool loading) {
    if (loading)
        m_states->setCurrentWidget(m_loading);
}

void WorkbenchChart::setShares(const QList<WorkbenchShare>& shares) {
    m_series->clear();
    // Counts come from the service: any of them may be as large as a 64-bit number holds.
    qint64 total = 0;
    for (const WorkbenchShare& share : shares) {
        if (share.count > 0 && qAddOverflow(total, share.count, &total))
            total = std::numeric_limits<qint64>::max();
    }
    if (total <= 0) {
        m_states->setCurrentWidget(m_empty);
        return;
    }
    for (qsizetype i = 0; i < shares.size(); ++i) {
        const WorkbenchShare& share = shares.at(i);
        auto* slice = m_series->append(QStringLiteral("%1  %2").arg(share.label).arg(share.count),
                                       double(share.count));
        slice->setColor(shareColours().value(i, theme::textTertiary));
        slice->setBorderColor(theme::surface);
        slice->setBorderWidth(2);
    }
    m_states->setCurrentWidget(m_chartView);
}

void WorkbenchChart::setFailed() {
    m_series->clear();
    m_states->setCurrentWidget(m_failed);
}

bool WorkbenchChart::showsChart() const {
    return m_states->currentWidget() == m_chartView;
}

bool WorkbenchChart::showsFailure() const {
    return m_states->currentWidget() == m_failed;
}

QPushButton* WorkbenchChart::retryButton() const {
    return m_failed->button();
}

} // namespace hc
