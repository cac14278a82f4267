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
    : QObject(window), m_notices(new NoticeArea(window)), m_confirm(new ConfirmDialog(window)),
      m_busy(new BusyOverlay(window)) {
    connect(&feedback, &Feedback::noticeRaised, m_notices, &NoticeArea::add);
    connect(&feedback, &Feedback::confirmRequested, m_confirm, &ConfirmDialog::ask);
    connect(m_confirm, &ConfirmDialog::answered, &feedback, &Feedback::answerConfirm);
    connect(&feedback, &Feedback::busyChanged, m_busy, [this](bool busy, const QString& message) {
        if (busy)
            m_busy->showMessage(message);
        else
            m_busy->hideOverlay();
    });
    feedback.attachHost(this);
    if (feedback.busy())
        m_busy->showMessage(feedback.busyMessage());
}

void FeedbackHost::hostCloseDialogs(CloseDialogs& dialogs) {
    auto* window = m_confirm->parentWidget();
    m_behavior = new CloseBehaviorDialog(window);
    m_exit = new ExitConfirmDialog(window);
    connect(&dialogs, &CloseDialogs::behaviorRequested, m_behavior, &CloseBehaviorDialog::ask);
    connect(m_behavior, &CloseBehaviorDialog::answered, &dialogs, &CloseDialogs::resolveBehavior);
    connect(&dialogs, &CloseDialogs::exitRequested, m_exit, &ExitConfirmDialog::ask);
    connect(m_exit, &ExitConfirmDialog::answered, &dialogs, &CloseDialogs::resolveExit);
}

} // namespace hc
