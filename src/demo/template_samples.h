#pragma once

#include <QJsonArray>

namespace hc {

class Clock;

namespace demo {

// The demo's templates: three prescription templates (two system, one personal), three symptom
// and three advice phrases, three departments. Dates are days before the clock's now.
QJsonArray samplePrescriptionTemplates(const Clock& clock);
QJsonArray sampleSymptomTemplates(const Clock& clock);
QJsonArray sampleAdviceTemplates(const Clock& clock);
QJsonArray sampleTemplateCategories();

} // namespace demo
} // namespace hc
