#include "clinic/views/patients_view.h"

#include "app/app_context.h"
#include "clinic/patient_handoff.h"
#include "clinic/patient_list.h"
#include "clinic/views/patient_detail_view.h"
#include "clinic/views/patient_rows.h"
#include "clinic/views/records_parts.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "frame/sub_page_return.h"
#include "frame/views/page_header.h"
#include "frame/views/view_registry.h"
#include "ui/search_field.h"
#include "ui/skeleton_rows.h"
#include "ui/spinner.h"
#include "ui/stat_tiles.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace hc {

namespace {

const QList<int> skeletonColumns{20, 11, 14, 26, 9, 12, 8};

QString chipLabel(const QString& key) {
    return key == u"all" ? QStringLiteral("全部") : key;
}

} // namespace

PatientsView::PatientsView(const ViewContext& context, int searchDelayMs, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_list(new PatientList(context.app.patientService(), searchDelayMs, this)),
      m_statistics(new StatTiles(
          {QStringLiteral("总患者数"), QStringLiteral("本月新增"), QStringLiteral("活跃患者")})) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);

    auto* header =
        new PageHeader(QStringLiteral("患者管理"), QStringLiteral("管理患者信息和病历档案"),
                       QStringLiteral("patients"), this);
    header->belowLayout()->addWidget(m_statistics);

    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("recordsCard"));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(buildToolbar());

    m_body = new QStackedWidget(card);
    m_loading = new SkeletonRows(7, 7, skeletonColumns, m_body);
    m_error = new StatePage(QStringLiteral("error"), theme::danger,
                                   QStringLiteral("加载失败"), QStringLiteral("重试"), m_body);
    connect(m_error->button(), &QPushButton::clicked, this, [this] { m_list->load(true); });
    m_empty = new StatePage(QStringLiteral("patients"), theme::textTertiary,
                                   QStringLiteral("未找到相关患者"), QString(), m_body);
    m_empty->setHint(QStringLiteral("请尝试其他搜索关键词或筛选条件"));
    m_body->addWidget(m_loading);
    m_body->addWidget(m_error);
    m_body->addWidget(m_empty);
    m_body->addWidget(buildRowsArea());
    cardColumn->addWidget(m_body, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(header);
    column->addWidget(card, 1);

    connect(m_list, &PatientList::changed, this, &PatientsView::render);
    new SubPageReturn(
        context.router, routeNames::patients, [this] { restoreScroll(); }, [this] { revisit(); },
        this);
    render();
    m_list->refresh();
}

QWidget* PatientsView::buildToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(10);
    m_search = new SearchField(QStringLiteral("搜索患者姓名、手机号或症状"), bar);
    m_search->setMinimumWidth(280);
    connect(m_search, &SearchField::typed, m_list, &PatientList::setSearchText);
    row->addWidget(m_search, 1);
    row->addSpacing(8);
    m_chips = new QButtonGroup(this);
    m_chips->setExclusive(true);
    for (const QString& key : PatientList::timeFilters()) {
        auto* chip = new QPushButton(chipLabel(key), bar);
        chip->setObjectName(QStringLiteral("optionChip"));
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setProperty("filterKey", key);
        chip->setChecked(key == m_list->timeFilter());
        m_chips->addButton(chip);
        row->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, key] {
            if (key != m_list->timeFilter())
                m_list->setTimeFilter(key);
        });
    }
    return bar;
}

QWidget* PatientsView::buildRowsArea() {
    m_table = new QWidget(m_body);
    auto* tableColumn = new QVBoxLayout(m_table);
    tableColumn->setContentsMargins(0, 0, 0, 0);
    tableColumn->setSpacing(0);
    tableColumn->addWidget(new PatientTableHead(m_table));

    m_rowsArea = new QScrollArea(m_table);
    m_rowsArea->setObjectName(QStringLiteral("patientRows"));
    m_rowsArea->setWidgetResizable(true);
    m_rowsArea->setFrameShape(QFrame::NoFrame);
    m_rowsArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_rowsArea);
    content->setObjectName(QStringLiteral("patientRowsContent"));
    m_rowsColumn = new QVBoxLayout(content);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(0);
    m_more = new QWidget(content);
    auto* moreRow = new QHBoxLayout(m_more);
    moreRow->setContentsMargins(0, 14, 0, 14);
    moreRow->addStretch(1);
    moreRow->addWidget(new Spinner(22, m_more));
    moreRow->addStretch(1);
    m_rowsColumn->addWidget(m_more);
    m_rowsColumn->addStretch(1);
    m_rowsArea->setWidget(content);
    tableColumn->addWidget(m_rowsArea, 1);

    QScrollBar* bar = m_rowsArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &PatientsView::onScrolled);
    // New rows change the range without a scroll; a short page may already end above the fold.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { checkPaging(); });
    return m_table;
}

QPushButton* PatientsView::filterChip(const QString& key) const {
    for (QAbstractButton* chip : m_chips->buttons()) {
        if (chip->property("filterKey").toString() == key)
            return static_cast<QPushButton*>(chip);
    }
    return nullptr;
}

void PatientsView::render() {
    m_statistics->setValues({QString::number(m_list->totalFigure()),
                             QString::number(m_list->newThisMonthFigure()),
                             QString::number(m_list->activeFigure())});
    for (QAbstractButton* chip : m_chips->buttons())
        chip->setChecked(chip->property("filterKey").toString() == m_list->timeFilter());

    if (m_list->failureText()) {
        m_error->setHint(*m_list->failureText());
        m_body->setCurrentWidget(m_error);
    } else if (m_list->loading() && m_list->items().isEmpty()) {
        m_body->setCurrentWidget(m_loading);
    } else if (!m_list->items().isEmpty()) {
        syncRows();
        m_more->setVisible(m_list->hasMore());
        m_body->setCurrentWidget(m_table);
    } else {
        m_body->setCurrentWidget(m_empty);
    }
}

void PatientsView::syncRows() {
    const QList<PatientListItem>& items = m_list->items();
    if (m_shownResets != m_list->resets() || m_rows.size() > items.size()) {
        // Later: a row may be the sender of what led here.
        for (PatientRow* row : std::as_const(m_rows)) {
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        m_shownResets = m_list->resets();
    }
    for (qsizetype i = m_rows.size(); i < items.size(); ++i) {
        auto* row = new PatientRow(items.at(i), m_rowsArea->widget());
        connect(row, &PatientRow::activated, this, &PatientsView::openPatient);
        // Rows go above the spinner row and the closing stretch.
        m_rowsColumn->insertWidget(m_rowsColumn->count() - 2, row);
        m_rows.append(row);
    }
}

void PatientsView::onScrolled(int offset) {
    m_savedScrollTop = offset;
    checkPaging();
}

void PatientsView::checkPaging() {
    if (m_body->currentWidget() != m_table)
        return;
    const QScrollBar* bar = m_rowsArea->verticalScrollBar();
    const int visible = m_rowsArea->viewport()->height();
    m_list->scrolled(bar->value(), visible, bar->maximum() + visible);
}

void PatientsView::restoreScroll() {
    const int offset = m_savedScrollTop;
    // After the next layout, when the rows have their heights again.
    QTimer::singleShot(0, this,
                       [this, offset] { m_rowsArea->verticalScrollBar()->setValue(offset); });
}

void PatientsView::revisit() {
    {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_savedScrollTop = 0;
    m_list->startOver();
    m_rowsArea->verticalScrollBar()->setValue(0);
}

void PatientsView::openPatient(const PatientListItem& item) {
    m_context.app.patientHandoff().offer(item);
    m_context.router.push(routeNames::patientDetail,
                          {{QStringLiteral("id"), QString::number(item.id)}});
}

void registerPatientViews(ViewRegistry& registry) {
    registry.add(routeNames::patients,
                 [](const ViewContext& context, const RouteLocation&, QWidget* parent) {
                     return new PatientsView(context, PatientList::searchDelayMs, parent);
                 });
    registry.add(routeNames::patientDetail,
                 [](const ViewContext& context, const RouteLocation& location, QWidget* parent) {
                     return new PatientDetailView(context, location, parent);
                 });
}

} // namespace hc
