#include "frame/views/feedback_host.h"

#include "core/feedback.h"
#include "frame/views/notice_area.h"
#include "ui/busy_overlay.h"
#include "ui/confirm_dialog.h"
#include "window/close_dialogs.h"
#include "window/views/close_behavior_dialog.h"
#include "window/views/exit_confirm_dialog.h"

namespace hc {

FeedbackHost::FeedbackHost(Feedback& feedback, QWidget* window)
    : QObject(window), m_feedback(feedback), m_window(window) {
    connect(&feedback, &Feedback::noticeRaised, this,
            [this](const Notice& notice) { notices()->add(notice); });
    connect(&feedback, &Feedback::confirmRequested, this,
            [this](const ConfirmOptions& options) { confirmDialog()->ask(options); });
    // Answered without the dialog (the session ended under it): the question goes too.
    connect(&feedback, &Feedback::confirmClosed, this, [this] {
        if (m_confirm && m_confirm->isOpen())
            m_confirm->closeModal();
    });
    connect(&feedback, &Feedback::busyChanged, this, [this](bool busy, const QString& message) {
        if (busy)
            busyOverlay()->showMessage(message);
        else if (m_busy)
            m_busy->hideOverlay();
    });
    feedback.attachHost(this);
    if (feedback.busy())
        busyOverlay()->showMessage(feedback.busyMessage());
}

void FeedbackHost::screenChanged() {
    if (m_notices)
        m_notices->screenChanged();
}

NoticeArea* FeedbackHost::notices() {
    if (!m_notices)
        m_notices = new NoticeArea(m_window);
    return m_notices;
}

ConfirmDialog* FeedbackHost::confirmDialog() {
    if (!m_confirm) {
        m_confirm = new ConfirmDialog(m_window);
        connect(m_confirm, &ConfirmDialog::answered, &m_feedback, &Feedback::answerConfirm);
        connect(m_confirm, &BaseModal::dismissed, &m_feedback, &Feedback::dismissConfirm);
    }
    return m_confirm;
}

BusyOverlay* FeedbackHost::busyOverlay() {
    if (!m_busy)
        m_busy = new BusyOverlay(m_window);
    return m_busy;
}

void FeedbackHost::hostCloseDialogs(CloseDialogs& dialogs) {
    m_closeDialogs = &dialogs;
    connect(&dialogs, &CloseDialogs::behaviorRequested, this, [this] { behaviorDialog()->ask(); });
    connect(&dialogs, &CloseDialogs::exitRequested, this,
            [this](bool hasDraft) { exitDialog()->ask(hasDraft); });
}

CloseBehaviorDialog* FeedbackHost::behaviorDialog() {
    if (!m_behavior && m_closeDialogs) {
        m_behavior = new CloseBehaviorDialog(m_window);
        connect(m_behavior, &CloseBehaviorDialog::answered, m_closeDialogs,
                &CloseDialogs::resolveBehavior);
    }
    return m_behavior;
}

ExitConfirmDialog* FeedbackHost::exitDialog() {
    if (!m_exit && m_closeDialogs) {
        m_exit = new ExitConfirmDialog(m_window);
        connect(m_exit, &ExitConfirmDialog::answered, m_closeDialogs, &CloseDialogs::resolveExit);
    }
    return m_exit;
}

} // namespace hc
