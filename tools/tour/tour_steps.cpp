#include "tour_steps.h"

#include "tour_driver.h"

#include "core/app_context.h"
#include "core/auth/auth_store.h"
#include "frame/feedback.h"
#include "frame/route_table.h"
#include "frame/views/app_root.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/home_layout.h"
#include "frame/views/popup_menu.h"
#include "frame/views/view_context.h"
#include "session/views/login_view.h"
#include "session/views/password_input.h"
#include "settings/profile_store.h"

#include <QLineEdit>
#include <QTest>

namespace hc::tour {

namespace {

LoginView* loginScreen(TourDriver& d) {
    return d.window()->findChild<LoginView*>();
}

void sessionScreens(TourDriver& d) {
    Router& router = d.context().router;
    d.settle(150);
    d.shoot(QStringLiteral("splash"));
    if (!d.waitUntil([&] { return router.current().name() == routeNames::login; }))
        return d.complain(QStringLiteral("the splash never led to sign-in"));
    d.settle();
    LoginView* login = loginScreen(d);
    if (!login)
        return d.complain(QStringLiteral("no sign-in screen"));
    d.shoot(QStringLiteral("login-code"));

    QTest::keyClicks(login->phoneField(), QStringLiteral("1380000"));
    login->submit();
    d.settle(150);
    d.shoot(QStringLiteral("login-code-errors"));

    login->selectTab(LoginView::Tab::Password);
    login->phoneField()->setText(QStringLiteral("13800000000"));
    QTest::keyClicks(login->passwordField(), QStringLiteral("1234"));
    login->submit();
    d.settle(150);
    d.shoot(QStringLiteral("login-password-errors"));

    login->selectTab(LoginView::Tab::Code);
    login->codeField()->setText(QStringLiteral("123456"));
    QTest::keyClick(login->codeField(), Qt::Key_Return);
    if (!d.waitUntil([&] { return router.current().name() == routeNames::workbench; }))
        return d.complain(QStringLiteral("signing in did not open the workbench"));
    ProfileStore& profile = d.context().app.profile();
    d.waitUntil([&] { return profile.profile().has_value() && !profile.isLoading(); });
    d.settle(600);
    d.shoot(QStringLiteral("home-workbench"));
}

// Ids of the demo data for screens that show one record.
RouteParams sampleParams(const RouteRecord& route) {
    if (!route.path.contains(u':'))
        return {};
    return {{QStringLiteral("id"),
             route.name == routeNames::orderDetail ? QStringLiteral("9001") : QStringLiteral("1")}};
}

void homeScreens(TourDriver& d) {
    for (const RouteRecord& route : appRoutes()) {
        if (!route.inHome || route.isHomeRoot() || route.name == routeNames::workbench)
            continue;
        if (d.go(route.name, sampleParams(route)))
            d.shoot(QStringLiteral("route-") + route.name);
    }
    d.go(routeNames::workbench);
}

void signOutDialog(TourDriver& d) {
    auto* root = qobject_cast<AppRoot*>(d.window());
    HomeLayout* home = root ? root->home() : nullptr;
    if (!home)
        return d.complain(QStringLiteral("no home frame for the sign-out dialog"));
    PopupMenu* menu = home->sidebar()->userMenu();
    QTest::mouseClick(home->sidebar()->userBlock(), Qt::LeftButton);
    d.settle(300);
    d.shoot(QStringLiteral("menu-user"));
    menu->hide();

    // The menu's "退出登录" runs the sign-out confirmation.
    for (int i = 0; i < menu->count(); ++i) {
        if (menu->itemText(i) == u"退出登录")
            Q_EMIT menu->triggered(i);
    }
    Feedback& feedback = d.context().feedback;
    if (!d.waitUntil([&] { return feedback.confirmOpen(); }, 3000))
        return d.complain(QStringLiteral("the sign-out confirmation did not open"));
    d.settle(900); // the dialog grows in
    d.shoot(QStringLiteral("dialog-sign-out"));
    feedback.answerConfirm(false);
    d.settle(300);
}

} // namespace

void runTour(TourDriver& driver) {
    sessionScreens(driver);
    if (!driver.context().app.auth().isLoggedIn())
        return;
    homeScreens(driver);
    signOutDialog(driver);
}

} // namespace hc::tour
