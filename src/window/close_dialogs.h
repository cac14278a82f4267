#pragma once

#include "core/async.h"
#include "window/close_settings.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace hc {

struct BehaviorAnswer {
    CloseBehavior behavior = CloseBehavior::Tray;
    bool remember = true;
};

struct ExitAnswer {
    bool exit = false;
    bool dontAsk = false;
};

// The shared state of the close flow's two dialogs: whether each is open and the pending
// answer. The close flow asks; the dialog host shows the dialogs and answers.
class CloseDialogs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Nothing when the doctor cancels or closes the dialog.
    QCoro::Task<std::optional<BehaviorAnswer>> askBehavior();
    QCoro::Task<ExitAnswer> askExit(bool hasDraft);

    bool behaviorVisible() const { return m_behaviorVisible; }
    bool exitVisible() const { return m_exitVisible; }
    void resolveBehavior(std::optional<BehaviorAnswer> answer);
    void resolveExit(ExitAnswer answer);

Q_SIGNALS:
    void behaviorRequested();
    void exitRequested(bool hasDraft);
    void settled();

private:
    bool m_behaviorVisible = false;
    bool m_exitVisible = false;
    std::optional<BehaviorAnswer> m_behaviorAnswer;
    ExitAnswer m_exitAnswer;
    Notifier m_behaviorDone;
    Notifier m_exitDone;
};

} // namespace hc
