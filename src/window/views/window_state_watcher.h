#pragma once

#include <QObject>

class QWidget;

namespace hc {

// Follows the maximised state of a widget's window, for the window buttons, menu and border.
class WindowStateWatcher : public QObject {
    Q_OBJECT
public:
    // `inside` may not be in its window yet; the watch starts when it is shown.
    explicit WindowStateWatcher(QWidget* inside);
    bool isMaximized() const { return m_maximized; }

Q_SIGNALS:
    void maximizedChanged(bool maximized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void refresh();

    QWidget* m_inside;
    QWidget* m_window = nullptr;
    bool m_maximized = false;
};

// The window operations of the title bar; a refused operation changes nothing.
void minimizeWindow(QWidget* inside);
void toggleMaximizeWindow(QWidget* inside);

} // namespace hc
