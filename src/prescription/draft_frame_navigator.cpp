#include "prescription/draft_frame_navigator.h"

#include "core/feedback.h"
#include "frame/router.h"

namespace hc {

QCoro::Task<bool> DraftFrameNavigator::askConfirm(Confirmation confirmation) {
    ConfirmOptions options;
    options.title = confirmation.title;
    options.content = confirmation.content;
    options.confirmText = confirmation.confirmText;
    options.cancelText = confirmation.cancelText;
    options.icon = ConfirmIcon::Warning;
    return m_feedback.askConfirm(options);
}

void DraftFrameNavigator::notifyWarning(const QString& message) {
    m_feedback.warning(message);
}

void DraftFrameNavigator::navigateTo(const QString& routeName) {
    m_router.push(routeName);
}

} // namespace hc
