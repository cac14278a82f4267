#include "tour_update.h"

#include "tour_driver.h"

#include "app/app_context.h"
#include "core/build_settings.h"
#include "core/preference_store.h"
#include "demo/demo_switches.h"
#include "shell/commands/shell_commands.h"
#include "shell/updater/installer_fixture.h" // from tests/: the fixture writer
#include "shell/updater/update_paths.h"
#include "shell/updater/updater_commands.h"
#include "ui/view_context.h"
#include "update/update_service.h"
#include "update/update_store.h"
#include "update/views/update_dialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace hc::tour {

namespace {

// What an attacker who controls the version reply could serve: an installer with the announced
// product and version and an intact NSIS body, but not signed by the publisher.
QCoro::Task<CommandResult> downloadUnsignedInstaller(QString version) {
    const UpdatePaths paths = UpdatePaths::current();
    fixture::InstallerShape shape;
    shape.tables[0].strings[1].second = version;
    QFile file(paths.installerPath);
    if (!QDir().mkpath(paths.updateDir) || !file.open(QIODevice::WriteOnly) ||
        file.write(fixture::installer(shape)) < 0)
        co_return CommandResult::fail(QStringLiteral("tour: cannot write the installer"));
    co_return CommandResult::ok(paths.installerPath);
}

} // namespace

// The launch runs every real check of the shell on that file, with the process start left out;
// the download is the tour's stand-in for the network.
void tamperedInstaller(TourDriver& d) {
    AppContext& app = d.context().app;
    QTemporaryDir temp;
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    ShellCommands commands;
    UpdaterOptions options;
    options.startProcess = [](const QString&, const QStringList&) {
        return QStringLiteral("the tour starts no installer");
    };
    options.requestExit = [] {
    };
    registerUpdaterCommands(commands, options);
    UpdateService service(app.requests(), commands, app.settings(), true);
    UpdateStore store(service, app.preferences(), app.clock(), platformId());
    auto* dialog = new UpdateDialog(d.window(), store, commands);
    commands.registerCommand(QStringLiteral("download_installer"), [&store](QJsonObject) {
        return downloadUnsignedInstaller(store.versionInfo()->latestVersion);
    });

    app.preferences().set(demo::switchKeys::update, QStringLiteral("1"));
    (void)store.checkManually();
    if (!d.waitUntil([&] { return store.hasUpdate() && !store.checkInFlight(); }, 5000)) {
        d.complain(QStringLiteral("the demo offered no update for the signature check"));
    } else {
        store.setDialogVisible(true);
        (void)store.startUpdate();
        if (!d.waitUntil([&] { return store.status() == UpdateStatus::Error; }, 10000)) {
            d.complain(QStringLiteral("the unsigned installer did not end in an error"));
        } else {
            d.settle(900);
            d.shoot(QStringLiteral("dialog-update-signature-refused"));
        }
        store.setDialogVisible(false);
        d.settle(300);
    }
    app.preferences().remove(demo::switchKeys::update);
    delete dialog;
    qputenv("TMPDIR", savedTemp);
}

} // namespace hc::tour
