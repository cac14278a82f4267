#pragma once

#include <QObject>

class QWidget;

namespace hc {

class BusyOverlay;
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

private:
    NoticeArea* m_notices;
    ConfirmDialog* m_confirm;
    BusyOverlay* m_busy;
};

} // namespace hc
