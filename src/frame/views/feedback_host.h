#pragma once

#include <QObject>

class QWidget;

namespace hc {

class BusyOverlay;
class CloseBehaviorDialog;
class CloseDialogs;
class ExitConfirmDialog;
class ConfirmDialog;
class Feedback;
class NoticeArea;

// Shows what Feedback holds over the given window widget: notices, the confirmation dialog and
// the busy overlay. Feedback answers nothing once the host is gone.
class FeedbackHost : public QObject {
    Q_OBJECT
public:
    FeedbackHost(Feedback& feedback, QWidget* window);

    NoticeArea* notices() const { return m_notices; }
    ConfirmDialog* confirmDialog() const { return m_confirm; }
    BusyOverlay* busyOverlay() const { return m_busy; }

    // Also shows the close flow's two dialogs.
    void hostCloseDialogs(CloseDialogs& dialogs);
    CloseBehaviorDialog* behaviorDialog() const { return m_behavior; }
    ExitConfirmDialog* exitDialog() const { return m_exit; }

private:
    NoticeArea* m_notices;
    ConfirmDialog* m_confirm;
    BusyOverlay* m_busy;
    CloseBehaviorDialog* m_behavior = nullptr;
    ExitConfirmDialog* m_exit = nullptr;
};

} // namespace hc
