#include "app/app_context.h"
#include "clinic/records_store.h"
#include "clinic/views/records_pager.h"
#include "clinic/views/records_parts.h"
#include "clinic/views/records_table.h"
#include "clinic/views/records_table_model.h"
#include "clinic/views/records_view.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "demo/demo_switches.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "prescription/draft_store.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "support/test_context.h"
#include "ui/skeleton_rows.h"
#include "ui/theme.h"
#include "ui/view_context.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

using namespace hc;
using namespace hc::test;

namespace {

// The screen in a window of its own; notices are collected.
template <typename Context> struct Screen {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;
    RecordsView* screen = nullptr;

    Screen() {
        theme::apply(*qApp);
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        router.push(routeNames::records);
        ctx.preferences().set(storageKeys::token, QStringLiteral("t"));
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        feedback.attachHost(&window);
    }
    void open() {
        screen = new RecordsView(view, &window);
        window.layout()->addWidget(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    RecordsStore& store() { return ctx.app().records(); }
    QWidget* shown() const { return screen->body()->currentWidget(); }
    bool showsTable() const { return shown() == screen->table(); }
    QPoint cellCentre(int row, int column) const {
        RecordsTable* table = screen->table();
        return table->visualRect(table->model()->index(row, column)).center();
    }
    void click(const QPoint& point) {
        QTest::mouseClick(screen->table()->viewport(), Qt::LeftButton, {}, point);
    }
};

using DemoScreen = Screen<DemoContext>;
using FakeScreen = Screen<TestContext>;

// One row per name, with ids from 1.
FakeTransport::Reply onePage(const QString& name, const QString& second = QString()) {
    QJsonArray items{
        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("patient_name"), name}}};
    if (!second.isEmpty())
        items.append(
            QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("patient_name"), second}});
    return FakeTransport::envelope(
        QJsonObject{{QStringLiteral("items"), items}, {QStringLiteral("total"), items.size()}});
}

int followUpState(RecordsTable* table, int row) {
    return table->model()
        ->index(row, RecordsTableModel::ActionColumn)
        .data(RecordsTableModel::FollowUpRole)
        .toInt();
}

} // namespace

class TestRecordsView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsThePage() {
        DemoScreen s;
        s.open();
        QTRY_VERIFY(s.showsTable());
        RecordsTable* table = s.screen->table();
        QCOMPARE(table->model()->rowCount(), 10);
        QCOMPARE(table->model()->columnCount(), 7);
        QCOMPARE(table->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("操作"));
        const QModelIndex amount = table->model()->index(0, RecordsTableModel::AmountColumn);
        QVERIFY(amount.data().toString().startsWith(u'¥'));
        QCOMPARE(s.screen->pager()->summary(), QStringLiteral("共 23 条记录，第 1/3 页"));
        QCOMPARE(s.screen->pager()->items(),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QVERIFY(!s.screen->pager()->previousButton()->isEnabled());
        QTRY_COMPARE(s.screen->statistics()->values().first(), QStringLiteral("23"));
        QVERIFY(!s.screen->resultBar()->isVisibleTo(s.screen));

        s.screen->pager()->pageButton(3)->click();
        QTRY_COMPARE(s.screen->pager()->summary(), QStringLiteral("共 23 条记录，第 3/3 页"));
        QTRY_COMPARE(table->model()->rowCount(), 3);
        QVERIFY(!s.screen->pager()->nextButton()->isEnabled());
    }

    // The row opens the order; the action cell never does, its links act on their own.
    void rowAndActionCell() {
        DemoScreen s;
        s.open();
        QTRY_VERIFY(s.showsTable());
        const qint64 firstId = s.store().records().first().id;
        s.click(s.cellCentre(0, RecordsTableModel::PatientColumn));
        QCOMPARE(s.router.current().name(), routeNames::orderDetail);
        QCOMPARE(s.router.current().param(QStringLiteral("id")), QString::number(firstId));
        s.router.push(routeNames::records);
        QTRY_VERIFY(s.showsTable());

        RecordsTable* table = s.screen->table();
        const QRect cell =
            table->visualRect(table->model()->index(1, RecordsTableModel::ActionColumn));
        s.click(QPoint(cell.center().x(), cell.top() + 4)); // above the links
        QCOMPARE(s.router.current().name(), routeNames::records);
        s.click(table->actionRect(1, RecordsDelegate::Action::View).center());
        QCOMPARE(s.router.current().param(QStringLiteral("id")),
                 QString::number(s.store().records().at(1).id));
        s.router.push(routeNames::records);
        QTRY_VERIFY(s.showsTable());

        // Follow-up from a row: the others wait, the overlay comes and goes, the form opens.
        s.click(table->actionRect(2, RecordsDelegate::Action::FollowUp).center());
        QTRY_COMPARE(s.router.current().name(), routeNames::prescription);
        QTRY_VERIFY(!s.notices.isEmpty());
        QCOMPARE(s.notices.last().text, QStringLiteral("复诊数据已加载，请确认后提交"));
        QCOMPARE(s.notices.last().durationMs, 2000);
        QCOMPARE(s.feedback.busyMessage(), QStringLiteral("正在加载复诊数据..."));
        QVERIFY(!s.feedback.busy());
        QCOMPARE(s.ctx.app().prescription().state().patientInfo->name,
                 s.store().records().at(2).patientName);
        QCOMPARE(followUpState(table, 0),
                 static_cast<int>(RecordsTableModel::FollowUpState::Ready));
    }

    void followUpOfAMissingOrder() {
        FakeScreen s;
        s.ctx.transport().on("GET", QStringLiteral("/records"),
                             onePage(QStringLiteral("甲"), QStringLiteral("乙")));
        s.open();
        QTRY_VERIFY(s.showsTable());
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply missing =
            FakeTransport::json(QJsonObject{{QStringLiteral("code"), 404}}, 404);
        missing.gate = gate;
        s.ctx.transport().on("GET", QStringLiteral("/records/1"), missing);
        RecordsTable* table = s.screen->table();
        const QPoint link = table->actionRect(0, RecordsDelegate::Action::FollowUp).center();
        s.click(link);
        using State = RecordsTableModel::FollowUpState;
        QTRY_COMPARE(followUpState(table, 0), static_cast<int>(State::Running));
        QCOMPARE(followUpState(table, 1), static_cast<int>(State::Blocked));
        QVERIFY(s.feedback.busy());
        s.click(link); // one at a time
        s.click(table->actionRect(1, RecordsDelegate::Action::FollowUp).center());
        QCOMPARE(s.router.current().name(), routeNames::records);
        Q_EMIT gate->fired();
        QTRY_VERIFY(!s.notices.isEmpty());
        QCOMPARE(s.notices.last().text, QStringLiteral("获取订单详情失败"));
        QVERIFY(!s.feedback.busy());
        QCOMPARE(s.ctx.transport().count("GET", QStringLiteral("/records/1")), 1);
        QCOMPARE(s.ctx.transport().count("GET", QStringLiteral("/records/2")), 0);
        QCOMPARE(followUpState(table, 1), static_cast<int>(State::Ready));
        QCOMPARE(s.router.current().name(), routeNames::records);
    }

    // No answer at all is said as such; and a follow-up whose screen goes takes its overlay
    // along and says nothing more.
    void followUpWithoutAnAnswer() {
        FakeScreen s;
        s.ctx.transport().on("GET", QStringLiteral("/records"), onePage(QStringLiteral("甲")));
        s.ctx.transport().on("GET", QStringLiteral("/records/1"), FakeTransport::failure());
        s.open();
        QTRY_VERIFY(s.showsTable());
        s.click(s.screen->table()->actionRect(0, RecordsDelegate::Action::FollowUp).center());
        QTRY_VERIFY(!s.notices.isEmpty());
        QCOMPARE(s.notices.last().text, QStringLiteral("复诊失败: 网络请求失败"));
        QCOMPARE(s.notices.last().kind, NoticeKind::Error);
        QVERIFY(!s.feedback.busy());
    }

    void followUpGoesWithTheScreen() {
        FakeScreen s;
        s.ctx.transport().on("GET", QStringLiteral("/records"), onePage(QStringLiteral("甲")));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply order = FakeTransport::envelope(QJsonObject{
            {QStringLiteral("id"), 1}, {QStringLiteral("patient_name"), QStringLiteral("甲")}});
        order.gate = gate;
        s.ctx.transport().on("GET", QStringLiteral("/records/1"), order);
        s.open();
        QTRY_VERIFY(s.showsTable());
        s.click(s.screen->table()->actionRect(0, RecordsDelegate::Action::FollowUp).center());
        QTRY_VERIFY(s.feedback.busy());
        delete s.screen;
        QVERIFY(!s.feedback.busy());
        Q_EMIT gate->fired();
        for (int pass = 0; pass < 20; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(s.notices.isEmpty());
        QCOMPARE(s.router.current().name(), routeNames::records);
        QVERIFY(!s.ctx.app().prescription().state().patientInfo);
    }

    void searchAndClear() {
        FakeScreen s;
        // The first page, the search (held), then the first page again for ever.
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply searched = onePage(QStringLiteral("张三"));
        searched.gate = gate;
        s.ctx.transport().on("GET", QStringLiteral("/records"), onePage(QStringLiteral("甲")));
        s.ctx.transport().on("GET", QStringLiteral("/records"), searched);
        s.ctx.transport().on("GET", QStringLiteral("/records"), onePage(QStringLiteral("甲")));
        s.open();
        QTRY_VERIFY(s.showsTable());
        s.screen->searchField()->setText(QStringLiteral("  张三 "));
        s.screen->statusSelector()->setCurrentIndex(1);
        s.screen->searchButton()->click();
        QTest::keyClick(s.screen->searchField(), Qt::Key_Return);
        s.screen->searchButton()->click();
        QTRY_COMPARE(s.ctx.transport().count("GET", QStringLiteral("/records")), 2);
        QVERIFY(qobject_cast<SkeletonRows*>(s.shown()));
        QVERIFY(!s.screen->refreshButton()->isEnabled());
        Q_EMIT gate->fired();
        QTRY_VERIFY(s.showsTable());
        QCOMPARE(s.ctx.transport().count("GET", QStringLiteral("/records")), 2);
        const QUrlQuery sent(
            QUrl(s.ctx.transport().last("GET", QStringLiteral("/records"))->url).query());
        QCOMPARE(sent.queryItemValue(QStringLiteral("status")), QStringLiteral("1"));
        QVERIFY(s.screen->resultBar()->isVisibleTo(s.screen));
        QCOMPARE(s.screen->resultBar()->text(),
                 QStringLiteral("搜索 关键词\"张三\" 和 状态\"待支付\"，共找到 1 条记录"));

        s.screen->resultClearButton()->click();
        QTRY_VERIFY(!s.screen->resultBar()->isVisibleTo(s.screen));
        QCOMPARE(s.screen->searchField()->text(), QString());
        QCOMPARE(s.screen->statusSelector()->currentIndex(), 0);
        QVERIFY(!s.ctx.transport()
                     .last("GET", QStringLiteral("/records"))
                     ->url.contains(QStringLiteral("keyword")));
    }

    void emptyAndFailed() {
        DemoScreen s;
        s.ctx.preferences().set(demo::switchKeys::empty, QStringLiteral("1"));
        s.open();
        QTRY_COMPARE(s.shown(), s.screen->emptyPage());
        QCOMPARE(s.screen->emptyPage()->text(), QStringLiteral("暂无记录"));
        QVERIFY(!s.screen->pager()->isVisibleTo(s.screen));

        s.ctx.preferences().set(demo::switchKeys::empty, QString());
        s.ctx.preferences().set(demo::switchKeys::fail, QStringLiteral("records"));
        s.screen->refresh();
        QTRY_COMPARE(s.shown(), s.screen->errorPage());
        QCOMPARE(s.screen->errorPage()->text(), QStringLiteral("获取记录列表失败"));
        QCOMPARE(s.screen->statistics()->values().first(), QStringLiteral("--"));

        s.ctx.preferences().set(demo::switchKeys::fail, QString());
        s.screen->errorPage()->button()->click();
        QTRY_VERIFY(s.showsTable());
        QTRY_COMPARE(s.screen->statistics()->values().first(), QStringLiteral("23"));
    }

    // Back from an order: the same search again. From elsewhere: a fresh start.
    void returnAndRevisit() {
        FakeScreen s;
        s.ctx.transport().on("GET", QStringLiteral("/records"), onePage(QStringLiteral("甲")));
        s.open();
        QTRY_VERIFY(s.showsTable());
        s.screen->searchField()->setText(QStringLiteral("甲"));
        s.screen->searchButton()->click();
        QTRY_COMPARE(s.ctx.transport().count("GET", QStringLiteral("/records")), 2);
        QTRY_VERIFY(!s.store().isLoading());

        s.router.push(routeNames::orderDetail, {{QStringLiteral("id"), QStringLiteral("1")}});
        s.router.push(routeNames::records);
        QTRY_VERIFY(s.showsTable());
        QTRY_COMPARE(s.ctx.transport().count("GET", QStringLiteral("/records")), 3);
        QVERIFY(s.ctx.transport()
                    .last("GET", QStringLiteral("/records"))
                    ->url.contains(QStringLiteral("keyword")));
        QCOMPARE(s.screen->searchField()->text(), QStringLiteral("甲"));
        QTRY_VERIFY(!s.store().isLoading());

        s.router.push(routeNames::workbench);
        s.router.push(routeNames::records);
        QTRY_VERIFY(s.showsTable());
        QTRY_COMPARE(s.ctx.transport().count("GET", QStringLiteral("/records")), 4);
        QVERIFY(!s.ctx.transport()
                     .last("GET", QStringLiteral("/records"))
                     ->url.contains(QStringLiteral("keyword")));
        QCOMPARE(s.screen->searchField()->text(), QString());
    }
};

QTEST_MAIN(TestRecordsView)
#include "tst_records_view.moc"
