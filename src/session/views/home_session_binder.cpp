#include "session/views/home_session_binder.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "frame/sidebar_menu.h"
#include "frame/views/app_sidebar.h"
#include "frame/views/home_layout.h"
#include "session/session_navigation.h"
#include "settings/profile_store.h"

namespace hc {

HomeSessionBinder::HomeSessionBinder(HomeLayout* home, AppContext& app, SessionNavigation& session)
    : QObject(home), m_home(home), m_app(app) {
    ProfileStore& profile = app.profile();
    connect(home, &HomeLayout::frameShown, this, [&profile] { profile.fetchProfile(); });
    connect(&profile, &ProfileStore::changed, this, &HomeSessionBinder::showUser);
    connect(&app.auth(), &AuthStore::changed, this, &HomeSessionBinder::showUser);
    home->sidebar()->setSignOutAction([&session] { session.confirmSignOut(); });
    showUser();
}

void HomeSessionBinder::showUser() {
    const auto& user = m_app.auth().currentUser();
    const auto& profile = m_app.profile().profile();
    SidebarProfile shown;
    if (profile)
        shown = {profile->avatar.value_or(QString()),
                 profile->doctorName.isEmpty() ? profile->realName : profile->doctorName,
                 profile->title};
    m_home->sidebar()->setUser(sidebarUserOf(profile ? &shown : nullptr,
                                             user ? user->name : QString(),
                                             user ? user->title.value_or(QString()) : QString()));
}

} // namespace hc
