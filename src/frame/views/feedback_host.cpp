#include "frame/views/feedback_host.h"

#include "frame/feedback.h"
#include "frame/views/busy_overlay.h"
#include "frame/views/confirm_dialog.h"
#include "frame/views/notice_area.h"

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

} // namespace hc
