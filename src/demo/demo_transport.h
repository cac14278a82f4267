#pragma once

#include "core/transport.h"
#include "demo/demo_backend.h"

#include <functional>
#include <optional>

namespace hc {

class Clock;
class PreferenceStore;

namespace demo {

// The in-process demo backend behind the Transport interface: the request layer above it runs
// unchanged (envelope test, 401 handling, login generation).
class DemoTransport final : public Transport {
public:
    struct Options {
        bool simulateLatency = true; // 180–400 ms per reply; mock_slow adds 2000 ms either way
    };

    explicit DemoTransport(const Clock& clock, Options options);
    explicit DemoTransport(const Clock& clock) : DemoTransport(clock, Options{}) {}

    // The switches are read from this store at each request; without one they are all off.
    void readSwitchesFrom(const PreferenceStore* preferences) { m_preferences = preferences; }

    QCoro::Task<TransportOutcome> send(HttpRequest request) override;

    DemoBackend& backend() { return m_backend; }

private:
    DemoSwitches currentSwitches() const;
    int latencyMs(const DemoSwitches& switches) const;

    DemoBackend m_backend;
    Options m_options;
    const PreferenceStore* m_preferences = nullptr;
};

} // namespace demo
} // namespace hc
