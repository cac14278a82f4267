#include "clinic/foreground_poller.h"
#include "core/async.h"
#include "window/app_activity.h"

#include <QCoroTask>
#include <QTest>

using namespace hc;

namespace {

// Counts runs; each run waits until the test lets it finish.
struct Probe {
    int started = 0;
    int finished = 0;
    Notifier release;
};

QCoro::Task<> probeRun(Probe* probe) {
    ++probe->started;
    co_await nextEmission(&probe->release, &Notifier::fired);
    ++probe->finished;
}

// Lets queued resumptions run.
void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestForegroundPoller : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Becoming able runs at once; the next run waits the interval from the end of the last one,
    // and runs never overlap.
    void runsFromTheEndOfEachRun() {
        AppActivity activity;
        Probe probe;
        ForegroundPoller poller([&probe] { return probeRun(&probe); }, activity, 5000);
        QVERIFY(!poller.timer().isActive());
        poller.update(true, true);
        QVERIFY(poller.timer().isActive());
        QCOMPARE(poller.timer().interval(), 0);

        poller.run();
        QCOMPARE(probe.started, 1);
        QVERIFY(poller.running());
        poller.run(); // a second run while one is under way does nothing
        poller.schedule(0);
        QCOMPARE(probe.started, 1);
        QVERIFY(!poller.timer().isActive());

        Q_EMIT probe.release.fired();
        settle();
        QCOMPARE(probe.finished, 1);
        QVERIFY(!poller.running());
        QVERIFY(poller.timer().isActive());
        QCOMPARE(poller.timer().interval(), 5000);
    }

    void stopsWhenItCannotRefresh_data() {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("an overlay is open") << false << true;
        QTest::newRow("not wanted") << true << false;
    }
    void stopsWhenItCannotRefresh() {
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        AppActivity activity;
        Probe probe;
        ForegroundPoller poller([&probe] { return probeRun(&probe); }, activity);
        poller.update(true, true);
        QVERIFY(poller.timer().isActive());
        poller.update(visible, enabled);
        QVERIFY(!poller.canRefresh());
        QVERIFY(!poller.timer().isActive());
        poller.run();
        QCOMPARE(probe.started, 0);
    }

    // Leaving the window stops it; coming back runs at once.
    void followsTheWindow() {
        AppActivity activity;
        Probe probe;
        ForegroundPoller poller([&probe] { return probeRun(&probe); }, activity);
        poller.update(true, true);
        activity.setFocused(false);
        QVERIFY(!poller.canRefresh());
        QVERIFY(!poller.timer().isActive());
        activity.setFocused(true);
        QVERIFY(poller.timer().isActive());
        QCOMPARE(poller.timer().interval(), 0);
    }

    // A run that ends after the window was left schedules nothing.
    void finishedRunInTheBackgroundWaits() {
        AppActivity activity;
        Probe probe;
        ForegroundPoller poller([&probe] { return probeRun(&probe); }, activity);
        poller.update(true, true);
        poller.run();
        activity.setFocused(false);
        Q_EMIT probe.release.fired();
        settle();
        QCOMPARE(probe.finished, 1);
        QVERIFY(!poller.timer().isActive());
    }

    void disposeEndsEverything() {
        AppActivity activity;
        Probe probe;
        ForegroundPoller poller([&probe] { return probeRun(&probe); }, activity);
        poller.update(true, true);
        poller.dispose();
        QVERIFY(!poller.timer().isActive());
        activity.setFocused(false);
        activity.setFocused(true);
        QVERIFY(!poller.timer().isActive());
        poller.run();
        QCOMPARE(probe.started, 0);
    }
};

QTEST_GUILESS_MAIN(TestForegroundPoller)
#include "tst_foreground_poller.moc"
