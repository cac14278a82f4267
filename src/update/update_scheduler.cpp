#include "update/update_scheduler.h"

#include "core/clock.h"

#include <QNetworkInformation>

namespace hc {

UpdateScheduler::UpdateScheduler(std::function<void()> check, const Clock& clock, QObject* parent)
    : QObject(parent), m_check(std::move(check)), m_clock(clock), m_timer(this) {
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UpdateScheduler::run);
}

void UpdateScheduler::start() {
    followNetwork();
    m_timer.start();
    run();
}

void UpdateScheduler::run() {
    m_lastRunMs = m_clock.nowMs();
    m_check();
}

void UpdateScheduler::onFocusChanged(bool focused) {
    if (focused && m_clock.nowMs() - m_lastRunMs >= intervalMs)
        run();
}

void UpdateScheduler::onReachabilityChanged(bool online) {
    const bool cameBack = online && !m_online;
    m_online = online;
    if (cameBack)
        run();
}

void UpdateScheduler::followNetwork() {
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    const auto online = [](QNetworkInformation::Reachability reachability) {
        return reachability == QNetworkInformation::Reachability::Online ||
               reachability == QNetworkInformation::Reachability::Unknown;
    };
    m_online = online(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            [this, online](QNetworkInformation::Reachability reachability) {
                onReachabilityChanged(online(reachability));
            });
}

} // namespace hc
