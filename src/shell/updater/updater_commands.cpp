#include "shell/updater/updater_commands.h"

#include "shell/commands/shell_commands.h"
#include "shell/updater/download_generation.h"
#include "shell/updater/off_thread.h"
#include "shell/updater/update_paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

namespace hc {

namespace {

QCoro::Task<CommandResult> downloadInstaller(QJsonObject args, DownloadSettings settings,
                                             QPointer<ShellCommands> commands) {
    const auto url =
        ShellCommands::textArg(QStringLiteral("download_installer"), args, QStringLiteral("url"));
    if (!url)
        co_return CommandResult::fail(url.error());
    const Result<QUrl> address = parseInstallerAddress(url.value());
    if (!address)
        co_return CommandResult::fail(address.error());
    const quint64 number = ++downloadGeneration();
    const auto progress = [commands](qint64 received, qint64 total) {
        if (commands)
            Q_EMIT commands->updateProgress(received, total);
    };
    // Built apart from the co_await: temporaries inside a co_await expression are not safe here.
    auto download = downloadInstallerFile(address.value(), number, UpdatePaths::current(),
                                          std::move(settings), progress);
    const Result<QString> answer = co_await std::move(download);
    if (!answer)
        co_return CommandResult::fail(answer.error());
    co_return CommandResult::ok(answer.value());
}

QCoro::Task<CommandResult> cancelDownload(QJsonObject) {
    ++downloadGeneration();
    co_return CommandResult::ok(QJsonValue::Null);
}

QCoro::Task<CommandResult> launchInstaller(QJsonObject args, ProcessStarter start,
                                           std::function<void()> requestExit) {
    const QString command = QStringLiteral("launch_installer");
    const auto path = ShellCommands::textArg(command, args, QStringLiteral("path"));
    if (!path)
        co_return CommandResult::fail(path.error());
    const auto version = ShellCommands::textArg(command, args, QStringLiteral("expectedVersion"));
    if (!version)
        co_return CommandResult::fail(version.error());
    auto checksAndStart =
        runOffThread<Status>([path = path.value(), version = version.value(), start] {
            return launchInstallerFile(path, version, UpdatePaths::current(), start);
        });
    const Status launched = co_await std::move(checksAndStart);
    if (!launched)
        co_return CommandResult::fail(launched.error());
    if (requestExit)
        requestExit();
    else
        QCoreApplication::exit(0);
    co_return CommandResult::ok(QJsonValue::Null);
}

QCoro::Task<CommandResult> deleteInstaller(QJsonObject args) {
    const auto path =
        ShellCommands::textArg(QStringLiteral("delete_installer"), args, QStringLiteral("path"));
    if (!path)
        co_return CommandResult::fail(path.error());
    const QString installer = UpdatePaths::current().installerPath;
    if (sameComponents(path.value(), installer)) {
        auto removal = runOffThread<bool>([installer] { return QFile::remove(installer); });
        co_await std::move(removal);
    }
    co_return CommandResult::ok(QJsonValue::Null);
}

} // namespace

void registerUpdaterCommands(ShellCommands& commands, UpdaterOptions options) {
    QPointer<ShellCommands> target(&commands);
    commands.registerCommand(QStringLiteral("download_installer"),
                             [target, settings = options.download](QJsonObject args) {
                                 return downloadInstaller(std::move(args), settings, target);
                             });
    commands.registerCommand(QStringLiteral("cancel_download"), cancelDownload);
    commands.registerCommand(
        QStringLiteral("launch_installer"),
        [start = options.startProcess, exit = options.requestExit](QJsonObject args) {
            return launchInstaller(std::move(args), start, exit);
        });
    commands.registerCommand(QStringLiteral("delete_installer"), deleteInstaller);
}

} // namespace hc
