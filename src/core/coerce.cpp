#include "core/coerce.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

namespace hc {

QJsonObject asRecord(const QJsonValue& value) {
    return value.isObject() ? value.toObject() : QJsonObject();
}

QJsonArray asList(const QJsonValue& value) {
    return value.isArray() ? value.toArray() : QJsonArray();
}

std::optional<double> readDecimalText(const QString& text) {
    static const QRegularExpression decimal(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<double> toNumberOrNull(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
    }
    if (value.isString())
        return readDecimalText(value.toString());
    return std::nullopt;
}

double toNumber(const QJsonValue& value, double fallback) {
    return toNumberOrNull(value).value_or(fallback);
}

std::optional<qint64> wholePart(double number) {
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(number));
}

std::optional<qint64> roundedWhole(double number) {
    return wholePart(std::round(number));
}

std::optional<qint64> toWholeOrNull(const QJsonValue& value) {
    const auto number = toNumberOrNull(value);
    return number ? wholePart(*number) : std::nullopt;
}

qint64 toInt(const QJsonValue& value, qint64 fallback) {
    return toWholeOrNull(value).value_or(fallback);
}

std::optional<qint64> toIntOrNull(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(number);
}

QByteArray toJsonText(const QJsonValue& value) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

bool isPresent(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

namespace {

bool reordersText(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString displayName(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (c == u'\t' || c == u'\n' || c == u'\r' || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            shown += u' ';
        else if (category != QChar::Other_Control && !reordersText(c))
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}

QString toName(const QJsonValue& value) {
    return displayName(toText(value));
}

namespace {

QString numberText(double number) {
    // Integral values print every digit: a 13-digit order id must never turn into 1.23457e+12.
    if (std::trunc(number) == number && std::fabs(number) < 1e21)
        return QString::number(number, 'f', 0);
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace

std::optional<QString> toTextOrNull(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

QString toText(const QJsonValue& value, const QString& fallback) {
    return toTextOrNull(value).value_or(fallback);
}

std::optional<double> parseDecimal(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return readDecimalText(trimmed);
}

std::optional<qint64> parseInteger(const QString& text) {
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString trimmed = text.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

} // namespace hc
