#include "prescription/views/patient_dialog.h"

#include "core/feedback.h"
#include "prescription/draft_store.h"
#include "prescription/patient_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QLineEdit* lineField(const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    return edit;
}

QPlainTextEdit* textField(const QString& placeholder) {
    auto* edit = new QPlainTextEdit;
    edit->setPlaceholderText(placeholder);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 18);
    return edit;
}

QPushButton* genderChoice(const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QStringLiteral("rxGender"));
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

PatientDialog::PatientDialog(DraftStore& store, Feedback& feedback, QWidget* host)
    : BaseModal(host), m_store(store), m_feedback(feedback),
      m_name(lineField(QStringLiteral("请输入姓名"))), m_male(genderChoice(QStringLiteral("男"))),
      m_female(genderChoice(QStringLiteral("女"))), m_age(lineField(QStringLiteral("请输入年龄"))),
      m_phone(lineField(QStringLiteral("请输入手机号码"))),
      m_symptoms(textField(QStringLiteral("请输入症候描述"))),
      m_syndrome(textField(QStringLiteral("请输入诊断或辨证内容"))),
      m_replaceNote(plainLabel(QString(), QStringLiteral("rxWarnNote"))),
      m_replaceButton(new QPushButton(QStringLiteral("换一位患者"))), m_save(new QPushButton) {
    applyFormStyle(this);
    setMaskClosable(false); // a stray click must not lose what was typed

    // The age keeps digits only, at most three, and never above 149: the text stays as it was.
    connect(m_age, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = filterAgeInput(m_lastAge, typed);
        if (kept != typed)
            m_age->setText(kept);
        m_lastAge = kept;
    });
    connect(m_phone, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = filterPhoneInput(typed);
        if (kept != typed)
            m_phone->setText(kept);
    });
    for (QLineEdit* edit : {m_name, m_age, m_phone})
        connect(edit, &QLineEdit::textChanged, this, &PatientDialog::recheckShownErrors);
    connect(m_male, &QPushButton::clicked, this, [this] { chooseGender(QStringLiteral("男")); });
    connect(m_female, &QPushButton::clicked, this, [this] { chooseGender(QStringLiteral("女")); });

    auto* genders = new QWidget;
    auto* genderRow = new QHBoxLayout(genders);
    genderRow->setContentsMargins(0, 0, 0, 0);
    genderRow->setSpacing(8);
    genderRow->addWidget(m_male);
    genderRow->addWidget(m_female);
    genderRow->addStretch(1);

    auto* ageBox = new QWidget;
    auto* ageRow = new QHBoxLayout(ageBox);
    ageRow->setContentsMargins(0, 0, 0, 0);
    ageRow->setSpacing(8);
    ageRow->addWidget(m_age, 1);
    ageRow->addWidget(plainLabel(QStringLiteral("岁"), QStringLiteral("rxLine")));

    m_nameField = captionedField(QStringLiteral("患者姓名"), true, m_name);
    m_ageField = captionedField(QStringLiteral("年龄"), true, ageBox);
    m_phoneField = captionedField(QStringLiteral("联系方式"), true, m_phone);
    m_genderField = captionedField(QStringLiteral("性别"), true, genders);
    m_age->setAccessibleName(QStringLiteral("年龄"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    // Captions on one line: a shorter field starts at the top of its row, not in its middle.
    grid->addWidget(m_nameField.box, 0, 0, Qt::AlignTop);
    grid->addWidget(m_genderField.box, 0, 1, Qt::AlignTop);
    grid->addWidget(m_ageField.box, 1, 0, Qt::AlignTop);
    grid->addWidget(m_phoneField.box, 1, 1, Qt::AlignTop);
    grid->addWidget(captionedField(QStringLiteral("症候描述"), false, m_symptoms).box, 2, 0, 1, 2);
    grid->addWidget(captionedField(QStringLiteral("诊断 / 辨证"), false, m_syndrome).box, 3, 0, 1,
                    2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    m_replaceNote->setWordWrap(true);
    bodyLayout()->addWidget(m_replaceNote);
    bodyLayout()->addLayout(grid);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_replaceButton, &QPushButton::clicked, this, &PatientDialog::startReplacing);
    m_save->setProperty("variant", QStringLiteral("primary"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &PatientDialog::save);
    footerLayout()->insertWidget(0, m_replaceButton); // left of the frame's stretch
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_save);
    setPanelWidth(width);
}

QPushButton* PatientDialog::genderButton(const QString& gender) const {
    return gender == u"男" ? m_male : m_female;
}

QString PatientDialog::nameError() const {
    return m_nameField.error->isHidden() ? QString() : m_nameField.error->text();
}
QString PatientDialog::ageError() const {
    return m_ageField.error->isHidden() ? QString() : m_ageField.error->text();
}
QString PatientDialog::phoneError() const {
    return m_phoneField.error->isHidden() ? QString() : m_phoneField.error->text();
}
QString PatientDialog::genderError() const {
    return m_genderField.error->isHidden() ? QString() : m_genderField.error->text();
}

void PatientDialog::recheckShownErrors() {
    const PatientFieldErrors errors = checkPatientFields(fields());
    const std::pair<const FormField*, QString> checks[] = {
        {&m_nameField, errors.name}, {&m_ageField, errors.age}, {&m_phoneField, errors.phone}};
    for (const auto& [field, error] : checks)
        if (!field->error->isHidden())
            showFieldError(*field, error);
}

void PatientDialog::openForCurrent() {
    m_replace = false;
    fill(PatientFields::fromPatient(m_store.state().patientInfo));
    render();
    open();
    m_name->setFocus();
}

void PatientDialog::startReplacing() {
    m_replace = true;
    fill({});
    render();
    m_name->setFocus();
}

void PatientDialog::render() {
    const auto& current = m_store.state().patientInfo;
    setTitle(m_replace ? QStringLiteral("更换患者") : QStringLiteral("编辑患者信息"));
    if (m_replace)
        setSubtitle(QStringLiteral("填写新患者的基本信息"));
    else if (current)
        setSubtitle(QStringLiteral("更正姓名或手机号会保留当前处方资料。"));
    else
        setSubtitle(QStringLiteral("姓名、性别、年龄与联系方式为必填"));
    m_replaceButton->setVisible(current.has_value() && !m_replace);
    m_replaceNote->setVisible(m_replace && current.has_value());
    if (current)
        m_replaceNote->setText(
            QStringLiteral("确认后将清空本方中%1的收货信息、医嘱和签名。已选药材会保留。")
                .arg(current->name));
    m_save->setText(m_replace ? QStringLiteral("确认更换患者") : QStringLiteral("保存"));
}

void PatientDialog::fill(const PatientFields& fields) {
    m_name->setText(fields.name);
    m_age->setText(fields.age);
    m_lastAge = fields.age;
    m_phone->setText(fields.phone);
    m_symptoms->setPlainText(fields.symptoms);
    m_syndrome->setPlainText(fields.syndrome);
    chooseGender(fields.gender);
    for (const FormField& field : {m_nameField, m_ageField, m_phoneField, m_genderField})
        showFieldError(field, QString());
}

PatientFields PatientDialog::fields() const {
    return {m_name->text(),
            m_gender,
            m_age->text(),
            m_phone->text(),
            m_symptoms->toPlainText(),
            m_syndrome->toPlainText()};
}

void PatientDialog::chooseGender(const QString& gender) {
    m_gender = gender;
    m_male->setChecked(gender == u"男");
    m_female->setChecked(gender == u"女");
    if (!gender.isEmpty())
        showFieldError(m_genderField, QString());
}

void PatientDialog::save() {
    const PatientFields typed = fields();
    const PatientFieldErrors errors = checkPatientFields(typed);
    showFieldError(m_nameField, errors.name);
    showFieldError(m_ageField, errors.age);
    showFieldError(m_phoneField, errors.phone);
    const QString genderMissing = typed.gender.isEmpty() ? QStringLiteral("请选择性别") : QString();
    showFieldError(m_genderField, genderMissing);
    if (errors.any())
        return;
    if (!genderMissing.isEmpty()) {
        m_feedback.warning(genderMissing);
        return;
    }
    if (m_replace) {
        m_store.replacePatient(patientFromFields(typed, std::nullopt));
        m_feedback.success(QStringLiteral("已更换患者，请填写本次收货信息、医嘱并签名"));
    } else {
        m_store.setPatientInfo(patientFromFields(typed, m_store.state().patientInfo));
        m_feedback.success(QStringLiteral("患者信息已保存"));
    }
    closeModal();
}

} // namespace hc
