#pragma once

#include "core/feedback.h"
#include "frame/router.h"
#include "frame/views/app_root.h"
#include "frame/views/view_registry.h"
#include "shell/app_views.h"
#include "shell/commands/shell_commands.h"
#include "support/test_context.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace hc::test {

inline QCoro::Task<CommandResult> answerNow(QJsonValue value) {
    co_return CommandResult::ok(value);
}

// The interface root in a window, on scripted shell commands that count what they were asked.
struct AppFixture {
    TestContext ctx;
    Router router;
    Feedback feedback;
    ShellCommands commands;
    CloseSettings closeSettings{ctx.preferences()};
    CloseDialogs dialogs;
    CloseFlow flow{closeSettings, dialogs, commands};
    AppActivity activity;
    ViewContext view{ctx.app(), router, feedback, commands, &flow, &activity};
    ViewRegistry registry;
    QWidget window;
    AppRoot* root = nullptr;
    bool signedIn = true;
    bool trayReady = true;
    int reveals = 0;
    int hides = 0;
    int exits = 0;

    explicit AppFixture(bool initialized = true) {
        theme::apply(*qApp);
        commands.registerCommand(QStringLiteral("reveal_window"), [this](QJsonObject) {
            ++reveals;
            return answerNow(QJsonValue());
        });
        commands.registerCommand(QStringLiteral("hide_to_tray"), [this](QJsonObject) {
            ++hides;
            return answerNow(QJsonValue());
        });
        commands.registerCommand(QStringLiteral("is_tray_ready"),
                                 [this](QJsonObject) { return answerNow(QJsonValue(trayReady)); });
        commands.registerCommand(QStringLiteral("exit_app"), [this](QJsonObject) {
            ++exits;
            return answerNow(QJsonValue());
        });
        router.setLoginSource([this] { return signedIn; });
        if (initialized)
            router.markInitialized();
        registerAppViews(registry);
        root = new AppRoot(registry, view, dialogs, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        window.resize(1280, 880);
    }

    void show() {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window did not become active");
    }
};

} // namespace hc::test
