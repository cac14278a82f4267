#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Readers for loosely typed service data: numbers may come as text, members may be missing.
// Every record reader goes through these.
namespace hc {

QJsonObject asRecord(const QJsonValue& value);
QJsonArray asList(const QJsonValue& value);

double toNumber(const QJsonValue& value, double fallback = 0);
std::optional<double> toNumberOrNull(const QJsonValue& value);
qint64 toInt(const QJsonValue& value, qint64 fallback = 0);
// Only a JSON number without a fractional part passes; texts do not.
std::optional<qint64> toIntOrNull(const QJsonValue& value);
// A number or numeric text cut to its whole part, when that fits a 64-bit integer.
std::optional<qint64> toWholeOrNull(const QJsonValue& value);
// `number` cut to its whole part, when it is finite and that fits a 64-bit integer: the only
// safe way from a double the service sent to an integer.
std::optional<qint64> wholePart(double number);
// `number` rounded to the nearest integer, when that fits a 64-bit integer.
std::optional<qint64> roundedWhole(double number);
QString toText(const QJsonValue& value, const QString& fallback = QString());
std::optional<QString> toTextOrNull(const QJsonValue& value);
bool isPresent(const QJsonValue& value); // neither absent nor null

// A name as it may be shown or printed: control characters and the marks that reorder the text
// around them (direction marks, embeddings, overrides, isolates) are taken out; line breaks and
// tabs become spaces.
QString displayName(const QString& text);
// A name member read as text, made fit to show.
QString toName(const QJsonValue& value);

// For input fields.
std::optional<double> parseDecimal(const QString& text);
std::optional<qint64> parseInteger(const QString& text);

// Compact JSON text of any value, scalars included.
QByteArray toJsonText(const QJsonValue& value);

// Reads a whole text as a finite decimal number (white space, sign, fraction, exponent).
std::optional<double> readDecimalText(const QString& text);

} // namespace hc
