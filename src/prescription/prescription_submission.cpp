#include "prescription/prescription_submission.h"

#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "core/formats.h"
#include "prescription/draft_rules.h"
#include "prescription/draft_store.h"
#include "prescription/order_amounts.h"
#include "prescription/signature_points.h"

#include <QPointer>
#include <QTimer>

#include <exception>

namespace hc {

namespace {

const QString withdrawnText = QStringLiteral("当前未开通患者支付，请联系管理员授权");

QString patientName(const DraftState& draft) {
    return draft.patientInfo ? draft.patientInfo->name.trimmed() : QString();
}

} // namespace

ConfirmOptions resendQuestion(qint64 startedAtMs) {
    ConfirmOptions options;
    options.title = QStringLiteral("这张处方可能已经提交过");
    options.content =
        QStringLiteral("%1 开始的提交结果未确认，订单可能已经生成。请先到“开方记录”核对；"
                       "确认没有生成订单后再提交，以免重复开方。")
            .arg(formatDateTime(QDateTime::fromMSecsSinceEpoch(startedAtMs)));
    options.confirmText = QStringLiteral("仍要提交");
    options.cancelText = QStringLiteral("查看开方记录");
    options.tone = ConfirmTone::Danger;
    options.icon = ConfirmIcon::Warning;
    // A second order must take a press on the red button, not Enter.
    options.cancelIsDefault = true;
    return options;
}

// Holds the submitting flag for one run and lowers it however the run ends.
class PrescriptionSubmission::Flag {
public:
    explicit Flag(PrescriptionSubmission& owner) : m_owner(&owner) { owner.setSubmitting(true); }
    ~Flag() { release(); }
    Flag(const Flag&) = delete;
    Flag& operator=(const Flag&) = delete;
    void release() {
        if (m_owner)
            m_owner->setSubmitting(false);
    }

private:
    QPointer<PrescriptionSubmission> m_owner;
};

PrescriptionSubmission::PrescriptionSubmission(DraftStore& store, AuthStore& auth,
                                               Feedback& feedback, QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth), m_feedback(feedback) {}

void PrescriptionSubmission::setSubmitting(bool submitting) {
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    Q_EMIT submittingChanged(submitting);
}

bool PrescriptionSubmission::refused(const FormChoices& choices) {
    const PrescriptionForm form(m_store.state(), choices);
    if (!form.usageChosen()) {
        m_feedback.warning(QStringLiteral("请在开方详情中选择服用方式和服用次数"));
        return true;
    }
    if (m_submitting) {
        m_feedback.warning(QStringLiteral("正在提交中，请勿重复点击"));
        return true;
    }
    if (const auto problem = dosageFormProblem(m_store.state())) {
        m_feedback.warning(*problem);
        return true;
    }
    if (!choices.corporate && choices.method == u"delegate" && !choices.patientPayment) {
        Q_EMIT patientPaymentWithdrawn();
        m_feedback.warning(withdrawnText);
        return true;
    }
    const DraftState& draft = m_store.state();
    if (draft.isCalculating) {
        m_feedback.warning(QStringLiteral("正在计算费用，请稍候..."));
        return true;
    }
    if (!draft.calculation) {
        m_feedback.warning(
            draft.calculationError.value_or(QStringLiteral("费用尚未计算成功，请先重试")));
        return true;
    }
    if (!form.signedDraft()) {
        m_feedback.warning(QStringLiteral("请先完成医生签名"));
        return true;
    }
    // Refused before the sheet: afterwards the signature would already be uploaded.
    if (!draft.pendingOcrMedicines.isEmpty()) {
        m_feedback.warning(QStringLiteral("请先核对待处理药材，补齐或确认移除后再提交"));
        return true;
    }
    return false;
}

QCoro::Task<> PrescriptionSubmission::submit(FormChoices choices, SubmissionSteps& steps) {
    choices.submitting = false;
    if (refused(choices))
        co_return;
    co_await run(std::move(choices), steps);
}

QCoro::Task<> PrescriptionSubmission::run(FormChoices choices, SubmissionSteps& steps) {
    QPointer<PrescriptionSubmission> self(this);
    Flag flag(*this);
    try {
        bool resendConfirmed = false;
        if (const auto started = m_store.state().submissionStartedAtMs) {
            const ConfirmAnswer answer = co_await m_feedback.askChoice(resendQuestion(*started));
            if (!self)
                co_return;
            if (answer != ConfirmAnswer::Confirmed) {
                flag.release();
                // Only the doctor's "查看开方记录" leads there; a question the program took away
                // leads nowhere.
                if (answer == ConfirmAnswer::Declined)
                    steps.openRecords(patientName(m_store.state()));
                co_return;
            }
            resendConfirmed = true;
        }

        if (!choices.corporate && choices.method == u"delegate") {
            const std::optional<bool> allowed = co_await m_auth.refreshPaymentAuthorization();
            if (!self)
                co_return;
            if (allowed != true) {
                flag.release();
                if (allowed == false) {
                    Q_EMIT patientPaymentWithdrawn();
                    m_feedback.warning(withdrawnText);
                } else {
                    m_feedback.warning(
                        QStringLiteral("暂时无法确认患者支付权限，请检查网络后重试"));
                }
                co_return;
            }
        }

        const QString method =
            choices.method == u"alipay" ? QStringLiteral("alipay") : QStringLiteral("wechat");
        // The doctor confirms the very body that is sent.
        const Submission body = m_store.submissionBody(method);
        const auto figures = PrescriptionForm(m_store.state(), choices).sheet(body);
        if (!figures) { // the price went away while the right was checked
            flag.release();
            m_feedback.warning(QStringLiteral("费用尚未计算成功，请先重试"));
            co_return;
        }
        const bool confirmed = co_await steps.confirmSheet(*figures);
        if (!self)
            co_return;
        if (!confirmed)
            co_return;
        // The right may have been withdrawn while the sheet was open; the link would be refused.
        if (!choices.corporate && choices.method == u"delegate" &&
            !m_auth.isPatientPaymentDoctor()) {
            flag.release();
            Q_EMIT patientPaymentWithdrawn();
            m_feedback.warning(withdrawnText);
            co_return;
        }

        // Each overlay goes when its wait ends, however it ends, or with this submission.
        std::optional<BusyScope> busy;
        busy.emplace(m_feedback,
                     hasInk(m_store.state().signaturePoints) ? QStringLiteral("正在保存签名...")
                                                             : QStringLiteral("正在提交处方..."),
                     this);
        const std::optional<qint64> signatureId = co_await steps.resolveSignature();
        if (!self || !signatureId)
            co_return;

        busy.reset();
        busy.emplace(m_feedback, QStringLiteral("正在提交处方..."), this);
        const QString patient = patientName(m_store.state());
        const std::optional<PriceCalculation> priced = m_store.state().calculation;
        // The store resets the draft once the order exists, even when this screen is gone.
        const SubmitResult result =
            co_await m_store.submitPrescription(*signatureId, method, resendConfirmed, body);
        if (!self)
            co_return;
        busy.reset();

        if (!result.success) {
            flag.release();
            m_feedback.error(result.message.isEmpty() ? QStringLiteral("提交失败")
                                                      : result.message);
            // The order may exist: the records tell, not a second try.
            if (result.outcomeUnknown)
                steps.openRecords(patient);
            co_return;
        }
        const qint64 orderId = result.orderId > 0 ? result.orderId : 0;
        std::optional<double> amount;
        if (result.totalAmount && *result.totalAmount > 0)
            amount = result.totalAmount;
        if (!result.paymentRequired || result.isCorporateOrder) {
            flag.release();
            co_await noPayment(orderId);
        } else if (choices.method == u"delegate") {
            flag.release();
            co_await patientPays(orderId, steps);
        } else {
            co_await doctorPays(orderId, amount, choices.method, priced, steps);
        }
    } catch (const std::exception& failure) {
        if (!self)
            co_return;
        flag.release();
        m_feedback.error(QStringLiteral("提交失败：%1").arg(QString::fromUtf8(failure.what())));
    }
}

QCoro::Task<> PrescriptionSubmission::noPayment(qint64 orderId) {
    if (orderId <= 0) {
        m_feedback.warning(QStringLiteral("处方创建成功但无法获取订单ID"));
    } else {
        m_feedback.success(QStringLiteral("处方提交成功！大客户免支付，订单已提交松岭，等待接方"),
                           corporateNoticeMs);
        QPointer<Feedback> feedback(&m_feedback);
        QTimer::singleShot(m_followUpDelayMs, &m_feedback, [feedback] {
            if (feedback)
                feedback->info(QStringLiteral("支付成功后将自动提交到松岭原煎药系统"));
        });
    }
    co_return;
}

QCoro::Task<> PrescriptionSubmission::patientPays(qint64 orderId, SubmissionSteps& steps) {
    QPointer<PrescriptionSubmission> self(this);
    if (orderId <= 0) {
        m_feedback.warning(QStringLiteral("处方已创建，请到开方记录中打开该订单发起患者支付"));
        co_return;
    }
    const bool paid = co_await steps.payByPatient(orderId);
    if (!self)
        co_return;
    if (paid)
        m_feedback.success(QStringLiteral("患者支付成功，订单状态已更新"));
    else
        m_feedback.info(
            QStringLiteral("处方已创建，可在订单详情中继续分享患者支付链接或查看支付结果"));
    steps.openOrder(orderId);
}

QCoro::Task<> PrescriptionSubmission::doctorPays(qint64 orderId, std::optional<double> amount,
                                                 QString method,
                                                 std::optional<PriceCalculation> priced,
                                                 SubmissionSteps& steps) {
    QPointer<PrescriptionSubmission> self(this);
    setSubmitting(false);
    if (orderId <= 0) {
        m_feedback.warning(QStringLiteral("处方创建成功但无法获取订单ID，请到开方记录核对"));
        co_return;
    }
    const double pricedTotal = priced ? priced->totalAmount : 0;
    if (amount && !amountsMatch(amount, pricedTotal)) {
        m_feedback.error(QStringLiteral("支付金额校验失败，请刷新订单后重试"));
        steps.openOrder(orderId);
        co_return;
    }
    const bool paid = co_await steps.payOnline({orderId, pricedTotal, method});
    if (!self)
        co_return;
    if (paid)
        m_feedback.success(QStringLiteral("支付成功！订单已提交松岭，等待接方"));
    else
        m_feedback.warning(QStringLiteral("处方已创建，可在订单列表中继续支付"));
    steps.openOrder(orderId);
}

} // namespace hc
