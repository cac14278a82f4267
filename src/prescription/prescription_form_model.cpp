#include "prescription/prescription_form_model.h"

#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "prescription/draft_store.h"
#include "prescription/prescription_submission.h"
#include "settings/price_multiplier_store.h"

#include <QPointer>

namespace hc {

PrescriptionFormModel::PrescriptionFormModel(DraftStore& store, AuthStore& auth,
                                             PriceMultiplierStore& multiplier, Feedback& feedback,
                                             QObject* parent)
    : QObject(parent), m_store(store), m_auth(auth), m_multiplier(multiplier), m_feedback(feedback),
      m_submission(new PrescriptionSubmission(store, auth, feedback, this)),
      m_loaded(store.state().initialized) {
    connect(&store, &DraftStore::changed, this, &PrescriptionFormModel::changed);
    connect(&auth, &AuthStore::changed, this, &PrescriptionFormModel::changed);
    connect(&multiplier, &PriceMultiplierStore::valueChanged, this,
            &PrescriptionFormModel::changed);
    connect(m_submission, &PrescriptionSubmission::submittingChanged, this,
            &PrescriptionFormModel::changed);
    connect(m_submission, &PrescriptionSubmission::patientPaymentWithdrawn, this,
            [this] { setMethod(QStringLiteral("wechat")); });
}

const DraftState& PrescriptionFormModel::draftState() const {
    return m_store.state();
}

FormChoices PrescriptionFormModel::choices() const {
    FormChoices choices;
    choices.method = m_method;
    choices.coefficient = m_multiplier.value();
    choices.showRealPrice = m_showRealPrice;
    choices.submitting = m_submission->submitting();
    choices.corporate = m_auth.isCorporateDoctor();
    choices.patientPayment = m_auth.isPatientPaymentDoctor();
    return choices;
}

bool PrescriptionFormModel::waiting() const {
    return !m_loaded || m_store.state().isLoading;
}

bool PrescriptionFormModel::submitting() const {
    return m_submission->submitting();
}

void PrescriptionFormModel::setMethod(const QString& method) {
    if (m_submission->submitting() || m_method == method)
        return;
    m_method = method;
    Q_EMIT changed();
}

void PrescriptionFormModel::toggleRealPrice() {
    m_showRealPrice = !m_showRealPrice;
    Q_EMIT changed();
}

QCoro::Task<> PrescriptionFormModel::open() {
    QPointer<PrescriptionFormModel> self(this);
    // At the first sign that the session ended (a refused token, another doctor) the opening
    // stops: every further call would be refused again.
    const auto& user = m_auth.currentUser();
    if (!m_auth.isLoggedIn() || !user)
        co_return;
    const qint64 doctor = user->id;
    const auto sameSession = [&] {
        return self && m_auth.isLoggedIn() && m_auth.currentUser()->id == doctor;
    };
    co_await m_auth.refreshUserInfo();
    if (!sameSession())
        co_return;
    co_await m_auth.refreshPaymentAuthorization();
    if (!sameSession())
        co_return;
    co_await m_store.initialize();
    if (!sameSession())
        co_return;
    co_await m_store.loadDoctorSignatureHistory();
    if (!sameSession())
        co_return;
    m_multiplier.load(); // reports through valueChanged
    m_loaded = true;
    Q_EMIT changed();
}

QCoro::Task<> PrescriptionFormModel::reopen() {
    m_store.clearSignature();
    co_await open();
}

QCoro::Task<> PrescriptionFormModel::reset() {
    if (m_submission->submitting()) {
        m_feedback.warning(QStringLiteral("正在提交中，请等待结果后再重置"));
        co_return;
    }
    QPointer<PrescriptionFormModel> self(this);
    ConfirmOptions options;
    options.title = QStringLiteral("确认重置");
    options.content = QStringLiteral("将清空当前患者、收货、药材与开方信息，是否继续？");
    options.confirmText = QStringLiteral("确认重置");
    options.tone = ConfirmTone::Primary;
    options.icon = ConfirmIcon::Refresh;
    const bool confirmed = co_await m_feedback.askConfirm(options);
    if (!self || !confirmed)
        co_return;
    if (m_submission->submitting()) {
        m_feedback.warning(QStringLiteral("正在提交中，请等待结果后再重置"));
        co_return;
    }
    m_store.resetPrescription();
    m_store.clearSignature();
    m_feedback.success(QStringLiteral("已重置开方信息"));
}

QCoro::Task<> PrescriptionFormModel::submit(SubmissionSteps& steps) {
    co_await m_submission->submit(choices(), steps);
}

} // namespace hc
