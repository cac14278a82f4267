#include "workbench/views/constitution_panel.h"

#include "app/app_context.h"
#include "ui/activatable_row.h"
#include "ui/busy_button.h"
#include "ui/spinner.h"
#include "ui/view_context.h"
#include "workbench/constitution_assessment.h"
#include "workbench/constitution_history.h"
#include "workbench/constitution_service.h"
#include "workbench/views/constitution_history_dialog.h"
#include "workbench/views/constitution_report_view.h"
#include "workbench/views/constitution_style.h"
#include "workbench/views/constitution_supplement_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

// A stage card's content column, centred and kept to a readable width.
QVBoxLayout* centredColumn(QWidget* page, int maxWidth) {
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(32, 28, 32, 28);
    auto* inner = new QWidget(page);
    inner->setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    outer->addStretch(1);
    outer->addWidget(inner, 100);
    outer->addStretch(1);
    return column;
}

} // namespace

ConstitutionPanel::ConstitutionPanel(const ViewContext& context, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_service(std::make_unique<ConstitutionService>(context.app.service())),
      m_assessment(new ConstitutionAssessment(*m_service, context.feedback, this)),
      m_history(new ConstitutionHistory(*m_service, context.feedback, this)),
      m_stages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("assessmentPage"));
    setAttribute(Qt::WA_StyledBackground);
    applyConstitutionStyle(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stages);

    m_stages->addWidget(buildIntro());
    m_stages->addWidget(buildInput());
    m_stages->addWidget(buildBusy());
    m_stages->addWidget(scrolling(buildQuestioning()));
    m_questionScroll = static_cast<QScrollArea*>(m_stages->widget(m_stages->count() - 1));
    m_report = new ConstitutionReportView;
    auto* reportPage = new QWidget;
    reportPage->setObjectName(QStringLiteral("assessmentPage"));
    centredColumn(reportPage, 1080)->addWidget(m_report);
    m_reportScroll = scrolling(reportPage);
    m_stages->addWidget(m_reportScroll);
    connect(m_report->againButton(), &QPushButton::clicked, m_assessment,
            &ConstitutionAssessment::restart);
    connect(m_report->historyButton(), &QPushButton::clicked, this,
            &ConstitutionPanel::openHistory);

    connect(m_assessment, &ConstitutionAssessment::changed, this, &ConstitutionPanel::render);
    connect(m_assessment, &ConstitutionAssessment::inputCleared, this, [this] {
        m_patient->clear();
        m_symptoms->clear();
    });
    render();
}

ConstitutionPanel::~ConstitutionPanel() = default;

QScrollArea* ConstitutionPanel::scrolling(QWidget* page) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("assessmentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    return scroll;
}

QWidget* ConstitutionPanel::buildIntro() {
    m_intro = new QWidget;
    QVBoxLayout* column = centredColumn(m_intro, 520);
    column->addStretch(1);
    auto* title =
        assessmentLabel(QStringLiteral("中医 AI 体检"), QStringLiteral("assessmentTitle"), m_intro);
    title->setAlignment(Qt::AlignCenter);
    auto* text = assessmentLabel(
        QStringLiteral("基于九种体质思路，通过动态问答生成体质辨识报告，结果会进入历史体检。"),
        QStringLiteral("assessmentText"), m_intro);
    text->setAlignment(Qt::AlignCenter);
    auto* begin = new QPushButton(QStringLiteral("开始体检"), m_intro);
    begin->setProperty("variant", QStringLiteral("primary"));
    begin->setCursor(Qt::PointingHandCursor);
    begin->setMinimumWidth(140);
    column->addWidget(title);
    column->addWidget(text);
    column->addSpacing(8);
    column->addWidget(begin, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(begin, &QPushButton::clicked, m_assessment, &ConstitutionAssessment::showInput);
    return m_intro;
}

QWidget* ConstitutionPanel::buildInput() {
    m_input = new QWidget;
    QVBoxLayout* column = centredColumn(m_input, 680);
    column->addWidget(assessmentLabel(QStringLiteral("输入患者初始情况"),
                                      QStringLiteral("assessmentTitle"), m_input));
    column->addWidget(assessmentLabel(QStringLiteral("症状越具体，后续问题越准确。"),
                                      QStringLiteral("assessmentHint"), m_input));
    column->addSpacing(6);
    column->addWidget(assessmentLabel(QStringLiteral("患者姓名（可选）"),
                                      QStringLiteral("assessmentCaption"), m_input));
    m_patient = new QLineEdit(m_input);
    m_patient->setPlaceholderText(QStringLiteral("例如：王某"));
    column->addWidget(m_patient);
    column->addWidget(
        assessmentLabel(QStringLiteral("症状描述"), QStringLiteral("assessmentCaption"), m_input));
    m_symptoms = new QPlainTextEdit(m_input);
    m_symptoms->setPlaceholderText(
        QStringLiteral("例如：近两月失眠多梦，口干心烦，腰膝酸软，大便偏干..."));
    m_symptoms->setTabChangesFocus(true);
    const int line = m_symptoms->fontMetrics().lineSpacing();
    m_symptoms->setMinimumHeight(line * 4 + 18);
    m_symptoms->setMaximumHeight(line * 8 + 18);
    column->addWidget(m_symptoms);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_start = new BusyButton(QStringLiteral("生成问诊问题"), m_input);
    m_start->setProperty("variant", QStringLiteral("primary"));
    m_start->setCursor(Qt::PointingHandCursor);
    auto* back = new QPushButton(QStringLiteral("返回"), m_input);
    back->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_start);
    buttons->addWidget(back);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(m_start, &QPushButton::clicked, this, [this] {
        m_assessment->start(m_symptoms->toPlainText(), m_patient->text()); // runs on by itself
    });
    connect(m_patient, &QLineEdit::returnPressed, m_start, &QPushButton::click);
    connect(back, &QPushButton::clicked, m_assessment, &ConstitutionAssessment::showIntro);
    return m_input;
}

QWidget* ConstitutionPanel::buildBusy() {
    m_busy = new QWidget;
    QVBoxLayout* column = centredColumn(m_busy, 520);
    column->addStretch(1);
    column->addWidget(new Spinner(36, m_busy), 0, Qt::AlignHCenter);
    m_busyText = assessmentLabel(QString(), QStringLiteral("assessmentCaption"), m_busy);
    m_busyText->setAlignment(Qt::AlignCenter);
    auto* hint = assessmentLabel(QStringLiteral("体检问题和报告需要调用 AI，请耐心等待。"),
                                 QStringLiteral("assessmentHint"), m_busy);
    hint->setAlignment(Qt::AlignCenter);
    column->addSpacing(6);
    column->addWidget(m_busyText);
    column->addWidget(hint);
    column->addStretch(1);
    return m_busy;
}

QWidget* ConstitutionPanel::buildQuestioning() {
    m_questioning = new QWidget;
    m_questioning->setObjectName(QStringLiteral("assessmentPage"));
    QVBoxLayout* column = centredColumn(m_questioning, 760);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_questionNumber = assessmentBadge(QString(), QStringLiteral("questionNumber"), m_questioning);
    m_questionCategory =
        assessmentBadge(QString(), QStringLiteral("questionCategory"), m_questioning);
    m_answered = assessmentBadge(QString(), QStringLiteral("assessmentHint"), m_questioning);
    head->addWidget(m_questionNumber);
    head->addWidget(m_questionCategory);
    head->addStretch(1);
    head->addWidget(m_answered);
    column->addLayout(head);
    m_questionText = assessmentLabel(QString(), QStringLiteral("questionText"), m_questioning);
    column->addWidget(m_questionText);
    m_noQuestion = assessmentLabel(QStringLiteral("暂无问题，请重新开始体检。"),
                                   QStringLiteral("assessmentText"), m_questioning);
    column->addWidget(m_noQuestion);
    m_optionColumn = new QVBoxLayout;
    m_optionColumn->setSpacing(10);
    column->addLayout(m_optionColumn);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_supplementButton = new QPushButton(QStringLiteral("补充说明"), m_questioning);
    auto* restart = new QPushButton(QStringLiteral("重新开始"), m_questioning);
    for (QPushButton* button : {m_supplementButton, restart}) {
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addSpacing(4);
    column->addLayout(buttons);
    column->addStretch(1);
    connect(m_supplementButton, &QPushButton::clicked, this, &ConstitutionPanel::openSupplement);
    connect(restart, &QPushButton::clicked, m_assessment, &ConstitutionAssessment::restart);
    return m_questioning;
}

QWidget* ConstitutionPanel::shownCard() const {
    QWidget* shown = m_stages->currentWidget();
    if (shown == m_questionScroll)
        return m_questioning;
    if (shown == m_reportScroll)
        return m_report;
    return shown;
}

void ConstitutionPanel::render() {
    const AssessmentStage stage = m_assessment->stage();
    m_start->setBusy(m_assessment->busy());
    if (m_assessment->busy() || stage == AssessmentStage::Analyzing) {
        const QString text = m_assessment->busyText();
        m_busyText->setText(text.isEmpty() ? QStringLiteral("AI正在处理...") : text);
        m_stages->setCurrentWidget(m_busy);
        return;
    }
    switch (stage) {
    case AssessmentStage::Intro:
        m_stages->setCurrentWidget(m_intro);
        break;
    case AssessmentStage::Input:
        m_stages->setCurrentWidget(m_input);
        break;
    case AssessmentStage::Questioning:
    case AssessmentStage::Analyzing:
        renderQuestion();
        m_stages->setCurrentWidget(m_questionScroll);
        break;
    case AssessmentStage::Report:
        m_report->setReport(m_assessment->report());
        m_stages->setCurrentWidget(m_reportScroll);
        break;
    }
}

void ConstitutionPanel::renderQuestion() {
    // Later, as the chosen option may be the one whose signal is still running.
    for (ActivatableRow* option : std::as_const(m_options)) {
        m_optionColumn->removeWidget(option);
        option->hide();
        option->deleteLater();
    }
    m_options.clear();
    const std::optional<ConstitutionQuestion>& question = m_assessment->question();
    for (QWidget* part :
         {static_cast<QWidget*>(m_questionNumber), static_cast<QWidget*>(m_questionCategory),
          static_cast<QWidget*>(m_answered), static_cast<QWidget*>(m_questionText),
          static_cast<QWidget*>(m_supplementButton)})
        part->setVisible(question.has_value());
    m_noQuestion->setVisible(!question);
    if (!question)
        return;
    m_questionNumber->setText(QStringLiteral("Q%1").arg(question->questionNumber));
    m_questionCategory->setText(question->category.isEmpty() ? QStringLiteral("问诊")
                                                             : question->category);
    m_answered->setText(QStringLiteral("已回答 %1 题").arg(m_assessment->answers().size()));
    m_questionText->setText(question->question);
    for (const ConstitutionOption& option : question->shownOptions()) {
        auto* row = new ActivatableRow(m_questioning);
        row->setObjectName(QStringLiteral("answerOption"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setAccessibleName(option.text);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        auto* key = assessmentBadge(option.key, QStringLiteral("optionKey"), row);
        key->setFixedSize(28, 28);
        line->addWidget(key, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(assessmentLabel(option.text, QStringLiteral("optionText"), row));
        if (!option.detail.isEmpty())
            texts->addWidget(assessmentLabel(option.detail, QStringLiteral("optionDetail"), row));
        line->addLayout(texts, 1);
        connect(row, &ActivatableRow::triggered, this,
                [this, option] { m_assessment->choose(option); });
        m_optionColumn->addWidget(row);
        m_options.append(row);
    }
}

void ConstitutionPanel::openSupplement() {
    if (!m_supplement) {
        m_supplement = m_dialogs.keep(new ConstitutionSupplementDialog(window()));
        connect(m_supplement, &ConstitutionSupplementDialog::submitted, this,
                [this](const QString& text) { m_assessment->supplement(text); });
    }
    m_supplement->start();
}

void ConstitutionPanel::openHistory() {
    if (!m_historyDialog)
        m_historyDialog = m_dialogs.keep(new ConstitutionHistoryDialog(*m_history, window()));
    m_historyDialog->start();
}

ConstitutionSupplementDialog* ConstitutionPanel::supplementDialog() const {
    return m_supplement;
}

ConstitutionHistoryDialog* ConstitutionPanel::historyDialog() const {
    return m_historyDialog;
}

} // namespace hc
