#pragma once

#include "core/feedback.h"
#include "prescription/draft_recovery.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class Router;

// The question that offers a saved draft, naming its patient and its herbs.
ConfirmOptions recoveryQuestion(const DraftRecovery::Offer& offer);

// Asks the doctor about a saved draft once they are inside the workstation (not over the
// sign-in), and tells them when a saved draft could not be read.
class DraftRecoveryPrompt : public QObject {
    Q_OBJECT
public:
    DraftRecoveryPrompt(DraftRecovery& recovery, Feedback& feedback, Router& router,
                        QObject* parent = nullptr);

private:
    void askWhenReady();
    QCoro::Task<> ask();

    DraftRecovery& m_recovery;
    Feedback& m_feedback;
    Router& m_router;
    bool m_asking = false;
};

} // namespace hc
