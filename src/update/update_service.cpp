#include "update/update_service.h"

#include "core/build_settings.h"
#include "shell/commands/shell_commands.h"

#include <QJsonObject>

namespace hc {

void AbortHandle::abort() {
    if (m_aborted)
        return;
    m_aborted = true;
    Q_EMIT aborted();
}

DownloadOutcome DownloadOutcome::cancelled() {
    return {Kind::Cancelled, downloadCancelledText.toString()};
}

UpdateService::UpdateService(RequestLayer& requests, ShellCommands& commands,
                             const BuildSettings& settings, bool installSupported)
    : m_requests(requests), m_commands(commands), m_platform(platformId()),
      m_versionCode(settings.appVersionCode), m_installSupported(installSupported) {}

bool UpdateService::installSupportedHere() {
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}

QCoro::Task<Result<VersionInfo>> UpdateService::checkForUpdate() {
    co_return co_await checkVersion(m_requests, m_platform, m_versionCode,
                                    QStringLiteral("doctor"));
}

QCoro::Task<DownloadOutcome> UpdateService::downloadInstaller(QString url,
                                                              ProgressListener onProgress,
                                                              std::shared_ptr<AbortHandle> abort) {
    if (!m_commands.isHosted() || !m_installSupported)
        co_return DownloadOutcome::failed(installUnsupportedText.toString());
    // Every connection below lives as long as this scope: the end of the download removes them.
    QObject scope;
    QObject::connect(&m_commands, &ShellCommands::updateProgress, &scope,
                     [onProgress](qint64 received, qint64 total) { onProgress(received, total); });
    if (abort->isAborted())
        co_return DownloadOutcome::cancelled();
    ShellCommands* commands = &m_commands;
    QObject::connect(abort.get(), &AbortHandle::aborted, &scope, [commands] {
        commands->invoke(QStringLiteral("cancel_download")); // runs on; its failure is ignored
    });
    auto download =
        m_commands.invoke(QStringLiteral("download_installer"), {{QStringLiteral("url"), url}});
    const CommandResult answer = co_await std::move(download);
    if (answer)
        co_return DownloadOutcome::downloaded(answer.value().toString());
    if (abort->isAborted() || answer.error() == u"CANCELLED")
        co_return DownloadOutcome::cancelled();
    co_return DownloadOutcome::failed(answer.error());
}

QCoro::Task<Status> UpdateService::launchInstaller(QString path, QString expectedVersion) {
    auto launch = m_commands.invoke(
        QStringLiteral("launch_installer"),
        {{QStringLiteral("path"), path}, {QStringLiteral("expectedVersion"), expectedVersion}});
    const CommandResult answer = co_await std::move(launch);
    co_return answer ? okStatus() : Status::fail(answer.error());
}

QCoro::Task<> UpdateService::deleteInstaller(QString path) {
    if (!m_commands.isHosted())
        co_return;
    auto removal =
        m_commands.invoke(QStringLiteral("delete_installer"), {{QStringLiteral("path"), path}});
    co_await std::move(removal); // a failure changes nothing for the doctor
}

} // namespace hc
