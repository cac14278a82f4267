#include "ui/skeleton_cards.h"

#include "ui/theme.h"

#include <QPainter>

namespace hc {

namespace {
constexpr int gap = 16;
constexpr int padding = 18;
} // namespace

SkeletonCards::SkeletonCards(int count, int cardHeight, bool withPicture, QWidget* parent)
    : QWidget(parent), m_count(qMax(0, count)), m_cardHeight(cardHeight),
      m_withPicture(withPicture) {
    setAccessibleName(QStringLiteral("加载中"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SkeletonCards::setColumns(int columns) {
    m_columns = qMax(1, columns);
    updateGeometry();
    update();
}

QSize SkeletonCards::sizeHint() const {
    return QSize(720, heightForWidth(720));
}

int SkeletonCards::heightForWidth(int) const {
    const int n = rows();
    return n > 0 ? n * m_cardHeight + (n - 1) * gap : 0;
}

void SkeletonCards::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int cardWidth = (width() - (m_columns - 1) * gap) / m_columns;
    for (int i = 0; i < m_count; ++i) {
        const QRect card((i % m_columns) * (cardWidth + gap),
                         (i / m_columns) * (m_cardHeight + gap), cardWidth, m_cardHeight);
        painter.setPen(theme::border);
        painter.setBrush(theme::surface);
        painter.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::skeleton);
        int y = card.top() + padding;
        const int inner = card.width() - 2 * padding;
        if (m_withPicture) {
            const int picture = qMax(0, m_cardHeight - 2 * padding - 3 * 14 - 2 * 12);
            painter.drawRoundedRect(QRect(card.left() + padding, y, inner, picture), 6, 6);
            y += picture + 14;
        }
        for (int b = 0; b < 3; ++b) {
            const int barHeight = b == 0 ? 18 : 12;
            // Bars take their share of the card's full width, padding included.
            const int barWidth = qMin(inner, card.width() * barPercents[b] / 100);
            painter.drawRoundedRect(QRect(card.left() + padding, y, barWidth, barHeight), 4, 4);
            y += barHeight + 12;
        }
    }
}

} // namespace hc
