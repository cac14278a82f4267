#include "shell/edge_grips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace hc {

namespace {

Qt::CursorShape cursorFor(Qt::Edges edges) {
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool mainDiagonal =
            edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge);
        return mainDiagonal ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

} // namespace

QRect resizedGeometry(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum) {
    QRect r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(qMin(start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setRight(qMax(start.right() + delta.x(), start.left() + minimum.width() - 1));
    if (edges & Qt::TopEdge)
        r.setTop(qMin(start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setBottom(qMax(start.bottom() + delta.y(), start.top() + minimum.height() - 1));
    return r;
}

EdgeGrip::EdgeGrip(Qt::Edges edges, QWidget* window) : QWidget(window), m_edges(edges) {
    setObjectName(QStringLiteral("edgeGrip"));
    setCursor(cursorFor(edges));
    setAttribute(Qt::WA_NoSystemBackground);
}

void EdgeGrip::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QWidget* w = window();
    QWindow* handle = w->windowHandle();
    if (handle && handle->startSystemResize(m_edges))
        return;
    m_manual = true;
    m_pressAt = event->globalPosition().toPoint();
    m_startGeometry = w->geometry();
}

void EdgeGrip::mouseMoveEvent(QMouseEvent* event) {
    if (!m_manual || !(event->buttons() & Qt::LeftButton))
        return;
    QWidget* w = window();
    w->setGeometry(resizedGeometry(
        m_startGeometry, m_edges, event->globalPosition().toPoint() - m_pressAt, w->minimumSize()));
}

void EdgeGrip::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    m_manual = false;
}

EdgeGrips::EdgeGrips(QWidget* window) : QObject(window), m_window(window) {
    const Qt::Edges all[] = {Qt::LeftEdge,
                             Qt::RightEdge,
                             Qt::TopEdge,
                             Qt::BottomEdge,
                             Qt::TopEdge | Qt::LeftEdge,
                             Qt::TopEdge | Qt::RightEdge,
                             Qt::BottomEdge | Qt::LeftEdge,
                             Qt::BottomEdge | Qt::RightEdge};
    for (Qt::Edges edges : all)
        m_grips.append(new EdgeGrip(edges, window));
    window->installEventFilter(this);
    place();
}

void EdgeGrips::raiseAll(QWidget* window) {
    for (EdgeGrip* grip : window->findChildren<EdgeGrip*>(Qt::FindDirectChildrenOnly))
        grip->raise();
}

bool EdgeGrips::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window &&
        (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        place();
    return false;
}

void EdgeGrips::place() {
    const int t = thickness;
    const int w = m_window->width();
    const int h = m_window->height();
    const bool shown = !m_window->isMaximized() && !m_window->isFullScreen();
    for (QWidget* grip : m_grips) {
        const Qt::Edges e = static_cast<EdgeGrip*>(grip)->edges();
        const int x = e & Qt::LeftEdge ? 0 : e & Qt::RightEdge ? w - t : t;
        const int y = e & Qt::TopEdge ? 0 : e & Qt::BottomEdge ? h - t : t;
        const int gw = e & (Qt::LeftEdge | Qt::RightEdge) ? t : w - 2 * t;
        const int gh = e & (Qt::TopEdge | Qt::BottomEdge) ? t : h - 2 * t;
        grip->setGeometry(x, y, gw, gh);
        grip->setVisible(shown);
        grip->raise();
    }
}

} // namespace hc
