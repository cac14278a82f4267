#include "tour_steps.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/views/app_root.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/feedback_host.h"
#include "frame/views/home_layout.h"
#include "session/views/login_view.h"
#include "settings/profile_store.h"
#include "settings/views/address_edit_dialog.h"
#include "settings/views/address_management_view.h"
#include "settings/views/change_password_view.h"
#include "settings/views/close_button_dialog.h"
#include "settings/views/multiplier_slider.h"
#include "settings/views/personal_info_view.h"
#include "settings/views/settings_view.h"
#include "ui/confirm_dialog.h"
#include "ui/password_input.h"
#include "ui/popup_menu.h"
#include "ui/view_context.h"
#include "update/update_store.h"
#include "window/close_dialogs.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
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
    // The doctor stays signed in: "取消".
    for (QPushButton* button :
         root->feedbackHost()->confirmDialog()->findChildren<QPushButton*>()) {
        if (button->text() == u"取消")
            button->click();
    }
    if (!d.waitUntil([&] { return !feedback.confirmOpen(); }, 3000))
        d.complain(QStringLiteral("the sign-out confirmation did not close"));
    d.settle(300);
}

// The address dialog as the doctor meets it after pressing confirm on an empty form.
void addressDialog(TourDriver& d) {
    if (!d.go(routeNames::addresses))
        return d.complain(QStringLiteral("the address screen did not open"));
    d.settle(900);
    auto* view = d.window()->findChild<AddressManagementView*>();
    if (!view)
        return d.complain(QStringLiteral("no address screen"));
    view->openNew();
    d.settle(900);
    view->dialog()->confirmButton()->click();
    d.settle(500);
    d.shoot(QStringLiteral("dialog-address-error"));
    view->dialog()->closeModal();
    d.settle(300);
    d.go(routeNames::workbench);
}

// The screen on display; one the doctor has left may still wait for its deletion.
template <typename Screen> Screen* shownScreen(TourDriver& d) {
    for (Screen* screen : d.window()->findChildren<Screen*>()) {
        if (screen->isVisible())
            return screen;
    }
    return nullptr;
}

// The settings page with a changed multiplier, its close-button dialog and the update prompt
// of a check by hand; the personal-information page edited; the password page with its field
// errors and in set mode.
void settingsScreens(TourDriver& d) {
    PreferenceStore& preferences = d.context().app.preferences();
    if (!d.go(routeNames::settings))
        return;
    auto* page = shownScreen<SettingsView>(d);
    if (!page || !d.waitUntil([&] { return !page->multiplierLoading(); }, 3000))
        return d.complain(QStringLiteral("the settings page did not show its multiplier"));
    page->multiplierSlider()->slider()->setValue(25);
    d.settle(500);
    d.shoot(QStringLiteral("settings-multiplier"));
    page->closeDialog()->openOnStored();
    d.settle(900);
    d.shoot(QStringLiteral("dialog-close-button"));
    page->closeDialog()->cancelButton()->click();
    d.settle(300);

    UpdateStore* update = d.context().update;
    preferences.set(demo::switchKeys::update, QStringLiteral("1"));
    page->checkForUpdate();
    if (!update || !d.waitUntil([&] { return update->dialogVisible(); }, 5000)) {
        d.complain(QStringLiteral("the manual update check did not show the prompt"));
    } else {
        d.settle(900);
        d.shoot(QStringLiteral("dialog-update-manual"));
        update->remindLater();
        update->setDialogVisible(false);
        d.settle(300);
    }
    preferences.remove(demo::switchKeys::update);

    if (d.go(routeNames::personalInfo)) {
        auto* info = shownScreen<PersonalInfoView>(d);
        if (info && d.waitUntil([&] { return !info->showsLoading(); }, 3000)) {
            info->bioField()->setPlainText(QString(230, QChar(u'方')));
            d.settle(300);
            d.shoot(QStringLiteral("personal-info-bio-limit"));
        } else {
            d.complain(QStringLiteral("the personal-information page did not load"));
        }
    }

    d.go(routeNames::settings);
    if (d.go(routeNames::changePassword)) {
        auto* password = shownScreen<ChangePasswordView>(d);
        if (password && d.waitUntil([&] { return password->mode().has_value(); }, 3000)) {
            password->newField()->setText(QStringLiteral("12345"));
            password->submit();
            d.settle(300);
            d.shoot(QStringLiteral("password-change-errors"));
        } else {
            d.complain(QStringLiteral("the password page did not find its mode"));
        }
    }
    // The service cannot tell whether the doctor has a password: set mode.
    d.go(routeNames::settings);
    preferences.set(demo::switchKeys::fail, QStringLiteral("has-password"));
    if (d.go(routeNames::changePassword)) {
        auto* password = shownScreen<ChangePasswordView>(d);
        if (password && d.waitUntil([&] { return password->mode().has_value(); }, 3000)) {
            d.settle(300);
            d.shoot(QStringLiteral("password-set-mode"));
        } else {
            d.complain(QStringLiteral("the password page did not find its mode"));
        }
    }
    preferences.remove(demo::switchKeys::fail);
    d.go(routeNames::workbench);
}

// The close flow's two questions, each answered with "cancel" so nothing is stored.
void closeDialogs(TourDriver& d, CloseDialogs& dialogs) {
    dialogs.askBehavior();
    if (!d.waitUntil([&] { return dialogs.behaviorVisible(); }, 3000))
        return d.complain(QStringLiteral("the close-behaviour dialog did not open"));
    d.settle(900);
    d.shoot(QStringLiteral("dialog-close-behavior"));
    dialogs.resolveBehavior(std::nullopt);
    d.settle(300);

    dialogs.askExit(false);
    if (!d.waitUntil([&] { return dialogs.exitVisible(); }, 3000))
        return d.complain(QStringLiteral("the exit dialog did not open"));
    d.settle(900);
    d.shoot(QStringLiteral("dialog-exit"));
    dialogs.resolveExit(ExitAnswer{});
    d.settle(300);
}

} // namespace

void runTour(TourDriver& driver, CloseDialogs& dialogs) {
    sessionScreens(driver);
    if (!driver.context().app.auth().isLoggedIn())
        return;
    homeScreens(driver);
    addressDialog(driver);
    settingsScreens(driver);
    signOutDialog(driver);
    closeDialogs(driver, dialogs);
}

} // namespace hc::tour
