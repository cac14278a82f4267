#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

// Yes/no choices, the service mode label and the usage words of the medical advice.
namespace hc {

// Absent is false, a boolean is itself, a number is true unless 0; any other value is true for
// the yes words ("true", "1", "yes", "y", "需要", "是", "要", "需要手提袋") after trim and
// lower-case.
bool isTruthyChoice(const QJsonValue& value);
// "true" or "false" of isTruthyChoice, so "需要", true and "1" compare as the same choice.
QString choiceFlag(const QJsonValue& value);

QString serviceModeLabel(const QString& mode);

const QStringList& usageMethods();
const QStringList& usageFrequencies();

} // namespace hc
