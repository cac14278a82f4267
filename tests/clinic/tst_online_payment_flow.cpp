#include "clinic/online_payment_flow.h"
#include "clinic/online_payment_texts.h"
#include "clinic/payment_fixtures.h"
#include "clinic/payment_service.h"
#include "core/feedback.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

using Reply = FakeTransport::Reply;
const QString kCreate = u"/payment/create"_s;
const QString kSync = u"/payment/sync/RX9001"_s;
const QString kByPayment = u"/payment/status/PAY1"_s;
const QString kByOrder = u"/payment/status/RX9001"_s;
const QString kCashier = u"https://cashier.example.com/pay?no=PAY1"_s;

Reply createdReply(const QJsonValue& amount, bool wechat = true) {
    QJsonObject data{{u"payment_no"_s, u"PAY1"_s},
                     {u"payment_params"_s, wechat
                                               ? QJsonObject{{u"qr_code_image"_s, pngDataAddress()}}
                                               : QJsonObject{{u"pay_url"_s, kCashier}}}};
    if (!amount.isUndefined())
        data.insert(u"amount"_s, amount);
    return FakeTransport::envelope(data, 200, u"success"_s);
}

// A created payment as some services answer it: the code or the cashier, but no number.
Reply createdWithoutNumber(bool wechat) {
    QJsonObject data = QJsonDocument::fromJson(createdReply(100.0, wechat).body)
                           .object()
                           .value(u"data"_s)
                           .toObject();
    data.remove(u"payment_no"_s);
    return FakeTransport::envelope(data, 200, u"success"_s);
}

Reply statusReply(int status) {
    return FakeTransport::envelope(QJsonObject{{u"status"_s, status}}, 200, u"success"_s);
}

Reply unconfirmedReply() {
    return FakeTransport::envelope(QJsonValue(), 500, u"支付网关繁忙"_s);
}

Reply gated(Reply reply, const std::shared_ptr<Notifier>& gate) {
    reply.gate = gate;
    return reply;
}

OnlinePaymentRequest requestFor(OnlinePaymentMode mode,
                                PaymentMethod method = PaymentMethod::Wechat,
                                double amount = 100.0) {
    OnlinePaymentRequest request;
    request.mode = mode;
    request.targetId = mode == OnlinePaymentMode::Mall ? QJsonValue(77) : QJsonValue(9001);
    request.prescriptionNo = mode == OnlinePaymentMode::Order ? u"RX9001"_s : QString();
    request.displayNumber = u"9001"_s;
    request.amount = amount;
    request.initialMethod = method;
    return request;
}

// One online payment on scripted replies, with the notices it raised.
struct Payment {
    TestContext ctx;
    FakeDesktop desktop;
    Feedback feedback;
    QObject noticeHost;
    OnlinePaymentFlow flow{ctx.app().paymentService(), desktop, feedback};
    QList<Notice> notices;
    QSignalSpy paid{&flow, &OnlinePaymentFlow::paid};
    QSignalSpy cancelled{&flow, &OnlinePaymentFlow::cancelled};

    explicit Payment(OnlinePaymentRequest request) {
        signInPayments(ctx);
        feedback.attachHost(&noticeHost);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        flow.open(std::move(request));
    }
    FakeTransport& transport() { return ctx.transport(); }
    const OnlinePaymentState& state() const { return flow.state(); }
    // Creates the payment the request asks for with an answer that matches it.
    void start(bool wechat = true) {
        transport().on("POST",
                       flow.request().mode == OnlinePaymentMode::Mall
                           ? u"/point-mall/orders/77/pay"_s
                           : kCreate,
                       createdReply(flow.request().amount, wechat));
        QCoro::waitFor(flow.pressMain());
    }
    QString lastNotice() const { return notices.isEmpty() ? QString() : notices.last().text; }
};

} // namespace

class TestOnlinePaymentFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createdPayments_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("wechat");
        QTest::addColumn<double>("expected");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("openFailure");
        QTest::addColumn<QString>("error"); // empty: started

        const int rx = int(OnlinePaymentMode::Prescription);
        const int order = int(OnlinePaymentMode::Order);
        const int mall = int(OnlinePaymentMode::Mall);
        const QString mismatch = u"支付金额校验失败，请刷新订单后重试"_s;
        QTest::newRow("same cents") << rx << true << 100.004 << createdReply(100.0) << ""
                                    << "";
        QTest::newRow("created rounds to the order")
            << order << true << 100.0 << createdReply(100.004) << ""
            << "";
        QTest::newRow("a cent short")
            << rx << true << 100.0 << createdReply(99.99) << "" << mismatch;
        QTest::newRow("amount missing")
            << order << true << 100.0 << createdReply(QJsonValue::Undefined) << "" << mismatch;
        QTest::newRow("mall is never compared")
            << mall << true << 100.0 << createdReply(99.99) << ""
            << "";
        QTest::newRow("no code, new prescription")
            << rx << true << 100.0 << createdReply(100.0, false) << ""
            << "获取微信支付二维码失败";
        QTest::newRow("no code, order")
            << order << true << 100.0 << createdReply(100.0, false) << ""
            << "没有获取到微信支付二维码，请稍后重试";
        QTest::newRow("no cashier, new prescription")
            << rx << false << 100.0 << createdReply(100.0, true) << ""
            << "获取支付链接失败";
        QTest::newRow("no cashier, mall")
            << mall << false << 100.0 << createdReply(100.0, true) << ""
            << "没有获取到支付宝收银台链接，请稍后重试";
        QTest::newRow("browser missing, new prescription")
            << rx << false << 100.0 << createdReply(100.0, false) << "没有浏览器"
            << "无法打开浏览器: 没有浏览器";
        QTest::newRow("browser missing, order")
            << order << false << 100.0 << createdReply(100.0, false) << "没有浏览器"
            << "打开支付宝收银台失败：没有浏览器";
        QTest::newRow("refused") << order << true << 100.0
                                 << FakeTransport::envelope(QJsonValue(), 500, u"订单已关闭"_s)
                                 << ""
                                 << "订单已关闭";
        QTest::newRow("refused without words")
            << order << true << 100.0 << FakeTransport::envelope(QJsonValue(), 500, u""_s) << ""
            << "创建支付订单失败";
        // No watch could follow it and "我已支付" could not ask: never shown.
        QTest::newRow("no number, new prescription, wechat")
            << rx << true << 100.0 << createdWithoutNumber(true) << ""
            << "创建支付订单失败";
        QTest::newRow("no number, new prescription, alipay")
            << rx << false << 100.0 << createdWithoutNumber(false) << ""
            << "创建支付订单失败";
        QTest::newRow("no number, order: watched by its own number")
            << order << true << 100.0 << createdWithoutNumber(true) << ""
            << "";
        QTest::newRow("no connection") << order << true << 100.0 << FakeTransport::failure() << ""
                                       << "创建支付订单失败: 网络请求失败";
        QTest::newRow("no connection, mall")
            << mall << false << 100.0 << FakeTransport::failure() << ""
            << "创建支付订单失败: 网络请求失败";
        QTest::newRow("time ran out") << rx << true << 100.0 << FakeTransport::timeout() << ""
                                      << "创建支付订单失败: 请求超时，请稍后重试";
    }
    void createdPayments() {
        QFETCH(int, mode);
        QFETCH(bool, wechat);
        QFETCH(double, expected);
        QFETCH(Reply, reply);
        QFETCH(QString, openFailure);
        QFETCH(QString, error);
        Payment payment(requestFor(OnlinePaymentMode(mode),
                                   wechat ? PaymentMethod::Wechat : PaymentMethod::Alipay,
                                   expected));
        if (!openFailure.isEmpty())
            payment.desktop.openAnswer = Status::fail(openFailure);
        payment.transport().setFallback([reply](const HttpRequest&) { return reply; });
        QCoro::waitFor(payment.flow.pressMain());

        const OnlinePaymentState& state = payment.state();
        QCOMPARE(state.errorText, error);
        QCOMPARE(state.started, error.isEmpty());
        QVERIFY(!state.busy);
        // Nothing of a refused payment is shown.
        QCOMPARE(!state.qrImage.isEmpty(), error.isEmpty() && wechat);
        QCOMPARE(!state.payUrl.isEmpty(), error.isEmpty() && !wechat);
        QCOMPARE(payment.flow.watchTimer().isActive(), error.isEmpty());
        if (!wechat)
            QCOMPARE(payment.desktop.opened.isEmpty(), openFailure.isEmpty() && !error.isEmpty());
        QCOMPARE(payment.paid.count(), 0);
    }

    void pendingPaymentMustBeReplaced() {
        Payment payment(requestFor(OnlinePaymentMode::Order));
        payment.transport().on(
            "POST", kCreate, FakeTransport::envelope(QJsonValue(), 40925, u"已有待支付的支付单"_s));
        payment.transport().on("POST", kCreate,
                               FakeTransport::envelope(QJsonValue(), 500, u"网关忙"_s));
        payment.transport().on("POST", kCreate, createdReply(100.0));
        QCoro::waitFor(payment.flow.pressMain());
        QVERIFY(payment.state().resumeRequired);
        QCOMPARE(payment.state().errorText, u"已有待支付的支付单"_s);
        QCOMPARE(onlinePaymentTexts::mainButton(payment.state()), u"核对并重新生成收银台"_s);
        QVERIFY(
            !sentBody(payment.transport(), "POST", kCreate).contains(u"replace_pending_payment"));

        // Another failure keeps the resume until a payment is created.
        QCoro::waitFor(payment.flow.pressMain());
        QVERIFY(payment.state().resumeRequired);
        QCOMPARE(sentBody(payment.transport(), "POST", kCreate).value(u"replace_pending_payment"),
                 QJsonValue(true));
        QCoro::waitFor(payment.flow.pressMain());
        QVERIFY(payment.state().started);
        QVERIFY(!payment.state().resumeRequired);
        QCOMPARE(sentBody(payment.transport(), "POST", kCreate).value(u"replace_pending_payment"),
                 QJsonValue(true));
        QCOMPARE(onlinePaymentTexts::mainButton(payment.state()), u"我已支付"_s);
    }

    void watchAsksByTheModesNumber_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("new prescription: payment number")
            << int(OnlinePaymentMode::Prescription) << kByPayment;
        QTest::newRow("order: prescription number") << int(OnlinePaymentMode::Order) << kByOrder;
        QTest::newRow("mall: order id")
            << int(OnlinePaymentMode::Mall) << u"/point-mall/orders/77/payment-status"_s;
    }
    void watchAsksByTheModesNumber() {
        QFETCH(int, mode);
        QFETCH(QString, path);
        Payment payment(requestFor(OnlinePaymentMode(mode)));
        payment.start();
        QCOMPARE(payment.flow.watchTimer().interval(), 3000);
        QVERIFY(payment.flow.watchTimer().isSingleShot());
        payment.transport().on("GET", path, statusReply(1));
        payment.transport().on("GET", path, statusReply(2));
        fire(payment.flow.watchTimer());
        QTRY_VERIFY(payment.flow.watchTimer().isActive()); // the next tick, from this one's end
        QCOMPARE(payment.paid.count(), 0);
        fire(payment.flow.watchTimer());
        QTRY_COMPARE(payment.paid.count(), 1);
        QCOMPARE(payment.transport().count("GET", path), 2);
        QVERIFY(!payment.flow.watchTimer().isActive());
    }

    void ticksNeverOverlapAndQueriesJoin() {
        Payment payment(requestFor(OnlinePaymentMode::Prescription));
        payment.start();
        auto gate = std::make_shared<Notifier>();
        payment.transport().on("GET", kByPayment, gated(statusReply(1), gate));
        payment.transport().on("GET", kByPayment, statusReply(1));
        fire(payment.flow.watchTimer());
        QTRY_COMPARE(payment.transport().count("GET", kByPayment), 1);
        // While the tick waits nothing is scheduled, and "我已支付" joins its query.
        QVERIFY(!payment.flow.watchTimer().isActive());
        payment.flow.confirmPaid(); // runs on by itself
        QVERIFY(payment.state().busy);
        QCOMPARE(payment.transport().count("GET", kByPayment), 1);
        Q_EMIT gate->fired();
        QTRY_VERIFY(!payment.state().busy);
        QTRY_VERIFY(payment.flow.watchTimer().isActive());
        QCOMPARE(payment.transport().count("GET", kByPayment), 1);
        QCOMPARE(payment.lastNotice(), u"支付状态：待支付"_s);
        fire(payment.flow.watchTimer());
        QTRY_COMPARE(payment.transport().count("GET", kByPayment), 2);
    }

    void tickSkipsItsQueryWhileTheDoctorChecks() {
        Payment payment(requestFor(OnlinePaymentMode::Order));
        payment.start();
        auto gate = std::make_shared<Notifier>();
        payment.transport().on("POST", kSync, gated(statusReply(1), gate));
        payment.transport().on("GET", kByOrder, statusReply(1));
        payment.flow.confirmPaid(); // runs on by itself
        QTRY_COMPARE(payment.transport().count("POST", kSync), 1);
        fire(payment.flow.watchTimer());
        QTRY_VERIFY(payment.flow.watchTimer().isActive()); // rescheduled without a query
        QCOMPARE(payment.transport().count("GET", kByOrder), 0);
        Q_EMIT gate->fired();
        QTRY_VERIFY(!payment.state().busy);
        QCOMPARE(payment.transport().count("GET", kByOrder), 1);
    }

    void confirmPaidOnANewPrescription_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        QTest::newRow("paid") << statusReply(2) << 1 << -1 << ""
                              << "";
        QTest::newRow("pending") << statusReply(1) << 0 << int(NoticeKind::Info)
                                 << "支付状态：待支付"
                                 << "";
        QTest::newRow("failed") << statusReply(3) << 0 << int(NoticeKind::Info)
                                << "支付状态：支付失败"
                                << "";
        QTest::newRow("unconfirmed") << unconfirmedReply() << 0 << int(NoticeKind::Warning)
                                     << unconfirmedPaymentText() << "";
        QTest::newRow("no connection") << FakeTransport::failure() << 0 << -1 << ""
                                       << "查询支付状态失败";
    }
    void confirmPaidOnANewPrescription() {
        QFETCH(Reply, reply);
        QFETCH(int, kind);
        QFETCH(QString, notice);
        Payment payment(requestFor(OnlinePaymentMode::Prescription));
        payment.start();
        payment.transport().on("GET", kByPayment, reply);
        QCoro::waitFor(payment.flow.confirmPaid());
        QTEST(int(payment.paid.count()), "paid");
        QCOMPARE(payment.lastNotice(), notice);
        if (kind >= 0)
            QCOMPARE(int(payment.notices.last().kind), kind);
        QTEST(payment.state().errorText, "error");
        QVERIFY(!payment.state().busy);
        QCOMPARE(payment.transport().count("POST", kSync), 0);
    }

    void confirmPaidOnAnOrder_data() {
        QTest::addColumn<Reply>("sync");
        QTest::addColumn<Reply>("status");
        QTest::addColumn<int>("queries");
        QTest::addColumn<int>("paid");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the provider says paid") << statusReply(2) << statusReply(1) << 0 << 1 << "";
        QTest::newRow("the status says paid")
            << unconfirmedReply() << statusReply(2) << 1 << 1 << "";
        QTest::newRow("both pending") << statusReply(1) << statusReply(1) << 1 << 0
                                      << "暂未查询到支付成功，请确认付款后再刷新";
        QTest::newRow("status unconfirmed")
            << statusReply(1) << unconfirmedReply() << 1 << 0 << unconfirmedPaymentText();
    }
    void confirmPaidOnAnOrder() {
        QFETCH(Reply, sync);
        QFETCH(Reply, status);
        QFETCH(QString, notice);
        Payment payment(requestFor(OnlinePaymentMode::Order));
        payment.start();
        payment.transport().on("POST", kSync, sync);
        payment.transport().on("GET", kByOrder, status);
        QCoro::waitFor(payment.flow.confirmPaid());
        QTEST(int(payment.paid.count()), "paid");
        QTEST(payment.transport().count("GET", kByOrder), "queries");
        QCOMPARE(payment.lastNotice(), notice);
        if (!notice.isEmpty())
            QCOMPARE(payment.notices.last().kind, NoticeKind::Warning);
    }

    void switchingNeedsTwoConfirmedUnpaidAnswers_data() {
        QTest::addColumn<Reply>("sync");
        QTest::addColumn<Reply>("status");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<int>("paid");
        QTest::newRow("both unpaid") << statusReply(1) << statusReply(1) << true << 0;
        QTest::newRow("status unconfirmed") << statusReply(1) << unconfirmedReply() << false << 0;
        QTest::newRow("sync unconfirmed") << unconfirmedReply() << statusReply(1) << false << 0;
        QTest::newRow("paid after all") << statusReply(1) << statusReply(2) << false << 1;
    }
    void switchingNeedsTwoConfirmedUnpaidAnswers() {
        QFETCH(Reply, sync);
        QFETCH(Reply, status);
        QFETCH(bool, switched);
        Payment payment(requestFor(OnlinePaymentMode::Order));
        payment.transport().on("POST", kCreate, createdReply(100.0));
        payment.transport().on("POST", kCreate, createdReply(100.0, false));
        QCoro::waitFor(payment.flow.pressMain());
        const QString code = payment.state().qrImage;
        QVERIFY(!code.isEmpty());
        payment.transport().on("POST", kSync, sync);
        payment.transport().on("GET", kByOrder, status);
        QCoro::waitFor(payment.flow.switchMethod());

        QTEST(int(payment.paid.count()), "paid");
        QCOMPARE(payment.transport().count("POST", kCreate), switched ? 2 : 1);
        if (switched) {
            QCOMPARE(payment.state().method, PaymentMethod::Alipay);
            QVERIFY(payment.state().qrImage.isEmpty());
            QCOMPARE(payment.state().payUrl, kCashier);
            const QJsonObject body = sentBody(payment.transport(), "POST", kCreate);
            QCOMPARE(body.value(u"payment_method"), QJsonValue(u"alipay_pc"_s));
            QCOMPARE(body.value(u"replace_pending_payment"), QJsonValue(true));
        } else if (payment.paid.isEmpty()) {
            QCOMPARE(payment.state().errorText, u"暂时无法确认原支付结果，请稍后再切换支付方式"_s);
            QCOMPARE(payment.state().method, PaymentMethod::Wechat);
            QCOMPARE(payment.state().qrImage, code);
            QVERIFY(payment.state().started && !payment.state().busy);
        }
    }

    void laterAndLateAnswers() {
        // Leaving a new prescription's payment while it is created drops the answer.
        Payment payment(requestFor(OnlinePaymentMode::Prescription));
        auto gate = std::make_shared<Notifier>();
        payment.transport().on("POST", kCreate, gated(createdReply(100.0), gate));
        payment.flow.pressMain(); // runs on by itself
        QVERIFY(payment.state().busy);
        payment.flow.later();
        QCOMPARE(payment.cancelled.count(), 1);
        payment.flow.close();
        Q_EMIT gate->fired();
        QTest::qWait(50); // the dropped answer arrives
        QVERIFY(!payment.state().started);
        QVERIFY(!payment.flow.watchTimer().isActive());

        // Elsewhere "稍后支付" waits for the doctor's own check.
        Payment order(requestFor(OnlinePaymentMode::Order));
        auto orderGate = std::make_shared<Notifier>();
        order.transport().on("POST", kCreate, gated(createdReply(100.0), orderGate));
        order.flow.pressMain(); // runs on by itself
        order.flow.later();
        QCOMPARE(order.cancelled.count(), 0);
        Q_EMIT orderGate->fired();
        QTRY_VERIFY(order.state().started);
        order.flow.later();
        QCOMPARE(order.cancelled.count(), 1);
        QVERIFY(!order.flow.watchTimer().isActive());
    }

    void numberRow_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("prescriptionNo");
        QTest::addColumn<QString>("displayNumber");
        QTest::addColumn<QString>("row"); // empty: no row
        const int order = int(OnlinePaymentMode::Order);
        QTest::newRow("order") << order << "RX9001"
                               << ""
                               << "处方号 RX9001";
        QTest::newRow("order, shown as given") << order << "RX9001"
                                               << "9001"
                                               << "处方号 9001";
        QTest::newRow("order without its number") << order << ""
                                                  << ""
                                                  << "";
        QTest::newRow("mall") << int(OnlinePaymentMode::Mall) << ""
                              << "MO1"
                              << "商城订单 MO1";
        QTest::newRow("new prescription") << int(OnlinePaymentMode::Prescription) << "RX9001"
                                          << "9001"
                                          << "";
    }
    void numberRow() {
        QFETCH(int, mode);
        OnlinePaymentRequest request = requestFor(OnlinePaymentMode(mode));
        QFETCH(QString, prescriptionNo);
        QFETCH(QString, displayNumber);
        request.prescriptionNo = prescriptionNo;
        request.displayNumber = displayNumber;
        const auto row = onlinePaymentTexts::numberRow(request);
        QTEST(row ? row->first + u' ' + row->second : QString(), "row");
    }

    void choosingAMethod() {
        Payment rx(requestFor(OnlinePaymentMode::Prescription, PaymentMethod::Alipay));
        QCOMPARE(rx.state().method, PaymentMethod::Alipay);
        rx.flow.chooseMethod(PaymentMethod::Wechat);
        QCOMPARE(rx.state().method, PaymentMethod::Alipay);

        Payment mall(requestFor(OnlinePaymentMode::Mall));
        mall.flow.chooseMethod(PaymentMethod::Alipay);
        QCOMPARE(mall.state().method, PaymentMethod::Alipay);
        mall.start(false);
        QCOMPARE(mall.desktop.opened, QStringList{kCashier});
        mall.flow.chooseMethod(PaymentMethod::Wechat);
        QCOMPARE(mall.state().method, PaymentMethod::Alipay);
        QCoro::waitFor(mall.flow.reopenCashier());
        QCOMPARE(mall.desktop.opened.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestOnlinePaymentFlow)
#include "tst_online_payment_flow.moc"
