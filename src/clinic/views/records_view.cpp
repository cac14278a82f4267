#include "clinic/views/records_view.h"

#include "app/app_context.h"
#include "clinic/record_follow_up.h"
#include "clinic/records_presentation.h"
#include "clinic/records_store.h"
#include "clinic/views/records_pager.h"
#include "clinic/views/records_parts.h"
#include "clinic/views/records_table.h"
#include "clinic/views/records_table_model.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/sub_page_return.h"
#include "frame/views/page_header.h"
#include "frame/views/view_registry.h"
#include "ui/composition_watch.h"
#include "ui/skeleton_rows.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

// Relative widths of the placeholder cells, close to the table's columns.
const QList<int> skeletonColumns{18, 17, 15, 10, 15, 13, 13};

} // namespace

RecordsView::RecordsView(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_store(context.app.records()),
      m_followUp(new RecordFollowUp(context.app.orderService(), context.app.prescription(),
                                    context.feedback, context.router, this)),
      m_refresh(new RefreshButton), m_statistics(new RecordsStatisticsStrip),
      m_composition(new CompositionWatch(this)), m_model(new RecordsTableModel(this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header =
        new PageHeader(QStringLiteral("开方记录"), QStringLiteral("查看和管理历史处方记录"),
                       QStringLiteral("records"), this);
    header->actionsLayout()->addWidget(m_refresh);
    header->belowLayout()->addWidget(m_statistics);
    connect(m_refresh, &QToolButton::clicked, this, &RecordsView::refresh);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(header);
    column->addWidget(buildFilterCard(), 1);

    connect(&m_store, &RecordsStore::changed, this, &RecordsView::render);
    connect(m_followUp, &RecordFollowUp::runningChanged, this,
            [this] { m_model->setFollowUp(m_followUp->running()); });
    // Back from an order: the same page again. From elsewhere: a fresh start.
    new SubPageReturn(
        context.router, routeNames::records, [this] { m_store.loadRecords(); },
        [this] { revisit(); }, this);

    // The store outlives the screen: its page and filters are shown as they were left.
    m_search->setText(m_store.keyword().value_or(QString()));
    for (int i = 0; i < m_status->count(); ++i) {
        if (m_status->itemData(i).toString() == m_store.statusFilter().value_or(QString()))
            m_status->setCurrentIndex(i);
    }
    render();
    if (!searchAskedFor())
        m_store.loadRecords();
    m_store.loadStatistics();
}

bool RecordsView::searchAskedFor() {
    // Another screen may open the records narrowed to a patient ("keyword").
    const QString keyword = m_context.router.current().queryValue(QStringLiteral("keyword"));
    if (m_context.router.current().name() != routeNames::records || keyword.isEmpty())
        return false;
    m_search->setText(keyword);
    search();
    return true;
}

QWidget* RecordsView::buildFilterCard() {
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("recordsCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* filters = new QHBoxLayout;
    filters->setContentsMargins(20, 16, 20, 16);
    filters->setSpacing(10);
    m_search = new QLineEdit(card);
    m_search->setPlaceholderText(QStringLiteral("搜索患者姓名或处方编号"));
    m_search->setAccessibleName(QStringLiteral("搜索患者姓名或处方编号"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(260);
    m_composition->watch(m_search);
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // An Enter that ends a composition only commits the text.
        if (!m_composition->composing())
            search();
    });
    m_status = new QComboBox(card);
    m_status->setObjectName(QStringLiteral("statusSelector"));
    m_status->setAccessibleName(QStringLiteral("状态"));
    for (const StatusOption& option : recordStatusOptions())
        m_status->addItem(option.label, option.value);
    m_status->setMinimumWidth(150);
    m_searchButton = new QPushButton(QStringLiteral("搜索"), card);
    m_searchButton->setProperty("variant", QStringLiteral("primary"));
    m_searchButton->setCursor(Qt::PointingHandCursor);
    m_clearButton = new QPushButton(QStringLiteral("清除"), card);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    connect(m_searchButton, &QPushButton::clicked, this, &RecordsView::search);
    connect(m_clearButton, &QPushButton::clicked, this, &RecordsView::clear);
    filters->addWidget(m_search, 1);
    filters->addWidget(m_status);
    filters->addWidget(m_searchButton);
    filters->addWidget(m_clearButton);
    column->addLayout(filters);

    m_resultRow = new QWidget(card);
    m_resultRow->setObjectName(QStringLiteral("resultBar"));
    auto* result = new QHBoxLayout(m_resultRow);
    result->setContentsMargins(20, 8, 12, 8);
    m_resultText = new QLabel(m_resultRow);
    m_resultText->setObjectName(QStringLiteral("resultText"));
    m_resultText->setTextFormat(Qt::PlainText);
    m_resultClear = new QPushButton(QStringLiteral("清除"), m_resultRow);
    m_resultClear->setProperty("variant", QStringLiteral("text"));
    m_resultClear->setCursor(Qt::PointingHandCursor);
    connect(m_resultClear, &QPushButton::clicked, this, &RecordsView::clear);
    result->addWidget(m_resultText, 1);
    result->addWidget(m_resultClear);
    column->addWidget(m_resultRow);

    m_body = new QStackedWidget(card);
    m_loading = new SkeletonRows(7, 7, skeletonColumns, m_body);
    m_error = new StatePage(QStringLiteral("error"), theme::danger, QString(),
                            QStringLiteral("重试"), m_body);
    connect(m_error->button(), &QPushButton::clicked, this, &RecordsView::refresh);
    m_empty = new StatePage(QStringLiteral("records"), theme::textTertiary,
                            QStringLiteral("暂无记录"), QString(), m_body);
    m_table = new RecordsTable(m_model, m_body);
    connect(m_table, &RecordsTable::openRequested, this, &RecordsView::openRecord);
    connect(m_table, &RecordsTable::followUpRequested, this, &RecordsView::startFollowUp);
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_table);
    column->addWidget(m_body, 1);

    m_pager = new RecordsPager(card);
    connect(m_pager, &RecordsPager::pageRequested, this,
            [this](int page) { m_store.changePage(page); });
    connect(m_pager, &RecordsPager::previousRequested, this, [this] { m_store.previousPage(); });
    connect(m_pager, &RecordsPager::nextRequested, this, [this] { m_store.nextPage(); });
    column->addWidget(m_pager);
    return card;
}

void RecordsView::render() {
    const bool loading = m_store.isLoading();
    m_refresh->setLoading(loading);
    m_statistics->setStatistics(m_store.statistics());

    const auto summary = searchSummary(m_store.keyword(), m_store.statusFilter(), m_store.total());
    m_resultRow->setVisible(summary.has_value());
    m_resultText->setText(summary.value_or(QString()));

    if (loading) {
        m_body->setCurrentWidget(m_loading);
    } else if (m_store.errorMessage()) {
        m_error->setText(*m_store.errorMessage());
        m_body->setCurrentWidget(m_error);
    } else if (!m_store.records().isEmpty()) {
        if (!m_model->shows(m_store.records())) {
            m_model->setRecords(m_store.records());
            m_table->scrollToTop();
        }
        m_body->setCurrentWidget(m_table);
    } else {
        m_body->setCurrentWidget(m_empty);
    }

    m_pager->setVisible(m_store.total() > 0);
    if (m_store.total() > 0)
        m_pager->setPages(m_store.total(), m_store.currentPage(), m_store.totalPages());
}

void RecordsView::search() {
    RecordsLoadOptions options;
    options.keyword = m_search->text().trimmed();
    options.status = m_status->currentData().toString();
    options.refresh = true;
    m_store.loadRecords(options);
}

void RecordsView::resetFilterFields() {
    m_search->clear();
    m_status->setCurrentIndex(0);
    m_store.clearFilters();
}

void RecordsView::clear() {
    resetFilterFields();
    m_store.refresh();
}

void RecordsView::refresh() {
    m_store.refresh();
    m_store.loadStatistics();
}

void RecordsView::revisit() {
    resetFilterFields();
    if (!searchAskedFor())
        m_store.refresh();
    m_store.loadStatistics();
}

void RecordsView::openRecord(qint64 recordId) {
    m_context.router.push(routeNames::orderDetail,
                          {{QStringLiteral("id"), QString::number(recordId)}});
}

void RecordsView::startFollowUp(qint64 recordId) {
    // One at a time: the follow-up refuses a second start while one runs.
    m_followUp->start(recordId);
}

void registerRecordsViews(ViewRegistry& registry) {
    registry.add(routeNames::records,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new RecordsView(context, parent);
                 });
}

} // namespace hc
