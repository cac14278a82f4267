#include "app/app_context.h"
#include "clinic/patient_detail_state.h"
#include "clinic/patient_list.h"
#include "clinic/patient_records.h"
#include "clinic/patient_service.h"
#include "core/storage_keys.h"
#include "support/test_context.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace hc;
using namespace Qt::StringLiterals;
using test::FakeTransport;
using test::TestContext;

namespace {

const QString listPath = QStringLiteral("/patients");
const QString statisticsPath = QStringLiteral("/patients/statistics");

QJsonArray patients(int count, int firstId = 1) {
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(
            QJsonObject{{QStringLiteral("id"), firstId + i},
                        {QStringLiteral("name"), QStringLiteral("患者%1").arg(firstId + i)}});
    return rows;
}

FakeTransport::Reply listReply(const QJsonArray& rows) {
    return FakeTransport::envelope(QJsonObject{{QStringLiteral("list"), rows}});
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

QList<QUrlQuery> sentQueries(const FakeTransport& transport, const QString& path) {
    QList<QUrlQuery> queries;
    for (const HttpRequest& request : transport.sent()) {
        if (FakeTransport::pathOf(request.url) == path)
            queries.append(QUrlQuery(QUrl(request.url).query()));
    }
    return queries;
}

struct Fixture {
    TestContext ctx;
    Fixture() { ctx.preferences().set(storageKeys::token, QStringLiteral("t")); }
    PatientService& service() { return ctx.app().patientService(); }
    FakeTransport& transport() { return ctx.transport(); }
};

} // namespace

class TestPatients : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsRows() {
        const PatientListItem item = PatientListItem::fromJson(
            QJsonObject{{QStringLiteral("id"), QStringLiteral("42")},
                        {QStringLiteral("name"), QStringLiteral("王秀英")},
                        {QStringLiteral("gender"), QStringLiteral("女")},
                        {QStringLiteral("age"), 52.9},
                        {QStringLiteral("syndrome_name"), QStringLiteral("   ")},
                        {QStringLiteral("syndrome"), QStringLiteral(" 气血两虚证 ")},
                        {QStringLiteral("syndrome_description"), 12},
                        {QStringLiteral("diagnosis_result"), QStringLiteral("")},
                        {QStringLiteral("symptoms"), QStringLiteral("乏力")},
                        {QStringLiteral("prescription_count"), QStringLiteral("3")},
                        {QStringLiteral("last_visit"), QStringLiteral("2025-03-12")}});
        QCOMPARE(item.id, 42);
        QCOMPARE(item.age, 52);
        // The first member that is a text and not blank, trimmed.
        QCOMPARE(item.syndromeName, QStringLiteral("气血两虚证"));
        QCOMPARE(item.syndromeDescription, QStringLiteral("乏力"));
        QCOMPARE(item.prescriptionCount, 3);

        const PatientHistoryEntry entry = PatientHistoryEntry::fromJson(QJsonObject{
            {QStringLiteral("id"), 1234567890123.0},
            {QStringLiteral("total_amount"), QStringLiteral("88.5")},
            {QStringLiteral("medicines"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("黄芪")},
                                    {QStringLiteral("dosage"), QStringLiteral("12g")}}}}});
        QCOMPARE(entry.id, QStringLiteral("1234567890123"));
        QCOMPARE(entry.totalAmount, 88.5);
        QCOMPARE(entry.medicines.size(), 1);
        QCOMPARE(entry.medicines.first().dosage, QStringLiteral("12g"));
        QVERIFY(PatientHistoryEntry::fromJson(QJsonObject{}).id.isEmpty());
    }

    void overview_data() {
        QTest::addColumn<QJsonObject>("detail");   // empty: no detail loaded
        QTest::addColumn<QStringList>("expected"); // first, last, name, text

        const QJsonObject dates{
            {QStringLiteral("first_visit_display"), QStringLiteral("2024-01-02")},
            {QStringLiteral("last_visit_display"), QStringLiteral("2025-05-06")}};
        QTest::newRow("no detail")
            << QJsonObject{} << QStringList{u"未知"_s, u"2025-03-12"_s, u"肝郁证"_s, u"胁痛"_s};
        QTest::newRow("without statistics")
            << QJsonObject{{QStringLiteral("id"), 1}}
            << QStringList{u"未知"_s, u"2025-03-12"_s, u"肝郁证"_s, u"胁痛"_s};
        QTest::newRow("dates and diagnosis")
            << QJsonObject{{QStringLiteral("statistics"), dates},
                           {QStringLiteral("current_diagnosis"),
                            QJsonObject{
                                {QStringLiteral("syndrome_name"), QStringLiteral("脾虚证")},
                                {QStringLiteral("diagnosis_result"), QStringLiteral(" 纳差 ")}}}}
            << QStringList{u"2024-01-02"_s, u"2025-05-06"_s, u"脾虚证"_s, u"纳差"_s};
        QTest::newRow("blank diagnosis falls back")
            << QJsonObject{{QStringLiteral("current_diagnosis"),
                            QJsonObject{{QStringLiteral("syndrome_name"), QStringLiteral("  ")}}}}
            << QStringList{u"未知"_s, u"2025-03-12"_s, u"肝郁证"_s, u"胁痛"_s};
    }
    void overview() {
        QFETCH(QJsonObject, detail);
        QFETCH(QStringList, expected);
        PatientListItem header;
        header.lastVisit = QStringLiteral("2025-03-12");
        header.syndromeName = QStringLiteral("肝郁证");
        header.syndromeDescription = QStringLiteral("胁痛");
        header.prescriptionCount = 4;
        const auto loaded =
            detail.isEmpty() ? std::nullopt : std::optional(PatientDetail::fromJson(detail));
        const PatientOverview o = patientOverview(header, loaded);
        QCOMPARE((QStringList{o.firstVisit, o.lastVisit, o.diagnosisName, o.diagnosisText}),
                 expected);
        QCOMPARE(o.prescriptionCount, 4);

        // Nothing describes it at all: an empty text, for "暂无详细描述".
        header.syndromeDescription.clear();
        QVERIFY(patientOverview(header, std::nullopt).diagnosisText.isEmpty());
    }

    void badge_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("badge");
        QTest::newRow("han") << QStringLiteral("王秀英") << QStringLiteral("王");
        QTest::newRow("outside the basic plane")
            << QString::fromUtf8("\xF0\xA0\x80\x80\xE6\x98\x8E")
            << QString::fromUtf8("\xF0\xA0\x80\x80");
        QTest::newRow("latin") << QStringLiteral("Li") << QStringLiteral("L");
        QTest::newRow("empty") << QString() << QString();
    }
    void badge() {
        QFETCH(QString, name);
        QFETCH(QString, badge);
        QCOMPARE(badgeText(name), badge);
    }

    void listQuery_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << QString() << QStringLiteral("all")
                               << QStringLiteral("page=2&page_size=20");
        QTest::newRow("filtered") << QStringLiteral("王 秀") << QStringLiteral("本月")
                                  << u"page=2&page_size=20&keyword=王+秀&time_filter=本月"_s;
    }
    void listQuery() {
        QFETCH(QString, keyword);
        QFETCH(QString, filter);
        QFETCH(QString, query);
        Fixture f;
        f.transport().on("GET", listPath, listReply({}));
        QCoro::waitFor(f.service().getPatientList(2, 20, keyword, filter));
        QCOMPARE(sentQueries(f.transport(), listPath).value(0).toString(QUrl::FullyDecoded), query);
    }

    void pathsEncodeTheId() {
        Fixture f;
        f.transport().on("GET", QStringLiteral("/patients/7/prescriptions"),
                         FakeTransport::envelope(QJsonArray{}));
        const ServiceResult result = QCoro::waitFor(f.service().getPatientPrescriptionHistory(7));
        QVERIFY(result.success);
        QCOMPARE(sentQueries(f.transport(), QStringLiteral("/patients/7/prescriptions"))
                     .value(0)
                     .toString(),
                 QStringLiteral("page=1&page_size=10"));
    }

    // A full page keeps paging open; the empty page after it closes it.
    void exactlyTwentyThenEmpty() {
        Fixture f;
        f.transport().on("GET", listPath, listReply(patients(20)));
        f.transport().on("GET", listPath, listReply({}));
        f.transport().on("GET", statisticsPath, FakeTransport::envelope(QJsonValue(), 500, u"x"_s));
        PatientList list(f.service());
        QCoro::waitFor(list.load(true));
        QCOMPARE(list.items().size(), 20);
        QVERIFY(list.hasMore());
        list.scrolled(0, 600, 2000); // far from the end: nothing
        drain();
        QCOMPARE(sentQueries(f.transport(), listPath).size(), 1);
        list.scrolled(1300, 600, 2000); // within 200 px of it
        drain();
        QCOMPARE(sentQueries(f.transport(), listPath).value(1).queryItemValue(u"page"_s),
                 QStringLiteral("2"));
        QCOMPARE(list.items().size(), 20);
        QVERIFY(!list.hasMore());
        list.scrolled(1400, 600, 2000);
        drain();
        QCOMPARE(sentQueries(f.transport(), listPath).size(), 2);
    }

    // Without statistics the total is the rows loaded; a failed reload keeps what it had.
    void totalFigure() {
        Fixture f;
        f.transport().on("GET", listPath, listReply(patients(3)));
        f.transport().on("GET", statisticsPath, FakeTransport::envelope(QJsonValue(), 500, u"x"_s));
        PatientList list(f.service());
        list.refresh();
        drain();
        QVERIFY(!list.statistics());
        QCOMPARE(list.totalFigure(), 3);
        QCOMPARE(list.newThisMonthFigure(), 0);

        f.transport().replace("GET", statisticsPath,
                              FakeTransport::envelope(QJsonObject{{u"total"_s, 57},
                                                                  {u"new_this_month"_s, 4},
                                                                  {u"active_patients"_s, 9}}));
        QCoro::waitFor(list.loadStatistics());
        f.transport().replace("GET", statisticsPath,
                              FakeTransport::envelope(QJsonValue(), 500, u"x"_s));
        QCoro::waitFor(list.loadStatistics());
        QCOMPARE(list.totalFigure(), 57);
        QCOMPARE(list.newThisMonthFigure(), 4);
        QCOMPARE(list.activeFigure(), 9);
    }

    // A filter chosen while a page loads is not lost: it runs once that load is over, never
    // beside it, and the rows of the old filter are not kept.
    void filterChangeDuringALoad() {
        Fixture f;
        auto gate = std::make_shared<Notifier>();
        f.transport().on("GET", listPath, held(listReply(patients(20)), gate));
        f.transport().on("GET", listPath, listReply(patients(2, 100)));
        f.transport().on("GET", statisticsPath, FakeTransport::envelope(QJsonObject{}));
        PatientList list(f.service());
        list.load(true);
        list.setTimeFilter(QStringLiteral("本周"));
        list.setTimeFilter(QStringLiteral("本月"));
        drain();
        QCOMPARE(sentQueries(f.transport(), listPath).size(), 1);
        QVERIFY(list.loading());

        Q_EMIT gate->fired();
        drain();
        const auto queries = sentQueries(f.transport(), listPath);
        QCOMPARE(queries.size(), 2);
        QCOMPARE(queries.at(1).queryItemValue(u"time_filter"_s, QUrl::FullyDecoded),
                 QStringLiteral("本月"));
        QCOMPARE(queries.at(1).queryItemValue(u"page"_s), QStringLiteral("1"));
        QVERIFY(!list.loading());
        QCOMPARE(list.items().size(), 2);
        QCOMPARE(list.items().first().id, 100);
    }

    // Typing issues one request once it pauses; the text sent is the last one typed.
    void searchWaitsForAPause() {
        Fixture f;
        f.transport().on("GET", listPath, listReply(patients(1)));
        f.transport().on("GET", statisticsPath, FakeTransport::envelope(QJsonObject{}));
        PatientList list(f.service(), 30);
        for (const QString& text :
             {QStringLiteral("w"), QStringLiteral("王"), QStringLiteral("王秀")})
            list.setSearchText(text);
        QCOMPARE(sentQueries(f.transport(), listPath).size(), 0);
        QTRY_COMPARE(sentQueries(f.transport(), listPath).size(), 1);
        QCOMPARE(sentQueries(f.transport(), listPath)
                     .first()
                     .queryItemValue(u"keyword"_s, QUrl::FullyDecoded),
                 QStringLiteral("王秀"));
    }

    // Typing does not change the search of the rows on screen: their next page is asked with
    // the keyword they came from, until the pause starts the rows again.
    void nextPageKeepsTheShownSearch() {
        Fixture f;
        f.transport().on("GET", listPath, listReply(patients(20)));
        f.transport().on("GET", listPath, listReply(patients(20, 21)));
        f.transport().on("GET", listPath, listReply(patients(1, 100)));
        f.transport().on("GET", statisticsPath, FakeTransport::envelope(QJsonObject{}));
        PatientList list(f.service(), 30);
        QCoro::waitFor(list.load(true));
        list.setSearchText(QStringLiteral("王"));
        list.scrolled(1300, 600, 2000);
        drain();
        QList<QUrlQuery> queries = sentQueries(f.transport(), listPath);
        QCOMPARE(queries.size(), 2);
        QCOMPARE(queries.at(1).queryItemValue(u"page"_s), QStringLiteral("2"));
        QVERIFY(!queries.at(1).hasQueryItem(u"keyword"_s));
        QCOMPARE(list.items().size(), 40);
        QCOMPARE(list.keyword(), QString());

        QTRY_COMPARE(sentQueries(f.transport(), listPath).size(), 3);
        queries = sentQueries(f.transport(), listPath);
        QCOMPARE(queries.at(2).queryItemValue(u"keyword"_s, QUrl::FullyDecoded),
                 QStringLiteral("王"));
        QCOMPARE(queries.at(2).queryItemValue(u"page"_s), QStringLiteral("1"));
        QTRY_COMPARE(list.items().size(), 1);
        QCOMPARE(list.keyword(), QStringLiteral("王"));
    }

    void failureText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the service's") << QStringLiteral("服务繁忙") << QStringLiteral("服务繁忙");
        QTest::newRow("none") << QString() << QStringLiteral("获取患者列表失败");
    }
    void failureText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        Fixture f;
        f.transport().on(
            "GET", listPath,
            FakeTransport::json(QJsonObject{{u"code"_s, 500}, {u"message"_s, message}}));
        // An empty message stands for none.
        PatientList list(f.service());
        QCoro::waitFor(list.load(true));
        QCOMPARE(list.failureText().value_or(QString()), shown);
        QVERIFY(!list.loading());
    }

    // Detail and history load side by side; the history shows its first ten entries only, and
    // the header is filled from the detail when no row was carried.
    void detailAndHistory() {
        Fixture f;
        auto gate = std::make_shared<Notifier>();
        f.transport().on(
            "GET", QStringLiteral("/patients/5"),
            held(FakeTransport::envelope(QJsonObject{
                     {u"id"_s, 5}, {u"name"_s, QStringLiteral("李建国")}, {u"age"_s, 61}}),
                 gate));
        QJsonArray history;
        for (int i = 0; i < 12; ++i)
            history.append(QJsonObject{{u"id"_s, 900 + i}});
        f.transport().on("GET", QStringLiteral("/patients/5/prescriptions"),
                         FakeTransport::envelope(history));
        PatientDetailState state(f.service(), 5, std::nullopt);
        state.start();
        drain();
        QVERIFY(state.detailLoading());
        QVERIFY(!state.historyLoading());
        QCOMPARE(state.history().size(), 10);
        Q_EMIT gate->fired();
        drain();
        QCOMPARE(state.header().name, QStringLiteral("李建国"));
        QCOMPARE(state.header().age, 61);
        // Without the list's row the count is unknown: the loaded history counts instead of a 0
        // that would contradict the list beside it.
        QCOMPARE(state.overview().prescriptionCount, 10);

        // A carried row keeps its header; failures are values.
        PatientListItem carried;
        carried.id = 6;
        carried.name = QStringLiteral("张敏");
        f.transport().on("GET", QStringLiteral("/patients/6"),
                         FakeTransport::json(QJsonObject{{u"code"_s, 404}, {u"message"_s, u""_s}}));
        f.transport().on("GET", QStringLiteral("/patients/6/prescriptions"),
                         FakeTransport::envelope(QJsonObject{}));
        PatientDetailState other(f.service(), 6, carried);
        other.start();
        drain();
        QCOMPARE(other.header().name, QStringLiteral("张敏"));
        QCOMPARE(other.detailError().value_or(QString()), QStringLiteral("获取患者详情失败"));
        QVERIFY(other.history().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPatients)
#include "tst_patients.moc"
