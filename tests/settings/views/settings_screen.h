#pragma once

// A settings screen in a window of its own with everything a screen may reach: router, notices,
// the close preferences, the update store with its prompt, and the sign-out confirmation.

#include "core/feedback.h"
#include "frame/route_table.h"
#include "frame/router.h"
#include "session/session_navigation.h"
#include "settings/address_fixtures.h"
#include "shell/commands/shell_commands.h"
#include "support/demo_context.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "update/update_service.h"
#include "update/update_store.h"
#include "update/views/update_dialog.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace hc::test {

template <typename Context> struct SettingsScreen {
    Context ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands{false};
    CloseSettings closeSettings{ctx.preferences()};
    CloseDialogs dialogs;
    CloseFlow flow{closeSettings, dialogs, commands};
    UpdateService updateService{ctx.app().requests(), commands, ctx.app().settings(), false};
    UpdateStore update{updateService, ctx.preferences(), ctx.clock(), platformId()};
    SessionNavigation session{ctx.app().auth(), ctx.app().profile(), router, feedback};
    ViewContext view{ctx.app(), router, feedback, commands, &flow};
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    UpdateDialog* prompt = new UpdateDialog(&window, update, commands);
    QList<Notice> notices;
    QList<ConfirmOptions> confirmations;

    SettingsScreen() {
        theme::apply(*qApp);
        view.session = &session;
        view.update = &update;
        window.resize(1180, 820);
        layout->setContentsMargins(0, 0, 0, 0);
        router.setLoginSource([] { return true; });
        router.markInitialized();
        QObject::connect(&feedback, &Feedback::noticeRaised,
                         [this](const Notice& notice) { notices.append(notice); });
        QObject::connect(&feedback, &Feedback::confirmRequested,
                         [this](const ConfirmOptions& options) {
                             confirmations.append(options);
                             feedback.answerConfirm(false);
                         });
        feedback.attachHost(&window);
        signIn(ctx);
    }

    template <typename Screen> Screen* open() {
        auto* screen = new Screen(view, &window);
        layout->addWidget(screen);
        window.show();
        return screen;
    }
    QStringList noticeTexts() const {
        QStringList texts;
        for (const Notice& notice : notices)
            texts.append(notice.text);
        return texts;
    }
    // Writes a picture for a person to look at when HC_SCREENSHOT_DIR is set.
    void shoot(const QString& name) {
        const QString dir = qEnvironmentVariable("HC_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(400);
        QDir().mkpath(dir);
        window.grab().save(dir + u'/' + name + QStringLiteral(".png"));
    }
};

} // namespace hc::test
