#include "app/app_context.h"
#include "clinic/records_store.h"
#include "core/auth/auth_store.h"
#include "support/test_context.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace hc;
using test::FakeTransport;
using test::TestContext;

Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)

namespace {

const QString listPath = QStringLiteral("/records");

FakeTransport::Reply page(qint64 total, const QString& name, int pageNumber = 1) {
    return FakeTransport::envelope(QJsonObject{
        {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                         {QStringLiteral("patient_name"), name}}}},
        {QStringLiteral("total"), static_cast<double>(total)},
        {QStringLiteral("page"), pageNumber},
        {QStringLiteral("page_size"), 10}});
}

FakeTransport::Reply held(FakeTransport::Reply reply, std::shared_ptr<Notifier> gate) {
    reply.gate = std::move(gate);
    return reply;
}

void drain() {
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QString sentPage(FakeTransport& transport, int index) {
    QList<const HttpRequest*> lists;
    for (const HttpRequest& request : transport.sent()) {
        if (FakeTransport::pathOf(request.url) == listPath)
            lists.append(&request);
    }
    return QUrlQuery(QUrl(lists.value(index)->url).query()).queryItemValue(QStringLiteral("page"));
}

} // namespace

class TestRecordsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsAPage() {
        TestContext ctx;
        RecordsStore& store = ctx.app().records();
        QCOMPARE(store.currentPage(), 1);
        QCOMPARE(store.pageSize(), 10);
        QCOMPARE(store.totalPages(), 0);
        ctx.transport().on("GET", listPath, page(23, QStringLiteral("王"), 2));
        RecordsLoadOptions options;
        options.page = 2;
        QCoro::waitFor(store.loadRecords(options));
        QCOMPARE(store.records().size(), 1);
        QCOMPARE(store.total(), 23);
        QCOMPARE(store.totalPages(), 3);
        QCOMPARE(store.currentPage(), 2);
        QVERIFY(!store.isLoading());
        QVERIFY(!store.errorMessage());
    }

    // The same request while it is in flight is sent once; a different one voids the first.
    void dedupeAndGenerations() {
        TestContext ctx;
        RecordsStore& store = ctx.app().records();
        auto gate = std::make_shared<Notifier>();
        ctx.transport().on("GET", listPath, held(page(1, QStringLiteral("旧")), gate));
        ctx.transport().on("GET", listPath, page(2, QStringLiteral("新")));
        RecordsLoadOptions search;
        search.keyword = QStringLiteral("王");
        search.refresh = true;
        store.loadRecords(search);
        store.loadRecords(search);
        QTRY_COMPARE(ctx.transport().count("GET", listPath), 1);
        QVERIFY(store.isLoading());

        RecordsLoadOptions other;
        other.status = QStringLiteral("2");
        QCoro::waitFor(store.loadRecords(other));
        QCOMPARE(ctx.transport().count("GET", listPath), 2);
        QCOMPARE(store.records().at(0).patientName, QStringLiteral("新"));
        Q_EMIT gate->fired();
        drain();
        QCOMPARE(store.records().at(0).patientName, QStringLiteral("新"));
        QCOMPARE(store.total(), 2);
        QVERIFY(!store.isLoading());
        // Both filters stay until cleared.
        QCOMPARE(store.keyword(), QStringLiteral("王"));
        QCOMPARE(store.statusFilter(), QStringLiteral("2"));
        store.clearFilters();
        QVERIFY(!store.keyword() && !store.statusFilter());
    }

    void accountChangeDropsTheAnswer() {
        TestContext ctx;
        RecordsStore& store = ctx.app().records();
        auto gate = std::make_shared<Notifier>();
        ctx.transport().on("GET", listPath, held(page(5, QStringLiteral("乙")), gate));
        ctx.transport().on("GET", listPath, page(5, QStringLiteral("丙")));
        store.loadRecords({.page = 2, .keyword = QStringLiteral("乙")});
        QVERIFY(store.isLoading());
        QTRY_COMPARE(ctx.transport().count("GET", listPath), 1);

        ctx.app().auth().runAccountChange();
        QVERIFY(!store.isLoading());
        QVERIFY(store.records().isEmpty());
        QCOMPARE(store.total(), 0);
        QCOMPARE(store.currentPage(), 1);
        QVERIFY(!store.keyword());
        Q_EMIT gate->fired();
        drain();
        QVERIFY(store.records().isEmpty());
        QCOMPARE(store.total(), 0);
        // The request that was in flight can be made again at once.
        QCoro::waitFor(store.loadRecords({.page = 2, .keyword = QStringLiteral("乙")}));
        QCOMPARE(ctx.transport().count("GET", listPath), 2);
        QCOMPARE(store.records().at(0).patientName, QStringLiteral("丙"));
    }

    // A refusal reads as the list's failure; no answer at all says what went wrong.
    void failureKeepsTheRows_data() {
        QTest::addColumn<FakeTransport::Reply>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << FakeTransport::envelope(QJsonValue(), 500,
                                                            QStringLiteral("异常"))
                                 << QStringLiteral("获取记录列表失败");
        QTest::newRow("no connection")
            << FakeTransport::failure() << QStringLiteral("加载失败: 网络请求失败");
        QTest::newRow("time ran out")
            << FakeTransport::timeout() << QStringLiteral("加载失败: 请求超时，请稍后重试");
    }
    void failureKeepsTheRows() {
        QFETCH(FakeTransport::Reply, failure);
        QFETCH(QString, error);
        TestContext ctx;
        RecordsStore& store = ctx.app().records();
        ctx.transport().on("GET", listPath, page(1, QStringLiteral("甲")));
        ctx.transport().on("GET", listPath, failure);
        QCoro::waitFor(store.refresh());
        QCoro::waitFor(store.refresh());
        QCOMPARE(store.errorMessage(), error);
        QCOMPARE(store.records().size(), 1);
    }

    void paging() {
        TestContext ctx;
        RecordsStore& store = ctx.app().records();
        ctx.transport().setFallback([](const HttpRequest& request) {
            const int asked =
                QUrlQuery(QUrl(request.url).query()).queryItemValue(QStringLiteral("page")).toInt();
            return page(23, QStringLiteral("甲"), asked);
        });
        QCoro::waitFor(store.refresh());
        QCoro::waitFor(store.previousPage()); // nothing before page 1
        QCoro::waitFor(store.changePage(4));  // beyond the last page
        QCoro::waitFor(store.changePage(0));
        QCOMPARE(ctx.transport().count("GET", listPath), 1);
        QCoro::waitFor(store.nextPage());
        QCoro::waitFor(store.changePage(3));
        QCoro::waitFor(store.nextPage()); // nothing after the last
        QCOMPARE(store.currentPage(), 3);
        QCoro::waitFor(store.previousPage());
        QCOMPARE(ctx.transport().count("GET", listPath), 4);
        QCOMPARE(sentPage(ctx.transport(), 1), QStringLiteral("2"));
        QCOMPARE(sentPage(ctx.transport(), 2), QStringLiteral("3"));
        QCOMPARE(sentPage(ctx.transport(), 3), QStringLiteral("2"));
        QCoro::waitFor(store.refresh());
        QCOMPARE(sentPage(ctx.transport(), 4), QStringLiteral("1"));
    }

    void statisticsResetWithTheAccount() {
        TestContext ctx;
        RecordsStore& store = ctx.app().records();
        ctx.transport().on("GET", QStringLiteral("/records/statistics"),
                           FakeTransport::envelope(QJsonObject{{QStringLiteral("total"), 3}}));
        QCoro::waitFor(store.loadStatistics());
        QCOMPARE(store.statistics()->total, 3);
        ctx.app().auth().runAccountChange();
        QVERIFY(!store.statistics());
    }
};

QTEST_GUILESS_MAIN(TestRecordsStore)
#include "tst_records_store.moc"
