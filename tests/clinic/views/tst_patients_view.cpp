#include "app/app_context.h"
#include "clinic/patient_detail_state.h"
#include "clinic/patient_list.h"
#include "clinic/views/patient_detail_view.h"
#include "clinic/views/patient_history_card.h"
#include "clinic/views/patient_rows.h"
#include "clinic/views/patients_view.h"
#include "clinic/views/records_parts.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "support/test_context.h"
#include "ui/search_field.h"
#include "ui/stat_tiles.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace hc;
using namespace Qt::StringLiterals;
using namespace hc::test;

namespace {

template <typename Context> struct Screen {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;

    Screen() {
        theme::apply(*qApp);
        window.resize(1280, 760);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::patients);
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        feedback.attachHost(&window);
    }
    template <typename View> View* show(View* screen) {
        window.layout()->addWidget(screen);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return nullptr;
        return screen;
    }
    PatientsView* openList() { return show(new PatientsView(view, 20, &window)); }
    PatientDetailView* openDetail(const QString& id) {
        router.push(routeNames::patientDetail, {{QStringLiteral("id"), id}});
        return show(new PatientDetailView(view, router.current(), &window));
    }
};

QJsonObject historyEntry(const QJsonValue& id) {
    return QJsonObject{{u"id"_s, id},
                       {u"date"_s, u"2025-03-12"_s},
                       {u"diagnosis"_s, QStringLiteral("气血两虚证")},
                       {u"total_amount"_s, 128.5},
                       {u"medicines"_s, QJsonArray{QJsonObject{{u"name"_s, QStringLiteral("黄芪")},
                                                               {u"dosage"_s, u"30g"_s}}}}};
}

} // namespace

class TestPatientsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The demo's register fills three pages; scrolling to the end loads them in turn and the
    // short last page ends the paging.
    void scrollsThroughThreePages() {
        Screen<DemoContext> s;
        PatientsView* list = s.openList();
        QVERIFY(list);
        QTRY_COMPARE(list->rows().size(), PatientList::pageSize);
        QVERIFY(list->moreSpinner()->isVisible());
        QScrollBar* bar = list->rowsArea()->verticalScrollBar();
        // Each poll scrolls to the end as laid out by then.
        const auto toEnd = [bar] {
            bar->setValue(bar->maximum());
            return true;
        };
        QTRY_VERIFY(toEnd() && list->rows().size() == 2 * PatientList::pageSize);
        QTRY_VERIFY(toEnd() && !list->list().hasMore());
        QVERIFY(list->rows().size() > 2 * PatientList::pageSize);
        QVERIFY(!list->moreSpinner()->isVisible());
        QCOMPARE(list->statistics()->values().first(), QString::number(list->rows().size()));
    }

    // The row's cells as the doctor reads them; opening it carries the row to the detail.
    void rowOpensTheDetail() {
        Screen<TestContext> s;
        s.ctx.transport().on(
            "GET", QStringLiteral("/patients"),
            FakeTransport::envelope(QJsonObject{
                {u"list"_s, QJsonArray{QJsonObject{{u"id"_s, 9},
                                                   {u"name"_s, QStringLiteral("赵丽华")},
                                                   {u"gender"_s, QStringLiteral("女")},
                                                   {u"age"_s, 48},
                                                   {u"phone"_s, u"13303717207"_s},
                                                   {u"symptoms"_s, QStringLiteral("潮热盗汗")},
                                                   {u"prescription_count"_s, 2}}}}}));
        s.ctx.transport().on("GET", QStringLiteral("/patients/statistics"),
                             FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("x")));
        PatientsView* list = s.openList();
        QVERIFY(list);
        QTRY_COMPARE(list->rows().size(), 1);
        const QStringList cells = list->rows().first()->cellTexts();
        for (const QString& text :
             {QStringLiteral("赵丽华"), QStringLiteral("女/48岁"), QStringLiteral("暂无"),
              QStringLiteral("2"), QStringLiteral("潮热盗汗")})
            QVERIFY2(cells.contains(text), qPrintable(text));
        QVERIFY(!cells.contains(QStringLiteral("暂无诊断记录"))); // a description alone
        QCOMPARE(list->statistics()->values(), (QStringList{u"1"_s, u"0"_s, u"0"_s}));

        QTest::keyClick(list->rows().first(), Qt::Key_Space);
        QCOMPARE(s.router.current().name(), routeNames::patientDetail);
        QCOMPARE(s.router.current().param(QStringLiteral("id")), QStringLiteral("9"));
        // The detail is slow: the header is there at once.
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply detail = FakeTransport::envelope(QJsonObject{{u"id"_s, 9}});
        detail.gate = gate;
        s.ctx.transport().on("GET", QStringLiteral("/patients/9"), detail);
        PatientDetailView detailView(s.view, s.router.current());
        QCOMPARE(detailView.state().header().name, QStringLiteral("赵丽华"));
        Q_EMIT gate->fired();
        QTRY_VERIFY(!detailView.state().detailLoading());
        QCOMPARE(detailView.badgeText(), QStringLiteral("赵"));
        QVERIFY(detailView.profileTexts().contains(QStringLiteral("未知")));
    }

    // Back from a patient the list is where it was; from elsewhere it starts over.
    void returnAndRevisit() {
        Screen<DemoContext> s;
        PatientsView* list = s.openList();
        QVERIFY(list);
        QTRY_COMPARE(list->rows().size(), PatientList::pageSize);
        QScrollBar* bar = list->rowsArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 300);
        bar->setValue(300);
        list->filterChip(QStringLiteral("三个月内"))->click();
        QTRY_VERIFY(!list->list().loading() && bar->maximum() > 200);
        bar->setValue(200);
        list->openPatient(list->list().items().first());
        list->hide();
        s.router.back();
        list->show();
        QTRY_COMPARE(bar->value(), 200);
        QCOMPARE(list->list().timeFilter(), QStringLiteral("三个月内"));

        list->searchField()->setText(QStringLiteral("王"));
        s.router.push(routeNames::records);
        list->hide();
        s.router.push(routeNames::patients);
        list->show();
        QTRY_VERIFY(!list->list().loading());
        QVERIFY(list->searchField()->text().isEmpty());
        QCOMPARE(list->list().keyword(), QString());
        QCOMPARE(list->list().timeFilter(), QStringLiteral("all"));
        QVERIFY(list->filterChip(QStringLiteral("all"))->isChecked());
        QCOMPARE(list->savedScrollTop(), 0);
        QCOMPARE(bar->value(), 0);
    }

    void failureAndRetry() {
        Screen<TestContext> s;
        s.ctx.transport().on(
            "GET", QStringLiteral("/patients"),
            FakeTransport::envelope(QJsonValue(), 500, QStringLiteral("服务繁忙")));
        s.ctx.transport().on("GET", QStringLiteral("/patients"),
                             FakeTransport::envelope(QJsonObject{{u"list"_s, QJsonArray{}}}));
        PatientsView* list = s.openList();
        QVERIFY(list);
        QTRY_COMPARE(list->body()->currentWidget(), list->errorPage());
        QCOMPARE(list->errorPage()->text(), QStringLiteral("加载失败"));
        QCOMPARE(list->errorPage()->hint(), QStringLiteral("服务繁忙"));
        list->errorPage()->button()->click();
        QTRY_COMPARE(list->body()->currentWidget(), list->emptyPage());
        QCOMPARE(list->emptyPage()->text(), QStringLiteral("未找到相关患者"));
    }

    // A history entry without an id answers both buttons with a warning; the others open their
    // order, and one follow-up at a time keeps every button off while it runs.
    void historyActions() {
        Screen<TestContext> s;
        s.ctx.transport().on("GET", QStringLiteral("/patients/3"),
                             FakeTransport::envelope(QJsonObject{{u"id"_s, 3}}));
        s.ctx.transport().on(
            "GET", QStringLiteral("/patients/3/prescriptions"),
            FakeTransport::envelope(QJsonArray{historyEntry(QJsonValue()), historyEntry(5012)}));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply order =
            FakeTransport::envelope(QJsonValue(), 404, QStringLiteral("无"));
        order.gate = gate;
        s.ctx.transport().on("GET", QStringLiteral("/records/5012"), order);
        PatientDetailView* detail = s.openDetail(QStringLiteral("3"));
        QVERIFY(detail);
        QTRY_COMPARE(detail->historyCards().size(), 2);
        QCOMPARE(detail->historyCount()->text(), QStringLiteral("共2条记录"));
        PatientHistoryCard* blank = detail->historyCards().first();
        PatientHistoryCard* real = detail->historyCards().last();
        QCOMPARE(real->medicineTexts(), QStringList{QStringLiteral("黄芪 30g")});
        QCOMPARE(detail->badgeText(), QStringLiteral("患"));

        blank->detailButton()->click();
        blank->followUpButton()->click();
        QCOMPARE(s.notices.size(), 2);
        for (const Notice& notice : s.notices) {
            QCOMPARE(notice.kind, NoticeKind::Warning);
            QCOMPARE(notice.text, QStringLiteral("无效的处方ID"));
        }

        real->followUpButton()->click();
        QTRY_VERIFY(s.feedback.busy());
        QCOMPARE(s.feedback.busyMessage(), QStringLiteral("正在加载处方数据..."));
        QVERIFY(!real->followUpButton()->isEnabled());
        QVERIFY(!blank->detailButton()->isEnabled());
        detail->startFollowUp(QStringLiteral("5012")); // the key path while one runs
        Q_EMIT gate->fired();
        QTRY_VERIFY(real->followUpButton()->isEnabled());
        QCOMPARE(s.ctx.transport().count("GET", QStringLiteral("/records/5012")), 1);
        QCOMPARE(s.notices.last().text, QStringLiteral("获取处方详情失败"));

        real->detailButton()->click();
        QCOMPARE(s.router.current().name(), routeNames::orderDetail);
        QCOMPARE(s.router.current().param(QStringLiteral("id")), QStringLiteral("5012"));
    }

    // "再次开方" of an order that could not be fetched at all says why.
    void followUpWithoutAnAnswer() {
        Screen<TestContext> s;
        s.ctx.transport().on("GET", QStringLiteral("/patients/3"),
                             FakeTransport::envelope(QJsonObject{{u"id"_s, 3}}));
        s.ctx.transport().on("GET", QStringLiteral("/patients/3/prescriptions"),
                             FakeTransport::envelope(QJsonArray{historyEntry(5012)}));
        s.ctx.transport().on("GET", QStringLiteral("/records/5012"), FakeTransport::failure());
        PatientDetailView* detail = s.openDetail(QStringLiteral("3"));
        QVERIFY(detail);
        QTRY_COMPARE(detail->historyCards().size(), 1);
        detail->historyCards().first()->followUpButton()->click();
        QTRY_VERIFY(!s.notices.isEmpty());
        QCOMPARE(s.notices.last().text, QStringLiteral("再次开方失败: 网络请求失败"));
        QVERIFY(!s.feedback.busy());
    }
};

QTEST_MAIN(TestPatientsView)
#include "tst_patients_view.moc"
