#include "settings/personal_info_form.h"

#include "settings/text_length.h"

namespace hc::personalInfo {

QString displayedName(const DoctorProfile& profile) {
    return profile.doctorName.isEmpty() ? profile.realName : profile.doctorName;
}

QString counterText(const QString& bio) {
    return QStringLiteral("%1/%2字").arg(textLength::codePoints(bio)).arg(maxTextLength);
}

ProfileChanges changesFor(const DoctorProfile& profile, const QString& name, const QString& title,
                          const QString& bio) {
    ProfileChanges changes;
    changes.userId = profile.id;
    changes.doctorName = name.trimmed();
    changes.title = title.trimmed();
    changes.avatar = profile.avatar;
    changes.bio = bio.trimmed();
    return changes;
}

} // namespace hc::personalInfo
