#include "workbench/views/constitution_history_dialog.h"

#include "ui/activatable_row.h"
#include "ui/list_states.h"
#include "ui/spinner.h"
#include "ui/state_page.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "workbench/constitution_history.h"
#include "workbench/views/constitution_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QString patientOf(const ConstitutionSessionSummary& session) {
    return session.patientName.trimmed().isEmpty() ? QStringLiteral("未填写患者姓名")
                                                   : session.patientName;
}

void clear(QVBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

ConstitutionHistoryDialog::ConstitutionHistoryDialog(ConstitutionHistory& history, QWidget* host)
    : BaseModal(host), m_history(history), m_back(new QToolButton), m_states(new QStackedWidget),
      m_loading(centredSpinner(nullptr)),
      m_error(
          new StatePage(QStringLiteral("error"), theme::danger, QString(), QStringLiteral("重试"))),
      m_empty(new StatePage(QStringLiteral("clock"), theme::textTertiary,
                            QStringLiteral("暂无历史体检"))),
      m_listPage(new QWidget), m_list(new QVBoxLayout(m_listPage)), m_detailPage(new QWidget),
      m_detail(new QVBoxLayout(m_detailPage)) {
    applyConstitutionStyle(this);
    setTitle(QStringLiteral("历史体检"));
    setPanelWidth(640);
    setMaxHeightRatio(0.9);
    panel()->setMaximumHeight(680);
    setMaskClosable(true);

    m_back->setIcon(svgIcon(QStringLiteral("back"), theme::textSecondary));
    m_back->setToolTip(QStringLiteral("返回体检列表"));
    m_back->setAccessibleName(QStringLiteral("返回体检列表"));
    m_back->setObjectName(QStringLiteral("modalClose"));
    m_back->setCursor(Qt::PointingHandCursor);
    iconLayout()->addWidget(m_back);
    connect(m_back, &QToolButton::clicked, &m_history, &ConstitutionHistory::backToList);

    m_loading->setMinimumHeight(200);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_detail->setSpacing(10);
    for (QWidget* page : {m_loading, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_empty),
                          m_listPage, m_detailPage})
        m_states->addWidget(page);
    bodyLayout()->addWidget(m_states);
    connect(m_error->button(), &QPushButton::clicked, this, [this] { m_history.load(); });
    connect(&m_history, &ConstitutionHistory::changed, this, &ConstitutionHistoryDialog::render);
    render();
}

void ConstitutionHistoryDialog::start() {
    open();
    m_history.load(); // runs on by itself
}

QWidget* ConstitutionHistoryDialog::shownState() const {
    return m_states->currentWidget();
}

void ConstitutionHistoryDialog::render() {
    const bool inDetail = m_history.detail().has_value();
    setSubtitle(inDetail ? QStringLiteral("体检详情")
                         : QStringLiteral("共 %1 条记录").arg(m_history.total()));
    m_back->setVisible(inDetail);
    if (m_history.loading()) {
        m_states->setCurrentWidget(m_loading);
    } else if (inDetail) {
        renderDetail();
        m_states->setCurrentWidget(m_detailPage);
    } else if (!m_history.error().isEmpty()) {
        m_error->setText(m_history.error());
        m_states->setCurrentWidget(m_error);
    } else if (m_history.items().isEmpty()) {
        m_states->setCurrentWidget(m_empty);
    } else {
        renderList();
        m_states->setCurrentWidget(m_listPage);
    }
}

void ConstitutionHistoryDialog::renderList() {
    clear(m_list);
    for (const ConstitutionSessionSummary& session : m_history.items()) {
        auto* row = new ActivatableRow(m_listPage);
        row->setObjectName(QStringLiteral("historyRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setAccessibleName(patientOf(session));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 10, 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(assessmentLabel(patientOf(session), QStringLiteral("historyTitle"), row));
        auto* symptoms =
            assessmentLabel(session.initialSymptoms, QStringLiteral("historySummary"), row);
        texts->addWidget(symptoms);
        texts->addWidget(assessmentLabel(session.line(), QStringLiteral("historyMeta"), row));
        line->addLayout(texts, 1);
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("historyDelete"));
        remove->setToolTip(QStringLiteral("删除"));
        remove->setAccessibleName(QStringLiteral("删除"));
        remove->setIcon(svgIcon(QStringLiteral("delete"), theme::textTertiary));
        remove->setIconSize(QSize(16, 16));
        remove->setCursor(Qt::PointingHandCursor);
        line->addWidget(remove, 0, Qt::AlignTop);
        const qint64 id = session.id;
        connect(row, &ActivatableRow::triggered, this, [this, id] { m_history.openDetail(id); });
        connect(remove, &QToolButton::clicked, this, [this, id] { m_history.remove(id); });
        m_list->addWidget(row);
    }
    m_list->addStretch(1);
}

void ConstitutionHistoryDialog::renderDetail() {
    clear(m_detail);
    const ConstitutionSessionDetail& detail = *m_history.detail();
    m_detail->addWidget(assessmentLabel(patientOf(detail.session),
                                        QStringLiteral("assessmentTitle"), m_detailPage));
    m_detail->addWidget(assessmentLabel(detail.session.initialSymptoms,
                                        QStringLiteral("assessmentText"), m_detailPage));

    auto* result = new QFrame(m_detailPage);
    result->setObjectName(QStringLiteral("reportSection"));
    auto* resultColumn = new QVBoxLayout(result);
    resultColumn->setContentsMargins(16, 12, 16, 12);
    resultColumn->setSpacing(6);
    if (detail.report) {
        resultColumn->addWidget(
            assessmentLabel(QStringLiteral("主要体质"), QStringLiteral("reportHeading"), result));
        resultColumn->addWidget(assessmentLabel(detail.report->primaryConstitution.type,
                                                QStringLiteral("reportType"), result));
        if (!detail.report->tcmPattern.isEmpty())
            resultColumn->addWidget(
                assessmentLabel(QStringLiteral("中医证型：") + detail.report->tcmPattern,
                                QStringLiteral("reportText"), result));
        if (!detail.report->symptomAnalysis.isEmpty())
            resultColumn->addWidget(
                assessmentLabel(QStringLiteral("分析：") + detail.report->symptomAnalysis,
                                QStringLiteral("reportText"), result));
    } else {
        resultColumn->addWidget(assessmentLabel(QStringLiteral("该体检尚未生成最终报告。"),
                                                QStringLiteral("assessmentText"), result));
    }
    m_detail->addWidget(result);

    m_detail->addWidget(
        assessmentLabel(QStringLiteral("问答记录"), QStringLiteral("reportHeading"), m_detailPage));
    for (const ConstitutionRecord& record : detail.records) {
        auto* entry = new QFrame(m_detailPage);
        entry->setObjectName(QStringLiteral("historyRow"));
        auto* column = new QVBoxLayout(entry);
        column->setContentsMargins(14, 10, 14, 10);
        column->setSpacing(4);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(assessmentBadge(QStringLiteral("Q%1").arg(record.questionNumber),
                                        QStringLiteral("questionNumber"), entry));
        if (!record.category.isEmpty())
            head->addWidget(
                assessmentBadge(record.category, QStringLiteral("questionCategory"), entry));
        head->addStretch(1);
        column->addLayout(head);
        column->addWidget(assessmentLabel(record.question, QStringLiteral("historyTitle"), entry));
        column->addWidget(assessmentLabel(QStringLiteral("回答：") + record.answerText,
                                          QStringLiteral("historySummary"), entry));
        m_detail->addWidget(entry);
    }
    m_detail->addStretch(1);
}

} // namespace hc
