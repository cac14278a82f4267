#include "frame/views/sub_page_header.h"

#include "frame/router.h"
#include "frame/views/page_header.h"
#include "ui/svg_icon.h"
#include "ui/theme.h"
#include "window/views/window_drag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

SubPageHeader::SubPageHeader(const QString& title, const QString& description,
                             const QString& iconName, Router& router, QWidget* parent)
    : QFrame(parent), m_router(router) {
    setObjectName(QStringLiteral("subPageHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 20, 10);
    row->setSpacing(12);
    m_back = new QPushButton(svgIcon(QStringLiteral("back"), theme::textSecondary),
                             QStringLiteral("返回"), this);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIconSize(QSize(16, 16));
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QPushButton::clicked, this, &SubPageHeader::goBack);
    row->addWidget(m_back);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("headerDivider"));
    divider->setFixedSize(1, 24);
    row->addWidget(divider);
    row->addWidget(makeHeaderIcon(iconName, 36, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("subPageTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_description = new QLabel(description, this);
    m_description->setObjectName(QStringLiteral("pageDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setVisible(!description.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    row->addLayout(texts);
    auto* middle = new QWidget(this);
    middle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_middle = new QHBoxLayout(middle);
    m_middle->setContentsMargins(12, 0, 12, 0);
    row->addWidget(middle, 1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(10);
    row->addLayout(m_actions);
    new DragOnPointerMove(this);
}

void SubPageHeader::setTitle(const QString& title) {
    m_title->setText(title);
}

void SubPageHeader::setDescription(const QString& description) {
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

void SubPageHeader::goBack() {
    if (m_backAction)
        m_backAction();
    else
        m_router.back();
}

} // namespace hc
