#include "tour_recovery.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/clock.h"
#include "core/feedback.h"
#include "frame/route_table.h"
#include "prescription/draft_recovery_prompt.h"
#include "ui/view_context.h"

namespace hc::tour {

namespace {

void ask(TourDriver& d, const ConfirmOptions& question, const QString& shot) {
    Feedback& feedback = d.context().feedback;
    auto answer = feedback.askChoice(question);
    if (!d.waitUntil([&] { return feedback.confirmOpen(); }, 3000))
        return d.complain(QStringLiteral("no draft restore question"));
    d.settle(900);
    d.shoot(shot);
    feedback.dismissConfirm();
    d.settle(300);
}

} // namespace

void draftRecoveryTour(TourDriver& d) {
    if (!d.go(routeNames::workbench))
        return;
    const DraftRecovery::Offer offer{QStringLiteral("王小梅"), 12, std::nullopt};
    ask(d, recoveryQuestion(offer), QStringLiteral("dialog-draft-restore"));
    ask(d, recoveryQuestion(offer, true), QStringLiteral("dialog-draft-restore-replacing"));
    // Its submission had started when the program ended.
    DraftRecovery::Offer marked = offer;
    marked.submissionStartedAtMs = d.context().app.clock().nowMs() - 20 * 60 * 1000;
    ask(d, recoveryQuestion(marked), QStringLiteral("dialog-draft-restore-submitted"));
}

} // namespace hc::tour
