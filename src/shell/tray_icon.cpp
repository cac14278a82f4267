#include "shell/tray_icon.h"

#include <QMenu>

namespace hc {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), m_menu(new QMenu) {
    QAction* show = m_menu->addAction(QStringLiteral("显示主窗口"));
    show->setObjectName(QStringLiteral("show"));
    QAction* quit = m_menu->addAction(QStringLiteral("退出程序"));
    quit->setObjectName(QStringLiteral("quit"));
    connect(show, &QAction::triggered, this, &TrayIcon::showRequested);
    connect(quit, &QAction::triggered, this, &TrayIcon::quitRequested);
}

TrayIcon::~TrayIcon() {
    delete m_menu; // a menu has no parent object
}

bool TrayIcon::create(const QIcon& icon) {
    if (icon.isNull() || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setObjectName(QStringLiteral("main-tray"));
    m_tray->setToolTip(QStringLiteral("禾川云方"));
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, &TrayIcon::activate);
    m_tray->show();
    return true;
}

void TrayIcon::activate(QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger)
        Q_EMIT showRequested();
}

} // namespace hc
