#pragma once

#include <QObject>

class QWidget;

namespace hc {

class AppActivity;

// Tells AppActivity when the main window gains or loses the focus and when it is hidden,
// minimised or shown again.
class ActivityFeed : public QObject {
    Q_OBJECT
public:
    ActivityFeed(QWidget* window, AppActivity& activity);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    AppActivity& m_activity;
};

} // namespace hc
