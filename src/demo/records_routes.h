#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace hc {

class Clock;

namespace demo {

// The sample orders of the demo: 23 records spread over the past weeks, in every status, with
// their herbs, amounts, process and delivery. Built once per run against the clock.
struct DemoRecordSamples {
    explicit DemoRecordSamples(const Clock& clock);

    QJsonArray records; // newest first
};

class DemoState;

// An order of the demo, created in this run or a sample, by its id, order number or prescription
// number.
std::optional<QJsonObject> findDemoOrder(DemoState& state, const QString& reference);
// Writes a changed order back where it came from.
void storeDemoOrder(DemoState& state, const QJsonObject& order);

} // namespace demo
} // namespace hc
