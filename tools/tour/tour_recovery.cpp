#include "tour_recovery.h"

#include "tour_driver.h"

#include "core/feedback.h"
#include "frame/route_table.h"
#include "prescription/draft_recovery_prompt.h"
#include "ui/view_context.h"

namespace hc::tour {

void draftRecoveryTour(TourDriver& d) {
    if (!d.go(routeNames::workbench))
        return;
    Feedback& feedback = d.context().feedback;
    auto answer =
        feedback.askConfirm(recoveryQuestion(DraftRecovery::Offer{QStringLiteral("王小梅"), 12}));
    if (!d.waitUntil([&] { return feedback.confirmOpen(); }, 3000))
        return d.complain(QStringLiteral("no draft restore question"));
    d.settle(900);
    d.shoot(QStringLiteral("dialog-draft-restore"));
    feedback.answerConfirm(false);
    d.settle(300);
}

} // namespace hc::tour
