#include "clinic/payment_fixtures.h"
#include "clinic/payment_service.h"

#include <QJsonArray>
#include <QTest>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

using Reply = FakeTransport::Reply;
const QString kCreate = QStringLiteral("/payment/create");
const QString kQr = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");

QJsonObject created(const QJsonValue& amount, const QJsonValue& params) {
    return {{QStringLiteral("payment_no"), QStringLiteral("PAY1")},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("payment_params"), params}};
}

QJsonObject statusData(const QJsonValue& status, const QJsonValue& orderStatus = {}) {
    QJsonObject data{{QStringLiteral("status"), status}};
    if (!orderStatus.isUndefined())
        data.insert(QStringLiteral("prescription_status"), orderStatus);
    return data;
}

} // namespace

class TestPaymentService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createAnswers_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("resume");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("paymentNo");
        QTest::addColumn<double>("amount"); // -1: none
        QTest::addColumn<QString>("payUrl");
        QTest::addColumn<QString>("qr");

        const auto ok = [](const QJsonObject& data) {
            return FakeTransport::envelope(data, 200, QStringLiteral("ok"));
        };
        QTest::newRow("wechat code")
            << ok(created(100.0, QJsonObject{{u"qr_code_image"_s, kQr}})) << true << false << "ok"
            << "PAY1" << 100.0 << "" << kQr;
        QTest::newRow("camel-case code")
            << ok(created(1.5, QJsonObject{{u"qrCodeImage"_s, kQr}})) << true << false << "ok"
            << "PAY1" << 1.5 << "" << kQr;
        QTest::newRow("pay_url first")
            << ok(created(9.0,
                          QJsonObject{{u"pay_url"_s, u"https://a"_s}, {u"url"_s, u"https://c"_s}}))
            << true << false << "ok"
            << "PAY1" << 9.0 << "https://a"
            << "";
        QTest::newRow("payment_url next")
            << ok(created(9.0, QJsonObject{{u"payment_url"_s, u"https://b"_s},
                                           {u"url"_s, u"https://c"_s}}))
            << true << false << "ok"
            << "PAY1" << 9.0 << "https://b"
            << "";
        QTest::newRow("url last") << ok(created(9.0, QJsonObject{{u"url"_s, u"https://c"_s}}))
                                  << true << false << "ok"
                                  << "PAY1" << 9.0 << "https://c"
                                  << "";
        QTest::newRow("plain http is no cashier")
            << ok(created(9.0, QJsonObject{{u"pay_url"_s, u"http://cashier.example.com/p"_s}}))
            << true << false << "ok"
            << "PAY1" << 9.0 << ""
            << "";
        QTest::newRow("no host is no cashier")
            << ok(created(9.0, QJsonObject{{u"pay_url"_s, u"https:///p"_s}})) << true << false
            << "ok"
            << "PAY1" << 9.0 << ""
            << "";
        QTest::newRow("amount as text is no amount")
            << ok(created(QStringLiteral("100.00"), QJsonObject{{u"qr_code_image"_s, kQr}})) << true
            << false << "ok"
            << "PAY1" << -1.0 << "" << kQr;
        QTest::newRow("parameters not an object")
            << ok(created(5.0, QStringLiteral("https://a"))) << true << false << "ok"
            << "PAY1" << 5.0 << ""
            << "";
        QTest::newRow("pending payment to replace")
            << FakeTransport::envelope(QJsonValue(), 40925, QStringLiteral("已有待支付订单"))
            << false << true << "已有待支付订单"
            << "" << -1.0 << ""
            << "";
        QTest::newRow("other refusal")
            << FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("订单已关闭")) << false
            << false << "订单已关闭"
            << "" << -1.0 << ""
            << "";
        QTest::newRow("no connection")
            << FakeTransport::failure() << false << false << "创建支付订单失败: 网络请求失败"
            << "" << -1.0 << ""
            << "";
    }
    void createAnswers() {
        QFETCH(Reply, reply);
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().on("POST", kCreate, reply);
        const PaymentCreateResult result =
            settled(ctx.app().paymentService().createPCPayment(9001, PaymentMethod::Wechat, false));
        QTEST(result.success, "success");
        QTEST(result.resumeRequired, "resume");
        QTEST(result.message, "message");
        QTEST(result.paymentNo.value_or(QString()), "paymentNo");
        QTEST(result.amount.value_or(-1.0), "amount");
        QTEST(result.payUrl.value_or(QString()), "payUrl");
        QTEST(result.qrCodeImage.value_or(QString()), "qr");
    }

    void createRequests_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("wire");
        QTest::addColumn<QJsonValue>("scene");
        QTest::addColumn<QJsonValue>("replaceFlag");
        QTest::newRow("wechat") << int(PaymentMethod::Wechat) << false << "wechat"
                                << QJsonValue(u"native"_s) << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("alipay replacing") << int(PaymentMethod::Alipay) << true << "alipay_pc"
                                          << QJsonValue(QJsonValue::Undefined) << QJsonValue(true);
    }
    void createRequests() {
        QFETCH(int, method);
        QFETCH(bool, replace);
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().on("POST", kCreate, FakeTransport::envelope(QJsonObject()));
        settled(ctx.app().paymentService().createPCPayment(QStringLiteral("9001"),
                                                           PaymentMethod(method), replace));
        const QJsonObject body = sentBody(ctx.transport(), "POST", kCreate);
        QCOMPARE(body.value(u"prescription_id"), QJsonValue(9001));
        QTEST(body.value(u"payment_method").toString(), "wire");
        QTEST(body.value(u"payment_scene"), "scene");
        QTEST(body.value(u"replace_pending_payment"), "replaceFlag");
    }

    void unsafeIdsAreRefusedWithoutACall_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<bool>("sent");
        QTest::newRow("largest exact") << QJsonValue(9007199254740991.0) << true;
        QTest::newRow("digits") << QJsonValue(u"42"_s) << true;
        QTest::newRow("beyond exact") << QJsonValue(9007199254740992.0) << false;
        QTest::newRow("zero") << QJsonValue(0) << false;
        QTest::newRow("negative") << QJsonValue(-3) << false;
        QTest::newRow("fraction") << QJsonValue(12.5) << false;
        QTest::newRow("text") << QJsonValue(u"RX01"_s) << false;
        QTest::newRow("absent") << QJsonValue() << false;
    }
    void unsafeIdsAreRefusedWithoutACall() {
        QFETCH(QJsonValue, id);
        QFETCH(bool, sent);
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().on("POST", kCreate, FakeTransport::envelope(QJsonObject()));
        const PaymentCreateResult result =
            settled(ctx.app().paymentService().createPCPayment(id, PaymentMethod::Wechat, false));
        QCOMPARE(ctx.transport().count("POST", kCreate), sent ? 1 : 0);
        if (!sent) {
            QVERIFY(!result.success);
            QCOMPARE(result.message, u"处方编号无效，请刷新订单后重试"_s);
        }
    }

    void statusAnswers_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("status"); // 0: none
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<bool>("unconfirmed");
        QTest::addColumn<int>("orderStatus"); // 0: none
        QTest::addColumn<QString>("message");

        const QString unconfirmed = unconfirmedPaymentText();
        const auto ok = [](const QJsonObject& data) {
            return FakeTransport::envelope(data, 200, QStringLiteral("success"));
        };
        QTest::newRow("pending") << ok(statusData(1, 1)) << 1 << "待支付" << false << false << 1
                                 << "success";
        QTest::newRow("paid") << ok(statusData(2, 2)) << 2 << "已支付" << true << false << 2
                              << "success";
        QTest::newRow("failed") << ok(statusData(3)) << 3 << "支付失败" << false << false << 0
                                << "success";
        QTest::newRow("refunded") << ok(statusData(4, 8)) << 4 << "已退款" << false << false << 8
                                  << "success";
        QTest::newRow("unknown code")
            << ok(statusData(5)) << 0 << "" << false << true << 0 << unconfirmed;
        QTest::newRow("zero") << ok(statusData(0)) << 0 << "" << false << true << 0 << unconfirmed;
        QTest::newRow("paid as text")
            << ok(statusData(QStringLiteral("2"))) << 0 << "" << false << true << 0 << unconfirmed;
        QTest::newRow("fraction") << ok(statusData(2.5)) << 0 << "" << false << true << 0
                                  << unconfirmed;
        QTest::newRow("order status out of range")
            << ok(statusData(1, 10)) << 1 << "待支付" << false << false << 0 << "success";
        QTest::newRow("no data") << ok(QJsonObject()) << 0 << "" << false << true << 0
                                 << unconfirmed;
        QTest::newRow("refused though it says paid")
            << FakeTransport::envelope(statusData(2, 2), 500, QStringLiteral("error")) << 0 << ""
            << false << true << 0 << unconfirmed;
        QTest::newRow("server error") << FakeTransport::json(QJsonObject(), 502) << 0 << "" << false
                                      << true << 0 << unconfirmed;
        QTest::newRow("time ran out")
            << FakeTransport::timeout() << 0 << "" << false << true << 0 << unconfirmed;
        QTest::newRow("no connection")
            << FakeTransport::failure() << 0 << "" << false << true << 0 << unconfirmed;
    }
    void statusAnswers() {
        QFETCH(Reply, reply);
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().on("GET", QStringLiteral("/payment/status/RX1"), reply);
        const PaymentStatusResult result =
            settled(ctx.app().paymentService().queryPaymentStatus(QStringLiteral("RX1")));
        QTEST(result.status.value_or(0), "status");
        QTEST(result.statusText.value_or(QString()), "label");
        QTEST(result.isPaid(), "paid");
        QTEST(result.isUnconfirmed(), "unconfirmed");
        QTEST(result.prescriptionStatus.value_or(0), "orderStatus");
        QTEST(result.message.value_or(QString()), "message");
        QCOMPARE(result.success, !result.isUnconfirmed());
    }

    void requestShapes() {
        TestContext ctx;
        signInPayments(ctx);
        ctx.transport().setFallback(
            [](const HttpRequest&) { return FakeTransport::envelope(statusData(1)); });
        PaymentService& service = ctx.app().paymentService();
        settled(service.queryPaymentStatus(QStringLiteral("RX/2025:01"), true));
        settled(service.syncPaymentStatus(QStringLiteral("RX 7")));
        settled(service.createPointMallPCPayment(77, PaymentMethod::Alipay));
        settled(service.queryPointMallPaymentStatus(77));
        settled(service.syncPointMallPaymentStatus(77));

        const QList<HttpRequest>& sent = ctx.transport().sent();
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QVERIFY(sent[0].url.endsWith(u"/payment/status/RX%2F2025%3A01?order_progress=1"));
        QCOMPARE(sent[1].method, QByteArray("POST"));
        QVERIFY(sent[1].url.endsWith(u"/payment/sync/RX%207"));
        QVERIFY(!sent[1].body);
        QVERIFY(sent[2].url.endsWith(u"/point-mall/orders/77/pay"));
        const QJsonObject mallBody = QJsonDocument::fromJson(*sent[2].body).object();
        QCOMPARE(mallBody.value(u"point_mall_order_id"), QJsonValue(77));
        QCOMPARE(mallBody.value(u"payment_method"), QJsonValue(u"alipay_pc"_s));
        QVERIFY(!mallBody.contains(u"payment_scene"));
        QVERIFY(sent[3].url.endsWith(u"/point-mall/orders/77/payment-status"));
        QCOMPARE(sent[4].method, QByteArray("POST"));
        QVERIFY(sent[4].url.endsWith(u"/point-mall/orders/77/sync-payment"));
    }
};

QTEST_GUILESS_MAIN(TestPaymentService)
#include "tst_payment_service.moc"
