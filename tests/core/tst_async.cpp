#include "core/async.h"

#include <QCoroTimer>
#include <QTest>

using namespace hc;

namespace {

QCoro::Task<int> countedRun(int* runs, std::shared_ptr<Notifier> gate) {
    ++*runs;
    co_await nextEmission(gate.get(), &Notifier::fired);
    co_return *runs * 10;
}

QCoro::Task<QList<int>> twoWaitersThenRelease(SharedTask<int>* shared, int* runs,
                                              std::shared_ptr<Notifier> gate) {
    auto start = [runs, gate] {
        return countedRun(runs, gate);
    };
    auto first = shared->join(start);
    auto second = shared->join(start);
    Q_EMIT gate->fired();
    const int a = co_await std::move(first);
    const int b = co_await std::move(second);
    co_return QList<int>{a, b};
}

QCoro::Task<QString> textRun(std::shared_ptr<Notifier> gate) {
    co_await nextEmission(gate.get(), &Notifier::fired);
    co_return QStringLiteral("待支付");
}

QCoro::Task<QStringList> threeTextWaiters(SharedTask<QString>* shared,
                                          std::shared_ptr<Notifier> gate) {
    auto start = [gate] {
        return textRun(gate);
    };
    auto first = shared->join(start);
    auto second = shared->join(start);
    auto third = shared->join(start);
    Q_EMIT gate->fired();
    const QString a = co_await std::move(first);
    const QString b = co_await std::move(second);
    const QString c = co_await std::move(third);
    co_return QStringList{a, b, c};
}

QCoro::Task<int> sleepy(int ms, int value) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_return value;
}

} // namespace

class TestAsync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sharedTaskRunsOnceForConcurrentCallers() {
        SharedTask<int> shared;
        int runs = 0;
        auto gate = std::make_shared<Notifier>();
        const QList<int> results = QCoro::waitFor(twoWaitersThenRelease(&shared, &runs, gate));
        QCOMPARE(runs, 1);
        QCOMPARE(results, (QList<int>{10, 10}));
        QVERIFY(!shared.inFlight());

        // The next caller after it ended starts a new run.
        const QList<int> again = QCoro::waitFor(twoWaitersThenRelease(&shared, &runs, gate));
        QCOMPARE(runs, 2);
        QCOMPARE(again, (QList<int>{20, 20}));
    }

    void everyWaiterGetsTheWholeValue() {
        SharedTask<QString> shared;
        const QStringList results =
            QCoro::waitFor(threeTextWaiters(&shared, std::make_shared<Notifier>()));
        QCOMPARE(results, QStringList(3, QStringLiteral("待支付")));
    }

    void withTimeout() {
        QCOMPARE(QCoro::waitFor(hc::withTimeout(sleepy(10, 5), 2000)), std::optional<int>(5));
        QCOMPARE(QCoro::waitFor(hc::withTimeout(sleepy(400, 5), 50)), std::nullopt);
        QTest::qWait(450); // let the abandoned task finish
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
