#include "clinic/order_reading.h"

#include "core/coerce.h"
#include "core/formats.h"

#include <QRegularExpression>

#include <cmath>

namespace hc {

namespace {

constexpr int chinaOffsetSeconds = 8 * 3600;

QString lowerTrimmed(const QJsonValue& value) {
    return value.toString().trimmed().toLower();
}

} // namespace

std::optional<qint64> lenientIntOrNull(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(number));
    }
    const auto text = toTextOrNull(value);
    if (!text)
        return std::nullopt;
    static const QRegularExpression leading(QStringLiteral(R"(^\s*([+-]?\d+))"));
    const QRegularExpressionMatch match = leading.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

std::optional<QDateTime> serviceTime(const QJsonValue& value) {
    static const QRegularExpression zoned(QStringLiteral(R"(([zZ]|([+-]\d{2}):?(\d{2}))$)"));
    const QString text = value.isString() ? value.toString().trimmed() : QString();
    const QRegularExpressionMatch zone = zoned.match(text);
    if (!zone.hasMatch()) {
        const auto parsed = parseDateTime(value);
        return parsed && parsed->date().year() > 1 ? parsed : std::nullopt;
    }
    // One spelling of the zone for the reader: "Z" or "+hh:mm".
    const QString designator = zone.captured(1).compare(u"z", Qt::CaseInsensitive) == 0
                                   ? QStringLiteral("Z")
                                   : zone.captured(2) + u':' + zone.captured(3);
    const auto parsed = parseDateTime(QJsonValue(text.left(zone.capturedStart(1)) + designator));
    if (!parsed)
        return std::nullopt;
    const QDateTime china = parsed->toUTC().addSecs(chinaOffsetSeconds);
    if (china.date().year() <= 1)
        return std::nullopt;
    return QDateTime(china.date(), china.time(), Qt::LocalTime);
}

bool yesByDefault(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = lowerTrimmed(value);
        return !(text == u"false" || text == u"0" || text == u"no");
    }
    return true;
}

bool noByDefault(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = lowerTrimmed(value);
        return text == u"true" || text == u"1" || text == u"yes";
    }
    return false;
}

std::optional<bool> explicitChoice(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString()) {
        const QString text = lowerTrimmed(value);
        if (text == u"true" || text == u"1" || text == u"yes")
            return true;
        if (text == u"false" || text == u"0" || text == u"no")
            return false;
    }
    return std::nullopt;
}

} // namespace hc
