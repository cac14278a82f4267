#include "app/app_context.h"
#include "clinic/order_service.h"
#include "clinic/records_service.h"
#include "support/test_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using namespace hc;
using test::FakeTransport;
using test::TestContext;

namespace {

template <typename T> QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T>& out) {
    out = co_await std::move(task);
}

template <typename T> T wait(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor(storeInto(std::move(task), out));
    return std::move(*out);
}

QUrlQuery queryOf(const HttpRequest* request) {
    return request ? QUrlQuery(QUrl(request->url).query()) : QUrlQuery();
}

QJsonObject order(const QJsonObject& extra = {}) {
    QJsonObject o{{QStringLiteral("id"), 5000},
                  {QStringLiteral("status"), 2},
                  {QStringLiteral("total_amount"), 88.5},
                  {QStringLiteral("prescription_no"), QStringLiteral("RX2025035000")},
                  {QStringLiteral("patient_name"), QStringLiteral("王秀英")},
                  {QStringLiteral("items"), QJsonArray()}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

class TestRecordsServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordListQueryAndReply() {
        TestContext ctx;
        ctx.transport().on(
            "GET", QStringLiteral("/records"),
            FakeTransport::envelope(QJsonObject{
                {QStringLiteral("list"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}}}},
                {QStringLiteral("total"), QStringLiteral("23")},
                {QStringLiteral("page_size"), 20}}));
        RecordsRequest request;
        request.page = 2;
        request.keyword = QStringLiteral("张 三");
        request.status = QString();
        const auto page = wait(ctx.app().recordsService().getRecordsList(request));
        QVERIFY(page);
        QCOMPARE(page->list.size(), 1);
        QCOMPARE(page->total, 23);
        QCOMPARE(page->page, QJsonValue(1));
        QCOMPARE(page->pageSize, QJsonValue(20));
        const QUrlQuery sent = queryOf(ctx.transport().last("GET", QStringLiteral("/records")));
        QCOMPARE(sent.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("page_size")), QStringLiteral("10"));
        QCOMPARE(
            sent.queryItemValue(QStringLiteral("keyword"), QUrl::FullyDecoded).replace(u'+', u' '),
            QStringLiteral("张 三"));
        QVERIFY(!sent.hasQueryItem(QStringLiteral("status")));
        QVERIFY(!sent.hasQueryItem(QStringLiteral("start_date")));
    }

    void failuresGiveNothing_data() {
        QTest::addColumn<int>("kind"); // 0 refused, 1 no data, 2 no network
        QTest::newRow("refused") << 0;
        QTest::newRow("without data") << 1;
        QTest::newRow("no network") << 2;
    }
    void failuresGiveNothing() {
        QFETCH(int, kind);
        TestContext ctx;
        const FakeTransport::Reply reply =
            kind == 0   ? FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常"))
            : kind == 1 ? FakeTransport::envelope(QJsonValue())
                        : FakeTransport::failure();
        ctx.transport().on("GET", QStringLiteral("/records"), reply);
        ctx.transport().on("GET", QStringLiteral("/records/statistics"), reply);
        QVERIFY(!wait(ctx.app().recordsService().getRecordsList({})));
        QVERIFY(!wait(ctx.app().recordsService().getStatistics()));
    }

    void statistics() {
        TestContext ctx;
        ctx.transport().on("GET", QStringLiteral("/records/statistics"),
                           FakeTransport::envelope(QJsonObject{
                               {QStringLiteral("total"), 23},
                               {QStringLiteral("pending"), QStringLiteral("4")},
                               {QStringLiteral("monthly_amount"), QStringLiteral("128.5")}}));
        const auto stats = wait(ctx.app().recordsService().getStatistics());
        QVERIFY(stats);
        QCOMPARE(stats->total, 23);
        QCOMPARE(stats->pending, 4);
        QCOMPARE(stats->completed, 0);
        QCOMPARE(stats->monthlyAmount, 128.5);
    }

    // Digits go to the record path, which fills a missing prescription id from the order's id;
    // anything else goes to order management.
    void fetchPath_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("prescriptionId");
        QTest::newRow("record id") << "5000"
                                   << "/records/5000" << qint64(5000);
        QTest::newRow("negative record id") << "-3"
                                            << "/records/-3" << qint64(5000);
        QTest::newRow("order number") << "RX2025035000"
                                      << "/order-management/orders/RX2025035000" << qint64(0);
    }
    void fetchPath() {
        QFETCH(QString, reference);
        QFETCH(QString, path);
        QFETCH(qint64, prescriptionId);
        TestContext ctx;
        ctx.transport().on("GET", path, FakeTransport::envelope(order()));
        const auto fetched = wait(ctx.app().orderService().getReorderDetail(reference));
        QVERIFY(fetched && fetched.value());
        QCOMPARE(fetched.value()->prescriptionId, prescriptionId);
        QCOMPARE(queryOf(ctx.transport().last("GET", path))
                     .queryItemValue(QStringLiteral("for_reorder")),
                 QStringLiteral("1"));
    }

    void strictFetch_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<QString>("label"); // empty: nothing fetched
        QTest::newRow("strict, status 12") << 12 << 200 << true << "";
        QTest::newRow("lenient, status 12") << 12 << 200 << false << "未知";
        QTest::newRow("strict, code 0") << 2 << 0 << true << "已支付、待接方";
    }
    void strictFetch() {
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(bool, strict);
        QFETCH(QString, label);
        TestContext ctx;
        ctx.transport().on(
            "GET", QStringLiteral("/records/5000"),
            FakeTransport::envelope(order({{QStringLiteral("status"), status}}), code));
        OrderFetch fetch;
        fetch.strict = strict;
        const auto fetched =
            wait(ctx.app().orderService().getOrderDetail(QStringLiteral("5000"), fetch));
        QVERIFY(fetched);
        QCOMPARE(fetched.value().has_value(), !label.isEmpty());
        if (!label.isEmpty())
            QCOMPARE(orderStatusBadge(statusFactsOf(*fetched.value())).label, label);
        QVERIFY(!ctx.transport()
                     .last("GET", QStringLiteral("/records/5000"))
                     ->url.contains(QStringLiteral("for_reorder")));
    }

    // Not found is an answer, never an error; other failures are errors only when asked for.
    void notFound_data() {
        QTest::addColumn<int>("kind"); // 0 HTTP 404, 1 code 40004, 2 HTTP 500, 3 no network
        QTest::addColumn<bool>("raise");
        QTest::addColumn<QString>("error");
        const QString failed = QStringLiteral("暂时无法加载订单，请重试");
        QTest::newRow("404 raising") << 0 << true << "";
        QTest::newRow("40004 raising") << 1 << true << "";
        QTest::newRow("500 raising") << 2 << true << failed;
        QTest::newRow("no network raising") << 3 << true << failed;
        QTest::newRow("500 quiet") << 2 << false << "";
    }
    void notFound() {
        QFETCH(int, kind);
        QFETCH(bool, raise);
        QFETCH(QString, error);
        TestContext ctx;
        const QJsonObject notFound{{QStringLiteral("code"), 404},
                                   {QStringLiteral("message"), QStringLiteral("not found")}};
        const FakeTransport::Reply reply =
            kind == 0 ? FakeTransport::json(notFound, 404)
            : kind == 1 ? FakeTransport::envelope(QJsonValue(), 40004, QStringLiteral("订单不存在"))
            : kind == 2 ? FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("异常"))
                        : FakeTransport::failure();
        ctx.transport().on("GET", QStringLiteral("/order-management/orders/RX1"), reply);
        OrderFetch fetch;
        fetch.raiseOnError = raise;
        const auto fetched =
            wait(ctx.app().orderService().getOrderDetail(QStringLiteral("RX1"), fetch));
        QCOMPARE(fetched.isOk(), error.isEmpty());
        if (fetched)
            QVERIFY(!fetched.value());
        else
            QCOMPARE(fetched.error(), error);
    }

    // A follow-up fetch finds nothing when the order is missing or refused; no answer at all
    // fails with the failure's own text.
    void reorderFetchFailures_data() {
        QTest::addColumn<int>("kind"); // 0 HTTP 404, 1 HTTP 500, 2 no network, 3 time limit
        QTest::addColumn<QString>("error");
        QTest::newRow("not found") << 0 << "";
        QTest::newRow("refused") << 1 << "";
        QTest::newRow("no network") << 2 << "网络请求失败";
        QTest::newRow("time limit") << 3 << "请求超时，请稍后重试";
    }
    void reorderFetchFailures() {
        QFETCH(int, kind);
        QFETCH(QString, error);
        TestContext ctx;
        const FakeTransport::Reply reply =
            kind == 0   ? FakeTransport::json(QJsonObject{{QStringLiteral("code"), 404}}, 404)
            : kind == 1 ? FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("异常"))
            : kind == 2 ? FakeTransport::failure()
                        : FakeTransport::timeout();
        ctx.transport().on("GET", QStringLiteral("/records/5000"), reply);
        const auto fetched =
            wait(ctx.app().orderService().getReorderDetail(QStringLiteral("5000")));
        QCOMPARE(fetched.isOk(), error.isEmpty());
        if (fetched)
            QVERIFY(!fetched.value());
        else
            QCOMPARE(fetched.error(), error);
    }

    void processAndLogistics() {
        TestContext ctx;
        OrderService& orders = ctx.app().orderService();
        const QString base = QStringLiteral("/order-management/orders/5000");
        ctx.transport().on("GET", base + QStringLiteral("/process"),
                           FakeTransport::envelope(QJsonArray{QJsonObject{
                               {QStringLiteral("display_step_name"), QStringLiteral("煎药")}}}));
        ctx.transport().on("GET", base + QStringLiteral("/logistics"),
                           FakeTransport::json(QJsonObject{{QStringLiteral("code"), 404}}, 404));
        const QList<ProcessStep> steps = wait(orders.getOrderProcessSteps(QStringLiteral("5000")));
        QCOMPARE(steps.size(), 1);
        QCOMPARE(steps[0].stepName, QStringLiteral("煎药"));
        QVERIFY(!wait(orders.getOrderLogistics(QStringLiteral("5000"))));

        // Another order: each script keeps repeating its last reply.
        const QString other = QStringLiteral("/order-management/orders/5001");
        ctx.transport().on("GET", other + QStringLiteral("/process"), FakeTransport::failure());
        ctx.transport().on(
            "GET", other + QStringLiteral("/logistics"),
            FakeTransport::envelope(QJsonObject{
                {QStringLiteral("courier_company"), QStringLiteral("顺丰速运")},
                {QStringLiteral("latest_route"),
                 QJsonObject{{QStringLiteral("remark"), QStringLiteral("已签收")}}},
                {QStringLiteral("tracks"),
                 QJsonArray{QJsonObject{{QStringLiteral("time"), QStringLiteral("10:00")}}}}}));
        QVERIFY(wait(orders.getOrderProcessSteps(QStringLiteral("5001"))).isEmpty());
        const auto logistics = wait(orders.getOrderLogistics(QStringLiteral("5001")));
        QVERIFY(logistics);
        QCOMPARE(logistics->latestRemark, QStringLiteral("已签收"));
        QCOMPARE(logistics->tracks.size(), 1);
    }

    void refund_data() {
        QTest::addColumn<int>("kind"); // 0 accepted, 1 refused, 2 no network
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << 0 << true << "退单申请已提交";
        QTest::newRow("refused") << 1 << false << "当前订单状态不可申请退单";
        QTest::newRow("no answer") << 2 << false << "退单申请提交失败";
    }
    void refund() {
        QFETCH(int, kind);
        QFETCH(bool, success);
        QFETCH(QString, message);
        TestContext ctx;
        const QString path = QStringLiteral("/payment/refund/RX 1");
        ctx.transport().on(
            "POST", path,
            kind == 0 ? FakeTransport::envelope(
                            QJsonObject{{QStringLiteral("requires_original_refund"), true}}, 200,
                            QStringLiteral("退单申请已提交"))
            : kind == 1 ? FakeTransport::envelope(QJsonValue(), 400, message)
                        : FakeTransport::timeout());
        const ServiceResult result =
            wait(ctx.app().orderService().refundOrder(QStringLiteral("RX 1")));
        QCOMPARE(result.success, success);
        QCOMPARE(result.message, message);
        const HttpRequest* sent = ctx.transport().last("POST", path);
        QVERIFY(sent && sent->url.contains(QStringLiteral("/payment/refund/RX%201")));
        QCOMPARE(QJsonDocument::fromJson(*sent->body).object().value(u"reason").toString(),
                 QStringLiteral("用户主动取消订单"));
        if (success)
            QVERIFY(result.data.toObject().value(u"requires_original_refund").toBool());
    }
};

QTEST_GUILESS_MAIN(TestRecordsServices)
#include "tst_records_services.moc"
