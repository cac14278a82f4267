#include "frame/router.h"
#include "frame/sub_page_return.h"

#include <QTest>

using namespace hc;

namespace {

// A router whose sign-in state the test decides.
struct Fixture {
    Router router;
    bool loggedIn = false;
    Fixture(bool initialized, bool signedIn) : loggedIn(signedIn) {
        router.setLoginSource([this] { return loggedIn; });
        if (initialized)
            router.markInitialized();
    }
};

} // namespace

class TestRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void guard_data() {
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("landed");
        QTest::newRow("records before init") << false << true << "/records"
                                             << "/splash?redirect=/records";
        QTest::newRow("login before init") << false << false << "/login"
                                           << "/splash";
        QTest::newRow("start at home") << false << false << "/"
                                       << "/splash?redirect=/";
        QTest::newRow("order with id before init") << false << true << "/orders/RX%2F1"
                                                   << "/splash?redirect=/orders/RX%252F1";
        QTest::newRow("home signed in") << true << true << "/"
                                        << "/workbench";
        QTest::newRow("home signed out") << true << false << "/"
                                         << "/login";
        QTest::newRow("sub-page signed out") << true << false << "/settings/addresses"
                                             << "/login";
        QTest::newRow("unknown signed in") << true << true << "/nowhere/at/all"
                                           << "/workbench";
        QTest::newRow("unknown signed out") << true << false << "/nowhere"
                                            << "/login";
        QTest::newRow("login signed out") << true << false << "/login"
                                          << "/login";
        QTest::newRow("records signed in") << true << true << "/records?page=2"
                                           << "/records?page=2";
    }
    void guard() {
        QFETCH(bool, initialized);
        QFETCH(bool, loggedIn);
        QFETCH(QString, target);
        QFETCH(QString, landed);
        Fixture f(initialized, loggedIn);
        QVERIFY(f.router.pushPath(target));
        QCOMPARE(f.router.current().fullPath(), landed);
    }

    void redirectQueryRoundTrips() {
        Fixture f(false, false);
        f.router.pushPath(QStringLiteral("/records?tab=a b&x=1"));
        const QString redirect = f.router.current().queryValue(QStringLiteral("redirect"));
        QCOMPARE(redirect, QStringLiteral("/records?tab=a%20b&x=1"));
        f.router.markInitialized();
        f.loggedIn = true;
        f.router.replacePath(redirect);
        QCOMPARE(f.router.current().name(), QStringLiteral("records"));
        QCOMPARE(f.router.current().queryValue(QStringLiteral("tab")), QStringLiteral("a b"));
    }

    void paramsStayOneSegment() {
        Fixture f(true, true);
        QVERIFY(f.router.push(QStringLiteral("order-detail"),
                              {{QStringLiteral("id"), QStringLiteral("RX/2025:01")}}));
        QCOMPARE(f.router.current().path, QStringLiteral("/orders/RX%2F2025%3A01"));
        f.router.pushPath(QStringLiteral("/workbench"));
        f.router.pushPath(QStringLiteral("/orders/RX%2F2025%3A01"));
        QCOMPARE(f.router.current().param(QStringLiteral("id")), QStringLiteral("RX/2025:01"));
        QVERIFY(!f.router.push(QStringLiteral("order-detail"))); // an id is required
        QVERIFY(!f.router.push(QStringLiteral("no-such-route")));
    }

    void backAfterSignOutLandsOnLogin() {
        Fixture f(true, true);
        f.router.push(QStringLiteral("records"));
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("7")}});
        f.loggedIn = false;
        f.router.push(QStringLiteral("login"));
        QVERIFY(f.router.back());
        QCOMPARE(f.router.current().name(), QStringLiteral("login"));
        QVERIFY(f.router.back());
        QCOMPARE(f.router.current().name(), QStringLiteral("login"));
    }

    void historyBackAndForward() {
        Fixture f(true, true);
        f.router.push(QStringLiteral("records"));
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("7")}});
        QVERIFY(f.router.back());
        QCOMPARE(f.router.current().name(), QStringLiteral("records"));
        QVERIFY(f.router.forward());
        QCOMPARE(f.router.current().fullPath(), QStringLiteral("/orders/7"));
        f.router.replace(QStringLiteral("patients"));
        QVERIFY(f.router.back());
        QCOMPARE(f.router.current().name(), QStringLiteral("records"));
        QVERIFY(!f.router.back());
    }

    void routeProperties() {
        Fixture f(true, true);
        f.router.push(QStringLiteral("records"));
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("7")}});
        const RouteRecord& detail = *f.router.current().route;
        QCOMPARE(detail.activeNav(), QStringLiteral("records"));
        QVERIFY(detail.fullscreen);
        QCOMPARE(detail.title, QStringLiteral("处方详情"));
        QCOMPARE(f.router.route(QStringLiteral("workbench"))->activeNav(),
                 QStringLiteral("workbench"));
        QVERIFY(f.router.route(QStringLiteral("records"))->keepAlive);
        QVERIFY(!f.router.route(QStringLiteral("order-detail"))->keepAlive);
    }

    void subPageReturn() {
        Fixture f(true, true);
        int returns = 0;
        int revisits = 0;
        QObject records;
        f.router.push(QStringLiteral("records"));
        // The records screen is built during its first display.
        new SubPageReturn(
            f.router, QStringLiteral("records"), [&] { ++returns; }, [&] { ++revisits; }, &records);
        QCOMPARE(returns + revisits, 0);

        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("7")}});
        f.router.back();
        QCOMPARE(returns, 1);
        QCOMPARE(revisits, 0);

        f.router.push(QStringLiteral("workbench"));
        f.router.push(QStringLiteral("records"));
        QCOMPARE(returns, 1);
        QCOMPARE(revisits, 1);

        // Another section's sub-page does not count as a return.
        f.router.push(QStringLiteral("patient-detail"),
                      {{QStringLiteral("id"), QStringLiteral("3")}});
        f.router.push(QStringLiteral("records"));
        QCOMPARE(returns, 1);
        QCOMPARE(revisits, 2);
    }

    void subPageReturnEndsWithScreen() {
        Fixture f(true, true);
        int calls = 0;
        auto* screen = new QObject;
        f.router.push(QStringLiteral("records"));
        new SubPageReturn(
            f.router, QStringLiteral("records"), [&] { ++calls; }, [&] { ++calls; }, screen);
        delete screen;
        f.router.push(QStringLiteral("workbench"));
        f.router.push(QStringLiteral("records"));
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
