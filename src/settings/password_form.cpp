#include "settings/password_form.h"

#include "settings/text_length.h"

namespace hc::passwordForm {

Texts textsFor(Mode mode) {
    if (mode == Mode::Change)
        return {QStringLiteral("修改登录密码"),
                QStringLiteral("修改密码"),
                QStringLiteral("为了账户安全，请定期更换密码"),
                QStringLiteral("确认修改"),
                QStringLiteral("密码修改成功"),
                {QStringLiteral("温馨提示："), QStringLiteral("1. 密码至少6位"),
                 QStringLiteral("2. 修改密码后需要重新登录")}};
    return {QStringLiteral("设置登录密码"),
            QStringLiteral("设置密码"),
            QStringLiteral("设置后可使用手机号 + 密码登录"),
            QStringLiteral("确认设置"),
            QStringLiteral("密码设置成功"),
            {QStringLiteral("温馨提示："), QStringLiteral("1. 密码至少6位"),
             QStringLiteral("2. 设置密码后可使用密码登录"),
             QStringLiteral("3. 验证码登录仍然可用")}};
}

Errors validate(Mode mode, const Fields& fields) {
    Errors errors;
    if (mode == Mode::Change && fields.oldPassword.isEmpty())
        errors.oldPassword = QStringLiteral("请输入旧密码");
    if (fields.newPassword.isEmpty())
        errors.newPassword = QStringLiteral("请输入新密码");
    else if (textLength::codePoints(fields.newPassword) < minLength)
        errors.newPassword = QStringLiteral("密码至少6位");
    if (fields.confirmation.isEmpty())
        errors.confirmation = QStringLiteral("请确认新密码");
    else if (fields.confirmation != fields.newPassword)
        errors.confirmation = QStringLiteral("两次输入的密码不一致");
    return errors;
}

} // namespace hc::passwordForm
