#pragma once

#include "core/auth/auth_store.h"
#include "core/feedback.h"
#include "frame/router.h"
#include "shell/commands/shell_commands.h"
#include "ui/view_context.h"

#include <QSignalSpy>

namespace hc::test {

// What a session screen needs around it: a router guarded by the auth store, feedback that
// records its notices, and the given context (scripted or demo backend).
template <typename Context> struct SessionViewFixture {
    Context ctx;
    Router router;
    QObject feedbackHost;
    Feedback feedback;
    ShellCommands commands{false};
    ViewContext view{ctx.app(), router, feedback, commands};
    QSignalSpy notices{&feedback, &Feedback::noticeRaised};

    SessionViewFixture() {
        router.setLoginSource([this] { return ctx.app().auth().isLoggedIn(); });
        feedback.attachHost(&feedbackHost);
    }

    QString lastNotice() const {
        return notices.isEmpty() ? QString() : notices.last().at(0).template value<Notice>().text;
    }
};

} // namespace hc::test
