#pragma once

#include "prescription/draft_navigator.h"

namespace hc {

class Feedback;
class Router;

// The follow-up entry's needs met by the frame: its confirmation dialog, its notices and the
// router.
class DraftFrameNavigator final : public DraftNavigator {
public:
    DraftFrameNavigator(Feedback& feedback, Router& router)
        : m_feedback(feedback), m_router(router) {}

    QCoro::Task<bool> askConfirm(Confirmation confirmation) override;
    void notifyWarning(const QString& message) override;
    void navigateTo(const QString& routeName) override;

private:
    Feedback& m_feedback;
    Router& m_router;
};

} // namespace hc
