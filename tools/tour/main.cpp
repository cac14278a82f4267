// The screen tour: builds the workstation's interface on the demo backend, signs in, visits
// every screen and dialog, and writes one PNG per screen into a folder it prints.
#include "tour_driver.h"
#include "tour_payments.h"
#include "tour_steps.h"

#include "app/app_context.h"
#include "app/session_trail.h"
#include "core/clock.h"
#include "core/diagnostic_log.h"
#include "core/feedback.h"
#include "core/secret_store.h"
#include "demo/demo_transport.h"
#include "frame/router.h"
#include "frame/views/app_root.h"
#include "frame/views/home_layout.h"
#include "frame/views/view_registry.h"
#include "session/views/session_wiring.h"
#include "shell/app_update.h"
#include "shell/app_views.h"
#include "shell/commands/shell_commands.h"
#include "shell/main_window.h"
#include "ui/theme.h"
#include "ui/view_context.h"
#include "window/app_activity.h"
#include "window/close_dialogs.h"
#include "window/close_flow.h"
#include "window/close_settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

using namespace hc;

namespace {

// Lines of the diagnostic log by kind (the word after each line's time).
QMap<QString, int> linesByKind(const QString& logFolder) {
    QMap<QString, int> counts;
    const QDir dir(logFolder);
    for (const QString& name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QList<QByteArray> words = file.readLine().split(' ');
            if (words.size() > 1)
                ++counts[QString::fromUtf8(words.at(1))];
        }
    }
    return counts;
}

QString defaultFolder() {
    return QDir::temp().filePath(
        QStringLiteral("hechuan-tour-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Photographs every screen of the workstation"));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("folder"), defaultFolder());
    parser.addOption(outOption);
    parser.process(app);

    QDir folder(parser.value(outOption));
    QTextStream out(stdout);
    if (!folder.mkpath(QStringLiteral("."))) {
        out << "cannot create " << folder.absolutePath() << Qt::endl;
        return 2;
    }
    theme::apply(app);

    // The run's diagnostic log beside the pictures, written as the program writes its own.
    DiagnosticLog log(folder.filePath(QStringLiteral("log")), SystemClock::instance());
    if (log.open(DiagnosticLog::startFacts(BuildSettings::current()))) {
        trail::setSink(&log);
        installQtMessageTrail();
    }

    // The demo backend and a throwaway preference store: the tour never touches the doctor's
    // own settings or credentials.
    QTemporaryDir scratch;
    AppContext::Parts parts;
    parts.settings = BuildSettings::current();
    parts.settings.demoMode = true;
    parts.preferenceFile =
        PreferenceStore::openFile(scratch.filePath(QStringLiteral("preferences.ini")));
    parts.secrets = std::make_unique<MemorySecretStore>();
    parts.transport = std::make_unique<demo::DemoTransport>(
        SystemClock::instance(), demo::DemoTransport::Options{.simulateLatency = false});
    AppContext context(std::move(parts));
    SessionTrail sessionTrail(context.auth());

    ShellCommands commands(false);
    Router router;
    Feedback feedback;
    CloseSettings closeSettings(context.preferences());
    CloseDialogs closeDialogs;
    CloseFlow closeFlow(closeSettings, closeDialogs, commands);
    AppActivity activity;
    tour::TourDesktop desktop;
    ViewContext view{context, router, feedback, commands, &closeFlow, &activity, &desktop};
    ViewRegistry registry;
    registerAppViews(registry);

    MainWindow window;
    auto* root = new AppRoot(registry, view, closeDialogs);
    view.session = &installSession(*root, view);
    // The update store and its prompt without the automatic checks; the settings page checks.
    AppUpdate update(context, commands, activity, root);
    view.update = &update.store();
    window.setContent(root);
    window.show(); // the shell's reveal is skipped outside the shell
    root->start();

    tour::TourDriver driver(root, view, folder);
    tour::runTour(driver, closeDialogs);
    delete root;

    out << "screen tour: " << driver.shots().size() << " pictures in " << folder.absolutePath()
        << Qt::endl;
    const QMap<QString, int> logLines = linesByKind(log.folder());
    out << "diagnostic log in " << log.folder() << ":";
    for (auto line = logLines.cbegin(); line != logLines.cend(); ++line)
        out << ' ' << line.key() << ' ' << line.value();
    out << Qt::endl;
    for (const QString& problem : driver.problems())
        out << "  problem: " << problem << Qt::endl;
    return driver.problems().isEmpty() ? 0 : 1;
}
