#pragma once

#include <QString>

#include <optional>

// The sign-in form's field rules: what may be typed and what counts as complete.
namespace hc::loginRules {

inline constexpr int phoneDigits = 11;
inline constexpr int codeDigits = 6;
inline constexpr int minPasswordLength = 6;

// Drops every non-digit and keeps at most `maxDigits`.
QString digitsOnly(const QString& text, int maxDigits);
bool isCompletePhone(const QString& phone);

// The message shown under the field, or nothing when it is valid.
std::optional<QString> phoneError(const QString& phone);
std::optional<QString> passwordError(const QString& password);
std::optional<QString> codeError(const QString& code);

} // namespace hc::loginRules
