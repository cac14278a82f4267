#include "prescription/draft_recovery_prompt.h"

#include "frame/router.h"

#include <QPointer>

namespace hc {

ConfirmOptions recoveryQuestion(const DraftRecovery::Offer& offer) {
    ConfirmOptions options;
    options.title = QStringLiteral("恢复上次未提交的处方？");
    const QString patient =
        offer.patientName.trimmed().isEmpty() ? QStringLiteral("未填写") : offer.patientName;
    options.content = QStringLiteral("患者：%1，药材 %2 味。\n放弃后这份草稿将被删除。")
                          .arg(patient)
                          .arg(offer.herbCount);
    options.confirmText = QStringLiteral("恢复");
    options.cancelText = QStringLiteral("放弃");
    options.icon = ConfirmIcon::Refresh;
    return options;
}

DraftRecoveryPrompt::DraftRecoveryPrompt(DraftRecovery& recovery, Feedback& feedback,
                                         Router& router, QObject* parent)
    : QObject(parent), m_recovery(recovery), m_feedback(feedback), m_router(router) {
    connect(&recovery, &DraftRecovery::offerChanged, this, &DraftRecoveryPrompt::askWhenReady);
    connect(&router, &Router::navigated, this, &DraftRecoveryPrompt::askWhenReady);
    connect(&recovery, &DraftRecovery::unreadable, this,
            [this] { m_feedback.error(QStringLiteral("上次未提交的处方草稿已损坏，无法恢复")); });
}

void DraftRecoveryPrompt::askWhenReady() {
    const RouteRecord* route = m_router.current().route;
    // Another open question would answer this one with "no" and lose the draft.
    if (m_asking || !m_recovery.offer() || !route || !route->inHome || !m_feedback.hasHost() ||
        m_feedback.confirmOpen())
        return;
    (void)ask();
}

QCoro::Task<> DraftRecoveryPrompt::ask() {
    m_asking = true;
    QPointer<DraftRecoveryPrompt> self(this);
    const bool restore = co_await m_feedback.askConfirm(recoveryQuestion(*m_recovery.offer()));
    if (!self)
        co_return;
    m_asking = false;
    if (!m_recovery.offer())
        co_return; // another doctor signed in meanwhile
    if (!restore) {
        m_recovery.discard();
        co_return;
    }
    const bool restored = co_await m_recovery.restore();
    if (!self || !restored)
        co_return;
    m_feedback.success(QStringLiteral("已恢复未提交的处方"));
    m_router.push(routeNames::prescription);
}

} // namespace hc
