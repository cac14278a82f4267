#pragma once

#include <QObject>

namespace hc {

class AppContext;
class HomeLayout;
class SessionNavigation;

// Ties the home frame to the session: the doctor's profile is fetched whenever the frame comes
// on screen, the sidebar shows the profile (or the signed-in user until it is there), and its
// "退出登录" runs the sign-out confirmation.
class HomeSessionBinder : public QObject {
    Q_OBJECT
public:
    HomeSessionBinder(HomeLayout* home, AppContext& app, SessionNavigation& session);

private:
    void showUser();

    HomeLayout* m_home;
    AppContext& m_app;
};

} // namespace hc
