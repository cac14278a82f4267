#include "clinic/delegate_payment_service.h"
#include "clinic/online_payment_texts.h"
#include "clinic/payment_fixtures.h"
#include "clinic/views/delegate_payment_dialog.h"
#include "clinic/views/online_payment_dialog.h"
#include "clinic/views/payment_widgets.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/busy_button.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

using Reply = FakeTransport::Reply;

// A dialog host on scripted replies (or the demo backend) with a fake desktop.
template <typename Context> struct Host {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    AppActivity activity;
    FakeDesktop desktop;
    ViewContext view{ctx.app(), router, feedback, commands, nullptr, &activity, &desktop};
    QWidget window;

    Host() {
        theme::apply(*qApp);
        signInPayments(ctx);
        window.resize(1100, 760);
        window.show();
    }
};

// Pictures for a person to look at, only when asked for.
void shot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(50);
    QDir().mkpath(dir);
    window->grab().save(dir + u'/' + name + u".png"_s);
}

bool visibleText(QWidget* root, const QString& text) {
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text().contains(text))
            return true;
    return false;
}

OnlinePaymentRequest request(OnlinePaymentMode mode, PaymentMethod method) {
    OnlinePaymentRequest r;
    r.mode = mode;
    r.targetId = mode == OnlinePaymentMode::Mall ? QJsonValue(77) : QJsonValue(9001);
    r.prescriptionNo = u"RX20260101001"_s;
    r.displayNumber = mode == OnlinePaymentMode::Mall ? u"MO2026001"_s : QString();
    r.amount = 168.5;
    r.initialMethod = method;
    return r;
}

Reply created(const QString& qr, const QString& payUrl = {}) {
    QJsonObject params;
    if (!qr.isEmpty())
        params.insert(u"qr_code_image"_s, qr);
    if (!payUrl.isEmpty())
        params.insert(u"pay_url"_s, payUrl);
    return FakeTransport::envelope(QJsonObject{
        {u"payment_no"_s, u"PAY1"_s}, {u"amount"_s, 168.5}, {u"payment_params"_s, params}});
}

QJsonObject link(const QString& status, const QString& token = u"tok1"_s) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(ManualClock().nowMs());
    const qint64 validMs = 30 * 60 * 1000;
    return {{u"token"_s, token},
            {u"session_no"_s, u"S-2026-0001"_s},
            {u"prescription_no"_s, u"RX20260101001"_s},
            {u"pay_url"_s, u"https://pay.example.com/p/tok1"_s},
            {u"qr_code"_s, pngDataAddress()},
            {u"expires_at"_s, start.addMSecs(validMs).toUTC().toString(Qt::ISODate)},
            {u"amount"_s, 168.5},
            {u"status"_s, status}};
}

} // namespace

class TestPaymentDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlineDialogBeforePaying_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("methods");
        QTest::addColumn<QString>("main");
        QTest::newRow("new prescription, wechat")
            << int(OnlinePaymentMode::Prescription) << int(PaymentMethod::Wechat) << "微信支付"
            << "订单号：9001" << false << "生成二维码";
        QTest::newRow("new prescription, alipay")
            << int(OnlinePaymentMode::Prescription) << int(PaymentMethod::Alipay) << "支付宝支付"
            << "订单号：9001" << false << "去支付";
        QTest::newRow("order") << int(OnlinePaymentMode::Order) << int(PaymentMethod::Alipay)
                               << "继续支付"
                               << "支付成功后订单才会进入审核制作" << true << "去支付";
        QTest::newRow("mall") << int(OnlinePaymentMode::Mall) << int(PaymentMethod::Wechat)
                              << "积分商城支付"
                              << "支付成功后商城订单会进入处理流程" << true << "生成二维码";
    }
    void onlineDialogBeforePaying() {
        QFETCH(int, mode);
        QFETCH(int, method);
        QFETCH(bool, methods);
        Host<TestContext> host;
        auto* dialog = new OnlinePaymentDialog(host.view, &host.window);
        dialog->start(request(OnlinePaymentMode(mode), PaymentMethod(method)));
        QVERIFY(dialog->isOpen());
        QVERIFY(visibleText(dialog, u"¥168.50"_s));
        QTEST(dialog->findChild<QLabel*>(u"modalTitle"_s)->text(), "title");
        QTEST(dialog->findChild<QLabel*>(u"modalSubtitle"_s)->text(), "subtitle");
        QCOMPARE(dialog->methodButton(PaymentMethod::Alipay)->isVisibleTo(dialog), methods);
        QTEST(dialog->mainButton()->label(), "main");
        QVERIFY(!dialog->findChild<QToolButton*>(u"modalClose"_s)->isVisibleTo(dialog));
        shot(&host.window, u"online-before-"_s + QString::fromLatin1(QTest::currentDataTag())
                                                     .replace(u", "_s, u"-"_s)
                                                     .replace(u' ', u'-'));

        // Leaving is a decision: Escape and the backdrop do nothing.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog->isOpen());
        QSignalSpy finished(dialog, &OnlinePaymentDialog::finished);
        dialog->laterButton()->click();
        QVERIFY(!dialog->isOpen());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
    }

    void onlineDialogStates() {
        Host<TestContext> host;
        auto* dialog = new OnlinePaymentDialog(host.view, &host.window);
        StandingReplies transport(host.ctx.transport());

        // WeChat code shown, then a broken code.
        transport.set("POST", u"/payment/create"_s, created(pngDataAddress()));
        dialog->start(request(OnlinePaymentMode::Order, PaymentMethod::Wechat));
        dialog->mainButton()->click();
        QTRY_VERIFY(dialog->flow().state().started);
        QVERIFY(dialog->qrPicture()->isVisibleTo(dialog) && dialog->qrPicture()->hasPicture());
        QCOMPARE(dialog->qrPicture()->accessibleName(), u"微信支付二维码"_s);
        QCOMPARE(dialog->mainButton()->label(), u"我已支付"_s);
        QCOMPARE(dialog->switchButton()->text(), u"换用支付宝"_s);
        QVERIFY(dialog->switchButton()->isVisibleTo(dialog));
        QVERIFY(!dialog->reopenButton()->isVisibleTo(dialog));
        shot(&host.window, u"online-order-wechat-started"_s);

        // Switching while the first payment cannot be confirmed keeps the code.
        transport.set("POST", u"/payment/sync/RX20260101001"_s,
                      FakeTransport::envelope(QJsonObject{{u"status"_s, 1}}));
        transport.set("GET", u"/payment/status/RX20260101001"_s,
                      FakeTransport::envelope(QJsonValue(), 503, u"busy"_s));
        dialog->switchButton()->click();
        QTRY_VERIFY(!dialog->flow().state().busy);
        QVERIFY(visibleText(dialog, u"暂时无法确认原支付结果，请稍后再切换支付方式"_s));
        QVERIFY(dialog->qrPicture()->isVisibleTo(dialog));
        shot(&host.window, u"online-order-switch-unconfirmed"_s);
        dialog->laterButton()->click();

        transport.set("POST", u"/payment/create"_s, created(u"data:image/png;base64,AAAA"_s));
        dialog->start(request(OnlinePaymentMode::Order, PaymentMethod::Wechat));
        dialog->mainButton()->click();
        QTRY_VERIFY(dialog->flow().state().qrBroken);
        QVERIFY(!dialog->qrPicture()->isVisibleTo(dialog));
        QVERIFY(visibleText(dialog, u"微信支付二维码解析失败，请重新生成二维码。"_s));
        shot(&host.window, u"online-order-wechat-broken-code"_s);
        dialog->laterButton()->click();

        // Alipay: the cashier opened in the browser, a waiting line, "重新打开".
        transport.set("POST", u"/point-mall/orders/77/pay"_s,
                      created(QString(), u"https://cashier.example.com/p"_s));
        dialog->start(request(OnlinePaymentMode::Mall, PaymentMethod::Alipay));
        dialog->mainButton()->click();
        QTRY_VERIFY(dialog->flow().state().started);
        QCOMPARE(host.desktop.opened, QStringList{u"https://cashier.example.com/p"_s});
        QVERIFY(dialog->reopenButton()->isVisibleTo(dialog));
        QVERIFY(visibleText(dialog, u"确认商城订单状态"_s));
        shot(&host.window, u"online-mall-alipay-started"_s);
        dialog->reopenButton()->click();
        QTRY_COMPARE(host.desktop.opened.size(), 2);
        dialog->laterButton()->click();

        // A payment for another amount is never shown.
        transport.set(
            "POST", u"/payment/create"_s,
            FakeTransport::envelope(QJsonObject{
                {u"payment_no"_s, u"PAY2"_s},
                {u"amount"_s, 168.49},
                {u"payment_params"_s, QJsonObject{{u"qr_code_image"_s, pngDataAddress()}}}}));
        dialog->start(request(OnlinePaymentMode::Prescription, PaymentMethod::Wechat));
        dialog->mainButton()->click();
        QTRY_VERIFY(!dialog->flow().state().busy);
        QVERIFY(!dialog->qrPicture()->isVisibleTo(dialog));
        QVERIFY(visibleText(dialog, u"支付金额校验失败，请刷新订单后重试"_s));
        shot(&host.window, u"online-prescription-amount-mismatch"_s);

        // The resume state.
        transport.set("POST", u"/payment/create"_s,
                      FakeTransport::envelope(QJsonValue(), 40925, u"该订单已有待确认的支付"_s));
        dialog->mainButton()->click();
        QTRY_COMPARE(dialog->mainButton()->label(), u"核对并重新生成收银台"_s);
        shot(&host.window, u"online-prescription-resume"_s);

        // Creating: busy main button; "稍后支付" stays usable right after a submission.
        auto gate = std::make_shared<Notifier>();
        Reply held = created(pngDataAddress());
        held.gate = gate;
        transport.set("POST", u"/payment/create"_s, held);
        dialog->mainButton()->click();
        QVERIFY(dialog->mainButton()->isBusy() && !dialog->mainButton()->isEnabled());
        QVERIFY(dialog->laterButton()->isEnabled());
        shot(&host.window, u"online-prescription-creating"_s);
        Q_EMIT gate->fired();
        QTRY_VERIFY(dialog->flow().state().started);
        QVERIFY(visibleText(dialog, u"请使用微信扫描二维码支付\n支付完成后会自动跳转..."_s));
        shot(&host.window, u"online-prescription-wechat-started"_s);
    }

    void demoPaymentIsReportedOnceAndCloses() {
        Host<DemoContext> host;
        QJsonArray items;
        items.append(QJsonObject{{u"herb_id"_s, 100}, {u"quantity"_s, 10}});
        items.append(QJsonObject{{u"herb_id"_s, 101}, {u"quantity"_s, 6}});
        const QJsonObject prescription{
            {u"doses"_s, 7}, {u"dosage_form"_s, u"decoction"_s}, {u"items"_s, items}};
        const ServiceResult submitted =
            settled(host.ctx.app().service().post(u"/prescription/create"_s, prescription));
        QVERIFY(submitted.success);
        const QJsonObject order = submitted.data.toObject();

        auto* dialog = new OnlinePaymentDialog(host.view, &host.window);
        OnlinePaymentRequest payment;
        payment.mode = OnlinePaymentMode::Prescription;
        payment.targetId = order.value(u"prescription_id");
        payment.amount = order.value(u"total_amount").toDouble();
        QSignalSpy paid(dialog, &OnlinePaymentDialog::paid);
        std::optional<bool> outcome;
        QCoro::connect(dialog->run(payment), dialog, [&outcome](bool result) { outcome = result; });
        dialog->mainButton()->click();
        QTRY_VERIFY(dialog->flow().state().started);
        QVERIFY(dialog->qrPicture()->isVisibleTo(dialog) && dialog->qrPicture()->hasPicture());
        QVERIFY(!dialog->qrPicture()->grab().isNull());
        shot(&host.window, u"online-demo-wechat-code"_s);

        for (int tick = 1; tick <= 3; ++tick) {
            fire(dialog->flow().watchTimer());
            QTRY_VERIFY(dialog->flow().watchTimer().isActive());
            QCOMPARE(paid.count(), 0);
        }
        QVERIFY(dialog->isOpen());
        fire(dialog->flow().watchTimer());
        QTRY_COMPARE(paid.count(), 1);
        QVERIFY(!dialog->isOpen());
        QTRY_COMPARE(outcome, std::optional<bool>(true));
        QVERIFY(!dialog->flow().watchTimer().isActive());
        QTest::qWait(20);
        QCOMPARE(paid.count(), 1);
    }

    void delegateDialogStates() {
        Host<TestContext> host;
        StandingReplies transport(host.ctx.transport());
        auto* dialog = new DelegatePaymentDialog(host.view, &host.window);
        QSignalSpy done(dialog, &DelegatePaymentDialog::done);

        auto gate = std::make_shared<Notifier>();
        Reply held = FakeTransport::envelope(link(u"pending"_s));
        held.gate = gate;
        transport.set("POST", u"/payment/delegate"_s, held);
        transport.set("GET", u"/payment/delegate/tok1"_s,
                      FakeTransport::envelope(QJsonObject{{u"status"_s, u"pending"_s}}));
        dialog->start(9001);
        QVERIFY(visibleText(dialog, u"正在生成患者支付链接…"_s));
        shot(&host.window, u"delegate-loading"_s);
        Q_EMIT gate->fired();
        QTRY_VERIFY(dialog->refreshButton()->isVisibleTo(dialog));
        QTRY_VERIFY(dialog->refreshButton()->isEnabled());
        QVERIFY(visibleText(dialog, u"¥168.50"_s));
        QVERIFY(visibleText(dialog, u"处方号：RX20260101001"_s));
        QVERIFY(visibleText(dialog, u"有效期至 1/1 08:30"_s));
        QVERIFY(visibleText(dialog, u"等待患者付款，支付成功后将自动刷新订单"_s));
        QVERIFY(dialog->copyButton()->isEnabled() && dialog->saveButton()->isEnabled());
        QVERIFY(!dialog->retryButton()->isVisibleTo(dialog));
        shot(&host.window, u"delegate-waiting"_s);

        dialog->copyButton()->click();
        QTRY_VERIFY(visibleText(dialog, u"支付链接已复制，可发送给患者"_s));
        dialog->linkToggle()->click();
        QVERIFY(visibleText(dialog, u"https://pay.example.com/p/tok1"_s));
        shot(&host.window, u"delegate-link-copied"_s);

        // Saving: the close button is hidden and "关闭" waits.
        host.desktop.saveGate = std::make_shared<Notifier>();
        dialog->saveButton()->click();
        QCOMPARE(dialog->saveButton()->text(), u"保存中…"_s);
        QVERIFY(!dialog->closeButton()->isEnabled());
        QVERIFY(!dialog->findChild<QToolButton*>(u"modalClose"_s)->isVisibleTo(dialog));
        shot(&host.window, u"delegate-saving"_s);
        Q_EMIT host.desktop.saveGate->fired();
        QTRY_VERIFY(visibleText(dialog, u"二维码已保存，可发送给患者"_s));
        QCOMPARE(host.desktop.saves.first().name, u"patient-payment-S-2026-0001.png"_s);

        // Past its time: dimmed code, buttons off, still followed.
        host.ctx.clock().advanceMs(31 * 60 * 1000);
        fire(dialog->flow().clockTimer());
        QVERIFY(!dialog->copyButton()->isEnabled() && !dialog->saveButton()->isEnabled());
        QVERIFY(visibleText(dialog, u"此二维码已不可用于付款"_s));
        QVERIFY(visibleText(dialog, u"链接已到期，正在确认最终支付结果，请勿重复付款"_s));
        shot(&host.window, u"delegate-past-expiry"_s);
        dialog->closeButton()->click();
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!dialog->isOpen());

        const QList<std::pair<QString, QString>> ends{
            {u"refunded"_s, u"订单已退款，无需再次付款"_s},
            {u"cancelled"_s, u"订单已取消，此链接不能继续付款"_s},
            {u"expired"_s, u"链接已过期，请关闭后重新发起患者支付"_s}};
        for (const auto& [status, line] : ends) {
            host.ctx.clock().setMs(ManualClock().nowMs());
            // Each link its own token, answered as the service keeps answering.
            transport.set("POST", u"/payment/delegate"_s,
                          FakeTransport::envelope(link(status, status)));
            transport.set("GET", u"/payment/delegate/"_s + status,
                          FakeTransport::envelope(QJsonObject{{u"status"_s, status}}));
            dialog->start(9001);
            QTRY_VERIFY(visibleText(dialog, line));
            QCOMPARE(visibleText(dialog, u"已退款金额"_s), status == u"refunded");
            QVERIFY(!dialog->copyButton()->isEnabled());
            shot(&host.window, u"delegate-"_s + status);
            dialog->closeButton()->click();
        }

        transport.set("POST", u"/payment/delegate"_s,
                      FakeTransport::envelope(QJsonValue(), 500, u"订单状态已变更"_s));
        dialog->start(9001);
        QTRY_VERIFY(dialog->retryButton()->isVisibleTo(dialog));
        QVERIFY(visibleText(dialog, u"订单状态已变更"_s));
        QVERIFY(!dialog->refreshButton()->isVisibleTo(dialog));
        shot(&host.window, u"delegate-failed"_s);

        // Retried, then paid: closes by itself, once.
        transport.set("POST", u"/payment/delegate"_s,
                      FakeTransport::envelope(link(u"pending"_s, u"tok2"_s)));
        transport.set("GET", u"/payment/delegate/tok2"_s,
                      FakeTransport::envelope(QJsonObject{{u"status"_s, u"paid"_s}}));
        done.clear();
        dialog->retryButton()->click();
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        QVERIFY(!dialog->isOpen());
    }
};

QTEST_MAIN(TestPaymentDialogs)
#include "tst_payment_dialogs.moc"
