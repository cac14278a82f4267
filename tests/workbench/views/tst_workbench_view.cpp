#include "app/app_context.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "shell/commands/shell_commands.h"
#include "support/test_context.h"
#include "ui/list_states.h"
#include "ui/stat_tiles.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "workbench/views/workbench_chart.h"
#include "workbench/views/workbench_recent_row.h"
#include "workbench/views/workbench_view.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using namespace hc;
using namespace Qt::StringLiterals;
using namespace hc::test;

namespace {

struct Screen {
    TestContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};

    Screen() {
        theme::apply(*qApp);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::workbench);
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
    }
    void at(const QTime& time) {
        ctx.clock().setMs(QDateTime(QDate(2026, 3, 3), time).toMSecsSinceEpoch());
    }
};

} // namespace

class TestWorkbenchView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The greeting follows the clock the context runs on.
    void greetingByHour_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("05:59") << QTime(5, 59) << QStringLiteral("夜深了");
        QTest::newRow("06:00") << QTime(6, 0) << QStringLiteral("早上好");
        QTest::newRow("10:59") << QTime(10, 59) << QStringLiteral("早上好");
        QTest::newRow("11:00") << QTime(11, 0) << QStringLiteral("中午好");
        QTest::newRow("12:59") << QTime(12, 59) << QStringLiteral("中午好");
        QTest::newRow("13:00") << QTime(13, 0) << QStringLiteral("下午好");
        QTest::newRow("17:59") << QTime(17, 59) << QStringLiteral("下午好");
        QTest::newRow("18:00") << QTime(18, 0) << QStringLiteral("晚上好");
    }
    void greetingByHour() {
        QFETCH(QTime, time);
        QFETCH(QString, greeting);
        Screen s;
        s.at(time);
        WorkbenchView view(s.view);
        QCOMPARE(view.heading()->text(), greeting + QStringLiteral("，医生"));
        QCOMPARE(view.dateLine()->text(), QStringLiteral("2026年3月3日 星期二"));
    }

    // Spinners until all three are in; then the figures, the picture and the rows, each of which
    // opens its order.
    void loadsAndOpensARecord() {
        Screen s;
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply statistics =
            FakeTransport::envelope(QJsonObject{{u"total"_s, 12},
                                                {u"pending"_s, 2},
                                                {u"completed"_s, 5},
                                                {u"monthly_amount"_s, 1234.5}});
        statistics.gate = gate;
        s.ctx.transport().on("GET", QStringLiteral("/records/statistics"), statistics);
        s.ctx.transport().on("GET", QStringLiteral("/patients/statistics"),
                             FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("x")));
        s.ctx.transport().on(
            "GET", QStringLiteral("/records"),
            FakeTransport::envelope(QJsonObject{
                {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, 77},
                                                    {u"patient_name"_s, QStringLiteral("王秀英")},
                                                    {u"total_amount"_s, 88},
                                                    {u"status"_s, 1}},
                                        QJsonObject{{u"id"_s, 78}, {u"patient_name"_s, u""_s}}}}}));
        WorkbenchView view(s.view);
        view.resize(1200, 900);
        view.show();
        QTRY_COMPARE(s.ctx.transport().count("GET", QStringLiteral("/records")), 1);
        QVERIFY(view.figures()->isLoading());
        Q_EMIT gate->fired();
        QTRY_VERIFY(!view.figures()->isLoading());
        QCOMPARE(view.figures()->values(),
                 (QStringList{u"12"_s, u"2"_s, u"5"_s, u"--"_s, QStringLiteral("¥1234.50")}));
        QVERIFY(view.chart()->showsChart());
        QCOMPARE(view.recentRows().size(), 2);
        const QStringList first = view.recentRows().first()->texts();
        QCOMPARE(first.first(), QStringLiteral("王"));
        QVERIFY(first.contains(QStringLiteral("¥88.00")));
        QCOMPARE(view.recentRows().last()->texts().first(), QString()); // no name, empty badge

        QTest::keyClick(view.recentRows().first(), Qt::Key_Return);
        QCOMPARE(s.router.current().name(), routeNames::orderDetail);
        QCOMPARE(s.router.current().param(QStringLiteral("id")), QStringLiteral("77"));
    }

    void failedListShowsNoRecords() {
        Screen s;
        s.ctx.transport().setFallback([](const HttpRequest&) {
            return FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("x"));
        });
        WorkbenchView view(s.view);
        QTRY_VERIFY(!view.figures()->isLoading());
        QCOMPARE(view.recentArea()->currentWidget(), view.recentArea()->emptyLine());
        QCOMPARE(view.recentArea()->emptyLine()->text(), QStringLiteral("暂无处方记录"));
        QCOMPARE(view.figures()->values(), QStringList(5, QStringLiteral("--")));
        QVERIFY(!view.chart()->showsChart());
    }

    // Failed figures are no empty picture: the chart says so and asks again when told.
    void failedStatisticsOfferARetry() {
        Screen s;
        s.ctx.transport().on("GET", QStringLiteral("/records/statistics"),
                             FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("x")));
        s.ctx.transport().on("GET", QStringLiteral("/records/statistics"),
                             FakeTransport::envelope(QJsonObject{{u"total"_s, 3}, {u"paid"_s, 3}}));
        WorkbenchView view(s.view);
        QTRY_VERIFY(!view.figures()->isLoading());
        QVERIFY(view.chart()->showsFailure());
        QCOMPARE(view.figures()->values().first(), QStringLiteral("--"));
        view.chart()->retryButton()->click();
        QTRY_VERIFY(view.chart()->showsChart());
        QCOMPARE(view.figures()->values().first(), QStringLiteral("3"));
        QCOMPARE(s.ctx.transport().count("GET", QStringLiteral("/records/statistics")), 2);
    }

    void shortcutsOpenTheirScreens() {
        Screen s;
        WorkbenchView view(s.view);
        const QStringList routes{routeNames::prescription, routeNames::records, routeNames::ai,
                                 routeNames::tplPrescription};
        QCOMPARE(view.shortcuts().size(), routes.size());
        QVERIFY(view.shortcuts().first()->property("highlight").toBool());
        for (int i = 0; i < routes.size(); ++i) {
            view.shortcuts().at(i)->click();
            QCOMPARE(s.router.current().name(), routes.at(i));
        }
    }
};

QTEST_MAIN(TestWorkbenchView)
#include "tst_workbench_view.moc"
