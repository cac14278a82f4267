#pragma once

#include "core/feedback.h"
#include "prescription/draft_recovery.h"

#include <QCoroTask>
#include <QObject>

namespace hc {

class Router;

// The question that offers a saved draft: its patient and herbs, a warning with the time when a
// submission of it had started, and a note when it would replace the draft being written. Only
// its two buttons decide; closing it otherwise leaves the draft for the next chance.
ConfirmOptions recoveryQuestion(const DraftRecovery::Offer& offer, bool replacesCurrent = false);

// Said when the doctor leaves the question open-ended: until it is answered, the draft being
// written is not kept on disk (the saved one would be overwritten).
QString unkeptWorkText();
inline constexpr int unkeptWorkNoticeMs = 6000;

// Asks the doctor about a saved draft once they are inside the workstation (not over the
// sign-in), again at the next page while the question was closed without an answer, and tells
// them when a saved draft could not be read or drafts cannot be kept on this computer.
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
    bool m_tellSavingOff = false;
};

} // namespace hc
