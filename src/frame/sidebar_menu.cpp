#include "frame/sidebar_menu.h"

#include "frame/route_table.h"

namespace hc {

const QList<SidebarGroup>& sidebarGroups() {
    using namespace routeNames;
    static const QList<SidebarGroup> groups = {
        {QString(),
         {{QStringLiteral("工作台"), workbench, QStringLiteral("workbench"), {}, {}},
          {QStringLiteral("积分商城"), mall, QStringLiteral("mall"), {}, {}}}},
        {QStringLiteral("开方管理"),
         {{QStringLiteral("新建处方"),
           prescription,
           QStringLiteral("prescription"),
           {},
           QStringLiteral("Ctrl+N")},
          {QStringLiteral("开方记录"), records, QStringLiteral("records"), {}, {}}}},
        {QStringLiteral("模板管理"),
         {{QStringLiteral("处方模板"), tplPrescription, QStringLiteral("tpl-prescription"), {}, {}},
          {QStringLiteral("症状模板"), tplSymptom, QStringLiteral("tpl-symptom"), {}, {}},
          {QStringLiteral("医嘱模板"), tplAdvice, QStringLiteral("tpl-advice"), {}, {}}}},
        {QStringLiteral("AI智能"),
         {{QStringLiteral("AI诊疗助手"), ai, QStringLiteral("ai"), QStringLiteral("AI"), {}}}},
        {QStringLiteral("其他功能"),
         {{QStringLiteral("患者管理"), patients, QStringLiteral("patients"), {}, {}},
          {QStringLiteral("设置"), settings, QStringLiteral("settings"), {}, {}}}},
    };
    return groups;
}

QString sectionIcon(const QString& activeNav) {
    for (const SidebarGroup& group : sidebarGroups()) {
        for (const SidebarEntry& entry : group.entries) {
            if (entry.route == activeNav)
                return entry.icon;
        }
    }
    return QStringLiteral("workbench");
}

SidebarUser sidebarUserOf(const SidebarProfile* profile, const QString& userName,
                          const QString& userTitle) {
    SidebarUser user;
    if (profile && profile->avatar.startsWith(u"http"))
        user.avatarUrl = profile->avatar;
    const QString profileName = profile ? profile->doctorName.trimmed() : QString();
    if (!profileName.isEmpty())
        user.displayName = profileName;
    else if (!userName.trimmed().isEmpty())
        user.displayName = userName.trimmed();
    else
        user.displayName = QStringLiteral("医生");
    user.title = (profile ? profile->title : userTitle).trimmed();
    if (user.title.isEmpty())
        user.title = QStringLiteral("执业医师");
    return user;
}

} // namespace hc
