#include "ui/state_page.h"

#include "ui/svg_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hc {

StatePage::StatePage(const QString& iconName, const QColor& iconColour, const QString& text,
                     const QString& buttonText, QWidget* parent)
    : QWidget(parent), m_text(new QLabel(text, this)), m_hint(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 40, 24, 40);
    column->setSpacing(12);
    column->addStretch(1);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("emptyIcon"));
    icon->setFixedSize(72, 72);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(svgPixmap(iconName, iconColour, 34, devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_text->setObjectName(QStringLiteral("emptyText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    m_hint->setObjectName(QStringLiteral("emptyHint"));
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->hide();
    column->addWidget(m_hint);
    if (!buttonText.isEmpty()) {
        m_button = new QPushButton(buttonText, this);
        m_button->setCursor(Qt::PointingHandCursor);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

void StatePage::setText(const QString& text) {
    m_text->setText(text);
}

QString StatePage::text() const {
    return m_text->text();
}

void StatePage::setHint(const QString& hint) {
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

QString StatePage::hint() const {
    return m_hint->text();
}

} // namespace hc
