#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QRegularExpression>
#include <QString>

#include <optional>

// Date, phone and amount formats shown to the doctor.
namespace hc {

std::optional<QDateTime> parseDateTime(const QJsonValue& value);
std::optional<QDateTime> parseDateTime(const QDateTime& value);
QString formatDate(const std::optional<QDateTime>& value);
QString formatDateTime(const std::optional<QDateTime>& value);
QString formatRelativeTime(const std::optional<QDateTime>& value, const QDateTime& now);

const QRegularExpression& mobilePattern();
bool isMobileNumber(const QString& text);
QString maskPhone(const QString& text);

QString formatAmount(double value);
QString priceText(double value, const QString& unit = QString(),
                  const QString& currencySign = QStringLiteral("¥"));
QString moneyText(const QJsonValue& value);
QString moneyText(double value);
QString formatShortNumber(double value);
// A herb's dose as typed: every decimal up to the sixth, trailing zeros removed (0.015 stays
// 0.015). Doses of toxic herbs are written in thousandths of a gram.
QString formatDose(double value);

} // namespace hc
