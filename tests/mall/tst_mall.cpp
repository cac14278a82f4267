#include "app/app_context.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "mall/mall_catalogue.h"
#include "mall/mall_checkout.h"
#include "mall/mall_records.h"
#include "mall/point_mall_service.h"
#include "settings/address_store.h"
#include "support/test_context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace hc;
using namespace hc::test;

namespace {

QJsonObject product(qint64 id, const QString& name) {
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

// Ordering with scripted answers from the doctor.
class ScriptedPrompts : public MallCheckoutPrompts {
public:
    std::optional<MallRecipient> recipient;
    bool paidAnswer = false;
    int recipientAsked = 0;
    QList<OnlinePaymentRequest> payments;

    QCoro::Task<std::optional<MallRecipient>> askRecipient() override {
        ++recipientAsked;
        co_return recipient;
    }
    QCoro::Task<bool> pay(OnlinePaymentRequest request) override {
        payments.append(request);
        co_return paidAnswer;
    }
};

struct Checkout {
    TestContext ctx;
    PointMallService service{ctx.app().service()};
    Feedback feedback;
    QObject host;
    ScriptedPrompts prompts;
    MallCheckout checkout{service, ctx.app().addressStore(), feedback, prompts};
    QList<Notice> notices;

    Checkout() {
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        feedback.attachHost(&host);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
    }
    void defaultAddress(bool present) {
        ctx.transport().on("GET", QStringLiteral("/user/addresses/default"),
                           present
                               ? FakeTransport::envelope(QJsonObject{
                                     {QStringLiteral("id"), 31},
                                     {QStringLiteral("recipient_name"), QStringLiteral("李医生")},
                                     {QStringLiteral("is_default"), true}})
                               : FakeTransport::envelope(QJsonValue(), 404, QStringLiteral("无")));
    }
    void answered(const QJsonObject& data) {
        ctx.transport().on("POST", QStringLiteral("/point-mall/orders"),
                           FakeTransport::envelope(data));
    }
    MallCheckoutOutcome order(MallPaymentMode mode, int quantity = 2) {
        MallProduct item;
        item.id = 7;
        return QCoro::waitFor(checkout.order(item, mode, quantity));
    }
    QJsonObject sentOrder() {
        const HttpRequest* sent =
            ctx.transport().last("POST", QStringLiteral("/point-mall/orders"));
        return sent && sent->body ? QJsonDocument::fromJson(*sent->body).object() : QJsonObject();
    }
};

} // namespace

class TstMall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepperFollowsStock_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<bool>("canIncrease");
        QTest::addColumn<bool>("canDecrease");
        QTest::newRow("stock 3, at 1") << 1 << qint64(3) << true << false;
        QTest::newRow("stock 3, at 2") << 2 << qint64(3) << true << true;
        QTest::newRow("stock 3 stops at 3") << 3 << qint64(3) << false << true;
        QTest::newRow("stock 0 never stops") << 500 << qint64(0) << true << true;
        QTest::newRow("stock -1 never stops") << 500 << qint64(-1) << true << true;
    }
    void stepperFollowsStock() {
        QFETCH(int, quantity);
        QFETCH(qint64, stock);
        QFETCH(bool, canIncrease);
        QFETCH(bool, canDecrease);
        QCOMPARE(canIncreaseQuantity(quantity, stock), canIncrease);
        QCOMPARE(canDecreaseQuantity(quantity), canDecrease);
    }

    // 3 × 1600 points cannot be chosen with 3860 at hand; unknown points do not bound.
    void pointsBoundTheStepper_data() {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<qint64>("available");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("oneMore");
        QTest::newRow("second piece covered") << 1 << qint64(3860) << true << true;
        QTest::newRow("third piece not covered") << 2 << qint64(3860) << true << false;
        QTest::newRow("exactly covered") << 1 << qint64(3200) << true << true;
        QTest::newRow("points unknown") << 5 << qint64(0) << false << true;
    }
    void pointsBoundTheStepper() {
        QFETCH(int, quantity);
        QFETCH(qint64, available);
        QFETCH(bool, known);
        QFETCH(bool, oneMore);
        QCOMPARE(
            pointsCoverOneMore(quantity, 1600, known ? std::optional(available) : std::nullopt),
            oneMore);
    }

    void readsProducts_data() {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("modes");
        QTest::addColumn<QString>("total"); // of three pieces in the first mode
        const QString host = QStringLiteral("https://api.example.com");
        QTest::newRow("path from the host, both modes")
            << QJsonObject{{QStringLiteral("image_url"), QStringLiteral("/static/a.png")},
                           {QStringLiteral("points_price"), QStringLiteral("120")}}
            << host + QStringLiteral("/static/a.png") << QStringLiteral("points,cash")
            << QStringLiteral("合计 360 积分");
        QTest::newRow("proxy before a bare name, cash only")
            << QJsonObject{{QStringLiteral("image_url"), QStringLiteral("a.png")},
                           {QStringLiteral("proxy_image_url"), QStringLiteral("/proxy/a.png")},
                           {QStringLiteral("payment_modes"), QStringLiteral("cash")},
                           {QStringLiteral("price"), 19.9}}
            << host + QStringLiteral("/proxy/a.png") << QStringLiteral("cash")
            << QStringLiteral("合计 ¥59.70");
        QTest::newRow("absolute address unchanged")
            << QJsonObject{{QStringLiteral("image_url"),
                            QStringLiteral("https://cdn.example.com/b.png")},
                           {QStringLiteral("proxy_image_url"), QStringLiteral("/proxy/b.png")},
                           {QStringLiteral("payment_modes"), QStringLiteral("points")}}
            << QStringLiteral("https://cdn.example.com/b.png") << QStringLiteral("points")
            << QStringLiteral("合计 0 积分");
    }
    void readsProducts() {
        QFETCH(QJsonObject, record);
        QFETCH(QString, image);
        QFETCH(QString, modes);
        QFETCH(QString, total);
        const MallProduct item = MallProduct::fromJson(record);
        QCOMPARE(productImageAddress(item, QStringLiteral("https://api.example.com")), image);
        QCOMPARE(item.paymentModes, modes);
        QCOMPARE(item.offers(MallPaymentMode::Points), modes.contains(u"points"));
        QCOMPARE(item.offers(MallPaymentMode::Cash), modes.contains(u"cash"));
        QCOMPARE(mallTotalText(item, item.firstMode(), 3), total);
    }

    void readsHeaderFigures() {
        const auto summary = [](const QJsonValue& points) {
            return MallSummary::fromJson(
                {{QStringLiteral("point_summary"),
                  QJsonObject{{QStringLiteral("current_points"), points}}}});
        };
        QCOMPARE(summary(QStringLiteral("3860")).currentPoints(), 3860);
        QCOMPARE(summary(QStringLiteral("12分")).currentPoints(), 12);
        QCOMPARE(summary(88.9).currentPoints(), 88);
        QCOMPARE(summary(true).currentPoints(), 0);
        const MallSummary none = MallSummary::fromJson({});
        QCOMPARE(none.currentPoints(), 0);
        QCOMPARE(none.levelName(), QStringLiteral("普通会员"));
        QCOMPARE(none.discountText(), QStringLiteral("无折扣"));
    }

    // Loads overlap; an answer that arrives after a newer load's answer is dropped.
    void olderProductListIsDropped() {
        TestContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        PointMallService service(ctx.app().service());
        MallCatalogue catalogue(service);
        ctx.transport().onJson(
            "GET", QStringLiteral("/point-mall/summary"),
            QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), QJsonObject{}}});
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply older = FakeTransport::envelope(
            QJsonObject{{QStringLiteral("list"), QJsonArray{product(1, QStringLiteral("旧"))}}});
        older.gate = gate;
        ctx.transport().on("GET", QStringLiteral("/point-mall/products"), older);
        ctx.transport().on("GET", QStringLiteral("/point-mall/products"),
                           FakeTransport::envelope(QJsonArray{product(2, QStringLiteral("新"))}));

        QCoro::Task<> first = catalogue.load(QStringLiteral("旧"));
        QTRY_COMPARE(ctx.transport().count("GET", QStringLiteral("/point-mall/products")), 1);
        QCoro::waitFor(catalogue.chooseCategory(4, QString()));
        QCOMPARE(catalogue.products().size(), 1);
        QCOMPARE(catalogue.products().first().name, QStringLiteral("新"));
        const HttpRequest* newer =
            ctx.transport().last("GET", QStringLiteral("/point-mall/products"));
        QVERIFY(newer->url.contains(u"category_id=4"));
        QVERIFY(newer->url.contains(u"page_size=80"));

        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(first));
        QCOMPARE(catalogue.products().first().name, QStringLiteral("新"));
        QVERIFY(!catalogue.loading());
    }

    void failedListIsAnError() {
        TestContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        PointMallService service(ctx.app().service());
        MallCatalogue catalogue(service);
        ctx.transport().on("GET", QStringLiteral("/point-mall/products"),
                           FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("异常")));
        QCoro::waitFor(catalogue.load(QString()));
        QCOMPARE(catalogue.error(), QStringLiteral("积分商城加载失败，请稍后重试"));
        QVERIFY(!catalogue.summary());
        QVERIFY(catalogue.products().isEmpty());
    }

    // The mode an order is placed in holds when the answer does not name one.
    void orderAnswerPicksPaymentOrNotice_data() {
        QTest::addColumn<int>("sent");
        QTest::addColumn<QJsonValue>("answeredMode");
        QTest::addColumn<bool>("paymentOpened");
        QTest::addColumn<QString>("notice");
        const int points = int(MallPaymentMode::Points);
        const int cash = int(MallPaymentMode::Cash);
        QTest::newRow("cash without payment_mode pays")
            << cash << QJsonValue() << true
            << QStringLiteral("商城订单 M88 已创建，可稍后继续支付");
        QTest::newRow("cash answered as cash pays")
            << cash << QJsonValue(QStringLiteral("cash")) << true
            << QStringLiteral("商城订单 M88 已创建，可稍后继续支付");
        QTest::newRow("points without payment_mode")
            << points << QJsonValue() << false << QStringLiteral("兑换成功，订单号 M88");
        // Only the exact names count; anything else keeps the mode the order was placed in.
        QTest::newRow("cash answered CASH pays")
            << cash << QJsonValue(QStringLiteral("CASH")) << true
            << QStringLiteral("商城订单 M88 已创建，可稍后继续支付");
        QTest::newRow("cash answered empty pays")
            << cash << QJsonValue(QString()) << true
            << QStringLiteral("商城订单 M88 已创建，可稍后继续支付");
        QTest::newRow("points answered unknown") << points << QJsonValue(QStringLiteral("gift"))
                                                 << false << QStringLiteral("兑换成功，订单号 M88");
    }
    void orderAnswerPicksPaymentOrNotice() {
        QFETCH(int, sent);
        QFETCH(QJsonValue, answeredMode);
        QFETCH(bool, paymentOpened);
        QFETCH(QString, notice);
        Checkout run;
        run.defaultAddress(true);
        QJsonObject answer{{QStringLiteral("id"), 88},
                           {QStringLiteral("order_no"), QStringLiteral("M88")},
                           {QStringLiteral("total_amount"), QStringLiteral("39.80")}};
        if (!answeredMode.isUndefined())
            answer.insert(QStringLiteral("payment_mode"), answeredMode);
        run.answered(answer);

        const MallCheckoutOutcome outcome = run.order(MallPaymentMode(sent));
        QCOMPARE(run.prompts.payments.size(), paymentOpened ? 1 : 0);
        QCOMPARE(outcome,
                 paymentOpened ? MallCheckoutOutcome::PayLater : MallCheckoutOutcome::Settled);
        if (paymentOpened) {
            const OnlinePaymentRequest& payment = run.prompts.payments.first();
            QCOMPARE(payment.mode, OnlinePaymentMode::Mall);
            QCOMPARE(payment.targetId.toInteger(), 88);
            QCOMPARE(payment.displayNumber, QStringLiteral("M88"));
            QCOMPARE(payment.amount, 39.8);
        }
        QCOMPARE(run.notices.last().text, notice);
        const QJsonObject body = run.sentOrder();
        // A cash order must never spend the doctor's points.
        QCOMPARE(body.value(u"payment_mode").toString(),
                 MallPaymentMode(sent) == MallPaymentMode::Cash ? QStringLiteral("cash")
                                                                : QStringLiteral("points"));
        QCOMPARE(body.value(u"address_id").toInteger(), 31);
        QCOMPARE(body.value(u"quantity").toInt(), 2);
        QCOMPARE(body.value(u"remark").toString(), QString());
        QVERIFY(!body.contains(u"recipient_name"));
        QVERIFY(!run.checkout.busy());
    }

    void withoutAddressTheRecipientIsAsked() {
        Checkout run;
        run.defaultAddress(false);
        run.answered(
            {{QStringLiteral("id"), 9}, {QStringLiteral("order_no"), QStringLiteral("M9")}});
        QCOMPARE(run.order(MallPaymentMode::Points), MallCheckoutOutcome::Stopped);
        QCOMPARE(run.prompts.recipientAsked, 1);
        QCOMPARE(run.ctx.transport().count("POST", QStringLiteral("/point-mall/orders")), 0);

        run.prompts.recipient = MallRecipient{QStringLiteral("王某"), QStringLiteral("13800000000"),
                                              QStringLiteral("杭州市西湖区")};
        QCOMPARE(run.order(MallPaymentMode::Points), MallCheckoutOutcome::Settled);
        const QJsonObject body = run.sentOrder();
        QCOMPARE(body.value(u"recipient_name").toString(), QStringLiteral("王某"));
        QCOMPARE(body.value(u"recipient_phone").toString(), QStringLiteral("13800000000"));
        QCOMPARE(body.value(u"recipient_address").toString(), QStringLiteral("杭州市西湖区"));
        QCOMPARE(body.value(u"payment_mode").toString(), QStringLiteral("points"));
        QVERIFY(!body.contains(u"address_id"));
    }

    void incompleteAnswerCreatesNoPayment() {
        Checkout run;
        run.defaultAddress(true);
        run.answered(
            {{QStringLiteral("id"), 12}, {QStringLiteral("payment_mode"), QStringLiteral("cash")}});
        QCOMPARE(run.order(MallPaymentMode::Cash), MallCheckoutOutcome::Failed);
        QVERIFY(run.prompts.payments.isEmpty());
        QCOMPARE(run.notices.last().kind, NoticeKind::Error);
        QCOMPARE(run.notices.last().text,
                 QStringLiteral("商城订单返回信息不完整，请核对订单后再操作"));
    }
};

QTEST_GUILESS_MAIN(TstMall)
#include "tst_mall.moc"
