#include "settings/views/personal_info_view.h"

#include "app/app_context.h"
#include "core/formats.h"
#include "frame/views/sub_page_header.h"
#include "settings/personal_info_editor.h"
#include "settings/personal_info_form.h"
#include "settings/price_multiplier.h"
#include "settings/text_length.h"
#include "settings/views/multiplier_slider.h"
#include "ui/busy_button.h"
#include "ui/spinner.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QAction>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hc {

namespace {

const QString basicPlaceholder = QStringLiteral("基础信息，不可编辑");
const QString sensitivePlaceholder = QStringLiteral("敏感信息，不可编辑");

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("formSectionTitle"));
    return label;
}

// A label over its field.
QVBoxLayout* labelled(const QString& label, QWidget* field, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(fieldLabel(label, parent));
    column->addWidget(field);
    return column;
}

QWidget* centredSpinner() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch(2);
    column->addWidget(new Spinner(32, page), 0, Qt::AlignHCenter);
    column->addStretch(3);
    return page;
}

// Where the cursor goes after a cut: where it was, or the end of what is left.
int cutPosition(int cursor, const QString& limitedText) {
    return std::min(cursor, static_cast<int>(limitedText.size()));
}

} // namespace

PersonalInfoView::PersonalInfoView(const ViewContext& context, QWidget* parent)
    : QWidget(parent),
      m_editor(new PersonalInfoEditor(context.app.profileService(), context.app.profile(),
                                      context.app.priceMultiplier(), context.feedback, this)),
      m_header(new SubPageHeader(QStringLiteral("个人信息"),
                                 QStringLiteral("维护个人简介与价格系数"), QStringLiteral("user"),
                                 context.router, this)),
      m_save(new BusyButton(QStringLiteral("保存"), m_header)), m_states(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("pageBackground"));
    setAttribute(Qt::WA_StyledBackground);
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setObjectName(QStringLiteral("headerPrimary"));
    m_save->setMinimumWidth(88);
    m_header->actionsLayout()->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, this, &PersonalInfoView::save);

    m_states->addWidget(centredSpinner());
    m_states->addWidget(buildForm());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_states, 1);

    connect(m_editor, &PersonalInfoEditor::changed, this, &PersonalInfoView::syncState);
    connect(m_editor, &PersonalInfoEditor::profileLoaded, this, &PersonalInfoView::fill);
    m_editor->load();
    syncState();
}

QWidget* PersonalInfoView::buildForm() {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);

    auto* basics = new QFrame(content);
    basics->setObjectName(QStringLiteral("settingsCard"));
    auto* grid = new QGridLayout(basics);
    grid->setContentsMargins(24, 20, 24, 24);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(18);
    grid->addWidget(sectionTitle(QStringLiteral("基本信息"), basics), 0, 0, 1, 2);
    m_name = readOnlyField(basicPlaceholder, basics);
    m_hospital = readOnlyField(basicPlaceholder, basics);
    m_title = new QLineEdit(basics);
    m_title->setPlaceholderText(QStringLiteral("请输入职务/职称"));
    m_phone = readOnlyField(sensitivePlaceholder, basics);
    m_email = readOnlyField(sensitivePlaceholder, basics);
    grid->addLayout(labelled(QStringLiteral("医生姓名"), m_name, basics), 1, 0);
    grid->addLayout(labelled(QStringLiteral("所在医院"), m_hospital, basics), 1, 1);
    grid->addLayout(labelled(QStringLiteral("职务/职称"), m_title, basics), 2, 0);
    grid->addLayout(labelled(QStringLiteral("联系电话"), m_phone, basics), 2, 1);
    grid->addLayout(labelled(QStringLiteral("电子邮箱"), m_email, basics), 3, 0);

    m_bio = new QPlainTextEdit(basics);
    m_bio->setPlaceholderText(QStringLiteral("请输入个人简介，包括专业特长、从业经历等..."));
    m_bio->setTabChangesFocus(true);
    const int line = QFontMetrics(m_bio->font()).lineSpacing();
    const int frame = 2 * 8 + 2; // padding and border of the theme
    m_bio->setMinimumHeight(4 * line + frame);
    m_bio->setMaximumHeight(6 * line + frame);
    m_counter = new QLabel(basics);
    m_counter->setObjectName(QStringLiteral("fieldCaption"));
    auto* bio = labelled(QStringLiteral("个人简介"), m_bio, basics);
    bio->addWidget(m_counter, 0, Qt::AlignRight);
    grid->addLayout(bio, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addWidget(basics);

    auto* price = new QFrame(content);
    price->setObjectName(QStringLiteral("settingsCard"));
    auto* priceColumn = new QVBoxLayout(price);
    priceColumn->setContentsMargins(24, 20, 24, 22);
    priceColumn->setSpacing(8);
    priceColumn->addWidget(sectionTitle(QStringLiteral("价格系数设置"), price));
    auto* description = new QLabel(priceMultiplier::description, price);
    description->setObjectName(QStringLiteral("settingsEntryDescription"));
    description->setWordWrap(true);
    priceColumn->addWidget(description);
    priceColumn->addSpacing(8);
    m_slider = new MultiplierSlider(price);
    priceColumn->addWidget(m_slider);
    column->addWidget(price);
    column->addStretch(1);

    connect(m_title, &QLineEdit::textChanged, this, &PersonalInfoView::keepTitleShort);
    connect(m_bio, &QPlainTextEdit::textChanged, this, &PersonalInfoView::keepBioShort);
    keepBioShort();

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

QLineEdit* PersonalInfoView::readOnlyField(const QString& placeholder, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setPlaceholderText(placeholder);
    field->setObjectName(QStringLiteral("readOnlyField"));
    field->setFocusPolicy(Qt::ClickFocus);
    field->addAction(svgIcon(QStringLiteral("lock"), theme::textTertiary),
                     QLineEdit::TrailingPosition);
    return field;
}

bool PersonalInfoView::showsLoading() const {
    return m_states->currentIndex() == 0;
}

void PersonalInfoView::save() {
    if (m_editor->isSaving() || m_editor->isLoading())
        return;
    m_editor->save(m_name->text(), m_title->text(), m_bio->toPlainText(), m_slider->value());
}

void PersonalInfoView::fill() {
    const DoctorProfile& profile = *m_editor->profile();
    m_name->setText(personalInfo::displayedName(profile));
    m_hospital->setText(profile.hospital);
    m_title->setText(profile.title);
    m_phone->setText(maskPhone(profile.phone));
    m_email->setText(profile.email);
    m_bio->setPlainText(profile.bio);
    for (QLineEdit* field : {m_name, m_hospital, m_phone, m_email})
        field->setCursorPosition(0);
}

void PersonalInfoView::syncState() {
    const bool loading = m_editor->isLoading();
    m_states->setCurrentIndex(loading ? 0 : 1);
    m_save->setEnabled(!loading);
    m_save->setBusy(m_editor->isSaving());
    // What is typed while the save runs would be lost to the fresh reading that follows it.
    m_states->widget(1)->setEnabled(!m_editor->isSaving());
    if (m_wasLoading && !loading)
        m_slider->setValue(m_editor->multiplier());
    m_wasLoading = loading;
}

void PersonalInfoView::keepTitleShort() {
    const QString text = m_title->text();
    const QString limited = textLength::limited(text, personalInfo::maxTextLength);
    if (limited == text)
        return;
    const int cursor = cutPosition(m_title->cursorPosition(), limited);
    m_title->setText(limited);
    m_title->setCursorPosition(cursor);
}

void PersonalInfoView::keepBioShort() {
    const QString text = m_bio->toPlainText();
    const QString limited = textLength::limited(text, personalInfo::maxTextLength);
    if (limited != text) {
        QTextCursor cursor = m_bio->textCursor();
        const int position = cutPosition(cursor.position(), limited);
        m_bio->setPlainText(limited); // comes back here once more, within the limit
        cursor = m_bio->textCursor();
        cursor.setPosition(position);
        m_bio->setTextCursor(cursor);
        return;
    }
    m_counter->setText(personalInfo::counterText(text));
}

} // namespace hc
