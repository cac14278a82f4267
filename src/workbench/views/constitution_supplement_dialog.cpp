#include "workbench/views/constitution_supplement_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

ConstitutionSupplementDialog::ConstitutionSupplementDialog(QWidget* host)
    : BaseModal(host), m_field(new QPlainTextEdit),
      m_submit(new QPushButton(QStringLiteral("提交"))) {
    setTitle(QStringLiteral("补充说明"));
    setPanelWidth(480);
    setMaskClosable(true);
    m_field->setPlaceholderText(QStringLiteral("请输入患者的补充表现"));
    m_field->setTabChangesFocus(true);
    const int line = m_field->fontMetrics().lineSpacing();
    m_field->setMinimumHeight(line * 3 + 18);
    m_field->setMaximumHeight(line * 5 + 18);
    bodyLayout()->addWidget(m_field);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    m_submit->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->addStretch(1);
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_submit);
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        const QString text = m_field->toPlainText().trimmed();
        if (text.isEmpty())
            return;
        closeModal();
        Q_EMIT submitted(text);
    });
}

void ConstitutionSupplementDialog::start() {
    m_field->clear();
    open();
    m_field->setFocus();
}

} // namespace hc
