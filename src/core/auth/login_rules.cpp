#include "core/auth/login_rules.h"

namespace hc::loginRules {

namespace {

bool allDigits(const QString& text, int count) {
    if (text.size() != count)
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

} // namespace

QString digitsOnly(const QString& text, int maxDigits) {
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9' && digits.size() < maxDigits)
            digits.append(c);
    }
    return digits;
}

bool isCompletePhone(const QString& phone) {
    return allDigits(phone, phoneDigits);
}

std::optional<QString> phoneError(const QString& phone) {
    if (phone.isEmpty())
        return QStringLiteral("请输入手机号");
    if (!isCompletePhone(phone))
        return QStringLiteral("请输入正确的手机号");
    return std::nullopt;
}

std::optional<QString> passwordError(const QString& password) {
    if (password.isEmpty())
        return QStringLiteral("请输入密码");
    if (password.size() < minPasswordLength)
        return QStringLiteral("密码至少6位");
    return std::nullopt;
}

std::optional<QString> codeError(const QString& code) {
    if (code.isEmpty())
        return QStringLiteral("请输入验证码");
    if (!allDigits(code, codeDigits))
        return QStringLiteral("请输入6位验证码");
    return std::nullopt;
}

} // namespace hc::loginRules
