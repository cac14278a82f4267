#pragma once

#include "core/feedback.h"
#include "ui/overlay_widget.h"

#include <QFrame>

class QTimer;
class QVBoxLayout;

namespace hc {

// One transient notice; it stays while the pointer rests on it.
class NoticeItem : public QFrame {
    Q_OBJECT
public:
    static constexpr int maxTextWidth = 460;

    NoticeItem(const Notice& notice, QWidget* parent);
    NoticeKind kind() const { return m_kind; }
    QString text() const { return m_text; }

Q_SIGNALS:
    void expired();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    NoticeKind m_kind;
    QString m_text;
    QTimer* m_timer;
    int m_remainingMs;
};

// The notices at the top of the window, just below the title bar, above every screen; at most
// three at once.
class NoticeArea : public OverlayWidget {
    Q_OBJECT
public:
    static constexpr int maxVisible = 3;
    static constexpr int topOffset = 52;

    explicit NoticeArea(QWidget* host);
    void add(const Notice& notice);
    QList<NoticeItem*> items() const;

protected:
    void fitToHost() override;

private:
    void remove(NoticeItem* item);

    QVBoxLayout* m_layout;
};

} // namespace hc
