#include "ui/avatar_badge.h"

#include "ui/theme.h"

#include <QPainter>

namespace hc {

namespace {

// A female patient's badge: a rose beside the theme's blue for male.
const QColor femaleInk{0xC2, 0x4E, 0x86};
const QColor femaleFill{0xFB, 0xEC, 0xF3};

} // namespace

AvatarBadge::AvatarBadge(int size, QWidget* parent) : QWidget(parent), m_size(size) {
    setFixedSize(size, size);
}

void AvatarBadge::setText(const QString& text) {
    m_text = text;
    setAccessibleName(text);
    update();
}

void AvatarBadge::setTone(Tone tone) {
    m_tone = tone;
    update();
}

void AvatarBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = m_tone == Tone::Female ? femaleFill
                        : m_tone == Tone::Male ? theme::infoSoft
                                               : theme::primarySoft;
    const QColor ink = m_tone == Tone::Female ? femaleInk
                       : m_tone == Tone::Male ? theme::info
                                              : theme::primary;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(rect());
    QFont font = this->font();
    font.setPixelSize(qMax(12, m_size * 2 / 5));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

} // namespace hc
