/*
 * Tests the priceMultiplier text and slider helpers and PriceMultiplierStore, which holds the
 * multiplier and writes it with a delayed PUT. The Fixture builds its own store with a chosen
 * delay: 10 ms lets the timer fire inside a test, while kNeverMs makes flush the only way a save
 * is sent. The tests show that several changes collapse into one PUT of the last value, that a
 * sign-in change drops a waiting value, that a load waits for a save under way, and that an
 * unreadable reading gives 1.0.
 */
#include "core/auth/auth_store.h"
#include "settings/address_fixtures.h"
#include "settings/price_multiplier.h"
#include "settings/price_multiplier_store.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace hc;
using namespace Qt::Literals::StringLiterals;
using hc::test::FakeTransport;

namespace {

const QString kPath = QStringLiteral("/auth/price-multiplier");
constexpr int kNeverMs = 3600000; // a delay no test waits out

double sentValue(const HttpRequest& request) {
    return QJsonDocument::fromJson(request.body.value_or(QByteArray()))
        .object()
        .value(u"price_multiplier")
        .toDouble();
}

// Every PUT value in send order, so one comparison checks both how many saves were sent and what
// each carried.
QList<double> savedValues(FakeTransport& transport) {
    QList<double> values;
    for (const HttpRequest& request : transport.sent()) {
        if (request.method == "PUT" && FakeTransport::pathOf(request.url) == kPath)
            values.append(sentValue(request));
    }
    return values;
}

// The store is built here rather than taken from the app, so each test picks its own save delay.
struct Fixture {
    test::TestContext ctx;
    PriceMultiplierStore store;

    // Scripts answer in order, so a test that needs another answer gives its own.
    explicit Fixture(int delayMs, bool answerSaves = true)
        : store(ctx.app().authService(), ctx.app().auth(), delayMs) {
        test::signIn(ctx);
        // Passing false lets loadWaitsForASaveUnderWay script a gated PUT as the first answer,
        // since replies are consumed in order.
        if (answerSaves)
            ctx.transport().on("PUT", kPath, FakeTransport::envelope(QJsonObject()));
    }
};

} // namespace

class TestPriceMultiplier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows show 1 as off, one decimal kept, 1.26 rounding to 1.3x, values outside 1 to 10
    // clamped (0.5 reads as off, 12 as 10.0x) and NaN treated as off.
    void texts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("valueText");
        QTest::addColumn<QString>("currentText");
        QTest::newRow("1 is off") << 1.0 << "关闭"
                                  << "当前：关闭（显示真实价格）";
        QTest::newRow("2 keeps one decimal") << 2.0 << "2.0x"
                                             << "当前：2.0倍";
        QTest::newRow("1.5") << 1.5 << "1.5x"
                             << "当前：1.5倍";
        QTest::newRow("top") << 10.0 << "10.0x"
                             << "当前：10.0倍";
        QTest::newRow("a tenth rounds") << 1.26 << "1.3x"
                                        << "当前：1.3倍";
        QTest::newRow("below the range") << 0.5 << "关闭"
                                         << "当前：关闭（显示真实价格）";
        QTest::newRow("above the range") << 12.0 << "10.0x"
                                         << "当前：10.0倍";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "关闭"
                                      << "当前：关闭（显示真实价格）";
    }
    void texts() {
        QFETCH(double, value);
        QTEST(priceMultiplier::valueText(value), "valueText");
        QTEST(priceMultiplier::currentText(value), "currentText");
    }

    // One slider step is a tenth: 1.0 maps to 10, 10.0 to 100 and step 23 back to 2.3; the default
    // save delay is pinned at 350 ms.
    void sliderStepsAreTenths() {
        QCOMPARE(priceMultiplier::toSteps(1.0), 10);
        QCOMPARE(priceMultiplier::toSteps(10.0), 100);
        QCOMPARE(priceMultiplier::fromSteps(23), 2.3);
        QCOMPARE(PriceMultiplierStore::defaultSaveDelayMs, 350);
    }

    // Several changes before the slider rests: one save, of the last value.
    void aDragSavesOnceTheLastValue() {
        // With a 10 ms delay, value shows the last change at once while the save waits; QTRY waits
        // for the single PUT, which carries 2.3.
        Fixture f(10);
        for (const double value : {1.4, 2.0, 2.7, 2.3})
            f.store.change(value);
        QCOMPARE(f.store.value(), 2.3);
        QVERIFY(f.store.hasPendingChange());
        QTRY_COMPARE(savedValues(f.ctx.transport()).size(), 1);
        QCOMPARE(savedValues(f.ctx.transport()), QList<double>{2.3});
        QVERIFY(!f.store.hasPendingChange());
    }

    // Leaving the page does not wait for the delay.
    void flushSavesAtOnce() {
        // kNeverMs means only flush can send the save.
        Fixture f(kNeverMs);
        f.store.change(3.0);
        f.store.flush();
        QVERIFY(!f.store.hasPendingChange());
        QTRY_COMPARE(savedValues(f.ctx.transport()), QList<double>{3.0});
        // A flush with nothing pending sends no second PUT.
        f.store.flush(); // nothing waits any more
        QCOMPARE(savedValues(f.ctx.transport()).size(), 1);
    }

    // runAccountChange drops the waiting 4.0 and resets the value to 1.0, so a later flush has
    // nothing to send.
    void signOutDropsAWaitingChange() {
        Fixture f(kNeverMs);
        f.store.change(4.0);
        f.ctx.app().auth().runAccountChange();
        QVERIFY(!f.store.hasPendingChange());
        QCOMPARE(f.store.value(), 1.0);
        f.store.flush();
        QVERIFY(savedValues(f.ctx.transport()).isEmpty());
    }

    // A reading right after leaving the page comes after the save, so it includes it.
    void loadWaitsForASaveUnderWay() {
        // Saves are left unanswered so the gated reply below is the first PUT answer.
        Fixture f(kNeverMs, false);
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply held = FakeTransport::envelope(QJsonObject());
        held.gate = gate;
        f.ctx.transport().on("PUT", kPath, held);
        f.ctx.transport().on("GET", kPath,
                             FakeTransport::envelope(QJsonObject{{u"price_multiplier"_s, 2.5}}));
        f.store.change(2.5);
        f.store.flush();
        QTRY_COMPARE(f.ctx.transport().count("PUT", kPath), 1);
        double read = 0;
        bool finished = false;
        // QCoro::connect runs the lambda when load finishes without blocking, so the test can look
        // at the requests while the PUT is still held.
        QCoro::connect(f.store.load(), &f.store, [&](double value) {
            read = value;
            finished = true;
        });
        // Gives the load a chance to send its GET; a count of 0 shows it waits for the held save.
        QCoreApplication::processEvents();
        QCOMPARE(f.ctx.transport().count("GET", kPath), 0);
        Q_EMIT gate->fired();
        QTRY_VERIFY(finished);
        QCOMPARE(read, 2.5);
        QCOMPARE(f.store.value(), 2.5);
    }

    // The reading answers 500 after a flushed save of 3.0, and load returns 1.0 rather than the
    // value just saved.
    void unreadableValueIsOff() {
        Fixture f(kNeverMs);
        f.ctx.transport().on("GET", kPath, FakeTransport::json(QJsonObject(), 500));
        f.store.change(3.0);
        f.store.flush();
        QCOMPARE(QCoro::waitFor(f.store.load()), 1.0);
    }
};

QTEST_GUILESS_MAIN(TestPriceMultiplier)
#include "tst_price_multiplier.moc"
