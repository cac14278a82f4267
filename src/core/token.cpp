#include "core/token.h"

#include "core/clock.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace hc {

std::optional<QJsonValue> decodeJwtPayload(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    QString payload = parts.at(1);
    payload.replace(u'-', u'+').replace(u'_', u'/');
    if (payload.size() % 4 == 2)
        payload += u"==";
    else if (payload.size() % 4 == 3)
        payload += u'=';
    const auto decoded =
        QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error{};
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + *decoded + ']', &error);
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    return doc.array().first();
}

std::optional<qint64> tokenExpiry(const QString& token) {
    const auto payload = decodeJwtPayload(token);
    if (!payload || !payload->isObject())
        return std::nullopt;
    const QJsonValue exp = payload->toObject().value(u"exp");
    if (!exp.isDouble() || !std::isfinite(exp.toDouble()))
        return std::nullopt;
    // Far out of range counts as the edge of what the arithmetic on it allows (never / long ago),
    // instead of a conversion that has no defined result.
    constexpr double edgeMs = 4.0e18;
    return static_cast<qint64>(std::clamp(exp.toDouble() * 1000.0, -edgeMs, edgeMs));
}

bool isTokenExpired(const QString& token, const Clock& clock) {
    const auto expiry = tokenExpiry(token);
    return !expiry || clock.nowMs() > *expiry;
}

bool tokenExpiresWithin(const QString& token, const Clock& clock, int minutes) {
    const auto expiry = tokenExpiry(token);
    if (!expiry)
        return true;
    const qint64 minutesLeft = (*expiry - clock.nowMs()) / 60000; // truncates toward zero
    return minutesLeft < minutes;
}

} // namespace hc
