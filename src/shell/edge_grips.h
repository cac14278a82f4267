#pragma once

#include <QObject>
#include <QWidget>

namespace hc {

// Thin invisible strips along the edges and corners of a frameless window that resize it: by
// the window system where it allows, otherwise by following the pointer. Hidden while the
// window is maximised.
class EdgeGrips : public QObject {
    Q_OBJECT
public:
    static constexpr int thickness = 5;

    explicit EdgeGrips(QWidget* window);
    static void raiseAll(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QWidget* m_window;
    QList<QWidget*> m_grips;
};

// One grip: the edges it moves.
class EdgeGrip : public QWidget {
    Q_OBJECT
public:
    EdgeGrip(Qt::Edges edges, QWidget* window);
    Qt::Edges edges() const { return m_edges; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::Edges m_edges;
    bool m_manual = false;
    QPoint m_pressAt;
    QRect m_startGeometry;
};

// The window's geometry after dragging `edges` by `delta`, kept at or above `minimum`.
QRect resizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum);

} // namespace hc
