#include "shell/activity_feed.h"
#include "shell/commands/shell_commands.h"
#include "shell/edge_grips.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/tray_icon.h"
#include "window/app_activity.h"

#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace hc;

namespace {

QCoro::Task<std::optional<CommandResult>> invoke(ShellCommands* commands, QString name) {
    co_return co_await commands->invoke(std::move(name));
}

// Counts the close requests that reach a window.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        closes += event->type() == QEvent::Close;
        return false;
    }
};

struct Fixture {
    ShellCommands commands;
    int quits = 0;
    Shell shell{commands, [this] {
                    ++quits;
                }};
    QWidget window;

    Fixture() {
        window.setObjectName(QStringLiteral("main"));
        shell.setMainWindow(&window);
    }
    CommandResult run(const QString& name) { return *QCoro::waitFor(invoke(&commands, name)); }
};

} // namespace

class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void revealWindowActsOnce() {
        Fixture f;
        QVERIFY(f.run(QStringLiteral("reveal_window")).value().isNull());
        QVERIFY(f.window.isVisible());
        QVERIFY(f.shell.state().windowRevealed.load());
        QVERIFY(f.run(QStringLiteral("hide_to_tray")).value().isNull());
        QVERIFY(!f.window.isVisible());
        // Later calls change nothing, also while hidden to the tray.
        f.run(QStringLiteral("reveal_window"));
        QVERIFY(!f.window.isVisible());
    }

    void fallbackAfterRevealDoesNothing() {
        Fixture f;
        f.run(QStringLiteral("reveal_window"));
        f.run(QStringLiteral("hide_to_tray"));
        f.shell.startRevealFallback(10);
        QTest::qWait(50);
        QVERIFY(!f.window.isVisible());
    }

    void fallbackRevealsThenCommandDoesNothing() {
        Fixture f;
        f.shell.startRevealFallback(10);
        QTRY_VERIFY(f.window.isVisible());
        f.window.hide();
        f.run(QStringLiteral("reveal_window"));
        QVERIFY(!f.window.isVisible());
    }

    void trayAndSecondStartRevealAlways() {
        Fixture f;
        f.run(QStringLiteral("reveal_window"));
        f.window.showMinimized();
        f.run(QStringLiteral("hide_to_tray"));
        f.shell.revealMainWindow();
        QVERIFY(f.window.isVisible());
        QVERIFY(!f.window.isMinimized());
    }

    void trayReadiness() {
        Fixture f;
        QCOMPARE(f.run(QStringLiteral("is_tray_ready")).value(), QJsonValue(false));
        // No icon means no tray, whatever the platform offers.
        QVERIFY(!f.shell.setupTray(QIcon()));
        QCOMPARE(f.run(QStringLiteral("is_tray_ready")).value(), QJsonValue(false));
    }

    // The menu holds its two items in this order; only a left click on the icon reveals.
    void trayMenuAndClicks() {
        TrayIcon tray;
        QSignalSpy shows(&tray, &TrayIcon::showRequested);
        QSignalSpy quits(&tray, &TrayIcon::quitRequested);
        const QList<QAction*> items = tray.menu()->actions();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), QStringLiteral("显示主窗口"));
        QCOMPARE(items[1]->text(), QStringLiteral("退出程序"));

        for (auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::DoubleClick,
                            QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown})
            tray.activate(reason);
        QCOMPARE(shows.count(), 0);
        tray.activate(QSystemTrayIcon::Trigger);
        QCOMPARE(shows.count(), 1);
        QCOMPARE(quits.count(), 0);

        items[0]->trigger();
        QCOMPARE(shows.count(), 2);
        QCOMPARE(quits.count(), 0);
        items[1]->trigger();
        QCOMPARE(quits.count(), 1);
        QCOMPARE(shows.count(), 2);
    }

    // A minimised or hidden window is not where the doctor works, whatever has the focus.
    void activityFollowsTheWindow() {
        QWidget window;
        AppActivity activity;
        new ActivityFeed(&window, activity);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY(activity.isAppActive());

        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        QVERIFY(!activity.isAppActive());
        window.showNormal();
        window.activateWindow();
        QTRY_VERIFY(activity.isAppActive());
        window.hide();
        QVERIFY(!activity.isAppActive());
    }

    void exitEndsTheLoopWithoutCloseRequests() {
        Fixture f;
        CloseCounter counter;
        f.window.installEventFilter(&counter);
        f.window.show();
        QVERIFY(f.run(QStringLiteral("exit_app")).value().isNull());
        QTRY_COMPARE(f.quits, 1);
        QCOMPARE(counter.closes, 0);
        QVERIFY(f.window.isVisible());
    }

    void noWindowNoHarm() {
        ShellCommands commands;
        Shell shell(commands, [] {});
        QVERIFY(QCoro::waitFor(invoke(&commands, QStringLiteral("hide_to_tray")))->isOk());
        QVERIFY(QCoro::waitFor(invoke(&commands, QStringLiteral("reveal_window")))->isOk());
    }

    void mainWindow() {
        MainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("main"));
        QCOMPARE(window.windowTitle(), QStringLiteral("禾川云方"));
        QCOMPARE(window.size(), QSize(1280, 880));
        QCOMPARE(window.minimumSize(), QSize(1000, 680));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(!window.isVisible());
        QCOMPARE(window.palette().color(QPalette::Window), QColor(243, 245, 247));
    }

    void edgeResizing_data() {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("right wider")
            << int(Qt::RightEdge) << QPoint(40, 9) << QRect(100, 100, 1320, 880);
        QTest::newRow("left narrower")
            << int(Qt::LeftEdge) << QPoint(80, 0) << QRect(180, 100, 1200, 880);
        QTest::newRow("top-left corner")
            << int(Qt::TopEdge | Qt::LeftEdge) << QPoint(-10, -20) << QRect(90, 80, 1290, 900);
        QTest::newRow("not below minimum") << int(Qt::BottomEdge | Qt::RightEdge)
                                           << QPoint(-900, -900) << QRect(100, 100, 1000, 680);
        QTest::newRow("left stops at minimum")
            << int(Qt::LeftEdge) << QPoint(500, 0) << QRect(380, 100, 1000, 880);
    }
    void edgeResizing() {
        QFETCH(int, edges);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        QCOMPARE(
            resizedGeometry(QRect(100, 100, 1280, 880), Qt::Edges(edges), delta, QSize(1000, 680)),
            expected);
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
