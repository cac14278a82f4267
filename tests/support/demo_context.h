#pragma once

#include "app/app_context.h"
#include "core/clock.h"
#include "demo/demo_transport.h"

#include <QTemporaryDir>

#include <memory>

namespace hc::test {

// An AppContext on the demo backend (without its simulated latency), a throwaway preference file
// and a clock that only moves when told to.
class DemoContext {
public:
    DemoContext();

    AppContext& app() { return *m_app; }
    demo::DemoTransport& transport() { return *m_transport; }
    ManualClock& clock() { return m_clock; }
    PreferenceStore& preferences() { return m_app->preferences(); }

private:
    QTemporaryDir m_dir;
    ManualClock m_clock;
    demo::DemoTransport* m_transport = nullptr;
    std::unique_ptr<AppContext> m_app;
};

} // namespace hc::test
