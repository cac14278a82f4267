#include "mall/views/mall_recipient_dialog.h"

#include "core/async.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace hc {

MallRecipientDialog::MallRecipientDialog(QWidget* host)
    : BaseModal(host), m_name(new QLineEdit), m_phone(new QLineEdit), m_address(new QPlainTextEdit),
      m_confirm(new QPushButton(QStringLiteral("确认"))) {
    setTitle(QStringLiteral("填写收货信息"));
    setPanelWidth(440);
    setMaskClosable(true);

    auto* form = new QFormLayout;
    form->setSpacing(12);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name->setPlaceholderText(QStringLiteral("收货人姓名"));
    m_phone->setPlaceholderText(QStringLiteral("手机号"));
    m_address->setPlaceholderText(QStringLiteral("省市区及街道门牌"));
    m_address->setTabChangesFocus(true);
    const int line = m_address->fontMetrics().lineSpacing();
    m_address->setMinimumHeight(line * 2 + 18);
    m_address->setMaximumHeight(line * 3 + 18);
    form->addRow(QStringLiteral("收货人"), m_name);
    form->addRow(QStringLiteral("手机号"), m_phone);
    form->addRow(QStringLiteral("详细地址"), m_address);
    bodyLayout()->addLayout(form);

    auto* cancel = new QPushButton(QStringLiteral("取消"));
    m_confirm->setProperty("variant", QStringLiteral("primary"));
    footerLayout()->addStretch(1);
    footerLayout()->addWidget(cancel);
    footerLayout()->addWidget(m_confirm);
    connect(cancel, &QPushButton::clicked, this, &BaseModal::closeModal);
    connect(m_confirm, &QPushButton::clicked, this, &MallRecipientDialog::confirm);
    connect(this, &BaseModal::closed, this, &MallRecipientDialog::finished);
}

QCoro::Task<std::optional<MallRecipient>> MallRecipientDialog::run() {
    QPointer<MallRecipientDialog> self(this);
    m_answer.reset();
    m_name->clear();
    m_phone->clear();
    m_address->clear();
    open();
    m_name->setFocus();
    co_await nextEmission(this, &MallRecipientDialog::finished);
    if (!self)
        co_return std::nullopt;
    co_return m_answer;
}

void MallRecipientDialog::confirm() {
    const MallRecipient recipient{m_name->text().trimmed(), m_phone->text().trimmed(),
                                  m_address->toPlainText().trimmed()};
    if (recipient.name.isEmpty() || recipient.phone.isEmpty() || recipient.address.isEmpty())
        return;
    m_answer = recipient;
    closeModal();
}

} // namespace hc
