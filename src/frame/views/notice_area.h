#pragma once

#include "core/feedback.h"
#include "ui/overlay_widget.h"

#include <QElapsedTimer>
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
    // A warning or an error: about the input or the state of the screen it was raised on.
    bool isComplaint() const {
        return m_kind == NoticeKind::Warning || m_kind == NoticeKind::Error;
    }
    qint64 ageMs() const { return m_shown.elapsed(); }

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
    QElapsedTimer m_shown;
};

// The notices at the top of the window, just below the title bar, above every screen; at most
// three at once.
class NoticeArea : public OverlayWidget {
    Q_OBJECT
public:
    static constexpr int maxVisible = 3;
    static constexpr int topOffset = 52;

    // A complaint raised this shortly before the screen changes is about the change itself.
    static constexpr int screenChangeGraceMs = 500;

    explicit NoticeArea(QWidget* host);
    // A newer notice replaces an older one about the same thing: one with the same text, and,
    // for a success, the complaints before it, which what succeeded has answered.
    void add(const Notice& notice);
    // The complaints about the screen left go with it.
    void screenChanged();
    QList<NoticeItem*> items() const;

protected:
    void fitToHost() override;

private:
    void remove(NoticeItem* item);

    QVBoxLayout* m_layout;
};

} // namespace hc
