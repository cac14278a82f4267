#include "ui/refresh_button.h"

#include "ui/svg_icon.h"
#include "ui/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace hc {

RefreshButton::RefreshButton(QWidget* parent)
    : QToolButton(parent), m_turn(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("roundRefresh"));
    // Only the shown screen's button answers: a hidden one's shortcut is not active.
    setShortcut(QKeySequence(Qt::Key_F5));
    setToolTip(QStringLiteral("刷新（F5）"));
    setAccessibleName(QStringLiteral("刷新"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(38, 38);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void RefreshButton::setLoading(bool loading) {
    setEnabled(!loading);
    if (loading) {
        m_turn->start();
    } else {
        m_turn->stop();
        m_angle = 0;
        update();
    }
}

void RefreshButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = underMouse() && isEnabled();
    painter.setPen(QPen(hovered ? theme::primary : theme::borderStrong, 1));
    painter.setBrush(hovered ? theme::primarySoft : theme::surface);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    const int size = 18;
    const QPixmap icon =
        svgPixmap(QStringLiteral("refresh"), isEnabled() ? theme::textSecondary : theme::primary,
                  size, devicePixelRatioF());
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    painter.rotate(m_angle);
    painter.drawPixmap(QPointF(-size / 2.0, -size / 2.0), icon);
}

} // namespace hc
