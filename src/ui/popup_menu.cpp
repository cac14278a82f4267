#include "ui/popup_menu.h"

#include "ui/theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace hc {

namespace {
constexpr int itemHeight = 34;
constexpr int separatorHeight = 9;
constexpr int padding = 6;
constexpr int minWidth = 168;
} // namespace

PopupMenu::PopupMenu(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("popupMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

int PopupMenu::addItem(const QString& text, const QString& shortcut, bool danger) {
    m_items.append(Item{text, shortcut, danger, false, true});
    return int(m_items.size()) - 1;
}

void PopupMenu::addSeparator() {
    m_items.append(Item{{}, {}, false, true, false});
}

void PopupMenu::setItemEnabled(int index, bool enabled) {
    if (index < 0 || index >= m_items.size() || m_items[index].separator)
        return;
    m_items[index].enabled = enabled;
    if (!enabled && m_highlight == index)
        m_highlight = -1;
    update();
}

QSize PopupMenu::sizeHint() const {
    const QFontMetrics fm(font());
    int width = minWidth;
    int height = 2 * padding;
    for (const Item& item : m_items) {
        height += item.separator ? separatorHeight : itemHeight;
        const int shortcut = item.shortcut.isEmpty() ? 0 : fm.horizontalAdvance(item.shortcut) + 32;
        width = qMax(width, fm.horizontalAdvance(item.text) + shortcut + 2 * padding + 32);
    }
    return QSize(width, height);
}

QPoint PopupMenu::placeWithin(QPoint wanted, QSize size, const QRect& bounds, int margin) {
    const int maxX = bounds.right() + 1 - margin - size.width();
    const int maxY = bounds.bottom() + 1 - margin - size.height();
    return QPoint(qMax(bounds.left() + margin, qMin(wanted.x(), maxX)),
                  qMax(bounds.top() + margin, qMin(wanted.y(), maxY)));
}

void PopupMenu::popup(QPoint globalPos, const QRect& globalBounds, int margin) {
    m_highlight = -1;
    m_closing = false;
    QWidget* focused = QApplication::focusWidget();
    m_returnFocus = focused != this ? focused : nullptr;
    resize(sizeHint());
    move(placeWithin(globalPos, size(), globalBounds, margin));
    show();
    setFocus(Qt::PopupFocusReason);
}

QRect PopupMenu::itemRect(int index) const {
    int y = padding;
    for (int i = 0; i < index; ++i)
        y += m_items[i].separator ? separatorHeight : itemHeight;
    const int h = m_items[index].separator ? separatorHeight : itemHeight;
    return QRect(padding, y, width() - 2 * padding, h);
}

int PopupMenu::itemAt(QPoint pos) const {
    for (int i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].separator && itemRect(i).contains(pos))
            return i;
    }
    return -1;
}

int PopupMenu::step(int from, int direction) const {
    const int n = int(m_items.size());
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        if (i < 0)
            i = direction > 0 ? 0 : n - 1;
        else
            i = (i + direction + n) % n;
        if (m_items[i].enabled && !m_items[i].separator)
            return i;
    }
    return -1;
}

void PopupMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(theme::border);
    p.setBrush(theme::surface);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        const QRect r = itemRect(i);
        if (item.separator) {
            p.setPen(theme::border);
            p.drawLine(r.left() + 4, r.center().y(), r.right() - 4, r.center().y());
            continue;
        }
        if (i == m_highlight) {
            p.setPen(Qt::NoPen);
            p.setBrush(item.danger ? theme::dangerSoft : theme::primarySoft);
            p.drawRoundedRect(r, 5, 5);
        }
        QColor color = item.danger ? theme::danger : theme::textPrimary;
        if (!item.enabled)
            color = theme::textTertiary;
        else if (i == m_highlight && !item.danger)
            color = theme::primary;
        p.setPen(color);
        p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, item.text);
        if (!item.shortcut.isEmpty()) {
            p.setPen(theme::textTertiary);
            p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, item.shortcut);
        }
    }
}

void PopupMenu::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        m_highlight = step(m_highlight, 1);
        break;
    case Qt::Key_Up:
        m_highlight = step(m_highlight, -1);
        break;
    case Qt::Key_Home:
        m_highlight = step(-1, 1);
        break;
    case Qt::Key_End:
        m_highlight = step(-1, -1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_highlight >= 0)
            choose(m_highlight);
        break;
    case Qt::Key_Escape:
        closeMenu();
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        closeMenu();
        // Handled as usual once the menu is gone: the focus moves on from where it was.
        if (QWidget* target = QApplication::focusWidget()) {
            QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text());
            QApplication::sendEvent(target, &again);
        }
        return;
    }
    default:
        break;
    }
    event->accept();
    update();
}

bool PopupMenu::focusNextPrevChild(bool) {
    return false; // Tab reaches keyPressEvent
}

void PopupMenu::mouseMoveEvent(QMouseEvent* event) {
    const int at = itemAt(event->position().toPoint());
    const int highlight = at >= 0 && m_items[at].enabled ? at : -1;
    if (highlight != m_highlight) {
        m_highlight = highlight;
        update();
    }
}

void PopupMenu::leaveEvent(QEvent*) {
    m_highlight = -1;
    update();
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* event) {
    if (!rect().contains(event->position().toPoint()))
        return;
    const int at = itemAt(event->position().toPoint());
    if (at >= 0 && m_items[at].enabled)
        choose(at);
}

void PopupMenu::choose(int index) {
    closeMenu();
    Q_EMIT triggered(index);
}

void PopupMenu::closeMenu() {
    if (isVisible())
        hide();
}

void PopupMenu::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    if (m_closing)
        return;
    m_closing = true;
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    m_returnFocus = nullptr;
    Q_EMIT closed();
}

} // namespace hc
