#include "app/app_context.h"
#include "app/session_trail.h"
#include "core/app_identity.h"
#include "core/build_settings.h"
#include "core/clock.h"
#include "core/crash_record.h"
#include "core/diagnostic_log.h"
#include "core/feedback.h"
#include "core/memory_release.h"
#include "frame/router.h"
#include "frame/views/app_root.h"
#include "frame/views/view_registry.h"
#include "prescription/draft_recovery.h"
#include "prescription/draft_store.h"
#include "session/session_navigation.h"
#include "session/views/session_wiring.h"
#include "shell/activity_feed.h"
#include "shell/app_setup.h"
#include "shell/app_update.h"
#include "shell/app_views.h"
#include "shell/command_line.h"
#include "shell/commands/shell_commands.h"
#include "shell/first_paint.h"
#include "shell/main_window.h"
#include "shell/shell.h"
#include "shell/single_instance.h"
#include "shell/updater/updater_commands.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace hc;

namespace {

QStringList rawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int print(const CommandLineAnswer& answer) {
#ifdef Q_OS_WIN
    // A windowed program has no console of its own: write to the one it was started from.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        SetConsoleOutputCP(CP_UTF8);
        (void)std::freopen("CONOUT$", "w", stdout);
        (void)std::freopen("CONOUT$", "w", stderr);
    }
#endif
    std::FILE* stream = answer.exitCode == 0 ? stdout : stderr;
    std::fputs(answer.text.toUtf8().constData(), stream);
    std::fflush(stream);
    return answer.exitCode;
}

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version are answered before anything starts: no display is needed and a
    // running workstation is not disturbed.
    if (const auto answer = informationRequest(rawArguments(argc, argv), BuildSettings::current()))
        return print(*answer);

    returnLargeBlocksWhenFreed();
    // Crisp at 125 % and 150 %: fractional scale factors are used as they are.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    if (const auto refused = refusedArguments(QApplication::arguments()))
        return print(*refused);
    QApplication::setApplicationDisplayName(QStringLiteral("禾川云方"));
    QApplication::setQuitOnLastWindowClosed(false); // hidden to the tray is still running

    SingleInstance instance(SingleInstance::channelFor(appIdentifier));
    if (!instance.claim(QApplication::arguments(), QDir::currentPath()))
        return 0;

    // Support's trail, from here on: armed before the log opens so that its file is the one a
    // crash writes to. A second start never reaches this and never touches the running one's log.
    DiagnosticLog log(DiagnosticLog::defaultFolder(), SystemClock::instance());
    crashRecord::arm(log.folder());
    if (log.open(DiagnosticLog::startFacts(BuildSettings::current()))) {
        trail::setSink(&log);
        installQtMessageTrail();
    }

    theme::applyStartScreen(app);
    ShellCommands commands;
    MainWindow window;
    Shell shell(commands);
    shell.setMainWindow(&window);
    registerUpdaterCommands(commands);
    QObject::connect(&instance, &SingleInstance::secondStart, &shell, &Shell::revealMainWindow);

    Feedback feedback;
    const std::unique_ptr<AppContext> context =
        buildAppContext(BuildSettings::current(), [&feedback] {
            feedback.warning(QStringLiteral("登录状态未能保存到本机，下次启动时需要重新登录"));
        });
    SessionTrail sessionTrail(context->auth());
    Router router;
    CloseSettings closeSettings(context->preferences());
    CloseDialogs closeDialogs;
    CloseFlow closeFlow(closeSettings, closeDialogs, commands);
    closeFlow.setDraftSource([draft = &context->prescription()] { return draft->hasDraft(); });
    closeFlow.setDraftDiscarded([recovery = &context->draftRecovery()] { recovery->forget(); });
    AppActivity activity;
    new ActivityFeed(&window, activity);
    // No desktop operations of the window's: each screen makes its own, so that a save dialog
    // goes with the screen that opened it when the session ends.
    ViewContext view{*context, router, feedback, commands, &closeFlow, &activity, nullptr};
    ViewRegistry registry;
    registerAppViews(registry);

    auto* root = new AppRoot(registry, view, closeDialogs);
    view.session = &installSession(*root, view);
    window.setContent(root);
    shell.startRevealFallback();
    root->start();
    // The splash comes first; the rest of the style sheet, the icons, the tray, the credential
    // store (over D-Bus) and the network stack (through the update check) follow once it is on
    // screen.
    std::unique_ptr<AppUpdate> update;
    FirstPaint::then(&window, [&] {
        theme::completeStyleSheet(app);
        QApplication::setWindowIcon(QIcon(BuildSettings::current().logoPath));
        shell.setupTray(QApplication::windowIcon());
        (void)loadSecrets(*context);
        update = std::make_unique<AppUpdate>(*context, commands, activity, root);
        update->start();
        view.update = &update->store();
    });
    if (qEnvironmentVariableIsSet("HC_FIRST_PAINT_PROBE"))
        FirstPaint::then(&window, [] { FirstPaint::reportAndQuit(); });
    const int code = app.exec();
    // Screens go before the stores and the router they use.
    delete root;
    return code;
}
