#pragma once

#include <QObject>

class QIcon;
class QMenu;
class QSystemTrayIcon;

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

Q_SIGNALS:
    void showRequested();
    void quitRequested();

private:
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace hc
