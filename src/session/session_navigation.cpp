#include "session/session_navigation.h"

#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "settings/profile_store.h"

#include <QPointer>

namespace hc {

namespace {

ConfirmOptions signOutQuestion(bool hasUnsentDraft) {
    ConfirmOptions options;
    options.title = QStringLiteral("确认退出");
    options.content = QStringLiteral("确定要退出登录吗？");
    if (hasUnsentDraft)
        options.content += QStringLiteral("\n退出后，本机保存的未提交处方草稿将被删除。");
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
    // The splash itself goes on to sign-in when the kept sign-in cannot be restored.
    const QString current = m_router.current().name();
    if (m_redirecting || current == routeNames::login || current == routeNames::splash)
        return;
    m_redirecting = true;
    // A question of the ended session has no one left to answer it; taking it away is nobody's
    // answer, and each asker decides what that means.
    m_feedback.withdrawConfirm();
    m_feedback.warning(QStringLiteral("登录已过期，请重新登录"));
    m_router.replace(routeNames::login);
    m_redirecting = false;
}

QCoro::Task<bool> SessionNavigation::confirmSignOut() {
    QPointer<SessionNavigation> self(this);
    const bool hasUnsentDraft = m_unsentDraft && m_unsentDraft();
    const bool confirmed = co_await m_feedback.askConfirm(signOutQuestion(hasUnsentDraft));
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
