#include "demo/demo_transport.h"

#include <QCoroTimer>
#include <QRandomGenerator>

#include <chrono>

namespace hc::demo {

DemoTransport::DemoTransport(const Clock& clock, Options options)
    : m_backend(clock), m_options(options) {}

DemoSwitches DemoTransport::currentSwitches() const {
    return m_preferences ? DemoSwitches::read(*m_preferences) : DemoSwitches{};
}

int DemoTransport::latencyMs(const DemoSwitches& switches) const {
    // mock_slow is asked for explicitly, so it holds even where the usual latency is off.
    const int base = m_options.simulateLatency
                         ? 180 + static_cast<int>(QRandomGenerator::global()->bounded(221))
                         : 0;
    return base + (switches.slow ? 2000 : 0);
}

QCoro::Task<TransportOutcome> DemoTransport::send(HttpRequest request) {
    const DemoSwitches switches = currentSwitches();
    if (const int delay = latencyMs(switches); delay > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
    const auto answer = m_backend.handle(request.method, request.url, request.body, switches);
    co_return TransportOutcome::replied(
        HttpReply{answer.status, answer.body, QByteArrayLiteral("application/json")});
}

} // namespace hc::demo
