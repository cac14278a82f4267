#pragma once

#include <QList>
#include <QString>

namespace hc {

struct SidebarEntry {
    QString label;
    QString route;
    QString icon;
    QString badge;
    QString shortcut; // a key sequence in portable text, empty for none
};

struct SidebarGroup {
    QString heading; // empty for the first group
    QList<SidebarEntry> entries;
};

// The home frame's navigation, in groups.
const QList<SidebarGroup>& sidebarGroups();
// The icon of a route's section, for headers of screens that have none of their own.
QString sectionIcon(const QString& activeNav);

// What the sidebar's user block shows.
struct SidebarUser {
    QString avatarUrl;   // empty unless the profile's avatar is an absolute address
    QString displayName; // never empty
    QString title;       // never empty
    QString initial() const { return displayName.left(1); }
};

// The doctor's profile as far as the sidebar reads it.
struct SidebarProfile {
    QString avatar;
    QString doctorName;
    QString title;
};

// The user block from the loaded profile (if any) and the signed-in user record.
SidebarUser sidebarUserOf(const SidebarProfile* profile, const QString& userName,
                          const QString& userTitle);

} // namespace hc
