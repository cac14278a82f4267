#include "core/feedback.h"

#include "core/async.h"
#include "core/diagnostic_trail.h"

#include <QCoroSignal>
#include <QLoggingCategory>

namespace hc {

Q_LOGGING_CATEGORY(lcFeedback, "hc.feedback")

namespace {

const char* kindName(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::Success:
        return "success";
    case NoticeKind::Error:
        return "error";
    case NoticeKind::Warning:
        return "warning";
    case NoticeKind::Info:
        break;
    }
    return "info";
}

} // namespace

void Feedback::notify(NoticeKind kind, const QString& text, int durationMs) {
    if (durationMs <= 0)
        durationMs = kind == NoticeKind::Error ? errorNoticeMs : defaultNoticeMs;
    if (kind == NoticeKind::Error)
        trail::errorNotice(text);
    if (!m_host) {
        qCInfo(lcFeedback).noquote() << "notice before the window:" << kindName(kind) << text;
        return;
    }
    Q_EMIT noticeRaised(Notice{kind, text, durationMs});
}

void Feedback::success(const QString& text, int durationMs) {
    notify(NoticeKind::Success, text, durationMs);
}

void Feedback::error(const QString& text, int durationMs) {
    notify(NoticeKind::Error, text, durationMs);
}

void Feedback::warning(const QString& text, int durationMs) {
    notify(NoticeKind::Warning, text, durationMs);
}

void Feedback::info(const QString& text, int durationMs) {
    notify(NoticeKind::Info, text, durationMs);
}

ConfirmOptions deleteConfirmation(const QString& content) {
    ConfirmOptions options;
    options.title = QStringLiteral("确认删除");
    options.content = content;
    options.confirmText = QStringLiteral("删除");
    options.tone = ConfirmTone::Danger;
    options.icon = ConfirmIcon::Danger;
    return options;
}

QCoro::Task<bool> Feedback::askConfirm(ConfirmOptions options) {
    const ConfirmAnswer answer = co_await askChoice(std::move(options));
    co_return answer == ConfirmAnswer::Confirmed;
}

QCoro::Task<ConfirmAnswer> Feedback::askChoice(ConfirmOptions options) {
    if (m_confirmOpen || !m_host)
        co_return ConfirmAnswer::Withdrawn;
    m_confirmOpen = true;
    m_confirmAnswer = ConfirmAnswer::Withdrawn;
    Q_EMIT confirmRequested(options);
    if (m_confirmOpen) // the host may have answered at once
        co_await nextEmission(&m_confirmSettled, &Notifier::fired);
    co_return m_confirmAnswer;
}

void Feedback::answerConfirm(bool confirmed) {
    settleConfirm(confirmed ? ConfirmAnswer::Confirmed : ConfirmAnswer::Declined);
}

void Feedback::dismissConfirm() {
    settleConfirm(ConfirmAnswer::Dismissed);
}

void Feedback::withdrawConfirm() {
    settleConfirm(ConfirmAnswer::Withdrawn);
}

void Feedback::settleConfirm(ConfirmAnswer answer) {
    if (!m_confirmOpen)
        return;
    m_confirmOpen = false;
    m_confirmAnswer = answer;
    Q_EMIT confirmClosed();
    Q_EMIT m_confirmSettled.fired();
}

quint64 Feedback::showBusy(const QString& message) {
    m_busy = true;
    m_busyMessage = message;
    Q_EMIT busyChanged(true, message);
    return ++m_busyTicket;
}

void Feedback::hideBusy() {
    if (!m_busy)
        return;
    m_busy = false;
    Q_EMIT busyChanged(false, m_busyMessage);
}

void Feedback::hideBusy(quint64 ticket) {
    if (ticket == m_busyTicket)
        hideBusy();
}

BusyScope::BusyScope(Feedback& feedback, const QString& message, QObject* owner)
    : m_feedback(&feedback), m_ticket(feedback.showBusy(message)) {
    if (owner)
        m_ownerGone =
            QObject::connect(owner, &QObject::destroyed, &feedback, [this] { release(); });
}

BusyScope::~BusyScope() {
    release();
}

void BusyScope::release() {
    QObject::disconnect(m_ownerGone);
    if (m_feedback && m_ticket != 0)
        m_feedback->hideBusy(m_ticket);
    m_ticket = 0;
}

void Feedback::attachHost(QObject* host) {
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_host = host;
    if (!host)
        return;
    connect(host, &QObject::destroyed, this, [this] {
        m_host = nullptr;
        withdrawConfirm();
    });
}

} // namespace hc
