/*
 * Checks that AppActivity calls every subscriber, in the order it subscribed, each time the app
 * turns active or inactive. It also checks that focus changes while the window is hidden call
 * nobody until the window is shown, and that an unsubscribed handler is not called again.
 */
#include "window/app_activity.h"

#include <QTest>

using namespace hc;

class TestAppActivity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchingAwayAndBack() {
        AppActivity activity;
        QList<std::pair<int, bool>> calls;
        activity.onAppActivityChange([&](bool active) { calls.append({1, active}); });
        activity.onAppActivityChange([&](bool active) { calls.append({2, active}); });
        // A new AppActivity starts active, so the first setFocused(false) is already a change.
        QVERIFY(activity.isAppActive());
        activity.setFocused(false);
        activity.setFocused(true);
        // Both handlers hear each change before either hears the next one.
        const QList<std::pair<int, bool>> expected{{1, false}, {2, false}, {1, true}, {2, true}};
        QCOMPARE(calls, expected);
    }

    void focusWhileHiddenCallsNobody() {
        AppActivity activity;
        QList<bool> calls;
        activity.setVisible(false);
        activity.onAppActivityChange([&](bool active) { calls.append(active); });
        activity.setFocused(false);
        activity.setFocused(true);
        QVERIFY(calls.isEmpty());
        // Focus ended true while hidden, so showing the window reports a single change to active.
        activity.setVisible(true);
        QCOMPARE(calls, QList<bool>{true});
    }

    void unsubscribed() {
        AppActivity activity;
        int calls = 0;
        const int handle = activity.onAppActivityChange([&](bool) { ++calls; });
        activity.setFocused(false);
        activity.unsubscribe(handle);
        activity.setFocused(true);
        // Only the change before unsubscribe reached the handler.
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(TestAppActivity)
#include "tst_app_activity.moc"
