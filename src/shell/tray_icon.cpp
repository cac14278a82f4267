#include "shell/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace hc {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {}

TrayIcon::~TrayIcon() {
    delete m_menu; // a menu has no parent object
}

bool TrayIcon::create(const QIcon& icon) {
    if (icon.isNull() || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_menu = new QMenu;
    QAction* show = m_menu->addAction(QStringLiteral("显示主窗口"));
    show->setObjectName(QStringLiteral("show"));
    QAction* quit = m_menu->addAction(QStringLiteral("退出程序"));
    quit->setObjectName(QStringLiteral("quit"));
    connect(show, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);

    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setObjectName(QStringLiteral("main-tray"));
    m_tray->setToolTip(QStringLiteral("禾川云方"));
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    Q_EMIT showRequested();
            });
    m_tray->show();
    return true;
}

} // namespace hc
