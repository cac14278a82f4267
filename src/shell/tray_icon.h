#pragma once

#include <QObject>
#include <QSystemTrayIcon>

class QIcon;
class QMenu;

namespace hc {

// The notification-area icon "main-tray": the tooltip "禾川云方" and, on the right button only,
// the menu "显示主窗口" / "退出程序". A left click (reported at its release) asks for the window.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // False when the platform has no tray or there is no icon to show; nothing is shown then.
    bool create(const QIcon& icon);
    QMenu* menu() const { return m_menu; }
    // What the icon does with a click: only a left click reveals; the right one opens the menu.
    void activate(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu;
};

} // namespace hc
