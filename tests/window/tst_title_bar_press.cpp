/*
 * Checks TitleBarPressRule, which sorts each title-bar press into a Drag or a ToggleMaximize from
 * a millisecond timestamp, a position and the platform's double-click flag. It also checks
 * restoredTopLeft, which places a window being restored from maximised so the pressed point stays
 * inside it. The rows pin the thresholds: a second press up to 500 ms later and under 5 px away on
 * each axis toggles. A later or farther press, or one timed before the first, drags. The platform
 * flag toggles regardless of time and distance.
 */
#include "window/title_bar_press.h"

#include <QTest>

using namespace hc;

class TestTitleBarPress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondPress_data() {
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<bool>("platformDouble");
        QTest::addColumn<bool>("toggles");
        // 4 px on both axes still toggles, so the distance check is per axis, with 5 px as the
        // first distance that fails.
        QTest::newRow("400 ms, 3 px") << qint64(400) << QPoint(3, -3) << false << true;
        QTest::newRow("500 ms, 4 px") << qint64(500) << QPoint(4, 4) << false << true;
        QTest::newRow("600 ms") << qint64(600) << QPoint(0, 0) << false << false;
        QTest::newRow("5 px across") << qint64(100) << QPoint(5, 0) << false << false;
        QTest::newRow("5 px down") << qint64(100) << QPoint(0, -5) << false << false;
        QTest::newRow("earlier than the first") << qint64(-10) << QPoint(0, 0) << false << false;
        QTest::newRow("platform double click") << qint64(900) << QPoint(40, 0) << true << true;
    }
    void secondPress() {
        QFETCH(qint64, afterMs);
        QFETCH(QPoint, moved);
        QFETCH(bool, platformDouble);
        QFETCH(bool, toggles);
        TitleBarPressRule rule;
        const QPoint first(300, 12);
        // The first press of a pair always starts a drag.
        QCOMPARE(rule.press(10'000, first, false), TitleBarPressRule::Outcome::Drag);
        const auto second = rule.press(10'000 + afterMs, first + moved, platformDouble);
        QCOMPARE(second == TitleBarPressRule::Outcome::ToggleMaximize, toggles);
    }

    void restoringDragKeepsThePointOverTheWindow_data() {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("topLeft");
        // Maximised over 0,0 1920x1040; restored to 1280x880.
        QTest::newRow("middle") << QPoint(960, 20) << QPoint(320, 0);
        QTest::newRow("left quarter") << QPoint(480, 12) << QPoint(160, 0);
        QTest::newRow("right edge") << QPoint(1919, 30) << QPoint(640, 0);
    }
    void restoringDragKeepsThePointOverTheWindow() {
        QFETCH(QPoint, press);
        QFETCH(QPoint, topLeft);
        const QRect maximized(0, 0, 1920, 1040);
        const QPoint at = restoredTopLeft(maximized, QSize(1280, 880), press);
        QCOMPARE(at, topLeft);
        QVERIFY(QRect(at, QSize(1280, 880)).contains(press));
        // On a second screen to the right the same holds.
        const QPoint offset(1920, 0);
        // Moving the screen and the press by 1920 px moves the result by the same amount.
        QCOMPARE(restoredTopLeft(maximized.translated(offset), QSize(1280, 880), press + offset),
                 topLeft + offset);
    }

    void doubleClickIsForgotten() {
        TitleBarPressRule rule;
        rule.press(0, QPoint(10, 10), false);
        // A toggle clears the remembered press, so the third press, 100 ms later at the same spot,
        // is a Drag.
        QCOMPARE(rule.press(200, QPoint(10, 10), false),
                 TitleBarPressRule::Outcome::ToggleMaximize);
        // A third press right after is the start of something new, not another double click.
        QCOMPARE(rule.press(300, QPoint(10, 10), false), TitleBarPressRule::Outcome::Drag);
    }
};

QTEST_GUILESS_MAIN(TestTitleBarPress)
#include "tst_title_bar_press.moc"
