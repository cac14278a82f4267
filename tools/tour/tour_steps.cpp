#include "tour_steps.h"

#include "template_tour.h"
#include "tour_assistant.h"
#include "tour_constitution.h"
#include "tour_driver.h"
#include "tour_mall.h"
#include "tour_medicine.h"
#include "tour_orders.h"
#include "tour_patients.h"
#include "tour_payments.h"
#include "tour_prescription.h"
#include "tour_recovery.h"
#include "tour_safety.h"
#include "tour_update.h"

#include "app/app_context.h"
#include "clinic/records_store.h"
#include "clinic/views/records_parts.h"
#include "clinic/views/records_view.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/views/app_root.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/feedback_host.h"
#include "frame/views/home_layout.h"
#include "prescription/detail_editor.h"
#include "prescription/draft_store.h"
#include "prescription/views/detail_advice_card.h"
#include "prescription/views/detail_advice_picker.h"
#include "prescription/views/detail_editor_view.h"
#include "prescription/views/detail_processing_card.h"
#include "prescription/views/signature_card.h"
#include "prescription/views/signature_pad.h"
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

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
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
             route.name == routeNames::orderDetail ? QStringLiteral("5022") : QStringLiteral("1")}};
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

// The detail editor for a decoction and for a concentrated pill, and its advice templates.
void detailEditor(TourDriver& d) {
    DraftStore& store = d.context().app.prescription();
    QCoro::waitFor(store.initialize());
    const QList<std::pair<qint64, QString>> herbs{{100, QStringLiteral("黄芪")},
                                                  {105, QStringLiteral("当归")},
                                                  {102, QStringLiteral("白术")}};
    for (const auto& [id, name] : herbs) {
        MedicineItem item;
        item.id = id;
        item.name = name;
        item.dosage = id == 100 ? 15 : 10;
        store.addMedicine(item);
    }
    if (!d.go(routeNames::detailEditor))
        return d.complain(QStringLiteral("the detail editor did not open"));
    DetailEditorView* view = nullptr; // the one on screen; an earlier visit's may linger
    for (DetailEditorView* candidate : d.window()->findChildren<DetailEditorView*>())
        if (candidate->isVisible())
            view = candidate;
    if (!view)
        return d.complain(QStringLiteral("no detail editor"));
    DetailProcessingCard* processing = view->processingCard();
    processing->formButton(QStringLiteral("decoction"))->click();
    processing->dosesField()->setText(QStringLiteral("7"));
    Q_EMIT processing->dosesField()->textEdited(QStringLiteral("7"));
    DetailAdviceCard* advice = view->adviceCard();
    for (QComboBox* box : {advice->methodBox(), advice->frequencyBox()}) {
        box->setCurrentIndex(box == advice->methodBox() ? 0 : 1);
        Q_EMIT box->activated(box->currentIndex());
    }
    advice->instructionsField()->setPlainText(QStringLiteral("每日一剂，水煎两次\n早晚饭后温服"));
    d.settle(1200);
    d.shoot(QStringLiteral("detail-editor-decoction"));

    processing->formButton(QStringLiteral("pill-concentrated"))->click();
    d.settle(200);
    for (const auto& [key, text] :
         {std::pair{QStringLiteral("package_weight"), QStringLiteral("6")},
          std::pair{QStringLiteral("package_count"), QStringLiteral("30")}}) {
        if (auto* field = qobject_cast<QLineEdit*>(processing->fieldWidget(key)))
            QTest::keyClicks(field, text);
    }
    if (QWidget* bag = processing->fieldWidget(QStringLiteral("need_carry_bag"))) {
        const auto choices = bag->findChildren<QPushButton*>();
        if (choices.size() == 2)
            choices.at(1)->click();
    }
    d.settle(1200);
    d.shoot(QStringLiteral("detail-editor-pill"));

    advice->templateButton()->click();
    d.settle(900);
    d.shoot(QStringLiteral("dialog-advice-templates"));
    view->picker()->closeModal();
    d.settle(300);
    view->save();
    d.settle(300);
    d.go(routeNames::workbench);
}

// The signature card as the prescription form holds it: the stored signatures, then the pad
// with a handwritten signature and the card signed with it.
void signature(TourDriver& d) {
    auto* root = qobject_cast<AppRoot*>(d.window());
    HomeLayout* home = root ? root->home() : nullptr;
    if (!home)
        return d.complain(QStringLiteral("no home frame for the signature card"));
    auto* stage = new QWidget(home);
    stage->setObjectName(QStringLiteral("pageBackground"));
    stage->setAttribute(Qt::WA_StyledBackground);
    const QRect content = home->rect().adjusted(home->sidebar()->width(), 0, 0, 0);
    stage->setGeometry(content);
    auto* card = new SignatureCard(d.context().app, stage);
    card->setGeometry(24, 24, 560, 440);
    stage->show();
    DraftStore& store = d.context().app.prescription();
    if (!d.waitUntil([&] { return card->historyEntries().size() >= 2; }))
        d.complain(QStringLiteral("the stored signatures did not load"));
    d.settle(600);
    d.shoot(QStringLiteral("signature-card-history"));

    card->openPad(false);
    d.settle(900);
    SignatureSurface* surface = card->pad()->surface();
    const QList<QList<QPoint>> strokes{
        {{70, 150}, {95, 95}, {120, 70}, {135, 110}, {125, 165}, {150, 150}},
        {{175, 80}, {180, 175}},
        {{210, 120}, {240, 95}, {265, 130}, {290, 100}, {320, 140}, {350, 110}},
        {{380, 95}, {410, 160}, {440, 90}, {470, 150}, {520, 120}},
        {{90, 190}, {300, 200}, {560, 185}}};
    for (const QList<QPoint>& stroke : strokes) {
        QTest::mousePress(surface, Qt::LeftButton, {}, stroke.first());
        for (const QPoint& point : stroke)
            QTest::mouseMove(surface, point);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, stroke.last());
    }
    d.settle(300);
    d.shoot(QStringLiteral("dialog-signature-pad"));
    card->pad()->confirmButton()->click();
    d.settle(600);
    d.shoot(QStringLiteral("signature-card-signed"));
    delete stage;
    store.clearSignature();
    d.settle(300);
}

// The record list with data, then loading, empty and failed by the demo's switches.
void recordsStates(TourDriver& d) {
    if (!d.go(routeNames::records))
        return d.complain(QStringLiteral("the records screen did not open"));
    auto* view = d.window()->findChild<RecordsView*>();
    if (!view)
        return d.complain(QStringLiteral("no records screen"));
    RecordsStore& store = d.context().app.records();
    PreferenceStore& preferences = d.context().app.preferences();
    const auto state = [&](QLatin1String key, const QString& value, const QString& shot,
                           QWidget* expected) {
        preferences.set(key, value);
        view->refresh();
        if (expected && !d.waitUntil([&] { return view->body()->currentWidget() == expected; }))
            d.complain(QStringLiteral("the records screen did not show %1").arg(shot));
        d.settle(expected ? 300 : 250);
        d.shoot(shot);
        preferences.set(key, QString());
        d.waitUntil([&] { return !store.isLoading(); });
    };
    d.waitUntil([&] { return !store.isLoading(); });
    d.settle(700);
    d.shoot(QStringLiteral("records-data"));
    state(demo::switchKeys::slow, QStringLiteral("1"), QStringLiteral("records-loading"), nullptr);
    state(demo::switchKeys::empty, QStringLiteral("1"), QStringLiteral("records-empty"),
          view->emptyPage());
    state(demo::switchKeys::fail, QStringLiteral("records"), QStringLiteral("records-failed"),
          view->errorPage());
    view->refresh();
    d.waitUntil([&] { return !store.isLoading(); });
    d.settle();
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
    recordsStates(driver);
    orderDetailTour(driver);
    patientsTour(driver);
    draftRecoveryTour(driver);
    addressDialog(driver);
    templateTour(driver);
    recognitionTour(driver);
    detailEditor(driver);
    medicineEditor(driver);
    safetyChecks(driver);
    signature(driver);
    paymentDialogs(driver);
    prescriptionTour(driver);
    assistantTour(driver);
    constitutionTour(driver);
    mallTour(driver);
    settingsScreens(driver);
    tamperedInstaller(driver);
    signOutDialog(driver);
    closeDialogs(driver, dialogs);
}

} // namespace hc::tour
