#include "session_view_fixture.h"

#include "core/storage_keys.h"
#include "session/views/splash_view.h"
#include "support/demo_context.h"

#include <QTest>

using namespace hc;

class TestSplashView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void continuesAfterRestoring_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("signed in, redirect") << true << "/records"
                                             << "/records";
        QTest::newRow("signed in, no redirect") << true << "/splash"
                                                << "/workbench";
        QTest::newRow("signed out") << false << "/records"
                                    << "/login";
    }
    void continuesAfterRestoring() {
        QFETCH(bool, signedIn);
        QFETCH(QString, opened);
        QFETCH(QString, landsOn);
        test::SessionViewFixture<test::DemoContext> f;
        if (signedIn) {
            QVERIFY(QCoro::waitFor(f.ctx.app().auth().loginWithSms(QStringLiteral("13800000000"),
                                                                   QStringLiteral("123456"))));
            f.ctx.app().auth().clearSession(); // a new run: only the stored sign-in is left
        }
        // The guard sends the first navigation to the splash, carrying the address as redirect.
        f.router.pushPath(opened);
        QCOMPARE(f.router.current().name(), routeNames::splash);
        SplashView splash(f.view, f.router.current());
        QVERIFY(!f.router.initialized());

        QTRY_VERIFY(f.router.initialized());
        QCOMPARE(f.router.current().path, landsOn);
        QCOMPARE(f.ctx.app().auth().isLoggedIn(), signedIn);
    }
};

QTEST_MAIN(TestSplashView)
#include "tst_splash_view.moc"
