#include "settings/views/address_card.h"

#include "ui/plain_label.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hc {

namespace {

QToolButton* iconButton(const QString& icon, const QString& title, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("cardIconButton"));
    button->setIcon(svgIcon(icon, theme::textSecondary));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

AddressCard::AddressCard(const Address& address, QWidget* parent)
    : QFrame(parent), m_edit(iconButton(QStringLiteral("edit"), QStringLiteral("编辑"), this)),
      m_delete(iconButton(QStringLiteral("delete"), QStringLiteral("删除"), this)) {
    setObjectName(QStringLiteral("addressCard"));
    setProperty("isDefault", address.is_default);
    setAttribute(Qt::WA_StyledBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 16, 16);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(plainLabel(address.label(), QStringLiteral("addressLabel"), this));
    if (address.is_default)
        top->addWidget(plainLabel(QStringLiteral("默认"), QStringLiteral("defaultTag"), this));
    top->addStretch(1);
    if (!address.is_default) {
        m_setDefault = new QPushButton(QStringLiteral("设为默认"), this);
        m_setDefault->setProperty("variant", QStringLiteral("text"));
        m_setDefault->setCursor(Qt::PointingHandCursor);
        connect(m_setDefault, &QPushButton::clicked, this, &AddressCard::setDefaultClicked);
        top->addWidget(m_setDefault);
    }
    top->addWidget(m_edit);
    top->addWidget(m_delete);
    connect(m_edit, &QToolButton::clicked, this, &AddressCard::editClicked);
    connect(m_delete, &QToolButton::clicked, this, &AddressCard::deleteClicked);
    column->addLayout(top);

    auto* person = new QHBoxLayout;
    person->setSpacing(12);
    person->addWidget(plainLabel(address.recipient_name, QStringLiteral("recipientName"), this));
    person->addWidget(plainLabel(address.recipient_phone, QStringLiteral("recipientPhone"), this));
    person->addStretch(1);
    column->addLayout(person);

    QLabel* full = plainLabel(address.fullAddress(), QStringLiteral("fullAddress"), this);
    full->setWordWrap(true);
    column->addWidget(full);
    if (!address.postal_code.isEmpty()) {
        column->addWidget(plainLabel(QStringLiteral("邮编：") + address.postal_code,
                                     QStringLiteral("postalCode"), this));
    }
    column->addStretch(1);
}

} // namespace hc
