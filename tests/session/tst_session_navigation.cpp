#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "session/session_navigation.h"
#include "settings/profile_store.h"
#include "support/demo_context.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace hc;

namespace {

// A signed-in doctor on the demo backend, on the workbench, with feedback answered by the test.
struct Fixture {
    test::DemoContext ctx;
    Router router;
    QObject host;
    Feedback feedback;
    SessionNavigation session{ctx.app().auth(), ctx.app().profile(), router, feedback};
    QSignalSpy notices{&feedback, &Feedback::noticeRaised};

    Fixture() {
        feedback.attachHost(&host);
        router.setLoginSource([this] { return ctx.app().auth().isLoggedIn(); });
        router.markInitialized();
        QCoro::waitFor(
            ctx.app().auth().loginWithSms(QStringLiteral("13800000000"), QStringLiteral("123456")));
        QCoro::waitFor(ctx.app().profile().fetchProfile());
        router.push(routeNames::workbench);
    }
};

} // namespace

class TestSessionNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rejectedTokenLeadsToSignInOnce() {
        Fixture f;
        QCOMPARE(f.router.current().name(), routeNames::workbench);
        f.ctx.preferences().set(QStringLiteral("mock_401"), QStringLiteral("profile"));
        auto first = f.ctx.app().profile().fetchProfile();
        auto second = f.ctx.app().profile().fetchProfile();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));

        QCOMPARE(f.router.current().name(), routeNames::login);
        QCOMPARE(f.notices.count(), 1);
        const Notice notice = f.notices.first().at(0).value<Notice>();
        QCOMPARE(notice.kind, NoticeKind::Warning);
        QCOMPARE(notice.text, QStringLiteral("登录已过期，请重新登录"));
        // Only forgotten in memory: the profile stays until a confirmed sign-out.
        QVERIFY(!f.ctx.app().auth().isLoggedIn());
        QVERIFY(f.ctx.app().profile().profile());
    }

    void signOutNeedsConfirmation_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void signOutNeedsConfirmation() {
        QFETCH(bool, confirmed);
        Fixture f;
        int resets = 0;
        f.ctx.app().auth().onAccountChange(&resets, [&resets] { ++resets; });
        bool stillSignedInWhenTold = false;
        int told = 0;
        f.session.setSignOutConfirmed([&] {
            ++told;
            stillSignedInWhenTold = f.ctx.app().auth().isLoggedIn();
        });
        QSignalSpy asked(&f.feedback, &Feedback::confirmRequested);
        auto signOut = f.session.confirmSignOut();
        QCOMPARE(asked.count(), 1);
        const auto options = asked.first().at(0).value<ConfirmOptions>();
        QCOMPARE(options.title, QStringLiteral("确认退出"));
        QCOMPARE(options.content, QStringLiteral("确定要退出登录吗？"));
        QCOMPARE(options.confirmText, QStringLiteral("退出登录"));
        QCOMPARE(options.tone, ConfirmTone::Danger);
        f.feedback.answerConfirm(confirmed);

        QCOMPARE(QCoro::waitFor(std::move(signOut)), confirmed);
        QCOMPARE(f.ctx.app().auth().isLoggedIn(), !confirmed);
        QCOMPARE(f.ctx.app().profile().profile().has_value(), !confirmed);
        QCOMPARE(resets, confirmed ? 1 : 0);
        QCOMPARE(told, confirmed ? 1 : 0);
        QCOMPARE(stillSignedInWhenTold, confirmed);
        QCOMPARE(f.router.current().name(), confirmed ? routeNames::login : routeNames::workbench);
    }
};

QTEST_GUILESS_MAIN(TestSessionNavigation)
#include "tst_session_navigation.moc"
