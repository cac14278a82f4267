#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The password screen's two modes, their texts and the field rules.
namespace hc::passwordForm {

inline constexpr int minLength = 6;

// Change: the doctor has a password and gives the old one. Set: there is none yet (also when
// the service could not tell).
enum class Mode { Change, Set };

struct Texts {
    QString title;   // of the sub-page header
    QString heading; // above the form
    QString line;    // under the heading
    QString button;
    QString success;
    QStringList tips;
};

Texts textsFor(Mode mode);
// The header's title while the service is asked which mode applies.
inline const QString askingTitle = QStringLiteral("密码设置");

struct Fields {
    QString oldPassword;
    QString newPassword;
    QString confirmation;
};

struct Errors {
    std::optional<QString> oldPassword;
    std::optional<QString> newPassword;
    std::optional<QString> confirmation;

    bool any() const { return oldPassword || newPassword || confirmation; }
};

// Every field's error at once. The old password counts only in change mode; the confirmation
// must equal the new password exactly, spaces included.
Errors validate(Mode mode, const Fields& fields);

} // namespace hc::passwordForm
