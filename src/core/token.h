#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Reading the access token's expiry. The signature is never checked here: the service does that.
namespace hc {

class Clock;

std::optional<QJsonValue> decodeJwtPayload(const QString& token);
// Milliseconds since 1970-01-01 UTC.
std::optional<qint64> tokenExpiry(const QString& token);
bool isTokenExpired(const QString& token, const Clock& clock);
bool tokenExpiresWithin(const QString& token, const Clock& clock, int minutes = 60);

} // namespace hc
