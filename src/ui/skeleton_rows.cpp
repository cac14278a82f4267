#include "ui/skeleton_rows.h"

#include "ui/theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <array>
#include <numeric>

namespace hc {

namespace {

constexpr int rowHeight = 52;
constexpr int cellPadding = 12;

class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StatusBar) {}
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("hc::SkeletonRows") && object && object->isWidgetType())
        return new StatusAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

SkeletonRows::SkeletonRows(int rows, int cells, QList<int> columns, QWidget* parent)
    : QWidget(parent), m_rows(qMax(0, rows)), m_cells(qMax(1, cells)),
      m_columns(std::move(columns)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAccessibleName(QStringLiteral("加载中"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int SkeletonRows::barPercent(int row, int cell) {
    static constexpr std::array<int, 7> widths = {58, 46, 70, 38, 54, 42, 30};
    return widths[std::size_t((cell + row) % 7)];
}

QList<QRect> SkeletonRows::cellRects(int width, int top) const {
    QList<int> weights = m_columns.mid(0, m_cells);
    while (weights.size() < m_cells)
        weights.append(1);
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    QList<QRect> rects;
    int x = 0;
    int used = 0;
    for (int c = 0; c < m_cells; ++c) {
        used += weights[c];
        const int right = total > 0 ? width * used / total : width;
        rects.append(QRect(x, top, right - x, rowHeight));
        x = right;
    }
    return rects;
}

QSize SkeletonRows::sizeHint() const {
    return QSize(720, m_rows * rowHeight);
}

void SkeletonRows::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int r = 1; r <= m_rows; ++r) {
        const int top = (r - 1) * rowHeight;
        painter.setPen(theme::border);
        painter.drawLine(0, top + rowHeight - 1, width(), top + rowHeight - 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::skeleton);
        const QList<QRect> cells = cellRects(width(), top);
        for (int c = 1; c <= cells.size(); ++c) {
            const QRect cell = cells[c - 1].adjusted(cellPadding, 0, -cellPadding, 0);
            const int barWidth = cell.width() * barPercent(r, c) / 100;
            painter.drawRoundedRect(QRect(cell.left(), cell.center().y() - 6, barWidth, 12), 4, 4);
        }
    }
}

} // namespace hc
