#include "clinic/delegate_payment_flow.h"
#include "clinic/delegate_payment_service.h"
#include "clinic/payment_fixtures.h"
#include "window/app_activity.h"

#include <QSignalSpy>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

using Reply = FakeTransport::Reply;
const QString kCreate = u"/payment/delegate"_s;
const QString kStatus = u"/payment/delegate/tok1"_s;

QJsonObject linkData(const QString& status = u"pending"_s, qint64 validMs = 30 * 60 * 1000,
                     const QString& qr = pngDataAddress()) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(ManualClock().nowMs());
    return {{u"token"_s, u"tok1"_s},
            {u"session_no"_s, u"S-2025/01"_s},
            {u"prescription_no"_s, u"RX9001"_s},
            {u"pay_url"_s, u"https://pay.example.com/p/tok1"_s},
            {u"qr_code"_s, qr},
            {u"expires_at"_s, start.addMSecs(validMs).toUTC().toString(Qt::ISODate)},
            {u"amount"_s, 86.0},
            {u"status"_s, status}};
}

Reply statusReply(const QString& status) {
    return FakeTransport::envelope(QJsonObject{{u"status"_s, status}});
}

// One delegated payment on scripted replies.
struct Delegated {
    TestContext ctx;
    FakeDesktop desktop;
    AppActivity activity;
    DelegatePaymentFlow flow{ctx.app().delegatePaymentService(), desktop, activity, ctx.clock()};
    QSignalSpy done{&flow, &DelegatePaymentFlow::done};

    explicit Delegated(const Reply& created = FakeTransport::envelope(linkData())) {
        signInPayments(ctx);
        ctx.transport().on("POST", kCreate, created);
    }
    FakeTransport& transport() { return ctx.transport(); }
    const DelegatePaymentState& state() const { return flow.state(); }
    int queries() { return ctx.transport().count("GET", kStatus); }
    void open() {
        flow.open(9001);
        QTRY_VERIFY(!state().loading && !state().querying);
    }
};

} // namespace

class TestDelegatePaymentFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening_data() {
        QTest::addColumn<Reply>("created");
        QTest::addColumn<bool>("hasInfo");
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("queries");
        QTest::addColumn<int>("paid"); // -1: not done
        QTest::newRow("pending link")
            << FakeTransport::envelope(linkData()) << true << "" << 1 << -1;
        QTest::newRow("already paid")
            << FakeTransport::envelope(linkData(u"paid"_s)) << true << "" << 0 << 1;
        QTest::newRow("refused") << FakeTransport::envelope(QJsonValue(), 403, u"无权操作"_s)
                                 << false << "无权操作" << 0 << -1;
        QJsonObject httpLink = linkData();
        httpLink.insert(u"pay_url"_s, u"http://pay.example.com"_s);
        QTest::newRow("http link") << FakeTransport::envelope(httpLink) << false
                                   << "患者支付信息不完整，请重新获取" << 0 << -1;
        QTest::newRow("no connection") << FakeTransport::failure() << false
                                       << "获取患者支付信息失败，请检查网络后重试" << 0 << -1;
    }
    void opening() {
        QFETCH(Reply, created);
        QFETCH(bool, hasInfo);
        QFETCH(int, paid);
        Delegated payment(created);
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.open();
        QCOMPARE(payment.state().info.has_value(), hasInfo);
        QTEST(payment.state().noteText, "note");
        QTEST(payment.queries(), "queries");
        QCOMPARE(payment.done.count(), paid < 0 ? 0 : 1);
        if (paid >= 0)
            QCOMPARE(payment.done.first().first().toBool(), true);
        QCOMPARE(payment.flow.statusTimer().isActive(), hasInfo && paid < 0);
    }

    void backgroundStopsQueriesAndReturnQueriesAtOnce() {
        Delegated payment;
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.open();
        QCOMPARE(payment.queries(), 1);
        QCOMPARE(payment.flow.statusTimer().interval(), 5000);
        QVERIFY(payment.flow.statusTimer().isActive());

        payment.activity.setFocused(false);
        QVERIFY(!payment.flow.statusTimer().isActive());
        QCoro::waitFor(payment.flow.query(true)); // nothing while in the background
        QCOMPARE(payment.queries(), 1);

        payment.activity.setFocused(true);
        QTRY_COMPARE(payment.queries(), 2);
        QTRY_VERIFY(payment.flow.statusTimer().isActive());
        fire(payment.flow.statusTimer());
        QTRY_COMPARE(payment.queries(), 3);
    }

    void answersOfQueries_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("again");
        const QString waiting = u"等待患者付款，支付成功后将自动刷新订单"_s;
        const QString unsure = u"暂时无法确认支付结果，正在继续查询，请勿重复付款"_s;
        QTest::newRow("pending") << statusReply(u"pending"_s) << false << waiting << true;
        QTest::newRow("pending, asked by hand")
            << statusReply(u"pending"_s) << true << u"尚未确认付款，正在持续查询，请勿重复付款"_s
            << true;
        QTest::newRow("refunded") << statusReply(u"refunded"_s) << false
                                  << u"订单已退款，无需再次付款"_s << false;
        QTest::newRow("cancelled")
            << statusReply(u"cancelled"_s) << true << u"订单已取消，此链接不能继续付款"_s << false;
        QTest::newRow("expired") << statusReply(u"expired"_s) << false
                                 << u"链接已过期，请关闭后重新发起患者支付"_s << false;
        QTest::newRow("unknown word") << statusReply(u"ok"_s) << true << unsure << true;
        QTest::newRow("no answer") << FakeTransport::failure() << false << unsure << true;
    }
    void answersOfQueries() {
        QFETCH(Reply, reply);
        QFETCH(bool, manual);
        QFETCH(QString, line);
        QFETCH(bool, again);
        Delegated payment;
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.transport().on("GET", kStatus, reply);
        payment.open();
        QCoro::waitFor(payment.flow.query(manual));
        QCOMPARE(payment.flow.statusLine(), line);
        QCOMPARE(payment.flow.statusTimer().isActive(), again);
        QCOMPARE(payment.done.count(), 0);
    }

    void paidFinishesOnce() {
        Delegated payment;
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.transport().on("GET", kStatus,
                               FakeTransport::envelope(QJsonObject{{u"status"_s, u"paid"_s},
                                                                   {u"sync_pending"_s, true}}));
        payment.transport().on("GET", kStatus, statusReply(u"paid"_s));
        payment.open();
        QCoro::waitFor(payment.flow.query(false));
        QCOMPARE(payment.done.count(), 0); // syncing: still pending
        QCoro::waitFor(payment.flow.query(false));
        QCOMPARE(payment.done.count(), 1);
        QCOMPARE(payment.done.first().first().toBool(), true);
        QVERIFY(!payment.flow.statusTimer().isActive() && !payment.flow.clockTimer().isActive());
        QCoro::waitFor(payment.flow.query(true));
        payment.activity.setFocused(false);
        payment.activity.setFocused(true);
        QTest::qWait(20);
        QCOMPARE(payment.queries(), 3);
        QCOMPARE(payment.done.count(), 1);
    }

    void expiryMakesTheLinkUnusable() {
        Delegated payment(FakeTransport::envelope(linkData(u"pending"_s, 60 * 1000)));
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.open();
        QVERIFY(payment.flow.usable());
        QVERIFY(payment.flow.canSave());
        payment.ctx.clock().advanceMs(61 * 1000);
        fire(payment.flow.clockTimer());
        QVERIFY(!payment.flow.usable());
        QCOMPARE(payment.flow.statusLine(), u"链接已到期，正在确认最终支付结果，请勿重复付款"_s);
        QCoro::waitFor(payment.flow.copyLink());
        QVERIFY(payment.desktop.copied.isEmpty());
        // Still followed while the service says pending.
        QVERIFY(payment.flow.statusTimer().isActive());
    }

    void copyAndSave_data() {
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("copyNote");
        QTest::addColumn<int>("saved"); // 1 saved, 0 cancelled, -1 failed
        QTest::addColumn<QString>("saveNote");
        QTest::newRow("both work")
            << true << "支付链接已复制，可发送给患者" << 1 << "二维码已保存，可发送给患者";
        QTest::newRow("copy fails, save cancelled")
            << false << "复制失败，请展开“查看支付链接”手动复制" << 0
            << "已取消保存，可复制链接发送给患者";
        QTest::newRow("save fails") << true << "支付链接已复制，可发送给患者" << -1
                                    << "二维码保存失败，请重试或复制支付链接";
    }
    void copyAndSave() {
        QFETCH(bool, copied);
        QFETCH(int, saved);
        Delegated payment;
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.open();
        if (!copied)
            payment.desktop.copyAnswer = Status::fail(u"busy"_s);
        payment.desktop.saveAnswer =
            saved < 0 ? Result<bool>::fail(u"disk full"_s) : Result<bool>::ok(saved == 1);
        QCoro::waitFor(payment.flow.copyLink());
        QCOMPARE(payment.desktop.copied, QStringList{u"https://pay.example.com/p/tok1"_s});
        QTEST(payment.state().noteText, "copyNote");
        QCoro::waitFor(payment.flow.savePicture());
        QCOMPARE(payment.desktop.saves.size(), 1);
        QCOMPARE(payment.desktop.saves[0].name, u"patient-payment-S-202501.png"_s);
        QCOMPARE(payment.desktop.saves[0].title, u"保存患者支付二维码"_s);
        QVERIFY(payment.desktop.saves[0].bytes.startsWith("\x89PNG"));
        QTEST(payment.state().noteText, "saveNote");
        QVERIFY(!payment.state().saving);
    }

    void noPictureNoSaving() {
        Delegated payment(FakeTransport::envelope(
            linkData(u"pending"_s, 60000, u"data:image/png;base64,AAAA"_s)));
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.open();
        QVERIFY(payment.flow.usable());
        QVERIFY(!payment.flow.canSave());
        QCoro::waitFor(payment.flow.savePicture());
        QVERIFY(payment.desktop.saves.isEmpty());
    }

    void closingIsIgnoredWhileSaving() {
        Delegated payment;
        payment.transport().on("GET", kStatus, statusReply(u"pending"_s));
        payment.open();
        payment.desktop.saveGate = std::make_shared<Notifier>();
        payment.flow.savePicture(); // the save dialog stays open
        QVERIFY(payment.state().saving);
        payment.flow.close();
        QCOMPARE(payment.done.count(), 0);
        Q_EMIT payment.desktop.saveGate->fired();
        QTRY_VERIFY(!payment.state().saving);
        payment.flow.close();
        QCOMPARE(payment.done.count(), 1);
        QCOMPARE(payment.done.first().first().toBool(), false);
        QVERIFY(!payment.flow.statusTimer().isActive() && !payment.flow.clockTimer().isActive());
        payment.activity.setFocused(false);
        payment.activity.setFocused(true);
        QTest::qWait(20);
        QCOMPARE(payment.queries(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDelegatePaymentFlow)
#include "tst_delegate_payment_flow.moc"
