#include "frame/views/page_header.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace hc {

QLabel* makeHeaderIcon(const QString& iconName, int size, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("headerIcon"));
    icon->setFixedSize(size, size);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(svgPixmap(iconName, theme::primary, size / 2, icon->devicePixelRatioF()));
    icon->setVisible(!iconName.isEmpty());
    return icon;
}

PageHeader::PageHeader(const QString& title, const QString& description, const QString& iconName,
                       QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("pageHeader"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 20);
    outer->setSpacing(16);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(makeHeaderIcon(iconName, 44, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_description = new QLabel(description, this);
    m_description->setObjectName(QStringLiteral("pageDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setVisible(!description.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(10);
    row->addLayout(m_actions);
    outer->addLayout(row);
    m_below = new QVBoxLayout;
    m_below->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_below);
}

void PageHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void PageHeader::setDescription(const QString& description) {
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

QString PageHeader::title() const {
    return m_title->text();
}

} // namespace hc
