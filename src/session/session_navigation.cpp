#include "session/session_navigation.h"

#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "settings/profile_store.h"

#include <QPointer>

namespace hc {

namespace {

ConfirmOptions signOutQuestion() {
    ConfirmOptions options;
    options.title = QStringLiteral("确认退出");
    options.content = QStringLiteral("确定要退出登录吗？");
    options.confirmText = QStringLiteral("退出登录");
    options.tone = ConfirmTone::Danger;
    options.icon = ConfirmIcon::Logout;
    return options;
}

} // namespace

SessionNavigation::SessionNavigation(AuthStore& auth, ProfileStore& profile, Router& router,
                                     Feedback& feedback, QObject* parent)
    : QObject(parent), m_auth(auth), m_profile(profile), m_router(router), m_feedback(feedback) {
    connect(&auth, &AuthStore::sessionRejected, this, &SessionNavigation::redirectToLogin);
}

void SessionNavigation::redirectToLogin() {
    // Several calls may be rejected at once; the doctor sees one notice and one redirect.
    if (m_redirecting || m_router.current().name() == routeNames::login)
        return;
    m_redirecting = true;
    // A question of the ended session has no one left to answer it.
    m_feedback.answerConfirm(false);
    m_feedback.warning(QStringLiteral("登录已过期，请重新登录"));
    m_router.replace(routeNames::login);
    m_redirecting = false;
}

QCoro::Task<bool> SessionNavigation::confirmSignOut() {
    QPointer<SessionNavigation> self(this);
    const bool confirmed = co_await m_feedback.askConfirm(signOutQuestion());
    if (!confirmed || !self)
        co_return false;
    if (m_signOutConfirmed)
        m_signOutConfirmed();
    co_await m_auth.logout();
    if (!self)
        co_return false;
    m_profile.clear();
    m_router.replace(routeNames::login);
    co_return true;
}

} // namespace hc
