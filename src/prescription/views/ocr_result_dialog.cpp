#include "prescription/views/ocr_result_dialog.h"

#include "core/feedback.h"
#include "prescription/views/herb_list_editor.h"
#include "prescription/views/template_style.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hc {

namespace {

constexpr int listMaxHeight = 430;

const char* const extraStyle = R"(
#ocrGroup { background: #FFFFFF; border: 1px solid #E4E7EB; border-radius: 10px; }
#ocrGroupHeader { background: transparent; border: none; border-radius: 10px; padding: 0; text-align: left; }
#ocrGroupHeader:hover { background: #F7F8FA; }
#ocrGroupHeader:focus { border: 1px solid #1F8A65; }
#ocrGroupTitle { font-size: 14px; font-weight: 600; color: #1F2329; }
#ocrBadge { background: #E7F4EE; color: #1F8A65; border-radius: 4px; padding: 1px 8px; font-size: 12px; }
#ocrBadge[muted="true"] { background: #F2F4F6; color: #8F959E; }
#ocrHint { color: #8F959E; font-size: 12px; }
#ocrCaption { color: #5C646E; font-size: 13px; }
#ocrSuffix { color: #5C646E; font-size: 13px; }
)";

const QString leaveEmpty = QStringLiteral("未识别，可留空");
const QString notRead = QStringLiteral("未识别");

void repolish(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QLabel* transparentLabel(const QString& text, const char* name) {
    QLabel* label = plainLabel(text, QLatin1String(name));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLineEdit* lineField(const QString& placeholder, const QString& caption) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(caption);
    return field;
}

// Whole numbers of at most three digits: an age, a number of doses.
QLineEdit* countField(const QString& caption) {
    QLineEdit* field = lineField(notRead, caption);
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), field));
    field->setMaximumWidth(120);
    return field;
}

// Two rows high, three at most as the text grows.
QPlainTextEdit* areaField(const QString& placeholder, const QString& caption) {
    auto* field = new QPlainTextEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(caption);
    field->setTabChangesFocus(true);
    const auto fit = [field] {
        const int lines = std::clamp(field->document()->lineCount(), 2, 3);
        const int frame = 2 * field->frameWidth() + int(2 * field->document()->documentMargin());
        field->setFixedHeight(lines * field->fontMetrics().lineSpacing() + frame + 4);
    };
    QObject::connect(field->document(), &QTextDocument::contentsChanged, field, fit);
    fit();
    return field;
}

QWidget* captioned(const QString& caption, QWidget* field, const QString& suffix = {}) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(plainLabel(caption, QStringLiteral("ocrCaption")));
    if (suffix.isEmpty()) {
        column->addWidget(field);
        return box;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(field);
    row->addWidget(plainLabel(suffix, QStringLiteral("ocrSuffix")));
    row->addStretch(1);
    column->addLayout(row);
    return box;
}

} // namespace

// ---- OcrFieldGroup ---------------------------------------------------------------------------

OcrFieldGroup::OcrFieldGroup(const QString& icon, const QString& title, QWidget* parent)
    : QWidget(parent), m_header(new QPushButton), m_badge(transparentLabel(QString(), "ocrBadge")),
      m_hint(transparentLabel(QStringLiteral("未识别，可展开补录"), "ocrHint")),
      m_body(new QWidget), m_bodyLayout(new QVBoxLayout(m_body)) {
    setObjectName(QStringLiteral("ocrGroup"));
    setAttribute(Qt::WA_StyledBackground);
    m_header->setObjectName(QStringLiteral("ocrGroupHeader"));
    m_header->setCheckable(true);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setAccessibleName(title);
    m_header->setMinimumHeight(44);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(14, 8, 14, 8);
    head->setSpacing(8);
    auto* chevron = new QLabel;
    chevron->setObjectName(QStringLiteral("ocrChevron"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* iconLabel = new QLabel;
    iconLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconLabel->setPixmap(svgIcon(icon, theme::primary).pixmap(16, 16));
    head->addWidget(chevron);
    head->addWidget(iconLabel);
    head->addWidget(transparentLabel(title, "ocrGroupTitle"));
    head->addWidget(m_badge);
    head->addWidget(m_hint);
    head->addStretch(1);

    m_bodyLayout->setContentsMargins(14, 4, 14, 14);
    m_bodyLayout->setSpacing(12);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);
    connect(m_header, &QPushButton::toggled, this, [this, chevron](bool open) {
        m_body->setVisible(open);
        chevron->setPixmap(
            svgIcon(open ? QStringLiteral("chevron-down") : QStringLiteral("chevron-right"),
                    theme::textSecondary)
                .pixmap(14, 14));
        refresh();
    });
    m_header->setChecked(true);
    setExpanded(false);
}

void OcrFieldGroup::setExpanded(bool expanded) {
    m_header->setChecked(expanded);
    m_body->setVisible(expanded);
    refresh();
}

bool OcrFieldGroup::expanded() const {
    return m_header->isChecked();
}

void OcrFieldGroup::showFilled(const QStringList& values) {
    m_values = values;
    refresh();
}

QString OcrFieldGroup::badgeText() const {
    return m_badge->text();
}

bool OcrFieldGroup::hintShown() const {
    return !m_hint->isHidden();
}

void OcrFieldGroup::refresh() {
    const int filled = filledCount(m_values);
    m_badge->setText(filledBadge(m_values));
    m_badge->setProperty("muted", filled == 0);
    repolish(m_badge);
    m_hint->setVisible(!expanded() && filled == 0);
    m_header->setAccessibleDescription(expanded() ? QStringLiteral("已展开")
                                                  : QStringLiteral("已收起"));
}

// ---- OcrResultDialog -------------------------------------------------------------------------

OcrResultDialog::OcrResultDialog(Feedback& feedback, QWidget* host)
    : BaseModal(host), m_feedback(feedback),
      m_summary(plainLabel(QString(), QStringLiteral("summaryLine"))),
      m_notice(plainLabel(
          QStringLiteral("确认后将替换当前开方中的患者信息、剂数、医嘱和药材；图片中没有的项目"
                         "保持留空，制作方式请在开方页手动选择。"),
          QStringLiteral("summaryNotice"))),
      m_list(new HerbListEditor(
          {1, listMaxHeight, QStringLiteral("可点击右上角“添加”手动补录，或稍后在开方页选择")})),
      m_cancel(new QPushButton(QStringLiteral("取消"))),
      m_fill(new QPushButton(QStringLiteral("确认并填充"))) {
    applyTemplateStyle(this);
    setStyleSheet(styleSheet() + QString::fromUtf8(extraStyle));
    setMaskClosable(false);
    setTitle(QStringLiteral("识别结果确认"));
    setSubtitle(QStringLiteral("请对照原方核对，可直接修改后再填入开方表单"));
    setMaxHeightRatio(0.88);

    auto* summary = new QFrame;
    summary->setObjectName(QStringLiteral("summaryCard"));
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(14, 10, 14, 10);
    summaryColumn->setSpacing(4);
    summaryColumn->addWidget(m_summary);
    m_notice->setWordWrap(true);
    summaryColumn->addWidget(m_notice);

    bodyLayout()->setSpacing(14);
    bodyLayout()->addWidget(summary);
    bodyLayout()->addWidget(buildPatientGroup());
    bodyLayout()->addWidget(m_list);
    bodyLayout()->addWidget(buildOtherGroup());

    connect(m_cancel, &QPushButton::clicked, this, [this] { requestClose(); });
    m_fill->setProperty("variant", QStringLiteral("primary"));
    connect(m_fill, &QPushButton::clicked, this, &OcrResultDialog::confirmFill);
    footerLayout()->addWidget(m_cancel);
    footerLayout()->addWidget(m_fill);

    for (QLineEdit* field : {m_name, m_age, m_phone, m_doses})
        connect(field, &QLineEdit::textChanged, this, &OcrResultDialog::refresh);
    for (QPlainTextEdit* field : {m_symptoms, m_syndrome, m_advice})
        connect(field, &QPlainTextEdit::textChanged, this, &OcrResultDialog::refresh);
    connect(m_gender, &QComboBox::currentIndexChanged, this, &OcrResultDialog::refresh);
    connect(&m_list->editing(), &HerbListEditing::rowsReset, this, &OcrResultDialog::refresh);
    connect(&m_list->editing(), &HerbListEditing::rowEdited, this, &OcrResultDialog::refresh);
    connect(this, &BaseModal::dismissed, this, &OcrResultDialog::cancelled);
    setPanelWidth(960);
}

QWidget* OcrResultDialog::buildPatientGroup() {
    m_patientGroup = new OcrFieldGroup(QStringLiteral("user"), QStringLiteral("患者信息"));
    m_name = lineField(leaveEmpty, QStringLiteral("姓名"));
    m_gender = new QComboBox;
    m_gender->setAccessibleName(QStringLiteral("性别"));
    m_gender->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_gender->setPlaceholderText(notRead);
    m_gender->setMinimumWidth(100);
    m_clearGender = new QToolButton;
    m_clearGender->setIcon(svgIcon(QStringLiteral("close"), theme::textTertiary));
    m_clearGender->setToolTip(QStringLiteral("清除性别"));
    m_clearGender->setAccessibleName(QStringLiteral("清除性别"));
    m_clearGender->setAutoRaise(true);
    connect(m_clearGender, &QToolButton::clicked, this, [this] { m_gender->setCurrentIndex(-1); });
    auto* genderRow = new QWidget;
    auto* genderLine = new QHBoxLayout(genderRow);
    genderLine->setContentsMargins(0, 0, 0, 0);
    genderLine->setSpacing(4);
    genderLine->addWidget(m_gender);
    genderLine->addWidget(m_clearGender);
    genderLine->addStretch(1);
    m_age = countField(QStringLiteral("年龄"));
    m_phone = lineField(leaveEmpty, QStringLiteral("手机号"));
    m_symptoms = areaField(leaveEmpty, QStringLiteral("症状"));
    m_syndrome = areaField(leaveEmpty, QStringLiteral("症候/诊断"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->addWidget(captioned(QStringLiteral("姓名"), m_name), 0, 0);
    grid->addWidget(captioned(QStringLiteral("性别"), genderRow), 0, 1);
    grid->addWidget(captioned(QStringLiteral("年龄"), m_age, QStringLiteral("岁")), 0, 2);
    grid->addWidget(captioned(QStringLiteral("手机号"), m_phone), 0, 3);
    grid->addWidget(captioned(QStringLiteral("症状"), m_symptoms), 1, 0, 1, 2);
    grid->addWidget(captioned(QStringLiteral("症候/诊断"), m_syndrome), 1, 2, 1, 2);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    m_patientGroup->bodyLayout()->addLayout(grid);
    return m_patientGroup;
}

QWidget* OcrResultDialog::buildOtherGroup() {
    m_otherGroup = new OcrFieldGroup(QStringLiteral("info"), QStringLiteral("其他信息"));
    m_doses = countField(QStringLiteral("剂数"));
    m_advice = areaField(leaveEmpty, QStringLiteral("医嘱"));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(captioned(QStringLiteral("剂数"), m_doses, QStringLiteral("剂")), 1);
    row->addWidget(captioned(QStringLiteral("医嘱"), m_advice), 3);
    m_otherGroup->bodyLayout()->addLayout(row);
    return m_otherGroup;
}

void OcrResultDialog::setFields(const RecognitionFields& fields) {
    m_name->setText(fields.name);
    m_gender->setCurrentIndex(fields.gender.isEmpty() ? -1 : m_gender->findText(fields.gender));
    m_age->setText(fields.age);
    m_phone->setText(fields.phone);
    m_symptoms->setPlainText(fields.symptoms);
    m_syndrome->setPlainText(fields.syndrome);
    m_doses->setText(fields.doses);
    m_advice->setPlainText(fields.advice);
}

RecognitionFields OcrResultDialog::fields() const {
    RecognitionFields fields;
    fields.name = m_name->text();
    fields.gender = m_gender->currentIndex() < 0 ? QString() : m_gender->currentText();
    fields.age = m_age->text();
    fields.phone = m_phone->text();
    fields.symptoms = m_symptoms->toPlainText();
    fields.syndrome = m_syndrome->toPlainText();
    fields.doses = m_doses->text();
    fields.advice = m_advice->toPlainText();
    return fields;
}

void OcrResultDialog::showResult(const RecognitionResult& result) {
    setWorking(false);
    m_result = result;
    const RecognitionFields start = recognitionFields(result);
    setFields(start);
    m_list->setHerbs(result.medicines);
    // Taken from the fields as shown, so that only the doctor's edits count as changes.
    m_startFields = fields();
    m_startRows = ReviewSnapshot(m_list->herbs());
    m_patientGroup->setExpanded(filledCount(start.patientValues()) > 0);
    m_otherGroup->setExpanded(filledCount(start.otherValues()) > 0);
    refresh();
    open();
    fitToHost();
}

void OcrResultDialog::refresh() {
    const RecognitionFields now = fields();
    const QList<RecognizedMedicine> herbs = m_list->herbs();
    m_summary->setText(
        recognitionSummary(herbs, wholeNumberOrZero(now.doses)).join(QStringLiteral(" · ")));
    m_patientGroup->showFilled(now.patientValues());
    m_otherGroup->showFilled(now.otherValues());
    m_clearGender->setVisible(m_gender->currentIndex() >= 0);
    m_fill->setEnabled(!m_working);
}

void OcrResultDialog::setWorking(bool working) {
    m_working = working;
    m_cancel->setEnabled(!working);
    m_fill->setEnabled(!working);
}

bool OcrResultDialog::changed() const {
    return fields() != m_startFields || m_startRows.differsFrom(m_list->herbs());
}

QString OcrResultDialog::summaryText() const {
    return m_summary->text();
}

QString OcrResultDialog::noticeText() const {
    return m_notice->text();
}

bool OcrResultDialog::acceptDismiss() {
    if (m_working)
        return false;
    if (!changed())
        return true;
    requestClose();
    return false;
}

QCoro::Task<> OcrResultDialog::requestClose() {
    if (m_asking || m_working || !isOpen())
        co_return;
    if (!changed()) {
        closeModal();
        Q_EMIT cancelled();
        co_return;
    }
    QPointer<OcrResultDialog> self(this);
    m_asking = true;
    const bool discard = co_await m_feedback.askConfirm(discardReviewConfirmation());
    if (!self)
        co_return;
    m_asking = false;
    if (!discard)
        co_return;
    closeModal();
    Q_EMIT cancelled();
}

void OcrResultDialog::confirmFill() {
    if (m_asking || m_working || !isOpen())
        return;
    m_list->dismissUndo();
    Q_EMIT confirmed(confirmedRecognition(m_result, fields(), m_list->herbs()));
}

} // namespace hc
