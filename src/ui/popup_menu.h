#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>

namespace hc {

// A small menu that pops up at a point and keeps inside given bounds. Nothing is highlighted at
// first; Down/Up move over the enabled items and wrap, Home/End jump, Enter or Space choose,
// Escape closes, Tab closes and is handled as usual. Closing gives the focus back to the widget
// that had it before anything else happens.
class PopupMenu : public QFrame {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    int addItem(const QString& text, const QString& shortcut = {}, bool danger = false);
    void addSeparator();
    void setItemEnabled(int index, bool enabled);
    bool isItemEnabled(int index) const { return m_items.value(index).enabled; }
    QString itemText(int index) const { return m_items.value(index).text; }
    int count() const { return int(m_items.size()); }
    int highlighted() const { return m_highlight; }

    // Opens with its top-left corner at `globalPos`, then moved so that it keeps at least
    // `margin` pixels from every edge of `globalBounds`.
    void popup(QPoint globalPos, const QRect& globalBounds, int margin);
    static QPoint placeWithin(QPoint wanted, QSize size, const QRect& bounds, int margin);

Q_SIGNALS:
    void triggered(int index);
    void closed();

protected:
    QSize sizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Item {
        QString text;
        QString shortcut;
        bool danger = false;
        bool separator = false;
        bool enabled = true;
    };
    int itemAt(QPoint pos) const;
    QRect itemRect(int index) const;
    int step(int from, int direction) const;
    void choose(int index);
    void closeMenu();

    QList<Item> m_items;
    int m_highlight = -1;
    QPointer<QWidget> m_returnFocus;
    bool m_closing = false;
};

} // namespace hc
