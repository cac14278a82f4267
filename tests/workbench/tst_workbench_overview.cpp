#include "app/app_context.h"
#include "core/storage_keys.h"
#include "support/test_context.h"
#include "workbench/workbench_greeting.h"
#include "workbench/workbench_overview.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace hc;
using namespace Qt::StringLiterals;
using test::FakeTransport;
using test::TestContext;

namespace {

void drain() {
    for (int pass = 0; pass < 50; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

FakeTransport::Reply failed() {
    return FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务异常"));
}

QStringList valuesOf(const QList<WorkbenchFigure>& figures) {
    QStringList values;
    for (const WorkbenchFigure& figure : figures)
        values.append(figure.value);
    return values;
}

} // namespace

class TestWorkbenchOverview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heading_data() {
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("heading");
        QTest::newRow("profile") << QStringLiteral("李明华") << QStringLiteral("李")
                                 << QStringLiteral("早上好，李明华");
        QTest::newRow("user") << QStringLiteral(" ") << QStringLiteral("王医生")
                              << QStringLiteral("早上好，王医生");
        QTest::newRow("nobody") << QString() << QString() << QStringLiteral("早上好，医生");
    }
    void heading() {
        QFETCH(QString, profileName);
        QFETCH(QString, userName);
        QFETCH(QString, heading);
        QCOMPARE(workbenchHeading(QStringLiteral("早上好"), profileName, userName), heading);
    }

    void dateLine_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("line");
        QTest::newRow("no leading zeros")
            << QDate(2026, 3, 3) << QStringLiteral("2026年3月3日 星期二");
        QTest::newRow("sunday") << QDate(2026, 12, 13) << QStringLiteral("2026年12月13日 星期日");
        QTest::newRow("saturday") << QDate(2026, 1, 3) << QStringLiteral("2026年1月3日 星期六");
    }
    void dateLine() {
        QFETCH(QDate, date);
        QFETCH(QString, line);
        QCOMPARE(workbenchDateLine(date), line);
    }

    // All three start together; loading ends when the last is in. A failed part is unknown
    // ("--"), a zero is a zero.
    void figures_data() {
        QTest::addColumn<bool>("recordsFail");
        QTest::addColumn<bool>("patientsFail");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("both") << false << false
                              << QStringList{u"0"_s, u"3"_s, u"0"_s, u"57"_s, u"¥0.00"_s};
        QTest::newRow("patient statistics fail")
            << false << true << QStringList{u"0"_s, u"3"_s, u"0"_s, u"--"_s, u"¥0.00"_s};
        QTest::newRow("record statistics fail")
            << true << false << QStringList{u"--"_s, u"--"_s, u"--"_s, u"57"_s, u"--"_s};
    }
    void figures() {
        QFETCH(bool, recordsFail);
        QFETCH(bool, patientsFail);
        QFETCH(QStringList, values);
        TestContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply records =
            recordsFail ? failed()
                        : FakeTransport::envelope(QJsonObject{{u"total"_s, 0},
                                                              {u"pending"_s, 3},
                                                              {u"completed"_s, 0},
                                                              {u"monthly_amount"_s, 0}});
        records.gate = gate;
        ctx.transport().on("GET", QStringLiteral("/records/statistics"), records);
        ctx.transport().on("GET", QStringLiteral("/patients/statistics"),
                           patientsFail ? failed()
                                        : FakeTransport::envelope(QJsonObject{{u"total"_s, 57}}));
        ctx.transport().on("GET", QStringLiteral("/records"), failed());
        WorkbenchOverview overview(ctx.app().recordsService(), ctx.app().patientService());
        overview.start();
        drain();
        QVERIFY(overview.loading());
        QCOMPARE(ctx.transport().count("GET", QStringLiteral("/patients/statistics")), 1);
        QCOMPARE(ctx.transport().count("GET", QStringLiteral("/records")), 1);
        Q_EMIT gate->fired();
        drain();
        QVERIFY(!overview.loading());
        QCOMPARE(valuesOf(overview.figures()), values);
        QVERIFY(overview.recent().isEmpty());
        QCOMPARE(overview.shares().isEmpty(), recordsFail);
    }

    void sixLatestInOrder() {
        TestContext ctx;
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        QJsonArray items;
        for (int i = 0; i < 8; ++i)
            items.append(QJsonObject{{u"id"_s, 100 - i}});
        ctx.transport().on("GET", QStringLiteral("/records"),
                           FakeTransport::envelope(QJsonObject{{u"items"_s, items}}));
        WorkbenchOverview overview(ctx.app().recordsService(), ctx.app().patientService());
        overview.start();
        drain();
        const HttpRequest* sent = ctx.transport().last("GET", QStringLiteral("/records"));
        QVERIFY(sent && sent->url.contains(QStringLiteral("page=1&page_size=6")));
        QCOMPARE(overview.recent().size(), 6);
        QCOMPARE(overview.recent().first().id, 100);
        QCOMPARE(overview.recent().last().id, 95);
    }
};

QTEST_GUILESS_MAIN(TestWorkbenchOverview)
#include "tst_workbench_overview.moc"
