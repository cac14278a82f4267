#pragma once

#include <QJsonArray>

namespace hc {

class Clock;

namespace demo {

// The sample orders of the demo: 23 records spread over the past weeks, in every status, with
// their herbs, amounts, process and delivery. Built once per run against the clock.
struct DemoRecordSamples {
    explicit DemoRecordSamples(const Clock& clock);

    QJsonArray records; // newest first
};

} // namespace demo
} // namespace hc
