#include "app/app_context.h"
#include "clinic/delegate_payment_service.h"
#include "clinic/order_service.h"
#include "clinic/payment_service.h"
#include "clinic/records_service.h"
#include "clinic/records_store.h"
#include "core/clock.h"
#include "core/storage_keys.h"
#include "demo/demo_backend.h"
#include "demo/demo_switches.h"
#include "prescription/prescription_service.h"
#include "support/demo_context.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace hc;
using test::DemoContext;

namespace {

template <typename T> QCoro::Task<> storeInto(QCoro::Task<T> task, std::optional<T>& out) {
    out = co_await std::move(task);
}

template <typename T> T wait(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor(storeInto(std::move(task), out));
    return std::move(*out);
}

QJsonObject bodyOf(const demo::DemoBackend::Answer& answer) {
    return QJsonDocument::fromJson(answer.body).object();
}

QByteArray prescriptionBody() {
    return QJsonDocument(QJsonObject{{QStringLiteral("patient_name"), QStringLiteral("新患者")},
                                     {QStringLiteral("doses"), 3},
                                     {QStringLiteral("items"),
                                      QJsonArray{QJsonObject{{QStringLiteral("herb_id"), 100},
                                                             {QStringLiteral("quantity"), 10}}}}})
        .toJson();
}

} // namespace

class TestRecordsDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // The demo's samples spread over the weeks before now.
        qputenv("TZ", "Asia/Shanghai");
    }

    void threePagesInEveryStatus() {
        DemoContext ctx;
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.total(), 23);
        QCOMPARE(store.totalPages(), 3);
        QCOMPARE(store.records().size(), 10);
        QSet<int> statuses;
        QDateTime previous;
        for (int pageNumber = 1; pageNumber <= 3; ++pageNumber) {
            QCoro::waitFor(store.changePage(pageNumber));
            for (const RecordListItem& record : store.records()) {
                statuses.insert(record.status);
                QVERIFY(!previous.isValid() || record.createdAt <= previous); // newest first
                previous = record.createdAt;
            }
        }
        QCOMPARE(statuses, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        QCOMPARE(store.records().size(), 3);

        QCoro::waitFor(store.loadRecords({.status = QStringLiteral("9"), .refresh = true}));
        QVERIFY(store.total() > 0);
        for (const RecordListItem& record : store.records())
            QCOMPARE(record.status, 9);
        QCoro::waitFor(store.loadRecords(
            {.status = QString(), .keyword = QStringLiteral("王秀"), .refresh = true}));
        QVERIFY(store.total() > 0);
        for (const RecordListItem& record : store.records())
            QCOMPARE(record.patientName, QStringLiteral("王秀英"));
    }

    void statisticsCountByStatus() {
        DemoContext ctx;
        const auto stats = wait(ctx.app().recordsService().getStatistics());
        QVERIFY(stats);
        QCOMPARE(stats->total, 23);
        QCOMPARE(stats->pending + stats->paid + stats->processing + stats->shipped +
                     stats->completed + stats->cancelled,
                 23);
        QVERIFY(stats->totalAmount > 0);
        QVERIFY(stats->monthlyAmount <= stats->totalAmount);
    }

    // A record and its order parts, found by record id or order number.
    void orderParts() {
        DemoContext ctx;
        OrderService& orders = ctx.app().orderService();
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.loadRecords({.pageSize = 30, .refresh = true}));
        QCOMPARE(store.records().size(), 23);
        for (const RecordListItem& record : store.records()) {
            const QString id = QString::number(record.id);
            const auto order = wait(orders.getOrderDetail(id, {true, true, false}));
            QVERIFY(order && order.value());
            QCOMPARE(order.value()->prescriptionNo, record.prescriptionNo);
            QVERIFY(!order.value()->items.isEmpty());
            const bool shipped = record.status == 6 || record.status == 9;
            QCOMPARE(wait(orders.getOrderLogistics(id)).has_value(), shipped);
            QCOMPARE(wait(orders.getOrderLogistics(order.value()->orderNo)).has_value(), shipped);
            const QList<ProcessStep> steps = wait(orders.getOrderProcessSteps(id));
            QCOMPARE(steps.isEmpty(), record.status == 1 || record.status == 4 ||
                                          record.status == 7 || record.status == 8);
        }
        const auto missing =
            wait(orders.getOrderDetail(QStringLiteral("4999"), {true, true, false}));
        QVERIFY(missing && !missing.value());
    }

    void refundOnce() {
        DemoContext ctx;
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.loadRecords({.status = QStringLiteral("2"), .refresh = true}));
        QVERIFY(!store.records().isEmpty());
        const QString number = store.records().first().prescriptionNo;
        OrderService& orders = ctx.app().orderService();
        QVERIFY(wait(orders.refundOrder(number)).success);
        const ServiceResult again = wait(orders.refundOrder(number));
        QVERIFY(!again.success);
        QCOMPARE(again.message, QStringLiteral("当前订单状态不可申请退单"));
        const auto order = wait(orders.getReorderDetail(number));
        QVERIFY(order && order.value());
        QCOMPARE(order.value()->refundReviewStatus, 1);
    }

    // Every sample waiting for payment can be paid, online or through the patient's link: the
    // payment is created for the order's amount and reported paid from the fourth query on.
    void sampleOrdersArePayable_data() {
        QTest::addColumn<int>("way"); // 0 WeChat Pay, 1 Alipay, 2 the patient's link
        QTest::newRow("wechat") << 0;
        QTest::newRow("alipay") << 1;
        QTest::newRow("patient link") << 2;
    }
    void sampleOrdersArePayable() {
        QFETCH(int, way);
        DemoContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.loadRecords({.status = QStringLiteral("1"), .refresh = true}));
        QVERIFY(store.total() >= 2);
        for (const RecordListItem& record : store.records()) {
            QVERIFY(record.id >= 5000 && record.id < 9000); // the samples
            const QJsonValue id = static_cast<double>(record.id);
            std::optional<bool> paid;
            QList<bool> answers;
            if (way < 2) {
                PaymentService& payments = ctx.app().paymentService();
                const PaymentCreateResult created = wait(payments.createPCPayment(
                    id, way == 0 ? PaymentMethod::Wechat : PaymentMethod::Alipay, false));
                QVERIFY2(created.success, qPrintable(created.message));
                QVERIFY(created.paymentNo);
                QCOMPARE(created.amount, std::optional<double>(record.totalAmount));
                QCOMPARE(way == 0 ? created.qrCodeImage.has_value() : created.payUrl.has_value(),
                         true);
                for (int query = 1; query <= 4; ++query)
                    answers.append(wait(payments.queryPaymentStatus(*created.paymentNo)).isPaid());
            } else {
                DelegatePaymentService& delegated = ctx.app().delegatePaymentService();
                const auto link = wait(delegated.create(id));
                QVERIFY(link.value);
                QCOMPARE(link.value->status, DelegateStatus::Pending);
                QCOMPARE(link.value->amount, record.totalAmount);
                for (int query = 1; query <= 4; ++query)
                    answers.append(wait(delegated.fetchStatus(link.value->token)).value ==
                                   DelegateStatus::Paid);
            }
            QCOMPARE(answers, (QList<bool>{false, false, false, true}));
            const auto order = wait(ctx.app().orderService().getOrderDetail(
                QString::number(record.id), {true, true, false}));
            QVERIFY(order && order.value());
            QCOMPARE(order.value()->status, 2);
        }
    }

    // The patient's link of an order that can no longer be paid says why: a refunded order is
    // refunded, a cancelled one cancelled, and neither counts as paid.
    void linksOfClosedOrdersSayWhy_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("linkStatus");
        QTest::newRow("refunded") << "8" << int(DelegateStatus::Refunded);
        QTest::newRow("cancelled") << "7" << int(DelegateStatus::Cancelled);
    }
    void linksOfClosedOrdersSayWhy() {
        QFETCH(QString, status);
        QFETCH(int, linkStatus);
        DemoContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.loadRecords({.status = status, .refresh = true}));
        QVERIFY(!store.records().isEmpty());
        const RecordListItem& record = store.records().first();
        DelegatePaymentService& delegated = ctx.app().delegatePaymentService();
        const auto link = wait(delegated.create(static_cast<double>(record.id)));
        QVERIFY(link.value);
        QCOMPARE(int(link.value->status), linkStatus);
        QCOMPARE(link.value->amount, record.totalAmount);
        QCOMPARE(link.value->prescriptionNo, record.prescriptionNo);
        for (int query = 1; query <= 4; ++query)
            QCOMPARE(int(wait(delegated.fetchStatus(link.value->token)).value.value()), linkStatus);
    }

    // A prescription sent during the run is the newest record and can be fetched.
    void createdPrescriptionsComeFirst() {
        DemoContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        const ServiceResult created =
            wait(ctx.app().service().post(QStringLiteral("/prescription/create"),
                                          QJsonDocument::fromJson(prescriptionBody()).object()));
        QVERIFY(created.success);
        const qint64 id = created.data[QStringLiteral("prescription_id")].toInteger();
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.total(), 24);
        QCOMPARE(store.records().first().id, id);
        QCOMPARE(store.records().first().status, 1);
        const auto order = wait(ctx.app().orderService().getReorderDetail(QString::number(id)));
        QVERIFY(order && order.value());
        QCOMPARE(order.value()->patientName, QStringLiteral("新患者"));
        QCOMPARE(order.value()->prescriptionId, id);
    }

    // More prescriptions than the id range holds still get ids of their own.
    void freshIdsNeverRunOut() {
        ManualClock clock;
        demo::DemoBackend backend(clock);
        const QByteArray body = prescriptionBody();
        QSet<qint64> ids;
        for (int i = 0; i < 905; ++i) {
            const auto answer = backend.handle(
                "POST", QStringLiteral("/api/v1/prescription/create"), body, demo::DemoSwitches{});
            ids.insert(bodyOf(answer)[QStringLiteral("data")][QStringLiteral("prescription_id")]
                           .toInteger());
        }
        QCOMPARE(ids.size(), 905);
    }

    // A reply lost after the service acted: the order exists and the records searched by the
    // patient's name find it, as the doctor is told to check before sending again. A plain
    // failure created nothing, and the same search finds nothing.
    void unknownOutcomeIsFoundByThePatientsName_data() {
        QTest::addColumn<QString>("switchKey");
        QTest::addColumn<int>("found");
        QTest::newRow("answer lost after acting") << QString(demo::switchKeys::lost) << 1;
        QTest::newRow("refused before acting") << QString(demo::switchKeys::fail) << 0;
    }
    void unknownOutcomeIsFoundByThePatientsName() {
        QFETCH(QString, switchKey);
        QFETCH(int, found);
        DemoContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        ctx.preferences().set(switchKey, QStringLiteral("/prescription/create"));
        const ServiceResult created =
            wait(ctx.app().service().post(QStringLiteral("/prescription/create"),
                                          QJsonDocument::fromJson(prescriptionBody()).object()));
        QVERIFY(!created.success);
        QCOMPARE(created.code, 500);
        ctx.preferences().remove(switchKey);
        RecordsStore& store = ctx.app().records();
        RecordsLoadOptions options;
        options.keyword = QStringLiteral("新患者");
        QCoro::waitFor(store.loadRecords(options));
        QCOMPARE(store.total(), found);
        QCOMPARE(store.records().size(), found);
        if (found)
            QCOMPARE(store.records().first().patientName, QStringLiteral("新患者"));
    }

    // "records" fails the list and the statistics; the order parts and other screens still work.
    void failSwitch() {
        DemoContext ctx;
        ctx.preferences().set(demo::switchKeys::fail, QStringLiteral("records"));
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.errorMessage(), QStringLiteral("获取记录列表失败"));
        QVERIFY(!wait(ctx.app().recordsService().getStatistics()));
        const ServiceResult raw =
            wait(ctx.app().service().get(QStringLiteral("/records/statistics")));
        QCOMPARE(raw.message, QStringLiteral("Mock 模拟服务异常"));
        QVERIFY(
            !wait(ctx.app().orderService().getOrderProcessSteps(QStringLiteral("5020"))).isEmpty());
        QVERIFY(!wait(ctx.app().prescriptionService().getPharmacies()).isEmpty());
    }

    void emptySwitch() {
        DemoContext ctx;
        ctx.preferences().set(demo::switchKeys::empty, QStringLiteral("1"));
        RecordsStore& store = ctx.app().records();
        QCoro::waitFor(store.refresh());
        QVERIFY(!store.errorMessage());
        QVERIFY(store.records().isEmpty());
        QCOMPARE(store.total(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRecordsDemo)
#include "tst_records_demo.moc"
