#include "settings/views/address_edit_dialog.h"

#include "core/feedback.h"
#include "settings/views/region_picker.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

namespace {

// A field with its caption above it; required ones carry a red mark.
QWidget* captioned(const QString& caption, bool required, QWidget* field) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(required ? QStringLiteral("<span style=\"color:#D93F3F\">*</span> ") +
                                            caption.toHtmlEscaped()
                                      : caption.toHtmlEscaped(),
                             box);
    label->setObjectName(QStringLiteral("fieldCaption"));
    label->setTextFormat(Qt::RichText);
    label->setBuddy(field);
    column->addWidget(label);
    column->addWidget(field);
    field->setAccessibleName(caption);
    return box;
}

QLineEdit* lineField(const QString& placeholder) {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(true);
    return edit;
}

} // namespace

AddressEditDialog::AddressEditDialog(RegionData& regions, Feedback& feedback, QWidget* host)
    : BaseModal(host), m_feedback(feedback), m_name(lineField(QStringLiteral("请输入收件人姓名"))),
      m_phone(lineField(QStringLiteral("请输入联系电话"))), m_region(new RegionPicker(regions)),
      m_detail(new QPlainTextEdit),
      m_postalCode(lineField(QStringLiteral("请输入邮政编码（可选）"))),
      m_label(lineField(QStringLiteral("如：工作地址、诊所地址等"))),
      m_confirm(new QPushButton(QStringLiteral("添加"))) {
    setMaskClosable(false); // a stray click must not lose what was typed

    m_detail->setPlaceholderText(QStringLiteral("请输入街道、门牌号等详细地址"));
    m_detail->setTabChangesFocus(true);
    const int line = m_detail->fontMetrics().lineSpacing();
    m_detail->setFixedHeight(line * 3 + 18); // two to three lines

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(16);
    grid->addWidget(captioned(QStringLiteral("收件人姓名"), true, m_name), 0, 0);
    grid->addWidget(captioned(QStringLiteral("联系电话"), true, m_phone), 0, 1);
    grid->addWidget(captioned(QStringLiteral("所在地区"), true, m_region), 1, 0, 1, 2);
    grid->addWidget(captioned(QStringLiteral("详细地址"), true, m_detail), 2, 0, 1, 2);
    grid->addWidget(captioned(QStringLiteral("邮政编码"), false, m_postalCode), 3, 0);
    grid->addWidget(captioned(QStringLiteral("地址名称"), true, m_label), 3, 1);
    bodyLayout()->addLayout(grid);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &AddressEditDialog::submit);
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_confirm);
    // Last: the frame measures its content when the width is set.
    setPanelWidth(600);
}

void AddressEditDialog::openForNew() {
    ++m_opening;
    m_confirm->setEnabled(true);
    m_editing.reset();
    setTitle(QStringLiteral("新增地址"));
    m_confirm->setText(QStringLiteral("添加"));
    fill({});
    open();
}

void AddressEditDialog::openForEdit(const Address& address) {
    ++m_opening;
    m_confirm->setEnabled(true);
    m_editing = address.id;
    setTitle(QStringLiteral("编辑地址"));
    m_confirm->setText(QStringLiteral("保存"));
    fill(AddressForm::fromRecord(address));
    open();
}

void AddressEditDialog::fill(const AddressForm& form) {
    m_name->setText(form.recipientName);
    m_phone->setText(form.recipientPhone);
    m_region->setValue(form.province, form.city, form.district);
    m_detail->setPlainText(form.detailAddress);
    m_postalCode->setText(form.postalCode);
    m_label->setText(form.addressName);
    m_otherMembers = form.otherMembers;
}

AddressForm AddressEditDialog::form() const {
    return {m_name->text(),       m_phone->text(),      m_region->province(),
            m_region->city(),     m_region->district(), m_detail->toPlainText(),
            m_postalCode->text(), m_label->text(),      m_otherMembers};
}

void AddressEditDialog::submit() {
    const AddressForm current = form();
    if (const auto problem = current.firstProblem()) {
        m_feedback.error(*problem);
        return;
    }
    if (m_editing)
        Q_EMIT editRequested(*m_editing, current.toRecord());
    else
        Q_EMIT addRequested(current.toRecord());
}

void AddressEditDialog::setSaving(int opening, bool saving) {
    if (opening == m_opening)
        m_confirm->setEnabled(!saving);
}

void AddressEditDialog::saved(int opening) {
    if (opening == m_opening)
        closeModal();
}

} // namespace hc
