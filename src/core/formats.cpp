#include "core/formats.h"

#include "core/coerce.h"

#include <cmath>

namespace hc {

std::optional<QDateTime> parseDateTime(const QDateTime& value) {
    return value.isValid() ? std::optional<QDateTime>(value) : std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression dateOnly(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    if (dateOnly.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid())
            return std::nullopt;
        return QDateTime(date, QTime(0, 0), Qt::LocalTime);
    }
    if (text.contains(u' ') && !text.contains(u'T'))
        text.replace(text.indexOf(u' '), 1, u'T');
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString formatDate(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid())
        return QString();
    return value->toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString formatDateTime(const std::optional<QDateTime>& value) {
    if (!value || !value->isValid())
        return QString();
    return value->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString formatRelativeTime(const std::optional<QDateTime>& value, const QDateTime& now) {
    if (!value || !value->isValid())
        return QString();
    const qint64 seconds = value->msecsTo(now) / 1000;
    if (seconds < 60)
        return QStringLiteral("刚刚");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1分钟前").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("%1小时前").arg(hours);
    const qint64 days = hours / 24;
    if (days < 30)
        return QStringLiteral("%1天前").arg(days);
    if (days < 365)
        return QStringLiteral("%1个月前").arg(days / 30);
    return QStringLiteral("%1年前").arg(days / 365);
}

const QRegularExpression& mobilePattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^1[3-9]\d{9}$)"));
    return pattern;
}

bool isMobileNumber(const QString& text) {
    return mobilePattern().match(text).hasMatch();
}

QString maskPhone(const QString& text) {
    if (text.size() < 11)
        return text;
    return text.left(3) + u"****" + text.mid(7);
}

namespace {

constexpr int doseDecimals = 6; // finer than any dose a doctor writes

QString stripTrailingZeros(QString text) {
    if (!text.contains(u'.'))
        return text;
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

QString formatAmount(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (value < 0)
        return u'-' + formatAmount(-value);
    if (std::trunc(value) == value)
        return QString::number(value, 'f', 0);
    return stripTrailingZeros(QString::number(value, 'f', 4));
}

QString priceText(double value, const QString& unit, const QString& currencySign) {
    QString text = currencySign + formatAmount(value);
    if (!unit.isEmpty())
        text += u'/' + unit;
    return text;
}

QString moneyText(double value) {
    if (!std::isfinite(value) || value <= 0)
        return QStringLiteral("¥0.00");
    return u'¥' + QString::number(value, 'f', 2);
}

QString moneyText(const QJsonValue& value) {
    const auto number = toNumberOrNull(value);
    return moneyText(number.value_or(0));
}

QString formatShortNumber(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    if (std::trunc(value) == value)
        return QString::number(value, 'f', 0);
    return stripTrailingZeros(QString::number(value, 'f', 2));
}

QString formatDose(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return stripTrailingZeros(QString::number(value, 'f', doseDecimals));
}

} // namespace hc
