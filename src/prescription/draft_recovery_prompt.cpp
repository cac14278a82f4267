#include "prescription/draft_recovery_prompt.h"

#include "core/formats.h"
#include "frame/router.h"

#include <QPointer>

namespace hc {

ConfirmOptions recoveryQuestion(const DraftRecovery::Offer& offer, bool replacesCurrent) {
    ConfirmOptions options;
    const QString patient =
        offer.patientName.trimmed().isEmpty() ? QStringLiteral("未填写") : offer.patientName;
    QStringList lines{QStringLiteral("患者：%1，药材 %2 味。").arg(patient).arg(offer.herbCount)};
    if (const auto started = offer.submissionStartedAtMs) {
        options.title = QStringLiteral("恢复可能已提交的处方？");
        options.icon = ConfirmIcon::Warning;
        lines.append(QStringLiteral("这张处方曾于 %1 开始提交，结果未确认，可能已经生成订单。"
                                    "请先到“开方记录”核对，避免重复开方。")
                         .arg(formatDateTime(QDateTime::fromMSecsSinceEpoch(*started))));
    } else {
        options.title = QStringLiteral("恢复上次未提交的处方？");
        options.icon = ConfirmIcon::Refresh;
    }
    if (replacesCurrent)
        lines.append(QStringLiteral("恢复后将替换当前正在填写的处方。"));
    lines.append(QStringLiteral("放弃后这份草稿将被删除。"));
    options.content = lines.join(u'\n');
    options.confirmText = QStringLiteral("恢复");
    options.cancelText = QStringLiteral("放弃");
    // A stray press beside it must not decide about the draft.
    options.maskClosable = false;
    return options;
}

DraftRecoveryPrompt::DraftRecoveryPrompt(DraftRecovery& recovery, Feedback& feedback,
                                         Router& router, QObject* parent)
    : QObject(parent), m_recovery(recovery), m_feedback(feedback), m_router(router) {
    connect(&recovery, &DraftRecovery::offerChanged, this, &DraftRecoveryPrompt::askWhenReady);
    connect(&router, &Router::navigated, this, &DraftRecoveryPrompt::askWhenReady);
    connect(&recovery, &DraftRecovery::unreadable, this,
            [this] { m_feedback.error(QStringLiteral("上次未提交的处方草稿已损坏，无法恢复")); });
    connect(&recovery, &DraftRecovery::savingUnavailable, this, [this] {
        m_tellSavingOff = true;
        askWhenReady();
    });
}

void DraftRecoveryPrompt::askWhenReady() {
    const RouteRecord* route = m_router.current().route;
    if (!route || !route->inHome || !m_feedback.hasHost())
        return;
    if (std::exchange(m_tellSavingOff, false))
        m_feedback.warning(
            QStringLiteral("本机暂时无法保存处方草稿：程序意外关闭时，未提交的处方将无法恢复"));
    // Another open question would answer this one.
    if (m_asking || !m_recovery.offer() || m_feedback.confirmOpen())
        return;
    (void)ask();
}

QCoro::Task<> DraftRecoveryPrompt::ask() {
    m_asking = true;
    QPointer<DraftRecoveryPrompt> self(this);
    const bool replaces = m_recovery.draft().hasDraft();
    const ConfirmAnswer answer =
        co_await m_feedback.askChoice(recoveryQuestion(*m_recovery.offer(), replaces));
    if (!self)
        co_return;
    // Only "恢复" and "放弃" decide. Closed without a choice, taken away by the program (the
    // session ended) or another doctor signed in meanwhile: asked at the next chance.
    if (answer == ConfirmAnswer::Dismissed || answer == ConfirmAnswer::Withdrawn ||
        !m_recovery.offer()) {
        m_asking = false;
        if (answer == ConfirmAnswer::Dismissed && m_recovery.offer())
            m_feedback.warning(unkeptWorkText(), unkeptWorkNoticeMs);
        co_return;
    }
    if (answer == ConfirmAnswer::Declined) {
        m_asking = false;
        m_recovery.discard();
        co_return;
    }
    // The form first: coming from another page it clears the signature, which the restored draft
    // brings back.
    m_router.push(routeNames::prescription);
    const Status restored = co_await m_recovery.restore(replaces);
    if (!self)
        co_return;
    m_asking = false;
    if (restored)
        m_feedback.success(QStringLiteral("已恢复未提交的处方"));
    else if (m_recovery.offer())
        m_feedback.warning(
            QStringLiteral("上次未提交的处方暂未恢复：%1。稍后将再次询问").arg(restored.error()),
            unkeptWorkNoticeMs);
}

QString unkeptWorkText() {
    return QStringLiteral("上次未提交的处方尚待处理：选择“恢复”或“放弃”之前，"
                          "正在填写的处方不会保存到本机");
}

} // namespace hc
