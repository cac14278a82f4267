#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "demo/demo_switches.h"
#include "frame/router.h"
#include "frame/views/app_root.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/home_layout.h"
#include "frame/views/view_registry.h"
#include "session/views/session_wiring.h"
#include "settings/profile_store.h"
#include "shell/app_views.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace hc;

namespace {

// The interface root on the demo backend with the session installed, as the program starts it.
struct Fixture {
    test::DemoContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands{false};
    CloseSettings closeSettings{ctx.preferences()};
    CloseDialogs dialogs;
    CloseFlow flow{closeSettings, dialogs, commands};
    ViewContext view{ctx.app(), router, feedback, commands, &flow};
    ViewRegistry registry;
    AppRoot* root;
    QSignalSpy notices{&feedback, &Feedback::noticeRaised};

    Fixture() {
        theme::apply(*qApp);
        registerAppViews(registry);
        root = new AppRoot(registry, view, dialogs);
        installSession(*root, view);
        root->resize(1280, 880);
        root->show();
        root->start();
    }
    ~Fixture() { delete root; }

    bool signIn() {
        if (!QTest::qWaitFor([&] { return router.current().name() == routeNames::login; }))
            return false;
        return QCoro::waitFor(
            ctx.app().auth().loginWithSms(QStringLiteral("13800000000"), QStringLiteral("123456")));
    }
};

} // namespace

class TestHomeSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sidebarShowsTheDoctorsProfile() {
        Fixture f;
        QVERIFY(f.signIn());
        f.router.replacePath(QStringLiteral("/"));
        QCOMPARE(f.router.current().name(), routeNames::workbench);
        QTRY_VERIFY(f.ctx.app().profile().profile());
        const SidebarUser& user = f.root->home()->sidebar()->user();
        QCOMPARE(user.displayName, QStringLiteral("林清和"));
        QCOMPARE(user.title, QStringLiteral("主治医师"));
        QVERIFY(user.avatarUrl.isEmpty());
    }

    void rejectedProfileEndsAtSignIn() {
        Fixture f;
        QVERIFY(f.signIn());
        f.ctx.preferences().set(demo::switchKeys::unauthorized, QStringLiteral("profile"));
        f.router.replacePath(QStringLiteral("/"));
        QTRY_COMPARE(f.router.current().name(), routeNames::login);
        QCOMPARE(f.notices.count(), 1);
        QCOMPARE(f.notices.first().at(0).value<Notice>().text,
                 QStringLiteral("登录已过期，请重新登录"));
        QVERIFY(!f.ctx.app().auth().isLoggedIn());
    }
};

QTEST_MAIN(TestHomeSession)
#include "tst_home_session.moc"
