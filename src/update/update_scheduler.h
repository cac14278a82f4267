#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace hc {

class Clock;

// When the automatic update check runs: at start, every 15 minutes, when the network comes back,
// and when the window gains the focus at least 15 minutes after the last check. The root owns one
// and feeds it the window's focus changes.
class UpdateScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 900000;

    UpdateScheduler(std::function<void()> check, const Clock& clock, QObject* parent = nullptr);

    // Checks now and every interval from here on; follows the system's reachability when the
    // platform reports it.
    void start();
    void onFocusChanged(bool focused);
    void onReachabilityChanged(bool online);
    const QTimer& timer() const { return m_timer; }

private:
    void run();
    void followNetwork();

    std::function<void()> m_check;
    const Clock& m_clock;
    QTimer m_timer;
    qint64 m_lastRunMs = 0;
    bool m_online = true;
};

} // namespace hc
