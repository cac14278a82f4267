#include "session/views/session_wiring.h"

#include "app/app_context.h"
#include "core/auth/auth_store.h"
#include "frame/router.h"
#include "frame/views/app_root.h"
#include "frame/views/home_layout.h"
#include "prescription/draft_recovery.h"
#include "prescription/draft_recovery_prompt.h"
#include "prescription/draft_store.h"
#include "session/session_navigation.h"
#include "session/views/home_session_binder.h"
#include "ui/view_context.h"

namespace hc {

SessionNavigation& installSession(AppRoot& root, const ViewContext& context) {
    AppContext& app = context.app;
    AuthStore& auth = app.auth();
    context.router.setLoginSource([&auth] { return auth.isLoggedIn(); });
    auto* session =
        new SessionNavigation(app.auth(), app.profile(), context.router, context.feedback, &root);
    QObject::connect(&root, &AppRoot::homeCreated, session, [&app, session](HomeLayout* home) {
        new HomeSessionBinder(home, app, *session);
    });
    // The unsent draft across sessions: offered inside the workstation, and deleted by a
    // confirmed sign-out, which says so first.
    DraftRecovery& recovery = app.draftRecovery();
    new DraftRecoveryPrompt(recovery, context.feedback, context.router, session);
    session->setUnsentDraft([&recovery] { return recovery.draft().hasDraft(); });
    session->setSignOutConfirmed([&recovery] { recovery.forget(); });
    return *session;
}

} // namespace hc
