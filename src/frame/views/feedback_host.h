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
// the busy overlay. Feedback answers nothing once the host is gone. Each overlay is made when it
// is first needed, so that none of them delays the first screen.
class FeedbackHost : public QObject {
    Q_OBJECT
public:
    FeedbackHost(Feedback& feedback, QWidget* window);

    NoticeArea* notices();
    // Another screen shows: its notices that complained about the one left go.
    void screenChanged();
    ConfirmDialog* confirmDialog();
    BusyOverlay* busyOverlay();

    // Also shows the close flow's two dialogs.
    void hostCloseDialogs(CloseDialogs& dialogs);
    CloseBehaviorDialog* behaviorDialog();
    ExitConfirmDialog* exitDialog();

private:
    Feedback& m_feedback;
    QWidget* m_window;
    CloseDialogs* m_closeDialogs = nullptr;
    NoticeArea* m_notices = nullptr;
    ConfirmDialog* m_confirm = nullptr;
    BusyOverlay* m_busy = nullptr;
    CloseBehaviorDialog* m_behavior = nullptr;
    ExitConfirmDialog* m_exit = nullptr;
};

} // namespace hc
