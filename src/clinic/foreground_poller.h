#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>

namespace hc {

class AppActivity;

// Runs a refresh again and again while its screen can use it: visible, enabled and the window
// in use. Runs never overlap, the interval counts from the end of a run, and coming back to the
// window runs at once.
class ForegroundPoller : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultIntervalMs = 5000;
    using Refresh = std::function<QCoro::Task<>()>;

    ForegroundPoller(Refresh refresh, AppActivity& activity, int intervalMs = defaultIntervalMs,
                     QObject* parent = nullptr);
    ~ForegroundPoller() override;

    bool canRefresh() const;
    bool running() const { return m_running; }
    // The pending run, for the owner's tests: active with the delay of the next run.
    const QTimer& timer() const { return m_timer; }

    void update(bool visible, bool enabled);
    void schedule(int delayMs);
    // A run now (the timer's own action).
    QCoro::Task<> run();
    void dispose();

private:
    void onActivityChange(bool active);

    Refresh m_refresh;
    AppActivity& m_activity;
    int m_intervalMs;
    int m_subscription = 0;
    QTimer m_timer;
    bool m_visible = false;
    bool m_enabled = false;
    bool m_running = false;
    bool m_disposed = false;
};

} // namespace hc
