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
        auto question = f.feedback.askChoice(ConfirmOptions{});
        f.ctx.preferences().set(QStringLiteral("mock_401"), QStringLiteral("profile"));
        auto first = f.ctx.app().profile().fetchProfile();
        auto second = f.ctx.app().profile().fetchProfile();
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));

        QCOMPARE(f.router.current().name(), routeNames::login);
        // Nobody answered the open question: it is taken away, not declined.
        QCOMPARE(QCoro::waitFor(std::move(question)), ConfirmAnswer::Withdrawn);
        QCOMPARE(f.notices.count(), 1);
        const Notice notice = f.notices.first().at(0).value<Notice>();
        QCOMPARE(notice.kind, NoticeKind::Warning);
        QCOMPARE(notice.text, QStringLiteral("登录已过期，请重新登录"));
        // Only forgotten in memory: the profile stays until a confirmed sign-out.
        QVERIFY(!f.ctx.app().auth().isLoggedIn());
        QVERIFY(f.ctx.app().profile().profile());
    }

    // A refused refresh signs the doctor out, and the sign-in screen follows at once: the screens
    // of the session do not stay up without a doctor until some later call.
    void refusedRefreshLeadsToSignIn() {
        Fixture f;
        f.ctx.preferences().set(QStringLiteral("mock_401"), QStringLiteral("refresh-token"));
        f.ctx.clock().advanceMs(30LL * 24 * 3600 * 1000);
        QVERIFY(!QCoro::waitFor(f.ctx.app().auth().manualRefreshToken()));
        QVERIFY(!f.ctx.app().auth().isLoggedIn());
        QCOMPARE(f.router.current().name(), routeNames::login);
    }

    void signOutNeedsConfirmation_data() {
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("unsentDraft");
        QTest::newRow("confirmed") << true << false;
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("confirmed over an unsent draft") << true << true;
    }
    void signOutNeedsConfirmation() {
        QFETCH(bool, confirmed);
        QFETCH(bool, unsentDraft);
        Fixture f;
        f.session.setUnsentDraft([unsentDraft] { return unsentDraft; });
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
        QCOMPARE(options.content,
                 unsentDraft ? QStringLiteral(
                                   "确定要退出登录吗？\n退出后，本机保存的未提交处方草稿将被删除。")
                             : QStringLiteral("确定要退出登录吗？"));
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
