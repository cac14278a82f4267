#pragma once

#include "settings/profile_service.h"

#include <QString>

// The editable part of the personal-information screen and what its save sends.
namespace hc::personalInfo {

// The longest professional title and introduction, in characters.
inline constexpr int maxTextLength = 200;

// "医生姓名": the doctor name, else the real name.
QString displayedName(const DoctorProfile& profile);
// The counter under the introduction: "120/200字".
QString counterText(const QString& bio);

// The profile save: the profile's id, the doctor name, title and introduction trimmed and the
// picture unchanged. The department is left out: the screen only shows the hospital, and
// sending that would overwrite the doctor's department with the hospital's name.
ProfileChanges changesFor(const DoctorProfile& profile, const QString& name, const QString& title,
                          const QString& bio);

} // namespace hc::personalInfo
