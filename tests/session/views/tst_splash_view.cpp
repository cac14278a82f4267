#include "session_view_fixture.h"

#include "core/storage_keys.h"
#include "session/views/splash_view.h"
#include "support/demo_context.h"
#include "ui/spinner.h"
#include "ui/theme.h"

#include <QApplication>
#include <QPainter>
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

    // At start-up the splash is drawn before the whole style sheet is applied: its own part must
    // carry every rule the splash uses, or the first window would look different.
    void looksTheSameWithOnlyTheStartSheet() {
        test::SessionViewFixture<test::DemoContext> f;
        f.router.pushPath(QStringLiteral("/splash"));
        const auto draw = [&f](void (*applyTheme)(QApplication&)) {
            applyTheme(*qApp);
            SplashView splash(f.view, f.router.current());
            splash.resize(1280, 880);
            splash.show();
            if (!QTest::qWaitForWindowExposed(&splash))
                return QImage();
            QImage image = splash.grab().toImage();
            // The spinner turns; its square is left out.
            const auto* spinner = splash.findChild<Spinner*>();
            QPainter(&image).fillRect(QRect(spinner->mapTo(&splash, QPoint()), spinner->size()),
                                      Qt::black);
            return image;
        };
        const QImage start = draw(theme::applyStartScreen);
        const QImage whole = draw(theme::apply);
        QVERIFY(!start.isNull());
        QCOMPARE(start, whole);
    }
};

QTEST_MAIN(TestSplashView)
#include "tst_splash_view.moc"
