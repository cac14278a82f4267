#include "frame/views/app_fixture.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/home_layout.h"
#include "frame/views/notice_area.h"
#include "frame/views/route_host.h"
#include "support/screenshots.h"
#include "ui/popup_menu.h"
#include "window/views/title_bar.h"

#include <QPushButton>
#include <QTest>

using namespace hc;
using hc::test::AppFixture;

class TestHomeFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activeEntryFollowsNav() {
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("records"));
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("7")}});
        HomeLayout* home = f.root->home();
        QCOMPARE(home->sidebar()->activeEntry(), QStringLiteral("records"));
        QVERIFY(home->sidebar()->entry(QStringLiteral("records"))->isChecked());
        QVERIFY(!home->sidebar()->entry(QStringLiteral("workbench"))->isChecked());
        QVERIFY(!home->sidebarShown());
        QCOMPARE(home->titleBar()->title(), QStringLiteral("处方详情"));
        QTRY_COMPARE(home->sidebar()->width(), 0);

        f.router.back();
        QVERIFY(home->sidebarShown());
        QCOMPARE(home->titleBar()->title(), QStringLiteral("开方记录"));
        QTRY_COMPARE(home->sidebar()->width(), AppSidebar::expandedWidth);
    }

    void entriesNavigate() {
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("workbench"));
        QPushButton* patients = f.root->home()->sidebar()->entry(QStringLiteral("patients"));
        QTest::mouseClick(patients, Qt::LeftButton);
        QCOMPARE(f.router.current().name(), QStringLiteral("patients"));
        QVERIFY(patients->isChecked());
        // A second click on the active entry leaves it active.
        QTest::mouseClick(patients, Qt::LeftButton);
        QVERIFY(patients->isChecked());
    }

    // Every route of the table opens its own screen: none is left to the coming-soon fallback.
    void everyRouteHasItsScreen() {
        AppFixture f;
        for (const RouteRecord& route : appRoutes()) {
            if (!route.name.isEmpty())
                QVERIFY2(f.registry.has(route.name), qPrintable(route.name));
        }
    }

    void leavingHomeEndsKeptScreens() {
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("records"));
        QPointer<QWidget> records =
            f.root->home()->routeHost()->cachedView(QStringLiteral("records"));
        QVERIFY(records);
        f.signedIn = false;
        f.router.push(QStringLiteral("login"));
        QTRY_VERIFY(records.isNull());
        QVERIFY(!f.root->home());
        QVERIFY(f.root->currentScreen());
    }

    // "登录已过期，请重新登录" is raised while the home frame shows, and the sign-in screen comes
    // after it: the notice stays on top of the new screen, and of every later one.
    void noticesStayAboveEveryScreen() {
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("records"));
        f.feedback.error(QStringLiteral("登录已过期，请重新登录"));
        auto* notices = f.root->findChild<NoticeArea*>();
        QVERIFY(notices && notices->isVisible());
        const auto onTop = [&] {
            const QPoint middle = notices->geometry().center();
            QWidget* hit = f.root->childAt(middle);
            return hit && (hit == notices || notices->isAncestorOf(hit));
        };
        f.signedIn = false;
        f.router.push(QStringLiteral("login"));
        QVERIFY(f.root->currentScreen());
        QVERIFY(onTop());
        f.signedIn = true;
        f.router.push(QStringLiteral("workbench"));
        QVERIFY(onTop());
    }

    void revealOnceAfterFirstScreen() {
        AppFixture f(false);
        f.root->start();
        QCOMPARE(f.router.current().fullPath(), QStringLiteral("/splash?redirect=/"));
        QTRY_COMPARE(f.reveals, 1);
        f.router.markInitialized();
        f.router.replacePath(QStringLiteral("/"));
        QCOMPARE(f.router.current().name(), QStringLiteral("workbench"));
        QTest::qWait(20);
        QCOMPARE(f.reveals, 1);
    }

    void closeRequestRunsTheCloseFlow() {
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("workbench"));
        QVERIFY(!f.window.close());
        QVERIFY(f.window.isVisible());
        QVERIFY(f.dialogs.behaviorVisible());
        f.dialogs.resolveBehavior(std::nullopt);
        QTRY_VERIFY(!f.flow.running());
        QVERIFY(f.window.isVisible());
    }

    void userMenu() {
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("workbench"));
        AppSidebar* sidebar = f.root->home()->sidebar();
        QTest::mouseClick(sidebar->userBlock(), Qt::LeftButton);
        PopupMenu* menu = sidebar->userMenu();
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->itemText(0), QStringLiteral("个人资料"));
        QCOMPARE(menu->itemText(3), QStringLiteral("退出登录"));
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        QVERIFY(!menu->isVisible());
        QCOMPARE(f.router.current().name(), QStringLiteral("settings"));

        bool signedOut = false;
        sidebar->setSignOutAction([&] { signedOut = true; });
        QTest::mouseClick(sidebar->userBlock(), Qt::LeftButton);
        QTest::keyClick(menu, Qt::Key_End);
        QTest::keyClick(menu, Qt::Key_Space);
        QVERIFY(signedOut);
    }

    void homeFrameShot() {
        if (!test::screenshotDir())
            QSKIP("pictures only when HC_SCREENSHOT_DIR is set");
        AppFixture f;
        f.show();
        f.router.push(QStringLiteral("records"));
        f.root->home()->sidebar()->setUser(
            sidebarUserOf(nullptr, QStringLiteral("王明"), QStringLiteral("主治医师")));
        f.feedback.success(QStringLiteral("处方已保存"));
        test::saveScreenshot(&f.window, QStringLiteral("home-frame"));
        f.router.push(QStringLiteral("order-detail"),
                      {{QStringLiteral("id"), QStringLiteral("7")}});
        test::saveScreenshot(&f.window, QStringLiteral("home-subpage"));
    }
};

QTEST_MAIN(TestHomeFrame)
#include "tst_home_frame.moc"
