/*
 * Tests for the submit flow of PrescriptionFormModel. The Submitting fixture signs a doctor in
 * through a scripted login and fills a store draft until a calculation is ready and the form
 * reports ready. It also records every notice and confirmation question that Feedback raises.
 * ScriptedSteps stands in for the screen's dialogs, recording each call and answering from its
 * fields. Tests run model.submit, then check which steps ran, how many create requests went out,
 * which notices appeared, and whether the draft was reset or kept.
 */
#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "core/formats.h"
#include "draft_fixture.h"
#include "prescription/prescription_form_model.h"
#include "prescription/prescription_submission.h"
#include "prescription/usage_lines.h"
#include "settings/price_multiplier_store.h"

#include <QJsonArray>
#include <QTest>

#include <stdexcept>

using namespace hc;
using namespace hc::test;
using namespace Qt::StringLiterals;

namespace {

// The dialogs of the screen, answered by the test. The sheet can be held open on a gate.
struct ScriptedSteps final : SubmissionSteps {
    // The answer given when the confirmation sheet closes; false is the doctor cancelling.
    bool confirm = true;
    // The answer returned by both payment steps.
    bool paid = true;
    bool throwOnSignature = false;
    // When set, confirmSheet stays suspended until the notifier fires, which keeps the submission
    // in progress.
    std::shared_ptr<Notifier> sheetGate;
    // Runs inside confirmSheet before any wait, letting a test change state while the sheet counts
    // as open.
    std::function<void()> whileSheetOpen;
    QList<SheetFigures> sheets;
    QList<OnlineCharge> charges;
    QList<qint64> patientPayments;
    QList<qint64> openedOrders;
    QStringList openedRecords;

    // Records the figures first, so a cancelled sheet can still be inspected. It then runs the
    // hook, waits on the gate if one is set, and returns the scripted answer.
    QCoro::Task<bool> confirmSheet(SheetFigures figures) override {
        sheets.append(figures);
        if (whileSheetOpen)
            whileSheetOpen();
        if (sheetGate)
            co_await nextEmission(sheetGate.get(), &Notifier::fired);
        co_return confirm;
    }
    QCoro::Task<std::optional<qint64>> resolveSignature() override {
        // The exception escapes the task into the model; failuresKeepTheDraft expects it as the
        // notice "提交失败：签名服务异常".
        if (throwOnSignature)
            throw std::runtime_error("签名服务异常");
        co_return 9;
    }
    QCoro::Task<bool> payOnline(OnlineCharge charge) override {
        charges.append(charge);
        co_return paid;
    }
    QCoro::Task<bool> payByPatient(qint64 orderId) override {
        patientPayments.append(orderId);
        co_return paid;
    }
    void openOrder(qint64 orderId) override { openedOrders.append(orderId); }
    void openRecords(QString patientName) override { openedRecords.append(patientName); }
};

struct Submitting : DraftFixture {
    QObject host; // stands in for the window that shows the notices
    Feedback feedback;
    // Built on the DraftFixture's store, so store changes in the tests are what the model sees.
    PrescriptionFormModel model{store, ctx.app().auth(), ctx.app().priceMultiplier(), feedback};
    QList<Notice> notices;
    QList<ConfirmOptions> questions;
    // Decides how confirmRequested is answered below; tests set it before a submit that will ask a
    // question.
    ConfirmAnswer answer = ConfirmAnswer::Dismissed; // how the doctor answers a question

    explicit Submitting(bool corporate = false, bool patientPayment = false) {
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& n) { notices.append(n); });
        // Questions are answered synchronously inside the signal, so a submit that asks never
        // waits on a dialog.
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& question) {
                             questions.append(question);
                             if (answer == ConfirmAnswer::Dismissed)
                                 feedback.dismissConfirm();
                             else
                                 feedback.answerConfirm(answer == ConfirmAnswer::Confirmed);
                         });
        feedback.attachHost(&host);
        const QJsonObject user{{u"id"_s, 7},
                               {u"doctor_name"_s, u"张医生"_s},
                               {u"is_corporate_doctor"_s, corporate},
                               {u"is_patient_payment_doctor"_s, patientPayment}};
        // The token expires 36 000 s after the fake clock's current time, so it stays valid for
        // the whole test.
        transport().on(
            "POST", u"/auth/doctor-password-login"_s,
            FakeTransport::envelope(QJsonObject{
                {u"token"_s, makeToken(ctx.clock().nowMs() / 1000 + 36000, {{u"sub"_s, 7}})},
                {u"refresh_token"_s, u"r"_s},
                {u"user_info"_s, user}}));
        QVERIFY(QCoro::waitFor(ctx.app().auth().loginWithPassword(u"13800000000"_s, u"secret1"_s)));
        priceEverything();
        initialize();
        store.setPatientInfo(patient(u"林晓"_s));
        store.addMedicine(herb(101, u"黄芪"_s, 15));
        store.selectProcessingOption(u"standard"_s);
        // Wraps the advice with usage lines, so the form counts usage as chosen;
        // usageMissingIsRefused replaces it with plain text.
        store.setMedicalAdvice(withUsageLines(u"忌辛辣"_s, u"水煎服"_s, u"一日两次"_s));
        store.setDoses(7);
        store.selectStoredSignature(9, u"/sig/9.png"_s);
        // Waits until the draft settles; the calculation and the form's ready state are checked
        // afterwards, since submit needs both.
        QVERIFY(settled());
        QVERIFY(store.state().calculation);
        QVERIFY(model.form().ready());
    }

    void created(const QJsonObject& data) {
        transport().on("POST", createPath, FakeTransport::envelope(data));
    }
    // Runs the whole submission to its end before returning.
    void submit(ScriptedSteps& steps) { QCoro::waitFor(model.submit(steps)); }
    QStringList texts() const {
        QStringList all;
        for (const Notice& n : notices)
            all.append(n.text);
        return all;
    }
    int creates() { return transport().count("POST", createPath); }
};

QJsonObject order(double total, bool corporate = false) {
    // order_id and prescription_id are both 501; payment is required exactly when the order is not
    // corporate.
    return {{u"order_id"_s, 501},
            {u"prescription_id"_s, 501},
            {u"total_amount"_s, total},
            {u"payment_required"_s, !corporate},
            {u"is_corporate_order"_s, corporate}};
}

} // namespace

Q_DECLARE_METATYPE(hc::test::FakeTransport::Reply)

class TestPrescriptionSubmission : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usageMissingIsRefused() {
        Submitting s;
        s.store.setMedicalAdvice(u"忌辛辣"_s);
        // The form's hint and the refusal notice use slightly different texts; both are pinned.
        QCOMPARE(s.model.form().payHint(), u"请在开方详情选择服用方式和服用次数"_s);
        ScriptedSteps steps;
        s.submit(steps);
        QCOMPARE(s.texts(), QStringList{u"请在开方详情中选择服用方式和服用次数"_s});
        // The refusal comes before the sheet, so no sheet opens and no create is sent.
        QVERIFY(steps.sheets.isEmpty());
        QCOMPARE(s.creates(), 0);
    }

    // Pending recognised herbs are refused before the sheet, so no signature goes up for a
    // submission that cannot go.
    void pendingHerbsAreRefusedBeforeTheSheet() {
        Submitting s;
        PendingMedicine pending;
        pending.name = u"龙骨"_s;
        s.store.setPendingOcrMedicines({pending});
        ScriptedSteps steps;
        s.submit(steps);
        QCOMPARE(s.texts(), QStringList{u"请先核对待处理药材，补齐或确认移除后再提交"_s});
        QVERIFY(steps.sheets.isEmpty());
        QCOMPARE(s.creates(), 0);
        QVERIFY(!s.model.submitting());
    }

    // The patient-payment right, withdrawn since sign-in (found out when submitting), undecided,
    // or withdrawn while the sheet is open: nothing is created.
    void patientPaymentRight_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("sheets");
        QTest::newRow("withdrawn")
            << u"refresh-no"_s << u"当前未开通患者支付，请联系管理员授权"_s << u"wechat"_s << 0;
        QTest::newRow("undecided")
            << u"refresh-failed"_s << u"暂时无法确认患者支付权限，请检查网络后重试"_s
            << u"delegate"_s << 0;
        QTest::newRow("during the sheet")
            << u"sheet"_s << u"当前未开通患者支付，请联系管理员授权"_s << u"wechat"_s << 1;
    }
    void patientPaymentRight() {
        QFETCH(QString, when);
        Submitting s(false, true);
        // Delegate is the patient-payment method, so the right is checked before the order is
        // created.
        s.model.setMethod(u"delegate"_s);
        const QString capabilities = u"/payment/capabilities"_s;
        // The capabilities check answers "no", fails, or answers "yes", depending on the row.
        if (when == u"refresh-no")
            s.transport().on(
                "GET", capabilities,
                FakeTransport::envelope(QJsonObject{{u"is_patient_payment_doctor"_s, false}}));
        else if (when == u"refresh-failed")
            s.transport().on("GET", capabilities, FakeTransport::failure());
        else
            s.transport().on(
                "GET", capabilities,
                FakeTransport::envelope(QJsonObject{{u"is_patient_payment_doctor"_s, true}}));
        ScriptedSteps steps;
        if (when == u"sheet") {
            // The sheet is open when another check finds the right gone.
            steps.whileSheetOpen = [&s] {
                // Replaces the reply queue rather than appending to it, so the next check sees the
                // withdrawal.
                s.transport().replace(
                    "GET", u"/payment/capabilities"_s,
                    FakeTransport::envelope(QJsonObject{{u"is_patient_payment_doctor"_s, false}}));
                QCoro::waitFor(s.ctx.app().auth().refreshPaymentAuthorization());
            };
        }
        s.submit(steps);
        QTEST(s.texts().value(0), "text");
        // A withdrawn right switches the method to wechat, while an undecided check keeps
        // delegate.
        QTEST(s.model.choices().method, "method");
        QTEST(int(steps.sheets.size()), "sheets");
        QCOMPARE(s.creates(), 0);
        QVERIFY(!s.model.submitting());
        QVERIFY(s.store.state().patientInfo);
    }

    void cancelledSheetChangesNothing() {
        Submitting s;
        ScriptedSteps steps;
        steps.confirm = false;
        s.submit(steps);
        QCOMPARE(steps.sheets.size(), 1);
        const SheetFigures& sheet = steps.sheets.first();
        QCOMPARE(sheet.patientName, u"林晓"_s);
        QCOMPARE(sheet.herbCount, 1);
        QCOMPARE(sheet.doses, 7.0);
        // The total shown on the sheet is the priced total of the single herb for 7 doses.
        QCOMPARE(sheet.total, 100.0);
        QCOMPARE(s.creates(), 0);
        QVERIFY(s.texts().isEmpty());
        QVERIFY(!s.model.submitting());
        // Cancelling keeps the signature, the herbs and the submit button as they were.
        QCOMPARE(s.store.state().selectedSignatureId, 9);
        QCOMPARE(s.store.state().selectedMedicines.size(), 1);
        QVERIFY(s.model.form().submitEnabled());
    }

    void corporateOrderNeedsNoPayment() {
        Submitting s(true);
        // With no follow-up delay the second notice comes right away; QTRY waits for it to be
        // posted.
        s.model.submission().setFollowUpDelay(0);
        s.created(order(100, true));
        ScriptedSteps steps;
        s.submit(steps);
        QTRY_COMPARE(s.notices.size(), 2);
        QCOMPARE(s.notices.at(0).text, u"处方提交成功！大客户免支付，订单已提交松岭，等待接方"_s);
        QCOMPARE(s.notices.at(0).durationMs, 3000);
        QCOMPARE(s.notices.at(1).text, u"支付成功后将自动提交到松岭原煎药系统"_s);
        QCOMPARE(steps.sheets.first().confirmText, u"确认提交"_s);
        QVERIFY(steps.charges.isEmpty() && steps.patientPayments.isEmpty());
        QVERIFY(steps.openedOrders.isEmpty());
        // A corporate order clears the draft, the patient and the signature without opening any
        // payment or order.
        QVERIFY(!s.store.state().patientInfo);
        QVERIFY(!s.store.state().selectedSignatureId);
        QVERIFY(!s.model.submitting());
    }

    // The reply's amount against the priced total: a cent apart opens no payment.
    void doctorPaysOnline_data() {
        QTest::addColumn<double>("replied");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("charges");
        QTest::addColumn<QString>("text");
        QTest::newRow("paid") << 100.0 << true << 1 << u"支付成功！订单已提交松岭，等待接方"_s;
        QTest::newRow("left") << 100.0 << false << 1 << u"处方已创建，可在订单列表中继续支付"_s;
        // The reply says 100.01 against a priced 100, so no charge opens and the verification
        // notice is shown.
        QTest::newRow("one cent more")
            << 100.01 << true << 0 << u"支付金额校验失败，请刷新订单后重试"_s;
    }
    void doctorPaysOnline() {
        QFETCH(double, replied);
        QFETCH(bool, paid);
        Submitting s;
        s.model.setMethod(u"alipay"_s);
        s.created(order(replied));
        ScriptedSteps steps;
        steps.paid = paid;
        s.submit(steps);
        QTEST(int(steps.charges.size()), "charges");
        if (!steps.charges.isEmpty()) {
            QCOMPARE(steps.charges.first().orderId, 501);
            // The charge uses the priced total, not the amount the reply gives.
            QCOMPARE(steps.charges.first().amount, 100.0);
            QCOMPARE(steps.charges.first().method, u"alipay"_s);
        }
        QTEST(s.texts().value(0), "text");
        // The order opens in every row, even when payment was left or refused.
        QCOMPARE(steps.openedOrders, QList<qint64>{501});
        // The draft resets once the order exists, whether or not it was paid.
        QVERIFY(!s.store.state().patientInfo);
        QVERIFY(!s.model.submitting());
    }

    void patientPays() {
        Submitting s(false, true);
        s.model.setMethod(u"delegate"_s);
        s.transport().on(
            "GET", u"/payment/capabilities"_s,
            FakeTransport::envelope(QJsonObject{{u"is_patient_payment_doctor"_s, true}}));
        s.created(order(100));
        ScriptedSteps steps;
        steps.paid = false;
        s.submit(steps);
        // Patient payment gives the sheet its own confirm text and calls payByPatient with the
        // order id instead of payOnline.
        QCOMPARE(steps.sheets.first().confirmText, u"确认并生成支付链接"_s);
        QCOMPARE(steps.patientPayments, QList<qint64>{501});
        QCOMPARE(s.texts(),
                 QStringList{u"处方已创建，可在订单详情中继续分享患者支付链接或查看支付结果"_s});
        QCOMPARE(steps.openedOrders, QList<qint64>{501});
        QVERIFY(!s.store.state().patientInfo);
    }

    // A refused or failing submission keeps the draft and lowers the flag; the busy overlay goes.
    void failuresKeepTheDraft_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << u"reply"_s << u"库存不足"_s;
        QTest::newRow("thrown") << u"throw"_s << u"提交失败：签名服务异常"_s;
    }
    void failuresKeepTheDraft() {
        QFETCH(QString, failure);
        Submitting s;
        // Scripted for both rows; in the thrown row, the signature step fails before the create is
        // reached.
        s.transport().on("POST", createPath,
                         FakeTransport::envelope(QJsonValue(), 400, u"库存不足"_s));
        ScriptedSteps steps;
        steps.throwOnSignature = failure == u"throw";
        s.submit(steps);
        QTEST(s.texts().value(0), "text");
        QCOMPARE(s.notices.value(0).kind, NoticeKind::Error);
        QVERIFY(!s.feedback.busy());
        QVERIFY(!s.model.submitting());
        QVERIFY(s.store.state().patientInfo);
        QCOMPARE(s.store.state().selectedSignatureId, 9);
        // The time mark is set only for an unknown outcome; a known failure leaves it empty.
        QVERIFY(!s.store.state().submissionStartedAtMs); // nothing was created
        QVERIFY(steps.openedRecords.isEmpty());
    }

    // An outcome that stays unknown may have created the order: the doctor is taken to the
    // records, the draft is kept and marked, and it does not go out again unasked.
    void unknownOutcomeIsNotSentAgainUnasked_data() {
        QTest::addColumn<FakeTransport::Reply>("reply");
        QTest::newRow("502 with a page")
            << FakeTransport::text("<html><body>502 Bad Gateway</body></html>", 502);
        // A 409 with text counts as unknown, unlike the known 400 refusal.
        QTest::newRow("409") << FakeTransport::envelope(QJsonValue(), 409, u"冲突"_s);
        QTest::newRow("time-out after sending") << FakeTransport::timeout();
        // A 200 with truncated JSON cannot be read, so whether the order was created is unknown.
        QTest::newRow("unreadable 2xx") << FakeTransport::text("{\"code\":200,\"data\"", 200);
    }
    void unknownOutcomeIsNotSentAgainUnasked() {
        QFETCH(FakeTransport::Reply, reply);
        Submitting s;
        s.transport().on("POST", createPath, reply);
        ScriptedSteps steps;
        s.submit(steps);
        QCOMPARE(s.creates(), 1);
        QCOMPARE(s.notices.value(0).kind, NoticeKind::Error);
        QCOMPARE(steps.openedRecords, QStringList{u"林晓"_s});
        QVERIFY(!s.feedback.busy());
        QVERIFY(!s.model.submitting());
        QVERIFY(s.store.state().patientInfo);
        // The mark records the clock at the attempt; the fake clock has not moved since then.
        QCOMPARE(s.store.state().submissionStartedAtMs, s.ctx.clock().nowMs());
        QVERIFY(s.model.form().submitEnabled());

        // Not from the store without the doctor's word, nor from the form without asking.
        const SubmitResult again = waitForValue(s.store.submitPrescription(9));
        QVERIFY(!again.success && !again.outcomeUnknown);
        // The "查看开方记录" answer opens the records again and sends nothing.
        s.answer = ConfirmAnswer::Declined;
        s.submit(steps);
        QCOMPARE(s.creates(), 1);
        QCOMPARE(s.questions.size(), 1);
        QCOMPARE(s.questions.first().confirmText, u"仍要提交"_s);
        QCOMPARE(steps.openedRecords.size(), 2);
        // Still one sheet: the resend question comes before the sheet and ended the flow there.
        QVERIFY(steps.sheets.size() == 1);
    }

    // Only "仍要提交" sends a marked draft again; the mark keeps the earliest attempt's time.
    void resendNeedsTheDoctorsWord_data() {
        QTest::addColumn<ConfirmAnswer>("answer");
        QTest::addColumn<int>("creates");
        QTest::addColumn<int>("recordsOpened");
        // Closing the question sends nothing and opens nothing. Declining opens the records again.
        // Confirming sends a second create, which the second scripted reply refuses.
        QTest::newRow("closed") << ConfirmAnswer::Dismissed << 1 << 1;
        QTest::newRow("查看开方记录") << ConfirmAnswer::Declined << 1 << 2;
        QTest::newRow("仍要提交, refused") << ConfirmAnswer::Confirmed << 2 << 1;
    }
    void resendNeedsTheDoctorsWord() {
        QFETCH(ConfirmAnswer, answer);
        Submitting s;
        // The 502 page makes the first attempt unknown; the 400 is consumed only by a confirmed
        // resend.
        s.transport().on("POST", createPath, FakeTransport::text("<html>502</html>", 502));
        s.transport().on("POST", createPath,
                         FakeTransport::envelope(QJsonValue(), 400, u"库存不足"_s));
        ScriptedSteps steps;
        s.submit(steps);
        const qint64 first = s.ctx.clock().nowMs();
        QCOMPARE(s.store.state().submissionStartedAtMs, first);
        // Moves the clock 60 s ahead, so a later attempt's time would differ from the first.
        s.ctx.clock().advanceMs(60'000);
        s.answer = answer;
        s.submit(steps);
        QTEST(s.creates(), "creates");
        QTEST(int(steps.openedRecords.size()), "recordsOpened");
        QCOMPARE(s.questions.size(), 1);
        // The question names the first attempt's time, formatted as the app formats dates.
        QVERIFY(s.questions.first().content.contains(
            formatDateTime(QDateTime::fromMSecsSinceEpoch(first))));
        // Even after a refused resend, the mark keeps the first time.
        QCOMPARE(s.store.state().submissionStartedAtMs, first);
        QVERIFY(s.store.state().patientInfo);
        QVERIFY(!s.model.submitting());
    }

    // The form goes while the order is being created (a session ended elsewhere): the overlay
    // goes with it, and the created order still resets the draft.
    void formGoneDuringTheSubmission() {
        Submitting s;
        const auto gate = std::make_shared<Notifier>();
        s.transport().on("POST", createPath, held(FakeTransport::envelope(order(100)), gate));
        // Allocated on the heap so it can be deleted while its submission is still running.
        auto* model = new PrescriptionFormModel(s.store, s.ctx.app().auth(),
                                                s.ctx.app().priceMultiplier(), s.feedback);
        ScriptedSteps steps;
        auto submitting = model->submit(steps);
        QVERIFY(s.requested("POST", createPath));
        // The busy overlay is up while the create request is held at the gate.
        QVERIFY(s.feedback.busy());
        // Deleting the form removes the overlay at once, before the reply arrives.
        delete model;
        QVERIFY(!s.feedback.busy());
        // Releases the held reply; the submission task still runs to its end without its form.
        Q_EMIT gate->fired();
        QCoro::waitFor(std::move(submitting));
        drain();
        // The created order resets the store's draft, but payment and order opening, which need
        // the form, never run.
        QVERIFY(!s.store.hasDraft());
        QVERIFY(!s.store.state().submissionStartedAtMs);
        QVERIFY(steps.charges.isEmpty() && steps.openedOrders.isEmpty());
    }

    // The user-info check finds the session ended: nothing else is asked of the service.
    void openingStopsWhenTheSessionEnds() {
        Submitting s;
        // The user-info check gets a 401.
        s.transport().on("GET", u"/auth/user-info"_s,
                         FakeTransport::json(QJsonObject{{u"code"_s, 401}}, 401));
        // Requests counted from here, so login and draft setup requests are left out.
        const int before = s.transport().sent().size();
        PrescriptionFormModel model(s.store, s.ctx.app().auth(), s.ctx.app().priceMultiplier(),
                                    s.feedback);
        QCoro::waitFor(model.open());
        QVERIFY(!s.ctx.app().auth().isLoggedIn());
        QStringList asked;
        for (qsizetype i = before; i < s.transport().sent().size(); ++i)
            asked.append(FakeTransport::pathOf(s.transport().sent().at(i).url));
        // After the 401 the only request is user-info; opening stops there.
        QCOMPARE(asked, QStringList{u"/auth/user-info"_s});
    }

    // While the sheet is open another press only warns; resetting is refused too.
    void onlyOneAtATime() {
        Submitting s;
        ScriptedSteps steps;
        steps.sheetGate = std::make_shared<Notifier>();
        steps.confirm = false;
        auto first = s.model.submit(steps);
        // Waits until the held sheet has marked the model as submitting.
        QTRY_VERIFY(s.model.submitting());
        QCOMPARE(s.model.form().submitLabel(), u"正在提交…"_s);
        QVERIFY(!s.model.form().submitEnabled());
        // A second press and a reset while the sheet is held each only raise a warning notice.
        s.submit(steps);
        QCoro::waitFor(s.model.reset());
        QCOMPARE(s.texts(),
                 (QStringList{u"正在提交中，请勿重复点击"_s, u"正在提交中，请等待结果后再重置"_s}));
        QCOMPARE(steps.sheets.size(), 1);
        // Opens the sheet's gate; with confirm false the first submission ends and the flag is
        // lowered.
        Q_EMIT steps.sheetGate->fired();
        QCoro::waitFor(std::move(first));
        QVERIFY(!s.model.submitting());
    }
};

QTEST_GUILESS_MAIN(TestPrescriptionSubmission)
#include "tst_prescription_submission.moc"
