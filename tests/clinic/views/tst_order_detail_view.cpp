#include "app/app_context.h"
#include "clinic/foreground_poller.h"
#include "clinic/views/image_viewer.h"
#include "clinic/views/order_detail_cards.h"
#include "clinic/views/order_detail_view.h"
#include "clinic/views/paper_dialog.h"
#include "clinic/views/records_parts.h"
#include "clinic/views/sheet_printer.h"
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "core/storage_keys.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "support/test_context.h"
#include "ui/base_modal.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/views/close_behavior_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

const QString detailPath = u"/records/77"_s;
const QString statusPath = u"/payment/status/RX77"_s;

QJsonObject order(int status, const QJsonObject& extra = {}) {
    QJsonObject o{
        {u"id"_s, 77},
        {u"prescription_no"_s, u"RX77"_s},
        {u"patient_name"_s, u"王秀英"_s},
        {u"patient_gender"_s, u"2"_s},
        {u"patient_age"_s, 52},
        {u"status"_s, status},
        {u"total_amount"_s, 100},
        {u"medicine_total"_s, 67},
        {u"items"_s, QJsonArray{QJsonObject{
                         {u"herb_name"_s, u"黄芪"_s}, {u"quantity"_s, 9}, {u"subtotal"_s, 10}}}}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

FakeTransport::Reply statusReply(int payment, int prescription) {
    return FakeTransport::envelope(
        QJsonObject{{u"status"_s, payment}, {u"prescription_status"_s, prescription}});
}

template <typename Context> struct Screen {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    ViewContext view{ctx.app(), router, feedback, commands};
    QWidget window;
    QList<Notice> notices;
    QList<ConfirmOptions> confirmations;
    OrderDetailView* screen = nullptr;

    Screen() {
        theme::apply(*qApp);
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        ctx.preferences().set(storageKeys::token, u"t"_s);
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& options) { confirmations.append(options); });
        feedback.attachHost(&window);
    }
    void open(const QString& reference) {
        router.push(routeNames::orderDetail, {{u"id"_s, reference}});
        window.show();
        screen = new OrderDetailView(view, reference, &window);
        window.layout()->addWidget(screen);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    bool showsContent() const { return screen->states()->currentWidget() == screen->contentPage(); }
    const std::optional<OrderDetail>& order() const { return screen->model().state().order; }
    QStringList texts() const {
        QStringList all;
        for (QLabel* label : screen->findChildren<QLabel*>())
            if (label->isVisibleTo(screen))
                all.append(label->text());
        return all;
    }
};

// Payment dialogs that answer at once and count how often they were opened.
struct CountingDialogs final : PaymentDialogs {
    int opened = 0;
    bool paid = false;
    QCoro::Task<bool> payOnline(OnlinePaymentRequest) override { return answer(); }
    QCoro::Task<bool> payByPatient(QJsonValue) override { return answer(); }
    QCoro::Task<bool> answer() {
        ++opened;
        co_return paid;
    }
};

struct FakeScreen : Screen<TestContext> {
    FakeTransport& transport() { return ctx.transport(); }
    void script(const QJsonObject& detail) {
        transport().on("GET", detailPath, FakeTransport::envelope(detail));
        transport().on("GET", u"/order-management/orders/77/process"_s,
                       FakeTransport::envelope(QJsonArray()));
        transport().on("GET", u"/order-management/orders/77/logistics"_s,
                       FakeTransport::envelope(QJsonValue(), 404, u"not found"_s));
    }
    int statusQueries() { return ctx.transport().count("GET", statusPath); }
    int detailLoads() { return ctx.transport().count("GET", detailPath); }
};

} // namespace

class TestOrderDetailView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Unpaid: the status is asked for at once, then again 5 s after each answer.
    void unpaidOrderIsWatched() {
        FakeScreen s;
        s.script(order(1));
        s.transport().on("GET", statusPath, statusReply(1, 1));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        QTRY_COMPARE(s.statusQueries(), 1);
        ForegroundPoller& poller = s.screen->model().poller();
        QTRY_VERIFY(!poller.running());
        QVERIFY(poller.timer().isActive());
        QCOMPARE(poller.timer().interval(), 5000);
        QVERIFY(s.screen->payButton()->isVisibleTo(s.screen));
        QVERIFY(s.texts().contains(u"该处方尚未支付，付款成功后才会进入审核和制作流程。"_s));
        QCOMPARE(s.screen->statusPill()->text(), u"待支付"_s);

        // Any confirmation over the screen holds the watch.
        s.feedback.askConfirm({u"确认？"_s, {}});
        QVERIFY(!poller.canRefresh());
        QVERIFY(!poller.timer().isActive());
        poller.run();
        s.screen->model().watchTick();
        QCOMPARE(s.statusQueries(), 1);
        s.feedback.answerConfirm(false);
        QTRY_COMPARE(s.statusQueries(), 2);
    }

    // A new prescription status reloads silently; a silent reload that gets no valid order keeps
    // what is shown.
    void statusChangeReloadsSilently() {
        FakeScreen s;
        s.script(order(1));
        s.transport().on("GET", statusPath, statusReply(1, 1));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        QTRY_COMPARE(s.statusQueries(), 1);
        QTRY_VERIFY(!s.screen->model().poller().running());
        QCOMPARE(s.detailLoads(), 1);

        s.transport().replace("GET", detailPath,
                              FakeTransport::envelope(order(1, {{u"patient_name"_s, u" "_s}})));
        s.transport().replace("GET", statusPath, statusReply(1, 2));
        s.screen->model().poller().run();
        QTRY_COMPARE(s.detailLoads(), 2);
        QTRY_VERIFY(!s.screen->model().loadInProgress());
        QCOMPARE(s.order()->patientName, u"王秀英"_s);
        QVERIFY(s.showsContent());

        s.transport().replace("GET", detailPath, FakeTransport::envelope(order(2)));
        s.screen->model().poller().run();
        QTRY_COMPARE(s.order()->status, 2);
        QCOMPARE(s.statusQueries(), 3);
        // Paid: the watch ends.
        QVERIFY(!s.screen->model().poller().timer().isActive());
        QVERIFY(!s.screen->payButton()->isVisibleTo(s.screen));
    }

    void corporateUnpaidOrder() {
        FakeScreen s;
        s.script(order(1, {{u"is_corporate_order"_s, true}}));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        QVERIFY(s.texts().contains(u"企业大客户免支付，本单无需选择支付方式。"_s));
        QVERIFY(!s.screen->payButton()->isVisibleTo(s.screen));
        QVERIFY(!s.screen->patientPayButton()->isVisibleTo(s.screen));
        QVERIFY(!s.screen->model().poller().timer().isActive());
        QTest::qWait(0);
        QCOMPARE(s.statusQueries(), 0);
    }

    void missingOrder_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("text");
        QTest::newRow("record id") << "77"
                                   << "开方记录不存在或已被删除";
        QTest::newRow("order number") << "RX-9"
                                      << "订单不存在或已被删除";
    }
    void missingOrder() {
        QFETCH(QString, reference);
        QFETCH(QString, text);
        FakeScreen s;
        s.transport().setFallback([](const HttpRequest&) {
            return FakeTransport::envelope(QJsonValue(), 404, u"订单不存在"_s);
        });
        s.open(reference);
        QTRY_COMPARE(s.screen->states()->currentWidget(), s.screen->errorPage());
        QCOMPARE(s.screen->errorPage()->text(), text);
        QVERIFY(!s.screen->statusPill()->isVisibleTo(s.screen)); // no order, no state to name
    }

    void failedLoadOffersReload() {
        FakeScreen s;
        s.transport().on("GET", detailPath, FakeTransport::envelope(QJsonValue(), 500, u"x"_s));
        s.transport().on("GET", detailPath, FakeTransport::envelope(order(2)));
        s.open(u"77"_s);
        QTRY_COMPARE(s.screen->states()->currentWidget(), s.screen->errorPage());
        QCOMPARE(s.screen->errorPage()->text(), u"加载数据失败，请重试"_s);
        s.screen->errorPage()->button()->click();
        QTRY_VERIFY(s.showsContent());
    }

    void refundIsConfirmedThenSent() {
        FakeScreen s;
        const QString deadline = s.ctx.clock().now().addDays(3).toString(Qt::ISODate);
        s.script(order(2, {{u"refund_deadline"_s, deadline}}));
        s.transport().on(
            "POST", u"/payment/refund/RX77"_s,
            FakeTransport::envelope(QJsonObject{{u"requires_original_refund"_s, false}}));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        QVERIFY(s.screen->refundButton()->isVisibleTo(s.screen));
        s.screen->refundButton()->click();
        QCOMPARE(s.confirmations.size(), 1);
        QCOMPARE(s.confirmations.first().title, u"确认提交退单退款申请？"_s);
        QCOMPARE(
            s.confirmations.first().content,
            u"订单号：RX77\n患者：王秀英\n提交后需要后台审核。\n审核通过后按实际支付记录原路退款。"_s);
        s.screen->refundButton()->click(); // one question at a time
        QCOMPARE(s.confirmations.size(), 1);
        s.feedback.answerConfirm(true);
        QTRY_COMPARE(s.ctx.transport().count("POST", u"/payment/refund/RX77"_s), 1);
        QTRY_VERIFY(!s.notices.isEmpty());
        QCOMPARE(s.notices.last().text, u"退单申请已提交，审核通过后将退单"_s);
        QTRY_COMPARE(s.detailLoads(), 2);
    }

    // Without the right the dialog never opens, and the busy flag drops on that path too.
    void patientPaymentNeedsTheRight() {
        FakeScreen s;
        s.script(order(1));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        CountingDialogs dialogs;
        QCoro::waitFor(s.screen->model().patientPayment(dialogs));
        QCOMPARE(dialogs.opened, 0);
        QCOMPARE(s.notices.last().text, u"当前未开通患者支付，请联系管理员授权"_s);
        QVERIFY(!s.screen->model().state().paying);
    }

    // Paid in the dialog: a notice and a full reload; the flag drops again.
    void onlinePaymentPaid() {
        FakeScreen s;
        s.script(order(1));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        s.transport().replace("GET", detailPath, FakeTransport::envelope(order(2)));
        CountingDialogs dialogs;
        dialogs.paid = true;
        QCoro::waitFor(s.screen->model().continuePayment(dialogs));
        QCOMPARE(dialogs.opened, 1);
        QCOMPARE(s.notices.last().text, u"支付成功，订单状态已刷新"_s);
        QCOMPARE(s.order()->status, 2);
        QVERIFY(!s.screen->model().state().paying);
    }

    // Print, preview and the PDF save dialog open without a loop of their own; while one is up
    // the payment watch holds, and when the screen goes (an ended session) they go with it.
    void sheetDialogsBelongToTheScreen_data() {
        QTest::addColumn<int>("action");
        QTest::newRow("print") << int(PaperDialog::Action::Print);
        QTest::newRow("preview") << int(PaperDialog::Action::Preview);
        QTest::newRow("pdf") << int(PaperDialog::Action::ExportPdf);
    }
    void sheetDialogsBelongToTheScreen() {
        QFETCH(int, action);
        FakeScreen s;
        s.script(order(1));
        s.transport().on("GET", statusPath, statusReply(1, 1));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        ForegroundPoller& poller = s.screen->model().poller();
        QTRY_VERIFY(poller.timer().isActive());

        s.screen->printButton()->click();
        PaperDialog* paper = s.screen->paperDialog();
        QPushButton* button = action == int(PaperDialog::Action::Print)     ? paper->printButton()
                              : action == int(PaperDialog::Action::Preview) ? paper->previewButton()
                                                                            : paper->exportButton();
        button->click();
        QTRY_VERIFY(s.screen->printer().openDialog());
        const QPointer<QDialog> sheetDialog = s.screen->printer().openDialog();
        QVERIFY(sheetDialog->isVisible());
        QVERIFY(s.screen->printing());
        QCOMPARE(s.screen->printButton()->text(), u"生成中..."_s);
        QVERIFY(!poller.canRefresh());
        QVERIFY(!poller.timer().isActive());

        delete s.screen;
        QVERIFY(!sheetDialog);
        // The sheet's wait ends without touching anything of the screen.
        for (int pass = 0; pass < 20; ++pass)
            QCoreApplication::processEvents();
        QVERIFY(s.notices.isEmpty());
    }

    // Cancelled, the sheet's dialog goes and the watch runs again.
    void cancelledSheetDialogsReleaseTheWatch() {
        FakeScreen s;
        s.script(order(1));
        s.transport().on("GET", statusPath, statusReply(1, 1));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        s.screen->printButton()->click();
        s.screen->paperDialog()->printButton()->click();
        QTRY_VERIFY(s.screen->printer().openDialog());
        const QPointer<QDialog> sheetDialog = s.screen->printer().openDialog();
        sheetDialog->reject();
        QTRY_VERIFY(!s.screen->printing());
        QTRY_VERIFY(!sheetDialog);
        QVERIFY(s.screen->model().poller().canRefresh());
        QCOMPARE(s.screen->printButton()->text(), u"打印处方"_s);
        QVERIFY(s.notices.isEmpty());
    }

    // The right to let the patient pay may arrive after the actions were drawn.
    void patientPaymentAppearsWithTheRight() {
        FakeScreen s;
        s.script(order(1));
        s.transport().on("GET", statusPath, statusReply(1, 1));
        s.transport().on("POST", u"/auth/doctor-password-login"_s,
                         FakeTransport::envelope(QJsonObject{
                             {u"token"_s, makeToken(s.ctx.clock().nowMs() / 1000 + 86400)},
                             {u"user_info"_s, QJsonObject{{u"id"_s, 7}}}}));
        QVERIFY(
            QCoro::waitFor(s.ctx.app().auth().loginWithPassword(u"13800000000"_s, u"secret1"_s)));
        auto gate = std::make_shared<Notifier>();
        FakeTransport::Reply right =
            FakeTransport::envelope(QJsonObject{{u"is_patient_payment_doctor"_s, true}});
        right.gate = gate;
        s.transport().on("GET", u"/payment/capabilities"_s, right);
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        QVERIFY(s.screen->payButton()->isVisibleTo(s.screen));
        QVERIFY(!s.screen->patientPayButton()->isVisibleTo(s.screen));
        Q_EMIT gate->fired();
        QTRY_VERIFY(s.screen->patientPayButton()->isVisibleTo(s.screen));
    }

    // The refund deadline is checked again when the doctor acts, not only when drawn.
    void refundDeadlinePassesWhileShown() {
        FakeScreen s;
        const QString deadline = s.ctx.clock().now().addSecs(3600).toString(Qt::ISODate);
        s.script(order(2, {{u"refund_deadline"_s, deadline}}));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        QVERIFY(s.screen->refundButton()->isVisibleTo(s.screen));

        // Past it while the question is open: nothing is sent.
        s.screen->refundButton()->click();
        QCOMPARE(s.confirmations.size(), 1);
        s.ctx.clock().advanceMs(2 * 3600 * 1000);
        s.feedback.answerConfirm(true);
        QTRY_VERIFY(!s.screen->refundButton()->isVisibleTo(s.screen));
        QCOMPARE(s.notices.last().text, u"已超过退单申请期限，无法申请退单"_s);

        // Past it before the click: not even the question.
        s.screen->model().applyRefund();
        QCOMPARE(s.confirmations.size(), 1);
        QCOMPARE(s.ctx.transport().count("POST", u"/payment/refund/RX77"_s), 0);
    }

    // A follow-up whose order could not be fetched at all says why.
    void followUpWithoutAnAnswer() {
        FakeScreen s;
        s.script(order(2));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        s.transport().replace("GET", detailPath, FakeTransport::failure());
        QCoro::waitFor(s.screen->model().startFollowUp());
        QCOMPARE(s.notices.last().text, u"复诊数据加载失败: 网络请求失败"_s);
        QCOMPARE(s.notices.last().kind, NoticeKind::Error);
        QVERIFY(!s.screen->model().state().reordering);
        QCOMPARE(s.router.current().name(), routeNames::orderDetail);
    }

    void deliveryTrackCount_data() {
        QTest::addColumn<int>("tracks");
        QTest::addColumn<bool>("counted");
        QTest::newRow("seven") << 7 << true;
        QTest::newRow("five") << 5 << false;
    }
    void deliveryTrackCount() {
        QFETCH(int, tracks);
        QFETCH(bool, counted);
        FakeScreen s;
        s.script(order(6));
        QJsonArray list;
        for (int i = 0; i < tracks; ++i)
            list.append(QJsonObject{{u"time"_s, u"2025-01-0%1 10:00"_s.arg(i + 1)},
                                    {u"description"_s, u"第%1站"_s.arg(i + 1)}});
        s.transport().replace(
            "GET", u"/order-management/orders/77/logistics"_s,
            FakeTransport::envelope(QJsonObject{
                {u"courier_company"_s, u"顺丰速运"_s}, {u"status"_s, 2}, {u"tracks"_s, list}}));
        s.open(u"77"_s);
        QTRY_VERIFY(s.showsContent());
        const QStringList texts = s.texts();
        QVERIFY(texts.contains(u"第%1站"_s.arg(tracks)));
        QVERIFY(texts.contains(u"快递单号获取中..."_s));
        QCOMPARE(texts.contains(u"共 7 条物流记录"_s), counted);
    }

    void viewerZoom() {
        ViewerZoom zoom;
        zoom.drag(QPointF(10, 10));
        QCOMPARE(zoom.offset(), QPointF());
        zoom.wheel(1);
        QCOMPARE(zoom.zoom(), 1.18);
        zoom.drag(QPointF(10, 5));
        QCOMPARE(zoom.offset(), QPointF(10, 5));
        zoom.wheel(-3);
        QCOMPARE(zoom.zoom(), 1.0);
        QCOMPARE(zoom.offset(), QPointF());
        zoom.wheel(40);
        QCOMPARE(zoom.zoom(), 6.0);
        zoom.toggle();
        QCOMPARE(zoom.zoom(), 1.0);
        zoom.toggle();
        QCOMPARE(zoom.zoom(), 2.5);
    }

    // The demo's decoction photos open in the viewer, which holds the watch while open and
    // closes by Escape only while it is on top.
    void photoViewer() {
        Screen<DemoContext> s;
        s.open(u"5020"_s); // a sample in production, with photos
        QTRY_VERIFY(s.showsContent());
        QVERIFY(!s.screen->thumbs().isEmpty());
        ProcessThumb* thumb = s.screen->thumbs().first();
        QCOMPARE(thumb->accessibleName(), u"流程图片"_s);
        QTest::keyClick(thumb, Qt::Key_Space);
        ImageViewer* viewer = s.screen->imageViewer();
        QVERIFY(viewer->isOpen());
        QCOMPARE(viewer->address(), thumb->address());
        QTRY_VERIFY(viewer->hasImage());

        BaseModal above(&s.window);
        above.open();
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(viewer->isOpen());
        above.closeModal();
        QTest::keyClick(viewer, Qt::Key_Escape);
        QVERIFY(!viewer->isOpen());

        s.screen->openImage(thumb->address());
        viewer->closeButton()->click();
        QVERIFY(!viewer->isOpen());
    }

    // The paper dialog keeps its choice; the PDF is written where the doctor said.
    void paperChoiceAndPdf() {
        Screen<DemoContext> s;
        s.open(u"5020"_s);
        QTRY_VERIFY(s.showsContent());
        QTemporaryDir dir;
        s.screen->printButton()->click();
        PaperDialog* dialog = s.screen->paperDialog();
        QVERIFY(dialog->isOpen());
        QVERIFY(dialog->choice(SheetPaper::A4)->isSelected());
        QTest::keyClick(dialog->choice(SheetPaper::A5), Qt::Key_Return);
        QVERIFY(dialog->choice(SheetPaper::A5)->isSelected());
        dialog->exportButton()->click();
        QVERIFY(!dialog->isOpen());
        QTRY_VERIFY(qobject_cast<QFileDialog*>(s.screen->printer().openDialog()));
        auto* files = qobject_cast<QFileDialog*>(s.screen->printer().openDialog());
        QCOMPARE(QFileInfo(files->selectedFiles().value(0)).fileName(),
                 u"处方单_%1.pdf"_s.arg(s.order()->prescriptionNo));
        files->selectFile(dir.filePath(u"sheet"_s));
        static_cast<QDialog*>(files)->accept(); // public there, and virtual
        QTRY_VERIFY(!s.screen->printing());
        QVERIFY(QFile::exists(dir.filePath(u"sheet.pdf"_s)));
        QCOMPARE(s.notices.last().kind, NoticeKind::Success);
        QCOMPARE(s.notices.last().text, u"PDF 已保存"_s);

        s.screen->printButton()->click();
        QVERIFY(dialog->choice(SheetPaper::A5)->isSelected());
        dialog->cancelButton()->click();
        QVERIFY(!dialog->isOpen());
    }
};

QTEST_MAIN(TestOrderDetailView)
#include "tst_order_detail_view.moc"
