/*
 * Pairs each question with its answer. An ask marks its dialog open, emits a request for the host
 * and suspends until the matching resolve stores the answer and fires the notifier; a resolve for
 * a dialog that is not open is ignored.
 */
#include "window/close_dialogs.h"
#include "core/async.h"

#include <QCoroSignal>

namespace hc {

QCoro::Task<std::optional<BehaviorAnswer>> CloseDialogs::askBehavior() {
    m_behaviorVisible = true;
    m_behaviorAnswer.reset();
    Q_EMIT behaviorRequested();
    // If the host answered synchronously during the emission, the flag is already false and the
    // notifier has already fired, so waiting would never end.
    if (m_behaviorVisible)
        co_await nextEmission(&m_behaviorDone, &Notifier::fired);
    co_return m_behaviorAnswer;
}

QCoro::Task<ExitAnswer> CloseDialogs::askExit(bool hasDraft) {
    m_exitVisible = true;
    m_exitAnswer = ExitAnswer{};
    Q_EMIT exitRequested(hasDraft);
    if (m_exitVisible)
        co_await nextEmission(&m_exitDone, &Notifier::fired);
    co_return m_exitAnswer;
}

void CloseDialogs::resolveBehavior(std::optional<BehaviorAnswer> answer) {
    if (!m_behaviorVisible)
        return;
    m_behaviorVisible = false;
    m_behaviorAnswer = answer;
    Q_EMIT settled();
    Q_EMIT m_behaviorDone.fired();
}

void CloseDialogs::resolveExit(ExitAnswer answer) {
    if (!m_exitVisible)
        return;
    m_exitVisible = false;
    m_exitAnswer = answer;
    Q_EMIT settled();
    Q_EMIT m_exitDone.fired();
}

} // namespace hc
