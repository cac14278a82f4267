#include "ui/clamped_label.h"

#include "ui/plain_tooltip.h"

#include <QPainter>
#include <QTextLayout>

namespace hc {

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(maxLines) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ClampedLabel::setText(const QString& text) {
    m_text = text;
    setPlainToolTip(this, text);
    updateGeometry();
    update();
}

QStringList ClampedLabel::shownLines(int width) const {
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    QString flat = m_text;
    flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font());
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maxLines) {
            const QString rest = flat.mid(line.textStart());
            lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::heightForWidth(int width) const {
    const auto count = std::max<qsizetype>(1, shownLines(width).size());
    return int(count) * fontMetrics().lineSpacing();
}

QSize ClampedLabel::sizeHint() const {
    return {240, heightForWidth(240)};
}

QSize ClampedLabel::minimumSizeHint() const {
    return {60, fontMetrics().lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    int y = fontMetrics().ascent();
    for (const QString& line : shownLines(width())) {
        painter.drawText(0, y, line);
        y += fontMetrics().lineSpacing();
    }
}

} // namespace hc
