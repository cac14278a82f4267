#pragma once

#include "frame/sidebar_menu.h"

#include "frame/sidebar_menu.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPushButton>

#include <functional>

class QLabel;

namespace hc {

class PopupMenu;
class RequestLayer;
class Router;

// The home frame's sidebar: the doctor's block with its menu, the grouped entries and a footer.
class AppSidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 224;

    AppSidebar(Router& router, RequestLayer& requests, QWidget* parent = nullptr);

    void setUser(const SidebarUser& user);
    const SidebarUser& user() const { return m_user; }
    // The entry shown active: the one whose route is `nav`.
    void setActive(const QString& nav);
    QString activeEntry() const { return m_active; }
    QPushButton* entry(const QString& route) const { return m_entries.value(route); }
    QWidget* userBlock() const { return m_userBlock; }
    PopupMenu* userMenu() const { return m_menu; }
    // Runs on "退出登录"; the session decides what follows.
    void setSignOutAction(std::function<void()> action) { m_signOut = std::move(action); }

private:
    QWidget* buildUserBlock();
    QWidget* buildEntries();
    QPushButton* buildEntry(const SidebarEntry& entry, QWidget* parent);
    void paintEntry(QPushButton* button, bool active);
    void openUserMenu();
    void onMenuChosen(int index);
    void showInitial();
    QCoro::Task<> loadAvatar(QString url);

    Router& m_router;
    RequestLayer& m_requests;
    SidebarUser m_user;
    QString m_active;
    QHash<QString, QPushButton*> m_entries;
    QPushButton* m_userBlock = nullptr;
    QLabel* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_title = nullptr;
    PopupMenu* m_menu = nullptr;
    std::function<void()> m_signOut;
    int m_avatarGeneration = 0;
};

} // namespace hc
