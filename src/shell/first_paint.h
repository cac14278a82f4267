#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace hc {

// Runs a function once, one event-loop turn after a window was first exposed (and so painted):
// start-up work that the first screen does not need waits for it.
class FirstPaint : public QObject {
    Q_OBJECT
public:
    static void then(QWidget* window, std::function<void()> action);
    // For the start-up benchmark: prints the monotonic clock in nanoseconds and ends the program.
    static void reportAndQuit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FirstPaint(QWidget* window, std::function<void()> action);

    QWidget* m_window;
    std::function<void()> m_action;
};

} // namespace hc
