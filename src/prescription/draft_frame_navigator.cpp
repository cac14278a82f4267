#include "prescription/draft_frame_navigator.h"

#include "core/feedback.h"
#include "frame/router.h"
#include "prescription/draft_store.h"

#include <QPointer>

namespace hc {

bool DraftFrameNavigator::insideWorkstation() const {
    const RouteRecord* route = m_router.current().route;
    return route && route->inHome;
}

QCoro::Task<bool> DraftFrameNavigator::askConfirm(Confirmation confirmation) {
    if (!insideWorkstation())
        co_return false;
    ConfirmOptions options;
    options.title = confirmation.title;
    options.content = confirmation.content;
    options.confirmText = confirmation.confirmText;
    options.cancelText = confirmation.cancelText;
    options.icon = ConfirmIcon::Warning;
    co_return co_await m_feedback.askConfirm(options);
}

void DraftFrameNavigator::notifyWarning(const QString& message) {
    if (insideWorkstation())
        m_feedback.warning(message);
}

void DraftFrameNavigator::navigateTo(const QString& routeName) {
    if (insideWorkstation())
        m_router.push(routeName);
}

QCoro::Task<bool> startFollowUp(DraftStore& drafts, Feedback& feedback, Router& router,
                                QObject* owner, ReorderData data) {
    if (!owner)
        co_return false;
    QPointer<DraftFrameNavigator> navigator(new DraftFrameNavigator(feedback, router));
    navigator->setParent(owner);
    const bool opened = co_await drafts.startReorder(*navigator, std::move(data));
    delete navigator.data();
    co_return opened;
}

} // namespace hc
