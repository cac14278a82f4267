#include "ui/spinner.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace hc {

Spinner::Spinner(int size, QWidget* parent)
    : QWidget(parent), m_turn(new QVariantAnimation(this)), m_color(theme::primary),
      m_track(theme::primarySoft) {
    setFixedSize(size, size);
    m_turn->setStartValue(0);
    m_turn->setEndValue(360);
    m_turn->setDuration(900);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

void Spinner::setColor(const QColor& color) {
    m_color = color;
    m_track = color;
    m_track.setAlpha(40);
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(2.0, width() / 10.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(m_track, pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box, (90 - m_angle) * 16, -100 * 16);
}

void Spinner::showEvent(QShowEvent*) {
    m_turn->start();
}

void Spinner::hideEvent(QHideEvent*) {
    m_turn->stop();
}

} // namespace hc
