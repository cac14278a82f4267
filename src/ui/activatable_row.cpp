#include "ui/activatable_row.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace hc {

ActivatableRow::ActivatableRow(QWidget* parent) : QFrame(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ActivatableRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT triggered();
    QFrame::mouseReleaseEvent(event);
}

void ActivatableRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            Q_EMIT triggered();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

} // namespace hc
