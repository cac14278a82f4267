#pragma once

#include <QDateTime>
#include <QJsonValue>

#include <optional>

// Readings of order replies beyond the shared coercion routines.
namespace hc {

// A number truncated toward zero, else the leading integer of its text ("12a" gives 12).
std::optional<qint64> lenientIntOrNull(const QJsonValue& value);
// A date-time as `parseDateTime` reads it, where a year of 1 or earlier is nothing and a text with
// a zone designator (Z, ±hhmm, ±hh:mm) becomes the wall-clock time of that instant at UTC+8,
// whatever the machine's own zone.
std::optional<QDateTime> serviceTime(const QJsonValue& value);
// Nothing, an empty text and unknown texts read as yes; false, 0, "0", "false", "no" as no.
bool yesByDefault(const QJsonValue& value);
// Only true, a non-zero number and the texts "true", "1", "yes" read as yes.
bool noByDefault(const QJsonValue& value);
// A boolean, a non-zero number or one of the words; nothing for anything else.
std::optional<bool> explicitChoice(const QJsonValue& value);

} // namespace hc
