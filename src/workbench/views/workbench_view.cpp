#include "workbench/views/workbench_view.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "core/clock.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/views/view_registry.h"
#include "settings/profile_store.h"
#include "ui/list_states.h"
#include "ui/plain_label.h"
#include "ui/stat_tiles.h"
#include "ui/view_context.h"
#include "workbench/views/workbench_chart.h"
#include "workbench/views/workbench_recent_row.h"
#include "workbench/workbench_greeting.h"
#include "workbench/workbench_overview.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hc {

namespace {

QFrame* card(const char* objectName, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(objectName));
    return frame;
}

struct Shortcut {
    QString label;
    QString description;
    QString route;
};

QList<Shortcut> shortcutTable() {
    return {{QStringLiteral("新建处方"), QStringLiteral("一体化开方，支付后直连煎药中心"),
             routeNames::prescription},
            {QStringLiteral("开方记录"), QStringLiteral("查看订单状态、复诊"), routeNames::records},
            {QStringLiteral("AI诊疗助手"), QStringLiteral("辨证咨询 · 智能开方 · AI识方"),
             routeNames::ai},
            {QStringLiteral("处方模板"), QStringLiteral("常用方剂一键复用"),
             routeNames::tplPrescription}};
}

} // namespace

WorkbenchView::WorkbenchView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_overview(
          new WorkbenchOverview(context.app.recordsService(), context.app.patientService(), this)),
      m_greeting(greetingFor(context.app.clock().now().time().hour())) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("workbenchContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(buildGreeting());
    m_figures = new StatTiles({QStringLiteral("累计处方"), QStringLiteral("待支付"),
                               QStringLiteral("已完成"), QStringLiteral("患者总数"),
                               QStringLiteral("本月金额")},
                              content);
    column->addWidget(m_figures);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(16);
    middle->addWidget(buildShortcuts(), 3);
    middle->addWidget(buildChartCard(), 2);
    column->addLayout(middle);
    column->addWidget(buildRecent());
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("workbenchScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);

    connect(m_overview, &WorkbenchOverview::changed, this, &WorkbenchView::render);
    connect(&context.app.profile(), &ProfileStore::changed, this, &WorkbenchView::updateHeading);
    connect(&context.app.auth(), &AuthStore::changed, this, &WorkbenchView::updateHeading);
    updateHeading();
    m_overview->start();
}

QWidget* WorkbenchView::buildGreeting() {
    auto* frame = card("greetingCard", this);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(28, 24, 28, 24);
    row->setSpacing(16);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_date =
        plainLabel(workbenchDateLine(m_context.app.clock().now().date()), "greetingDate", frame);
    m_heading = plainLabel(QString(), "greetingHeading", frame);
    texts->addWidget(m_date);
    texts->addWidget(m_heading);
    texts->addWidget(plainLabel(QStringLiteral("祝您今日诊疗顺利。以下是您的开方概览。"),
                                "greetingLine", frame));
    row->addLayout(texts, 1);
    auto* start = new QPushButton(QStringLiteral("立即开方"), frame);
    start->setObjectName(QStringLiteral("greetingAction"));
    start->setProperty("variant", QStringLiteral("primary"));
    start->setCursor(Qt::PointingHandCursor);
    connect(start, &QPushButton::clicked, this, [this] { open(routeNames::prescription); });
    row->addWidget(start, 0, Qt::AlignVCenter);
    return frame;
}

QWidget* WorkbenchView::buildShortcuts() {
    auto* frame = card("workbenchCard", this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(14);
    column->addWidget(plainLabel(QStringLiteral("快捷入口"), "sectionTitle", frame));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const QList<Shortcut> table = shortcutTable();
    for (qsizetype i = 0; i < table.size(); ++i) {
        const Shortcut& shortcut = table.at(i);
        auto* button = new QPushButton(frame);
        button->setObjectName(QStringLiteral("shortcutButton"));
        button->setProperty("highlight", i == 0);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(shortcut.label);
        button->setAccessibleDescription(shortcut.description);
        button->setMinimumHeight(76);
        auto* inner = new QVBoxLayout(button);
        inner->setContentsMargins(16, 12, 16, 12);
        inner->setSpacing(4);
        auto* label = plainLabel(shortcut.label, "shortcutLabel", button);
        auto* description = plainLabel(shortcut.description, "shortcutDescription", button);
        for (QLabel* text : {label, description})
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(label);
        inner->addWidget(description);
        const QString route = shortcut.route;
        connect(button, &QPushButton::clicked, this, [this, route] { open(route); });
        grid->addWidget(button, int(i / 2), int(i % 2));
        m_shortcuts.append(button);
    }
    column->addLayout(grid);
    return frame;
}

QWidget* WorkbenchView::buildChartCard() {
    auto* frame = card("workbenchCard", this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(8);
    column->addWidget(plainLabel(QStringLiteral("处方状态分布"), "sectionTitle", frame));
    m_chart = new WorkbenchChart(frame);
    connect(m_chart, &WorkbenchChart::retryRequested, m_overview,
            &WorkbenchOverview::retryRecordStatistics);
    column->addWidget(m_chart, 1);
    return frame;
}

QWidget* WorkbenchView::buildRecent() {
    auto* frame = card("workbenchCard", this);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(10);
    auto* heading = new QHBoxLayout;
    heading->addWidget(plainLabel(QStringLiteral("最近处方"), "sectionTitle", frame));
    heading->addStretch(1);
    auto* all = new QPushButton(QStringLiteral("全部记录"), frame);
    all->setProperty("variant", QStringLiteral("text"));
    all->setCursor(Qt::PointingHandCursor);
    connect(all, &QPushButton::clicked, this, [this] { open(routeNames::records); });
    heading->addWidget(all);
    column->addLayout(heading);

    m_recentStates = new ListStates(QStringLiteral("暂无处方记录"), 4, frame);
    column->addWidget(m_recentStates);
    return frame;
}

void WorkbenchView::updateHeading() {
    const auto& profile = m_context.app.profile().profile();
    const auto& user = m_context.app.auth().currentUser();
    m_heading->setText(workbenchHeading(m_greeting, profile ? profile->doctorName : QString(),
                                        user ? user->name : QString()));
}

void WorkbenchView::render() {
    const bool loading = m_overview->loading();
    m_figures->setLoading(loading);
    m_chart->setLoading(loading);
    if (loading) {
        m_recentStates->showLoading();
        return;
    }
    QStringList values;
    for (const WorkbenchFigure& figure : m_overview->figures())
        values.append(figure.value);
    m_figures->setValues(values);
    if (m_overview->recordStatistics())
        m_chart->setShares(m_overview->shares());
    else
        m_chart->setFailed();
    if (m_overview->recent().isEmpty()) {
        m_recentStates->showEmpty();
        return;
    }
    if (m_rows.isEmpty()) {
        for (const RecordListItem& record : m_overview->recent()) {
            auto* row = new WorkbenchRecentRow(record, m_recentStates->list());
            connect(row, &WorkbenchRecentRow::activated, this, &WorkbenchView::openRecord);
            m_recentStates->column()->addWidget(row);
            m_rows.append(row);
        }
    }
    m_recentStates->showList();
}

void WorkbenchView::open(const QString& routeName) {
    m_context.router.push(routeName);
}

void WorkbenchView::openRecord(qint64 recordId) {
    m_context.router.push(routeNames::orderDetail,
                          {{QStringLiteral("id"), QString::number(recordId)}});
}

void registerWorkbenchView(ViewRegistry& registry) {
    registry.add(routeNames::workbench,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new WorkbenchView(context, parent);
                 });
}

} // namespace hc
