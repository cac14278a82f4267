#pragma once

#include "prescription/draft_navigator.h"
#include "prescription/reorder_data.h"

#include <QCoroTask>

namespace hc {

class DraftStore;
class Feedback;
class Router;

// The follow-up entry's needs met by the frame: its confirmation dialog, its notices and the
// router. Once the doctor is no longer inside the workstation (the session ended) it asks nothing
// and moves nowhere.
class DraftFrameNavigator final : public DraftNavigator {
public:
    DraftFrameNavigator(Feedback& feedback, Router& router)
        : m_feedback(feedback), m_router(router) {}

    QCoro::Task<bool> askConfirm(Confirmation confirmation) override;
    void notifyWarning(const QString& message) override;
    void navigateTo(const QString& routeName) override;

private:
    bool insideWorkstation() const;

    Feedback& m_feedback;
    Router& m_router;
};

// The follow-up entry on behalf of `owner` (the screen or flow that asked for it): its navigator
// goes with the owner, so that an entry still waiting when the owner went neither asks nor opens
// the form. False when the draft was not filled.
QCoro::Task<bool> startFollowUp(DraftStore& drafts, Feedback& feedback, Router& router,
                                QObject* owner, ReorderData data);

} // namespace hc
