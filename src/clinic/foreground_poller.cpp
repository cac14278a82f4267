#include "clinic/foreground_poller.h"

#include "window/app_activity.h"

#include <QPointer>

namespace hc {

ForegroundPoller::ForegroundPoller(Refresh refresh, AppActivity& activity, int intervalMs,
                                   QObject* parent)
    : QObject(parent), m_refresh(std::move(refresh)), m_activity(activity),
      m_intervalMs(intervalMs > 0 ? intervalMs : defaultIntervalMs) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { run(); });
    m_subscription =
        m_activity.onAppActivityChange([this](bool active) { onActivityChange(active); });
}

ForegroundPoller::~ForegroundPoller() {
    dispose();
}

bool ForegroundPoller::canRefresh() const {
    return !m_disposed && m_visible && m_enabled && m_activity.isAppActive();
}

void ForegroundPoller::update(bool visible, bool enabled) {
    const bool could = canRefresh();
    m_visible = visible;
    m_enabled = enabled;
    if (!canRefresh())
        m_timer.stop();
    else if (!could)
        schedule(0);
}

void ForegroundPoller::onActivityChange(bool active) {
    m_timer.stop();
    if (active && canRefresh())
        schedule(0);
}

void ForegroundPoller::schedule(int delayMs) {
    if (m_running || !canRefresh())
        return;
    m_timer.start(delayMs);
}

QCoro::Task<> ForegroundPoller::run() {
    m_timer.stop();
    if (m_running || !canRefresh())
        co_return;
    QPointer<ForegroundPoller> self(this);
    m_running = true;
    // The refresh reports its own failures; a failed run only waits for the next one.
    co_await m_refresh();
    if (!self)
        co_return;
    m_running = false;
    if (canRefresh())
        schedule(m_intervalMs);
}

void ForegroundPoller::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    m_timer.stop();
    m_activity.unsubscribe(m_subscription);
}

} // namespace hc
